#!/usr/bin/env bash
# Sets up, builds, prints the bundled sample PDF with the filter and decodes what it wrote:
# out/sample.prn is the job stream, out/sample-1.png the first page as the printer would print it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
mkdir -p out
PPD=tests/data/zubo-test.ppd bash -c 'exec -a Sample build/filter/pdftozbgdi 1 "${USER:-guest}" sample 1 "" tests/data/sample.pdf' > out/sample.prn
build/tools/zbgdi-decode --png out/sample out/sample.prn | tail -n 4
echo "Job stream: out/sample.prn; first page: out/sample-1.png"
