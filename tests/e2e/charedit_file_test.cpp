// The character editor's file menu in the real program on recorded input:
// a new character from the premade selection's create key, saved, erased
// and loaded again through the menu of its 'o' key.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "e2e/golden.h"
#include "support/screen.h"
#include "support/support.h"

namespace {

// The first row of the load chooser, whose corner stands at (168, 80).
constexpr int kFirstNameX = 240;
constexpr int kFirstNameY = 133;

// Runs the program on timed steps as e2e::new_game_screens does ("dump", an
// event line with a space in it, or a key pressed), from the main menu
// standing at 3000 ms; then Esc leaves the premade selection and 'E' the
// menu. The dumps made, in order.
std::vector<std::string> screens(const testsupport::GameRun& game,
                                 const std::vector<std::pair<int, std::string>>& steps) {
  int dumps = 0;
  int last = 0;
  std::string events = e2e::step_events(game, steps, "editor", &dumps, &last);
  events += testsupport::key_press(last + 500, "Escape") + testsupport::key_press(last + 1500, "E");
  auto result = game.run("", events);
  EXPECT_EQ(result.code, 0) << result.err;
  return e2e::read_dumps(game, "editor", dumps);
}

}  // namespace

// Strength raised once, the character saved as "hero" (the file is HERO.GCD),
// erased back to the defaults, then loaded: the raised strength and the
// points left come back.
TEST(CharEditFile, SaveEraseAndLoadThroughTheMenu) {
  testsupport::GameRun game;
  std::vector<std::pair<int, std::string>> steps = {{e2e::kNewGameStartMs, "N"},
                                                    {3100, "C"},
                                                    {7000, "Right"},
                                                    {7300, "O"},
                                                    {7800, "dump"},
                                                    {7900, "S"}};
  int at = 8300;
  for (int i = 0; i < 8; ++i, at += 100) steps.push_back({at, "Backspace"});
  for (const char* letter : {"H", "E", "R", "O"}) {
    steps.push_back({at, letter});
    at += 100;
  }
  steps.insert(steps.end(), {{9700, "dump"},
                             {9800, "Return"},
                             {10200, "dump"},
                             {10300, "Return"},
                             {10700, "O"},
                             {11100, "E"},
                             {11500, "dump"},
                             {11600, "Y"},
                             {12000, "dump"},
                             {12100, "L"},
                             {12500, "dump"}});
  e2e::add_click(steps, 12600, kFirstNameX, kFirstNameY);
  e2e::add_click(steps, 12900, kFirstNameX, kFirstNameY);
  steps.push_back({13500, "dump"});
  steps.push_back({13600, "Escape"});
  auto dumps = screens(game, steps);
  ASSERT_EQ(dumps.size(), 7u);
  const char* names[] = {"charedit_file_menu",  "charedit_file_save",   "charedit_file_saved",
                         "charedit_file_erase", "charedit_file_erased", "charedit_file_load",
                         "charedit_file_loaded"};
  for (size_t i = 0; i < dumps.size(); ++i) e2e::expect_screen(names[i], dumps[i]);
  const std::string saved = testsupport::read_file(game.game() / "data" / "HERO.GCD");
  EXPECT_EQ(saved.size(), 432u);
}
