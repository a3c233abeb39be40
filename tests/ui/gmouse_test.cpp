// The map mouse over the sample world, driven as the map view drives it:
// the hover handler runs as a background process on a clock the test
// moves, clicks come as the game's input handler hands them on.
#include "ui/gmouse.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "files/config.h"
#include "game/game.h"
#include "game/main.h"
#include "platform/color.h"
#include "platform/fontmgr.h"
#include "platform/host/host.h"
#include "platform/input.h"
#include "platform/mouse.h"
#include "platform/svga.h"
#include "platform/text.h"
#include "platform/winmain.h"
#include "rules/actions.h"
#include "rules/combat.h"
#include "rules/combat_fixture.h"
#include "support/headless_bar.h"
#include "tools/sample/protos.h"
#include "ui/gmouse_internal.h"
#include "ui/intface.h"
#include "world/art.h"
#include "world/map.h"
#include "world/object_query.h"
#include "world/tile.h"
#include "world/tile_draw.h"

namespace {

using namespace rulestest;
namespace fs = std::filesystem;

uint32_t g_now = 0;
uint32_t fake_clock() { return g_now; }

int interface_fid(int index) { return art_id(kArtInterface, index, 0, 0, 0); }

// Frame 0 of an interface art: its pixels and size (the lock released at once: the map
// mouse keeps its canvases locked anyway).
struct Frame {
  const uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
};
Frame frame_of(int index) {
  Frame f;
  CacheEntry* handle = nullptr;
  f.pixels = art_lock_frame_data_size(interface_fid(index), &handle, &f.width, &f.height);
  art_unlock(handle);
  return f;
}

class MouseTest : public CombatTest {
 protected:
  void SetUp() override {
    CombatTest::SetUp();
    if (HasFatalFailure()) return;
    clear_map();
    // The sample's fonts, for the texts drawn into the cursor images.
    for (int n = 0; n < 5; ++n) {
      const std::string name = "font" + std::to_string(n) + ".aaf";
      fs::copy_file(fs::path(VL_SAMPLE_DIR) / name, data_ / name);
    }
    fs::copy_file(fs::path(VL_SAMPLE_DIR) / "color.pal", data_ / "color.pal");
    testsupport::use_file_layer_for_colors();
    ASSERT_EQ(color_load_table("color.pal"), 1);
    ASSERT_EQ(fontmgr_init(), 0);
    ASSERT_EQ(text_add_manager(&aaf_font_manager), 0);
    g_now = 10000;
    host_set_tick_func(fake_clock);
    scr_size = {0, 0, 639, 479};
    tile_set_center(kPlayerTile, kTileCenterIgnoreLimits);
    mouse_set_position(320, 200);
    ASSERT_EQ(gmouse_init(), 0);
    ASSERT_EQ(gmouse_reset(), 0);
    add_bk_process(gmouse_handle_hover);
  }
  void TearDown() override {
    remove_bk_process(gmouse_handle_hover);
    gmouse_exit();
    combat_state &= ~kCombatRunning;
    text_exit();
    fontmgr_exit();
    host_set_tick_func(nullptr);
    CombatTest::TearDown();
  }

