#!/bin/sh
# Builds the document reader's fuzz target with clang (libFuzzer, ASan, UBSan)
# into fuzz-out/build (or the folder given as $1).
#   fuzz/build.sh && fuzz/run.sh 300
# Extra CMake arguments may follow, e.g. -DZAVU_EXCLUDE='RenderEngine/'.
set -e
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/../fuzz-out/build}
[ $# -gt 0 ] && shift
command -v clang++ >/dev/null || { echo "clang++ is missing (apt-get install -y clang)"; exit 1; }
cmake -S "$here" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "$@"
cmake --build "$out" -j"${JOBS:-3}" --target fuzz_document_reader
