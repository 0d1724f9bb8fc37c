#!/usr/bin/env bash
# The desktop's remote control as a user drives it: the real program on a session bus of its own,
# controlled with playerctl (and dbus-send for what playerctl lacks), as media keys and sound
# panels do.
#
# mpris_playerctl_test.sh PROGRAM MODULE
#   Started with two copies of MODULE, the program takes org.mpris.MediaPlayer2.vorkalin and
#   plays the first: status, metadata (title, file URL, length, track id), play-pause both ways,
#   next and previous, a seek to the arrangement entry that holds the time, loop status and
#   shuffle set from outside and read back, volume. Every change is announced with
#   PropertiesChanged and the seek with Seeked. A second start that hands over never takes the
#   name. A file opened by URL joins the playlist and plays. Quit ends the program with exit
#   code 0, and the settings file holds the loop status, shuffle and volume set from outside;
#   the playlist file holds the three titles. Without a session
#   bus the program runs and ends as before.
#
# Exit codes: 0 passed, 1 failed, 77 skipped (a tool is missing).
set -euo pipefail
export LC_ALL=C

program=$1
module=$2

for tool in dbus-run-session dbus-send dbus-monitor playerctl; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done

if [ "${3:-}" != --in-bus ]; then
  exec dbus-run-session -- "$0" "$program" "$module" --in-bus
fi

work=$(mktemp -d)
program_pid=""
second_pid=""
monitor_pid=""
cleanup() {
  local pid
  for pid in "$program_pid" "$second_pid" "$monitor_pid"; do
    if [ -n "$pid" ]; then { kill -KILL "$pid" && wait "$pid"; } 2>/dev/null || true; fi
  done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  exit 1
}
expect() {
  local what=$1
  shift
  "$@" || fail "$what"
}

export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/runtime
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$work/start"
chmod 700 "$XDG_RUNTIME_DIR"
cp "$module" "$work/start/first tune.xm"
cp "$module" "$work/start/second.xm"
settings="$XDG_CONFIG_HOME/Orvendahl/VorKalin/V1.0BETA/BinaryConfig"

running() { kill -0 "$1" 2>/dev/null; }
# Runs "$@" every 0.1 s until it succeeds, at most $1 times.
poll() {
  local tries=$1 i
  shift
  for ((i = 0; i < tries; i++)); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}
ctl() { playerctl --player=vorkalin "$@" 2>/dev/null; }
is() { [ "$(ctl "${@:2}")" = "$1" ]; }
name_owner_pid() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.GetConnectionUnixProcessID string:org.mpris.MediaPlayer2.vorkalin \
    2>/dev/null | awk '/uint32/ { print $2 }'
}
int_at() { od -A n -t d4 -j "$2" -N 4 "$1" | tr -d ' '; }
url_of() { printf 'file://%s' "$1" | sed 's/ /%20/g'; }

dbus-monitor --session "type='signal',path='/org/mpris/MediaPlayer2'" >"$work/signals" 2>&1 &
monitor_pid=$!

cd "$work/start"
"$program" "first tune.xm" second.xm >"$work/stdout" 2>"$work/stderr" &
program_pid=$!
expect "the program never took the bus name" poll 150 is vorkalin -l
expect "the bus name belongs to pid $(name_owner_pid), not $program_pid" \
  [ "$(name_owner_pid)" = "$program_pid" ]

