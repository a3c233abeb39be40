// Self-running demos in the real program: the main menu left alone plays
// the sample demo after its time-out, then the intro, then the demo again;
// a demo recorded through the menu's hidden choice plays back as it was
// recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/golden.h"
#include "support/screen.h"
#include "support/support.h"

namespace {

// Runs the program on the event lines of `events` ("<ms> <command>") with a
// dump at each of `dumps`, all put in time order; returns the dumps in the
// order given.
std::vector<std::string> run_with_dumps(const testsupport::GameRun& game, const std::string& events,
                                        const std::vector<int>& dumps, const std::string& env,
                                        const std::string& tag) {
  std::vector<std::pair<long, std::string>> lines;
  std::istringstream in(events);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.emplace_back(std::stol(line), line);
  }
  for (size_t i = 0; i < dumps.size(); ++i) {
    std::string file = (game.dir() / (tag + std::to_string(i))).string();
    lines.emplace_back(dumps[i], std::to_string(dumps[i]) + " dump " + file);
  }
  std::stable_sort(lines.begin(), lines.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string script;
  for (const auto& line : lines) script += line.second + "\n";
  auto result = game.run("", script, env, tag);
  EXPECT_EQ(result.code, 0) << result.err;
  std::vector<std::string> out;
  for (size_t i = 0; i < dumps.size(); ++i) {
    out.push_back(testsupport::read_file(game.dir() / (tag + std::to_string(i))));
  }
  return out;
}

}  // namespace

// Nobody touches the menu. It times out about 120 s after it came up and
// plays the sample demo on the tower: the cursor goes to a hex to the right
// of the player and clicks, the player walks there and stands; six seconds
// after it began the demo ends and the menu is back, with the cursor where
// the demo left it. The second time-out plays the intro movie (the menu
// comes back just as it was), the third the demo again, which walks the
// player to the same hex.
TEST(Selfrun, TheIdleMenuAlternatesTheDemoAndTheIntro) {
  testsupport::GameRun game;
  // Sequences of the run (the menu stands from about 2960 ms, after the
  // opening movies; its fades and the map's fade in from black come before
  // each demo): demo 1 walks from about 126900 to 129400 ms and ends at
  // about 132300, the menu faded in again by 133000; the intro time-out
  // comes at about 254 s and the menu is back before 255 s; demo 3 walks
  // from about 379000 ms and stands still from about 381300 ms.
  constexpr int kWalking = 128100;
  constexpr int kArrived = 131100;
  constexpr int kMenuAgain = 133600;
  constexpr int kAfterIntro = 256000;
  constexpr int kArrivedAgain = 382700;
  auto screens = run_with_dumps(game, testsupport::key_press(390000, "E"),
                                {kWalking, kArrived, kMenuAgain, kAfterIntro, kArrivedAgain},
                                "DEBUGACTIVE=screen", "idle");
  ASSERT_EQ(screens.size(), 5u);
  e2e::expect_screen("selfrun_walking", screens[0]);
  e2e::expect_screen("selfrun_arrived", screens[1]);
  e2e::expect_screen("selfrun_menu_again", screens[2]);
  // The palette's cycling colours go on; the pixels are the same.
  EXPECT_TRUE(testsupport::same_pixels(screens[3], screens[2]))
      << "the menu did not come back after the intro";
  EXPECT_TRUE(testsupport::same_pixels(screens[4], screens[1])) << "the second demo went elsewhere";

  // Three time-outs: a demo (a game reset before and after it), the intro
  // (no game), the demo again.
  const std::string out = game.output("idle");
  const std::string timeout = "Main menu timed-out";
  const std::string reset = "[Game Reset]";
  size_t first = out.find(timeout);
  ASSERT_NE(first, std::string::npos) << out;
  size_t second = out.find(timeout, first + 1);
  ASSERT_NE(second, std::string::npos) << out;
  size_t third = out.find(timeout, second + 1);
  ASSERT_NE(third, std::string::npos) << out;
  EXPECT_EQ(testsupport::count_of(out.substr(first, second - first), reset), 2u);
  EXPECT_EQ(testsupport::count_of(out.substr(second, third - second), reset), 0u);
  EXPECT_EQ(testsupport::count_of(out.substr(third), reset), 2u);
  EXPECT_EQ(testsupport::count_of(out, timeout), 3u);
}

namespace {

// An event script line for each of Left Ctrl held over R (Ctrl-R).
std::string ctrl_r(int ms) {
  return std::to_string(ms) + " key 224 down\n" + testsupport::key_press(ms + 50, "R") +
         std::to_string(ms + 150) + " key 224 up\n";
}

}  // namespace

