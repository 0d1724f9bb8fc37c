#!/usr/bin/env bash
# Measures the program's start-up under Xvfb (no window manager) against a bare Qt 6 Widgets
# window (bench/vorkalin-bare-window, built beside the program), the two started in turn, run by
# run: the time from process start to the window "vorKalin" mapped, and the resident memory of
# the program once its splash window has gone (the splash shows for 3 s) with nothing loaded.
# Each run starts in a fresh home, configuration folder and start directory (the defaults, an
# empty playlist); one warm-up run of each is not counted. Builds nothing.
#
# Usage: bench/startup.sh path/to/vorkalin [runs]
# Prints one line per run, then the medians and their ratio:
#   startup_to_window_ms: X
#   startup_bare_qt_window_ms: Y
#   startup_ratio_to_bare_qt_window: X/Y
#   rss_idle_mib: Z            (the program, splash gone)
#   rss_bare_qt_window_mib: W
# Needs: xvfb-run, xev and xprop (Debian: xvfb, xauth, x11-utils).
set -euo pipefail
export LC_ALL=C

program=$(realpath "${1:?usage: bench/startup.sh path/to/vorkalin [runs]}")
runs=${2:-10}
bare=${BARE_QT_WINDOW:-$(dirname "$program")/../../bench/vorkalin-bare-window}
[ -x "$bare" ] || { echo "startup.sh: no $bare to measure against" >&2; exit 1; }
bare=$(realpath "$bare")

if [ "${3:-}" != "--in-display" ]; then
  for tool in xvfb-run xev xprop; do
    command -v "$tool" >/dev/null || { echo "startup.sh: $tool is not installed" >&2; exit 1; }
  done
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$program" "$runs" --in-display
fi

export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
work=$(mktemp -d)
trap 'rm -rf "$work"; [ -n "${XEV_PID:-}" ] && kill "$XEV_PID" 2>/dev/null || true' EXIT

# One run of program $2 (after the window shows, waits $3 seconds before reading its memory):
# prints "<milliseconds to the window mapped> <VmRSS in KiB>".
measure_once() {
  local run_dir=$1 program=$2 settle=$3
  mkdir -p "$run_dir/start" "$run_dir/config" "$run_dir/home"
  # Map events of the root window's children (the top-level windows, with no window manager).
  coproc XEV { exec stdbuf -oL xev -root -event substructure; }
  XEV_PID=$XEV_PID
  sleep 0.3 # lets xev select its events before the program starts
  local start mapped="" line window pid
  start=$EPOCHREALTIME
  (cd "$run_dir/start" && HOME="$run_dir/home" XDG_CONFIG_HOME="$run_dir/config" exec "$program") &
  pid=$!
  while read -r -t 20 line <&"${XEV[0]}"; do
    case $line in
      MapNotify*)
        local when=$EPOCHREALTIME
        read -r -t 5 line <&"${XEV[0]}"
        window=$(sed -n 's/.*window \(0x[0-9a-f]*\), override.*/\1/p' <<<"$line")
        if [ -n "$window" ] && xprop -id "$window" WM_NAME 2>/dev/null | grep -q '= "vorKalin"$'; then
          mapped=$when
          break
        fi
        ;;
    esac
  done
  kill "$XEV_PID" 2>/dev/null || true
  wait "$XEV_PID" 2>/dev/null || true
  if [ -z "$mapped" ]; then
    echo "startup.sh: the main frame never showed" >&2
    kill -KILL "$pid" 2>/dev/null || true
    exit 1
  fi
  sleep "$settle"
  local rss
  rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status")
  kill -TERM "$pid"
  wait "$pid" || true
  local start_us=${start/./} mapped_us=${mapped/./}
  echo "$(( (10#$mapped_us - 10#$start_us) / 1000 )) $rss"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

measure_once "$work/warm-up" "$program" 0 >/dev/null
measure_once "$work/warm-up-bare" "$bare" 0 >/dev/null
results=()
bare_results=()
for i in $(seq 1 "$runs"); do
  bare_result=$(measure_once "$work/bare$i" "$bare" 1)
  result=$(measure_once "$work/run$i" "$program" 4)
  echo "run $i: vorkalin ${result% *} ms to window, ${result#* } KiB resident;" \
    "bare Qt window ${bare_result% *} ms, ${bare_result#* } KiB"
  results+=("$result")
  bare_results+=("$bare_result")
done
ms=$(printf '%s\n' "${results[@]}" | awk '{ print $1 }' | median)
bare_ms=$(printf '%s\n' "${bare_results[@]}" | awk '{ print $1 }' | median)
echo "startup_to_window_ms: $ms"
echo "startup_bare_qt_window_ms: $bare_ms"
awk -v a="$ms" -v b="$bare_ms" 'BEGIN { printf "startup_ratio_to_bare_qt_window: %.2f\n", a / b }'
printf '%s\n' "${results[@]}" | awk '{ printf "%.1f\n", $2 / 1024 }' | median | sed 's/^/rss_idle_mib: /'
printf '%s\n' "${bare_results[@]}" | awk '{ printf "%.1f\n", $2 / 1024 }' | median |
  sed 's/^/rss_bare_qt_window_mib: /'
