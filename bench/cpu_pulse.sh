#!/usr/bin/env bash
# Measures the processor time the program takes while it plays, beside openmpt123 and xmp playing
# the same module at the same time, and the program's resident memory while playing.
#
# Under Xvfb (no window manager) it starts a PulseAudio server of its own with a null sink
# (nothing is heard), then the program with the module on its command line (its PulseAudio
# output, Qt on xcb, a fresh home and configuration folder), `openmpt123 --quiet --batch
# --repeat -1` and `xmp --driver pulseaudio --loop` on the same module and sink. Once the three
# streams play it waits a few seconds, then measures the processes' user and system time
# (/proc/PID/stat) over windows of the given length, one after the other, and the program's
# VmRSS at the end of each window; and each of the program's threads' time and wake-ups
# (voluntary context switches) in the last window. The module
# defaults to the busy 32-channel extended module of the render benchmark (every channel plays
# a note on every row), written by vorkalin-bench --write-busy-xm. Builds nothing.
#
# Usage: bench/cpu_pulse.sh path/to/vorkalin [seconds per window] [windows] [module]
#   PERF_DATA=file also records a profile of the program for one more window (see below).
#   VORKALIN_AUDIODRIVER sets the program's SDL_AUDIODRIVER (default "pulseaudio": the program's
#   own PulseAudio output; an SDL build before it used SDL's PulseAudio driver).
#   OPENMPT123_OPTIONS adds options to openmpt123 (say "--samplerate 44100 --no-float" for the
#   program's own output format; openmpt123's default is 48 kHz floating point).
# Prints one line per window, then the best window's figures (lowest shares; the ratio is the
# lowest of the windows' ratios), the ratios of the sums over all windows, and the largest VmRSS:
#   cpu_vorkalin_percent: X      (percent of one core)
#   cpu_openmpt123_percent: Y
#   cpu_xmp_percent: Z
#   cpu_ratio_vorkalin_to_openmpt123: X/Y
#   cpu_ratio_vorkalin_to_xmp: X/Z
#   cpu_ratio_sums_vorkalin_to_openmpt123: ...
#   cpu_ratio_sums_vorkalin_to_xmp: ...
#   rss_playing_mib: R
# Needs: xvfb-run (Debian: xvfb, xauth), pulseaudio and pactl (pulseaudio, pulseaudio-utils),
# openmpt123, xmp. Runs as root too (PulseAudio then warns, but serves its own user).
set -euo pipefail
export LC_ALL=C

usage="usage: bench/cpu_pulse.sh path/to/vorkalin [seconds per window] [windows] [module]"
program=$(realpath "${1:?$usage}")
seconds=${2:-20}
windows=${3:-3}
module=${4:-}
here=$(dirname "$(realpath "$0")")

if [ "${5:-}" != "--in-display" ]; then
  for tool in xvfb-run pulseaudio pactl openmpt123 xmp; do
    command -v "$tool" >/dev/null || { echo "cpu_pulse.sh: $tool is not installed" >&2; exit 1; }
  done
  if [ -z "$module" ]; then
    bench=$(dirname "$program")/../../bench/vorkalin-bench
    [ -x "$bench" ] || { echo "cpu_pulse.sh: no module given and no $bench to write one" >&2; exit 1; }
    module=$(mktemp --suffix=.xm)
    trap 'rm -f "$module"' EXIT
    "$bench" --write-busy-xm "$module"
  fi
  module=$(realpath "$module")
  xvfb-run -a -s "-screen 0 1280x1024x24" "$here/cpu_pulse.sh" "$program" "$seconds" "$windows" \
    "$module" --in-display
  exit $?
fi

