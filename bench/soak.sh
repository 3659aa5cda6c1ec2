#!/usr/bin/env bash
# Soak: DURATION seconds of mixed load at CONNECTIONS connections through the load
# driver (bench/load_driver.cpp), against the server pinned to SERVER_CPUS and a
# PostgreSQL cluster of its own pinned to PG_CPUS (the catalogue of bench/orders.sh).
# Each connection loops over request kinds drawn by weight: reads by id (a product,
# the caller), the first page of the product and order lists, an order's creation
# followed by its payment, and stock adjustments (POST /api/v1/inventory/adjust).
# Every REPORT_EVERY seconds it prints the requests so far and in the interval,
# non-2xx replies by status, socket errors and the server's RSS; then a summary per
# kind and step, and the RSS growth after the first minute.
# Exits non-zero when any reply was 5xx, a socket error occurred or the server died.
#
#   bench/soak.sh [build-dir]     (default: build/bench-orders, a Release build)
#
# Environment: DURATION (600), CONNECTIONS (64), REPORT_EVERY (30), SERVER_CPUS (0-7),
# PG_CPUS and DRIVER_CPUS (default: the other cores), PG_PORT (25497), PORT (18084),
# PRODUCTS (100), RECIPE_PRODUCTS (1), SKIP_BUILD (0), NICE (0). A measurement, not a test.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-$ROOT/build/bench-orders}"
DURATION="${DURATION:-600}"
CONNECTIONS="${CONNECTIONS:-64}"
REPORT_EVERY="${REPORT_EVERY:-30}"
SERVER_CPUS="${SERVER_CPUS:-0-7}"
PG_PORT="${PG_PORT:-25497}"
PORT="${PORT:-18084}"
PRODUCTS="${PRODUCTS:-100}"
RECIPE_PRODUCTS="${RECIPE_PRODUCTS:-1}"
NICE="${NICE:-0}"
DB=pos_soak
# shellcheck source=bench/lib.sh
source "$ROOT/bench/lib.sh"

bench_wrk_cpus
PG_CPUS="${PG_CPUS:-$WRK_CPUS}"
DRIVER_CPUS="${DRIVER_CPUS:-$WRK_CPUS}"

bench_build
bench_build_driver

stop_all() {
  bench_cleanup
  bench_stop_cluster
}
trap stop_all EXIT
bench_start_cluster
bench_create_database
bench_order_catalogue
bench_start_server
trap stop_all EXIT   # bench_start_server set its own
for task in /proc/"$SERVER_PID"/task/*; do renice -n "$NICE" -p "${task##*/}" >/dev/null; done
bench_login

echo "soak: $CONNECTIONS connections, $DURATION s; the server on CPUs $SERVER_CPUS, PostgreSQL on $PG_CPUS, the driver on $DRIVER_CPUS"
echo "server RSS at rest: $(awk '/VmRSS/ {printf "%.1f MB", $2 / 1024}' "/proc/$SERVER_PID/status")"
bench_plan "$CONNECTIONS" "$DURATION" 0 "$REPORT_EVERY" \
  product:3 user:3 products:1 orders:1 order:2 adjust:1 > "$WORK/plan.json"
DRIVER_RC=0
nice -n "$NICE" taskset -c "$DRIVER_CPUS" "$DRIVER" "$WORK/plan.json" | tee "$WORK/soak.out" || DRIVER_RC=$?

ALIVE=1
kill -0 "$SERVER_PID" 2>/dev/null || ALIVE=0
# The RSS of the interval lines from the first minute on: its growth over the rest of the run.
python3 - "$WORK/soak.out" "$REPORT_EVERY" <<'PY'
import re, sys
rows = []
for line in open(sys.argv[1]):
    m = re.match(r"\[\s*(\d+)s\].* server RSS ([0-9.]+) MB", line)
    if m:
        rows.append((int(m.group(1)), float(m.group(2))))
later = [r for r in rows if r[0] >= 60]
if len(later) >= 2:
    (t0, first), (t1, last) = later[0], later[-1]
    peak = max(r[1] for r in later)
    print(f"== server RSS from {t0} s to {t1} s: {first:.1f} MB -> {last:.1f} MB "
          f"({last - first:+.1f} MB, peak {peak:.1f} MB)")
PY
if [ "$ALIVE" -eq 0 ]; then
  echo "== the server died during the soak; its last lines:"; tail -5 "$WORK/server.err"; exit 1
fi
if [ "$DRIVER_RC" -ne 0 ]; then echo "== FAILED: 5xx replies or socket errors (see above)"; exit 1; fi
echo "== passed: no 5xx reply, no socket error"
