#!/usr/bin/env bash
# The order path, side by side with what PostgreSQL itself can do, in one run:
#   1. starts a PostgreSQL cluster of its own (fsync off, pg_stat_statements
#      loaded), pinned to PG_CPUS, with one tenant: an outlet with a 10% tax rate, a
#      payment method, PRODUCTS products (each with two variants and stock) and
#      RECIPE_PRODUCTS products with a recipe of two ingredients (with stock);
#      orders take a line of one of the first half of the products, a variant of
#      one of the second half, and one of the products with a recipe;
#   2. SEED seconds of the replay below (8 clients), so that neither run starts on
#      near-empty order tables; then the server pinned to SERVER_CPUS; the load
#      driver (bench/load_driver.cpp) on DRIVER_CPUS, a core PostgreSQL does not get
#      in either run, drives CONNECTIONS connections, each in a loop: POST /api/v1/orders
#      (3 lines: a product, a product's variant, a product with a recipe) and then
#      POST /api/v1/payments of the order's total;
#   3. pgbench with the same statements (bench/orders_paid.sql: one script per paid
#      order, one transaction per unit of work as the server runs them), pinned to
#      SERVER_CPUS like the server, CONNECTIONS clients;
# and prints paid orders/s, p50/p99 per operation, non-2xx replies, the statements
# per operation and the ratio of the server's paid orders/s to pgbench's.
#
# Statements per operation are counted exactly with pg_stat_statements (track=top,
# utility statements included, so BEGIN, COMMIT, SAVEPOINT and RELEASE count too):
# its calls per statement over COUNT_ORDERS creations alone, then over COUNT_ORDERS
# creations each followed by its payment, one connection, nothing else on the
# database; a creation's statements are the first difference divided by
# COUNT_ORDERS, a payment's the second less the first. The token check's reload of
# the caller is part of every request, so it counts.
#
#   bench/orders.sh [build-dir]     (default: build/bench-orders, a Release build)
#
# Environment: CONNECTIONS (32), DURATION (20, seconds), SERVER_CPUS (0-7), PG_CPUS
# and DRIVER_CPUS (default: the other cores, the last of them the driver's), PG_PORT
# (25498), PORT (18083), PRODUCTS (100), RECIPE_PRODUCTS (1), COUNT_ORDERS (200),
# SEED (5, seconds; 0 for none), SKIP_BUILD (0: with 1 the
# pos-server and load_driver already in the build folder, say of another revision),
# REPLAY (bench/orders_paid.sql: the replay's script), PGBENCH_THREADS (8), PGBENCH_MODE
# (prepared; extended parses every statement each time, as the server does its
# dynamic SQL and transaction control),
# NICE (0; as root, -15 keeps the other work of a shared machine off the measured
# processes). PG_PORT lies below the ephemeral ports (32768-60999), which a client
# socket of the run could hold. A measurement, not a test.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-$ROOT/build/bench-orders}"
CONNECTIONS="${CONNECTIONS:-32}"
DURATION="${DURATION:-20}"
SERVER_CPUS="${SERVER_CPUS:-0-7}"
PG_PORT="${PG_PORT:-25498}"
PORT="${PORT:-18083}"
PRODUCTS="${PRODUCTS:-100}"
RECIPE_PRODUCTS="${RECIPE_PRODUCTS:-1}"
COUNT_ORDERS="${COUNT_ORDERS:-200}"
SEED="${SEED:-5}"
NICE="${NICE:-0}"
DB=pos_orders
# shellcheck source=bench/lib.sh
source "$ROOT/bench/lib.sh"

for tool in "$PGBIN/pgbench" python3 ninja; do
  command -v "$tool" >/dev/null || { echo "orders.sh: $tool is missing" >&2; exit 1; }
done
bench_wrk_cpus
# The load driver gets the last free core to itself and PostgreSQL the others, in
# both runs: pgbench runs on the server's cores, so a driver on PostgreSQL's cores
# would take from PostgreSQL in the server's run only.
if [[ "$WRK_CPUS" == *,* ]]; then
  DRIVER_CPUS="${DRIVER_CPUS:-${WRK_CPUS##*,}}"
  PG_CPUS="${PG_CPUS:-${WRK_CPUS%,*}}"
else
  DRIVER_CPUS="${DRIVER_CPUS:-$WRK_CPUS}"
  PG_CPUS="${PG_CPUS:-$WRK_CPUS}"
