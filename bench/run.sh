#!/usr/bin/env bash
# Load test: GET /health through the full global middleware chain, with wrk on
# loopback (64 keep-alive connections). Prints requests/s, p99 latency and the
# server's resident memory when idle and after the run.
#   bench/run.sh                 (env: CORES=8 PORT=18089 DURATION=10s BUILD_DIR=build/bench NICE=0)
# On a shared machine NICE=-15 (as root) keeps other work off the measured cores.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD_DIR:-$ROOT/build/bench}
PORT=${PORT:-18089}
CORES=${CORES:-8}
DURATION=${DURATION:-10s}
NICE=${NICE:-0}
TOTAL=$(nproc)

command -v wrk >/dev/null || { echo "wrk is not installed (apt-get install wrk)" >&2; exit 1; }

# shellcheck source=bench/lib.sh
source "$ROOT/bench/lib.sh"
bench_build health_server

# The server gets CORES cores; wrk gets the others when there are any.
SERVER_CPUS="0-$((CORES - 1))"
WRK_CPUS="$SERVER_CPUS"
if [ "$TOTAL" -gt "$CORES" ]; then WRK_CPUS="$CORES-$((TOTAL - 1))"; fi

# The request log goes to /dev/null: we measure the server, not the terminal.
nice -n "$NICE" taskset -c "$SERVER_CPUS" "$BUILD/health_server" "$PORT" >/dev/null 2>"$BUILD/health_server.err" &
PID=$!
trap 'kill -TERM $PID 2>/dev/null || true; wait $PID 2>/dev/null || true' EXIT
for _ in $(seq 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null && break
    sleep 0.05
done

rss() { awk '/VmRSS/ {printf "%.1f MB", $2 / 1024}' "/proc/$PID/status"; }
echo "server pid $PID on cores $SERVER_CPUS, wrk on cores $WRK_CPUS"
echo "idle RSS before load: $(rss)"

OUT=$(nice -n "$NICE" taskset -c "$WRK_CPUS" wrk -t4 -c64 -d"$DURATION" --latency "http://127.0.0.1:$PORT/health")
echo "$OUT"
sleep 1
echo "idle RSS after load:  $(rss)"
echo "----"
echo "req/s: $(awk '/Requests\/sec/ {print $2}' <<<"$OUT")"
echo "p99:   $(awk '$1 == "99%" {print $2}' <<<"$OUT")"
