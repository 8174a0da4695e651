#!/usr/bin/env bash
# Installs the Debian packages the build, the programs and the tests need.
# Does nothing when they are all present already.
set -euo pipefail
packages=(
  build-essential cmake pkg-config clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libpng-dev zlib1g-dev
  console-data
  libsdl2-dev libncurses-dev
  xvfb xfonts-base xdotool imagemagick tmux socat
  hp2xx librsvg2-bin python3
  libcli11-dev dpkg-dev
  libgdal-dev gdal-bin
  libtbb-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
