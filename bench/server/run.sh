#!/usr/bin/env bash
# Load benchmark of glyphery-scores with wrk, on loopback:
#   fetch at 1 to 1,024 connections next to nginx serving the same top-100 text as a
#   static file (the ceiling), in the same run; post at 1, 16 and 64 connections on
#   SQLite and on PostgreSQL; at 256 and 1,024 connections a client that counts the
#   replies of every connection (conn_check), and the server's memory with 10,000
#   idle connections.
# Usage: bench/server/run.sh [--bin PATH] [--duration SECONDS] [--out FILE]
# Needs wrk and nginx (tools/setup-deps.sh bench) and the PostgreSQL server binaries.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
bin=""
duration=${BENCH_DURATION:-8}
out=""
while [ $# -gt 0 ]; do
  case "$1" in
    --bin) bin=$2; shift 2 ;;
    --duration) duration=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    *) echo "usage: $0 [--bin PATH] [--duration SECONDS] [--out FILE]" >&2; exit 2 ;;
  esac
done
for tool in wrk nginx md5sum; do
  command -v "$tool" >/dev/null || [ -x "/usr/sbin/$tool" ] ||
    { echo "$tool is missing: tools/setup-deps.sh bench" >&2; exit 2; }
done
nginx_bin=$(command -v nginx || echo /usr/sbin/nginx)

build="$root/build/bench-server"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DGLYPHERY_BUILD_TESTS=OFF \
  -DGLYPHERY_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target conn_check fsync_cost -j 6 >/dev/null
[ -n "$bin" ] || { cmake --build "$build" --target glyphery-scores -j 6 >/dev/null;
                   bin="$build/server/glyphery-scores"; }
conn_check="$build/bench/server/conn_check"
fsync_cost="$build/bench/server/fsync_cost"
# wrk and conn_check at 1,024 and 10,000 connections need the descriptors.
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true

work=$(mktemp -d "${TMPDIR:-/tmp}/glyphery-bench.XXXXXX")
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  "$root/tools/pg-test-cluster.sh" stop "$work/pg" >/dev/null 2>&1 || true
  [ -f "$work/nginx.pid" ] && kill "$(cat "$work/nginx.pid")" 2>/dev/null || true
  [ -f "$work/lb.pid" ] && kill "$(cat "$work/lb.pid")" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

secret="bench-secret-5"
export GLYPHERY_SCORE_SECRET=$secret
post_path="/game_images/Glyphery/PHP/postScore.php?"
fetch_path="/game_images/Glyphery/PHP/getHighscore.php"

# Signed post bodies, every one different: the service answers a repeated post from
# memory without writing it, which is not what the post figures measure. Each run
# starts at its own offset (wrk's argument), and each of wrk's threads takes every
# n-th line of the file.
posts=600000
perl -MDigest::MD5=md5_hex -e '
  my ($n, $secret) = @ARGV;
  for my $i (1 .. $n) {
    my ($name, $score) = ("bench$i", ($i * 7919) % 100000);
    print "name=$name&score=$score&hash=", md5_hex("$name$score$secret"), "\n";
  }' "$posts" "$secret" > "$work/posts.txt"
cat > "$work/post.lua" <<LUA
local threads, counter = {}, 0
function setup(thread)
  counter = counter + 1
  thread:set("tid", counter)
  table.insert(threads, thread)
