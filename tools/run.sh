#!/usr/bin/env bash
# Installs what is missing, builds the program alone (not the test programs,
# which are most of the build) and starts the editor with the given arguments.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZAVU_BUILD_DIR:-$here/build}"
bash "$here/tools/setup.sh"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target talvermind-zavu
exec "$build/talvermind-zavu" "$@"
