#!/usr/bin/env bash
# Benchmarks of the browser build, each against its goal where it has one:
#   - the page's transfer size with brotli (index.html, the game's js, wasm and data;
#     goal: under 450 KB in all, 1 KB = 1000 bytes), and the worker and manifest beside;
#   - the bytes a first visit and a repeat visit take from the server;
#   - navigation to the first paint, the game's name on its backdrop (goal: 400 ms), and
#     to the first drawn menu frame (goal: 1,000 ms) in headless Chromium, the median of
#     fresh browsers;
#   - the time a frame of a game in progress takes in the page (the game's frame and its
#     WebGL drawing on SwiftShader), against the native headless game and the WebAssembly
#     headless game under node, in the same run.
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

# Transfer size: each file as a server would send it with brotli at its best.
report "== transfer size (brotli -q 11)"
total_raw=0
total_br=0
sizes() {  # FILE: "raw brotli" byte counts
  echo "$(stat -c %s "$site/$1") $(brotli -q 11 -c "$site/$1" | wc -c)"
}
for f in index.html $(cd "$site" && ls glyphery.*.js glyphery.*.wasm glyphery.*.data); do
  read -r raw br < <(sizes "$f")
  total_raw=$((total_raw + raw))
  total_br=$((total_br + br))
  report "$(printf '%-34s %9d bytes, %9d with brotli' "$f" "$raw" "$br")"
done
verdict=$([ "$total_br" -lt 450000 ] && echo "within" || echo "OVER")
report "$(printf '%-34s %9d bytes, %9d with brotli (%s the 450 KB goal)' "the page" "$total_raw" \
  "$total_br" "$verdict")"
for f in sw.js manifest.webmanifest $(cd "$site" && ls icon-*.png); do
  read -r raw br < <(sizes "$f")
  report "$(printf '%-34s %9d bytes, %9d with brotli (beside the page)' "$f" "$raw" "$br")"
done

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

# The headless game, native and WebAssembly: a game left to its fuse (each turn burns
# out, the letters left over take the lives), long against short, so that the start-up
# (the word list) drops out of the difference.
report "== the game scene, headless: a game to its end, then its game-over screen (per frame, start-up left out)"
headless_ms() {
  local long=100000 short=1000 t0 t1 t2
  t0=$(date +%s%N)
  "$@" --headless --seed 1 --start-scene GameScene --frames $short \
    --data-dir "$work/short" >/dev/null 2>&1
  t1=$(date +%s%N)
  "$@" --headless --seed 1 --start-scene GameScene --frames $long \
    --data-dir "$work/long" >/dev/null 2>&1
  t2=$(date +%s%N)
  rm -rf "$work/short" "$work/long"
  node -e 'const [a, b, c, n] = process.argv.slice(1).map(Number);
           console.log(Math.max(0, (c - b - (b - a)) / 1e6 / n).toFixed(4))' \
    "$t0" "$t1" "$t2" $((long - short))
}
best() {
  local min=""
  for _ in $(seq 1 "$runs"); do
    local v
    v=$(headless_ms "$@")
    if [ -z "$min" ] || node -e 'process.exit(Number(process.argv[1]) < Number(process.argv[2]) ? 0 : 1)' "$v" "$min"; then
      min=$v
    fi
  done
  echo "$min"
}
native_ms=$(best "$native/app/glyphery")
wasm_ms=$(best node --no-experimental-fetch "$web/app/glyphery-node.js")
report "native headless:               $native_ms ms a frame (best of $runs)"
report "WebAssembly headless (node):   $wasm_ms ms a frame (best of $runs)"
report "$(node -e 'const [p, n, w] = process.argv.slice(1).map(Number);
  console.log(`the page against native headless: ${(p / n).toFixed(1)} times; ` +
              `WebAssembly against native, both headless: ${(w / n).toFixed(2)} times`)' \
  "$page_ms" "$native_ms" "$wasm_ms")"
