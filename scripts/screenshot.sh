#!/usr/bin/env bash
# Starts the game through scripts/run.sh in a real window on a virtual X
# display, takes a screenshot of the whole display and closes the game with
# Esc (an injected key press); prints the game's exit code.
# Usage: scripts/screenshot.sh [picture.png]   (default build/screenshot.png)
# Needs xvfb and imagemagick (apt-get install -y xvfb xauth imagemagick).
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build/screenshot.png}")
mkdir -p "$(dirname "$out")"

# Build first, so that the timings below start with the game.
source scripts/deps.sh
build_game >/dev/null

events=$(mktemp)
trap 'rm -f "$events"' EXIT
# Milliseconds after the window is made.
printf '3500 key Escape down\n3550 key Escape up\n' >"$events"

unset SDL_VIDEODRIVER VL_WINDOWED
export VL_HOST_EVENTS="$events" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" OUT="$out"
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  scripts/run.sh &
  game=$!
  sleep 2.5
  import -window root "$OUT"
  code=0
  wait "$game" || code=$?
  echo "screenshot: $OUT"
  echo "exit code: $code"
  exit "$code"
'
