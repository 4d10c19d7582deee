#!/usr/bin/env bash
# Installs what is missing, builds the tests with AddressSanitizer and
# UndefinedBehaviorSanitizer (a compiler warning fails the build), and runs
# every test under Xvfb.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZAVU_TEST_BUILD_DIR:-$here/build-test}"
bash "$here/tools/setup.sh"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZAVU_SANITIZE=ON -DZAVU_WERROR=ON \
  -DWEBM_INCLUDE_DIR="${ZAVU_BUILD_DIR:-$here/build}/_deps/libwebm/include" >/dev/null
cmake --build "$build" -j"$(nproc)"
# The sanitizers' settings (leak checks with tools/lsan.supp) and the
# shuffled order come with every test from CMake (ZAVU_TEST_ENVIRONMENT).
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
cd "$build"
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure -j"$(nproc)" --timeout 900
