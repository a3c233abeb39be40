#include "rules/actions.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "files/message.h"
#include "game/anim.h"
#include "game/anim_path.h"
#include "game/game.h"
#include "game/game_input.h"
#include "game/main.h"
#include "game/roll.h"
#include "game/scripts.h"
#include "platform/color.h"
#include "platform/debug.h"
#include "platform/input.h"
#include "platform/mouse.h"
#include "rules/combat.h"
#include "rules/combat_anim.h"
#include "rules/critter.h"
#include "rules/item.h"
#include "rules/party_member.h"
#include "rules/protinst.h"
#include "rules/skill.h"
#include "rules/stat.h"
#include "sound/gsound.h"
#include "ui/gmouse.h"
#include "ui/intface.h"
#include "ui/monitor.h"
#include "world/art.h"
#include "world/map.h"
#include "world/object.h"
#include "world/object_query.h"
#include "world/proto.h"
#include "world/text_object.h"
#include "world/tile.h"

namespace {

// Sequences of the player, and of anyone in combat, are reserved.
constexpr int kBeginOthers = kAnimBeginUnreserved;
// Outside combat an actor runs to a target this many hexes away or more.
constexpr int kRunFrom = 5;
// A target within this many hexes is in reach.
constexpr int kReachHexes = 1;
// The frame of an open container; frames 0 and 1 may be looted.
constexpr int kContainerOpenFrame = 1;
// The container prototype flag of a container at the feet.
constexpr int32_t kContainerLowFlag = 0x01;
// The scenery prototype extended flag of an object used at the feet.
constexpr int32_t kSceneryLowFlag = 0x01;
// The ladder is climbed from the hex this way from it.
constexpr int kLadderApproachDirection = 2;
// Talking: a run outside combat beyond this many hexes, a talk in reach
// below the second, and a path to talk over below the third.
constexpr int kTalkWalkHexes = 8;
constexpr int kTalkReachBelow = 9;
constexpr int kTalkPathBelow = 13;
// The sneaking skill, and the skills that need a target of their own kind.
constexpr int kFirstTargetSkill = kSkillLightHealing;
constexpr int kLastTargetSkill = kSkillRobotRepair;
// Kill types the devices and repair skills work on.
constexpr int kKillTypeRobot = 10;
constexpr int kKillTypeMachine = 5;
// "misc.msg": the target is out of reach.
constexpr int kMsgOutOfReach = 2000;
// "proto.msg": not during combat.
constexpr int kMsgNotInCombat = 902;
// The party member's remark: font and colours.
constexpr int kRemarkFont = 101;
constexpr int kRemarkColor = color_rgb555(31, 31, 11);
constexpr int kRemarkOutline = 0;
// Remark kinds: the member does it, or the player stands close and does it.
constexpr int kRemarkMemberActs = 0;
constexpr int kRemarkPlayerActs = 1;
// Cursors of the object picker.
constexpr int kCursorPick = 21;
// An item art name loses this many characters (its extension) to name its
// pick-up sound.
constexpr int kArtExtensionLength = 4;

// Explosions: the centre and its ring of six, the reach of the scripts told
// of one, the sounds of an explosion and of a damage effect, and a hex of
// knockback for every this many points of damage.
constexpr int kExplosionObjects = 1 + kBlastRingCount;
constexpr int kBlastRadius = 3;
constexpr const char* kExplosionSound = "whn1xxx1";
constexpr const char* kDamageSound = "whc1xxx1";
constexpr int kKnockbackPerHex = 10;
// The victims of an animated explosion react this many passes after it
// starts.
constexpr int kReactionDelay = 1;
// The interface lock of an explosion keeps edge scrolling.
constexpr int kUiKeepScrolling = 1;
// The death animation a damage effect of each type plays.
constexpr int kDamageDeathAnims[kDamageTypeCount] = {25, 28, 33, 32, 30, 20, 31};

bool in_combat() { return isInCombat() != 0; }

bool on_grid(int tile, int elevation) {
  return tile >= 0 && tile < kHexGridSize && elevation >= 0 && elevation < kElevationCount;
}

bool is_critter(Object* object) { return object != nullptr && critter_is_critter(object); }

int action_points(Object* critter) { return critter->data.critter.combat.ap; }

void show_misc(int number) {
  MessageListItem item{};
  item.num = number;
  if (message_search(&game_misc_messages, &item) == 1) monitor_print(item.text);
}

void show_proto(int number) {
  MessageListItem item{};
  item.num = number;
  MessageList* list = proto_message_list();
  if (list != nullptr && message_search(list, &item) == 1) monitor_print(item.text);
}

// The frame of a critter's animation at which it acts; 0 when its art is missing.
int action_frame(Object* critter, int anim) {
  const int fid = art_id(art_fid_type(critter->fid), art_fid_index(critter->fid), anim,
                         art_fid_weapon(critter->fid), critter->rotation);
  CacheEntry* handle = nullptr;
  Art* art = art_lock(fid, &handle);
  if (art == nullptr) return 0;
  const int frame = art_frame_action_frame(art);
  art_unlock(handle);
  return frame > 0 ? frame : 0;
}

// The begin of an action's sequence: a walking or running player stops
// first; `extra` adds begin flags.
int begin_for(Object* actor, int extra = 0) {
  if (actor == obj_dude) {
    const int anim = art_fid_anim(actor->fid);
    if (anim == kAnimWalk || anim == kAnimRun) anim_clear_object(actor);
  }
  const int flags = actor == obj_dude || in_combat() ? kAnimBeginReserved : kBeginOthers;
  return anim_begin(flags | extra);
}

// The walk to a target: in combat limited by the action points, outside
// it a run from `run_from` hexes. Nothing when the target is the actor.
void add_approach(Object* actor, Object* target, int run_from) {
  if (target == actor) return;
  if (in_combat()) {
    anim_add_move_to_object(actor, target, action_points(actor), 0);
  } else if (obj_dist(actor, target) >= run_from) {
    anim_add_run_to_object(actor, target, -1, 0);
  } else {
    anim_add_move_to_object(actor, target, -1, 0);
  }
}

// Step callbacks. Each gets (actor, target) and, with data, a third word.

int reach_check(void* actor, void* target) {
  Object* a = static_cast<Object*>(actor);
  Object* t = static_cast<Object*>(target);
  if (a == nullptr || t == nullptr) return -1;
  if (obj_dist(a, t) <= kReachHexes) return 0;
  if (a == obj_dude) show_misc(kMsgOutOfReach);
  return -1;
}

int talk_reach_check(void* actor, void* target) {
  Object* a = static_cast<Object*>(actor);
  Object* t = static_cast<Object*>(target);
  if (a == nullptr || t == nullptr) return -1;
  if (obj_dist(a, t) < kTalkReachBelow &&
      combat_line_of_fire_blocked(a, a->tile, t->tile, t, nullptr) == 0)
    return 0;
  if (a == obj_dude) show_misc(kMsgOutOfReach);
  return -1;
}

int ap_check(void* actor, void* /*unused*/) {
  return obj_action_ap_check(static_cast<Object*>(actor)) == 0 ? 0 : -1;
}

int pick_up(void* actor, void* item) {
  Object* i = static_cast<Object*>(item);
  // Someone else may have taken it meanwhile.
  if (actor == nullptr || i == nullptr || i->owner != nullptr) return -1;
  obj_pickup_callback(static_cast<Object*>(actor), i);
  return 0;
}

int use(void* actor, void* target) {
  if (actor == nullptr || target == nullptr) return -1;
  obj_use_callback(static_cast<Object*>(actor), static_cast<Object*>(target));
  return 0;
}

int use_item_on(void* actor, void* target, void* item) {
  if (actor == nullptr || target == nullptr || item == nullptr) return -1;
  obj_use_item_on_callback(static_cast<Object*>(actor), static_cast<Object*>(target),
                           static_cast<Object*>(item));
  return 0;
}

int skill_on(void* actor, void* target, void* skill) {
  if (actor == nullptr || target == nullptr) return -1;
  skill_use_on_callback(static_cast<Object*>(actor), static_cast<Object*>(target),
                        static_cast<int>(reinterpret_cast<intptr_t>(skill)));
  return 0;
}

int open_unless_open(void* actor, void* container) {
  Object* c = static_cast<Object*>(container);
  if (actor == nullptr || c == nullptr) return -1;
  if (c->frame != kContainerOpenFrame) obj_open_container_callback(static_cast<Object*>(actor), c);
  return 0;
}

int loot_container(void* actor, void* container) {
  Object* c = static_cast<Object*>(container);
  if (actor == nullptr || c == nullptr) return -1;
  if (c->frame == 0 || c->frame == kContainerOpenFrame)
    scripts_request_loot(static_cast<Object*>(actor), c);
  return 0;
}

int loot_critter(void* actor, void* critter) {
  if (actor == nullptr || critter == nullptr) return -1;
  scripts_request_loot(static_cast<Object*>(actor), static_cast<Object*>(critter));
  return 0;
}

int start_dialog(void* /*actor*/, void* critter) {
  if (critter == nullptr) return -1;
  scripts_request_dialog(static_cast<Object*>(critter));
  return 0;
}

// An attack made by an explosion or a damage effect, with the objects that
// show it; it lives until its sequence (or the call) ends. Objects destroyed
// meanwhile are forgotten.
struct ActionAttack {
  AttackRecord record;
  Object* source = nullptr;
  Object* shown[kExplosionObjects] = {};
  int shown_count = 0;
  int tile = -1;
  int elevation = 0;
  // The defender, then the extras: dead before the attack.
  bool was_dead[1 + kAttackExtrasMax] = {};
};

std::vector<ActionAttack*> live_attacks;
bool explosion_running = false;

// Steps that name an object of an attack forget it as it goes.
void forget_in_sequences(Object* object) {
  for (int slot = 0; slot < kAnimSlotCount; ++slot) {
    AnimSequence* s = anim_sequence(slot);
    for (int k = 0; k < kAnimStepCount; ++k) {
      if (s->steps[k].object == object) s->steps[k].object = nullptr;
    }
  }
}

void forget_in_attacks(Object* object) {
  for (ActionAttack* a : live_attacks) {
    combat_attack_record_forget(&a->record, object);
    if (a->source == object) a->source = nullptr;
    for (int i = 0; i < a->shown_count; ++i) {
      if (a->shown[i] != object) continue;
      a->shown[i] = nullptr;
      forget_in_sequences(object);
    }
  }
}

ActionAttack* new_attack(int tile, int elevation) {
  ActionAttack* a = new (std::nothrow) ActionAttack;
  if (a == nullptr) return nullptr;
  a->tile = tile;
  a->elevation = elevation;
  live_attacks.push_back(a);
  return a;
}

// The objects that showed an attack go. Steps of its sequence that named
// them, already carried out, forget them first.
void destroy_shown(ActionAttack* a) {
  for (int i = 0; i < a->shown_count; ++i) {
    Object* o = a->shown[i];
    if (o == nullptr) continue;
    a->shown[i] = nullptr;
    forget_in_sequences(o);
    Rect rect;
    if (obj_destroy(o, &rect) == 0) tile_refresh_rect(&rect, a->elevation);
  }
}

void free_attack(ActionAttack* a) {
  std::erase(live_attacks, a);
  delete a;
}

// A hidden object of the effect art on the tile, not saved with the map.
bool add_shown(ActionAttack* a, int fid, int tile) {
  if (tile == -1) return false;
  Object* o = nullptr;
  if (obj_new(&o, fid, -1) == -1) return false;
  o->flags |= kObjectHidden | kObjectNoSave;
  a->shown[a->shown_count++] = o;
  return obj_move_to_tile(o, tile, a->elevation, nullptr) == 0;
}

// The victims of the record: the defender, then the extras.
int victim_count(const AttackRecord& r) { return 1 + r.extras_count; }
Object* victim(const AttackRecord& r, int i) { return i == 0 ? r.defender : r.extras[i - 1]; }
int32_t& victim_flags(AttackRecord& r, int i) {
  return i == 0 ? r.defender_flags : r.extras_flags[i - 1];
}

void note_dead(ActionAttack* a) {
  for (int i = 0; i < victim_count(a->record); ++i) {
    Object* v = victim(a->record, i);
    a->was_dead[i] = v != nullptr && critter_is_dead(v) != 0;
  }
}

// Damage of a type rolled from minimum to maximum, less the critter's
// threshold and resistance, with its knockback.
int damage_roll(int minimum, int maximum, Object* critter, int32_t* knockback, int type,
                bool knocks) {
  int damage =
      random_between(minimum, maximum) - stat_get_value(critter, kStatDamageThreshold + type);
  if (damage > 0)
    damage -= int(int64_t(damage) * stat_get_value(critter, kStatDamageResistance + type) / 100);
  if (damage < 0) damage = 0;
  if (knockback != nullptr) {
    *knockback = knocks && (critter->flags & kObjectMultiHex) == 0 ? damage / kKnockbackPerHex : 0;
  }
  return damage;
}

// The end of an explosion or damage effect: its sentences, its results and,
// for an explosion with a source, whom the victims blame.
void apply_attack(ActionAttack* a) {
  AttackRecord& r = a->record;
  combat_mark_deaths(&r);
  combat_show_attack_messages(&r);
  combat_apply_results(&r, 0);
  Object* source = a->source;
  if (source == nullptr) return;
  int experience = 0;
  Object* first = nullptr;
  for (int i = 0; i < victim_count(r); ++i) {
    Object* v = victim(r, i);
    if (v == nullptr || v == source) continue;
    if (critter_is_dead(v) != 0) {
      if (!a->was_dead[i] && source == obj_dude) experience += critter_experience_value(v);
      continue;
    }
    critter_set_who_hit_me(v, source);
    if (first == nullptr) first = v;
  }
  if (first != nullptr && !in_combat()) {
    CombatStartInfo start{};
    start.attacker = first;
    start.target = source;
    start.max_damage = INT_MAX;
    scripts_request_combat(&start);
  }
  if (source == obj_dude) combat_award_experience(experience);
}

// The end of an attack of an explosion or a damage effect, played or not: what
// it made goes and the interface opens again.
void drop_attack(ActionAttack* a) {
  destroy_shown(a);
  free_attack(a);
  game_ui_enable();
}

// Steps of an explosion's sequence, each given its attack.
int explode_notify(void* attack, void* /*unused*/) {
  ActionAttack* a = static_cast<ActionAttack*>(attack);
  scr_explosion_damage_scripts(a->source, a->tile, kBlastRadius, a->elevation);
  return 0;
}
int explode_apply(void* attack, void* /*unused*/) {
  apply_attack(static_cast<ActionAttack*>(attack));
  return 0;
}
// Also when the sequence stops early: the blast's objects go (the last
// step, so no later one names them), the interface opens again and the next
// explosion may come.
int explode_done(void* attack, void* /*unused*/) {
  drop_attack(static_cast<ActionAttack*>(attack));
  explosion_running = false;
  return 0;
}
// A damage effect applies its results also when its sequence stops early.
int damage_done(void* attack, void* /*unused*/) {
  ActionAttack* a = static_cast<ActionAttack*>(attack);
  apply_attack(a);
  drop_attack(a);
  return 0;
}

int explode_animated(ActionAttack* a) {
  explosion_running = true;
  Object* centre = a->shown[0];
  if (anim_begin(kAnimBeginReserved) == 0) {
    anim_set_uninterruptible(1);
    anim_add_sound(centre, kExplosionSound, 0);
    // The ring goes off with the centre, not after the victims' falls and
    // deaths, whose last steps wait for everything before them.
    for (int i = 0; i < a->shown_count; ++i) {
      const int delay = i == 0 ? -1 : 0;
      anim_add_clear_flags(a->shown[i], kObjectHidden, delay);
      anim_add_animate_and_hide(a->shown[i], kAnimStand, delay);
    }
    // The victims react from the blast's next frame on: the extras' own
    // sequences, which the wake steps start, are registered only after this
    // one ends, and a wake step reached inside anim_end would find nothing
    // to wake and stop the whole blast.
    combat_hit_reactions(&a->record, kAnimStand, kReactionDelay);
    anim_add_callback(a, nullptr, explode_notify, -1);
    anim_add_callback(a, nullptr, explode_apply, -1);
    anim_add_callback_always(a, nullptr, explode_done, -1);
    // The extras' reactions read the record before the sequence runs on.
    AttackRecord record = a->record;
    if (anim_end() == 0) {
      // A sequence stopped at once (a step of it failed) has dropped the attack
      // and the blast's objects already: the extras' reactions had nothing left
      // to show.
      if (explosion_running) combat_extras_reaction_sequences(&record);
      return 0;
    }
  }
  explosion_running = false;
  drop_attack(a);
  return -1;
}

// The callbacks above hold objects across frames: a step whose object goes
// before it runs does nothing.
bool is_action_step(const AnimStep& step) {
  if (step.kind == kStepCallbackWithData)
    return step.callback_with_data == use_item_on || step.callback_with_data == skill_on;
  if (step.kind != kStepCallback) return false;
  for (AnimCallback c : {reach_check, talk_reach_check, ap_check, pick_up, use, open_unless_open,
                         loot_container, loot_critter, start_dialog}) {
    if (step.callback == c) return true;
  }
  return false;
}

void forget_in_steps(Object* object) {
  for (int slot = 0; slot < kAnimSlotCount; ++slot) {
    AnimSequence* s = anim_sequence(slot);
    if (s == nullptr) continue;
    for (int k = 0; k < s->count && k < kAnimStepCount; ++k) {
      AnimStep& step = s->steps[k];
      if (!is_action_step(step)) continue;
      const bool data_is = step.kind == kStepCallbackWithData &&
                           step.callback_with_data == use_item_on &&
                           reinterpret_cast<Object*>(step.param) == object;
      if (step.target != object && step.object != object && !data_is) continue;
      step.kind = kStepNoop;
      step.callback = nullptr;
      step.callback_with_data = nullptr;
    }
  }
}

void on_destroy(Object* object) {
  forget_in_steps(object);
  forget_in_attacks(object);
}

void watch_destroyed() {
  static bool added = false;
  if (!added && obj_add_destroy_listener(on_destroy) == 0) added = true;
}

// The weapon the actor holds in its art: put away before the action, and
// taken out again after it.
void add_put_away(Object* actor) {
  if (art_fid_weapon(actor->fid) == 0) return;
  anim_add_sound(actor, gsound_build_char_sfx_name(actor, kAnimPutAway, 0), -1);
  anim_add_animate(actor, kAnimPutAway, 0);
}

void add_take_out(Object* actor, int weapon) {
  if (weapon != 0) anim_add_take_out_weapon(actor, weapon, -1);
}

// The sound of an item picked up: its art name without the extension.
const char* pick_up_sound(Object* item) {
  static char name[kArtNameSize];
  if (art_get_base_name(kArtItems, art_fid_index(item->fid), name) != 0) return nullptr;
  name[kArtNameSize - 1] = '\0';
  const size_t length = std::strlen(name);
  if (length < size_t(kArtExtensionLength)) return nullptr;
  name[length - kArtExtensionLength] = '\0';
  return name;
}

int scenery_type_of(Object* object, Proto** out) {
  Proto* proto = nullptr;
  if (proto_ptr(object->pid, &proto) == -1) return -2;
  if (out != nullptr) *out = proto;
  return proto->scenery.type;
}

// 1 when a critter's target fits the skill.
bool skill_fits_target(Object* actor, Object* target, int skill) {
  const bool critter = is_critter(target);
  const int type = proto_type(target->pid);
  switch (skill) {
    case kSkillLightHealing:
    case kSkillFullHealing:
      return critter;
    case kSkillHandiwork:
      return type == kObjTypeItem || type == kObjTypeScenery;
    case kSkillStealing:
      return (type == kObjTypeItem || critter) && target != actor;
    case kSkillExplosives:
      return !critter;
    case kSkillDevices:
    case kSkillRobotRepair: {
      if (!critter) return true;
      const int kill_type = critter_kill_type(target);
      return kill_type == kKillTypeRobot ||
             (skill == kSkillDevices && kill_type == kKillTypeMachine);
    }
    default:
      return true;
  }
}

void show_remark(Object* member, int kind) {
  const char* text = skill_party_member_remark(member, kind);
  if (text == nullptr || text[0] == '\0') return;
  Rect rect;
  if (text_object_create(member, text, kRemarkFont, color_index_of(kRemarkColor),
                         color_index_of(kRemarkOutline), &rect) == 0)
    tile_refresh_rect(&rect, member->elevation);
}

// The party member who does the player's skill instead, or the player.
Object* skill_actor(Object* target, int skill) {
  if (skill == kSkillStealing) return obj_dude;
  Object* member = partyMemberBestAtSkill(skill);
  if (member == nullptr || member == obj_dude || partyMemberBestSkill(member) != skill)
    return obj_dude;
  const int anim = art_fid_anim(member->fid);
  if (anim != kAnimStand && anim != kAnimWalk && anim != kAnimRun) return obj_dude;
  if (anim != kAnimStand) anim_clear_object(member);
  if (obj_dist(obj_dude, target) <= kReachHexes) {
    show_remark(member, kRemarkPlayerActs);
    return obj_dude;
  }
  show_remark(member, kRemarkMemberActs);
  return member;
}

}  // namespace