  // One frame of the map view, `ms` after the last.
  static void frame(uint32_t ms = 20) {
    g_now += ms;
    process_bk();
  }
  // The pointer on (x, y), and the frames that let it rest there.
  static void rest_at(int x, int y) {
    mouse_set_position(x, y);
    frame();
    frame(300);
  }
  // A point on an opaque pixel of the object, nearest its frame's middle;
  // with `also`, one where it holds too.
  static void point_on(Object* o, int* x, int* y,
                       const std::function<bool(int, int)>& also = nullptr) {
    Rect r;
    obj_bound(o, &r);
    const int cx = (r.ulx + r.lrx) / 2;
    const int cy = (r.uly + r.lry) / 2;
    int best = -1;
    for (int py = r.uly; py <= r.lry; ++py) {
      for (int px = r.ulx; px <= r.lrx; ++px) {
        if ((obj_hit_test(o, px, py) & kHitPixel) == 0) continue;
        if (also && !also(px, py)) continue;
        const int d = std::abs(px - cx) + std::abs(py - cy);
        if (best == -1 || d < best) {
          best = d;
          *x = px;
          *y = py;
        }
      }
    }
    ASSERT_NE(best, -1) << "no opaque pixel";
  }
  // A sample critter on a hex, drawn with the sample's critter art (that of
  // its kind has no files of its own).
  Object* critter_at(int tile, int team = 1) {
    Object* c = foe(kFieldBotPid, tile);
    obj_change_fid(c, art_id(kArtCritters, 0, 0, 0, 0), nullptr);
    c->data.critter.combat.team = team;
    return c;
  }
  // The screen point of a hex's middle.
  static void hex_point(int tile, int* x, int* y) {
    tile_to_screen(tile, x, y, 0);
    *x += 16;
    *y += 8;
  }
  // The to-hit text's colour: the brightest pixel right of the crosshair
  // matched to the nearest of the kinds' colours (the text's pixels are
  // blends of its colour); -1 without text.
  static int to_hit_text_colour() {
    const int candidates[] = {color_rgb555(31, 31, 31), color_rgb555(31, 0, 0),
                              color_rgb555(31, 23, 15), color_rgb555(17, 23, 17),
                              color_rgb555(31, 15, 15)};
    const Frame crosshair = frame_of(251);
    const Frame canvas = frame_of(284);
    int best = -1;
    int brightest = -1;
    for (int row = 0; row < canvas.height; ++row) {
      for (int col = crosshair.width + 1; col < canvas.width; ++col) {
        const int p = canvas.pixels[row * canvas.width + col];
        const uint8_t* rgb = &color_palette[p * 3];
        const int light = rgb[0] + rgb[1] + rgb[2];
        if (p != 0 && light > brightest) {
          brightest = light;
          best = p;
        }
      }
    }
    if (best == -1) return -1;
    int nearest = -1;
    int distance = 0;
    const uint8_t* got = &color_palette[best * 3];
    for (int rgb : candidates) {
      const uint8_t* want = &color_palette[color_table[rgb] * 3];
      int d = 0;
      for (int k = 0; k < 3; ++k) d += (want[k] - got[k]) * (want[k] - got[k]);
      if (nearest == -1 || d < distance) {
        nearest = rgb;
        distance = d;
      }
    }
    return nearest;
  }
  static void right_click() {
    int x = 0;
    int y = 0;
    mouse_get_position(&x, &y);
    gmouse_handle_click(x, y, kMouseRightPress);
  }
  // How many pixels of a canvas art are red (red well above green and blue)
  // or white (all three high): the text's own pixels and their blends,
  // not its black outline.
  enum class Hue { kRed, kWhite };
  static int count_hue(int index, Hue hue) {
    const Frame f = frame_of(index);
    int n = 0;
    for (int i = 0; i < f.width * f.height; ++i) {
      if (f.pixels[i] == 0) continue;
      const uint8_t* rgb = &color_palette[f.pixels[i] * 3];
      const bool red = rgb[0] > 20 && rgb[1] * 2 < rgb[0] && rgb[2] * 2 < rgb[0];
      const bool white = rgb[0] > 40 && rgb[1] > 40 && rgb[2] > 40;
      n += (hue == Hue::kRed ? red : white) ? 1 : 0;
    }
    return n;
  }
};

// The frame the platform mouse shows.
uint8_t* shape_pixels() {
  uint8_t* pixels = nullptr;
  int w = 0, h = 0, pitch = 0, hx = 0, hy = 0, trans = 0;
  mouse_get_shape(&pixels, &w, &h, &pitch, &hx, &hy, &trans);
  return pixels;
}

// Every still cursor takes once and then refuses itself, but the arrow is
// set again each time; indexes outside 0..26 change nothing.
TEST_F(MouseTest, StillCursorsTakeOnceTheArrowAlways) {
  for (int c = 0; c <= 24; ++c) {
    EXPECT_EQ(gmouse_set_cursor(c), 0) << c;
    EXPECT_EQ(gmouse_get_cursor(), c);
    EXPECT_EQ(gmouse_set_cursor(c), c == kMouseCursorArrow ? 0 : -1) << c;
  }
  for (int bad : {-1, 27}) {
    EXPECT_EQ(gmouse_set_cursor(bad), -1);
    EXPECT_EQ(gmouse_get_cursor(), 24);
  }
  // The shape is the art's frame with the hot spot on the arrow's tip.
  ASSERT_EQ(gmouse_set_cursor(kMouseCursorArrow), 0);
  uint8_t* pixels = nullptr;
  int w = 0, h = 0, pitch = 0, hx = -1, hy = -1, trans = -1;
  mouse_get_shape(&pixels, &w, &h, &pitch, &hx, &hy, &trans);
  const Frame arrow = frame_of(267);
  EXPECT_EQ(pixels, arrow.pixels);
  EXPECT_EQ(w, arrow.width);
  EXPECT_EQ(hx, 0);
  EXPECT_EQ(hy, 0);
  EXPECT_EQ(trans, 0);
}

// The busy cursors step one frame a period of their art (1000 / fps ms)
// however often they are set, and wrap after the last frame; showing one
// hides the cursor objects.
TEST_F(MouseTest, AnimatedCursorsStepAtTheirArtsRate) {
  struct Case {
    int cursor;
    int art;
    uint32_t period;
    int frames;
  };
  for (const Case& c :
       {Case{kMouseCursorWait, 278, 100, 8}, Case{kMouseCursorCombatWait, 295, 125, 6}}) {
    SCOPED_TRACE(c.cursor);
    CacheEntry* handle = nullptr;
    Art* art = art_lock(interface_fid(c.art), &handle);
    ASSERT_NE(art, nullptr);
    g_now += 1000;
    ASSERT_EQ(gmouse_set_cursor(c.cursor), 0);
    EXPECT_EQ(gmouse_hex_cursor_visible(), 0);
    EXPECT_EQ(shape_pixels(), art_frame_data(art, 0, 0)) << "a cursor set anew starts at frame 0";
    std::vector<int> shown;
    for (int step = 1; step <= c.frames + 1; ++step) {
      g_now += c.period - 1;
      EXPECT_EQ(gmouse_set_cursor(c.cursor), -1) << "too soon";
      g_now += 1;
      EXPECT_EQ(gmouse_set_cursor(c.cursor), 0);
      for (int f = 0; f < c.frames; ++f) {
        if (shape_pixels() == art_frame_data(art, f, 0)) shown.push_back(f);
      }
    }
    // Each step shows the next frame.
    ASSERT_EQ(shown.size(), size_t(c.frames + 1));
    for (size_t i = 1; i < shown.size(); ++i) EXPECT_EQ(shown[i], (shown[i - 1] + 1) % c.frames);
    art_unlock(handle);
  }
  // The other busy cursor, or a still one, taken within a period of a step shows at once: the
  // wait of a period is for the steps of one cursor only.
  ASSERT_EQ(gmouse_set_cursor(kMouseCursorWait), 0);
  g_now += 1;
  EXPECT_EQ(gmouse_set_cursor(kMouseCursorCombatWait), 0);
  EXPECT_EQ(gmouse_get_cursor(), kMouseCursorCombatWait);
  EXPECT_EQ(shape_pixels(), frame_of(295).pixels);
  EXPECT_EQ(gmouse_set_cursor(kMouseCursorArrow), 0);
  g_now += 1;
  EXPECT_EQ(gmouse_set_cursor(kMouseCursorWait), 0);
  EXPECT_EQ(shape_pixels(), frame_of(278).pixels);
}

// Clicks do nothing while a busy cursor shows, while the map mouse is off
// and on the bar below the view.
TEST_F(MouseTest, BusyCursorsTheOffSwitchAndTheBarIgnoreClicks) {
  gmouse_set_cursor(kMouseCursorWait);
  gmouse_handle_click(320, 200, kMouseRightPress);
  EXPECT_EQ(gmouse_get_mode(), kMouseModeMove);
  gmouse_set_cursor(kMouseCursorArrow);
  gmouse_show_hex_cursor();
  gmouse_disable(0);
  gmouse_handle_click(320, 200, kMouseRightPress);
  EXPECT_EQ(gmouse_get_mode(), kMouseModeMove);
  gmouse_enable();
  gmouse_handle_click(320, 420, kMouseRightPress);
  EXPECT_EQ(gmouse_get_mode(), kMouseModeMove);
  gmouse_handle_click(320, 200, kMouseRightPress | kMouseRightHeld);  // held: no new press
  EXPECT_EQ(gmouse_get_mode(), kMouseModeMove);
  gmouse_handle_click(320, 200, kMouseRightPress);
  EXPECT_EQ(gmouse_get_mode(), kMouseModeCommand);
}

// The right button: move and command alternate outside combat; in combat
// attack follows command unless the active hand holds something other
// than a weapon; the use modes go on by the same count.
TEST_F(MouseTest, TheRightButtonCyclesTheModes) {
  struct Case {
    int from;
    bool combat;
    int32_t held;  // pid in the active hand, 0 none
    int next;
  };
  const Case cases[] = {
      {kMouseModeMove, false, 0, kMouseModeCommand},
      {kMouseModeCommand, false, 0, kMouseModeMove},
      {kMouseModeCommand, false, sample::kSamplePistol, kMouseModeMove},
      {kMouseModeCommand, true, 0, kMouseModeCrosshair},
      {kMouseModeCommand, true, sample::kSamplePistol, kMouseModeCrosshair},
      {kMouseModeCommand, true, sample::kSampleTonic, kMouseModeMove},
      {kMouseModeCrosshair, true, 0, kMouseModeMove},
      {kMouseModeUseItem, false, 0, kMouseModeCommand},
      {4, true, 0, kMouseModeCrosshair},
      {4, false, 0, kMouseModeMove},
      {5, true, 0, kMouseModeMove},
      {9, false, 0, kMouseModeCommand},
      {10, false, 0, kMouseModeMove},
  };
  // The active slot is the bar's.
  testsupport::HeadlessBar bar;
  ASSERT_TRUE(bar.start());
  for (const Case& c : cases) {
    clear_map();
    if (c.held != 0) wield(obj_dude, c.held);
    if (intface_active_hand() != 1) intface_toggle_hand(0);  // the hand wield fills
    intface_update_items(0, -1, -1);
    combat_state = c.combat ? combat_state | kCombatRunning : combat_state & ~kCombatRunning;
    gmouse_set_mode(c.from);
    ASSERT_EQ(gmouse_get_mode(), c.from);
    right_click();
    EXPECT_EQ(gmouse_get_mode(), c.next)
        << c.from << (c.combat ? " in combat" : "") << " " << c.held;
    gmouse_set_mode(kMouseModeMove);
  }
  // While mode changes are forbidden nothing changes the mode.
  gmouse_forbid_mode_changes();
  gmouse_set_mode(kMouseModeCommand);
  EXPECT_EQ(gmouse_get_mode(), kMouseModeMove);
  gmouse_allow_mode_changes();
}

// The pointer on a screen edge scrolls the view one step a frame in the
// edge's direction with its arrow, or shows the blocked arrow (the arrow
// + 8) where the view cannot go; off the edges the cursor shown before
// comes back.
TEST_F(MouseTest, EdgesScrollWithTheirArrows) {
  struct Case {
    int x;
    int y;
    int arrow;
  };
  const Case cases[] = {{0, 0, 4},     {320, 0, 5},   {639, 0, 6},  {639, 200, 7},
                        {639, 479, 8}, {320, 479, 9}, {0, 479, 10}, {0, 200, 11}};
  for (const Case& c : cases) {
    tile_set_center(kPlayerTile, kTileCenterIgnoreLimits);
    gmouse_set_cursor(kMouseCursorArrow);
    const int before = tile_center();
    mouse_set_position(c.x, c.y);
    frame(100);
    const int cursor = gmouse_get_cursor();
    EXPECT_TRUE(cursor == c.arrow || cursor == c.arrow + 8) << c.x << "," << c.y << ": " << cursor;
    EXPECT_EQ(cursor == c.arrow, tile_center() != before) << c.x << "," << c.y;
    EXPECT_EQ(gmouse_at_scroll_edge(), 1);
    mouse_set_position(320, 200);
    frame(100);
    EXPECT_EQ(gmouse_at_scroll_edge(), 0);
    EXPECT_NE(gmouse_get_cursor(), cursor) << "the arrow stayed off the edge";
  }
  // Scrolling forbidden: the pointer on an edge changes nothing.
  gmouse_disable_scrolling();
  const int cursor = gmouse_get_cursor();
  mouse_set_position(0, 200);
  frame(100);
  EXPECT_EQ(gmouse_get_cursor(), cursor);
  EXPECT_EQ(gmouse_at_scroll_edge(), 0);
}

// The move mode's rest action: no text for a reachable hex outside
// combat, a red "X" for a hex no path reaches, in combat the cost less
// the bonus moves in white, or a red "X" beyond the action points.
TEST_F(MouseTest, MoveModeAtRestShowsTheWalksCost) {
  constexpr int kNone = 0;
  constexpr int kRed = 1;
  constexpr int kWhite = 2;
  const int free_hex = from_player(2, 3);
  const int blocked_hex = from_player(5, 2);
  put(kFieldBotPid, blocked_hex);
  struct Case {
    int tile;
    bool combat;
    int ap;
    int free_moves;
    int text;
  };
  const Case cases[] = {
      {free_hex, false, 0, 0, kNone},  {blocked_hex, false, 0, 0, kRed},
      {free_hex, true, 10, 0, kWhite}, {free_hex, true, 1, 0, kRed},
      {free_hex, true, 1, 2, kWhite},  {blocked_hex, true, 10, 0, kRed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tile << (c.combat ? " in combat" : "") << " ap " << c.ap);
    combat_state = c.combat ? combat_state | kCombatRunning : combat_state & ~kCombatRunning;
    obj_dude->data.critter.combat.ap = c.ap;
    combat_free_move = c.free_moves;
    int x = 0;
    int y = 0;
    hex_point(c.tile, &x, &y);
    rest_at(x, y);
    EXPECT_EQ(obj_mouse_flat->tile, c.tile);
    const int red = count_hue(1, Hue::kRed);
    const int white = count_hue(1, Hue::kWhite);
    if (c.text == kNone) {
      EXPECT_EQ(red + white, 0);
    } else {
      EXPECT_EQ(obj_mouse->fid, interface_fid(1));
      EXPECT_GT(c.text == kRed ? red : white, 0);
      EXPECT_EQ(c.text == kRed ? white : red, 0);
    }
    rest_at(320, 100);  // away, and the next case rests anew
  }
  combat_free_move = 0;
}

// Command mode at rest over an item: the action icon beside the arrow, the
// item outlined and its look text printed once; moving off undoes the
// picture, and an item destroyed under the outline is forgotten.
TEST_F(MouseTest, CommandModeAtRestOverAnItem) {
  Object* spanner = put(sample::kSampleSpanner, from_player(2, 3));
  gmouse_set_mode(kMouseModeCommand);
  int x = 0;
  int y = 0;
  point_on(spanner, &x, &y);
  debug_.clear();
  rest_at(x, y);
  EXPECT_EQ(obj_mouse_flat->fid, interface_fid(282));
  EXPECT_EQ(spanner->outline & kOutlineColorMask, 0x10);
  const std::string first = debug_.text();
  EXPECT_NE(first.find("Spanner"), std::string::npos) << first;
  // The icon is the use icon, right of the arrow.
  const Frame canvas = frame_of(282);
  const Frame arrow = frame_of(250);
  const Frame icon = frame_of(265);
  EXPECT_EQ(std::memcmp(canvas.pixels + arrow.width, icon.pixels, size_t(icon.width)), 0);
  // Resting again on the same item prints nothing more.
  rest_at(x + 1, y);
  rest_at(x, y);
  EXPECT_EQ(debug_.text(), first);
  mouse_set_position(320, 60);
  frame();
  EXPECT_EQ(obj_mouse_flat->fid, interface_fid(250));
  EXPECT_EQ(spanner->outline, 0);
  rest_at(x, y);
  ASSERT_EQ(spanner->outline & kOutlineColorMask, 0x10);
  obj_destroy(spanner, nullptr);
  mouse_set_position(320, 60);
  frame();  // the freed item is not touched (the sanitizers see it)
}

// The action menu's entries by object, cancel last.
TEST_F(MouseTest, MenuEntriesFollowTheObject) {
  Object* critter = put(kFieldBotPid, from_player(1, 2));
  const bool pushable = action_can_be_pushed(obj_dude, critter) != 0;
  struct Case {
    const char* what;
    Object* object;
    bool combat;
    std::vector<int> want;
  };
  std::vector<Case> cases = {
      {"item", put(sample::kSampleSpanner, from_player(2, 2)), false, {6, 3, 0}},
      {"container", put(sample::kSampleCrate, from_player(3, 2)), false, {6, 3, 2, 8, 0}},
      {"player", obj_dude, false, {4, 3, 2, 8, 0}},
      {"door", put(sample::kSampleDoor, from_player(4, 3)), false, {6, 3, 2, 8, 0}},
      {"wall", put(sample::kSampleWallEw, from_player(5, 4)), false, {3, 0}},
  };
  std::vector<int> talk = {5};
  if (pushable) talk.push_back(9);
  for (int a : {3, 2, 8, 0}) talk.push_back(a);
  cases.push_back({"living critter", critter, false, talk});
  std::vector<int> fighting(talk.begin() + 1, talk.end());
  cases.push_back({"living critter in combat", critter, true, fighting});
  int list[kMouseMenuMax];
  for (const Case& c : cases) {
    combat_state = c.combat ? combat_state | kCombatRunning : combat_state & ~kCombatRunning;
    const int n = gmouse_menu_actions(c.object, list);
    EXPECT_EQ(std::vector<int>(list, list + n), c.want) << c.what;
  }
  combat_state &= ~kCombatRunning;
  critter->data.critter.combat.results |= kCombatResultDead;
  std::vector<int> dead = {6};
  if (action_can_be_pushed(obj_dude, critter) != 0) dead.push_back(9);
  for (int a : {3, 2, 8, 0}) dead.push_back(a);
  const int n = gmouse_menu_actions(critter, list);
  EXPECT_EQ(std::vector<int>(list, list + n), dead) << "dead critter";
}

// The composed images keep to the screen: the icon goes left of a mirrored
// arrow near the right edge and rises above the bar near the bottom, with
// the offsets the inventory reads; a menu needs 1..9 entries and
// highlights only its rows.
TEST_F(MouseTest, ComposedImagesKeepToTheScreen) {
  const Frame arrow = frame_of(250);
  const Frame icon = frame_of(259);
  struct Case {
    int x;
    int y;
    int offset_x;
    int offset_y;
  };
  const Case cases[] = {
      {100, 100, 0, 0},
      {639 - arrow.width - icon.width + 2, 100, arrow.width + icon.width, 0},
      {100, 379, 0, 379 + icon.height + 1 - 380},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(gmouse_draw_action_icon(c.x, c.y, kMouseActionLook, 640, 380), 0);
    int ox = -1;
    int oy = -1;
    gmouse_get_action_icon_offset(&ox, &oy);
    EXPECT_EQ(ox, c.offset_x) << c.x << "," << c.y;
    EXPECT_EQ(oy, c.offset_y) << c.x << "," << c.y;
  }
  const int actions[] = {5, 3, 2, 8, 0, 6, 4, 9, 1, 7};
  EXPECT_EQ(gmouse_open_action_menu(100, 100, actions, 0, 640, 380), -1);
  EXPECT_EQ(gmouse_open_action_menu(100, 100, actions, 10, 640, 380), -1);
  EXPECT_EQ(gmouse_open_action_menu(100, 100, nullptr, 3, 640, 380), -1);
  ASSERT_EQ(gmouse_open_action_menu(100, 300, actions, 9, 640, 380), 0);
  int ox = -1;
  int oy = -1;
  gmouse_get_action_menu_offset(&ox, &oy);
  EXPECT_EQ(oy, 300 + 9 * icon.height + 1 - 380);
  EXPECT_EQ(gmouse_highlight_action(8), 0);
  EXPECT_EQ(gmouse_highlight_action(9), -1);
  EXPECT_EQ(gmouse_highlight_action(-1), -1);
}

// Command mode at rest: the icon of the object's default action.
TEST_F(MouseTest, CommandModeIconsFollowTheObject) {
  const Frame arrow = frame_of(250);
  Object* critter = critter_at(from_player(1, 3));
  struct Case {
    const char* what;
    Object* object;
    bool combat;
    bool dead;
    int icon;  // the action's plain icon art
  };
  const Case cases[] = {
      {"item", put(sample::kSampleSpanner, from_player(2, 3)), false, false, 265},
      {"player", obj_dude, false, false, 261},
      {"critter", critter, false, false, 263},
      {"critter in combat", critter, true, false, 259},
      {"dead critter", critter, false, true, 265},
      {"door", put(sample::kSampleDoor, from_player(4, 4)), false, false, 265},
      {"wall", put(sample::kSampleWallEw, from_player(5, 4)), false, false, 259},
  };
  gmouse_set_mode(kMouseModeCommand);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    combat_state = c.combat ? combat_state | kCombatRunning : combat_state & ~kCombatRunning;
    if (c.dead) critter->data.critter.combat.results |= kCombatResultDead;
    int x = 0;
    int y = 0;
    point_on(c.object, &x, &y);
    ASSERT_EQ(gmouse_pick_object(-1, 1, 0), nullptr) << "the pointer is not there yet";
    rest_at(x, y);
    ASSERT_EQ(gmouse_pick_object(-1, 1, 0), c.object);
    EXPECT_EQ(obj_mouse_flat->fid, interface_fid(282));
    const Frame canvas = frame_of(282);
    const Frame icon = frame_of(c.icon);
    for (int row = 0; row < icon.height; ++row) {
      ASSERT_EQ(std::memcmp(canvas.pixels + row * canvas.width + arrow.width,
                            icon.pixels + row * icon.width, size_t(icon.width)),
                0)
          << "row " << row;
    }
    rest_at(320, 40);
  }
}

