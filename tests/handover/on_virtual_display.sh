#!/bin/sh
# on_virtual_display.sh PROGRAM [ARGUMENTS...]
# Runs a test program on a virtual X display of its own (xvfb-run picks a free one) and, where
# the system allows it, in a process-id namespace of its own, so that everything the test leaves
# running ends with it. (The programs under test need no namespace to ignore a vorkalin that the
# user or another test runs: each test gives them a runtime folder, and so an instance lock, of
# their own.)
# Exit code: the program's, or 77 (skipped) when a tool the test needs is missing.
set -eu
for tool in xvfb-run xauth openbox xdotool xprop dbus-daemon; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done
if [ ! -e /usr/share/dbus-1/services/org.a11y.Bus.service ]; then
  echo "skipped: the accessibility bus (at-spi2-core) is not installed"
  exit 77
fi
if unshare --pid --fork --mount-proc --kill-child true 2>/dev/null; then
  set -- unshare --pid --fork --mount-proc --kill-child "$@"
fi
# -noreset: the server would reset each time its last client leaves, and refuse the clients
# that come during the reset.
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp -noreset" "$@"
