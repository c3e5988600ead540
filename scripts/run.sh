#!/usr/bin/env bash
# Installs the Debian packages that are missing, builds the release
# configuration, installs the program with its install folder into
# build/install (or the prefix PL3_PREFIX names) and starts it there. A
# display is used when there is one, the headless backend otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
prefix=${PL3_PREFIX:-$PWD/build/install}
cmake --install build/release --prefix "$prefix" >/dev/null
echo "Pelmora 3 installed in $prefix; its install folder is $prefix/share/pelmora3"
exec "$prefix/bin/pl3" "$@"
