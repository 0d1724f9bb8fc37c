#!/usr/bin/env bash
# Measures how long the program takes to end after SIGTERM while it plays with a playlist of
# 100,000 entries: from the signal to the process gone (settings and the playlist file written,
# the sound output closed). Each run starts in a fresh home, configuration folder and start
# folder whose playlist file holds the entries (names of files that need not exist) and plays
# the module given on the command line through a PulseAudio server of the bench's own with a
# null sink (SDL's dummy driver without pulseaudio; it takes some 50 ms of its own to close).
# Also checks that the playlist file written at the exit holds every entry.
#
# Usage: bench/exit.sh path/to/vorkalin [runs] [module]
# Prints one line per run, then `exit_after_sigterm_ms: X` (median) and the largest run.
# Needs: xvfb-run (Debian: xvfb, xauth). The module defaults to the busy 32-channel extended
# module written by vorkalin-bench --write-busy-xm.
set -euo pipefail
export LC_ALL=C

program=$(realpath "${1:?usage: bench/exit.sh path/to/vorkalin [runs] [module]}")
runs=${2:-7}
module=${3:-}
entries=100000

if [ "${4:-}" != "--in-display" ]; then
  command -v xvfb-run >/dev/null || { echo "exit.sh: xvfb-run is not installed" >&2; exit 1; }
  cleanup_module=""
  if [ -z "$module" ]; then
    module=$(mktemp --suffix=.xm)
    cleanup_module=$module
    "$(dirname "$program")/../../bench/vorkalin-bench" --write-busy-xm "$module"
  fi
  status=0
  xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$program" "$runs" "$(realpath "$module")" \
    --in-display || status=$?
  [ -n "$cleanup_module" ] && rm -f "$cleanup_module"
  exit "$status"
fi

unset QT_QPA_PLATFORM WAYLAND_DISPLAY PULSE_SERVER PULSE_SINK
work=$(mktemp -d)
pulse_pid=""
cleanup() {
  if [ -n "$pulse_pid" ]; then kill -TERM "$pulse_pid" 2>/dev/null || true; wait "$pulse_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
export SDL_AUDIODRIVER=dummy output="SDL's dummy driver"
if command -v pulseaudio >/dev/null && command -v pactl >/dev/null; then
  mkdir -p "$work/pulse-home"
  # shellcheck source=bench/null_sink.sh
  . "$(dirname "$(realpath "$0")")/null_sink.sh"
  if HOME="$work/pulse-home" start_null_sink "$work"; then
    export SDL_AUDIODRIVER=pulseaudio output="PulseAudio (null sink)"
  fi
fi
echo "sound output: $output"

# The playlist file: one entry per line, apostrophe-quoted path and name, CR CR LF line ends.
awk -v n="$entries" 'BEGIN { for (i = 1; i <= n; ++i)
  printf "\x27/home/user/modules/song%06d.xm\x27,\x27Song %d\x27\r\r\n", i, i }' >"$work/list.VPL"

measure_once() {
  local run=$1 pid start end
  mkdir -p "$run/home" "$run/config" "$run/start"
  cp "$work/list.VPL" "$run/start/vorKalin.VPL"
  (cd "$run/start" && HOME="$run/home" XDG_CONFIG_HOME="$run/config" exec "$program" "$module") \
    >"$run/log" 2>&1 &
  pid=$!
  # Running: the module added and playing (the playlist then has one more entry); give it
  # time to settle.
  sleep 4
  kill -0 "$pid" 2>/dev/null || { echo "exit.sh: the program ended early:" >&2; cat "$run/log" >&2; exit 1; }
  start=$EPOCHREALTIME
  kill -TERM "$pid"
  wait "$pid" || true
  end=$EPOCHREALTIME
  local lines
  lines=$(wc -l <"$run/start/vorKalin.VPL")
  if [ "$lines" -lt "$entries" ]; then
    echo "exit.sh: the playlist written at the exit holds $lines entries, not $entries" >&2
    exit 1
  fi
  local start_us=${start/./} end_us=${end/./}
  echo $(((10#$end_us - 10#$start_us) / 1000))
}

results=()
for i in $(seq 1 "$runs"); do
  ms=$(measure_once "$work/run$i")
  echo "run $i: $ms ms from SIGTERM to exit"
  results+=("$ms")
  rm -rf "$work/run$i"
done
printf '%s\n' "${results[@]}" | sort -n | awk '{ v[NR] = $1 } END {
  printf "exit_after_sigterm_ms: %s\n", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
  printf "exit_after_sigterm_max_ms: %s\n", v[NR] }'
