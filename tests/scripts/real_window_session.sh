#!/usr/bin/env bash
# Real-window check of a whole session, the way a player goes through it: the
# loading picture, the title, "Новая игра", a walk, Esc, "Сохранить игру",
# "Сохранить и выйти" (exit status 0); then a second start, "Продолжить", and
# the player is back where the save left them. Screenshots of the loading
# picture, the title and the pause menu go to ARTIFACT_DIR.
# Usage: real_window_session.sh GAME_EXECUTABLE ARTIFACT_DIR
source "$(dirname "$0")/xvfb_session.sh" "$@"
level="$(dirname "$game")/maps/sandbox.level.json"
slot_dir="$work/Hollowmere/saves/levels"

# The pause menu's buttons on the 1280 x 720 screen (left edge 124, 368 wide).
pause_click() { xdotool mousemove 308 "$1" click 1; sleep 0.3; }
pause_save=324
pause_save_and_quit=492

# "player_position": [x, y] of the level's slot, on one line.
saved_position() { grep -A3 '"player_position"' "$slot_dir"/*.json | tr -d ' \n'; }

# Starts the game on LEVEL without leaving the title; the first window is
# the loading picture.
launch() {
  LOCALAPPDATA="$work" "$game" --level "$1" &
  game_pid=$!
  local deadline=$((SECONDS + 120))
  until xdotool search --name "^Hollowmere" >/dev/null 2>&1; do
    kill -0 "$game_pid" 2>/dev/null || { echo "the game ended early"; cat "$work/Hollowmere/game.log"; exit 1; }
    [ "$SECONDS" -lt "$deadline" ] || { echo "the game window did not appear"; exit 1; }
    sleep 0.05
  done
}

# Waits for the game to end by itself and checks its exit status.
wait_exit() {
  local status=0
  wait "$game_pid" || status=$?
  game_pid=""
  [ "$status" -eq 0 ] || { echo "exit status $status"; cat "$work/Hollowmere/game.log"; exit 1; }
}

# The campaign takes long enough to load for a look at the loading picture;
# the system's request to end (SIGTERM) ends the game on its title.
launch "$(dirname "$game")/maps/campaign.level.json"
sleep 0.7
import -window root "$artifacts/session_loading.png"
wait_log "[LEVEL V3] All four reference disks"
# The bars close and the menu fades in over 2.5 s.
sleep 3
import -window root "$artifacts/session_title.png"
stop_game

launch "$level"
wait_log "[LEVEL V3] All four reference disks"
enter_play
pass_briefing
xdotool keydown d
sleep 1
xdotool keyup d
xdotool key Escape
wait_log "[SESSION] paused" 5
sleep 0.3
import -window root "$artifacts/session_pause.png"
saves=$(grep -c -F "[LEVEL PROGRESS] Saved successfully" "$work/Hollowmere/game.log")
pause_click $pause_save
for _ in $(seq 50); do
  [ "$(grep -c -F "[LEVEL PROGRESS] Saved successfully" "$work/Hollowmere/game.log")" -gt "$saves" ] && break
  sleep 0.1
done
walked=$(saved_position)
case "$walked" in *'[14.0,20.0]'*) echo "the walk did not move the player: $walked"; exit 1 ;; esac
pause_click $pause_save_and_quit
wait_exit

# The second run: the title offers the saved outing.
launch "$level"
wait_log "[LEVEL V3] All four reference disks"
sleep 1
enter_play "$title_continue"
log_has "[SESSION] leaving the title: continue" || { echo "continue was not taken"; exit 1; }
log_has "[LEVEL PROGRESS] Loaded successfully" || { echo "the outing was not loaded"; exit 1; }
xdotool key Escape
wait_log "[SESSION] paused" 5
pause_click $pause_save_and_quit
wait_exit
restored=$(saved_position)
[ "$restored" = "$walked" ] || { echo "position $restored after continue, $walked before"; exit 1; }
echo "position kept: $walked"
echo "1 passed, 0 failed"