fi

# ---- build
bench_build
bench_build_driver

# ---- PostgreSQL of our own, with the tenant's catalogue
stop_all() {
  bench_cleanup
  bench_stop_cluster
}
trap stop_all EXIT
bench_start_cluster -c shared_preload_libraries=pg_stat_statements -c pg_stat_statements.track=top \
  -c pg_stat_statements.max=5000
"${PSQL[@]}" -d postgres -c "CREATE EXTENSION pg_stat_statements"
bench_create_database
bench_order_catalogue

echo "PostgreSQL on CPUs $PG_CPUS; the server and pgbench on CPUs $SERVER_CPUS; the load driver on CPUs $DRIVER_CPUS"
bench_start_server
trap stop_all EXIT   # bench_start_server set its own
for task in /proc/"$SERVER_PID"/task/*; do renice -n "$NICE" -p "${task##*/}" >/dev/null; done
bench_login

drive() {  # kind connections seconds flows: the driver's output
  bench_plan "$2" "$3" "$4" "$1" > "$WORK/plan.json"
  nice -n "$NICE" taskset -c "$DRIVER_CPUS" "$DRIVER" "$WORK/plan.json"
}

# ---- statements per operation
drive order 1 0 20 >/dev/null   # every statement prepared on the connections used
snapshot() {
  "${PSQL[@]}" -d postgres -t -A -F $'\t' -c "SELECT queryid, calls, regexp_replace(query, '\\s+', ' ', 'g')
    FROM pg_stat_statements WHERE dbid = (SELECT oid FROM pg_database WHERE datname = '$DB')" > "$1"
}
snapshot "$WORK/s0"
drive create 1 0 "$COUNT_ORDERS" >/dev/null
snapshot "$WORK/s1"
drive order 1 0 "$COUNT_ORDERS" >/dev/null
snapshot "$WORK/s2"
python3 - "$WORK" "$COUNT_ORDERS" <<'PY'
import sys
work, n = sys.argv[1], int(sys.argv[2])
def load(name):
    rows = {}
    for line in open(f"{work}/{name}"):
        qid, calls, query = line.rstrip("\n").split("\t", 2)
        rows[qid] = (int(calls), query)
    return rows
s0, s1, s2 = load("s0"), load("s1"), load("s2")
def delta(a, b):
    return {q: (c - a.get(q, (0, ""))[0], text) for q, (c, text) in b.items()}
create = delta(s0, s1)
both = delta(s1, s2)
pay = {q: (c - create.get(q, (0, ""))[0], text) for q, (c, text) in both.items()}
for label, rows in (("POST /api/v1/orders", create), ("POST /api/v1/payments", pay)):
    rows = [(c / n, text) for c, text in rows.values() if c]
    total = sum(c for c, _ in rows)
    print(f"== SQL statements per {label}: {total:g}")
    for c, text in sorted(rows, key=lambda r: -r[0]):
        print(f"   {c:5g}  {text[:150]}")
PY

# ---- the server: each connection creates an order and pays it, in a loop
vacuum() { "${PSQL[@]}" -d "$DB" -c "VACUUM ANALYZE" >/dev/null; }
replay() {  # clients seconds: pgbench's output
  read -r YEAR MONTH < <("${PSQL[@]}" -d "$DB" -t -A -F ' ' -c "SELECT year, month FROM order_sequences LIMIT 1")
  nice -n "$NICE" taskset -c "$SERVER_CPUS" "$PGBIN/pgbench" -h 127.0.0.1 -p "$PG_PORT" -U pos -n -M "${PGBENCH_MODE:-prepared}" \
    -c "$1" -j "${PGBENCH_THREADS:-8}" -T "$2" \
    -D org="$ORG" -D outlet="$OUTLET" -D uid="$USER_ID" -D pm="$PAYMENT_METHOD" -D year="$YEAR" -D month="$MONTH" \
    -D half=$((PRODUCTS / 2)) -D products="$PRODUCTS" -D recipes="$RECIPE_PRODUCTS" \
    -f "${REPLAY:-$ROOT/bench/orders_paid.sql}" "$DB" 2>&1
}
# Neither run starts on near-empty order tables: the plans each connection keeps
# for its prepared statements are made for the tables as they are then (a scan of
# the whole table beats an index on a few pages) and stay while the tables grow
# within the run, so the run that came first would pay for it.
if [ "$SEED" -gt 0 ]; then
  SEED_OUT="$(PGBENCH_THREADS=$(( ${PGBENCH_THREADS:-8} < 8 ? ${PGBENCH_THREADS:-8} : 8 )) replay 8 "$SEED")" || { echo "$SEED_OUT" >&2; exit 1; }
  echo "seeded with $("${PSQL[@]}" -d "$DB" -t -A -c "SELECT count(*) FROM payments") paid orders of the replay ($SEED s)"
