#!/usr/bin/env bash
# Builds the engine and its tests with ThreadSanitizer in build-tsan/ (a debug build, so the engine's own
# debug checks run too; line tables only, compressed, to keep it small) and runs the engine's tests there
# (ctest -R marrow, or the pattern given).
#   scripts/tsan.sh [CTEST_REGEX]
set -euo pipefail
cd "$(dirname "$0")/.."
GEN=()
if command -v ninja >/dev/null 2>&1; then GEN=(-G Ninja); fi
if [ ! -f build-tsan/CMakeCache.txt ]; then
  cmake -S . -B build-tsan "${GEN[@]}" -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
    -DCMAKE_C_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
    -DCMAKE_CXX_FLAGS_DEBUG="-g1 -gz" -DCMAKE_C_FLAGS_DEBUG="-g1 -gz" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread -gz" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread -gz" \
    -DZEDO_WARNINGS_AS_ERRORS=OFF
fi
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}" CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
pattern="${1:-marrow}"
# Only what the chosen tests need.
targets=$(cd build-tsan && ctest -N -R "$pattern" | awk '/Test *#/ {print $3}' \
          | grep -v -e '_servers_' -e '_session$' -e '_keyring$' || true)
cmake --build build-tsan -j "${ZEDO_JOBS:-$(nproc)}" --target $targets marrow_import_child marrow_action_child
export QT_QPA_PLATFORM=offscreen
# Qt, GLib and the C library are not built with ThreadSanitizer: what their own code reads and writes
# (memcpy, malloc and free inside them) is not checked, while the order their locks and thread starts give
# still counts. The order Qt's locks and queued calls give our code comes from the test programs' own
# tests/shared/ThreadSanitizerSupport.cpp. With these two no report is left that is not ours, so there is
# no suppression list: a report is a race to mend.
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=0 second_deadlock_stack=1 report_signal_unsafe=0 ignore_noninstrumented_modules=1}"
cd build-tsan
ctest --output-on-failure -j "${ZEDO_JOBS:-$(nproc)}" --timeout 1200 -R "$pattern"
