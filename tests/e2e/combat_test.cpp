// A combat in the real program, on the sample's map to fight on: the
// temple's map script sends the new game there, 'A' starts a combat, Space
// passes the player's turns (the engaged foe joins, and so does the friend,
// who sees the player), a quick save in the middle writes the combat block
// of three critters. Nobody has been hit, so nobody has anyone to fight:
// the combat ends by itself after the second round. A quick load reads the
// block back and the combat goes on at the player's turn, and Enter ends
// it. The debug output shows each step.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/golden.h"
#include "support/screen.h"
#include "support/support.h"
#include "ui/intface.h"

namespace {

namespace fs = std::filesystem;

size_t after(const std::string& out, const std::string& part, size_t from) {
  return from == std::string::npos ? std::string::npos : out.find(part, from);
}

}  // namespace

TEST(Combat, StartPassSaveLoadResumeAndEnd) {
  testsupport::GameRun game;
  const fs::path maps = game.game() / "data" / "maps";
  fs::create_directories(maps);
  for (const char* name : {"vlzone.map", "vlzone.gam"}) {
    fs::copy_file(game.game() / "fixtures" / "maps" / name, maps / name);
  }
  ASSERT_NO_FATAL_FAILURE(
      e2e::patch_temple_map_script(game, "  push \"vlzone.map\"\n  push 0\n  op 0x80E4\n"));
  auto screens = e2e::new_game_screens(game,
                                       {{9000, "A"},
                                        {9500, "Space"},
                                        {10000, "F6"},
                                        {11000, "Return"},
                                        {11500, "Return"},
                                        {12000, "Space"},
                                        {12500, "F7"},
                                        {13500, "dump"},
                                        {14000, "Return"},
                                        {14500, "dump"}},
                                       "DEBUGACTIVE=screen");
  const std::string out = game.output();
  // Started with the player, the friend and the foe; both join at the end
  // of the first round.
  size_t at = out.find("combat: begins with 3 critters on elevation 0\n");
  ASSERT_NE(at, std::string::npos) << out;
  at = after(out, "combat: turn of the player (round 0)\n", at);
  // Both walkers join and take their turns (the AI notes the points it had left).
  for (int walker = 0; walker < 2; ++walker) {
    at = after(out, "combat: Pack walker joins\ncombat: turn of Pack walker (round 0)\n", at);
    if (at != std::string::npos) ++at;
  }
  at = after(out, "combat: turn of the player (round 1)\n", at);
  ASSERT_NE(at, std::string::npos) << out;
  // The quick save in the player's turn: row 11 holds 32 + 20 x 3 bytes.
  at = after(out, "Save function #11 data size written: 92", at);
  ASSERT_NE(at, std::string::npos) << out;
  at = after(out, "combat: turn of Pack walker (round 1)\n", at);
  at = after(out, "combat: ends after 2 rounds\n", at);
  // The quick load puts the list back and the combat goes on at the
  // player's turn.
  at = after(out, "LOADSAVE: Load name: data\\SAVEGAME\\SLOT01\\SAVE.DAT", at);
  at = after(out, "combat: loaded 3 critters, 3 active, 0 inactive\n", at);
  at = after(out, "combat: resumes at the player's turn\n", at);
  ASSERT_NE(at, std::string::npos) << out;
  // Enter: nobody fights on, the combat ends.
  at = after(out, "combat: the player ends the combat\n", at);
  at = after(out, "combat: ends after ", at);
  ASSERT_NE(at, std::string::npos) << out;
  EXPECT_EQ(out.find("** Error"), std::string::npos) << out;
  EXPECT_EQ(out.find("combat_load:"), std::string::npos) << out;
  // The map after the load, in the player's turn: the player and the friend
  // (the foe stands off the view), the bar's combat panel open, the hex
  // cursor under the pointer with the walk's cost; the end of the combat
  // closes the panel, and the same hex shows no cost (walks outside combat
  // cost nothing).
  ASSERT_EQ(screens.size(), 2u);
  e2e::expect_screen("combat_resumed", screens[0]);
  e2e::expect_screen("combat_ended", screens[1]);
}
