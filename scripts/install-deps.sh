#!/usr/bin/env bash
# Installs every Debian package that building, running and testing kolvex07 needs.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail
PACKAGES=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6svg6 qt6-translations-l10n
  libgl-dev libqt6opengl6-dev libxkbcommon-dev libvulkan-dev
  firebird-dev firebird3.0-server-core firebird3.0-utils firebird3.0-server
  libsimpleini-dev libzip-dev libsodium-dev libxlsxwriter-dev
  xvfb xauth imagemagick poppler-utils unzip
  fonts-dejavu-core ccache
  libqrencode-dev libzint-dev zbar-tools qtkeychain-qt6-dev xdg-utils
  desktop-file-utils appstream python3
  dpkg-dev x11-utils
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
