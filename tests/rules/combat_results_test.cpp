// Attack results and their sentences: records built by hand go through the sentences into the
// monitor's lines and through the results into hit points, flags, events, scripts, experience
// and kill counts; the player's attack order refuses with one message and spends nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "files/config.h"
#include "game/game.h"
#include "game/gametime.h"
#include "game/intextra.h"
#include "game/queue.h"
#include "game/scripts.h"
#include "rules/combat.h"
#include "rules/combat_fixture.h"
#include "rules/critter.h"
#include "rules/item.h"
#include "rules/party_member.h"
#include "rules/stat.h"
#include "support/headless_bar.h"
#include "tools/sample/game_scripts.h"
#include "ui/intface.h"
#include "world/map.h"
#include "world/object_draw.h"

namespace rulestest {
namespace {

// Drives the step from a finished attack record to what the player reads and what the critters
// suffer. Tests fill an AttackRecord by hand and pass it to combat_show_attack_messages or
// combat_apply_results, or they put it in the shared combat_main_attack, set combat_attack_due and
// let paired animation starts and ends carry it out. Sentences are read back from the debug
// output, so that output has to be cleared before the call being checked. The foes and the player
// live through a whole test, and hit points and result bits carry over from one record to the next
// unless the test resets them.
class ResultsTest : public CombatTest {
 protected:
  void SetUp() override {
    CombatTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(queue_init(), 0);
    ASSERT_EQ(combat_init(), 0) << monitor();
    config_set_value(&game_config, "preferences", "combat_messages", 1);
    // The map is emptied before the foes are placed, so that nothing already there stands on their
    // hexes or takes part in a test.
    clear_map();
    foe_ = foe(kFieldBotPid, from_player(1, 1));
    // Both foes lie in direction 1, at 1 and 3 hexes; the hex between them stays free, and one
    // test puts a crate there.
    other_ = foe(kFieldBotPid, from_player(1, 3));
    foe_name_ = obj_get_name(foe_);
    // Gender picks "his" or "her" in the sentences, so both sides start from 0, which gives "his".
    set_gender(foe_, 0);
    set_gender(obj_dude, 0);
    // Must come last: whatever the setup printed would otherwise show up in the first comparison
    // of lines().
    debug_.clear();
  }
  void TearDown() override {
    // The genders go back to 0 while foe_ is still there; the base teardown comes after.
    set_gender(foe_, 0);
    set_gender(obj_dude, 0);
    combat_exit();
    queue_reset();
    CombatTest::TearDown();
  }

  static void set_gender(Object* critter, int gender) {
    data_of(critter).base_stats[kStatGender] = gender;
  }

  // Builds a punch from attacker to defender with no outcome yet; the caller then sets flags and
  // damage. Calling it again is how a test drops the outcome of its previous record.
  static AttackRecord record(Object* attacker, Object* defender, int location = kHitLocationTorso) {
    AttackRecord r{};
    combat_attack_record_init(&r, attacker, defender, kHitModePunch, location);
    return r;
  }

  // The monitor's lines (the debug output's non-empty lines).
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    std::istringstream in(monitor());
    // Reads all the output since the last debug_.clear(), not just that of the latest call. An
    // empty vector therefore means that nothing at all was said since then.
    for (std::string line; std::getline(in, line);) {
      if (!line.empty()) out.push_back(line);
    }
    return out;
  }

