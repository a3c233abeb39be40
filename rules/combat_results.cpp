// Attack results: what an attack's record does once its animations have played (result flags,
// damage, knock-out timers, who hit whom, deaths with experience and kill counts, the scripts of
// everyone involved) and the sentences that tell it in the monitor; the hooks of the combat
// sequences; and the player's side of starting an attack (refusals, the to-hit chance and the
// attack order). The called-shot window is in combat_called_shot.cpp.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "files/config.h"
#include "files/message.h"
#include "files/textfmt.h"
#include "game/game.h"
#include "game/game_input.h"
#include "game/queue.h"
#include "game/scripts.h"
#include "platform/debug.h"
#include "rules/combat.h"
#include "rules/combat_ai.h"
#include "rules/critter.h"
#include "rules/item.h"
#include "rules/party_member.h"
#include "rules/perk.h"
#include "rules/stat.h"
#include "sound/gsound.h"
#include "ui/gmouse.h"
#include "ui/intface.h"
#include "ui/monitor.h"
#include "world/art.h"
#include "world/object.h"
#include "world/object_draw.h"
#include "world/proto.h"

namespace {

// "combat.msg": the refusals of the player's attack order, by reason 1..7.
constexpr int kMsgNoActionPoints = 100;
constexpr int kMsgNoAmmo = 101;
constexpr int kMsgOutOfRange = 102;
constexpr int kMsgNoLineOfFire = 104;
constexpr int kMsgBothArmsCrippled = 105;
constexpr int kMsgCrippledTwoHanded = 106;
constexpr int kMsgTooWeak = 107;
// The word before the last of a list of results.
constexpr int kMsgAnd = 108;

// Result texts: base + bit number, by who took the results.
constexpr int kFlagsBasePlayerMale = 200;
constexpr int kFlagsBasePlayerFemale = 250;
constexpr int kFlagsBaseOtherMale = 300;
constexpr int kFlagsBaseOtherFemale = 400;
constexpr int kFlagsDeadBit = 7;

// Sentence bases by subject, and the sentences' offsets from them.
constexpr int kBasePlayerMale = 500;
constexpr int kBasePlayerFemale = 550;
constexpr int kBaseOtherMale = 600;
constexpr int kBaseOtherFemale = 700;
constexpr int kOffsetPlayerWord = 6;
constexpr int kOffsetStrayInsteadOfPlayer = 8;
constexpr int kOffsetStrayInsteadOfOther = 9;
constexpr int kOffsetCriticalMiss = 14;
constexpr int kOffsetMiss = 15;
constexpr int kOffsetCriticalMissSelf1 = 33;
constexpr int kOffsetCriticalMissSelfMore = 34;
// A hit for damage 0 / 1 / more: plain, critical in the torso, in a named part (critical and
// normal).
constexpr int kOffsetHit[3] = {27, 23, 13};
constexpr int kOffsetCriticalTorso[3] = {28, 24, 20};
constexpr int kOffsetCriticalPart[3] = {25, 21, 11};
constexpr int kOffsetPart[3] = {26, 22, 12};
// A shot that hit an object that is not a critter (the player male and female, others).
constexpr int kMsgObjectHitPlayerMale = 515;
constexpr int kMsgObjectHitPlayerFemale = 565;
constexpr int kMsgObjectHitOtherMale = 615;
constexpr int kMsgObjectHitOtherFemale = 715;
// The name of a sentence without a subject.
constexpr char kNoSubject[] = ".";
// Body part names: base + 10 x the critter art's alias + location.
constexpr int kMsgBodyPartBase = 1000;
constexpr int kBodyPartsPerArt = 10;

constexpr int kGenderFemale = 1;
constexpr int kPerkSureGrip = 106;
constexpr int kSureGripStrength = 3;
constexpr int kFixedParamAttacked = 2;
constexpr int kTargetHighlightWhileIdle = 2;
// A knock-out lasts 10 x (35 - 3 x EN) ticks.
constexpr int kKnockoutBase = 35;
constexpr int kKnockoutPerEndurance = 3;
constexpr int kKnockoutTicksPerPoint = 10;
// The weapon's out-of-ammo sound.
constexpr int kWeaponSoundOutOfAmmo = 2;

const char* text_of(int number) {
  MessageList* list = combat_messages();
  MessageListItem item;
  item.num = number;
  if (list == nullptr || message_search(list, &item) != 1 || item.text == nullptr) return nullptr;
  return item.text;
}

// Appends a text of the list; a missing one adds nothing.
void append_text(std::string& text, int number) {
  if (const char* t = text_of(number)) text += t;
}

// Appends a text of the list used as a format; a missing one adds nothing.
void append_format(std::string& text, int number, std::initializer_list<TextArg> args) {
  if (const char* t = text_of(number)) text += text_format(t, args);
}

void print(const std::string& sentence) {
  const std::string line = sentence + ".";
  monitor_print(line.c_str());
}

bool is_critter(const Object* object) {
  return object != nullptr && art_fid_type(object->fid) == kArtCritters;
}

bool is_female(Object* critter) { return stat_get_value(critter, kStatGender) == kGenderFemale; }

int32_t& results_of(Object* critter) { return critter->data.critter.combat.results; }

bool takes_no_damage(Object* critter) {
  return critter_proto_flag_test(critter->pid, kCritterFlagNoDamage) != 0;
}

bool both_in_party(Object* a, Object* b) {
  return partyMemberIsInParty(a) != 0 && partyMemberIsInParty(b) != 0;
}

int sentence_base(Object* critter) {
  if (critter == obj_dude) return is_female(critter) ? kBasePlayerFemale : kBasePlayerMale;
  return is_female(critter) ? kBaseOtherFemale : kBaseOtherMale;
}

// The subject's name in sentences: the player's word, a critter's name, or the mark of none.
std::string subject_name(Object* critter) {
  if (critter == nullptr) return kNoSubject;
  if (critter == obj_dude) {
    const char* word = text_of(sentence_base(critter) + kOffsetPlayerWord);
    return word != nullptr ? word : "";
  }
  const char* name = obj_get_name(critter);
  return name != nullptr ? name : "";
}

int damage_band(int damage) { return damage <= 0 ? 0 : damage == 1 ? 1 : 2; }

// Sets the script's objects (and fixed parameter) and runs one of its procedures.
void run_proc(Object* owner, Object* source, Object* target, int proc) {
  if (owner == nullptr || owner->sid == -1) return;
  scr_set_objs(owner->sid, source, target);
  exec_script_proc(owner->sid, proc);
}

void set_fixed_param(Object* owner, int value) {
  if (owner != nullptr && owner->sid != -1) scr_set_fixed_param(owner->sid, value);
}

bool script_overrides(Object* owner) {
  Script* script = nullptr;
  return owner != nullptr && owner->sid != -1 && scr_ptr(owner->sid, &script) != -1 &&
         script->override != 0;
}

// Who a victim that is knocked out or killed was hit by, or whom it may now go after.
void note_attacker(Object* victim, Object* attacker, bool aimed_or_stranger) {
  if ((results_of(victim) & (kCombatResultKnockedOut | kCombatResultDead)) != 0) {
    critter_set_who_hit_me(victim, attacker);
  } else if (aimed_or_stranger) {
    combat_ai_consider_attacker(victim, attacker);
  }
}

// The attacker's combat procedure after it hit a victim.
void tell_attacker(AttackRecord* record, Object* victim, int damage) {
  Object* attacker = record->attacker;
  if (attacker == nullptr || damage < 0 || (record->attacker_flags & kCombatResultHit) == 0) return;
  set_fixed_param(attacker, kFixedParamAttacked);
  run_proc(attacker, nullptr, victim, kScriptProcCombat);
}

bool team_differs(Object* a, Object* b) {
  return a->data.critter.combat.team != b->data.critter.combat.team;
}

}  // namespace

