#!/usr/bin/env bash
# Installs the build into a staging root and runs cupstestppd on every PPD against it.
set -euo pipefail
build=$1 ppd_dir=$2
command -v cupstestppd >/dev/null || { echo "cupstestppd is not installed"; exit 77; }
stage=$(mktemp -d /tmp/zubo-stage-XXXXXX)
trap 'rm -rf "$stage"' EXIT
DESTDIR=$stage cmake --install "$build" >/dev/null
count=$(find "$stage" -name '*.ppd' | wc -l)
[ "$count" -eq 260 ] || { echo "expected 260 installed PPDs, found $count"; exit 1; }
# Warnings are allowed: the paper keywords are the printer's own names, not Adobe's.
find "$stage" -name '*.ppd' -print0 | xargs -0 cupstestppd -W none -R "$stage" >/dev/null ||
  { find "$stage" -name '*.ppd' -print0 | xargs -0 cupstestppd -W none -R "$stage" | grep -v PASS | head -20; exit 1; }
echo "$count PPDs pass cupstestppd"
