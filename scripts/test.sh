#!/usr/bin/env bash
# Sets up, builds and runs every test: the unit and end-to-end tests (including printing
# through a private CUPS), the same again built with AddressSanitizer and
# UndefinedBehaviorSanitizer, and a short run of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
mkdir -p build
(cd build && ctest --output-on-failure -j"$(nproc)") | tee build/ctest.log

echo "== the tests again, under AddressSanitizer and UndefinedBehaviorSanitizer"
BUILD_DIR=build-asan scripts/build.sh -DZUBO_SANITIZE=ON -DZUBO_BUILD_BENCH=OFF
(cd build-asan && LSAN_OPTIONS=suppressions=$PWD/../fuzz/lsan.supp ctest --output-on-failure -j"$(nproc)") |
  tee build-asan/ctest.log

echo "== fuzz targets, ${FUZZ_SECONDS:-5} s each"
scripts/fuzz.sh "${FUZZ_SECONDS:-5}" | tee build/fuzz.log

# One closing line for the whole run (every step above stops the script on a failure).
tests=$(sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' build/ctest.log build-asan/ctest.log |
        awk '{ n += $1 } END { print n + 0 }')
fuzz=$(grep -c 'nothing found' build/fuzz.log || true)
echo "$((tests + fuzz)) passed, 0 failed"
