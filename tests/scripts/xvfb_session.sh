# Shared set-up of the real-window checks: a private virtual X display and
# the game started on a level in it. Source it from a check called with
# GAME_EXECUTABLE ARTIFACT_DIR, then call start_game LEVEL [OPTIONS...].
# Leaves $game, $artifacts, $game_pid, $work (LOCALAPPDATA) and $DISPLAY set;
# cleans up on exit. XVFB_SCREEN (WxHxDEPTH) sets another screen than 1280x720.
set -euo pipefail
game=$1
artifacts=$2
mkdir -p "$artifacts"
work=$(mktemp -d)
xvfb_pid=""
game_pid=""
cleanup() {
  # The game goes first, while its display still exists.
  if [ -n "$game_pid" ]; then
    kill "$game_pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$game_pid" 2>/dev/null || true
  fi
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The server picks a free display itself and writes its number when it is
# ready, so checks running side by side never race for one. -noreset: the
# server must not reset when xdotool disconnects as its last client, or a
# game connecting just then is refused.
exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 "${XVFB_SCREEN:-1280x720x24}" -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
read -r -t 30 -u "$display_fd" display_number || { echo "Xvfb did not start"; exit 1; }
exec {display_fd}<&-
export DISPLAY=":$display_number"
unset SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy
# The checks read the Russian texts, whatever the machine's locale.
export LANGUAGE=ru

# start_game LEVEL [MORE OPTIONS...]: a shipped map's file name, or a path.
# The game opens on its title menu, which start_game leaves by "Новая игра"
# (enter_play). A free level then shows its briefing, which start_game passes
# through to play (pass_briefing) unless keep_briefing is set or a dialogue
# node is asked for (the node's conversation comes first, over the briefing).
start_game() {
  local level=$1
  shift
  case "$level" in */*) ;; *) level="$(dirname "$game")/maps/$level" ;; esac
  LOCALAPPDATA="$work" "$game" --level "$level" "$@" &
  game_pid=$!
  # Waits for the window, but not for a game that has already given up.
  local shown=""
  local deadline=$((SECONDS + 120))
  while [ "$SECONDS" -lt "$deadline" ]; do
    if xdotool search --name "Hollowmere - " >/dev/null 2>&1; then shown=1; break; fi
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$shown" ]; then
    echo "the game window did not appear"; cat "$work/Hollowmere/game.log" || true; exit 1
  fi
  sleep 1
  enter_play
  case " $* " in *" --dialog-node "*) return ;; esac
  [ -n "${keep_briefing:-}" ] || pass_briefing
}

# The title menu's buttons on the 1280 x 720 screen: "Новая игра" centred at
# (666, 403), "Продолжить" at (666, 454).
title_new=403
title_continue=454

# Clicks a title button until the game leaves the title, then waits until
# the bars have opened and play has started.
enter_play() {
  local button=${1:-$title_new}
  # The first input after the window appears may only focus it.
  xdotool key shift
  for _ in $(seq 60); do
    # Relative to the window: it fills the screen but where a window manager places it.
    xdotool mousemove --window "$(xdotool search --name "Hollowmere - " | tail -1)" 666 "$button" click 1
    sleep 0.3
    log_has "[SESSION] leaving the title" && break
  done
  log_has "[SESSION] leaving the title" || { echo "the title was not left"; cat "$work/Hollowmere/game.log"; exit 1; }
  wait_log "[SESSION] play" 10
}

# The briefing's buttons on the 1280 x 720 screen: the first centred at
# (640, 277), one every 64 px below.
click_briefing() {
  xdotool mousemove 640 $((277 + 64 * $1)) click 1
  sleep 0.3
}

# Goes through the crew's talk (E on, 1 for its choice) until its end is
# logged. How many presses that takes depends on how fast the machine types.
# Every press the panel takes, a number without a choice on screen too, makes
# the next one wait 150 ms, so presses come 200 ms apart and 1 only every
# fourth press until a choice is logged.
finish_the_talk() {
  local presses=0
  for _ in $(seq 160); do
    log_has "[DIALOG] finished None" && break
    presses=$((presses + 1))
    if [ $((presses % 4)) -eq 0 ] && ! log_has "[DIALOG CHOICE]"; then
      xdotool key 1
    else
      xdotool key e
    fi
    sleep 0.2
  done
  log_has "[DIALOG] finished None" || { echo "the crew's talk did not end"; cat "$work/Hollowmere/game.log"; exit 1; }
  sleep 0.3
}

# The first clicks may come before a slow start shows the briefing: click
# the talk button until the talk is asked for.
hear_the_crew() {
  for _ in $(seq 60); do
    click_briefing 0
    log_has "[DIALOG PENDING] Intro" && break
  done
  log_has "[DIALOG PENDING] Intro" || { echo "the talk did not open"; cat "$work/Hollowmere/game.log"; exit 1; }
  finish_the_talk
}

# Talk, the first mission, start: play goes on from there.
pass_briefing() {
  # The first input after the window appears may only focus it.
  xdotool key shift
  hear_the_crew
  click_briefing 1
  click_briefing 0
  click_briefing 2
  wait_log "[BRIEFING] outing started" 3
}

# Ends the game with the window manager's quit signal and checks a clean exit.
stop_game() {
  kill -TERM "$game_pid"
  local status=0
  wait "$game_pid" || status=$?
  game_pid=""
  [ "$status" -eq 0 ] || { echo "exit status $status"; cat "$work/Hollowmere/game.log"; exit 1; }
  if grep -q "\[ERROR\]" "$work/Hollowmere/game.log"; then echo "error in the log"; cat "$work/Hollowmere/game.log"; exit 1; fi
}

log_has() { grep -qF -- "$1" "$work/Hollowmere/game.log"; }

# wait_log TEXT [SECONDS]: waits until the log has TEXT (fails the check if
# it never comes), for steps that must follow something the game does.
wait_log() {
  local deadline=$((SECONDS + ${2:-60}))
  until log_has "$1"; do
    [ "$SECONDS" -lt "$deadline" ] || { echo "never logged: $1"; cat "$work/Hollowmere/game.log"; exit 1; }
    sleep 0.1
  done
}
