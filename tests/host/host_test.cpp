// The host layer over SDL's dummy video driver: window mapping, the primary
// surface and palette, the keyboard and mouse devices fed by injected events,
// lock files, the event script and the timer.
#include "platform/host/host.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/host/host_keys.h"
#include "support/support.h"

namespace {

// Each test starts from a windowed 640 x 480, 8-bit screen with both input devices acquired and
// nothing waiting in them. TearDown gives back only the devices: the window, the palette and any
// handlers outlive a test when several run in one process, so a test that changes them has to put
// back what later tests count on.
class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host_video_init()) << host_last_error();
    host_set_windowed(true);
    ASSERT_TRUE(host_window_create("host test"));
    ASSERT_TRUE(host_screen_set_mode(640, 480, 8));
    // Events left from making the window or from an earlier test are handled first, so that the
    // flush can drop any keys they brought. The other way round, such keys would turn up in the
    // test's first read.
    host_pump_events();
    host_keyboard_flush();
    ASSERT_TRUE(host_keyboard_acquire());
    ASSERT_TRUE(host_mouse_acquire());
    // A read hands over the motion gathered since the read before it, so this one throws away
    // whatever came earlier.
    HostMouseState drop;
    host_mouse_read(&drop);
  }
  void TearDown() override {
    host_keyboard_unacquire();
    host_mouse_unacquire();
  }
};

// The smaller of the two scales wins and the spare room is halved. For 1920 x 1080 the scales are
// 3 and 2.25, so the picture is 1440 x 1080 with (1920 - 1440) / 2 = 240 at the left. For 321 x
// 240 the one spare column halves to 0 and stays at the right. A window without width gives an
// empty view.
TEST(HostMapping, LetterboxKeepsTheAspect) {
  struct Case {
    int ww, wh;
    HostViewport want;
  } cases[] = {
      {640, 480, {0, 0, 640, 480}},
      {1280, 960, {0, 0, 1280, 960}},
      {1920, 1080, {240, 0, 1440, 1080}},
      {1024, 1024, {0, 128, 1024, 768}},
      {800, 480, {80, 0, 640, 480}},
      {321, 240, {0, 0, 320, 240}},
      {0, 480, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    HostViewport v = host_letterbox(c.ww, c.wh, 640, 480);
    EXPECT_EQ(v.x, c.want.x) << c.ww << "x" << c.wh;
    EXPECT_EQ(v.y, c.want.y) << c.ww << "x" << c.wh;
    EXPECT_EQ(v.w, c.want.w) << c.ww << "x" << c.wh;
    EXPECT_EQ(v.h, c.want.h) << c.ww << "x" << c.wh;
  }
}

// The bar is taken off, the rest is divided by the scale of 2.25 and rounded down: 243 gives 3 /
// 2.25 = 1.33, so column 1, and 1679 gives 1439 / 2.25 = 639.6, so column 639. Positions on a bar
// or outside the window are held to the nearest edge, as 100 becomes column 0 and -5 becomes row
// 0. An empty view gives 0, 0.
TEST(HostMapping, WindowPositionsMapBackToTheScreen) {
  HostViewport wide = host_letterbox(1920, 1080, 640, 480);  // {240, 0, 1440, 1080}
  struct Case {
    HostViewport view;
    int wx, wy, sx, sy;
  } cases[] = {
      {wide, 240, 0, 0, 0},
      {wide, 241, 1, 0, 0},
      {wide, 243, 3, 1, 1},
      {wide, 1679, 1079, 639, 479},
      {wide, 960, 540, 320, 240},
      {wide, 100, 500, 0, 222},
      {wide, 1900, -5, 639, 0},
      {wide, 5000, 5000, 639, 479},
      {{0, 0, 640, 480}, 17, 33, 17, 33},
      {{0, 0, 0, 0}, 10, 10, 0, 0},
  };
  for (const Case& c : cases) {
    // No case expects -1, so a call that leaves its results unwritten fails.
    int sx = -1, sy = -1;
    host_window_to_screen(c.view, 640, 480, c.wx, c.wy, &sx, &sy);
    EXPECT_EQ(sx, c.sx) << c.wx << "," << c.wy;
    EXPECT_EQ(sy, c.sy) << c.wx << "," << c.wy;
  }
}

TEST_F(HostTest, WindowIsMadeOnceAndIsWindowed) {
  EXPECT_TRUE(host_window_exists());
  EXPECT_FALSE(host_window_fullscreen());
  // A second call has to succeed with the window already there, because SetUp makes it again for
  // each test in the process.
  EXPECT_TRUE(host_window_create("again"));
  EXPECT_TRUE(host_window_exists());
}

// A plain TEST, since the fixture's host_set_windowed(true) would settle the mode before the
// variable could. Unset and "0" mean full screen; the other values tried, "1" and "yes", mean a
// window.
TEST(HostWindow, FullScreenUnlessAskedForAWindow) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* value;  // VL_WINDOWED, null for unset
    bool fullscreen;
  } cases[] = {{nullptr, true}, {"0", true}, {"1", false}, {"yes", false}};
  for (const Case& c : cases) {
    // The mode comes back as the child's exit code: 10 for full screen, 11 for a window. A window
    // that could not be made gives 2, which matches neither. The variable is set in the child
    // before the host starts, so the test process keeps its own environment.
    EXPECT_EXIT(
        {
          if (c.value != nullptr) {
            setenv("VL_WINDOWED", c.value, 1);
          } else {
            unsetenv("VL_WINDOWED");
          }
          bool made = host_video_init() && host_window_create("mode");
          std::exit(!made ? 2 : host_window_fullscreen() ? 10 : 11);
        },
        ::testing::ExitedWithCode(c.fullscreen ? 10 : 11), "")
        << (c.value != nullptr ? c.value : "(unset)");
  }
}

