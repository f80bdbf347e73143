#!/usr/bin/env bash
# Real-window check: walks to a beacon in the sandbox, switches it with E,
# asks for a navigation fix away from the base with R and closes the message
# with E. Usage: real_window_interact.sh GAME_EXECUTABLE ARTIFACT_DIR
source "$(dirname "$0")/xvfb_session.sh" "$@"
# The sandbox's beacon 1 talks before it lights; this check wants the plain
# switch, so it plays a copy whose beacon has nothing to say.
level="$work/plain_beacon.level.json"
python3 - "$(dirname "$game")/maps/sandbox.level.json" "$level" <<'PY'
import json, sys
document = json.load(open(sys.argv[1], encoding="utf-8"))
for item in document["objects"]:
    if item["id"] == "beacon_1":
        for key in ("dialogue_node", "dialogue_once", "dialogue_journal", "dialogue_effect"):
            item.pop(key, None)
json.dump(document, open(sys.argv[2], "w", encoding="utf-8"), ensure_ascii=False)
PY
start_game "$level"
# The beacon stands 6 m east of the spawn; its disk stops the walk.
xdotool keydown d
sleep 2.5
xdotool keyup d
sleep 0.3
import -window root "$artifacts/interact_near_beacon.png"
xdotool key e
sleep 0.5
import -window root "$artifacts/interact_beacon_on.png"
xdotool key r
sleep 0.5
import -window root "$artifacts/interact_navigation_message.png"
xdotool key e
sleep 0.5
import -window root "$artifacts/interact_message_closed.png"
stop_game
log_has "[TRY INTERACT] beacon_1 node=None" || { echo "no interaction logged"; exit 1; }
log_has "[BEACON] beacon_1 on" || { echo "the beacon did not switch on"; exit 1; }
# The navigation message is not logged; what shows it took the last E is that
# E did not reach the beacon a second time.
tries=$(grep -c -F "[TRY INTERACT]" "$work/Hollowmere/game.log" || true)
[ "$tries" -eq 1 ] || { echo "E reached play $tries times: the message did not take it"; cat "$work/Hollowmere/game.log"; exit 1; }
! log_has "[BEACON] beacon_1 off" || { echo "the closing E switched the beacon off"; exit 1; }
# The message showed and closed again: the closed frame matches the frame before R.
shown=$(compare -metric AE "$artifacts/interact_beacon_on.png" "$artifacts/interact_navigation_message.png" null: 2>&1 || true)
closed=$(compare -metric AE "$artifacts/interact_beacon_on.png" "$artifacts/interact_message_closed.png" null: 2>&1 || true)
echo "message pixels: $shown, after closing: $closed"
[ "${shown%%.*}" -gt 20000 ] || { echo "no message panel appeared"; exit 1; }
[ "${closed%%.*}" -lt 2000 ] || { echo "the message did not close"; exit 1; }
echo "1 passed, 0 failed"
