// The sequences of attacks: for attack records made by hand, the steps each registers (kind,
// object, animation, delay and the sound asked for) against lists worked out from the rules of
// the swing, the shot, the throw and the blast; the death animations by damage type and
// violence; knockbacks and falls; the end of a death; and weapons that blow up or fly away.
#include "rules/combat_anim.h"

#include <string>

#include "rules/combat_fixture.h"
#include "rules/trait.h"
#include "tools/sample/art.h"

namespace rulestest {
namespace {

using namespace sample;

struct Traced {
  int slot;
  int kind;
  Object* object;
  int anim;
  int delay;
  std::string sound;
  int32_t extra;
  intptr_t param;
  AnimCallback callback;
};
std::vector<Traced> traced;
void trace(int slot, const AnimStep& step, const char* sound) {
  traced.push_back({slot, step.kind, step.object, step.anim, step.delay, sound ? sound : "",
                    step.extra, step.param, step.callback});
}

// An expected step: kind, object (null: any), animation, delay and, for a sound, its name.
struct Want {
  int kind;
  Object* object;
  int anim;
  int delay;
  const char* sound = nullptr;
};
// A sound step of the tests: no sound is loaded, so it is a no-op step.
Want sound(Object* o, const char* name, int delay) { return {kStepNoop, o, 0, delay, name}; }
Want play(Object* o, int anim, int delay) { return {kStepAnimate, o, anim, delay}; }
Want step(int kind, Object* o, int delay) { return {kind, o, 0, delay}; }

std::string describe(const Traced& t) {
  return "kind " + std::to_string(t.kind) + " anim " + std::to_string(t.anim) + " delay " +
         std::to_string(t.delay) + (t.sound.empty() ? "" : " " + t.sound);
}

class AnimTest : public CombatTest {
 protected:
  static constexpr int kHuman = 0;  // the critter art with every fight animation

  void SetUp() override {
    CombatTest::SetUp();
    if (HasFatalFailure()) return;
    clear_map();
    set_violence(3);
    attacker_ = obj_dude;
    dress(attacker_, 0);
    defender_ = fighter(from_player(1, 4), 4);
    traced.clear();
    anim_set_step_trace(trace);
  }
  void TearDown() override {
    anim_set_step_trace(nullptr);
    CombatTest::TearDown();
  }

  static void set_violence(int level) {
    config_set_value(&game_config, "preferences", "violence_level", level);
  }
  // Gives a critter the full art, with a weapon code.
  static void dress(Object* critter, int weapon) {
    obj_change_fid(critter, art_id(kArtCritters, kHuman, 0, weapon, 0), nullptr);
  }
  Object* fighter(int tile, int rotation, int32_t pid = kFieldBotPid) {
    Object* critter = foe(pid, tile);
    dress(critter, 0);
    critter->rotation = rotation;
    return critter;
  }

  AttackRecord record(int hit_mode, int32_t attacker_flags) {
    AttackRecord r;
    combat_attack_record_init(&r, attacker_, defender_, hit_mode, kHitLocationTorso);
    r.attacker_flags = attacker_flags;
    return r;
  }

  // The steps registered in one slot.
  static std::vector<Traced> in_slot(int slot) {
    std::vector<Traced> out;
    for (const Traced& t : traced)
      if (t.slot == slot) out.push_back(t);
    return out;
  }

  static void expect_steps(const std::vector<Traced>& got, const std::vector<Want>& want) {
    const size_t n = std::max(got.size(), want.size());
    for (size_t i = 0; i < n; ++i) {
      if (i >= got.size()) {
        ADD_FAILURE() << "missing step " << i << ": kind " << want[i].kind;
        continue;
      }
      if (i >= want.size()) {
        ADD_FAILURE() << "extra step " << i << ": " << describe(got[i]);
        continue;
      }
      const Traced& g = got[i];
      const Want& w = want[i];
      EXPECT_EQ(g.kind, w.kind) << "step " << i << ": " << describe(g);
      if (w.object != nullptr) {
        EXPECT_EQ(g.object, w.object) << "step " << i << ": " << describe(g);
      }
      EXPECT_EQ(g.anim, w.anim) << "step " << i << ": " << describe(g);
      EXPECT_EQ(g.delay, w.delay) << "step " << i << ": " << describe(g);
      if (w.sound != nullptr) {
        EXPECT_EQ(g.sound, w.sound) << "step " << i;
      }
    }
  }