work=$(mktemp -d)
pulse_pid="" player_pid="" reference_pid="" xmp_pid=""
cleanup() {
  for pid in $player_pid $reference_pid $xmp_pid; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in $player_pid $reference_pid $xmp_pid; do wait "$pid" 2>/dev/null || true; done
  if [ -n "$pulse_pid" ]; then kill -TERM "$pulse_pid" 2>/dev/null || true; wait "$pulse_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# A home, runtime folder and configuration of our own: the PulseAudio server, its clients and
# the program find each other there and nothing of the user's is touched.
mkdir -p "$work/home" "$work/config" "$work/start"
mkdir -m 700 "$work/run"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
unset PULSE_SERVER PULSE_SINK QT_QPA_PLATFORM WAYLAND_DISPLAY

# shellcheck source=bench/null_sink.sh
. "$here/null_sink.sh"
start_null_sink "$work" || exit 1

# A start while another instance of this user runs only hands its files over (after a message
# box): wait until none runs.
others() { pgrep -u "$(id -u)" -x vorkalin | tr '\n' ' ' || true; }
for _ in $(seq 1 240); do [ -z "$(others)" ] && break; sleep 0.5; done
if [ -n "$(others)" ]; then
  echo "cpu_pulse.sh: another vorkalin of this user runs (process $(others)); try again later" >&2
  exit 1
fi
(cd "$work/start" && SDL_AUDIODRIVER=${VORKALIN_AUDIODRIVER:-pulseaudio} QT_QPA_PLATFORM=xcb exec "$program" "$module") \
  >"$work/vorkalin.log" 2>&1 &
player_pid=$!
# shellcheck disable=SC2086 # the options are meant to split
openmpt123 --quiet --batch --repeat -1 ${OPENMPT123_OPTIONS:-} "$module" </dev/null \
  >"$work/openmpt123.log" 2>&1 &
reference_pid=$!
xmp --driver pulseaudio --quiet --loop --nocmd "$module" </dev/null >"$work/xmp.log" 2>&1 &
xmp_pid=$!

# Both streams must be on the null sink and running.
# (The lists are read whole first: grep -q would end pactl early, failing the pipe.)
playing() { [[ $(pactl list sink-inputs) == *"application.process.id = \"$1\""* ]]; }
for _ in $(seq 1 200); do
  if playing "$player_pid" && playing "$reference_pid" && playing "$xmp_pid"; then break; fi
  sleep 0.1
done
for pid in "$player_pid" "$reference_pid" "$xmp_pid"; do
  if ! playing "$pid"; then
    echo "cpu_pulse.sh: process $pid plays nothing on the null sink (other vorkalin processes:" \
      "$(others)); the players' output:" >&2
    cat "$work/vorkalin.log" "$work/openmpt123.log" "$work/xmp.log" >&2
    exit 1
  fi
done
if [[ $(pactl list sink-inputs) == *"Corked: yes"* ]]; then
  echo "cpu_pulse.sh: a stream is corked (paused)" >&2
  exit 1
fi
sleep 3 # start-up work (splash, first paint) is not counted

# The time a process's threads spent on a processor, in nanoseconds (schedstat counts exactly;
# utime and stime move in clock ticks of 10 ms, a few percent of a window's figures).
cpu_ticks() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%d\n", s }'; }
rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }

# Time on a processor (nanoseconds) and context switches (wake-ups) of each thread: "<thread id>
# <name> <nanoseconds> <switches>" lines.
thread_ticks() {
  local task switches
  for task in /proc/"$1"/task/*; do
    switches=$(awk '/^voluntary_ctxt_switches:/ { print $2 }' "$task/status" 2>/dev/null || echo 0)
    awk -v id="${task##*/}" -v name="$(tr ' ' _ <"$task/comm")" -v switches="$switches" \
      '{ print id, name, $1, switches }' "$task/schedstat" 2>/dev/null || true
  done
}

