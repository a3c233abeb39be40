// Video modes, palette conversion and the screen blits, on the host's
// headless screen.
#include "platform/svga.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/host/host.h"
#include "platform/winmain.h"

namespace {

// Drives the video layer on the host's screen and compares what palette calls and blits leave in
// screen memory, the host palette and the global slots. The fixture starts host video before
// setting the 8-bit 640 by 480 mode, so its tests begin there, and some then switch mode. Drawing
// goes through the function slots a mode call fills in, or straight to the blit for one depth.
// program_active is a shared global that gates drawing, so it is set to 1 both before and after
// each fixture test.
class SvgaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host_video_init());
    host_set_windowed(true);
    program_active = 1;
    ASSERT_EQ(init_mode_640_480(), 0);
  }
  void TearDown() override {
    program_active = 1;
    // The callback is global state; clearing it keeps one test's callback from reaching the next.
    svga_set_palette_callback(nullptr);
    svga_exit();
  }

  // Packs one byte per pixel with no row padding, so pixel (x, y) is at y * 640 + x. That fits
  // only the 8-bit 640 by 480 mode.
  static std::vector<uint8_t> screen() {
    std::vector<uint8_t> out(640 * 480);
    EXPECT_TRUE(host_screen_read(out.data(), out.size()));
    return out;
  }
  // Steps by pitch because a row in memory may be longer than the visible width. It sets width
  // bytes per row, which covers a row only at one byte per pixel.
  static void fill_screen(uint8_t value) {
    HostSurface s;
    ASSERT_TRUE(host_screen_lock(&s));
    for (int y = 0; y < s.height; ++y) std::memset(s.pixels + y * s.pitch, value, s.width);
    host_screen_unlock();
  }
};

TEST_F(SvgaTest, ModeSetsTheScreenAndItsSlots) {
  EXPECT_EQ(scr_size.ulx, 0);
  EXPECT_EQ(scr_size.uly, 0);
  EXPECT_EQ(scr_size.lrx, 639);
  EXPECT_EQ(scr_size.lry, 479);
  EXPECT_EQ(scr_blit, scr_blit_8);
  EXPECT_EQ(mouse_blit, scr_blit_8);
  EXPECT_EQ(mouse_blit_trans, nullptr);
  EXPECT_EQ(scr_clear, scr_clear_8);
  // A fresh mode starts with a grey ramp.
  int r, g, b;
  // Palette components have six bits, 0 to 63, so ramp entry 200 reads back as 50.
  ASSERT_EQ(svga_get_palette_entry(200, &r, &g, &b), 0);
  EXPECT_EQ(r, 200 >> 2);
  EXPECT_EQ(g, 200 >> 2);
  EXPECT_EQ(b, 200 >> 2);
  EXPECT_EQ(init_mode_unsupported(), -1);
  EXPECT_EQ(init_mode_by_size(0, 320, 200, 1), -1);
}

TEST_F(SvgaTest, ModeFunctionTwiceMakesOneWindow) {
  uint32_t id = host_window_id();
  ASSERT_NE(id, 0u);
  ASSERT_EQ(init_mode_640_480(), 0);
  ASSERT_EQ(init_mode_320_200(), 0);
  EXPECT_EQ(host_window_id(), id);
  EXPECT_EQ(scr_size.lrx, 319);
  EXPECT_EQ(scr_size.lry, 199);
}

TEST_F(SvgaTest, EightBitPaletteIsSentTimesFour) {
  struct Case {
    int in;
    uint8_t sent;
  } cases[] = {{0, 0}, {1, 4}, {31, 124}, {32, 128}, {62, 248}, {63, 252}};
  for (const Case& c : cases) {
    // Blue runs opposite to red and green, so a mix-up of component order shows: 1 sends 4, 4,
    // 248.
    svga_set_palette_entry(7, c.in, c.in, 63 - c.in);
    uint8_t rgb[3];
    host_palette_get(7, 1, rgb);
    EXPECT_EQ(rgb[0], c.sent) << c.in;
    EXPECT_EQ(rgb[1], c.sent) << c.in;
    EXPECT_EQ(rgb[2], uint8_t((63 - c.in) * 4)) << c.in;
    int r, g, b;
    ASSERT_EQ(svga_get_palette_entry(7, &r, &g, &b), 0);
    EXPECT_EQ(r, c.in);
    EXPECT_EQ(b, 63 - c.in);
  }
  uint8_t range[6] = {63, 0, 1, 2, 3, 63};
  svga_set_palette_range(range, 254, 2);
  uint8_t back[6];
  host_palette_get(254, 2, back);
  EXPECT_EQ(std::vector<uint8_t>(back, back + 6), (std::vector<uint8_t>{252, 0, 4, 8, 12, 252}));
  // A range running past the end stops at entry 255.
  uint8_t long_range[12] = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
  // Four entries from 254 would reach 257; only two fit, so entry 255 gets the second triple, 2 *
  // 4 = 8.
  svga_set_palette_range(long_range, 254, 4);
  host_palette_get(254, 2, back);
  EXPECT_EQ(back[3], 8);
  int r, g, b;
  EXPECT_EQ(svga_get_palette_entry(256, &r, &g, &b), -1);
  EXPECT_EQ(svga_get_palette_entry(-1, &r, &g, &b), -1);
}

