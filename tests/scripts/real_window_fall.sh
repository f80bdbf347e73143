#!/usr/bin/env bash
# Real-window check: walks east on the proving ground into its fissure, sees
# the screen fade and the death screen open, then clicks back into play at
# the spawn, where the briefing's start saved the outing. Screenshots go to
# ARTIFACT_DIR.
# Usage: real_window_fall.sh GAME_EXECUTABLE ARTIFACT_DIR
source "$(dirname "$0")/xvfb_session.sh" "$@"
start_game proving_ground.level.json
import -window root "$artifacts/fall_start.png"
# The first key after the window appears may only focus it.
xdotool key shift
# South past the beacon beside the spawn, then east to the zig-zag fissure.
xdotool keydown s
sleep 1.7
xdotool keyup s
xdotool keydown d
for _ in $(seq 200); do log_has "[FISSURE HIT]" && break; sleep 0.05; done
xdotool keyup d
import -window root "$artifacts/fall_fading.png"
log_has "[FISSURE HIT]" || { echo "never reached the fissure"; cat "$work/Hollowmere/game.log"; exit 1; }
wait_log "[DEATH] Падение в разлом" 4
sleep 0.3
import -window root "$artifacts/fall_death_screen.png"
xdotool mousemove 640 360 click 1
wait_log "[LEVEL PROGRESS] Loaded successfully" 6
sleep 0.5
import -window root "$artifacts/fall_restarted.png"
stop_game
# The saves of the new game and of the briefing's start, one fall, one
# death, one load, in that order, and nothing failed.
events=$(grep -E "^\[(FISSURE HIT|DEATH|LEVEL RESTART|LEVEL PROGRESS)\]" "$work/Hollowmere/game.log" | cut -d']' -f1 | tr '\n' ' ')
[ "$events" = "[LEVEL PROGRESS [LEVEL PROGRESS [FISSURE HIT [DEATH [LEVEL PROGRESS " ] || { echo "unexpected sequence: $events"; cat "$work/Hollowmere/game.log"; exit 1; }
echo "1 passed, 0 failed"
