// The character editor's panels inside the test process, on a started game
// over a copy of the sample set: the thousands formatter, the name cut of
// the name button, the kills folder's order and cards, the perks folder's
// rows, scrolling within the folder's lines, and when the card sound plays.
#include <gtest/gtest.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "game/game.h"
#include "platform/text.h"
#include "platform/win.h"
#include "rules/critter.h"
#include "rules/perk.h"
#include "rules/stat.h"
#include "rules/trait.h"
#include "screens/charedit_internal.h"
#include "support/started_game.h"
#include "world/art.h"
#include "world/object.h"

using namespace charedit_detail;

namespace {

class CharEditPanels : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { game_.start(); }
  static void TearDownTestSuite() { game_.stop(); }
  void SetUp() override {
    ASSERT_TRUE(game_.ok());
    EditorState& s = ce_state();
    s.mode = kCharEditInGame;
    s.folder = kFolderKills;
    s.line = 0;
    for (int& top : s.folder_top) top = 0;
    s.traits[0] = s.traits[1] = -1;
    s.card_shown = false;
    s.last_card_picture = -1;
    s.last_card_title[0] = '\0';
    critter_kill_counts_clear();
  }
  void TearDown() override {
    critter_kill_counts_clear();
    for (int perk = 0; perk < kPerkTotal; ++perk) {
      while (perk_level(obj_dude, perk) > 0) perk_sub(obj_dude, perk);
    }
    trait_set(-1, -1);
  }

  // The stored card's title after the current folder is filled with the
  // given line selected.
  static std::string card_title_at(int line) {
    ce_state().line = line;
    CharEditDrawFolder();
    const char* title = ce_state().stored_card.title;
    return title != nullptr ? title : "";
  }

  static testsupport::StartedGame game_;
};

testsupport::StartedGame CharEditPanels::game_;

}  // namespace

TEST(CharEditFormatThousands, GroupsOfThree) {
  struct Case {
    int number;
    const char* text;
  };
  const Case cases[] = {
      {0, "0"},
      {7, "7"},
      {999, "999"},
      {1000, "1,000"},
      {5000, "5,000"},
      {10001, "10,001"},
      {999999, "999,999"},
      {1000000, "1,000,000"},
      {1234567, "1,234,567"},
      {2147483647, "2147,483,647"},
      {-1, ""},
      {-5000, ""},
  };
  for (const Case& c : cases) {
    char buffer[16];
    std::memset(buffer, 'x', sizeof(buffer));
    EXPECT_STREQ(CharEditFormatThousands(c.number, buffer), c.text) << c.number;
  }
}

TEST(CharEditCompareKills, IgnoresCase) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  const Case cases[] = {
      {"apple", "Banana", -1}, {"Banana", "apple", 1}, {"Hounds", "hounds", 0},
      {"ab", "Abc", -1},       {"", "a", -1},          {"lizards", "Leaf hoppers", 1},
  };
  for (const Case& c : cases) {
    const int got = CharEditCompareKills({c.a, 0, 1}, {c.b, 1, 1});
    EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " / " << c.b;
  }
}

// Characters are taken while the text stays within 100 pixels; a partial
// last word goes when a space came before it, a name without one is cut.
TEST_F(CharEditPanels, NameCutTo100Pixels) {
  const int old = text_get_font();
  text_set_font(kFontHeading);
  char out[41];
  struct Case {
    const char* name;
    const char* expected;  // null: the longest prefix that fits
  };
  const Case cases[] = {
      {"Ash", "Ash"},
      {"Ash Mmmmmmmmmmmmmmmmmmmmmmmm", "Ash"},
      {"Ash Bo Mmmmmmmmmmmmmmmmmmmmmmmm", "Ash Bo"},
      {"Mmmmmmmmmmmmmmmmmmmmmmmmmmmmmm", nullptr},
  };
  for (const Case& c : cases) {
    CharEditCutName(c.name, out);
    if (c.expected != nullptr) {
      EXPECT_STREQ(out, c.expected) << c.name;
    } else {
      const size_t n = std::strlen(out);
      ASSERT_GT(n, 0u);
      ASSERT_LT(n, std::strlen(c.name));
      EXPECT_EQ(std::strncmp(out, c.name, n), 0);
      EXPECT_LE(text_width(out), 100);
      std::string longer(c.name, n + 1);
      EXPECT_GT(text_width(longer.c_str()), 100) << "the cut leaves room for another letter";
    }
  }
  // A cut at the start of a word keeps the words before it, not the space.
  std::string words = "Ab";
  while (true) {
    std::string next = words + " Ab";
    if (text_width(next.c_str()) > 100) break;
    words = next;
  }
  CharEditCutName((words + " Abababababab").c_str(), out);
  EXPECT_STREQ(out, words.c_str());
  text_set_font(old);
}

