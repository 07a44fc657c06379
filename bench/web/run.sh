#!/usr/bin/env bash
# Benchmarks of the browser build, each against its goal where it has one:
#   - the page's transfer size with brotli (index.html, the game's js, wasm and data;
#     goal: under 450 KB in all, 1 KB = 1000 bytes; tools/web-size.sh, which stops the
#     bench when the page is over), and the worker and manifest beside;
#   - the bytes a first visit and a repeat visit take from the server;
#   - navigation to the first paint, the game's name on its backdrop (goal: 400 ms), and
#     to the first drawn menu frame (goal: 1,000 ms) in headless Chromium, the median of
#     fresh browsers;
#   - the time a frame of a game in progress takes in the page (the game's frame and its
#     WebGL drawing on SwiftShader);
#   - a whole headless game, native and WebAssembly under node, whole processes (goal:
#     WebAssembly within 2 x native), both logging the very same lines;
#   - a game frame of the tall layout on an upright phone against the classic page's
#     (goal: within 10 %), timed in turns in one browser.
# Usage: bench/web/run.sh [--runs N] [--out FILE]
# Builds build/web (tools/web.sh --build-only) and a native Release game in
# build/bench-web; needs what tools/setup-deps.sh web installs.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
runs=5
out=""
while [ $# -gt 0 ]; do
  case "$1" in
    --runs)
      [[ "${2:-}" =~ ^[1-9][0-9]*$ ]] || { echo "run.sh: --runs needs a count" >&2; exit 2; }
      runs=$2; shift 2 ;;
    --out) out=${2:?--out needs a file}; shift 2 ;;
    *) echo "usage: $0 [--runs N] [--out FILE]" >&2; exit 2 ;;
  esac
done
for tool in brotli node; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: tools/setup-deps.sh web" >&2; exit 2; }
done

web="$root/build/web"
site="$web/page"
native="$root/build/bench-web"
"$root/tools/web.sh" --build-only >/dev/null 2>&1 ||
  { echo "run.sh: the page does not build (tools/web.sh --build-only)" >&2; exit 1; }
cmake --build "$web" -j "$(nproc)" --target glyphery-node >/dev/null
cmake -S "$root" -B "$native" -DCMAKE_BUILD_TYPE=Release -DGLYPHERY_BUILD_TESTS=OFF \
  -DGLYPHERY_BUILD_BENCH=OFF -DGLYPHERY_BUILD_SERVER=OFF >/dev/null
cmake --build "$native" -j "$(nproc)" --target glyphery >/dev/null
(cd "$root/tests/browser" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund >/dev/null)