TEST_F(HostTest, SurfaceWritesReachTheWindowThroughThePalette) {
  std::vector<uint8_t> pal(768);
  for (int i = 0; i < 256; ++i) {
    pal[i * 3] = uint8_t(i);
    pal[i * 3 + 1] = uint8_t(255 - i);
    // The product is cut to a byte: entry 77 gets 539 - 512 = 27. The three components thus follow
    // different patterns, and swapped channels show up.
    pal[i * 3 + 2] = uint8_t(i * 7);
  }
  host_palette_set(0, 256, pal.data());
  std::vector<uint8_t> back(768);
  host_palette_get(0, 256, back.data());
  EXPECT_EQ(back, pal);
  // Red sits in the high byte, then green, then blue: entry 10 is (10, 245, 70), or 0x0AF546.
  EXPECT_EQ(host_display_color(10), (10u << 16) | (245u << 8) | 70u);

  HostSurface s;
  ASSERT_TRUE(host_screen_lock(&s));
  EXPECT_EQ(s.width, 640);
  EXPECT_EQ(s.height, 480);
  EXPECT_EQ(s.bits_per_pixel, 8);
  HostSurface twice;
  EXPECT_FALSE(host_screen_lock(&twice));  // one lock at a time
  // Rows are stepped by the pitch, which need not equal the width. Every ten rows share an index,
  // so row 479 holds 47, the value checked below in the screen's last row.
  for (int y = 0; y < 480; ++y) std::memset(s.pixels + y * s.pitch, (y / 10) & 0xFF, 640);
  s.pixels[100 * s.pitch + 200] = 77;
  host_screen_unlock();
  host_present();

  std::vector<uint8_t> screen(640 * 480);
  ASSERT_TRUE(host_screen_read(screen.data(), screen.size()));
  EXPECT_EQ(screen[100 * 640 + 200], 77);
  EXPECT_EQ(screen[479 * 640], 47);
  // A buffer one byte too small is refused.
  EXPECT_FALSE(host_screen_read(screen.data(), screen.size() - 1));

  int w = 0, h = 0;
  // A null buffer of size 0 asks just for the window's size; the result of this call is not
  // checked.
  host_window_read_rgb(nullptr, 0, &w, &h);
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 480);
  std::vector<uint8_t> rgb(size_t(w) * h * 3);
  ASSERT_TRUE(host_window_read_rgb(rgb.data(), rgb.size(), &w, &h));
  // Window and screen are the same size here, so one position serves both. The points are the
  // single pixel of 77, the first band (0) and the last band (47).
  for (auto [x, y] : {std::pair{200, 100}, std::pair{0, 0}, std::pair{639, 479}}) {
    uint8_t index = screen[y * 640 + x];
    const uint8_t* px = &rgb[(size_t(y) * w + x) * 3];
    EXPECT_EQ(px[0], pal[index * 3]) << x << "," << y;
    EXPECT_EQ(px[1], pal[index * 3 + 1]) << x << "," << y;
    EXPECT_EQ(px[2], pal[index * 3 + 2]) << x << "," << y;
  }
}

