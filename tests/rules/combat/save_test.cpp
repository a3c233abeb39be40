// The saved combat block, the AI rows by combat id and the list's upkeep
// when critters leave or go: blocks made by hand, read into a world of the
// player and two critters, and a combat saved, loaded and saved again in
// the middle of a round.
#include <cstdint>
#include <string>
#include <vector>

#include "files/xfile.h"
#include "rules/combat/combat_fixture.h"

namespace rulestest {
namespace {

std::string be_words(const std::vector<int32_t>& words) {
  std::string out;
  for (int32_t w : words) {
    const uint32_t v = static_cast<uint32_t>(w);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char((v >> shift) & 0xFF));
  }
  return out;
}

class CombatBlock : public CombatTest {
 protected:
  void SetUp() override {
    CombatTest::SetUp();
    if (HasFatalFailure()) return;
    a_ = critter_at(kFieldBot, kPlayerTile + 2, 2);
    b_ = critter_at(kWalker, kPlayerTile + 4, 2);
    // Combat ids as a saved map brings them back.
    obj_dude->cid = 2;
    a_->cid = 0;
    b_->cid = 1;
  }

  int load(const std::string& bytes) {
    const std::string path = (dir_.path() / "block.bin").string();
    EXPECT_TRUE(sample::write_file(path, std::string_view(bytes)));
    XFile* stream = xfile_open(path.c_str(), "rb");
    EXPECT_NE(stream, nullptr);
    if (stream == nullptr) return -2;
    const int result = combat_load(stream);
    read_at_end_ = xfile_tell(stream);
    xfile_close(stream);
    return result;
  }

  std::string save() {
    const std::string path = (dir_.path() / "saved.bin").string();
    XFile* stream = xfile_open(path.c_str(), "wb");
    EXPECT_NE(stream, nullptr);
    if (stream == nullptr) return "";
    EXPECT_EQ(combat_save(stream), 0);
    xfile_close(stream);
    return testsupport::read_file(path);
  }

  // In combat after a load: the player (id 2 in the map), a and b in the
  // order 2, 0, 1; rows: the player's spare 7, a's last target the player,
  // b's flee-from a.
  std::vector<int32_t> good_block() const {
    return {3,  0,  4, 10, 2,       1,  3, 2,      /* ids */ 2, 0,  1, -1,
            -1, -1, 7, -1, kDudeId, -1, 0, a_->id, -1,          -1, 0};
  }

  Object* a_ = nullptr;
  Object* b_ = nullptr;
  long read_at_end_ = 0;
};

TEST_F(CombatBlock, OutOfCombatTheBlockIsTheStateWord) {
  ASSERT_EQ(load(be_words({2, 99, 99})), 0);
  EXPECT_EQ(read_at_end_, 4);
  EXPECT_EQ(isInCombat(), 0);
  EXPECT_EQ(combat_state, kCombatPlayerInput);
  EXPECT_EQ(save(), be_words({2}));
}

TEST_F(CombatBlock, ALoadPutsTheListInSavedOrderAndRenumbersIt) {
  ASSERT_EQ(load(be_words(good_block())), 0) << monitor();
  EXPECT_EQ(isInCombat(), 1);
  ASSERT_EQ(combat_list_count(), 3);
  EXPECT_EQ(combat_list_active_count(), 2);
  EXPECT_EQ(combat_list_inactive_count(), 1);
  EXPECT_EQ(combat_list_entry(0), obj_dude);
  EXPECT_EQ(combat_list_entry(1), a_);
  EXPECT_EQ(combat_list_entry(2), b_);
  EXPECT_EQ(obj_dude->cid, 0);
  EXPECT_EQ(a_->cid, 1);
  EXPECT_EQ(b_->cid, 2);
  EXPECT_EQ(combat_free_move, 4);
  EXPECT_EQ(combat_experience, 10);
  EXPECT_EQ(combat_current_combatant(), obj_dude);
  EXPECT_EQ(combat_ai_list_count(), 3);
  // Entry j's row is row j.
  EXPECT_EQ(combat_ai_info_get_spare(obj_dude), 7);
  EXPECT_EQ(combat_ai_info_get_last_target(a_), obj_dude);
  EXPECT_EQ(combat_ai_info_get_flee_from(b_), a_);
  // Saved again: the ids in their new order, the rows as they came.
  EXPECT_EQ(save(), be_words({3,  0,  4, 10, 2,       1,  3, 0,      0,  1,  2, -1,
                              -1, -1, 7, -1, kDudeId, -1, 0, a_->id, -1, -1, 0}));
}

TEST_F(CombatBlock, APendingAnimationIsNotWaitedForAfterALoad) {
  std::vector<int32_t> block = good_block();
  block[1] = 3;
  ASSERT_EQ(load(be_words(block)), 0);
  EXPECT_EQ(combat_pending_animations, 0);
}

TEST_F(CombatBlock, DamagedBlocksAreRefusedAndCombatStaysOff) {
  const std::vector<int32_t> good = good_block();
  auto with = [&](size_t at, int32_t value) {
    std::vector<int32_t> b = good;
    b[at] = value;
    return be_words(b);
  };
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"the header ends early", be_words({3, 0, 4, 10, 2})},
      {"a negative active count", with(4, -1)},
      {"a negative inactive count", with(5, -2)},
      {"active and inactive above the total", with(5, 2)},
      {"a total other than the map's critters", with(6, 4)},
      {"the player's id not among the ids", with(7, 5)},
      {"an id that names no critter", with(10, 7)},
      {"a row that names no object", with(20, 4321)},
      {"the rows end early", be_words(good).substr(0, 4 * 20)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(load(c.bytes), -1);
    EXPECT_EQ(isInCombat(), 0);
    EXPECT_EQ(combat_list_count(), 0);
    EXPECT_EQ(a_->cid, 0);
  }
}

