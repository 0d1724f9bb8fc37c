#!/usr/bin/env bash
# check_layers_test.sh SOURCE_DIR
# The build's check of the directions between the source folders: the sources as they are pass,
# and each include across a forbidden direction, added to a copy of them, fails it.
set -euo pipefail
source_dir=$1
checker="$source_dir/scripts/check-layers.sh"
"$checker" "$source_dir/src" || { echo "FAIL: the sources do not pass"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# file in src/ | the line that crosses a direction
cases=(
  'ui/probe.h|#include "sound/sound_library.h"'
  'ui/probe.cpp|#include "app/tmain_app.h"'
  'engine/probe.h|#include <QString>'
  'engine/probe.cpp|#include "sound/openmpt_sound_library.h"'
  'platform/probe.h|#include "engine/lp_midas_player.h"'
  'sound/probe.h|#include <QObject>'
  'app/probe.cpp|#include "sound/openmpt_sound_library.h"'
)
for row in "${cases[@]}"; do
  file=${row%%|*}
  line=${row#*|}
  rm -rf "$work/src"
  cp -r "$source_dir/src" "$work/src"
  echo "$line" >"$work/src/$file"
  if "$checker" "$work/src" >/dev/null; then
    echo "FAIL: src/$file with '$line' passes the check"
    exit 1
  fi
done
echo "check_layers_test: the sources pass; ${#cases[@]} crossings are refused"
