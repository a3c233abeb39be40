// The character editor's file menu and character sheet inside the test
// process, on a started game over a copy of the sample set: the editor is set
// up as the premade selection's create key opens it, and the menu is driven
// pass by pass by a background process of the test that hands in keys.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/xfile.h"
#include "game/game.h"
#include "game/main.h"
#include "platform/host/host.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "rules/critter.h"
#include "rules/item.h"
#include "rules/perk.h"
#include "rules/stat.h"
#include "screens/charedit.h"
#include "screens/charedit_internal.h"
#include "support/started_game.h"
#include "support/support.h"
#include "tools/sample/protos.h"
#include "ui/dbox.h"
#include "world/object.h"
#include "world/proto.h"

namespace fs = std::filesystem;
using namespace charedit_detail;

namespace {

constexpr uint32_t kPassMs = 41;
// Passes between two keys: enough for a box to open and take the pointer.
constexpr int kKeyGap = 6;
// The file chooser's Done button.
constexpr int kListDone = 500;
// A menu still open after this many passes is ended by the quit state.
constexpr int kPassLimit = 2000;

uint32_t g_now = 0;
int g_pass = 0;
bool g_overran = false;
std::vector<std::pair<int, int>> g_keys;

uint32_t fake_clock() { return g_now; }

void drive() {
  ++g_pass;
  g_now += kPassMs;
  for (const auto& [pass, key] : g_keys) {
    if (pass == g_pass) enqueue_input(key);
  }
  if (g_pass > kPassLimit) {
    g_overran = true;
    game_quit_state = 1;
  }
}

// The keys handed in one after another from the next pass on.
void keys(const std::vector<int>& codes) {
  g_pass = 0;
  g_keys.clear();
  int pass = kKeyGap;
  for (int code : codes) {
    g_keys.push_back({pass, code});
    pass += kKeyGap;
  }
}

// Keys that clear the save box's name line and type `name`.
std::vector<int> typed(const std::string& name) {
  std::vector<int> out(kDialogNameMax, kKeyBackspace);
  for (char c : name) out.push_back(c);
  return out;
}

using Keys = std::vector<int>;

Keys operator+(Keys a, const Keys& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string bytes_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class CharEditFile : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { game_.start(); }
  static void TearDownTestSuite() { game_.stop(); }

  void SetUp() override {
    ASSERT_TRUE(game_.ok());
    host_set_clock_virtual(true);
    host_set_tick_func(fake_clock);
    g_now = 1000;
    g_pass = 0;
    g_overran = false;
    g_keys.clear();
    game_quit_state = 0;
    add_bk_process(drive);
    ASSERT_EQ(proto_dude_init("premade\\combat.gcd"), 0);
    critter_kill_counts_clear();
    ce_state().mode = kCharEditCreation;
    ASSERT_EQ(CharEditSetup(), 0);
    open_ = true;
    CharEditSnapshot();
  }

  void TearDown() override {
    if (open_) CharEditShutdown();
    open_ = false;
    remove_bk_process(drive);
    host_set_tick_func(nullptr);
    host_set_clock_virtual(false);
    game_quit_state = 0;
    EXPECT_FALSE(g_overran) << "the menu did not end by itself";
  }

  // Where the game writes a file it names: the first folder of its search
  // list.
  static fs::path written(const char* name) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(game_.dir())) {
      if (entry.path().filename() == name) return entry.path();
    }
    return {};
  }

  static testsupport::StartedGame game_;
  bool open_ = false;
};

testsupport::StartedGame CharEditFile::game_;

}  // namespace

// A saved name is what was typed with ".GCD" appended. Saving under a name
// that exists asks first: "no" keeps the menu open and writes nothing, "yes"
// writes the character over it.
TEST_F(CharEditFile, SavingAsksBeforeWritingOverAFile) {
  ce_state().character_points = 2;
  keys(Keys{'s'} + typed("hero") + Keys{kKeyEnter, kKeyEnter});
  EXPECT_EQ(CharEditOptionsMenu(), 0);
  const fs::path file = written("HERO.GCD");
  ASSERT_FALSE(file.empty());
  const std::string saved = bytes_of(file);
  ASSERT_EQ(saved.size(), size_t(kCritterFileBytes));
  EXPECT_EQ(saved.substr(428), std::string("\0\0\0\x02", 4));
  EXPECT_EQ(saved.substr(372, 11), std::string("Ember Vale\0", 11));

  std::ofstream(file, std::ios::binary) << "old";
  keys(Keys{'s'} + typed("hero") + Keys{kKeyEnter, 'n', kKeyEsc});
  EXPECT_EQ(CharEditOptionsMenu(), 0);
  EXPECT_EQ(bytes_of(file), "old");
  EXPECT_GT(g_pass, 16 * kKeyGap) << "the menu closed before Esc";

  keys(Keys{'s'} + typed("hero") + Keys{kKeyEnter, 'y', kKeyEnter});
  EXPECT_EQ(CharEditOptionsMenu(), 0);
  EXPECT_EQ(bytes_of(file), saved);
}

