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
# The game keeps its configuration beside the program file, so it runs from
# a copy inside the data folder.
cp build/vorlane2 build/sample/vorlane2
cd build/sample
exec ./vorlane2 "$@"
