#!/usr/bin/env bash
# Installs what is missing (with the test tools), builds, and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh --test
./scripts/build.sh
export QT_QPA_PLATFORM=offscreen
cd build
ctest --output-on-failure -j "$(nproc)" --timeout 600