TEST_F(HostTest, PaletteChangeShowsThePictureOnlyWhenItUsesTheEntries) {
  HostSurface s;
  ASSERT_TRUE(host_screen_lock(&s));
  // Filling pitch times height also covers any padding at the row ends. The picture then uses
  // entry 7 everywhere except for one pixel of 9.
  std::memset(s.pixels, 7, size_t(s.pitch) * s.height);
  s.pixels[0] = 9;
  host_screen_unlock();
  // Shows the picture now, so that no pending change gets counted with the palette calls that
  // follow.
  host_present_force();
  uint8_t rgb[3] = {10, 20, 30};
  struct Case {
    int entry;
    bool shown;
  };
  for (const Case& c : {Case{200, false}, Case{7, true}, Case{9, true}, Case{8, false}}) {
    uint64_t before = host_present_count();
    host_palette_set(c.entry, 1, rgb);
    EXPECT_EQ(host_present_count() - before, c.shown ? 1u : 0u) << c.entry;
  }
  // A range takes the picture again when one of its entries is on it.
  uint8_t range[3 * 4] = {0};
  uint64_t before = host_present_count();
  // Entries 6 to 9 include both 7 and 9, yet the range costs one present, not one for each entry.
  host_palette_set(6, 4, range);
  EXPECT_EQ(host_present_count() - before, 1u);
  // A change of the picture is shown all the same, by the unlock or, when
  // that came too soon after the last present, by the palette change.
  before = host_present_count();
  ASSERT_TRUE(host_screen_lock(&s));
  s.pixels[1] = 3;
  host_screen_unlock();
  host_palette_set(200, 1, rgb);
  // Has nothing left to show by now: the unlock, the palette change and this call together make
  // exactly one present, although entry 200 is not in the picture.
  host_present();
  EXPECT_EQ(host_present_count() - before, 1u);
}

TEST_F(HostTest, UnlocksPresentAtMostOncePerRefresh) {
  HostSurface s;
  // Taken before the forced present, so the measured time covers the whole span in which the
  // counted presents can fall.
  auto start = std::chrono::steady_clock::now();
  host_present_force();
  uint64_t before = host_present_count();
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(host_screen_lock(&s));
    s.pixels[0] = uint8_t(i);
    host_screen_unlock();
  }
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                  start)
                .count();
  // The limit grows with the time really spent, so a slow machine does not fail: 40 ms allow 40 /
  // 16 + 1 = 3 presents for the 20 unlocks.
  EXPECT_LE(host_present_count() - before, uint64_t(ms / 16 + 1));

  // Right after a present, an unlock leaves its change pending; the pump
  // shows it once a refresh has passed, and a pump with nothing changed
  // shows nothing.
  host_present_force();
  auto shown = std::chrono::steady_clock::now();
  uint64_t presented = host_present_count();
  ASSERT_TRUE(host_screen_lock(&s));
  s.pixels[0] = 99;
  host_screen_unlock();
  host_pump_events();
  // 12 ms stays below the 16 ms refresh with some slack, because the clock was read slightly after
  // the present itself.
  bool in_time = std::chrono::steady_clock::now() - shown < std::chrono::milliseconds(12);
  // (a machine too busy to get here within a refresh proves nothing)
  if (in_time) {
    EXPECT_EQ(host_present_count(), presented);
  }
  // Longer than one 16 ms refresh, so the pending change is due at the next pump.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  host_pump_events();
  EXPECT_EQ(host_present_count(), presented + 1);
  host_pump_events();
  EXPECT_EQ(host_present_count(), presented + 1);
}

TEST_F(HostTest, PaletteChangeShowsAndTakesAboutOneRefresh) {
  HostSurface s;
  ASSERT_TRUE(host_screen_lock(&s));
  // Puts entry 5 into the picture; a change to an entry that is not on it would present nothing.
  s.pixels[0] = 5;
  host_screen_unlock();
  host_present_force();
  uint8_t rgb[3] = {1, 2, 3};
  uint64_t before = host_present_count();
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 6; ++i) host_palette_set(5, 1, rgb);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                  start)
                .count();
  EXPECT_EQ(host_present_count(), before + 6);
  // Six changes of about one refresh each take at least 6 x 16 = 96 ms. There is no upper limit,
  // as a busy machine may take longer.
  EXPECT_GE(ms, 6 * 16);
}

