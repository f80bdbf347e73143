#!/usr/bin/env bash
# Real-window check of a player beacon: on the magnetic panel's map tab the
# beacon button sets one down at the player's feet; it shows in the scene and
# on the map, the player stands clear of it, and E beside it switches it off
# and on again, in the scene and on the map alike.
# Usage: real_window_player_beacon.sh GAME_EXECUTABLE ARTIFACT_DIR
source "$(dirname "$0")/xvfb_session.sh" "$@"
start_game "$(dirname "$0")/../data/magnetic_walk.level.json"
# The panel's corner on the 1280 x 720 window.
px=784; py=116
crop() { convert "$artifacts/$1.png" -crop "$2" +repage "$artifacts/$1_$3.png"; }
# The scene around the player (the camera keeps the player at the centre,
# the beacon stands just west), and the panel's map.
shot() {
  sleep 0.5
  import -window root "$artifacts/$1.png"
  crop "$1" 200x200+500+240 scene
  crop "$1" 402x190+$((px + 40))+$((py + 214)) map
}
differ() { compare -metric AE "$artifacts/$1_$3.png" "$artifacts/$2_$3.png" null: 2>&1 || true; }

# The map tab, then the button "Установить маяк". A slow machine may still be
# drawing its first frames, when the panel takes no clicks yet: go on until
# the placement is logged (a click on the button of another tab does nothing).
for _ in $(seq 10); do
  xdotool mousemove $((px + 128)) $((py + 20)) click 1
  shot beacon_before
  xdotool mousemove $((px + 240)) $((py + 445)) click 1
  sleep 0.3
  log_has "[BEACON] placed" && break
done
shot beacon_placed
xdotool key e
shot beacon_off
xdotool key e
shot beacon_on_again
stop_game

log_has "[BEACON] placed player_beacon_1" || { echo "no beacon was placed"; cat "$work/Hollowmere/game.log"; exit 1; }
log_has "[BEACON] player_beacon_1 off" || { echo "E did not switch the beacon off"; exit 1; }
log_has "[BEACON] player_beacon_1 on" || { echo "E did not switch the beacon on again"; exit 1; }
scene_placed=$(differ beacon_before beacon_placed scene)
map_placed=$(differ beacon_before beacon_placed map)
scene_off=$(differ beacon_placed beacon_off scene)
map_off=$(differ beacon_placed beacon_off map)
scene_back=$(differ beacon_placed beacon_on_again scene)
map_back=$(differ beacon_placed beacon_on_again map)
echo "placed: scene $scene_placed, map $map_placed; off: scene $scene_off, map $map_off;" \
     "on again: scene $scene_back, map $map_back"
[ "${scene_placed%%.*}" -gt 2000 ] || { echo "the beacon did not appear in the scene"; exit 1; }
[ "${map_placed%%.*}" -gt 20 ] || { echo "the beacon did not appear on the map"; exit 1; }
[ "${scene_off%%.*}" -gt 50 ] || { echo "the scene did not show the beacon off"; exit 1; }
[ "${map_off%%.*}" -gt 5 ] || { echo "the map did not show the beacon off"; exit 1; }
[ "${scene_back%%.*}" -lt 20 ] || { echo "the scene did not show the beacon on again"; exit 1; }
[ "${map_back%%.*}" -lt 5 ] || { echo "the map did not show the beacon on again"; exit 1; }
echo "1 passed, 0 failed"