// A file that cannot be read gives back the character from before the load,
// with its character points; one that reads clears the bonuses, perks and
// player statistics and closes the menu.
TEST_F(CharEditFile, LoadingKeepsTheCharacterWhenTheFileFails) {
  const std::string good = bytes_of(game_.dir() / "premade" / "stealth.gcd");
  ASSERT_EQ(good.size(), size_t(kCritterFileBytes));
  std::ofstream(game_.dir() / "data" / "AAA.GCD", std::ios::binary) << good.substr(0, 300);
  std::ofstream(game_.dir() / "data" / "BBB.GCD", std::ios::binary) << good;
  xfile_forget_names();

  ASSERT_EQ(stat_set_base(obj_dude, kStatStrength, 8), 0);
  ASSERT_EQ(critter_set_player_name("Keeper"), 0);
  ce_state().character_points = 3;
  CharEditSnapshot();
  ce_state().character_points = 4;

  // The first name is the damaged one.
  keys({'l', kListDone, kKeyEnter, kKeyEsc});
  EXPECT_EQ(CharEditOptionsMenu(), 0);
  EXPECT_EQ(stat_get_base(obj_dude, kStatStrength), 8);
  EXPECT_STREQ(critter_name(obj_dude), "Keeper");
  EXPECT_EQ(ce_state().character_points, 4);
  EXPECT_EQ(critter_get_hit_points(obj_dude), stat_get_value(obj_dude, kStatMaxHitPoints));

  ASSERT_EQ(stat_set_bonus(obj_dude, kStatAgility, 2), 0);
  ASSERT_EQ(perk_add_force(obj_dude, 0), 0);
  ASSERT_EQ(stat_pc_set(kPcStatUnspentSkillPoints, 9), 0);
  keys({'l', kKeyDown, kListDone});
  EXPECT_EQ(CharEditOptionsMenu(), 0);
  EXPECT_STREQ(critter_name(obj_dude), "Wren Tallow");
  EXPECT_EQ(stat_get_base(obj_dude, kStatAgility), 8);
  EXPECT_EQ(stat_get_bonus(obj_dude, kStatAgility), 0);
  EXPECT_EQ(perk_level(obj_dude, 0), 0);
  EXPECT_EQ(stat_pc_get(kPcStatUnspentSkillPoints), 0);
  EXPECT_EQ(ce_state().character_points, 0);
  EXPECT_EQ(ce_state().traits[0], 3);
  EXPECT_EQ(ce_state().traits[1], 7);
}

// In game the menu only prints, and a written sheet is not told about: no
// box waits for a key after the name.
TEST_F(CharEditFile, InGameThePrintShowsNoBox) {
  ce_state().mode = kCharEditInGame;
  keys(typed("quiet") + Keys{kKeyEnter});
  EXPECT_EQ(CharEditOptionsMenu(), 0);
  EXPECT_FALSE(written("QUIET.TXT").empty());
  ce_state().mode = kCharEditCreation;
}

// The sheet of a plain character with kills of every kill type, experience in
// the millions and a few carried things, against the reviewed text: no traits,
// perks, towns or addictions, so none of their headings; 19 kill types print
// 18.
TEST_F(CharEditFile, TheSheetOfASampleCharacter) {
  for (int type = 0; type < kKillTypeCount; ++type) {
    for (int n = 0; n <= type; ++n) critter_kill_count_add(type);
  }
  ASSERT_GE(stat_pc_set(kPcStatExperience, 1234567), 0);
  struct Carried {
    int pid;
    int quantity;
  };
  for (const Carried& c :
       {Carried{sample::kSampleSpanner, 1}, Carried{sample::kSampleDarts, 5000},
        Carried{sample::kSampleMoney, 1234567}, Carried{sample::kSampleCoat, 1}}) {
    Object* item = nullptr;
    ASSERT_EQ(obj_pid_new(&item, c.pid), 0);
    obj_disconnect(item, nullptr);
    ASSERT_EQ(item_add(obj_dude, item, c.quantity), 0);
  }
  ASSERT_EQ(CharEditPrintSheet("SAMPLE.TXT"), 0);
  const fs::path file = written("SAMPLE.TXT");
  ASSERT_FALSE(file.empty());
  const std::string sheet = bytes_of(file);

  const fs::path reviewed = fs::path(VL_SOURCE_DIR) / "tests/screens/charedit_sheet.txt";
  if (std::getenv("VL_UPDATE_GOLDEN") != nullptr) std::ofstream(reviewed) << sheet;
  EXPECT_EQ(sheet, bytes_of(reviewed)) << sheet;
  for (const char* heading : {"Traits", "Perks", "Reputation", "Addictions"}) {
    EXPECT_EQ(sheet.find(heading), std::string::npos) << heading;
  }
  EXPECT_EQ(sheet.find(critter_kill_type_name(kKillTypeCount - 1)), std::string::npos);
  EXPECT_NE(sheet.find(critter_kill_type_name(kKillTypeCount - 2)), std::string::npos);
}

// A trait, a perk of two ranks and a perk of one each bring their heading and
// lines; a name that climbs out of the game's folders is refused.
TEST_F(CharEditFile, TheSheetListsTraitsAndPerks) {
  ce_state().traits[0] = 3;
  ASSERT_EQ(perk_add_force(obj_dude, 2), 0);
  ASSERT_EQ(perk_add_force(obj_dude, 2), 0);
  ASSERT_EQ(perk_add_force(obj_dude, 0), 0);
  ASSERT_EQ(CharEditPrintSheet("RANKS.TXT"), 0);
  const std::string sheet = bytes_of(written("RANKS.TXT"));
  EXPECT_NE(sheet.find(std::string("\n  ") + trait_name(3) + "\n"), std::string::npos) << sheet;
  EXPECT_NE(sheet.find(std::string("\n  ") + perk_name(2) + " (2)\n"), std::string::npos);
  EXPECT_NE(sheet.find(std::string("\n  ") + perk_name(0) + "\n"), std::string::npos);
  EXPECT_EQ(CharEditPrintSheet("..\\OUT.TXT"), -1);
  ce_state().traits[0] = -1;
}
