#!/usr/bin/env bash
# Installs the dependencies, checks the formatting, builds everything and runs every test: once
# in a plain build, once under AddressSanitizer + UndefinedBehaviorSanitizer, and the sound
# library's stress test under ThreadSanitizer. Exits non-zero when a check or a test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/check-format.sh
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"

# Every test again under AddressSanitizer + UndefinedBehaviorSanitizer, leak checking included:
# the build stops at the first report (-fno-sanitize-recover=all), so any report fails its test.
# Nothing is left out but one case that cuts the address space (RLIMIT_AS), which ASan's up-front
# reservation cannot survive; it skips itself here. The tests that limit the file size
# (RLIMIT_FSIZE) work under ASan, and the stress test runs here too (its ThreadSanitizer run
# follows below).
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORKALIN_ASAN=ON \
  -DVORKALIN_BUILD_BENCH=OFF
cmake --build build-asan -j"$(nproc)"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j"$(nproc)"

# The sound library's stress test again under ThreadSanitizer: any data race fails the run.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORKALIN_TSAN=ON \
  -DVORKALIN_BUILD_UI=OFF -DVORKALIN_BUILD_BENCH=OFF
cmake --build build-tsan --target sound_stress_test -j"$(nproc)"
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan -L tsan --output-on-failure
