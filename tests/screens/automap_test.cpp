// The automap inside the test process, on a started game over a copy of the
// sample set: the database's header, its packed grids, a level stored again,
// damaged databases, a rewrite that cannot finish, the window's flags word
// and scanner, and the database through a save slot.
#include "screens/worldmap/automap.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/db.h"
#include "files/xfile.h"
#include "game/game.h"
#include "game/loadsave.h"
#include "platform/color.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "platform/win.h"
#include "rules/item.h"
#include "support/started_game.h"
#include "support/support.h"
#include "tools/sample/protos.h"
#include "ui/inven.h"
#include "world/map.h"
#include "world/map_file.h"
#include "world/object.h"

namespace fs = std::filesystem;

namespace {

constexpr int kHeaderSize = 1925;
constexpr int kGridBytes = 10000;
constexpr int32_t kUnmappedScenery = 0x02000158;
constexpr int32_t kMarkedScenery = 0x02000031;

void write_bytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

int tile_of(int row, int column) { return row * 200 + column; }

uint32_t be32(const std::string& bytes, size_t at) {
  return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
         uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
}
void put_be32(std::string& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char(v >> (24 - 8 * i));
}
int32_t offset_of(const std::string& db, int map, int elevation) {
  return int32_t(be32(db, 5 + 4 * size_t(map * 3 + elevation)));
}

class AutomapGame : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { game_.start(); }
  static void TearDownTestSuite() { game_.stop(); }
  void SetUp() override {
    ASSERT_TRUE(game_.ok());
    // An empty map (a load before may have brought one).
    obj_remove_all();
    ASSERT_EQ(automap_reset(), 0);
    map_elevation = 0;
    map_data.map_index = 3;
  }
  void TearDown() override {
    for (Object* o : placed_) obj_destroy(o, nullptr);
    placed_.clear();
    for (Object* item : {inven_item_in_right_hand(obj_dude), inven_item_in_left_hand(obj_dude)}) {
      if (item != nullptr) {
        item_remove(obj_dude, item, 1);
        obj_destroy(item, nullptr);
      }
    }
  }

  static fs::path maps() { return game_.dir() / "data" / "MAPS"; }
  static fs::path database() { return maps() / "AUTOMAP.DB"; }
  static std::string db_bytes() { return testsupport::read_file(database()); }

  // An object of a sample prototype on a hex, seen by the player unless told.
  Object* put(int pid, int tile, int elevation = 0, bool seen = true) {
    Object* o = nullptr;
    EXPECT_EQ(obj_pid_new(&o, pid), 0);
    if (o == nullptr) return nullptr;
    EXPECT_EQ(obj_move_to_tile(o, tile, elevation, nullptr), 0);
    if (seen) o->flags |= kObjectSeen;
    placed_.push_back(o);
    return o;
  }
  // Stores the current elevation as map `map`.
  static int store(int map, int elevation = 0) {
    map_data.map_index = map;
    map_elevation = elevation;
    return automap_vex_save();
  }
  static std::vector<uint8_t> entry(int map, int elevation = 0) {
    if (AM_ReadEntry(map, elevation) != 0) return {};
    return std::vector<uint8_t>(automap_grid(), automap_grid() + kGridBytes);
  }
  // A sensor of `charges` in a hand (1 right, 0 left).
  static Object* hold_sensor(int charges, int hand) {
    Object* sensor = nullptr;
    EXPECT_EQ(obj_pid_new(&sensor, sample::kSampleScanner), 0);
    EXPECT_EQ(item_add(obj_dude, sensor, 1), 0);
    EXPECT_EQ(inven_wield(obj_dude, sensor, hand, 0), 0);
    item_set_charges(sensor, charges);
    return sensor;
  }
  static void run_with(std::initializer_list<int> keys, int in_game, int scanner) {
    for (int key : keys) enqueue_input(key);
    automap_run(in_game, scanner);
  }

  std::vector<Object*> placed_;
  static testsupport::StartedGame game_;
};

testsupport::StartedGame AutomapGame::game_;

}  // namespace

