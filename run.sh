#!/usr/bin/env bash
# Builds KAVRO and starts it in its program folder (build/program) on the embedded database,
# which is created on the first start. Installs the system packages it needs first (Debian 12).
set -euo pipefail
cd "$(dirname "$0")"
./.ci/install-deps
./.ci/configure
cmake --build build --target program
cd build/program
exec ./KAVRO