// Applying results ----------------------------------------------------------------------------

void combat_apply_result_flags(Object* critter, int32_t flags) {
  if (!is_critter(critter) || takes_no_damage(critter)) return;
  if ((flags & kCombatResultDead) != 0) {
    queue_remove_object(critter);
  } else if ((flags & kCombatResultKnockedOut) != 0) {
    const int64_t endurance = stat_get_value(critter, kStatEndurance);
    const int64_t ticks =
        kKnockoutTicksPerPoint * (kKnockoutBase - kKnockoutPerEndurance * endurance);
    // An endurance above 11 would give a time in the past: the critter wakes at the next tick.
    queue_add(static_cast<GameTime>(std::max<int64_t>(ticks, 0)), critter, nullptr, kQueueKnockout);
  }
  results_of(critter) |= flags & kCombatResultLastingMask;
  if (critter == obj_dude &&
      (flags & (kCombatResultCrippledLeftArm | kCombatResultCrippledRightArm)) != 0) {
    intface_update_items(0, -1, -1);
  }
}

void combat_apply_damage(Object* critter, int damage, int animated, int stray, Object* attacker) {
  if (!is_critter(critter) || takes_no_damage(critter) || damage <= 0) return;
  critter_adjust_hit_points(critter, -damage);
  if (critter == obj_dude) intface_update_hit_points(animated);
  CombatData& combat = critter->data.critter.combat;
  combat.damage_last_turn = stat_clamp_int(int64_t(combat.damage_last_turn) + damage);
  if (stray == 0 && !(attacker != nullptr && both_in_party(critter, attacker))) {
    set_fixed_param(critter, damage);
    if (critter->sid != -1) exec_script_proc(critter->sid, kScriptProcDamage);
  }
  if ((combat.results & kCombatResultDead) == 0) return;
  run_proc(critter, combat.who_hit_me, nullptr, kScriptProcDestroy);
  item_destroy_hidden(critter);
  Object* killer = combat.who_hit_me;
  if (critter != obj_dude && killer != nullptr &&
      (killer == obj_dude ||
       killer->data.critter.combat.team == obj_dude->data.critter.combat.team) &&
      !script_overrides(critter)) {
    combat_experience =
        stat_clamp_int(int64_t(combat_experience) + critter_experience_value(critter));
    critter_kill_count_add(critter_kill_type(critter));
  }
  if (critter->sid != -1) {
    scr_remove(critter->sid);
    critter->sid = -1;
  }
  partyMemberRemove(critter);
}

