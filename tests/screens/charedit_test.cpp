// The character editor inside the test process, on a started game over a
// copy of the sample set: the hold-to-repeat schedule and a held plus
// button, the keyboard steps at the ends of their groups, the click areas,
// the Done checks, cancel giving back the character, the saved block and
// damaged ones, and the name and file-name helpers.
#include "screens/charedit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "files/db.h"
#include "game/game.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "rules/critter.h"
#include "rules/skill.h"
#include "rules/stat.h"
#include "rules/trait.h"
#include "screens/charedit_internal.h"
#include "support/started_game.h"
#include "support/support.h"
#include "world/object.h"
#include "world/proto.h"

namespace fs = std::filesystem;
using namespace charedit_detail;

namespace {

class CharEditGame : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { game_.start(); }
  static void TearDownTestSuite() { game_.stop(); }
  void SetUp() override {
    ASSERT_TRUE(game_.ok());
    flush_input_buffer();
    proto_dude_reset();
    const int no_tags[kTagSlots] = {-1, -1, -1, -1};
    skill_set_tags(no_tags, kTagSlots);
    trait_set(-1, -1);
    CharEditInit();
  }
  void TearDown() override {
    if (ce_state().open) CharEditShutdown();
    flush_input_buffer();
  }

  // Opens the editor's window in a mode (the player as it stands).
  static void open(int mode) {
    ce_state().mode = mode;
    CharEditSnapshot();
    ASSERT_EQ(CharEditSetup(), 0);
  }

  static testsupport::StartedGame game_;
};

testsupport::StartedGame CharEditGame::game_;

// Passes of a held button, each as (step taken, wait).
std::vector<std::pair<bool, int>> schedule(double threshold, int passes) {
  Repeat repeat;
  std::vector<std::pair<bool, int>> out;
  for (int i = 0; i < passes; ++i) {
    bool step = false;
    int wait = 0;
    ce_repeat_pass(repeat, threshold, &step, &wait);
    out.emplace_back(step, wait);
  }
  return out;
}

}  // namespace

// One step at once, a pause of 19 (stats) or 14 (age) passes of 41 ms, then
// a step on every pass at 5, 6, ... up to 24 a second.
TEST(CharEditRepeat, FirstStepPauseThenFaster) {
  struct Case {
    double threshold;
    int waiting_passes;
  };
  for (const Case c : {Case{19.2, 19}, Case{14.4, 14}}) {
    SCOPED_TRACE(c.threshold);
    const auto passes = schedule(c.threshold, 60);
    EXPECT_TRUE(passes[0].first);
    int pause = 0;
    for (int i = 0; i < c.waiting_passes; ++i) {
      EXPECT_EQ(passes[i].second, 41) << i;
      if (i > 0) {
        EXPECT_FALSE(passes[i].first) << i;
      }
      pause += passes[i].second;
    }
    EXPECT_EQ(pause, 41 * c.waiting_passes);
    // Then every pass steps, one rate higher each time, to 24 a second.
    for (int i = c.waiting_passes; i < 60; ++i) {
      EXPECT_TRUE(passes[i].first) << i;
      const int rate = std::min(24, 5 + (i - c.waiting_passes));
      EXPECT_EQ(passes[i].second, 1000 / rate) << i;
    }
  }
}

