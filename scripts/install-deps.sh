#!/usr/bin/env bash
# Installs every Debian package that building, running and testing vorKalin needs.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends \
  build-essential cmake pkg-config \
  qt6-base-dev qt6-base-dev-tools libgl-dev \
  libopenmpt-dev libsdl2-dev \
  libgtest-dev libgmock-dev libbenchmark-dev \
  fonts-dejavu-core fonts-liberation2 \
  xvfb xauth x11-utils xdotool openbox imagemagick libxcb1-dev
