/*
 * Works out skill levels, rolls against them and carries out the use of a skill on a target. A
 * level is computed afresh from the skill table, the critter's stats and its stored points; for
 * the player, tags, trait, perks and difficulty are added. Rolls, point prices and theft checks
 * all build on that level. Using a skill checks the target and the limit on recent uses, then
 * rolls, heals, records the use, gives experience and advances the clock. Tags, use times and
 * message texts are state shared by the whole module, so skill_init must run before texts are
 * asked for or printed.
 */
#include "rules/skill.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "files/config.h"
#include "files/db.h"
#include "files/message.h"
#include "files/textfmt.h"
#include "game/game.h"
#include "game/gametime.h"
#include "game/roll.h"
#include "game/scripts.h"
#include "platform/color.h"
#include "platform/debug.h"
#include "rules/critter.h"
#include "rules/item.h"
#include "rules/party_member.h"
#include "rules/perk.h"
#include "rules/stat.h"
#include "rules/trait.h"
#include "ui/intface.h"
#include "ui/inven.h"
#include "ui/monitor.h"
#include "world/art.h"
#include "world/object.h"
#include "world/palette.h"
#include "world/proto.h"
#include "world/proto_cache.h"

namespace {

constexpr char kMessageFile[] = "game\\skill.msg";
constexpr int kNameMessage = 100;
constexpr int kDescriptionMessage = 200;
constexpr int kAttributeMessage = 300;

// Messages of the uses.
constexpr int kMsgHealed = 500;
constexpr int kMsgPlayerUnhurt = 501;
constexpr int kMsgTargetUnhurt = 502;
constexpr int kMsgFailed = 503;
constexpr int kMsgExperience = 505;
constexpr int kMsgCannotUse = 510;
constexpr int kMsgTargetDead = 512;  // + 0..2
constexpr int kMsgInjuryHealedPlayer = 520;
constexpr int kMsgInjuryHealed = 521;
constexpr int kMsgInjuryFailedPlayer = 525;
constexpr int kMsgInjuryFailed = 526;
constexpr int kMsgInjuryName = 530;  // + position 0..4
constexpr int kMsgExplosivesHere = 551;
constexpr int kMsgDevicesHere = 552;
constexpr int kMsgNotARobot = 553;
constexpr int kMsgStealNoticed = 570;    // + 2 when planting
constexpr int kMsgStealUnnoticed = 571;  // + 2 when planting
constexpr int kMsgUsedUp = 590;          // + 0..2
constexpr int kMsgRobotDestroyed = 1101;
constexpr int kRemarkFirst[2] = {1000, 1100};
constexpr int kRemarkLast[2] = {1005, 1104};

// Perks the skills read.
constexpr int kPerkHealer = 19;
// With this perk the skill in the last tag slot gets doubled points but not kTaggedBonus; see
// level_with_points.
constexpr int kPerkFourthTag = 51;
constexpr int kPerkLightFingers = 37;

constexpr int kStealSneakBonus = 30;
// Caps the thief's chance before the roll, so even a very high level keeps some risk of failing.
constexpr int kStealChanceMax = 95;
constexpr int kTaggedBonus = 20;
constexpr int32_t kCombatStatusFleeing = 0x04;
// The order sets both the order of treatment and the injury's name: position i goes with message
// kMsgInjuryName + i. A flag added here must also go into kAnyInjury, or mend will not notice it.
constexpr int32_t kInjuryFlags[5] = {0x40, 0x10, 0x20, 0x08, 0x04};
constexpr int32_t kAnyInjury = 0x40 | 0x10 | 0x20 | 0x08 | 0x04;
constexpr int64_t kUseSlotHours = 24;

// One row per skill, indexed by skill number. A stat2 of -1 means only stat1 counts; an experience
// of 0 means skill_give_experience gives nothing for the skill.
struct SkillInfo {
  int image;
  int base;
  int multiplier;
  int stat1;
  int stat2;  // -1 none
  int factor;
  int experience;
  int experience_modifier;  // 1: a negative modifier adds to the experience
};

constexpr SkillInfo kSkills[kSkillTotal] = {
    {28, 5, 4, kStatAgility, -1, 1, 0, 0},
    {29, 0, 2, kStatAgility, -1, 1, 0, 0},
    {30, 0, 2, kStatAgility, -1, 1, 0, 0},
    {31, 30, 2, kStatAgility, kStatStrength, 1, 0, 0},
    {32, 20, 2, kStatAgility, kStatStrength, 1, 0, 0},
    {33, 0, 4, kStatAgility, -1, 1, 0, 0},
    {34, 0, 2, kStatPerception, kStatIntelligence, 1, 25, 0},
    {35, 5, 1, kStatPerception, kStatIntelligence, 1, 50, 0},
    {36, 5, 3, kStatAgility, -1, 1, 0, 0},
    {37, 10, 1, kStatPerception, kStatAgility, 1, 25, 1},
    {38, 0, 3, kStatAgility, -1, 1, 25, 1},
    {39, 10, 1, kStatPerception, kStatAgility, 1, 25, 1},
    {40, 0, 4, kStatIntelligence, -1, 1, 0, 0},
    {41, 0, 3, kStatIntelligence, -1, 1, 0, 0},
    {42, 0, 5, kStatCharisma, -1, 1, 0, 0},
    {43, 0, 4, kStatCharisma, -1, 1, 0, 0},
    {44, 0, 5, kStatLuck, -1, 1, 0, 0},
    {45, 0, 2, kStatEndurance, kStatIntelligence, 1, 100, 0},
};

MessageList messages;
bool messages_made = false;
// These three tables hold the pointers message_search gave, not copies, so skill_exit clears them
// before it frees the list.
const char* names[kSkillTotal];
const char* descriptions[kSkillTotal];
const char* attributes[kSkillTotal];
// -1 marks an empty slot. The position matters only for the last slot, which the fourth-tag perk
// looks at.
int tags[kSkillTagSlots] = {-1, -1, -1, -1};
// Game times of the latest uses, oldest first. 0 marks a free slot, and slots fill from the front.
uint32_t use_times[kSkillTotal][kSkillUseSlots];

bool valid(int skill) { return skill >= 0 && skill < kSkillTotal; }

// The message text, or null when the list lacks it.
const char* message(int number) {
  MessageListItem item;
  item.num = number;
  return message_search(&messages, &item) == 1 ? item.text : nullptr;
}

const char* text_of(int number) {
  const char* text = message(number);
  return text != nullptr ? text : "";
}

// Prints a message in the monitor; false (nothing printed) when missing.
bool show(int number, std::initializer_list<TextArg> args = {}) {
  const char* text = message(number);
  if (text == nullptr) return false;
  monitor_print(text_format(text, args).c_str());
  return true;
}

int tag_or_none(int value) {
  if (value == -1 || valid(value)) return value;
  debug_printf("\nError: skill tags: %d is no skill; the slot stays empty.\n", value);
  return -1;
}

// The level with a given number of points.
int level_with_points(Object* critter, int skill, int64_t points) {
  const SkillInfo& info = kSkills[skill];
  int64_t stats = stat_get_value(critter, info.stat1);
  if (info.stat2 != -1) stats += stat_get_value(critter, info.stat2);
  // Skill 0 with agility 6 and 10 points gives 5 + 4 * 6 + 10 = 39.
  int64_t level = info.base + int64_t(info.multiplier) * stats + points * info.factor;
  if (critter == obj_dude) {
    if (skill_is_tagged(skill)) {
      // Points of a tagged skill count twice, so the 39 above becomes 49, and then 69 with the tag
      // bonus. The bonus is left out only for a skill in the last slot while the player has the
      // fourth-tag perk.
      level += points * info.factor;
      if (perk_level(critter, kPerkFourthTag) == 0 || tags[3] != skill) level += kTaggedBonus;
    }
    level += trait_skill_modifier(skill);
    level += perk_skill_bonus(critter, skill);
    level += skill_difficulty_modifier(skill);
  }
  return stat_clamp_int(std::min<int64_t>(level, kSkillLevelCap));
}

}  // namespace

