#!/usr/bin/env bash
# Real-window check of the dialogue panel: E at a talking beacon opens its
# conversation with both portraits over the box, E types and goes on to the
# end, which switches the beacon on; then a four-option choice (a node added to
# a copy of the scripts) shows its options in two columns and takes key 3.
# Usage: real_window_dialogue.sh GAME_EXECUTABLE ARTIFACT_DIR
source "$(dirname "$0")/xvfb_session.sh" "$@"
here=$(cd "$(dirname "$0")" && pwd)
level="$here/../data/dialogue_walk.level.json"

start_game "$level"
xdotool key e
sleep 1.2
import -window root "$artifacts/dialogue_object_typing.png"
xdotool key e
sleep 0.4
import -window root "$artifacts/dialogue_object_typed.png"
# Four lines, each typed out and then left; how many presses that takes
# depends on how fast the machine types, so go on until the end is logged.
for _ in $(seq 12); do
  xdotool key e
  sleep 0.35
  log_has "[DIALOG] finished talking_beacon" && break
done
sleep 0.3
import -window root "$artifacts/dialogue_object_closed.png"
stop_game
log_has "[TRY INTERACT] talking_beacon node=Polygon_Beacon_Two" || { echo "E did not reach the beacon"; cat "$work/Hollowmere/game.log"; exit 1; }
log_has "[DIALOG PENDING] Polygon_Beacon_Two" || { echo "the dialogue did not open"; exit 1; }
log_has "[DIALOG] finished talking_beacon" || { echo "the dialogue did not end"; cat "$work/Hollowmere/game.log"; exit 1; }
! log_has "[DIALOG] ERROR:" || { echo "the dialogue failed"; cat "$work/Hollowmere/game.log"; exit 1; }
tries=$(grep -c -F "[TRY INTERACT]" "$work/Hollowmere/game.log" || true)
[ "$tries" -eq 1 ] || { echo "E reached play $tries times: the panel did not take it"; cat "$work/Hollowmere/game.log"; exit 1; }
typed=$(compare -metric AE "$artifacts/dialogue_object_typing.png" "$artifacts/dialogue_object_typed.png" null: 2>&1 || true)
closed=$(compare -metric AE "$artifacts/dialogue_object_typing.png" "$artifacts/dialogue_object_closed.png" null: 2>&1 || true)
echo "pixels changed by typing out: $typed, by closing: $closed"
[ "${typed%%.*}" -gt 200 ] || { echo "E did not show the rest of the line"; exit 1; }
[ "${closed%%.*}" -gt 50000 ] || { echo "the panel did not close"; exit 1; }

# A data root of our own: the program and the data linked, the scripts copied
# with the four-option node added.
root="$work/root"
mkdir -p "$root"
built=$(dirname "$game")
ln "$game" "$root/" 2>/dev/null || cp "$game" "$root/"
for d in "$built"/*/; do
  name=$(basename "$d")
  [ "$name" = dialogs ] && continue
  cp -al "$d" "$root/$name" 2>/dev/null || cp -a "$d" "$root/$name"
done
cp -r "$built/dialogs" "$root/dialogs"
cat "$here/../data/four_choices.yarn" >> "$root/dialogs/Day3.yarn"
game="$root/$(basename "$game")"

start_game "$level" --dialog-node Test_Four_Choices
# E shows the whole question and then brings the options; once they wait for
# an answer E does nothing and key 3 chooses. How many presses that takes
# depends on the machine (the panel ignores keys for a while after opening),
# so go on until the choice is logged; the shot before the last key 3 shows
# the options.
sleep 0.7
for _ in $(seq 12); do
  xdotool key e
  sleep 0.5
  import -window root "$artifacts/dialogue_four_choices.png"
  xdotool key 3
  sleep 0.5
  log_has "[DIALOG CHOICE] 3" && break
done
import -window root "$artifacts/dialogue_after_choice.png"
stop_game
log_has "[DIALOG PENDING] Test_Four_Choices" || { echo "the node did not open"; cat "$work/Hollowmere/game.log"; exit 1; }
log_has "[DIALOG CHOICE] 3 Фонарь и запасной баллон кислорода на всякий случай." || { echo "key 3 did not choose"; cat "$work/Hollowmere/game.log"; exit 1; }
echo "1 passed, 0 failed"
