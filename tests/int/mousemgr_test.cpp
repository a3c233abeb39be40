// The cursor manager over the sample cursors: static cursors from images
// and definition files, aliases, ".mou" images, the cache and its eviction,
// an animated cursor stepped on the test's clock toward its target frame,
// remapping after a palette change, and damaged definition files. What the
// platform mouse shows is read back with mouse_get_shape.
#include "int/mousemgr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "files/db.h"
#include "int/datafile.h"
#include "int/memdbg.h"
#include "platform/color.h"
#include "platform/host/host.h"
#include "platform/mouse.h"
#include "tests/support/support.h"
#include "tools/sample/cursors.h"
#include "tools/sample/palette.h"
#include "tools/sample/sample.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

uint32_t now_ms = 0;
uint32_t test_clock() { return now_ms; }

struct Shown {
  Bytes pixels;
  int width = 0;
  int height = 0;
  int hot_x = 0;
  int hot_y = 0;
};

Shown shown() {
  uint8_t* pixels = nullptr;
  Shown s;
  int pitch = 0;
  mouse_get_shape(&pixels, &s.width, &s.height, &pitch, &s.hot_x, &s.hot_y, nullptr);
  for (int y = 0; y < s.height; y++)
    s.pixels.insert(s.pixels.end(), pixels + y * pitch, pixels + y * pitch + s.width);
  return s;
}

// A picture's pixels through a map of its palette entries 1 .. 8 (0 stays).
Bytes mapped(const sample::PcxPicture& p, const uint8_t* map) {
  Bytes out;
  for (uint8_t v : p.pixels) out.push_back(v == 0 ? 0 : map[v - 1]);
  return out;
}

class MouseManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_palette_.assign(color_palette, color_palette + kPaletteSize);
    ASSERT_TRUE(sample::write_one(dir_.path(), "cursors"));
    ASSERT_EQ(db_init(cursors().c_str(), nullptr, nullptr, 0), 0);
    use_palette(sample::sample_palette());
    now_ms = 5000;
    host_set_tick_func(test_clock);
    mouseManagerInit();
  }
  void TearDown() override {
    mouseManagerExit();
    host_set_tick_func(nullptr);
    datafileSetLoader(nullptr);
    db_exit();
    for (uint8_t& c : saved_palette_) c = uint8_t(c * 4);
    color_build_table(saved_palette_.data(), nullptr);
  }
  // Makes a palette of 6-bit components the current one.
  static void use_palette(Bytes six) {
    for (uint8_t& c : six) c = uint8_t(c * 4);
    ASSERT_EQ(color_build_table(six.data(), nullptr), 0);
  }
  fs::path cursors() const { return dir_.path() / "art" / "cursors"; }
  void write(const std::string& name, const std::string& text) {
    ASSERT_TRUE(sample::write_file(cursors() / name, text));
  }
  void write(const std::string& name, const sample::PcxPicture& p) {
    ASSERT_TRUE(sample::write_file(cursors() / name, sample::pcx_file_bytes(p)));
  }
  // The frame the animation shows, told by its hot spot (k, 7 - k) and checked
  // against its pixels.
  static int frame_shown() {
    const Shown s = shown();
    const int k = s.hot_x;
    EXPECT_EQ(s.hot_y, sample::kCursorSize - 1 - k);
    if (k >= 0 && k < sample::kCursorFrames) {
      EXPECT_EQ(s.pixels, mapped(sample::cursor_frame(k), sample::kCursorColorIndex)) << k;
    }
    return k;
  }

  testsupport::TempDir dir_;
  Bytes saved_palette_;
};

