#!/usr/bin/env bash
# Real-window check: F11 switches a windowed game to full screen and back,
# and a minimised window (its focus lost) finds the pause menu.
# The virtual screen is larger than the game's 1280 x 720, so the two states
# differ in the window's size; each switch is logged and remembered in
# settings.json, and the remembered window mode is how it starts.
# Full screen is the window manager's business on X, so one runs here
# (openbox); it goes away with the X server.
# Usage: real_window_fullscreen.sh GAME_EXECUTABLE ARTIFACT_DIR
XVFB_SCREEN=1600x900x24
source "$(dirname "$0")/xvfb_session.sh" "$@"
openbox --sm-disable >/dev/null 2>&1 &
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id" || { echo "the window manager did not start"; exit 1; }
# A data root of its own (hard links), so the remembered choice stays here.
cp -al "$(dirname "$game")" "$work/game"
game="$work/game/$(basename "$game")"
settings="$work/game/saves/settings.json"
mkdir -p "$work/game/saves"
# Never written through a link into the build's own files.
rm -f "$settings" "$work/game/saves/display_settings.json" "$work/game/saves/music_settings.json"
echo '{"version": 1, "fullscreen": false}' >"$settings"

keep_briefing=1 start_game sandbox.level.json
# The switch opens a new window, so the window is looked up each time.
window() { xdotool search --onlyvisible --name "Hollowmere - " | tail -1; }
wid=$(window)
size() { xdotool getwindowgeometry "$(window)" 2>/dev/null | awk '/Geometry:/ {print $2}'; }
# wait_size WxH: the window manager maps the new window in its own time.
wait_size() {
  for _ in $(seq 100); do [ "$(size)" = "$1" ] && return 0; sleep 0.1; done
  return 1
}
# The briefing's buttons, relative to the window wherever it stands.
click_briefing() {
  xdotool mousemove --window "$wid" 640 $((277 + 64 * $1)) click 1
  sleep 0.3
}
[ "$(size)" = "1280x720" ] || { echo "the remembered window mode was not taken: $(size)"; exit 1; }
pass_briefing

xdotool key F11
wait_log "[DISPLAY] Fullscreen: on" 10
wait_size 1600x900 || { echo "F11 did not fill the screen: $(size)"; exit 1; }
sleep 0.5
import -window root "$artifacts/fullscreen_on.png"
grep -q '"fullscreen": true' "$settings" || { echo "full screen not remembered"; cat "$settings"; exit 1; }

xdotool key F11
wait_log "[DISPLAY] Fullscreen: off" 10
wait_size 1280x720 || { echo "the second F11 did not give the window back: $(size)"; exit 1; }
sleep 0.5
import -window root "$artifacts/fullscreen_off.png"
grep -q '"fullscreen": false' "$settings" || { echo "window mode not remembered"; cat "$settings"; exit 1; }
[ -z "$(find "$work/game/saves" -name '*.tmp')" ] || { echo "a temporary settings file was left"; exit 1; }

# Minimised, the window loses the focus: play waits in the pause menu, which
# is there when the window comes back; Esc goes on playing.
pauses=$(grep -c -F "[SESSION] paused" "$work/Hollowmere/game.log" || true)
xdotool windowminimize "$(window)"
for _ in $(seq 50); do
  [ "$(grep -c -F "[SESSION] paused" "$work/Hollowmere/game.log")" -gt "$pauses" ] && break
  sleep 0.1
done
[ "$(grep -c -F "[SESSION] paused" "$work/Hollowmere/game.log")" -gt "$pauses" ] || { echo "no pause on focus loss"; cat "$work/Hollowmere/game.log"; exit 1; }
xdotool windowactivate --sync "$(xdotool search --name "Hollowmere - " | tail -1)" 2>/dev/null || true
sleep 0.8
import -window root "$artifacts/focus_lost_pause.png"
plays=$(grep -c -F "[SESSION] play" "$work/Hollowmere/game.log")
xdotool key Escape
sleep 0.5
[ "$(grep -c -F "[SESSION] play" "$work/Hollowmere/game.log")" -gt "$plays" ] || { echo "Esc did not resume"; exit 1; }
stop_game
echo "1 passed, 0 failed"
