// The end game inside the test process, on a started game over a copy of the
// sample set: the slide and death-ending tables with their bad lines, the
// subtitles' timing, the death endings' candidates and weighted pick, the
// pan's pace and palette, and the credits' line styles.
#include "screens/endgame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game.h"
#include "game/game_input.h"
#include "platform/color.h"
#include "rules/stat.h"
#include "screens/credits.h"
#include "screens/worldmap/worldmap.h"
#include "support/started_game.h"
#include "support/support.h"
#include "tools/sample/sample.h"

namespace {

class EndgameGame : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { game_.start(); }
  static void TearDownTestSuite() { game_.stop(); }
  void SetUp() override { ASSERT_TRUE(game_.ok()); }
  void TearDown() override {
    // Back to the table the game read.
    endgameDeathEndingExit();
    endgameDeathEndingInit();
  }

  // A file in the game folder, named as the game names it.
  static std::string put(const std::string& name, const std::string& text) {
    EXPECT_TRUE(sample::write_file(game_.dir() / "data" / name, text));
    return "data\\" + name;
  }

  static testsupport::StartedGame game_;
};

testsupport::StartedGame EndgameGame::game_;

}  // namespace

// Good lines are kept in file order; a line with too few tokens, a
// non-number, a global the game does not have, or a narrator that is no
// plain name is skipped with a debug line.
TEST_F(EndgameGame, SlideTableKeepsGoodLinesAndSkipsBadOnes) {
  testsupport::DebugCapture debug;
  const std::string path = put("slides.txt",
                               "# comment\n"
                               "   # indented comment\n"
                               "0, 0, 328, first\n"
                               "1\t3\t327\tpanned\t-1\n"
                               "2 5 329\n"
                               "2 x 329 nonumber\n"
                               "9999 0 329 farvar\n"
                               "-1 0 329 novar\n"
                               "0 0 329 ..\\up\n"
                               "0 0 329 a/b\n"
                               "0 0 329 twelvecharsXYZ\n"
                               "0,0,329,dir,x\n");
  std::vector<EndgameSlide> slides;
  ASSERT_EQ(endgame_read_slides(path.c_str(), game_global_vars_count(), &slides), 0);
  ASSERT_EQ(slides.size(), 3u);
  EXPECT_EQ(slides[0].art, 328);
  EXPECT_EQ(slides[0].narrator, "first");
  EXPECT_EQ(slides[0].direction, 1);
  EXPECT_EQ(slides[1].var, 1);
  EXPECT_EQ(slides[1].value, 3);
  EXPECT_EQ(slides[1].direction, -1);
  EXPECT_EQ(slides[2].narrator, "twelvecharsX") << "cut at 12 characters";
  EXPECT_NE(debug.text().find("no global variable 9999"), std::string::npos) << debug.text();
  EXPECT_NE(debug.text().find("no global variable -1"), std::string::npos);
  EXPECT_NE(debug.text().find("bad narrator name"), std::string::npos);
  EXPECT_EQ(endgame_read_slides("data\\missing.txt", 500, &slides), -1);
}

TEST_F(EndgameGame, DeathTableNeedsSevenTokensAndAKnownGlobal) {
  const std::string path = put("deaths.txt",
                               "-1, 0, -1, -1, 1, 10, none_var\n"
                               "3, 0, 2, 5, 1, 20, some_var\n"
                               "3, 0, 2, 5, 1, 20\n"
                               "-2, 0, -1, -1, 1, 10, minus_two\n"
                               "600, 0, -1, -1, 1, 10, too_far\n"
                               "1 0 -1 -1 1 10 sixteencharsXYZ_cut\n"
                               "1 0 -1 -1 1 10 sl\\ash\n");
  std::vector<DeathEnding> table;
  ASSERT_EQ(endgame_read_death_endings(path.c_str(), game_global_vars_count(), &table), 0);
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table[0].var, -1);
  EXPECT_EQ(table[1].known_area, 2);
  EXPECT_EQ(table[1].excluded_area, 5);
  EXPECT_EQ(table[1].weight, 20);
  EXPECT_EQ(table[2].narrator, "sixteencharsXYZ_");
}

