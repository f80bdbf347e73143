#!/usr/bin/env bash
# Installs what is missing, builds, then runs the whole test suite: once on the
# normal build and once on a build with AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh build
bash scripts/build.sh build-asan -DHOLLOWMERE_SANITIZE=ON -DHOLLOWMERE_BENCH=OFF
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1
status=0
echo "== test suite (normal build)"
ctest --test-dir build --output-on-failure -j "$(nproc)" || status=1
echo "== test suite (sanitizer build)"
ctest --test-dir build-asan --output-on-failure -j "$(nproc)" || status=1
exit $status
