#!/usr/bin/env bash
# Installs what the build needs, builds and runs every test: once with the
# default compiler, then once with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer, with the fuzz targets run briefly, and the
# test programs of the code that works across threads under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/deps.sh
install_deps test

jobs=$(nproc)
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy VL_WINDOWED=1

echo "== format"
# Every tracked source file as the repository's .clang-format lays it out.
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

echo "== layers"
# No file below the game level includes a header of a level above it.
bash scripts/layers.sh

# Each test program of a build run whole, all its tests in one process, as a
# person running one expects (ctest runs each test in a process of its own).
# The output of a run goes to <program>.whole.log beside it.
whole_runs() {
  local programs
  programs=$(cat "$1/tests/test_programs.txt")
  # shellcheck disable=SC2016
  echo "$programs" | xargs -P "$jobs" -I{} bash -c \
    'if ! "{}" >"{}.whole.log" 2>&1; then echo "FAILED whole run of {}:"; tail -n 40 "{}.whole.log"; exit 1; fi'
}

echo "== build (release with debug info, warnings are errors)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVL_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
echo "== tests"
ctest --test-dir build -j "$jobs" --output-on-failure
echo "== test programs run whole"
whole_runs build

echo "== build (clang, address and undefined-behaviour sanitizers, fuzz targets)"
CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DVL_SANITIZE=ON -DVL_FUZZ=ON -DVL_BENCH=OFF -DVL_WERROR=ON >/dev/null
cmake --build build-asan -j "$jobs"
echo "== tests under sanitizers"
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
ctest --test-dir build-asan -j "$jobs" --output-on-failure
echo "== test programs run whole under sanitizers"
whole_runs build-asan

# The test programs of the code that threads share (the sound device's thread
# and the program's), by their folders under tests/; a folder not there yet
# is skipped.
VL_TSAN_TESTS=(host sound)
tsan_targets=()
for name in "${VL_TSAN_TESTS[@]}"; do
  [ -d "tests/$name" ] && tsan_targets+=("test_$name")
done
echo "== build (clang, thread sanitizer: ${tsan_targets[*]})"
CC=clang CXX=clang++ cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DVL_TSAN=ON -DVL_BENCH=OFF -DVL_WERROR=ON >/dev/null
cmake --build build-tsan -j "$jobs" --target "${tsan_targets[@]}"
echo "== tests under the thread sanitizer"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan_suppressions.txt"
for target in "${tsan_targets[@]}"; do
  if ! "build-tsan/tests/$target" >"build-tsan/tests/$target.whole.log" 2>&1; then
    echo "FAILED $target under the thread sanitizer:"
    tail -n 60 "build-tsan/tests/$target.whole.log"
    exit 1
  fi
done
