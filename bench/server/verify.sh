#!/usr/bin/env bash
# Figures of verified scores: the size of the recordings of N random games, and how
# fast this machine's cores prove them with the game's own program (what each of the
# score service's verification workers runs), with the CPU each replay costs.
#   bench/server/verify.sh [--games N] [--jobs J] [--build DIR]
# (DIR: a build with app/glyphery; default build/bench-verify, built here in Release.)
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
games=100
jobs=$(nproc)
build=""
while [ $# -gt 0 ]; do
  case "$1" in
    --games) games=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    *) echo "usage: $0 [--games N] [--jobs J] [--build DIR]" >&2; exit 2 ;;
  esac
done
if [ -z "$build" ]; then
  build="$root/build/bench-verify"
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DGLYPHERY_BUILD_TESTS=OFF \
    -DGLYPHERY_BUILD_BENCH=OFF -DGLYPHERY_BUILD_DESKTOP=OFF >/dev/null
  cmake --build "$build" -j "$jobs" --target glyphery >/dev/null
fi
bin="$build/app/glyphery"
work=$(mktemp -d "${TMPDIR:-/tmp}/glyphery-verify-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# A random player of its own seed: each turn drags letters from the frame to cells
# about the opening word (now and then elsewhere), moves one again, and presses OK; the
# lives run out in the end, or the fuse.
script() {
  awk -v seed="$1" 'BEGIN {
    srand(seed); f = 130
    for (turn = 0; turn < 40; turn++) {
      n = 2 + int(rand() * 5)
      for (i = 0; i < n; i++) {
        x = 256 + 64 * int(rand() * 9); y = 704
        cx = 64 + 64 * int(rand() * 15); cy = 128 + 64 * int(rand() * 6)
        printf "%d 0 began %d %d\n", f, x, y; f += 2
        for (s = 1; s <= 4; s++) { printf "%d 0 moved %d %d\n", f, x + (cx - x) * s / 4, y + (cy - y) * s / 4; f += 1 }
        printf "%d 0 ended %d %d\n", f, cx, cy; f += 3 + int(rand() * 20)
      }
      printf "%d 0 began 824 704\n%d 0 ended 824 704\n", f, f + 1
      f += 150 + int(rand() * 120)
    }
  }'
}
export -f script
seq 1 "$games" | xargs -P "$jobs" -I{} bash -c \
  'script {} >"'"$work"'/{}.touches" &&
   "'"$bin"'" --headless --seed {} --start-scene GameScene --frames 40000 \
     --data-dir "'"$work"'/d{}" --touches "'"$work"'/{}.touches" --record "'"$work"'/{}.glyr" \
     >/dev/null 2>&1; rm -rf "'"$work"'/d{}"'
made=$(ls "$work"/*.glyr 2>/dev/null | wc -l)
echo "recordings of $made random games (bytes, zlib):"
stat -c %s "$work"/*.glyr | sort -n | awk '{a[NR] = $1; s += $1}
  END {printf "  min %d  median %d  mean %.0f  p90 %d  max %d\n", a[1], a[int((NR + 1) / 2)], s / NR, a[int(NR * 0.9)], a[NR]}'
for f in "$work"/*.glyr; do "$bin" --headless --replay "$f" 2>/dev/null | awk '/^frames|^words|^score/ {printf "%s ", $2} END {print ""}'; done |
  awk '{sc += $1; fr += $2; w += $3} END {printf "  per game: %.0f frames (%.0f s at 60 frames a second), %.1f words, score %.0f on average\n", fr / NR, fr / NR / 60, w / NR, sc / NR}'

# Every recording proved REPEAT times over, JOBS at once.
repeat=5
list="$work/list"
for _ in $(seq "$repeat"); do ls "$work"/*.glyr; done >"$list"
total=$(wc -l <"$list")
/usr/bin/time -f "%e %U %S" -o "$work/time" \
  xargs -P "$jobs" -I{} sh -c '"'"$bin"'" --headless --replay - --data-dir "'"$work"'/r$$" <{} >/dev/null 2>&1' <"$list"
read -r wall user sys <"$work/time"
echo "verification: $total replays on $jobs workers ($(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)):"
awk -v n="$total" -v w="$wall" -v u="$user" -v s="$sys" 'BEGIN {
  printf "  %.1f games a second; CPU per game %.0f ms (%.0f user, %.0f system); wall %.1f s\n",
         n / w, (u + s) * 1000 / n, u * 1000 / n, s * 1000 / n, w }'