// Start-up and saved games ----------------------------------------------------------

int skill_init() {
  skill_reset();
  if (!messages_made) {
    if (message_init(&messages) != 1) return -1;
    messages_made = true;
  }
  if (message_load(&messages, kMessageFile) != 1) {
    debug_printf("\nError: skill_init: could not load %s\n", kMessageFile);
    return -1;
  }
  for (int skill = 0; skill < kSkillTotal; ++skill) {
    names[skill] = text_of(kNameMessage + skill);
    descriptions[skill] = text_of(kDescriptionMessage + skill);
    attributes[skill] = text_of(kAttributeMessage + skill);
  }
  return 0;
}

void skill_reset() {
  for (int& tag : tags) tag = -1;
  skill_use_times_reset();
}

void skill_exit() {
  for (int skill = 0; skill < kSkillTotal; ++skill) {
    names[skill] = descriptions[skill] = attributes[skill] = nullptr;
  }
  if (messages_made) message_exit(&messages);
  messages_made = false;
}

int skill_save_tags(XFile* stream) { return db_fwrite_int_count(stream, tags, kSkillTagSlots); }

// Reads into a local array first, so a failed read leaves the current tags alone. Going through
// skill_set_tags turns a stored number that is no skill into an empty slot.
int skill_load_tags(XFile* stream) {
  int values[kSkillTagSlots];
  if (db_fread_int_count(stream, values, kSkillTagSlots) == -1) return -1;
  skill_set_tags(values, kSkillTagSlots);
  return 0;
}