// Attack mode at rest where no attack can be made (no bar, so no attack
// of the active hand): " X " in the colour of the target's kind, red for
// another team, grey-green for the player's, light red for a door. The
// text's pixels are blends of its colour, so its brightest pixel is
// matched to the nearest of the kinds' colours.
TEST_F(MouseTest, AttackModeWithoutAnAttackShowsACrossInTheTargetsColour) {
  combat_state |= kCombatRunning | kCombatPlayerInput;
  obj_dude->data.critter.combat.ap = 10;
  struct Case {
    const char* what;
    Object* target;
    int rgb;
  };
  const Case cases[] = {
      {"foe", critter_at(from_player(1, 1)), color_rgb555(31, 0, 0)},
      {"friend", critter_at(from_player(3, 1), 0), color_rgb555(17, 23, 17)},
      {"door", put(sample::kSampleDoor, from_player(5, 3)), color_rgb555(31, 15, 15)},
  };
  gmouse_set_mode(kMouseModeCrosshair);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int chance = 0;
    ASSERT_EQ(combat_player_to_hit_chance(c.target, &chance), 0);
    int x = 0;
    int y = 0;
    point_on(c.target, &x, &y);
    rest_at(x, y);
    EXPECT_EQ(obj_mouse_flat->fid, interface_fid(284));
    EXPECT_EQ(to_hit_text_colour(), c.rgb);
    rest_at(320, 40);
  }
}

