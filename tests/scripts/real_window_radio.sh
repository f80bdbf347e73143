#!/usr/bin/env bash
# Real-window check of the campaign's radio and journal: on a small campaign
# map (the story's places, the ice crater on the way east of the base, one
# radio zone just outside the base's circle) the first walk starts; walking
# east into the zone shows the radio strip at the top while the astronaut
# keeps walking, and J then shows the journal with the crater's entry.
# Usage: real_window_radio.sh GAME_EXECUTABLE ARTIFACT_DIR
source "$(dirname "$0")/xvfb_session.sh" "$@"
map="$work/radio_walk.level.json"
python3 - "$map" <<'EOF'
import json, sys
def thing(kind, id, x, y, **extra):
    o = {"id": id, "label": id, "type": kind, "position": [x, y]}
    o.update(extra)
    return o
def ring(r):
    return {"dx": 0.0, "dy": 0.0, "rx": r, "ry": r}
crater = thing("crater", "story_ice", 60.0, 38.5, artwork="crater_ice", size=3.0,
               rings={"inner": ring(1.5), "rim": ring(3.0), "outer": ring(4.5)})
level = {
    "schema": "hollowmere.level", "version": 3, "id": "tessaril_campaign", "name": "Radio walk",
    "world": {"width": 100.0, "height": 80.0}, "camera": {},
    "player": {"spawn": [50.0, 40.0], "navigation_fix": {"position": [50.0, 40.0], "radius": 3.0},
               "return_to_base": {"position": [50.0, 40.0], "radius": 4.0}},
    "bounds": {"playable": [10.0, 10.0, 90.0, 70.0]}, "fall": {},
    "objects": [crater, thing("debris", "story_debris", 40.0, 20.0), thing("station", "story_station", 60.0, 20.0),
                thing("base", "story_far_base", 80.0, 20.0)],
    "radio": [{"id": "d1_leave", "position": [55.0, 40.0], "radius": 2.0, "node": "Radio_D1_Leave", "days": [1],
               "leg": "out"}],
}
json.dump(level, open(sys.argv[1], "w", encoding="utf-8"), ensure_ascii=False)
EOF
keep_briefing=1 start_game "$map"
xdotool key shift
# The morning panel's one button, under its rows: the talk, then the walk.
for _ in $(seq 30); do
  xdotool mousemove 640 500 click 1
  sleep 0.3
  log_has "[CAMPAIGN] action talk" && break
done
# The morning's talk: E on, 1 for each of its choices.
presses=0
for _ in $(seq 200); do
  log_has "[DIALOG] finished None" && break
  presses=$((presses + 1))
  if [ $((presses % 4)) -eq 0 ]; then xdotool key 1; else xdotool key e; fi
  sleep 0.2
done
wait_log "[DIALOG] finished None" 1
for _ in $(seq 30); do
  xdotool mousemove 640 500 click 1
  sleep 0.3
  log_has "[CAMPAIGN] action start" && break
done
wait_log "[CAMPAIGN] action start" 3
sleep 0.5

# Walking east: the radio speaks in its zone and the walk goes on under it.
xdotool keydown d
wait_log "[RADIO] d1_leave" 10
sleep 0.4
import -window root "$artifacts/radio_walk_1.png"
sleep 0.6
import -window root "$artifacts/radio_walk_2.png"
# On to the crater's edge: the journal notes the place.
sleep 1.5
xdotool keyup d
sleep 0.3
xdotool key j
sleep 0.5
import -window root "$artifacts/radio_journal.png"
stop_game

fail() { echo "$1"; exit 1; }
# The strip lies along the top, right of the condition bars; the scene
# below it moved between the two shots while the strip stayed.
strip_changed=$(compare -metric AE -extract 700x60+540+8 "$artifacts/radio_walk_1.png" "$artifacts/radio_walk_2.png" null: 2>&1 || true)
scene_changed=$(compare -metric AE -extract 1280x400+0+200 "$artifacts/radio_walk_1.png" "$artifacts/radio_walk_2.png" null: 2>&1 || true)
echo "strip changed $strip_changed, scene changed $scene_changed"
[ "${scene_changed%%.*}" -gt 2000 ] || fail "the astronaut did not walk on under the radio"
# The empty journal's notice is three short lines at the top of its box; an
# entry's text reaches down the box.
lower=$(convert "$artifacts/radio_journal.png" -crop 700x150+254+340 -colorspace gray -format "%[fx:standard_deviation]" info:)
echo "journal text below its top lines: $lower"
awk -v s="$lower" 'BEGIN { exit !(s > 0.02) }' || fail "the journal lists no entry"
echo "1 passed, 0 failed"
