/*
 * Makes the encounter maps and the two scripts that go with them. sample_wild() builds the same
 * field for whatever name it is given, and the writer stores it under three names, each with a
 * variables file beside it. The scripts share a common opening from head(), and each says one line
 * when its map_enter_p_proc runs.
 */
#include "tools/sample/wild_maps.h"

#include <string>

#include "tools/sample/game_scripts.h"
#include "tools/sample/sample.h"
#include "tools/sample/script_code.h"

namespace sample {

namespace {

using namespace code;

constexpr int kGrass = 2;
constexpr int kEmpty = 1;
constexpr int32_t kTreePid = 0x2000006;
constexpr int kSceneryType = 2;
// Only elevation 0 has squares.
constexpr int32_t kUpperElevationsEmpty = 4 | 8;

const char* kReturn = "  pop_to_base\n  pop_base\n  pop_return\n";
// The opening of a script up to the end of noop. The caller must append a body for each other
// label that procs names, such as enter.
std::string head(const std::string& procs) {
  return ".entry\n  push @init\n  jmp\n.code\n.proc no_p_proc body=noop\n" + procs +
         "init:\n  set_global\n  stop\nnoop:\n  push_base\n" + kReturn;
}
std::string procedure(const char* name, const Code& body) {
  return std::string(name) + ":\n  push_base\n" + body.text + kReturn;
}

}  // namespace

SampleMap sample_wild(const char* name) {
  SampleMap m;
  m.name = name;
  m.entrance_tile = kWildEntrance;
  m.entrance_elevation = 0;
  m.entrance_rotation = 0;
  m.flags = kUpperElevationsEmpty;
  // Only the squares of elevation 0 are filled, in keeping with the flags above.
  m.squares[0].assign(10000, square_word(kGrass, kEmpty));
  m.script_index = 1 + sample_script_index(kWildMapScript);
  // A few trees off the paths between the start points and the entrance.
  for (int tile : {92 * 200 + 92, 94 * 200 + 110, 108 * 200 + 91, 110 * 200 + 108, 98 * 200 + 86}) {
    // A tile is row * 200 + column, so 92 * 200 + 92 is row 92, column 92. The type goes into the
    // top byte: 2 << 24 is 0x2000000, the same top byte as in kTreePid.
    m.objects.push_back(MapObject{kTreePid, kSceneryType << 24, tile, 0, 0, 0, 0, 0, {}});
  }
  return m;
}

const std::vector<YardScript>& wild_scripts() {
  static const std::vector<YardScript> scripts = {
      {kWildMapScript, 0,
       head(".proc start body=noop\n.proc map_enter_p_proc body=enter\n") +
           procedure("enter", say("vlwild: map_enter_p_proc"))},
      {kRoverScript, 0,
       head(".proc start body=noop\n.proc map_enter_p_proc body=enter\n") +
           procedure("enter", say("vlrover: map_enter_p_proc"))},
  };
  return scripts;
}

}  // namespace sample

SAMPLE_WRITER(wild_maps, sample::kRankLoose) {
  using namespace sample;
  const fs::path folder = root / "maps";
  for (const char* name : {kWildOneMap, kWildTwoMap, kGladeMap}) {
    if (!write_file(folder / name, map_file_bytes(sample_wild(name)))) return false;
    std::string base = name;
    base = base.substr(0, base.find('.'));
    // The map's name up to the dot gives the companion file, xwild1.map with xwild1.gam. It holds
    // the heading alone, with no variables under it.
    if (!write_file(folder / (base + ".gam"), std::string_view("MAP_GLOBAL_VARS:\n"))) {
      return false;
    }
  }
  return write_file(seed_dir(root, "map_read") / kWildOneMap,
                    map_file_bytes(sample_wild(kWildOneMap)));
}
