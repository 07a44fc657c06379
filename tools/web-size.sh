#!/usr/bin/env bash
# The page's transfer size with brotli at its best, file by file, against its budget:
# index.html and the game's script, program and data (1 KB = 1000 bytes); the worker,
# the manifest and the icons are shown beside it. Fails when the page is over budget,
# so no change grows it past the budget unnoticed.
#   tools/web-size.sh PAGE_DIR [BUDGET_BYTES]   (default 450000)
set -euo pipefail

site=${1:?usage: tools/web-size.sh PAGE_DIR [BUDGET_BYTES]}
budget=${2:-450000}
[[ "$budget" =~ ^[1-9][0-9]*$ ]] || { echo "web-size.sh: the budget is a byte count" >&2; exit 2; }
command -v brotli >/dev/null || { echo "brotli is missing: tools/setup-deps.sh web" >&2; exit 2; }
cd "$site"
shopt -s nullglob
page=(index.html glyphery.*.js glyphery.*.wasm glyphery.*.data)
[ ${#page[@]} -eq 4 ] ||
  { echo "web-size.sh: $site is no built page (index.html and one glyphery .js, .wasm and .data)" >&2; exit 2; }

sizes() {  # FILE: "raw brotli" byte counts
  echo "$(stat -c %s "$1") $(brotli -q 11 -c "$1" | wc -c)"
}
total_raw=0
total_br=0
for f in "${page[@]}"; do
  read -r raw br < <(sizes "$f")
  total_raw=$((total_raw + raw))
  total_br=$((total_br + br))
  printf '%-38s %9d bytes, %9d with brotli\n' "$f" "$raw" "$br"
done
if [ "$total_br" -lt "$budget" ]; then
  verdict="within the $((budget / 1000)) KB goal, $((budget - total_br)) bytes to spare"
else
  verdict="OVER the $((budget / 1000)) KB goal by $((total_br - budget + 1)) bytes"
fi
printf '%-38s %9d bytes, %9d with brotli (%s)\n' "the page" "$total_raw" "$total_br" "$verdict"
for f in sw.js manifest.webmanifest icon-*.png; do
  read -r raw br < <(sizes "$f")
  printf '%-38s %9d bytes, %9d with brotli (beside the page)\n' "$f" "$raw" "$br"
done
if [ "$total_br" -ge "$budget" ]; then
  echo "web-size.sh: the page takes $total_br bytes with brotli, over its budget of $budget:" \
    "find what grew (wasm-objdump -h, a --profiling-funcs link) before adding to it" >&2
  exit 1
fi