int action_use_item_on_object(Object* actor, Object* target, Object* item) {
  if (actor == nullptr || target == nullptr) return -1;
  watch_destroyed();
  int scenery_type = -1;
  Proto* scenery = nullptr;
  if (proto_type(target->pid) == kObjTypeScenery) {
    scenery_type = scenery_type_of(target, &scenery);
    if (scenery_type == -2) return -1;
    if (scenery_type == kSceneryTypeLadderDown && item == nullptr)
      return action_climb_ladder(actor, target);
  }
  if (begin_for(actor) == -1) return -1;
  add_approach(actor, target, kRunFrom);
  anim_add_callback_always(actor, target, reach_check, -1);
  if (item == nullptr) anim_add_callback(actor, nullptr, ap_check, -1);
  const int weapon = art_fid_weapon(actor->fid);
  add_put_away(actor);
  if (item == nullptr && scenery_type != kSceneryTypeStairs) {
    const bool low = critter_is_prone(target) != 0 ||
                     (scenery != nullptr && (proto_extended_flags(scenery) & kSceneryLowFlag) != 0);
    anim_add_animate(actor, low ? kAnimPickUp : kAnimUse, -1);
  }
  if (item != nullptr) {
    anim_add_callback_with_data(actor, target, item, use_item_on, -1);
  } else {
    anim_add_callback(actor, target, use, -1);
  }
  add_take_out(actor, weapon);
  return anim_end();
}

