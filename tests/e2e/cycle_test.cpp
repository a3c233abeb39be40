// Colour cycling in the real program: while the main menu stands, the
// display's water entries (229-232) show the four water colours in their
// cyclic order, moved one entry up at every turn of their timer.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "support/support.h"

namespace {

namespace fs = std::filesystem;

using Rgb = std::array<uint8_t, 3>;

// The water colours as the display shows them (6-bit, times 4).
const Rgb kWater[4] = {{0, 108, 0}, {8, 112, 4}, {24, 120, 12}, {40, 128, 24}};

// Which water colour entry 229 shows (the others follow in order), or -1.
int water_turn(const std::string& dump) {
  const auto* pal = reinterpret_cast<const uint8_t*>(dump.data()) + 16;
  for (int start = 0; start < 4; start++) {
    bool all = true;
    for (int j = 0; j < 4; j++) {
      const Rgb want = kWater[(start + j) % 4];
      const uint8_t* got = pal + (229 + j) * 3;
      all = all && got[0] == want[0] && got[1] == want[1] && got[2] == want[2];
    }
    if (all) return start;
  }
  return -1;
}

TEST(Cycling, WaterEntriesTurnWhileTheMenuStands) {
  testsupport::GameRun game;
  std::string script;
  std::vector<fs::path> dumps;
  // The menu stands from about 2960 ms, after the opening movies, and has
  // faded in (the cycling waits for the fade) by 3700 ms.
  for (int at = 3800; at <= 4800; at += 100) {
    dumps.push_back(game.dir() / ("d" + std::to_string(at)));
    script += std::to_string(at) + " dump " + dumps.back().string() + "\n";
  }
  script += testsupport::key_press(5000, "E");
  auto result = game.run("", script);
  EXPECT_EQ(result.code, 0) << result.err;

  std::set<int> turns;
  for (const fs::path& p : dumps) {
    const std::string dump = testsupport::read_file(p);
    ASSERT_EQ(dump.size(), 16u + 768u + 640u * 480u) << p;
    const int turn = water_turn(dump);
    EXPECT_GE(turn, 0) << p << ": the water entries are not the water colours in order";
    turns.insert(turn);
  }
  // A second of 200 ms turns shows every one of the four.
  EXPECT_EQ(turns.size(), 4u);
}

}  // namespace