// Red has the top 5 bits, green the middle 6 and blue the low 5. A pixel takes two bytes, so the
// pitch is 320 x 2 = 640.
TEST_F(HostTest, SixteenBitSurfaceIs565) {
  ASSERT_TRUE(host_screen_set_mode(320, 200, 16));
  uint32_t r, g, b;
  ASSERT_TRUE(host_screen_masks(&r, &g, &b));
  EXPECT_EQ(r, 0xF800u);
  EXPECT_EQ(g, 0x07E0u);
  EXPECT_EQ(b, 0x001Fu);
  HostSurface s;
  ASSERT_TRUE(host_screen_lock(&s));
  EXPECT_EQ(s.pitch, 640);
  EXPECT_EQ(s.bits_per_pixel, 16);
  // With all 16 bits set, each component must come out as a full 255, whatever the byte order.
  uint16_t white = 0xFFFF;
  std::memcpy(s.pixels, &white, 2);
  host_screen_unlock();
  host_present();
  std::vector<uint8_t> screen(320 * 200);
  EXPECT_FALSE(host_screen_read(screen.data(), screen.size()));  // 8-bit only
  int w = 0, h = 0;
  host_window_read_rgb(nullptr, 0, &w, &h);
  std::vector<uint8_t> rgb(size_t(w) * h * 3);
  ASSERT_TRUE(host_window_read_rgb(rgb.data(), rgb.size(), &w, &h));
  // 320 x 200 keeps its aspect in the window: bars above and below.
  HostViewport view = host_letterbox(w, h, 320, 200);
  // In a 640 x 480 window the picture doubles to 640 x 400, which leaves (480 - 400) / 2 = 40 rows
  // above it.
  ASSERT_GT(view.y, 0);
  const uint8_t* first = &rgb[(size_t(view.y) * w + view.x) * 3];
  EXPECT_EQ(first[0], 255);
  EXPECT_EQ(first[1], 255);
  EXPECT_EQ(first[2], 255);
  EXPECT_EQ(rgb[0] | rgb[1] | rgb[2], 0);  // the bar is black
  // With the screen closed a lock has to fail; the next SetUp sets a mode again.
  host_screen_close();
  EXPECT_FALSE(host_screen_ready());
  EXPECT_FALSE(host_screen_lock(&s));
}

// Keys that share a base code are told apart by an added 0x80: left Ctrl is 0x1D and right Ctrl
// 0x9D (157), Return is 0x1C and the keypad's Enter 0x9C (156).
TEST_F(HostTest, InjectedKeysComeOutAsScanCodes) {
  struct Case {
    int sdl;
    uint8_t code;
  } cases[] = {
      {kHostKeyEscape, 0x01}, {kHostKey1, 0x02},      {kHostKeyA, 0x1E},
      {kHostKeyZ, 0x2C},      {kHostKeyReturn, 0x1C}, {kHostKeySpace, 0x39},
      {kHostKeyF1, 0x3B},     {kHostKeyF12, 0x58},    {kHostKeyLCtrl, 0x1D},
      {kHostKeyRCtrl, 157},   {kHostKeyRAlt, 0xB8},   {kHostKeyUp, 200},
      {kHostKeyLeft, 203},    {kHostKeyRight, 205},   {kHostKeyDown, 208},
      {kHostKeyHome, 0xC7},   {kHostKeyKpEnter, 156}, {kHostKeyKpDivide, 0xB5},
      {kHostKeyKp1, 0x4F},    {kHostKeyKp0, 0x52},    {kHostKeyKpPeriod, 0x53},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host_scan_code_from_sdl(c.sdl), c.code) << c.sdl;
    host_inject_key(c.sdl, true);
    host_inject_key(c.sdl, false);
    host_pump_events();
    // Room for four, so that a stray event would show as a count other than 2.
    HostKeyEvent events[4];
    ASSERT_EQ(host_keyboard_read(events, 4), 2) << c.sdl;
    EXPECT_EQ(events[0].code, c.code);
    EXPECT_EQ(events[0].pressed, 1);
    EXPECT_EQ(events[1].code, c.code);
    EXPECT_EQ(events[1].pressed, 0);
  }
  // Numbers that stand for no key, whether zero, negative or far too large, give 0.
  EXPECT_EQ(host_scan_code_from_sdl(0), 0);
  EXPECT_EQ(host_scan_code_from_sdl(-3), 0);
  EXPECT_EQ(host_scan_code_from_sdl(100000), 0);
}

