#!/usr/bin/env bash
# The project's lint: clang-format over every C++ file git tracks (the root's
# .clang-format), then clang-tidy (the root's .clang-tidy) over the sources a build
# compiles.
#   tools/lint.sh [--format-only] [BUILD_DIR]   (default build/test, configured already)
# Exits 1 when a file is not formatted or clang-tidy finds something; the findings are
# printed, and `clang-format -i FILE` formats a file.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
format_only=0
if [ "${1:-}" = "--format-only" ]; then
  format_only=1
  shift
fi
build=${1:-$root/build/test}
cd "$root"

rc=0
unformatted=$({ git ls-files -z '*.cpp' '*.h' | xargs -0 -r -n 50 clang-format --dry-run -Werror 2>&1 ||
  true; } | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | sort -u)
if [ -n "$unformatted" ]; then
  echo "lint: not formatted (clang-format -i FILE):" >&2
  echo "$unformatted" | sed 's/^/  /' >&2
  rc=1
fi
[ "$format_only" -eq 1 ] && exit "$rc"

if [ ! -f "$build/compile_commands.json" ]; then
  echo "lint: no $build/compile_commands.json (configure the build first)" >&2
  exit 2
fi
# The project's own sources the build compiles, not generated ones.
sources=$(sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$build/compile_commands.json" |
  grep "^$root/" | grep -v "^$root/build" | sort -u)
jobs=${LINT_JOBS:-$(nproc)}
if ! echo "$sources" | xargs -r -P "$jobs" -n 4 clang-tidy -p "$build" --quiet 2>/dev/null; then
  echo "lint: clang-tidy found something (above)" >&2
  rc=1
fi
exit "$rc"