// A fresh database is its header alone: version 1, 1925 bytes, maps 0-2
// never kept and every level of the others kept without an entry yet.
TEST_F(AutomapGame, AFreshDatabaseIsItsHeader) {
  const std::string db = db_bytes();
  ASSERT_EQ(db.size(), size_t(kHeaderSize));
  EXPECT_EQ(db[0], 1);
  EXPECT_EQ(be32(db, 1), uint32_t(kHeaderSize));
  for (int i = 0; i < kAutomapEntries; ++i) {
    EXPECT_EQ(int32_t(be32(db, 5 + 4 * size_t(i))), i < 9 ? -1 : 0) << i;
  }
  AutomapHeader* header = nullptr;
  ASSERT_EQ(ReadAMList(&header), 0);
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->data_size, kHeaderSize);
  EXPECT_EQ(header->offsets[8], -1);
  EXPECT_EQ(header->offsets[9], 0);
}

// The list table: the runs of maps the wrist computer may list.
TEST_F(AutomapGame, TheListTable) {
  const std::pair<int, int> cases[] = {
      {0, -1},  {2, -1},   {3, 0},   {51, 0},   {52, -1},  {53, -1},  {54, 0},  {58, 0},   {60, -1},
      {61, 0},  {67, 0},   {78, 0},  {80, -1},  {93, 0},   {109, 0},  {126, 0}, {127, -1}, {128, 0},
      {140, 0}, {146, -1}, {148, 0}, {149, -1}, {159, -1}, {160, -1}, {-1, -1}};
  for (const auto& [map, listed] : cases) EXPECT_EQ(automap_map_listed(map), listed) << map;
}

// Levels the database never keeps store nothing and return 0, the file as
// it was; map indexes outside the table never reach it.
TEST_F(AutomapGame, LevelsNeverKeptStoreNothing) {
  put(sample::kSampleWallEw, tile_of(10, 10));
  const std::pair<int, int> cases[] = {{0, 0},   {1, 0},   {2, 2}, {-1, 0},
                                       {160, 0}, {400, 0}, {3, 3}, {3, -1}};
  const std::string before = db_bytes();
  for (const auto& [map, elevation] : cases) {
    EXPECT_EQ(store(map, elevation), 0) << map << "," << elevation;
    EXPECT_EQ(automap_is_kept(map, elevation), 0);
  }
  EXPECT_EQ(db_bytes(), before);
}

// The packed grid: walls 1, scenery 2 (also the warm-coloured one) but not
// the unmapped one, nothing for unseen objects, items or other elevations;
// column c of row r in byte (199 - c) / 4 of the row, the high bits first.
TEST_F(AutomapGame, TheGridPacksSeenWallsAndScenery) {
  put(sample::kSampleWallEw, tile_of(10, 199));
  put(sample::kSampleWallNs, tile_of(10, 0));
  put(sample::kSampleTree, tile_of(11, 5));
  put(kMarkedScenery, tile_of(11, 6));
  put(kUnmappedScenery, tile_of(12, 7));
  put(sample::kSampleWallEw, tile_of(13, 8), 0, false);
  put(sample::kSampleCrate, tile_of(14, 9));
  put(sample::kSampleWallEw, tile_of(15, 10), 1);
  ASSERT_EQ(store(3), 1);
  const std::vector<uint8_t> grid = entry(3);
  ASSERT_EQ(grid.size(), size_t(kGridBytes));
  std::vector<uint8_t> expected(kGridBytes, 0);
  expected[10 * 50 + 0] = 0x40;   // column 199: pair 3 of byte 0
  expected[10 * 50 + 49] = 0x01;  // column 0: pair 0 of byte 49
  // Columns 5 and 6 are 194 and 193 from the left: byte 48, pairs 1 and 2.
  expected[11 * 50 + 48] = 0x08 | 0x20;
  EXPECT_EQ(grid, expected);
  // The entry went in compressed after the header.
  const std::string db = db_bytes();
  EXPECT_EQ(offset_of(db, 3, 0), kHeaderSize);
  EXPECT_EQ(db[kHeaderSize + 4], 1);
  EXPECT_EQ(be32(db, 1), uint32_t(db.size()));
  EXPECT_EQ(db.size(), size_t(kHeaderSize) + 5 + be32(db, kHeaderSize));
}

