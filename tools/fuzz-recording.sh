#!/usr/bin/env bash
# Fuzzes the recording reader with libFuzzer (clang, AddressSanitizer and UBSan) for a
# while, starting from the stored corpus; what it finds goes into build/fuzz/found.
#   tools/fuzz-recording.sh [SECONDS]   (default 60)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build="$root/build/fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DGLYPHERY_FUZZ=ON -DGLYPHERY_BUILD_BENCH=OFF -DGLYPHERY_BUILD_DESKTOP=OFF >/dev/null
cmake --build "$build" -j "${JOBS:-6}" --target recording_fuzz >/dev/null
mkdir -p "$build/found" "$build/corpus"
# The target's first byte picks how it reads the rest: as a file (0) or as frames (1).
for f in "$root"/tests/fuzz/corpus/recording/*; do
  { printf '\000'; cat "$f"; } >"$build/corpus/file-$(basename "$f")"
done
"$build/tests/fuzz/recording_fuzz" -max_total_time="$seconds" -rss_limit_mb=1024 \
  -artifact_prefix="$build/found/" "$build/corpus"
