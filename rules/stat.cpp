/*
 * Computes the numbers that describe a critter and keeps the player's own counters. A read through
 * stat_get_value starts from the stored base and bonus, adds the player's traits, the situation
 * (combat, blindness, load, time) and the player's perks, and clamps last. A change to a primary
 * stat, base or bonus, goes through a setter that calls stat_recalc_derived, which rewrites the
 * stored derived bases. Experience feeds a level loop that raises the level and the maximum hit
 * point bonus. stat_init must run before the texts can be read, and stat_exit drops them again.
 */
#include "rules/stat.h"

#include <algorithm>
#include <climits>

#include "files/db.h"
#include "files/message.h"
#include "game/gametime.h"
#include "game/roll.h"
#include "platform/debug.h"
#include "rules/combat.h"
#include "rules/critter.h"
#include "rules/item.h"
#include "rules/party_member.h"
#include "rules/perk.h"
#include "rules/skill.h"
#include "rules/trait.h"
#include "sound/gsound.h"
#include "ui/intface.h"
#include "ui/inven.h"
#include "ui/monitor.h"
#include "world/object.h"
#include "world/proto.h"
#include "world/proto_cache.h"

namespace {

constexpr char kMessageFile[] = "game\\stat.msg";
// Each block is indexed by id: stat 9 has its name in message 109 and its description in message
// 209.
constexpr int kNameMessage = 100;
constexpr int kDescriptionMessage = 200;
constexpr int kValueWordMessage = 300;  // + 1..10
constexpr int kPcNameMessage = 400;
constexpr int kPcDescriptionMessage = 500;
constexpr int kLevelUpMessage = 600;
constexpr char kLevelUpSound[] = "levelup";

// Perks that the effective value and the level-ups read.
constexpr int kPerkHealthyLevels = 28;  // +4 hit points per rank at each level
constexpr int kPerkQuickLearner = 50;   // +5 % experience per rank
constexpr int kPerkBlockerStance = 93;  // unarmed armour class in combat
constexpr int kPerkToughHide = 74;      // damage resistance 24, 30 +5
constexpr int kPerkToughHideMore = 75;  // damage resistance 24, 30 +10
constexpr int kPerkWarmHide = 76;       // damage resistance 25..27 +5
constexpr int kPerkWarmHideMore = 77;   // damage resistance 25..27 +10
constexpr int kPerkHardyBody = 78;      // radiation and poison resistance +10
constexpr int kPerkDesperateStrength = 79;
// The perk number is 84 plus the stat id, so Luck (6) is perk 90; player_perk_modifier relies on
// this spacing.
constexpr int kPerkPrimaryFirst = 84;  // 84..90: +1 to a primary stat each
constexpr int kCharismaItemPid = 433;
constexpr int kUnarmedSkill = 3;
constexpr int kWeaponItemType = 3;
constexpr int64_t kTicksPerYear = 315360000;
constexpr int kCarryExcessStep = 40;

// One row of the stat table. Minimum and maximum bound the effective value of a stored stat, and
// also the base that stat_set_base accepts.
struct StatInfo {
  int image;
  int minimum;
  int maximum;
  int fallback;  // the default
};

// The row position is the stat id, so the order must not change. The limits of the last three rows
// (35..37) are only reported by stat_minimum and stat_maximum; reads and writes of those stats go
// to the critter functions before any range check here.
constexpr StatInfo kStats[kStatCount] = {
    {0, 1, 10, 5},       {1, 1, 10, 5},     {2, 1, 10, 5},    {3, 1, 10, 5},    {4, 1, 10, 5},
    {5, 1, 10, 5},       {6, 1, 10, 5},     {10, 0, 999, 0},  {75, 1, 99, 0},   {18, 0, 999, 0},
    {31, 0, INT_MAX, 0}, {32, 0, 500, 0},   {20, 0, 999, 0},  {24, 0, 60, 0},   {25, 0, 30, 0},
    {26, 0, 100, 0},     {94, -60, 100, 0}, {0, 0, 100, 0},   {0, 0, 100, 0},   {0, 0, 100, 0},
    {0, 0, 100, 0},      {0, 0, 100, 0},    {0, 0, 100, 0},   {0, 0, 100, 0},   {22, 0, 90, 0},
    {0, 0, 90, 0},       {0, 0, 90, 0},     {0, 0, 90, 0},    {0, 0, 90, 0},    {0, 0, 100, 0},
    {0, 0, 90, 0},       {83, 0, 95, 0},    {23, 0, 95, 0},   {0, 16, 101, 25}, {0, 0, 1, 0},
    {10, 0, 2000, 0},    {11, 0, 2000, 0},  {12, 0, 2000, 0},
};

struct PcStatInfo {
  int minimum;
  int maximum;
  int fallback;
};

// Rows follow PcStatId. The fallbacks give a new game level 1 and zero for the rest.
constexpr PcStatInfo kPcStats[kPcStatCount] = {
    {0, INT_MAX, 0}, {1, kPcLevelMax, 1}, {0, INT_MAX, 0}, {-20, 20, 0}, {0, INT_MAX, 0},
};

MessageList messages;
bool messages_made = false;
const char* names[kStatCount];
const char* descriptions[kStatCount];
const char* pc_names[kPcStatCount];
const char* pc_descriptions[kPcStatCount];
const char* value_words[10];
// Written and read as one block by stat_save and stat_load, so the order of the ids is part of the
// saved-game format.
int32_t pc_stats[kPcStatCount];

// A missing message leaves the list's error text.
const char* text_of(int number) {
  MessageListItem item;
  return getmsg(&messages, &item, number);
}

int current_value(Object* critter, int stat) {
  switch (stat) {
    case kStatCurrentHitPoints:
      return critter_get_hit_points(critter);
    case kStatPoisonLevel:
      return critter_get_poison(critter);
    case kStatRadiationLevel:
      return critter_get_radiation(critter);
    default:
      return 0;
  }
}

// Takes a difference, not a new value. Callers pass only ids 35..37, so the default branch means
// radiation.
int adjust_current(Object* critter, int stat, int delta) {
  switch (stat) {
    case kStatCurrentHitPoints:
      return critter_adjust_hit_points(critter, delta);
    case kStatPoisonLevel:
      return critter_adjust_poison(critter, delta);
    default:
      return critter_adjust_radiation(critter, delta);
  }
}

// Passes when either hand holds a matching item. Empty hands are skipped, so the test function
// never receives null.
bool holds(Object* critter, bool (*test)(Object* item)) {
  Object* left = inven_item_in_left_hand(critter);
  Object* right = inven_item_in_right_hand(critter);
  return (left != nullptr && test(left)) || (right != nullptr && test(right));
}

// A weapon with art code 0 does not count as drawn, and the art code is asked only of weapons.
bool is_drawn_weapon(Object* item) {
  return item_get_type(item) == kWeaponItemType && item_weapon_art_code(item) != 0;
}

bool is_charisma_item(Object* item) { return item->pid == kCharismaItemPid; }

// Asks about the player whatever critter is being read, so callers must first make sure that the
// critter is the player.
bool has(int perk) { return perk_level(obj_dude, perk) != 0; }

// The player's perk modifiers of the effective value.
int64_t player_perk_modifier(Object* critter, int stat) {
  int64_t modifier = 0;
  switch (stat) {
    case kStatStrength:
      if (has(kPerkPrimaryFirst)) modifier += 1;
      // Reads the maximum hit points through stat_get_value, which comes back into this function
      // for another stat. That ends because the hit point case never reads Strength; keep it so.
      // Half is rounded down: with a maximum of 31 the bonus needs fewer than 15 hit points.
      if (has(kPerkDesperateStrength) &&
          critter_get_hit_points(critter) < stat_get_value(critter, kStatMaxHitPoints) / 2)
        modifier += 1;
      break;
    case kStatCharisma:
      if (has(kPerkPrimaryFirst + kStatCharisma)) modifier += 1;
      if (holds(critter, is_charisma_item)) modifier += 1;
      break;
    case kStatPerception:
    case kStatEndurance:
    case kStatIntelligence:
    case kStatAgility:
    case kStatLuck:
      if (has(kPerkPrimaryFirst + stat)) modifier += 1;
      break;
    case kStatRadiationResistance:
    case kStatPoisonResistance:
      if (has(kPerkHardyBody)) modifier += 10;
      break;
    case kStatDamageResistance + 0:
    case kStatDamageResistance + 6:
      // The two perks do not add up: with both, the first test wins and the modifier is 5.
      if (has(kPerkToughHide)) {
        modifier += 5;
      } else if (has(kPerkToughHideMore)) {
        modifier += 10;
      }
      break;
    case kStatDamageResistance + 1:
    case kStatDamageResistance + 2:
    case kStatDamageResistance + 3:
      if (has(kPerkWarmHide)) {
        modifier += 5;
      } else if (has(kPerkWarmHideMore)) {
        modifier += 10;
      }
      break;
    case kStatMaxHitPoints:
      // Ranks do not matter here, each perk held counts once. Holding 109 and 110, for example,
      // gives 4 - 2 = +2.
      for (int perk : {108, 112}) modifier += has(perk) ? 2 : 0;
      for (int perk : {109, 113}) modifier += has(perk) ? 4 : 0;
      for (int perk : {110, 114}) modifier -= has(perk) ? 2 : 0;
      for (int perk : {111, 115}) modifier -= has(perk) ? 4 : 0;
      break;
    default:
      break;
  }
  return modifier;
}

// Hit points a level gives or takes: EN / 2 + 2 + 4 per rank of perk 28.
int64_t hit_points_per_level() {
  // Uses the base Endurance, so temporary bonuses do not change what a level is worth. Endurance 5
  // and one rank give 2 + 2 + 4 = 8.
  return int64_t(stat_get_base(obj_dude, kStatEndurance)) / 2 + 2 +
         4 * int64_t(perk_level(obj_dude, kPerkHealthyLevels));
}

// Changes the bonus and not the base, because stat_recalc_derived overwrites the base maximum on
// each change of a primary stat and would wipe out the hit points earned by levels.
void add_max_hit_point_bonus(int64_t delta) {
  stat_set_bonus(obj_dude, kStatMaxHitPoints,
                 stat_clamp_int(stat_get_bonus(obj_dude, kStatMaxHitPoints) + delta));
}

}  // namespace

