// A person walks the player on the first map: a left click on a free hex
// a few hexes away, and the player goes there along a found path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/golden.h"
#include "support/support.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kPixelsAt = 16 + 768;  // a screen dump's header and palette come first

// A new game ('N' on the menu), whose fades end before 8500 ms; the pointer
// goes to (x, y) and the left button is clicked there at `click_at`. The
// screen is dumped at each of `dump_at`, then F10 and Return leave the game
// and 'E' the menu.
std::vector<std::string> click_and_dump(const testsupport::GameRun& game, int x, int y,
                                        int click_at, const std::vector<int>& dump_at) {
  const std::string pos = std::to_string(x) + " " + std::to_string(y);
  std::string events = testsupport::key_press(3000, "N") + std::to_string(click_at - 100) +
                       " move " + pos + "\n" + std::to_string(click_at) + " button 1 down\n" +
                       std::to_string(click_at + 50) + " button 1 up\n";
  std::vector<fs::path> dumps;
  for (int at : dump_at) {
    dumps.push_back(game.dir() / ("walk" + std::to_string(at)));
    events += std::to_string(at) + " dump " + dumps.back().string() + "\n";
  }
  const int last = dump_at.empty() ? click_at : dump_at.back();
  events += testsupport::key_press(last + 500, "F10") +
            testsupport::key_press(last + 700, "Return") + testsupport::key_press(last + 1200, "E");
  auto result = game.run("", events);
  EXPECT_EQ(result.code, 0) << result.err;
  std::vector<std::string> out;
  for (const fs::path& p : dumps) out.push_back(testsupport::read_file(p));
  return out;
}

}  // namespace

// The player stands before the temple's door; the click lands on the sand
// path some hexes down and to the right, on open ground. Half way the player
// is between the two; by 14500 ms the player stands on the clicked hex and
// stays there.
TEST(Walk, AClickWalksThePlayerToTheHex) {
  testsupport::GameRun game;
  auto screens = click_and_dump(game, 420, 300, 8600, {8500, 11000, 14500, 15000});
  ASSERT_EQ(screens.size(), 4u);
  EXPECT_FALSE(screens[1] == screens[0]) << "the player did not set out";
  EXPECT_FALSE(screens[2] == screens[1]) << "the player stopped half way";
  // The palette's cycling colours go on; the pixels stay.
  EXPECT_TRUE(screens[3].substr(kPixelsAt) == screens[2].substr(kPixelsAt))
      << "the player did not come to rest";
  e2e::expect_screen("walk_half_way", screens[1]);
  e2e::expect_screen("walk_arrived", screens[2]);
}
