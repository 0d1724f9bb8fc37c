#!/usr/bin/env bash
# The real program on a virtual X display with the openbox window manager, as a user starts it:
# in a fresh home and configuration folder and a fresh start directory.
#
# program_xvfb_test.sh PROGRAM no-tray   (no tray host on the desktop)
#   first start     the main frame "vorKalin" is shown inside openbox's decorations with the
#                   playlist frame docked 2 pixels below its outer frame, as wide as it;
#                   minimising it leaves it iconic (there is no tray to hide in) and hides the
#                   lower frames; SIGTERM ends the program with exit code 0 and leaves the
#                   349-byte settings file with the defaults.
#   second start    a changed value is read back and saved again; while the main frame's title
#                   bar is dragged (the button still down) the playlist frame follows it.
#   linked settings the settings file is a symbolic link into another folder: a run keeps the
#                   link and the value behind it, and leaves no temporary files.
# program_xvfb_test.sh PROGRAM playlist MODULE   (a new user with module files, sound captured)
#   playlist        started with two copies of MODULE on its command line (relative names), the
#                   program plays the first: the sound written by SDL's disk driver is not
#                   silent. A second start from another folder with an absolute and a relative
#                   name shows its box; confirmed with Return, it hands both names over and ends
#                   with 0, never having opened a sound device. SIGTERM writes the playlist file
#                   (the first line with the title taken over at the load, then the others in
#                   order, all absolute) and the settings (CurrentTitleIndex 0). Started again without names, the program plays that
#                   title again and leaves the playlist file as it was.
# program_xvfb_test.sh PROGRAM pattern MODULE SCREENSHOT   (the pattern window)
#   pattern         with the instruments frame on in the settings and the pattern window on in
#                   "Views.ini" beside them, the program plays MODULE (given on its command line):
#                   the playlist, instruments and pattern frames are docked in that order, each 2
#                   pixels below the one before and as wide as the main frame; a screenshot of
#                   the screen goes to SCREENSHOT (with ImageMagick's import); they follow a drag
#                   of the main frame; "&Windows", "&Pattern" (Alt+W, P) hides the pattern frame,
#                   and after SIGTERM "Views.ini" says so while the settings file still holds 349
#                   bytes with the instruments frame on.
# program_xvfb_test.sh PROGRAM tray      (trayer runs before the program)
#   tray            as the first start, and the program's tray icon is embedded in trayer; a
#                   right click on it shows the tray menu, whose "&Backward" (its mnemonic B)
#                   the settings file holds at the end (Forward 0, Backward 1); minimising hides
#                   the main frame (withdrawn, not iconic) and the lower frames; a double click on
#                   the icon shows them again, the playlist frame docked; minimised again, the
#                   tray menu's first item "&Show App" (Down, Return) does the same. With
#                   xdg-utils installed, a stand-in browser is made the default for text/html in
#                   the fresh home, and the menu bar's "&Help", "&Help Topics" (Alt+H, H) opens
#                   the help page copied into the start directory in it within 10 s.
#
# Exit codes: 0 passed, 1 failed, 77 skipped (a tool is missing).
set -euo pipefail
export LC_ALL=C

# ---------------------------------------------------------------------------------------------
# Inside the virtual display: "$0" --in-display PROGRAM SCENARIO START_DIR
# SCENARIO is start-stop, minimise or tray. Exits 0 when every check passed and the program
# ended with exit code 0 after SIGTERM.
# ---------------------------------------------------------------------------------------------

program_pid=""
openbox_pid=""
trayer_pid=""
main=""    # the main frame's client window
lower=()   # the lower frames shown with it
pattern_frame="" # the pattern frame, once found docked
screenshot=""    # where the pattern scenario saves its screenshot
root=""
browser_marker="" # the tray scenario's browser stand-in writes its arguments here

fail() {
  echo "FAIL: $*"
  xwininfo -root -tree || true
  exit 1
}

stop_helpers() {
  local pid
  for pid in "$program_pid" "$trayer_pid" "$openbox_pid"; do
    if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null || true; fi
  done
}

# True while the process runs (a child that ended but was not yet waited for counts as ended).
running() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) } # the state letter follows the command name in parentheses
  [[ $stat != Z* ]]
}

# Runs "$@" every 0.1 s until it succeeds, at most $1 times; false when it never did. Stops at
# once when the program ended.
poll() {
  local tries=$1 i
  shift
  for ((i = 0; i < tries; i++)); do
    if "$@"; then return 0; fi
    if [ -n "$program_pid" ] && ! running "$program_pid"; then
      fail "the program ended while waiting for: $*"
    fi
    sleep 0.1
  done
  return 1
}