TEST_F(MouseManagerTest, StaticCursorFromDefinitionFileAndItsAlias) {
  ASSERT_EQ(mouseSetCursorFile("pointer.txt"), 1);
  Shown s = shown();
  EXPECT_EQ(s.width, 8);
  EXPECT_EQ(s.height, 8);
  EXPECT_EQ(s.hot_x, 3);
  EXPECT_EQ(s.hot_y, 4);
  EXPECT_EQ(s.pixels, mapped(sample::cursor_pointer(), sample::kCursorColorIndex));
  // The image with a hot spot of its own, then the definition again: found
  // by its alias, in any case, without the files.
  ASSERT_EQ(mouseSetStaticShape("spin2.pcx", 1, 1), 1);
  EXPECT_EQ(shown().hot_x, 1);
  fs::remove(cursors() / "pointer.txt");
  fs::remove(cursors() / "pointer.pcx");
  ASSERT_EQ(mouseSetCursorFile("POINTER.TXT"), 1);
  EXPECT_EQ(shown().hot_x, 3);
  EXPECT_EQ(shown().pixels, s.pixels);
  // The image name alone is cached too.
  ASSERT_EQ(mouseSetStaticShape("pointer.pcx", 0, 2), 1);
  EXPECT_EQ(shown().hot_y, 2);
}

TEST_F(MouseManagerTest, MouFilesAreImagesNeverText) {
  // Text in a ".mou" file: it is not read as a definition; without a loader
  // for its format nothing loads.
  write("hand.MOU", sample::cursor_pointer_definition());
  ASSERT_EQ(mouseSetCursorFile("pointer.txt"), 1);
  EXPECT_EQ(mouseSetCursorFile("hand.MOU"), 0);
  EXPECT_EQ(shown().hot_x, 3);  // the cursor before stays
  static std::string asked;
  datafileSetLoader([](const char* name, uint8_t* palette, int* width, int* height) -> uint8_t* {
    asked = name;
    std::memset(palette, 0, kDatafilePaletteSize);
    *width = 2;
    *height = 1;
    uint8_t* px = static_cast<uint8_t*>(intmemMalloc(2, "mousemgr_test.cpp", __LINE__));
    px[0] = 0;
    px[1] = 0;
    return px;
  });
  ASSERT_EQ(mouseSetCursorFile("hand.MOU"), 1);
  EXPECT_EQ(asked, "hand.MOU");
  const Shown s = shown();
  EXPECT_EQ(s.width, 2);
  EXPECT_EQ(s.hot_x, 0);
  EXPECT_EQ(s.hot_y, 0);
}

// 8 frames over 1.0 s: one frame every 125 ms, the shorter way round.
TEST_F(MouseManagerTest, AnimationTurnsTowardItsTargetAtItsRate) {
  ASSERT_EQ(mouseSetFrame("spinner.txt", 3), 1);
  EXPECT_EQ(frame_shown(), 0);
  struct Step {
    uint32_t at;
    int frame;
  };
  const Step forward[] = {{5000, 1}, {5124, 1}, {5125, 2}, {5249, 2},
                          {5250, 3}, {5375, 3}, {9000, 3}};
  for (const Step& s : forward) {
    now_ms = s.at;
    mouseManagerAnimate();
    EXPECT_EQ(frame_shown(), s.frame) << "at " << s.at;
  }
  struct Turn {
    int target;
    std::vector<int> frames;  // one a step of 125 ms from the set
  } turns[] = {
      {3, {1, 2, 3, 3}},
      {4, {7, 6, 5, 4, 4}},  // a tie goes backward
      {0, {0}},
      {6, {7, 6, 6}},
  };
  for (const Turn& t : turns) {
    SCOPED_TRACE(t.target);
    ASSERT_EQ(mouseSetCursorFile("spinner.txt"), 1);  // back to frame 0, cached
    EXPECT_EQ(frame_shown(), 0);
    now_ms = 20000;
    ASSERT_EQ(mouseSetFrame("spinner.txt", t.target), 1);
    for (size_t i = 0; i < t.frames.size(); i++) {
      now_ms = 20000 + uint32_t(i) * 125;
      mouseManagerAnimate();
      EXPECT_EQ(frame_shown(), t.frames[i]) << "step " << i;
    }
  }
  // Turning from frame 6 back to 5 goes backward one step.
  now_ms = 30000;
  ASSERT_EQ(mouseSetFrame("spinner.txt", 5), 1);
  mouseManagerAnimate();
  EXPECT_EQ(frame_shown(), 5);
  // A static cursor stops the animation; setting a frame again starts it.
  ASSERT_EQ(mouseSetCursorFile("pointer.txt"), 1);
  now_ms = 40000;
  mouseManagerAnimate();
  EXPECT_EQ(shown().hot_x, 3);
  ASSERT_EQ(mouseSetFrame("spinner.txt", 7), 1);
  EXPECT_EQ(frame_shown(), 5);
  mouseManagerAnimate();
  EXPECT_EQ(frame_shown(), 6);
}

