#!/usr/bin/env bash
# Builds everything and runs every test, on the embedded database and on a throw-away
# PostgreSQL server. Installs the system packages it needs first (Debian 12).
set -euo pipefail
cd "$(dirname "$0")"
./.ci/install-deps
./.ci/configure
cmake --build build
if [ -z "${ORLENTA_TEST_PG:-}" ]; then
  source .ci/pg-server.sh
fi
cd build
ctest --output-on-failure -j "$(nproc)" "$@"
