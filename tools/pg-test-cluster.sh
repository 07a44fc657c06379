#!/usr/bin/env bash
# A throw-away PostgreSQL cluster on a loopback port, for tests and benchmarks.
#   tools/pg-test-cluster.sh start STATE_DIR   initdb + start; writes STATE_DIR/url
#   tools/pg-test-cluster.sh stop STATE_DIR    stop it and delete its data
# and, for the tests of a database that goes away (on a cluster of their own):
#   restart STATE_DIR   pg_ctl restart -m fast, same port and data
#   down | up STATE_DIR stop it keeping its data; start it again on its port
#   freeze | thaw STATE_DIR  SIGSTOP / SIGCONT every process of the cluster
# The data lives in a fresh folder under ${TMPDIR:-/tmp}; STATE_DIR only records where.
# When the PostgreSQL server binaries are not installed, start writes STATE_DIR/absent
# with the reason and succeeds, so that tests can skip. As root the cluster runs as the
# user postgres (PostgreSQL refuses to run as root).
set -euo pipefail

usage() { echo "usage: $0 start|stop|restart|down|up|freeze|thaw STATE_DIR" >&2; exit 2; }
[ $# -eq 2 ] || usage
cmd=$1
state=$2

find_bindir() {
  if [ -n "${PG_BINDIR:-}" ] && [ -x "$PG_BINDIR/initdb" ]; then echo "$PG_BINDIR"; return; fi
  local d
  for d in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -t/ -k5 -n -r); do
    if [ -x "$d/initdb" ] && [ -x "$d/pg_ctl" ]; then echo "$d"; return; fi
  done
  if command -v initdb >/dev/null && command -v pg_ctl >/dev/null; then
    dirname "$(command -v initdb)"
  fi
}

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    # From a folder the postgres user can enter, or initdb warns about it.
    (cd / && runuser -u postgres -- "$@")
  else
    "$@"
  fi
}

stop_cluster() {
  [ -f "$state/datadir" ] || return 0
  local data bindir
  data=$(cat "$state/datadir")
  bindir=$(cat "$state/bindir" 2>/dev/null || find_bindir)
  if [ -d "$data/pgdata" ] && [ -n "$bindir" ]; then
    as_owner "$bindir/pg_ctl" -D "$data/pgdata" -m immediate -w -t 30 stop >/dev/null 2>&1 || true
  fi
  case "$data" in
    */glyphery-pg.*) rm -rf -- "$data" ;;
  esac
  rm -f "$state/datadir" "$state/bindir" "$state/url" "$state/opts"
}

case "$cmd" in
  start)
    mkdir -p "$state"
    stop_cluster
    rm -f "$state/absent"
    bindir=$(find_bindir)
    if [ -z "$bindir" ]; then
      echo "PostgreSQL server binaries (initdb, pg_ctl) not found; install the postgresql package" \
        > "$state/absent"
      cat "$state/absent" >&2
      exit 0
    fi
    if [ "$(id -u)" -eq 0 ] && ! id postgres >/dev/null 2>&1; then
      echo "running as root but there is no user postgres to run the cluster as" >&2
      exit 1
    fi
    data=$(mktemp -d "${TMPDIR:-/tmp}/glyphery-pg.XXXXXX")
    chmod 755 "$data"
    echo "$data" > "$state/datadir"
    echo "$bindir" > "$state/bindir"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$data"
    as_owner "$bindir/initdb" -D "$data/pgdata" -U postgres --auth=trust -E UTF8 \
      --locale=C.UTF-8 >"$data/initdb.log" 2>&1 ||
      as_owner "$bindir/initdb" -D "$data/pgdata" -U postgres --auth=trust -E UTF8 \
        --no-locale >"$data/initdb.log" 2>&1 || { cat "$data/initdb.log" >&2; exit 1; }
    for attempt in 1 2 3 4 5 6 7 8 9 10; do
      # Below the kernel's ephemeral ports (32768 and up by default), so that no
      # client's or test server's port takes it while the cluster is down and up again.
      low=$(cut -f1 /proc/sys/net/ipv4/ip_local_port_range 2>/dev/null || echo 32768)
      [ "$low" -gt 21000 ] || low=60000
      port=$(( 20000 + (RANDOM * 32768 + RANDOM) % (low - 20000) ))
      opts="-c listen_addresses=127.0.0.1 -c port=$port -c unix_socket_directories=$data"
      opts+=" -c max_connections=400 -c shared_buffers=64MB -c fsync=on"
      if as_owner "$bindir/pg_ctl" -D "$data/pgdata" -l "$data/server.log" -w -t 60 \
           -o "$opts" start >/dev/null 2>&1; then
        url="postgresql://postgres@127.0.0.1:$port/postgres"
        echo "$opts" > "$state/opts"
        echo "$url" > "$state/url"
        echo "$url"
        exit 0
      fi
      echo "port $port did not work (attempt $attempt)" >&2
    done
    tail -20 "$data/server.log" >&2 || true
    exit 1
    ;;
  stop)
    stop_cluster
    ;;
  restart | down | up | freeze | thaw)
    data=$(cat "$state/datadir")
    bindir=$(cat "$state/bindir")
    case "$cmd" in
      restart) as_owner "$bindir/pg_ctl" -D "$data/pgdata" -m fast -w -t 60 restart >/dev/null ;;
      down) as_owner "$bindir/pg_ctl" -D "$data/pgdata" -m fast -w -t 60 stop >/dev/null ;;
      up) as_owner "$bindir/pg_ctl" -D "$data/pgdata" -l "$data/server.log" -w -t 60 \
            -o "$(cat "$state/opts")" start >/dev/null || { tail -20 "$data/server.log" >&2; exit 1; } ;;
      freeze | thaw)
        sig=STOP; [ "$cmd" = thaw ] && sig=CONT
        main=$(head -1 "$data/pgdata/postmaster.pid")
        kill -s "$sig" "$main" $(pgrep -P "$main") ;;
    esac
    ;;
  *) usage ;;
esac