TEST_F(HostTest, FullKeyBufferDropsNewEvents) {
  for (int i = 0; i < kHostKeyBufferSize + 1; ++i)
    host_inject_key(kHostKeyA + (i % 26), (i % 2) == 0);
  // Nothing is filtered out on the way: A goes down twice (i = 0 and 26) and B comes up without
  // having gone down, yet each counts as an event. Otherwise G would fit in and be the last one
  // read.
  host_pump_events();
  HostKeyEvent events[kHostKeyBufferSize + 4];
  ASSERT_EQ(host_keyboard_read(events, kHostKeyBufferSize + 4), kHostKeyBufferSize);
  EXPECT_EQ(events[0].code, 0x1E);                       // the oldest stays
  EXPECT_EQ(events[kHostKeyBufferSize - 1].code, 0x21);  // F, the 32nd; the 33rd (G) is dropped
  host_inject_key(kHostKeyZ, true);
  host_pump_events();
  ASSERT_EQ(host_keyboard_read(events, 4), 1);  // room again after the read
  EXPECT_EQ(events[0].code, 0x2C);
}

TEST_F(HostTest, UnacquiredKeyboardCollectsNothing) {
  host_keyboard_unacquire();
  host_inject_key(kHostKeyA, true);
  // The pump has to come before the keyboard is acquired again: it is what takes the key off the
  // queue while nobody collects it.
  host_pump_events();
  host_keyboard_acquire();
  HostKeyEvent e;
  EXPECT_EQ(host_keyboard_read(&e, 1), 0);
}

TEST_F(HostTest, InjectedMouseGivesMotionAndButtons) {
  HostMouseState m;
  // The pointer starts in the middle of the screen.
  host_inject_mouse_move(329, 229);
  // The middle is (319, 239), so a move to (329, 229) reads as +10, -10.
  host_pump_events();
  ASSERT_TRUE(host_mouse_read(&m));
  EXPECT_EQ(m.dx, 10);
  EXPECT_EQ(m.dy, -10);
  host_inject_mouse_move(300, 250);
  host_inject_mouse_motion(5, 7);
  // A move to a position and a relative motion handled before one read add up: 300 - 329 + 5 = -24
  // across and 250 - 229 + 7 = 28 down.
  host_pump_events();
  ASSERT_TRUE(host_mouse_read(&m));
  EXPECT_EQ(m.dx, -29 + 5);
  EXPECT_EQ(m.dy, 21 + 7);
  ASSERT_TRUE(host_mouse_read(&m));
  EXPECT_EQ(m.dx, 0);
  EXPECT_EQ(m.dy, 0);
  // A click between two reads is seen once.
  host_inject_mouse_button(1, true);
  host_inject_mouse_button(1, false);
  host_inject_mouse_button(2, true);
  host_pump_events();
  ASSERT_TRUE(host_mouse_read(&m));
  EXPECT_TRUE(m.left);
  EXPECT_TRUE(m.right);
  ASSERT_TRUE(host_mouse_read(&m));
  // The earlier read used up the left click, while the right button is still held and keeps being
  // reported.
  EXPECT_FALSE(m.left);
  EXPECT_TRUE(m.right);
  host_mouse_unacquire();
  EXPECT_FALSE(host_mouse_read(&m));
}

