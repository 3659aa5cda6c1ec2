#!/usr/bin/env bash
# Local services for running and testing the server, on loopback only:
#   PostgreSQL 15  127.0.0.1:15432  superuser "pos" (password "pos"), database "pos";
#                  a throw-away cluster under .local/pg (trust auth from 127.0.0.1)
#   s3rver         http://127.0.0.1:4569  keys S3RVER/S3RVER, buckets pos-local and pos-test;
#                  data under .local/s3
# Usage: scripts/services.sh start|stop|status
# start is idempotent (running services are left alone) and waits until both answer.
# As root, PostgreSQL runs as the unprivileged system user "posdb" (created when missing).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
LOCAL="$ROOT/.local"
# Both ports lie below 32768, outside the range Linux hands to outgoing
# connections, so a client socket never holds them.
PG_PORT=15432
PG_USER=pos
PG_PASSWORD=pos
PG_DB=pos
S3_PORT=4569
S3_DIR="$LOCAL/s3"
S3_PID="$LOCAL/s3rver.pid"
S3_LOG="$LOCAL/s3rver.log"
S3RVER="$ROOT/tools/node_modules/.bin/s3rver"
RUN_AS=posdb

pg_bin() {
  local d=/usr/lib/postgresql/15/bin
  if [ -x "$d/pg_ctl" ]; then echo "$d"; return; fi
  echo "services.sh: PostgreSQL 15 is not installed (run scripts/install-deps.sh)" >&2
  exit 1
}

is_root() { [ "$(id -u)" -eq 0 ]; }

# Runs a command as the cluster's owner.
as_owner() {
  if is_root; then (cd / && runuser -u "$RUN_AS" -- "$@"); else "$@"; fi
}

# The cluster's folder. As root it must be reachable by the unprivileged owner;
# when the checkout is not (a home folder with mode 700, say), the cluster lives
# under /var/tmp and .local/pg points there.
pg_root() {
  local dir="$LOCAL/pg"
  if is_root; then
    if ! id -u "$RUN_AS" >/dev/null 2>&1; then
      useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$RUN_AS"
    fi
    mkdir -p "$LOCAL"
    if [ ! -L "$dir" ]; then mkdir -p "$dir"; chown "$RUN_AS" "$dir"; fi
    if ! runuser -u "$RUN_AS" -- test -w "$dir/" 2>/dev/null; then
      local alt
      alt="/var/tmp/pos-pg-$(printf '%s' "$ROOT" | md5sum | cut -c1-12)"
      mkdir -p "$alt"
      chown "$RUN_AS" "$alt"
      chmod 700 "$alt"
      if [ ! -L "$dir" ]; then rmdir "$dir" 2>/dev/null || true; ln -sfn "$alt" "$dir"; fi
      dir="$alt"
    fi
    readlink -f "$dir"
  else
    mkdir -p "$dir"
    echo "$dir"
  fi
}

psql_local() {
  PGPASSWORD="$PG_PASSWORD" "$(pg_bin)/psql" -X -q -v ON_ERROR_STOP=1 \
    -h 127.0.0.1 -p "$PG_PORT" -U "$PG_USER" "$@"
}

pg_running() {
  local root data
  root="$(pg_root)"
  data="$root/data"
  [ -f "$data/PG_VERSION" ] || return 1
  as_owner "$(pg_bin)/pg_ctl" -D "$data" status >/dev/null 2>&1
}