// A click (press and its release) raises a stat by one; a held plus button
// with 2 points left takes exactly 2 steps and stops at the refused third.
// A minus at the stat's minimum refunds nothing.
TEST_F(CharEditGame, PlusButtonClickedAndHeld) {
  open(kCharEditCreation);
  const int before = stat_get_base(obj_dude, kStatStrength);
  ce_state().character_points = 5;
  enqueue_input(kCodeStatRelease);
  CharEditAdjustStat(kCodeFirstStatPlus);
  EXPECT_EQ(stat_get_base(obj_dude, kStatStrength), before + 1);
  EXPECT_EQ(ce_state().character_points, 4);

  ce_state().character_points = 2;
  const int perception = stat_get_base(obj_dude, kStatPerception);
  CharEditAdjustStat(kCodeFirstStatPlus + kStatPerception);  // held: no release comes
  EXPECT_EQ(stat_get_base(obj_dude, kStatPerception), perception + 2);
  EXPECT_EQ(ce_state().character_points, 0);
  EXPECT_EQ(ce_state().line, kStatPerception);

  // A stat at 10 is not raised with points left; one at its minimum is not
  // lowered and gives no point back.
  ce_state().character_points = 3;
  ASSERT_EQ(stat_set_base(obj_dude, kStatLuck, 10), 0);
  enqueue_input(kCodeStatRelease);
  CharEditAdjustStat(kCodeFirstStatPlus + kStatLuck);
  EXPECT_EQ(stat_get_base(obj_dude, kStatLuck), 10);
  ASSERT_EQ(stat_set_base(obj_dude, kStatAgility, stat_minimum(kStatAgility)), 0);
  enqueue_input(kCodeStatRelease);
  CharEditAdjustStat(kCodeFirstStatMinus + kStatAgility);
  EXPECT_EQ(stat_get_base(obj_dude, kStatAgility), stat_minimum(kStatAgility));
  EXPECT_EQ(ce_state().character_points, 3);
}

// Tab from each group, Up and Down at the ends of theirs.
TEST_F(CharEditGame, KeyStepsAtTheEnds) {
  struct Tab {
    int mode;
    int line;
    int folder;
    int line_after;
    int folder_after;
  };
  const Tab tabs[] = {
      {kCharEditCreation, 3, 0, kLineFirstTrait, 0},
      {kCharEditInGame, 3, 0, kLinePoints, 0},
      {kCharEditCreation, 7, 0, kLineFirstTrait, 0},
      {kCharEditInGame, 8, 2, 10, kFolderPerks},
      {kCharEditInGame, 12, 0, 10, kFolderKarma},
      {kCharEditInGame, 10, 1, 10, kFolderKills},
      {kCharEditInGame, 14, 2, 43, kFolderKills},
      {kCharEditCreation, 90, 0, 43, 0},
      {kCharEditCreation, 50, 0, 51, 0},
      {kCharEditInGame, 60, 0, 61, 0},
      {kCharEditInGame, 70, 0, 0, 0},
      {kCharEditInGame, 9, 0, 0, 0},
  };
  for (const Tab& t : tabs) {
    int folder = t.folder;
    EXPECT_EQ(ce_tab_line(t.line, t.mode, &folder), t.line_after) << t.line;
    EXPECT_EQ(folder, t.folder_after) << t.line;
  }

  // Two traits: the perks folder holds its heading and two lines.
  trait_set(1, 2);
  open(kCharEditInGame);
  struct Step {
    int key;
    int line;
    int line_after;
  };
  const Step steps[] = {
      {kKeyUp, 0, 6},   {kKeyDown, 6, 0},   {kKeyUp, 7, 9},     {kKeyDown, 9, 7},
      {kKeyUp, 43, 50}, {kKeyDown, 50, 43}, {kKeyUp, 51, 60},   {kKeyDown, 60, 51},
      {kKeyUp, 61, 78}, {kKeyDown, 78, 61}, {kKeyDown, 65, 66}, {kKeyUp, 80, 80},
  };
  for (const Step& s : steps) {
    ce_state().line = s.line;
    ce_key_step(s.key);
    EXPECT_EQ(ce_state().line, s.line_after) << s.line << " key " << s.key;
  }
  ce_state().line = 78;
  ce_key_step(kKeyDown);
  EXPECT_EQ(ce_state().skill_cursor, 0);
  ce_state().line = 61;
  ce_key_step(kKeyUp);
  EXPECT_EQ(ce_state().skill_cursor, 17);

  // The folder rows: Down stops at the last line; Up on the first row does
  // nothing with the folder at its top.
  ce_state().folder = kFolderPerks;
  CharEditDrawFolder();
  ASSERT_EQ(CharEditFolderLineCount(), 3);
  ce_state().line = 11;
  ce_key_step(kKeyDown);
  EXPECT_EQ(ce_state().line, 12);
  ce_key_step(kKeyDown);
  EXPECT_EQ(ce_state().line, 12);
  ce_state().line = 10;
  ce_key_step(kKeyUp);
  EXPECT_EQ(ce_state().line, 10);

  ce_state().line = 40;
  ce_state().folder = kFolderKills;
  ce_key_step(kKeyTab);
  EXPECT_EQ(ce_state().line, kLineHitPoints);
}

