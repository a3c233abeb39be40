// The world map's texts, the fog of war over the sample's 3 x 2 tiles (an
// offset carried into the neighbouring tiles, the world's edge, the fill
// rules), an area's default entrance and getting into the car.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>

#include "files/config.h"
#include "files/db.h"
#include "files/message.h"
#include "files/xfile.h"
#include "game/game.h"
#include "screens/worldmap/worldmap.h"
#include "screens/worldmap/worldmap_tables.h"
#include "support/support.h"
#include "world/map_file.h"

namespace {

namespace fs = std::filesystem;

// Fixture that runs the real start-up against a private copy of the sample data, so each test may
// alter the tables and the fog freely. GoogleTest builds a new fixture object per test, and SetUp
// ends with the whole world unseen.
class WorldOps : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_.path() / "data");
    for (const char* name :
         {"maps.txt", "city.txt", "worldmap.txt", "vlcliffs.msk", "bastion13.gam"}) {
      fs::copy_file(fs::path(VL_SAMPLE_DIR) / "data" / name, dir_.path() / "data" / name);
    }
    fs::create_directories(dir_.path() / "text" / "english" / "game");
    // Leaving out this one file is the only difference between the two fixtures; the directory for
    // it exists either way.
    if (with_texts_) {
      fs::copy_file(fs::path(VL_SAMPLE_DIR) / "text" / "english" / "game" / "worldmap.msg",
                    dir_.path() / "text" / "english" / "game" / "worldmap.msg");
    }
    // Saved before the first ASSERT below: a failed ASSERT leaves SetUp early, yet GoogleTest
    // still calls TearDown, which needs this path to go back.
    old_cwd_ = fs::current_path();
    // Must come before db_init, whose "." is then the temporary directory and not wherever the
    // tests were launched.
    fs::current_path(dir_.path());
    ASSERT_EQ(config_init(&config_), 1);
    // The language matches the text/english directory filled above and has to be set before
    // wmWorldMap_init, after which the texts are expected to be available.
    config_set_string(&config_, "system", "language", "english");
    message_set_config(&config_);
    ASSERT_EQ(db_init(".", nullptr, nullptr, 0), 0);
    ASSERT_EQ(game_load_info(), 0);
    ASSERT_EQ(wmWorldMap_init(), 0);
    // Start from a blank picture whatever start-up left behind, since the tests compare the fog of
    // the entire world.
    wmSetAllFog(0);
  }
  void TearDown() override {
    // Shutdown runs in the reverse of start-up. The message code gets a null config before config_
    // is torn down, and the working directory is restored while dir_ still exists, as members are
    // destroyed only after TearDown.
    EXPECT_EQ(wmWorldMap_exit(), 0);
    game_free_global_vars();
    db_exit();
    xfile_forget_names();
    message_set_config(nullptr);
    config_exit(&config_);
    fs::current_path(old_cwd_);
  }
  // Reads the table directly instead of going through wmGetSubTileFog, so a setter is checked
  // without relying on the getter. Mind the order: the arguments are column, row, but the array is
  // indexed row first.
  static int fog(int tile, int column, int row) {
    return wm_tables().tiles[size_t(tile)].subtiles[row][column].fog;
  }
  // The fog states of every sub-tile, one text a tile row ('0'..'2').
  static std::string fog_picture() {
    std::string text;
    for (int tile_row = 0; tile_row < 2; ++tile_row) {
      for (int row = 0; row < kWmSubTileRows; ++row) {
        // Tiles are numbered row by row, three across: 0 to 2 above, 3 to 5 below. Each text line
        // therefore runs through three tiles before the next sub-tile row starts.
        for (int tile = tile_row * 3; tile < tile_row * 3 + 3; ++tile) {
          for (int column = 0; column < kWmSubTileColumns; ++column) {
            text += char('0' + fog(tile, column, row));
          }
          // The space follows the third tile too, which is why the expected pictures have one
          // before each line break.
          text += ' ';
        }
        text += '\n';
      }
    }
    return text;
  }

  bool with_texts_ = true;
  testsupport::TempDir dir_;
  fs::path old_cwd_;
  Config config_{};
};

class WorldOpsWithoutTexts : public WorldOps {
 protected:
  void SetUp() override {
    // Has to be set before the base SetUp, which reads it while copying the files.
    with_texts_ = false;
    WorldOps::SetUp();
  }
};