results=()
for window in $(seq 1 "$windows"); do
  threads_start=$(thread_ticks "$player_pid")
  start=$EPOCHREALTIME
  player_start=$(cpu_ticks "$player_pid")
  reference_start=$(cpu_ticks "$reference_pid")
  xmp_start=$(cpu_ticks "$xmp_pid")
  sleep "$seconds"
  player_end=$(cpu_ticks "$player_pid")
  reference_end=$(cpu_ticks "$reference_pid")
  xmp_end=$(cpu_ticks "$xmp_pid")
  end=$EPOCHREALTIME
  rss=$(rss_kib "$player_pid")
  result=$(awk -v a="$start" -v b="$end" -v p=$((player_end - player_start)) \
    -v r=$((reference_end - reference_start)) -v x=$((xmp_end - xmp_start)) \
    -v hz=1000000000 -v rss="$rss" 'BEGIN {
      elapsed = b - a
      pp = 100 * p / hz / elapsed
      rp = 100 * r / hz / elapsed
      xp = 100 * x / hz / elapsed
      printf "%.2f %.2f %.3f %.1f %.2f %.3f\n", pp, rp, (rp > 0 ? pp / rp : 0), rss / 1024, xp,
        (xp > 0 ? pp / xp : 0) }')
  read -r pp rp ratio mib xp xratio <<<"$result"
  echo "window $window: vorkalin ${pp} % of a core, openmpt123 ${rp} % (ratio ${ratio}), xmp ${xp} %" \
    "(ratio ${xratio}), vorkalin VmRSS ${mib} MiB"
  results+=("$result")
done
# Where the program's time goes: with PERF_DATA set, perf records the program for one more window
# (call graphs) into that file, and the top of its report by function is printed.
if [ -n "${PERF_DATA:-}" ] && command -v perf >/dev/null; then
  perf record -q -F 2000 -g -p "$player_pid" -o "$PERF_DATA" -- sleep "$seconds" >/dev/null 2>&1 || true
  echo "vorkalin's profile (perf, $seconds s, self time by function):"
  perf report -i "$PERF_DATA" --no-children --sort comm,dso,sym --stdio 2>/dev/null |
    grep -E '^ +[0-9]' | head -25 || true
fi
# Where the program's time went in the last window, by thread.
echo "vorkalin's threads in the last window (percent of a core, wake-ups per second):" \
  "$(join <(sort <<<"$threads_start") <(thread_ticks "$player_pid" | sort) |
     awk -v s="$seconds" '{ printf "%s %.2f %% %.0f/s; ", $2, ($6 - $3) / s / 1e7, ($7 - $4) / s }')"
playing "$player_pid" && playing "$reference_pid" && playing "$xmp_pid" ||
  { echo "cpu_pulse.sh: a player stopped during the measurement" >&2; exit 1; }
if grep -qi "dummy" "$work/vorkalin.log"; then
  echo "cpu_pulse.sh: the program fell back to SDL's dummy output:" >&2
  cat "$work/vorkalin.log" >&2
  exit 1
fi
echo "openmpt123 VmRSS $(( $(rss_kib "$reference_pid") / 1024 )) MiB; vorkalin VmHWM $(awk '/^VmHWM:/ { printf "%.1f", $2 / 1024 }' "/proc/$player_pid/status") MiB"

printf '%s\n' "${results[@]}" | awk '
  NR == 1 || $1 < p { p = $1 } NR == 1 || $2 < r { r = $2 } NR == 1 || $3 < q { q = $3 }
  $4 > m { m = $4 } NR == 1 || $5 < x { x = $5 } NR == 1 || $6 < y { y = $6 }
  { sp += $1; sr += $2; sx += $5 }
  END {
    printf "cpu_vorkalin_percent: %.2f\n", p
    printf "cpu_openmpt123_percent: %.2f\n", r
    printf "cpu_xmp_percent: %.2f\n", x
    printf "cpu_ratio_vorkalin_to_openmpt123: %.3f\n", q
    printf "cpu_ratio_vorkalin_to_xmp: %.3f\n", y
    printf "cpu_ratio_sums_vorkalin_to_openmpt123: %.3f\n", (sr > 0 ? sp / sr : 0)
    printf "cpu_ratio_sums_vorkalin_to_xmp: %.3f\n", (sx > 0 ? sp / sx : 0)
    printf "rss_playing_mib: %.1f\n", m
  }'
