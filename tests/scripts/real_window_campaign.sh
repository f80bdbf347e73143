#!/usr/bin/env bash
# Real-window check of the campaign's start: the four days begin on the
# first morning's panel over the base; its "Разговор с командой" opens the
# morning's talk from the story, and the run ends cleanly.
# Usage: real_window_campaign.sh GAME_EXECUTABLE ARTIFACT_DIR
source "$(dirname "$0")/xvfb_session.sh" "$@"
keep_briefing=1 start_game campaign.level.json
wait_log "All four reference disks"
xdotool key shift
sleep 0.5
import -window root "$artifacts/campaign_morning.png"
# The panel's one button on the 1280 x 720 screen, under its four rows.
for _ in $(seq 30); do
  xdotool mousemove 640 500 click 1
  sleep 0.3
  log_has "[CAMPAIGN SCENE] morning day 1 at Intro" && break
done
log_has "[CAMPAIGN] action talk" || { echo "the talk button was not taken"; cat "$work/Hollowmere/game.log"; exit 1; }
wait_log "[CAMPAIGN SCENE] morning day 1 at Intro" 10
sleep 1
import -window root "$artifacts/campaign_morning_talk.png"
stop_game
# The panel sits in the middle of the screen; the talk's box replaces it.
changed=$(compare -metric AE "$artifacts/campaign_morning.png" "$artifacts/campaign_morning_talk.png" null: 2>&1 || true)
echo "changed pixels $changed"
[ "${changed%%.*}" -gt 50000 ] || { echo "the talk did not replace the panel"; exit 1; }
echo "1 passed, 0 failed"
