#!/usr/bin/env bash
# The server across a real PostgreSQL stop and start, under load. It starts a
# PostgreSQL cluster of its own (the shared test server cannot be stopped under
# the other tests), the server on it, and a few clients that adjust stock and
# sell (create an order and pay it) in a loop; then it stops the cluster, checks
# the replies while it is down, starts it again and checks that service returns
# at once and that no committed change was lost.
#
#   tests/pg_restart_test.sh BUILD_DIR     (BUILD_DIR holds pos-server; run by ctest)
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$(cd "$1" && pwd)"
DB=pos_restart
SERVER_CPUS="0-$(($(nproc) - 1))"
INTERNAL_ERROR='{"success":false,"data":null,"errors":[{"code":"900","entity":"","cause":""}]}'

fail() { echo "FAIL: $*" >&2; exit 1; }

# A loopback port nobody listens on, below the range the system hands out to
# outgoing connections.
free_port() {
  local p low
  read -r low _ </proc/sys/net/ipv4/ip_local_port_range
  while :; do
    p=$((low > 21000 ? 20000 + RANDOM % (low - 20000) : 10000 + RANDOM % 10000))
    (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null || { echo "$p"; return; }
  done
}
PG_PORT="$(free_port)"
PORT="$(free_port)"
# shellcheck source=bench/lib.sh
source "$ROOT/bench/lib.sh"   # also PGBIN and as_pg

T="$(mktemp -d /var/tmp/pos-restart-XXXXXX)"
if [ "$(id -u)" -eq 0 ]; then
  id -u posdb >/dev/null 2>&1 || useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin posdb
  chown posdb "$T"
fi
cleanup() {
  touch "$T/stop" 2>/dev/null || true
  bench_cleanup
  as_pg "$PGBIN/pg_ctl" -D "$T/data" -m immediate -w stop >/dev/null 2>&1 || true
  rm -rf "$T"
}
trap cleanup EXIT
pg_start() {
  as_pg "$PGBIN/pg_ctl" -D "$T/data" -l "$T/postgresql.log" -w -t 60 \
    -o "-p $PG_PORT -k $T -c listen_addresses=127.0.0.1 -c fsync=off" start >/dev/null ||
    { tail -n 20 "$T/postgresql.log" >&2; fail "PostgreSQL did not start"; }
}
as_pg "$PGBIN/initdb" -D "$T/data" -U pos --auth-local=trust --auth-host=trust -E UTF8 --locale=C.UTF-8 >/dev/null
pg_start
bench_create_database >/dev/null 2>&1
read -r ADJUSTED SOLD METHOD < <("${PSQL[@]}" -d "$DB" -t -A -F ' ' <<SQL
WITH c AS (
  INSERT INTO categories (organization_id, name, created_at, updated_at)
  VALUES ('$ORG', 'Drinks', now(), now()) RETURNING id
), p AS (
  INSERT INTO products (organization_id, category_id, name, price, cost, created_at, updated_at)
  SELECT '$ORG', c.id, n, 10, 4, now(), now() FROM c, (VALUES ('Counted'), ('Sold')) v(n) RETURNING id, name
), i AS (
  INSERT INTO inventory (outlet_id, product_id, quantity, updated_at)
  SELECT '$OUTLET', id, 100000, now() FROM p RETURNING product_id
), m AS (
  INSERT INTO payment_methods (organization_id, name, type, is_active, created_at, updated_at)
  VALUES ('$ORG', 'Cash', 'cash', true, now(), now()) RETURNING id
)
SELECT (SELECT id FROM p WHERE name = 'Counted'), (SELECT id FROM p WHERE name = 'Sold'), (SELECT id FROM m);
SQL
)
bench_start_server
trap cleanup EXIT   # bench_start_server set its own
bench_login
BASE="http://127.0.0.1:$PORT/api/v1"
READ="$BASE/users/$USER_ID"
AUTH=(-H "Authorization: Bearer $TOKEN" -H 'Content-Type: application/json')
ADJUST_BODY="{\"outlet_id\":\"$OUTLET\",\"product_id\":\"$ADJUSTED\",\"delta\":1,\"reason\":\"count\"}"
ORDER_BODY="{\"outlet_id\":\"$OUTLET\",\"order_type\":\"dine_in\",\"order_items\":[{\"product_id\":\"$SOLD\",\"quantity\":1}]}"

# One request; prints the status and the body (first line), or 000 when no
# reply came within the request time-out and then some.
call() {
  curl -s --max-time 20 -w '\n%{http_code}' "${AUTH[@]}" "$@" || printf '\n000'
}
status_of() { tail -n 1 <<<"$1"; }

adjuster() {
  while [ ! -f "$T/stop" ]; do
    status_of "$(call -d "$ADJUST_BODY" "$BASE/inventory/adjust")" >>"$T/adjust.$1"
  done
}
seller() {
  local reply code id
  while [ ! -f "$T/stop" ]; do
    reply="$(call -d "$ORDER_BODY" "$BASE/orders")"
    code="$(status_of "$reply")"
    echo "$code" >>"$T/create.$1"
    [ "$code" = 200 ] || continue
    id="$(sed -nE 's/.*"data":\{"id":"([0-9a-f-]{36})".*/\1/p' <<<"$reply" | head -n 1)"
    [ -n "$id" ] || fail "no order id in: $reply"
    status_of "$(call -d "{\"order_id\":\"$id\",\"payment_method_id\":\"$METHOD\",\"amount\":10}" "$BASE/payments")" \
      >>"$T/pay.$1"
  done
}

[ "$(status_of "$(call "$READ")")" = 200 ] || fail "the read fails before the restart"
clients=()
for i in 1 2; do
  adjuster "$i" &
  clients+=($!)
  seller "$i" &
  clients+=($!)
done
sleep 2

as_pg "$PGBIN/pg_ctl" -D "$T/data" -m fast -w stop >/dev/null
for i in 1 2 3; do
  started=$SECONDS
  reply="$(call "$READ")"
  [ "$(status_of "$reply")" = 500 ] || fail "while the database is down the read answers: $reply"
  [ "$(head -n 1 <<<"$reply")" = "$INTERNAL_ERROR" ] || fail "while down, the reply body is: $reply"
  [ $((SECONDS - started)) -lt 15 ] || fail "a reply while down took $((SECONDS - started)) s"
done
sleep 1

pg_start
# Connections that broke while the database was away are replaced before use.
reply="$(call "$READ")"
[ "$(status_of "$reply")" = 200 ] || fail "the first read after the restart answers: $reply"
sleep 2
touch "$T/stop"
wait "${clients[@]}"
kill -0 "$SERVER_PID" 2>/dev/null || fail "the server is gone"

count() { cat "$T"/"$1".* 2>/dev/null | grep -c "^$2\$" || true; }
all() { cat "$T"/"$1".* 2>/dev/null | grep -c . || true; }
for kind in adjust create pay; do
  others="$(cat "$T"/"$kind".* | grep -v -x -e 200 -e 500 | sort | uniq -c || true)"
  [ -z "$others" ] || fail "$kind replies other than 200 and 500: $others"
done
sql() { "${PSQL[@]}" -d "$DB" -t -A -c "$1"; }
adjusted="$(count adjust 200)"; adjust_tries="$(all adjust)"
created="$(count create 200)"; create_tries="$(all create)"
paid="$(count pay 200)"; pay_tries="$(all pay)"
echo "adjustments $adjusted/$adjust_tries, orders $created/$create_tries, payments $paid/$pay_tries answered 200"
[ "$(count adjust 500)" -gt 0 ] || fail "no request met the outage"
[ "$adjusted" -gt 0 ] && [ "$paid" -gt 0 ] || fail "nothing succeeded"

# Every change answered 200 is stored; one whose reply was lost with its
# connection may be stored too. A payment and its stock decrement are one.
stock="$(sql "SELECT quantity FROM inventory WHERE product_id = '$ADJUSTED'")"
[ "$stock" -ge $((100000 + adjusted)) ] && [ "$stock" -le $((100000 + adjust_tries)) ] ||
  fail "counted stock $stock after $adjusted of $adjust_tries adjustments"
orders="$(sql "SELECT count(*) FROM orders")"
[ "$orders" -ge "$created" ] && [ "$orders" -le "$create_tries" ] || fail "$orders orders after $created of $create_tries"
payments="$(sql "SELECT count(*) FROM payments")"
[ "$payments" -ge "$paid" ] && [ "$payments" -le "$pay_tries" ] || fail "$payments payments after $paid of $pay_tries"
paid_orders="$(sql "SELECT count(*) FROM orders WHERE payment_status = 'completed'")"
[ "$paid_orders" = "$payments" ] || fail "$paid_orders paid orders for $payments payments"
sold_stock="$(sql "SELECT quantity FROM inventory WHERE product_id = '$SOLD'")"
[ "$sold_stock" = $((100000 - payments)) ] || fail "sold stock $sold_stock after $payments payments"
echo "PASS"