// Picking: a living critter wins over a dead one at the same point, the
// dead one is picked when nothing better lies there, the player only when
// asked for.
TEST_F(MouseTest, PickingPrefersTheLivingOverTheDead) {
  // The living critter first, so that the dead one lies over it.
  Object* living = critter_at(from_player(1, 4));
  Object* dead = critter_at(from_player(1, 4));
  dead->data.critter.combat.results |= kCombatResultDead;
  int x = 0;
  int y = 0;
  point_on(living, &x, &y);
  mouse_set_position(x, y);
  ObjectUnderPoint* list = nullptr;
  const int count = obj_list_under_point(x, y, 0, kObjTypeCritter, &list);
  Object* top = count > 0 ? list[count - 1].object : nullptr;
  obj_free_under_point_list(&list);
  ASSERT_EQ(top, dead) << "the dead critter does not lie over the living one";
  EXPECT_EQ(gmouse_pick_object(-1, 1, 0), living);
  EXPECT_EQ(gmouse_pick_object(kObjTypeCritter, 0, 0), living);
  obj_destroy(living, nullptr);
  EXPECT_EQ(gmouse_pick_object(-1, 1, 0), dead);
  // The player itself only when asked for.
  point_on(obj_dude, &x, &y);
  mouse_set_position(x, y);
  EXPECT_EQ(gmouse_pick_object(-1, 1, 0), obj_dude);
  EXPECT_NE(gmouse_pick_object(-1, 0, 0), obj_dude);
}

