#!/usr/bin/env bash
# Real-window check of the player's shadow in the perspective view. The
# campaign's map twice: the player on open ground south of the ice crater,
# its long shadow reaching east-north-east away from the camera; then the
# player just north of the crater, the far rim in front hiding the legs and
# so taking the shadow away.
# Takes about half a minute (two starts), so it is run by hand.
# Usage: real_window_player_shadow.sh GAME_EXECUTABLE ARTIFACT_DIR
source "$(dirname "$0")/xvfb_session.sh" "$@"

# player_level NAME X Y: the campaign with the player placed at (X, Y) under
# its own id, a free level opening on a plain briefing.
player_level() {
  awk -v id="$1" -v x="$2" -v y="$3" '
    /^  "id": / { print "  \"id\": \"" id "\","; next }
    /^  "player": \{/ {
      print "  \"player\": {\"spawn\": [" x ", " y "],"
      print "    \"navigation_fix\": {\"position\": [" x ", " y "], \"radius\": 4.0},"
      print "    \"return_to_base\": {\"position\": [" x ", " y "], \"radius\": 7.0}},"
      skip = 1; next
    }
    skip && /^  },?$/ { skip = 0; next }
    skip { next }
    { print }
  ' "$(dirname "$game")/maps/campaign.level.json" > "$work/$1.level.json"
  echo "$work/$1.level.json"
}

# Mean grey (0-255) of a crop of a shot.
mean() { convert "$1" -crop "$2" +repage -colorspace Gray -format "%[fx:int(mean*255)]" info:; }

start_game "$(player_level open_ground 102.0 72.0)" --renderer perspective
log_has "[SUSP CREATED]" || { echo "no suspension was made"; exit 1; }
sleep 0.5
open="$artifacts/player_shadow_open_ground.png"
import -window root "$open"
stop_game

start_game "$(player_level behind_rim 102.0 ${BEHIND_RIM_Y:-55.5})" --renderer perspective
sleep 0.5
rim="$artifacts/player_behind_crater_rim.png"
import -window root "$rim"
stop_game
# Right of the figure at hip height: the shadow on open ground, bright
# ice in the bowl where the shadow is left out; the same row far left is
# bare ground in both.
shade=$(mean "$open" 40x12+700+505)
bare=$(mean "$open" 40x12+200+505)
echo "open ground: shadow $shade, bare ground $bare"
[ "$shade" -lt 50 ] && [ "$shade" -lt $((bare / 2)) ] || { echo "no shadow beside the player"; exit 1; }
for crop in 40x12+700+505 40x12+700+560; do
  behind=$(mean "$rim" "$crop")
  echo "behind the rim, $crop: $behind"
  [ "$behind" -gt 60 ] || { echo "a shadow shows though the rim hides the figure"; exit 1; }
done
echo "1 passed, 0 failed"
