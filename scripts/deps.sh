#!/usr/bin/env bash
# Installs the Debian packages keysign needs, when any is missing.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  libssl-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
  openssl python3 coreutils gzip binutils
  clang-14 libclang-rt-14-dev locales
  libgtk-3-dev fonts-noto-cjk xvfb xauth xdotool imagemagick x11-utils
  libcairo2-dev libpango1.0-dev libpng-dev libfontconfig-dev libpng-tools file
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
