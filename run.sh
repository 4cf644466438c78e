#!/usr/bin/env bash
# Installs what is missing, builds, and starts Zedo on its embedded store.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
# Only the program, its helper programs and libraries: ./test.sh builds the tests.
ZEDO_BUILD_TESTS=OFF ./scripts/build.sh
exec ./build/bin/Zedo "$@"
