#!/usr/bin/env bash
# Measures what the pattern window costs while it is shown: the processor time and resident
# memory of the program playing a module with the pattern frame shown, against the same program
# playing the same module at the same time with it hidden.
#
# Under Xvfb it starts a PulseAudio server of its own with a null sink (nothing is heard), then
# two instances of the program, each with a home, configuration and runtime folder of its own
# (so neither takes the other for the running instance): one whose "Views.ini" beside the
# settings shows the pattern window, one whose file hides it. Both play the module (SDL's
# PulseAudio output on the same server, Qt on xcb). Once both streams play it waits a few
# seconds, then measures both processes' user and system time (/proc/PID/stat) over the same
# windows of the given length, and their VmRSS at the end of each window; the order in which the
# two processes are read alternates from window to window. The module defaults
# to the busy 32-channel extended module (every channel plays a note on every row), written by
# vorkalin-bench --write-busy-xm. Builds nothing.
#
# Usage: bench/pattern_view_cpu.sh path/to/vorkalin [seconds per window] [windows] [module]
# Prints one line per window, then the median over the windows of the shown instance's share of
# a core above the hidden one's, in percentage points, and of its VmRSS above the hidden one's:
#   pattern_view_cpu_pp_over_hidden: X      (target: at most 1.5)
#   pattern_view_rss_mib_over_hidden: Y     (target: at most 4)
# Needs: xvfb-run (Debian: xvfb, xauth), pulseaudio and pactl (pulseaudio, pulseaudio-utils).
set -euo pipefail
export LC_ALL=C

usage="usage: bench/pattern_view_cpu.sh path/to/vorkalin [seconds per window] [windows] [module]"
program=$(realpath "${1:?$usage}")
seconds=${2:-20}
windows=${3:-3}
module=${4:-}
here=$(dirname "$(realpath "$0")")

if [ "${5:-}" != "--in-display" ]; then
  for tool in xvfb-run pulseaudio pactl; do
    command -v "$tool" >/dev/null || { echo "pattern_view_cpu.sh: $tool is not installed" >&2; exit 1; }
  done
  if [ -z "$module" ]; then
    bench=$(dirname "$program")/../../bench/vorkalin-bench
    [ -x "$bench" ] || { echo "pattern_view_cpu.sh: no module given and no $bench to write one" >&2; exit 1; }
    module=$(mktemp --suffix=.xm)
    trap 'rm -f "$module"' EXIT
    "$bench" --write-busy-xm "$module"
  fi
  module=$(realpath "$module")
  xvfb-run -a -s "-screen 0 1280x1024x24" "$here/pattern_view_cpu.sh" "$program" "$seconds" \
    "$windows" "$module" --in-display
  exit $?
fi

work=$(mktemp -d)
pulse_pid="" shown_pid="" hidden_pid=""
cleanup() {
  for pid in $shown_pid $hidden_pid; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in $shown_pid $hidden_pid; do wait "$pid" 2>/dev/null || true; done
  if [ -n "$pulse_pid" ]; then kill -TERM "$pulse_pid" 2>/dev/null || true; wait "$pulse_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/home"
mkdir -m 700 "$work/run"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
unset PULSE_SERVER PULSE_SINK QT_QPA_PLATFORM WAYLAND_DISPLAY XDG_CONFIG_HOME

# shellcheck source=bench/null_sink.sh
. "$here/null_sink.sh"
start_null_sink "$work" || exit 1
server="unix:$work/run/pulse/native"

# Starts an instance in folder $1 whose Views.ini says Visible=$2; leaves its process id in
# started_pid.
start_instance() {
  local base=$1 visible=$2 settings
  settings="$base/config/Orvendahl/VorKalin/V1.0BETA"
  mkdir -p "$base/start" "$settings"
  mkdir -m 700 "$base/run"
  printf '[PatternView]\nVisible=%s\n' "$visible" >"$settings/Views.ini"
  (cd "$base/start" && HOME="$base" XDG_CONFIG_HOME="$base/config" XDG_RUNTIME_DIR="$base/run" \
    PULSE_SERVER="$server" SDL_AUDIODRIVER=pulseaudio QT_QPA_PLATFORM=xcb exec "$program" "$module") \
    >"$base/vorkalin.log" 2>&1 &
  started_pid=$!
}
start_instance "$work/shown" true
shown_pid=$started_pid
start_instance "$work/hidden" false
hidden_pid=$started_pid

playing() { [[ $(pactl list sink-inputs) == *"application.process.id = \"$1\""* ]]; }
for _ in $(seq 1 200); do
  if playing "$shown_pid" && playing "$hidden_pid"; then break; fi
  sleep 0.1
done
for pid in "$shown_pid" "$hidden_pid"; do
  if ! playing "$pid"; then
    echo "pattern_view_cpu.sh: process $pid plays nothing on the null sink; the players' output:" >&2
    cat "$work/shown/vorkalin.log" "$work/hidden/vorkalin.log" >&2
    exit 1
  fi
done
sleep 3 # start-up work (splash, first paint) is not counted

ticks_per_second=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }

results=()
for window in $(seq 1 "$windows"); do
  # The two are read one after the other: the order alternates, so neither is always first.
  if ((window % 2)); then first=$shown_pid second=$hidden_pid; else first=$hidden_pid second=$shown_pid; fi
  declare -A begin=() finish=()
  start=$EPOCHREALTIME
  begin[$first]=$(cpu_ticks "$first")
  begin[$second]=$(cpu_ticks "$second")
  sleep "$seconds"
  finish[$first]=$(cpu_ticks "$first")
  finish[$second]=$(cpu_ticks "$second")
  end=$EPOCHREALTIME
  result=$(awk -v a="$start" -v b="$end" -v s=$((finish[$shown_pid] - begin[$shown_pid])) \
    -v h=$((finish[$hidden_pid] - begin[$hidden_pid])) -v hz="$ticks_per_second" \
    -v rs="$(rss_kib "$shown_pid")" -v rh="$(rss_kib "$hidden_pid")" 'BEGIN {
      elapsed = b - a
      sp = 100 * s / hz / elapsed
      hp = 100 * h / hz / elapsed
      printf "%.2f %.2f %.2f %.1f %.1f %.2f\n", sp, hp, sp - hp, rs / 1024, rh / 1024, (rs - rh) / 1024 }')
  read -r sp hp dp rs rh dr <<<"$result"
  echo "window $window: shown ${sp} % of a core, hidden ${hp} %, difference ${dp} points;" \
    "VmRSS shown ${rs} MiB, hidden ${rh} MiB, difference ${dr} MiB"
  results+=("$result")
done
for pid in "$shown_pid" "$hidden_pid"; do
  playing "$pid" || { echo "pattern_view_cpu.sh: a player stopped during the measurement" >&2; exit 1; }
done
if grep -qi "dummy" "$work/shown/vorkalin.log" "$work/hidden/vorkalin.log"; then
  echo "pattern_view_cpu.sh: a program fell back to SDL's dummy output" >&2
  exit 1
fi

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
echo "pattern_view_cpu_pp_over_hidden: $(printf '%s\n' "${results[@]}" | awk '{ print $3 }' | median)"
echo "pattern_view_rss_mib_over_hidden: $(printf '%s\n' "${results[@]}" | awk '{ print $6 }' | median)"