// A read gives motion, not a position, so the pointer is first put at (319, 239) and that motion
// is dropped; 319 plus the next dx is then the column. In the 1920 x 1080 window, 263 gives (263 -
// 240) / 2.25 = 10.2, so column 10, and dx is -309.
TEST_F(HostTest, WindowPointerMapsToTheScreenInAResizedWindow) {
  struct Case {
    int ww, wh;  // window size
    int wx, wy;  // pointer in the window
    int sx, sy;  // where it lands on the screen
  } cases[] = {
      {640, 480, 17, 33, 17, 33},         {1280, 960, 201, 101, 100, 50},
      {1920, 1080, 263, 45, 10, 20},      {1920, 1080, 100, 500, 0, 222},
      {1920, 1080, 1900, 1079, 639, 479},
  };
  HostMouseState m;
  for (const Case& c : cases) {
    ASSERT_TRUE(host_window_resize(c.ww, c.wh)) << c.ww << "x" << c.wh;
    host_inject_mouse_move(319, 239);  // from a known place
    host_pump_events();
    host_mouse_read(&m);
    host_inject_window_mouse_move(c.wx, c.wy);
    host_pump_events();
    ASSERT_TRUE(host_mouse_read(&m));
    EXPECT_EQ(319 + m.dx, c.sx) << c.ww << "x" << c.wh << " at " << c.wx << "," << c.wy;
    EXPECT_EQ(239 + m.dy, c.sy) << c.ww << "x" << c.wh << " at " << c.wx << "," << c.wy;
    // Injected screen positions are not scaled by the window.
    host_inject_mouse_move(329, 249);
    host_pump_events();
    ASSERT_TRUE(host_mouse_read(&m));
    EXPECT_EQ(c.sx + m.dx, 329);
    EXPECT_EQ(c.sy + m.dy, 249);
  }
  // The picture is letterboxed into the wide window: black bars at the sides.
  int w = 0, h = 0;
  HostSurface s;
  ASSERT_TRUE(host_screen_lock(&s));
  for (int y = 0; y < s.height; ++y) std::memset(s.pixels + y * s.pitch, 255, s.width);
  host_screen_unlock();
  uint8_t white[3] = {255, 255, 255};
  // Entry 255 fills the whole picture, so this change also brings the picture to the window.
  host_palette_set(255, 1, white);
  host_window_read_rgb(nullptr, 0, &w, &h);
  ASSERT_EQ(w, 1920);
  std::vector<uint8_t> rgb(size_t(w) * h * 3);
  ASSERT_TRUE(host_window_read_rgb(rgb.data(), rgb.size(), &w, &h));
  // One component is enough, since the picture is white and the bars are black.
  auto at = [&](int x, int y) { return rgb[(size_t(y) * w + x) * 3]; };
  // The last case left the window at 1920 x 1080, so the picture covers columns 240 to 1679; both
  // sides of each edge are checked.
  EXPECT_EQ(at(239, 540), 0);
  EXPECT_EQ(at(240, 540), 255);
  EXPECT_EQ(at(1679, 540), 255);
  EXPECT_EQ(at(1680, 540), 0);
  // The window outlives the test, and others expect it to be 640 x 480.
  host_window_resize(640, 480);
}

std::atomic<int> activations{0};
// -1 means not called yet, as the handler is given 0 or 1 here.
std::atomic<int> last_active{-1};
void on_activate(int active) {
  ++activations;
  last_active = active;
}
int quits = 0;
void on_quit() { ++quits; }

TEST_F(HostTest, FocusAndCloseGoToTheHandlers) {
  host_set_activate_handler(on_activate);
  host_set_quit_handler(on_quit);
  host_inject_focus(false);
  host_pump_events();
  EXPECT_EQ(last_active, 0);
  host_inject_focus(true);
  host_pump_events();
  EXPECT_EQ(last_active, 1);
  int seen = activations;
  host_inject_focus(true);  // no change, no call
  host_pump_events();
  EXPECT_EQ(activations, seen);
  host_inject_quit();
  host_pump_events();
  // With a handler set, closing the window calls it and the program goes on; without one it ends,
  // as HostQuit below shows.
  EXPECT_EQ(quits, 1);
  // The handlers would otherwise stay set for later tests in this process.
  host_set_activate_handler(nullptr);
  host_set_quit_handler(nullptr);
}