abs_geometry() { # x y width height of a window, in root coordinates
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
                           /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}

frame_extents() { # left right top bottom, as the window manager put them; 0 0 0 0 when unset
  local e
  e=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/^_NET_FRAME_EXTENTS(CARDINAL) = //p' | tr -d ,)
  echo "${e:-0 0 0 0}"
}

outer_rect() { # x y width height of a client window with its decorations
  local x y w h l r t b
  read -r x y w h < <(abs_geometry "$1")
  read -r l r t b < <(frame_extents "$1")
  echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}

window_pid() {
  xprop -id "$1" _NET_WM_PID 2>/dev/null | sed -n 's/^_NET_WM_PID(CARDINAL) = //p'
}

window_name() {
  xdotool getwindowname "$1" 2>/dev/null || true
}

# viewable, iconic (minimised: WM_STATE Iconic or _NET_WM_STATE_HIDDEN), hidden (unmapped and
# withdrawn: neither shown nor minimised), other (anything else not shown) or gone.
window_state() {
  local info wm net
  info=$(xwininfo -id "$1" 2>/dev/null) || { echo gone; return; }
  if [[ $info == *"Map State: IsViewable"* ]]; then echo viewable; return; fi
  wm=$(xprop -id "$1" WM_STATE 2>/dev/null | sed -n 's/^[[:space:]]*window state: //p')
  net=$(xprop -id "$1" _NET_WM_STATE 2>/dev/null || true)
  if [ "$wm" = Iconic ] || [[ $net == *_NET_WM_STATE_HIDDEN* ]]; then
    echo iconic
  elif [[ $info == *"Map State: IsUnMapped"* ]] && { [ -z "$wm" ] || [ "$wm" = Withdrawn ]; }; then
    echo hidden
  else
    echo other
  fi
}

state_is() { [ "$(window_state "$1")" = "$2" ]; }

ended() { ! running "$1"; }

# The program's windows that the window manager manages.
program_clients() {
  local id
  for id in $(xprop -root _NET_CLIENT_LIST | grep -o '0x[0-9a-f]*' || true); do
    if [ "$(window_pid "$id")" = "$program_pid" ]; then echo "$id"; fi
  done
}

# The window manager's frame around a client: its ancestor that is a child of the root.
wm_frame() {
  local id=$1 parent _
  for _ in 1 2 3 4 5 6 7 8; do
    parent=$(xwininfo -id "$id" -children | awk '/Parent window id:/ {print $4}')
    if [ "$parent" = "$root" ]; then
      echo "$id"
      return
    fi
    id=$parent
  done
  echo none
}

wm_running() {
  local check
  check=$(xprop -root _NET_SUPPORTING_WM_CHECK)
  [[ $check == *"window id"* ]]
}

start_openbox() {
  openbox --sm-disable &
  openbox_pid=$!
  poll 100 wm_running || fail "openbox did not start within 10 s"
}

tray_host_shown() {
  [ -n "$(xdotool search --onlyvisible --class '^trayer$' 2>/dev/null || true)" ]
}

start_trayer() {
  trayer --edge bottom --align right --widthtype request --SetPartialStrut false \
    --SetDockType true &
  trayer_pid=$!
  poll 100 tray_host_shown || fail "trayer did not show its panel within 10 s"
}

main_frame_shown() {
  local id
  for id in $(program_clients); do
    if [ "$(window_name "$id")" = vorKalin ] && state_is "$id" viewable; then
      main=$id
      return 0
    fi
  done
  return 1
}

start_program() {
  cd "$1"
  "$program" &
  program_pid=$!
  poll 200 main_frame_shown || fail "no main frame \"vorKalin\" shown within 20 s"
}

decorated() {
  local l r t b
  read -r l r t b < <(frame_extents "$main")
  [ "$t" -gt 0 ] && [ "$(abs_geometry "$(wm_frame "$main")")" = "$(outer_rect "$main")" ]
}

# openbox puts a title bar on the main frame: its frame window encloses the client by the
# extents the window manager announces.
check_decorations() {
  if ! poll 50 decorated; then
    fail "the main frame has no window manager decorations: extents $(frame_extents "$main")," \
      "frame window $(abs_geometry "$(wm_frame "$main")"), client $(abs_geometry "$main")"
  fi
}

