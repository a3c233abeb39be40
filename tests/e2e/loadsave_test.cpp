// Saving and loading in the real program on recorded input: the save screen
// with a typed description, the load screen from the main menu, and the
// quick save and quick load keys; the map comes back as it was saved.
//
// The sample temple's guard greets the player on every entry to the map,
// also when a saved game puts the player there (the greeting lasts about
// five seconds), and steps aside when the timer the greeting sets runs
// out. So the map is saved once the first step and its words are over (by
// 20000 ms), and looked at again five seconds after a load, when the
// greeting has gone and the new timer has not yet run out.
#include "game/loadsave.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/golden.h"
#include "support/screen.h"
#include "support/support.h"

namespace {

namespace fs = std::filesystem;

// From a load until the greeting it brings has gone.
constexpr int kGreetingMs = 5000;

}  // namespace

// F4 opens the save screen on slot 1; Return on the empty slot opens the
// description box, the typed words show in it, Return saves. The game is
// left for the main menu, whose load choice opens the load screen on the
// saved slot with its description, picture and details; Return loads it and
// the same map with the player at the same place shows.
TEST(LoadSave, SaveThroughTheScreenAndLoadFromTheMainMenu) {
  testsupport::GameRun game;
  // The menu's load choice fades the menu out first (see golden.h).
  const int load = 26300 + e2e::kMenuChoiceDelayMs;
  auto screens = e2e::new_game_screens(game,
                                       {{20000, "dump"},
                                        {20500, "F4"},
                                        {21300, "dump"},
                                        {21500, "Return"},
                                        {22000, "A"},
                                        {22200, "B"},
                                        {22400, "Space"},
                                        {22600, "C"},
                                        {23000, "dump"},
                                        {23200, "Return"},
                                        {24000, "dump"},
                                        {24200, "F10"},
                                        {24500, "Return"},
                                        {25300, "L"},
                                        {26100 + e2e::kMenuChoiceDelayMs, "dump"},
                                        {load, "Return"},
                                        {load + kGreetingMs, "dump"}},
                                       "DEBUGACTIVE=screen");
  ASSERT_EQ(screens.size(), 6u);
  const std::string out = game.output();
  EXPECT_EQ(testsupport::count_of(out, "LOADSAVE: Save name: data\\SAVEGAME\\SLOT01\\SAVE.DAT"), 1u)
      << out;
  EXPECT_EQ(testsupport::count_of(out, "LOADSAVE: Load name: data\\SAVEGAME\\SLOT01\\SAVE.DAT"), 1u)
      << out;
  EXPECT_EQ(out.find("** Error"), std::string::npos) << out;
  e2e::expect_screen("loadsave_map", screens[0]);
  e2e::expect_screen("save_screen", screens[1]);
  e2e::expect_screen("save_screen_description", screens[2]);
  e2e::expect_screen("load_screen_from_menu", screens[4]);
  EXPECT_TRUE(e2e::same_map_pixels(screens[3], screens[0])) << "saving changed the map";
  EXPECT_TRUE(e2e::same_map_pixels(screens[5], screens[0]))
      << "the loaded map is not the saved one";
  EXPECT_TRUE(fs::exists(game.game() / "data" / "SAVEGAME" / "SLOT01" / "VLTEMPLE.SAV"));
}

// The first F6 of a game opens the quick-save screen; after saving there
// the next F6 writes the same slot at once, without a screen, and F7 loads
// it at once: the map comes back as it was. Every save carries the field
// bot's custom AI packet (row 12: 45 values of 4 bytes).
TEST(LoadSave, QuickSaveAndQuickLoad) {
  testsupport::GameRun game;
  const int quick_load = 24000;
  auto screens = e2e::new_game_screens(game,
                                       {{20000, "dump"},
                                        {20500, "F6"},
                                        {21300, "dump"},
                                        {21500, "Return"},
                                        {22000, "Return"},
                                        {22800, "dump"},
                                        {23000, "F6"},
                                        {23800, "dump"},
                                        {quick_load, "F7"},
                                        {quick_load + kGreetingMs, "dump"}},
                                       "DEBUGACTIVE=screen");
  ASSERT_EQ(screens.size(), 5u);
  const std::string out = game.output();
  EXPECT_EQ(testsupport::count_of(out, "LOADSAVE: Save name: data\\SAVEGAME\\SLOT01\\SAVE.DAT"), 2u)
      << out;
  EXPECT_EQ(testsupport::count_of(out, "LOADSAVE: Load name: data\\SAVEGAME\\SLOT01\\SAVE.DAT"), 1u)
      << out;
  EXPECT_EQ(out.find("** Error"), std::string::npos) << out;
  EXPECT_EQ(testsupport::count_of(out, "Save function #12 data size written: 180 bytes."), 2u);
  EXPECT_EQ(testsupport::count_of(out, "Load function #12 data size read: 180 bytes."), 1u);
  e2e::expect_screen("quick_save_screen", screens[1]);
  EXPECT_TRUE(e2e::same_map_pixels(screens[2], screens[0])) << "the quick save left a screen";
  EXPECT_TRUE(e2e::same_map_pixels(screens[3], screens[0]))
      << "the second quick save showed a screen";
  EXPECT_TRUE(e2e::same_map_pixels(screens[4], screens[0]))
      << "the quick load is not the saved map";
}

