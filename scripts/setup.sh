#!/usr/bin/env bash
# Installs every Debian package the build and the tests need, and only those missing.
set -euo pipefail

packages=(
  cmake g++ pkg-config make
  libmupdf-dev libmujs-dev libgumbo-dev libopenjp2-7-dev libjbig2dec0-dev
  libjpeg-dev libharfbuzz-dev libfreetype-dev zlib1g-dev
  libjbig-dev libcups2-dev libssl-dev libgtest-dev libbenchmark-dev
  mupdf-tools jbigkit-bin fonts-dejavu-core
  cups cups-client cups-filters
  clang libclang-rt-14-dev poppler-utils valgrind time ghostscript
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
