#!/usr/bin/env bash
# Takes the README's screenshots of the desktop game under Xvfb with Mesa's software
# GL: the menu, a game in progress (two letters dragged onto the board) and the
# game-over screen, into docs/screenshots/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/screenshots"
out="$root/docs/screenshots"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLYPHERY_BUILD_TESTS=OFF \
  -DGLYPHERY_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target glyphery >/dev/null
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Drags the first two dealt letters from the word frame down next to the opening word.
drag() {  # first-frame from-x from-y to-x to-y
  local f=$1 x0=$2 y0=$3 x1=$4 y1=$5
  echo "$f 0 began $x0 $y0"
  for i in 1 2 3 4 5 6 7 8 9 10; do
    echo "$((f + i)) 0 moved $((x0 + (x1 - x0) * i / 10)) $((y0 + (y1 - y0) * i / 10))"
  done
  echo "$((f + 11)) 0 ended $x1 $y1"
}
{ drag 240 320 704 224 256; drag 280 384 704 288 256; } >"$work/drag.touches"
# Presses OK every 15 frames, so every turn's letters are left over and the lives run out.
for f in $(seq 40 15 1600); do echo "$f 0 began 928 704"; echo "$((f + 1)) 0 ended 928 704"; done \
  >"$work/ok.touches"

shoot() {  # name frame args...
  local name=$1 frame=$2
  shift 2
  xvfb-run -a -s "-screen 0 1280x1024x24" env LIBGL_ALWAYS_SOFTWARE=1 \
    "$build/app/glyphery" --screen 1024x768 --seed 3 --data-dir "$work/data-$name" \
    --frames $((frame + 1)) --screenshot "$frame:$out/$name.png" "$@" >"$work/$name.log" 2>&1 ||
    { cat "$work/$name.log" >&2; exit 1; }
  echo "$out/$name.png"
}
shoot menu 100
shoot game 330 --start-scene GameScene --touches "$work/drag.touches"
shoot gameover 1500 --start-scene GameScene --touches "$work/ok.touches"