fi
cpu_ticks() { awk '{print $14 + $15}' "/proc/$SERVER_PID/stat"; }
# PostgreSQL's CPU time so far: the postmaster with the backends it reaped, and the live ones.
pg_ticks() {
  local pm; pm="$(head -1 "$PGDIR/data/postmaster.pid")"
  { awk '{print $14 + $15 + $16 + $17}' "/proc/$pm/stat"
    for c in $(ps -o pid= --ppid "$pm"); do awk '{print $14 + $15}' "/proc/$c/stat" 2>/dev/null || true; done
  } | awk '{s += $1} END {print s}'
}
per_order_us() { python3 -c "print('%.0f' % (($2 - $1) * 1e6 / $(getconf CLK_TCK) / max(float($3), 1)))"; }
vacuum
PG_BEFORE="$(pg_ticks)"
TICKS_BEFORE="$(cpu_ticks)"
DRIVER_RC=0
OUT="$(drive order "$CONNECTIONS" "$DURATION" 0)" || DRIVER_RC=$?
TICKS_AFTER="$(cpu_ticks)"
PG_AFTER="$(pg_ticks)"
PAID="$(sed -nE 's/^kind order done=([0-9]+) per_s=([0-9.]+)/\2/p' <<<"$OUT")"
PAID_TOTAL="$(sed -nE 's/^kind order done=([0-9]+) .*/\1/p' <<<"$OUT")"
step() { sed -nE "s/^step $1 .*p50_ms=([0-9.]+) .*p99_ms=([0-9.]+) .*non2xx=\{([^}]*)\}/p50 \1 ms, p99 \2 ms, non-2xx: \3/p" <<<"$OUT"; }
echo "== the server, $CONNECTIONS connections, ${DURATION} s: $PAID paid orders/s"
echo "   POST /api/v1/orders:   $(step create)"
echo "   POST /api/v1/payments: $(step pay)"
echo "   $(grep '^total' <<<"$OUT")"
echo "   CPU per paid order: the server $(per_order_us "$TICKS_BEFORE" "$TICKS_AFTER" "$PAID_TOTAL") us, PostgreSQL $(per_order_us "$PG_BEFORE" "$PG_AFTER" "$PAID_TOTAL") us"
[ "$DRIVER_RC" -eq 0 ] || echo "   (the load driver saw 5xx replies or socket errors)"

# ---- pgbench: the same statements, one script per paid order
vacuum
PG_BEFORE="$(pg_ticks)"
PGB_OUT="$(replay "$CONNECTIONS" "$DURATION")" || { echo "$PGB_OUT" >&2; exit 1; }
sleep 1   # pgbench's backends end and are reaped
PG_AFTER="$(pg_ticks)"
PGB_TPS="$(sed -nE 's/^tps = ([0-9.]+) \(without initial connection time\)/\1/p' <<<"$PGB_OUT")"
PGB_LAT="$(sed -nE 's/^latency average = ([0-9.]+ ms)/\1/p' <<<"$PGB_OUT")"
PGB_FAILED="$(sed -nE 's/^number of failed transactions: ([0-9]+).*/\1/p' <<<"$PGB_OUT")"
PGB_TOTAL="$(sed -nE 's/^number of transactions actually processed: ([0-9]+).*/\1/p' <<<"$PGB_OUT")"
echo "== pgbench, the statements of a paid order (bench/orders_paid.sql), $CONNECTIONS clients: $PGB_TPS paid orders/s (latency average $PGB_LAT${PGB_FAILED:+, failed $PGB_FAILED})"
echo "   CPU per paid order: PostgreSQL $(per_order_us "$PG_BEFORE" "$PG_AFTER" "$PGB_TOTAL") us"
python3 -c "print('== ratio of the server to pgbench: %.2f' % ($PAID / $PGB_TPS))"
