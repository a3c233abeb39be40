// A person drags a window of the real program with the mouse: the window
// follows the pointer, and the program goes on once the button is released.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/support.h"

namespace {

namespace fs = std::filesystem;

constexpr int kW = 640;
constexpr int kH = 480;
constexpr size_t kDumpHeader = 16 + 768;

std::vector<uint8_t> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

}  // namespace

// With DEBUGACTIVE=vkx the debug output goes to a draggable window, which
// stands above the empty frame loop of a new game. Its title bar is dragged
// by (100, 100).
TEST(Drag, DebugWindowFollowsThePointerAndLetsGo) {
  testsupport::TempDir dir;
  fs::path game = dir.path() / "game";
  fs::copy(VL_SAMPLE_DIR, game, fs::copy_options::recursive);
  fs::copy_file(VL_EXE_PATH, game / "vorlane2");
  fs::path before = dir.path() / "before";
  fs::path after = dir.path() / "after";
  fs::path events = dir.path() / "events.txt";
  {
    std::ofstream script(events);
    // 'n' (new game) twice, in case the first comes before the menu; the
    // second is ignored by the frame loop.
    script << "1500 key 17 down\n1550 key 17 up\n2500 key 17 down\n2550 key 17 up\n"
           << "2800 move 600 450\n3000 dump " << before.string() << "\n"
           << "3100 move 230 92\n3200 button 1 down\n3300 move 330 192\n"
           << "3400 move 330 192\n3500 button 1 up\n3600 move 600 450\n"
           << "3800 dump " << after.string()
           << "\n"
           // Esc leaves the game, 'e' the menu.
           << "4000 key Escape down\n4050 key Escape up\n";
    for (int at : {4500, 6000, 9000}) script << at << " key 8 down\n" << at + 50 << " key 8 up\n";
  }
  std::string cmd = "cd '" + game.string() +
                    "' && env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy VL_WINDOWED=1 "
                    "DEBUGACTIVE=vkx XDG_RUNTIME_DIR='" +
                    dir.str() + "' VL_HOST_EVENTS='" + events.string() +
                    "' timeout -k 5 40 ./vorlane2 > '" + (dir.path() / "out.txt").string() +
                    "' 2>&1";
  int status = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

  std::vector<uint8_t> a = read_file(before);
  std::vector<uint8_t> b = read_file(after);
  ASSERT_EQ(a.size(), kDumpHeader + kW * kH);
  ASSERT_EQ(b.size(), kDumpHeader + kW * kH) << "no screen after the drag";
  const uint8_t* pa = a.data() + kDumpHeader;
  const uint8_t* pb = b.data() + kDumpHeader;

  // The window before the drag: what is drawn left of the pointer.
  int x0 = kW, y0 = kH, x1 = -1, y1 = -1;
  for (int y = 0; y < kH; ++y) {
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