void combat_apply_results(AttackRecord* record, int animated) {
  if (record == nullptr) return;
  // Scripts run on the way may destroy any of the record's objects; the destruction listener
  // forgets them in the attack in progress, so each is read anew where it is used.
  const bool stray = record->defender != record->aimed_defender;

  Object* attacker = record->attacker;
  if (is_critter(attacker) && critter_is_dead(attacker) == 0) {
    combat_apply_result_flags(attacker, record->attacker_flags);
    combat_apply_damage(attacker, record->attacker_damage, animated, stray ? 1 : 0, attacker);
  }

  if (stray && is_critter(record->aimed_defender)) {
    combat_ai_notice_death(record->aimed_defender);
  }

  Object* defender = record->defender;
  if (defender != nullptr && !is_critter(defender) && defender == record->aimed_defender &&
      !(record->attacker != nullptr && both_in_party(defender, record->attacker))) {
    // The object's damage procedure gets the damage it took.
    set_fixed_param(defender, record->defender_damage);
    run_proc(defender, record->attacker, record->weapon, kScriptProcDamage);
  }

  defender = record->defender;
  if (is_critter(defender) && critter_is_dead(defender) == 0) {
    combat_apply_result_flags(defender, record->defender_flags);
    attacker = record->attacker;
    if (is_critter(attacker)) {
      const bool spared = stray && defender == obj_dude;
      if ((results_of(defender) & (kCombatResultKnockedOut | kCombatResultDead)) != 0) {
        if (!spared) critter_set_who_hit_me(defender, attacker);
      } else if (defender == record->aimed_defender || team_differs(defender, attacker)) {
        combat_ai_consider_attacker(defender, attacker);
      }
    }
    if (defender->sid != -1) scr_set_objs(defender->sid, record->attacker, record->weapon);
    combat_apply_damage(defender, record->defender_damage, animated, stray ? 1 : 0,
                        record->attacker);
    if (record->defender == defender) {
      combat_ai_notice_death(defender);
      tell_attacker(record, defender, record->defender_damage);
    }
  }

  for (int i = 0; i < record->extras_count; ++i) {
    Object* extra = record->extras[i];
    if (!is_critter(extra) || critter_is_dead(extra) != 0) continue;
    combat_apply_result_flags(extra, record->extras_flags[i]);
    attacker = record->attacker;
    if (is_critter(record->defender) && is_critter(attacker)) {
      note_attacker(extra, attacker, team_differs(extra, attacker));
    }
    if (extra->sid != -1) scr_set_objs(extra->sid, record->attacker, record->weapon);
    const int damage = record->extras_damage[i];
    combat_apply_damage(extra, damage, animated, stray ? 1 : 0, record->attacker);
    // A script may have destroyed an extra: the list closed up behind it.
    if (i >= record->extras_count || record->extras[i] != extra) {
      --i;
      continue;
    }
    combat_ai_notice_death(extra);
    tell_attacker(record, extra, damage);
  }
}

