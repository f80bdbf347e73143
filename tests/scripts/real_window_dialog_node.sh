#!/usr/bin/env bash
# Real-window check: --dialog-node keeps the node for play instead of dropping
# it. A node the dialogue scripts lack is refused at the first update with the
# message "Диалог не открыт" and the script's own words.
# Usage: real_window_dialog_node.sh GAME_EXECUTABLE ARTIFACT_DIR
source "$(dirname "$0")/xvfb_session.sh" "$@"
start_game sandbox.level.json --dialog-node Nowhere
# The refusal's message must be up before E can close it: a slow start may
# still be preparing the level.
wait_log "[DIALOG] ERROR: Yarn: неизвестный узел Nowhere"
sleep 0.3
import -window root "$artifacts/dialog_node_refused.png"
# The message takes the quit request while it is open: E closes it first.
xdotool key e
sleep 0.5
stop_game
log_has "[DIALOG PENDING] Nowhere" || { echo "the node was not pending"; cat "$work/Hollowmere/game.log"; exit 1; }
log_has "[DIALOG] ERROR: Yarn: неизвестный узел Nowhere" || { echo "the node was not refused"; cat "$work/Hollowmere/game.log"; exit 1; }
pending=$(grep -c -F "[DIALOG PENDING]" "$work/Hollowmere/game.log" || true)
[ "$pending" -eq 1 ] || { echo "the node was taken $pending times"; exit 1; }
echo "1 passed, 0 failed"