// The load screen from the main menu over a slot saved by an older version
// (slot 1) and an empty one (slot 2): Return on the older slot shows the
// box with its title and both lines, which Esc (or Enter) closes, leaving the
// screen as it was; Return on the empty slot does nothing.
TEST(LoadSave, TheLoadScreenRefusesAnOlderAndAnEmptySlot) {
  testsupport::GameRun game;
  const fs::path slot = game.game() / "data" / "SAVEGAME" / "SLOT01";
  fs::create_directories(slot);
  fs::copy_file(fs::path(VL_SAMPLE_DIR) / "seeds" / "loadsave_slot" / "older.dat",
                slot / "SAVE.DAT");
  std::vector<fs::path> dumps;
  std::string events;
  for (const auto& [at, what] : std::vector<std::pair<int, std::string>>{{3000, "L"},
                                                                         {3800, "dump"},
                                                                         {4000, "Return"},
                                                                         {4600, "dump"},
                                                                         {4800, "Escape"},
                                                                         {5400, "dump"},
                                                                         {5600, "Return"},
                                                                         {6000, "Return"},
                                                                         {6400, "dump"},
                                                                         {6600, "Down"},
                                                                         {7000, "dump"},
                                                                         {7200, "Return"},
                                                                         {7600, "dump"},
                                                                         {8000, "Escape"},
                                                                         {8800, "E"}}) {
    if (what == "dump") {
      dumps.push_back(game.dir() / ("screen" + std::to_string(dumps.size())));
      events += std::to_string(at) + " dump " + dumps.back().string() + "\n";
    } else {
      events += testsupport::key_press(at, what);
    }
  }
  auto result =
      game.run("", e2e::shifted_after(events, 3050, e2e::kMenuChoiceDelayMs), "DEBUGACTIVE=screen");
  EXPECT_EQ(result.code, 0) << result.err;
  std::vector<std::string> screens;
  for (const fs::path& p : dumps) screens.push_back(testsupport::read_file(p));
  ASSERT_EQ(screens.size(), 6u);
  e2e::expect_screen("load_screen_older_slot", screens[0]);
  e2e::expect_screen("load_older_slot_box", screens[1]);
  EXPECT_TRUE(testsupport::same_pixels(screens[2], screens[0]))
      << "Esc did not close the box, or the screen did not stay as it was";
  EXPECT_TRUE(testsupport::same_pixels(screens[3], screens[0]))
      << "Enter did not close the box, or the screen did not stay as it was";
  EXPECT_TRUE(testsupport::same_pixels(screens[5], screens[4])) << "the empty slot did something";
  EXPECT_FALSE(testsupport::same_pixels(screens[4], screens[0])) << "Down did not move to slot 2";
  EXPECT_EQ(result.out.find("LOADSAVE: Load name"), std::string::npos) << result.out;
}

// A slot saved 20 s into a new game whose player record was damaged: four
// bytes at 102 into it set to 7f ff ff ff put the player's combat results
// at "dead and knocked out". Return on the slot of the load screen shows
// the load-failure box, never "Game loaded" first; closed, the main menu
// comes back.
TEST(LoadSave, ADamagedPlayerRecordShowsTheLoadFailureBox) {
  testsupport::GameRun game;
  auto saved = e2e::new_game_screens(
      game, {{20500, "F4"}, {21500, "Return"}, {22000, "A"}, {23200, "Return"}},
      "DEBUGACTIVE=screen");
  // Where the player's record starts: after the header and rows 0 to 4.
  const std::string out = game.output();
  size_t at = kSaveHeaderSize;
  for (int row = 0; row < 5; ++row) {
    const std::string line = "Save function #" + std::to_string(row) + " data size written: ";
    size_t found = out.find(line);
    ASSERT_NE(found, std::string::npos) << out;
    at += std::stoul(out.substr(found + line.size()));
  }
  const fs::path file = game.game() / "data" / "SAVEGAME" / "SLOT01" / "SAVE.DAT";
  std::string bytes = testsupport::read_file(file);
  constexpr size_t kDamagedAt = 102;
  ASSERT_GT(bytes.size(), at + kDamagedAt + 4);
  bytes.replace(at + kDamagedAt, 4, "\x7f\xff\xff\xff");
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;

  std::vector<fs::path> dumps;
  std::string events;
  for (const auto& [ms, what] : std::vector<std::pair<int, std::string>>{{3000, "L"},
                                                                         {4000, "Return"},
                                                                         {5000, "dump"},
                                                                         {5200, "Escape"},
                                                                         {7000, "dump"},
                                                                         {7200, "E"}}) {
    if (what == "dump") {
      dumps.push_back(game.dir() / ("screen" + std::to_string(dumps.size())));
      events += std::to_string(ms) + " dump " + dumps.back().string() + "\n";
    } else {
      events += testsupport::key_press(ms, what);
    }
  }
  auto result = game.run("", e2e::shifted_after(events, 3050, e2e::kMenuChoiceDelayMs),
                         "DEBUGACTIVE=screen", "load");
  EXPECT_EQ(result.code, 0) << result.err;
  EXPECT_NE(result.out.find("The saved player is down"), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("Game loaded"), std::string::npos) << result.out;
  ASSERT_EQ(dumps.size(), 2u);
  e2e::expect_screen("load_failed_box", testsupport::read_file(dumps[0]));
  e2e::expect_pixels("main_menu", testsupport::read_file(dumps[1]));
}