int skill_save_use_times(XFile* stream) {
  for (const auto& stamps : use_times) {
    for (uint32_t stamp : stamps) {
      if (db_fwrite_int(stream, int32_t(stamp)) == -1) return -1;
    }
  }
  return 0;
}

// The values come in the order skill_save_use_times writes them: all slots of skill 0, then those
// of skill 1, and so on. The table changes only after the whole read has succeeded.
int skill_load_use_times(XFile* stream) {
  int32_t values[kSkillTotal * kSkillUseSlots];
  if (db_fread_int_count(stream, values, kSkillTotal * kSkillUseSlots) == -1) return -1;
  for (int i = 0; i < kSkillTotal * kSkillUseSlots; ++i) {
    use_times[i / kSkillUseSlots][i % kSkillUseSlots] = uint32_t(values[i]);
  }
  return 0;
}

// Tags and points -------------------------------------------------------------------

void skill_set_tags(const int* values, int count) {
  if (values == nullptr) return;
  for (int slot = 0; slot < std::min(count, kSkillTagSlots); ++slot) {
    tags[slot] = tag_or_none(values[slot]);
  }
}

void skill_get_tags(int* values, int count) {
  if (values == nullptr) return;
  for (int slot = 0; slot < std::min(count, kSkillTagSlots); ++slot) values[slot] = tags[slot];
}

int skill_is_tagged(int skill) {
  // Without this check -1 would match an empty slot and count as tagged.
  if (!valid(skill)) return 0;
  return std::find(std::begin(tags), std::end(tags), skill) != std::end(tags) ? 1 : 0;
}

void skill_clear_points(CritterProtoData* data) {
  if (data == nullptr) return;
  for (int32_t& points : data->skills) points = 0;
}

// An unknown skill gives an error code, but a critter without prototype data gives 0, which
// callers can't tell from a real level of 0.
int skill_level(Object* critter, int skill) {
  if (!valid(skill)) return kSkillErrorBadId;
  CritterProtoData* data = critter_proto_data(critter);
  if (data == nullptr) return 0;
  return level_with_points(critter, skill, data->skills[skill]);
}

int skill_base(int skill) { return valid(skill) ? kSkills[skill].base : kSkillErrorBadId; }

int skill_points(Object* critter, int skill) {
  if (!valid(skill)) return kSkillErrorBadId;
  CritterProtoData* data = critter_proto_data(critter);
  return data != nullptr ? data->skills[skill] : 0;
}

