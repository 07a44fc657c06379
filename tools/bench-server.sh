#!/usr/bin/env bash
# Runs the score service benchmark (wrk against glyphery-scores on SQLite and
# PostgreSQL, and nginx as the ceiling). Arguments go to bench/server/run.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup-deps.sh" bench
exec "$root/bench/server/run.sh" "$@"
