#!/usr/bin/env bash
# Sets up, builds and starts the game in a window. Extra arguments go to the game
# (for example --headless --frames 300 to run it without a window).
#
# When nothing answers at the score service's address (the build setting, or the
# game's --score-url) and that address is on this machine, the score service starts
# there too, with its database in the player's data folder, and stops when the game
# ends. Something already answering there is used as it is.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/play
"$root/tools/setup-deps.sh" play
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DGLYPHERY_BUILD_TESTS=OFF -DGLYPHERY_BUILD_BENCH=OFF >&2
cmake --build "$build" -j "$(nproc)" --target glyphery >&2
scores=$build/server/glyphery-scores
# The game plays without it, so a service that does not build costs only the global table.
cmake --build "$build" -j "$(nproc)" --target glyphery-scores >&2 || {
  echo "play.sh: the score service did not build; the global table stays offline" >&2
  scores=
}

# Where the game will look for the service and keep its data: the game says which folder.
url=$(sed -n 's/^GLYPHERY_SCORE_BASE_URL:[A-Z]*=//p' "$build/CMakeCache.txt")
data_args=()
args=("$@")
for ((i = 0; i + 1 < ${#args[@]}; i++)); do
  case ${args[i]} in
    --score-url) url=${args[i + 1]} ;;
    --data-dir) data_args=(--data-dir "${args[i + 1]}") ;;
  esac
done
data=$("$build/app/glyphery" --print-data-dir "${data_args[@]}")

# http://HOST[:PORT][/...] on this machine: the host and port to serve; nothing else.
local_address() {
  local rest=${1#[hH][tT][tT][pP]://}
  [ "$rest" != "$1" ] || return 1
  rest=${rest%%/*}
  local host port
  case $rest in
    \[*\]:*) host=${rest%%]:*}; host=${host#[}; port=${rest##*]:} ;;
    \[*\]) host=${rest#[}; host=${host%]}; port=80 ;;
    *:*) host=${rest%%:*}; port=${rest##*:} ;;
    *) host=$rest; port=80 ;;
  esac
  case $host in
    127.0.0.1 | localhost) host=127.0.0.1 ;;
    ::1) ;;
    *) return 1 ;;
  esac
  [[ $port =~ ^[0-9]+$ ]] || return 1
  echo "$host $port"
}

answers() {  # a connection is accepted at HOST PORT
  timeout 2 bash -c "exec 3<>/dev/tcp/$1/$2" 2>/dev/null
}

server_pid=
stop_server() {
  [ -n "$server_pid" ] || return 0
  kill -TERM "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  server_pid=
}

if [ -n "$scores" ] && where=$(local_address "$url"); then
  read -r host port <<<"$where"
  if ! answers "$host" "$port"; then
    listen=$host:$port
    [ "$host" = "::1" ] && listen="[::1]:$port"
    mkdir -p "$data"
    # The game's own secret (the build setting), whatever the environment says.
    env -u GLYPHERY_SCORE_SECRET "$scores" --listen "$listen" \
      --db "sqlite:$data/scores.db" --access-log off </dev/null >"$data/scores.log" 2>&1 &
    server_pid=$!
    trap stop_server EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    for _ in $(seq 100); do
      answers "$host" "$port" && break
      if ! kill -0 "$server_pid" 2>/dev/null; then
        wait "$server_pid" 2>/dev/null || true
        server_pid=
        echo "play.sh: the score service did not start (see $data/scores.log);" \
             "the global table stays offline" >&2
        break
      fi
      sleep 0.1
    done
    [ -n "$server_pid" ] && echo "play.sh: score service on $url (log: $data/scores.log)" >&2
  fi
fi

[ -n "$server_pid" ] || exec "$build/app/glyphery" "$@"
rc=0
"$build/app/glyphery" "$@" || rc=$?
exit "$rc"
