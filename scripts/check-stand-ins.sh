#!/usr/bin/env bash
# Fails when a function that a stand-in file (pending/*_seams_pending.cpp or
# .h, known by its name wherever it lies) defines is also defined anywhere
# else in the program's sources, under the same name and namespace, whatever
# its parameters: an overload that links beside the real function hides it
# from every caller whose arguments fit the stand-in better. Each clash is
# named with both places.
#
# Usage: scripts/check-stand-ins.sh [SOURCE_ROOT]   (the repository by default)
#
# Definitions are read by universal-ctags, so calls, declarations and comments
# never count. Helpers local to a file (static, an anonymous namespace, a
# class of a source file) are no stand-ins and hide nothing elsewhere. The
# tests, benchmarks, fuzzers and build tools keep fakes of their own and are
# not searched.
set -euo pipefail

root=${1:-"$(dirname "$0")/.."}
cd "$root"

if ! command -v ctags >/dev/null 2>&1 || ! ctags --version 2>/dev/null | grep -q 'Universal Ctags'; then
  echo "check-stand-ins: universal-ctags is needed (scripts/install-deps.sh installs it)" >&2
  exit 2
fi

sources=$(mktemp)
tags=$(mktemp)
trap 'rm -f "$sources" "$tags"' EXIT
find . \( -path ./tests -o -path ./bench -o -path ./fuzz -o -path ./tools -o -path './build*' -o -path ./.git \) \
  -prune -o -type f \( -name '*.cpp' -o -name '*.cc' -o -name '*.h' -o -name '*.hpp' \) -print | sed 's|^\./||' |
  LC_ALL=C sort >"$sources"

# One line per function definition: file|line|scope|name|file-local|signature.
if ! ctags -L "$sources" --languages=C++ --map-C++=+.h --kinds-C++=f -x \
  --_xformat='%{input}|%{line}|%{scope}|%{name}|%{file}|%{signature}' >"$tags"; then
  echo "check-stand-ins: ctags could not read the sources" >&2
  exit 2
fi
LC_ALL=C awk -F'|' '
    function standin(file) { return file ~ /_seams_pending\.(cpp|h)$/ }
    {
      local = ($5 == "file" || $3 ~ /(^|::)__anon/)
      if (local) next
      key = ($3 == "" ? "" : $3 "::") $4
      sig = $6
      for (i = 7; i <= NF; i++) sig = sig "|" $i
      where = $1 ":" $2
      if (standin($1)) {
        if (!(key in stand)) { stand[key] = where " " $4 sig; order[++n] = key }
      } else {
        line = "    " where " " $4 sig
        if (key in real) line = real[key] "\n" line
        real[key] = line
      }
    }
    END {
      clashes = 0
      for (i = 1; i <= n; i++) {
        key = order[i]
        if (!(key in real)) continue
        clashes++
        printf "stand-in %s: %s\n  also defined at\n%s\n", key, stand[key], real[key]
      }
      if (clashes) {
        printf "check-stand-ins: %d stand-in(s) defined again elsewhere: delete each stand-in its real function replaces.\n", clashes
        exit 1
      }
      printf "check-stand-ins: %d stand-in functions, none defined elsewhere.\n", n
    }' "$tags"
