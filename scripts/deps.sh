#!/usr/bin/env bash
# Installs the Debian packages Quillmart needs to build, run and test; skips what is there.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libsqlite3-dev libpq-dev libssl-dev libpango1.0-dev libcairo2-dev libcups2-dev libzint-dev
  fonts-roboto-unhinted fonts-liberation2 fonts-lohit-deva fonts-noto-core fonts-noto-color-emoji
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  poppler-utils zbar-tools python3 clang clang-format libclang-rt-14-dev
  xvfb xauth openbox xdotool x11-utils imagemagick dbus-x11 at-spi2-core python3-pyatspi
  cups cups-bsd cups-client printer-driver-cups-pdf
  dpkg-dev librsvg2-bin lintian desktop-file-utils appstream
  postgresql-15 libsecret-1-dev gnome-keyring
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