end
function init(args)
  local offset = tonumber(args[1] or "0")
  local nthreads = 8
  bodies = {}
  local n = 0
  for line in io.lines("$work/posts.txt") do
    n = n + 1
    if n > offset and n % nthreads == tid % nthreads then bodies[#bodies + 1] = line end
  end
  i = 0
end
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
request = function()
  i = i % #bodies + 1
  return wrk.format(nil, nil, nil, bodies[i])
end
LUA
cat > "$work/fetch.lua" <<'LUA'
wrk.method = "POST"
wrk.body = "limit=100"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
LUA

start_server() {  # db extra-args... ; sets port and server_pid
  # Every request is logged, to /dev/null: the port is chosen here instead of read from
  # the start-up line.
  local db=$1; shift
  # Every client of the benchmark comes from 127.0.0.1, so the per-address limit is
  # lifted.
  for _ in 1 2 3 4 5; do
    port=$(( 20000 + RANDOM % 30000 ))
    "$bin" --listen "127.0.0.1:$port" --db "$db" --post-rate 0 \
      --max-connections-per-address 1000000 "$@" 2>/dev/null >/dev/null &
    server_pid=$!
    pids+=("$server_pid")
    for _ in $(seq 1 200); do
      kill -0 "$server_pid" 2>/dev/null || break
      (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && return 0
      sleep 0.05
    done
  done
  echo "glyphery-scores did not start" >&2
  exit 1
}
# A form POST over bash's /dev/tcp; prints the reply body.
post_form() {  # path body
  local path=$1 body=$2
  exec 3<>"/dev/tcp/127.0.0.1/$port"
  printf 'POST %s HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: %d\r\nConnection: close\r\n\r\n%s' \
    "$path" "${#body}" "$body" >&3
  sed '1,/^\r$/d' <&3
  exec 3<&-
}
stop_server() { kill -TERM "$server_pid"; wait "$server_pid" 2>/dev/null || true; }

seed() {  # 100 entries so that a fetch answers a full table
  for i in $(seq 1 100); do
    name="seed$i"; score=$(( i * 1000 ))
    hash=$(printf '%s%s%s' "$name" "$score" "$secret" | md5sum | cut -c1-32)
    post_form "$post_path" "name=$name&score=$score&hash=$hash" >/dev/null
  done
}

results=()
to_ms() {  # wrk latency value (us, ms, s) to milliseconds
  awk -v v="$1" 'BEGIN {
    if (v ~ /us$/) { sub(/us$/, "", v); printf "%.3f", v / 1000 }
    else if (v ~ /ms$/) { sub(/ms$/, "", v); printf "%.3f", v }
    else if (v ~ /s$/) { sub(/s$/, "", v); printf "%.3f", v * 1000 }
    else printf "%s", v }'
}
run_wrk() {  # label conns url [script [script argument]]
  local label=$1 conns=$2 url=$3 script=${4:-} arg=${5:-}
  local threads=$(( conns < 8 ? conns : 8 ))
  local args=(-t "$threads" -c "$conns" -d "${duration}s" --latency)
  [ -n "$script" ] && args+=(-s "$script")
  local text
  if [ -n "$arg" ]; then text=$(wrk "${args[@]}" "$url" -- "$arg"); else text=$(wrk "${args[@]}" "$url"); fi
  local rps p50 p99 errors
  rps=$(echo "$text" | awk '/Requests\/sec/ {printf "%d", $2}')
  p50=$(to_ms "$(echo "$text" | awk '$1 == "50%" {print $2}')")
  p99=$(to_ms "$(echo "$text" | awk '$1 == "99%" {print $2}')")
  errors=$(echo "$text" | awk '/Non-2xx|Socket errors/ {print}' | tr '\n' ' ')
  local line
  line=$(printf '%-28s %5d %10d %9s %9s  %s' "$label" "$conns" "$rps" "$p50" "$p99" "$errors")
  echo "$line"
  results+=("$line")
}

header=$(printf '%-28s %5s %10s %9s %9s' "run" "conns" "req/s" "p50 ms" "p99 ms")
note() { echo "$1"; results+=("$1"); }
note "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) at the start"
echo "$header"

"$root/tools/pg-test-cluster.sh" start "$work/pg" >/dev/null
pg_url=$(cat "$work/pg/url")

# nginx: the same top-100 text as a static file, written once the table is seeded.
start_nginx() {
  mkdir -p "$work/www"
  cp "$work/top100.txt" "$work/www/top100.txt"
  chmod 755 "$work" "$work/www"   # nginx's workers run as another user
  chmod 644 "$work/www/top100.txt"
  nginx_port=$(( 20000 + RANDOM % 30000 ))
  cat > "$work/nginx.conf" <<NGINX
worker_processes auto;
worker_rlimit_nofile 65536;
pid $work/nginx.pid;
error_log $work/nginx-error.log;
daemon on;
events { worker_connections 16384; }
http {
  access_log /dev/null;
  sendfile on;
  tcp_nodelay on;
  keepalive_requests 1000000;
  client_body_temp_path $work/nginx-body;
  proxy_temp_path $work/nginx-proxy;
  fastcgi_temp_path $work/nginx-fastcgi;
  uwsgi_temp_path $work/nginx-uwsgi;
  scgi_temp_path $work/nginx-scgi;
  server {
    listen 127.0.0.1:$nginx_port;
    root $work/www;
    default_type text/plain;
  }
}
NGINX
  "$nginx_bin" -c "$work/nginx.conf" -p "$work" 2>/dev/null
  sleep 0.3
}

rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }

for backend in sqlite postgresql; do
  if [ "$backend" = sqlite ]; then db="sqlite:$work/scores.db"; else db=$pg_url; fi
  start_server "$db"
  seed
  if [ "$backend" = sqlite ]; then
    post_form "$fetch_path" "limit=100" > "$work/top100.txt"
    start_nginx
    # Fetch and the ceiling side by side, connection count by connection count.
    for c in 1 16 64 256 1024; do
      run_wrk "fetch $backend" "$c" "http://127.0.0.1:$port$fetch_path" "$work/fetch.lua"
      run_wrk "nginx static GET" "$c" "http://127.0.0.1:$nginx_port/top100.txt"
    done
    # Is every connection served? Replies counted per connection.
    for c in 256 1024; do
      line="conn_check $c: $("$conn_check" --port "$port" --conns "$c" --seconds "$duration" \
        --threads 8 || true)"
      echo "$line"
      results+=("$line")
    done
  else
    for c in 1 16 64; do
      run_wrk "fetch $backend" "$c" "http://127.0.0.1:$port$fetch_path" "$work/fetch.lua"
    done
  fi
  note "$("$fsync_cost" "$work") before the posts, load $(cut -d' ' -f1 /proc/loadavg)"
  offset=0
  for c in 1 16 64; do
    run_wrk "post $backend" "$c" "http://127.0.0.1:$port$post_path" "$work/post.lua" "$offset"
    offset=$(( offset + 200000 ))
  done
  note "$("$fsync_cost" "$work") after the posts, load $(cut -d' ' -f1 /proc/loadavg)"
  stop_server
done

# Several instances on one PostgreSQL behind nginx as their load balancer, against one
# instance behind the same nginx: posts at 64 connections. An instance that posts
# makes the others read their top 100 only when the post changed it, so three
# instances should post at about one's rate on one database, not half of it.
start_lb() {  # instance ports...; sets lb_port
  lb_port=$(( 20000 + RANDOM % 30000 ))
  local upstreams="" p
  for p in "$@"; do upstreams+="server 127.0.0.1:$p; "; done
  cat > "$work/lb.conf" <<NGINX
worker_processes 4;
pid $work/lb.pid;
error_log $work/lb-error.log;
daemon on;
events { worker_connections 4096; }
http {
  access_log off;
  client_body_temp_path $work/nginx-body;
  proxy_temp_path $work/nginx-proxy;
  fastcgi_temp_path $work/nginx-fastcgi;
  uwsgi_temp_path $work/nginx-uwsgi;
  scgi_temp_path $work/nginx-scgi;
  upstream scores { $upstreams keepalive 64; keepalive_timeout 4s; }
  server {
    listen 127.0.0.1:$lb_port;
    location / {
      proxy_pass http://scores;
      proxy_http_version 1.1;
      proxy_set_header Connection "";
      proxy_set_header X-Forwarded-For \$remote_addr;
    }
  }
}
NGINX
  "$nginx_bin" -c "$work/lb.conf" -p "$work" 2>/dev/null
  sleep 0.3
}
stop_lb() { kill "$(cat "$work/lb.pid")"; sleep 0.5; rm -f "$work/lb.pid"; }
for n in 1 3; do
  ports=(); instance_pids=()
  for _ in $(seq 1 "$n"); do
    start_server "$pg_url" --trust-proxy 127.0.0.1
    ports+=("$port"); instance_pids+=("$server_pid")
  done
  start_lb "${ports[@]}"
  run_wrk "post postgresql x$n, nginx" 64 "http://127.0.0.1:$lb_port$post_path" "$work/post.lua" \
    $(( n == 1 ? 0 : 300000 ))
  stop_lb
  for server_pid in "${instance_pids[@]}"; do stop_server; done
done

# Memory with 10,000 idle keep-alive connections (each made one fetch first).
start_server "sqlite:$work/scores.db" --idle-timeout 120 --access-log off
sleep 0.5
before=$(rss_kb "$server_pid")
"$conn_check" --port "$port" --conns 10000 --seconds 3 --threads 8 --idle > "$work/idle.txt" &
idle_pid=$!
for _ in $(seq 1 600); do grep -q ready "$work/idle.txt" 2>/dev/null && break; sleep 0.1; done
sleep 1
during=$(rss_kb "$server_pid")
wait "$idle_pid" || true
line=$(awk -v b="$before" -v d="$during" -v r="$(cat "$work/idle.txt")" 'BEGIN {
  printf "rss: %.1f MB idle, %.1f MB with 10000 idle connections (%.2f KB each; %s)",
    b / 1024, d / 1024, (d - b) / 10000, r }')
echo "$line"
results+=("$line")
stop_server

note "load average $(cut -d' ' -f1-3 /proc/loadavg) at the end"

if [ -n "$out" ]; then
  { echo "$header"; printf '%s\n' "${results[@]}"; } > "$out"
fi
