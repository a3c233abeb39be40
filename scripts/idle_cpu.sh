#!/usr/bin/env bash
# Measures how much of a core the game takes while it waits for input: it
# starts the game headless on the sample set (through the common build
# step), lets it settle, then samples its CPU time over a few seconds.
# Usage: scripts/idle_cpu.sh [menu|game|worldmap] [seconds]
#   menu: at the main menu; game: in the frame loop of a new game ('n');
#   worldmap: on the world map of a new game, opened by a first map script
#   that asks for it.
set -euo pipefail
cd "$(dirname "$0")/.."
where=${1:-menu}
seconds=${2:-5}
source scripts/deps.sh
build_game
if [ "$where" = worldmap ]; then cmake --build build --target vlasm; fi

play=$(mktemp -d)
trap 'rm -rf "$play"' EXIT
prepare_play_folder "$play"
events="$play/events.txt"
: >"$events"
if [ "$where" = game ]; then
  printf '1500 key N down\n1550 key N up\n' >"$events"
elif [ "$where" = worldmap ]; then
  # After the opening movies, which take their time on the real clock.
  printf '5000 key N down\n5050 key N up\n' >"$events"
  # The first map's script: on entering, a jump to map 0, the world map.
  mkdir -p "$play/data/scripts"
  cat >"$play/vlmap.asm" <<'ASM'
.entry
  push @init
  jmp
.code
.proc no_p_proc body=noop
.proc start body=noop
.proc map_enter_p_proc body=proc
init:
  set_global
  stop
noop:
  push_base
  pop_to_base
  pop_base
  pop_return
proc:
  push_base
  push 0
  push 0
  op 0x80E4
  pop_to_base
  pop_base
  pop_return
ASM
  build/tools/vlasm "$play/vlmap.asm" "$play/data/scripts/vlmap.int"
elif [ "$where" != menu ] && [ "$where" != game ]; then
  echo "usage: $0 [menu|game|worldmap] [seconds]" >&2
  exit 2
fi

export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-dummy} SDL_AUDIODRIVER=dummy VL_WINDOWED=1
export XDG_RUNTIME_DIR="$play" VL_HOST_EVENTS="$events"
(cd "$play" && exec ./vorlane2 >/dev/null 2>&1) &
game=$!
if [ "$where" = worldmap ]; then sleep 9; else sleep 3; fi
ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$game/stat"; }
start=$(cpu)
sleep "$seconds"
end=$(cpu)
kill -TERM "$game" 2>/dev/null || true
wait "$game" 2>/dev/null || true
awk -v used=$((end - start)) -v hz="$ticks" -v s="$seconds" -v w="$where" \
  'BEGIN { printf "%s: %.1f%% of a core over %d s\n", w, 100 * used / hz / s, s }'