// The click areas: the lines chosen at their edges, the level box's bottom
// rows reaching the folder's first line in game.
TEST(CharEditAreas, LineUnderTheMouse) {
  constexpr int kFont = 10;
  struct Case {
    int code;
    int mode;
    int x;
    int y;
    int line;
  };
  const Case cases[] = {
      {kCodeAreaStats, kCharEditCreation, 50, 32, 0},
      {kCodeAreaStats, kCharEditCreation, 50, 31, -1},
      {kCodeAreaStats, kCharEditCreation, 50, 64, 0},
      {kCodeAreaStats, kCharEditCreation, 50, 65, -1},
      {kCodeAreaStats, kCharEditCreation, 50, 66, 1},
      {kCodeAreaStats, kCharEditCreation, 50, 260, 6},
      {kCodeAreaStats, kCharEditCreation, 50, 261, -1},
      {kCodeAreaLevel, kCharEditCreation, 50, 311, kLinePoints},
      {kCodeAreaLevel, kCharEditInGame, 50, 280, kLinePoints},
      {kCodeAreaLevel, kCharEditInGame, 50, 300, kLineNextLevel},
      {kCodeAreaLevel, kCharEditInGame, 50, 310, kLineFirstFolderRow},
      {kCodeAreaLevel, kCharEditInGame, 50, 311, kLineFirstFolderRow},
      {kCodeAreaFolder, kCharEditInGame, 50, 363, 10},
      {kCodeAreaFolder, kCharEditInGame, 50, 386, 12},
      {kCodeAreaHealth, kCharEditInGame, 200, 41, 43},
      {kCodeAreaHealth, kCharEditInGame, 200, 132, 50},
      {kCodeAreaDerived, kCharEditInGame, 200, 175, 51},
      {kCodeAreaSkills, kCharEditInGame, 400, 27, 61},
      {kCodeAreaSkills, kCharEditInGame, 400, 221, 78},
      {kCodeAreaSkillCounter, kCharEditInGame, 400, 230, 79},
      {kCodeAreaSkillsHeading, kCharEditCreation, 400, 10, 80},
      {kCodeAreaTraitsHeading, kCharEditCreation, 60, 330, 81},
      {kCodeAreaTraits, kCharEditCreation, 60, 349, 82},
      {kCodeAreaTraits, kCharEditCreation, 200, 353, 90},
      {kCodeAreaTraits, kCharEditCreation, 60, 366, 83},
      {kCodeAreaTraits, kCharEditCreation, 60, 445, 89},
      {kCodeAreaTraits, kCharEditCreation, 60, 458, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ce_area_line(c.code, c.mode, c.x, c.y, kFont), c.line)
        << c.code << " at " << c.x << "," << c.y;
  }
}

