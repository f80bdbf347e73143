#!/usr/bin/env bash
# Real-window check: holds D in the sandbox and checks that the picture
# changed (the view follows the walking player) and the run ends cleanly.
# Usage: real_window_walk.sh GAME_EXECUTABLE ARTIFACT_DIR
source "$(dirname "$0")/xvfb_session.sh" "$@"
start_game sandbox.level.json
import -window root "$artifacts/walk_before.png"
xdotool keydown d
sleep 1.5
xdotool keyup d
sleep 0.3
import -window root "$artifacts/walk_after.png"
stop_game
changed=$(compare -metric AE "$artifacts/walk_before.png" "$artifacts/walk_after.png" null: 2>&1 || true)
echo "changed pixels: $changed"
[ "${changed%%.*}" -gt 2000 ] || { echo "the picture did not change while walking"; exit 1; }
echo "1 passed, 0 failed"
