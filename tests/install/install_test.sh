#!/usr/bin/env bash
# install_test.sh CMAKE BUILD_DIR PROGRAM... DEMO_MODULE
# Installs the build BUILD_DIR with CMAKE into a fresh prefix and checks what lands there: the
# programs, the desktop entry, the AppStream metainfo, the theme's icons and the data folder.
# The desktop entry and the metainfo are validated with desktop-file-validate and
# `appstreamcli validate --no-net` where those tools exist. The built files named after BUILD_DIR
# must exist: the installation copies them and does not build.
set -euo pipefail

cmake_command=$1
build_dir=$2
shift 2

fail=0
problem() {
  echo "install_test: $*" >&2
  fail=1
}

for built in "$@"; do
  [ -f "$built" ] || problem "not built: $built"
done
if [ "$fail" -ne 0 ]; then exit 1; fi

prefix=$(mktemp -d "${TMPDIR:-/tmp}/vorkalin-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT

if ! "$cmake_command" --install "$build_dir" --prefix "$prefix" >"$prefix.log" 2>&1; then
  cat "$prefix.log" >&2
  rm -f "$prefix.log"
  echo "install_test: cmake --install failed" >&2
  exit 1
fi
rm -f "$prefix.log"

executables=(bin/vorkalin bin/vorkalin-modinfo bin/vorkalin-render)
files=(
  share/applications/vorkalin.desktop
  share/metainfo/org.vorkalin.vorkalin.metainfo.xml
  share/icons/hicolor/16x16/apps/vorkalin.png
  share/icons/hicolor/32x32/apps/vorkalin.png
  share/icons/hicolor/48x48/apps/vorkalin.png
  share/icons/hicolor/scalable/apps/vorkalin.svg
  share/vorkalin/vorkalin-help.html
  share/vorkalin/vorkalin-demo.xm
  share/vorkalin/vorkalin.bmp
)
for file in "${executables[@]}"; do
  [ -f "$prefix/$file" ] && [ -x "$prefix/$file" ] || problem "missing or not executable: $file"
done
for file in "${files[@]}"; do
  [ -s "$prefix/$file" ] || problem "missing or empty: $file"
done

# The data folder holds only the program's own data: the entry, the metainfo and the icons are
# installed where the desktop looks for them, not there.
for unwanted in share/vorkalin/icons share/vorkalin/vorkalin.desktop \
  share/vorkalin/org.vorkalin.vorkalin.metainfo.xml; do
  [ ! -e "$prefix/$unwanted" ] || problem "installed where it does not belong: $unwanted"
done

# The PNG icons have the size of their folder.
if command -v file >/dev/null; then
  for size in 16 32 48; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/vorkalin.png"
    [ -s "$icon" ] || continue
    file -b "$icon" | grep -q "PNG image data, $size x $size" ||
      problem "not a ${size}x${size} PNG: $(file -b "$icon")"
  done
fi
grep -q "<svg" "$prefix/share/icons/hicolor/scalable/apps/vorkalin.svg" ||
  problem "the scalable icon is not an SVG image"

desktop="$prefix/share/applications/vorkalin.desktop"
metainfo="$prefix/share/metainfo/org.vorkalin.vorkalin.metainfo.xml"
if command -v desktop-file-validate >/dev/null; then
  # desktop-file-validate exits 0 on warnings: anything it prints is a failure.
  report=$(desktop-file-validate "$desktop" 2>&1) || problem "desktop-file-validate failed"
  if [ -n "$report" ]; then problem "desktop-file-validate: $report"; fi
else
  echo "install_test: desktop-file-validate not found, desktop entry not validated"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$metainfo" || problem "appstreamcli validate failed"
else
  echo "install_test: appstreamcli not found, metainfo not validated"
fi

if [ "$fail" -ne 0 ]; then exit 1; fi
echo "install_test: ${#executables[@]} programs and ${#files[@]} files installed and checked"
