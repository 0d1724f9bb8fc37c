#!/usr/bin/env bash
# Measures what the program costs while it waits: stopped with nothing loaded, first with its
# main frame shown, then minimised into the tray. Under Xvfb with openbox and trayer (an XEmbed
# tray), in a fresh home and configuration (the default minimises to the tray). Counts each
# thread's wake-ups (context switches, /proc/PID/task/*/status) and its time on a processor
# (/proc/PID/task/*/schedstat, in nanoseconds) over a window of the given length. Builds nothing.
#
# Usage: bench/idle.sh path/to/vorkalin [seconds]
#   PERF_DATA=file records a profile (perf, call graphs) in the tray before that window.
# Prints the threads' wake-ups per second in each state, then:
#   idle_shown_wakeups_per_second: X      idle_shown_cpu_percent: Y
#   idle_tray_wakeups_per_second: X       idle_tray_cpu_percent: Y
# Needs: xvfb-run, openbox, trayer, xdotool, xprop.
set -euo pipefail
export LC_ALL=C

program=$(realpath "${1:?usage: bench/idle.sh path/to/vorkalin [seconds]}")
seconds=${2:-20}

if [ "${3:-}" != "--in-display" ]; then
  for tool in xvfb-run openbox trayer xdotool xprop; do
    command -v "$tool" >/dev/null || { echo "idle.sh: $tool is not installed" >&2; exit 1; }
  done
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$program" "$seconds" --in-display
fi

export SDL_AUDIODRIVER=dummy
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/home" "$work/config" "$work/start"
mkdir -m 700 "$work/runtime"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"

poll() { # poll TRIES COMMAND...: every 0.1 s until COMMAND succeeds
  local tries=$1
  shift
  for _ in $(seq 1 "$tries"); do "$@" && return 0; sleep 0.1; done
  return 1
}
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
wm_running() { [[ $(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null) == *"window id"* ]]; }
poll 100 wm_running || { echo "idle.sh: openbox did not start" >&2; exit 1; }
trayer --edge bottom --align right --widthtype request --SetDockType true >/dev/null 2>&1 &
pids+=($!)
poll 100 xdotool search --onlyvisible --class '^trayer$' >/dev/null 2>&1 ||
  { echo "idle.sh: trayer did not start" >&2; exit 1; }
(cd "$work/start" && exec "$program") >"$work/log" 2>&1 &
player=$!
pids+=("$player")
main_frame() {
  local id
  for id in $(xdotool search --onlyvisible --name "^vorKalin$" 2>/dev/null); do
    [ "$(xprop -id "$id" _NET_WM_PID 2>/dev/null | awk "{ print \$3 }")" = "$player" ] && { echo "$id"; return; }
  done
}
shown() { [ -n "$(main_frame)" ]; }
poll 200 shown || { echo "idle.sh: the main frame never showed" >&2; exit 1; }
main=$(main_frame)

# "<thread id> <name> <context switches> <nanoseconds on a processor>" for each thread.
threads() {
  local task
  for task in /proc/"$player"/task/*; do
    echo "${task##*/} $(tr ' ' _ <"$task/comm" 2>/dev/null)" \
      "$(awk '/^(non)?voluntary_ctxt_switches:/ { s += $2 } END { print s + 0 }' "$task/status" 2>/dev/null)" \
      "$(awk '{ print $1 }' "$task/schedstat" 2>/dev/null)"
  done | awk 'NF == 4' | sort
}

# Measures one state: prints the per-thread line and sets `wakeups` and `cpu`. A thread that
# came or went within the window counts with what it did inside it.
measure() {
  local before after joined
  sleep 4 # the state settles (splash gone, first paints done)
  before=$(threads)
  sleep "$seconds"
  after=$(threads)
  joined=$(join -a 1 -a 2 -e 0 -o 0,1.2,2.2,1.3,2.3,1.4,2.4 <(echo "$before") <(echo "$after"))
  # A thread that went within the window (it has no "after") counts nothing.
  joined=$(awk '$3 != "0"' <<<"$joined")
  read -r wakeups cpu < <(awk -v s="$seconds" '{ w += $5 - $4; t += $7 - $6 }
      END { printf "%.1f %.3f\n", w / s, 100 * t / 1e9 / s }' <<<"$joined")
  echo "$1: $(awk -v s="$seconds" '{ printf "%s %.1f/s %.2f ms; ", $3, ($5 - $4) / s, ($7 - $6) / 1e6 }' <<<"$joined")"
}

measure "shown, stopped"
echo "idle_shown_wakeups_per_second: $wakeups"
echo "idle_shown_cpu_percent: $cpu"
xdotool windowminimize "$main"
poll 50 eval '! shown' || { echo "idle.sh: the main frame did not go into the tray" >&2; exit 1; }
if [ -n "${PERF_DATA:-}" ]; then
  perf record -q -F 4000 --call-graph dwarf,32768 -p "$player" -o "$PERF_DATA" -- sleep "$seconds" \
    >/dev/null 2>&1 || true
fi
measure "in the tray, stopped"
echo "idle_tray_wakeups_per_second: $wakeups"
echo "idle_tray_cpu_percent: $cpu"