// One level stored twice keeps one entry where it stood; the entries after
// it move by the change in length, and each reads back as it was stored.
TEST_F(AutomapGame, OneLevelSavedTwice) {
  for (int elevation = 0; elevation < 3; ++elevation) {
    put(sample::kSampleWallEw, tile_of(20, 20), elevation);
  }
  ASSERT_EQ(store(5), 1);
  const std::vector<uint8_t> first = entry(5);
  ASSERT_EQ(store(7, 1), 1);
  ASSERT_EQ(store(9, 2), 1);
  const std::string before = db_bytes();
  for (int c = 0; c < 200; c += 3) put(sample::kSampleWallNs, tile_of(30 + c % 17, c));
  ASSERT_EQ(store(5), 1);
  const std::vector<uint8_t> second = entry(5);
  const std::string after = db_bytes();

  EXPECT_NE(second, first);
  EXPECT_EQ(offset_of(after, 5, 0), kHeaderSize);
  const int delta = int(be32(after, kHeaderSize)) - int(be32(before, kHeaderSize));
  EXPECT_NE(delta, 0);
  EXPECT_EQ(offset_of(after, 7, 1), offset_of(before, 7, 1) + delta);
  EXPECT_EQ(offset_of(after, 9, 2), offset_of(before, 9, 2) + delta);
  EXPECT_EQ(int(after.size()), int(before.size()) + delta);
  EXPECT_EQ(be32(after, 1), uint32_t(after.size()));
  // The later entries' bytes moved unchanged.
  EXPECT_EQ(after.substr(size_t(offset_of(after, 7, 1))),
            before.substr(size_t(offset_of(before, 7, 1))));
  EXPECT_EQ(entry(7, 1), first);
  EXPECT_EQ(entry(9, 2), first);
  EXPECT_FALSE(fs::exists(maps() / "AUTOMAP.TMP"));
}