const char* skill_name(int skill) { return valid(skill) ? names[skill] : nullptr; }
const char* skill_description(int skill) { return valid(skill) ? descriptions[skill] : nullptr; }
const char* skill_attribute_text(int skill) { return valid(skill) ? attributes[skill] : nullptr; }
int skill_image(int skill) { return valid(skill) ? kSkills[skill].image : 0; }

// The price of the next point at a given level: at 100 it still costs 1, at 101 it costs 2.
int skill_point_cost(int level) {
  if (level <= 100) return 1;
  if (level <= 125) return 2;
  if (level <= 150) return 3;
  if (level <= 175) return 4;
  if (level <= 200) return 5;
  return 6;
}

// Only the player can buy points. The price follows the full level, with all bonuses, not the
// number of points. Lack of points is reported before the cap, so a player at the cap with nothing
// to spend gets kSkillErrorNoPoints. The skill rises only once the payment has gone through.
int skill_inc_point(Object* critter, int skill) {
  CritterProtoData* data =
      critter == obj_dude && valid(skill) ? critter_proto_data(critter) : nullptr;
  if (data == nullptr) return kSkillErrorBadId;
  const int unspent = stat_pc_get(kPcStatUnspentSkillPoints);
  const int level = skill_level(critter, skill);
  const int cost = skill_point_cost(level);
  if (unspent <= 0 || unspent < cost) return kSkillErrorNoPoints;
  if (level >= kSkillLevelCap || data->skills[skill] == INT32_MAX) return kSkillErrorAtCap;
  const int result = stat_pc_set(kPcStatUnspentSkillPoints, unspent - cost);
  if (result == 0) data->skills[skill] += 1;
  return result;
}

int skill_inc_point_free(Object* critter, int skill) {
  CritterProtoData* data =
      critter == obj_dude && valid(skill) ? critter_proto_data(critter) : nullptr;
  if (data == nullptr) return kSkillErrorBadId;
  if (skill_level(critter, skill) > kSkillLevelCap - 1 || data->skills[skill] == INT32_MAX)
    return kSkillErrorAtCap;
  data->skills[skill] += 1;
  return 0;
}

int skill_dec_point(Object* critter, int skill) {
  CritterProtoData* data =
      critter == obj_dude && valid(skill) ? critter_proto_data(critter) : nullptr;
  if (data == nullptr) return kSkillErrorBadId;
  const int points = data->skills[skill];
  if (points < 1) return kSkillErrorNothingToTake;
  const int level = skill_level(critter, skill);
  // The refund is the price at the level before the point was bought. For an untagged skill that
  // is one level down: from 101 back to 100 gives 1.
  int64_t refund = skill_point_cost(level - 1);
  // A point in a tagged skill is worth two levels, so level - 1 may lie in a dearer bracket than
  // the level the point was bought at. At 102 the price for 101 is 2, but the point was bought at
  // 100 for 1, so the refund drops to 1.
  if (skill_is_tagged(skill) && skill_point_cost(level - 1) !=
                                    skill_point_cost(level_with_points(critter, skill, points - 1)))
    refund -= 1;
  const int64_t unspent = int64_t(stat_pc_get(kPcStatUnspentSkillPoints)) + refund;
  if (unspent > INT32_MAX) return kStatErrorAboveMax;
  const int result = stat_pc_set(kPcStatUnspentSkillPoints, int(unspent));
  if (result != 0) return result;
  data->skills[skill] = std::max(points - 1, 0);
  return 0;
}

int skill_dec_point_free(Object* critter, int skill) {
  CritterProtoData* data =
      critter == obj_dude && valid(skill) ? critter_proto_data(critter) : nullptr;
  if (data == nullptr) return kSkillErrorBadId;
  if (data->skills[skill] <= 0) return kSkillErrorNothingToTake;
  data->skills[skill] -= 1;
  return 0;
}

