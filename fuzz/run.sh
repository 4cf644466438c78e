#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (address and undefined-behaviour sanitizers) in
# build-fuzz/ and runs each for SECONDS (default 600). Crash inputs are saved in fuzz/crashes/<target>/,
# where the regression run of ./test.sh picks them up.
#   fuzz/run.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
SECS="${1:-600}"
shift || true
TARGETS=("$@")
[ ${#TARGETS[@]} -gt 0 ] || TARGETS=(mime headers html decoders dumpline extract fastdb)

./scripts/deps.sh
need=()
for p in clang libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${need[@]}"
fi

SAN="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
if [ ! -f build-fuzz/CMakeCache.txt ]; then
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEDO_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS="$SAN" -DCMAKE_CXX_FLAGS="$SAN" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
fi
cmake --build build-fuzz -j "${ZEDO_JOBS:-$(nproc)}" --target $(printf 'fuzz_%s ' "${TARGETS[@]}")

# Most of a run's time goes into the address sanitizer's allocator: no filling of new blocks, shorter
# allocation stacks, a smaller quarantine and no returning of freed memory to the system (each return
# flushes every core's page tables) take about a third off its CPU time and find the same faults.
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1:max_malloc_fill_size=0:malloc_context_size=8:quarantine_size_mb=32:allocator_release_to_os_interval_ms=-1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
status=0
for t in "${TARGETS[@]}"; do
  work="build-fuzz/corpus/$t"
  mkdir -p "$work" "fuzz/crashes/$t"
  seeds=("fuzz/corpus/$t")
  # Without -max_len libFuzzer cuts every input to 1 MiB, seeds included.
  extra=()
  case "$t" in
    mime) seeds+=(tests/data/marrow_mime tests/data/marrow tests/data/app tests/data/reader) ;;
    html) seeds+=(tests/data/reader) ;;
    extract) seeds+=(tests/data/marrow_mime); extra+=(-max_len=8388608) ;;
  esac
  dict=fuzz/mime.dict
  [ -f "fuzz/$t.dict" ] && dict="fuzz/$t.dict"
  echo "== fuzz_$t for ${SECS}s"
  if ! "./build-fuzz/bin/fuzz_$t" -max_total_time="$SECS" -dict="$dict" -rss_limit_mb=4096 "${extra[@]}" \
        -timeout=25 -print_final_stats=1 -artifact_prefix="fuzz/crashes/$t/" "$work" "${seeds[@]}" \
        "fuzz/crashes/$t" 2>&1 | tee "build-fuzz/fuzz_$t.log" | grep -E "^#[0-9]+.*(DONE|pulse)|stat::|ERROR|SUMMARY|Test unit written"; then
    :
  fi
  if grep -q "Test unit written" "build-fuzz/fuzz_$t.log"; then
    echo "fuzz_$t: crash input saved in fuzz/crashes/$t/"
    status=1
  fi
done
exit $status
