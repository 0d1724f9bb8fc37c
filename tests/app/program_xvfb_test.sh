#!/usr/bin/env bash
# The real program under Xvfb, as a user starts it: in a fresh home and configuration folder
# and a fresh start directory it shows its main frame "vorKalin" with the playlist frame docked
# below; on SIGTERM it ends with exit code 0 and leaves the 349-byte settings file with the
# defaults (the playlist path built from the start directory). A second run reads a changed
# value back and keeps it.
#
# Usage: program_xvfb_test.sh path/to/vorkalin
# Exit codes: 0 passed, 1 failed, 77 skipped (no xvfb-run or xwininfo).
set -euo pipefail
export LC_ALL=C

program=$(realpath "${1:?usage: program_xvfb_test.sh path/to/vorkalin}")

# Inside the virtual display: start the program in $2, wait for its windows, send SIGTERM and
# answer the program's exit code.
if [ "${2:-}" = "--in-display" ]; then
  cd "$3"
  "$program" &
  pid=$!
  main=""
  for _ in $(seq 1 200); do # at most 20 s
    for id in $(xwininfo -root -tree | awk '/"vorKalin": \(/ { print $1 }'); do
      if xwininfo -id "$id" | grep -q 'Map State: IsViewable'; then main=$id; fi
    done
    [ -n "$main" ] && break
    kill -0 "$pid" 2>/dev/null || { echo "FAIL: the program ended before showing its window"; exit 1; }
    sleep 0.1
  done
  if [ -z "$main" ]; then
    echo "FAIL: no main frame \"vorKalin\" shown"
    kill -KILL "$pid"
    exit 1
  fi
  # The playlist frame: a shown window 2 pixels below the main frame, as wide as it.
  sleep 0.5
  read -r mx my mw mh < <(xwininfo -id "$main" |
    awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2}
         END {print x, y, w, h}')
  docked=no
  for id in $(xwininfo -root -children | awk '/^ +0x/ { print $1 }'); do
    info=$(xwininfo -id "$id")
    grep -q 'Map State: IsViewable' <<<"$info" || continue
    read -r x y w < <(awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
                           /Width:/ {w=$2} END {print x, y, w}' <<<"$info")
    if [ "$x" = "$mx" ] && [ "$y" = "$((my + mh + 2))" ] && [ "$w" = "$mw" ]; then docked=yes; fi
  done
  if [ "$docked" != yes ]; then
    echo "FAIL: no playlist frame docked below the main frame at $mx,$((my + mh + 2)) width $mw"
    xwininfo -root -tree
    kill -KILL "$pid"
    exit 1
  fi
  kill -TERM "$pid"
  rc=0
  wait "$pid" || rc=$?
  exit "$rc"
fi

for tool in xvfb-run xwininfo; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/start dir"
export HOME="$work/home"
export XDG_CONFIG_HOME="$work/home/.config"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
settings="$XDG_CONFIG_HOME/Orvendahl/VorKalin/V1.0BETA/BinaryConfig"
start_dir=$(cd "$work/start dir" && pwd -P)

run_program() {
  local rc=0
  xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$program" --in-display "$start_dir" || rc=$?
  if [ "$rc" -ne 0 ]; then
    echo "FAIL: the program's run ended with $rc (expected 0 after SIGTERM)"
    exit 1
  fi
}

# Little-endian 32-bit integers as bytes.
le32() {
  local v=$1
  printf "$(printf '\\%03o\\%03o\\%03o\\%03o' $((v & 255)) $((v >> 8 & 255)) \
    $((v >> 16 & 255)) $((v >> 24 & 255)))"
}

# The record with every default, started in $start_dir.
expected_defaults() {
  local playlist="$start_dir/vorKalin.VPL"
  # WarnOnBadFile .. Repeat (0x00 to 0x38)
  for v in 0 0 0 0 1 0 0 64 0 0 1 0 1 0 1; do le32 "$v"; done
  printf '%s' "$playlist"
  head -c $((260 - ${#playlist})) /dev/zero
  le32 0          # CurrentTitleIndex
  le32 1; le32 0  # Forward, Backward
  printf '\001'   # ShowSplash
  for _ in 1 2 3 4; do le32 100; done
}

# First start: the defaults are saved.
run_program
if [ ! -f "$settings" ]; then
  echo "FAIL: no settings file at $settings"
  exit 1
fi
size=$(stat -c %s "$settings")
if [ "$size" -ne 349 ]; then
  echo "FAIL: the settings file holds $size bytes, not 349"
  exit 1
fi
if ! cmp <(expected_defaults) "$settings"; then
  echo "FAIL: the settings file does not hold the defaults"
  od -A x -t x1z "$settings"
  exit 1
fi

# Second start: a changed value (Volume at 0x1C set to 10) is read and saved back.
printf '\012\000\000\000' | dd of="$settings" bs=1 seek=28 conv=notrunc status=none
run_program
volume=$(od -A n -t d4 -j 28 -N 4 "$settings" | tr -d ' ')
if [ "$volume" != 10 ]; then
  echo "FAIL: the second run saved Volume $volume, not the 10 it was started with"
  exit 1
fi
echo "program_xvfb_test: 1 passed, 0 failed"
