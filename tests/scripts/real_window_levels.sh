#!/usr/bin/env bash
# Real-window check of "Уровни": a level put in the per-user folder's levels/
# is listed, chosen with the mouse, and played through its own title and
# briefing as if started with --level.
# Usage: real_window_levels.sh GAME_EXECUTABLE ARTIFACT_DIR
source "$(dirname "$0")/xvfb_session.sh" "$@"
mkdir -p "$work/Hollowmere/levels"
# The level's own id and name are the first of the file; its objects' stay.
sed '0,/"id": *"[^"]*"/s//"id": "authors_own"/; 0,/"name": *"[^"]*"/s//"name": "Своя равнина"/' \
  "$(dirname "$game")/maps/sandbox.level.json" > "$work/Hollowmere/levels/own.level.json"

LOCALAPPDATA="$work" "$game" --level "$(dirname "$game")/maps/proving_ground.level.json" &
game_pid=$!
deadline=$((SECONDS + 120))
until xdotool search --name "^Hollowmere" >/dev/null 2>&1; do
  kill -0 "$game_pid" 2>/dev/null || { echo "the game ended early"; cat "$work/Hollowmere/game.log"; exit 1; }
  [ "$SECONDS" -lt "$deadline" ] || { echo "the game window did not appear"; exit 1; }
  sleep 0.1
done
sleep 1
xdotool key shift  # the first input may only focus the window
# "Уровни" on the title, centred at (666, 504), until the list opens.
for _ in $(seq 60); do
  xdotool mousemove 666 504 click 1
  sleep 0.3
  log_has "[LEVELS] listed" && break
done
wait_log "[LEVELS] listed 3" 20
sleep 0.5
import -window root "$artifacts/levels_list.png"
# Three rows: the shipped two, then the author's; the third row's middle.
xdotool mousemove 640 449 click 1
wait_log "[LEVELS] chosen $work/Hollowmere/levels/own.level.json" 20
name=$(xdotool getwindowname "$(xdotool search --name "^Hollowmere" | tail -1)")
[ "$name" = "Hollowmere - Своя равнина" ] || { echo "the window is not the chosen level's: $name"; exit 1; }
enter_play
pass_briefing
import -window root "$artifacts/levels_playing.png"
stop_game
echo "1 passed, 0 failed"
