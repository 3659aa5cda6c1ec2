#!/usr/bin/env bash
# Runs the server locally: installs what is missing, builds (build/release),
# starts PostgreSQL and s3rver (scripts/services.sh), applies db/schema.sql to
# the local database "pos" when it has no tables yet, and runs the server with
# ENV_MODE=local (infra/local.yaml) from the checkout root.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"

scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C build/release pos-server
scripts/services.sh start

psql_pos() {
  PGPASSWORD=pos psql -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p 15432 -U pos -d pos "$@"
}
# The schema goes in once, in one transaction, on a database that has no
# tables yet; an existing database is never changed.
if [ "$(psql_pos -tAc "SELECT to_regclass('public.users') IS NULL")" = "t" ]; then
  echo "applying db/schema.sql to the local database"
  psql_pos --single-transaction -f db/schema.sql >/dev/null
fi

export ENV_MODE=local
exec build/release/pos-server
