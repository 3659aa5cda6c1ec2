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
PSQL=(psql -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p 55432 -U pos)
export PGPASSWORD=pos

command -v wrk >/dev/null || { echo "auth_read.sh: wrk is not installed" >&2; exit 1; }
"$ROOT/scripts/services.sh" start >/dev/null

if [ ! -x "$BUILD/pos-server" ]; then
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
ninja -C "$BUILD" pos-server >/dev/null

"${PSQL[@]}" -d postgres -c "DROP DATABASE IF EXISTS $DB" -c "CREATE DATABASE $DB"
"${PSQL[@]}" -d "$DB" -f "$ROOT/db/schema.sql"
"${PSQL[@]}" -d "$DB" -c "CREATE EXTENSION IF NOT EXISTS pgcrypto"
read -r ORG OUTLET USER_ID < <("${PSQL[@]}" -d "$DB" -t -A -F ' ' <<'SQL'
WITH o AS (
  INSERT INTO organizations (name, email, plan_type, created_at, updated_at)
  VALUES ('Bench Org', 'bench@example.com', 'basic', now(), now()) RETURNING id
), s AS (
  INSERT INTO outlets (organization_id, name, created_at, updated_at)
  SELECT id, 'Bench Outlet', now(), now() FROM o RETURNING id, organization_id
), u AS (
  INSERT INTO users (organization_id, outlet_id, name, email, password_hash, role, permissions, is_active, created_at, updated_at)
  SELECT organization_id, id, 'Bench Admin', 'bench.admin@example.com', crypt('bench-password', gen_salt('bf', 10)),
         'admin', '{}', true, now(), now() FROM s RETURNING id, organization_id, outlet_id
)
SELECT organization_id, outlet_id, id FROM u;
SQL
)
# A few more users, so the read is not of a one-row table.
"${PSQL[@]}" -d "$DB" -c "INSERT INTO users (organization_id, outlet_id, name, email, password_hash, role, created_at, updated_at)
  SELECT '$ORG', '$OUTLET', 'User ' || g, 'user' || g || '@example.com', 'x', 'cashier', now(), now()
  FROM generate_series(1, 1000) g"

# The server runs from a folder whose infra/local.yaml names the bench database.
WORK="$(mktemp -d)"
SERVER_PID=""
cleanup() {
  if [ -n "$SERVER_PID" ]; then kill "$SERVER_PID" 2>/dev/null || true; wait "$SERVER_PID" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT
mkdir -p "$WORK/infra"
sed -e "s/^  db: .*/  db: $DB/" -e "s/^  port: \"8080\"/  port: \"$PORT\"/" \
    -e "s/^  log_level: .*/  log_level: info/" \
    -e "s/^  max-open-connections-in-second: .*/  max-open-connections-in-second: 64/" \
    -e "s/^  max-idle-connections-in-second: .*/  max-idle-connections-in-second: 64/" \
    "$ROOT/infra/local.yaml" > "$WORK/infra/local.yaml"
cp -r "$ROOT/templates" "$WORK/" 2>/dev/null || true
(cd "$WORK" && ENV_MODE=local exec taskset -c "$SERVER_CPUS" "$BUILD/pos-server" >/dev/null 2>"$WORK/server.err") &
SERVER_PID=$!
for _ in $(seq 1 100); do
  curl -fs "http://127.0.0.1:$PORT/health" >/dev/null 2>&1 && break
  sleep 0.1
done

LOGIN_BODY='{"email":"bench.admin@example.com","password":"bench-password"}'
TOKEN="$(curl -fs -X POST -H 'Content-Type: application/json' -d "$LOGIN_BODY" \
  "http://127.0.0.1:$PORT/api/v1/auth/login" | sed -E 's/.*"token":"([^"]+)".*/\1/')"
[ -n "$TOKEN" ] || { echo "auth_read.sh: login failed" >&2; cat "$WORK/server.err" >&2; exit 1; }
URL="http://127.0.0.1:$PORT/api/v1/users/$USER_ID"
curl -fs -H "Authorization: Bearer $TOKEN" "$URL" >/dev/null || { echo "auth_read.sh: read failed" >&2; exit 1; }

# wrk on the cores the server does not use.
CPUS_ALL="$(nproc)"
WRK_CPUS="$(python3 - "$SERVER_CPUS" "$CPUS_ALL" <<'PY'
import sys
used=set()
for part in sys.argv[1].split(','):
    a,_,b=part.partition('-'); used.update(range(int(a), int(b or a)+1))
free=[c for c in range(int(sys.argv[2])) if c not in used]
print(','.join(map(str, free)) or '0')
PY
)"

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