int action_use_object(Object* actor, Object* target) {
  return action_use_item_on_object(actor, target, nullptr);
}

int action_climb_ladder(Object* actor, Object* ladder) {
  if (actor == nullptr || ladder == nullptr) return -1;
  watch_destroyed();
  if (begin_for(actor, kAnimBeginNoStand) == -1) return -1;
  const int tile = tile_in_direction(ladder->tile, kLadderApproachDirection, 1);
  if (in_combat()) {
    anim_add_move_to_tile(actor, tile, ladder->elevation, action_points(actor), 0);
  } else if (tile_dist(actor->tile, tile) >= kRunFrom) {
    anim_add_run_to_tile(actor, tile, ladder->elevation, -1, 0);
  } else {
    anim_add_move_to_tile(actor, tile, ladder->elevation, -1, 0);
  }
  anim_add_callback_always(actor, ladder, reach_check, -1);
  anim_add_rotate_to_tile(actor, ladder->tile);
  anim_add_callback(actor, nullptr, ap_check, -1);
  const int weapon = art_fid_weapon(actor->fid);
  add_put_away(actor);
  anim_add_sound(actor, gsound_build_char_sfx_name(actor, kAnimClimbLadder, 0), -1);
  anim_add_animate(actor, kAnimClimbLadder, 0);
  anim_add_callback(actor, ladder, use, -1);
  add_take_out(actor, weapon);
  return anim_end();
}

