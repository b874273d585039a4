#!/usr/bin/env bash
# Prints one digest per (document, options) job of the filter, with the time-dependent PJL
# lines masked: run it before and after a change to prove the output bytes did not change.
# Usage: stream-digest.sh FILTER PPD PDF...
set -euo pipefail
filter=$1 ppd=$2; shift 2
for pdf in "$@"; do
  for options in "" "FinePrint=On" "Resolution=1200dpi" "sides=two-sided-long-edge ScalingFactor=3 UserDensity=6"; do
    digest=$(PPD=$ppd bash -c 'exec -a Digest "$0" 1 user title 1 "$1" "$2"' "$filter" "$options" "$pdf" 2>/dev/null |
      sed -E 's/ZUBOPRINT_[0-9a-f]{16}/ZUBOPRINT_T/; s/FDATETIME=[0-9]+\.[0-9]+/FDATETIME=T/' | sha256sum | cut -c1-16)
    printf '%s  %-28s %s\n' "$digest" "$(basename "$pdf")" "${options:-default}"
  done
done
