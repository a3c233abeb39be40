// Actions on the map: the sequences of using, climbing, picking up, skills,
// talking and pushing, played on a clock the test moves; explosions and the
// damage scripts deal.
#include "rules/actions.h"

#include <filesystem>
#include <string>
#include <vector>

#include "game/anim.h"
#include "game/anim_driver.h"
#include "game/game.h"
#include "game/game_input.h"
#include "game/intextra.h"
#include "game/queue.h"
#include "game/scripts.h"
#include "platform/host/host.h"
#include "rules/combat.h"
#include "rules/combat_anim.h"
#include "rules/combat_fixture.h"
#include "rules/protinst.h"
#include "rules/skill.h"
#include "rules/stat.h"
#include "tools/sample/game_scripts.h"
#include "tools/sample/protos.h"
#include "world/object_query.h"

namespace rulestest {
namespace {

using namespace sample;

// One registered step as the tests compare it.
struct Step {
  int kind;
  int anim;
  int tile;
  bool operator==(const Step& o) const {
    return kind == o.kind && anim == o.anim && (tile == o.tile || o.tile == -2);
  }
};
std::ostream& operator<<(std::ostream& out, const Step& s) {
  return out << "{" << s.kind << ", " << s.anim << ", " << s.tile << "}";
}

class ActionsTest : public CombatTest {
 protected:
  void SetUp() override {
    CombatTest::SetUp();
    if (HasFatalFailure()) return;
    now_ = 1000;
    host_set_tick_func(clock);
    queue_init();
    namespace fs = std::filesystem;
    fs::copy(fs::path(VL_SAMPLE_DIR) / "scripts", data_ / "scripts", fs::copy_options::recursive);
    fs::copy(fs::path(VL_SAMPLE_DIR) / "data", data_ / "data",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    ASSERT_EQ(scr_init(), 0) << debug_.text();
    ASSERT_EQ(game_load_info(), 0);
    ASSERT_EQ(scr_game_init(), 0) << debug_.text();
    intextra_init();
    ASSERT_EQ(scr_enable(), 0);
    ASSERT_EQ(message_init(&game_misc_messages), 1);
    ASSERT_EQ(message_load(&game_misc_messages, "game\\misc.msg"), 1);
    clear_map();
    debug_.clear();
  }
  void TearDown() override {
    anim_stop_all();
    combat_state &= ~kCombatRunning;
    scripts_clear_requests();
    message_exit(&game_misc_messages);
    scr_game_exit();
    scr_exit();
    game_unload_info();
    queue_reset();
    host_set_tick_func(nullptr);
    CombatTest::TearDown();
  }

  static uint32_t clock() { return now_; }
  // Runs driver passes until no mover and no sequence is left.
  void run_out(int limit = 600) {
    for (int n = 0; n < limit && (anim_mover_count() > 0 || busy()); ++n) {
      now_ += 100;
      anim_tick();
    }
  }
  static bool busy() {
    for (int slot = 0; slot < kAnimSlotCount; ++slot)
      if (anim_sequence(slot)->current != kAnimSlotFree) return true;
    return false;
  }
  // The steps of the running sequence that moves or animates `o`.
  static std::vector<Step> steps_of(Object* o) {
    for (int slot = 0; slot < kAnimSlotCount; ++slot) {
      const AnimSequence* s = anim_sequence(slot);
      if (s->current == kAnimSlotFree) continue;
      bool mine = false;
      for (int k = 0; k < s->count; ++k) mine = mine || s->steps[k].object == o;
      if (!mine) continue;
      std::vector<Step> out;
      for (int k = 0; k < s->count; ++k) {
        const AnimStep& step = s->steps[k];
        out.push_back({step.kind, step.anim, step.tile});
      }
      return out;
    }
    return {};
  }
  // A critter of the sample's art on a hex.
  Object* walker(int tile) {
    Object* o = put(kSampleBot, tile);
    obj_change_fid(o, art_id(kArtCritters, 0, kAnimStand, 0, 0), nullptr);
    o->data.critter.combat.team = 1;
    return o;
  }
  static void in_combat(int ap) {
    combat_state |= kCombatRunning;
    obj_dude->data.critter.combat.ap = ap;
  }

  static inline uint32_t now_ = 0;
};

constexpr int kAny = -2;

TEST_F(ActionsTest, ALadderIsClimbedFromTheHexBesideIt) {
  Object* ladder = put(kSampleLadderDown, from_player(1, 3));
  const int beside = tile_in_direction(ladder->tile, 2, 1);
  ASSERT_EQ(action_use_object(obj_dude, ladder), 0);
  const std::vector<Step> want = {
      {kStepMoveToTile, kAnimWalk, beside},
      {kStepCallback, 0, kAny},
      {kStepRotateToTile, 0, ladder->tile},
      {kStepCallback, 0, kAny},
      {kStepNoop, 0, kAny},
      {kStepAnimate, kAnimClimbLadder, kAny},
      {kStepCallback, 0, kAny},
  };
  EXPECT_EQ(steps_of(obj_dude), want);
  // At the end of the climb the ladder leads the player to its destination.
  run_out();
  EXPECT_EQ(obj_dude->tile, 20300);
}

TEST_F(ActionsTest, UsingWalksThereTurnsAndUses) {
  Object* door = put(kSampleDoor, from_player(2, 3));
  ASSERT_EQ(action_use_object(obj_dude, door), 0);
  const std::vector<Step> want = {
      {kStepMoveToObject, kAnimWalk, kAny},
      {kStepRotateToTile, 0, door->tile},
      {kStepCallback, 0, kAny},
      {kStepCallback, 0, kAny},
      {kStepAnimate, kAnimUse, kAny},
      {kStepCallback, 0, kAny},
  };
  EXPECT_EQ(steps_of(obj_dude), want);
  run_out();
  EXPECT_EQ(obj_dist(obj_dude, door), 1);
  EXPECT_NE(door->frame, 0) << "the door opened";
}

TEST_F(ActionsTest, APickUpRunsFromFiveHexesAndTakesTheItem) {
  for (int hexes : {4, 5}) {
    SCOPED_TRACE(hexes);
    Object* item = put(kSampleSpanner, from_player(1, hexes));
    ASSERT_EQ(action_pick_up_object(obj_dude, item), 0);
    const std::vector<Step> steps = steps_of(obj_dude);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps[0].kind, kStepMoveToObject);
    EXPECT_EQ(steps[0].anim, hexes >= 5 ? kAnimRun : kAnimWalk);
    ASSERT_EQ(steps.size(), 7u);
    EXPECT_EQ(steps[4].anim, kAnimPickUp);
    run_out();
    EXPECT_EQ(item->owner, obj_dude);
    ASSERT_EQ(obj_move_to_tile(obj_dude, kPlayerTile, 0, nullptr), 0);
  }
  // Only items, and only what lies on the map.
  EXPECT_EQ(action_pick_up_object(obj_dude, put(kSampleDoor, from_player(3, 2))), -1);
  Object* carried = make(kSampleSpanner);
  obj_disconnect(carried, nullptr);
  ASSERT_EQ(item_add(walker(from_player(4, 2)), carried, 1), 0);
  EXPECT_EQ(action_pick_up_object(obj_dude, carried), -1);
}

TEST_F(ActionsTest, InCombatTheWalkEndsWithTheActionPointsAndTheActionStops) {
  Object* item = put(kSampleSpanner, from_player(1, 5));
  in_combat(2);
  ASSERT_EQ(action_pick_up_object(obj_dude, item), 0);
  const std::vector<Step> steps = steps_of(obj_dude);
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps[0].anim, kAnimWalk);
  run_out();
  EXPECT_EQ(tile_dist(obj_dude->tile, kPlayerTile), 2);
  EXPECT_EQ(item->owner, nullptr);
  EXPECT_NE(monitor().find("That is too far away."), std::string::npos) << monitor();
}

TEST_F(ActionsTest, AFixedContainerIsOpenedAndLooted) {
  // The sample's crate made a fixed one for the test.
  Object* crate = put(kSampleCrate, from_player(1, 1));
  item_proto_of(kSampleCrate).extended_flags &= ~kProtoCanPickUp;
  ASSERT_EQ(proto_action_can_pick_up(crate->pid), 0);
  ASSERT_EQ(action_pick_up_object(obj_dude, crate), 0);
  run_out();
  EXPECT_EQ(crate->owner, nullptr);
  EXPECT_NE(scripts_requests() & kRequestLoot, 0);
}

TEST_F(ActionsTest, SkillUseRefusals) {
  Object* other = walker(from_player(1, 1));
  Object* item = put(kSampleSpanner, from_player(2, 1));
  Object* tree = put(kSampleTree, from_player(3, 2));
  struct Case {
    int skill;
    Object* target;
    bool combat;
    int result;
  } cases[] = {
      {-1, other, false, -1},                 // no skill at all
      {kSkillTotal, other, false, -1},        // nor past the last
      {kSkillLightHealing, item, false, -1},  // healing wants a critter
      {kSkillFullHealing, tree, false, -1},
      {kSkillHandiwork, other, false, -1},    // handiwork: items and scenery
      {kSkillStealing, tree, false, -1},      // stealing: items and critters
      {kSkillStealing, obj_dude, false, -1},  // but not from oneself
      {kSkillExplosives, other, false, -1},   // explosives: no critters
      {kSkillDevices, other, false, -1},      // a plain critter is no machine
      {kSkillRobotRepair, other, false, -1},
      {kSkillLightHealing, other, true, -1},  // nothing but sneaking in combat
      {kSkillLightHealing, other, false, 0},
      {kSkillHandiwork, item, false, 0},
      {kSkillExplosives, tree, false, 0},
      {kSkillFirearms, tree, false, 0},  // outside the target skills: goes on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skill);
    if (c.combat) in_combat(10);
    EXPECT_EQ(skill_use(obj_dude, c.target, c.skill), c.result);
    combat_state &= ~kCombatRunning;
    anim_stop_all();
  }
  // Sneaking toggles at once, in combat too.
  in_combat(10);
  EXPECT_EQ(skill_use(obj_dude, other, kSkillSneaking), 0);
  EXPECT_NE(critter_player_flag_test(kPlayerFlagSneak), 0);
  EXPECT_EQ(action_use_skill_on_self(kSkillSneaking), 0);
  EXPECT_EQ(critter_player_flag_test(kPlayerFlagSneak), 0);
  EXPECT_EQ(action_use_skill_on_self(kSkillLightHealing), -1);
}

TEST_F(ActionsTest, TalkingNeedsAPathOverSceneryWithinTwelveHexes) {
  Object* near = walker(from_player(1, 3));
  Object* far = walker(from_player(1, 13));
  EXPECT_EQ(action_can_talk_to(obj_dude, near), 0);
  EXPECT_EQ(action_can_talk_to(obj_dude, far), -2);
  // A critter between does not stand in the way of talk; a ring of trees does.
  walker(from_player(1, 2));
  EXPECT_EQ(action_can_talk_to(obj_dude, near), 0);
  for (int d = 0; d < kRotationCount; ++d) put(kSampleTree, tile_in_direction(near->tile, d, 1));
  EXPECT_EQ(action_can_talk_to(obj_dude, near), -1);
  EXPECT_EQ(obj_scenery_blocking_at(nullptr, tile_in_direction(near->tile, 0, 1), 0)->pid,
            kSampleTree);
  EXPECT_EQ(obj_scenery_blocking_at(nullptr, near->tile, 0), nullptr);
  // Close enough, the player talks where it stands.
  Object* speaker = walker(from_player(4, 3));
  ASSERT_EQ(action_talk_to(obj_dude, speaker), 0);
  run_out();
  EXPECT_EQ(obj_dude->tile, kPlayerTile);
  EXPECT_NE(scripts_requests() & kRequestDialog, 0);
  EXPECT_EQ(action_talk_to(speaker, obj_dude), -1);
}

// Explosions and scripted damage: on a clear map with the player off to the side.
class ExplosionTest : public ActionsTest {
 protected:
  static constexpr int kCentre = 20120;
  // A critter with the explosion threshold and resistance given (shared by its prototype).
  // Its hit points are kFull, or `hp`.
  static constexpr int kFull = 30;
  Object* victim_at(int tile, int threshold = 0, int resistance = 0, int hp = kFull) {
    Object* o = walker(tile);
    data_of(o).base_stats[kStatDamageThreshold + kDamageExplosion] = threshold;
    data_of(o).base_stats[kStatDamageResistance + kDamageExplosion] = resistance;
    o->data.critter.hp = hp;
    EXPECT_GE(stat_get_value(o, kStatMaxHitPoints), kFull);
    return o;
  }
  static bool blast_art() { return art_exists(art_id(kArtMisc, kBlastArtExplosion, 0, 0, 0)) != 0; }
  static int objects() {
    int n = 0;
    for (Object* o = obj_find_first(); o != nullptr; o = obj_find_next()) ++n;
    return n;
  }
};

TEST_F(ExplosionTest, TheDamageIsTheRollLessThresholdAndResistanceAtTheCentreAndAround) {
  Object* centre = victim_at(kCentre, 2, 50);
  Object* near = victim_at(tile_in_direction(kCentre, 0, 2), 2, 50);
  Object* far = victim_at(tile_in_direction(kCentre, 3, 4), 2, 50);
  const int before = objects();
  ASSERT_EQ(action_explode(kCentre, 0, 10, 10, nullptr, 0), 0);
  // (10 - 2) less half of it.
  EXPECT_EQ(critter_get_hit_points(centre), kFull - 4);
  EXPECT_EQ(critter_get_hit_points(near), kFull - 4);
  EXPECT_EQ(critter_get_hit_points(far), kFull);
  // The explosion and its ring are gone again; nobody is blamed without a source.
  EXPECT_EQ(objects(), before);
  EXPECT_EQ(centre->data.critter.combat.who_hit_me, nullptr);
  EXPECT_EQ(scripts_requests() & kRequestCombat, 0);
  EXPECT_EQ(game_ui_is_disabled(), 0);
}

TEST_F(ExplosionTest, ADamageZeroExplosionStillRecordsTheSourceAndRequestsCombat) {
  for (int animate : {0, 1}) {
    SCOPED_TRACE(animate);
    scripts_clear_requests();
    Object* foe = victim_at(kCentre + 2 * animate);
    ASSERT_EQ(action_explode(foe->tile, 0, 0, 0, obj_dude, animate), 0);
    run_out();
    EXPECT_EQ(critter_get_hit_points(foe), kFull);
    EXPECT_EQ(foe->data.critter.combat.who_hit_me, obj_dude);
    EXPECT_NE(scripts_requests() & kRequestCombat, 0);
    obj_destroy(foe, nullptr);
  }
}

TEST_F(ExplosionTest, ASecondAnimatedExplosionWhileOnePlaysGivesMinusTwo) {
  if (!blast_art()) GTEST_SKIP() << "without blast art an explosion plays at once";
  Object* foe = victim_at(kCentre);
  const int before = objects();
  ASSERT_EQ(action_explode(kCentre, 0, 5, 5, nullptr, 1), 0);
  EXPECT_EQ(action_explode_running(), 1);
  EXPECT_EQ(game_ui_is_disabled(), 1);
  EXPECT_EQ(objects(), before + 7);
  EXPECT_EQ(action_explode(kCentre, 0, 5, 5, nullptr, 1), -2);
  EXPECT_EQ(objects(), before + 7);
  run_out();
  EXPECT_EQ(action_explode_running(), 0);
  EXPECT_EQ(game_ui_is_disabled(), 0);
  EXPECT_EQ(objects(), before);
  EXPECT_EQ(critter_get_hit_points(foe), kFull - 5);
}

// Played out, the blast hurts those around its centre too: each reacts in a
// sequence of its own, which the blast's wakes, and the one beside the
// centre dies of it. The ring goes off with the centre, whoever falls.
TEST_F(ExplosionTest, AnAnimatedExplosionReachesThoseAroundTheCentre) {
  if (!blast_art()) GTEST_SKIP() << "without blast art an explosion plays at once";
  Object* centre = victim_at(kCentre, 0, 0, 5);
  Object* near = victim_at(tile_in_direction(kCentre, 1, 2), 0, 0, 4);
  const int before = objects();
  ASSERT_EQ(action_explode(kCentre, 0, 6, 6, nullptr, 1), 0);
  EXPECT_EQ(action_explode_running(), 1);
  int sequences = 0;
  for (int slot = 0; slot < kAnimSlotCount; ++slot)
    if (anim_sequence(slot)->current != kAnimSlotFree) ++sequences;
  EXPECT_EQ(sequences, 2);
  int shown = 0;
  for (Object* o = obj_find_first(); o != nullptr; o = obj_find_next()) {
    if (art_fid_type(o->fid) == kArtMisc && (o->flags & kObjectHidden) == 0) ++shown;
  }
  EXPECT_EQ(shown, 7);
  run_out();
  EXPECT_EQ(action_explode_running(), 0);
  EXPECT_NE(critter_is_dead(centre), 0);
  EXPECT_NE(critter_is_dead(near), 0);
  EXPECT_EQ(objects(), before);
  EXPECT_EQ(game_ui_is_disabled(), 0);
}

TEST_F(ExplosionTest, WithoutItsArtAnAnimatedExplosionGoesOffAtOnce) {
  ASSERT_TRUE(std::filesystem::remove(data_ / "art" / "misc" / "blast.frm"));
  art_flush();  // what is known of the art files
  ASSERT_FALSE(blast_art());
  Object* centre = victim_at(kCentre);
  Object* near = victim_at(tile_in_direction(kCentre, 1, 2), 0, 0, 4);
  const int before = objects();
  ASSERT_EQ(action_explode(kCentre, 0, 6, 6, nullptr, 1), 0);
  EXPECT_EQ(action_explode_running(), 0);
  EXPECT_EQ(critter_get_hit_points(centre), kFull - 6);
  EXPECT_NE(critter_is_dead(near), 0);
  EXPECT_EQ(objects(), before);
  EXPECT_EQ(game_ui_is_disabled(), 0);
}

TEST_F(ExplosionTest, TheSourceGetsTheExperienceOfWhomItKills) {
  Object* foe = victim_at(kCentre, 0, 0, 3);
  data_of(foe).experience = 40;
  const int experience = stat_pc_get(kPcStatExperience);
  ASSERT_EQ(action_explode(kCentre, 0, 8, 8, obj_dude, 0), 0);
  EXPECT_NE(critter_is_dead(foe), 0);
  EXPECT_EQ(stat_pc_get(kPcStatExperience), experience + 40);
  // A dead critter is no one to start a fight.
  EXPECT_EQ(scripts_requests() & kRequestCombat, 0);
}

TEST_F(ExplosionTest, TheSourceDestroyedMeanwhileCountsAsNone) {
  if (!blast_art()) GTEST_SKIP() << "without blast art an explosion plays at once";
  Object* bomber = victim_at(tile_in_direction(kCentre, 3, 8));
  Object* foe = victim_at(kCentre);
  ASSERT_EQ(action_explode(kCentre, 0, 1, 1, bomber, 1), 0);
  obj_destroy(bomber, nullptr);
  run_out();
  EXPECT_EQ(critter_get_hit_points(foe), kFull - 1);
  EXPECT_EQ(foe->data.critter.combat.who_hit_me, nullptr);
  EXPECT_EQ(scripts_requests() & kRequestCombat, 0);
}

TEST_F(ExplosionTest, ScriptedDamage) {
  Object* foe = victim_at(kCentre);
  data_of(foe).base_stats[kStatDamageThreshold + kDamageFire] = 3;
  data_of(foe).base_stats[kStatDamageResistance + kDamageFire] = 0;
  const int before = objects();
  // Exact: the maximum, whatever the threshold.
  action_damage_critter(kCentre, 0, 1, 7, kDamageFire, 0, 1);
  EXPECT_EQ(critter_get_hit_points(foe), kFull - 7);
  // Rolled: less the threshold of the type.
  action_damage_critter(kCentre, 0, 5, 5, kDamageFire, 0, 0);
  EXPECT_EQ(critter_get_hit_points(foe), kFull - 9);
  // Animated: the effect object goes when its sequence ends.
  action_damage_critter(kCentre, 0, 5, 5, kDamageFire, 1, 1);
  run_out();
  EXPECT_EQ(objects(), before);
  EXPECT_EQ(critter_get_hit_points(foe), kFull - 14);
  EXPECT_EQ(game_ui_is_disabled(), 0);
  // Refused: a type outside 0..6, a tile without a critter, a tile off the grid.
  for (int type : {-1, kDamageTypeCount}) action_damage_critter(kCentre, 0, 5, 5, type, 0, 1);
  action_damage_critter(kCentre + 1, 0, 5, 5, kDamageFire, 0, 1);
  action_damage_critter(-5, 0, 5, 5, kDamageFire, 0, 1);
  EXPECT_EQ(critter_get_hit_points(foe), kFull - 14);
  EXPECT_EQ(objects(), before);
}

class PushTest : public ActionsTest {
 protected:
  void SetUp() override {
    ActionsTest::SetUp();
    if (HasFatalFailure()) return;
    pushed_ = walker(from_player(1, 1));
    pushed_->data.critter.combat.team = 0;
    ASSERT_EQ(obj_attach_script(pushed_, kScriptCritter, sample_script_index("vlpusher")), 0);
    exec_script_proc(pushed_->sid, kScriptProcStart);
    game_set_global_var(24, 0);
    game_set_global_var(25, 0);
  }
  Object* pushed_ = nullptr;
};

TEST_F(PushTest, APushedCritterStepsAsideAlongTheFirstFreeDirection) {
  ASSERT_EQ(action_can_be_pushed(obj_dude, pushed_), 1);
  // Straight on (direction 1) is taken: the next is one turn clockwise.
  put(kSampleTree, tile_in_direction(pushed_->tile, 1, 1));
  ASSERT_EQ(action_push_critter(obj_dude, pushed_), 0);
  run_out();
  EXPECT_EQ(pushed_->tile, tile_in_direction(from_player(1, 1), 2, 1));
  EXPECT_EQ(game_get_global_var(24), 1);
}

TEST_F(PushTest, APushFailsWhenRefusedOrHemmedIn) {
  game_set_global_var(25, 1);
  EXPECT_EQ(action_push_critter(obj_dude, pushed_), -1);
  EXPECT_EQ(game_get_global_var(24), 1);
  game_set_global_var(25, 0);
  // All six neighbours blocked (the player is one of them).
  for (int d = 0; d < kRotationCount; ++d) {
    const int tile = tile_in_direction(pushed_->tile, d, 1);
    if (tile != kPlayerTile) put(kSampleTree, tile);
  }
  EXPECT_EQ(action_push_critter(obj_dude, pushed_), -1);
  EXPECT_EQ(pushed_->tile, from_player(1, 1));
  // Who cannot be pushed: oneself, and a foe fighting the pusher in combat.
  EXPECT_EQ(action_can_be_pushed(obj_dude, obj_dude), 0);
  in_combat(10);
  pushed_->data.critter.combat.who_hit_me = obj_dude;
  EXPECT_EQ(action_can_be_pushed(obj_dude, pushed_), 0);
  pushed_->data.critter.combat.who_hit_me = nullptr;
  EXPECT_EQ(action_can_be_pushed(obj_dude, pushed_), 1);
}

}  // namespace
}  // namespace rulestest
