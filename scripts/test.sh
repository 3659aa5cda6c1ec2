#!/usr/bin/env bash
# Runs every test: installs what is missing, builds, starts the local services
# and runs ctest (each test case in its own process, in parallel). Exits with
# ctest's status. Services that this run started are stopped at the end;
# services that were already running are left running.
#
#   scripts/test.sh [--sanitize|--tsan] [CTEST-ARGS...]
#
#   scripts/test.sh              the normal build (build/ci)
#   scripts/test.sh --sanitize   the whole suite under AddressSanitizer and
#                                UndefinedBehaviorSanitizer (build/asan)
#   scripts/test.sh --tsan       the whole suite under ThreadSanitizer (build/tsan);
#                                POS_TSAN_TESTS (a ctest -R pattern) picks a part
# POS_SANITIZE=address or POS_SANITIZE=thread in the environment does the same
# as the options. Every other argument goes to ctest as it is, so a part of the
# suite runs with a pattern or any other ctest option:
#   scripts/test.sh -R 'OrderApi|Races'
#   scripts/test.sh --tsan -R Concurrency --repeat until-fail:3
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"

sanitize="${POS_SANITIZE:-}"
ctest_args=()
for arg in "$@"; do
  case "$arg" in
    --sanitize) sanitize=address ;;
    --tsan) sanitize=thread ;;
    -h|--help) echo "usage: scripts/test.sh [--sanitize|--tsan] [-R pattern | other ctest arguments]"; exit 0 ;;
    *) ctest_args+=("$arg") ;;
  esac
done

build=build/ci
filter=()
case "$sanitize" in
  "") ;;
  address)
    build=build/asan
    # Any report fails the test that caused it; leaks are reported at exit.
    # Fiber switches are announced to ASan (internal/util/fiber_sanitizer.cpp) without
    # carrying fake stacks across them, so use-after-return checks stay off.
    export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=0:check_initialization_order=1:strict_init_order=1:abort_on_error=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
    export LSAN_OPTIONS="suppressions=$ROOT/sanitizers/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
    # POS_ASAN_SKIP, a ctest -E pattern, leaves tests out of this run.
    if [ -n "${POS_ASAN_SKIP:-}" ]; then filter=(-E "$POS_ASAN_SKIP"); fi
    ;;
  thread)
    build=build/tsan
    export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$ROOT/sanitizers/tsan.supp${TSAN_OPTIONS:+:$TSAN_OPTIONS}"
    if [ -n "${POS_TSAN_TESTS:-}" ]; then filter=(-R "$POS_TSAN_TESTS"); fi
    ;;
  *) echo "POS_SANITIZE must be empty, address or thread" >&2; exit 2 ;;
esac

scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DPOS_SANITIZE="$sanitize" >/dev/null
ninja -C "$build"

if scripts/services.sh status >/dev/null 2>&1; then
  started=0
else
  started=1
  trap 'scripts/services.sh stop >/dev/null 2>&1 || true' EXIT
fi
scripts/services.sh start

jobs="$(nproc 2>/dev/null || echo 4)"
set +e
ctest --test-dir "$build" --output-on-failure -j"$jobs" "${filter[@]}" "${ctest_args[@]}"
status=$?
set -e
[ "$started" = 1 ] && echo "stopping the services this run started"
exit "$status"
