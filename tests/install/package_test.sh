#!/usr/bin/env bash
# package_test.sh SOURCE_DIR WORK_DIR
# Builds the Debian package with scripts/package.sh into WORK_DIR, installs it with apt, starts
# the installed /usr/bin/vorkalin on a virtual display with the installed demo module, hears it
# play through SDL's disk driver, ends it with SIGTERM and removes the package again: nothing of
# it may be left in /usr. Needs root (CI runs as root); skipped (77) otherwise, where a tool is
# missing, or where a vorkalin package is installed already (it is never replaced).
set -euo pipefail
source_dir=$1
work=$2

skip() {
  echo "skipped: $*"
  exit 77
}
[ "$(id -u)" -eq 0 ] || skip "installing a package needs root"
for tool in dpkg apt-get cpack xvfb-run xdotool; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
done
if dpkg-query -W -f='${Status}' vorkalin 2>/dev/null | grep -q "ok installed"; then
  skip "a vorkalin package is installed on this machine"
fi

fail() {
  echo "FAIL: $*"
  exit 1
}

rm -rf "$work"
mkdir -p "$work"
"$source_dir/scripts/package.sh" "$work/build" >"$work/package.log" 2>&1 ||
  { tail -40 "$work/package.log"; fail "scripts/package.sh failed"; }
package=$(ls "$work"/build/vorkalin_*.deb)
mapfile -t files < <(dpkg-deb -c "$package" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }')

removed=0
remove_package() {
  [ "$removed" -eq 1 ] && return
  removed=1
  DEBIAN_FRONTEND=noninteractive apt-get purge -y vorkalin >"$work/remove.log" 2>&1 ||
    dpkg --purge vorkalin >>"$work/remove.log" 2>&1 || true
}
trap remove_package EXIT
DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "$package" \
  >"$work/install.log" 2>&1 || { tail -20 "$work/install.log"; fail "apt-get install failed"; }
for file in "${files[@]}"; do
  [ -e "$file" ] || fail "the package did not install $file"
done

# The installed program, in a fresh home, plays the installed demo module.
home="$work/home"
mkdir -p "$home" "$work/runtime"
chmod 700 "$work/runtime"
capture="$work/sound.raw"
cat >"$work/run.sh" <<SCRIPT
#!/bin/sh
cd "$home"
HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=disk \
SDL_DISKAUDIOFILE="$capture" /usr/bin/vorkalin /usr/share/vorkalin/vorkalin-demo.xm &
pid=\$!
for i in \$(seq 200); do
  if xdotool search --onlyvisible --pid \$pid --name '^vorKalin' >/dev/null 2>&1 &&
     [ -s "$capture" ] && [ -n "\$(tr -d '\\000' <"$capture" | head -c 1)" ]; then
    kill -TERM \$pid
    wait \$pid
    exit \$?
  fi
  sleep 0.1
done
kill -KILL \$pid
echo "the installed program showed no window or played nothing within 20 s"
exit 3
SCRIPT
chmod +x "$work/run.sh"
rc=0
timeout -k 5 60 xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$work/run.sh" || rc=$?
[ "$rc" -eq 0 ] || fail "the installed program ended with $rc (expected 0 after SIGTERM)"

remove_package
for file in "${files[@]}"; do
  [ ! -e "$file" ] || fail "$file is left after the package was removed"
done
echo "package_test: $(basename "$package") built, installed, played and removed"
