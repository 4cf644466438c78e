#!/usr/bin/env bash
# Installs what is missing, builds, and starts Zedo on its embedded store.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
./scripts/build.sh
exec ./build/bin/Zedo "$@"