TEST_F(MouseManagerTest, RemapAfterPaletteChange) {
  // The new palette is the old one backwards: every colour moves to 255 - i.
  Bytes reversed(768);
  const Bytes pal = sample::sample_palette();
  for (int i = 0; i < 256; i++) {
    for (int c = 0; c < 3; c++) reversed[size_t(255 - i) * 3 + c] = pal[size_t(i) * 3 + c];
  }
  uint8_t moved[sample::kCursorFrames];
  for (int i = 0; i < sample::kCursorFrames; i++)
    moved[i] = uint8_t(255 - sample::kCursorColorIndex[i]);

  ASSERT_EQ(mouseSetCursorFile("pointer.txt"), 1);
  use_palette(reversed);
  mouseRemapCurrent();
  Shown s = shown();
  EXPECT_EQ(s.pixels, mapped(sample::cursor_pointer(), moved));
  EXPECT_EQ(s.hot_x, 3);

  use_palette(pal);
  ASSERT_EQ(mouseSetFrame("spinner.txt", 2), 1);
  mouseManagerAnimate();
  use_palette(reversed);
  mouseRemapCurrent();
  s = shown();
  EXPECT_EQ(s.hot_x, 1);
  EXPECT_EQ(s.pixels, mapped(sample::cursor_frame(1), moved));
  // Frames drawn later come from the new palette as well.
  now_ms += 125;
  mouseManagerAnimate();
  EXPECT_EQ(shown().pixels, mapped(sample::cursor_frame(2), moved));
  use_palette(pal);
  mouseRemapAll();
  mouseSetCursorFile("spinner.txt");
  EXPECT_EQ(frame_shown(), 0);
}

TEST_F(MouseManagerTest, CacheKeepsThirtyTwoAndEvictsTheOldest) {
  for (int i = 0; i <= kMouseCacheSize; i++)
    write("c" + std::to_string(i) + ".pcx", sample::cursor_pointer());
  for (int i = 0; i < kMouseCacheSize; i++)
    ASSERT_EQ(mouseSetStaticShape(("c" + std::to_string(i) + ".pcx").c_str(), i, 0), 1);
  // The same name again is the same entry: nothing is evicted.
  ASSERT_EQ(mouseSetStaticShape("C5.PCX", 9, 9), 1);
  for (int i = 0; i < kMouseCacheSize; i++)
    fs::remove(cursors() / ("c" + std::to_string(i) + ".pcx"));
  for (int i = 0; i < kMouseCacheSize; i++)
    EXPECT_EQ(mouseSetStaticShape(("c" + std::to_string(i) + ".pcx").c_str(), 0, 0), 1) << i;
  // The 33rd takes the place of the first one filled, however often it was used.
  ASSERT_EQ(mouseSetStaticShape("c32.pcx", 0, 0), 1);
  EXPECT_EQ(mouseSetStaticShape("c0.pcx", 0, 0), 0);
  for (int i = 1; i <= kMouseCacheSize; i++)
    EXPECT_EQ(mouseSetStaticShape(("c" + std::to_string(i) + ".pcx").c_str(), 0, 0), 1) << i;
}