// Each Done check refuses in turn with its box (closed by a key), and the
// name "none" in any case asks whether to go on.
TEST_F(CharEditGame, DoneChecksInOrder) {
  open(kCharEditCreation);
  ASSERT_EQ(critter_set_player_name("Ada"), 0);
  const int tags[kTagSlots] = {0, 1, 2, -1};
  std::memcpy(ce_state().tags, tags, sizeof(tags));
  CharEditCountTagsAndTraits();
  ce_state().character_points = 0;
  EXPECT_EQ(ce_done_checks(), 0);

  ce_state().character_points = 1;
  enqueue_input(kKeyEnter);
  EXPECT_EQ(ce_done_checks(), -1);
  ce_state().character_points = 0;

  ce_state().tags[2] = -1;
  CharEditCountTagsAndTraits();
  EXPECT_EQ(ce_state().tags_left, 1);
  enqueue_input(kKeyEnter);
  EXPECT_EQ(ce_done_checks(), -1);
  ce_state().tags[2] = 2;
  CharEditCountTagsAndTraits();

  ASSERT_EQ(stat_set_base(obj_dude, kStatStrength, 10), 0);
  ASSERT_EQ(stat_set_bonus(obj_dude, kStatStrength, 1), 0);
  enqueue_input(kKeyEnter);
  EXPECT_EQ(ce_done_checks(), -1);
  ASSERT_EQ(stat_set_bonus(obj_dude, kStatStrength, 0), 0);

  ASSERT_EQ(critter_set_player_name("nONe"), 0);
  enqueue_input('n');
  EXPECT_EQ(ce_done_checks(), -1);
  enqueue_input('y');
  EXPECT_EQ(ce_done_checks(), 0);
}

// Cancel gives back the stats, tags, traits, name and hit points the editor
// opened with.
TEST_F(CharEditGame, RestoreGivesBackTheCharacter) {
  ASSERT_EQ(critter_set_player_name("Bram"), 0);
  const int tags[kTagSlots] = {3, 4, 5, -1};
  skill_set_tags(tags, kTagSlots);
  trait_set(2, -1);
  stat_recalc_derived(obj_dude);
  // Hurt, so that the heal of the editor's closing shows.
  critter_adjust_hit_points(obj_dude, 1000);
  critter_adjust_hit_points(obj_dude, -2);
  const int hit_points = critter_get_hit_points(obj_dude);
  const int strength = stat_get_base(obj_dude, kStatStrength);
  const int level_skill = skill_level(obj_dude, 3);
  open(kCharEditCreation);

  ce_state().character_points = 1;
  enqueue_input(kCodeStatRelease);
  CharEditAdjustStat(kCodeFirstStatPlus);
  CharEditToggleTag(3);
  CharEditToggleTag(9);
  CharEditToggleTrait(7);
  ASSERT_EQ(critter_set_player_name("Other"), 0);
  critter_adjust_hit_points(obj_dude, -3);
  ASSERT_NE(stat_get_base(obj_dude, kStatStrength), strength);

  CharEditShutdown();
  CharEditRestore();
  EXPECT_EQ(stat_get_base(obj_dude, kStatStrength), strength);
  EXPECT_STREQ(critter_name(obj_dude), "Bram");
  int now[kTagSlots];
  skill_get_tags(now, kTagSlots);
  EXPECT_EQ(std::vector<int>(now, now + kTagSlots), std::vector<int>(tags, tags + kTagSlots));
  int first = 0;
  int second = 0;
  trait_get(&first, &second);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, -1);
  EXPECT_EQ(skill_level(obj_dude, 3), level_skill);
  EXPECT_EQ(critter_get_hit_points(obj_dude), hit_points);
}

