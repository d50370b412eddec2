#!/usr/bin/env bash
# A throwaway PostgreSQL server on loopback for the tests.
#   scripts/pg-test-server.sh start [ENV_FILE]   initdb into a temporary folder, start on a free port
#   scripts/pg-test-server.sh stop  [ENV_FILE]   stop the server and remove its folder
# start writes the connection settings into ENV_FILE (default: $TMPDIR/mox-pg-test.env)
# as KEY=value lines and prints them:
#   MOX_PG_HOST, MOX_PG_PORT, MOX_PG_USER  what the tests read (no password: trust on loopback)
#   PGHOST, PGPORT, PGUSER                  the same for psql
#   MOX_PG_DIR                              the server's folder (used by stop)
# PostgreSQL refuses to run as root; as root the server runs as the user postgres.
set -euo pipefail

action=${1:-}
env_file=${2:-${TMPDIR:-/tmp}/mox-pg-test.env}

pg_bindir() {
  if command -v pg_config >/dev/null && [ -x "$(pg_config --bindir)/initdb" ]; then
    pg_config --bindir
    return
  fi
  local dir
  dir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  [ -n "$dir" ] && [ -x "$dir/initdb" ] || { echo "pg-test-server: no PostgreSQL server binaries (install postgresql)" >&2; exit 1; }
  echo "$dir"
}

as_server_user() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}

case "$action" in
  start)
    bin=$(pg_bindir)
    if [ "$(id -u)" -eq 0 ] && ! id postgres >/dev/null 2>&1; then
      echo "pg-test-server: running as root needs the user postgres (install postgresql)" >&2
      exit 1
    fi
    dir=$(mktemp -d "${TMPDIR:-/tmp}/mox-pg.XXXXXX")
    [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
    user=$([ "$(id -u)" -eq 0 ] && echo postgres || id -un)
    as_server_user "$bin/initdb" -D "$dir/data" -U "$user" -A trust -E UTF8 --no-locale >"$dir/initdb.log" 2>&1 || {
      cat "$dir/initdb.log" >&2; rm -rf "$dir"; exit 1; }
    started=""
    for _ in 1 2 3 4 5; do
      port=$(free_port)
      if as_server_user "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
           -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off" \
           start >/dev/null; then
        started=yes
        break
      fi
    done
    if [ -z "$started" ]; then
      cat "$dir/server.log" >&2 || true
      rm -rf "$dir"
      exit 1
    fi
    cat >"$env_file" <<ENV
MOX_PG_HOST=127.0.0.1
MOX_PG_PORT=$port
MOX_PG_USER=$user
MOX_PG_DIR=$dir
PGHOST=127.0.0.1
PGPORT=$port
PGUSER=$user
ENV
    cat "$env_file"
    ;;
  stop)
    [ -f "$env_file" ] || { echo "pg-test-server: no settings file $env_file" >&2; exit 1; }
    dir=$(sed -n 's/^MOX_PG_DIR=//p' "$env_file")
    if [ -n "$dir" ] && [ -d "$dir/data" ]; then
      as_server_user "$(pg_bindir)/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null || true
    fi
    case "$dir" in
      */mox-pg.*) rm -rf "$dir" ;;
    esac
    rm -f "$env_file"
    ;;
  *)
    echo "usage: $0 start|stop [ENV_FILE]" >&2
    exit 2
    ;;
esac
