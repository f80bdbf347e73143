#!/usr/bin/env bash
# Real-window check of the briefing on the proving ground: it opens over the
# scene with the start disabled; the talk brings the crew's conversation, and
# afterwards the talk button says it was heard; the mission list shows the
# ground's two missions and "Назад"; choosing one names it under the title
# and enables the start, which closes the briefing and lets play take keys.
# Usage: real_window_briefing.sh GAME_EXECUTABLE ARTIFACT_DIR
source "$(dirname "$0")/xvfb_session.sh" "$@"

keep_briefing=1 start_game proving_ground.level.json
import -window root "$artifacts/briefing_first.png"
xdotool key shift
# Start is disabled: its click does nothing.
click_briefing 2
click_briefing 0
sleep 1.5
import -window root "$artifacts/briefing_talk.png"
finish_the_talk
import -window root "$artifacts/briefing_heard.png"
click_briefing 1
import -window root "$artifacts/briefing_missions.png"
click_briefing 1
import -window root "$artifacts/briefing_chosen.png"
click_briefing 2
sleep 0.5
import -window root "$artifacts/briefing_started.png"
# Play has the keys now: J shows the journal.
xdotool key j
sleep 0.4
import -window root "$artifacts/briefing_journal.png"
# An open message keeps the close request from ending the game: close it.
xdotool key e
sleep 0.3
stop_game

log="$work/Hollowmere/game.log"
[ "$(grep -c -F '[BRIEFING] start' "$log")" -eq 1 ] || { echo "the disabled start was clicked through"; cat "$log"; exit 1; }
log_has "[DIALOG PENDING] Intro" || { echo "the talk did not open Intro"; cat "$log"; exit 1; }
log_has "[DIALOG] finished None" || { echo "the talk did not end"; cat "$log"; exit 1; }
log_has "[BRIEFING] mission:" || { echo "no mission was chosen"; cat "$log"; exit 1; }
log_has "[BRIEFING] outing started: Исследовать залежь льда" || { echo "the outing did not start with the second mission"; cat "$log"; exit 1; }
for pair in "first talk" "first heard" "heard missions" "missions chosen" "chosen started" "started journal"; do
  set -- $pair
  changed=$(compare -metric AE "$artifacts/briefing_$1.png" "$artifacts/briefing_$2.png" null: 2>&1 || true)
  echo "briefing_$1 -> briefing_$2: $changed pixels changed"
  [ "${changed%%.*}" -gt 200 ] || { echo "nothing changed from $1 to $2"; exit 1; }
done
echo "1 passed, 0 failed"