int action_pick_up_object(Object* actor, Object* item) {
  if (actor == nullptr || item == nullptr || art_fid_type(item->fid) != kArtItems) return -1;
  // Only what lies on the map: a carried item would end up in two inventories.
  if (item->owner != nullptr) return -1;
  watch_destroyed();
  if (begin_for(actor) == -1) return -1;
  add_approach(actor, item, kRunFrom);
  anim_add_callback_always(actor, item, reach_check, -1);
  anim_add_callback(actor, nullptr, ap_check, -1);
  Proto* proto = nullptr;
  if (item_get_type(item) == kItemTypeContainer && proto_action_can_pick_up(item->pid) == 0 &&
      proto_ptr(item->pid, &proto) == 0) {
    const int weapon = art_fid_weapon(actor->fid);
    add_put_away(actor);
    const int anim =
        (proto->item.data.container.flags & kContainerLowFlag) != 0 ? kAnimPickUp : kAnimUse;
    anim_add_animate(actor, anim, -1);
    anim_add_callback(actor, item, open_unless_open, action_frame(actor, anim));
    add_take_out(actor, weapon);
    anim_add_callback(actor, item, loot_container, -1);
  } else {
    anim_add_animate(actor, kAnimPickUp, -1);
    const char* sound = pick_up_sound(item);
    if (sound != nullptr) anim_add_sound(item, sound, action_frame(actor, kAnimPickUp));
    anim_add_callback(actor, item, pick_up, -1);
  }
  return anim_end();
}