TEST_F(MouseManagerTest, DamagedDefinitionFilesAreRefused) {
  sample::PcxPicture big = sample::cursor_frame(1);
  big.width = 9;
  big.pixels.resize(9 * 8, 1);
  write("big.pcx", big);
  struct Case {
    const char* what;
    std::string text;
    const char* message;
  } cases[] = {
      {"no frames", "anim 0 1.0\n", "Bad frame count"},
      {"a negative count", "anim -3 1.0\n", "Bad frame count"},
      {"more frames than a byte holds", "anim 256 1.0\nspin0.pcx 0 0\n", "Bad frame count"},
      {"no count", "anim\n", "Bad frame count"},
      {"frames of different sizes", "anim 2 1.0\nspin0.pcx 0 0\nbig.pcx 0 0\n", "not 8x8"},
      {"a smaller last frame", "anim 2 1.0\nbig.pcx 0 0\nspin0.pcx 0 0\n", "not 9x8"},
      {"fewer frame lines", "anim 3 1.0\nspin0.pcx 0 0\nspin1.pcx 0 0\n",
       "Not enough frames in bad.txt, got 2, needed 3"},
      {"a frame line without hot spot", "anim 2 1.0\nspin0.pcx 0 0\nspin1.pcx\n",
       "Bad line spin1.pcx in bad.txt"},
      {"a frame that cannot be loaded", "anim 1 1.0\nnone.pcx 0 0\n", "none.pcx"},
      {"an empty file", "", ""},
      {"a static line without hot spot", "pointer.pcx\n", ""},
      {"a static cursor that cannot be loaded", "none.pcx 1 1\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(mouseSetCursorFile("pointer.txt"), 1);
    write("bad.txt", c.text);
    testsupport::DebugCapture debug;
    EXPECT_EQ(mouseSetCursorFile("bad.txt"), 0);
    EXPECT_EQ(mouseSetFrame("bad.txt", 1), 0);
    EXPECT_NE(debug.text().find(c.message), std::string::npos) << debug.text();
    // The cursor before stays, and nothing was cached under the name.
    EXPECT_EQ(shown().hot_x, 3);
    EXPECT_EQ(shown().pixels, mapped(sample::cursor_pointer(), sample::kCursorColorIndex));
    mouseManagerAnimate();
    EXPECT_EQ(shown().hot_x, 3);
  }
  testsupport::DebugCapture debug;
  EXPECT_EQ(mouseSetCursorFile("missing.txt"), 0);
  EXPECT_EQ(mouseSetFrame("missing.txt", 0), 0);
  EXPECT_NE(debug.text().find("Can't find missing.txt"), std::string::npos);
  EXPECT_NE(debug.text().find("mouseSetFrame: couldn't find missing.txt"), std::string::npos);
}

// Durations a file may give that no wait between frames can hold.
TEST_F(MouseManagerTest, OddDurationsStillStep) {
  const char* durations[] = {"nan", "inf", "-1", "1e30", "0"};
  for (const char* d : durations) {
    SCOPED_TRACE(d);
    const std::string name = std::string("odd") + (d[0] == '-' ? "neg" : d) + ".txt";
    write(name, std::string("anim 2 ") + d + "\nspin0.pcx 0 7\nspin1.pcx 1 6\n");
    ASSERT_EQ(mouseSetFrame(name.c_str(), 1), 1);
    mouseManagerAnimate();
    EXPECT_EQ(frame_shown(), 1);
  }
}

TEST_F(MouseManagerTest, ExitRestoresTheArrowAndEmptiesTheCache) {
  ASSERT_EQ(mouseSetFrame("spinner.txt", 2), 1);
  mouseManagerExit();
  uint8_t* pixels = nullptr;
  int width = 0;
  mouse_get_shape(&pixels, &width, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(width, 8);
  mouseManagerAnimate();  // nothing animates any more
  fs::remove(cursors() / "spinner.txt");
  EXPECT_EQ(mouseSetFrame("spinner.txt", 2), 0);
}

}  // namespace
