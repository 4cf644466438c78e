#!/usr/bin/env bash
# The long checks that ./test.sh leaves out (they take hours, not minutes):
#   asan  builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/ (a debug
#         build, so the Q_ASSERTs of the engine's own rules run too) and runs every test there;
#   tsan  builds the engine's tests with ThreadSanitizer in build-tsan/ and runs them (scripts/tsan.sh);
#   fuzz  fuzzes each parser target for ZEDO_FUZZ_SECONDS (default 60) over its seed corpus (fuzz/run.sh).
#   scripts/sanitize.sh [asan] [tsan] [fuzz]      (none given: all three, in this order)
# ZEDO_JOBS=N sets the build and test jobs (default: one per core); ZEDO_ASAN_TESTS=REGEX limits the asan
# part to the tests whose names match (only their programs are built). Exit status: 0 when every part
# passed; each part runs even when an earlier one failed, and the summary at the end names the failed parts.
# The sanitizer builds carry line tables only, compressed (-g1 -gz): enough for the reports' stack traces,
# and the build stays about the size of the ordinary one.
set -uo pipefail
cd "$(dirname "$0")/.."
PARTS=("$@")
[ ${#PARTS[@]} -gt 0 ] || PARTS=(asan tsan fuzz)
JOBS="${ZEDO_JOBS:-$(nproc)}"
export ZEDO_JOBS="$JOBS"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}" CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
GEN=()
if command -v ninja >/dev/null 2>&1; then GEN=(-G Ninja); fi

asan() {
  local san="-fsanitize=address,undefined -fno-omit-frame-pointer -O1"
  if [ ! -f build-asan/CMakeCache.txt ]; then
    cmake -S . -B build-asan "${GEN[@]}" -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_CXX_FLAGS="$san" -DCMAKE_C_FLAGS="$san" \
      -DCMAKE_CXX_FLAGS_DEBUG="-g1 -gz" -DCMAKE_C_FLAGS_DEBUG="-g1 -gz" \
      -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined -gz" \
      -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined -gz" \
      -DZEDO_WARNINGS_AS_ERRORS=OFF || return 1
  fi
  local pattern="${ZEDO_ASAN_TESTS:-}"
  if [ -n "$pattern" ]; then
    # The chosen tests' own programs (tests run by a script have none), and the helper programs some of
    # them start.
    local known targets=()
    known=$(cmake --build build-asan --target help 2>/dev/null | sed -n 's/^\(\.\.\. \)\{0,1\}\([A-Za-z0-9_]*\):.*/\2/p')
    for t in $(cd build-asan && ctest -N -R "$pattern" | awk '/Test *#/ {print $3}'); do
      grep -qx "$t" <<<"$known" && targets+=("$t")
    done
    cmake --build build-asan -j "$JOBS" --target "${targets[@]}" marrow_import_child marrow_action_child || return 1
  else
    cmake --build build-asan -j "$JOBS" || return 1
  fi
  # Leak reports are off: Qt, WebKit and fontconfig keep process-long caches that LeakSanitizer lists as
  # leaks and that would hide everything else. A finding of either sanitizer ends the test program.
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=0}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
  export QT_QPA_PLATFORM=offscreen
  (cd build-asan && ctest --output-on-failure -j "$JOBS" --timeout 1800 ${pattern:+-R "$pattern"})
}

tsan() {
  ./scripts/tsan.sh
}

fuzz() {
  ./fuzz/run.sh "${ZEDO_FUZZ_SECONDS:-60}"
}

failed=()
for part in "${PARTS[@]}"; do
  case "$part" in
    asan|tsan|fuzz) ;;
    *) echo "unknown part: $part (asan, tsan or fuzz)" >&2; exit 2 ;;
  esac
  echo "== $part"
  start=$(date +%s)
  if "$part"; then
    echo "== $part passed in $(( $(date +%s) - start )) s"
  else
    echo "== $part FAILED after $(( $(date +%s) - start )) s"
    failed+=("$part")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "failed: ${failed[*]}"
  exit 1
fi
echo "all passed: ${PARTS[*]}"
