// The world map's tables: the sample set read whole (every map at its
// index, the areas, terrains, encounter tables and types, tiles and the walk
// mask), tables of faults that end start-up or only the bad record, and the
// map and area lookups the rest of the game asks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "files/db.h"
#include "files/xfile.h"
#include "platform/debug.h"
#include "screens/worldmap/worldmap.h"
#include "screens/worldmap/worldmap_tables.h"
#include "support/support.h"
#include "tools/sample/lift.h"
#include "tools/sample/maps.h"
#include "tools/sample/sample.h"

namespace {

namespace fs = std::filesystem;

// Both are indexes into the sample's maps: 18 is the encounter map "Wild One", and 149 is the last
// of 150 maps, so it doubles as the highest index a lookup accepts.
constexpr int kWildOne = 18;
constexpr int kGlade = 149;

// The file layer on the sample set itself (read only).
class SampleTables : public ::testing::Test {
 protected:
  // The file layer works straight on the shared sample folder, so tests on this fixture may change
  // the tables in memory but must not write files. wm_config_read returns its failure instead of
  // ending the program, and a failed ASSERT here keeps the test body from running.
  void SetUp() override {
    ASSERT_EQ(db_init(VL_SAMPLE_DIR, nullptr, nullptr, 0), 0);
    ASSERT_EQ(wm_config_read(&fatal_), 0);
  }
  // The tables are reached through wm_tables() and outlive the fixture object, so they must be
  // freed here or the next test would start from this one's changes. gtest runs TearDown even
  // after a failed ASSERT in SetUp, so these calls can also follow a start that stopped half way.
  void TearDown() override {
    wm_tables_free();
    db_exit();
    xfile_forget_names();
  }
  const char* fatal_ = nullptr;
};

TEST_F(SampleTables, EveryMapKeepsTheIndexTheTestsKnow) {
  const WmTables& t = wm_tables();
  ASSERT_EQ(wmMapCount(), 150);
  struct Case {
    int index;
    const char* file;
  } cases[] = {{sample::kTempleMapIndex, "vltemple.MAP"},
               {sample::kTowerMapIndex, "vltower.MAP"},
               {sample::kYardMapIndex, "vlyard.MAP"},
               {3, "xfill03.MAP"},
               {13, "xfill13.MAP"},
               {sample::kLiftTopMapIndex, "xlift1.MAP"},
               {sample::kLiftBottomMapIndex, "xlift2.MAP"},
               {kGlade, "xglade.MAP"}};
  for (const Case& c : cases) {
    // The buffer starts as "x" so that a call which writes nothing cannot pass for one that filled
    // it in.
    char name[64] = "x";
    EXPECT_EQ(wmMapFileName(c.index, name, sizeof(name)), 0);
    EXPECT_STREQ(name, c.file);
    EXPECT_EQ(wmMapIndexByFileName(c.file), c.index) << c.file;
  }
  // The saved copy's name finds the map too, without regard to case.
  EXPECT_EQ(wmMapIndexByFileName("VLYARD.SAV"), sample::kYardMapIndex);
  EXPECT_EQ(wmMapIndexByFileName("nowhere.map"), -1);
  // These are the nearest indexes outside 0..149. A refused call must still clear the caller's
  // buffer, which is why "x" has to become an empty string below.
  for (int bad : {-1, 150}) {
    char name[64] = "x";
    EXPECT_EQ(wmMapFileName(bad, name, sizeof(name)), -1);
    EXPECT_STREQ(name, "");
  }
  // An encounter map: not kept, its music, sounds and start points.
  const MapInfo& wild = t.maps[kWildOne];
  EXPECT_STREQ(wild.lookup_name, "Wild One");
  EXPECT_STREQ(wild.music, "05grove");
  // Only the two named bits may differ from the defaults; comparing the whole value also catches a
  // bit changed by mistake.
  EXPECT_EQ(wild.flags, kWmMapFlagsDefault & ~(kWmMapSaved | kWmMapDeadBodiesAge));
  ASSERT_EQ(wild.ambient_count, 3);
  EXPECT_STREQ(wild.ambient[1].name, "brdchirp");
  EXPECT_EQ(wild.ambient[1].chance, 30);
  ASSERT_EQ(wild.start_count, 3);
  EXPECT_EQ(wild.starts[2].tile, 20300);
  // Two points in one value.
  EXPECT_EQ(t.maps[19].start_count, 2);
  EXPECT_EQ(t.maps[19].starts[1].tile, 18900);
  // No rest on the lift's bottom floor's ground level.
  EXPECT_EQ(t.maps[sample::kLiftBottomMapIndex].flags, kWmMapFlagsDefault & ~kWmMapCanRest0);
}

TEST_F(SampleTables, AreasTerrainsEncountersAndTiles) {
  const WmTables& t = wm_tables();
  ASSERT_EQ(t.areas.size(), 49u);
  const AreaInfo& valley = t.areas[0];
  EXPECT_EQ(valley.state, 1);
  EXPECT_EQ(valley.lock_state, 0);
  EXPECT_EQ(valley.entrance_count, 9);
  EXPECT_EQ(valley.entrances[1].map, sample::kTempleMapIndex);
  EXPECT_EQ(valley.entrances[1].elevation, 1);
  EXPECT_EQ(valley.entrances[5].state, 0);
  EXPECT_EQ(valley.entrances[8].state, 0);
  // The picture's index 900 sits in the low bits with 6 in the top byte, giving 100664196. Area 3
  // below holds -1 instead of such a packed id.
  EXPECT_EQ(valley.townmap_fid, (6 << 24) | 900);
  EXPECT_EQ(t.areas[2].lock_state, 1);
  EXPECT_EQ(t.areas[2].size, kWmAreaSmall);
  EXPECT_EQ(t.areas[3].townmap_fid, -1);

  ASSERT_EQ(t.terrains.size(), 4u);
  EXPECT_STREQ(t.terrains[3].name, "ridge");
  EXPECT_EQ(t.terrains[3].difficulty, 4);
  EXPECT_EQ(t.terrains[0].map_count, 2);
  // A terrain's random maps are held as map indexes, so 19 can be used directly on t.maps.
  EXPECT_EQ(t.terrains[0].maps[1], 19);
  EXPECT_EQ(t.frequency[5], 100);

  ASSERT_EQ(t.tables.size(), 2u);
  const EncounterTable& roads = t.tables[0];
  EXPECT_EQ(roads.map_count, 2);
  ASSERT_EQ(roads.entry_count, 4);
  const EncounterEntry& ambush = roads.entries[0];
  EXPECT_EQ(ambush.scenery, 1);
  ASSERT_EQ(ambush.group_count, 2);
  EXPECT_EQ(ambush.groups[0].min, 2);
  EXPECT_EQ(ambush.groups[0].max, 3);
  EXPECT_EQ(ambush.groups[0].relation, 1);
  EXPECT_EQ(ambush.groups[1].base_type, -1);  // the player
  const EncounterEntry& fight = roads.entries[1];
  EXPECT_EQ(fight.counter, 2);
  EXPECT_EQ(fight.groups[0].relation, 2);
  // Connectors stand between terms, so two terms use only connectors[0]. It is 1 here and 2 for
  // the special entry below, the same 2 that the written tables get from the word "or".
  ASSERT_EQ(fight.condition.count, 2);
  EXPECT_EQ(fight.condition.terms[0].type, kWmTermRandom);
  EXPECT_EQ(fight.condition.terms[0].param, 50);
  EXPECT_EQ(fight.condition.terms[1].type, kWmTermGlobal);
  EXPECT_EQ(fight.condition.terms[1].param, 3);
  EXPECT_EQ(fight.condition.terms[1].op, 4);
  EXPECT_EQ(fight.condition.connectors[0], 1);
  const EncounterEntry& special = roads.entries[2];
  EXPECT_EQ(special.flags & kWmEntrySpecial, kWmEntrySpecial);
  EXPECT_EQ(special.map, kGlade);
  EXPECT_EQ(special.condition.connectors[0], 2);
  EXPECT_EQ(special.condition.terms[1].type, kWmTermDays);
  EXPECT_EQ(special.condition.terms[1].value, 30);
  EXPECT_EQ(t.tables[1].entries[0].condition.terms[0].type, kWmTermCritters);
  EXPECT_EQ(roads.entries[3].condition.terms[0].type, kWmTermTimeOfDay);
  EXPECT_EQ(roads.entries[3].condition.terms[0].op, 3);

  // Every formation, read as the groups named them.
  ASSERT_EQ(t.base_types.size(), 6u);
  // Indexing by formation relies on the values lying in 0..5; a new formation needs a larger
  // array. With exactly six base types, all six slots can be true only if no two types share a
  // formation.
  bool formations[6] = {};
  for (const EncBaseType& b : t.base_types) formations[b.formation] = true;
  for (bool seen : formations) EXPECT_TRUE(seen);
  int rovers = -1;
  // The index comes back through the pointer and the return value tells success, so the ASSERT
  // must come before the index is cast to size_t: a -1 left in place would become a huge
  // subscript.
  ASSERT_EQ(wmFindEncBaseType("rovers", &rovers), 0);
  const EncBaseType& r = t.base_types[size_t(rovers)];
  EXPECT_EQ(r.distance, 8);
  EXPECT_EQ(r.critters[0].single, 0);
  EXPECT_EQ(r.critters[0].ratio, 60);
  EXPECT_EQ(r.critters[0].team, 8);
  ASSERT_EQ(r.critters[0].item_count, 2);
  EXPECT_EQ(r.critters[0].items[0].min, 5);
  EXPECT_EQ(r.critters[0].items[0].max, 20);
  EXPECT_EQ(r.critters[0].items[1].wielded, 1);
  int hermit = -1;
  ASSERT_EQ(wmFindEncBaseType("hermit", &hermit), 0);
  EXPECT_EQ(t.base_types[size_t(hermit)].critters[0].single, 1);
  EXPECT_EQ(t.base_types[size_t(hermit)].critters[0].tile, 20102);
  int pilgrims = -1;
  ASSERT_EQ(wmFindEncBaseType("pilgrims", &pilgrims), 0);
  EXPECT_EQ(t.base_types[size_t(pilgrims)].critters[1].pid, -1);  // pid:0

  // Six tiles at three across make two rows. A tile is 350 by 300 pixels, so the world is 3 * 350
  // = 1050 wide and 2 * 300 = 600 high.
  ASSERT_EQ(t.tiles.size(), 6u);
  EXPECT_EQ(t.num_horizontal_tiles, 3);
  EXPECT_EQ(wm_world_width(), 1050);
  EXPECT_EQ(wm_world_height(), 600);
  // Sub-tiles are indexed by row first, then column, while the keys in worldmap.txt put the column
  // first: subtiles[0][6] is the key "6_0", and subtiles[5][0] is "0_5".
  EXPECT_EQ(t.tiles[3].subtiles[5][0].fill, 2);  // fill_s
  EXPECT_EQ(t.tiles[2].subtiles[0][6].terrain, 3);
}

TEST_F(SampleTables, TheWalkMaskBlocksItsBitsOnly) {
  // Tile 4 (x 350..699, y 300..599) blocks rows 120..149 from column 60.
  struct Case {
    // World position (410, 420) is tile column 410 / 350 = 1 and row 420 / 300 = 1, so tile 1 * 3
    // + 1 = 4 at its pixel (60, 120). The next cases take the far corner of the block, then one
    // pixel left of it and one row below it. (60, 120) is the same pixel in tile 0, which shows
    // that the right tile's mask is used. The last three lie outside the world and must answer 0
    // without reaching past the tiles.
    int x, y, blocked;
  } cases[] = {{350 + 60, 300 + 120, 1},
               {350 + 349, 300 + 149, 1},
               {350 + 59, 300 + 120, 0},
               {350 + 60, 300 + 150, 0},
               {60, 120, 0},
               {-1, 0, 0},
               {1050, 10, 0},
               {10, 600, 0}};
  for (const Case& c : cases) EXPECT_EQ(wmIsBlocked(c.x, c.y), c.blocked) << c.x << "," << c.y;
}

TEST_F(SampleTables, AreaAndMapQueries) {
  int area = -1;
  EXPECT_EQ(wmAreaOfMap(sample::kLiftBottomMapIndex, &area), 0);
  EXPECT_EQ(area, 0);
  // The two lookups differ on the glade: wmAreaOfMap still returns 0 with area 0, while
  // wmFindAreaOfMap returns -1 and overwrites the caller's 0 with -1. Code that must notice a map
  // without an area needs the second one.
  EXPECT_EQ(wmAreaOfMap(kGlade, &area), 0);
  EXPECT_EQ(area, 0);
  EXPECT_EQ(wmFindAreaOfMap(kGlade, &area), -1);
  EXPECT_EQ(area, -1);
  EXPECT_EQ(wmFindAreaOfMap(22, &area), 0);
  EXPECT_EQ(area, 2);
  int entrance = -1;
  // Elevation -1 on the entrance's side matches any.
  EXPECT_EQ(wmAreaFindEntrance(0, sample::kLiftTopMapIndex, 1, &entrance), 0);
  EXPECT_EQ(entrance, 4);
  // Here the elevation does count: entrance 1 leads to the temple's elevation 1, so asking for 1
  // finds it and asking for 2 finds nothing.
  EXPECT_EQ(wmAreaFindEntrance(0, sample::kTempleMapIndex, 1, &entrance), 0);
  EXPECT_EQ(entrance, 1);
  EXPECT_EQ(wmAreaFindEntrance(0, sample::kTempleMapIndex, 2, &entrance), -1);

  // The lift's bottom floor's entrance is off until the player comes there.
  EXPECT_EQ(wmMapEntranceKnown(sample::kLiftBottomMapIndex), 0);
  EXPECT_EQ(wmMapSetEntranceState(sample::kLiftBottomMapIndex, 0, 1), 0);
  EXPECT_EQ(wmMapEntranceKnown(sample::kLiftBottomMapIndex), 1);
  EXPECT_EQ(wmMapSetEntranceState(sample::kLiftBottomMapIndex, 2, 1), -1);
  EXPECT_EQ(wmMapSetEntranceState(150, 0, 1), -1);
  // An encounter map is not kept: nothing to mark.
  EXPECT_EQ(wmMapSetEntranceState(kWildOne, 0, 1), 0);
  EXPECT_EQ(wmMapIsSaved(kWildOne), 0);
  EXPECT_EQ(wmMapIsSaved(sample::kYardMapIndex), 1);

  // A hidden area asked to be visited becomes known.
  AreaInfo& fernwick = wm_tables().areas[1];
  EXPECT_EQ(wmAreaKnownState(1), 0);
  EXPECT_EQ(wmAreaSetKnownState(1, 2), 1);
  EXPECT_EQ(fernwick.known_state, 1);
  EXPECT_EQ(wmAreaIsKnown(1), 1);
  // The same request has a different effect the second time. The first call only raised the hidden
  // area from 0 to 1; now that it is known, asking for 2 really stores 2. Both calls return 1.
  EXPECT_EQ(wmAreaSetKnownState(1, 2), 1);
  EXPECT_EQ(fernwick.known_state, 2);
  // 49 is one past the last area. This function reports a refusal with 0, unlike the position and
  // entrance calls, which report it with -1.
  EXPECT_EQ(wmAreaSetKnownState(49, 1), 0);
  // Area 2 is locked: only a forced switch holds.
  EXPECT_EQ(wmAreaSetVisible(2, 0, 0), 0);
  EXPECT_EQ(wm_tables().areas[2].state, 1);
  EXPECT_EQ(wmAreaSetVisible(2, 0, 1), 1);
  EXPECT_EQ(wmAreaIsKnown(2), 0);

  // Area 0 never moves; other places inside the world only.
  EXPECT_EQ(wmAreaSetPosition(0, 500, 500), 0);
  EXPECT_EQ(wm_tables().areas[0].x, 173);
  // (1049, 599) is the last pixel of the 1050 by 600 world, so x = 1050 in the refused case is the
  // first column outside it.
  EXPECT_EQ(wmAreaSetPosition(1, 1049, 599), 0);
  EXPECT_EQ(fernwick.x, 1049);
  EXPECT_EQ(wmAreaSetPosition(1, 1050, 0), -1);
  EXPECT_EQ(wmAreaSetPosition(1, 0, -1), -1);
  EXPECT_EQ(wmAreaSetPosition(49, 1, 1), -1);

  // Setting the current area also puts the party at that area's position, so the coordinates below
  // are the ones area 1 was moved to above. The refused moves must not have disturbed them.
  EXPECT_EQ(wmSetCurrentArea(1), 0);
  int x = 0, y = 0;
  wmGetPosition(&x, &y);
  EXPECT_EQ(x, 1049);
  EXPECT_EQ(y, 599);
  wmGetCurrentArea(&area);
  EXPECT_EQ(area, 1);
  EXPECT_EQ(wmSetCurrentArea(-1), -1);

  // Music from a script: plain names only.
  EXPECT_EQ(wmSetMapMusic(kWildOne, "03calm"), 0);
  EXPECT_STREQ(wm_tables().maps[kWildOne].music, "03calm");
  // A name with path parts, a null name and an index past the last map are all refused, and the
  // final check shows that the refusals left the earlier "03calm" in place.
  EXPECT_EQ(wmSetMapMusic(kWildOne, "..\\..\\x"), -1);
  EXPECT_EQ(wmSetMapMusic(kWildOne, nullptr), -1);
  EXPECT_EQ(wmSetMapMusic(150, "a"), -1);
  EXPECT_STREQ(wm_tables().maps[kWildOne].music, "03calm");
}

// Tables written for one test under a folder of its own.
class WrittenTables : public ::testing::Test {
 protected:
  // Nothing is read here: each test first writes its own files and then calls read(), since the
  // faults under test lie in those files.
  void SetUp() override {
    fs::create_directories(dir_.path() / "data");
    ASSERT_EQ(db_init(dir_.str().c_str(), nullptr, nullptr, 0), 0);
  }
  void TearDown() override {
    wm_tables_free();
    db_exit();
    xfile_forget_names();
  }
  // The ASSERT leaves only this helper, not the calling test, though the test is still marked as
  // failed. Names are forgotten after the write so that a file which was absent or different at an
  // earlier read is looked up afresh.
  void write(const char* name, const std::string& text) {
    ASSERT_TRUE(sample::write_file(dir_.path() / "data" / name, std::string_view(text)));
    xfile_forget_names();
  }
  // fs::remove just returns false when the file does not exist, so a test can call this without
  // having written the file.
  void remove(const char* name) {
    fs::remove(dir_.path() / "data" / name);
    xfile_forget_names();
  }
  // Two maps, the second with `extra` key lines.
  static std::string maps(const std::string& extra = "") {
    return "[Map 000]\nlookup_name=Field\nmap_name=Field1\n"
           "[Map 001]\nlookup_name=Wood\nmap_name=wood1\n" +
           extra;
  }
  // `count` areas, the first with an entrance to the field.
  static std::string city(int count, const std::string& first_extra = "") {
    std::string text;
    for (int i = 0; i < count; ++i) {
      char head[64];
      snprintf(head, sizeof(head), "[Area %02d]\n", i);
      text += head;
      text += "area_name=A\nworld_pos=10,10\nstart_state=off\nsize=small\ntownmap_art_idx=-1\n";
      if (i == 0) text += "entrance_0=on, 1, 2, Field, 0, 100, 0\n" + first_extra;
    }
    return text;
  }
  // One terrain, one table and `tiles` whole tiles, `across` a row.
  static std::string world(int tiles, int across, const std::string& extra = "",
                           const std::string& entries = "enc_00=chance:5, Enc: (1-2) player\n") {
    std::string text = "[data]\nterrain_types=Plain:2\n" + extra +
                       "[Encounter Table 0]\nlookup_name=Plains\n" + entries +
                       "[Tile Data]\nnum_horizontal_tiles=" + std::to_string(across) + "\n";
    for (int t = 0; t < tiles; ++t) {
      text += "[Tile " + std::to_string(t) + "]\nart_idx=1\n";
      for (int r = 0; r < 6; ++r) {
        for (int c = 0; c < 7; ++c) {
          text += std::to_string(c) + "_" + std::to_string(r) +
                  "=plain, no_fill, rare, none, common, plains\n";
        }
      }
    }
    return text;
  }
  void write_all(const std::string& m, const std::string& c, const std::string& w) {
    write("maps.txt", m);
    write("city.txt", c);
    write("worldmap.txt", w);
  }
  // Clearing the pointer first keeps the text of an earlier case from passing as this one's. Tests
  // call this repeatedly without freeing the tables in between.
  int read() {
    fatal_ = nullptr;
    return wm_config_read(&fatal_);
  }
  testsupport::TempDir dir_;
  const char* fatal_ = nullptr;
};

TEST_F(WrittenTables, FaultsThatEndStartUp) {
  std::string entries40;
  for (int i = 0; i < 40; ++i) {
    char line[64];
    snprintf(line, sizeof(line), "enc_%02d=chance:1, Enc: player\n", i);
    entries40 += line;
  }
  // This cuts the whole line for column 3, row 4. The length runs from the key to its newline,
  // plus one so that the newline goes too and no blank line stays behind.
  std::string one_missing = world(1, 1);
  one_missing.erase(one_missing.find("3_4="), one_missing.find("\n", one_missing.find("3_4=")) -
                                                  one_missing.find("3_4=") + 1);
  // Each case breaks one thing in an otherwise good set, so the expected text names the step that
  // failed. Where a value is replaced, its offset is searched in a second, identical text; both
  // calls must build the same string or the cut lands elsewhere. "not whole rows" has 5 tiles at 3
  // across, which leaves 2 over.
  struct Case {
    const char* what;
    std::string maps, city, world;
    const char* fatal;
  } cases[] = {
      {"48 areas", maps(), city(48), world(1, 1), "\nwmAreaInit::Error loading Cities!"},
      {"50 areas", maps(), city(50), world(1, 1), "\nwmAreaInit::Error loading Cities!"},
      {"no city.txt", maps(), "", world(1, 1), "\nwmAreaInit::Error loading Cities!"},
      {"no size", maps(), city(49, "").replace(city(49).find("size=small\n"), 11, ""), world(1, 1),
       "\nwmConfigInit::Error loading areas!"},
      {"no map name", maps("[Map 002]\nlookup_name=Pond\n"), city(49), world(1, 1),
       "\nwmConfigInit::Error loading maps!"},
      {"no tile data", maps(), city(49), "[data]\nterrain_types=Plain:1\n",
       "\nwmConfigInit::Error loading tile data!"},
      {"zero across", maps(), city(49), world(2, 0), "\nwmConfigInit::Error loading tile data!"},
      {"not whole rows", maps(), city(49), world(5, 3), "\nwmConfigInit::Error loading tile data!"},
      {"a sub-tile missing", maps(), city(49), one_missing, "\nwmConfigInit::Error loading tiles!"},
      {"unknown terrain", maps(), city(49),
       world(1, 1).replace(world(1, 1).find("2_2=plain"), 9, "2_2=swamp"),
       "\nwmConfigInit::Error loading tiles!"},
      {"a 41st entry", maps(), city(49), world(1, 1, "", entries40 + "enc_40=chance:1\n"),
       "\nwmConfigInit::Error: Encounter Table: Too many table indexes!!"},
  };
  for (const Case& c : cases) {
    // An empty city text stands for a missing file. The file has to be removed because the case
    // before it wrote one; the next case writes it again.
    if (c.city.empty()) {
      write("maps.txt", c.maps);
      remove("city.txt");
      write("worldmap.txt", c.world);
    } else {
      write_all(c.maps, c.city, c.world);
    }
    EXPECT_EQ(read(), -1) << c.what;
    EXPECT_STREQ(fatal_, c.fatal) << c.what;
    // A failed read must leave no tiles, even when the fault came up only while tiles were being
    // read.
    EXPECT_TRUE(wm_tables().tiles.empty()) << c.what;
  }
  // Exactly 40 entries read.
  write_all(maps(), city(49), world(1, 1, "", entries40));
  ASSERT_EQ(read(), 0);
  EXPECT_EQ(wm_tables().tables[0].entry_count, 40);
}

TEST_F(WrittenTables, BadValuesFailTheReaderWithoutEndingIt) {
  // These faults also return -1, but with no fatal text. The null pointer is how a caller tells
  // them from the faults that end start-up.
  struct Case {
    const char* what;
    std::string maps, city;
  } cases[] = {
      {"saved=maybe", maps("saved=maybe\n"), city(49)},
      {"a rest word", maps("can_rest_here=yes,perhaps,no\n"), city(49)},
      {"a map name with a path", maps("[Map 002]\nlookup_name=Up\nmap_name=..\\up\n"), city(49)},
      {"an entrance to no map", maps(), city(49, "entrance_1=on, 1, 2, Lake, 0, 100, 0\n")},
      {"a size word", maps(), city(49, "").replace(city(49).find("size=small"), 10, "size=huge")},
  };
  for (const Case& c : cases) {
    write_all(c.maps, c.city, world(1, 1));
    EXPECT_EQ(read(), -1) << c.what;
    EXPECT_EQ(fatal_, nullptr) << c.what;
  }
}

TEST_F(WrittenTables, FlagsNamesAndStartPoints) {
  const std::string long_name(45, 'q');
  // Of the three start points only the second survives: 40000 and -5 are off the grid, while 39999
  // is its last tile. In that second value "elev:2" comes after the tile and is not taken, so the
  // elevation stays 0. The seven sounds also go one over the limit of six.
  write_all(maps("can_rest_here=yes, no, yes\nmusic=" + long_name +
                 "\nambient_sfx=a:1,b:1,c:1,d:1,e:1,f:1,g:1\n"
                 "random_start_point_0=elev:1, tile_num:40000\n"
                 "random_start_point_1=tile_num:39999, elev:2, nonsense\n"
                 "random_start_point_2=elev:0,tile_num:-5\n"),
            city(49), world(1, 1));
  // The capture starts before the read and must live until the last look at its text, since the
  // cut name and the dropped sound show up as messages while the read itself succeeds.
  testsupport::DebugCapture debug;
  ASSERT_EQ(read(), 0);
  const MapInfo& wood = wm_tables().maps[1];
  // 47 is binary 101111: of the low six bits only the one worth 16 is clear, matching the single
  // "no" among the three rest words.
  EXPECT_EQ(wood.flags, 47);
  EXPECT_EQ(std::string(wood.music), std::string(40, 'q'));
  EXPECT_NE(debug.text().find("music name cut to 40 characters"), std::string::npos);
  EXPECT_EQ(wood.ambient_count, 6);
  EXPECT_NE(debug.text().find("Too many!  Str: g:1, MapIdx: 1"), std::string::npos);
  // Tiles outside the grid are refused; an unknown token ends a value.
  ASSERT_EQ(wood.start_count, 1);
  EXPECT_EQ(wood.starts[0].tile, 39999);
  EXPECT_EQ(wood.starts[0].elevation, 0);  // "elev" must come first
  // The file says "Field1"; map names are stored in lower case.
  EXPECT_STREQ(wm_tables().maps[0].map_name, "field1");
}

TEST_F(WrittenTables, RandomMapsStopAtTwenty) {
  std::string m = maps();
  std::string list;
  for (int i = 0; i < 21; ++i) {
    char head[32];
    // Numbering goes on from the two maps that maps() already wrote, so M0 is map 2 and M20 is map
    // 22.
    snprintf(head, sizeof(head), "[Map %03d]\n", i + 2);
    m += head + std::string("lookup_name=M") + std::to_string(i) + "\nmap_name=m" +
         std::to_string(i) + "\n";
    char line[32];
    snprintf(line, sizeof(line), "map_%02d=M%d\n", i, i);
    list += line;
  }
  const std::string extra = "[Random Maps: plain]\n" + list + "[Random Maps: hill]\nmap_00=M1\n";
  std::string w = world(1, 1, extra);
  // The search hits the terrain list because "Plain:2" with its colon stands nowhere else; the
  // table is named "Plains" and the section "plain".
  w.replace(w.find("Plain:2"), 7, "Plain:2, Hill:3");
  write_all(m, city(49), w);
  ASSERT_EQ(read(), 0);
  ASSERT_EQ(wm_tables().terrains.size(), 2u);
  // The 21st map is dropped and the read still succeeds. The terrain after the overfull one ends
  // up with no maps, although its own list names M1, which exists.
  EXPECT_EQ(wm_tables().terrains[0].map_count, 20);
  EXPECT_EQ(wm_tables().terrains[1].map_count, 0);
}

TEST_F(WrittenTables, EntryValuesEndAndBaseTypesNeverEndTheProgram) {
  write_all(maps(), city(49),
            world(1, 1,
                  "[Encounter: Bandits]\ntype_00=pid:16777217, script:2, tilenum:40000\n"
                  "[Encounter: Ghosts]\nposition=cone\n",
                  "enc_00=chance:5, special\n"
                  "enc_01=chance:7,special\n"
                  "enc_02=counter:4, bogus words here\n"
                  "enc_03=chance:9, Enc: (2-4) ghosts and player\n"
                  "enc_04=chance:3, Enc: (1-9) bandits, if (rand(20)) or (global(7) != 2)\n"));
  testsupport::DebugCapture debug;
  ASSERT_EQ(read(), 0);
  EXPECT_EQ(fatal_, nullptr);
  const EncounterTable& table = wm_tables().tables[0];
  ASSERT_EQ(table.entry_count, 5);
  // "special" must be recognised both with and without a space after the comma, which is the only
  // difference in form between these two entries.
  EXPECT_EQ(table.entries[0].flags, kWmEntrySpecial);
  EXPECT_EQ(table.entries[1].flags, kWmEntrySpecial);
  EXPECT_EQ(table.entries[1].chance, 7);
  // Unknown words after a good value do not undo it: the counter of 4 stays and the entry simply
  // has no groups.
  EXPECT_EQ(table.entries[2].counter, 4);
  EXPECT_EQ(table.entries[2].group_count, 0);
  // A base type without "type_00" leaves its entry used up, logged.
  EXPECT_EQ(table.entries[3].counter, 0);
  EXPECT_NE(debug.text().find("\nwmConfigInit::Error Reading EncBaseType!"), std::string::npos);
  // "or" joins the terms; a script past the list and a tile off the grid
  // are refused.
  const EncounterEntry& bandits = table.entries[4];
  EXPECT_EQ(bandits.counter, -1);
  EXPECT_EQ(bandits.groups[0].max, 9);
  ASSERT_EQ(bandits.condition.count, 2);
  // The three 2s here are unrelated: the first is the code for "or", the next the code for "!=",
  // and the last is the number that global 7 is compared with.
  EXPECT_EQ(bandits.condition.connectors[0], 2);
  EXPECT_EQ(bandits.condition.terms[1].op, 2);
  EXPECT_EQ(bandits.condition.terms[1].value, 2);
  // Only Bandits is kept; Ghosts, which has a position but no "type_00", leaves no half-read base
  // type behind.
  ASSERT_EQ(wm_tables().base_types.size(), 1u);
  EXPECT_EQ(wm_tables().base_types[0].critters[0].script, -1);
  EXPECT_EQ(wm_tables().base_types[0].critters[0].tile, -1);
}

TEST_F(WrittenTables, WithoutWorldmapTxtThereAreNoTiles) {
  write("maps.txt", maps());
  write("city.txt", city(49));
  remove("worldmap.txt");
  // Unlike a missing city.txt, a missing worldmap.txt is not a failure. The world is then 0 by 0,
  // so every position lies outside it: nothing is blocked, and even (0, 0) is refused as a place
  // for an area.
  ASSERT_EQ(read(), 0);
  EXPECT_EQ(wm_tables().areas.size(), 49u);
  EXPECT_TRUE(wm_tables().tiles.empty());
  EXPECT_EQ(wm_world_width(), 0);
  EXPECT_EQ(wmIsBlocked(0, 0), 0);
  EXPECT_EQ(wmAreaSetPosition(1, 0, 0), -1);
}

TEST_F(WrittenTables, AMaskOfTheWrongSizeBlocksNothing) {
  std::string w = world(1, 1);
  w.replace(w.find("art_idx=1\n"), 10, "art_idx=1\nwalk_mask_name=rocks\n");
  write_all(maps(), city(49), w);
  // The mask is one byte short with every bit set. Had it been accepted, any pixel would be
  // blocked, so the 0 below can only mean that it was refused.
  std::string mask(kWmMaskSize - 1, '\xff');
  write("rocks.msk", mask);
  ASSERT_EQ(read(), 0);
  EXPECT_EQ(wmIsBlocked(5, 5), 0);
  // A whole one, read when first needed.
  wm_tables().tiles[0].mask_tried = false;
  write("rocks.msk", mask + '\xff');
  EXPECT_EQ(wmIsBlocked(5, 5), 1);
}

TEST(WorldTablesDeathTest, AFatalTextIsShownAndTheProgramEndsWithOne) {
  // In this style the child process runs the test again from its start, so it makes its own folder
  // and maps.txt before it reaches the exit statement.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testsupport::TempDir dir;
  fs::create_directories(dir.path() / "data");
  ASSERT_TRUE(sample::write_file(dir.path() / "data" / "maps.txt",
                                 std::string_view("[Map 000]\nlookup_name=A\nmap_name=a\n")));
  // EXPECT_EXIT matches only what the child writes to stderr, so stdout is redirected there, after
  // a flush that keeps earlier buffered output out of it. The dummy video driver avoids the need
  // for a display. There is a maps.txt but no city.txt, so the areas are the first thing to fail,
  // and wmConfigInit ends the program with status 1.
  EXPECT_EXIT(
      {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        fflush(stdout);
        dup2(2, 1);
        db_init(dir.str().c_str(), nullptr, nullptr, 0);
        wmConfigInit();
      },
      testing::ExitedWithCode(1), "wmAreaInit::Error loading Cities!");
}

}  // namespace
