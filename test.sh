#!/usr/bin/env bash
# Builds everything and runs every test, on the embedded database and on a throw-away
# PostgreSQL server, then the fuzzers (.ci/fuzz) briefly. Installs the system packages it needs
# first (Debian 12). With CTest arguments only the chosen tests run, no fuzzer.
set -euo pipefail
cd "$(dirname "$0")"
./.ci/install-deps
./.ci/configure
cmake --build build
if [ -z "${ORLENTA_TEST_PG:-}" ]; then
  source .ci/pg-server.sh
fi
(cd build && ctest --output-on-failure -j "$(nproc)" "$@")
if [ $# -eq 0 ]; then
  ./.ci/fuzz
else
  echo "Fuzzers skipped: CTest arguments given (.ci/fuzz runs them)."
fi
