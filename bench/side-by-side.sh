#!/usr/bin/env bash
# The authenticated read side by side with what PostgreSQL itself can do, in one run:
#   1. starts a PostgreSQL cluster of its own (a throw-away folder, port PG_PORT),
#      pinned to PG_CPUS, with one tenant and 1,000 users;
#   2. pgbench with exactly the statements of GET /api/v1/users/:id
#      (bench/auth_read.sql, prepared), pinned to SERVER_CPUS like the server;
#   3. the server pinned to SERVER_CPUS, wrk on WRK_CPUS against GET /health and the
#      authenticated read;
#   4. 10,000 idle keep-alive connections and the server's memory with them;
# and prints each figure and the ratio of the read to pgbench.
#
#   bench/side-by-side.sh [build-dir]     (default: build/bench-side, a Release build)
#
# Environment: CONNECTIONS (64), THREADS (8), DURATION (20s), SERVER_CPUS (0-7),
# PG_CPUS and WRK_CPUS (default: the other cores), PG_PORT (25499), PORT (18082),
# IDLE_CONNECTIONS (10000), SKIP_BUILD (0), IDLE_ONLY (0; 1 runs step 4 alone, without pgbench
# and wrk), NICE (0; as root, -15 keeps the other work of
# a shared machine off pgbench, PostgreSQL and the server alike). Run as root, PostgreSQL runs as the user "posdb"
# (scripts/services.sh creates it). A measurement, not a test.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-$ROOT/build/bench-side}"
CONNECTIONS="${CONNECTIONS:-64}"
THREADS="${THREADS:-8}"
DURATION="${DURATION:-20s}"
SERVER_CPUS="${SERVER_CPUS:-0-7}"
PG_PORT="${PG_PORT:-25499}"
PORT="${PORT:-18082}"
IDLE_CONNECTIONS="${IDLE_CONNECTIONS:-10000}"
NICE="${NICE:-0}"
IDLE_ONLY="${IDLE_ONLY:-0}"
DB=pos_side
# shellcheck source=bench/lib.sh
source "$ROOT/bench/lib.sh"

for tool in wrk "$PGBIN/pgbench" python3; do
  command -v "$tool" >/dev/null || { echo "side-by-side.sh: $tool is missing" >&2; exit 1; }
done
bench_wrk_cpus
PG_CPUS="${PG_CPUS:-$WRK_CPUS}"
WRK_CPUS="${WRK_CPUS_OVERRIDE:-$WRK_CPUS}"
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true   # room for the idle connections

# ---- build (SKIP_BUILD=1: use the pos-server already in the build folder, say of
# another revision, for a comparison on the same machine)
bench_build

# ---- PostgreSQL of our own
stop_all() {
  bench_cleanup
  bench_stop_cluster
}
trap stop_all EXIT
bench_start_cluster
bench_create_database
"${PSQL[@]}" -d "$DB" -c "INSERT INTO users (organization_id, outlet_id, name, email, password_hash, role, created_at, updated_at)
  SELECT '$ORG', '$OUTLET', 'User ' || g, 'user' || g || '@example.com', 'x', 'cashier', now(), now()
  FROM generate_series(1, 1000) g" -c "VACUUM ANALYZE"

secs="${DURATION%s}"
echo "PostgreSQL on CPUs $PG_CPUS; pgbench and the server on CPUs $SERVER_CPUS; wrk on CPUs $WRK_CPUS"

# ---- pgbench: the statements alone
if [ "$IDLE_ONLY" != 1 ]; then
PGB_OUT="$(nice -n "$NICE" taskset -c "$SERVER_CPUS" "$PGBIN/pgbench" -h 127.0.0.1 -p "$PG_PORT" -U pos -n -M prepared \
  -c "$CONNECTIONS" -j "$THREADS" -T "$secs" -D "uid=$USER_ID" -f "$ROOT/bench/auth_read.sql" "$DB" 2>&1)"