playlist_docked() {
  local mx my mw mh x y w h id
  read -r mx my mw mh < <(outer_rect "$main")
  for id in $(program_clients); do
    if [ "$id" = "$main" ] || ! state_is "$id" viewable; then continue; fi
    read -r x y w h < <(outer_rect "$id")
    if [ "$x" = "$mx" ] && [ "$y" = "$((my + mh + 2))" ] && [ "$w" = "$mw" ] &&
      [ "$(window_name "$id")" = Disk ]; then
      return 0
    fi
  done
  return 1
}

# The playlist frame ("Disk") sits 2 pixels below the main frame's outer frame, as wide as it.
check_playlist_docked() {
  if ! poll 100 playlist_docked; then
    fail "no playlist frame docked below the main frame (outer frame $(outer_rect "$main"))"
  fi
  local id
  lower=()
  for id in $(program_clients); do
    if [ "$id" != "$main" ] && state_is "$id" viewable; then lower+=("$id"); fi
  done
}

# A window of the program inside trayer's panel, shown; its id is left in tray_icon.
tray_icon=""
tray_icon_embedded() {
  local panel id
  for panel in $(xdotool search --class '^trayer$' 2>/dev/null || true); do
    for id in $(xwininfo -id "$panel" -tree | grep -o '^ *0x[0-9a-f]*' || true); do
      if [ "$(window_pid "$id")" = "$program_pid" ] && state_is "$id" viewable; then
        tray_icon=$id
        return 0
      fi
    done
  done
  return 1
}

check_tray_icon() {
  poll 100 tray_icon_embedded || fail "the program's tray icon is not embedded in trayer"
}

# Moves the pointer onto the centre of the tray icon.
point_at_tray_icon() {
  local x y w h
  check_tray_icon
  read -r x y w h < <(abs_geometry "$tray_icon")
  xdotool mousemove --sync "$((x + w / 2))" "$((y + h / 2))"
}

# Moves the pointer off the tray icon (to the desktop's top left corner), so that its tooltip
# does not come up.
pointer_away() {
  xdotool mousemove --sync 0 0
}

# The program's popup windows that are shown: its viewable windows on the root that bypass the
# window manager (override-redirect), tooltips not counted. An open menu is one of them.
program_menus() {
  local id info
  for id in $(xwininfo -root -children | grep -o '^ *0x[0-9a-f]*' || true); do
    if [ "$(window_pid "$id")" != "$program_pid" ]; then continue; fi
    info=$(xwininfo -id "$id" 2>/dev/null) || continue
    if [[ $info == *"Map State: IsViewable"* && $info == *"Override Redirect State: yes"* ]] &&
      [[ $(xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null) != *_TOOLTIP* ]]; then
      echo "$id"
    fi
  done
}

menu_shown() { [ -n "$(program_menus)" ]; }
no_menu_shown() { [ -z "$(program_menus)" ]; }

main_left_from() { [ "$(outer_rect "$main" | cut -d' ' -f1-2)" != "$1" ]; }

# A drag of the main frame's title bar: openbox tells the client where it went only at the
# release, yet the playlist frame follows while the button is still down.
drag_main_frame() {
  local x y w h l r t b before
  read -r x y w h < <(outer_rect "$main")
  read -r l r t b < <(frame_extents "$main")
  before="$x $y"
  xdotool mousemove --sync "$((x + w / 2))" "$((y + t / 2))" mousedown 1
  xdotool mousemove_relative --sync 15 10
  xdotool mousemove_relative --sync 45 30
  if ! poll 50 main_left_from "$before"; then
    xdotool mouseup 1
    fail "the main frame did not move with a drag of its title bar"
  fi
  if ! poll 30 playlist_docked; then
    xdotool mouseup 1
    fail "the playlist frame did not follow the drag before the release (main frame" \
      "$(outer_rect "$main"))"
  fi
  xdotool mouseup 1
  check_playlist_docked
}

# The playlist, instruments and pattern frames below the main frame, in that order, each 2 pixels
# below the one before, all as wide as the main frame's outer frame.
three_frames_docked() {
  local mx my mw mh x y w h id name top want found
  read -r mx my mw mh < <(outer_rect "$main")
  top=$((my + mh + 2))
  for want in Disk Instruments Pattern; do
    found=""
    for id in $(program_clients); do
      if [ "$id" = "$main" ] || ! state_is "$id" viewable; then continue; fi
      name=$(window_name "$id")
      if [ "$name" != "$want" ]; then continue; fi
      read -r x y w h < <(outer_rect "$id")
      if [ "$x" != "$mx" ] || [ "$y" != "$top" ] || [ "$w" != "$mw" ]; then return 1; fi
      found=$id
      top=$((y + h + 2))
    done
    [ -n "$found" ] || return 1
    if [ "$want" = Pattern ]; then pattern_frame=$found; fi
  done
}

