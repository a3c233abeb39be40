# The one dependency and build step of the scripts (sourced, not run):
# scripts/run.sh, scripts/test.sh, scripts/screenshot.sh and
# scripts/idle_cpu.sh all bring in what is missing the same way.

# What the build needs (the tests and benchmarks are part of it), and what
# the test run adds (clang with its sanitizer runtime, clang-format).
VL_BUILD_PACKAGES=(cmake ninja-build g++ libsdl2-dev zlib1g-dev libgtest-dev
                   libgmock-dev libbenchmark-dev libfreetype-dev fonts-dejavu-core)
# The tests run the program in a real window on a virtual X display too.
VL_TEST_PACKAGES=(clang clang-format libclang-rt-14-dev xvfb xauth)
# What scripts/screenshot.sh adds: the virtual display and the PNG converter.
VL_SHOT_PACKAGES=(xvfb xauth netpbm)

# install_deps [test|shot]: installs the missing packages with apt-get
# (through sudo when not root).
install_deps() {
  local wanted=("${VL_BUILD_PACKAGES[@]}")
  if [ "${1:-}" = test ]; then wanted+=("${VL_TEST_PACKAGES[@]}"); fi
  if [ "${1:-}" = shot ]; then wanted+=("${VL_SHOT_PACKAGES[@]}"); fi
  local missing=()
  local p
  for p in "${wanted[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "== installing ${missing[*]}" >&2
  local sudo=()
  if [ "$(id -u)" != 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "Missing packages. Run as root: apt-get install -y ${missing[*]}" >&2
      return 1
    fi
    sudo=(sudo)
  fi
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
}

# build_game: installs what is missing, then builds the game and the sample
# data set in build/.
build_game() {
  install_deps
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build --target vorlane2 sample_data
}

# What the game reads of the sample set: the two archives (the generator
# packs every loose file it writes into them), the patch folder and the
# configuration. The loose copies beside them serve the tests alone.
VL_PLAY_ENTRIES=(master.dat critter.dat data vorlane2.cfg)

# prepare_play_folder <folder>: the game's own folder: what the game reads of
# the sample set, refreshed where the generator wrote newer files (a
# configuration written by the game stays), and a copy of the program. Loose
# copies of the sample set that an older play folder got are taken away.
prepare_play_folder() {
  local play=$1
  mkdir -p "$play"
  local entry name
  for entry in build/sample/*; do
    name=$(basename "$entry")
    [[ " ${VL_PLAY_ENTRIES[*]} " == *" $name "* ]] || rm -rf "${play:?}/$name"
  done
  for name in "${VL_PLAY_ENTRIES[@]}"; do
    cp -ru "build/sample/$name" "$play/"
  done
  cp build/vorlane2 "$play/vorlane2"
}