  Object* attacker_ = nullptr;
  Object* defender_ = nullptr;
};

// A blow that lands: the turn, the swing's sound with the swing, the blow's sound at the
// swing's action frame (2) and, with it, the defender's hit from the front.
TEST_F(AnimTest, AMeleeHitSoundsAtTheBlowAndTheDefenderReacts) {
  AttackRecord r = record(kHitModePunch, kCombatResultHit);
  r.defender_damage = 3;
  ASSERT_EQ(combat_attack_animation(&r), 0);
  ASSERT_FALSE(traced.empty());
  expect_steps(in_slot(traced[0].slot),
               {step(kStepRotateToTile, attacker_, -1), sound(attacker_, "HMWARRAQ", 0),
                play(attacker_, kAnimPunch, 0), sound(attacker_, "HMWARRZQ", 2),
                sound(defender_, "HMWARRAO", 0), play(defender_, kAnimHitFront, 0)});
}

// A miss against a standing defender: both action frames fall together. The punch lands at its
// frame 2, the dodge at its frame 1: the dodge follows one frame later. The kick lands at frame
// 0: the dodge starts first and the kick one frame later. A knocked-down defender does not
// dodge.
TEST_F(AnimTest, AMissIsDodgedSoThatBothActionFramesMeet) {
  {
    AttackRecord r = record(kHitModePunch, 0);
    ASSERT_EQ(combat_attack_animation(&r), 0);
    expect_steps(in_slot(traced[0].slot),
                 {step(kStepRotateToTile, attacker_, -1), sound(attacker_, "HMWARRAQ", 0),
                  play(attacker_, kAnimPunch, 0), sound(defender_, "HMWARRAN", 1),
                  play(defender_, kAnimDodge, 0)});
  }
  anim_stop_all();
  traced.clear();
  {
    AttackRecord r = record(kHitModeKick, 0);
    ASSERT_EQ(combat_attack_animation(&r), 0);
    expect_steps(in_slot(traced[0].slot),
                 {step(kStepRotateToTile, attacker_, -1), sound(defender_, "HMWARRAN", 0),
                  play(defender_, kAnimDodge, 0), sound(attacker_, "HMWARRAR", 1),
                  play(attacker_, kAnimKick, 0)});
  }
  anim_stop_all();
  traced.clear();
  // Neither a knocked-down critter nor a thing dodges.
  defender_->data.critter.combat.results |= kCombatResultKnockedDown;
  Object* tree = put(kSampleTree, from_player(0, 1));
  for (Object* defender : {defender_, tree}) {
    traced.clear();
    defender_ = defender;
    AttackRecord r = record(kHitModePunch, 0);
    ASSERT_EQ(combat_attack_animation(&r), 0);
    expect_steps(in_slot(traced[0].slot),
                 {step(kStepRotateToTile, attacker_, -1), sound(attacker_, "HMWARRAQ", 0),
                  play(attacker_, kAnimPunch, 0)});
    anim_stop_all();
  }
}

// A shot that hits 4 hexes away: the dart starts hidden on the hex in front of the shooter,
// shows at the shot's action frame (2) and flies to the defender; its hit sound and the
// defender's reaction wait the hexes of its line less one (the line from the hex in front holds
// 4 hexes: 3). The shooter lowers its gun after everything.
TEST_F(AnimTest, AShotFliesAndTheHitWaitsForItsImpact) {
  wield(attacker_, kSamplePistol);
  dress(attacker_, 5);
  AttackRecord r = record(kHitModeRightPrimary, kCombatResultHit);
  r.defender_damage = 2;
  ASSERT_EQ(combat_attack_animation(&r), 0);
  std::vector<Traced> got = in_slot(traced[0].slot);
  ASSERT_GT(got.size(), 4u);
  Object* dart = got[4].object;
  ASSERT_NE(dart, nullptr);
  EXPECT_EQ(dart->fid, art_id(kArtMisc, kSampleDartArt, 0, 0, 0));
  EXPECT_EQ(dart->tile, from_player(1, 1));
  EXPECT_NE(dart->flags & kObjectHidden, 0);
  const int impact = tile_dist(from_player(1, 1), defender_->tile);
  EXPECT_EQ(impact, 3);
  expect_steps(got, {step(kStepRotateToTile, attacker_, -1),
                     play(attacker_, kAnimRaiseWeapon, -1),
                     sound(attacker_, "WAD1XXX1", -1),
                     play(attacker_, kAnimSingleShot, 0),
                     step(kStepClearFlags, dart, 2),
                     sound(dart, "WFD1XXX1", 0),
                     {kStepMoveStraight, dart, 0, 0},
                     step(kStepHide, dart, -1),
                     sound(dart, nullptr, impact),
                     sound(defender_, "HMWARRAO", impact),
                     play(defender_, kAnimHitFront, 0),
                     play(attacker_, kAnimLowerWeapon, -1)});
  EXPECT_EQ(got[7].extra, kAnimStepAlways) << "the dart goes even when the shot is cut short";
  // A miss flies to where it landed, without waiting.
  anim_stop_all();
  traced.clear();
  AttackRecord miss = record(kHitModeRightPrimary, 0);
  miss.target_tile = from_player(1, 6);
  ASSERT_EQ(combat_attack_animation(&miss), 0);
  got = in_slot(traced[0].slot);
  ASSERT_GT(got.size(), 8u);
  EXPECT_EQ(got[6].kind, kStepMoveStraight);
  EXPECT_EQ(got[8].delay, 0);
}

// Without a projectile a missed standing target dodges at the shot's action frame; a
// knocked-down one does not.
TEST_F(AnimTest, AShotWithoutProjectileIsDodgedByAStandingTarget) {
  wield(attacker_, kSampleArcLance);
  dress(attacker_, 7);
  for (bool down : {false, true}) {
    SCOPED_TRACE(down ? "knocked down" : "standing");
    traced.clear();
    defender_->data.critter.combat.results = down ? kCombatResultKnockedDown : 0;
    AttackRecord r = record(kHitModeRightPrimary, 0);
    ASSERT_EQ(combat_attack_animation(&r), 0);
    std::vector<Want> want = {
        step(kStepRotateToTile, attacker_, -1), play(attacker_, kAnimRaiseWeapon, -1),
        sound(attacker_, "WAA1XXX1", -1), play(attacker_, kAnimSingleShot, 0)};
    if (!down) want.push_back(play(defender_, kAnimDodge, 2));
    want.push_back(play(attacker_, kAnimLowerWeapon, -1));
    expect_steps(in_slot(traced[0].slot), want);
    anim_stop_all();
  }
}

// A burst that hits two critters besides its target: the shot's sequence wakes one waiting slot
// per extra when the dart lands (the impact delay on the first, none on the second), and each
// extra's own sequence, registered after it in that slot, holds its reaction.
TEST_F(AnimTest, ABurstsExtrasStartWhenItLands) {
  wield(attacker_, kSampleDrumGun);
  dress(attacker_, 8);
  Object* first = fighter(from_player(1, 5), 4);
  Object* second = fighter(from_player(2, 4), 4);
  AttackRecord r = record(kHitModeRightSecondary, kCombatResultHit);
  r.extras_count = 2;
  r.extras[0] = first;
  r.extras[1] = second;
  for (int i = 0; i < 2; ++i) {
    r.extras_damage[i] = 1;
    r.extras_flags[i] = 0;
    r.extras_knockback[i] = 0;
  }
  ASSERT_EQ(combat_attack_animation(&r), 0);
  const int main_slot = traced[0].slot;
  std::vector<Traced> got = in_slot(main_slot);
  std::vector<const Traced*> wakes;
  for (const Traced& t : got)
    if (t.kind == kStepWake) wakes.push_back(&t);
  ASSERT_EQ(wakes.size(), 2u);
  const int impact = tile_dist(from_player(1, 1), defender_->tile);
  EXPECT_EQ(wakes[0]->delay, impact);
  EXPECT_EQ(wakes[1]->delay, 0);
  EXPECT_EQ(got[3].anim, kAnimBurst);
  int index = 0;
  for (Object* extra : {first, second}) {
    const int slot = static_cast<int>(wakes[index++]->param);
    EXPECT_NE(slot, main_slot);
    expect_steps(in_slot(slot), {sound(extra, "HMWARRAO", 0), play(extra, kAnimHitFront, 0)});
    AnimSequence* s = anim_sequence(slot);
    EXPECT_NE(s->flags & kAnimSeqWaiting, 0) << "not started before the wake step";
    EXPECT_NE(s->flags & kAnimSeqUninterruptible, 0);
  }
}

// A thrown charge: no raising of a weapon; the charge itself flies (taken from the hand, the
// thrower's other charge put there), and at the impact turns back into itself, then into the
// blast, plays and goes; six ring objects round the defender's hex show one after the other,
// the first 2 frames late (4 for a plasma charge, with its own blast art).
TEST_F(AnimTest, AThrownChargeBlastsWithARingOfSix) {
  for (int damage_type : {kDamageExplosion, kDamagePlasma}) {
    SCOPED_TRACE(damage_type);
    item_proto_of(kSampleBlastCharge).data.weapon.damage_type = damage_type;
    traced.clear();
    Object* charge = wield(attacker_, kSampleBlastCharge);
    Object* spare = make(kSampleBlastCharge);
    obj_disconnect(spare, nullptr);
    ASSERT_EQ(item_add(attacker_, spare, 1), 0);
    const int charge_fid = charge->fid;
    AttackRecord r = record(kHitModeRightPrimary, kCombatResultHit);
    ASSERT_EQ(combat_attack_animation(&r), 0);
    EXPECT_EQ(item_count(attacker_, charge), 0) << "the charge left the hand";
    Object* held = item_in_hand_for_hit_mode(attacker_, kHitModeRightPrimary);
    ASSERT_NE(held, nullptr) << "the spare charge took its place";
    EXPECT_EQ(held->pid, kSampleBlastCharge);
    const int blast =
        art_id(kArtMisc, damage_type == kDamagePlasma ? kBlastArtPlasma : kBlastArtThrown, 0, 0, 0);
    std::vector<Want> want = {step(kStepRotateToTile, attacker_, -1),
                              sound(attacker_, "HMWARRAS", -1),
                              play(attacker_, kAnimThrow, 0),
                              step(kStepClearFlags, charge, 2),
                              sound(charge, nullptr, 0),
                              {kStepMoveStraight, charge, 0, 0},
                              step(kStepChangeFid, charge, -1),
                              step(kStepChangeFid, charge, -1),
                              sound(charge, nullptr, 0),
                              {kStepAnimateAndHide, charge, 0, 0}};
    for (int i = 0; i < kBlastRingCount; ++i) {
      want.push_back(
          step(kStepClearFlags, nullptr, i == 0 ? (damage_type == kDamagePlasma ? 4 : 2) : 0));
      want.push_back({kStepAnimateAndHide, nullptr, 0, 0});
    }
    want.push_back(sound(defender_, nullptr, 0));
    want.push_back(play(defender_, kAnimHitFront, 0));
    want.push_back(step(kStepHide, charge, -1));
    for (int i = 0; i < kBlastRingCount; ++i) want.push_back(step(kStepHide, nullptr, -1));
    // The thrower's hand holds a charge, which has no weapon art: back to standing unarmed.
    want.push_back(step(kStepChangeFid, attacker_, -1));
    std::vector<Traced> got = in_slot(traced[0].slot);
    expect_steps(got, want);
    ASSERT_EQ(got.size(), want.size());
    EXPECT_EQ(anim_sequence(traced[0].slot)->steps[6].tile, charge_fid);
    EXPECT_EQ(anim_sequence(traced[0].slot)->steps[7].tile, blast);
    for (int i = 0; i < kBlastRingCount; ++i) {
      Object* ring = got[10 + 2 * i].object;
      ASSERT_NE(ring, nullptr);
      EXPECT_EQ(ring->fid, blast);
      EXPECT_EQ(ring->tile, tile_in_direction(defender_->tile, i, 1));
      EXPECT_NE(ring->flags & kObjectHidden, 0);
      EXPECT_EQ(got[25 + i].object, ring);
    }
    anim_stop_all();  // the charge and the ring are gone with the sequence
    EXPECT_EQ(obj_find_first_at_tile(0, tile_in_direction(defender_->tile, 0, 1)), nullptr);
  }
}

// A dud flies and lies where it lands, back in its own art, without a blast.
TEST_F(AnimTest, ADudChargeFliesAndLiesWithoutBlast) {
  Object* charge = wield(attacker_, kSampleBlastCharge);
  const int charge_fid = charge->fid;
  AttackRecord r = record(kHitModeRightPrimary, kCombatResultHit | kCombatResultThrowFumble);
  ASSERT_EQ(combat_attack_animation(&r), 0);
  const int impact = tile_dist(from_player(1, 1), defender_->tile);
  std::vector<Traced> got = in_slot(traced[0].slot);
  expect_steps(got, {step(kStepRotateToTile, attacker_, -1),
                     sound(attacker_, "HMWARRAS", -1),
                     play(attacker_, kAnimThrow, 0),
                     step(kStepClearFlags, charge, 2),
                     sound(charge, nullptr, 0),
                     {kStepMoveStraight, charge, 0, 0},
                     sound(charge, nullptr, impact),
                     sound(defender_, nullptr, impact),
                     play(defender_, kAnimHitFront, 0),
                     step(kStepChangeFid, charge, -1),
                     step(kStepChangeFid, attacker_, -1)});
  ASSERT_EQ(got.size(), 11u);
  EXPECT_EQ(anim_sequence(traced[0].slot)->steps[9].tile, charge_fid);
  anim_stop_all();
  EXPECT_EQ(charge->flags & kObjectHidden, kObjectHidden) << "stopped before it showed";
  EXPECT_NE(charge->tile, -1) << "a dud stays on the map";
}

// The death animations by damage type and violence, for a blow of 50 points from the front
// by a burst (not the single shot's own rule): 0 and 1 fall plainly, 2 takes the plain table, 3
// the gory one; little damage falls plainly even at 3, and from behind the fall is 21.
TEST_F(AnimTest, DeathsByDamageTypeAndViolence) {
  Object* gun = wield(attacker_, kSampleDrumGun);
  ProtoWeaponData& w = item_proto_of(kSampleDrumGun).data.weapon;
  const int plain[7] = {26, 28, 24, 24, 27, 20, 23};
  const int gory[7] = {25, 28, 33, 32, 30, 20, 31};
  for (int violence = 0; violence <= 3; ++violence) {
    set_violence(violence);
    for (int type = 0; type < 7; ++type) {
      w.damage_type = type;
      const int want = violence <= 1 ? 20 : violence == 2 ? plain[type] : gory[type];
      EXPECT_EQ(combat_death_anim(attacker_, defender_, gun, 50, kAnimBurst, 1), want)
          << "violence " << violence << " type " << type;
    }
  }
  w.damage_type = kDamageLaser;
  EXPECT_EQ(combat_death_anim(attacker_, defender_, gun, 10, kAnimBurst, 1), 20) << "small";
  EXPECT_EQ(combat_death_anim(attacker_, defender_, gun, 10, kAnimBurst, 0), 21) << "behind";
  EXPECT_EQ(combat_death_anim(attacker_, defender_, gun, 20, kAnimBurst, 1), 28) << "not big";
  w.damage_type = 9;  // outside the tables: normal damage
  EXPECT_EQ(combat_death_anim(attacker_, defender_, gun, 50, kAnimBurst, 1), 25);
  EXPECT_NE(debug_.text().find("damage type 9"), std::string::npos);
  // Close blows and single shots of normal damage: the plain fall unless bloody (or big for the
  // shot) at violence 3.
  w.damage_type = kDamageNormal;
  EXPECT_EQ(combat_death_anim(attacker_, defender_, gun, 50, kAnimSwing, 1), 20);
  EXPECT_EQ(combat_death_anim(attacker_, defender_, gun, 50, kAnimSingleShot, 1), 23);
  EXPECT_EQ(combat_death_anim(attacker_, defender_, gun, 30, kAnimSingleShot, 1), 20);
  trait_set(8, -1);
  EXPECT_EQ(combat_death_anim(attacker_, defender_, gun, 1, kAnimSwing, 1), 23) << "bloody";
  trait_set(-1, -1);
  // A critter that always bursts, from violence 2.
  Object* swarm = fighter(from_player(0, 3), 3, kSampleHuskSwarm);
  set_violence(2);
  EXPECT_EQ(combat_death_anim(attacker_, swarm, gun, 1, kAnimSwing, 1), 31);
  set_violence(1);
  EXPECT_EQ(combat_death_anim(attacker_, swarm, gun, 1, kAnimSwing, 1), 20);
}

// A death in a sequence: its sound (variant 3), the animation, the lying follow-up at violence
// above 0, and the end of the death, which runs even when cut short. At violence 0 no follow-up.
TEST_F(AnimTest, ADeathPlaysItsFallAndItsEnd) {
  for (int violence : {3, 0}) {
    SCOPED_TRACE(violence);
    set_violence(violence);
    traced.clear();
    AttackRecord r = record(kHitModePunch, kCombatResultHit);
    r.defender_damage = 5;
    r.defender_flags = kCombatResultDead;
    ASSERT_EQ(combat_attack_animation(&r), 0);
    std::vector<Want> want = {
        step(kStepRotateToTile, attacker_, -1), sound(attacker_, "HMWARRAQ", 0),
        play(attacker_, kAnimPunch, 0),         sound(attacker_, "HMWARRZQ", 2),
        sound(defender_, "HMWARRZA", 0),        play(defender_, kAnimFallFromFront, 0)};
    if (violence > 0) want.push_back(play(defender_, kAnimLyingAfterFront, -1));
    want.push_back({kStepCallback, nullptr, 0, -1});
    std::vector<Traced> got = in_slot(traced[0].slot);
    expect_steps(got, want);
    ASSERT_EQ(got.size(), want.size());
    EXPECT_EQ(got.back().callback, combat_death_finish);
    EXPECT_EQ(got.back().extra, kAnimStepAlways);
    anim_stop_all();
  }
}

// A burning death (fire, big damage, violence 3): its run is drawn as distance 2..5, then
// direction 0..5, only then; the victim turns, runs with animation 33 and collapses (29).
TEST_F(AnimTest, ABurningDeathRunsADrawnWayThenCollapses) {
  Object* gun = wield(attacker_, kSampleDrumGun);
  dress(attacker_, 8);
  item_proto_of(kSampleDrumGun).data.weapon.damage_type = kDamageFire;
  ASSERT_EQ(combat_death_anim(attacker_, defender_, gun, 50, kAnimBurst, 1), kAnimDeathBurningRun);
  draws.clear();
  traced.clear();
  ASSERT_EQ(anim_begin(kAnimBeginReserved), 0);
  combat_critter_reaction(defender_, 50, kCombatResultDead, gun, 1, 0, 1, kAnimBurst, attacker_, 0);
  ASSERT_EQ(ranges(), (std::vector<std::pair<int, int>>{{2, 5}, {0, 5}}));
  const int tile = tile_in_direction(defender_->tile, draws[1].value, draws[0].value);
  std::vector<Traced> got = traced;
  ASSERT_EQ(anim_end(), 0);
  expect_steps(got, {sound(defender_, "HMWARRBN", 0),
                     play(defender_, kAnimDeathBurningRun, 0),
                     step(kStepRotateToTile, defender_, -1),
                     {kStepMoveStraight, defender_, kAnimDeathBurningRun, -1},
                     sound(defender_, "HMWARRBJ", -1),
                     play(defender_, kAnimDeathCollapse, 0),
                     {kStepCallback, nullptr, 0, -1}});
  EXPECT_EQ(anim_sequence(got[0].slot)->steps[3].tile, tile);
}

// Knockback: the victim slides over the free hexes in the direction from its attacker, stopping
// before a blocker, then gets up; a critter no blow throws back falls where it stands.
TEST_F(AnimTest, KnockbackStopsAtABlockerAndRootedCrittersFallInPlace) {
  Object* wall = fighter(from_player(1, 7), 4);  // two hexes behind the victim's slide
  AttackRecord r = record(kHitModePunch, kCombatResultHit);
  r.defender_damage = 5;
  r.defender_knockback = 4;
  ASSERT_EQ(combat_attack_animation(&r), 0);
  std::vector<Traced> got = in_slot(traced[0].slot);
  ASSERT_EQ(got.size(), 7u);
  expect_steps({got.begin() + 4, got.end()}, {sound(defender_, "HMWARRBA", 0),
                                              {kStepKnockback, defender_, kAnimFallFromFront, 0},
                                              play(defender_, kAnimProneToStanding, -1)});
  EXPECT_EQ(anim_sequence(traced[0].slot)->steps[5].tile, from_player(1, 6));
  (void)wall;
  anim_stop_all();
  traced.clear();

  // Facing the player, with nothing behind it.
  Object* husk = fighter(from_player(2, 3), 5, kSampleRootedHusk);
  defender_ = husk;
  AttackRecord down = record(kHitModePunch, kCombatResultHit);
  down.defender_flags = kCombatResultKnockedDown;
  down.defender_knockback = 3;
  ASSERT_EQ(combat_attack_animation(&down), 0);
  got = in_slot(traced[0].slot);
  ASSERT_EQ(got.size(), 6u);
  expect_steps({got.begin() + 4, got.end()},
               {sound(husk, "HMWARRBA", 0), play(husk, kAnimFallFromFront, 0)});
}

// A fall turns away from what stands close behind or in front of the critter.
TEST_F(AnimTest, AFallTurnsAwayFromABlocker) {
  defender_->rotation = 4;  // facing the player; behind it lies direction 1
  int fall = kAnimFallFromFront;
  combat_anim_fall_direction(defender_, &fall);
  EXPECT_EQ(fall, kAnimFallFromFront);
  fighter(tile_in_direction(defender_->tile, 1, 2), 0);
  combat_anim_fall_direction(defender_, &fall);
  EXPECT_EQ(fall, kAnimFallFromBack);
  fall = kAnimFallFromBack;
  fighter(tile_in_direction(defender_->tile, 4, 1), 0);
  combat_anim_fall_direction(defender_, &fall);
  EXPECT_EQ(fall, kAnimFallFromFront);
}

// The end of a death: the corpse stops blocking and lies flat (unless its kind's corpse
// blocks); after the blown-apart death it drops what it carried, unless its kind keeps it.
TEST_F(AnimTest, TheEndOfADeath) {
  struct Case {
    int32_t pid;
    int anim;
    bool blocks;
    bool drops;
  };
  const Case cases[] = {
      {kFieldBotPid, 31, false, true},
      {kFieldBotPid, 20, false, false},
      {kSampleCairnWarden, 31, true, true},
      {kSampleHuskSwarm, 31, false, false},
  };
  int tile = from_player(0, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pid);
    Object* critter = fighter(tile, 0, c.pid);
    Object* item = make(kSampleSpanner);
    obj_disconnect(item, nullptr);
    ASSERT_EQ(item_add(critter, item, 1), 0);
    combat_death_finish(critter, reinterpret_cast<void*>(static_cast<intptr_t>(c.anim)));
    EXPECT_EQ((critter->flags & kObjectNoBlock) == 0, c.blocks);
    EXPECT_EQ((critter->flags & kObjectFlat) == 0, c.blocks);
    EXPECT_EQ(item_count(critter, item) == 0, c.drops);
    tile = tile_in_direction(tile, 0, 2);
  }
}

// Weapon effects of a critical failure run even when the sequence is cut short: a weapon that
// blows up leaves its holder's hands and the map; one that is dropped lies at its feet.
TEST_F(AnimTest, AWeaponThatBlowsUpIsGoneEvenWhenCutShort) {
  Object* spanner = wield(attacker_, kSampleSpanner);
  dress(attacker_, 4);
  AttackRecord r = record(kHitModeRightPrimary, kCombatResultCritical);
  r.attacker_flags |= kCombatResultExplodes;
  ASSERT_EQ(combat_attack_animation(&r), 0);
  std::vector<Traced> got = in_slot(traced[0].slot);
  bool blows = false;
  for (const Traced& t : got)
    blows = blows || (t.kind == kStepAnimateAndHide && t.object == spanner);
  EXPECT_TRUE(blows);
  anim_stop_all();
  EXPECT_EQ(item_in_hand_for_hit_mode(attacker_, kHitModeRightPrimary), nullptr);
  for (Object* o = obj_find_first(); o != nullptr; o = obj_find_next())
    EXPECT_NE(o->pid, kSampleSpanner);

  traced.clear();
  Object* second = wield(attacker_, kSampleSpanner);
  dress(attacker_, 4);
  AttackRecord drop =
      record(kHitModeRightPrimary, kCombatResultCritical | kCombatResultDropsWeapon);
  ASSERT_EQ(combat_attack_animation(&drop), 0);
  anim_stop_all();
  EXPECT_EQ(item_count(attacker_, second), 0);
  EXPECT_EQ(second->tile, attacker_->tile);
}

// A defender that a hit disarms drops its own weapon, not the attacker's.
TEST_F(AnimTest, ADisarmedDefenderDropsItsOwnWeapon) {
  Object* pole = wield(defender_, kSampleLongPole);
  Object* spanner = wield(attacker_, kSampleSpanner);
  dress(attacker_, 4);
  AttackRecord r = record(kHitModeRightPrimary, kCombatResultHit);
  r.defender_flags = kCombatResultDropsWeapon;
  ASSERT_EQ(combat_attack_animation(&r), 0);
  anim_stop_all();
  EXPECT_EQ(item_count(defender_, pole), 0);
  EXPECT_EQ(pole->tile, defender_->tile);
  EXPECT_EQ(item_count(attacker_, spanner), 1);
}

// An uninterruptible sequence of a victim keeps the attack from being registered.
TEST_F(AnimTest, AnAttackOnABusyVictimIsRefused) {
  ASSERT_EQ(anim_begin(kAnimBeginReserved), 0);
  anim_set_uninterruptible(1);
  anim_add_animate(defender_, kAnimDodge, 0);
  ASSERT_EQ(anim_end(), 0);
  traced.clear();
  AttackRecord r = record(kHitModePunch, kCombatResultHit);
  EXPECT_EQ(combat_attack_animation(&r), -1);
  EXPECT_TRUE(traced.empty());
}

TEST_F(AnimTest, TheAdjacentTileTowardATarget) {
  EXPECT_EQ(combat_adjacent_tile_toward(attacker_, defender_), from_player(1, 1));
  Object* near = fighter(from_player(3, 1), 0);
  EXPECT_EQ(combat_adjacent_tile_toward(attacker_, near), near->tile);
}

}  // namespace
}  // namespace rulestest
