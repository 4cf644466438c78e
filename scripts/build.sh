#!/usr/bin/env bash
# Configures and builds into build/ (Ninja and ccache when present), with one job per core
# (ZEDO_JOBS=N in the environment sets another number).
set -euo pipefail
cd "$(dirname "$0")/.."
GEN=()
if command -v ninja >/dev/null 2>&1; then GEN=(-G Ninja); fi
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build "${GEN[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
# ZEDO_BUILD_TESTS=ON|OFF in the environment: whether the tests, benchmarks and fuzz targets are built too
# (./run.sh: OFF, ./test.sh: ON).
if [ -n "${ZEDO_BUILD_TESTS:-}" ]; then
  cmake -S . -B build -DZEDO_BUILD_TESTS="$ZEDO_BUILD_TESTS" >/dev/null
fi
# ZEDO_WARNINGS_AS_ERRORS=ON|OFF in the environment: whether a warning in the product's code fails the build.
if [ -n "${ZEDO_WARNINGS_AS_ERRORS:-}" ]; then
  cmake -S . -B build -DZEDO_WARNINGS_AS_ERRORS="$ZEDO_WARNINGS_AS_ERRORS" >/dev/null
fi
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# Let a fresh clone in another folder reuse earlier compilations.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
if ! cmake --build build -j "${ZEDO_JOBS:-$(nproc)}"; then
  # Qt's moc cache can miss classes in headers that arrived with a pull; rebuild it once.
  echo "Build failed; regenerating moc output and trying once more."
  find build -maxdepth 4 -type d -name '*_autogen' -prune -exec rm -rf {} +
  cmake --build build -j "${ZEDO_JOBS:-$(nproc)}"
fi