// Sentences -----------------------------------------------------------------------------------

const char* combat_body_part_name(Object* critter, int location) {
  if (!is_critter(critter) || location < 0 || location >= kHitLocationCount) return nullptr;
  const int alias = art_alias_num(art_fid_index(critter->fid));
  if (alias < 0) return nullptr;
  return text_of(kMsgBodyPartBase + kBodyPartsPerArt * alias + location);
}

void combat_damage_message(std::string& text, Object* critter, int damage) {
  if (critter == nullptr) return;
  const std::string name = subject_name(critter);
  const int number = sentence_base(critter) + kOffsetHit[damage_band(damage)];
  if (damage >= 2) {
    append_format(text, number, {text_arg(name.c_str()), text_arg(damage)});
  } else {
    append_format(text, number, {text_arg(name.c_str())});
  }
}

void combat_result_flags_message(std::string& text, int32_t flags, Object* critter) {
  if (flags == 0 || critter == nullptr) return;
  int base;
  if (critter == obj_dude) {
    base = is_female(critter) ? kFlagsBasePlayerFemale : kFlagsBasePlayerMale;
  } else {
    base = is_female(critter) ? kFlagsBaseOtherFemale : kFlagsBaseOtherMale;
  }
  if ((flags & kCombatResultDead) != 0) {
    append_text(text, kMsgAnd);
    append_text(text, base + kFlagsDeadBit);
    return;
  }
  // Bits without a text (the hit and critical bits, and those the list has none for) are left
  // out of the list.
  std::vector<const char*> parts;
  for (int bit = 0; bit < 32; ++bit) {
    const uint32_t mask = uint32_t(1) << bit;
    if ((uint32_t(flags) & mask) == 0 || mask == kCombatResultHit || mask == kCombatResultCritical)
      continue;
    if (const char* t = text_of(base + bit)) parts.push_back(t);
  }
  if (parts.empty()) return;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    text += ", ";
    text += parts[i];
  }
  append_text(text, kMsgAnd);
  text += parts.back();
}

