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
ctest --test-dir build --output-on-failure -j "$(nproc)" -E '^RealWindow[.]' || status=1
# The real-window checks mostly wait on the game and the X server, so one
# more runs beside them than there are cores.
echo "== real-window checks (normal build)"
ctest --test-dir build --output-on-failure -j "$(( $(nproc) + 1 ))" -R '^RealWindow[.]' || status=1
# The sanitizer pass runs every check but the real-window ones: a slowed game
# under a loaded X server makes their timed walks fall short, and the same
# code runs head-less in the checks above.
echo "== test suite (sanitizer build)"
ctest --test-dir build-asan --output-on-failure -j "$(nproc)" -E '^RealWindow[.]' || status=1
exit $status
