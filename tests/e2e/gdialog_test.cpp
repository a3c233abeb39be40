// The conversation in the real program on recorded input, on the sample's
// talk map. The player clicks the keeper in command mode; its head fidgets
// over the room background; the greeting of three pages turns by Space, by
// itself ten seconds on, and by Up and Down; an option lights up under the
// pointer; one is chosen by its key, the tenth of eleven by ':', the last by
// a click after the review window has shown the history and scrolled it by
// Down and Up; the end goes back to the map. With a smaller font all eleven
// options fit and the eleventh is clicked. The keeper asks for the
// conversation itself there, and the quiet one, without a head: the map
// shows through. The music halves without a head and stops with one; a
// choice in a loop an option's procedure runs runs no procedure.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/golden.h"
#include "support/screen.h"
#include "support/support.h"
#include "tools/asm/asm.h"

namespace {

namespace fs = std::filesystem;

// The talk map joins the game's maps and the temple's enter procedure goes
// there. Unless `keeper_asks`, its variable starts past the keeper's turn:
// nobody asks for a conversation and the player has to click.
void go_to_talk_map(const testsupport::GameRun& game, bool keeper_asks = true) {
  const fs::path maps = game.game() / "data" / "maps";
  fs::create_directories(maps);
  fs::copy_file(game.game() / "fixtures" / "maps" / "vlztalk.map", maps / "vlztalk.map");
  if (keeper_asks) {
    fs::copy_file(game.game() / "fixtures" / "maps" / "vlztalk.gam", maps / "vlztalk.gam");
  } else {
    std::ofstream(maps / "vlztalk.gam") << "MAP_GLOBAL_VARS:\nasked:=1;\n";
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
  ASSERT_NO_FATAL_FAILURE(go_to_talk_map(game, false));
  // What follows the click, by its time from the click on.
  std::vector<std::pair<int, std::string>> steps = {
      // The right button turns to command mode; the pointer rests on the
      // keeper, whose left click talks.
      {8500, "button 2 down"}, {8550, "button 2 up"},   {8600, "move 240 160"},
      {9000, "dump"},          {9100, "button 1 down"}, {9150, "button 1 up"}};
  const std::vector<std::pair<int, std::string>> talk = {
      {850, "dump"},
      {950, "Space"},
      {1150, "dump"},
      // Ten seconds on, the third page by itself.
      {11350, "dump"},
      {11450, "Up"},
      {11650, "dump"},
      // Paging by hand ended the turning by Space.
      {11750, "Space"},
      {11950, "dump"},
      {12050, "Down"},
      {12250, "dump"},
      {12350, "move 200 345"},
      {12550, "dump"},
      // '1': the first option.
      {12650, "key 30 down"},
      {12700, "key 30 up"},
      {14350, "dump"},
      // ':' (shift and ';'): the tenth.
      {14450, "key 225 down"},
      {14500, "key 51 down"},
      {14550, "key 51 up"},
      {14600, "key 225 up"},
      {15350, "dump"},
      // The review button of the talk panel; Down shows the history from its
      // second entry, then its third; Down at the last entry and Up at the
      // first do nothing.
      {15450, "move 30 458"},
      {15550, "button 1 down"},
      {15600, "button 1 up"},
      {15850, "dump"},
      {15950, "Down"},
      {16150, "dump"},
      {16250, "Down"},
      {16450, "dump"},
      {16550, "Down"},
      {16750, "dump"},
      {16850, "Up"},
      {16950, "Up"},
      {17050, "Up"},
      {17250, "dump"},
      {17350, "Escape"},
      // A click on the last option.
      {17550, "move 200 341"},
      {17650, "button 1 down"},
      {17700, "button 1 up"},
      {18750, "dump"}};
  for (const auto& [at, what] : talk) steps.push_back({9150 + at, what});
  auto screens = e2e::new_game_screens(game, steps, "DEBUGACTIVE=screen");
  const std::string out = game.output();
  ASSERT_EQ(screens.size(), 16u) << out;
  size_t at = out.find("You see: Well keeper.");
  at = after(out, "Starting lipsynch speech", at);
  at = after(out, "Dialogue Reaction: Said Good", at);
  at = after(out, "Starting transition...", at);
  at = after(out, "Dialogue Reaction: Said Good", at);
  at = after(out, "Dialogue Reaction: Said Neutral", at);
  EXPECT_NE(at, std::string::npos) << out;
  EXPECT_EQ(out.find("Grabbing text message"), std::string::npos) << out;

  e2e::expect_screen("talk_command_mode_keeper", screens[0]);
  e2e::expect_screen("talk_greeting", screens[1]);
  e2e::expect_screen("talk_greeting_page2", screens[2]);
  e2e::expect_screen("talk_greeting_page3", screens[3]);
  // The head goes on fidgeting; the reply window shows the pages again.
  EXPECT_TRUE(same_reply(screens[4], screens[2])) << "Up went back";
  EXPECT_TRUE(same_reply(screens[5], screens[2])) << "Space turned no page";
  EXPECT_TRUE(same_reply(screens[6], screens[3])) << "Down went on";
  e2e::expect_screen("talk_option_hover", screens[7]);
  e2e::expect_screen("talk_eleven_options", screens[8]);
  e2e::expect_screen("talk_parting", screens[9]);
  e2e::expect_screen("talk_review", screens[10]);
  e2e::expect_screen("talk_review_second", screens[11]);
  e2e::expect_screen("talk_review_last", screens[12]);
  EXPECT_TRUE(testsupport::same_pixels(screens[13], screens[12])) << "Down past the last entry";
  EXPECT_TRUE(testsupport::same_pixels(screens[14], screens[10])) << "Up past the first entry";
  e2e::expect_screen("talk_back_on_map", screens[15]);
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
  // The line's option is neutral whatever the script's reaction argument.
  EXPECT_NE(game.output().find("Dialogue Reaction: Said Neutral"), std::string::npos);
  EXPECT_EQ(game.output().find("Dialogue Reaction: Said Bad"), std::string::npos);
  e2e::expect_screen("talk_no_head", screens[0]);
  e2e::expect_screen("talk_no_head_after", screens[1]);
}

// With the small font 1 of the fixtures all eleven options of the keeper's
// second exchange fit the option window; the eleventh, which no key
// chooses, lights up under the pointer and is chosen by a click.
TEST(Conversation, TheEleventhOptionByAClick) {
  testsupport::GameRun game;
  ASSERT_NO_FATAL_FAILURE(go_to_talk_map(game));
  fs::copy_file(game.game() / "fixtures" / "fonts" / "font1.aaf",
                game.game() / "data" / "font1.aaf");
  auto screens = e2e::new_game_screens(game,
                                       {{9500, "key 30 down"},
                                        {9550, "key 30 up"},
                                        {11000, "move 200 420"},
                                        {11100, "move 200 432"},
                                        {11200, "dump"},
                                        {11300, "button 1 down"},
                                        {11350, "button 1 up"},
                                        {12500, "dump"},
                                        {12600, "key 30 down"},
                                        {12650, "key 30 up"}},
                                       "DEBUGACTIVE=screen");
  const std::string out = game.output();
  ASSERT_EQ(screens.size(), 2u) << out;
  size_t at = out.find("Dialogue Reaction: Said Good");
  at = after(out, "Dialogue Reaction: Said Bad", at);
  EXPECT_NE(at, std::string::npos) << out;
  EXPECT_EQ(out.find("couldn't make button"), std::string::npos) << out;
  e2e::expect_screen("talk_eleventh_option_hover", screens[0]);
  e2e::expect_screen("talk_eleventh_option_chosen", screens[1]);
}

// The map loader's track goes on over the talk map. The quiet one talks
// without a head: the track sounds at half its volume during the
// conversation and at its own after, as in a run where nobody talks. The
// keeper has a head: the track stops while it talks and starts again at
// the end.
TEST(Conversation, TheMusicWhileTalking) {
  // The captures run on the program's clock; the steps are timed as e2e
  // steps are (see golden.h).
  constexpr int kMoved = e2e::kPremadeDelayMs;
  auto capture = [](const testsupport::GameRun& game) {
    return "VL_HOST_AUDIO_CAPTURE='" + (game.dir() / "mix.wav").string() + "'";
  };
  testsupport::GameRun plain;
  ASSERT_NO_FATAL_FAILURE(go_to_talk_map(plain, false));
  e2e::new_game_screens(plain, {{9000, "dump"}, {11000, "dump"}}, capture(plain));
  const std::string alone = testsupport::read_file(plain.dir() / "mix.wav");

  testsupport::GameRun quiet;
  ASSERT_NO_FATAL_FAILURE(go_to_talk_map(quiet));
  ASSERT_NO_FATAL_FAILURE(
      e2e::patch_script(quiet, "vlwell", "critter_p_proc",
                        "  push @done\n  push 0\n  op 0x80C3\n  push 0\n  equal\n  if\n"
                        "  push 0\n  push 5\n  op 0x80C4\ndone:\n"));
  e2e::new_game_screens(
      quiet, {{9000, "dump"}, {9600, "key 30 down"}, {9650, "key 30 up"}, {11000, "dump"}},
      capture(quiet));
  const std::string halved = testsupport::read_file(quiet.dir() / "mix.wav");
  const double full = e2e::sound_levels(alone, 9000 + kMoved, 9500 + kMoved).rms;
  ASSERT_GT(full, 100) << "the track sounds on the map";
  const double during = e2e::sound_levels(halved, 9000 + kMoved, 9500 + kMoved).rms;
  EXPECT_GT(during, 0.2 * full);
  EXPECT_LT(during, 0.5 * full);
  // Back at its own volume the mix is the same as where nobody talks.
  const e2e::SoundLevels after_talk = e2e::sound_levels(halved, 10250 + kMoved, 11250 + kMoved);
  const e2e::SoundLevels without = e2e::sound_levels(alone, 10250 + kMoved, 11250 + kMoved);
  EXPECT_EQ(after_talk.peak, without.peak);
  EXPECT_DOUBLE_EQ(after_talk.rms, without.rms);

  testsupport::GameRun keeper;
  ASSERT_NO_FATAL_FAILURE(go_to_talk_map(keeper));
  // '1' three times: the weather, the pumps, goodbye.
  e2e::new_game_screens(keeper,
                        {{9000, "dump"},
                         {9500, "key 30 down"},
                         {9550, "key 30 up"},
                         {11000, "key 30 down"},
                         {11050, "key 30 up"},
                         {12000, "key 30 down"},
                         {12050, "key 30 up"},
                         {14000, "dump"}},
                        capture(keeper));
  const std::string stopped = testsupport::read_file(keeper.dir() / "mix.wav");
  EXPECT_EQ(e2e::sound_levels(stopped, 10000 + kMoved, 11900 + kMoved).sounding, 0u)
      << "no music while talking";
  EXPECT_GT(e2e::sound_levels(stopped, 13000 + kMoved, 14000 + kMoved).rms, 0.5 * full)
      << "the track again";
}

// An option chosen in a loop that an option's procedure runs itself runs
// no procedure: the keeper's talk offers "Go in." (whose procedure runs a
// loop of its own offering "Deeper.") and "Deeper." itself, whose procedure
// says bad. Chosen outside, it runs; chosen inside, the inner loop ends and
// so does the conversation.
TEST(Conversation, AChoiceInANestedLoopRunsNoProcedure) {
  const std::string source =
      ".entry\n  push @init\n  jmp\n.code\n"
      ".proc no_p_proc body=noop\n.proc start body=noop\n.proc talk_p_proc body=talk\n"
      ".proc critter_p_proc body=ask\n.proc inner body=inner\n.proc deep body=deep\n"
      "init:\n  set_global\n  stop\n"
      "noop:\n  push_base\n  pop_to_base\n  pop_base\n  pop_return\n"
      "talk:\n  push_base\n"
      "  push 0\n  op 0x80BC\n  push 4\n  push -1\n  push 0\n  op 0x80DE\n"
      "  op 0x811C\n"
      "  push 0\n  push \"Outer words.\"\n  op 0x811E\n"
      "  push 0\n  push \"Go in.\"\n  push 4\n  push 50\n  op 0x811F\n"
      "  push 0\n  push \"Deeper.\"\n  push 5\n  push 49\n  op 0x811F\n"
      "  op 0x811D\n  op 0x80DF\n"
      "  pop_to_base\n  pop_base\n  pop_return\n"
      "inner:\n  push_base\n"
      "  push 0\n  push \"Inner words.\"\n  op 0x811E\n"
      "  push 0\n  push \"Deeper.\"\n  push 5\n  push 49\n  op 0x811F\n"
      "  op 0x811D\n"
      "  pop_to_base\n  pop_base\n  pop_return\n"
      "deep:\n  push_base\n  push 1\n  op 0x80E0\n  pop_to_base\n  pop_base\n  pop_return\n"
      "ask:\n  push_base\n"
      "  push @asked\n  push 0\n  op 0x80C3\n  push 0\n  equal\n  if\n"
      "  push 0\n  push 1\n  op 0x80C4\n  op 0x80F9\n"
      "asked:\n  pop_to_base\n  pop_base\n  pop_return\n";
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(vlasm::assemble(source, bytes, error)) << error;
  struct Case {
    const char* what;
    std::vector<std::pair<int, std::string>> keys;
    bool deep_ran;
  };
  const Case cases[] = {
      // '2': "Deeper." in the outer loop.
      {"outside", {{9500, "key 31 down"}, {9550, "key 31 up"}}, true},
      // '1': "Go in.", then '1': "Deeper." in the inner loop.
      {"inside",
       {{9500, "key 30 down"}, {9550, "key 30 up"}, {10500, "key 30 down"}, {10550, "key 30 up"}},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::GameRun game;
    ASSERT_NO_FATAL_FAILURE(go_to_talk_map(game));
    fs::create_directories(game.game() / "data" / "scripts");
    std::ofstream(game.game() / "data" / "scripts" / "vlwell.int", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::vector<std::pair<int, std::string>> steps = c.keys;
    steps.push_back({11500, "dump"});
    auto screens = e2e::new_game_screens(game, steps, "DEBUGACTIVE=screen");
    const std::string out = game.output();
    ASSERT_EQ(screens.size(), 1u) << out;
    EXPECT_NE(out.find("Dialogue Reaction: Said Good"), std::string::npos) << out;
    EXPECT_EQ(out.find("Dialogue Reaction: Said Bad") != std::string::npos, c.deep_ran) << out;
  }
}
