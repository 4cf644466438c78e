#!/usr/bin/env bash
# Installs what is missing (with the test tools), builds, and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh --test
# A new compiler warning in the product's code fails the build when this is ON (CI); OFF until the whole
# tree has been built warning-free with -Wall -Wextra.
export ZEDO_WARNINGS_AS_ERRORS="${ZEDO_WARNINGS_AS_ERRORS:-OFF}"
./scripts/build.sh
export QT_QPA_PLATFORM=offscreen
cd build
ctest --output-on-failure -j "$(nproc)" --timeout 600
