#!/usr/bin/env bash
# Real-window check of "Настройки": opened from the title by keys alone,
# each page shot in both text sizes; then in play, from the pause menu, a
# key rebound by keys alone ("Идти вправо" to L), which then walks the
# astronaut and is kept in settings.json. Screenshots go to ARTIFACT_DIR.
# Usage: real_window_settings.sh GAME_EXECUTABLE ARTIFACT_DIR
source "$(dirname "$0")/xvfb_session.sh" "$@"
# A data root of its own (hard links), so the new settings stay here.
cp -al "$(dirname "$game")" "$work/game"
game="$work/game/$(basename "$game")"
settings="$work/game/saves/settings.json"
# Never written through a link into the build's own files.
rm -f "$settings" "$work/game/saves/music_settings.json" "$work/game/saves/display_settings.json"
echo '{"version": 1, "fullscreen": false}' >"$settings"
level="$work/game/maps/sandbox.level.json"
slot_dir="$work/Hollowmere/saves/levels"

LOCALAPPDATA="$work" "$game" --level "$level" &
game_pid=$!
wait_log "[LEVEL V3] All four reference disks" 120
# The bars close and the menu fades in over 2.5 s.
sleep 3
# The first input after the window appears may only focus it.
xdotool key shift
sleep 0.3
# Down shows the focus on "Новая игра", the next passes "Продолжить"
# (no save yet) to "Уровни", the third reaches "Настройки".
xdotool key Down Down Down Return
wait_log "[SETTINGS] opened" 5
# page_shown N: waits for the Nth page change the log tells of.
page_shown() {
  for _ in $(seq 100); do [ "$(grep -c -F "[SETTINGS] page" "$work/Hollowmere/game.log")" -ge "$1" ] && return 0; sleep 0.1; done
  echo "no page change $1"; cat "$work/Hollowmere/game.log"; exit 1
}
# With the tabs lit, Right goes from page to page and back round; a frame
# after the change is drawn before the shot.
changes=0
shoot_pages() {
  for page in controls instruments text screen; do
    sleep 0.5
    import -window root "$artifacts/settings_${page}_$1.png"
    xdotool key Right
    changes=$((changes + 1))
    page_shown "$changes"
  done
}
# Down lights the tabs.
xdotool key Down
shoot_pages normal
# Right twice to "Текст", its second row, Return.
xdotool key Right Right Down Down Return
wait_log "[SETTINGS] text size: large" 10
grep -q '"text_size": "large"' "$settings" || { echo "large text not kept"; cat "$settings"; exit 1; }
changes=$((changes + 2))
xdotool key Up Up Left Left
changes=$((changes + 2))
page_shown "$changes"
shoot_pages large
xdotool key Escape
wait_log "[SETTINGS] closed" 5

enter_play
pass_briefing

# The pause menu: Up lights the volume, the next "Настройки".
xdotool key Escape
wait_log "[SESSION] paused" 5
sleep 0.3
xdotool key Up Up Return
for _ in $(seq 20); do [ "$(grep -c -F "[SETTINGS] opened" "$work/Hollowmere/game.log")" -ge 2 ] && break; sleep 0.2; done
[ "$(grep -c -F "[SETTINGS] opened" "$work/Hollowmere/game.log")" -ge 2 ] || { echo "no settings from the pause menu"; exit 1; }
import -window root "$artifacts/settings_from_pause.png"
# The tabs, then four rows down: "Идти вправо"; Return waits for the key.
xdotool key Down Down Down Down Down Return
sleep 0.3
import -window root "$artifacts/settings_waiting_for_key.png"
xdotool key l
wait_log "[SETTINGS] move_right: L" 5
grep -q '"L",' "$settings" || { echo "the binding was not kept"; cat "$settings"; exit 1; }
sleep 0.3
import -window root "$artifacts/settings_rebound.png"
xdotool key Escape Escape
for _ in $(seq 20); do [ "$(grep -c -F "[SESSION] play" "$work/Hollowmere/game.log")" -ge 2 ] && break; sleep 0.2; done

# L walks east now; F5 keeps where.
saves=$(grep -c -F "[LEVEL PROGRESS] Saved successfully" "$work/Hollowmere/game.log")
xdotool keydown l
sleep 1
xdotool keyup l
xdotool key F5
for _ in $(seq 50); do
  [ "$(grep -c -F "[LEVEL PROGRESS] Saved successfully" "$work/Hollowmere/game.log")" -gt "$saves" ] && break
  sleep 0.1
done
position=$(grep -A3 '"player_position"' "$slot_dir"/*.json | tr -d ' \n')
case "$position" in *'[14.0,20.0]'*) echo "L did not walk: $position"; exit 1 ;; esac
stop_game
echo "1 passed, 0 failed"