check_three_frames_docked() {
  if ! poll 100 three_frames_docked; then
    local id
    for id in $(program_clients); do
      echo "window $(window_name "$id"): $(outer_rect "$id") $(window_state "$id")"
    done
    fail "the three lower frames are not docked below the main frame (outer frame" \
      "$(outer_rect "$main"))"
  fi
}

# The screenshot of the whole screen, while the module plays.
take_screenshot() {
  if ! command -v import >/dev/null; then
    echo "NOTE: ImageMagick's import is not installed, so no screenshot is taken"
    return
  fi
  import -window root "$screenshot" || fail "import could not take the screenshot"
  echo "screenshot: $screenshot"
}

# "&Windows", "&Pattern" from the keyboard hides the pattern frame.
hide_pattern_frame() {
  xdotool windowactivate --sync "$main"
  xdotool key --clearmodifiers alt+w
  poll 100 menu_shown || fail "Alt+W showed no \"Windows\" menu within 10 s"
  choose_in_menu p
  poll 100 state_is "$pattern_frame" hidden ||
    fail "after \"&Pattern\" the pattern frame is $(window_state "$pattern_frame"), not hidden"
}

pattern_run() {
  local start_dir=$1
  cd "$start_dir"
  "$program" song.xm &
  program_pid=$!
  poll 200 main_frame_shown || fail "no main frame \"vorKalin\" shown within 20 s"
  check_decorations
  check_three_frames_docked
  sleep 2 # lets the pattern move on
  take_screenshot
  drag_main_frame
  check_three_frames_docked
  hide_pattern_frame
  stop_program
}

# A right click on the tray icon pops up the tray menu.
open_tray_menu() {
  point_at_tray_icon
  xdotool click 3
  poll 100 menu_shown || fail "a right click on the tray icon showed no menu within 10 s"
  pointer_away
}

# The keys $@ in the open menu; afterwards the menu is closed.
choose_in_menu() {
  xdotool key "$@"
  poll 100 no_menu_shown || fail "the menu stayed open after the keys $*"
}

# The tray menu's "&Backward" (its mnemonic is unique in the menu) sets the play order; the
# settings record shows it at the end.
choose_backward_in_tray_menu() {
  open_tray_menu
  choose_in_menu b
}

# With the main frame hidden in the tray, the tray menu's first item, "&Show App", brings it
# back, with the playlist frame docked below it again.
show_app_from_tray_menu() {
  open_tray_menu
  choose_in_menu Down Return
  poll 100 state_is "$main" viewable ||
    fail "after the tray menu's Show App, the main frame is $(window_state "$main"), not viewable"
  check_playlist_docked
}

# With the main frame hidden in the tray, a single left click on the tray icon does nothing (an
# XEmbed tray reports the clicks of a double click one by one; only the double click counts).
single_click_tray_icon() {
  point_at_tray_icon
  xdotool click 1
  pointer_away
  sleep 1
  state_is "$main" hidden ||
    fail "after a single click on the tray icon, the main frame is $(window_state "$main"), not hidden"
}

# With the main frame hidden in the tray, a double click on the tray icon brings it back, with
# the playlist frame docked below it again.
double_click_tray_icon() {
  point_at_tray_icon
  xdotool click --repeat 2 1
  pointer_away
  poll 100 state_is "$main" viewable ||
    fail "after a double click on the tray icon, the main frame is $(window_state "$main"), not viewable"
  check_playlist_docked
}

