#!/usr/bin/env bash
# Sets up, builds and starts the game. Extra arguments go to the game.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup-deps.sh" play
cmake -S "$root" -B "$root/build/play" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DGLYPHERY_BUILD_TESTS=OFF -DGLYPHERY_BUILD_BENCH=OFF >/dev/null
cmake --build "$root/build/play" -j "$(nproc)" --target glyphery >/dev/null
if [ $# -eq 0 ]; then
  set -- --headless --frames 300
fi
exec "$root/build/play/app/glyphery" "$@"