// Start-up and saved games ------------------------------------------------------

int stat_init() {
  // Runs before anything can fail, so the player statistics are valid even when the messages
  // cannot be loaded.
  stat_pc_reset();
  // The flag keeps a repeated start-up from making the list twice, and tells stat_exit whether
  // there is a list to free.
  if (!messages_made) {
    if (message_init(&messages) != 1) return -1;
    messages_made = true;
  }
  if (message_load(&messages, kMessageFile) != 1) {
    debug_printf("\nError: stat_init: could not load %s\n", kMessageFile);
    return -1;
  }
  for (int stat = 0; stat < kStatCount; ++stat) {
    names[stat] = text_of(kNameMessage + stat);
    descriptions[stat] = text_of(kDescriptionMessage + stat);
  }
  for (int id = 0; id < kPcStatCount; ++id) {
    pc_names[id] = text_of(kPcNameMessage + id);
    pc_descriptions[id] = text_of(kPcDescriptionMessage + id);
  }
  for (int value = 1; value <= 10; ++value)
    value_words[value - 1] = text_of(kValueWordMessage + value);
  return 0;
}

void stat_reset() { stat_pc_reset(); }

void stat_exit() {
  // Clearing the tables makes the name and description getters return null after shutdown instead
  // of texts from a freed list.
  for (int stat = 0; stat < kStatCount; ++stat) names[stat] = descriptions[stat] = nullptr;
  for (int id = 0; id < kPcStatCount; ++id) pc_names[id] = pc_descriptions[id] = nullptr;
  for (const char*& word : value_words) word = nullptr;
  if (messages_made) message_exit(&messages);
  messages_made = false;
}

