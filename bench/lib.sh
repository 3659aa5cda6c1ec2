# Shared steps of the benchmarks (sourced by run.sh, auth_read.sh, products.sh,
# side-by-side.sh, orders.sh and soak.sh, and by the restart test
# tests/pg_restart_test.sh): the build, a PostgreSQL cluster of the bench's own, a
# fresh bench database with one tenant, the server started on it, a login, the
# cores wrk may use, and the load driver.
# Expects ROOT, BUILD, DB, PORT and SERVER_CPUS to be set by the caller; PG_PORT
# (15432, the local services' PostgreSQL) may name another server.

PG_PORT="${PG_PORT:-15432}"
PSQL=(psql -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$PG_PORT" -U pos)
export PGPASSWORD=pos
LOGIN_BODY='{"email":"bench.admin@example.com","password":"bench-password"}'

# Builds the named targets (default: pos-server) in $BUILD, a Release build, and
# makes BUILD an absolute path. SKIP_BUILD=1 builds nothing: the programs already
# in the build folder (say of another revision) are used as they are.
bench_build() {
  mkdir -p "$BUILD" && BUILD="$(cd "$BUILD" && pwd)"
  [ "${SKIP_BUILD:-0}" = 1 ] && return 0
  # No -Werror here: at -O3 GCC 12 reports -Wrestrict inside libstdc++'s string
  # code inlined into some repositories, which the normal build does not see.
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPOS_WERROR=OFF >/dev/null
  ninja -C "$BUILD" -j"${BUILD_JOBS:-4}" "${@:-pos-server}" >/dev/null
}

# Builds the server and starts the local services.
bench_prepare() {
  command -v wrk >/dev/null || { echo "$(basename "$0"): wrk is not installed" >&2; exit 1; }
  "$ROOT/scripts/services.sh" start >/dev/null
  bench_build
}

# Recreates $DB from db/schema.sql with one organization, outlet and admin user
# (bench.admin@example.com / bench-password); sets ORG, OUTLET and USER_ID.
bench_create_database() {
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
}

# Starts the server pinned to $SERVER_CPUS, from a folder whose infra/local.yaml
# names the bench database (CONFIG_EDITS, an array of sed expressions, changes
# more of it); sets WORK and SERVER_PID and stops it on exit.
bench_start_server() {
  WORK="$(mktemp -d)"
  SERVER_PID=""
  trap bench_cleanup EXIT
  mkdir -p "$WORK/infra"
  sed -e "s/^  db: .*/  db: $DB/" -e "s/^  port: \"8080\"/  port: \"$PORT\"/" \
      -e "s/^  port: \"15432\"/  port: \"$PG_PORT\"/" \
      -e "s/^  log_level: .*/  log_level: info/" \
      -e "s/^  max-open-connections-in-second: .*/  max-open-connections-in-second: 64/" \
      -e "s/^  max-idle-connections-in-second: .*/  max-idle-connections-in-second: 64/" \
      ${CONFIG_EDITS[@]+"${CONFIG_EDITS[@]}"} \
      "$ROOT/infra/local.yaml" > "$WORK/infra/local.yaml"
  (cd "$WORK" && ENV_MODE=local exec taskset -c "$SERVER_CPUS" "$BUILD/pos-server" >/dev/null 2>"$WORK/server.err") &
  SERVER_PID=$!
  for _ in $(seq 1 100); do
    curl -fs "http://127.0.0.1:$PORT/health" >/dev/null 2>&1 && break
    sleep 0.1
  done
}

bench_cleanup() {
  if [ -n "${SERVER_PID:-}" ]; then kill "$SERVER_PID" 2>/dev/null || true; wait "$SERVER_PID" 2>/dev/null || true; fi
  rm -rf "${WORK:-}"
}

# Logs the bench admin in; sets TOKEN.
bench_login() {
  TOKEN="$(curl -fs -X POST -H 'Content-Type: application/json' -d "$LOGIN_BODY" \
    "http://127.0.0.1:$PORT/api/v1/auth/login" | sed -E 's/.*"token":"([^"]+)".*/\1/' || true)"
  [ -n "$TOKEN" ] || { echo "$(basename "$0"): login failed" >&2; cat "$WORK/server.err" >&2; exit 1; }
}

# The cores the server does not use, for wrk; sets WRK_CPUS.
bench_wrk_cpus() {
  WRK_CPUS="$(python3 - "$SERVER_CPUS" "$(nproc)" <<'PY'
import sys
used=set()
for part in sys.argv[1].split(','):
    a,_,b=part.partition('-'); used.update(range(int(a), int(b or a)+1))
free=[c for c in range(int(sys.argv[2])) if c not in used]
print(','.join(map(str, free)) or '0')
PY
)"
}

# ---- a PostgreSQL cluster of the bench's own: a throw-away folder, fsync off,
# pinned to PG_CPUS, on PG_PORT; further server options (-c name=value) as
# arguments. Run as root, PostgreSQL runs as the user "posdb" (scripts/services.sh
# creates it). NICE (0; as root, -15) is its niceness. Sets PGDIR.
PGBIN=/usr/lib/postgresql/15/bin
as_pg() { if [ "$(id -u)" -eq 0 ]; then (cd / && nice -n "${NICE:-0}" runuser -u posdb -- "$@"); else nice -n "${NICE:-0}" "$@"; fi; }
bench_start_cluster() {
  PGDIR="$(mktemp -d /var/tmp/pos-side-XXXXXX)"
  if [ "$(id -u)" -eq 0 ]; then
    id -u posdb >/dev/null 2>&1 || useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin posdb
    chown posdb "$PGDIR"
  fi
  as_pg "$PGBIN/initdb" -D "$PGDIR/data" -U pos --auth-local=trust --auth-host=trust -E UTF8 --locale=C.UTF-8 >/dev/null
  as_pg taskset -c "$PG_CPUS" "$PGBIN/pg_ctl" -D "$PGDIR/data" -l "$PGDIR/postgresql.log" -w \
    -o "-p $PG_PORT -k $PGDIR -c listen_addresses=127.0.0.1 -c max_connections=300 -c shared_buffers=256MB -c fsync=off -c synchronous_commit=off $*" \
    start >/dev/null
}
bench_stop_cluster() {
  [ -n "${PGDIR:-}" ] || return 0
  as_pg "$PGBIN/pg_ctl" -D "$PGDIR/data" -m immediate -w stop >/dev/null 2>&1 || true
  rm -rf "$PGDIR"
}