// A zero mask gives 0, the same answer as mask 1, so the result alone cannot tell them apart.
TEST(SvgaBits, HighestBit) {
  struct Case {
    uint32_t mask;
    int bit;
  } cases[] = {{0, 0},
               {1, 0},
               {2, 1},
               {3, 1},
               {0x1F, 4},
               {0x7E0, 10},
               {0xF800, 15},
               {0x10000, 16},
               {0x80000000u, 31},
               {0xFFFFFFFFu, 31},
               {0x00FF0000, 23}};
  for (const Case& c : cases) EXPECT_EQ(svga_highest_bit(c.mask), c.bit) << std::hex << c.mask;
}

TEST_F(SvgaTest, SixteenBitPaletteIs565) {
  ASSERT_EQ(init_mode_640_480_16(), 0);
  EXPECT_EQ(svga_red_mask, 0xF800u);
  EXPECT_EQ(svga_green_mask, 0x07E0u);
  EXPECT_EQ(svga_blue_mask, 0x001Fu);
  // Each shift equals the mask's highest bit minus 7: 15 - 7 = 8, 10 - 7 = 3, 4 - 7 = -3. A
  // negative one means a shift right. Components are first multiplied by four, so {32, 16, 8}
  // gives 128 << 8 | 64 << 3 | 32 >> 3 = 0x8204.
  EXPECT_EQ(svga_red_shift, 8);
  EXPECT_EQ(svga_green_shift, 3);
  EXPECT_EQ(svga_blue_shift, -3);
  EXPECT_EQ(scr_blit, scr_blit_16_forward);
  EXPECT_EQ(mouse_blit, scr_blit_16);
  EXPECT_EQ(mouse_blit_trans, scr_blit_trans_16);
  EXPECT_EQ(scr_clear, nullptr);
  struct Case {
    int r, g, b;
    uint16_t color;
    int rr, gg, bb;  // read back
  } cases[] = {
      {63, 63, 63, 0xFFFF, 62, 63, 62},
      {0, 0, 0, 0x0000, 0, 0, 0},
      {32, 16, 8, 0x8204, 32, 16, 8},
      {1, 1, 1, 0x0020, 0, 1, 0},
  };
  // Red and blue keep five of their six bits, so reading back loses the lowest: 63 returns as 62
  // and 1 as 0. Green keeps all six.
  for (const Case& c : cases) {
    svga_set_palette_entry(0, c.r, c.g, c.b);
    EXPECT_EQ(rgb16_table[0], c.color) << c.r << "," << c.g << "," << c.b;
    int r, g, b;
    ASSERT_EQ(svga_get_palette_entry(0, &r, &g, &b), 0);
    EXPECT_EQ(r, c.rr);
    EXPECT_EQ(g, c.gg);
    EXPECT_EQ(b, c.bb);
  }
  // The blits write each source byte's display colour.
  uint8_t src[4] = {0, 1, 2, 1};
  svga_set_palette_entry(1, 63, 0, 0);
  svga_set_palette_entry(2, 0, 0, 63);
  // The 9s mark pixels not yet written, so a skipped key pixel can be told from a drawn one.
  uint16_t row[4] = {9, 9, 9, 9};
  row_to_16(row, src, 4);
  EXPECT_EQ(row[1], 0xF800);
  EXPECT_EQ(row[2], 0x001F);
  uint16_t trans[4] = {9, 9, 9, 9};
  row_to_16_trans(trans, src, 4, 1);
  EXPECT_EQ(trans[1], 9);
  EXPECT_EQ(trans[2], 0x001F);
  ASSERT_EQ(scr_blit_trans_16(src, 4, 1, 0, 0, 4, 1, 10, 20, 1), 0);
  HostSurface s;
  ASSERT_TRUE(host_screen_lock(&s));
  uint16_t got[4];
  // Column 10 is byte offset 20, as each pixel takes two bytes.
  std::memcpy(got, s.pixels + 20 * s.pitch + 20, sizeof got);
  host_screen_unlock();
  EXPECT_EQ(got[0], rgb16_table[0]);
  EXPECT_EQ(got[1], 0);  // key colour: left alone
  EXPECT_EQ(got[2], 0x001F);
}

TEST_F(SvgaTest, ModeChangeKeepsThePalette) {
  std::vector<uint8_t> pal(768);
  // Values stay within 0 to 63, and the odd factor runs through all 64 before repeating, so
  // shifted entries would show.
  for (int i = 0; i < 768; ++i) pal[i] = uint8_t((i * 37) % 64);
  svga_set_palette(pal.data());
  ASSERT_EQ(init_mode_800_600(), 0);
  EXPECT_EQ(scr_size.lrx, 799);
  uint8_t* back = svga_get_palette();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(back, back + 768), pal);
  // TearDown calls svga_exit again, so it must tolerate having no mode set.
  svga_exit();
  EXPECT_EQ(svga_get_palette(), nullptr);
  int r, g, b;
  EXPECT_EQ(svga_get_palette_entry(0, &r, &g, &b), -1);
}