void combat_show_attack_messages(AttackRecord* record) {
  if (record == nullptr) return;
  Object* attacker = record->attacker;
  Object* defender = record->defender;
  const bool hit = (record->attacker_flags & kCombatResultHit) != 0;
  const bool critical = (record->attacker_flags & kCombatResultCritical) != 0;

  if (attacker == obj_dude && record->weapon != nullptr) {
    int64_t needed = item_weapon_min_strength(record->weapon);
    if (perk_level(obj_dude, kPerkSureGrip) > 0) needed -= kSureGripStrength;
    if (needed > stat_get_value(obj_dude, kStatStrength)) {
      if (const char* t = text_of(kMsgTooWeak)) monitor_print(t);
    }
  }

  Object* subject = hit ? defender : attacker;
  const std::string name = subject_name(subject);
  const int base = subject != nullptr ? sentence_base(subject) : kBaseOtherMale;

  if (defender != nullptr && record->aimed_defender != nullptr &&
      defender != record->aimed_defender && hit) {
    std::string text;
    if (is_critter(defender)) {
      if (record->aimed_defender == obj_dude) {
        append_format(text, base + kOffsetStrayInsteadOfPlayer, {text_arg(name.c_str())});
      } else {
        const std::string aimed = subject_name(record->aimed_defender);
        append_format(text, base + kOffsetStrayInsteadOfOther,
                      {text_arg(name.c_str()), text_arg(aimed.c_str())});
      }
    } else if (attacker == obj_dude) {
      const std::string word = subject_name(obj_dude);
      append_format(text, is_female(obj_dude) ? kMsgObjectHitPlayerFemale : kMsgObjectHitPlayerMale,
                    {text_arg(word.c_str())});
    } else if (attacker != nullptr) {
      const std::string who = subject_name(attacker);
      append_format(text, is_female(attacker) ? kMsgObjectHitOtherFemale : kMsgObjectHitOtherMale,
                    {text_arg(who.c_str())});
    }
    if (!text.empty()) print(text);
  }

  if (hit && is_critter(defender) && critter_is_dead(defender) == 0) {
    std::string text;
    const int damage = record->defender_damage;
    const int band = damage_band(damage);
    auto sentence = [&](int number, const char* part) {
      if (part == nullptr) {
        if (band == 2) {
          append_format(text, number, {text_arg(name.c_str()), text_arg(damage)});
        } else {
          append_format(text, number, {text_arg(name.c_str())});
        }
      } else if (band == 2) {
        append_format(text, number, {text_arg(name.c_str()), text_arg(part), text_arg(damage)});
      } else {
        append_format(text, number, {text_arg(name.c_str()), text_arg(part)});
      }
    };
    // A location whose body part has no name is told as a hit in the torso.
    const char* part = record->defender_hit_location == kHitLocationTorso
                           ? nullptr
                           : combat_body_part_name(defender, record->defender_hit_location);
    if (part != nullptr) {
      sentence(base + (critical ? kOffsetCriticalPart[band] : kOffsetPart[band]), part);
    } else if (critical) {
      sentence(base + kOffsetCriticalTorso[band], nullptr);
    } else {
      combat_damage_message(text, defender, damage);
    }
    int messages = 1;
    if (config_get_value(&game_config, kGameConfigPreferences, "combat_messages", &messages) != 1)
      messages = 1;
    if (text.empty()) {
      // No sentence to hang the results on.
    } else if (messages == 1 && critical && record->critical_message != -1) {
      append_text(text, record->critical_message);
      if ((record->defender_flags & kCombatResultDead) != 0) {
        print(text);
        text.clear();
        int death;
        if (defender == obj_dude) {
          death = is_female(defender) ? kFlagsBasePlayerFemale : kFlagsBasePlayerMale;
        } else {
          death = is_female(defender) ? kFlagsBaseOtherFemale : kFlagsBaseOtherMale;
        }
        if (const char* t = text_of(death + kFlagsDeadBit)) text = name + " " + t;
      }
    } else {
      combat_result_flags_message(text, record->defender_flags, defender);
    }
    if (!text.empty()) print(text);
  }

  if (attacker != nullptr && critter_is_dead(attacker) == 0) {
    const int damage = record->attacker_damage;
    if (!hit) {
      std::string text;
      int number = base + kOffsetMiss;
      if (critical) {
        number = base + (damage <= 0   ? kOffsetCriticalMiss
                         : damage == 1 ? kOffsetCriticalMissSelf1
                                       : kOffsetCriticalMissSelfMore);
      }
      if (damage >= 2) {
        append_format(text, number, {text_arg(name.c_str()), text_arg(damage)});
      } else {
        append_format(text, number, {text_arg(name.c_str())});
      }
      if (!text.empty()) {
        combat_result_flags_message(text, record->attacker_flags, attacker);
        print(text);
      }
    }
    if ((hit || !critical) && damage > 0) {
      std::string text;
      combat_damage_message(text, attacker, damage);
      if (!text.empty()) {
        combat_result_flags_message(text, record->attacker_flags, attacker);
        print(text);
      }
    }
  }

  for (int i = 0; i < record->extras_count; ++i) {
    Object* extra = record->extras[i];
    if (extra == nullptr || critter_is_dead(extra) != 0) continue;
    std::string text;
    combat_damage_message(text, extra, record->extras_damage[i]);
    if (text.empty()) continue;
    combat_result_flags_message(text, record->extras_flags[i], extra);
    print(text);
  }
}

// The hooks of combat sequences ------------------------------------------------------------------

void combat_attack_anim_started() {
  ++combat_pending_animations;
  if (combat_pending_animations != 1 || combat_main_attack.attacker != obj_dude) return;
  game_ui_disable(1);
  gmouse_set_cursor(kMouseCursorCombatWait);
  if (combat_target_highlight() == kTargetHighlightWhileIdle) combat_outlines_hide();
}

