#!/bin/sh
# The datasheet library links no platform of its own: every platform
# function it calls must be exported by the program that loads it. Lists the
# library's unversioned C++ references (the platform's; operators new and
# delete come from the C++ runtime) and checks that the program defines each
# in its dynamic symbol table.
#   usage: program_binds_check.sh PATH_TO_dalvery.so PATH_TO_pl3
# Exit 0 passed, 1 failed, 77 skipped (nm missing).
set -u
LIBRARY=${1:?usage: program_binds_check.sh PATH_TO_dalvery.so PATH_TO_pl3}
PROGRAM=${2:?usage: program_binds_check.sh PATH_TO_dalvery.so PATH_TO_pl3}
command -v nm >/dev/null 2>&1 || { echo "skipped: nm is not installed"; exit 77; }
needed=$(nm -D --undefined-only "$LIBRARY" | awk '{print $NF}' | grep '^_Z' | grep -v '@' |
  grep -v -e '^_Znwm' -e '^_Znam' -e '^_ZdlPv' -e '^_ZdaPv') || true
[ -n "$needed" ] || { echo "FAIL: the library calls no platform function; is it the datasheet library?"; exit 1; }
exported=$(nm -D --defined-only "$PROGRAM" | awk '{print $NF}')
missing=0
for symbol in $needed; do
  if ! printf '%s\n' "$exported" | grep -qx "$symbol"; then
    echo "FAIL: the program does not export $(printf '%s' "$symbol" | c++filt 2>/dev/null || printf '%s' "$symbol")"
    missing=$((missing + 1))
  fi
done
[ "$missing" -eq 0 ] || exit 1
echo "passed: the program exports all $(printf '%s\n' "$needed" | wc -l) platform functions the library calls"