// Under a drawn roof nothing is picked by a pick of any type, but for what
// lies in the see-through area round the player; a pick of one type (the
// attack's target) looks through roofs all the same, and with the roofs
// hidden the item is picked again.
TEST_F(MouseTest, RoofsHideWhatLiesUnderThem) {
  Object* item = put(sample::kSampleSpanner, from_player(2, 6));
  Object* critter = critter_at(from_player(4, 6));
  // An item on the player's hex, looked at where the see-through area
  // covers it.
  Object* near = put(sample::kSampleSpanner, kPlayerTile);
  int item_x = 0, item_y = 0, critter_x = 0, critter_y = 0, near_x = 0, near_y = 0;
  point_on(item, &item_x, &item_y);
  point_on(critter, &critter_x, &critter_y);
  point_on(near, &near_x, &near_y,
           [](int px, int py) { return obj_hit_test(obj_see_through, px, py) != 0; });
  ASSERT_EQ(obj_hit_test(obj_see_through, item_x, item_y), 0) << "in the see-through area";
  auto pick_at = [](int x, int y, int type) {
    mouse_set_position(x, y);
    return gmouse_pick_object(type, 1, 0);
  };
  EXPECT_EQ(pick_at(item_x, item_y, -1), item);
  // A slate roof over every square of the elevation.
  for (int i = 0; i < kSquareGridSize; ++i) square_rows_[0][i] = (6 << kSquareRoofShift) | 1;
  if (tile_roofs_visible() == 0) tile_toggle_roofs(0);
  ASSERT_NE(tile_roof_hit(item_x, item_y, 0), 0);
  EXPECT_EQ(pick_at(item_x, item_y, -1), nullptr) << "picked under the roof";
  ASSERT_NE(tile_roof_hit(near_x, near_y, 0), 0);
  mouse_set_position(near_x, near_y);
  EXPECT_EQ(gmouse_pick_object(-1, 0, 0), near) << "hidden in the see-through area";
  EXPECT_EQ(pick_at(critter_x, critter_y, kObjTypeCritter), critter) << "a typed pick sees through";
  tile_toggle_roofs(0);
  EXPECT_EQ(pick_at(item_x, item_y, -1), item);
}

