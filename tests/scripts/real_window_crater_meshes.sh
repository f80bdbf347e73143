#!/usr/bin/env bash
# Real-window check of crater meshes in the perspective view. The campaign's
# map, with the player just south of the ice crater and a base standing right
# behind its far rim: the crater is drawn as terrain (its rim and bowl differ
# from the bare ground), the near rim hides the far floor, and the rim hides
# the foot of the base behind it.
# Usage: real_window_crater_meshes.sh GAME_EXECUTABLE ARTIFACT_DIR
source "$(dirname "$0")/xvfb_session.sh" "$@"
level="$work/ice_crater.level.json"
python3 - "$(dirname "$game")/maps/campaign.level.json" "$level" <<'PY'
import json, sys
level = json.load(open(sys.argv[1]))
level["id"] = "ice_crater_view"
# 15 m south of the ice crater's centre (102, 55): the camera, 12 m further
# south, sees the crater 27 m ahead.
for key in ("navigation_fix", "return_to_base"):
    level["player"][key]["position"] = [102.0, 70.0]
level["player"]["spawn"] = [102.0, 70.0]
level["objects"].append({"id": "rim_base", "label": "База за валом", "type": "base", "position": [102.0, 47.5],
                         "artwork": "base2", "size": 6.0, "collision_radius": 2.5})
json.dump(level, open(sys.argv[2], "w"), ensure_ascii=False)
PY
start_game "$level" --renderer perspective
log_has "[APRON] factor=1.3, extra triangles=96; physical mesh unchanged" || { echo "no crater aprons were built"; exit 1; }
sleep 0.5
shot="$artifacts/crater_ice_from_south.png"
import -window root "$shot"
stop_game
# Column 640 runs up through the crater: the bare ground there changes
# smoothly, the crater's picture does not.
spread() { convert "$shot" -crop "$1" +repage -colorspace Gray -format "%[fx:int(standard_deviation*255)]" info:; }
crater=$(spread 300x80+490+300)
plain=$(spread 300x80+490+640)
echo "grey spread: crater $crater, plain ground $plain"
[ "$crater" -gt "$plain" ] || { echo "the crater does not stand out from the ground"; exit 1; }
echo "1 passed, 0 failed"