// Tags and traits: a tag removed moves the later ones up; a fourth tag in
// creation and a third trait are refused (their boxes closed by a key).
TEST_F(CharEditGame, TagsAndTraitsInTheirSlots) {
  open(kCharEditCreation);
  for (int skill : {4, 7, 9}) CharEditToggleTag(skill);
  EXPECT_EQ(ce_state().tags_left, 0);
  enqueue_input(kKeyEnter);
  CharEditToggleTag(11);
  EXPECT_EQ(std::vector<int>(ce_state().tags, ce_state().tags + 4),
            (std::vector<int>{4, 7, 9, -1}));
  CharEditToggleTag(4);
  EXPECT_EQ(std::vector<int>(ce_state().tags, ce_state().tags + 4),
            (std::vector<int>{7, 9, -1, -1}));
  EXPECT_EQ(ce_state().tags_left, 1);
  EXPECT_EQ(ce_state().line, kLineFirstSkill + 4);

  CharEditToggleTrait(1);
  CharEditToggleTrait(5);
  enqueue_input(kKeyEnter);
  CharEditToggleTrait(6);
  EXPECT_EQ(ce_state().traits[0], 1);
  EXPECT_EQ(ce_state().traits[1], 5);
  CharEditToggleTrait(1);
  EXPECT_EQ(ce_state().traits[0], 5);
  EXPECT_EQ(ce_state().traits[1], -1);
  EXPECT_EQ(ce_state().traits_left, 1);
}

namespace {

std::string save_block(const fs::path& path) { return testsupport::save_row(path, CharEditSave); }

int load_block(const fs::path& path, const std::string& bytes) {
  return testsupport::load_row(path, bytes, CharEditLoad);
}

}  // namespace

// The saved block: 5 bytes, big-endian, the same after a load; a damaged
// block's level is brought within 1..99 and a free-perk byte other than 0
// or 1 counts as 1; a short block fails.
TEST_F(CharEditGame, SavedBlockRoundTripAndDamage) {
  const fs::path path = game_.dir() / "row18.bin";
  ce_state().last_level = 7;
  ce_state().free_perk = 1;
  const std::string first = save_block(path);
  ASSERT_EQ(first, std::string("\0\0\0\x07\x01", 5));
  ce_state().last_level = 1;
  ce_state().free_perk = 0;
  ASSERT_EQ(load_block(path, first), 0);
  EXPECT_EQ(save_block(path), first);

  struct Case {
    std::string bytes;
    int rc;
    int level;
    int free_perk;
  };
  const Case cases[] = {
      {std::string("\xff\xff\xff\xfb\x00", 5), 0, 1, 0},
      {std::string("\x7f\xff\xff\xff\x00", 5), 0, 99, 0},
      {std::string("\0\0\0\x63\x07", 5), 0, 99, 1},
      {std::string("\0\0\0\x00\x01", 5), 0, 1, 1},
      {std::string("\0\0\0\x05", 4), -1, 3, 0},
      {std::string(), -1, 3, 0},
  };
  for (const Case& c : cases) {
    ce_state().last_level = 3;
    ce_state().free_perk = 0;
    EXPECT_EQ(load_block(path, c.bytes), c.rc) << c.bytes.size();
    if (c.rc == 0) {
      EXPECT_EQ(ce_state().last_level, c.level);
      EXPECT_EQ(ce_state().free_perk, c.free_perk);
    }
  }
}

TEST(CharEditNames, NameCharactersAndExtensions) {
  const std::string allowed = "azAZ09#@!$`'~^&()-_=[]{}";
  for (char c : allowed) EXPECT_EQ(CharEditIsNameChar(c), 1) << c;
  for (int c : {int(' '), int('.'), int('/'), int('\\'), int(':'), int('*'), int('?'), int('"'),
                int('<'), int('>'), int('|'), int('%'), int(','), 0, 128, 200, -1})
    EXPECT_EQ(CharEditIsNameChar(c), 0) << c;
  struct Case {
    const char* source;
    const char* extension;
    const char* result;
  };
  for (const Case& c : {Case{"SLOT01", "SAV", "SLOT01.SAV"}, Case{"MAP.SAV", "BAK", "MAP.BAK"},
                        Case{"a.b.c", "TXT", "a.TXT"}, Case{"", "GCD", ".GCD"}}) {
    char buffer[32];
    EXPECT_STREQ(CharEditChangeExtension(buffer, c.source, c.extension), c.result);
  }
}