# What a sound panel shows.
expect "status is $(ctl status), not Playing" poll 50 is Playing status
expect "title is '$(ctl metadata xesam:title)'" is "vorKalin demo" metadata xesam:title
expect "url is $(ctl metadata xesam:url)" is "$(url_of "$work/start/first tune.xm")" metadata xesam:url
length=$(ctl metadata mpris:length)
expect "length is '$length'" [ "${length:-0}" -gt 10000000 ]
track_id() { ctl metadata mpris:trackid | tr -d "'"; }
track=$(track_id)
case $track in
  /org/vorkalin/vorkalin/track/*) ;;
  *) fail "track id is '$track'" ;;
esac
expect "identity" [ "$(dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.vorkalin \
  /org/mpris/MediaPlayer2 org.freedesktop.DBus.Properties.Get \
  string:org.mpris.MediaPlayer2 string:Identity | awk -F'"' '/string/ { print $2 }')" = vorKalin ]

# The play/pause media key stops and plays again.
ctl play-pause
expect "after play-pause the status is $(ctl status)" is Stopped status
ctl play-pause
expect "after a second play-pause the status is $(ctl status)" is Playing status

# Next and previous title.
ctl next
expect "after next the url is $(ctl metadata xesam:url)" \
  is "$(url_of "$work/start/second.xm")" metadata xesam:url
expect "the second title has the same track id as the first" [ "$(track_id)" != "$track" ]
ctl previous
expect "after previous the url is $(ctl metadata xesam:url)" \
  is "$(url_of "$work/start/first tune.xm")" metadata xesam:url
expect "after previous the track id is $(track_id)" [ "$(track_id)" = "$track" ]

# A file opened from outside joins the playlist and plays.
cp "$module" "$work/start/third one.xm"
ctl open "$(url_of "$work/start/third one.xm")"
expect "after open the url is $(ctl metadata xesam:url)" \
  poll 20 is "$(url_of "$work/start/third one.xm")" metadata xesam:url
ctl previous
ctl previous

# A seek lands on the start of the arrangement entry that holds the time.
expect "status is $(ctl status) before the seek" poll 50 is Playing status
ctl position 30
position=$(ctl position)
expect "after a seek to 30 s the position is $position" \
  awk -v p="$position" 'BEGIN { exit !(p > 20 && p <= 30.5) }'

# Loop status and shuffle set from outside, read back.
for loop in None Track Playlist None Track; do
  ctl loop "$loop"
  expect "loop $loop reads back as $(ctl loop)" is "$loop" loop
done
ctl shuffle On
expect "shuffle reads back as $(ctl shuffle)" is On shuffle
ctl volume 0.25
expect "volume reads back as $(ctl volume)" is 0.250000 volume

# Every change was announced.
sleep 0.3
for change in PlaybackStatus '"Stopped"' '"Playing"' Metadata xesam:url LoopStatus '"Track"' \
  '"None"' Shuffle Volume Seeked; do
  expect "no $change was announced" grep -q -- "$change" "$work/signals"
done

# A second start hands over and never takes the name.
"$program" second.xm >/dev/null 2>&1 &
second_pid=$!
sleep 2
expect "the second start took the bus name" [ "$(name_owner_pid)" = "$program_pid" ]
kill -KILL "$second_pid"
wait "$second_pid" 2>/dev/null || true
second_pid=""

# Quit is the orderly exit.
dbus-send --session --print-reply --dest=org.mpris.MediaPlayer2.vorkalin /org/mpris/MediaPlayer2 \
  org.mpris.MediaPlayer2.Quit >/dev/null
expect "the program did not end after Quit" poll 100 eval '! running $program_pid'
code=0
wait "$program_pid" || code=$?
program_pid=""
expect "the program ended with $code after Quit" [ "$code" = 0 ]
expect "no settings file" [ -f "$settings" ]
expect "RepeatOne $(int_at "$settings" 32) stored, not 1" [ "$(int_at "$settings" 32)" = 1 ]
# "None" cleared Repeat; "Track" sets Repeat 1 and leaves Repeat as it is.
expect "Repeat $(int_at "$settings" 56) stored, not 0" [ "$(int_at "$settings" 56)" = 0 ]
expect "Shuffle $(int_at "$settings" 36) stored, not 1" [ "$(int_at "$settings" 36)" = 1 ]
expect "Forward $(int_at "$settings" 324) stored, not 0" [ "$(int_at "$settings" 324)" = 0 ]
expect "Volume $(int_at "$settings" 28) stored, not 16" [ "$(int_at "$settings" 28)" = 16 ]
expect "the playlist file does not hold the three titles" \
  [ "$(grep -c "$work/start/" vorKalin.VPL)" = 3 ]

# Without a session bus the program runs as before.
DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" "$program" >"$work/stdout" 2>"$work/stderr" &
program_pid=$!
sleep 2
expect "without a bus the program ended early: $(cat "$work/stderr")" running "$program_pid"
kill -TERM "$program_pid"
code=0
wait "$program_pid" || code=$?
program_pid=""
expect "without a bus the program ended with $code" [ "$code" = 0 ]
echo "PASS"