// Kill types with a count are listed by name without regard to case; the
// selected row's card names the kill type; no row, or no kills, the default.
TEST_F(CharEditPanels, KillsSortedWithoutCaseAndTheirCards) {
  EXPECT_EQ(card_title_at(kLineFirstFolderRow), ce_text(126)) << "empty: the default card";
  EXPECT_EQ(ce_state().stored_card.picture, 46);
  EXPECT_EQ(CharEditFolderLineCount(), 0);

  // Names of mixed case, counted in type order.
  const int types[] = {8, 2, 15, 11, 0};
  for (int type : types) {
    for (int i = 0; i <= type; ++i) critter_kill_count_add(type);
  }
  struct Kind {
    std::string name;
    int type;
  };
  std::vector<Kind> expected;
  for (int type : types) expected.push_back({critter_kill_type_name(type), type});
  std::stable_sort(expected.begin(), expected.end(), [](const Kind& a, const Kind& b) {
    return strcasecmp(a.name.c_str(), b.name.c_str()) < 0;
  });
  bool lower_case_seen = false;
  for (size_t row = 0; row < expected.size(); ++row) {
    const Kind& kind = expected[row];
    EXPECT_EQ(card_title_at(kLineFirstFolderRow + int(row)), kind.name + " " + ce_text(126));
    EXPECT_STREQ(ce_state().stored_card.description, critter_kill_type_description(kind.type));
    EXPECT_EQ(ce_state().stored_card.picture, 46);
    lower_case_seen = lower_case_seen || std::islower(static_cast<unsigned char>(kind.name[0]));
  }
  EXPECT_TRUE(lower_case_seen) << "the sample names mix cases";
  EXPECT_EQ(CharEditFolderLineCount(), 5);
  // Past the last row: the default card.
  EXPECT_EQ(card_title_at(kLineFirstFolderRow + 5), ce_text(126));
}

// One trait and one perk of rank 3: the traits heading, the trait, the perks
// heading and the perk; each row's card.
TEST_F(CharEditPanels, PerksFolderRows) {
  ce_state().folder = kFolderPerks;
  EXPECT_EQ(card_title_at(kLineFirstFolderRow), ce_text(124));
  EXPECT_EQ(ce_state().stored_card.picture, 71);

  trait_set(3, -1);
  ce_state().traits[0] = 3;
  int perk = -1;
  for (int p = 0; p < kPerkTotal && perk == -1; ++p) {
    if (perk_max_ranks(p) >= 3) perk = p;
  }
  ASSERT_NE(perk, -1);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(perk_add_force(obj_dude, perk), 0);

  EXPECT_EQ(card_title_at(kLineFirstFolderRow), ce_text(146)) << "the traits heading";
  EXPECT_EQ(ce_state().stored_card.picture, 54);
  EXPECT_EQ(card_title_at(kLineFirstFolderRow + 1), trait_name(3));
  EXPECT_EQ(ce_state().stored_card.picture, trait_image(3));
  EXPECT_EQ(card_title_at(kLineFirstFolderRow + 2), ce_text(124)) << "the perks heading";
  EXPECT_EQ(card_title_at(kLineFirstFolderRow + 3), perk_name(perk));
  EXPECT_EQ(ce_state().stored_card.picture, perk_image(perk));
  EXPECT_EQ(CharEditFolderLineCount(), 4);
}