TEST_F(CombatBlock, RowsAreFoundOnlyForListedCritters) {
  // Outside combat: none and 0.
  EXPECT_EQ(combat_ai_info_set_spare(a_, 5), 0);
  EXPECT_EQ(combat_ai_info_get_spare(a_), 0);
  ASSERT_EQ(load(be_words(good_block())), 0);
  // A critter not listed with a stale id of a listed place, one with an id
  // past the rows, none, and -1.
  Object* other = critter_at(kWalker, kPlayerTile + 8, 2, 0);
  other->cid = 1;
  EXPECT_EQ(combat_ai_info_get_last_target(other), nullptr);
  EXPECT_EQ(combat_ai_info_set_spare(other, 3), -1);
  other->cid = 40;
  EXPECT_EQ(combat_ai_info_get_spare(other), -1);
  other->cid = -1;
  EXPECT_EQ(combat_ai_info_set_fetch_item(other, a_), -1);
  EXPECT_EQ(combat_ai_info_set_last_target(nullptr, a_), -1);
  EXPECT_EQ(combat_ai_info_get_spare(a_), 0);
  // The flee-from setter refuses the critter itself; a dead last target is
  // kept as none.
  EXPECT_EQ(combat_ai_info_set_flee_from(a_, a_), -1);
  b_->data.critter.combat.results |= kCombatResultDead;
  EXPECT_EQ(combat_ai_info_set_last_target(a_, b_), 0);
  EXPECT_EQ(combat_ai_info_get_last_target(a_), nullptr);
}

TEST_F(CombatBlock, ACritterLeavingTheCombatTakesItsPlaceAndRowWithIt) {
  ASSERT_EQ(load(be_words(good_block())), 0);
  combat_remove_critter(a_);
  ASSERT_EQ(combat_list_count(), 2);
  EXPECT_EQ(combat_list_active_count(), 1);
  EXPECT_EQ(combat_list_inactive_count(), 1);
  EXPECT_EQ(combat_list_entry(1), b_);
  EXPECT_EQ(combat_list_entry(2), nullptr);
  // b moved up with its row and its id; a's id names nothing now.
  EXPECT_EQ(b_->cid, 1);
  EXPECT_EQ(combat_ai_info_get_flee_from(b_), a_);
  EXPECT_EQ(a_->cid, -1);
  EXPECT_EQ(combat_ai_info_get_last_target(a_), nullptr);
  EXPECT_EQ(combat_ai_list_count(), 2);
  // The block of two that a save then writes.
  EXPECT_EQ(save(), be_words({3, 0, 4, 10, 1, 1, 2, 0, 0, 1, -1, -1, -1, 7, a_->id, -1, -1, 0}));
}

TEST_F(CombatBlock, ADestroyedCritterIsForgottenByTheListAndTheRows) {
  ASSERT_EQ(load(be_words(good_block())), 0);
  ASSERT_EQ(combat_ai_info_set_fetch_item(obj_dude, a_), 0);
  ASSERT_EQ(obj_destroy(a_, nullptr), 0);
  a_ = nullptr;
  ASSERT_EQ(combat_list_count(), 2);
  EXPECT_EQ(combat_list_entry(0), obj_dude);
  EXPECT_EQ(combat_list_entry(1), b_);
  EXPECT_EQ(combat_ai_info_get_fetch_item(obj_dude), nullptr);
  EXPECT_EQ(combat_ai_info_get_flee_from(b_), nullptr);
  EXPECT_EQ(combat_ai_list_count(), 2);
}

// A combat saved in the middle of the player's turn, loaded and saved again
// gives the same block; the rows, counts and bonus moves stay.
TEST_F(CombatTest, SaveLoadSaveInTheMiddleOfACombatGivesTheSameBlock) {
  Object* foe = critter_at(kWalker, kPlayerTile + 3, 2, 0x01);
  Object* friend_ = critter_at(kFieldBot, kPlayerTile + 5, 0);
  player().base_stats[kStatSequence] = 40;
  std::string first;
  std::string second;
  const std::string path = (dir_.path() / "mid.bin").string();
  auto save_to = [&](std::string* out) {
    XFile* stream = xfile_open(path.c_str(), "wb");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(combat_save(stream), 0);
    xfile_close(stream);
    *out = testsupport::read_file(path);
  };
  plan = {{{}, kKeySpace},
          {[&] {
             combat_ai_info_set_flee_from(foe, friend_);
             combat_ai_info_set_last_target(foe, obj_dude);
             combat_ai_info_set_spare(friend_, 9);
             combat_free_move = 2;
             combat_experience = 30;
             save_to(&first);
             XFile* stream = xfile_open(path.c_str(), "rb");
             ASSERT_NE(stream, nullptr);
             EXPECT_EQ(combat_load(stream), 0);
             xfile_close(stream);
             save_to(&second);
             foe->data.critter.combat.results |= kCombatResultDead;
           },
           kKeyEnter}};
  combat_run(nullptr);
  EXPECT_EQ(plan_overruns, 0);
  ASSERT_EQ(first.size(), 32u + 20u * 3u);
  EXPECT_EQ(first, second);
  EXPECT_EQ(isInCombat(), 0);
}

}  // namespace
}  // namespace rulestest
