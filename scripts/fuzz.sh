#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a while (default 10 s; the first
# argument sets it: scripts/fuzz.sh 600 runs each for ten minutes). The committed seeds are in
# fuzz/corpus/; new findings land in build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DZUBO_FUZZ=ON -DZUBO_BUILD_TESTS=OFF -DZUBO_BUILD_BENCH=OFF >/dev/null
targets=(options gamma watermark stores decrypt stream)
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]/#/fuzz_}" >/dev/null
export LSAN_OPTIONS=suppressions=$PWD/fuzz/lsan.supp
mkdir -p build-fuzz/findings
status=0
for t in "${targets[@]}"; do
  work=build-fuzz/corpus-$t
  mkdir -p "$work"
  cp -n fuzz/corpus/$t/* "$work/" 2>/dev/null || true
  if build-fuzz/fuzz/fuzz_$t -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix=build-fuzz/findings/$t- -print_final_stats=1 "$work" >build-fuzz/fuzz_$t.log 2>&1; then
    echo "fuzz_$t: $(grep -E '^stat::number_of_executed_units' build-fuzz/fuzz_$t.log | awk '{print $2}') runs in ${seconds} s, nothing found"
  else
    echo "fuzz_$t: FOUND A PROBLEM"; grep -E 'ERROR|SUMMARY|runtime error' build-fuzz/fuzz_$t.log | head -5
    status=1
  fi
done
exit $status