int stat_save(XFile* stream) { return db_fwrite_int_count(stream, pc_stats, kPcStatCount); }

int stat_load(XFile* stream) {
  // Read into a local array first, so a failed read leaves the current statistics untouched.
  int32_t values[kPcStatCount];
  if (db_fread_int_count(stream, values, kPcStatCount) == -1) return -1;
  for (int id = 0; id < kPcStatCount; ++id) {
    const PcStatInfo& info = kPcStats[id];
    if (values[id] < info.minimum || values[id] > info.maximum) {
      debug_printf("\nError: stat_load: player statistic %d is %d, outside %d..%d.\n", id,
                   values[id], info.minimum, info.maximum);
    }
    // Values out of range are held to the nearest limit and loading goes on: a saved level of 0
    // becomes 1.
    pc_stats[id] = std::clamp(values[id], info.minimum, info.maximum);
  }
  return 0;
}

// Critter stats -------------------------------------------------------------------

int stat_get_value(Object* critter, int stat) {
  if (stat < 0 || stat >= kStatCount || !critter_is_critter(critter)) return 0;
  if (stat >= kSavedStatCount) return current_value(critter, stat);
  CritterProtoData* data = critter_proto_data(critter);
  if (data == nullptr) return 0;
  const bool player = critter == obj_dude;

  // Summed in 64 bits and clamped only at the end, so large stored values cannot overflow and a
  // penalty can cancel a bonus above the limit.
  int64_t value = data->base_stats[stat];
  if (player) value += trait_stat_modifier(stat);
  value += data->bonus_stats[stat];

  // Outside its own turn in combat a critter adds its action points to armour class. With the
  // stance perk and no drawn weapon the player gets them twice plus a twelfth of the unarmed
  // skill: 5 base, 4 points and skill 60 give 5 + 8 + 5 = 18.
  if (stat == kStatArmorClass && (combat_state & kCombatRunning) != 0 &&
      critter != combat_current_combatant()) {
    int64_t factor = 1;
    int64_t extra = 0;
    if (player && has(kPerkBlockerStance) && !holds(critter, is_drawn_weapon)) {
      factor = 2;
      extra = skill_level(critter, kUnarmedSkill) / 12;
    }
    value += factor * critter->data.critter.combat.ap + extra;
  }
  if (stat == kStatPerception && (critter->data.critter.combat.results & kCombatResultBlinded) != 0)
    value -= 5;
  // Age advances on reading, by whole years of game time; the stored base is not touched.
  if (stat == kStatAge) value += int64_t(game_time_ticks() / kTicksPerYear);
  if (stat == kStatMaxActionPoints) {
    const int64_t excess =
        int64_t(item_total_weight(critter)) - stat_get_value(critter, kStatCarryWeight);
    // Any excess costs one action point at once and another for each full 40: 1 to 39 over costs
    // 1, 40 over costs 2, 80 over costs 3.
    if (excess > 0) value -= excess / kCarryExcessStep + 1;
  }
  if (player) value += player_perk_modifier(critter, stat);
  return int(std::clamp<int64_t>(value, kStats[stat].minimum, kStats[stat].maximum));
}

