#!/usr/bin/env bash
# Installs every Debian and npm package the build, the tests and the local run need.
# Safe to run more than once: packages already present are skipped.
# With --fuzz it also installs what the fuzz targets need (scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

fuzz=0
[ "${1:-}" = "--fuzz" ] && fuzz=1

PKGS=(
  build-essential g++ cmake ninja-build ccache pkg-config
  libboost1.81-dev libboost-context1.81-dev libpq-dev libpqxx-dev nlohmann-json3-dev libyaml-cpp-dev
  libhowardhinnant-date-dev tzdata libssl-dev libcrypt-dev libcurl4-openssl-dev
  libgtest-dev libgmock-dev googletest
  postgresql-15 postgresql-client-15 wrk curl
  # The daily report: its HTML template engine, the browser that prints it to
  # PDF (with a font to print in) and pdftotext for the tests that read it back.
  libkainjow-mustache-dev chromium fonts-dejavu-core poppler-utils
)
# libFuzzer of the clang-14 toolchain (the targets themselves build with g++).
if [ "$fuzz" = 1 ]; then PKGS+=(clang-14 libfuzzer-14-dev); fi
# Node.js and npm may come from outside Debian; take Debian's only when absent.
if ! command -v node >/dev/null 2>&1; then PKGS+=(nodejs); fi
if ! command -v npm >/dev/null 2>&1; then PKGS+=(npm); fi

missing=()
for p in "${PKGS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Local S3 server (pinned in tools/package.json).
if [ ! -x tools/node_modules/.bin/s3rver ]; then
  (cd tools && npm install --no-audit --no-fund --loglevel=error)
fi