// Ctrl-R on the menu asks for a map and a name: Down and Enter take the
// tower, "replay" and Enter name the recording. The game opens on the tower
// and records: a click to the left walks the player, Right scrolls the view,
// Ctrl-R ends it and the menu is back, its demo list read anew. Left alone,
// the menu times out and plays the new recording (it sorts before the
// sample's demo): every screen of the recording comes back in the same
// order. Then the two demos take their turns with the intro: intro, the
// sample's demo, intro, the new recording again. The colour cycling is off,
// so that screens at different times can be the same.
TEST(Selfrun, ADemoRecordedThroughTheMenuPlaysBackAsRecorded) {
  testsupport::GameRun game;
  ASSERT_TRUE(game.change_config("color_cycling=1", "color_cycling=0"));
  std::string events =
      ctrl_r(3000) + testsupport::key_press(4000, "Down") + testsupport::key_press(4300, "Return");
  int at = 5000;
  for (const char* letter : {"R", "E", "P", "L", "A", "Y"}) {
    events += testsupport::key_press(at, letter);
    at += 150;
  }
  events += testsupport::key_press(6300, "Return") +
            "9000 move 250 200\n9200 button 1 down\n9260 button 1 up\n" +
            testsupport::key_press(12000, "Right") + ctrl_r(15000) +
            testsupport::key_press(700000, "E");
  // The recording: the list with the tower chosen, the name typed, then the
  // game: before the click, walking, arrived, scrolled.
  // The recording's game starts after the menu's fade (see golden.h).
  constexpr int kMoved = e2e::kMenuChoiceDelayMs;
  events = e2e::shifted_after(events, 6350, kMoved);
  std::vector<int> dumps = {4200, 6100};
  for (int t : {8800, 10000, 10500, 11800, 13500}) dumps.push_back(t + kMoved);
  constexpr size_t kFirstGameScreen = 2;
  const size_t playback = dumps.size();
  // The playback comes some 129.5 s later; a screen every 50 ms of it.
  for (int t = 134000; t <= 150000; t += 50) dumps.push_back(t);
  const size_t turns = dumps.size();
  // The third time-out: the sample's demo, its player at rest; the fifth:
  // the new recording again, the view scrolled. The key at 700 s would stop
  // a demo still running: the program ends only from the menu.
  // Each is looked for among the screens of some seconds from its time: the
  // menu's fades put every time-out a little later than the one before.
  constexpr int kEvery = 250;
  for (int t = 391500; t <= 397500; t += kEvery) dumps.push_back(t);
  const size_t fifth = dumps.size();
  for (int t = 641000; t <= 659000; t += kEvery) dumps.push_back(t);
  auto screens = run_with_dumps(game, events, dumps, "", "replay");
  ASSERT_EQ(screens.size(), dumps.size());
  e2e::expect_screen("selfrun_map_list", screens[0]);
  e2e::expect_screen("selfrun_name_typed", screens[1]);
  e2e::expect_screen("selfrun_recorded_arrived", screens[5]);

  EXPECT_EQ(testsupport::read_file(game.game() / "data" / "selfrun" / "replay.sdf"),
            std::string("replay.vcr\0\0\0", 13) + std::string("vltower.map\0\0", 13) +
                std::string("\0\0\0\x12", 4));
  size_t next = playback;
  for (size_t i = kFirstGameScreen; i < playback; ++i) {
    while (next < turns && screens[next] != screens[i]) ++next;
    EXPECT_LT(next, turns) << "the playback did not show the screen recorded at " << dumps[i]
                           << " ms (or not in its order)";
  }
  const std::string want = e2e::golden_pixels("selfrun_arrived");
  const auto third_at =
      std::find_if(screens.begin() + long(turns), screens.begin() + long(fifth),
                   [&](const std::string& s) { return testsupport::dump_pixels(s) == want; });
  EXPECT_NE(third_at, screens.begin() + long(fifth)) << "the sample's demo did not come to rest";
  EXPECT_NE(std::find(screens.begin() + long(fifth), screens.end(), screens[playback - 1]),
            screens.end())
      << "the recording did not come round again";
}

// 'D' plays the demo at once; a key in the middle of it (the player still
// walking) ends it, and after a full reset the menu is back seconds before
// the demo would have ended by itself: the cursor one pixel left of where
// the whole demo leaves it (the demo's last small motion never came).
TEST(Selfrun, AKeyEndsTheDemoEarly) {
  testsupport::GameRun game;
  std::string events = testsupport::key_press(3000, "D") + testsupport::key_press(7000, "Space") +
                       testsupport::key_press(12000, "E");
  constexpr int kMoved = e2e::kMenuChoiceDelayMs;
  auto screens = run_with_dumps(game, e2e::shifted_after(events, 3050, kMoved),
                                {6500 + kMoved, 9000 + kMoved}, "", "stopped");
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_FALSE(testsupport::same_pixels(screens[0], screens[1]));
  e2e::expect_screen("selfrun_menu_stopped", screens[1]);
}
