#!/usr/bin/env bash
# Benchmark of an authenticated read: GET /api/v1/users/:id with a bearer token
# (token check with the user reload, role guard, tenant-scoped read), and of the
# login rate (bcrypt cost 10 per request).
#
#   bench/auth_read.sh [build-dir]     (default: build/bench-auth)
#
# Environment: CONNECTIONS (64), THREADS (8), DURATION (20s), SERVER_CPUS (0-7:
# the cores the server is pinned to; wrk runs on the others), LOGIN_CONNECTIONS (16).
# Needs wrk, psql and the local services (scripts/services.sh start). It uses a
# database of its own, "pos_bench", recreated from db/schema.sql on each run.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-$ROOT/build/bench-auth}"
CONNECTIONS="${CONNECTIONS:-64}"
THREADS="${THREADS:-8}"
DURATION="${DURATION:-20s}"
SERVER_CPUS="${SERVER_CPUS:-0-7}"
LOGIN_CONNECTIONS="${LOGIN_CONNECTIONS:-16}"
PORT="${PORT:-18081}"
DB=pos_bench
# shellcheck source=bench/lib.sh
source "$ROOT/bench/lib.sh"

bench_prepare
bench_create_database
# A few more users, so the read is not of a one-row table.
"${PSQL[@]}" -d "$DB" -c "INSERT INTO users (organization_id, outlet_id, name, email, password_hash, role, created_at, updated_at)
  SELECT '$ORG', '$OUTLET', 'User ' || g, 'user' || g || '@example.com', 'x', 'cashier', now(), now()
  FROM generate_series(1, 1000) g"

bench_start_server
bench_login
URL="http://127.0.0.1:$PORT/api/v1/users/$USER_ID"
curl -fs -H "Authorization: Bearer $TOKEN" "$URL" >/dev/null || { echo "auth_read.sh: read failed" >&2; exit 1; }

bench_wrk_cpus

echo "== GET /api/v1/users/:id, $CONNECTIONS connections, $THREADS threads, $DURATION (server on CPUs $SERVER_CPUS, wrk on $WRK_CPUS)"
taskset -c "$WRK_CPUS" wrk -t"$THREADS" -c"$CONNECTIONS" -d"$DURATION" --latency \
  -H "Authorization: Bearer $TOKEN" "$URL"

cat > "$WORK/login.lua" <<LUA
wrk.method = "POST"
wrk.body   = '$LOGIN_BODY'
wrk.headers["Content-Type"] = "application/json"
LUA
echo
echo "== POST /api/v1/auth/login (bcrypt cost 10), $LOGIN_CONNECTIONS connections, 10s"
taskset -c "$WRK_CPUS" wrk -t4 -c"$LOGIN_CONNECTIONS" -d10s --latency -s "$WORK/login.lua" \
  "http://127.0.0.1:$PORT/api/v1/auth/login"
