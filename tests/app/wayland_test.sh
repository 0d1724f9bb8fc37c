#!/usr/bin/env bash
# wayland_test.sh PROGRAM WORK_DIR
# The real program on a Wayland compositor without an X server (weston's headless backend):
# it runs on Qt's wayland platform, and the playlist frame is laid out inside the main frame's
# window below the main dialog instead of opening as a window of its own that Wayland would put
# anywhere. Weston's scene graph must show exactly one top-level window of the program, tall
# enough to hold the main dialog and the playlist frame; a screenshot is left in WORK_DIR.
# Skipped (77) where weston or Qt's wayland platform is missing.
set -euo pipefail
program=$1
work=$2

skip() {
  echo "skipped: $*"
  exit 77
}
for tool in weston weston-debug weston-screenshooter; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed (Debian's weston)"
done
plugins=$(find /usr/lib -path '*qt6/plugins/platforms/libqwayland-generic.so' 2>/dev/null | head -1)
[ -n "$plugins" ] || skip "Qt's wayland platform is not installed (qt6-wayland)"

fail() {
  echo "FAIL: $*"
  [ -f "$work/weston.log" ] && tail -20 "$work/weston.log"
  exit 1
}

rm -rf "$work"
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime
unset DISPLAY QT_QPA_PLATFORM
export WAYLAND_DISPLAY=vorkalin-test
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT

# --debug: the scene graph and the screenshot protocol; pixman: a renderer whose pixels can be read.
weston --backend=headless-backend.so --use-pixman --socket="$WAYLAND_DISPLAY" --width=1024 \
  --height=768 --idle-time=0 --debug >"$work/weston.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] && break; sleep 0.1; done
[ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] || fail "weston did not start"

# In a sanitizer build the leak check ignores the Wayland client library's own leftovers.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(dirname "$0")/wayland.lsan.supp"
(cd "$work/home" && HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" SDL_AUDIODRIVER=dummy \
  exec "$program") >"$work/program.log" 2>&1 &
program_pid=$!
pids+=("$program_pid")

# The program's top-level views, one line each: "<width> <height>" of their opaque client area.
program_windows() {
  timeout 5 weston-debug scene-graph 2>/dev/null | awk -v pid="$program_pid" '
    /role xdg_toplevel, PID / { mine = index($0, "PID " pid ",") > 0; next }
    mine && /\[opaque: / {
      gsub(/[(),\]]/, " "); split($0, f, " ")
      # f: [opaque: x1 y1 -> x2 y2
      print f[5] - f[2], f[6] - f[3]; mine = 0 }'
}
windows=""
for _ in $(seq 200); do
  windows=$(program_windows || true)
  [ -n "$windows" ] && break
  sleep 0.1
done
[ -n "$windows" ] || fail "no window of the program appeared (see $work/program.log)"
sleep 1 # the lower frames would have shown by now, were they windows of their own
windows=$(program_windows)
echo "the program's windows (client width, height): $windows"
[ "$(echo "$windows" | wc -l)" -eq 1 ] ||
  fail "the program shows $(echo "$windows" | wc -l) top-level windows; the lower frames must be inside the main frame"
read -r width height <<<"$windows"
# The main dialog is 187 pixels high and the menu bar about 20; the playlist frame adds more
# than 100 below a gap of 2.
[ "$height" -ge 300 ] || fail "the main frame's window is $width x $height: no playlist frame inside"

(cd "$work" && timeout 10 weston-screenshooter) || fail "weston-screenshooter failed"
echo "wayland_test: screenshot $(ls "$work"/wayland-screenshot-*.png)"

kill -TERM "$program_pid"
rc=0
wait "$program_pid" || rc=$?
[ "$rc" -eq 0 ] || { cat "$work/program.log"; fail "the program ended with $rc after SIGTERM (expected 0)"; }
echo "wayland_test: one window of $width x $height holds the main dialog and the playlist frame"
