#!/usr/bin/env bash
# Real-window check of the perspective view on the sandbox: the sky above
# the horizon is dark and the ground below it lit, walking north changes the
# picture (the ground recedes under the camera), G lays the scanner's range
# on the ground, and the run ends cleanly.
# Usage: real_window_perspective.sh GAME_EXECUTABLE ARTIFACT_DIR
source "$(dirname "$0")/xvfb_session.sh" "$@"
start_game sandbox.level.json --renderer perspective
log_has "[LEVEL V3] Renderer: perspective" || { echo "the perspective view was not chosen"; exit 1; }
xdotool key shift
sleep 0.5
import -window root "$artifacts/perspective_start.png"
mean() { convert "$1" -crop "$2" +repage -colorspace Gray -format "%[fx:int(mean*255)]" info:; }
sky=$(mean "$artifacts/perspective_start.png" 700x12+560+0)
ground=$(mean "$artifacts/perspective_start.png" 560x200+0+500)
echo "sky mean $sky, ground mean $ground"
[ "$sky" -lt 40 ] && [ "$ground" -gt "$sky" ] || { echo "no dark sky over a lit ground"; exit 1; }
xdotool keydown w
sleep 1.5
xdotool keyup w
sleep 0.3
import -window root "$artifacts/perspective_walked.png"
xdotool key g
sleep 0.5
import -window root "$artifacts/perspective_scanner.png"
stop_game
walked=$(compare -metric AE "$artifacts/perspective_start.png" "$artifacts/perspective_walked.png" null: 2>&1 || true)
scanned=$(compare -metric AE "$artifacts/perspective_walked.png" "$artifacts/perspective_scanner.png" null: 2>&1 || true)
echo "changed pixels: walking $walked, scanner $scanned"
[ "${walked%%.*}" -gt 20000 ] || { echo "the ground did not move while walking"; exit 1; }
[ "${scanned%%.*}" -gt 2000 ] || { echo "the scanner's range did not show"; exit 1; }
echo "1 passed, 0 failed"