report() {
  echo "$@"
  if [ -n "$out" ]; then echo "$@" >>"$out"; fi
}
[ -n "$out" ] && : >"$out"
work=$(mktemp -d "${TMPDIR:-/tmp}/glyphery-bench-web.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Transfer size: each file as a server would send it with brotli at its best. A page
# over its budget stops the bench here, loudly.
report "== transfer size (brotli -q 11)"
size_rc=0
"$root/tools/web-size.sh" "$site" >"$work/size.txt" || size_rc=$?
while IFS= read -r line; do report "$line"; done <"$work/size.txt"
[ "$size_rc" -eq 0 ] || { echo "run.sh: the page is over its size budget (above)" >&2; exit 1; }

# The page in Chromium.
report "== the page in headless Chromium ($runs fresh browsers)"
page=$(node "$root/bench/web/page.mjs" "$site" "$runs")
node -e '
  const r = JSON.parse(process.argv[1]);
  const f = (s) => `median ${s.median.toFixed(0)} ms (min ${s.min.toFixed(0)}, max ${s.max.toFixed(0)})`;
  console.log(`navigation to the parsed document:  ${f(r.documentReadyMs)}`);
  console.log(`navigation to the name on its backdrop (first paint): ${f(r.namePaintMs)} (` +
              (r.namePaintMs.median <= 400 ? "within" : "OVER") + " the 400 ms goal)");
  console.log(`navigation to the first game frame:   ${f(r.firstFrameMs)}`);
  console.log(`navigation to the first menu frame: ${f(r.firstMenuFrameMs)} (` +
              (r.firstMenuFrameMs.median <= 1000 ? "within" : "OVER") + " the 1,000 ms goal)");
  console.log(`the same after a reload:            ${f(r.reloadMenuFrameMs)}`);
  const v = (t) => `${t.bytes} bytes in ${t.files.length} replies (` +
      t.files.map((f) => `${f.path.slice(1)} ${f.status}${f.encoding ? " " + f.encoding : ""} ${f.bytes}`)
          .join(", ") + ")";
  console.log(`a first visit took from the server:  ${v(r.visits.first)}`);
  console.log(`a repeat visit took from the server: ${v(r.visits.repeat)}`);
  console.log(`a game in progress: ${r.game.msPerFrame.toFixed(3)} ms a frame, ` +
              `${r.game.framesPerSecond.toFixed(1)} frames a second over ${r.game.frames} frames`);
' "$page" | while IFS= read -r line; do report "$line"; done
page_ms=$(node -e 'console.log(JSON.parse(process.argv[1]).game.msPerFrame)' "$page")

# The tall layout on a phone held upright against the classic page, timed in turns in
# one browser (goal: within 10 % of the classic frame's time).
report "== a game frame, the upright phone's tall layout against the classic page (in turns)"
node -e '
  const r = JSON.parse(process.argv[1]);
  const d = (r.tallAgainstClassic - 1) * 100;
  console.log(`classic ${r.classicMsPerFrame.toFixed(3)} ms, tall ${r.tallMsPerFrame.toFixed(3)} ms ` +
              `a frame (medians of ${r.rounds} turns): ${d >= 0 ? "+" : ""}${d.toFixed(1)} % (` +
              (d <= 10 ? "within" : "OVER") + " the 10 % goal)");
' "$(node "$root/bench/web/layouts.mjs" "$site" $((runs * 3)))" | while IFS= read -r line; do report "$line"; done

# The headless game, native and WebAssembly: a whole game left to its fuse (each turn
# burns out, the letters left over take the lives) and no frame more, since the
# game-over screen that follows costs next to nothing and would water the figure down.
# Its length in frames is found on the native game (the first frame count whose run
# logs GAMEOVER); both programs then run exactly that many frames, in turns, and must
# log the very same lines. Whole processes are timed (node's own start included, as a
# player's would be); a run of one frame gives the start-up's share.
# NODE_EXTRA_CA_CERTS is left out of node's environment: with it node reads and parses
# that whole certificate bundle before the first line of any script (a system bundle
# takes longer than the rest of node's start), and the game under node makes no TLS
# connection. node's own start is timed both ways, beside the game.
report "== a whole headless game, native and WebAssembly under node (whole processes, median of $runs in turns)"
game=("--headless" "--seed" "1" "--start-scene" "GameScene")
native_game=("$native/app/glyphery")
plain_node=(env -u NODE_EXTRA_CA_CERTS node --no-experimental-fetch)
wasm_game=("${plain_node[@]}" "$web/app/glyphery-node.js")
ends_by() {  # FRAMES: whether the native game is over within that many frames
  rm -rf "$work/find"
  "${native_game[@]}" "${game[@]}" --frames "$1" --data-dir "$work/find" 2>/dev/null | grep -qx 'KPLX [0-9]* GAMEOVER'
}
low=1
high=1000
until ends_by "$high"; do
  low=$high
  high=$((high * 2))
  [ "$high" -le 1000000 ] || { echo "run.sh: the headless game never ends" >&2; exit 1; }
done
while [ $((high - low)) -gt 1 ]; do
  mid=$(((low + high) / 2))
  if ends_by "$mid"; then high=$mid; else low=$mid; fi
done
frames=$high
wall_us() {  # FRAMES OUT PROGRAM...: one run's wall time in microseconds, its output in OUT
  local n=$1 out=$2 t0 t1
  shift 2
  rm -rf "$work/data"
  t0=$(date +%s%N)
  "$@" "${game[@]}" --frames "$n" --data-dir "$work/data" >"$out" 2>/dev/null
  t1=$(date +%s%N)
  echo $(((t1 - t0) / 1000))
}
bare_us() {  # PROGRAM...: its wall time in microseconds
  local t0 t1
  t0=$(date +%s%N)
  "$@" >/dev/null 2>&1
  t1=$(date +%s%N)
  echo $(((t1 - t0) / 1000))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
: >"$work/native.us"; : >"$work/wasm.us"; : >"$work/native1.us"; : >"$work/wasm1.us"
: >"$work/node.us"; : >"$work/node-certs.us"
for _ in $(seq 1 "$runs"); do
  wall_us "$frames" "$work/native.out" "${native_game[@]}" >>"$work/native.us"
  wall_us "$frames" "$work/wasm.out" "${wasm_game[@]}" >>"$work/wasm.us"
  wall_us 1 /dev/null "${native_game[@]}" >>"$work/native1.us"
  wall_us 1 /dev/null "${wasm_game[@]}" >>"$work/wasm1.us"
  bare_us "${plain_node[@]}" -e 0 >>"$work/node.us"
  [ -z "${NODE_EXTRA_CA_CERTS:-}" ] || bare_us node -e 0 >>"$work/node-certs.us"
done
cmp -s "$work/native.out" "$work/wasm.out" ||
  { echo "run.sh: the WebAssembly game logs other lines than the native one" >&2;
    diff "$work/native.out" "$work/wasm.out" | head -n 20 >&2; exit 1; }
native_us=$(median <"$work/native.us"); wasm_us=$(median <"$work/wasm.us")
native1_us=$(median <"$work/native1.us"); wasm1_us=$(median <"$work/wasm1.us")
report "the game: $frames frames to its GAMEOVER (seed 1), the same $(wc -l <"$work/native.out") lines logged by both"
report "$(node -e 'const [n, w, n1, w1, f] = process.argv.slice(1).map(Number);
  const ms = (us) => (us / 1000).toFixed(1);
  console.log(`native:      ${ms(n)} ms the whole game (start-up ${ms(n1)} ms, then ` +
              `${((n - n1) / 1000 / f).toFixed(4)} ms a frame)`);
  console.log(`WebAssembly: ${ms(w)} ms the whole game (start-up ${ms(w1)} ms, then ` +
              `${((w - w1) / 1000 / f).toFixed(4)} ms a frame)`);
  const r = w / n;
  console.log(`WebAssembly against native: ${r.toFixed(2)} times the whole game (` +
              (r <= 2 ? "within the 2 x goal" : `OVER the 2 x goal by ${((r / 2 - 1) * 100).toFixed(0)} %`) +
              `), ${((w - w1) / (n - n1)).toFixed(2)} times the frames after start-up`);' \
  "$native_us" "$wasm_us" "$native1_us" "$wasm1_us" "$frames")" | while IFS= read -r line; do report "$line"; done
node_us=$(median <"$work/node.us")
if [ -s "$work/node-certs.us" ]; then
  report "node's own start (node -e 0): $((node_us / 1000)) ms; $(($(median <"$work/node-certs.us") / 1000)) ms" \
    "with this environment's NODE_EXTRA_CA_CERTS, which the game runs without"
else
  report "node's own start (node -e 0): $((node_us / 1000)) ms"
fi
report "$(node -e 'const [p, n, f] = process.argv.slice(1).map(Number);
  console.log(`the page (a frame of a game in progress, drawn) against a native headless frame: ` +
              `${(p / (n / 1000 / f)).toFixed(1)} times`)' \
  "$page_ms" "$((native_us - native1_us))" "$frames")"
