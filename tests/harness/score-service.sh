#!/usr/bin/env bash
# A real glyphery-scores on a free loopback port, for tests (the glyphery_scores CTest
# fixture).
#   score-service.sh start STATE_DIR SCORES_BIN [VERIFY_MB]   start it; writes STATE_DIR/url
#   score-service.sh stop STATE_DIR               stop it and delete its database
# The port is the kernel's choice and the state lives in the build tree, so parallel
# jobs and several build trees on one machine never meet. The database is a fresh
# SQLite file under ${TMPDIR:-/tmp}; the secret is the build's own (the game's), and
# posts are not rate-limited, since every test posts from the same loopback address.
set -euo pipefail

usage() { echo "usage: $0 start STATE_DIR SCORES_BIN | stop STATE_DIR" >&2; exit 2; }
[ $# -ge 2 ] || usage
cmd=$1
state=$2

stop_service() {
  local pid data
  pid=$(cat "$state/pid" 2>/dev/null || true)
  data=$(cat "$state/datadir" 2>/dev/null || true)
  rm -f "$state/url"
  if [ -n "$pid" ] && [ -r "/proc/$pid/cmdline" ] &&
     tr '\0' ' ' <"/proc/$pid/cmdline" | grep -q glyphery-scores; then
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 100); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
  fi
  case "$data" in
    */glyphery-scores-fixture.*) rm -rf -- "$data" ;;
  esac
  rm -f "$state/pid" "$state/datadir"
}

case "$cmd" in
  start)
    [ $# -eq 3 ] || [ $# -eq 4 ] || usage
    bin=$3
    mkdir -p "$state"
    stop_service  # what an interrupted run left behind
    data=$(mktemp -d "${TMPDIR:-/tmp}/glyphery-scores-fixture.XXXXXX")
    echo "$data" >"$state/datadir"
    # Standard input and output go elsewhere, so CTest does not wait for the service.
    env -u GLYPHERY_SCORE_SECRET "$bin" --listen 127.0.0.1:0 --db "sqlite:$data/scores.db" \
      --post-rate 0 --verify mark --verify-memory "${4:-512}" </dev/null >"$data/server.log" 2>&1 &
    pid=$!
    echo "$pid" >"$state/pid"
    for _ in $(seq 600); do
      if ! kill -0 "$pid" 2>/dev/null; then
        echo "glyphery-scores ended at start-up:" >&2
        cat "$data/server.log" >&2
        stop_service
        exit 1
      fi
      url=$(grep -o -m1 'listening on http://127\.0\.0\.1:[0-9]*' "$data/server.log" || true)
      if [ -n "$url" ]; then
        echo "${url#listening on }" >"$state/url.new"
        mv "$state/url.new" "$state/url"
        cat "$state/url"
        exit 0
      fi
      sleep 0.1
    done
    echo "glyphery-scores did not listen within 60 s:" >&2
    cat "$data/server.log" >&2
    stop_service
    exit 1
    ;;
  stop)
    stop_service
    ;;
  *) usage ;;
esac
