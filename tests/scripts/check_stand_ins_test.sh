#!/bin/sh
# scripts/check-stand-ins.sh on two small source trees: one whose stand-ins
# are defined nowhere else (only called, declared, mentioned in comments,
# faked by a test, or named alike by a file's own helper, another namespace
# or a class), and the same tree with two real functions added beside their
# stand-ins: an overload under another parameter type, and a namespace's
# function defined by its qualified name.
# Usage: check_stand_ins_test.sh CHECK_SCRIPT FIXTURE_DIR
set -u
check=$1
fixtures=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

out=$(bash "$check" "$fixtures/clean" 2>&1)
rc=$?
echo "$out"
[ $rc -eq 0 ] || fail "the tree without a clash was refused ($rc)"
echo "$out" | grep -q '^check-stand-ins: 3 stand-in functions, none defined elsewhere' ||
  fail "the three stand-ins were not all found"

cp -R "$fixtures/clean" "$work/tree"
cp -R "$fixtures/clashing/." "$work/tree/"
out=$(bash "$check" "$work/tree" 2>&1)
rc=$?
echo "$out"
[ $rc -eq 1 ] || fail "the tree with two clashes passed ($rc)"
echo "$out" | grep -q '^stand-in DrawMarker: pending/view_seams_pending.cpp:10 ' || fail "the overload's stand-in is not named"
echo "$out" | grep -q '^    draw/marker.cpp:4 DrawMarker(HWND window,const MarkerRecord \* record)' ||
  fail "the overload is not named"
echo "$out" | grep -q '^stand-in pl3::ShowPath: pending/view_seams_pending.cpp:22 ' || fail "the namespace's stand-in is not named"
echo "$out" | grep -q '^    ui/paths.cpp:4 ' || fail "the qualified definition is not named"
echo "$out" | grep -q 'CountItems\|Refuse\|LocalHelper\|other::' && fail "a name defined only once was named"
echo "$out" | grep -q '^check-stand-ins: 2 stand-in(s) defined again elsewhere' || fail "the count of clashes is wrong"
exit $status
