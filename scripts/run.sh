#!/usr/bin/env bash
# Installs what is missing, builds the game, writes the sample data set and
# starts the game on it.
# Pass --windowed to run in a window instead of full screen.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--windowed" ]; then
  export VL_WINDOWED=1
  shift
fi
source scripts/deps.sh
build_game
# The game keeps its configuration beside the program file and writes it at
# exit, so it plays from its own folder.
prepare_play_folder build/play
cd build/play
exec ./vorlane2 "$@"
