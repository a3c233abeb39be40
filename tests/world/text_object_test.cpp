// Floating texts on the test's clock: lifetimes by lines and delays, the
// limit of 19, replacement by the same speaker, pausing, placement inside
// the view, and drawing into the view buffer.
#include "world/text_object.h"

#include <algorithm>

#include "platform/host/host.h"
#include "platform/input.h"
#include "platform/text.h"
#include "tools/sample/sample.h"
#include "world_fixture.h"

namespace {

uint32_t now_ms = 0;
uint32_t test_clock() { return now_ms; }

constexpr int kFont = 0;
constexpr int kColour = 200;

class TextObjectTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    ASSERT_TRUE(sample::write_one(data_, "fonts"));
    ASSERT_EQ(text_init(), 0);
    host_set_tick_func(test_clock);
    at(1000);
  }
  void TearDown() override {
    host_set_tick_func(nullptr);
    text_exit();
    WorldTest::TearDown();
  }
  // One pass of the background processes at `ms`.
  static void at(uint32_t ms) {
    now_ms = ms;
    process_bk();
  }
  static int say(Object* owner, const char* text, Rect* rect = nullptr, int outline = -1) {
    return text_object_create(owner, text, kFont, kColour, outline, rect);
  }
};

const char* kThreeLines =
    "a text long enough to need three lines when it is wrapped to two hundred pixels";

