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
# shellcheck source=bench/lib.sh
source "$ROOT/bench/lib.sh"

bench_prepare
bench_create_database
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

bench_start_server
bench_login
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

bench_wrk_cpus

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