pg_start() {
  local bin root data sock
  bin="$(pg_bin)"
  root="$(pg_root)"
  data="$root/data"
  sock="$root/run"
  if [ ! -f "$data/PG_VERSION" ]; then
    rm -rf "$data"
    as_owner mkdir -p "$data" "$sock"
    local pwfile="$root/.pwfile"
    printf '%s\n' "$PG_PASSWORD" >"$pwfile"
    if is_root; then chown "$RUN_AS" "$pwfile"; fi
    chmod 600 "$pwfile"
    as_owner "$bin/initdb" -D "$data" -U "$PG_USER" --pwfile="$pwfile" \
      --auth-local=trust --auth-host=trust -E UTF8 --locale=C.UTF-8 >"$root/initdb.log" 2>&1 || {
      cat "$root/initdb.log" >&2
      exit 1
    }
    rm -f "$pwfile"
    # Only the local socket and 127.0.0.1 may connect.
    as_owner sh -c "cat >'$data/pg_hba.conf'" <<'HBA'
local   all   all                 trust
host    all   all   127.0.0.1/32  trust
HBA
    # A throw-away cluster: durability is traded for speed.
    as_owner sh -c "cat >>'$data/postgresql.conf'" <<CONF

# ---- scripts/services.sh ----
listen_addresses = '127.0.0.1'
port = $PG_PORT
unix_socket_directories = '$sock'
max_connections = 400
fsync = off
synchronous_commit = off
full_page_writes = off
CONF
  fi
  as_owner mkdir -p "$sock"
  if ! pg_running; then
    if port_answers "$PG_PORT"; then
      echo "services.sh: port $PG_PORT is taken by another process; PostgreSQL cannot listen on 127.0.0.1:$PG_PORT" >&2
      exit 1
    fi
    # The port is passed at every start, so a cluster made by an older
    # version of this script moves with it.
    as_owner "$bin/pg_ctl" -D "$data" -l "$root/postgresql.log" -w -t 60 -o "-p $PG_PORT" start >/dev/null || {
      tail -n 30 "$root/postgresql.log" >&2 || true
      if tail -n 30 "$root/postgresql.log" 2>/dev/null | grep -q "could not bind"; then
        echo "services.sh: PostgreSQL could not listen on 127.0.0.1:$PG_PORT: the port is busy" >&2
      fi
      exit 1
    }
  fi
  local _
  for _ in $(seq 1 60); do
    if "$bin/pg_isready" -q -h 127.0.0.1 -p "$PG_PORT"; then break; fi
    sleep 0.5
  done
  "$bin/pg_isready" -q -h 127.0.0.1 -p "$PG_PORT" || {
    echo "services.sh: PostgreSQL does not answer on 127.0.0.1:$PG_PORT" >&2
    exit 1
  }
  if [ "$(psql_local -d postgres -tAc "SELECT 1 FROM pg_database WHERE datname = '$PG_DB'")" != "1" ]; then
    psql_local -d postgres -c "CREATE DATABASE $PG_DB"
  fi
  echo "postgresql: running on 127.0.0.1:$PG_PORT (data $data)"
}

pg_stop() {
  local root data
  root="$(pg_root)"
  data="$root/data"
  if pg_running; then
    as_owner "$(pg_bin)/pg_ctl" -D "$data" -m fast -w stop >/dev/null
    echo "postgresql: stopped"
  else
    echo "postgresql: not running"
  fi
}

# The pid in the pid file when that process is our s3rver.
s3_pid() {
  [ -f "$S3_PID" ] || return 1
  local pid
  pid="$(cat "$S3_PID")"
  [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null || return 1
  tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q s3rver || return 1
  echo "$pid"
}

# Whether something accepts connections on a loopback port.
port_answers() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

s3_answers() { port_answers "$S3_PORT"; }

s3_start() {
  if s3_pid >/dev/null; then
    echo "s3rver: running on 127.0.0.1:$S3_PORT"
    return
  fi
  if [ ! -x "$S3RVER" ]; then
    echo "services.sh: $S3RVER is missing (run scripts/install-deps.sh)" >&2
    exit 1
  fi
  if s3_answers; then
    echo "services.sh: port $S3_PORT is taken by another process" >&2
    exit 1
  fi
  mkdir -p "$S3_DIR"
  rm -f "$S3_PID"
  # A session of its own, so that signals to the caller's process group (a
  # terminal closing, a job being stopped) do not end it; it writes its own pid.
  # shellcheck disable=SC2016
  setsid bash -c 'echo $$ >"$1"; shift; exec "$@"' s3rver "$S3_PID" \
    "$S3RVER" --directory "$S3_DIR" --address 127.0.0.1 --port "$S3_PORT" --silent \
    --configure-bucket pos-local --configure-bucket pos-test >"$S3_LOG" 2>&1 </dev/null &
  local _
  for _ in $(seq 1 60); do
    if s3_answers; then
      echo "s3rver: running on 127.0.0.1:$S3_PORT"
      return
    fi
    if [ -s "$S3_PID" ] && ! s3_pid >/dev/null; then break; fi
    sleep 0.25
  done
  echo "services.sh: s3rver did not start:" >&2
  cat "$S3_LOG" >&2 || true
  exit 1
}

s3_stop() {
  local pid
  if pid="$(s3_pid)"; then
    kill "$pid"
    local _
    for _ in $(seq 1 40); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.25
    done
    rm -f "$S3_PID"
    echo "s3rver: stopped"
  else
    rm -f "$S3_PID"
    echo "s3rver: not running"
  fi
}

status() {
  local rc=0
  if pg_running; then echo "postgresql: running on 127.0.0.1:$PG_PORT"; else echo "postgresql: stopped"; rc=1; fi
  if s3_pid >/dev/null; then echo "s3rver: running on 127.0.0.1:$S3_PORT"; else echo "s3rver: stopped"; rc=1; fi
  return $rc
}

case "${1:-}" in
  start) pg_start; s3_start ;;
  stop) s3_stop; pg_stop ;;
  status) status ;;
  *)
    echo "usage: $0 start|stop|status" >&2
    exit 2
    ;;
esac
