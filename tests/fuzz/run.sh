#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs each for the given number
# of seconds (default 60). Crashes are kept under build-fuzz/crashes.
#   tests/fuzz/run.sh [seconds]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-60}
build="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMART_FUZZ=ON \
  -DQUILLMART_TESTS=OFF -DQUILLMART_BENCH=OFF >/dev/null
targets=(fuzz_number_format fuzz_row_mapping fuzz_document_layout fuzz_restore_check)
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}" >/dev/null
mkdir -p "$build/crashes"
# fontconfig's caches live as long as the process; they are not the code's leaks.
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
status=0
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t"
  # Inputs that once found a fault are read first, each time; new ones go to the corpus.
  seeds=()
  [[ -d "$root/tests/fuzz/seeds/$t" ]] && seeds=("$root/tests/fuzz/seeds/$t")
  if "$build/tests/fuzz/$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
      -artifact_prefix="$build/crashes/$t-" "$build/corpus/$t" "${seeds[@]}" >"$build/$t.log" 2>&1; then
    runs=$(grep -o 'Done [0-9]* runs' "$build/$t.log" | tail -1)
    echo "fuzz: $t: ${runs:-done}, nothing found"
  else
    echo "fuzz: $t FOUND A FAULT; see $build/$t.log and $build/crashes" >&2
    tail -30 "$build/$t.log" >&2
    status=1
  fi
done
exit $status