int callbacks = 0;
void count_callback() { ++callbacks; }

TEST_F(SvgaTest, PaletteCallbackFollowsEverySet) {
  svga_set_palette_callback(count_callback);
  EXPECT_EQ(svga_get_palette_callback(), count_callback);
  uint8_t pal[768] = {0};
  svga_set_palette_entry(1, 1, 2, 3);
  // Three entries in one call count as one callback, not three.
  svga_set_palette_range(pal, 0, 3);
  svga_set_palette(pal);
  EXPECT_EQ(callbacks, 3);
}

TEST_F(SvgaTest, BlitCopiesTheRectangle) {
  fill_screen(0);
  std::vector<uint8_t> src(50 * 20);
  // Source bytes run from 1 to 251, never 0, so every copied pixel differs from the cleared
  // screen.
  for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(i % 251 + 1);
  ASSERT_EQ(scr_blit(src.data(), 50, 20, 3, 2, 10, 5, 100, 60), 0);
  std::vector<uint8_t> want(640 * 480, 0);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 10; ++x) want[(60 + y) * 640 + 100 + x] = src[(2 + y) * 50 + 3 + x];
  }
  // Comparing the whole screen also catches writes outside the rectangle.
  EXPECT_EQ(screen(), want);
  // A rectangle reaching past the screen's edge is cut at the edge.
  ASSERT_EQ(scr_blit(src.data(), 50, 20, 0, 0, 10, 5, 635, 477), 0);
  // From (635, 477) only 640 - 635 = 5 columns and 480 - 477 = 3 rows remain.
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) want[(477 + y) * 640 + 635 + x] = src[y * 50 + x];
  }
  EXPECT_EQ(screen(), want);
  svga_clear_screen();
  EXPECT_EQ(screen(), std::vector<uint8_t>(640 * 480, 0));
}

TEST_F(SvgaTest, InactiveBlitsAndClearsTouchNothing) {
  fill_screen(0x5A);
  std::vector<uint8_t> before = screen();
  std::vector<uint8_t> src(640 * 480, 3);
  program_active = 0;
  // A skipped blit still returns 0, so callers cannot tell it from a drawn one.
  EXPECT_EQ(scr_blit_8(src.data(), 640, 480, 0, 0, 640, 480, 0, 0), 0);
  scr_clear_8();
  svga_clear_screen();
  EXPECT_EQ(screen(), before);
  ASSERT_EQ(init_mode_640_480_16(), 0);
  HostSurface s;
  ASSERT_TRUE(host_screen_lock(&s));
  std::memset(s.pixels, 0x77, size_t(s.pitch) * s.height);
  host_screen_unlock();
  EXPECT_EQ(scr_blit_16(src.data(), 640, 480, 0, 0, 640, 480, 0, 0), 0);
  // The key is 0 and the source all 3, so transparency cannot be what leaves the screen unchanged.
  EXPECT_EQ(scr_blit_trans_16(src.data(), 640, 480, 0, 0, 640, 480, 0, 0, 0), 0);
  ASSERT_TRUE(host_screen_lock(&s));
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.pitch; ++x) ASSERT_EQ(s.pixels[y * s.pitch + x], 0x77) << x << "," << y;
  }
  host_screen_unlock();
}

TEST_F(SvgaTest, FocusLossStopsTheBlits) {
  // The main window's activation, as the program entry installs it.
  host_set_activate_handler(winmain_on_activate);
  fill_screen(1);
  host_inject_focus(false);
  // The handler gets the injected event through the pump, so the flag is checked only afterwards.
  host_pump_events();
  EXPECT_EQ(program_active, 0);
  std::vector<uint8_t> src(640 * 480, 2);
  scr_blit(src.data(), 640, 480, 0, 0, 640, 480, 0, 0);
  EXPECT_EQ(screen(), std::vector<uint8_t>(640 * 480, 1));
  host_inject_focus(true);
  host_pump_events();
  EXPECT_EQ(program_active, 1);
  scr_blit(src.data(), 640, 480, 0, 0, 640, 480, 0, 0);
  EXPECT_EQ(screen(), src);
  host_set_activate_handler(nullptr);
}

TEST_F(SvgaTest, MmxRequestFollowsTheProcessor) {
  svga_set_mmx(0);
  EXPECT_EQ(mmx_enabled, 0);
  svga_set_mmx(1);
  // A request for 1 is granted only as far as the processor allows, so the setting ends up equal
  // to mmx_present.
  EXPECT_EQ(mmx_enabled, mmx_present);
#if defined(__x86_64__)
  EXPECT_EQ(mmx_available(), 1);  // every x86-64 processor has it
#endif
}

}  // namespace