int stat_get_base(Object* critter, int stat) {
  if (stat >= kSavedStatCount && stat < kStatCount) return stat_get_value(critter, stat);
  CritterProtoData* data =
      stat >= 0 && stat < kSavedStatCount ? critter_proto_data(critter) : nullptr;
  if (data == nullptr) return 0;
  int64_t value = data->base_stats[stat];
  if (critter == obj_dude) value += trait_stat_modifier(stat);
  return stat_clamp_int(value);
}

// Leaves out the traits. The trait code depends on that, since stat_get_base calls
// trait_stat_modifier and would send it round in circles.
int stat_get_base_direct(Object* critter, int stat) {
  CritterProtoData* data =
      stat >= 0 && stat < kSavedStatCount ? critter_proto_data(critter) : nullptr;
  return data != nullptr ? data->base_stats[stat] : 0;
}

int stat_get_bonus(Object* critter, int stat) {
  CritterProtoData* data =
      stat >= 0 && stat < kSavedStatCount ? critter_proto_data(critter) : nullptr;
  return data != nullptr ? data->bonus_stats[stat] : 0;
}

int stat_set_base(Object* critter, int stat, int value) {
  if (stat < 0 || stat >= kStatCount || !critter_is_critter(critter)) return kStatErrorBadId;
  if (stat >= kSavedStatCount) {
    // The critter functions take differences, so setting hit points to 35 when they stand at 20
    // passes 15.
    return adjust_current(critter, stat,
                          stat_clamp_int(int64_t(value) - current_value(critter, stat)));
  }
  if (stat >= kStatMaxHitPoints && stat <= kStatPoisonResistance) return kStatErrorNotStored;
  CritterProtoData* data = critter_proto_data(critter);
  if (data == nullptr) return kStatErrorBadId;
  int64_t stored = value;
  // The value given includes the trait modifier, as stat_get_base returns it, so the modifier is
  // taken off before storing. The limits apply to the stored number: with a +1 trait, asking for 1
  // would store 0 and is refused as below the minimum.
  if (critter == obj_dude) stored -= trait_stat_modifier(stat);
  if (stored < kStats[stat].minimum) return kStatErrorBelowMin;
  if (stored > kStats[stat].maximum) return kStatErrorAboveMax;
  data->base_stats[stat] = int32_t(stored);
  if (stat < kStatPrimaryCount) stat_recalc_derived(critter);
  return 0;
}

// The getter adds the trait modifier and the setter takes it off, so the stored base moves by
// exactly one. At the limit the setter's error comes back and nothing changes.
int stat_inc_base(Object* critter, int stat) {
  return stat_set_base(critter, stat, stat_clamp_int(int64_t(stat_get_base(critter, stat)) + 1));
}