int action_loot_critter(Object* actor, Object* critter) {
  if (actor == nullptr || !is_critter(critter)) return -1;
  watch_destroyed();
  if (begin_for(actor) == -1) return -1;
  add_approach(actor, critter, kRunFrom);
  anim_add_callback_always(actor, critter, reach_check, -1);
  anim_add_callback(actor, nullptr, ap_check, -1);
  anim_add_callback(actor, critter, loot_critter, -1);
  return anim_end();
}

int action_use_skill_on_self(int skill) {
  if (skill != kSkillSneaking) return -1;
  anim_clear_object(obj_dude);
  critter_player_flag_toggle(kPlayerFlagSneak);
  return 0;
}

int skill_use(Object* actor, Object* target, int skill) {
  if (actor == nullptr || target == nullptr) return -1;
  // Skills outside those used on targets go on as if allowed; numbers that
  // are no skill at all are refused.
  if (skill < kFirstTargetSkill || skill > kLastTargetSkill) {
    debug_printf("\nskill_use: invalid skill used.");
    if (skill < 0 || skill >= kSkillTotal) return -1;
  }
  if (in_combat() && skill != kSkillSneaking) {
    if (actor == obj_dude) show_proto(kMsgNotInCombat);
    return -1;
  }
  if (skill == kSkillSneaking) return action_use_skill_on_self(skill);
  if (!skill_fits_target(actor, target, skill)) return -1;
  watch_destroyed();
  Object* doer = actor == obj_dude ? skill_actor(target, skill) : actor;
  if (begin_for(doer) == -1) return -1;
  if (!in_combat() && target != obj_dude) add_approach(doer, target, kRunFrom);
  anim_add_callback_always(doer, target, reach_check, -1);
  anim_add_animate(doer, is_critter(target) && critter_is_prone(target) ? kAnimPickUp : kAnimUse,
                   -1);
  anim_add_callback_with_data(doer, target, reinterpret_cast<void*>(intptr_t(skill)), skill_on, -1);
  return anim_end();
}

