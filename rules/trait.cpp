/*
 * Holds the player's two trait slots and turns them into modifiers for stats and skills. The
 * modifiers are worked out from the slots on each call and nothing is cached, so stat_get_value
 * and stat_get_base see a new choice at once. Saved values enter through trait_set, which empties
 * a slot given an unknown number. The texts are filled by trait_init and dropped by trait_exit.
 */
#include "rules/trait.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "files/db.h"
#include "files/message.h"
#include "platform/debug.h"
#include "rules/skill.h"
#include "rules/stat.h"
#include "world/object.h"

namespace {

constexpr char kMessageFile[] = "game\\trait.msg";
constexpr int kNameMessage = 100;
constexpr int kDescriptionMessage = 200;

// Skilldex images of the traits.
constexpr int kImages[kTraitCount] = {55, 56, 57, 58, 59, 60, 61, 62,
                                      63, 64, 65, 66, 67, 94, 69, 70};

// The traits that the modifiers read.
constexpr int kTraitQuickMending = 0;
constexpr int kTraitBrawn = 1;
constexpr int kTraitSlight = 2;
constexpr int kTraitPrecise = 4;
constexpr int kTraitReckless = 5;
constexpr int kTraitHeavyBlows = 6;
constexpr int kTraitGentle = 10;
constexpr int kTraitTalented = 15;

MessageList messages;
bool messages_made = false;
const char* names[kTraitCount];
const char* descriptions[kTraitCount];
int slots[2] = {kTraitNone, kTraitNone};

// A missing message gives an empty text, so after a successful trait_init no name is null.
const char* text_of(int number) {
  MessageListItem item;
  item.num = number;
  return message_search(&messages, &item) == 1 ? item.text : "";
}

bool valid(int trait) { return trait >= 0 && trait < kTraitCount; }

int checked(int value) {
  if (value == kTraitNone || valid(value)) return value;
  debug_printf("\nError: trait_set: %d is no trait; the slot stays empty.\n", value);
  return kTraitNone;
}

// The stored base without traits. Using stat_get_base here would call trait_stat_modifier again
// without end.
int64_t player_base(int stat) { return stat_get_base_direct(obj_dude, stat); }

}  // namespace

int trait_init() {
  slots[0] = slots[1] = kTraitNone;
  if (!messages_made) {
    if (message_init(&messages) != 1) return -1;
    messages_made = true;
  }
  if (message_load(&messages, kMessageFile) != 1) {
    debug_printf("\nError: trait_init: could not load %s\n", kMessageFile);
    return -1;
  }
  for (int trait = 0; trait < kTraitCount; ++trait) {
    names[trait] = text_of(kNameMessage + trait);
    descriptions[trait] = text_of(kDescriptionMessage + trait);
  }
  return 0;
}

void trait_reset() { slots[0] = slots[1] = kTraitNone; }

void trait_exit() {
  for (int trait = 0; trait < kTraitCount; ++trait) names[trait] = descriptions[trait] = nullptr;
  if (messages_made) message_exit(&messages);
  messages_made = false;
}

int trait_save(XFile* stream) { return db_fwrite_int_count(stream, slots, 2); }

int trait_load(XFile* stream) {
  int values[2];
  if (db_fread_int_count(stream, values, 2) == -1) return -1;
  // Goes through trait_set so that bad numbers from a file are checked; a failed read returns
  // earlier and keeps the old slots.
  trait_set(values[0], values[1]);
  return 0;
}

// Changes the slots only. Derived bases already stored keep the effect of the old traits on
// primary stats until stat_recalc_derived runs.
void trait_set(int first, int second) {
  slots[0] = checked(first);
  slots[1] = checked(second);
}

void trait_get(int* first, int* second) {
  if (first != nullptr) *first = slots[0];
  if (second != nullptr) *second = slots[1];
}

const char* trait_name(int trait) { return valid(trait) ? names[trait] : nullptr; }
const char* trait_description(int trait) { return valid(trait) ? descriptions[trait] : nullptr; }
int trait_image(int trait) { return valid(trait) ? kImages[trait] : 0; }

// The same trait in both slots still counts once. Asked about kTraitNone, it tells whether a slot
// is empty.
int trait_is_selected(int trait) { return slots[0] == trait || slots[1] == trait ? 1 : 0; }

// The result is added to the stored base by the stat getters and subtracted by stat_set_base, so
// both directions must see the same value. Two traits can add up: 15 and 1 together give Strength
// +3.
int trait_stat_modifier(int stat) {
  // Wide: the bases come from prototype files.
  int64_t modifier = 0;
  const bool talented = trait_is_selected(kTraitTalented) != 0;
  switch (stat) {
    case kStatStrength:
      if (talented) modifier += 1;
      if (trait_is_selected(kTraitBrawn)) modifier += 2;
      break;
    case kStatPerception:
    case kStatEndurance:
    case kStatCharisma:
    case kStatIntelligence:
    case kStatLuck:
      if (talented) modifier += 1;
      break;
    case kStatAgility:
      if (talented) modifier += 1;
      if (trait_is_selected(kTraitSlight)) modifier += 1;
      break;
    case kStatMaxActionPoints:
      if (trait_is_selected(kTraitBrawn)) modifier -= 2;
      break;
    case kStatArmorClass:
      // Cancels the stored base, which leaves the bonus and the later additions of stat_get_value.
      if (trait_is_selected(kTraitReckless)) modifier -= player_base(kStatArmorClass);
      break;
    case kStatMeleeDamage:
      if (trait_is_selected(kTraitHeavyBlows)) modifier += 4;
      break;
    case kStatCarryWeight:
      // Stored Strength 5 takes off 50, turning a base of 150 into 100. Strength from traits or
      // bonuses does not enlarge the loss.
      if (trait_is_selected(kTraitSlight)) modifier -= 10 * player_base(kStatStrength);
      break;
    case kStatSequence:
      if (trait_is_selected(kTraitReckless)) modifier += 5;
      break;
    case kStatHealingRate:
      if (trait_is_selected(kTraitQuickMending)) modifier += 2;
      break;
    case kStatCriticalChance:
      if (trait_is_selected(kTraitPrecise)) modifier += 10;
      break;
    case kStatBetterCriticals:
      if (trait_is_selected(kTraitHeavyBlows)) modifier -= 30;
      break;
    case kStatRadiationResistance:
    case kStatPoisonResistance:
      // Wipes out the stored base of the resistance that was asked for; bonuses and perks still
      // count.
      if (trait_is_selected(kTraitQuickMending)) modifier -= player_base(stat);
      break;
    default:
      break;
  }
  return stat_clamp_int(modifier);
}

int trait_skill_modifier(int skill) {
  int modifier = 0;
  // Applies to whatever skill is asked for, and adds to the changes below: with traits 15 and 10
  // together, persuasion gets -10 + 15 = +5 and firearms -20.
  if (trait_is_selected(kTraitTalented)) modifier -= 10;
  if (trait_is_selected(kTraitGentle)) {
    // Depends on the six combat skills having consecutive ids, 0 to 5.
    if (skill >= kSkillFirearms && skill <= kSkillThrowing) modifier -= 10;
    if (skill == kSkillLightHealing || skill == kSkillFullHealing || skill == kSkillPersuasion ||
        skill == kSkillBartering)
      modifier += 15;
  }
  return modifier;
}
