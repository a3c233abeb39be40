#!/usr/bin/env bash
# Measures how much of a core the game takes while it waits for input: it
# starts the game headless on the sample set (through the common build
# step), lets it settle, then samples its CPU time over a few seconds.
# Usage: scripts/idle_cpu.sh [menu|game] [seconds]
#   menu: at the main menu; game: in the frame loop of a new game ('n').
set -euo pipefail
cd "$(dirname "$0")/.."
where=${1:-menu}
seconds=${2:-5}
source scripts/deps.sh
build_game

play=$(mktemp -d)
trap 'rm -rf "$play"' EXIT
prepare_play_folder "$play"
events="$play/events.txt"
: >"$events"
if [ "$where" = game ]; then
  printf '1500 key N down\n1550 key N up\n' >"$events"
elif [ "$where" != menu ]; then
  echo "usage: $0 [menu|game] [seconds]" >&2
  exit 2
fi

export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-dummy} SDL_AUDIODRIVER=dummy VL_WINDOWED=1
export XDG_RUNTIME_DIR="$play" VL_HOST_EVENTS="$events"
(cd "$play" && exec ./vorlane2 >/dev/null 2>&1) &
game=$!
sleep 3
ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$game/stat"; }
start=$(cpu)
sleep "$seconds"
end=$(cpu)
kill -TERM "$game" 2>/dev/null || true
wait "$game" 2>/dev/null || true
awk -v used=$((end - start)) -v hz="$ticks" -v s="$seconds" -v w="$where" \
  'BEGIN { printf "%s: %.1f%% of a core over %d s\n", w, 100 * used / hz / s, s }'
