#!/usr/bin/env bash
# Fails when a test program's own objects define a function (or variable) that
# a member of one of the libraries it links also defines, and that member
# defines something else the test does not: whichever build needs that
# something else pulls the member in, and the program then has two
# definitions. Whether it is needed changes with the optimiser, the
# sanitizers and the libraries' batches, so the link alone holds in one build
# type and fails in another; this check holds or fails in all of them alike.
# The cure is the one docs/ARCHITECTURE.md ("Seams") gives: the faked
# function sits in a source file of its own, so the member that defines it is
# pulled by that function alone, and the test's fake takes its place.
#
# Usage: scripts/check-test-fakes.sh PROGRAM OBJECT... -- ARCHIVE...
#        scripts/check-test-fakes.sh --list ARCHIVE
# The second form writes ARCHIVE.symbols, the list of what each member
# defines, which the first reads in place of the archive while it is newer
# (each library's build makes it: reading every archive for every test
# program would take seconds each).
#
# Only a strong definition clashes (an inline function or a template made in
# both is merged by the linker, not refused), but any definition pulls its
# member in: lld takes an archive member for a symbol whatever the archive's
# place on the link line, so a template of the C++ library that one optimised
# object happens to instantiate (std::string's _M_append in
# app/grid_dialogs.cpp at -O2) is taken from the project's library for
# GoogleTest's reference, and with it every member that member needs. That
# chain is what the optimised build pulled in and the debug build did not.
#
# scripts/test-fake-clashes.txt lists the clashes found when this check came
# in ("PROGRAM SYMBOL", the symbol as the linker names it): they link in the
# debug and optimised builds today, and each goes from the list when its
# function gets a file of its own. A clash not on the list fails.
set -euo pipefail

known="$(dirname "$0")/test-fake-clashes.txt"

# "file: symbol type ..." for objects, "archive[member]: symbol type ..." for archives.
symbols() { nm -A -P -g --defined-only "$@" 2>/dev/null || true; }

if [ "${1:-}" = "--list" ]; then
  symbols "$2" >"$2.symbols.new"
  mv "$2.symbols.new" "$2.symbols"
  exit 0
fi

program=$1
shift
objects=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  objects+=("$1")
  shift
done
[ $# -gt 0 ] && shift
archives=("$@")
[ ${#objects[@]} -gt 0 ] && [ ${#archives[@]} -gt 0 ] || exit 0

own=$(mktemp)
theirs=$(mktemp)
trap 'rm -f "$own" "$theirs"' EXIT
symbols "${objects[@]}" >"$own"
for archive in "${archives[@]}"; do
  if [ "$archive.symbols" -nt "$archive" ]; then
    cat "$archive.symbols"
  else
    symbols "$archive"
  fi
done >"$theirs"

clashes=$(LC_ALL=C awk -v program="$program" '
  function strong(type) { return type ~ /^[BCDGRST]$/ }
  FILENAME == ARGV[1] { if ($1 == program) tolerated[$2] = 1; next }
  FILENAME == ARGV[2] { defined[$2] = 1; if (strong($3) && !($2 in tolerated)) faked[$2] = 1; next }
  {
    member = $1
    sub(/:$/, "", member)
    # A weak or unique definition (an inline variable, a template) is made
    # by every user too: it never pulls the member in.
    if (strong($3)) symbols[member] = symbols[member] " " $2
    if (strong($3) && ($2 in faked)) fakes[member] = fakes[member] " " $2
  }
  END {
    for (member in fakes) {
      n = split(symbols[member], names, " ")
      others = ""
      for (i = 1; i <= n; ++i) if (!(names[i] in defined)) others = others " " names[i]
      if (others != "") print member "|" substr(fakes[member], 2) "|" substr(others, 2)
    }
  }' "$known" "$own" "$theirs" | LC_ALL=C sort)

[ -z "$clashes" ] && exit 0
# PL3_LIST_FAKE_CLASHES=1 prints the clashes as lines of the list instead.
if [ -n "${PL3_LIST_FAKE_CLASHES:-}" ]; then
  cut -d'|' -f2 <<<"$clashes" | tr ' ' '\n' | LC_ALL=C sort -u | sed "s/^/$program /"
  exit 0
fi
demangle() { tr ' ' '\n' | c++filt | sed 's/^/      /'; }
echo "check-test-fakes: $program defines functions that a library member defines beside others:" >&2
while IFS='|' read -r member fakes others; do
  echo "  $member" >&2
  echo "    faked by the test:" >&2
  echo "$fakes" | demangle >&2
  echo "    and beside them, pulling the member in whenever needed:" >&2
  echo "$others" | demangle | head -n 8 >&2
done <<<"$clashes"
echo "  Move each faked function into a source file of its own (docs/ARCHITECTURE.md, Seams)." >&2
exit 1
