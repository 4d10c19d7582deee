#!/bin/sh
# Runs the document reader's fuzz target for a bounded time (seconds, default
# 300) on a copy of the seed corpus; crashes are written to fuzz-out/findings/.
#   fuzz/run.sh 300 [build folder]
set -e
here=$(cd "$(dirname "$0")" && pwd)
seconds=${1:-300}
build=${2:-$here/../fuzz-out/build}
work=$(mktemp -d)
cp "$here"/corpus/* "$work"/
mkdir -p "$here/../fuzz-out/findings"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1
"$build/fuzz_document_reader" -max_total_time="$seconds" -max_len=65536 -timeout=20 -rss_limit_mb=4096 \
  -dict="$here/document.dict" -artifact_prefix="$here/../fuzz-out/findings/" "$work" || status=$?
echo "corpus grew to $(ls "$work" | wc -l) inputs in $work"
exit ${status:-0}