int stat_dec_base(Object* critter, int stat) {
  return stat_set_base(critter, stat, stat_clamp_int(int64_t(stat_get_base(critter, stat)) - 1));
}

int stat_set_bonus(Object* critter, int stat, int value) {
  if (stat < 0 || stat >= kStatCount || !critter_is_critter(critter)) return kStatErrorBadId;
  // For these three the value is added to the current one; for stored stats it replaces the old
  // bonus.
  if (stat >= kSavedStatCount) return adjust_current(critter, stat, value);
  CritterProtoData* data = critter_proto_data(critter);
  if (data == nullptr) return kStatErrorBadId;
  data->bonus_stats[stat] = value;
  if (stat < kStatPrimaryCount) stat_recalc_derived(critter);
  return 0;
}

// Derived stats get the table's zeros here, not their formula values; those come from
// stat_recalc_derived.
void stat_fill_defaults(CritterProtoData* data) {
  if (data == nullptr) return;
  for (int stat = 0; stat < kSavedStatCount; ++stat) {
    data->base_stats[stat] = kStats[stat].fallback;
    data->bonus_stats[stat] = 0;
  }
}

void stat_recalc_derived(Object* critter) {
  CritterProtoData* data = critter_proto_data(critter);
  if (data == nullptr) return;
  // Effective values, so bonuses, traits and perks on primary stats reach the derived bases.
  // Reading them first is sound because only bases from 7 upwards are written below.
  const int64_t st = stat_get_value(critter, kStatStrength);
  const int64_t pe = stat_get_value(critter, kStatPerception);
  const int64_t en = stat_get_value(critter, kStatEndurance);
  const int64_t ag = stat_get_value(critter, kStatAgility);
  const int64_t lk = stat_get_value(critter, kStatLuck);
  int32_t* base = data->base_stats;
  // Maximum hit points use the base values instead, so a temporary Strength or Endurance bonus
  // does not move them. Strength 5 and Endurance 5 give 15 + 5 + 10 = 30.
  base[kStatMaxHitPoints] = stat_clamp_int(15 + int64_t(stat_get_base(critter, kStatStrength)) +
                                           2 * int64_t(stat_get_base(critter, kStatEndurance)));
  base[kStatMaxActionPoints] = stat_clamp_int(5 + ag / 2);
  base[kStatArmorClass] = stat_clamp_int(ag);
  base[kStatMeleeDamage] = stat_clamp_int(std::max<int64_t>(st - 5, 1));
  // Effective Strength 5 gives 25 + 125 = 150.
  base[kStatCarryWeight] = stat_clamp_int(25 + 25 * st);
  base[kStatSequence] = stat_clamp_int(2 * pe);
  base[kStatHealingRate] = stat_clamp_int(std::max<int64_t>(en / 3, 1));
  base[kStatCriticalChance] = stat_clamp_int(lk);
  base[kStatBetterCriticals] = 0;
  base[kStatRadiationResistance] = stat_clamp_int(2 * en);
  base[kStatPoisonResistance] = stat_clamp_int(5 * en);
}

const char* stat_name(int stat) { return stat >= 0 && stat < kStatCount ? names[stat] : nullptr; }

const char* stat_description(int stat) {
  return stat >= 0 && stat < kStatCount ? descriptions[stat] : nullptr;
}

int stat_image(int stat) { return stat >= 0 && stat < kStatCount ? kStats[stat].image : 0; }

const char* stat_value_word(int value) { return value_words[std::clamp(value, 1, 10) - 1]; }

int stat_minimum(int stat) { return stat >= 0 && stat < kStatCount ? kStats[stat].minimum : 0; }
int stat_maximum(int stat) { return stat >= 0 && stat < kStatCount ? kStats[stat].maximum : 0; }
int stat_default(int stat) { return stat >= 0 && stat < kStatCount ? kStats[stat].fallback : 0; }

int stat_roll(Object* critter, int stat, int modifier, int* margin) {
  const int roll = random_between(1, 10);
  // A tie succeeds with margin 0. Stat 6 with modifier -2 makes 4: a roll of 4 succeeds, a roll of
  // 7 fails with margin -3.
  const int64_t total = int64_t(stat_get_value(critter, stat)) + modifier;
  if (margin != nullptr) *margin = stat_clamp_int(total - roll);
  return total >= roll ? ROLL_SUCCESS : ROLL_FAILURE;
}

// Player statistics ----------------------------------------------------------------

int stat_pc_get(int id) { return id >= 0 && id < kPcStatCount ? pc_stats[id] : 0; }

