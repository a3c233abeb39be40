// The fighting map's show in the real program: the temple's map script
// turns it on (game global 40) and sends the new game to the fighting map,
// whose map script calls walkers down from the upper level, sets off an
// explosion among two of them, makes the friend duck and gives the brawler
// beside the player a timer, on which the brawler's own script picks a
// fight: the combat opens with the brawler's turn.
//
// The blast goes off at about 5850 ms, as the map fades in: its centre and the ring of six
// around it at once, over the walker on the centre and the one beside it,
// who both die of it. At violence level 3 they fall where they stand; at 0
// (no gory deaths) they fall over and are thrown back, so far from the
// blast that the fall of each is seen to slide. The brawler's blows come at
// about 9600 ms and again at 9800 ms.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/golden.h"
#include "support/support.h"

namespace {

namespace fs = std::filesystem;

size_t after(const std::string& out, const std::string& part, size_t from) {
  return from == std::string::npos ? std::string::npos : out.find(part, from);
}

// The fighting map in the game's patches and the temple's script that turns
// the show on and jumps there.
void set_up_show(const testsupport::GameRun& game) {
  const fs::path maps = game.game() / "data" / "maps";
  fs::create_directories(maps);
  for (const char* name : {"vlzone.map", "vlzone.gam"}) {
    fs::copy_file(game.game() / "fixtures" / "maps" / name, maps / name);
  }
  ASSERT_TRUE(game.change_config("show_script_messages=0", "show_script_messages=1"));
  ASSERT_NO_FATAL_FAILURE(e2e::patch_temple_map_script(
      game, "  push 40\n  push 1\n  op 0x80C6\n  push \"vlzone.map\"\n  push 0\n  op 0x80E4\n"));
}

// The show runs on the zone map, which the temple's script jumps to on
// entering: it fades in from black once more (see e2e::new_game_screens).
constexpr int kLater = 2 * e2e::kLaterForTheGameClockMs;

}  // namespace

TEST(Blast, TheBrawlersScriptPicksAFight) {
  testsupport::GameRun game;
  ASSERT_NO_FATAL_FAILURE(set_up_show(game));
  auto screens = e2e::new_game_screens(
      game,
      {{5950, "dump"}, {6150, "dump"}, {9600, "dump"}, {9800, "dump"}, {12000, "move 320 240"}},
      "DEBUGACTIVE=screen", kLater);
  ASSERT_EQ(screens.size(), 4u);
  const std::string out = game.output();
  size_t at = out.find("vlzone: the show begins");
  // Both walkers in the blast die of it; the sentences come when it ends.
  at = after(out, "Pack walker was hit for 72 hit points and was killed.\n", at);
  at = after(out, "Pack walker was hit for 66 hit points and was killed.\n", at);
  at = after(out, "vlbrawl: picks a fight", at);
  ASSERT_NE(at, std::string::npos) << out;
  // The attacker of the script's request opens the fight.
  at = after(out, "combat: begins with ", at);
  at = after(out, "combat: turn of Pack walker (round 0)\n", at);
  at = after(out, "computing attack...", at);
  at = after(out, "combat: turn of the player (round 0)\n", at);
  ASSERT_NE(at, std::string::npos) << out;
  EXPECT_EQ(out.find("** Error"), std::string::npos) << out;
  e2e::expect_screen("blast_ring", screens[0]);
  e2e::expect_screen("blast_dead_violence3", screens[1]);
  e2e::expect_screen("brawl_first_blow", screens[2]);
  e2e::expect_screen("brawl_second_blow", screens[3]);
}

// Without gory deaths the blast's dead fall over and the blast throws them
// back: mid-way, and where they came to rest.
TEST(Blast, AtViolenceZeroTheDeadAreThrownBack) {
  testsupport::GameRun game;
  ASSERT_NO_FATAL_FAILURE(set_up_show(game));
  ASSERT_TRUE(game.change_config("violence_level=3", "violence_level=0"));
  auto screens =
      e2e::new_game_screens(game, {{6750, "dump"}, {8850, "dump"}, {12000, "move 320 240"}},
                            "DEBUGACTIVE=screen", kLater);
  ASSERT_EQ(screens.size(), 2u);
  const std::string out = game.output();
  size_t at = out.find("Pack walker was hit for 72 hit points and was killed.\n");
  at = after(out, "Pack walker was hit for 66 hit points and was killed.\n", at);
  ASSERT_NE(at, std::string::npos) << out;
  EXPECT_EQ(out.find("** Error"), std::string::npos) << out;
  e2e::expect_screen("blast_thrown_back", screens[0]);
  e2e::expect_screen("blast_dead_violence0", screens[1]);
}
