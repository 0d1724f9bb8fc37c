#!/usr/bin/env bash
# Measures the program's start-up under Xvfb (no window manager): the time from process start
# to its main frame "vorKalin" mapped, and the resident memory once that window shows with
# nothing loaded. Each run starts in a fresh configuration folder and start directory (the
# defaults, an empty playlist); one warm-up run is not counted. Builds nothing.
#
# Usage: bench/startup.sh path/to/vorkalin [runs]
# Prints one line per run, then `startup_to_window_ms: X` (median) and `rss_idle_mib: Y`
# (median).
# Needs: xvfb-run, xev and xprop (Debian: xvfb, xauth, x11-utils).
set -euo pipefail
export LC_ALL=C

program=$(realpath "${1:?usage: bench/startup.sh path/to/vorkalin [runs]}")
runs=${2:-10}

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

# One run: prints "<milliseconds to the main frame mapped> <VmRSS in KiB>".
measure_once() {
  local run_dir=$1
  mkdir -p "$run_dir/start" "$run_dir/config"
  # Map events of the root window's children (the top-level windows, with no window manager).
  coproc XEV { exec stdbuf -oL xev -root -event substructure; }
  XEV_PID=$XEV_PID
  sleep 0.3 # lets xev select its events before the program starts
  local start mapped="" line window pid
  start=$EPOCHREALTIME
  (cd "$run_dir/start" && XDG_CONFIG_HOME="$run_dir/config" exec "$program") &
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
  sleep 1 # the first refresh and whatever follows the first show
  local rss
  rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status")
  kill -TERM "$pid"
  wait "$pid" || true
  local start_us=${start/./} mapped_us=${mapped/./}
  echo "$(( (10#$mapped_us - 10#$start_us) / 1000 )) $rss"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

measure_once "$work/warm-up" >/dev/null
results=()
for i in $(seq 1 "$runs"); do
  result=$(measure_once "$work/run$i")
  echo "run $i: ${result% *} ms to window, ${result#* } KiB resident"
  results+=("$result")
done
printf '%s\n' "${results[@]}" | awk '{ print $1 }' | median | sed 's/^/startup_to_window_ms: /'
printf '%s\n' "${results[@]}" | awk '{ printf "%.1f\n", $2 / 1024 }' | median | sed 's/^/rss_idle_mib: /'
