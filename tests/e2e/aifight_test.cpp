// The combat AI's fight in the real program, on the sample's fighting map:
// the temple's map script sends a new game there; the field bot beside the
// player joins the party (its own script), and the leader of a group of
// three on a team of their own sees the player and attacks. Space passes
// each of the player's turns. The leader shoots the player; the bot joins
// and shoots back; the brawler of the group charges, finds it cannot hit
// and runs; the third walker, its pistol empty, takes the drug and the pole
// from the ground; the leader fetches the darts and reloads, so the bot runs
// dry; in the fourth round the player falls and the death screen follows.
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

// The fighting map in the game's patches and the temple's script that jumps there.
void set_up_fight(const testsupport::GameRun& game) {
  const fs::path maps = game.game() / "data" / "maps";
  fs::create_directories(maps);
  for (const char* name : {"vlzfight.map", "vlzfight.gam"}) {
    fs::copy_file(game.game() / "fixtures" / "maps" / name, maps / name);
  }
  ASSERT_NO_FATAL_FAILURE(
      e2e::patch_temple_map_script(game, "  push \"vlzfight.map\"\n  push 0\n  op 0x80E4\n"));
}

}  // namespace

TEST(AiFight, TheGroupFightsThePlayerAndTheBot) {
  testsupport::GameRun game;
  ASSERT_NO_FATAL_FAILURE(set_up_fight(game));
  // Screens: the leader's first dart on its way to the player, the brawler
  // running off, the blow that fells the player.
  const std::vector<std::pair<int, const char*>> shots = {
      {5700, "aifight_shot"}, {29300, "aifight_flee"}, {45600, "aifight_last_blow"}};
  std::string events = testsupport::key_press(3000, "N");
  size_t next = 0;
  for (int t = 5000; t < 75000; t += 100) {
    if (next < shots.size() && shots[next].first == t) {
      events += std::to_string(t) + " dump " + (game.dir() / shots[next].second).string() + "\n";
      ++next;
    }
    if (t % 300 == 0 && t > 9000) events += testsupport::key_press(t + 50, "Space");
  }
  // The death screen closes by itself; the menu's E ends the program.
  events += testsupport::key_press(78000, "E");
  auto result = game.run("", events, "DEBUGACTIVE=screen");
  EXPECT_EQ(result.code, 0) << result.err;
  const std::string out = game.output();

  size_t at = out.find("PM: Field bot");
  at = after(out, "combat: begins with 5 critters on elevation 0\n", at);
  at = after(out, "combat: turn of Pack walker (round 0)\n", at);
  at = after(out, "You were hit for 4 hit points.", at);
  at = after(out, "combat: turn of the player (round 0)\n", at);
  at = after(out, "combat: Field bot joins\n", at);
  at = after(out, "Pack walker was hit for 5 hit points.", at);
  at = after(out, "Pack walker: FLEEING: Can't possibly Hit Target!", at);
  at = after(out, "Pack walker reloads Dart pistol.", at);
  at = after(out, "Field bot is out of rounds for Dart pistol.", at);
  at = after(out, "and were killed.", at);
  at = after(out, "combat: ends after 4 rounds\n", at);
  ASSERT_NE(at, std::string::npos) << out;
  EXPECT_EQ(out.find("** Error"), std::string::npos) << out;

  for (const auto& [time, name] : shots) {
    SCOPED_TRACE(name);
    e2e::expect_screen(name, testsupport::read_file(game.dir() / name));
  }
}
