// A person drags a window of the real program with the mouse: the window
// follows the pointer, and the program goes on once the button is released.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/golden.h"
#include "support/screen.h"
#include "support/support.h"
#include "tools/sample/sample.h"
#include "ui/intface.h"

namespace {

namespace fs = std::filesystem;

constexpr int kW = testsupport::kScreenW;
constexpr int kH = testsupport::kScreenH;

}  // namespace

// With DEBUGACTIVE=vkx the debug output goes to a draggable window, which
// stands above the frame loop of a new game on an empty map (a first map
// that cannot be read leaves the view black). Its title bar is dragged by
// (100, 100).
TEST(Drag, DebugWindowFollowsThePointerAndLetsGo) {
  testsupport::GameRun game;
  fs::create_directories(game.game() / "data" / "maps");
  ASSERT_TRUE(sample::write_file(game.game() / "data" / "maps" / "vltemple.map",
                                 std::string_view("not a map")));
  fs::path before = game.dir() / "before";
  fs::path after = game.dir() / "after";
  // 'n' (new game) on the menu, the drag, then F10 and Enter leave the game
  // through the quit box and 'e' the menu. The menu stands after start-up's fade measure, the
  // splash's fade and the opening movies; the new game's fades follow the 'n' (and the premade
  // selection's), and the frame loop runs from about 7500 ms as e2e steps are timed.
  std::string script = testsupport::key_press(3000, "N") + "7300 move 600 450\n7500 dump " +
                       before.string() + "\n7600 move 230 92\n7700 button 1 down\n" +
                       "7800 move 330 192\n7900 move 330 192\n8000 button 1 up\n" +
                       "8100 move 600 450\n8300 dump " + after.string() + "\n" +
                       testsupport::key_press(8500, "F10") +
                       testsupport::key_press(8700, "Return") + testsupport::key_press(9000, "E");
  auto result = game.run("", e2e::taking_first_premade(script), "DEBUGACTIVE=vkx");
  EXPECT_EQ(result.code, 0) << result.err;

  std::string a = testsupport::read_file(before);
  std::string b = testsupport::read_file(after);
  ASSERT_EQ(a.size(), testsupport::kDumpSize);
  ASSERT_EQ(b.size(), testsupport::kDumpSize) << "no screen after the drag";
  const std::string_view pa = testsupport::dump_pixels(a);
  const std::string_view pb = testsupport::dump_pixels(b);

  // The window before the drag: what is drawn left of the pointer, above the interface bar.
  int x0 = kW, y0 = kH, x1 = -1, y1 = -1;
  for (int y = 0; y < kBarY; ++y) {
    for (int x = 0; x < 500; ++x) {
      if (pa[y * kW + x] == pa[0]) continue;
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
    }
  }
  ASSERT_GE(x1, x0) << "no debug window on the screen";
  ASSERT_LT(x1 + 100, 500);
  ASSERT_LT(y1 + 100, kH);
  int moved = 0, stayed = 0;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      moved += pb[(y + 100) * kW + x + 100] == pa[y * kW + x];
      stayed += pb[y * kW + x] == pa[y * kW + x];
    }
  }
  int area = (x1 - x0 + 1) * (y1 - y0 + 1);
  EXPECT_EQ(moved, area) << "the window is not where it was dragged to";
  EXPECT_LT(stayed, area);
}
