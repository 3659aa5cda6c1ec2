#!/usr/bin/env bash
# Builds the fuzz targets (build/fuzz: ASan+UBSan, libFuzzer) and runs one of
# them for SECONDS seconds, or each in turn with TARGET "all":
#
#   scripts/fuzz.sh json 300
#   scripts/fuzz.sh all 5          (what CI runs)
#
# Targets: http, json, multipart, router, jwt, query (fuzz/<target>_fuzz.cpp).
# Seeds are read from fuzz/corpus/<target>/; inputs that find new paths are
# kept in build/fuzz/corpus/<target>/, crashes in build/fuzz/artifacts/.
# Exits non-zero when a target crashes.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: scripts/fuzz.sh TARGET|all [SECONDS]" >&2
  exit 2
fi
target="$1"
seconds="${2:-60}"

scripts/install-deps.sh --fuzz
cmake -S . -B build/fuzz -G Ninja -DPOS_FUZZ=ON >/dev/null
ninja -C build/fuzz fuzz_targets

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

run_one() {
  local name="$1"
  local work="build/fuzz/corpus/$name"
  mkdir -p "$work" build/fuzz/artifacts
  echo "== fuzz_$name for ${seconds}s"
  # One input may take a few seconds (the http target waits for the server to close).
  "build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=20 -print_final_stats=1 \
    -artifact_prefix="build/fuzz/artifacts/$name-" "$work" "fuzz/corpus/$name"
}

if [ "$target" = all ]; then
  for src in fuzz/*_fuzz.cpp; do
    name="$(basename "$src" _fuzz.cpp)"
    run_one "$name"
  done
else
  [ -f "fuzz/${target}_fuzz.cpp" ] || { echo "no fuzz target '$target'" >&2; exit 2; }
  run_one "$target"
fi