TEST_F(WorldOps, TheTextsComeWithStartUpAndGoWithShutdown) {
  ASSERT_NE(wmMessageText(1502), nullptr);
  EXPECT_STREQ(wmMessageText(1502), "The car's tank is empty.");
  // The ids come to 203 and 3051. Only their presence is checked, so the sample's wording can
  // change without breaking these two lines.
  EXPECT_NE(wmMessageText(200 + 0 * 10 + 3), nullptr) << "an entrance's label";
  EXPECT_NE(wmMessageText(3000 + 50 * 1 + 1), nullptr) << "an encounter's note";
  EXPECT_EQ(wmMessageText(1234), nullptr);
  EXPECT_EQ(wmWorldMap_exit(), 0);
  EXPECT_EQ(wmMessageText(1502), nullptr);
  // Started again so that TearDown's wmWorldMap_exit has a running world map to close.
  ASSERT_EQ(wmWorldMap_init(), 0);
}

TEST_F(WorldOpsWithoutTexts, StartUpGoesOnWithoutThem) {
  EXPECT_EQ(wmMessageText(1502), nullptr);
  // A count above zero shows that the maps were still loaded; SetUp has already asserted that
  // start-up reports success without the texts.
  EXPECT_GT(wmMapCount(), 0);
}

TEST_F(WorldOps, ASubTilesFogByItsOffsetCarriedIntoTheNeighbours) {
  struct Case {
    // Start tile and sub-tile, the offset from it, and the state to write. With 7 columns to a
    // tile, tile 0 column 0 plus 20 gives 2 * 7 + 6, so tile 2 column 6. The landing fields are
    // not read when result is -1.
    int tile, column, row, dcolumn, drow, state;
    int result;
    int at_tile, at_column, at_row;  // where it lands
  } const cases[] = {
      {0, 3, 2, 0, 0, 2, 0, 0, 3, 2},
      {1, 0, 0, -1, 0, 2, 0, 0, 6, 0},    // west into the tile to the left
      {0, 6, 5, 1, 1, 2, 0, 4, 0, 0},     // south-east into the next row of tiles
      {1, 2, 3, -9, 0, 2, 0, 0, 0, 3},    // more than one tile to the west
      {0, 0, 0, 20, 0, 2, 0, 2, 6, 0},    // two tiles to the east
      {2, 1, 1, 0, 10, 2, 0, 5, 1, 5},    // down into the lower row, its last row
      {0, 0, 0, -1, 0, 2, -1, -1, 0, 0},  // the world's west edge
      {2, 6, 0, 1, 0, 2, -1, -1, 0, 0},   // east edge: no wrap into the next row
      {0, 0, 0, 0, -1, 2, -1, -1, 0, 0},  // north edge
      {3, 0, 5, 0, 1, 2, -1, -1, 0, 0},   // south edge
      {0, 0, 0, 0, 12, 2, -1, -1, 0, 0},  // two rows down is past the world
      {6, 0, 0, 0, 0, 2, -1, -1, 0, 0},   // no tile 6
      {-1, 0, 0, 0, 0, 2, -1, -1, 0, 0},
      {0, 0, 0, INT_MIN, INT_MIN, 2, -1, -1, 0, 0},
      {5, 6, 5, INT_MAX, 0, 2, -1, -1, 0, 0},
  };
  for (const Case& c : cases) {
    // Needed for each case, because the count below covers the whole world and would include an
    // earlier case's sub-tile.
    wmSetAllFog(0);
    const std::string where = "tile " + std::to_string(c.tile) + " (" + std::to_string(c.column) +
                              "+" + std::to_string(c.dcolumn) + ", " + std::to_string(c.row) + "+" +
                              std::to_string(c.drow) + ")";
    EXPECT_EQ(wmSetSubTileFog(c.tile, c.column, c.row, c.dcolumn, c.drow, c.state), c.result)
        << where;
    if (c.result == 0) {
      EXPECT_EQ(fog(c.at_tile, c.at_column, c.at_row), c.state) << where;
      int lifted = 0;
      // Exactly one '2' proves that the start sub-tile was not written along with the target.
      for (char ch : fog_picture()) lifted += ch == '2' ? 1 : 0;
      EXPECT_EQ(lifted, 1) << where;
    } else {
      EXPECT_EQ(fog_picture().find('2'), std::string::npos) << where;
    }
  }
}

TEST_F(WorldOps, SeenNeverHidesVisited) {
  ASSERT_EQ(wmSetSubTileFog(0, 1, 1, 0, 0, 1), 0);
  EXPECT_EQ(fog(0, 1, 1), 1);
  ASSERT_EQ(wmSetSubTileFog(0, 1, 1, 0, 0, 2), 0);
  // The call still returns 0 although the 1 is held back: keeping a visited sub-tile is not an
  // error.
  ASSERT_EQ(wmSetSubTileFog(0, 1, 1, 0, 0, 1), 0);
  EXPECT_EQ(fog(0, 1, 1), 2) << "1 only over 0";
  ASSERT_EQ(wmSetSubTileFog(0, 1, 1, 0, 0, 0), 0);
  EXPECT_EQ(fog(0, 1, 1), 0) << "any other state is always written";
}

