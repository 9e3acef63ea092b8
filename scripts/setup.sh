#!/usr/bin/env bash
# Installs every Debian package the project needs. Idempotent: installs only what is missing.
set -euo pipefail

PACKAGES=(
  # toolchain and test tools
  build-essential cmake ninja-build ccache clang git pkg-config python3
  libgtest-dev libgmock-dev libbenchmark-dev
  # libraries the system links
  libfreetype-dev libfontconfig-dev fonts-liberation2 libpng-dev libjpeg62-turbo-dev zlib1g-dev
  libpixman-1-dev libx11-dev libxext-dev fonts-dejavu-core fonts-urw-base35 libsqlite3-dev
  # the XML document object stand-in
  libexpat1-dev
  # sound output of the sound manager stand-in
  libasound2-dev
  # oracles and tools used by tests only
  libgsf-1-dev libgif-dev zip xvfb xdotool x11-apps imagemagick unrtf poppler-utils xclip
  # profiling the benchmarks
  linux-perf
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