  Object* foe_ = nullptr;
  Object* other_ = nullptr;
  std::string foe_name_;
};

constexpr int32_t kHit = kCombatResultHit;
constexpr int32_t kCritical = kCombatResultCritical;

TEST_F(ResultsTest, SentencesOfAttackRecords) {
  const std::string f = foe_name_;
  // One row is one record and the exact lines it must give. The fields from attacker_flags to
  // critical_message are copied into the record; combat_messages and female are set outside it, in
  // the configuration and on the defender.
  struct Case {
    const char* what;
    bool player_attacks;  // else the foe attacks the player
    int32_t attacker_flags;
    int location;
    int damage;
    int32_t defender_flags;
    // Number of the critical's own text; -1 in the rows that are not criticals.
    int critical_message;
    // With 1 a critical is told by its own text; with 0 that text is left out and the defender's
    // flags are listed instead.
    int combat_messages;
    bool female;  // the defender
    std::vector<std::string> want;
  };
  // The rows build on one another. Damage 5 gives "5 hit points", 1 gives the singular, 0 gives
  // "no damage". A torso hit names no place, while head and left leg do. Two flags join as "for 1
  // hit point, was knocked down and had his left leg crippled". A death ends a plain hit's
  // sentence with "and was killed", but after a critical's own text it becomes a second sentence.
  // Without kHit in attacker_flags the same record reads as a miss.
  const Case cases[] = {
      {"plain hit",
       true,
       kHit,
       kHitLocationTorso,
       5,
       0,
       -1,
       1,
       false,
       {f + " was hit for 5 hit points."}},
      {"a torso critical of 1 point",
       true,
       kHit | kCritical,
       kHitLocationTorso,
       1,
       0,
       5017,
       1,
       false,
       {f + " was critically hit for 1 hit point and the wind goes out of it."}},
      {"critical texts off list the flags",
       true,
       kHit | kCritical,
       kHitLocationTorso,
       1,
       kCombatResultKnockedDown | kCombatResultCrippledLeftLeg,
       5017,
       0,
       false,
       {f + " was critically hit for 1 hit point, was knocked down and had his left leg "
            "crippled."}},
      {"female flags",
       true,
       kHit,
       kHitLocationTorso,
       0,
       kCombatResultCrippledRightArm,
       -1,
       1,
       true,
       {f + " was hit for no damage and had her right arm crippled."}},
      {"a critical in the head that kills",
       true,
       kHit | kCritical,
       kHitLocationHead,
       12,
       kCombatResultDead,
       5001,
       1,
       false,
       {f + " was critically hit in the head for 12 hit points with a ringing blow to the head.",
        f + " was killed."}},
      {"a plain kill",
       true,
       kHit,
       kHitLocationLeftLeg,
       1,
       kCombatResultDead,
       -1,
       1,
       false,
       {f + " was hit in the left leg for 1 hit point and was killed."}},
      {"bits without texts are left out",
       true,
       kHit,
       kHitLocationTorso,
       2,
       0x01000000 | kCombatResultKnockedDown | 0x40000000,
       -1,
       1,
       false,
       {f + " was hit for 2 hit points and was knocked down."}},
      {"the player is hit",
       false,
       kHit,
       kHitLocationTorso,
       2,
       kCombatResultBlinded,
       -1,
       1,
       true,
       {"You were hit for 2 hit points and were blinded."}},
      {"a miss", false, 0, kHitLocationTorso, 0, 0, -1, 1, false, {f + " missed."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    config_set_value(&game_config, "preferences", "combat_messages", c.combat_messages);
    Object* attacker = c.player_attacks ? obj_dude : foe_;
    Object* defender = c.player_attacks ? foe_ : obj_dude;
    set_gender(defender, c.female ? 1 : 0);
    // The record is made afresh for the row, so no flag or damage is left from the row before.
    AttackRecord r = record(attacker, defender, c.location);
    r.attacker_flags = c.attacker_flags;
    r.defender_damage = c.damage;
    r.defender_flags = c.defender_flags;
    r.critical_message = c.critical_message;
    debug_.clear();
    combat_show_attack_messages(&r);
    EXPECT_EQ(lines(), c.want);
    // The next row may swap the roles and sets only its own defender's gender, so this one is put
    // back here.
    set_gender(defender, 0);
  }
}

TEST_F(ResultsTest, SentencesOfMissesStrayHitsAndExtras) {
  const std::string f = foe_name_;
  const std::string o = obj_get_name(other_);
  // A critical miss that hurts the attacker, with its flags.
  AttackRecord r = record(foe_, obj_dude);
  // kCritical without kHit makes a critical miss. The damage and the dropped weapon are then the
  // attacker's own, and the player, though the defender, gets no sentence.
  r.attacker_flags = kCritical | kCombatResultDropsWeapon;
  r.attacker_damage = 3;
  combat_show_attack_messages(&r);
  EXPECT_EQ(lines(), std::vector<std::string>(
                         {f + " critically missed and took 3 hit points and dropped the weapon."}));

  // The player's shot hits another critter than the one aimed at.
  debug_.clear();
  r = record(obj_dude, foe_);
  // Replacing the defender after the record is set up is what makes a stray hit: the record still
  // knows foe_ as the one aimed at, so the sentences can name both.
  r.defender = other_;
  r.attacker_flags = kHit;
  r.defender_damage = 3;
  combat_show_attack_messages(&r);
  EXPECT_EQ(lines(), std::vector<std::string>(
                         {o + " was hit instead of " + f + ".", o + " was hit for 3 hit points."}));
  // A shot at the player hits someone else; one at a critter hits a thing.
  debug_.clear();
  r = record(foe_, obj_dude);
  // The same swap with the player as the one aimed at, who is called "you" instead of by name. No
  // damage is set, hence "no damage".
  r.defender = other_;
  r.attacker_flags = kHit;
  combat_show_attack_messages(&r);
  EXPECT_EQ(lines(), std::vector<std::string>(
                         {o + " was hit instead of you.", o + " was hit for no damage."}));
  debug_.clear();
  Object* crate = put(sample::kSampleCrate, from_player(1, 2));
  r = record(foe_, other_);
  // kHit is set here too, yet a crate struck in place of a critter yields one line that reads as a
  // miss, with no "instead of" sentence.
  r.defender = crate;
  r.attacker_flags = kHit;
  combat_show_attack_messages(&r);
  // Its texts are the misses' (the same numbers).
  EXPECT_EQ(lines(), std::vector<std::string>({f + " missed."}));

  // A blast: the extras that were alive, each with its damage and flags.
  debug_.clear();
  r = record(obj_dude, foe_);
  r.attacker_flags = 0;
  // The three extras arrays run in parallel: index i holds one critter, its damage and its flags,
  // and extras_count says how many entries count. foe_ is both the missed defender and the second
  // extra, so "You missed." is followed by a sentence for it as well.
  r.extras_count = 2;
  r.extras[0] = other_;
  r.extras_damage[0] = 4;
  r.extras_flags[0] = kCombatResultKnockedDown;
  r.extras[1] = foe_;
  r.extras_damage[1] = 0;
  r.extras_flags[1] = 0;
  combat_show_attack_messages(&r);
  EXPECT_EQ(lines(), std::vector<std::string>(
                         {"You missed.", o + " was hit for 4 hit points and was knocked down.",
                          f + " was hit for no damage."}));
  // A defender dead before the attack gets no sentence.
  debug_.clear();
  // The bit is set on the critter itself, before the attack. kCombatResultDead in the record's
  // defender_flags means something else, a death by this very attack, and that is told.
  foe_->data.critter.combat.results |= kCombatResultDead;
  r = record(obj_dude, foe_);
  r.attacker_flags = kHit;
  r.defender_damage = 5;
  combat_show_attack_messages(&r);
  EXPECT_EQ(lines(), std::vector<std::string>());
}

TEST_F(ResultsTest, ResultsChangeHitPointsFlagsAndWhoHitWhom) {
  // Hit points carry through this test: 20 less 6 leaves 14, and the later 3 points of the foe's
  // own damage leave 11.
  foe_->data.critter.hp = 20;
  AttackRecord r = record(obj_dude, foe_);
  r.attacker_flags = kHit;
  r.defender_damage = 6;
  // Burning is the bit that must not stay on the critter; the knock-down and the crippled arm
  // must.
  r.defender_flags = kCombatResultKnockedDown | kCombatResultCrippledLeftArm | kCombatResultBurning;
  combat_apply_results(&r, 0);
  EXPECT_EQ(foe_->data.critter.hp, 14);
  EXPECT_EQ(foe_->data.critter.combat.damage_last_turn, 6);
  // Only the lasting bits stay.
  EXPECT_EQ(foe_->data.critter.combat.results,
            kCombatResultKnockedDown | kCombatResultCrippledLeftArm);
  // Not knocked out: it goes after the one who hit it.
  EXPECT_EQ(foe_->data.critter.combat.who_hit_me, obj_dude);

  // The attacker's own damage and flags; a critter that takes no damage keeps all.
  r = record(foe_, obj_dude);
  // The foe now attacks, so attacker_damage and attacker_flags fall on the foe and not on the
  // player. There is no kHit, which shows that the attacker's side is applied even when the attack
  // misses.
  r.attacker_damage = 3;
  r.attacker_flags = kCombatResultLosesTurn;
  combat_apply_results(&r, 0);
  EXPECT_EQ(foe_->data.critter.hp, 11);
  EXPECT_NE(foe_->data.critter.combat.results & kCombatResultLosesTurn, 0);
  // The flag is set by pid, not on one object, and foe_ has the same pid. It is cleared right
  // after the call, ahead of the checks, so that it covers this single attack.
  critter_proto_flag_set(other_->pid, kCritterFlagNoDamage);
  r = record(obj_dude, other_);
  r.attacker_flags = kHit;
  r.defender_damage = 50;
  r.defender_flags = kCombatResultKnockedOut;
  // Read just before the call, so the check needs no fixed number. The 50 points must vanish, and
  // with them the knock-out: neither the bit nor a wake-up event may appear.
  const int hp = other_->data.critter.hp;
  combat_apply_results(&r, 0);
  critter_proto_flag_clear(other_->pid, kCritterFlagNoDamage);
  EXPECT_EQ(other_->data.critter.hp, hp);
  EXPECT_EQ(other_->data.critter.combat.results & kCombatResultKnockedOut, 0);
  EXPECT_EQ(queue_find(other_, kQueueKnockout), 0);
}

TEST_F(ResultsTest, AKnockOutWithEndurance10Lasts50Ticks) {
  // Endurance decides how long the critter stays down, so it is fixed here before the results are
  // applied.
  data_of(foe_).base_stats[kStatEndurance] = 10;
  AttackRecord r = record(obj_dude, foe_);
  r.attacker_flags = kHit;
  r.defender_flags = kCombatResultKnockedOut;
  // Taken before the results are applied, because the wake-up time is counted from the game time
  // at that moment.
  const GameTime start = game_time_ticks();
  combat_apply_results(&r, 0);
  EXPECT_EQ(foe_->data.critter.combat.who_hit_me, obj_dude);
  ASSERT_NE(queue_find(foe_, kQueueKnockout), 0);
  EXPECT_EQ(queue_next_time(), start + 50);
  // Both sides of the limit are tried: at start + 49 the event is not yet due and the critter
  // stays down, and at start + 50, the exact time, the event runs and clears the bit.
  game_time_set(start + 49);
  queue_process();
  EXPECT_NE(foe_->data.critter.combat.results & kCombatResultKnockedOut, 0);
  game_time_set(start + 50);
  queue_process();
  EXPECT_EQ(foe_->data.critter.combat.results & kCombatResultKnockedOut, 0);
  // A death takes the critter's events away.
  r.defender_flags = kCombatResultKnockedOut;
  // The first event has already run, so the same record must queue a new one; otherwise there
  // would be nothing for the death to take away.
  combat_apply_results(&r, 0);
  ASSERT_NE(queue_find(foe_, kQueueKnockout), 0);
  r.defender_flags = kCombatResultDead;
  combat_apply_results(&r, 0);
  EXPECT_EQ(queue_find(foe_, kQueueKnockout), 0);
}

// With the script manager running the sample's fighters' scripts.
class ScriptedResultsTest : public ResultsTest {
 protected:
  // The sample's files have to be in the data folder before the script manager and the game's info
  // are started. The globals are zeroed after game_load_info, so that the tests can count from 0.
  void SetUp() override {
    ResultsTest::SetUp();
    if (HasFatalFailure()) return;
    namespace fs = std::filesystem;
    fs::copy(fs::path(VL_SAMPLE_DIR) / "scripts", data_ / "scripts", fs::copy_options::recursive);
    // The data folder may already hold files, so these replace them. The copy of the scripts has
    // no such option and fails if a file is already there.
    fs::copy(fs::path(VL_SAMPLE_DIR) / "data", data_ / "data",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    ASSERT_EQ(scr_init(), 0) << debug_.text();
    ASSERT_EQ(game_load_info(), 0);
    ASSERT_EQ(scr_game_init(), 0) << debug_.text();
    intextra_init();
    ASSERT_EQ(scr_enable(), 0);
    // The fighters' scripts report through these: 30 rises with a hit heard, 31 with the victim's
    // death, 32 when the overriding destroy procedure runs.
    for (int n = 30; n <= 32; ++n) game_set_global_var(n, 0);
    debug_.clear();
  }
  void TearDown() override {
    // The scripts are shut down first, while the critters that carry them and the combat state
    // still exist.
    scr_game_exit();
    scr_exit();
    game_unload_info();
    ResultsTest::TearDown();
  }
  void script(Object* critter, const char* name) {
    // An ASSERT here leaves just this helper: a failed attachment is reported, but the calling
    // test goes on.
    ASSERT_EQ(obj_attach_script(critter, kScriptCritter, sample::sample_script_index(name)), 0);
  }
};

TEST_F(ScriptedResultsTest, DeathsGiveExperienceAndKillsUnlessTheScriptOverrides) {
  script(foe_, "vlvictim");
  script(other_, "vlstubborn");
  combat_experience = 0;
  // Kind, count and worth are read while the foe is alive and its script attached. Both foes share
  // a pid, so the same kind and worth serve for the second death too.
  const int kind = critter_kill_type(foe_);
  const int kills = critter_kill_count(kind);
  const int worth = critter_experience_value(foe_);
  // With a worth of 0 the experience checks below would pass without proving anything.
  ASSERT_GT(worth, 0);

  // A hit the script hears of, then a kill.
  foe_->data.critter.hp = 10;
  AttackRecord r = record(obj_dude, foe_);
  r.attacker_flags = kHit;
  r.defender_damage = 4;
  combat_apply_results(&r, 0);
  EXPECT_EQ(game_get_global_var(30), 1);
  // The record is used again: 10 less 4 left 6 hit points, and 6 more take the last. The killing
  // blow is also heard as a hit, so global 30 goes to 2 while global 31 goes to 1.
  r.defender_damage = 6;
  r.defender_flags = kCombatResultDead;
  combat_apply_results(&r, 0);
  EXPECT_EQ(game_get_global_var(30), 2);
  EXPECT_EQ(game_get_global_var(31), 1);
  EXPECT_EQ(combat_experience, worth);
  EXPECT_EQ(critter_kill_count(kind), kills + 1);
  EXPECT_EQ(foe_->sid, -1) << "the dead critter's script is gone";

  // An overriding destroy procedure: no experience, no kill.
  r = record(obj_dude, other_);
  r.attacker_flags = kHit;
  // Damage equal to all its hit points, so the critter really dies. The override withholds the
  // reward, not the death.
  r.defender_damage = other_->data.critter.hp;
  r.defender_flags = kCombatResultDead;
  combat_apply_results(&r, 0);
  EXPECT_EQ(game_get_global_var(32), 1);
  EXPECT_NE(critter_is_dead(other_), 0);
  EXPECT_EQ(combat_experience, worth);
  EXPECT_EQ(critter_kill_count(kind), kills + 1);

  // A stray hit is not told to the victim's script.
  Object* third = foe(kFieldBotPid, from_player(2, 2));
  script(third, "vlvictim");
  third->data.critter.hp = 10;
  r = record(obj_dude, foe_);
  // The record was aimed at foe_, so this is a stray hit: the damage lands, 10 to 9, but global 30
  // stays at 2.
  r.defender = third;
  r.attacker_flags = kHit;
  r.defender_damage = 1;
  combat_apply_results(&r, 0);
  EXPECT_EQ(game_get_global_var(30), 2);
  EXPECT_EQ(third->data.critter.hp, 9);
  // A global that outlives the test, so it is put back to 0.
  combat_experience = 0;
}

// The player knocked out: the map script's combat procedure hears the team of the one who did
// it, and only while the procedure overrides is that one kept (the rounds stop for it).
TEST_F(ScriptedResultsTest, AKnockOutOfThePlayerIsKeptOnlyWhenTheMapScriptOverrides) {
  // A map's script id is never 0, which names none.
  int sid = -1;
  // This first script exists to use up an id, so that the one made after it does not get 0; the
  // ASSERT_NE below confirms it.
  int unused = -1;
  ASSERT_EQ(scr_new(&unused, kScriptSystem), 0);
  ASSERT_EQ(scr_new(&sid, kScriptSystem), 0);
  ASSERT_NE(sid, 0);
  Script* map = nullptr;
  ASSERT_EQ(scr_ptr(sid, &map), 0);
  // The script belongs to no object, so its program is chosen by setting the list index directly.
  map->list_index = sample::sample_script_index("vlkeeper");
  game_set_global_var(33, 0);
  game_set_global_var(34, 0);
  // A team other than the usual 1, so that a 3 in global 34 can only have come from this foe.
  foe_->data.critter.combat.team = 3;
  // Runs the whole path a played attack takes: the record is put in combat_main_attack, the
  // results are marked due, and one start with its end brings the pending count back to 0, which
  // applies them. The player's results are cleared first, so that the second call is a new
  // knock-out.
  auto knock_out = [&] {
    obj_dude->data.critter.combat.results = 0;
    combat_attack_record_init(&combat_main_attack, foe_, obj_dude, kHitModePunch,
                              kHitLocationTorso);
    combat_main_attack.attacker_flags = kHit;
    combat_main_attack.defender_flags = kCombatResultKnockedOut;
    combat_attack_due = kCombatDueResults;
    combat_attack_anim_started();
    combat_attack_anim_ended();
  };
  map_script_id = sid;
  knock_out();
  EXPECT_EQ(combat_player_knocked_out_by_critter, foe_);
  EXPECT_EQ(combat_player_knocked_out_by(), 3);
  // Global 33 counts the runs of the map's combat procedure and 34 holds the team it was told.
  EXPECT_EQ(game_get_global_var(33), 1);
  EXPECT_EQ(game_get_global_var(34), 3);
  // Without a map script nobody is kept.
  map_script_id = -1;
  // The first knock-out left foe_ here; without clearing it the check below could not tell a kept
  // critter from an old one.
  combat_player_knocked_out_by_critter = nullptr;
  knock_out();
  EXPECT_EQ(combat_player_knocked_out_by_critter, nullptr);
  EXPECT_EQ(game_get_global_var(33), 1);
  obj_dude->data.critter.combat.results = 0;
  // map_script_id is already -1 at this point, so it does not name a script that is gone.
  scr_remove(sid);
  scr_remove(unused);
}

// The combat messages of the refusals, as the player's attack order gives them.
TEST_F(ResultsTest, ARefusedAttackCostsNothingAndSaysOneThing) {
  struct Case {
    const char* what;
    // Sets up the one obstacle of the case, after the loop has put everything else back in order.
    std::function<void()> arrange;
    // The code combat_attack_check must return. It is checked before the order is given, so a case
    // cannot pass by being refused for another reason.
    int reason;
    std::vector<std::string> want;
  };
  Object* weapon_holder = obj_dude;
  // The interface's attack uses the left hand's first mode.
  auto left_hand = [&](int32_t pid) {
    Object* item = wield(obj_dude, pid);
    item->flags = (item->flags & ~kObjectInRightHand) | kObjectInLeftHand;
    return item;
  };
  // The player's attack is the bar's: its left hand at first.
  testsupport::HeadlessBar bar;
  // The bar must be running before intface_update_items and intface_get_attack are called, since
  // the attack mode is read from it.
  ASSERT_TRUE(bar.start());
  const Case cases[] = {
      {"no ammunition",
       [&] { item_set_ammo_count(left_hand(sample::kSamplePistol), 0); },
       1,
       {"The weapon is empty."}},
      {"a crippled arm and a two-handed weapon",
       [&] {
         left_hand(sample::kSampleLongPole);
         obj_dude->data.critter.combat.results |= kCombatResultCrippledLeftArm;
       },
       6,
       {"You cannot hold that with a crippled arm."}},
      {"out of range",
       [&] { obj_move_to_tile(foe_, from_player(1, 4), 0, nullptr); },
       2,
       {"The target is out of reach."}},
      {"too few action points",
       [&] { obj_dude->data.critter.combat.ap = 1; },
       3,
       {"You need 3 action points for that."}},
      {"a dead target", [&] { foe_->data.critter.combat.results |= kCombatResultDead; }, 4, {}},
      {"both arms crippled",
       [&] {
         weapon_holder->data.critter.combat.results |=
             kCombatResultCrippledLeftArm | kCombatResultCrippledRightArm;
       },
       7,
       {"Both your arms are crippled."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each pass starts with the foe alive in the next hex, 10 action points, whole arms and empty
    // hands. Weapons from earlier cases stay in the inventory but in neither hand.
    obj_move_to_tile(foe_, from_player(1, 1), 0, nullptr);
    foe_->data.critter.combat.results = 0;
    foe_->data.critter.hp = 1000;
    obj_dude->data.critter.combat.results = 0;
    obj_dude->data.critter.combat.ap = 10;
    for (int i = 0; i < obj_dude->inventory_count; ++i) {
      obj_dude->inventory[i].item->flags &= ~(kObjectInRightHand | kObjectInLeftHand);
    }
    c.arrange();
    // The bar has to read the hands again after arrange() has changed them, or the mode fetched
    // next would be that of the previous case.
    ASSERT_EQ(intface_update_items(0, -1, -1), 0);
    int mode = 0;
    int aimed = 0;
    ASSERT_EQ(intface_get_attack(&mode, &aimed), 0);
    // Read after arrange(), because one case lowers it to 1; the order must leave whatever is
    // there untouched.
    const int ap = obj_dude->data.critter.combat.ap;
    ASSERT_EQ(combat_attack_check(obj_dude, foe_, mode, 0), c.reason);
    // The log is switched on and emptied right before the order, so a single draw made by it would
    // show.
    random_set_draw_log(log_draw);
    draws.clear();
    debug_.clear();
    combat_player_attack_target(foe_);
    EXPECT_EQ(lines(), c.want);
    EXPECT_EQ(obj_dude->data.critter.combat.ap, ap);
    EXPECT_EQ(foe_->data.critter.hp, 1000);
    EXPECT_TRUE(draws.empty()) << "nothing is rolled";
    int chance = 0;
    // Returns 0 for a refused attack and 1, as checked after the loop, when the attack could be
    // made.
    EXPECT_EQ(combat_player_to_hit_chance(foe_, &chance), 0);
  }
  // With the last obstacle removed and the foe back in reach, the same query must succeed. This
  // shows that the zeros in the loop came from the obstacles.
  obj_dude->data.critter.combat.results = 0;
  for (int i = 0; i < obj_dude->inventory_count; ++i) {
    obj_dude->inventory[i].item->flags &= ~(kObjectInRightHand | kObjectInLeftHand);
  }
  obj_move_to_tile(foe_, from_player(1, 1), 0, nullptr);
  int chance = -1;
  EXPECT_EQ(combat_player_to_hit_chance(foe_, &chance), 1);
  EXPECT_EQ(chance, determine_to_hit(obj_dude, obj_dude->tile, foe_, kHitLocationUncalled,
                                     kHitModeLeftPrimary, 1));
}

}  // namespace
}  // namespace rulestest

namespace rulestest {
namespace {

// The last combat sequence to end takes the rounds, tells the attack, applies it, lets a
// knocked-down attacker up and starts the record afresh for the attacker.
TEST_F(ResultsTest, TheLastSequenceToEndAppliesTheAttackDue) {
  Object* pistol = wield(obj_dude, sample::kSamplePistol);
  const int loaded = item_ammo_count(pistol);
  // The attack below uses two rounds, so fewer in the pistol would spoil the count.
  ASSERT_GE(loaded, 2);
  foe_->data.critter.hp = 20;
  obj_dude->data.critter.combat.ap = 10;
  combat_attack_record_init(&combat_main_attack, obj_dude, foe_, kHitModeRightPrimary,
                            kHitLocationTorso);
  // The weapon follows from the hit mode and the hand. The rounds are taken from it, so a wrong
  // one would make the ammunition check meaningless.
  ASSERT_EQ(combat_main_attack.weapon, pistol);
  combat_main_attack.rounds_used = 2;
  // The knock-down is the attacker's own. It does not appear in the expected sentence and shows up
  // only in the action points spent on standing up.
  combat_main_attack.attacker_flags = kHit | kCombatResultKnockedDown;
  combat_main_attack.defender_damage = 3;
  combat_attack_due = kCombatDueResults | kCombatDueMessages;
  // The count is a global; a remainder from earlier would keep the second end below from being the
  // last.
  combat_pending_animations = 0;

  // Two starts need two ends: the count goes 1, 2, 1, and nothing is applied until it reaches 0.
  combat_attack_anim_started();
  combat_attack_anim_started();
  combat_attack_anim_ended();
  EXPECT_EQ(foe_->data.critter.hp, 20) << "one sequence still plays";
  combat_attack_anim_ended();
  EXPECT_EQ(combat_pending_animations, 0);
  // Cleared once carried out, so a later sequence cannot apply the same attack twice.
  EXPECT_EQ(combat_attack_due, 0);
  EXPECT_EQ(item_ammo_count(pistol), loaded - 2);
  EXPECT_EQ(foe_->data.critter.hp, 17);
  EXPECT_EQ(lines(), std::vector<std::string>({foe_name_ + " was hit for 3 hit points."}));
  EXPECT_EQ(combat_main_attack.defender, nullptr);
  EXPECT_EQ(combat_main_attack.attacker, obj_dude);
  EXPECT_EQ(combat_main_attack.hit_mode, kHitModePunch);
  // Standing up cost 3 of the 10 points; the shot itself takes none here.
  EXPECT_EQ(obj_dude->data.critter.combat.ap, 7) << "the knocked-down attacker stood up";

  // Nothing due: a sequence's end changes nothing; an end without a start is ignored.
  debug_.clear();
  combat_attack_anim_started();
  combat_attack_anim_ended();
  // The end without a start must leave the count at 0. At -1, the next start would bring it to 0
  // and the sequences would no longer match.
  combat_attack_anim_ended();
  EXPECT_EQ(combat_pending_animations, 0);
  EXPECT_EQ(item_ammo_count(pistol), loaded - 2);
  EXPECT_EQ(lines(), std::vector<std::string>());

  // The player knocked out by a foe: without a map script that overrides, not kept.
  combat_attack_record_init(&combat_main_attack, foe_, obj_dude, kHitModePunch, kHitLocationTorso);
  combat_main_attack.attacker_flags = kHit;
  combat_main_attack.defender_flags = kCombatResultKnockedOut;
  // Only the results are due, not the messages, so the knock-out must reach the player without a
  // line in the monitor.
  combat_attack_due = kCombatDueResults;
  combat_attack_anim_started();
  combat_attack_anim_ended();
  EXPECT_NE(obj_dude->data.critter.combat.results & kCombatResultKnockedOut, 0);
  EXPECT_EQ(lines(), std::vector<std::string>()) << "its messages were not due";
  EXPECT_EQ(combat_player_knocked_out_by_critter, nullptr);
  obj_dude->data.critter.combat.results = 0;
}

}  // namespace
}  // namespace rulestest
