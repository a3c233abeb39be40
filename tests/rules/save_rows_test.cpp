// The saved-game rows of the stats (13), skills (8 and 22), traits (15)
// and perks (10): their bytes, save -> load -> save giving the same bytes,
// damaged rows refused without a change, and a slot whose perk rows no
// longer match the party-member types refused by the slot reader.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "files/xfile.h"
#include "game/game.h"
#include "game/game_input.h"
#include "game/loadsave.h"
#include "game/queue.h"
#include "game/scripts.h"
#include "rules/rules_fixture.h"
#include "support/headless_bar.h"
#include "world/map.h"

namespace rulestest {
namespace {

namespace fs = std::filesystem;

using RowFn = int (*)(XFile*);

struct Row {
  const char* name;
  RowFn save;
  RowFn load;
  size_t bytes;
};

const Row kRows[] = {
    {"tags", skill_save_tags, skill_load_tags, 16},
    {"perks", perk_save, perk_load, 3 * 119 * 4},
    {"stats", stat_save, stat_load, 20},
    {"traits", trait_save, trait_load, 8},
    {"use times", skill_save_use_times, skill_load_use_times, 216},
    {"critter", critter_save, critter_load, 4 + 372},
    {"kill counts", critter_save_kill_counts, critter_load_kill_counts, 19 * 4},
};

std::string bytes_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SaveRowsTest : public RulesTest {
 protected:
  std::string save(RowFn fn) {
    const fs::path path = dir_.path() / "row.bin";
    XFile* stream = xfile_open(path.c_str(), "wb");
    EXPECT_NE(stream, nullptr);
    EXPECT_EQ(fn(stream), 0);
    xfile_close(stream);
    return bytes_of(path);
  }
  int load(RowFn fn, const std::string& bytes) {
    const fs::path path = dir_.path() / "row.bin";
    std::ofstream(path, std::ios::binary) << bytes;
    XFile* stream = xfile_open(path.c_str(), "rb");
    EXPECT_NE(stream, nullptr);
    const int result = fn(stream);
    xfile_close(stream);
    return result;
  }
  // A game with something in every row.
  void fill(bool with_member = true) {
    stat_pc_set(kPcStatExperience, 3500);
    stat_pc_set(kPcStatReputation, -4);
    stat_pc_set(kPcStatKarma, 77);
    const int tags[4] = {2, 9, 17, -1};
    skill_set_tags(tags, 4);
    trait_set(4, 11);
    perk_add_force(obj_dude, 60);
    if (with_member) perk_add_force(make(kFieldBotPid), 30);
    game_time_set(kGameTimeStart + 500);
    skill_use_slot_record(kSkillRobotRepair);
    critter_set_sneak_succeeded(1);
    player().flags = 0x19;
    player().damage_type = 4;
    critter_kill_count_add(2);
    critter_kill_count_add(18);
    critter_kill_count_add(18);
  }
};

TEST_F(SaveRowsTest, RowsKeepTheirBytesThroughALoad) {
  fill();
  std::vector<std::string> first;
  for (const Row& row : kRows) {
    first.push_back(save(row.save));
    EXPECT_EQ(first.back().size(), row.bytes) << row.name;
  }
  reset_player();
  critter_reset();
  player().damage_type = 0;
  skill_use_times_reset();
  for (size_t i = 0; i < std::size(kRows); ++i) {
    ASSERT_EQ(load(kRows[i].load, first[i]), 0) << kRows[i].name;
  }
  for (size_t i = 0; i < std::size(kRows); ++i) {
    EXPECT_EQ(save(kRows[i].save), first[i]) << kRows[i].name;
  }
  EXPECT_EQ(stat_pc_get(kPcStatLevel), 3);
  EXPECT_EQ(stat_pc_get(kPcStatKarma), 77);
  EXPECT_EQ(trait_is_selected(11), 1);
  EXPECT_EQ(skill_is_tagged(17), 1);
  EXPECT_EQ(perk_level(obj_dude, 60), 1);
  EXPECT_EQ(skill_use_slot_available(kSkillRobotRepair), 1);
  EXPECT_EQ(critter_kill_count(18), 2);
  EXPECT_EQ(player().damage_type, 4);
  EXPECT_EQ(player().flags, 0x19);
  // The stats row is big-endian: level 3 in the second word.
  const std::string stats = save(stat_save);
  EXPECT_EQ(stats.substr(4, 4), std::string("\0\0\0\3", 4));
}

TEST_F(SaveRowsTest, DamagedRowsChangeNothing) {
  fill();
  for (const Row& row : kRows) {
    const std::string good = save(row.save);
    for (size_t cut : {size_t(0), size_t(3), row.bytes - 1}) {
      EXPECT_EQ(load(row.load, good.substr(0, cut)), -1) << row.name << " cut at " << cut;
      EXPECT_EQ(save(row.save), good) << row.name << " cut at " << cut;
    }
  }
  // Tags and traits that name nothing become empty slots.
  std::string bad(16, '\0');
  bad[3] = 99;
  bad[4] = bad[5] = bad[6] = bad[7] = char(0xFF);
  bad[11] = 4;
  bad[12] = char(0x80);
  ASSERT_EQ(load(skill_load_tags, bad), 0);
  int tags[4];
  skill_get_tags(tags, 4);
  EXPECT_EQ(tags[0], -1);
  EXPECT_EQ(tags[1], -1);
  EXPECT_EQ(tags[2], 4);
  EXPECT_EQ(tags[3], -1);
  // Player statistics outside their ranges are held to them.
  ASSERT_EQ(load(stat_load, std::string("\0\0\0\1\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFB"
                                        "\0\0\0\x30\0\0\0\0",
                                        20)),
            0);
  EXPECT_EQ(stat_pc_get(kPcStatLevel), 99);
  EXPECT_EQ(stat_pc_get(kPcStatExperience), 0);
  EXPECT_EQ(stat_pc_get(kPcStatReputation), 20);
  EXPECT_EQ(stat_pc_next_level_exp(), -1);
  EXPECT_EQ(stat_pc_add_experience(1000), 0);
  EXPECT_EQ(stat_pc_get(kPcStatLevel), 99);
  ASSERT_EQ(load(trait_load, std::string("\0\0\0\x10\xFF\xFF\xFF\xFF", 8)), 0);
  EXPECT_EQ(trait_is_selected(-1), 1);
  EXPECT_EQ(trait_is_selected(16), 0);
}

// Whole slots through the saved-game tables.
class SlotRowsTest : public SaveRowsTest {
 protected:
  void SetUp() override {
    SaveRowsTest::SetUp();
    if (HasFatalFailure()) return;
    fs::copy_file(fs::path(VL_SAMPLE_DIR) / "data" / "bastion13.gam", data_ / "bastion13.gam");
    ASSERT_EQ(game_load_info(), 0);
    ASSERT_EQ(queue_init(), 0);
    ASSERT_EQ(InitLoadSave(), 0);
    // The bar's state is a row of the slot.
    ASSERT_TRUE(bar_.start());
    ASSERT_EQ(obj_move_to_tile(obj_dude, 12345, 0, nullptr), 0);
    map_set_name("alpha.map");
    map_elevation = 0;
    ASSERT_EQ(map_save_in_game(0), 0);
    std::ofstream(data_ / "MAPS" / "AUTOMAP.DB") << "AUTOMAP DATABASE";
    loadsave_set_description("rows");
  }
  void TearDown() override {
    queue_reset();
    scr_game_exit();
    bar_.stop();
    SaveRowsTest::TearDown();
  }
  testsupport::HeadlessBar bar_;
  // The party-member types from a table of `types` sections (3: the
  // sample's), with the perk rows sized again.
  void use_party_types(int types) {
    fs::remove(data_ / "data" / "party.txt");
    if (types == 3) {
      fs::copy_file(fs::path(VL_SAMPLE_DIR) / "data" / "party.txt", data_ / "data" / "party.txt");
    } else {
      std::ofstream(data_ / "data" / "party.txt")
          << "[Party Member 0]\nparty_member_pid=16777216\n";
    }
    perk_exit();
    ASSERT_EQ(partyMember_init(), 0);
    ASSERT_EQ(partyMemberTypeCount(), types);
    ASSERT_EQ(perk_init(), 0);
  }
  fs::path slot_file() const { return data_ / "SAVEGAME" / "SLOT01" / "SAVE.DAT"; }
  int save_slot() {
    loadsave_set_slot(0);
    return SaveSlot();
  }
};

TEST_F(SlotRowsTest, PerkRowsFollowThePartyTypes) {
  for (int saved_with : {1, 3}) {
    use_party_types(saved_with);
    // (The saved-game module keeps no prototype files in the patch folder,
    // so no critter of a sample prototype is made here.)
    fill(false);
    map_set_name("alpha.map");
    ASSERT_EQ(save_slot(), 0) << saved_with << "\n" << debug_.text();
    const std::string slot = bytes_of(slot_file());
    // Loaded with the same types: every row as it was.
    ASSERT_EQ(LoadSlot(0), 0) << saved_with << "\n" << debug_.text();
    EXPECT_EQ(stat_pc_get(kPcStatLevel), 3);
    EXPECT_EQ(perk_level(obj_dude, 60), 1);
    // With the other table the rows no longer fit: refused, the slot kept.
    use_party_types(saved_with == 1 ? 3 : 1);
    debug_.clear();
    EXPECT_EQ(LoadSlot(0), -1) << saved_with << "\n" << debug_.text();
    EXPECT_EQ(bytes_of(slot_file()), slot) << saved_with;
    EXPECT_EQ(stat_pc_get(kPcStatLevel), 1) << "the failed load resets the game";
  }
}

}  // namespace
}  // namespace rulestest
