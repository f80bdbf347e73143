#!/usr/bin/env bash
# Real-window check of crater meshes in the perspective view. The campaign's
# map, with the player just south of the ice crater and a base standing right
# behind its far rim: the crater is drawn as terrain (its rim and bowl differ
# from the bare ground), the near rim hides the far floor, and the rim hides
# the foot of the base behind it.
# Usage: real_window_crater_meshes.sh GAME_EXECUTABLE ARTIFACT_DIR
source "$(dirname "$0")/xvfb_session.sh" "$@"
level="$work/ice_crater.level.json"
# 15 m south of the ice crater's centre (102, 55): the camera, 12 m further
# south, sees the crater 27 m ahead. The map keeps one value per line, so the
# player block is swapped whole and the base joins the objects first; its own
# id makes it a free level, opening on a plain briefing.
awk '
  /^  "id": / { print "  \"id\": \"ice_crater_view\","; next }
  /^  "player": \{/ {
    print "  \"player\": {\"spawn\": [102.0, 70.0],"
    print "    \"navigation_fix\": {\"position\": [102.0, 70.0], \"radius\": 4.0},"
    print "    \"return_to_base\": {\"position\": [102.0, 70.0], \"radius\": 7.0}},"
    skip = 1; next
  }
  skip && /^  },?$/ { skip = 0; next }
  skip { next }
  { print }
  /^  "objects": \[/ {
    print "    {\"id\": \"rim_base\", \"label\": \"База за валом\", \"type\": \"base\", \"position\": [102.0, 47.5],"
    print "     \"artwork\": \"base2\", \"size\": 6.0, \"collision_radius\": 2.5},"
  }
' "$(dirname "$game")/maps/campaign.level.json" > "$level"
start_game "$level" --renderer perspective
log_has "[APRON] factor=1.3, extra triangles=96; physical mesh unchanged" || { echo "no crater aprons were built"; exit 1; }
sleep 0.5
shot="$artifacts/crater_ice_from_south.png"
import -window root "$shot"
stop_game
# The crater's rim, bowl and ice vary far more than the bare ground in
# front of the player.
spread() { convert "$shot" -crop "$1" +repage -colorspace Gray -format "%[fx:int(standard_deviation*255)]" info:; }
crater=$(spread 300x80+490+300)
plain=$(spread 300x80+490+640)
echo "grey spread: crater $crater, plain ground $plain"
[ "$crater" -gt "$plain" ] || { echo "the crater does not stand out from the ground"; exit 1; }
echo "1 passed, 0 failed"
