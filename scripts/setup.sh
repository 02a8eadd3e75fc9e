#!/usr/bin/env bash
# Installs every Debian package the program, its tests and benchmarks need,
# and only those that are missing. Runs apt as root (directly or via sudo).
set -euo pipefail

packages=(
  qt6-base-dev qt6-charts-dev qt6-svg-dev libqt6sql6-sqlite qt6-tools-dev qt6-tools-dev-tools
  qt6-l10n-tools qt6-gtk-platformtheme ninja-build cmake g++ pkg-config
  libxlsxwriter-dev libminizip-dev libfreexl-dev libsodium-dev
  fonts-wqy-microhei xvfb xauth poppler-utils sqlite3 libsqlite3-dev libbenchmark-dev ccache python3-xlwt
  cups printer-driver-cups-pdf
  libqt6opengl6-dev zlib1g-dev qt6-translations-l10n libgsf-1-dev fonts-noto-cjk
  desktop-file-utils appstream dpkg-dev file python3-openpyxl
  libqt6sql6-psql postgresql postgresql-client
  libzint-dev libsecret-1-dev zbar-tools
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
