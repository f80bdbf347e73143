#!/usr/bin/env bash
# Real-window check: holds D in the sandbox and checks that the walk carried
# the player from the spawn into reach of the beacon 6 m east (E finds nothing
# before and the beacon after), that the picture changed (the view follows the
# walking player) and that the run ends cleanly.
# Usage: real_window_walk.sh GAME_EXECUTABLE ARTIFACT_DIR
source "$(dirname "$0")/xvfb_session.sh" "$@"
start_game sandbox.level.json
import -window root "$artifacts/walk_before.png"
# The first key after the window appears may only focus it.
xdotool key shift
xdotool key e
for _ in $(seq 40); do log_has "[TRY INTERACT]" && break; sleep 0.05; done
log_has "[TRY INTERACT] None node=None" || { echo "E at the spawn found an object or was not handled"; exit 1; }
xdotool keydown d
sleep 2
xdotool keyup d
sleep 0.3
import -window root "$artifacts/walk_after.png"
xdotool key e
for _ in $(seq 40); do log_has "[TRY INTERACT] beacon_1" && break; sleep 0.05; done
stop_game
log_has "[TRY INTERACT] beacon_1 node=" || { echo "the walk did not bring the player to the beacon"; exit 1; }
changed=$(compare -metric AE "$artifacts/walk_before.png" "$artifacts/walk_after.png" null: 2>&1 || true)
echo "changed pixels: $changed"
[ "${changed%%.*}" -gt 2000 ] || { echo "the picture did not change while walking"; exit 1; }
echo "1 passed, 0 failed"
