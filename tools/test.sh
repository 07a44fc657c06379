#!/usr/bin/env bash
# Sets up what the tests need, runs the lint, then builds and runs every suite twice: a
# normal build with warnings as errors, and a build under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup-deps.sh" test

jobs=$(nproc)
run_suite() {
  local dir=$1
  shift
  cmake -S "$root" -B "$dir" -DGLYPHERY_WERROR=ON "$@"
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600
}

# The lint first, as it fails soonest: every C++ file as clang-format writes it, and
# clang-tidy over the normal build's compile commands (tools/lint.sh; configuring is all
# it needs of the build).
normal=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
cmake -S "$root" -B "$root/build/test" -DGLYPHERY_WERROR=ON "${normal[@]}"
"$root/tools/lint.sh" "$root/build/test"

run_suite "$root/build/test" "${normal[@]}"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite "$root/build/test-sanitize" -DCMAKE_BUILD_TYPE=Debug -DGLYPHERY_SANITIZE=ON \
  -DGLYPHERY_BUILD_BENCH=OFF

# The browser build, held to the normal build above.
"$root/tools/test-web.sh" "$root/build/test"
