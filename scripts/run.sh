#!/usr/bin/env bash
# Installs the dependencies, builds the player and the demo module, and starts the player: with
# the module files named on the command line, or with the demo module when none are named.
set -euo pipefail
# The names are made full before the script changes folders, so relative ones still work.
files=()
for name in "$@"; do
  case "$name" in
    /*) files+=("$name") ;;
    *) files+=("$PWD/$name") ;;
  esac
done
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target vorkalin vorkalin-demo-module
if [ "${#files[@]}" -eq 0 ]; then
  files=("$PWD/build/data/vorkalin-demo.xm")
fi
exec build/src/app/vorkalin "${files[@]}"
