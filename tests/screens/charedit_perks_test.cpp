// The character editor's level-up, its list dialogs and the karma tables,
// on a started game over a copy of the sample set: the grants of levels,
// the list keys, the perk dialog taken and cancelled (also empty), the
// fourth tag and the trait swap, the bonuses of taking a perk, the perk
// restore, and the readers of the two karma tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "files/xfile.h"
#include "game/game.h"
#include "game/game_input.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "rules/critter.h"
#include "rules/perk.h"
#include "rules/skill.h"
#include "rules/stat.h"
#include "rules/trait.h"
#include "screens/charedit_internal.h"
#include "support/started_game.h"
#include "support/support.h"
#include "world/object.h"

namespace fs = std::filesystem;
using namespace charedit_detail;

namespace {

constexpr int kTraitStudious = 14;
constexpr int kTraitTalented = 15;

class CharEditPerks : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { game_.start(); }
  static void TearDownTestSuite() { game_.stop(); }
  void SetUp() override {
    ASSERT_TRUE(game_.ok());
    flush_input_buffer();
    perk_reset();
    trait_set(-1, -1);
    for (int stat = 0; stat < kStatPrimaryCount; ++stat) stat_set_base(obj_dude, stat, 5);
    stat_pc_set(kPcStatUnspentSkillPoints, 0);
    const int tags[4] = {0, 1, 2, -1};
    skill_set_tags(tags, 4);
    EditorState& st = ce_state();
    st.last_level = 1;
    st.free_perk = 0;
    std::copy(tags, tags + 4, st.tags);
    st.traits[0] = st.traits[1] = -1;
    snapshot();
  }
  // What the editor takes when it opens.
  void snapshot() {
    EditorState& st = ce_state();
    CharEditSnapshotPerks();
    std::copy(st.tags, st.tags + 4, st.snapshot.tags);
    std::copy(st.traits, st.traits + 2, st.snapshot.traits);
  }
  static int unspent() { return stat_pc_get(kPcStatUnspentSkillPoints); }
  // The list position of an id among names sorted as the dialogs sort them.
  static int position(const std::vector<int>& ids, const char* (*name)(int), int id) {
    std::vector<std::string> names;
    for (int each : ids) names.push_back(name(each));
    std::stable_sort(names.begin(), names.end());
    return int(std::find(names.begin(), names.end(), std::string(name(id))) - names.begin());
  }
  static std::vector<int> available() {
    int ids[kPerkTotal];
    const int n = perk_list_available(obj_dude, ids);
    return std::vector<int>(ids, ids + n);
  }
  // Keys for the next list dialog: `downs` steps down, then `last`.
  static void queue(int downs, int last) {
    for (int i = 0; i < downs; ++i) enqueue_input(kKeyDown);
    enqueue_input(last);
  }
  static void write_data(const char* name, const std::string& text) {
    // The patches folder goes before the archive.
    fs::create_directories(game_.dir() / "data" / "data");
    std::FILE* f = std::fopen((game_.dir() / "data" / "data" / name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    xfile_forget_names();
  }

  static testsupport::StartedGame game_;
};

testsupport::StartedGame CharEditPerks::game_;

// Skill points and free perks granted for the levels after the last one
// processed.
TEST_F(CharEditPerks, LevelsGrantSkillPointsAndFreePerks) {
  struct Case {
    const char* what;
    int intelligence;
    int trait;
    int perks_held;
    int start_points;
    int from;
    int to;
    int points;
    bool free_perk;
  };
  const Case cases[] = {
      {"levels 2-4 at intelligence 6", 6, -1, 0, 0, 1, 4, 51, true},
      {"level 2 alone", 6, -1, 0, 0, 1, 2, 17, false},
      {"studious: 22 a level, no perk at 3", 6, kTraitStudious, 0, 0, 1, 3, 44, false},
      {"studious: a perk at 4", 6, kTraitStudious, 0, 0, 3, 4, 22, true},
      {"studious: a perk at 8", 6, kTraitStudious, 0, 0, 7, 8, 22, true},
      {"studious: none at 9", 6, kTraitStudious, 0, 0, 8, 9, 22, false},
      {"studious: a perk at 12", 6, kTraitStudious, 0, 0, 11, 12, 22, true},
      {"36 perks held still gives one", 6, -1, 36, 0, 2, 3, 17, true},
      {"37 perks held gives none", 6, -1, 37, 0, 2, 3, 17, false},
      {"capped at 99", 6, -1, 0, 90, 1, 2, 99, false},
      {"talented at intelligence 1", 1, kTraitTalented, 0, 0, 1, 2, 2, false},
      {"nothing past level 99", 6, -1, 0, 0, 99, 104, 0, false},
      {"a damaged last level starts at 1", 6, -1, 0, 0, -2147483647, 3, 34, true},
      {"a level below the last one", 6, -1, 0, 0, 5, 3, 0, false},
  };
  for (const Case& c : cases) {
    perk_reset();
    int32_t* ranks = perkGetLevelData(obj_dude);
    ASSERT_NE(ranks, nullptr);
    // Ranks of perks that give no skill points.
    for (int perk = 0; perk < c.perks_held; ++perk) ranks[60 + perk] = 1;
    trait_set(c.trait, -1);
    // Stored so that the base read with the trait's modifier is the one asked.
    critter_proto_data(obj_dude)->base_stats[kStatIntelligence] = 0;
    critter_proto_data(obj_dude)->base_stats[kStatIntelligence] =
        c.intelligence - stat_get_base(obj_dude, kStatIntelligence);
    ASSERT_EQ(stat_get_base(obj_dude, kStatIntelligence), c.intelligence) << c.what;
    stat_pc_set(kPcStatUnspentSkillPoints, c.start_points);
    ce_state().free_perk = 0;
    CharEditGrantLevels(c.from, c.to);
    EXPECT_EQ(unspent(), c.points) << c.what;
    EXPECT_EQ(ce_state().free_perk, c.free_perk ? 1 : 0) << c.what;
  }
}

// Each skill point of the extra-point perk's ranks adds two a level.
TEST_F(CharEditPerks, TheStudyPerkAddsTwoPointsALevel) {
  stat_pc_set(kPcStatLevel, 6);
  for (int stat = 0; stat < kStatPrimaryCount; ++stat) stat_set_base(obj_dude, stat, 6);
  ASSERT_EQ(perk_add(obj_dude, 18), 0);
  CharEditGrantLevels(1, 2);
  EXPECT_EQ(unspent(), 19);
}

// Home, Up, PgUp, End, Down and PgDn over lists of under and over 11.
TEST_F(CharEditPerks, ListKeys) {
  struct Case {
    ListView from;
    int key;
    ListView to;
  };
  const Case cases[] = {
      // Five entries: only the row moves.
      {{5, 0, 2}, kKeyHome, {5, 0, 0}},
      {{5, 0, 2}, kKeyUp, {5, 0, 1}},
      {{5, 0, 0}, kKeyUp, {5, 0, 0}},
      {{5, 0, 4}, kKeyPageUp, {5, 0, 0}},
      {{5, 0, 1}, kKeyEnd, {5, 0, 4}},
      {{5, 0, 3}, kKeyDown, {5, 0, 4}},
      {{5, 0, 4}, kKeyDown, {5, 0, 4}},
      {{5, 0, 0}, kKeyPageDown, {5, 0, 4}},
      // Eleven entries still fit.
      {{11, 0, 9}, kKeyDown, {11, 0, 10}},
      {{11, 0, 0}, kKeyEnd, {11, 0, 10}},
      // Thirty entries: the view scrolls, the row moves only at the ends.
      {{30, 5, 3}, kKeyUp, {30, 4, 3}},
      {{30, 0, 3}, kKeyUp, {30, 0, 2}},
      {{30, 5, 3}, kKeyDown, {30, 6, 3}},
      {{30, 19, 3}, kKeyDown, {30, 19, 4}},
      {{30, 19, 10}, kKeyDown, {30, 19, 10}},
      {{30, 2, 0}, kKeyEnd, {30, 19, 10}},
      {{30, 12, 7}, kKeyHome, {30, 0, 0}},
      {{30, 5, 4}, kKeyPageUp, {30, 0, 0}},
      {{30, 15, 4}, kKeyPageUp, {30, 4, 4}},
      {{30, 0, 0}, kKeyPageDown, {30, 11, 0}},
      {{30, 15, 2}, kKeyPageDown, {30, 19, 9}},
      // No entries: nothing to select.
      {{0, 0, 0}, kKeyEnd, {0, 0, 0}},
      {{0, 0, 0}, kKeyDown, {0, 0, 0}},
      // Other keys leave the view.
      {{30, 5, 3}, 'x', {30, 5, 3}},
  };
  for (const Case& c : cases) {
    ListView v = c.from;
    CharEditListKey(v, c.key);
    EXPECT_EQ(v.top, c.to.top) << c.from.count << " " << c.from.top << "/" << c.from.row << " key "
                               << c.key;
    EXPECT_EQ(v.row, c.to.row) << c.from.count << " " << c.from.top << "/" << c.from.row << " key "
                               << c.key;
  }
}

// Levels 2-3 bring a free perk; the dialog cancelled keeps it pending for
// the next run, which takes the first perk by name.
TEST_F(CharEditPerks, TheLevelUpOffersAPerkUntilOneIsTaken) {
  stat_pc_set(kPcStatLevel, 3);
  ASSERT_EQ(stat_pc_get(kPcStatLevel), 3);
  const std::vector<int> offered = available();
  ASSERT_FALSE(offered.empty());
  enqueue_input(kKeyEsc);
  EXPECT_EQ(CharEditLevelUp(), 1);
  EXPECT_EQ(ce_state().free_perk, 1);
  EXPECT_EQ(ce_state().last_level, 3);
  EXPECT_EQ(unspent(), 30);  // 2 x 15 at intelligence 5
  EXPECT_EQ(available(), offered) << "a perk was taken";

  // Down, Down, Enter: the third name.
  queue(2, kKeyEnter);
  EXPECT_EQ(CharEditLevelUp(), 1);
  EXPECT_EQ(ce_state().free_perk, 0);
  EXPECT_EQ(unspent(), 30) << "the levels were granted again";
  int taken = -1;
  for (int perk : offered) {
    if (perk_level(obj_dude, perk) == 1) taken = perk;
  }
  ASSERT_NE(taken, -1);
  EXPECT_EQ(position(offered, perk_name, taken), 2);
}

// With nothing to offer the dialog opens empty; what would accept cancels
// and the perk stays pending.
TEST_F(CharEditPerks, AnEmptyPerkDialogCancels) {
  stat_pc_set(kPcStatLevel, 1);
  ASSERT_TRUE(available().empty());
  for (int key : {kKeyEnter, kKeyEnd, 500, 501, kKeyEsc}) {
    ce_state().free_perk = 1;
    enqueue_input(key);
    EXPECT_EQ(CharEditLevelUp(), 1) << key;
    EXPECT_EQ(ce_state().free_perk, 1) << key;
  }
  for (int perk = 0; perk < kPerkCount; ++perk) ASSERT_EQ(perk_level(obj_dude, perk), 0);
}

// The perks with a dialog or a bonus of their own, taken at level 12.
TEST_F(CharEditPerks, PerksWithTheirOwnSteps) {
  struct Case {
    const char* what;
    int perk;
    std::vector<int> after;  // keys of the dialog that follows
    int result;
    int rank;
  };
  const Case cases[] = {
      {"the fourth tag, cancelled", 51, {kKeyEsc}, 0, 0},
      {"the fourth tag, taken", 51, {kKeyEnter}, 1, 1},
      {"a trait swap, cancelled", 52, {kKeyEsc}, 0, 0},
      {"a trait swap, taken", 52, {kKeyEnter}, 1, 1},
      {"more hit points", 28, {}, 1, 1},
      {"more skill points", 18, {}, 1, 1},
  };
  for (const Case& c : cases) {
    SetUp();
    stat_pc_set(kPcStatLevel, 12);
    for (int stat = 0; stat < kStatPrimaryCount; ++stat) stat_set_base(obj_dude, stat, 8);
    const int max_hp_bonus = stat_get_bonus(obj_dude, kStatMaxHitPoints);
    const int hp = critter_get_hit_points(obj_dude);
    const std::vector<int> offered = available();
    ASSERT_NE(std::find(offered.begin(), offered.end(), c.perk), offered.end()) << c.what;
    queue(position(offered, perk_name, c.perk), kKeyEnter);
    for (int key : c.after) enqueue_input(key);
    EXPECT_EQ(CharEditPerkDialog(), c.result) << c.what;
    EXPECT_EQ(perk_level(obj_dude, c.perk), c.rank) << c.what;
    for (int perk : offered) {
      if (perk != c.perk) {
        EXPECT_EQ(perk_level(obj_dude, perk), 0) << c.what;
      }
    }
    EXPECT_EQ(stat_get_bonus(obj_dude, kStatMaxHitPoints), max_hp_bonus + (c.perk == 28 ? 4 : 0))
        << c.what;
    EXPECT_EQ(critter_get_hit_points(obj_dude),
              std::min(hp + (c.perk == 28 ? 4 : 0), stat_get_value(obj_dude, kStatMaxHitPoints)))
        << c.what;
    EXPECT_EQ(unspent(), c.perk == 18 ? 2 : 0) << c.what;
  }
}

// The fourth tag takes the chosen untagged skill; cancelled, the tags are
// those of the snapshot.
TEST_F(CharEditPerks, TheTagDialog) {
  std::vector<int> untagged;
  for (int skill = 3; skill < kSkillCount; ++skill) untagged.push_back(skill);
  queue(4, kKeyEnter);
  EXPECT_EQ(CharEditTagDialog(), 1);
  int tags[4];
  skill_get_tags(tags, 4);
  EXPECT_EQ(tags[0], 0);
  EXPECT_EQ(tags[2], 2);
  ASSERT_GE(tags[3], 3);
  EXPECT_EQ(position(untagged, skill_name, tags[3]), 4);

  enqueue_input(kKeyEsc);
  EXPECT_EQ(CharEditTagDialog(), 0);
  skill_get_tags(tags, 4);
  EXPECT_EQ(std::vector<int>(tags, tags + 4), (std::vector<int>{0, 1, 2, -1}));
}

// A trait swap: the chosen trait dropped, a new one taken (never the
// dropped one); any cancel gives the snapshot's traits back.
TEST_F(CharEditPerks, TheTraitSwap) {
  struct Case {
    const char* what;
    int first;
    int second;
    std::vector<int> keys;
    int result;
    int kept;  // the trait still held besides the new one (-1 none, 99 the later by name)
    int new_position;
  };
  const Case cases[] = {
      {"no trait: one taken", -1, -1, {kKeyDown, kKeyEnter}, 1, -1, 1},
      {"one trait swapped", 3, -1, {kKeyEnter, kKeyEnter}, 1, -1, 0},
      // Of two, the one first by name is dropped; the other is kept.
      {"the first of two swapped", 3, 7, {kKeyEnter, kKeyEnter}, 1, 99, 0},
      {"cancelled at the drop", 3, 7, {kKeyEsc}, 0, -1, -1},
      {"cancelled at the pick", 3, 7, {kKeyEnter, kKeyEsc}, 0, -1, -1},
  };
  for (const Case& c : cases) {
    SetUp();
    trait_set(c.first, c.second);
    ce_state().traits[0] = c.first;
    ce_state().traits[1] = c.second;
    snapshot();
    for (int key : c.keys) enqueue_input(key);
    int kept = c.kept;
    if (kept == 99)
      kept = position({c.first, c.second}, trait_name, c.first) == 0 ? c.second : c.first;
    EXPECT_EQ(CharEditMutateDialog(), c.result) << c.what;
    int first = -2;
    int second = -2;
    trait_get(&first, &second);
    if (c.result == 0) {
      EXPECT_EQ(first, c.first) << c.what;
      EXPECT_EQ(second, c.second) << c.what;
      continue;
    }
    std::vector<int> others;
    for (int t = 0; t < kTraitCount; ++t) {
      if (t != c.first && t != c.second) others.push_back(t);
    }
    const int added = kept == -1 ? first : second;
    EXPECT_EQ(kept == -1 ? second : first, kept) << c.what;
    EXPECT_NE(added, c.first) << c.what;
    EXPECT_NE(added, c.second) << c.what;
    EXPECT_EQ(position(others, trait_name, added), c.new_position) << c.what;
  }
}

// The restore brings every rank back to the snapshot, down and up.
TEST_F(CharEditPerks, RestoringPerks) {
  stat_pc_set(kPcStatLevel, 12);
  for (int stat = 0; stat < kStatPrimaryCount; ++stat) stat_set_base(obj_dude, stat, 8);
  ASSERT_EQ(perk_add(obj_dude, 2), 0);
  ASSERT_EQ(perk_add(obj_dude, 2), 0);
  ASSERT_EQ(perk_add(obj_dude, 18), 0);
  snapshot();
  const int melee = stat_get_value(obj_dude, kStatMeleeDamage);
  ASSERT_EQ(perk_sub(obj_dude, 2), 0);
  ASSERT_EQ(perk_add(obj_dude, 28), 0);
  ASSERT_EQ(perk_sub(obj_dude, 18), 0);
  // One that no longer meets its needs still comes back.
  stat_pc_set(kPcStatLevel, 1);
  CharEditRestorePerks();
  EXPECT_EQ(perk_level(obj_dude, 2), 2);
  EXPECT_EQ(perk_level(obj_dude, 18), 1);
  EXPECT_EQ(perk_level(obj_dude, 28), 0);
  EXPECT_EQ(stat_get_value(obj_dude, kStatMeleeDamage), melee);
  EXPECT_EQ(CharEditCountPerks(), 2);
}

// The sample's karma tables: comments after blanks, short lines and a
// global the game lacks skipped, sorted; the titles by minimum, one below
// zero.
TEST_F(CharEditPerks, TheSampleKarmaTables) {
  testsupport::DebugCapture debug;
  ASSERT_EQ(CharEditLoadKarmaVars(), 0);
  ASSERT_EQ(ce_karma_var_count(), 3);
  const KarmaVar* vars = ce_karma_vars();
  EXPECT_EQ(vars[0].global, 0);
  EXPECT_EQ(vars[0].picture, 47);
  EXPECT_EQ(vars[0].name, 1000);
  EXPECT_EQ(vars[0].description, 1100);
  EXPECT_EQ(vars[1].global, 60);
  EXPECT_EQ(vars[1].description, 1101);
  EXPECT_EQ(vars[2].global, 61);
  EXPECT_EQ(vars[2].description, 1102);
  EXPECT_NE(debug.text().find("9999"), std::string::npos) << debug.text();

  ASSERT_EQ(CharEditLoadGenRep(), 0);
  const struct {
    int karma;
    int title;
  } titles[] = {{1000, 3000}, {100, 3000}, {99, 3001}, {50, 3001},           {0, 3002},
                {-1, 3003},   {-50, 3003}, {-51, -1},  {-2147483647 - 1, -1}};
  for (const auto& t : titles) EXPECT_EQ(ce_genrep_title(t.karma), t.title) << t.karma;
  CharEditFreeKarmaVars();
  CharEditFreeGenRep();
  EXPECT_EQ(ce_karma_var_count(), 0);
  EXPECT_EQ(ce_genrep_title(1000), -1);
}

// Odd lines of the tables, and missing files.
TEST_F(CharEditPerks, KarmaTableLines) {
  const fs::path karma = game_.dir() / "data" / "data" / "karmavar.txt";
  const fs::path titles = game_.dir() / "data" / "data" / "genrep.txt";
  write_data("karmavar.txt",
             "\t# tab then comment\r\n"
             "12,,13 14,15\r\n"                           // empty fields run together
             "-1, 1, 2, 3\n"                              // a negative global
             "3 4 5 6 7 8\n"                              // extra fields
             "99999999999999999999,1,2,3\n"               // out of range
                 + std::string(300, ' ') + "5,6,7,8\n");  // a line longer than the buffer
  ASSERT_EQ(CharEditLoadKarmaVars(), 0);
  std::vector<int> globals;
  for (int i = 0; i < ce_karma_var_count(); ++i) globals.push_back(ce_karma_vars()[i].global);
  EXPECT_EQ(globals, (std::vector<int>{3, 5, 12}));
  EXPECT_EQ(ce_karma_vars()[2].picture, 13);
  EXPECT_EQ(ce_karma_vars()[2].description, 15);

  write_data("genrep.txt", "-50 7\n10,8\n# 99 9\n 20\n");
  ASSERT_EQ(CharEditLoadGenRep(), 0);
  EXPECT_EQ(ce_genrep_title(-50), 7);
  EXPECT_EQ(ce_genrep_title(10), 8);
  EXPECT_EQ(ce_genrep_title(99), 8);

  fs::remove(karma);
  fs::remove(titles);
  xfile_forget_names();
}

// Town reputations by value.
TEST_F(CharEditPerks, ReputationWords) {
  const struct {
    int value;
    int word;
    int picture;
  } cases[] = {{100, 2000, 135}, {30, 2000, 135},  {29, 2001, 137},  {15, 2001, 137},
               {14, 2002, 137},  {1, 2002, 137},   {0, 2003, 141},   {-1, 2004, 153},
               {-15, 2004, 153}, {-16, 2005, 153}, {-30, 2005, 153}, {-31, 2006, 150}};
  for (const auto& c : cases) {
    const ReputationWord word = ce_reputation_word(c.value);
    EXPECT_EQ(word.word, c.word) << c.value;
    EXPECT_EQ(word.picture, c.picture) << c.value;
    EXPECT_EQ(word.text, c.word + 100) << c.value;
  }
}

}  // namespace
