#!/usr/bin/env bash
# Real-window check of the magnetic panel on a small level beside the
# isolated anomaly at (131, 60): a sample is recorded by walking across it
# (N, walk, N); the panel is shown at start on the magnetometer tab; M hides
# it and shows it again; a click on each tab of its header switches the
# content (navigation view, hand-kept map, back to the magnetometer); on the
# map tab the sample's mark is placed by the add button and a click on the
# map; with the full-screen tablet open a click on the tab strip does not
# reach the panel.
# Usage: real_window_magnetic_panel.sh GAME_EXECUTABLE ARTIFACT_DIR
source "$(dirname "$0")/xvfb_session.sh" "$@"
start_game "$(dirname "$0")/../data/magnetic_walk.level.json"
xdotool key shift
# Across the anomaly, recording: 6 m of it come from before the first N.
xdotool key n
xdotool keydown d; sleep 4.5; xdotool keyup d; sleep 0.2
xdotool key n
# The saved sample's notice lasts a few seconds; the shots that are compared
# are taken after it, whatever the machine's speed.
sleep 6.5
# The panel's corner on the 1280 x 720 window, and its tab headers.
px=784; py=116
panel() { convert "$artifacts/$1.png" -crop 480x500+$px+$py +repage "$artifacts/$1_panel.png"; }
differ() { compare -metric AE "$artifacts/$1_panel.png" "$artifacts/$2_panel.png" null: 2>&1 || true; }
shot() { sleep 0.4; import -window root "$artifacts/$1.png"; panel "$1"; }
tab() { xdotool mousemove $((px + $1)) $((py + 20)) click 1; }

shot panel_tab0
xdotool key m
shot panel_hidden
xdotool key m
shot panel_shown_again
tab 98
shot panel_tab1
tab 128
shot panel_tab2
# The add button, then a point on the map.
xdotool mousemove $((px + 300)) $((py + 159)) click 1
sleep 0.2
xdotool mousemove $((px + 260)) $((py + 300)) click 1
shot panel_tab2_marked
xdotool key Tab
sleep 0.3
tab 60
xdotool key Tab
shot panel_after_tablet
tab 60
shot panel_back_to_tab0
stop_game

hidden=$(differ panel_tab0 panel_hidden)
again=$(differ panel_tab0 panel_shown_again)
tab1=$(differ panel_tab0 panel_tab1)
tab2=$(differ panel_tab1 panel_tab2)
marked=$(differ panel_tab2 panel_tab2_marked)
kept=$(differ panel_tab2_marked panel_after_tablet)
back=$(differ panel_tab2_marked panel_back_to_tab0)
echo "hidden: $hidden, shown again: $again, tab 1: $tab1, tab 2: $tab2, marked: $marked, after the tablet: $kept, back: $back"
[ "${hidden%%.*}" -gt 100000 ] || { echo "M did not hide the panel"; exit 1; }
[ "${again%%.*}" -lt 2000 ] || { echo "M did not show the panel again"; exit 1; }
[ "${tab1%%.*}" -gt 5000 ] || { echo "the navigation tab did not open"; exit 1; }
[ "${tab2%%.*}" -gt 5000 ] || { echo "the map tab did not open"; exit 1; }
[ "${marked%%.*}" -gt 50 ] || { echo "no mark appeared on the map"; exit 1; }
[ "${kept%%.*}" -lt 2000 ] || { echo "a click under the open tablet reached the panel"; exit 1; }
[ "${back%%.*}" -gt 5000 ] || { echo "the magnetometer tab did not come back"; exit 1; }
echo "1 passed, 0 failed"