// Two lines of five characters after their colons under a narration of
// one second end at 500 and 1000 ms; lines without a colon are not
// subtitles; at most 50 are kept; a file of empty lines keeps none (there
// is nothing to time them by).
TEST_F(EndgameGame, SubtitlesAreTimedByTheirCharacters) {
  EndgameSubtitles subtitles;
  ASSERT_EQ(endgame_read_subtitles(put("two.txt", "1:abcde\nno colon here\n2:fghij\r\n").c_str(),
                                   &subtitles),
            0);
  ASSERT_EQ(subtitles.lines.size(), 2u);
  EXPECT_EQ(subtitles.lines[1], "fghij");
  EXPECT_EQ(subtitles.characters, 10);
  endgame_time_subtitles(&subtitles, 1.0 / subtitles.characters);
  EXPECT_EQ(subtitles.end_ms, (std::vector<uint32_t>{500, 1000}));
  endgame_time_subtitles(&subtitles, 0.08);
  EXPECT_EQ(subtitles.end_ms, (std::vector<uint32_t>{400, 800}));

  std::string many;
  for (int i = 0; i < 60; i++) many += std::to_string(i) + ":x\n";
  ASSERT_EQ(endgame_read_subtitles(put("many.txt", many).c_str(), &subtitles), 0);
  EXPECT_EQ(subtitles.lines.size(), size_t(kEndgameMaxSubtitles));

  ASSERT_EQ(endgame_read_subtitles(put("blank.txt", "1:\n2:\n").c_str(), &subtitles), 0);
  EXPECT_TRUE(subtitles.lines.empty());
  endgame_time_subtitles(&subtitles, 1.0 / (subtitles.characters > 0 ? subtitles.characters : 1));
  EXPECT_TRUE(subtitles.end_ms.empty());
  EXPECT_EQ(endgame_read_subtitles("data\\none.txt", &subtitles), -1);
}