// The top goes down while the line count is at least top + 9, so the last
// step can leave the bottom row empty; up stops at 0. A selected row stays
// on its entry.
TEST_F(CharEditPanels, ScrollingWithinTheLines) {
  for (int type = 0; type < 19; ++type) critter_kill_count_add(type);
  ce_state().line = kLineFirstFolderRow + 3;
  CharEditDrawFolder();
  for (int step = 0; step < 15; ++step) CharEditScrollFolder(1);
  EXPECT_EQ(ce_state().folder_top[kFolderKills], 11) << "19 lines: the last top shows 8";
  EXPECT_EQ(ce_state().line, kLineFirstFolderRow) << "the row moved up with its entry, then stayed";
  CharEditScrollFolder(-1);
  EXPECT_EQ(ce_state().folder_top[kFolderKills], 10);
  EXPECT_EQ(ce_state().line, kLineFirstFolderRow + 1);
  for (int step = 0; step < 15; ++step) CharEditScrollFolder(-1);
  EXPECT_EQ(ce_state().folder_top[kFolderKills], 0);
  EXPECT_EQ(ce_state().folder_top[kFolderPerks], 0) << "each folder keeps its own top";

  // Exactly 9 lines: one step down, and the ninth row is then empty.
  critter_kill_counts_clear();
  for (int type = 0; type < 9; ++type) critter_kill_count_add(type);
  ce_state().line = 0;
  CharEditDrawFolder();
  CharEditScrollFolder(1);
  CharEditScrollFolder(1);
  EXPECT_EQ(ce_state().folder_top[kFolderKills], 1);
  EXPECT_EQ(ce_state().line, 0) << "a line outside the folder does not move";
  ce_state().folder_top[kFolderKills] = 0;
}

// The first card after the editor opens is silent; a card that differs in
// its picture or only in its title plays the sound.
TEST_F(CharEditPanels, CardSoundRule) {
  EditorState& s = ce_state();
  EXPECT_FALSE(CharEditCardSounds(3, "Alpha")) << "the first card";
  s.card_shown = true;
  s.last_card_picture = 3;
  std::strcpy(s.last_card_title, "Alpha");
  EXPECT_FALSE(CharEditCardSounds(3, "Alpha"));
  EXPECT_TRUE(CharEditCardSounds(3, "Beta")) << "only the title changed";
  EXPECT_TRUE(CharEditCardSounds(4, "Alpha")) << "only the picture changed";
}

namespace {

// The panels drawn into a window of the editor's size over a plain
// background, with the big digit strip of the editor's art.
class CharEditDrawing : public CharEditPanels {
 protected:
  void SetUp() override {
    CharEditPanels::SetUp();
    EditorState& s = ce_state();
    background_.assign(size_t(kEditorWidth) * kEditorHeight, kBackground);
    s.background = background_.data();
    s.window = win_add(0, 0, kEditorWidth, kEditorHeight, 0, 0);
    ASSERT_NE(s.window, -1);
    s.open = true;
    for (const auto& [index, number] : kArts) {
      EditorArt& a = s.art[index];
      a.pixels = art_lock_frame_data_size(art_id(kArtInterface, number, 0, 0, 0), &a.handle,
                                          &a.width, &a.height);
      ASSERT_NE(a.pixels, nullptr) << number;
    }
    ASSERT_NE(ce_window_buf(), nullptr);
    std::memcpy(ce_window_buf(), background_.data(), background_.size());
  }
  void TearDown() override {
    EditorState& s = ce_state();
    CharEditDeletePanelButtons();
    for (const auto& [index, number] : kArts) {
      art_unlock(s.art[index].handle);
      s.art[index] = {};
    }
    win_delete(s.window);
    s.window = -1;
    s.open = false;
    s.background = nullptr;
    s.mode = kCharEditInGame;
    CharEditPanels::TearDown();
  }

  // Whether the window at (x, y) shows the glyph of the strip (the red half
  // when asked).
  static bool shows_glyph(int x, int y, int glyph, bool red) {
    const EditorArt& strip = ce_state().art[kArtBigDigits];
    const uint8_t* window = ce_window_buf();
    const int offset = (red ? strip.width / 2 : 0) + glyph * 14;
    for (int row = 0; row < 24; ++row) {
      if (std::memcmp(window + size_t(y + row) * kEditorWidth + size_t(x),
                      strip.pixels + size_t(row) * size_t(strip.width) + size_t(offset), 14) != 0) {
        return false;
      }
    }
    return true;
  }

  // Pixels of the window inside [x0, x1) x [y0, y1) that are not `except`.
  static int pixels_other_than(int x0, int y0, int x1, int y1, const std::vector<uint8_t>& except) {
    const uint8_t* window = ce_window_buf();
    int n = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const size_t at = size_t(y) * kEditorWidth + size_t(x);
        n += window[at] != except[at] ? 1 : 0;
      }
    }
    return n;
  }

  // The table's entries the tests draw: the big digits, the skill slider
  // and the skill minus and plus buttons.
  static constexpr std::pair<int, int> kArts[] = {
      {kArtBigDigits, 170}, {12, 190}, {13, 191}, {14, 192}, {15, 193}, {16, 194}};
  static constexpr uint8_t kBackground = 40;
  std::vector<uint8_t> background_;
};

}  // namespace

