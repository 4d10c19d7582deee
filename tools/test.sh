#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test under Xvfb.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZAVU_BUILD_DIR:-$here/build}"
bash "$here/tools/build.sh"
cd "$build"
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure -j"$(nproc)" --timeout 600
