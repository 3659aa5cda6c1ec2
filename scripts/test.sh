#!/usr/bin/env bash
# Runs every test: installs what is missing, builds (build/ci), starts the
# local services and runs ctest (each test case in its own process, in
# parallel). Exits with ctest's status. Services that this run started are
# stopped at the end; services that were already running are left running.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"

scripts/install-deps.sh
cmake -S . -B build/ci -G Ninja >/dev/null
ninja -C build/ci

if scripts/services.sh status >/dev/null 2>&1; then
  started=0
else
  started=1
  trap 'scripts/services.sh stop >/dev/null 2>&1 || true' EXIT
fi
scripts/services.sh start

jobs="$(nproc 2>/dev/null || echo 4)"
set +e
ctest --test-dir build/ci --output-on-failure -j"$jobs"
status=$?
set -e
[ "$started" = 1 ] && echo "stopping the services this run started"
exit "$status"