// Two glyphs, tens then units 14 pixels on; values outside 0..99 show 99;
// flag 2 takes the red half.
TEST_F(CharEditDrawing, BigNumbers) {
  struct Case {
    int value;
    int flags;
    int tens;
    int units;
  };
  const Case cases[] = {{100, 0, 9, 9}, {-1, 0, 9, 9}, {7, 0, 0, 7}, {42, 2, 4, 2}, {99, 2, 9, 9}};
  for (const Case& c : cases) {
    CharEditDrawBigNum(100, 50, c.flags, c.value, 0, ce_state().window);
    const bool red = (c.flags & 2) != 0;
    EXPECT_TRUE(shows_glyph(100, 50, c.tens, red)) << c.value;
    EXPECT_TRUE(shows_glyph(114, 50, c.units, red)) << c.value;
  }
}

// In creation a stat's value is base plus bonus, in the red set from 11.
TEST_F(CharEditDrawing, CreationStatRedFromEleven) {
  ce_state().mode = kCharEditCreation;
  const int base = stat_get_base(obj_dude, kStatStrength);
  const int bonus = stat_get_bonus(obj_dude, kStatStrength);
  struct Case {
    int base;
    int bonus;
    int tens;
    int units;
    bool red;
  };
  const Case cases[] = {{10, 0, 1, 0, false}, {10, 1, 1, 1, true}, {9, 3, 1, 2, true}};
  for (const Case& c : cases) {
    stat_set_base(obj_dude, kStatStrength, c.base);
    stat_set_bonus(obj_dude, kStatStrength, c.bonus);
    CharEditDrawStat(kStatStrength, 0, 0);
    EXPECT_TRUE(shows_glyph(58, 37, c.tens, c.red)) << c.base << "+" << c.bonus;
    EXPECT_TRUE(shows_glyph(72, 37, c.units, c.red)) << c.base << "+" << c.bonus;
  }
  stat_set_base(obj_dude, kStatStrength, base);
  stat_set_bonus(obj_dude, kStatStrength, bonus);
}

// The description wraps at 136 pixels when the picture's ink starts at its
// left edge, and runs on into the picture's blank strip (column + 128) when
// its ink starts further in. A picture that cannot be loaded draws nothing
// and leaves the card memory alone.
TEST_F(CharEditDrawing, CardWrapWidthFollowsTheInk) {
  const char* text =
      "A long description of the card that runs over several lines so that every line is "
      "filled up to the width it may take before the next one begins again and again";
  struct Case {
    int picture;
    bool into_picture;
  };
  const Case cases[] = {{2, false}, {46, true}};
  for (const Case& c : cases) {
    ASSERT_EQ(CharEditShowCard(c.picture, "Title", nullptr, ""), 0);
    const std::vector<uint8_t> bare(ce_window_buf(), ce_window_buf() + background_.size());
    ASSERT_EQ(CharEditShowCard(c.picture, "Title", nullptr, text), 0);
    EXPECT_GT(pixels_other_than(348, 315, 484, 437, bare), 0) << c.picture;
    EXPECT_EQ(pixels_other_than(484, 315, 520, 437, bare) > 0, c.into_picture) << c.picture;
  }
  const EditorState memory = ce_state();
  const std::vector<uint8_t> shown(ce_window_buf(), ce_window_buf() + background_.size());
  EXPECT_EQ(CharEditShowCard(9999, "Other", nullptr, text), -1);
  EXPECT_EQ(pixels_other_than(0, 0, kEditorWidth, kEditorHeight, shown), 0);
  EXPECT_EQ(ce_state().last_card_picture, memory.last_card_picture);
  EXPECT_STREQ(ce_state().last_card_title, memory.last_card_title);
}

// A redraw after a skill point (how 1) puts the list's rectangle back over
// the skill buttons beside the slider; they show again as they were.
TEST_F(CharEditDrawing, SkillButtonsShowAfterAPointRedraw) {
  ce_state().slider_y = 27 + 11 * 4;
  CharEditDrawSkills(0);
  const std::vector<uint8_t> drawn(ce_window_buf(), ce_window_buf() + background_.size());
  ASSERT_GT(pixels_other_than(614, 60, 640, 100, background_), 0) << "the buttons stand there";
  CharEditDrawSkills(1);
  EXPECT_EQ(pixels_other_than(370, 0, 640, 252, drawn), 0);
}
