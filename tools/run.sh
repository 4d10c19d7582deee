#!/usr/bin/env bash
# Installs what is missing, builds, and starts the editor.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZAVU_BUILD_DIR:-$here/build}"
bash "$here/tools/build.sh"
exec "$build/talvermind-zavu" "$@"