// The sample's fills: tile 0 column 1 row 2 none, column 2 row 2 south;
// tile 1 column 3 row 2 west; tile 3's bottom row south.
TEST_F(WorldOps, RevealingASquareAndTheFillRules) {
  struct Case {
    const char* what;
    // World coordinates, 50 to a sub-tile, with the radius counted in sub-tiles. 525, 125 is
    // column 10, row 2 of the world, so tile 1 column 3 row 2. The centre becomes 2 and the ring
    // around it 1. The first case's ring covers the south-fill sub-tile at column 2 row 2, yet the
    // one above it stays 1: only the centre's fill is expected to act.
    int x, y, radius;
    const char* picture;
  } const cases[] = {
      {"radius 1 around tile 0 (1, 2), no fill", 75, 125, 1,
       "0000000 0000000 0000000 \n"
       "1110000 0000000 0000000 \n"
       "1210000 0000000 0000000 \n"
       "1110000 0000000 0000000 \n"
       "0000000 0000000 0000000 \n"
       "0000000 0000000 0000000 \n"
       "0000000 0000000 0000000 \n"
       "0000000 0000000 0000000 \n"
       "0000000 0000000 0000000 \n"
       "0000000 0000000 0000000 \n"
       "0000000 0000000 0000000 \n"
       "0000000 0000000 0000000 \n"},
      {"south fill: rows above it down to 1, not row 0", 125, 125, 0,
       "0000000 0000000 0000000 \n"
       "0020000 0000000 0000000 \n"
       "0020000 0000000 0000000 \n"
       "0000000 0000000 0000000 \n"
       "0000000 0000000 0000000 \n"
       "0000000 0000000 0000000 \n"
       "0000000 0000000 0000000 \n"
       "0000000 0000000 0000000 \n"
       "0000000 0000000 0000000 \n"
       "0000000 0000000 0000000 \n"
       "0000000 0000000 0000000 \n"
       "0000000 0000000 0000000 \n"},
      {"west fill: the row to its west and the whole row of the tile to the left", 525, 125, 0,
       "0000000 0000000 0000000 \n"
       "0000000 0000000 0000000 \n"
       "2222222 2222000 0000000 \n"
       "0000000 0000000 0000000 \n"
       "0000000 0000000 0000000 \n"
       "0000000 0000000 0000000 \n"
       "0000000 0000000 0000000 \n"
       "0000000 0000000 0000000 \n"
       "0000000 0000000 0000000 \n"
       "0000000 0000000 0000000 \n"
       "0000000 0000000 0000000 \n"
       "0000000 0000000 0000000 \n"},
      {"a square over the corner of four tiles, clipped at the world's edge", 1025, 325, 1,
       "0000000 0000000 0000000 \n"
       "0000000 0000000 0000000 \n"
       "0000000 0000000 0000000 \n"
       "0000000 0000000 0000000 \n"
       "0000000 0000000 0000000 \n"
       "0000000 0000000 0000011 \n"
       "0000000 0000000 0000012 \n"
       "0000000 0000000 0000011 \n"
       "0000000 0000000 0000000 \n"
       "0000000 0000000 0000000 \n"
       "0000000 0000000 0000000 \n"
       "0000000 0000000 0000000 \n"},
      {"south fill in the lower tiles, radius 0", 25, 575, 0,
       "0000000 0000000 0000000 \n"
       "0000000 0000000 0000000 \n"
       "0000000 0000000 0000000 \n"
       "0000000 0000000 0000000 \n"
       "0000000 0000000 0000000 \n"
       "0000000 0000000 0000000 \n"
       "0000000 0000000 0000000 \n"
       "2000000 0000000 0000000 \n"
       "2000000 0000000 0000000 \n"
       "2000000 0000000 0000000 \n"
       "2000000 0000000 0000000 \n"
       "2000000 0000000 0000000 \n"},
  };
  for (const Case& c : cases) {
    wmSetAllFog(0);
    EXPECT_EQ(wmRevealArea(c.x, c.y, c.radius), 0) << c.what;
    EXPECT_EQ(fog_picture(), c.picture) << c.what;
  }
}