browser_marker_names_help() {
  local line path
  [ -s "$browser_marker" ] || return 1
  while IFS= read -r line; do
    path=${line#file://}
    path=$(printf '%b' "${path//\%/\\x}")
    if [ "$path" -ef "$start_dir/vorkalin-help.html" ]; then return 0; fi
  done <"$browser_marker"
  return 1
}

# The main frame's "&Help" menu, "&Help Topics": the help page in the start directory opens in
# the desktop's default browser (the stand-in writes its arguments to $browser_marker).
open_help_page() {
  xdotool windowactivate --sync "$main"
  xdotool key --clearmodifiers alt+h
  poll 100 menu_shown || fail "Alt+H showed no \"Help\" menu within 10 s"
  choose_in_menu h
  poll 100 browser_marker_names_help ||
    fail "the browser stand-in was not started with the help page within 10 s" \
      "(its arguments: $(cat "$browser_marker" 2>/dev/null || echo none))"
}

# Minimises the main frame as its title bar button would and waits until it is in $1.
minimise_main_frame() {
  local want=$1 id
  xdotool windowminimize "$main"
  poll 100 state_is "$main" "$want" ||
    fail "after minimising, the main frame is $(window_state "$main"), not $want"
  for id in "${lower[@]}"; do
    poll 100 state_is "$id" hidden ||
      fail "after minimising, the lower frame $(window_name "$id") is $(window_state "$id"), not hidden"
  done
  state_is "$main" "$want" ||
    fail "after minimising, the main frame went on to $(window_state "$main") instead of staying $want"
}

# SIGTERM; the program's exit code becomes this script's.
stop_program() {
  local pid=$program_pid rc=0
  kill -TERM "$pid"
  program_pid="" # from here on its end is what poll waits for, not a failure
  if ! poll 200 ended "$pid"; then
    kill -KILL "$pid"
    fail "the program did not end within 20 s of SIGTERM"
  fi
  wait "$pid" || rc=$?
  if [ "$rc" -ne 0 ]; then
    echo "FAIL: the program ended with exit code $rc after SIGTERM (expected 0)"
    exit 1
  fi
}

# True once the file $1 holds a byte that is not 0 (sound in signed 16-bit samples).
sound_in() {
  [ -s "$1" ] && [ -n "$(tr -d '\000' <"$1" | head -c 1)" ]
}

# Starts the program in $1 with the further arguments, its sound captured into $capture.
start_program_capturing() {
  local folder=$1
  shift
  cd "$folder"
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$capture" "$program" "$@" &
  program_pid=$!
  poll 200 main_frame_shown || fail "no main frame \"vorKalin\" shown within 20 s"
}

# The running instance clears the section's first byte once it has taken the names.
handed_over_names_taken() {
  [ "$(od -A n -t x1 -N 1 "$XDG_RUNTIME_DIR/vorkalni12" | tr -d ' ')" = 00 ]
}

sender_box_shown() {
  box=$(xdotool search --all --onlyvisible --pid "$sender_pid" --name '^vorKalin$' 2>/dev/null |
    head -n 1 || true)
  [ -n "$box" ]
}

# A second start from folder $1 with the further names: its box is confirmed with Return. It
# must never open a sound device: SDL's disk driver would create its file.
hand_over_from() {
  local folder=$1 rc=0 i sender_sound="$XDG_RUNTIME_DIR/second-start-sound.raw"
  shift
  (cd "$folder" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$sender_sound" exec "$program" "$@") &
  sender_pid=$!
  poll 200 sender_box_shown || fail "the second start showed no box within 20 s"
  xdotool windowactivate --sync "$box" key --clearmodifiers Return
  for i in $(seq 1 200); do
    running "$sender_pid" || break
    sleep 0.1
  done
  if running "$sender_pid"; then fail "the second start did not end after its box"; fi
  wait "$sender_pid" || rc=$?
  if [ "$rc" -ne 0 ]; then fail "the second start ended with $rc, not 0"; fi
  if [ -e "$sender_sound" ]; then fail "the second start opened a sound device"; fi
}

# playlist-first START_DIR OTHER_DIR: first run with names, a hand-over, SIGTERM.
# playlist-again START_DIR: a run without names, SIGTERM.
playlist_run() {
  local which=$1 start_dir=$2 other_dir=${3:-}
  capture="$start_dir/../$which.raw"
  if [ "$which" = playlist-first ]; then
    start_program_capturing "$start_dir" first.xm second.xm
  else
    start_program_capturing "$start_dir"
  fi
  poll 200 sound_in "$capture" || fail "the captured sound ($capture) is silent after 20 s"
  if [ "$which" = playlist-first ]; then
    hand_over_from "$other_dir" "$other_dir/third.xm" fourth.xm
    poll 100 handed_over_names_taken || fail "the running instance did not take the names in 10 s"
  fi
  stop_program
}

in_display() {
  local scenario=$1 start_dir=$2
  trap stop_helpers EXIT
  root=$(xwininfo -root | awk '/Window id:/ {print $4; exit}')
  browser_marker=${VORKALIN_TEST_BROWSER_MARKER:-}
  start_openbox
  case $scenario in
    playlist-first | playlist-again)
      playlist_run "$scenario" "$start_dir" "${3:-}"
      return
      ;;
    pattern)
      screenshot=$3
      pattern_run "$start_dir"
      return
      ;;
  esac
  if [ "$scenario" = tray ]; then start_trayer; fi
  start_program "$start_dir"
  check_decorations
  check_playlist_docked
  case $scenario in
    start-stop) drag_main_frame ;;
    minimise) minimise_main_frame iconic ;;
    tray)
      check_tray_icon
      choose_backward_in_tray_menu
      minimise_main_frame hidden
      check_tray_icon
      single_click_tray_icon
      double_click_tray_icon
      minimise_main_frame hidden
      show_app_from_tray_menu
      if [ -n "$browser_marker" ]; then open_help_page; fi
      ;;
  esac
  stop_program
}

