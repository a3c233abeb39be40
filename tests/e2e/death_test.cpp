// The death screen in the real program: the player dies on entering the
// first map, the death screen shows its picture under its own palette with
// the narration's subtitles until a key, and the main menu comes back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/golden.h"
#include "support/support.h"
#include "tools/sample/sample.h"

namespace {

// A map script for the first map whose map_enter_p_proc kills the player:
// kill_critter (0x80ED) of player_object (0x80BF) with death animation 0.
// Its body makes the four map globals the sample's own map script makes.
constexpr const char* kKillerMapScript =
    ".entry\n"
    "  push @init\n"
    "  jmp\n"
    ".code\n"
    ".proc no_p_proc body=noop\n"
    ".proc start body=noop\n"
    ".proc map_enter_p_proc body=enter\n"
    "init:\n"
    "  set_global\n"
    "  push 0\n"
    "  push 0\n"
    "  push 0\n"
    "  push 1\n"
    "  stop\n"
    "noop:\n"
    "  push_base\n"
    "  pop_to_base\n"
    "  pop_base\n"
    "  pop_return\n"
    "enter:\n"
    "  push_base\n"
    "  op 0x80BF\n"
    "  push 0\n"
    "  op 0x80ED\n"
    "  pop_to_base\n"
    "  pop_base\n"
    "  pop_return\n";

// A variant of the sample set for one test: the first map's script, in the
// patch folder, kills the player; the subtitles on when asked.
void make_deadly(const testsupport::GameRun& game, bool subtitles) {
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(sample::assemble_script("vlmap", kKillerMapScript, bytes));
  ASSERT_TRUE(sample::write_file(game.game() / "data" / "scripts" / "vlmap.int", bytes));
  if (subtitles) {
    ASSERT_TRUE(game.change_config("subtitles=0", "subtitles=1"));
  }
}

}  // namespace

// 'N' starts a new game; the map's script kills the player as the map is
// entered, the game ends and the death screen comes up: the standing stone
// at dusk in sepia, the narration's words in a black box at the bottom. It
// waits (no narration plays, so it would close by itself after 3 s); a key
// closes it at once and the main menu is back.
TEST(Death, TheDeathScreenShowsAndAKeyLeavesIt) {
  testsupport::GameRun game;
  make_deadly(game, true);
  constexpr int kDeathShown = 6500;
  constexpr int kKey = 7000;
  constexpr int kMenuBack = 8500;
  std::string events = testsupport::key_press(3000, "N") + std::to_string(kDeathShown) + " dump " +
                       (game.dir() / "death").string() + "\n" +
                       testsupport::key_press(kKey, "Space") + std::to_string(kMenuBack) +
                       " dump " + (game.dir() / "menu").string() + "\n" +
                       testsupport::key_press(kMenuBack + 500, "E");
  auto result = game.run("", e2e::taking_first_premade(events), "DEBUGACTIVE=screen");
  EXPECT_EQ(result.code, 0) << result.err;
  EXPECT_NE(result.out.find("((ShowDeath)): The road ends here"), std::string::npos) << result.out;
  e2e::expect_screen("death_screen", testsupport::read_file(game.dir() / "death"));
  e2e::expect_screen("death_menu_again", testsupport::read_file(game.dir() / "menu"));
}

// With the subtitles off (as they come) the picture stands alone. Left
// alone, the death screen closes by itself: with no narration to wait for,
// three seconds after it came up (and half a second more), the menu is
// back.
TEST(Death, TheDeathScreenClosesByItselfWithoutNarration) {
  testsupport::GameRun game;
  make_deadly(game, false);
  std::string events = testsupport::key_press(3000, "N") + "8500 dump " +
                       (game.dir() / "still").string() + "\n12000 dump " +
                       (game.dir() / "menu").string() + "\n" + testsupport::key_press(12500, "E");
  auto result = game.run("", e2e::taking_first_premade(events));
  EXPECT_EQ(result.code, 0) << result.err;
  e2e::expect_screen("death_screen_plain", testsupport::read_file(game.dir() / "still"));
  e2e::expect_pixels("death_menu_again", testsupport::read_file(game.dir() / "menu"));
}
