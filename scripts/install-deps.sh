#!/usr/bin/env bash
# Installs every Debian package that building, running and testing vorKalin needs. Asks dpkg
# first and calls apt-get only when a package is missing, so on a machine that has everything
# it returns at once.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libopenmpt-dev libsdl2-dev libsndfile1-dev libfontconfig-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core fonts-liberation2
  xvfb xauth x11-utils xdotool openbox trayer at-spi2-core dbus xdg-utils file imagemagick libxcb1-dev
  clang-format
  pulseaudio pulseaudio-utils libpulse-dev
  openmpt123 xmp linux-perf
  desktop-file-utils appstream playerctl
  dpkg-dev lintian
  weston qt6-wayland
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  if [ "$status" != "install ok installed" ]; then missing+=("$package"); fi
done

if [ "${#missing[@]}" -eq 0 ]; then exit 0; fi
echo "install-deps: installing ${missing[*]}"
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