# Builds the load driver (bench/load_driver.cpp) in $BUILD; sets DRIVER.
bench_build_driver() {
  DRIVER="$BUILD/load_driver"
  [ "${SKIP_BUILD:-0}" = 1 ] && [ -x "$DRIVER" ] && return 0
  ninja -C "$BUILD" -j"${BUILD_JOBS:-4}" load_driver >/dev/null
}

# The catalogue of the order benchmarks in $DB (made by bench_create_database): the
# outlet's tax rate at 10%, a payment method, PRODUCTS products each with two
# variants, RECIPE_PRODUCTS products with a recipe of two ingredients, stock of every
# product at the outlet. Sets PAYMENT_METHOD.
# Ids the replay can name from a number: product n is 00000000-0000-4000-8000-<n in 12
# digits>, recipe product n ...-8001-..., the variants of product n ...-9000-... (regular)
# and ...-9001-... (large), ingredient n ...-a000-...; ids sort as their numbers, so the
# replay changes stock rows in the order the server does (by product id).
bench_order_catalogue() {
  read -r PAYMENT_METHOD < <("${PSQL[@]}" -d "$DB" -t -A <<SQL
CREATE FUNCTION pg_temp.bench_id(kind text, n int) RETURNS uuid
  LANGUAGE sql IMMUTABLE AS \$\$ SELECT ('00000000-0000-4000-' || kind || '-' || lpad(n::text, 12, '0'))::uuid \$\$;
UPDATE outlets SET tax_rate = 0.1 WHERE id = '$OUTLET';
INSERT INTO categories (id, organization_id, name, created_at, updated_at)
  VALUES (pg_temp.bench_id('c000', 1), '$ORG', 'Bench Category', now(), now());
INSERT INTO units (id, organization_id, name, abbreviation, created_at, updated_at)
  VALUES (pg_temp.bench_id('b000', 1), '$ORG', 'gram', 'g', now(), now());
INSERT INTO ingredients (id, organization_id, name, unit_id, cost, stock, created_at, updated_at)
  SELECT pg_temp.bench_id('a000', g), '$ORG', 'Ingredient ' || g, pg_temp.bench_id('b000', 1), 0.05, 99999999, now(), now()
  FROM generate_series(1, 2) g;
INSERT INTO products (id, organization_id, category_id, sku, name, price, cost, has_ingredients, created_at, updated_at)
  SELECT pg_temp.bench_id('8000', g), '$ORG'::uuid, pg_temp.bench_id('c000', 1), 'SKU-' || g, 'Product ' || g, 10 + g % 20, 4, false, now(), now()
  FROM generate_series(1, $PRODUCTS) g
  UNION ALL
  SELECT pg_temp.bench_id('8001', g), '$ORG', pg_temp.bench_id('c000', 1), 'RCP-' || g, 'Recipe product ' || g, 25, 0, true, now(), now()
  FROM generate_series(1, $RECIPE_PRODUCTS) g;
INSERT INTO product_variants (id, product_id, name, price_modifier, cost, created_at, updated_at)
  SELECT pg_temp.bench_id(v.kind, right(p.id::text, 12)::int), p.id, v.name, v.modifier, v.cost, now(), now()
  FROM products p CROSS JOIN (VALUES ('9000', 'Regular', 0, 0), ('9001', 'Large', 3, 5)) AS v(kind, name, modifier, cost)
  WHERE NOT p.has_ingredients;
INSERT INTO inventory (outlet_id, product_id, quantity, updated_at)
  SELECT '$OUTLET', id, 100000000, now() FROM products;
INSERT INTO product_recipes (organization_id, product_id, ingredient_id, quantity, waste_percentage, created_at, updated_at)
  SELECT '$ORG', p.id, i.id, 18, 5, now(), now()
  FROM products p CROSS JOIN ingredients i WHERE p.has_ingredients;
INSERT INTO payment_methods (id, organization_id, name, type, created_at, updated_at)
  VALUES (pg_temp.bench_id('d000', 1), '$ORG', 'Cash', 'cash', now(), now()) RETURNING id;
VACUUM ANALYZE;
SQL
)
}

# The load driver's plan (bench/plan.py) for CONNECTIONS, SECONDS, FLOWS per
# connection (0: as many as fit) and the kinds (name or name:weight) that follow.
bench_plan() {
  PORT="$PORT" TOKEN="$TOKEN" OUTLET="$OUTLET" USER_ID="$USER_ID" PAYMENT_METHOD="$PAYMENT_METHOD" \
    PRODUCTS="$PRODUCTS" RECIPE_PRODUCTS="$RECIPE_PRODUCTS" SERVER_PID="${SERVER_PID:-0}" \
    python3 "$ROOT/bench/plan.py" "$@"
}
