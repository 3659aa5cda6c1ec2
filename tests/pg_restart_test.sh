#!/usr/bin/env bash
# The server across a real PostgreSQL stop and start, a restart and a stall. It
# starts a PostgreSQL cluster of its own (the shared test server cannot be
# stopped under the other tests) and the server on it, with a statement
# deadline of DEADLINE seconds. Then:
# 1. a few clients adjust stock and sell (create an order and pay it) in a
#    loop; the cluster stops, the replies while it is down are checked, it
#    starts again, and service returns at once with no committed change lost;
# 2. a dozen payments at once leave a dozen pooled connections idle; the
#    cluster restarts; once a read succeeds, 24 units of work at once (sign-ups,
#    orders, payments) all succeed and the stored rows match them;
# 3. every process of the cluster is stopped (SIGSTOP: sockets open, nothing
#    answers): a read and a payment answer the internal-error reply within the
#    deadline and a second; after SIGCONT full service returns.
#
#   tests/pg_restart_test.sh BUILD_DIR     (BUILD_DIR holds pos-server; run by ctest)
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$(cd "$1" && pwd)"
DB=pos_restart
DEADLINE=3
CONFIG_EDITS=(-e "s/^  statement-timeout-in-second: .*/  statement-timeout-in-second: $DEADLINE/")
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
STOPPED=""   # the cluster's processes while they are stopped
cleanup() {
  touch "$T/stop" "$T/unlock" 2>/dev/null || true
  [ -z "$STOPPED" ] || kill -CONT $STOPPED 2>/dev/null || true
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
# Every payment is one completed order and one unit of stock sold.
consistent() {
  local payments paid_orders sold_stock
  payments="$(sql "SELECT count(*) FROM payments")"
  paid_orders="$(sql "SELECT count(*) FROM orders WHERE payment_status = 'completed'")"
  [ "$paid_orders" = "$payments" ] || fail "$1: $paid_orders paid orders for $payments payments"
  sold_stock="$(sql "SELECT quantity FROM inventory WHERE product_id = '$SOLD'")"
  [ "$sold_stock" = $((100000 - payments)) ] || fail "$1: sold stock $sold_stock after $payments payments"
}
consistent "after the stop and start"
echo "stop and start: PASS"

# ---- 2. a restart under a dozen idle pooled connections
new_order() {
  local reply
  reply="$(call -d "$ORDER_BODY" "$BASE/orders")"
  [ "$(status_of "$reply")" = 200 ] || fail "an order answers: $reply"
  sed -nE 's/.*"data":\{"id":"([0-9a-f-]{36})".*/\1/p' <<<"$reply" | head -n 1
}
pay() { status_of "$(call -d "{\"order_id\":\"$1\",\"payment_method_id\":\"$METHOD\",\"amount\":10}" "$BASE/payments")"; }
signup() {
  status_of "$(curl -s --max-time 20 -w '\n%{http_code}' -H 'Content-Type: application/json' \
    -d "{\"organization_name\":\"Org $1\",\"plan_type\":\"basic\",\"admin_name\":\"Admin $1\",\"admin_email\":\"admin$1@example.com\",\"admin_password\":\"secret-password\",\"outlet_name\":\"Outlet $1\",\"outlet_currency\":\"IDR\"}" \
    "$BASE/organizations" || printf '\n000')"
}
expect_all_200() {
  local others
  others="$(cat "$T/$1".* | grep -v -x 200 | sort | uniq -c || true)"
  [ -z "$others" ] || fail "$2: replies other than 200: $others"
}
count_rows() { sql "SELECT count(*) FROM $1"; }
orders_before="$(count_rows orders)"
payments_before="$(count_rows payments)"
orgs_before="$(count_rows organizations)"
ids=()
for i in $(seq 1 20); do ids+=("$(new_order)"); done

# A transaction of the test's own holds the sold product's stock row, so twelve
# payments at once each wait inside their unit of work, on a pooled connection
# of their own, until it ends.
( echo "BEGIN; SELECT quantity FROM inventory WHERE product_id = '$SOLD' FOR UPDATE;"
  while [ ! -f "$T/unlock" ]; do sleep 0.1; done
  echo "COMMIT;" ) | PGAPPNAME=pos-restart-lock "${PSQL[@]}" -d "$DB" >/dev/null &
locker=$!
locked() { sql "SELECT count(*) FROM pg_stat_activity WHERE application_name = 'pos-restart-lock' AND state = 'idle in transaction'"; }
for _ in $(seq 1 100); do [ "$(locked)" = 1 ] && break; sleep 0.1; done
[ "$(locked)" = 1 ] || fail "the stock row is not locked"
waiting() { sql "SELECT count(*) FROM pg_stat_activity WHERE datname = '$DB' AND wait_event_type = 'Lock'"; }
payers=()
for i in $(seq 0 11); do
  pay "${ids[$i]}" >"$T/held.$i" &
  payers+=($!)
done
for _ in $(seq 1 600); do [ "$(waiting)" -ge 12 ] && break; sleep 0.05; done
[ "$(waiting)" -ge 12 ] || fail "only $(waiting) payments wait on the stock row"
touch "$T/unlock"
wait "$locker" "${payers[@]}"
expect_all_200 held "the payments before the restart"

as_pg "$PGBIN/pg_ctl" -D "$T/data" -l "$T/postgresql.log" -w -t 60 -m fast restart >/dev/null ||
  fail "PostgreSQL did not restart"
for _ in $(seq 1 100); do [ "$(status_of "$(call "$READ")")" = 200 ] && break; sleep 0.1; done
[ "$(status_of "$(call "$READ")")" = 200 ] || fail "no read succeeds after the restart"
units=()
for i in $(seq 0 7); do
  signup "$i" >"$T/after.signup.$i" &
  units+=($!)
  status_of "$(call -d "$ORDER_BODY" "$BASE/orders")" >"$T/after.order.$i" &
  units+=($!)
  pay "${ids[$((12 + i))]}" >"$T/after.pay.$i" &
  units+=($!)
done
wait "${units[@]}"
expect_all_200 after "the units of work after the restart"
[ "$(count_rows orders)" = $((orders_before + 28)) ] || fail "$(count_rows orders) orders, $orders_before before and 28 created"
[ "$(count_rows payments)" = $((payments_before + 20)) ] || fail "$(count_rows payments) payments, $payments_before before and 20 made"
[ "$(count_rows organizations)" = $((orgs_before + 8)) ] || fail "$(count_rows organizations) organizations after 8 sign-ups"
consistent "after the restart"
echo "restart: PASS"

# ---- 3. a stall longer than the deadline
unpaid="$(new_order)"
payments_before="$(count_rows payments)"
postmaster="$(head -n 1 "$T/data/postmaster.pid")"
kill -STOP "$postmaster"   # first, so that it starts no new process meanwhile
STOPPED="$postmaster $(pgrep -P "$postmaster" | tr '\n' ' ')"
kill -STOP $STOPPED
timed() {   # status, body and milliseconds of one request
  local started reply
  started="$(date +%s%N)"
  reply="$(call "$@")"
  printf '%s\n%s\n' "$reply" $((($(date +%s%N) - started) / 1000000))
}
timed "$READ" >"$T/stall.read" &
r1=$!
timed -d "{\"order_id\":\"$unpaid\",\"payment_method_id\":\"$METHOD\",\"amount\":10}" "$BASE/payments" >"$T/stall.pay" &
r2=$!
wait "$r1" "$r2"
for kind in read pay; do
  body="$(sed -n 1p "$T/stall.$kind")"; code="$(sed -n 2p "$T/stall.$kind")"; ms="$(sed -n 3p "$T/stall.$kind")"
  [ "$code" = 500 ] || fail "a $kind while the database is stalled answers $code: $body"
  [ "$body" = "$INTERNAL_ERROR" ] || fail "a $kind while the database is stalled answers: $body"
  [ "$ms" -lt $(((DEADLINE + 1) * 1000)) ] || fail "a $kind while the database is stalled took $ms ms"
done
kill -CONT $STOPPED
STOPPED=""
for _ in $(seq 1 100); do [ "$(status_of "$(call "$READ")")" = 200 ] && break; sleep 0.1; done
[ "$(status_of "$(call "$READ")")" = 200 ] || fail "no read succeeds after the stall"
[ "$(pay "$unpaid")" = 200 ] || fail "the payment after the stall fails"
[ "$(pay "$(new_order)")" = 200 ] || fail "a sale after the stall fails"
[ "$(count_rows payments)" = $((payments_before + 2)) ] || fail "$(count_rows payments) payments, $payments_before before and 2 made"
consistent "after the stall"
kill -0 "$SERVER_PID" 2>/dev/null || fail "the server is gone"
echo "stall: PASS"
echo "PASS"