// Skills before kSkillLightHealing are not affected. Difficulty 0 adds 20 levels, 2 takes off 10,
// and 1 or any other value changes nothing. Only the player's levels use it.
int skill_difficulty_modifier(int skill) {
  if (skill < kSkillLightHealing || skill >= kSkillTotal) return 0;
  int difficulty = 1;
  config_get_value(&game_config, "preferences", "game_difficulty", &difficulty);
  if (difficulty == 0) return 20;
  if (difficulty == 2) return -10;
  return 0;
}

// Rolls ------------------------------------------------------------------------------

int skill_roll(Object* critter, int skill, int modifier, int* margin) {
  if (!valid(skill)) return ROLL_FAILURE;
  Object* roller = critter;
  // For the player, a party member whose best skill is this one rolls in his place. Stealing is
  // excepted, so the player always steals with his own level.
  if (critter == obj_dude && skill != kSkillStealing) {
    Object* best = partyMemberBestAtSkill(skill);
    if (best != nullptr && partyMemberBestSkill(best) == skill) roller = best;
  }
  int64_t chance = int64_t(modifier) + skill_level(roller, skill);
  if (roller == obj_dude && skill == kSkillStealing &&
      critter_player_flag_test(kPlayerFlagSneak) != 0 && critter_sneak_succeeded() != 0)
    chance += kStealSneakBonus;
  return random_roll_check(stat_clamp_int(chance), stat_get_value(roller, kStatCriticalChance),
                           margin);
}

// When a fails, b does not roll at all; when b fails, a's result stands, critical or not. When
// both succeed, the difference of the margins is classified anew with a critical chance of 0: 30
// against 12 leaves 18, and 12 against 30 leaves -18.
int skill_opposed_roll(Object* a, Object* b, int skill, int modifier_a, int modifier_b,
                       int* margin) {
  int margin_a = 0;
  int result = skill_roll(a, skill, modifier_a, &margin_a);
  if (result >= ROLL_SUCCESS) {
    int margin_b = 0;
    if (skill_roll(b, skill, modifier_b, &margin_b) >= ROLL_SUCCESS) {
      margin_a = stat_clamp_int(int64_t(margin_a) - margin_b);
      result = random_roll_classify(margin_a, 0);
    }
  }
  if (margin != nullptr) *margin = margin_a;
  return result;
}

// Use times ----------------------------------------------------------------------------

void skill_use_times_reset() {
  for (auto& stamps : use_times) {
    for (uint32_t& stamp : stamps) stamp = 0;
  }
}

int skill_use_slot_available(int skill) {
  if (!valid(skill)) return -1;
  int used = 0;
  while (used < kSkillUseSlots && use_times[skill][used] != 0) ++used;
  if (used < kSkillUseSlots) return used;
  // With every slot taken, the oldest use decides. The division drops part hours, so "more than
  // 24" is first met at 25 full hours. The last slot is then returned, for skill_use_slot_record
  // to overwrite.
  const int64_t hours =
      (int64_t(game_time_ticks()) - int64_t(use_times[skill][0])) / kGameTimeTicksPerHour;
  return hours > kUseSlotHours ? kSkillUseSlots - 1 : -1;
}

int skill_use_slot_record(int skill) {
  const int slot = skill_use_slot_available(skill);
  if (slot == -1) return -1;
  uint32_t* stamps = use_times[skill];
  // A stamp in the chosen slot means the table is full, so the oldest use is dropped and the
  // others move forward. This keeps the oldest in slot 0, where skill_use_slot_available looks for
  // it.
  if (stamps[slot] != 0) {
    stamps[0] = stamps[1];
    stamps[1] = stamps[2];
  }
  stamps[slot] = game_time_ticks();
  return 0;
}

// Experience -----------------------------------------------------------------------------