// A close request while the action menu is held ends its wait without a
// release and chooses nothing: the critter is neither talked to nor looked
// at, and the pointer goes back where the menu opened.
TEST_F(MouseTest, AQuitStateEndsTheHeldMenuAndChoosesNothing) {
  Object* critter = critter_at(from_player(1, 3));
  gmouse_set_mode(kMouseModeCommand);
  int x = 0;
  int y = 0;
  point_on(critter, &x, &y);
  mouse_set_position(x, y);
  debug_.clear();
  // The wait reads input as the program does: an active program's.
  const int was_active = program_active;
  const bool world_was_off = map_world_processing_disabled() != 0;
  program_active = 1;
  game_quit_state = 1;
  gmouse_run_action_menu(x, y);  // the button is never let go
  game_quit_state = 0;
  program_active = was_active;
  // The menu turns the world back on as it ends: off again, as the fixture
  // has it.
  if (world_was_off) map_disable_world_processing();
  EXPECT_EQ(debug_.text(), "");
  int px = -1;
  int py = -1;
  mouse_get_position(&px, &py);
  EXPECT_EQ(px, x);
  EXPECT_EQ(py, y);
  EXPECT_NE(obj_mouse_flat->fid, interface_fid(283)) << "the menu is still up";
}

// The bar's own waits keep the map mouse alive: with the pointer on the
// left edge, a counter's roll and the combat panel's opening each bring up
// the west arrow (or its blocked form) without a frame of the map view.
TEST_F(MouseTest, TheBarsWaitsRunTheHoverHandler) {
  testsupport::HeadlessBar bar;
  ASSERT_TRUE(bar.start());
  // The waits read the clock until their time is up: a clock that runs.
  host_set_tick_func([] { return g_now++; });
  const std::function<void()> waits[] = {
      [] { intface_draw_counter(10, 10, 10, 13, 0, 5); },
      [] { intface_show_combat_panel(1); },
  };
  for (const auto& wait : waits) {
    gmouse_set_cursor(kMouseCursorArrow);
    mouse_set_position(0, 200);
    wait();
    const int cursor = gmouse_get_cursor();
    EXPECT_TRUE(cursor == kMouseCursorScrollLast ||
                cursor == kMouseCursorScrollLast + kMouseCursorBlockedShift)
        << cursor;
    mouse_set_position(320, 200);
    frame();
  }
  intface_hide_combat_panel(0);
  host_set_tick_func(fake_clock);
}

}  // namespace
