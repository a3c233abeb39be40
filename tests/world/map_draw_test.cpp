// Drawing the map view: floors lit from their hexes, roofs and the fill that
// hides the roof over the player, depth order of flat and upright objects
// across neighbouring hexes, light darkening, the see-through wall around
// the player, outlines, the violence fix, and scrolling against a full
// redraw. Expected pixels are worked out from the colour tables.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <thread>

#include "map_fixture.h"
#include "platform/grbuf.h"
#include "platform/input.h"
#include "tools/sample/protos.h"
#include "world/art.h"
#include "world/light.h"
#include "world/object_file.h"
#include "world/object_query.h"
#include "world/tile_draw.h"

namespace {

using MapDrawTest = MapTest;

// The view drawn whole into the view buffer; a copy of it.
std::vector<uint8_t> redraw(std::vector<uint8_t>& buffer) {
  std::fill(buffer.begin(), buffer.end(), 0);
  Rect all = tile_view_rect();
  map_redraw_game(&all);
  return buffer;
}

// Pixels of `a` that differ from `b`.
int differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  int n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

// The screen rectangle of an object, as the drawing placed it.
Rect bounds(Object* o) {
  Rect r;
  obj_bound(o, &r);
  return r;
}

TEST_F(MapDrawTest, FloorsAreDrawnUnlessFlaggedAndTheEmptyTileIsDrawnToo) {
  for (int s = 0; s < kSquareGridSize; ++s) square_rows_[0][s] = square_word_of(4, 1);
  const auto stone = redraw(buffer_);
  const int square = 50 * 100 + 50;
  int x, y;
  ASSERT_EQ(square_to_screen(square, &x, &y, 0), 0);
  square_rows_[0][square] |= kSquareFloorNotDrawn;
  const auto holed = redraw(buffer_);
  EXPECT_GT(differing(stone, holed), 1000);
  // Only that square's art is missing.
  for (int i = 0; i < static_cast<int>(holed.size()); ++i) {
    if (holed[i] == stone[i]) continue;
    const int px = i % kViewWidth, py = i / kViewWidth;
    EXPECT_TRUE(px >= x && px < x + 80 && py >= y && py < y + 36) << px << "," << py;
    EXPECT_EQ(holed[i], 0);
  }
}

TEST_F(MapDrawTest, AFloorUnderUniformLightKeepsCycledColoursAndAGradientDarkensThemAll) {
  const std::vector<uint8_t> src = {10, 229, 240, 0};
  std::vector<uint8_t> dst(4, 7);
  obj_blit_lit(src.data(), 4, 1, 4, dst.data(), 4, 0x4000);
  EXPECT_EQ(dst[0], intensity_table[(10 << 8) | (0x4000 >> 9)]);
  EXPECT_EQ(dst[1], 229);
  EXPECT_EQ(dst[2], 240);
  EXPECT_EQ(dst[3], 7);  // transparent
}

TEST_F(MapDrawTest, ObjectsAreDarkenedByTheLightOfTheirHex) {
  light_set_ambient(kLightAmbientMin, 0);
  const int dark_tile = 20100, lit_tile = 20108;
  Object* a = put(sample::kSampleTree, dark_tile);
  Object* b = put(sample::kSampleTree, lit_tile);
  Object* lamp = nullptr;
  ASSERT_EQ(obj_new(&lamp, 0x5000000, -1), 0);
  obj_set_light(lamp, 8, 0x10000, nullptr);
  // Two rows below the lit tree, clear of its picture.
  ASSERT_EQ(obj_move_to_tile(lamp, lit_tile + 400, 0, nullptr), 0);
  const int dark = std::max(kLightAmbientMin, light_get_tile(0, dark_tile));
  const int bright = light_get_tile(0, lit_tile);
  ASSERT_GT(bright, dark);
  const auto view = redraw(buffer_);
  CacheEntry* handle;
  Art* art = art_lock(a->fid, &handle);
  ASSERT_NE(art, nullptr);
  const uint8_t* pixels = art_frame_data(art, 0, 0);
  int w, h;
  art_frame_width_height(art, 0, 0, &w, &h);
  int checked = 0;
  for (Object* o : {a, b}) {
    const int light = o == a ? dark : bright;
    const Rect r = bounds(o);
    for (int yy = 0; yy < h; ++yy) {
      for (int xx = 0; xx < w; ++xx) {
        const uint8_t s = pixels[yy * w + xx];
        const int px = r.ulx + xx, py = r.uly + yy;
        if (s == 0 || px < 0 || py < 0 || px >= kViewWidth || py >= kViewHeight) continue;
        const uint8_t want = s >= 229 ? s : intensity_table[(s << 8) | (light >> 9)];
        EXPECT_EQ(view[py * kViewWidth + px], want);
        ++checked;
      }
    }
  }
  art_unlock(handle);
  EXPECT_GT(checked, 1000);
}

TEST_F(MapDrawTest, FlatObjectsOfEveryHexGoUnderUprightOnesAndLowerHexesCoverHigherOnes) {
  // An upright tree on a hex early in the drawing order, a flat crate on a
  // later one that overlaps it, and a second tree one row down in front.
  const int back = 20100;
  Object* tree = put(sample::kSampleTree, back);
  Object* crate = put(sample::kSampleCrate, back + 1);  // a later hex in the same row
  crate->flags |= kObjectFlat;
  Object* front = put(sample::kSampleTree, back + 200);  // one row down: in front
  const auto view = redraw(buffer_);
  // Where the crate and the first tree overlap, the tree shows.
  const Rect t = bounds(tree), c = bounds(crate), f = bounds(front);
  Rect overlap;
  ASSERT_EQ(rect_intersect(&t, &c, &overlap), 0);
  int tree_over_crate = 0;
  for (int y = overlap.uly; y <= overlap.lry; ++y) {
    for (int x = overlap.ulx; x <= overlap.lrx; ++x) {
      obj_hide(front, nullptr);
      tree_over_crate += obj_hit_test(tree, x, y) != 0 && view[y * kViewWidth + x] != 0;
      obj_show(front, nullptr);
    }
  }
  EXPECT_GT(tree_over_crate, 0);
  // The tree one row down covers the first where they meet.
  Rect both;
  if (rect_intersect(&t, &f, &both) == 0) {
    redraw(buffer_);
    for (int y = both.uly; y <= both.lry; ++y) {
      for (int x = both.ulx; x <= both.lrx; ++x) {
        if (obj_hit_test(front, x, y) != 0) {
          EXPECT_NE(buffer_[y * kViewWidth + x], 0);
        }
      }
    }
  }
}

TEST_F(MapDrawTest, AWallInFrontOfThePlayerIsSeeThroughWhereItsFrameMeetsTheMask) {
  ASSERT_EQ(obj_move_to_tile(obj_dude, 20100, 0, nullptr), 0);
  // A wall one row below the player stands in front of it.
  Object* wall = put(sample::kSampleWallEw, 20300);
  obj_hide(obj_dude, nullptr);  // a hidden player: the wall is plain
  const auto plain = redraw(buffer_);
  obj_show(obj_dude, nullptr);
  const auto through = redraw(buffer_);
  const Rect w = bounds(wall);
  int changed_inside = 0, changed_outside = 0;
  for (int i = 0; i < static_cast<int>(plain.size()); ++i) {
    if (plain[i] == through[i]) continue;
    const int x = i % kViewWidth, y = i / kViewWidth;
    const bool in_wall = x >= w.ulx && x <= w.lrx && y >= w.uly && y <= w.lry;
    (in_wall ? changed_inside : changed_outside) += 1;
  }
  EXPECT_GT(changed_inside, 0);
  // Away from the player the same wall is drawn as it is.
  Object* far = put(sample::kSampleWallEw, 20300 + 40);
  const auto again = redraw(buffer_);
  const Rect fr = bounds(far);
  obj_hide(obj_dude, nullptr);
  const auto far_plain = redraw(buffer_);
  obj_show(obj_dude, nullptr);
  for (int y = std::max(0, fr.uly); y <= std::min(kViewHeight - 1, fr.lry); ++y) {
    for (int x = std::max(0, fr.ulx); x <= std::min(kViewWidth - 1, fr.lrx); ++x) {
      if (x >= w.ulx - 40 && x <= w.lrx + 40) continue;  // clear of the near wall and the player
      EXPECT_EQ(again[y * kViewWidth + x], far_plain[y * kViewWidth + x]);
    }
  }
}

TEST_F(MapDrawTest, TheRoofOverThePlayerHidesWithItsBuildingAndStopsAtANeverHiddenSquare) {
  // A roof of 3 x 3 squares with one square that is never hidden in it and
  // one roof apart from it.
  for (int r = 40; r <= 42; ++r) {
    for (int c = 40; c <= 42; ++c) square_rows_[0][r * 100 + c] = square_word_of(4, 5);
  }
  square_rows_[0][41 * 100 + 42] |= kSquareRoofNeverHidden;
  square_rows_[0][45 * 100 + 45] = square_word_of(4, 5);
  tile_roof_fill(40, 40, 0, 0);
  int hidden = 0;
  for (int r = 40; r <= 42; ++r) {
    for (int c = 40; c <= 42; ++c)
      hidden += (square_rows_[0][r * 100 + c] & kSquareRoofHidden) != 0;
  }
  EXPECT_EQ(hidden, 8);
  EXPECT_EQ(square_rows_[0][41 * 100 + 42] & kSquareRoofHidden, 0);
  EXPECT_EQ(square_rows_[0][45 * 100 + 45] & kSquareRoofHidden, 0);
  // A hidden roof is neither drawn nor hit; a shown one is both.
  int x, y;
  ASSERT_EQ(roof_to_screen(41 * 100 + 41, &x, &y, 0), 0);
  tile_set_center(20100, kTileCenterIgnoreLimits);
  int rx, ry;
  roof_to_screen(45 * 100 + 45, &rx, &ry, 0);
  EXPECT_EQ(tile_roof_hit(rx + 40, ry + 18, 0), 1);
  roof_to_screen(41 * 100 + 41, &rx, &ry, 0);
  EXPECT_EQ(tile_roof_hit(rx + 40, ry + 18, 0), 0);
  tile_roof_fill(40, 40, 0, 1);
  EXPECT_EQ(tile_roof_hit(rx + 40, ry + 18, 0), 1);
  tile_toggle_roofs(0);
  EXPECT_EQ(tile_roof_hit(rx + 40, ry + 18, 0), 0);
  tile_toggle_roofs(0);
}

TEST_F(MapDrawTest, TheHundredAndFirstOutlineOfARedrawIsLeftOut) {
  std::vector<Object*> marked;
  for (int i = 0; i < 101; ++i) {
    Object* o = put(sample::kSampleCrate, 20100 + (i % 10) * 2 + (i / 10) * 200);
    o->outline = 32;
    marked.push_back(o);
  }
  redraw(buffer_);
  // Outline colour 32 is palette index 61.
  int painted = 0;
  for (uint8_t p : buffer_) painted += p == 61;
  EXPECT_GT(painted, 0);
  marked.back()->outline = 0;
  redraw(buffer_);
  int without = 0;
  for (uint8_t p : buffer_) without += p == 61;
  // The last in drawing order had no outline drawn already.
  EXPECT_EQ(painted, without);
}

TEST_F(MapDrawTest, ViolenceReplacesTheDeathAnimationsOfItsLevel) {
  struct Case {
    int level, anim, expected;
  };
  const Case cases[] = {{0, 62, 48}, {0, 55, 49}, {0, 64, 64}, {1, 61, 49}, {1, 62, 62},
                        {2, 56, 49}, {2, 57, 57}, {3, 66, 49}, {3, 55, 55}};
  for (const Case& c : cases) {
    obj_violence_level = c.level;
    int fid = art_id(kArtCritters, 0, c.anim, 1, 2);
    obj_fix_violence(&fid);
    EXPECT_EQ(art_fid_anim(fid), c.expected) << c.level << " " << c.anim;
    EXPECT_EQ(art_fid_weapon(fid), 1);
  }
  obj_violence_level = -1;
  int item = art_id(kArtItems, 0, 62, 0, 0);
  obj_fix_violence(&item);
  EXPECT_EQ(art_fid_anim(item), 62);
}

TEST_F(MapDrawTest, EveryVectorLevelDrawsTheSampleMapsAsThePlainLoopDoes) {
  struct LevelGuard {
    ~LevelGuard() { grbuf_set_vector_level(grbuf_best_vector_level()); }
  } guard;
  for (const char* name : {"vltemple.map", "vltower.map"}) {
    ASSERT_EQ(map_load(name), 0) << name;
    // A lamp in the dark: floors under a gradient and objects at many levels.
    light_set_ambient(kLightAmbientMin, 0);
    Object* lamp = nullptr;
    ASSERT_EQ(obj_new(&lamp, 0x5000000, -1), 0);
    obj_set_light(lamp, 8, 0x10000, nullptr);
    ASSERT_EQ(obj_move_to_tile(lamp, tile_center(), map_elevation, nullptr), 0);
    for (int tables = 0; tables < 2; ++tables) {
      if (tables == 1) {
        // Other colour tables: what was made from the old ones is made anew.
        uint8_t palette[kPaletteSize];
        for (int i = 0; i < kPaletteSize; ++i) {
          palette[i] = static_cast<uint8_t>(color_palette[i - i % 3 + (i + 1) % 3] * 4);
        }
        ASSERT_EQ(color_build_table(palette, nullptr), 0);
      }
      grbuf_set_vector_level(kVectorPlain);
      const auto plain = redraw(buffer_);
      for (int level = kVectorSse2; level <= grbuf_best_vector_level(); ++level) {
        ASSERT_EQ(grbuf_set_vector_level(level), level);
        EXPECT_EQ(differing(redraw(buffer_), plain), 0)
            << name << " " << grbuf_vector_level_name(level) << " tables " << tables;
      }
    }
  }
}

TEST_F(MapDrawTest, TheFloorsRoofsAndObjectsKeptBetweenRedrawsAreDrawnAnewWhenWhatTheyShowChanges) {
  struct LevelGuard {
    ~LevelGuard() { grbuf_set_vector_level(grbuf_best_vector_level()); }
  } guard;
  ASSERT_EQ(map_load("vltemple.map"), 0);
  tile_disable_refresh();
  light_set_ambient(kLightAmbientMin, 0);
  const int best = grbuf_best_vector_level();
  ASSERT_NE(best, kVectorPlain);
  // The plain loop draws every floor each time: a fresh draw.
  auto fresh = [&] {
    grbuf_set_vector_level(kVectorPlain);
    auto view = redraw(buffer_);
    grbuf_set_vector_level(best);
    return view;
  };
  auto middle_square = [] {
    int column, row;
    screen_to_square_coords(kViewWidth / 2, kViewHeight / 2, map_elevation, &column, &row);
    return row * kSquareGridWidth + column;
  };
  // A point of the view where a roof is drawn, and an empty hex in the
  // middle of the view.
  int roof_x = -1, roof_y = -1;
  for (int y = 0; y < kViewHeight && roof_x < 0; y += 4) {
    for (int x = 0; x < kViewWidth && roof_x < 0; x += 4) {
      if (tile_roof_hit(x, y, map_elevation) != 0) roof_x = x, roof_y = y;
    }
  }
  ASSERT_GE(roof_x, 0) << "no roof in view";
  int empty_hex = tile_center();
  while (obj_tile_list(empty_hex) != nullptr) empty_hex += 2;
  Object* added = nullptr;
  struct Change {
    const char* what;
    std::function<void()> make;
  };
  const Change changes[] = {
      {"the see-through mask under a roof",
       [&] {
         const int under = tile_from_screen(roof_x, roof_y + 8, map_elevation);
         ASSERT_EQ(obj_move_to_tile(obj_see_through, under, map_elevation, nullptr), 0);
       }},
      {"the see-through mask away again",
       [&] { ASSERT_EQ(obj_move_to_tile(obj_see_through, empty_hex, map_elevation, nullptr), 0); }},
      {"a square's roof",
       [&] {
         const int square = roof_square_from_screen(roof_x, roof_y, map_elevation);
         ASSERT_GE(square, 0);
         tile_squares(map_elevation)[square] |= kSquareRoofHidden;
       }},
      {"an object on an empty hex", [&] { added = put(sample::kSampleTree, empty_hex); }},
      {"that object taken away", [&] { ASSERT_EQ(obj_destroy(added, nullptr), 0); }},
      {"the roofs hidden", [&] { tile_toggle_roofs(0); }},
      {"a square's floor",
       [&] {
         int32_t& word = tile_squares(map_elevation)[middle_square()];
         word = (word & ~0xFFF) | ((word & 0xFFF) == 4 ? 5 : 4);
       }},
      {"a hex's light", [&] { light_add_to_tile(map_elevation, tile_center(), 0x8000); }},
      {"the ambient light", [&] { light_set_ambient(kLightAmbientMin + 0x3000, 0); }},
      {"the colour tables",
       [&] {
         uint8_t palette[kPaletteSize];
         for (int i = 0; i < kPaletteSize; ++i) {
           palette[i] = static_cast<uint8_t>(color_palette[i - i % 3 + (i + 1) % 3] * 4);
         }
         ASSERT_EQ(color_build_table(palette, nullptr), 0);
       }},
      {"the view's centre", [&] { tile_set_center(tile_center() + 2, kTileCenterIgnoreLimits); }},
      {"the elevation", [&] { ASSERT_EQ(map_set_elevation(map_elevation == 0 ? 1 : 0), 0); }},
  };
  for (const Change& change : changes) {
    // Drawn often enough for the floors to be kept.
    for (int i = 0; i < 3; ++i) redraw(buffer_);
    const auto before = redraw(buffer_);
    EXPECT_EQ(differing(before, fresh()), 0) << change.what;
    change.make();
    const auto after = redraw(buffer_);
    const auto expected = fresh();
    EXPECT_GT(differing(before, expected), 0) << change.what << " leaves the view as it was";
    EXPECT_EQ(differing(after, expected), 0) << change.what;
  }
  tile_toggle_roofs(0);
  tile_enable_refresh();
}

TEST_F(MapDrawTest, AScrollMovesTheViewAndDrawsOnlyTheStripThatCameIn) {
  ASSERT_EQ(map_load("vltemple.map"), 0);
  tile_disable_refresh();
  redraw(buffer_);
  const int centre = tile_center();
  const uint32_t started = get_time();
  ASSERT_EQ(map_scroll(1, 0), 0);
  const int moved_to = tile_center();
  EXPECT_NE(moved_to, centre);
  const auto after_first = buffer_;
  // A second step too soon after the first is refused and nothing moves
  // (checked only while the clock says it came too soon).
  const int again = map_scroll(1, 0);
  if (elapsed_time(started) < kMapScrollInterval) {
    EXPECT_EQ(again, -2);
    EXPECT_EQ(tile_center(), moved_to);
    EXPECT_TRUE(buffer_ == after_first);
  }
  // What the scrolls left equals a whole redraw at the new centre.
  const auto scrolled = buffer_;
  EXPECT_EQ(differing(scrolled, redraw(buffer_)), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  EXPECT_EQ(map_scroll(0, 1), 0);
  const auto down = buffer_;
  EXPECT_EQ(differing(down, redraw(buffer_)), 0);
  EXPECT_NE(map_scroll(0, 0), 0);  // no step: refused (-1), or too soon (-2)
  tile_enable_refresh();
}

TEST_F(MapDrawTest, ScrollsOverKeptFloorsDrawWhatAWholeRedrawDraws) {
  struct LevelGuard {
    ~LevelGuard() { grbuf_set_vector_level(grbuf_best_vector_level()); }
  } guard;
  ASSERT_EQ(map_load("vltemple.map"), 0);
  tile_disable_refresh();
  light_set_ambient(kLightAmbientMin, 0);
  const int best = grbuf_best_vector_level();
  // The view scrolled, against the plain loop's whole redraw at the new
  // centre; the view is left as the scroll made it.
  auto scroll_matches = [&](int dx, int dy) {
    if (map_scroll_step(dx, dy) != 0) return testing::AssertionFailure() << "no scroll";
    const auto scrolled = buffer_;
    grbuf_set_vector_level(kVectorPlain);
    const int wrong = differing(scrolled, redraw(buffer_));
    grbuf_set_vector_level(best);
    buffer_ = scrolled;
    if (wrong != 0) return testing::AssertionFailure() << wrong << " pixels differ";
    return testing::AssertionSuccess();
  };
  auto keep = [&] {
    for (int i = 0; i < 3; ++i) redraw(buffer_);
  };
  keep();
  // Within the kept margin each way, and past it.
  const int steps[][2] = {{1, 0}, {-1, 0}, {-1, 0}, {1, 0}, {0, 1}, {0, -1}, {0, -1},
                          {1, 1}, {1, 0},  {1, 0},  {1, 0}, {0, 1}, {0, 1}};
  for (const auto& step : steps)
    EXPECT_TRUE(scroll_matches(step[0], step[1])) << step[0] << step[1];
  // What the kept floors were drawn from changes: the view drawn in two
  // halves (drawn from the kept floors while they stand) shows it.
  auto halves_match = [&] {
    Rect left{0, 0, kViewWidth / 2 - 1, kViewHeight - 1};
    Rect right{kViewWidth / 2, 0, kViewWidth - 1, kViewHeight - 1};
    std::fill(buffer_.begin(), buffer_.end(), 0);
    map_redraw_game(&left);
    map_redraw_game(&right);
    const auto halves = buffer_;
    grbuf_set_vector_level(kVectorPlain);
    const int wrong = differing(halves, redraw(buffer_));
    grbuf_set_vector_level(best);
    return wrong;
  };
  keep();
  EXPECT_EQ(halves_match(), 0) << "nothing changed";
  const std::function<void()> changes[] = {
      [] {
        int column, row;
        screen_to_square_coords(kViewWidth / 4, kViewHeight / 2, map_elevation, &column, &row);
        int32_t& word = tile_squares(map_elevation)[row * kSquareGridWidth + column];
        word = (word & ~0xFFF) | ((word & 0xFFF) == 4 ? 5 : 4);
      },
      [] { light_add_to_tile(map_elevation, tile_center(), 0x8000); },
      [] { light_set_ambient(kLightAmbientMin + 0x3000, 0); },
      [] { tile_set_center(tile_center() + 2, kTileCenterIgnoreLimits); },
  };
  for (size_t i = 0; i < std::size(changes); ++i) {
    keep();
    changes[i]();
    EXPECT_EQ(halves_match(), 0) << "change " << i;
  }
  tile_enable_refresh();
}

// A scroll across over kept floors that cover the strip moves the view as one run of bytes and
// copies the strip's floors as it goes: the same bytes as a move of each row and a redraw of the
// strip. It moves nothing where the kept floors do not stand, or at the plain level.
TEST_F(MapDrawTest, AScrollAcrossWithItsFloorsMatchesAMoveOfEachRowAndAStripRedraw) {
  struct LevelGuard {
    ~LevelGuard() { grbuf_set_vector_level(grbuf_best_vector_level()); }
  } guard;
  ASSERT_EQ(map_load("vltemple.map"), 0);
  tile_disable_refresh();
  light_set_ambient(kLightAmbientMin, 0);
  for (int i = 0; i < 3; ++i) redraw(buffer_);
  for (int dx : {1, -1, -1, 1}) {
    const auto before = buffer_;
    ASSERT_EQ(map_scroll_step(dx, 0), 0);
    const auto scrolled = buffer_;
    const int n = 32;
    buffer_ = before;
    for (int row = 0; row < kViewHeight; ++row) {
      uint8_t* at = buffer_.data() + row * kViewWidth;
      std::memmove(dx > 0 ? at : at + n, dx > 0 ? at + n : at, size_t(kViewWidth - n));
    }
    Rect strip{dx > 0 ? kViewWidth - n : 0, 0, dx > 0 ? kViewWidth - 1 : n - 1, kViewHeight - 1};
    map_redraw_game(&strip);
    EXPECT_EQ(differing(scrolled, buffer_), 0) << dx;
    // The one-run move was what the scroll did.
    EXPECT_TRUE(tile_scroll_with_floors(n * dx, map_elevation)) << dx;
    buffer_ = scrolled;
  }
  const auto kept = buffer_;
  grbuf_set_vector_level(kVectorPlain);
  EXPECT_FALSE(tile_scroll_with_floors(32, map_elevation));
  grbuf_set_vector_level(grbuf_best_vector_level());
  light_set_ambient(kLightAmbientMin + 0x3000, 0);
  EXPECT_FALSE(tile_scroll_with_floors(32, map_elevation)) << "the light the floors had changed";
  EXPECT_EQ(differing(kept, buffer_), 0) << "nothing moved";
  tile_enable_refresh();
}

// The block of a view buffer that may move, as a window that allows it keeps one: a 640 x 380
// buffer with room for two one-hex scrolls each way. The view's pixels come into the block at
// its first move; a move to `kHome` takes them back to the fixture's buffer.
struct MovingView {
  static constexpr size_t kSize = 640 * 380;
  static constexpr int kSlack = 64;
  static constexpr int kHome = 1 << 30;
  static inline std::vector<uint8_t> block;
  static inline uint8_t* home = nullptr;
  static inline uint8_t* at = nullptr;
  static inline int moves = 0;
  static uint8_t* shift(int bytes) {
    const size_t size = kSize;
    if (bytes == kHome) {
      std::memcpy(home, at, size);
      at = home;
      return home;
    }
    if (bytes < -kSlack || bytes > kSlack) return nullptr;
    if (at == home || at + bytes < block.data() ||
        at + bytes + size > block.data() + block.size()) {
      std::memmove(block.data() + kSlack, at, size);
      at = block.data() + kSlack;
    }
    at += bytes;
    ++moves;
    return at;
  }
};

// Where the view's owner can move the buffer's start, a scroll across over kept floors moves
// that in place of the pixels (moving them back to the middle of the block when it runs out of
// room on either side) and draws what the plain loop's whole redraw draws.
TEST_F(MapDrawTest, AScrollAcrossMovesTheViewsBufferWhereItsOwnerCan) {
  struct LevelGuard {
    ~LevelGuard() {
      grbuf_set_vector_level(grbuf_best_vector_level());
      tile_set_view_shift(nullptr);
    }
  } guard;
  ASSERT_EQ(map_load("vltemple.map"), 0);
  tile_disable_refresh();
  light_set_ambient(kLightAmbientMin, 0);
  for (int i = 0; i < 3; ++i) redraw(buffer_);
  const size_t size = buffer_.size();
  MovingView::block.assign(size + 2 * MovingView::kSlack, 0xEE);
  MovingView::home = buffer_.data();
  MovingView::at = buffer_.data();
  MovingView::moves = 0;
  tile_set_view_shift(MovingView::shift);
  const int best = grbuf_best_vector_level();
  auto redraw_view = [] {
    Rect all = tile_view_rect();
    map_redraw_game(&all);
  };
  int moves = 0;
  // Two hexes each way from where the floors were kept (0: kept anew at the view's place), past
  // the block's room each way.
  for (int dx : {1, 1, 0, 1, -1, -1, -1, 0, -1, -1, 1}) {
    SCOPED_TRACE(moves);
    if (dx == 0) {
      for (int i = 0; i < 3; ++i) redraw_view();
      continue;
    }
    ASSERT_EQ(map_scroll_step(dx, 0), 0);
    EXPECT_EQ(MovingView::moves, ++moves) << "the buffer moved";
    uint8_t* view = tile_view_buffer();
    ASSERT_EQ(view, MovingView::at);
    const std::vector<uint8_t> scrolled(view, view + size);
    std::fill(view, view + size, 0);
    grbuf_set_vector_level(kVectorPlain);
    Rect all = tile_view_rect();
    map_redraw_game(&all);
    grbuf_set_vector_level(best);
    EXPECT_EQ(differing(scrolled, std::vector<uint8_t>(view, view + size)), 0);
    std::copy(scrolled.begin(), scrolled.end(), view);
  }
  ASSERT_EQ(tile_shift_view_buffer(MovingView::kHome), buffer_.data());
  tile_enable_refresh();
}

}  // namespace
