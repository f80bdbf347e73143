#!/usr/bin/env bash
# Real-window check of --watch as an author uses it: the level plays at once;
# a broken save shows its message at the top while the level runs on (a held
# key still walks); a fixed save reloads it and the message goes.
# Usage: real_window_watch.sh GAME_EXECUTABLE ARTIFACT_DIR
source "$(dirname "$0")/xvfb_session.sh" "$@"
level="$work/watched.level.json"
cp "$(dirname "$game")/maps/sandbox.level.json" "$level"

LOCALAPPDATA="$work" "$game" --watch --level "$level" &
game_pid=$!
wait_log "[SESSION] play" 120
sleep 1
xdotool key shift  # the first input may only focus the window
top() { convert "$artifacts/$1.png" -crop 1280x120+0+0 +repage "$artifacts/$1_top.png"; }
scene() { convert "$artifacts/$1.png" -crop 400x300+440+300 +repage "$artifacts/$1_scene.png"; }
shot() { sleep 0.4; import -window root "$artifacts/$1.png"; top "$1"; scene "$1"; }
differ() { compare -metric AE "$artifacts/$1_$3.png" "$artifacts/$2_$3.png" null: 2>&1 || true; }

shot watch_good
# A save cut short: refused, the level still running under the message.
head -c 200 "$level" > "$level.part" && mv "$level.part" "$level"
wait_log "[WATCH] refused" 5
shot watch_refused
xdotool keydown d; sleep 1.2; xdotool keyup d
shot watch_walked
kill -0 "$game_pid" || { echo "the game ended on a broken save"; exit 1; }
# Fixed again.
cp "$(dirname "$game")/maps/sandbox.level.json" "$level"
wait_log "[WATCH] reloaded" 5
shot watch_fixed
stop_game

# The message's own colour in the strip at the top, counted in pixels.
reds() {
  convert "$artifacts/$1_top.png" -alpha off -fuzz 12% -fill black +opaque "rgb(255,120,100)" \
    -fill white -opaque "rgb(255,120,100)" -format "%[fx:round(mean*w*h)]" info:
}
before=$(reds watch_good)
refused=$(reds watch_refused)
fixed=$(reds watch_fixed)
walked=$(differ watch_refused watch_walked scene)
echo "message pixels: before $before, refused $refused, fixed $fixed; walked under it: $walked"
[ "$refused" -gt $((before + 300)) ] || { echo "the refused save's message was not shown"; exit 1; }
[ "${walked%%.*}" -gt 1000 ] || { echo "the level did not run on under the message"; exit 1; }
[ "$fixed" -lt $((before + 50)) ] || { echo "the message stayed after the fixed save"; exit 1; }
echo "1 passed, 0 failed"