// A damaged database (as a save slot may bring back) fails the read and the
// store with -1 and is left as it is; nothing is read past an entry or the
// file, and no entry overflows the grid.
TEST_F(AutomapGame, DamagedDatabasesFailAndStayAsTheyAre) {
  put(sample::kSampleWallEw, tile_of(40, 40));
  ASSERT_EQ(store(3), 1);
  const std::string good = db_bytes();
  const uint32_t length = be32(good, kHeaderSize);

  struct Case {
    const char* what;
    std::string (*damage)(std::string db, uint32_t length);
    bool list_fails;   // the header itself is refused
    bool store_fails;  // storing the level again fails too
  };
  const Case cases[] = {
      {"version 2", [](std::string db, uint32_t) { return db[0] = 2, db; }, true, true},
      {"size one more",
       [](std::string db, uint32_t) { return put_be32(db, 1, uint32_t(db.size() + 1)), db; }, true,
       true},
      {"size huge", [](std::string db, uint32_t) { return put_be32(db, 1, 0x7FFFFFFF), db; }, true,
       true},
      {"file cut short", [](std::string db, uint32_t) { return db.substr(0, db.size() - 1); }, true,
       true},
      {"header cut short", [](std::string db, uint32_t) { return db.substr(0, 1000); }, true, true},
      {"offset inside the header",
       [](std::string db, uint32_t) { return put_be32(db, 5 + 36, 100), db; }, true, true},
      {"offset past the end",
       [](std::string db, uint32_t) { return put_be32(db, 5 + 36, uint32_t(db.size() - 2)), db; },
       true, true},
      {"negative offset",
       [](std::string db, uint32_t) { return put_be32(db, 5 + 36, uint32_t(-7)), db; }, true, true},
      {"length past the end",
       [](std::string db, uint32_t n) { return put_be32(db, 1925, n + 1), db; }, false, true},
      {"length 10001", [](std::string db, uint32_t) { return put_be32(db, 1925, 10001), db; },
       false, true},
      {"length 0", [](std::string db, uint32_t) { return put_be32(db, 1925, 0), db; }, false, true},
      {"negative length",
       [](std::string db, uint32_t) { return put_be32(db, 1925, uint32_t(-5)), db; }, false, true},
      {"raw but short", [](std::string db, uint32_t) { return db[1925 + 4] = 0, db; }, false,
       false},
      {"flag 7", [](std::string db, uint32_t) { return db[1925 + 4] = 7, db; }, false, false},
      {"stream ends early", [](std::string db, uint32_t) { return db[1925 + 5] = char(0xFF), db; },
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string damaged = c.damage(good, length);
    write_bytes(database(), damaged);
    AutomapHeader* header = nullptr;
    EXPECT_EQ(ReadAMList(&header) == -1, c.list_fails);
    EXPECT_EQ(AM_ReadEntry(3, 0), -1);
    EXPECT_EQ(automap_draw_vex(-1, 3, 0), -1);
    if (c.store_fails) {
      EXPECT_EQ(store(3), -1);
      EXPECT_EQ(db_bytes(), damaged);
    }
  }
}

// A raw entry (10000 bytes, flag 0), as when the grid does not compress,
// reads back as it stands.
TEST_F(AutomapGame, ARawEntryReadsBack) {
  std::string db = db_bytes();
  std::string grid(kGridBytes, '\0');
  for (int i = 0; i < kGridBytes; ++i) grid[size_t(i)] = char(i * 37 % 256);
  std::string head(5, '\0');
  put_be32(head, 0, kGridBytes);
  db += head + grid;
  put_be32(db, 1, uint32_t(db.size()));
  put_be32(db, 5 + 4 * 13, kHeaderSize);  // map 4, elevation 1
  write_bytes(database(), db);
  const std::vector<uint8_t> read = entry(4, 1);
  EXPECT_EQ(std::string(read.begin(), read.end()), grid);
}

// A rewrite that cannot make its temporary file leaves the database as it
// was; once it can, the level is stored.
TEST_F(AutomapGame, AFailedRewriteLeavesTheDatabase) {
  put(sample::kSampleWallEw, tile_of(50, 50));
  ASSERT_EQ(store(3), 1);
  ASSERT_EQ(store(4), 1);
  put(sample::kSampleWallEw, tile_of(60, 60));
  const std::string before = db_bytes();
  fs::create_directories(maps() / "AUTOMAP.TMP" / "in the way");
  EXPECT_EQ(store(3), -1);
  EXPECT_EQ(db_bytes(), before);
  fs::remove_all(maps() / "AUTOMAP.TMP");
  EXPECT_EQ(store(3), 1);
  EXPECT_NE(db_bytes(), before);
}

// The flags word: only high detail lasts from one opening to the next; the
// live view and the scanner are set by each opening.
TEST_F(AutomapGame, OnlyHighDetailOutlastsTheWindow) {
  struct Case {
    std::initializer_list<int> keys;
    int in_game;
    int scanner;
    int flags;
  };
  const Case cases[] = {
      {{'h', kKeyEsc}, 1, 0, 0x3}, {{kKeyTab}, 1, 1, 0x7},           {{'A'}, 0, 0, 0x2},
      {{'L', 'a'}, 1, 0, 0x1},     {{'H', 'l', kKeyEsc}, 0, 1, 0x4},
  };
  for (const Case& c : cases) {
    run_with(c.keys, c.in_game, c.scanner);
    EXPECT_EQ(automap_flags_word(), c.flags);
  }
}

// 's' turns the scanner on for one charge of the sensor in the right hand,
// else the left; a second 's' costs nothing. Without a sensor, or with an
// empty one, a box says so and the scanner stays off.
TEST_F(AutomapGame, TheScannerSpendsOneCharge) {
  struct Case {
    const char* what;
    int charges;  // -1: no sensor
    int hand;
    std::initializer_list<int> keys;
    int left;
    bool on;
  };
  const Case cases[] = {
      {"'s' twice, right hand", 3, 1, {'s', 's', kKeyEsc}, 2, true},
      {"'S', left hand", 1, 0, {'S', kKeyEsc}, 0, true},
      {"empty sensor", 0, 1, {'s', kKeyEsc, kKeyEsc}, 0, false},
      {"no sensor", -1, 1, {'s', kKeyEsc, kKeyEsc}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Object* sensor = c.charges >= 0 ? hold_sensor(c.charges, c.hand) : nullptr;
    run_with(c.keys, 1, 0);
    EXPECT_EQ((automap_flags_word() & 0x4) != 0, c.on);
    if (sensor != nullptr) {
      EXPECT_EQ(item_charges_left(sensor), c.left);
      item_remove(obj_dude, sensor, 1);
      obj_destroy(sensor, nullptr);
    }
  }
}

// The saved row: the flags word alone, save -> load -> save the same bytes.
TEST_F(AutomapGame, TheSavedRowRoundTrips) {
  run_with({'h', kKeyEsc}, 1, 1);
  const fs::path file = game_.dir() / "row16.bin";
  XFile* out = db_fopen_trusted(file.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(automap_save(out), 0);
  db_fclose(out);
  const std::string first = testsupport::read_file(file);
  EXPECT_EQ(first, std::string("\0\0\0\x07", 4));
  ASSERT_EQ(automap_reset(), 0);
  XFile* in = db_fopen_trusted(file.c_str(), "rb");
  ASSERT_NE(in, nullptr);
  ASSERT_EQ(automap_load(in), 0);
  db_fclose(in);
  out = db_fopen_trusted(file.c_str(), "wb");
  ASSERT_EQ(automap_save(out), 0);
  db_fclose(out);
  EXPECT_EQ(testsupport::read_file(file), first);
  // A row cut short fails.
  write_bytes(file, first.substr(0, 2));
  in = db_fopen_trusted(file.c_str(), "rb");
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(automap_load(in), -1);
  db_fclose(in);
}

// The database goes into a save slot and comes back from it entry for
// entry: the header and every stored level read back as they were saved,
// whatever was stored after the save.
TEST_F(AutomapGame, TheDatabaseComesBackFromASaveSlot) {
  put(sample::kSampleWallEw, tile_of(70, 70));
  put(sample::kSampleTree, tile_of(71, 72), 1);
  ASSERT_EQ(store(3), 1);
  ASSERT_EQ(store(14, 1), 1);
  ASSERT_EQ(store(51, 2), 1);
  AutomapHeader* header = nullptr;
  ASSERT_EQ(ReadAMList(&header), 0);
  const AutomapHeader saved = *header;
  const std::vector<std::vector<uint8_t>> entries = {entry(3), entry(14, 1), entry(51, 2)};

  map_set_name("vltemple.map");
  loadsave_set_slot(4);
  loadsave_set_description("automap");
  ASSERT_EQ(SaveSlot(), 0);
  ASSERT_EQ(automap_reset(), 0);
  put(sample::kSampleWallNs, tile_of(90, 90));
  ASSERT_EQ(store(4), 1);
  const int loaded = LoadSlot(4);
  placed_.clear();  // the load's reset took the map's objects
  ASSERT_EQ(loaded, 0);

  ASSERT_EQ(ReadAMList(&header), 0);
  for (int i = 0; i < kAutomapEntries; ++i) EXPECT_EQ(header->offsets[i], saved.offsets[i]) << i;
  EXPECT_EQ(header->data_size, saved.data_size);
  EXPECT_EQ(entry(3), entries[0]);
  EXPECT_EQ(entry(14, 1), entries[1]);
  EXPECT_EQ(entry(51, 2), entries[2]);
  EXPECT_EQ(AM_ReadEntry(4, 0), -1);
}

// The live view's colours: with the scanner, living critters in red whether
// seen or not (not the hidden or dead ones); otherwise only what was seen:
// walls green, the warm scenery in its colour, other scenery dark green in
// high detail only and never over a wall's green, the unmapped scenery
// never, the player as a red cross. Each hex is two pixels at
// (449 - 2 * column, 8 + 2 * row).
TEST_F(AutomapGame, TheLiveViewsColours) {
  const uint8_t red = color_table[color_rgb555(31, 0, 0)];
  const uint8_t green = color_table[color_rgb555(0, 31, 0)];
  const uint8_t dark = color_table[color_rgb555(0, 15, 0)];
  const uint8_t warm = color_table[color_rgb555(31, 18, 8)];
  put(sample::kSampleWallEw, tile_of(10, 10));
  put(sample::kSampleTree, tile_of(10, 10));  // under the wall's green
  put(sample::kSampleTree, tile_of(12, 10));
  put(kMarkedScenery, tile_of(14, 10));
  put(kUnmappedScenery, tile_of(16, 10));
  put(sample::kSampleWallEw, tile_of(18, 10), 0, false);
  put(sample::kSampleBot, tile_of(20, 10), 0, false);
  put(sample::kSampleBot, tile_of(22, 10))->flags |= kObjectHidden;
  put(sample::kSampleBot, tile_of(24, 10))->data.critter.combat.results |= kCombatResultDead;
  ASSERT_EQ(obj_move_to_tile(obj_dude, tile_of(30, 50), 0, nullptr), 0);
  obj_dude->flags |= kObjectSeen;

  const int window = win_add(75, 0, 519, 480, 0, 0);
  ASSERT_NE(window, -1);
  const uint8_t* buf = win_get_buf(window);
  auto at = [&](int row, int column, int dx = 0, int dy = 0) {
    return buf[size_t(8 + 2 * row + dy) * 519 + size_t(449 - 2 * column + dx)];
  };
  struct Case {
    int flags;
    uint8_t tree;  // the second tree's colour (0: none)
    uint8_t bot;   // the unseen living bot's (0: none)
  };
  const Case cases[] = {{0x1, 0, 0}, {0x3, dark, 0}, {0x5, 0, red}, {0x7, dark, red}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    automap_draw(window, 0, nullptr, c.flags);
    // Where nothing is drawn the window keeps its colour.
    const uint8_t none = at(100, 100);
    EXPECT_EQ(at(10, 10), green);
    EXPECT_EQ(at(10, 10, 1), green);
    EXPECT_EQ(at(12, 10), c.tree == 0 ? none : c.tree);
    EXPECT_EQ(at(12, 10, 1), c.tree == 0 ? none : c.tree);
    EXPECT_EQ(at(14, 10), warm);
    EXPECT_EQ(at(16, 10), none);
    EXPECT_EQ(at(18, 10), none);
    EXPECT_EQ(at(20, 10), c.bot == 0 ? none : c.bot);
    EXPECT_EQ(at(22, 10), none);
    EXPECT_EQ(at(24, 10), none);
    for (auto [dx, dy] : {std::pair{0, 0}, {1, 0}, {-1, 0}, {0, -1}, {0, 1}}) {
      EXPECT_EQ(at(30, 50, dx, dy), red) << dx << "," << dy;
    }
    EXPECT_EQ(at(30, 50, 2), none);
  }
  win_delete(window);
}

// The wrist computer's sketch of a stored level: one pixel a hex, column 199
// at the left, row 0 at the top, inside the 200 x 200 square at
// (kAutomapVexX, kAutomapVexY) and nowhere else, even for the hexes of the
// last row and column.
TEST_F(AutomapGame, TheWristComputersSketchStaysInItsSquare) {
  put(sample::kSampleWallEw, tile_of(0, 199));
  put(sample::kSampleWallEw, tile_of(199, 0));
  put(sample::kSampleTree, tile_of(199, 199));
  put(sample::kSampleWallNs, tile_of(100, 50));
  ASSERT_EQ(store(3), 1);
  const int window = win_add(0, 0, 640, 480, 0, 0);
  ASSERT_NE(window, -1);
  ASSERT_EQ(automap_draw_vex(window, 3, 0), 0);
  const uint8_t* buf = win_get_buf(window);
  const uint8_t green = color_table[color_rgb555(0, 31, 0)];
  const uint8_t dark = color_table[color_rgb555(0, 15, 0)];
  auto at = [&](int row, int column) {
    return buf[size_t(kAutomapVexY + row) * 640 + size_t(kAutomapVexX + 199 - column)];
  };
  EXPECT_EQ(at(0, 199), green);
  EXPECT_EQ(at(199, 0), green);
  EXPECT_EQ(at(199, 199), dark);
  EXPECT_EQ(at(100, 50), green);
  int drawn = 0;
  for (int i = 0; i < 640 * 480; ++i) drawn += buf[i] != 0 ? 1 : 0;
  EXPECT_EQ(drawn, 4);
  // The square lies inside the panel of 374 x 410 pixels at (254, 46).
  EXPECT_GE(kAutomapVexX, 254);
  EXPECT_LE(kAutomapVexX + kAutomapVexSize, 254 + 374);
  EXPECT_GE(kAutomapVexY, 46);
  EXPECT_LE(kAutomapVexY + kAutomapVexSize, 46 + 410);
  // A level without an entry draws nothing.
  EXPECT_EQ(automap_draw_vex(window, 4, 0), -1);
  win_delete(window);
}
