#!/usr/bin/env bash
# Takes a screenshot of the program as a user sees it after start-up: under Xvfb with the
# openbox window manager (so the main frame has its decorations), in a fresh configuration
# folder (the defaults: the playlist frame docked below the main frame).
#
# Usage: scripts/screenshot.sh [path/to/vorkalin] [output.png]
# Defaults: build/src/app/vorkalin and /tmp/vorkalin_main.png.
# Needs: xvfb-run, openbox, xwininfo, ImageMagick's import (scripts/install-deps.sh).
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."

program=$(realpath "${1:-build/src/app/vorkalin}")
output=$(realpath -m "${2:-/tmp/vorkalin_main.png}")

if [ "${3:-}" != "--in-display" ]; then
  for tool in xvfb-run openbox xwininfo import; do
    command -v "$tool" >/dev/null || { echo "screenshot.sh: $tool is not installed" >&2; exit 1; }
  done
  exec xvfb-run -a -s "-screen 0 800x600x24" "$0" "$program" "$output" --in-display
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/start" "$work/config"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

openbox &
openbox_pid=$!
sleep 1 # openbox takes over the screen

(cd "$work/start" && XDG_CONFIG_HOME="$work/config" exec "$program") &
pid=$!
for _ in $(seq 1 100); do
  xwininfo -root -tree | grep -q '"vorKalin": (' && break
  sleep 0.1
done
sleep 4 # the splash window, when there is one, closes after 3 seconds
import -window root "$output"
kill -TERM "$pid"
wait "$pid" || true
kill "$openbox_pid" 2>/dev/null || true
echo "screenshot: $output"
