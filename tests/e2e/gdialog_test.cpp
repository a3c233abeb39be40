// The conversation in the real program on recorded input, on the sample's
// talk map: the keeper asks for a conversation as the player arrives. Its
// head fidgets over the room background; the greeting of three pages turns
// by Space, by itself ten seconds on, and by Up and Down; an option lights up under the pointer;
// one is chosen by its key, the tenth of eleven by ':', the last by a click after the review window
// has shown the history; the end goes back to the map. The quiet one talks without a head: the map
// shows through.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/golden.h"
#include "support/screen.h"
#include "support/support.h"

namespace {

namespace fs = std::filesystem;

void go_to_talk_map(const testsupport::GameRun& game) {
  const fs::path maps = game.game() / "data" / "maps";
  fs::create_directories(maps);
  for (const char* name : {"vlztalk.map", "vlztalk.gam"}) {
    fs::copy_file(game.game() / "fixtures" / "maps" / name, maps / name);
  }
  ASSERT_NO_FATAL_FAILURE(
      e2e::patch_temple_map_script(game, "  push \"vlztalk.map\"\n  push 0\n  op 0x80E4\n"));
}

// The reply windows of two dumps hold the same pixels.
bool same_reply(const std::string& a, const std::string& b) {
  for (int y = 225; y < 283; ++y) {
    for (int x = 135; x < 514; ++x) {
      if (testsupport::dump_pixel(a, x, y) != testsupport::dump_pixel(b, x, y)) return false;
    }
  }
  return true;
}

size_t after(const std::string& out, const std::string& part, size_t from) {
  return from == std::string::npos ? std::string::npos : out.find(part, from);
}

}  // namespace

TEST(Conversation, TheKeeperTalksPagesAndIsAnswered) {
  testsupport::GameRun game;
  ASSERT_NO_FATAL_FAILURE(go_to_talk_map(game));
  auto screens = e2e::new_game_screens(game,
                                       {{9500, "dump"},
                                        {9600, "Space"},
                                        {9800, "dump"},
                                        // Ten seconds on, the third page by itself.
                                        {20000, "dump"},
                                        {20100, "Up"},
                                        {20300, "dump"},
                                        // Paging by hand ended the turning by Space.
                                        {20400, "Space"},
                                        {20600, "dump"},
                                        {20700, "Down"},
                                        {20900, "dump"},
                                        {21000, "move 200 345"},
                                        {21200, "dump"},
                                        // '1': the first option.
                                        {21300, "key 30 down"},
                                        {21350, "key 30 up"},
                                        {23000, "dump"},
                                        // ':' (shift and ';'): the tenth.
                                        {23100, "key 225 down"},
                                        {23150, "key 51 down"},
                                        {23200, "key 51 up"},
                                        {23250, "key 225 up"},
                                        {24000, "dump"},
                                        // The review button of the talk panel.
                                        {24100, "move 30 458"},
                                        {24200, "button 1 down"},
                                        {24250, "button 1 up"},
                                        {24500, "dump"},
                                        {24600, "Escape"},
                                        // A click on the last option.
                                        {24800, "move 200 341"},
                                        {24900, "button 1 down"},
                                        {24950, "button 1 up"},
                                        {26000, "dump"}},
                                       "DEBUGACTIVE=screen");
  const std::string out = game.output();
  ASSERT_EQ(screens.size(), 11u) << out;
  size_t at = out.find("Starting lipsynch speech");
  at = after(out, "Dialogue Reaction: Said Good", at);
  at = after(out, "Starting transition...", at);
  at = after(out, "Dialogue Reaction: Said Good", at);
  at = after(out, "Dialogue Reaction: Said Neutral", at);
  EXPECT_NE(at, std::string::npos) << out;
  EXPECT_EQ(out.find("Grabbing text message"), std::string::npos) << out;

  e2e::expect_screen("talk_greeting", screens[0]);
  e2e::expect_screen("talk_greeting_page2", screens[1]);
  e2e::expect_screen("talk_greeting_page3", screens[2]);
  // The head goes on fidgeting; the reply window shows the pages again.
  EXPECT_TRUE(same_reply(screens[3], screens[1])) << "Up went back";
  EXPECT_TRUE(same_reply(screens[4], screens[1])) << "Space turned no page";
  EXPECT_TRUE(same_reply(screens[5], screens[2])) << "Down went on";
  e2e::expect_screen("talk_option_hover", screens[6]);
  e2e::expect_screen("talk_eleven_options", screens[7]);
  e2e::expect_screen("talk_parting", screens[8]);
  e2e::expect_screen("talk_review", screens[9]);
  e2e::expect_screen("talk_back_on_map", screens[10]);
}

TEST(Conversation, WithoutAHeadTheMapShowsThrough) {
  testsupport::GameRun game;
  ASSERT_NO_FATAL_FAILURE(go_to_talk_map(game));
  // The keeper lets the quiet one ask (once: the quiet one moves the
  // variable on).
  ASSERT_NO_FATAL_FAILURE(
      e2e::patch_script(game, "vlwell", "critter_p_proc",
                        "  push @done\n  push 0\n  op 0x80C3\n  push 0\n  equal\n  if\n"
                        "  push 0\n  push 5\n  op 0x80C4\ndone:\n"));
  auto screens = e2e::new_game_screens(
      game, {{9500, "dump"}, {9600, "key 30 down"}, {9650, "key 30 up"}, {10500, "dump"}},
      "DEBUGACTIVE=screen");
  ASSERT_EQ(screens.size(), 2u) << game.output();
  e2e::expect_screen("talk_no_head", screens[0]);
  e2e::expect_screen("talk_no_head_after", screens[1]);
}
