#include "tools/sample/lift.h"

#include <cstdio>

#include "tools/sample/game_scripts.h"
#include "tools/sample/protos.h"

namespace sample {

namespace {

constexpr int kGrass = 2;
constexpr int kSand = 3;
constexpr int kStone = 4;
constexpr int kEmpty = 1;
constexpr int kItemScriptType = 3;
constexpr int32_t kHiddenFlags = 0x11;  // hidden, no blocking
constexpr int kFirstFiller = 3;         // the sample maps take 0..2

int32_t fid(int type, int index) { return (type << 24) | index; }

// The squares of one elevation: a stone floor within `ground` round the
// stop at `tile`.
std::vector<int32_t> floor_round(int tile, int ground) {
  std::vector<int32_t> squares(10000, square_word(kEmpty, kEmpty));
  const int row = tile / 200 / 2;
  const int column = tile % 200 / 2;
  for (int r = row - 8; r <= row + 8; ++r) {
    for (int c = column - 8; c <= column + 8; ++c) {
      const bool inner = r >= row - 2 && r <= row + 2 && c >= column - 2 && c <= column + 2;
      squares[size_t(r) * 100 + size_t(c)] = square_word(inner ? kStone : ground, kEmpty);
    }
  }
  return squares;
}

// A stop of the lift on elevation e: the call post with the lift's script
// (its record `sid`, its object id `id`) and the stub naming kind 0 and the
// level that counts from this map's first stop.
void stop(SampleMap& m, int tile, int elevation, int32_t sid, int32_t id) {
  MapObject post{kSampleCallPost, fid(2, 2), tile + kLiftPostOffset, elevation, 0, 0, 0, 0, {}};
  post.sid = sid;
  post.id = id;
  m.objects.push_back(post);
  m.objects.push_back(MapObject{kSampleLiftStub,
                                fid(2, 2),
                                tile + kLiftStubOffset,
                                elevation,
                                0,
                                kHiddenFlags,
                                0,
                                0,
                                {kLiftKind, elevation}});
  ScriptEntry entry{};
  entry.sid = sid;
  entry.list_index = sample_script_index(kLiftScript);
  entry.owner_id = id;
  entry.local_vars_offset = -1;
  m.scripts[kItemScriptType].push_back(entry);
}

// The top map lies in grass, the bottom one in sand.
SampleMap lift_map(const char* name, int floor_tile, int gallery_tile, int ground) {
  SampleMap m;
  m.name = name;
  m.entrance_tile = floor_tile;
  m.entrance_elevation = 0;
  m.entrance_rotation = 2;
  m.flags = 8;  // no squares on elevation 2
  m.squares[0] = floor_round(floor_tile, ground);
  m.squares[1] = floor_round(gallery_tile, ground);
  stop(m, floor_tile, 0, (kItemScriptType << 24) | 1, 6001);
  stop(m, gallery_tile, 1, (kItemScriptType << 24) | 2, 6002);
  return m;
}

// The lift's script: using a call post asks for the elevator whose stub
// stands beside it.
const char* const kLiftSource =
    ".entry\n  push @init\n  jmp\n.code\n"
    ".proc no_p_proc body=noop\n.proc start body=noop\n"
    ".proc use_p_proc body=use\n"
    "init:\n  set_global\n  stop\n"
    "noop:\n  push_base\n  pop_to_base\n  pop_base\n  pop_return\n"
    "use:\n  push_base\n  push 15\n  push -1\n  op 0x810B\n  pop\n"
    "  pop_to_base\n  pop_base\n  pop_return\n";

}  // namespace

SampleMap sample_lift_top() {
  return lift_map(kLiftTopMap, kLiftTopFloorTile, kLiftTopGalleryTile, kGrass);
}

SampleMap sample_lift_bottom() {
  return lift_map(kLiftBottomMap, kLiftBottomTile, kLiftBottomTile, kSand);
}

std::vector<SampleMap> sample_lift_fillers() {
  std::vector<SampleMap> maps;
  for (int i = kFirstFiller; i < kLiftTopMapIndex; ++i) {
    SampleMap m;
    char name[16];
    std::snprintf(name, sizeof(name), "xfill%02d.map", i);
    m.name = name;
    m.entrance_tile = 20100;
    m.entrance_elevation = 0;
    m.entrance_rotation = 0;
    m.flags = 2 | 4 | 8;  // no squares at all
    maps.push_back(m);
  }
  return maps;
}

const std::vector<YardScript>& lift_scripts() {
  static const std::vector<YardScript> scripts = {{kLiftScript, 0, kLiftSource}};
  return scripts;
}

}  // namespace sample

SAMPLE_WRITER(lift_maps, sample::kRankLoose) {
  using namespace sample;
  std::vector<SampleMap> maps = sample_lift_fillers();
  maps.push_back(sample_lift_top());
  maps.push_back(sample_lift_bottom());
  for (const SampleMap& m : maps) {
    if (!write_file(root / "maps" / m.name, map_file_bytes(m))) return false;
    const std::string base = m.name.substr(0, m.name.find('.'));
    if (!write_file(root / "maps" / (base + ".gam"),
                    std::string_view("// The map's own variables.\nMAP_GLOBAL_VARS:\n"))) {
      return false;
    }
  }
  return true;
}