void combat_attack_anim_ended() {
  if (combat_pending_animations <= 0) return;
  if (--combat_pending_animations != 0) return;
  AttackRecord& record = combat_main_attack;
  const bool player = record.attacker == obj_dude && obj_dude != nullptr;
  if (player) game_ui_enable();

  const bool was_out = obj_dude != nullptr && (results_of(obj_dude) & kCombatResultKnockedOut) != 0;
  if ((combat_attack_due & kCombatDueResults) != 0) {
    combat_attack_due &= ~kCombatDueResults;
    Object* weapon = record.weapon;
    if (weapon != nullptr && item_ammo_capacity(weapon) > 0) {
      item_set_ammo_count(weapon, std::max(0, item_ammo_count(weapon) - record.rounds_used));
      if (player) intface_update_items(0, -1, -1);
    }
    if ((combat_attack_due & kCombatDueMessages) != 0) {
      combat_show_attack_messages(&record);
      combat_attack_due &= ~kCombatDueMessages;
    }
    combat_apply_results(&record, 1);
  }
  if (player && combat_target_highlight() == kTargetHighlightWhileIdle) combat_outlines_show();

  // The critter that knocked the player out: an attacker of another team, else the one the
  // player was last hit by. The map script's combat procedure hears of it, and only when it
  // overrides does the fight stop for it.
  if (obj_dude != nullptr && !was_out && (results_of(obj_dude) & kCombatResultKnockedOut) != 0 &&
      critter_is_dead(obj_dude) == 0) {
    Object* by = record.attacker;
    if (!is_critter(by) || !team_differs(by, obj_dude)) {
      by = obj_dude->data.critter.combat.who_hit_me;
    }
    if (by != nullptr && by != obj_dude) combat_player_knocked_out_by_critter = by;
  }
  if (scr_map_combat_proc() == 0) combat_player_knocked_out_by_critter = nullptr;

  Object* attacker = record.attacker;
  combat_attack_record_init(&record, attacker, nullptr, kHitModePunch, kHitLocationTorso);
  if (is_critter(attacker)) {
    const int32_t results = results_of(attacker);
    if ((results & kCombatResultKnockedDown) != 0 &&
        (results & (kCombatResultKnockedOut | kCombatResultDead | kCombatResultLosesTurn)) == 0) {
      combat_stand_up_begin(attacker);
    }
  }
}

// Killing with a message
// ---------------------------------------------------------------------------

void combat_kill_with_message(Object* critter, const char* text) {
  if (critter == nullptr || critter == obj_dude) return;
  if (text != nullptr) monitor_print(text);
  if (critter->sid != -1) exec_script_proc(critter->sid, kScriptProcDestroy);
  critter_kill(critter, -1, 1);
}

// The player's attack order -----------------------------------------------------------------------

int combat_player_to_hit_chance(Object* target, int* chance) {
  int hit_mode = 0;
  int aimed = 0;
  if (target == nullptr || intface_get_attack(&hit_mode, &aimed) == -1) return 0;
  if (combat_attack_check(obj_dude, target, hit_mode, aimed) != 0) return 0;
  if (chance != nullptr) {
    *chance = determine_to_hit(obj_dude, obj_dude->tile, target, kHitLocationUncalled, hit_mode, 1);
  }
  return 1;
}

void combat_player_attack_target(Object* target) {
  // The player never attacks itself (a start record whose target is the player).
  if (target == nullptr || obj_dude == nullptr || target == obj_dude ||
      (combat_state & kCombatPlayerInput) == 0) {
    return;
  }
  int hit_mode = 0;
  int aimed = 0;
  if (intface_get_attack(&hit_mode, &aimed) == -1) return;
  const int reason = combat_attack_check(obj_dude, target, hit_mode, aimed);
  switch (reason) {
    case 0:
      break;
    case 1: {
      if (const char* t = text_of(kMsgNoAmmo)) monitor_print(t);
      Object* weapon = item_in_hand_for_hit_mode(obj_dude, hit_mode);
      if (const char* sound =
              gsound_build_weapon_sfx_name(kWeaponSoundOutOfAmmo, weapon, hit_mode, target)) {
        gsound_play_sfx_file(sound);
      }
      return;
    }
    case 3: {
      std::string text;
      append_format(text, kMsgNoActionPoints,
                    {text_arg(item_attack_ap_cost(obj_dude, hit_mode, aimed))});
      if (!text.empty()) monitor_print(text.c_str());
      return;
    }
    case 4:  // a dead target: nothing to say
      return;
    default: {
      const int number = reason == 2   ? kMsgOutOfRange
                         : reason == 5 ? kMsgNoLineOfFire
                         : reason == 6 ? kMsgCrippledTwoHanded
                                       : kMsgBothArmsCrippled;
      if (const char* t = text_of(number)) monitor_print(t);
      return;
    }
  }
  if (isInCombat() != 0) {
    int location = kHitLocationUncalled;
    if (aimed != 0) {
      if (aimed != 1) debug_printf("Bad called shot value %d\n", aimed);
      if (called_shot_select(target, &location, hit_mode) == -1) return;
    }
    combat_attack(obj_dude, target, hit_mode, location);
    return;
  }
  CombatStartInfo start{};
  start.attacker = obj_dude;
  start.target = target;
  start.max_damage = INT_MAX;
  combat_run(&start);
}
