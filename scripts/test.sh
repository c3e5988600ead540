#!/usr/bin/env bash
# Installs what is missing, checks that no stand-in outlived the function
# that replaces it, builds the debug configuration under ASan and UBSan and
# the release configuration (both with warnings as errors: the optimiser sees
# faults the debug build does not), and runs the whole test suite. ctest's
# summary is the last line. PL3_TEST_OPTIMISED=1 also builds the tests
# optimised without the sanitizers (preset relwithdebinfo) and runs them
# first: a fault the sanitizers hide (memory reused at once, another
# optimiser) shows there.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/check-stand-ins.sh
jobs=$(nproc)
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$jobs"
cmake --preset release -DPL3_WERROR=ON >/dev/null
# Of the release tree the window checks run only the program (with the
# plug-ins and tools it builds); `cmake --build --preset release` still
# builds every target.
cmake --build --preset release -j "$jobs" --target pl3
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-dummy}
if [ -n "${PL3_TEST_OPTIMISED:-}" ]; then
  cmake --preset relwithdebinfo >/dev/null
  cmake --build --preset relwithdebinfo -j "$jobs"
  ctest --preset relwithdebinfo -j "$jobs"
fi
ctest --preset dev -j "$jobs"
