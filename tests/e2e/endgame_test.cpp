// The end of the game in the real program: a script that asks for the end
// game brings the slides (a still picture with its subtitle, the panning
// ridge), the finale's credits and the closing question; the credits and
// the quotes from the main menu; and a death whose death screen shows the
// subtitles of the ending the table picked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/golden.h"
#include "support/screen.h"
#include "support/support.h"
#include "tools/sample/sample.h"

namespace {

using testsupport::GameRun;

// The temple's map script asks for the end game (endgame_request) as the
// map is entered.
constexpr const char* kRequestEndgame = "  op 0x8146\n";

std::string dump_at(int ms, const GameRun& game, const char* name) {
  return std::to_string(ms) + " dump " + (game.dir() / name).string() + "\n";
}

}  // namespace

// With subtitles on, the temple's script asks for the end game as the map
// is entered: the valley at dawn under its own colours with the first line
// of its narration's subtitles in a black box at the foot; the ridge,
// panned from the left, lit and with its subtitle once the narration began;
// the credits rolling up; a key ends them and the closing question stands
// over the map. "Yes" goes back to the game, which F10 then leaves.
TEST(Endgame, SlidesPanCreditsAndTheClosingQuestion) {
  GameRun game;
  ASSERT_TRUE(game.change_config("subtitles=0", "subtitles=1"));
  ASSERT_NO_FATAL_FAILURE(e2e::patch_temple_map_script(game, kRequestEndgame));
  auto screens = e2e::new_game_screens(game, {{9000, "dump"},
                                              {16500, "dump"},
                                              {50000, "dump"},
                                              {51200, "Space"},
                                              {53000, "dump"},
                                              {53500, "Y"}});
  ASSERT_EQ(screens.size(), 4u);
  e2e::expect_screen("endgame_still_subtitle", screens[0]);
  e2e::expect_screen("endgame_pan", screens[1]);
  e2e::expect_screen("endgame_credits", screens[2]);
  e2e::expect_screen("endgame_question", screens[3]);
}

// From the main menu, 'C' rolls the credits: left alone, the last line
// scrolls off the top and the menu comes back by itself. Shift-C rolls the
// quotes in the swapped fonts and colours; a key ends them at once.
TEST(Endgame, CreditsAndQuotesFromTheMainMenu) {
  GameRun game;
  constexpr int kShift = 225;  // the left Shift key's scan code
  std::string events =
      testsupport::key_press(3000, "C") + dump_at(9000, game, "credits") +
      dump_at(36000, game, "menu") + std::to_string(37000) + " key " + std::to_string(kShift) +
      " down\n" + testsupport::key_press(37000 + 100, "C") + std::to_string(37000 + 300) + " key " +
      std::to_string(kShift) + " up\n" + dump_at(37000 + 5000, game, "quotes") +
      testsupport::key_press(37000 + 5200, "Space") + dump_at(37000 + 7000, game, "menu2") +
      testsupport::key_press(37000 + 7500, "E");
  auto result = game.run("", events);
  EXPECT_EQ(result.code, 0) << result.err;
  e2e::expect_screen("endgame_menu_credits", testsupport::read_file(game.dir() / "credits"));
  e2e::expect_pixels("death_menu_again", testsupport::read_file(game.dir() / "menu"));
  e2e::expect_screen("endgame_menu_quotes", testsupport::read_file(game.dir() / "quotes"));
  e2e::expect_pixels("death_menu_again", testsupport::read_file(game.dir() / "menu2"));
}

// A death that the table decides: the temple's script turns the first
// ending off (global 3 no longer below 0) and the orchard's on (global 4
// below 0), then kills the player. The death screen shows the orchard's
// subtitles over its picture while its narration plays.
TEST(Endgame, TheDeathScreenShowsThePickedEnding) {
  GameRun game;
  ASSERT_TRUE(game.change_config("subtitles=0", "subtitles=1"));
  ASSERT_NO_FATAL_FAILURE(e2e::patch_temple_map_script(
      game,
      "  push 3\n  push 5\n  op 0x80C6\n  push 4\n  push -1\n  op 0x80C6\n"
      "  op 0x80BF\n  push 0\n  op 0x80ED\n"));
  std::string events = testsupport::key_press(3000, "N") + dump_at(6500, game, "death") +
                       testsupport::key_press(6500 + 500, "Space") +
                       testsupport::key_press(6500 + 2500, "E");
  auto result = game.run("", e2e::taking_first_premade(events), "DEBUGACTIVE=screen");
  EXPECT_EQ(result.code, 0) << result.err;
  EXPECT_NE(result.out.find("Death Filename Picked: narrator\\end_orchard"), std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("((ShowDeath)): 1:The orchard grew wild"), std::string::npos);
  e2e::expect_screen("endgame_death_orchard", testsupport::read_file(game.dir() / "death"));
}

// A slide picture smaller than the screen is passed over with a debug line
// (its copy would read past it): with no other slide the finale follows at
// once, its credits end at a key and the closing question answers "Yes".
TEST(Endgame, ASlidePictureSmallerThanTheScreenIsSkipped) {
  GameRun game;
  ASSERT_NO_FATAL_FAILURE(e2e::patch_temple_map_script(game, kRequestEndgame));
  // The patches folder goes before the game's own files.
  ASSERT_TRUE(
      sample::write_file(game.game() / "data" / "data" / "endgame.txt", "0, 0, 11, egdawn\n"));
  e2e::new_game_screens(game, {{12000, "Space"}, {14000, "Y"}}, "DEBUGACTIVE=screen");
  const std::string out = game.output();
  EXPECT_NE(out.find("endgame: slide picture 11 is"), std::string::npos) << out;
}