if [ "${2:-}" = "--in-display" ]; then
  program=$1
  in_display "$3" "$4" "${5:-}"
  exit 0
fi

# ---------------------------------------------------------------------------------------------
# Outside: one fresh home and start directory per scenario, one virtual display per run.
# ---------------------------------------------------------------------------------------------

program=$(realpath "${1:?usage: program_xvfb_test.sh path/to/vorkalin no-tray|tray}")
mode=${2:?usage: program_xvfb_test.sh path/to/vorkalin no-tray|tray|playlist MODULE}
module=${3:-}
source_dir=$(cd "$(dirname "$0")/../.." && pwd -P)
if [ "$mode" = playlist ] || [ "$mode" = pattern ]; then
  module=$(realpath "${module:?the $mode test needs a module}")
fi
screenshot=${4:-}
if [ "$mode" = pattern ]; then
  screenshot=$(realpath -m "${screenshot:?the pattern test needs a screenshot path}")
fi

for tool in xvfb-run openbox xwininfo xprop xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done
if [ "$mode" = tray ] && ! command -v trayer >/dev/null; then
  echo "SKIP: trayer is not installed, so the tray scenario cannot run"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset WAYLAND_DISPLAY QT_QPA_PLATFORM SESSION_MANAGER
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
# No session bus: Qt then uses the X11 tray protocol that trayer speaks, never a D-Bus tray.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"
passed=0

# A fresh home, configuration folder and start directory for the scenario $1.
new_home() {
  local base="$work/$1"
  mkdir -p "$base/home" "$base/start dir" "$base/runtime"
  chmod 700 "$base/runtime"
  export HOME="$base/home"
  export XDG_CONFIG_HOME="$base/home/.config"
  export XDG_RUNTIME_DIR="$base/runtime"
  settings_dir="$XDG_CONFIG_HOME/Orvendahl/VorKalin/V1.0BETA"
  settings="$settings_dir/BinaryConfig"
  start_dir=$(cd "$base/start dir" && pwd -P)
}

# Runs the program once in a virtual display with openbox: scenario $1 (see in_display), with
# a further folder $2 for the playlist scenario.
run_in_display() {
  local rc=0
  # -noreset: without it the server resets whenever its last client leaves, and a tool that
  # connects in that moment fails to open the display.
  timeout -k 5 90 xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
    "$0" "$program" --in-display "$1" "$start_dir" "${2:-}" || rc=$?
  if [ "$rc" -ne 0 ]; then
    echo "FAIL: the run in the virtual display ($1) ended with $rc"
    exit 1
  fi
}

# expect MESSAGE COMMAND...: fails with MESSAGE unless COMMAND succeeds.
expect() {
  local message=$1
  shift
  if ! "$@"; then
    echo "FAIL: $message"
    exit 1
  fi
}

# Little-endian 32-bit integers as bytes.
le32() {
  local v=$1
  printf "$(printf '\\%03o\\%03o\\%03o\\%03o' $((v & 255)) $((v >> 8 & 255)) \
    $((v >> 16 & 255)) $((v >> 24 & 255)))"
}