const char* stat_pc_name(int id) { return id >= 0 && id < kPcStatCount ? pc_names[id] : nullptr; }

const char* stat_pc_description(int id) {
  return id >= 0 && id < kPcStatCount ? pc_descriptions[id] : nullptr;
}

int stat_pc_set(int id, int value) {
  if (id < 0 || id >= kPcStatCount) return kStatErrorBadId;
  if (value < kPcStats[id].minimum) return kStatErrorBelowMin;
  if (value > kPcStats[id].maximum) return kStatErrorAboveMax;
  // A drop in experience must also take back levels and hit points, which the upward loop cannot
  // do.
  if (id == kPcStatExperience && value < pc_stats[id]) return stat_pc_lower_experience(value);
  pc_stats[id] = value;
  // Passing 0 runs the level-ups on the stored total without adding the percentage of perk 50.
  // Setting the level itself only stores it and grants no hit points.
  if (id == kPcStatExperience) return stat_pc_add_experience_levels(0, 1);
  return 0;
}

void stat_pc_reset() {
  for (int id = 0; id < kPcStatCount; ++id) pc_stats[id] = kPcStats[id].fallback;
}

int stat_pc_exp_for_level(int level) {
  if (level >= kPcLevelMax) return -1;
  if (level < 1) return 0;
  const int64_t l = level;
  // Level 2 needs 1000, level 3 needs 3000 and level 4 needs 6000.
  return stat_clamp_int(1000 * l * (l - 1) / 2);
}

int stat_pc_next_level_exp() {
  return stat_pc_exp_for_level(std::min(pc_stats[kPcStatLevel], kPcLevelMax) + 1);
}

int stat_pc_add_experience(int amount) { return stat_pc_add_experience_levels(amount, 1); }

int stat_pc_add_experience_levels(int amount, int party_flag) {
  int64_t total = amount;
  // Ranks beyond any real count (from a damaged save) are held small
  // enough for the product to stay in range.
  const int64_t ranks =
      std::clamp<int64_t>(perk_level(obj_dude, kPerkQuickLearner), -1000000, 1000000);
  // The percentage applies to the award alone, so it comes before the old total is added. An award
  // of 1000 with two ranks counts as 1100.
  total += total * 5 * ranks / 100;
  total += pc_stats[kPcStatExperience];
  pc_stats[kPcStatExperience] = int32_t(std::clamp<int64_t>(
      total, kPcStats[kPcStatExperience].minimum, kPcStats[kPcStatExperience].maximum));
  // One pass per level, so a large award can grant several. From level 1 with 3500 in total, 1000
  // and 3000 are passed and the loop stops at level 3, short of 6000.
  while (pc_stats[kPcStatLevel] < kPcLevelMax &&
         pc_stats[kPcStatExperience] >= stat_pc_next_level_exp()) {
    if (stat_pc_set(kPcStatLevel, pc_stats[kPcStatLevel] + 1) != 0) break;
    // Taken before the bonus grows, so that current hit points rise by the real change of the
    // clamped maximum.
    const int before = stat_get_value(obj_dude, kStatMaxHitPoints);
    MessageListItem item;
    item.num = kLevelUpMessage;
    if (message_search(&messages, &item) == 1) monitor_print(item.text);
    critter_player_flag_set(kPlayerFlagLevelUp);
    gsound_play_sfx_file(kLevelUpSound);
    add_max_hit_point_bonus(hit_points_per_level());
    critter_adjust_hit_points(obj_dude, stat_get_value(obj_dude, kStatMaxHitPoints) - before);
    intface_update_hit_points(0);
    if (party_flag != 0) partyMemberIncLevels();
  }
  return 0;
}

int stat_pc_lower_experience(int experience) {
  pc_stats[kPcStatExperience] = experience;
  const int old_level = pc_stats[kPcStatLevel];
  int level = 1;
  while (level + 1 < kPcLevelMax && experience >= stat_pc_exp_for_level(level + 1)) ++level;
  stat_pc_set(kPcStatLevel, level);
  critter_player_flag_clear(kPlayerFlagLevelUp);
  // Endurance 5 without ranks of perk 28 makes a level worth 4, so falling from level 5 to 3 takes
  // 8 from both current and maximum hit points.
  const int64_t loss = hit_points_per_level() * (int64_t(old_level) - level);
  critter_adjust_hit_points(obj_dude, stat_clamp_int(-loss));
  add_max_hit_point_bonus(-loss);
  intface_update_hit_points(0);
  return 0;
}