PGB_TPS="$(sed -nE 's/^tps = ([0-9.]+) \(without initial connection time\)/\1/p' <<<"$PGB_OUT")"
PGB_LAT="$(sed -nE 's/^latency average = ([0-9.]+ ms)/\1/p' <<<"$PGB_OUT")"
echo "== pgbench, the two statements of the read, $CONNECTIONS connections: $PGB_TPS per second (latency average $PGB_LAT)"
fi

# ---- the server
bench_start_server
trap stop_all EXIT   # bench_start_server set its own
for task in /proc/"$SERVER_PID"/task/*; do renice -n "$NICE" -p "${task##*/}" >/dev/null; done
bench_login
URL="http://127.0.0.1:$PORT/api/v1/users/$USER_ID"
curl -fs -H "Authorization: Bearer $TOKEN" "$URL" >/dev/null || { echo "side-by-side.sh: read failed" >&2; exit 1; }

# The server's CPU time so far, in clock ticks (user + system).
cpu_ticks() { awk '{print $14 + $15}' "/proc/$SERVER_PID/stat"; }
run_wrk() {  # label, wrk arguments...
  local label="$1"; shift
  local out before after
  before="$(cpu_ticks)"
  out="$(nice -n "$NICE" taskset -c "$WRK_CPUS" wrk -t"$THREADS" -c"$CONNECTIONS" -d"$DURATION" --latency "$@")"
  after="$(cpu_ticks)"
  local rps p99 total per
  rps="$(awk '/^Requests\/sec:/ {print $2}' <<<"$out")"
  p99="$(awk '$1 == "99%" {print $2}' <<<"$out")"
  total="$(awk '/requests in/ {print $1}' <<<"$out")"
  per="$(python3 -c "import sys; print(round(($after - $before) / $(getconf CLK_TCK) / $total * 1e6, 1))")"
  local errors
  errors="$(awk '/Non-2xx|Socket errors/' <<<"$out")"
  echo "== $label, $CONNECTIONS connections: $rps requests/s, p99 $p99, server CPU ${per} us per request${errors:+ ($errors)}" >&2
  echo "$rps"
}
rss() { awk '/VmRSS/ {printf "%.1f MB", $2 / 1024}' "/proc/$SERVER_PID/status"; }

echo "server RSS at rest: $(rss)"
if [ "$IDLE_ONLY" != 1 ]; then
HEALTH_RPS="$(run_wrk "GET /health" "http://127.0.0.1:$PORT/health")"
READ_RPS="$(run_wrk "GET /api/v1/users/:id with a token" -H "Authorization: Bearer $TOKEN" "$URL")"
echo "server RSS after the runs: $(rss)"
fi

# ---- idle keep-alive connections
python3 - "$PORT" "$IDLE_CONNECTIONS" "$SERVER_PID" <<'PY'
import socket, sys, time
port, n, pid = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
def rss():
    for line in open(f"/proc/{pid}/status"):
        if line.startswith("VmRSS"):
            return int(line.split()[1]) / 1024
before = rss()
socks = []
for i in range(n):
    s = socket.create_connection(("127.0.0.1", port))
    s.sendall(b"GET /health HTTP/1.1\r\nHost: x\r\n\r\n")
    socks.append(s)
for s in socks:
    s.settimeout(10)
    data = b""
    while b"\r\n\r\n" not in data:
        data += s.recv(4096)
time.sleep(1)
after = rss()
print(f"== {n} idle keep-alive connections (each after one request): server RSS {before:.1f} MB -> {after:.1f} MB")
for s in socks:
    s.close()
PY

[ "$IDLE_ONLY" = 1 ] && exit 0
python3 - "$PGB_TPS" "$READ_RPS" <<'PY'
import sys
pgb, read = float(sys.argv[1]), float(sys.argv[2])
print(f"== ratio of the authenticated read to pgbench: {read / pgb:.2f}")
PY
