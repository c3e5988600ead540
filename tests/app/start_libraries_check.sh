#!/bin/sh
# The libraries one feature uses are loaded when it is first used, never at
# the program's start: OSMesa (with LLVM behind it) and GLU at the first 3D
# view, FreeImage at the first image, libcurl at the first crash report. The
# program names none of them as needed, and none comes in through another.
#   usage: start_libraries_check.sh PL3
# Exit 0 passed, 1 failed, 77 skipped (readelf or ldd missing).
set -u
PL3=${1:?usage: start_libraries_check.sh PL3}
command -v readelf >/dev/null && command -v ldd >/dev/null || { echo "skipped: readelf or ldd missing"; exit 77; }
LAZY='libOSMesa|libLLVM|libGLU|libGL\.|libOpenGL|libcurl|libfreeimage'
needed=$(readelf -d "$PL3" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$needed" ] || { echo "FAILED: no needed libraries read from $PL3"; exit 1; }
bad=$(echo "$needed" | grep -E "$LAZY")
[ -z "$bad" ] || { echo "FAILED: $PL3 needs at start:" $bad; exit 1; }
bad=$(ldd "$PL3" | grep -oE "^[[:space:]]*[^ ]*($LAZY)[^ ]*")
[ -z "$bad" ] || { echo "FAILED: loaded with $PL3 at start:" $bad; exit 1; }
echo "passed: $PL3 needs" $(echo "$needed" | wc -l) "libraries, none of them loaded at first use"