void skill_give_experience(Object* user, int skill, Object* /*target*/, int successes,
                           int modifier) {
  if (user != obj_dude || !valid(skill) || successes <= 0) return;
  const SkillInfo& info = kSkills[skill];
  if (info.experience == 0) return;
  int64_t each = info.experience;
  // A harder task pays more: skill 9 at a modifier of -20 gives 25 + 20 = 45 for each success. A
  // positive modifier takes nothing off.
  if (info.experience_modifier != 0 && modifier < 0) each += -int64_t(modifier);
  const int before = stat_pc_get(kPcStatExperience);
  if (stat_pc_add_experience(stat_clamp_int(each * successes)) != 0) return;
  // Shows the difference actually made to the player's experience, which need not equal the amount
  // passed in.
  show(kMsgExperience, {text_arg(int64_t(stat_pc_get(kPcStatExperience)) - before)});
}

// Using a skill on a target --------------------------------------------------------------

namespace {

// Carries one use through skill_perform, mend, treat_injuries and heal. experience_given stops
// skill_perform from paying a second time for what the injuries already earned; recorded stops
// heal from taking another use slot after an injury has been cured.
struct Use {
  Object* user;
  Object* target;
  int skill;
  int modifier;
  int critical;  // the user's critical chance + modifier
  int min_bonus;
  int max_bonus;
  int injuries = 0;
  int experience = 0;  // successes so far
  bool experience_given = false;
  bool recorded = false;
};

// The heal after a successful roll; false when its message is missing.
bool heal(Use& use, int minimum, int maximum) {
  // Both values are read before the healing, since the message reports only what was missing: at
  // 38 of 40 hit points an amount of 8 is shown as 2.
  const int hits = stat_get_value(use.target, kStatCurrentHitPoints);
  const int most = stat_get_value(use.target, kStatMaxHitPoints);
  const int amount = random_between(stat_clamp_int(int64_t(minimum) + use.min_bonus),
                                    stat_clamp_int(int64_t(maximum) + use.max_bonus));
  critter_adjust_hit_points(use.target, amount);
  if (use.user == obj_dude &&
      !show(kMsgHealed, {text_arg(std::min<int64_t>(amount, int64_t(most) - hits))}))
    return false;
  use.target->data.critter.combat.combat_state &= ~kCombatStatusFleeing;
  if (!use.recorded) skill_use_slot_record(use.skill);
  use.recorded = true;
  use.experience = 1;
  if (use.target == obj_dude) intface_update_hit_points(1);
  return true;
}

bool robotic(Object* critter) { return critter_body_type(critter) == kBodyTypeRobotic; }

// The injuries of skills 7 and 13, worst first; false when a message is
// missing.
bool treat_injuries(Use& use) {
  int32_t& results = use.target->data.critter.combat.results;
  for (int position = 0; position < 5; ++position) {
    if ((results & kInjuryFlags[position]) == 0) continue;
    // Counts every injury tried, cured or not, because skill_perform lengthens the time spent by
    // this number.
    use.injuries += 1;
    const int roll = skill_roll(use.user, use.skill, use.critical, nullptr);
    const char* injury = message(kMsgInjuryName + position);
    if (injury == nullptr) return false;
    const bool player = use.target == obj_dude;
    if (roll >= ROLL_SUCCESS) {
      results &= ~kInjuryFlags[position];
      use.experience = 1;
      skill_use_slot_record(use.skill);
      use.recorded = true;
      use.target->data.critter.combat.combat_state &= ~kCombatStatusFleeing;
      if (!show(player ? kMsgInjuryHealedPlayer : kMsgInjuryHealed, {text_arg(injury)}))
        return false;
    } else {
      show(player ? kMsgInjuryFailedPlayer : kMsgInjuryFailed, {text_arg(injury)});
    }
    skill_give_experience(use.user, use.skill, use.target, use.experience, use.modifier);
    use.experience_given = true;
  }
  return true;
}

// Skills 6, 7 and 13: the work on a living target. -1 when a message is
// missing.
int mend(Use& use) {
  const int hits = stat_get_value(use.target, kStatCurrentHitPoints);
  const int most = stat_get_value(use.target, kStatMaxHitPoints);
  const bool full = use.skill != kSkillLightHealing;
  const bool injured = full && (use.target->data.critter.combat.results & kAnyInjury) != 0;
  if (hits >= most && !injured) {
    if (use.user == obj_dude) {
      if (use.target == obj_dude) {
        show(kMsgPlayerUnhurt);
      } else {
        show(kMsgTargetUnhurt, {text_arg(critter_name(use.target))});
      }
    }
    return 0;
  }
  // From here on there is no early return: a failure is kept in result, so that the screen always
  // fades back in.
  palette_fade_to(black_palette);
  int result = 0;
  if (injured && (use.skill == kSkillRobotRepair || !robotic(use.target)) && !treat_injuries(use))
    result = -1;
  if (result == 0 && hits < most) {
    int margin = 0;
    // Stays a failure when a healing skill is tried on a robot, which then ends in the failure
    // message with margin 0.
    int roll = ROLL_FAILURE;
    if (use.skill == kSkillRobotRepair || !robotic(use.target)) {
      // Light healing goes through skill_roll, where a party member may stand in for the player;
      // the other two skills use the user's own level.
      roll = full ? random_roll_check(skill_level(use.user, use.skill), use.critical, &margin)
                  : skill_roll(use.user, use.skill, use.critical, &margin);
    }
    if (roll >= ROLL_SUCCESS) {
      // Read before heal runs. If the injuries have already been paid for, skill_perform will give
      // nothing more, so the healing is paid here; otherwise it is left to skill_perform.
      const bool given = use.experience_given;
      if (!heal(use, full ? 4 : 1, full ? 10 : 5)) {
        result = -1;
      } else if (given) {
        skill_give_experience(use.user, use.skill, use.target, 1, use.modifier);
      }
    } else {
      show(kMsgFailed, {text_arg(margin)});
    }
  }
  scr_map_update_scripts();
  palette_fade_to(color_get_palette());
  return result;
}

}  // namespace