# The record with every default, started in $start_dir, with Volume (0x1C) set to $1 and the
# play order $2: forward (the default), backward or shuffle.
expected_record() {
  local volume=${1:-64} order=${2:-forward} playlist="$start_dir/vorKalin.VPL"
  local shuffle=0 forward=0 backward=0
  case $order in
    forward) forward=1 ;;
    backward) backward=1 ;;
    shuffle) shuffle=1 ;;
  esac
  # WarnOnBadFile .. Repeat (0x00 to 0x38); Shuffle at 0x24
  for v in 0 0 0 0 1 0 0 "$volume" 0 "$shuffle" 1 0 1 0 1; do le32 "$v"; done
  printf '%s' "$playlist"
  head -c $((260 - ${#playlist})) /dev/zero
  le32 2147483647 # CurrentTitleIndex: no title (the playlist is empty)
  le32 "$forward"; le32 "$backward" # Forward (0x144), Backward (0x148)
  printf '\001'   # ShowSplash
  for _ in 1 2 3 4; do le32 100; done
}

stored_volume() {
  od -A n -t d4 -j 28 -N 4 "$1" | tr -d ' '
}

# The settings file holds the defaults with Volume $1 (64 when not given) and the play order $2
# (forward when not given).
check_record() {
  local volume=${1:-64} order=${2:-forward} size
  expect "no settings file at $settings" [ -f "$settings" ]
  size=$(stat -L -c %s "$settings")
  expect "the settings file holds $size bytes, not 349" [ "$size" -eq 349 ]
  if ! cmp <(expected_record "$volume" "$order") "$settings"; then
    echo "FAIL: the settings file does not hold the defaults with Volume $volume, order $order"
    od -A x -t x1z "$settings"
    exit 1
  fi
}

# The names in folder $1, on one line.
folder_names() {
  find "$1" -mindepth 1 -maxdepth 1 -printf '%f ' | sed 's/ $//'
}

scenario_first_start() {
  new_home first
  run_in_display minimise
  check_record
}

scenario_second_start() {
  # Reuses the first start's home: Volume set to 10 there is read and saved back.
  printf '\012\000\000\000' | dd of="$settings" bs=1 seek=28 conv=notrunc status=none
  run_in_display start-stop
  local volume
  volume=$(stored_volume "$settings")
  expect "the second run saved Volume $volume, not the 10 it was started with" [ "$volume" = 10 ]
  check_record 10
}

# The settings file is a relative symbolic link into $HOME/dotfiles, as dotfile managers make.
# A run that changes nothing keeps the link, saves through it and leaves no temporary files.
scenario_linked_settings() {
  new_home linked
  local target="$HOME/dotfiles/BinaryConfig"
  mkdir -p "$HOME/dotfiles" "$settings_dir"
  expected_record 40 >"$target"
  ln -s ../../../../dotfiles/BinaryConfig "$settings"
  expect "the test's link does not lead to $target" \
    [ "$(realpath "$settings")" = "$(realpath "$target")" ]
  run_in_display start-stop
  expect "the settings link was replaced by a plain file" [ -L "$settings" ]
  expect "the settings link now leads to $(readlink "$settings")" \
    [ "$(realpath "$settings")" = "$(realpath "$target")" ]
  check_record 40
  expect "the settings folder holds more than the link: $(folder_names "$settings_dir")" \
    [ "$(folder_names "$settings_dir")" = BinaryConfig ]
  expect "the link's target folder holds more than the file: $(folder_names "$HOME/dotfiles")" \
    [ "$(folder_names "$HOME/dotfiles")" = BinaryConfig ]
}

# The stored CurrentTitleIndex (offset 0x140).
stored_title_index() {
  od -A n -t d4 -j 320 -N 4 "$1" | tr -d ' '
}

scenario_playlist() {
  new_home playlist
  local other="$work/playlist/other dir" list expected
  mkdir -p "$other"
  other=$(cd "$other" && pwd -P)
  for name in first second; do cp "$module" "$start_dir/$name.xm"; done
  for name in third fourth; do cp "$module" "$other/$name.xm"; done
  run_in_display playlist-first "$other"
  list="$start_dir/vorKalin.VPL"
  expect "no playlist file $list after the first run" [ -f "$list" ]
  expected=$(printf "'%s','%s'\r\r\n" "$start_dir/first.xm" "vorKalin demo" \
    "$start_dir/second.xm" "No track info available" "$other/third.xm" "No track info available" \
    "$other/fourth.xm" "No track info available" | od -A n -t x1)
  if [ "$(od -A n -t x1 <"$list")" != "$expected" ]; then
    echo "FAIL: the playlist file does not hold the four lines expected:"
    od -A x -t x1z "$list"
    exit 1
  fi
  expect "the settings store CurrentTitleIndex $(stored_title_index "$settings"), not 0" \
    [ "$(stored_title_index "$settings")" = 0 ]
  cp "$list" "$work/playlist/list-after-first-run"
  run_in_display playlist-again
  expect "the second run changed the playlist file" cmp -s "$list" "$work/playlist/list-after-first-run"
  expect "the second run stored CurrentTitleIndex $(stored_title_index "$settings"), not 0" \
    [ "$(stored_title_index "$settings")" = 0 ]
}

# A stand-in browser made the desktop's default for HTML pages in the fresh home: a desktop
# file whose program writes its arguments to $VORKALIN_TEST_BROWSER_MARKER. Without xdg-utils
# (xdg-mime, xdg-open) the help page is not tried.
install_browser_stand_in() {
  local applications="$XDG_DATA_HOME/applications" browser="$work/tray/vk-test-browser"
  unset VORKALIN_TEST_BROWSER_MARKER
  if ! command -v xdg-mime >/dev/null || ! command -v xdg-open >/dev/null; then
    echo "NOTE: xdg-utils is not installed, so the help page is not tried"
    return
  fi
  mkdir -p "$applications"
  export VORKALIN_TEST_BROWSER_MARKER="$work/tray/browser-arguments"
  printf '#!/bin/sh\nprintf "%%s\\n" "$@" >>"%s"\n' "$VORKALIN_TEST_BROWSER_MARKER" >"$browser"
  chmod +x "$browser"
  printf '%s\n' '[Desktop Entry]' 'Type=Application' 'Name=vorKalin test browser' \
    "Exec=$browser %u" 'MimeType=text/html;' 'NoDisplay=true' >"$applications/vk-test-browser.desktop"
  xdg-mime default vk-test-browser.desktop text/html
  expect "xdg-mime does not name the browser stand-in as the default for text/html" \
    [ "$(xdg-mime query default text/html)" = vk-test-browser.desktop ]
  cp "$source_dir/data/vorkalin-help.html" "$start_dir/"
}

scenario_tray() {
  new_home tray
  export XDG_DATA_HOME="$HOME/.local/share"
  # xdg-open on a bare X session: no desktop environment, no browser variable.
  unset DE XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID \
    MATE_DESKTOP_SESSION_ID BROWSER DEFAULT_BROWSER
  install_browser_stand_in
  run_in_display tray
  check_record 64 backward
}

# The pattern window over a module playing, with the instruments frame on as well.
scenario_pattern() {
  new_home pattern
  local views="$settings_dir/Views.ini"
  mkdir -p "$settings_dir"
  chmod 700 "$XDG_CONFIG_HOME/Orvendahl" "$XDG_CONFIG_HOME/Orvendahl/VorKalin" "$settings_dir"
  expected_record >"$settings"
  printf '\001' | dd of="$settings" bs=1 seek=44 conv=notrunc status=none # InstrVisible
  # CurrentTitleIndex 0: the first file of the command line plays.
  printf '\000\000\000\000' | dd of="$settings" bs=1 seek=320 conv=notrunc status=none
  printf '[PatternView]\nVisible=true\n' >"$views"
  cp "$module" "$start_dir/song.xm"
  run_in_display pattern "$screenshot"
  local size instr
  size=$(stat -L -c %s "$settings")
  expect "the settings file holds $size bytes, not 349" [ "$size" -eq 349 ]
  instr=$(od -A n -t d4 -j 44 -N 4 "$settings" | tr -d ' ')
  expect "the settings file holds InstrVisible $instr, not 1" [ "$instr" = 1 ]
  expect "Views.ini does not say the pattern frame was hidden: $(cat "$views")" \
    grep -qx 'Visible=false' "$views"
}

case $mode in
  no-tray)
    # Every failed check ends the script, so reaching the next line means the scenario passed.
    scenario_first_start
    passed=$((passed + 1))
    scenario_second_start
    passed=$((passed + 1))
    scenario_linked_settings
    passed=$((passed + 1))
    ;;
  tray)
    scenario_tray
    passed=$((passed + 1))
    ;;
  pattern)
    scenario_pattern
    passed=$((passed + 1))
    ;;
  playlist)
    scenario_playlist
    passed=$((passed + 1))
    ;;
  *)
    echo "usage: program_xvfb_test.sh path/to/vorkalin no-tray|tray|playlist MODULE|pattern MODULE SCREENSHOT"
    exit 2
    ;;
esac
echo "program_xvfb_test ($mode): $passed passed, 0 failed"