TEST(HostQuit, DefaultCloseEndsTheProgramWithZero) {
  // A fresh process: a fork of one with a renderer's threads may hang at exit.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The exit with 3 is reached only if the pump returns, so a code of 0 shows that the pump itself
  // ended the program.
  EXPECT_EXIT(
      {
        host_video_init();
        host_set_windowed(true);
        host_window_create("quit");
        host_inject_quit();
        host_pump_events();
        std::exit(3);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(HostTest, EventScriptRunsDueLinesAndDumps) {
  testsupport::TempDir dir;
  std::string dump = dir.str() + "/screen.dump";
  std::ofstream(dir.str() + "/events.txt") << "# a comment\n"
                                              "\n"
                                              "0 key 4 down\n"
                                              "0 key Escape down\n"
                                              "0 move 320 240\n"
                                              "0 dump "
                                           << dump
                                           << "\n"
                                              "60000 key 5 down\n";
  // A key can be given by number or by name: 4 is A, read back as 0x1E, and Escape as 0x01. Lines
  // at time 0 are due at the first pump.
  ASSERT_TRUE(host_event_script_load((dir.str() + "/events.txt").c_str()));
  HostSurface s;
  ASSERT_TRUE(host_screen_lock(&s));
  std::memset(s.pixels, 9, 640);
  host_screen_unlock();
  host_pump_events();
  HostKeyEvent e[4];
  ASSERT_EQ(host_keyboard_read(e, 4), 2);
  EXPECT_EQ(e[0].code, 0x1E);
  EXPECT_EQ(e[1].code, 0x01);
  EXPECT_FALSE(std::ifstream(dump).good());  // the dump waits for a pump of its own
  host_pump_events();
  std::ifstream in(dump, std::ios::binary);
  ASSERT_TRUE(in.good());
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_EQ(bytes.size(), 16u + 768u + 640u * 480u);
  EXPECT_EQ(std::string(bytes.data(), 8), "VLSCREEN");
  // The sizes are stored low byte first: 640 is 0x0280, so 0x80 and then 0x02. The cast is needed
  // because char may be signed.
  EXPECT_EQ(uint8_t(bytes[8]), 640 & 0xFF);
  EXPECT_EQ(uint8_t(bytes[9]), 640 >> 8);
  EXPECT_EQ(uint8_t(bytes[12]), 480 & 0xFF);
  EXPECT_EQ(uint8_t(bytes[13]), 480 >> 8);
  EXPECT_EQ(bytes[16 + 768], 9);
  // The second row was not drawn on. That it reads 0 relies on the mode set in SetUp leaving a
  // cleared screen.
  EXPECT_EQ(bytes[16 + 768 + 640], 0);
  EXPECT_TRUE(host_event_script_pending());  // the 60 s line is still waiting
}

TEST(HostScript, BadLinesAreRefusedWithTheirLineAndWhy) {
  testsupport::TempDir dir;
  struct Case {
    const char* line;
    const char* why;
  };
  const Case cases[] = {
      {"10 key 4 sideways", "key takes down or up after the key"},
      {"x key 4 down", "the time is not a number"},
      {"-5 quit", "the time is not a number"},
      {"10", "no command after the time"},
      {"10 jump", "no such command"},
      {"10 move 1", "move takes two numbers"},
      {"10 motion 1 x", "motion takes two numbers"},
      {"10 button 3 up", "button takes 1 or 2, then down or up"},
      {"10 key NoSuchKey down", "no such key"},
      {"10 key 4", "key takes a scan code or key name, then down or up"},
      {"10 dump", "dump takes one file name"},
      {"10 shot a b", "shot takes one file name"},
      {"10 quit now", "quit takes nothing after it"},
      {"10 focus sideways", "focus takes in or out"},
  };
  std::string path = dir.str() + "/bad.txt";
  for (const Case& c : cases) {
    // The bad line stands between good ones and is the third, with the comment line counted. One
    // bad line is enough to refuse the whole script.
    std::ofstream(path) << "# first\n0 key 4 down\n" << c.line << "\n20 quit\n";
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(host_event_script_load(path.c_str())) << c.line;
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(path + ":3: bad event line \"" + c.line + "\": " + c.why), std::string::npos)
        << err;
    EXPECT_NE(err.find("the event script is not used"), std::string::npos) << err;
  }
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(host_event_script_load((dir.str() + "/missing.txt").c_str()));
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("cannot read event script"),
            std::string::npos);
}

TEST(HostLock, SecondHolderIsRefusedUntilRelease) {
  testsupport::TempDir dir;
  setenv("XDG_RUNTIME_DIR", dir.str().c_str(), 1);
  int first = host_lock_acquire("VORLANE II");
  ASSERT_GT(first, 0);
  // Refused although the same process holds the lock. Plain fcntl record locks would grant this,
  // since they belong to the process.
  EXPECT_EQ(host_lock_acquire("VORLANE II"), 0);
  int other = host_lock_acquire("../odd/name");
  EXPECT_GT(other, 0);
  // Slashes become underscores, so a name cannot lead out of the lock folder; dots are kept.
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "vorlane2-.._odd_name.lock"));
  host_lock_release(first);
  int again = host_lock_acquire("VORLANE II");
  EXPECT_GT(again, 0);
  host_lock_release(again);
  host_lock_release(other);
  unsetenv("XDG_RUNTIME_DIR");
}

uint32_t fake_now = 0;
uint32_t fake_ticks() { return fake_now; }