TEST_F(TextObjectTest, LifetimeGrowsWithTheLines) {
  text_set_font(kFont);
  const int line_height = text_height() + 1;
  struct Case {
    const char* text;
    int lines;
  } cases[] = {{"hello", 1}, {kThreeLines, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    at(1000);
    Rect r;
    ASSERT_EQ(say(nullptr, c.text, &r), 0);
    ASSERT_EQ(r.lry - r.uly + 1, line_height * c.lines);
    EXPECT_LE(r.lrx - r.ulx + 1, kTextObjectWrapWidth);
    const uint32_t life = 3500 + 1399 * uint32_t(c.lines);
    at(1000 + life - 1);
    EXPECT_EQ(text_object_count(), 1);
    at(1000 + life);
    EXPECT_EQ(text_object_count(), 0);
  }
}

TEST_F(TextObjectTest, DelaysFromThePreferencesAndTheSetters) {
  text_object_exit();
  config_set_double(&game_config, "preferences", "text_base_delay", 2.0);
  config_set_double(&game_config, "preferences", "text_line_delay", 0.25);
  ASSERT_EQ(text_object_init(buffer_.data(), kViewWidth, kViewHeight), 0);
  EXPECT_EQ(text_object_init(buffer_.data(), kViewWidth, kViewHeight), -1);
  ASSERT_EQ(say(nullptr, "hello"), 0);
  at(1000 + 2249);
  EXPECT_EQ(text_object_count(), 1);
  at(1000 + 2250);
  EXPECT_EQ(text_object_count(), 0);

  // Below the least delays: 0.5 s stores 1000 ms, -2 s stores 0.
  text_object_set_base_delay(0.5);
  text_object_set_line_delay(-2);
  EXPECT_EQ(text_object_get_base_delay(), 1);
  EXPECT_EQ(text_object_get_line_delay(), 0);
  at(5000);
  ASSERT_EQ(say(nullptr, kThreeLines), 0);
  at(5999);
  EXPECT_EQ(text_object_count(), 1);
  at(6000);
  EXPECT_EQ(text_object_count(), 0);
}

TEST_F(TextObjectTest, NineteenAtMostAndOnePerSpeaker) {
  std::vector<Object*> speakers;
  for (int i = 0; i < kTextObjectMax; i++) {
    speakers.push_back(put(kScrollBlockerPid, 20000 + i * 2));
    ASSERT_EQ(say(speakers.back(), "hi"), 0) << i;
  }
  EXPECT_EQ(say(put(kScrollBlockerPid, 21000), "one too many"), -1);
  EXPECT_EQ(say(nullptr, ""), -1);
  EXPECT_EQ(say(nullptr, nullptr), -1);
  EXPECT_EQ(text_object_count(), kTextObjectMax);

  // The first speaker's text is replaced: both stand until the next pass.
  text_object_remove_for(speakers[0]);
  at(1001);
  ASSERT_EQ(text_object_count(), kTextObjectMax - 1);
  ASSERT_EQ(say(speakers[1], "again"), 0);
  EXPECT_EQ(text_object_count(), kTextObjectMax);
  at(1002);
  EXPECT_EQ(text_object_count(), kTextObjectMax - 1);

  // Texts over the view's centre replace each other too.
  text_object_reset();
  ASSERT_EQ(say(nullptr, "one"), 0);
  ASSERT_EQ(say(nullptr, "two"), 0);
  at(1003);
  EXPECT_EQ(text_object_count(), 1);
}

TEST_F(TextObjectTest, PausedTextsStayAndGoWhenResumed) {
  ASSERT_EQ(say(nullptr, "hello"), 0);
  text_object_disable();
  EXPECT_EQ(text_object_is_enabled(), 0);
  at(100000);
  EXPECT_EQ(text_object_count(), 1);
  text_object_enable();
  at(100001);
  EXPECT_EQ(text_object_count(), 0);
}

// The first hex, scanning the grid, whose cell lies at the given screen
// height band, near the middle of the view's width.
int hex_at(int y_min, int y_max) {
  for (int tile = 0; tile < kHexGridSize; tile++) {
    int x = 0, y = 0;
    if (tile_to_screen(tile, &x, &y, 0) != 0) continue;
    if (y >= y_min && y <= y_max && x >= 280 && x <= 360) return tile;
  }
  return -1;
}

TEST_F(TextObjectTest, PlacedAboveTheSpeakerOrBelowNearTheTopEdge) {
  text_set_font(kFont);
  const int h = text_height() + 1;
  struct Case {
    const char* name;
    int y_min, y_max;
    bool above;  // else below: at the hex's own row
  } cases[] = {{"middle", 180, 200, true}, {"top edge", 0, 20, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int tile = hex_at(c.y_min, c.y_max);
    ASSERT_GE(tile, 0);
    int x = 0, y = 0;
    tile_to_screen(tile, &x, &y, 0);
    Object* speaker = put(kScrollBlockerPid, tile);
    Rect r;
    ASSERT_EQ(say(speaker, "over here", &r), 0);
    const int w = r.lrx - r.ulx + 1;
    EXPECT_EQ(r.ulx, x - w / 2 + 16);
    EXPECT_EQ(r.uly, c.above ? y - h - 60 : y);
    EXPECT_GE(r.uly, 0);
  }
  // Without a speaker: over the view's centre hex, at its row.
  int x = 0, y = 0;
  tile_to_screen(tile_center(), &x, &y, 0);
  Rect r;
  ASSERT_EQ(say(nullptr, "centre", &r), 0);
  EXPECT_EQ(r.ulx, x - (r.lrx - r.ulx + 1) / 2 + 16);
  EXPECT_EQ(r.uly, y);
}

TEST_F(TextObjectTest, DrawnTransparentlyInsideTheRectOnly) {
  std::fill(buffer_.begin(), buffer_.end(), uint8_t(7));
  Rect r;
  ASSERT_EQ(say(nullptr, "drawn", &r), 0);
  auto count_in = [&](const Rect& area, int colour) {
    int n = 0;
    for (int y = area.uly; y <= area.lry; y++) {
      for (int x = area.ulx; x <= area.lrx; x++) n += buffer_[size_t(y * kViewWidth + x)] == colour;
    }
    return n;
  };
  // The left half only.
  Rect left = r;
  left.lrx = r.ulx + (r.lrx - r.ulx) / 2;
  text_object_draw(&left);
  const int inked = count_in(left, kColour);
  EXPECT_GT(inked, 0);
  EXPECT_GT(count_in(left, 7), 0);  // index 0 leaves the view alone
  const Rect all = {0, 0, kViewWidth - 1, kViewHeight - 1};
  EXPECT_EQ(count_in(all, kColour), inked);

  // Everything, with a rect reaching past the view.
  Rect huge = {-5000, -5000, 5000, 5000};
  text_object_draw(&huge);
  EXPECT_GT(count_in(r, kColour), inked);
  EXPECT_EQ(count_in(all, kColour), count_in(r, kColour));

  // An outline makes the text 2 wider and higher, drawn in its colour.
  Rect outlined;
  ASSERT_EQ(say(nullptr, "drawn", &outlined, 100), 0);
  EXPECT_EQ(outlined.lrx - outlined.ulx, r.lrx - r.ulx + 2);
  EXPECT_EQ(outlined.lry - outlined.uly, r.lry - r.uly + 2);
  text_object_draw(&huge);
  EXPECT_GT(count_in(outlined, 100), 0);
}

}  // namespace
