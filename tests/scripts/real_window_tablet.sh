#!/usr/bin/env bash
# Real-window check of the navigation tablet: a walk out and back in the
# sandbox, a fix at the base (R, the message closed with E), a short walk
# east, then Tab opens the tablet over the scene with the old route grey and
# the new one yellow; "=" and the wheel zoom, Esc closes it, and the keys of
# play reach the game again.
# Usage: real_window_tablet.sh GAME_EXECUTABLE ARTIFACT_DIR
source "$(dirname "$0")/xvfb_session.sh" "$@"
start_game sandbox.level.json
# The first key after the window appears may only focus it.
xdotool key shift
walk() { xdotool keydown "$1"; sleep "$2"; xdotool keyup "$1"; sleep 0.2; }
walk s 1.5
walk a 0.6
walk w 1.5
walk d 0.6
# Back within the fix radius of the base (2 m north-west of the spawn).
xdotool key r
sleep 0.3
xdotool key e
sleep 0.2
walk d 0.8
import -window root "$artifacts/tablet_closed.png"
xdotool key Tab
sleep 0.5
import -window root "$artifacts/tablet_open.png"
xdotool key equal equal equal
sleep 0.5
import -window root "$artifacts/tablet_zoomed_in.png"
# Three wheel notches toward the player: farther.
xdotool click 5 click 5 click 5
xdotool key minus minus minus
sleep 0.5
import -window root "$artifacts/tablet_zoomed_out.png"
# With the tablet open, E does not reach the beacon.
xdotool key e
sleep 0.3
xdotool key Escape
sleep 0.5
import -window root "$artifacts/tablet_closed_again.png"
stop_game
log_has "[NAV ROUTE] segments=2" || { echo "no route of two segments was drawn"; cat "$work/Hollowmere/game.log"; exit 1; }
! log_has "[TRY INTERACT]" || { echo "E reached play behind the tablet"; exit 1; }
opened=$(compare -metric AE "$artifacts/tablet_closed.png" "$artifacts/tablet_open.png" null: 2>&1 || true)
zoomed=$(compare -metric AE "$artifacts/tablet_open.png" "$artifacts/tablet_zoomed_in.png" null: 2>&1 || true)
closed=$(compare -metric AE "$artifacts/tablet_closed.png" "$artifacts/tablet_closed_again.png" null: 2>&1 || true)
echo "tablet pixels: $opened, zoom changed: $zoomed, after closing: $closed"
[ "${opened%%.*}" -gt 500000 ] || { echo "the tablet did not cover the screen"; exit 1; }
[ "${zoomed%%.*}" -gt 2000 ] || { echo "zooming did not change the map"; exit 1; }
[ "${closed%%.*}" -lt 2000 ] || { echo "the tablet did not close"; exit 1; }
echo "1 passed, 0 failed"
