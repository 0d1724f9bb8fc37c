#!/usr/bin/env bash
# Installs the dependencies, builds the player and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target vorkalin
exec build/src/app/vorkalin "$@"
