#!/usr/bin/env bash
# Sets up, builds and starts the game in a window. Extra arguments go to the game
# (for example --headless --frames 300 to run it without a window).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup-deps.sh" play
cmake -S "$root" -B "$root/build/play" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DGLYPHERY_BUILD_TESTS=OFF -DGLYPHERY_BUILD_BENCH=OFF >&2
cmake --build "$root/build/play" -j "$(nproc)" --target glyphery >&2
exec "$root/build/play/app/glyphery" "$@"