int action_talk_to(Object* actor, Object* critter) {
  if (actor != obj_dude || !is_critter(critter)) return -1;
  watch_destroyed();
  if (begin_for(actor) == -1) return -1;
  if (in_combat()) {
    anim_add_move_to_object(actor, critter, action_points(actor), 0);
  } else if (obj_dist(actor, critter) > kTalkWalkHexes ||
             combat_line_of_fire_blocked(actor, actor->tile, critter->tile, critter, nullptr) !=
                 0) {
    anim_add_run_to_object(actor, critter, -1, 0);
  }
  anim_add_callback_always(actor, critter, talk_reach_check, -1);
  anim_add_callback(actor, critter, start_dialog, -1);
  return anim_end();
}

int action_can_talk_to(Object* actor, Object* target) {
  if (actor == nullptr || target == nullptr) return -1;
  if (anim_make_path_ex(actor, actor->tile, target->tile, nullptr, 0, obj_scenery_blocking_at) == 0)
    return -1;
  if (tile_dist(actor->tile, target->tile) >= kTalkPathBelow) return -2;
  return 0;
}

int action_can_be_pushed(Object* pusher, Object* critter) {
  if (pusher == nullptr || !is_critter(critter) || critter == pusher) return 0;
  if (critter_is_active(critter) == 0 || action_can_talk_to(pusher, critter) != 0) return 0;
  if (critter->sid == -1 || scr_has_proc(critter->sid, kScriptProcPush) == 0) return 0;
  if (!in_combat()) return 1;
  const CombatData& them = critter->data.critter.combat;
  const int team = pusher->data.critter.combat.team;
  if (them.team == team && them.who_hit_me == pusher) return 0;
  Object* foe = them.who_hit_me;
  if (foe != nullptr && is_critter(foe) && foe->data.critter.combat.team == team) return 0;
  return 1;
}

