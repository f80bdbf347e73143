#!/usr/bin/env bash
# Real-window check of the English edition: the campaign with --language en
# from the title through the first morning's panel and its talk into play
# and the pause menu, a screenshot of each for a look. That no Russian is
# drawn is checked in-process (EnglishWalk), where every drawn text is read.
# Usage: real_window_english.sh GAME_EXECUTABLE ARTIFACT_DIR
source "$(dirname "$0")/xvfb_session.sh" "$@"
keep_briefing=1 start_game campaign.level.json --language en
log_has "[LEVEL V3] Language: en" || { echo "the run is not in English"; cat "$work/Hollowmere/game.log"; exit 1; }
wait_log "All four reference disks"
xdotool key shift
sleep 0.5
import -window root "$artifacts/english_morning.png"
# The panel's one button, then the talk line by line (E, the first answer,
# a click in the box) until the panel's next button starts the outing.
for _ in $(seq 40); do
  xdotool mousemove 640 500 click 1
  sleep 0.3
  log_has "[CAMPAIGN SCENE] morning day 1 at Intro" && break
done
wait_log "[CAMPAIGN SCENE] morning day 1 at Intro" 10
sleep 1.5
import -window root "$artifacts/english_talk.png"
for _ in $(seq 200); do
  log_has "[CAMPAIGN] action start" && break
  xdotool key e
  sleep 0.15
  xdotool key 1
  sleep 0.15
  xdotool mousemove 640 500 click 1
done
log_has "[CAMPAIGN] action start" || { echo "the outing did not start"; cat "$work/Hollowmere/game.log"; exit 1; }
sleep 1.5
import -window root "$artifacts/english_play.png"
xdotool key Escape
wait_log "[SESSION] paused" 5
sleep 0.5
import -window root "$artifacts/english_pause.png"
stop_game
echo "1 passed, 0 failed"
