#!/usr/bin/env bash
# Sets up, builds and serves the game as a web page: build/web/ gets index.html,
# glyphery.js, glyphery.wasm and glyphery.data, served on http://127.0.0.1:8000.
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
    -h|--help) sed -n '2,4p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web.sh: unknown option \"$1\" (--port N, --build-only)" >&2; exit 2 ;;
  esac
done

"$root/tools/setup-deps.sh" web
out="$root/build/web"
emcmake cmake -S "$root" -B "$out" -DCMAKE_BUILD_TYPE=Release >&2
cmake --build "$out" -j "$(nproc)" --target glyphery-web >&2
[ "$build_only" -eq 1 ] && { echo "The page is in $out (index.html)"; exit 0; }

exec node "$root/tests/browser/serve.mjs" "$out" "$port"
