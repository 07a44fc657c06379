#!/usr/bin/env bash
# The browser build's tests: builds the page as it ships and holds it to its download
# budget, builds the WebAssembly targets (build/web), runs the engine, board, glue and
# store suites under node, holds the game's output and store files to a native build's,
# then plays the page in Chromium.
#   tools/test-web.sh NATIVE_BUILD_DIR
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
native=${1:?usage: tools/test-web.sh NATIVE_BUILD_DIR}
"$root/tools/setup-deps.sh" web

jobs=$(nproc)
configure() {  # PROBE: ON for the page the tests read through its probe, OFF as it ships
  emcmake cmake -S "$root" -B "$root/build/web" -DCMAKE_BUILD_TYPE=Release -DGLYPHERY_WERROR=ON \
    -DGLYPHERY_NATIVE_BUILD_DIR="$native" -DGLYPHERY_WEB_PROBE="$1"
}
# First the page as it ships, within its download budget (tools/web-size.sh fails the
# run when it is over): its size is the same on every machine, so a check, not a bench.
configure OFF
cmake --build "$root/build/web" -j "$jobs" --target glyphery-page
"$root/tools/web-size.sh" "$root/build/web/page"

configure ON
cmake --build "$root/build/web" -j "$jobs"
ctest --test-dir "$root/build/web" --output-on-failure -j "$jobs" --timeout 600

# The page in Debian's Chromium, driven by Playwright from npm (no browser download).
browser_tests="$root/tests/browser"
(cd "$browser_tests" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund)
# The desktop page is served by the native build's score service (--web-root), so the
# high-score screen posts to it from the page.
GLYPHERY_WEB_DIR="$root/build/web/page" GLYPHERY_SCREENSHOTS="$root/build/web/screenshots" \
  GLYPHERY_SCORES="$native/server/glyphery-scores" \
  node --test "$browser_tests"