// Returns -1 when the use is refused or a needed message is missing, else 0, even when the roll
// failed. Callers learn of a failed roll only through the printed text.
int skill_perform(Object* user, Object* target, int skill, int modifier) {
  if (!critter_is_critter(user) || target == nullptr) return -1;
  Use use{user, target, skill, modifier, 0, 0, 0};
  use.critical = stat_clamp_int(int64_t(stat_get_value(user, kStatCriticalChance)) + modifier);
  if (user == obj_dude && (skill == kSkillLightHealing || skill == kSkillFullHealing)) {
    const int ranks = perk_level(user, kPerkHealer);
    // Two ranks add 8 to the least and 20 to the most healed, so full healing goes from 4-10 to
    // 12-30 and light healing from 1-5 to 9-25.
    use.min_bonus = stat_clamp_int(4 * int64_t(ranks));
    use.max_bonus = stat_clamp_int(10 * int64_t(ranks));
  }
  if (skill < kSkillLightHealing || skill > kSkillRobotRepair) {
    debug_printf("%s", text_of(kMsgCannotUse));
    return -1;
  }
  const bool player = user == obj_dude;
  switch (skill) {
    case kSkillLightHealing:
    case kSkillFullHealing: {
      if (!critter_is_critter(target)) return -1;
      // Checked before anything else happens, so a refused use costs neither time nor a slot.
      if (skill_use_slot_available(skill) == -1) {
        show(kMsgUsedUp + random_between(0, 2));
        return -1;
      }
      if (critter_is_dead(target)) {
        show(kMsgTargetDead + random_between(0, 2));
        break;
      }
      if (mend(use) == -1) return -1;
      if (player) {
        // Full healing takes an hour plus one for each injury tried, so two injuries make three
        // hours. Light healing takes a flat half hour.
        const int64_t hours = skill == kSkillLightHealing ? 0 : 1 + int64_t(use.injuries);
        game_time_add_seconds(skill == kSkillLightHealing ? 1800 : GameTime(3600 * hours));
      }
      break;
    }
    case kSkillRobotRepair: {
      if (!critter_is_critter(target) || !robotic(target)) {
        show(kMsgNotARobot);
        return -1;
      }
      if (skill_use_slot_available(skill) == -1) {
        show(kMsgUsedUp + random_between(0, 2));
        return -1;
      }
      if (critter_is_dead(target)) {
        show(kMsgRobotDestroyed);
        break;
      }
      if (mend(use) == -1) return -1;
      // Half an hour plus another half for each injury tried: two injuries take an hour and a
      // half.
      if (player) game_time_add_seconds(GameTime(1800 * (1 + int64_t(use.injuries))));
      break;
    }
    case kSkillStealing:
      scripts_request_steal(user, target);
      break;
    case kSkillExplosives:
      show(kMsgExplosivesHere);
      return -1;
    case kSkillDevices:
      show(kMsgDevicesHere);
      return -1;
    // Other skills in the range have no effect of their own here; they earn no experience and
    // return 0.
    default:
      break;
  }
  if (!use.experience_given) skill_give_experience(user, skill, target, use.experience, modifier);
  if (skill == kSkillLightHealing || skill == kSkillFullHealing) scr_map_update_scripts();
  return 0;
}