int action_push_critter(Object* pusher, Object* critter) {
  if (action_can_be_pushed(pusher, critter) == 0) return -1;
  Script* script = nullptr;
  if (scr_ptr(critter->sid, &script) == -1) return -1;
  scr_set_objs(critter->sid, pusher, critter);
  exec_script_proc(critter->sid, kScriptProcPush);
  // The procedure may have removed the record.
  if (scr_ptr(critter->sid, &script) == -1 || script->override != 0) return -1;
  // The first free hex from straight ahead, then alternately right and left.
  static constexpr int kTurns[kRotationCount] = {0, 1, 5, 2, 4, 3};
  const int ahead = tile_direction(pusher->tile, critter->tile);
  int destination = -1;
  for (int turn : kTurns) {
    const int tile = tile_in_direction(critter->tile, (ahead + turn) % kRotationCount, 1);
    if (tile != -1 && obj_blocking_at(critter, tile, critter->elevation) == nullptr) {
      destination = tile;
      break;
    }
  }
  if (destination == -1) return -1;
  if (anim_begin(kAnimBeginReserved) == -1) return -1;
  anim_add_rotate_to_tile(critter, destination);
  anim_add_move_to_tile(critter, destination, critter->elevation,
                        in_combat() ? action_points(critter) : -1, 0);
  return anim_end();
}

