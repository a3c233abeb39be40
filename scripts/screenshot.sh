#!/usr/bin/env bash
# Starts the game through scripts/run.sh in a real window on a virtual X
# display, has the game write a picture of its window (the event script's
# "shot" command) and closes the game with Esc (an injected key press);
# converts the picture to PNG and prints the game's exit code. Fails when
# no picture was written.
# Usage: scripts/screenshot.sh [picture.png]   (default build/screenshot.png)
# Installs what it needs (xvfb, xauth, netpbm) through scripts/deps.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build/screenshot.png}")
mkdir -p "$(dirname "$out")"

# Build first, so that the timings below start with the game.
source scripts/deps.sh
install_deps shot
build_game >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
shot="$work/shot.ppm"
# Milliseconds after the window is made.
printf '2500 shot %s\n3500 key Escape down\n3550 key Escape up\n' "$shot" >"$work/events"

rm -f "$out"
unset SDL_VIDEODRIVER VL_WINDOWED
export VL_HOST_EVENTS="$work/events" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
code=0
xvfb-run -a -s "-screen 0 1024x768x24" scripts/run.sh || code=$?
echo "exit code: $code"
if [ ! -s "$shot" ] || ! pnmtopng "$shot" >"$out" 2>"$work/convert.err" || [ ! -s "$out" ]; then
  if [ -s "$work/convert.err" ]; then cat "$work/convert.err" >&2; fi
  rm -f "$out"
  echo "screenshot: no picture was written" >&2
  exit 1
fi
echo "screenshot: $out"
exit "$code"
