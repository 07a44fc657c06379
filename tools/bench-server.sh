#!/usr/bin/env bash
# Runs the score service benchmark (wrk against glyphery-scores on SQLite and
# PostgreSQL, and nginx as the ceiling), then the service's long runs: the SIGTERM
# test for 150 rounds, and the fetch beside 10,000 slow heads from one address and
# beside 10,000 idle connections from 100 addresses (the normal suites run them
# small). Arguments go to bench/server/run.sh; --no-long skips the long runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
long=1
args=()
for a in "$@"; do
  if [ "$a" = --no-long ]; then long=0; else args+=("$a"); fi
done
"$root/tools/setup-deps.sh" bench
"$root/bench/server/run.sh" "${args[@]}"
[ "$long" = 1 ] || exit 0

build="$root/build/bench-server-long"
mkdir -p "$build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DGLYPHERY_BUILD_BENCH=OFF \
  >"$build/configure.log" 2>&1 || { cat "$build/configure.log" >&2; exit 1; }
cmake --build "$build" --target glyphery-scores server_tests -j 6 >"$build/build.log" 2>&1 ||
  { tail -40 "$build/build.log" >&2; exit 1; }
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true
echo "long runs, load average $(cut -d' ' -f1-3 /proc/loadavg):"
GLYPHERY_SERVER_LONG=1 "$build/tests/server/server_tests" --gtest_brief=1 \
  --gtest_filter='Transport.TerminateAnswersEveryRequestOfClientsThatReconnect:ScoreFailures.OneAddressCannotTakeEveryConnection:ScoreFailures.IdleConnectionsFromManyAddressesMakeRoom'
echo "load average $(cut -d' ' -f1-3 /proc/loadavg) after the long runs"