TEST(HostTime, ClockIsReplaceableAndWraps) {
  host_set_tick_func(fake_ticks);
  // Adding 0x20 wraps the clock round to 0x10, and 0x10 - 0xFFFFFFF0 in 32 unsigned bits is 0x20
  // again. Elapsed time must be taken as such a difference; comparing the two readings directly
  // would fail here.
  fake_now = 0xFFFFFFF0u;
  uint32_t a = host_ticks();
  fake_now += 0x20;
  EXPECT_EQ(uint32_t(host_ticks() - a), 0x20u);
  // Null brings back the host's own clock.
  host_set_tick_func(nullptr);
  uint32_t t0 = host_ticks();
  host_delay(5);
  EXPECT_GE(uint32_t(host_ticks() - t0), 5u);
}

// Atomic, because the timer calls from a thread of its own while the test reads the count.
std::atomic<int> timer_calls{0};
void count_call(void* data) { ++*static_cast<std::atomic<int>*>(data); }

TEST(HostTime, TimerRunsUntilStopped) {
  int id = host_timer_start(2, count_call, &timer_calls);
  ASSERT_GT(id, 0);
  // Waits for three calls, but gives up after 500 rounds of 2 ms, about a second, so that a dead
  // timer fails the test and does not hang it.
  for (int i = 0; i < 500 && timer_calls < 3; ++i) host_delay(2);
  host_timer_stop(id);
  int seen = timer_calls;
  EXPECT_GE(seen, 3);
  // Five periods of the stopped timer, in which a late call would show.
  host_delay(10);
  EXPECT_EQ(timer_calls, seen);
  // A period of 0 is refused with 0, which is no timer's id.
  EXPECT_EQ(host_timer_start(0, count_call, nullptr), 0);
}

std::atomic<int> self_stop_id{0};
std::atomic<int> self_stop_calls{0};
std::atomic<int> self_stopped_at{0};
// Stops its timer from the second call on, once the id is known (a loaded
// machine may call it before host_timer_start has returned the id).
void stop_own_timer(void*) {
  const int calls = ++self_stop_calls;
  const int id = self_stop_id.load();
  if (calls >= 2 && id > 0 && self_stopped_at.load() == 0) {
    // The call number is stored before the stop, and being no longer 0 it keeps a later call from
    // stopping the timer again. Any such call would still raise self_stop_calls above it, which is
    // what the test looks for.
    self_stopped_at = calls;
    host_timer_stop(id);
  }
}

// A timer stopped from its own callback is called no more, and its thread
// frees its record (the leak checker of the sanitizer build watches it).
TEST(HostTime, TimerStoppedFromItsOwnCallbackEnds) {
  host_set_clock_virtual(false);
  self_stop_id = host_timer_start(1, stop_own_timer, nullptr);
  ASSERT_GT(self_stop_id.load(), 0);
  for (int i = 0; i < 5000 && self_stopped_at == 0; ++i) host_delay(1);
  ASSERT_GE(self_stopped_at.load(), 2);
  // Twenty periods for a stray call to arrive before the two counts are compared.
  host_delay(20);
  EXPECT_EQ(self_stop_calls, self_stopped_at);
}

TEST(HostSystem, ProgramPathAndDiskSpace) {
  char small[8];
  // The result is the path's full length even when the buffer is too short. Eight bytes hold seven
  // characters and the closing zero, and a caller can size a second buffer from the result plus
  // one.
  size_t full = host_program_path(small, sizeof small);
  ASSERT_GT(full, 7u);
  EXPECT_EQ(std::strlen(small), 7u);  // cut to the buffer
  std::vector<char> big(full + 1);
  EXPECT_EQ(host_program_path(big.data(), big.size()), full);
  EXPECT_EQ(std::strlen(big.data()), full);
  EXPECT_NE(std::string(big.data()).find("test_host"), std::string::npos);
  EXPECT_GT(host_free_disk_space("/tmp"), 0);
  // -1 tells a folder that cannot be asked from a full disk, which would be 0.
  EXPECT_EQ(host_free_disk_space("/no/such/folder"), -1);
}

}  // namespace

TEST(HostSystem, NoSoundDeviceStillStartsSilently) {
  // A machine whose sound device cannot be opened still plays.
  ASSERT_EQ(setenv("SDL_AUDIODRIVER", "no-such-device", 1), 0);
  EXPECT_TRUE(host_audio_init());
  // Shutting down must also work with no device opened. A test added after this one in the same
  // process would find the host shut down and the variable still set.
  host_shutdown();
}