TEST_F(WorldOps, ScriptPositionsAndRadiiAreBounded) {
  // The first pair is spelled out because the element type is deduced from it; the bare braces
  // after it have no type of their own. 1050 (3 * 7 * 50) and 600 (2 * 6 * 50) are the first
  // positions past the world. -1 needs its own check, as -1 / 50 is 0 in C++ and would pass for
  // the first column or row.
  for (auto [x, y] : {std::pair{-1, 10}, {10, -1}, {1050, 10}, {10, 600}, {INT_MIN, INT_MAX}}) {
    EXPECT_EQ(wmRevealArea(x, y, 1), -1) << x << ", " << y;
    // Preset to a value that is no fog state, to show that the failing call itself writes 0.
    int state = 7;
    EXPECT_EQ(wmGetSubTileFog(x, y, &state), -1);
    EXPECT_EQ(state, 0);
  }
  EXPECT_EQ(fog_picture().find_first_not_of("0 \n"), std::string::npos);
  // A radius beyond the world lifts every sub-tile at once, a negative one
  // none but the centre.
  EXPECT_EQ(wmRevealArea(500, 300, INT_MAX), 0);
  EXPECT_EQ(fog_picture().find('0'), std::string::npos);
  wmSetAllFog(0);
  // The centre is still marked visited. The sub-tile just west of it, at 25, 125, stays 0, where a
  // radius of 1 would have made it 1.
  EXPECT_EQ(wmRevealArea(75, 125, INT_MIN), 0);
  int state = 0;
  EXPECT_EQ(wmGetSubTileFog(75, 125, &state), 0);
  EXPECT_EQ(state, 2);
  EXPECT_EQ(wmGetSubTileFog(25, 125, &state), 0);
  EXPECT_EQ(state, 0);
}

TEST_F(WorldOps, StartUpLiftsTheFogAroundTheParty) {
  // SetUp has cleared the fog, so whatever is lifted below comes from this reset.
  ASSERT_EQ(wmWorldMap_reset(), 0);
  int x = 0, y = 0, state = 0;
  wmGetPosition(&x, &y);
  EXPECT_EQ(wmGetSubTileFog(x, y, &state), 0);
  EXPECT_EQ(state, 2);
  // One sub-tile away on the diagonal is seen, two sub-tiles east is not: the square has radius 1.
  // The start position must lie far enough from the east and south edges for these probes to be
  // inside the world.
  EXPECT_EQ(wmGetSubTileFog(x + 50, y + 50, &state), 0);
  EXPECT_EQ(state, 1);
  EXPECT_EQ(wmGetSubTileFog(x + 100, y, &state), 0);
  EXPECT_EQ(state, 0);
}

TEST_F(WorldOps, TheDefaultEntranceOfTheCurrentArea) {
  // Preset to a value that the failing call has to overwrite with -1.
  int map = 5;
  EXPECT_EQ(wmAreaDefaultEntrance(&map), -1) << "travelling: no current area";
  EXPECT_EQ(map, -1);
  ASSERT_EQ(wmSetCurrentArea(3), 0);
  EXPECT_EQ(wmAreaDefaultEntrance(&map), -1) << "an area without entrances";
  EXPECT_EQ(map, -1);

  // A reference into the live table, so switching entrances off here directly changes what
  // wmAreaDefaultEntrance sees.
  AreaInfo& valley = wm_tables().areas[0];
  ASSERT_EQ(wmSetCurrentArea(0), 0);
  valley.entrances[0].state = 0;
  EXPECT_EQ(wmAreaDefaultEntrance(&map), 0);
  EXPECT_EQ(map, valley.entrances[1].map) << "the first that is on";
  for (int e = 0; e < valley.entrance_count; ++e) valley.entrances[e].state = 0;
  EXPECT_EQ(wmAreaDefaultEntrance(&map), 0);
  EXPECT_EQ(map, valley.entrances[0].map);
  EXPECT_EQ(valley.entrances[0].state, 1) << "none on: the first is switched on";
}

TEST_F(WorldOps, GettingIntoTheCar) {
  AreaInfo& car = wm_tables().areas[21];
  // Both states start non-zero so that the zeros expected after a successful start can only come
  // from wmEnterCar.
  car.state = 1;
  car.known_state = 2;
  // Using up a full tank's worth leaves it empty whatever the level was before.
  wmUseFuel(kWorldMapFuelMax);
  testsupport::DebugCapture debug;
  EXPECT_EQ(wmEnterCar(), -1);
  EXPECT_NE(debug.text().find("The car's tank is empty."), std::string::npos) << debug.text();
  EXPECT_EQ(car.state, 1);
  // -2 stands for the world map as a jump target; the refused attempt must not have requested that
  // jump.
  EXPECT_NE(map_pending_jump().map, -2);

  wmRefuel(100);
  EXPECT_EQ(wmEnterCar(), 0);
  EXPECT_EQ(map_pending_jump().map, -2) << "to the world map";
  EXPECT_EQ(car.state, 0);
  EXPECT_EQ(car.known_state, 0);
  // Carry out the requested jump so that it is not left pending when the test ends.
  map_process_jump();
}

}  // namespace
