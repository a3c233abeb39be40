#!/usr/bin/env bash
# Builds the game, writes the sample data set and starts the game on it.
# Pass --windowed to run in a window instead of full screen.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--windowed" ]; then
  export VL_WINDOWED=1
  shift
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target vorlane2 sample_data
# The game keeps its configuration beside the program file and writes it at
# exit, so it plays from its own folder: the sample set, refreshed where the
# generator wrote newer files, and a copy of the program.
mkdir -p build/play
cp -ru build/sample/. build/play/
cp build/vorlane2 build/play/vorlane2
cd build/play
exec ./vorlane2 "$@"
