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
#include "support/support.h"

namespace {

constexpr size_t kPixelsAt = 16 + 768;  // a screen dump's header and palette come first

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

bool same_pixels(const std::string& a, const std::string& b) {
  return a.size() > kPixelsAt && a.substr(kPixelsAt) == b.substr(kPixelsAt);
}

// How often `text` stands in `out`.
int count_of(const std::string& out, const std::string& text) {
  int n = 0;
  for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) ++n;
  return n;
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
  // Sequences of the run: demo 1 walks from 124500 to 127000 ms and ends at
  // 129750; the intro time-out comes at about 250 s; demo 3 walks from
  // 373250 ms and stands still from 376000 ms.
  constexpr int kWalking = 125500;
  constexpr int kArrived = 128500;
  constexpr int kMenuAgain = 131000;
  constexpr int kAfterIntro = 252000;
  constexpr int kArrivedAgain = 377000;
  auto screens = run_with_dumps(game, testsupport::key_press(390000, "E"),
                                {kWalking, kArrived, kMenuAgain, kAfterIntro, kArrivedAgain},
                                "DEBUGACTIVE=screen", "idle");
  ASSERT_EQ(screens.size(), 5u);
  e2e::expect_screen("selfrun_walking", screens[0]);
  e2e::expect_screen("selfrun_arrived", screens[1]);
  e2e::expect_screen("selfrun_menu_again", screens[2]);
  // The palette's cycling colours go on; the pixels are the same.
  EXPECT_TRUE(same_pixels(screens[3], screens[2])) << "the menu did not come back after the intro";
  EXPECT_TRUE(same_pixels(screens[4], screens[1])) << "the second demo went elsewhere";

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
  EXPECT_EQ(count_of(out.substr(first, second - first), reset), 2);
  EXPECT_EQ(count_of(out.substr(second, third - second), reset), 0);
  EXPECT_EQ(count_of(out.substr(third), reset), 2);
  EXPECT_EQ(count_of(out, timeout), 3);
}
