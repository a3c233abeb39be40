// The options menu, the pause window and the preferences dialog in the real
// program on recorded input.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "e2e/golden.h"
#include "support/screen.h"
#include "support/support.h"

// 'o' on the map opens the options menu above the middle of the view; Esc
// closes it and the map stands as it was.
TEST(Options, TheMenuOverTheMap) {
  testsupport::GameRun game;
  auto screens = e2e::new_game_screens(
      game, {{8500, "dump"}, {8600, "O"}, {9000, "dump"}, {9100, "Escape"}, {9600, "dump"}});
  ASSERT_EQ(screens.size(), 3u);
  e2e::expect_screen("options_menu", screens[1]);
  EXPECT_TRUE(e2e::same_map_pixels(screens[2], screens[0]));
}

// Ctrl-P pauses the game: the view turns grey under the pause window, and
// a key gives the map back in its colours.
TEST(Options, ThePauseWindowOverTheGreyView) {
  testsupport::GameRun game;
  auto screens = e2e::new_game_screens(game, {{8500, "dump"},
                                              // Left Ctrl (224) held over P.
                                              {8600, "key 224 down"},
                                              {8620, "key P down"},
                                              {8640, "key P up"},
                                              {8660, "key 224 up"},
                                              {9200, "dump"},
                                              {9300, "Space"},
                                              {9800, "dump"}});
  ASSERT_EQ(screens.size(), 3u);
  e2e::expect_screen("pause_window", screens[1]);
  EXPECT_TRUE(e2e::same_map_pixels(screens[2], screens[0]));
}

// 'o' then 'p' open the preferences over the whole screen.
TEST(Options, ThePreferencesFromTheMenu) {
  testsupport::GameRun game;
  auto screens = e2e::new_game_screens(
      game, {{8600, "O"}, {8800, "P"}, {9400, "dump"}, {9500, "Escape"}, {9700, "Escape"}});
  ASSERT_EQ(screens.size(), 1u);
  e2e::expect_screen("preferences", screens[0]);
}

namespace {

// Runs the program from the main menu (standing at 3000 ms) on timed steps as
// e2e::new_game_screens does, then 'E' leaves the menu. The dumps made.
std::vector<std::string> menu_screens(const testsupport::GameRun& game,
                                      const std::vector<std::pair<int, std::string>>& steps) {
  int dumps = 0;
  int last = 0;
  std::string events = e2e::step_events(game, steps, "menu", &dumps, &last);
  events += testsupport::key_press(last + 500, "E");
  auto result = game.run("", e2e::shifted_after(events, 3050, 700));
  EXPECT_EQ(result.code, 0) << result.err;
  return e2e::read_dumps(game, "menu", dumps);
}

void add(std::vector<std::pair<int, std::string>>& steps,
         const std::vector<std::pair<int, std::string>>& more) {
  steps.insert(steps.end(), more.begin(), more.end());
}

}  // namespace

// The menu's options choice opens the preferences at once. A click on the
// first knob turns it to its third position, one on the taunts' lever turns
// them off, and the master volume's knob dragged to the left makes it
// quieter; Cancel gives the old values back (the dialog opened again shows
// them), and Default brings the combat speed the configuration had set to
// 30 back to 0, which Done writes to the configuration.
TEST(Options, ThePreferencesFromTheMainMenu) {
  testsupport::GameRun game;
  ASSERT_TRUE(game.change_config("combat_speed=0", "combat_speed=30"));
  std::vector<std::pair<int, std::string>> steps = {
      {3000, "O"}, {3200, "move 600 300"}, {3400, "dump"}};
  e2e::add_click(steps, 3500, 99, 92);    // the game difficulty's knob
  e2e::add_click(steps, 3750, 310, 153);  // the taunts' lever
  add(steps, {{4000, "move 540 200"},
              {4100, "button 1 down"},
              {4200, "move 500 200"},
              {4300, "move 450 200"},
              {4400, "button 1 up"},
              {4500, "dump"}});
  e2e::add_click(steps, 4600, 270, 457);  // Cancel
  // The pointer where it stood at first.
  add(steps, {{5200, "O"}, {5400, "move 600 300"}, {5600, "dump"}});
  e2e::add_click(steps, 5700, 30, 457);  // Default
  add(steps, {{6100, "dump"}});
  e2e::add_click(steps, 6200, 155, 457);  // Done
  auto screens = menu_screens(game, steps);
  ASSERT_EQ(screens.size(), 4u);
  e2e::expect_screen("preferences_menu_opened", screens[0]);
  e2e::expect_screen("preferences_changed", screens[1]);
  EXPECT_TRUE(testsupport::same_pixels(screens[2], screens[0])) << "Cancel kept a change";
  e2e::expect_screen("preferences_default", screens[3]);
  const std::string config = testsupport::read_file(game.game() / "vorlane2.cfg");
  EXPECT_NE(config.find("combat_speed=0\n"), std::string::npos) << config;
  EXPECT_NE(config.find("game_difficulty=1\n"), std::string::npos) << config;
  EXPECT_NE(config.find("combat_taunts=1\n"), std::string::npos) << config;
  EXPECT_NE(config.find("master_volume=22281\n"), std::string::npos) << config;
}

// '+' twice on the map brightens the palette the screen shows (the pixels
// stay) and saves the brightness; '-' twice gives the first colours back.
// The cycled colours (229 and above) move on with the clock and are left out.
TEST(Options, TheBrightnessKeysOnTheMap) {
  testsupport::GameRun game;
  auto screens = e2e::new_game_screens(game, {{8500, "dump"},
                                              {8600, "="},
                                              {8800, "="},
                                              {9200, "dump"},
                                              {9300, "-"},
                                              {9500, "-"},
                                              {9900, "dump"}});
  ASSERT_EQ(screens.size(), 3u);
  EXPECT_TRUE(testsupport::same_pixels(screens[0], screens[1]));
  auto colours = [](const std::string& dump) {
    return dump.substr(testsupport::kDumpHeader, 229 * 3);
  };
  const std::string before = colours(screens[0]);
  const std::string brighter = colours(screens[1]);
  int raised = 0;
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_GE(uint8_t(brighter[i]), uint8_t(before[i])) << "component " << i;
    raised += uint8_t(brighter[i]) > uint8_t(before[i]);
  }
  EXPECT_GT(raised, 100);
  EXPECT_EQ(colours(screens[2]), before);
  const std::string config = testsupport::read_file(game.game() / "vorlane2.cfg");
  EXPECT_NE(config.find("brightness=1.000000\n"), std::string::npos) << config;
}
