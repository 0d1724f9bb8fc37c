#!/usr/bin/env bash
# check-layers.sh SRC_DIR
# The directions between the folders of src/, as the build allows them: each row names a folder
# and the includes its files must not have. The windows (ui) reach the sound library only
# through the engine; the engine and everything below it know no Qt; nothing below the shell
# includes the shell. Prints every offending line and exits 1 when there is one.
set -euo pipefail
src=${1:-$(dirname "$0")/../src}

# folder | forbidden includes (an extended regular expression on the #include line) | a file
# left out (main.cpp composes the program: it alone builds the real sound library)
rules=(
  'platform|"(sound|engine|settings|ui|app|vwcl|resources)/|<Q[A-Za-z]*>|<libopenmpt/|<SDL'
  'sound|"(engine|settings|ui|app|vwcl|resources)/|<Q[A-Za-z]*>'
  'engine|"(ui|app|vwcl|resources|settings)/|"sound/openmpt|<Q[A-Za-z]*>|<libopenmpt/|<SDL'
  'settings|"(sound|engine|ui|app|vwcl|resources)/|<Q[A-Za-z]*>|<libopenmpt/|<SDL'
  'resources|"(sound|engine|ui|app|vwcl|platform|settings)/|<libopenmpt/|<SDL'
  'vwcl|"(sound|engine|ui|app|resources|settings)/|<libopenmpt/|<SDL'
  'ui|"(sound|app)/|<libopenmpt/|<SDL'
  'app|"sound/|<libopenmpt/|<SDL|main.cpp'
)

status=0
for rule in "${rules[@]}"; do
  folder=${rule%%|*}
  forbidden=${rule#*|}
  exclude=none
  if [[ $forbidden == *'|main.cpp' ]]; then
    forbidden=${forbidden%|main.cpp}
    exclude=main.cpp
  fi
  [ -d "$src/$folder" ] || continue
  if found=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*($forbidden)" \
    --include='*.h' --include='*.cpp' --exclude="$exclude" "$src/$folder"); then
    echo "check-layers: src/$folder includes what it must not:"
    echo "$found"
    status=1
  fi
done
exit $status
