#!/usr/bin/env bash
# Installs what is missing (with the test tools), builds, and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh --test
# A new compiler warning in the product's code (-Wall -Wextra) fails the build.
export ZEDO_WARNINGS_AS_ERRORS="${ZEDO_WARNINGS_AS_ERRORS:-ON}"
ZEDO_BUILD_TESTS=ON ./scripts/build.sh
export QT_QPA_PLATFORM=offscreen
cd build
ctest --output-on-failure -j "$(nproc)" --timeout 600