int action_explode(int tile, int elevation, int minimum, int maximum, Object* source, int animate) {
  if (animate != 0 && explosion_running) return -2;
  if (!on_grid(tile, elevation)) return -1;
  watch_destroyed();
  ActionAttack* a = new_attack(tile, elevation);
  if (a == nullptr) return -1;
  const int fid = art_id(kArtMisc, kBlastArtExplosion, 0, 0, 0);
  bool made = add_shown(a, fid, tile);
  for (int d = 0; made && d < kBlastRingCount; ++d)
    made = add_shown(a, fid, tile_in_direction(tile, d, 1));
  if (!made) {
    destroy_shown(a);
    free_attack(a);
    return -1;
  }
  a->source = source;
  Object* defender = obj_blocking_at(nullptr, tile, elevation);
  if (!is_critter(defender) || critter_is_dead(defender) != 0) defender = nullptr;
  AttackRecord& r = a->record;
  combat_attack_record_init(&r, a->shown[0], defender, kHitModePunch, kHitLocationTorso);
  r.target_tile = tile;
  r.attacker_flags = kCombatResultHit;
  game_ui_disable(kUiKeepScrolling);
  if (defender != nullptr) {
    if (anim_clear_object(defender) == -2)
      debug_printf("Cannot clear target's animation for action_explode!\n");
    r.defender_damage =
        damage_roll(minimum, maximum, defender, &r.defender_knockback, kDamageExplosion, true);
  }
  compute_explosion_on_extras(&r, 0, 0, 1);
  for (int i = 0; i < r.extras_count; ++i) {
    if (anim_clear_object(r.extras[i]) == -2)
      debug_printf("Cannot clear extra's animation for action_explode!\n");
    r.extras_damage[i] =
        damage_roll(minimum, maximum, r.extras[i], &r.extras_knockback[i], kDamageExplosion, true);
  }
  combat_mark_deaths(&r);
  note_dead(a);
  // Without its art the blast is not seen, but it still goes off: at once,
  // as nothing of it would hold back the victims' reactions until those
  // around the centre have their sequences.
  if (animate != 0 && art_exists(fid) != 0) return explode_animated(a);
  for (int i = 0; i < victim_count(r); ++i) {
    Object* v = victim(r, i);
    if (v != nullptr && (victim_flags(r, i) & kCombatResultDead) != 0 && critter_is_dead(v) == 0)
      critter_kill(v, -1, 1);
  }
  apply_attack(a);
  scr_explosion_damage_scripts(a->source, tile, kBlastRadius, elevation);
  drop_attack(a);
  return 0;
}

int action_explode_running() { return explosion_running ? 1 : 0; }

void action_damage_critter(int tile, int elevation, int minimum, int maximum, int damage_type,
                           int animate, int exact) {
  if (damage_type < 0 || damage_type >= kDamageTypeCount) {
    debug_printf("\naction_damage_critter: damage type %d out of range.", damage_type);
    return;
  }
  if (!on_grid(tile, elevation)) return;
  // Only a critter standing there takes the damage.
  Object* defender = obj_blocking_at(nullptr, tile, elevation);
  if (!is_critter(defender)) return;
  watch_destroyed();
  ActionAttack* a = new_attack(tile, elevation);
  if (a == nullptr) return;
  if (!add_shown(a, kDamageEffectFid, tile)) {
    destroy_shown(a);
    free_attack(a);
    return;
  }
  AttackRecord& r = a->record;
  combat_attack_record_init(&r, a->shown[0], defender, kHitModePunch, kHitLocationTorso);
  r.target_tile = tile;
  r.attacker_flags = kCombatResultHit;
  game_ui_disable(kUiKeepScrolling);
  anim_clear_object(defender);
  if (exact != 0) {
    r.defender_damage = maximum;
  } else {
    const bool knocks = critter_proto_flag_test(defender->pid, kCritterFlagNoKnockBack) == 0 &&
                        damage_type != kDamageElectrical;
    r.defender_damage =
        damage_roll(minimum, maximum, defender, &r.defender_knockback, damage_type, knocks);
  }
  combat_mark_deaths(&r);
  note_dead(a);
  if (animate != 0) {
    if (anim_begin(kAnimBeginReserved) == 0) {
      anim_add_sound(a->shown[0], kDamageSound, 0);
      combat_hit_reactions(&r, kDamageDeathAnims[damage_type], 0);
      anim_add_callback_always(a, nullptr, damage_done, -1);
      if (anim_end() == 0) return;
    }
    drop_attack(a);
    return;
  }
  if ((r.defender_flags & kCombatResultDead) != 0 && r.defender != nullptr &&
      critter_is_dead(r.defender) == 0)
    critter_kill(r.defender, -1, 1);
  apply_attack(a);
  drop_attack(a);
}

Object* action_pick_object_with_mouse(int type, int include_player) {
  while ((mouse_get_buttons() & kMouseLeftHeld) != 0 && game_quit_state == 0) get_input();
  gmouse_set_cursor(kCursorPick);
  gmouse_hide_hex_cursor();
  if (type != -1 && type != kObjTypeCritter) include_player = 0;
  Object* picked = nullptr;
  while (game_quit_state == 0) {
    if (get_input() != kKeyMouse) continue;
    const int buttons = mouse_get_buttons();
    if ((buttons & kMouseRightPress) != 0) break;
    if ((buttons & kMouseLeftRelease) != 0) {
      picked = gmouse_pick_object(type, include_player, map_elevation);
      if (picked != nullptr) break;
    }
  }
  gmouse_set_cursor(kMouseCursorArrow);
  gmouse_show_hex_cursor();
  return picked;
}