// The running sum of the enabled entries' weights first reaching r picks;
// no enabled entry picks the first.
TEST(EndgamePick, WeightedPick) {
  auto table = [](std::vector<std::pair<int, bool>> entries) {
    std::vector<DeathEnding> out;
    for (auto [weight, enabled] : entries) {
      DeathEnding e;
      e.weight = weight;
      e.enabled = enabled;
      out.push_back(e);
    }
    return out;
  };
  struct Case {
    std::vector<std::pair<int, bool>> entries;
    int r;
    int chosen;
  };
  const Case cases[] = {
      {{{10, false}, {20, true}, {30, true}}, 25, 2},
      {{{10, false}, {20, true}, {30, true}}, 20, 1},
      {{{10, false}, {20, true}, {30, true}}, 0, 1},
      {{{10, false}, {20, true}, {30, true}}, 50, 2},
      {{{10, false}, {20, false}}, 0, 0},
      {{{0, true}, {5, true}}, 0, 0},
      {{}, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(endgame_death_pick(table(c.entries), c.r), c.chosen) << "r = " << c.r;
  }
}

// An entry is a candidate while its global is below its limit, its known
// area is known, its excluded area is not, and the player's level reaches
// its minimum.
TEST_F(EndgameGame, CandidatesFollowGlobalsAreasAndLevel) {
  const int level = stat_pc_get(kPcStatLevel);
  int known = -1, unknown = -1;
  for (int area = 0; area < 60 && (known == -1 || unknown == -1); area++) {
    if (wmAreaIsKnown(area) != 0 && known == -1) known = area;
    if (wmAreaIsKnown(area) == 0 && unknown == -1) unknown = area;
  }
  ASSERT_NE(unknown, -1);
  const int global = game_get_global_var(3);
  std::string text = "3, " + std::to_string(global + 1) + ", -1, -1, 0, 1, below\n" + "3, " +
                     std::to_string(global) + ", -1, -1, 0, 2, at_limit\n" + "-1, 0, " +
                     std::to_string(unknown) + ", -1, 0, 4, unknown_area\n" + "-1, 0, -1, " +
                     std::to_string(unknown) + ", 0, 8, not_excluded\n" + "-1, 0, -1, -1, " +
                     std::to_string(level + 1) + ", 16, too_low\n" + "-1, 0, -1, -1, " +
                     std::to_string(level) + ", 32, level_met\n";
  if (known != -1) text += "-1, 0, -1, " + std::to_string(known) + ", 0, 64, excluded\n";
  ASSERT_EQ(endgame_read_death_endings(put("cands.txt", text).c_str(), game_global_vars_count(),
                                       &endgame_death_table()),
            0);
  int total = 0;
  endgameDeathEndingCandidates(&total);
  EXPECT_EQ(total, 1 + 8 + 32);
  std::vector<bool> enabled;
  for (const DeathEnding& e : endgame_death_table()) enabled.push_back(e.enabled);
  std::vector<bool> want = {true, false, false, true, false, true};
  if (known != -1) want.push_back(false);
  EXPECT_EQ(enabled, want);
}

// Global 491 forces the thirteenth entry at a normal death, however it is
// weighted; with fewer entries the weighted pick stands. No table keeps the
// name and logs the error; asked for then, the name is the fallback one.
TEST_F(EndgameGame, Global491ForcesEntryTwelveOnlyWhenThereIsOne) {
  std::string text;
  for (int i = 0; i < 13; i++) {
    text += std::string("-1, 0, -1, -1, ") + (i == 0 ? "0" : "99") + ", 10, entry" +
            std::to_string(i) + "\n";
  }
  auto& table = endgame_death_table();
  ASSERT_EQ(endgame_read_death_endings(put("thirteen.txt", text).c_str(), game_global_vars_count(),
                                       &table),
            0);
  ASSERT_EQ(table.size(), 13u);
  const int old = game_get_global_var(491);
  game_set_global_var(491, 1);
  endgameSetupDeathEnding(kDeathEndingNormal);
  EXPECT_STREQ(endgameGetDeathEndingFileName(), "narrator\\entry12");
  table.resize(12);
  endgameSetupDeathEnding(kDeathEndingNormal);
  EXPECT_STREQ(endgameGetDeathEndingFileName(), "narrator\\entry0") << "the weighted pick";
  game_set_global_var(491, old);

  table.clear();
  testsupport::DebugCapture debug;
  endgameSetupDeathEnding(kDeathEndingNormal);
  EXPECT_NE(debug.text().find("No endgame death info!"), std::string::npos);
  EXPECT_STREQ(endgameGetDeathEndingFileName(), "narrator\\nar_4");
}

// A table of comments only counts as none.
TEST_F(EndgameGame, AnEmptyDeathTableCountsAsNone) {
  ASSERT_EQ(endgame_read_death_endings(put("empty.txt", "# nothing\n\n").c_str(),
                                       game_global_vars_count(), &endgame_death_table()),
            0);
  EXPECT_TRUE(endgame_death_table().empty());
  endgameSetupDeathEnding(kDeathEndingTimeOut);
  EXPECT_STREQ(endgameGetDeathEndingFileName(), "narrator\\nar_4");
}

// 16 ms a pixel unless the narration is longer than 8 ms a pixel of the
// pan; the palette scaled within F of either end, whole otherwise.
TEST(EndgamePan, PaceAndPalette) {
  EXPECT_EQ(endgame_pan_step_ms(640, 0), 16u);
  EXPECT_EQ(endgame_pan_step_ms(640, 5120), 16u);
  EXPECT_EQ(endgame_pan_step_ms(640, 6400), 18u);
  EXPECT_EQ(endgame_pan_step_ms(640, 64000), 108u);
  EXPECT_EQ(endgame_pan_step_ms(0, 64000), 16u);
  uint8_t kept[768], out[768];
  for (int i = 0; i < 768; i++) kept[i] = uint8_t(i % 64);
  struct Case {
    int position;
    int numerator;  // of 160
  };
  for (Case c : {Case{0, 0}, Case{80, 80}, Case{159, 159}, Case{160, 160}, Case{320, 160},
                 Case{480, 160}, Case{600, 40}, Case{640, 0}}) {
    endgame_pan_palette(kept, c.position, 160, out);
    for (int i : {0, 63, 700}) {
      EXPECT_EQ(out[i], kept[i] * c.numerator / 160) << "position " << c.position;
    }
  }
}

// '@' lines are titles, '#' lines the second style, ';' lines never come
// out; the quotes' flag swaps the fonts and the title and normal colours.
TEST_F(EndgameGame, CreditsLinesAndTheirStyles) {
  ASSERT_TRUE(sample::write_file(game_.dir() / "text" / "english" / "styles.txt",
                                 "@Title\n#Second\n;hidden\nNormal\n\n"));
  struct Want {
    std::string text;
    int font;
    int color;
  };
  const std::vector<Want> plain = {{"Title", 104, color_rgb555(13, 11, 9)},
                                   {"Second", 103, color_rgb555(17, 17, 17)},
                                   {"Normal", 103, color_rgb555(18, 15, 5)},
                                   {"", 103, color_rgb555(18, 15, 5)}};
  const std::vector<Want> swapped = {{"Title", 103, color_rgb555(18, 15, 5)},
                                     {"Second", 104, color_rgb555(17, 17, 17)},
                                     {"Normal", 104, color_rgb555(13, 11, 9)},
                                     {"", 104, color_rgb555(13, 11, 9)}};
  for (int flags : {0, kCreditsSwapFonts}) {
    ASSERT_EQ(credits_open("styles.txt", flags), 0);
    std::vector<Want> got;
    char text[kCreditsLineMax + 1];
    int font = 0, color = 0;
    while (credits_next_line(text, &font, &color) == 1) got.push_back({text, font, color});
    credits_close();
    const std::vector<Want>& want = flags == 0 ? plain : swapped;
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); i++) {
      EXPECT_EQ(got[i].text, want[i].text);
      EXPECT_EQ(got[i].font, want[i].font) << got[i].text;
      EXPECT_EQ(got[i].color, want[i].color) << got[i].text;
    }
  }
  EXPECT_EQ(credits_open("nothing.txt", 0), -1);
}
