// A running window system under the headless video driver, for the window
// and button tests: a made-up bitmap font and the sample colour table in a
// fresh folder, a unique title (the title's lock file guards one copy), the
// 640x480 mode, and helpers that read the screen back.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/mouse.h"
#include "platform/svga.h"
#include "platform/text.h"
#include "platform/win.h"
#include "platform/winmain.h"
#include "tests/support/support.h"
#include "tools/sample/sample.h"

namespace wintest {

constexpr int kW = 640;
constexpr int kH = 480;

// A font file: 128 glyphs, each `glyph_width` wide (a full box), height
// `height`, spacing 1.
inline std::vector<uint8_t> box_font(int height, int glyph_width) {
  std::vector<uint8_t> out;
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  const int count = 128;
  const int row_bytes = (glyph_width + 7) / 8;
  put32(count);
  put32(height);
  put32(1);
  put32(0);
  put32(0);
  for (int i = 0; i < count; ++i) {
    put32(glyph_width);
    put32(i * height * row_bytes);
  }
  for (int i = 0; i < count; ++i) {
    for (int r = 0; r < height; ++r) {
      // Glyphs other than the blank show a box outline.
      const bool edge = r == 0 || r == height - 1;
      uint32_t bits = 0;
      if (i != ' ') {
        for (int x = 0; x < glyph_width; ++x)
          if (edge || x == 0 || x == glyph_width - 1) bits |= 1u << (row_bytes * 8 - 1 - x);
      }
      for (int b = row_bytes - 1; b >= 0; --b) out.push_back(static_cast<uint8_t>(bits >> (8 * b)));
    }
  }
  return out;
}

class WinFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    old_cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    // A 10-pixel font whose characters are 4 wide plus 1 of spacing.
    const std::vector<uint8_t> font = box_font(10, 4);
    ASSERT_TRUE(sample::write_file(dir_.path() / "font0.fon", font));
    ASSERT_TRUE(sample::write_one(dir_.path(), "palette"));
    // The program is the active application, as the entry point makes it.
    program_active = 1;
    title_ = "vl-wintest-" + std::to_string(getpid());
    win_set_title(title_.c_str());
    ASSERT_EQ(win_init(init_mode_640_480, svga_exit, init_flags()), 0);
  }

  void TearDown() override {
    win_exit();
    std::filesystem::current_path(old_cwd_);
  }

  virtual int init_flags() { return 0; }

  static std::vector<uint8_t> screen() {
    std::vector<uint8_t> out(kW * kH);
    EXPECT_TRUE(host_screen_read(out.data(), out.size()));
    return out;
  }

  // Fills a window's buffer with a pattern that names the window and the
  // pixel, never 0 unless `holes` marks a pixel transparent.
  static void pattern(int id, bool holes = false) {
    uint8_t* buf = win_get_buf(id);
    const int w = win_width(id);
    const int h = win_height(id);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint8_t v = static_cast<uint8_t>(1 + (id * 41 + x * 3 + y * 7) % 250);
        if (holes && ((x / 4 + y / 4) % 2 == 0)) v = 0;
        buf[y * w + x] = v;
      }
  }

  // The first pixel where two pictures differ, as text, or "".
  static std::string first_difference(const std::vector<uint8_t>& got,
                                      const std::vector<uint8_t>& want, int width) {
    for (size_t i = 0; i < got.size() && i < want.size(); ++i) {
      if (got[i] != want[i]) {
        return "at (" + std::to_string(i % width) + ", " + std::to_string(i / width) + "): got " +
               std::to_string(got[i]) + ", want " + std::to_string(want[i]);
      }
    }
    return got.size() == want.size() ? "" : "sizes differ";
  }

  testsupport::TempDir dir_;
  std::filesystem::path old_cwd_;
  std::string title_;
};

// An independent model of the screen: windows painted bottom to top.
struct Picture {
  std::vector<uint8_t> px = std::vector<uint8_t>(kW * kH, 0);

  // Paints window `id` as it stands (its rect and buffer), opaque or with
  // index 0 showing through.
  void paint(int id, bool transparent) {
    Rect r;
    ASSERT_EQ(win_get_rect(id, &r), 0);
    const uint8_t* buf = win_get_buf(id);
    const int w = win_width(id);
    for (int y = r.uly; y <= r.lry; ++y)
      for (int x = r.ulx; x <= r.lrx; ++x) {
        const uint8_t v = buf[(y - r.uly) * w + (x - r.ulx)];
        if (transparent && v == 0) continue;
        px[y * kW + x] = v;
      }
  }

  // Paints a cursor image with its top-left at (x, y), skipping `trans`.
  void cursor(const uint8_t* image, int w, int h, int x, int y, uint8_t trans) {
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) {
        const int sx = x + i;
        const int sy = y + j;
        if (sx < 0 || sy < 0 || sx >= kW || sy >= kH) continue;
        if (image[j * w + i] == trans) continue;
        px[sy * kW + sx] = image[j * w + i];
      }
  }

  std::vector<uint8_t> crop(const Rect& r) const {
    std::vector<uint8_t> out;
    for (int y = r.uly; y <= r.lry; ++y)
      for (int x = r.ulx; x <= r.lrx; ++x) out.push_back(px[y * kW + x]);
    return out;
  }
};

}  // namespace wintest