// Returns 1 when the theft goes unnoticed, 0 when it is noticed, and -1 for bad arguments or a
// missing message. Nothing is moved between inventories here.
int skill_check_stealing(Object* thief, Object* victim, Object* item, int planting) {
  if (!critter_is_critter(thief) || victim == nullptr) return -1;
  const int k = planting != 0 ? 1 : 0;
  // m is added to the thief's chance and subtracted from the victim's, so each penalty counts
  // twice. With count 0, an item of size 3 and rotations 3 apart, m is 1 - 12 - 25 = -36: a thief
  // at level 60 rolls against 24, a victim at level 30 against 66.
  int64_t m = 1 - int64_t(inven_loot_taken_count());
  // The perk spares the player the penalties for size and facing, but not the one for items
  // already taken.
  if (thief != obj_dude || perk_level(thief, kPerkLightFingers) == 0) {
    m -= 4 * int64_t(item_size(item));
    if (art_fid_type(victim->fid) == kArtCritters) {
      const int64_t turn = std::abs(int64_t(thief->rotation) - victim->rotation);
      if (turn >= 2 && turn <= 4) m -= 25;
    }
  }
  // The critter check must come first, because the combat results exist only for critters; a
  // container can be the victim too.
  if (critter_is_critter(victim) && (victim->data.critter.combat.results &
                                     (kCombatResultKnockedOut | kCombatResultKnockedDown)) != 0)
    m += 20;
  const int chance =
      stat_clamp_int(std::min<int64_t>(skill_level(thief, kSkillStealing) + m, kStealChanceMax));
  int thief_roll;
  if (thief == obj_dude && partyMemberIsInParty(victim) != 0) {
    thief_roll = ROLL_CRITICAL_SUCCESS;
  } else {
    thief_roll = random_roll_check(chance, stat_get_value(thief, kStatCriticalChance), nullptr);
  }
  // Only a critical roll by the thief settles the matter alone. After an ordinary success or
  // failure alike, the victim's roll decides; a victim that is no critter rolls with a base of 30.
  bool victim_succeeds;
  if (thief_roll == ROLL_CRITICAL_SUCCESS) {
    victim_succeeds = false;
  } else if (thief_roll == ROLL_CRITICAL_FAILURE) {
    victim_succeeds = true;
  } else {
    const int64_t against =
        critter_is_critter(victim) ? int64_t(skill_level(victim, kSkillStealing)) - m : 30 - m;
    victim_succeeds = random_roll_check(stat_clamp_int(against), 0, nullptr) >= ROLL_SUCCESS;
  }
  // Stealing uses 570 when noticed and 571 when not; planting uses 572 and 573.
  const int number = (victim_succeeds ? kMsgStealNoticed : kMsgStealUnnoticed) + 2 * k;
  if (!show(number, {text_arg(item != nullptr ? item_name(item) : "")})) return -1;
  return victim_succeeds ? 0 : 1;
}

// An unknown kind gives null, while a missing text gives an empty string.
const char* skill_party_member_remark(Object* /*critter*/, int kind) {
  if (kind != 0 && kind != 1) return nullptr;
  return text_of(random_between(kRemarkFirst[kind], kRemarkLast[kind]));
}
