#!/usr/bin/env bash
# Builds the Debian package vorkalin_<version>_<arch>.deb into the folder given (default:
# build-package/) from an optimised build with the prefix /usr (stripped in the package), and checks it with lintian where
# lintian is installed (an error fails the script). Install it with
#   apt install ./build-package/vorkalin_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build-package}
scripts/install-deps.sh
cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DBUILD_TESTING=OFF -DVORKALIN_BUILD_BENCH=OFF >/dev/null
cmake --build "$out" -j"$(nproc)"
(cd "$out" && cpack -G DEB >/dev/null)
package=$(ls "$out"/vorkalin_*.deb)
if command -v lintian >/dev/null 2>&1; then
  lintian --fail-on error "$package"
fi
echo "$package"
