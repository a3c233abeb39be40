// Map files and map jumps on the sample maps: load, save and load again
// byte for byte, the saved copy preferred on the next entry, damaged and
// hostile files refused with the step's error and an empty map, names kept
// inside their field and the data folders, a failed save leaving the last
// good copy, the jump through the temple's exit grid, and the aging of a
// map left long ago.
#include <gtest/gtest.h>

#include <cstring>

#include "game/gametime.h"
#include "game/scripts.h"
#include "map_fixture.h"
#include "rules/item.h"
#include "tools/sample/protos.h"
#include "world/object_query.h"
#include "world/tile_draw.h"

namespace {

namespace fs = std::filesystem;

constexpr int kHeaderFlagsAt = 40;
constexpr int kHeaderGlobalsAt = 48;

void put_be32_at(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

int count_objects(int elevation) {
  int n = 0;
  for (Object* o = obj_find_first_at(elevation); o != nullptr; o = obj_find_next_at()) {
    if (o != obj_dude && o != obj_see_through) ++n;
  }
  return n;
}

using MapFileTest = MapTest;

// The yard's walkers and hand carry packs, a satchel within one, and
// items with scripts of their own; its exit to the temple goes to map 0.
TEST_F(MapFileTest, TheSampleMapsLoadSaveAndLoadByteForByte) {
  for (const char* name : {"vltemple.map", "vltower.map", "vlyard.map"}) {
    SCOPED_TRACE(name);
    const std::string n = name;
    const sample::SampleMap sample = n == "vltemple.map"  ? sample::sample_temple()
                                     : n == "vltower.map" ? sample::sample_tower()
                                                          : sample::sample_yard();
    ASSERT_EQ(map_load(name), 0);
    EXPECT_EQ(map_is_saved_copy(), 0);
    EXPECT_EQ(map_elevation, sample.entrance_elevation);
    EXPECT_EQ(tile_center(), sample.entrance_tile);
    EXPECT_EQ(obj_dude->tile, sample.entrance_tile);
    // The fresh map's own variables come from its ".GAM" file.
    ASSERT_EQ(num_map_global_vars, static_cast<int>(sample.globals.size()));
    EXPECT_EQ(map_get_global_var(0), sample.globals[0]);
    int placed = 0;
    for (int e = 0; e < 3; ++e) placed += count_objects(e);
    // A map with a map script has the script's hidden holder besides.
    const int holder = sample.script_index > 0 ? 1 : 0;
    EXPECT_EQ(placed, static_cast<int>(sample.objects.size()) + holder);

    // The copy written on the spot, loaded in place of the map, written again.
    ASSERT_EQ(map_save_in_game(0), 0);
    std::string base = name;
    base = base.substr(0, base.find('.'));
    for (char& c : base) c = static_cast<char>(toupper(c));
    const std::string first = saved_file(base + ".SAV");
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(map_load(name), 0);
    EXPECT_EQ(map_is_saved_copy(), 1);
    EXPECT_EQ(std::string(map_data.name), base + ".SAV");
    ASSERT_EQ(map_save_in_game(0), 0);
    EXPECT_TRUE(saved_file(base + ".SAV") == first);
    // No half-written file is left beside it.
    EXPECT_FALSE(saved_exists(base + ".SAV.NEW"));
  }
}

// An object on tile -1 of a map file is off the map: it loads onto the
// off-map list, and the map saves back with it, byte for byte.
TEST_F(MapFileTest, AnObjectOffTheMapLoadsOntoTheOffMapListAndSavesBack) {
  sample::SampleMap m = sample::sample_tower();
  m.name = "vloffmap.map";
  m.objects.insert(
      m.objects.begin(),
      sample::MapObject{
          sample::kSampleTree, 0x2000000, -1, sample::kTowerElevation, 0, 0, 0, 0, {}});
  put_map(m.name, sample::map_file_bytes(m));
  auto off_map_trees = [] {
    int n = 0;
    for (ObjectListNode* node = obj_offmap_list(); node != nullptr; node = node->next) {
      n += node->object->pid == sample::kSampleTree &&
           node->object->elevation == sample::kTowerElevation;
    }
    return n;
  };
  ASSERT_EQ(map_load(m.name.c_str()), 0);
  EXPECT_EQ(off_map_trees(), 1);
  ASSERT_EQ(map_save_in_game(0), 0);
  const std::string first = saved_file("VLOFFMAP.SAV");
  ASSERT_FALSE(first.empty());
  ASSERT_EQ(map_load(m.name.c_str()), 0);
  ASSERT_EQ(map_is_saved_copy(), 1);
  EXPECT_EQ(off_map_trees(), 1);
  ASSERT_EQ(map_save_in_game(0), 0);
  EXPECT_TRUE(saved_file("VLOFFMAP.SAV") == first);
}

TEST_F(MapFileTest, TheMapScriptIsReplacedOrRemoved) {
  const sample::SampleMap temple = sample::sample_temple();
  ASSERT_GT(temple.script_index, 0);
  ASSERT_EQ(map_load("vltemple.map"), 0);
  const int loaded = map_script_id;
  ASSERT_NE(loaded, -1);
  Script* script = nullptr;
  ASSERT_EQ(scr_ptr(loaded, &script), 0);
  const int list_index = script->list_index;

  EXPECT_EQ(map_set_script(-5), 0);
  EXPECT_EQ(map_script_id, -1);
  EXPECT_EQ(map_data.script_index, 0);
  EXPECT_EQ(scr_ptr(loaded, &script), -1);

  EXPECT_EQ(map_set_script(temple.script_index), 0);
  ASSERT_NE(map_script_id, -1);
  EXPECT_EQ(map_data.script_index, temple.script_index);
  ASSERT_EQ(scr_ptr(map_script_id, &script), 0);
  EXPECT_EQ(script->list_index, list_index);
}

TEST_F(MapFileTest, AnElevationWithoutSquaresOrSavedObjectsIsWrittenWithoutSquareData) {
  ASSERT_EQ(map_load("vltemple.map"), 0);
  ASSERT_EQ(map_save_in_game(0), 0);
  std::string saved = saved_file("VLTEMPLE.SAV");
  ASSERT_GE(saved.size(), 236u);
  const int flags = (uint8_t(saved[kHeaderFlagsAt + 3]));
  EXPECT_EQ(flags & 0xE, 8);  // elevations 0 and 1 hold squares, 2 does not
  // One object to be saved on elevation 2 makes its squares be written.
  Object* crate = put(sample::kSampleCrate, 20300, 2);
  ASSERT_NE(crate, nullptr);
  ASSERT_EQ(map_save_in_game(0), 0);
  std::string again = saved_file("VLTEMPLE.SAV");
  EXPECT_EQ(uint8_t(again[kHeaderFlagsAt + 3]) & 0xE, 0);
  EXPECT_GE(again.size(), saved.size() + 40000u);
}

TEST_F(MapFileTest, EverySquareReadHasItsRoofShown) {
  sample::SampleMap m = sample::sample_temple();
  for (int32_t& w : m.squares[0]) w |= kSquareRoofHidden | kSquareRoofNeverHidden;
  put_map("hidden.map", sample::map_file_bytes(m));
  ASSERT_EQ(map_load("hidden.map"), 0);
  int never = 0;
  for (int s = 0; s < kSquareGridSize; ++s) {
    EXPECT_EQ(map_squares(0)[s] & kSquareRoofHidden, 0) << s;
    never += (map_squares(0)[s] & kSquareRoofNeverHidden) != 0;
  }
  EXPECT_EQ(never, kSquareGridSize);
}

TEST_F(MapFileTest, DamagedFilesAreRefusedAndLeaveAnEmptyMap) {
  const std::vector<uint8_t> good = sample::map_file_bytes(sample::sample_temple());
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  for (uint32_t version : {18u, 21u}) {
    std::vector<uint8_t> b = good;
    put_be32_at(b, 0, version);
    cases.push_back({"version", b});
  }
  cases.push_back({"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 100)});
  cases.push_back({"squares cut", std::vector<uint8_t>(good.begin(), good.begin() + 20000)});
  cases.push_back({"objects cut", std::vector<uint8_t>(good.begin(), good.end() - 30)});
  {
    // Counts far beyond the file: refused before anything is allocated.
    std::vector<uint8_t> b = good;
    put_be32_at(b, kHeaderGlobalsAt, 0x7FFFFFFF);
    cases.push_back({"global count", b});
    b = good;
    put_be32_at(b, 32, 0x40000000);
    cases.push_back({"local count", b});
  }
  {
    // A script block count the section cannot hold.
    std::vector<uint8_t> b = good;
    const size_t scripts_at = 236 + 2 * 4 + 2 * 40000;
    put_be32_at(b, scripts_at, 0x7FFFFFFF);
    cases.push_back({"script count", b});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put_map("bad.map", c.bytes);
    EXPECT_EQ(map_load("bad.map"), -1);
    EXPECT_EQ(map_is_loaded(), 0);
    EXPECT_EQ(map_data.name[0], '\0');
    EXPECT_EQ(count_objects(0), 0);
    EXPECT_EQ(num_map_global_vars, 0);
    EXPECT_EQ(tile_center(), kMapDefaultTile);
  }
}

TEST_F(MapFileTest, NamesStayInsideTheirFieldAndTheDataFolders) {
  // A header name that fills its field without an end is cut inside it.
  std::vector<uint8_t> b = sample::map_file_bytes(sample::sample_tower());
  memset(b.data() + 4, 'A', 16);
  put_map("long.map", b);
  MapHeader header{};
  XFile* stream = db_fopen("maps\\long.map", "rb");
  ASSERT_NE(stream, nullptr);
  ASSERT_EQ(map_read_header(&header, stream), 0);
  db_fclose(stream);
  EXPECT_EQ(strlen(header.name), 15u);
  // Names that leave the folders are refused.
  fs::create_directories(dir_.path() / "outside");
  ASSERT_TRUE(sample::write_file(dir_.path() / "outside" / "x.map",
                                 sample::map_file_bytes(sample::sample_tower())));
  for (const char* name : {"..\\outside\\x.map", "\\..\\outside\\x.map", "../outside/x.map",
                           "a\\..\\..\\outside\\x.map", "averyveryverylongname.map"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(map_load(name), -1);
  }
  // A name beginning with '\' names a file of the data folders as it stands.
  EXPECT_EQ(map_load("\\maps\\vltower.map"), 0);
}

TEST_F(MapFileTest, AFailedSaveKeepsTheLastGoodCopyAndReportsIt) {
  ASSERT_EQ(map_load("vltemple.map"), 0);
  ASSERT_EQ(map_save_in_game(0), 0);
  const std::string good = saved_file("VLTEMPLE.SAV");
  // A crate holding an item that may not be saved: the object block fails
  // half way.
  Object* crate = put(sample::kSampleCrate, 20304, 0);
  Object* key = make(sample::kSampleKey);
  key->flags |= kObjectNoSave;
  ASSERT_EQ(obj_disconnect(key, nullptr), 0);  // held, not on the map
  ASSERT_EQ(item_add(crate, key, 1), 0);
  EXPECT_EQ(map_save_in_game(0), -1);
  EXPECT_TRUE(saved_file("VLTEMPLE.SAV") == good);
  EXPECT_FALSE(saved_exists("VLTEMPLE.SAV.NEW"));
  // A saved copy that cannot be read gives way to the map itself.
  ASSERT_TRUE(sample::write_file(data_ / "maps" / "VLTEMPLE.SAV", std::string_view("garbage")));
  xfile_forget_names();
  obj_remove_all();
  map_data.name[0] = '\0';
  ASSERT_EQ(map_load("vltemple.map"), 0);
  EXPECT_EQ(std::string(map_data.name), "VLTEMPLE.MAP");
  EXPECT_EQ(map_is_saved_copy(), 0);
}

TEST_F(MapFileTest, TheTemplesExitGridTakesThePlayerToTheTowersHall) {
  ASSERT_EQ(map_load("vltemple.map"), 0);
  ASSERT_EQ(map_pending_jump().map, 0);
  ASSERT_EQ(obj_move_to_tile(obj_dude, sample::kTempleExitGrid, 0, nullptr), 0);
  const MapJump jump = map_pending_jump();
  EXPECT_EQ(jump.map, sample::kTowerMapIndex);
  EXPECT_EQ(map_process_jump(), 0);
  EXPECT_EQ(map_pending_jump().map, 0);
  EXPECT_EQ(std::string(map_data.name), "VLTOWER.MAP");
  EXPECT_EQ(map_get_index(), sample::kTowerMapIndex);
  EXPECT_EQ(map_elevation, sample::kTowerElevation);
  EXPECT_EQ(obj_dude->tile, sample::kTowerStart);
  EXPECT_EQ(obj_dude->elevation, sample::kTowerElevation);
  EXPECT_EQ(tile_center(), sample::kTowerStart);
  // The hall's roof over the player is hidden, the one over the courtyard
  // below is not there at all.
  EXPECT_NE(map_squares(1)[50 * 100 + 50] & kSquareRoofHidden, 0);
  EXPECT_NE(map_squares(1)[46 * 100 + 46] & kSquareRoofHidden, 0);
  // The temple was saved on leaving.
  EXPECT_TRUE(saved_exists("VLTEMPLE.SAV"));
  // A jump asked for map 0 goes to the world map. Its screen cannot be
  // built without the window system: the party is back on the tower, as
  // it was kept on leaving.
  const MapJump world{0, 0, 0, 0};
  ASSERT_EQ(map_request_jump(&world), 0);
  EXPECT_EQ(map_pending_jump().map, -2);
  EXPECT_EQ(map_process_jump(), 0);
  EXPECT_EQ(map_pending_jump().map, 0);
  EXPECT_EQ(std::string(map_data.name), "VLTOWER.SAV");
  EXPECT_EQ(map_get_index(), sample::kTowerMapIndex);
  // The same map on another elevation is not loaded again.
  Object* crate = put(sample::kSampleCrate, 20500, 1);
  const MapJump down{sample::kTowerMapIndex, 0, 20104, 2};
  ASSERT_EQ(map_request_jump(&down), 0);
  EXPECT_EQ(map_process_jump(), 0);
  EXPECT_EQ(map_elevation, 0);
  EXPECT_EQ(obj_dude->tile, 20104);
  EXPECT_EQ(crate->tile, 20500);
}

TEST_F(MapFileTest, AMapLeftLongAgoTurnsItsDeadIntoBones) {
  ASSERT_EQ(map_load("vltemple.map"), 0);
  const int body_tile = 20306;
  Object* dead = put(sample::kSampleBot, body_tile, 0);
  dead->data.critter.combat.results |= kCombatResultDead;
  Object* remains = nullptr;
  ASSERT_EQ(obj_new(&remains, 0x500000B, -1), 0);
  ASSERT_EQ(obj_move_to_tile(remains, 20310, 0, nullptr), 0);
  const int living = count_objects(0);
  game_time_set(1000u * kTicksPerHour);

  map_data.last_visit_time = game_time_ticks() - 100u * kTicksPerHour;
  ASSERT_EQ(map_age_critters(), 0);  // too soon: nothing changes
  EXPECT_EQ(count_objects(0), living);

  map_data.last_visit_time = game_time_ticks() - 200u * kTicksPerHour;
  ASSERT_EQ(map_age_critters(), 0);
  Object* bones = obj_find_first_at_tile(0, body_tile);
  ASSERT_NE(bones, nullptr);
  EXPECT_EQ(bones->pid, 0x5000004);
  EXPECT_GE(bones->frame, 3);
  EXPECT_LE(bones->frame, 6);
  EXPECT_EQ(obj_find_next_at_tile(), nullptr);
  EXPECT_NE(obj_find_first_at_tile(0, 20310), nullptr);  // stays until stage 2

  map_data.last_visit_time = game_time_ticks() - 337u * kTicksPerHour;
  ASSERT_EQ(map_age_critters(), 0);
  EXPECT_EQ(obj_find_first_at_tile(0, 20310), nullptr);
  EXPECT_NE(obj_find_first_at_tile(0, body_tile), nullptr);  // bones are not aged again
}

TEST_F(MapFileTest, VariablesOutOfRangeAreReportedAndIgnored) {
  ASSERT_EQ(map_load("vltemple.map"), 0);
  ASSERT_EQ(map_alloc_local_vars(2), 0);
  EXPECT_EQ(map_set_local_var(1, 7), 0);
  EXPECT_EQ(map_get_local_var(1), 7);
  EXPECT_EQ(map_set_local_var(-1, 5), -1);
  EXPECT_EQ(map_get_local_var(2), 0);
  EXPECT_EQ(map_get_global_var(num_map_global_vars), 0);
  EXPECT_EQ(map_set_global_var(-1, 1), -1);
  EXPECT_EQ(map_disable_world_processing(), 1);
  EXPECT_EQ(map_disable_world_processing(), 0);
  map_enable_world_processing();
  EXPECT_EQ(map_world_processing_disabled(), 0);
}

}  // namespace
