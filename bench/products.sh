#!/usr/bin/env bash
# Benchmark of the product list: GET /api/v1/products?page=1&limit=100 over
# 1,000 products of one organization (each with 3 variants, in 10 categories),
# with a bearer token (token check with the user reload, role guard, count,
# page, and one query per relation for the whole page). It also reports how many
# SQL statements one list request issues, for limit=10 and limit=100 (the number
# must not grow with the page size).
#
#   bench/products.sh [build-dir]     (default: build/bench)
#
# Environment: CONNECTIONS (64), THREADS (8), DURATION (20s), SERVER_CPUS (0-7:
# the cores the server is pinned to; wrk runs on the others). Besides wrk's
# requests/s and latencies it prints the server's CPU time per request.
# Needs wrk, psql and the local services (scripts/services.sh start). It uses a
# database of its own, "pos_bench_products", recreated from db/schema.sql on each run.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-$ROOT/build/bench}"
mkdir -p "$BUILD" && BUILD="$(cd "$BUILD" && pwd)"
CONNECTIONS="${CONNECTIONS:-64}"
THREADS="${THREADS:-8}"
DURATION="${DURATION:-20s}"
SERVER_CPUS="${SERVER_CPUS:-0-7}"
PORT="${PORT:-18082}"
DB=pos_bench_products
PSQL=(psql -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p 55432 -U pos)
export PGPASSWORD=pos

command -v wrk >/dev/null || { echo "products.sh: wrk is not installed" >&2; exit 1; }
"$ROOT/scripts/services.sh" start >/dev/null

if [ ! -x "$BUILD/pos-server" ]; then
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
ninja -C "$BUILD" pos-server >/dev/null

"${PSQL[@]}" -d postgres -c "DROP DATABASE IF EXISTS $DB" -c "CREATE DATABASE $DB"
"${PSQL[@]}" -d "$DB" -f "$ROOT/db/schema.sql"
"${PSQL[@]}" -d "$DB" -c "CREATE EXTENSION IF NOT EXISTS pgcrypto"
read -r ORG OUTLET < <("${PSQL[@]}" -d "$DB" -t -A -F ' ' <<'SQL'
WITH o AS (
  INSERT INTO organizations (name, email, plan_type, created_at, updated_at)
  VALUES ('Bench Org', 'bench@example.com', 'basic', now(), now()) RETURNING id
), s AS (
  INSERT INTO outlets (organization_id, name, created_at, updated_at)
  SELECT id, 'Bench Outlet', now(), now() FROM o RETURNING id, organization_id
), u AS (
  INSERT INTO users (organization_id, outlet_id, name, email, password_hash, role, permissions, is_active, created_at, updated_at)
  SELECT organization_id, id, 'Bench Admin', 'bench.admin@example.com', crypt('bench-password', gen_salt('bf', 10)),
         'admin', '{}', true, now(), now() FROM s RETURNING organization_id, outlet_id
)
SELECT organization_id, outlet_id FROM u;
SQL
)
"${PSQL[@]}" -d "$DB" <<SQL
INSERT INTO categories (organization_id, name, created_at, updated_at)
  SELECT '$ORG', 'Category ' || g, now(), now() FROM generate_series(1, 10) g;
INSERT INTO products (organization_id, category_id, sku, name, description, price, cost, metadata, created_at, updated_at)
  SELECT '$ORG', (SELECT id FROM categories ORDER BY name OFFSET (g % 10) LIMIT 1), 'SKU-' || g, 'Product ' || g,
         'Description of product ' || g, 10 + g, 4, jsonb_build_object('origin', 'bench', 'rank', g),
         now() + g * interval '1 millisecond', now()
  FROM generate_series(1, 1000) g;
INSERT INTO product_variants (product_id, name, price_modifier, cost, created_at, updated_at)
  SELECT p.id, v.name, v.modifier, 0, now() + v.n * interval '1 millisecond', now()
  FROM products p CROSS JOIN (VALUES (1, 'Small', -2), (2, 'Regular', 0), (3, 'Large', 3)) AS v(n, name, modifier);
ANALYZE;
SQL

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
  "http://127.0.0.1:$PORT/api/v1/auth/login" | sed -E 's/.*"token":"([^"]+)".*/\1/' || true)"
[ -n "$TOKEN" ] || { echo "products.sh: login failed" >&2; cat "$WORK/server.err" >&2; exit 1; }
URL="http://127.0.0.1:$PORT/api/v1/products?page=1&limit=100"
BYTES="$(curl -fs -H "Authorization: Bearer $TOKEN" "$URL" | wc -c)"
echo "== one page: $BYTES bytes of JSON"

# Statements per request: every statement the server runs outside a unit of work
# is its own transaction, so the growth of the database's committed
# transactions over N sequential requests, divided by N, counts them. An idle
# backend reports its counts within 10 s, hence the waits.
commits() { "${PSQL[@]}" -d postgres -t -A -c "SELECT xact_commit FROM pg_stat_database WHERE datname = '$DB'"; }
statements_per_request() {
  local url="$1" n=200
  curl -fs -H "Authorization: Bearer $TOKEN" "$url" >/dev/null   # statements prepared on this connection
  sleep 11
  local before; before="$(commits)"
  for _ in $(seq 1 "$n"); do curl -fs -H "Authorization: Bearer $TOKEN" "$url" >/dev/null; done
  sleep 11
  local after; after="$(commits)"
  python3 -c "print(round(($after - $before - 1) / $n, 2))"   # less the reading of the counter itself
}
echo "== SQL statements per list request: limit=10: $(statements_per_request "http://127.0.0.1:$PORT/api/v1/products?page=1&limit=10"), limit=100: $(statements_per_request "$URL")"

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

echo "== GET /api/v1/products?page=1&limit=100, $CONNECTIONS connections, $THREADS threads, $DURATION (server on CPUs $SERVER_CPUS, wrk on $WRK_CPUS)"
# The server's CPU time per request is reported too: it does not depend on what
# else the machine runs at the same time.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$SERVER_PID/stat"; }
TICKS_BEFORE="$(cpu_ticks)"
OUT="$(taskset -c "$WRK_CPUS" wrk -t"$THREADS" -c"$CONNECTIONS" -d"$DURATION" --latency \
  -H "Authorization: Bearer $TOKEN" "$URL")"
TICKS_AFTER="$(cpu_ticks)"
echo "$OUT"
REQUESTS="$(echo "$OUT" | grep -oE '^ +[0-9]+ requests' | grep -oE '[0-9]+')"
python3 -c "print('== server CPU per request: %.2f ms' % (($TICKS_AFTER - $TICKS_BEFORE) * 1000.0 / $(getconf CLK_TCK) / $REQUESTS))"
