#!/usr/bin/env bash
# Real-window check: starts the game in a virtual X display, holds D, and
# checks that the picture changed (the view follows the walking player), that
# the run ends cleanly on the window manager's quit signal and logs no error.
# Usage: real_window_walk.sh GAME_EXECUTABLE ARTIFACT_DIR
set -euo pipefail
game=$1
artifacts=$2
mkdir -p "$artifacts"
work=$(mktemp -d)
xvfb_pid=""
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A display number nobody uses.
for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
Xvfb "$display" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done 2>/dev/null || sleep 1

unset SDL_VIDEODRIVER SDL_AUDIODRIVER
export SDL_AUDIODRIVER=dummy
level="$(dirname "$game")/maps/sandbox.level.json"
LOCALAPPDATA="$work" "$game" --level "$level" &
game_pid=$!

if ! timeout 30 xdotool search --sync --name "Hollowmere - " >/dev/null; then
  echo "the game window did not appear"; cat "$work/Hollowmere/game.log" || true; exit 1
fi
sleep 1
import -window root "$artifacts/walk_before.png"
xdotool keydown d
sleep 1.5
xdotool keyup d
sleep 0.3
import -window root "$artifacts/walk_after.png"

# SIGTERM reaches the game as a window close request.
kill -TERM "$game_pid"
status=0
wait "$game_pid" || status=$?
game_pid=""
log=$(cat "$work/Hollowmere/game.log")
echo "$log" | head -20
[ "$status" -eq 0 ] || { echo "exit status $status"; exit 1; }
if echo "$log" | grep -q "\[ERROR\]"; then echo "error in the log"; exit 1; fi

changed=$(compare -metric AE "$artifacts/walk_before.png" "$artifacts/walk_after.png" null: 2>&1 || true)
echo "changed pixels: $changed"
[ "${changed%%.*}" -gt 2000 ] || { echo "the picture did not change while walking"; exit 1; }
echo "1 passed, 0 failed"
