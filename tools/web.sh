#!/usr/bin/env bash
# Sets up, builds and serves the game as a web page: build/web/page/ gets index.html,
# the manifest, the service worker and the game's files under content-hashed names
# (each with a brotli copy), served with the score service on http://127.0.0.1:8000.
#   tools/web.sh [--port N] [--build-only]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
port=8000
build_only=0
while [ $# -gt 0 ]; do
  case "$1" in
    --port)
      [[ "${2:-}" =~ ^[0-9]+$ ]] && [ "$2" -ge 1 ] && [ "$2" -le 65535 ] ||
        { echo "web.sh: --port needs a port number (1 to 65535)" >&2; exit 2; }
      port=$2
      shift 2 ;;
    --build-only) build_only=1; shift ;;
    -h|--help) sed -n '2,5p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web.sh: unknown option \"$1\" (--port N, --build-only)" >&2; exit 2 ;;
  esac
done

"$root/tools/setup-deps.sh" web
out="$root/build/web"
emcmake cmake -S "$root" -B "$out" -DCMAKE_BUILD_TYPE=Release -DGLYPHERY_WEB_PROBE=OFF >&2
cmake --build "$out" -j "$(nproc)" --target glyphery-page >&2
page="$out/page"
[ "$build_only" -eq 1 ] && { echo "The page is in $page (index.html)"; exit 0; }

# The score service serves the page and its scores from one origin, so the high-score
# screen reaches the global table (its posts proven by the native game beside it); where it cannot be built, a static server on
# loopback serves the page alone (the global table then shows as offline).
scores_build="$root/build/web-scores"
scores="$scores_build/server/glyphery-scores"
if "$root/tools/setup-deps.sh" play &&
   cmake -S "$root" -B "$scores_build" -DCMAKE_BUILD_TYPE=Release -DGLYPHERY_BUILD_TESTS=OFF \
     -DGLYPHERY_BUILD_BENCH=OFF -DGLYPHERY_BUILD_DESKTOP=OFF >&2 &&
   cmake --build "$scores_build" -j "$(nproc)" --target glyphery-scores glyphery >&2; then
  data=${XDG_DATA_HOME:-$HOME/.local/share}/glyphery
  mkdir -p "$data"
  echo "Glyphery is served on http://127.0.0.1:$port/ with its scores (Ctrl-C stops it)"
  # The page's own secret (the build setting), whatever the environment says.
  exec env -u GLYPHERY_SCORE_SECRET "$scores" --listen "127.0.0.1:$port" --web-root "$page" \
    --db "sqlite:$data/web-scores.db" --access-log off
fi
echo "web.sh: the score service did not build; the page is served alone" >&2
exec node "$root/tests/browser/serve.mjs" "$page" "$port"
