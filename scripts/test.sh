#!/usr/bin/env bash
# Sets up, builds and runs every test: the unit and end-to-end tests (including printing
# through a private CUPS), the same again built with AddressSanitizer and
# UndefinedBehaviorSanitizer, and a short run of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
(cd build && ctest --output-on-failure -j"$(nproc)")

echo "== the tests again, under AddressSanitizer and UndefinedBehaviorSanitizer"
BUILD_DIR=build-asan scripts/build.sh -DZUBO_SANITIZE=ON -DZUBO_BUILD_BENCH=OFF
(cd build-asan && LSAN_OPTIONS=suppressions=$PWD/../fuzz/lsan.supp ctest --output-on-failure -j"$(nproc)")

echo "== fuzz targets, ${FUZZ_SECONDS:-5} s each"
scripts/fuzz.sh "${FUZZ_SECONDS:-5}"
