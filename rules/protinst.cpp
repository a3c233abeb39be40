#include "rules/protinst.h"

#include <cstring>
#include <string>

#include "files/message.h"
#include "files/textfmt.h"
#include "game/anim.h"
#include "game/gametime.h"
#include "game/queue.h"
#include "game/roll.h"
#include "game/scripts.h"
#include "platform/debug.h"
#include "rules/combat.h"
#include "rules/critter.h"
#include "rules/item.h"
#include "rules/perk.h"
#include "rules/skill.h"
#include "rules/stat.h"
#include "screens/worldmap/worldmap.h"
#include "ui/intface.h"
#include "ui/inven.h"
#include "world/art.h"
#include "world/object.h"
#include "world/object_draw.h"
#include "world/object_query.h"
#include "world/proto.h"
#include "world/proto_cache.h"
#include "world/tile.h"

// interim: only the queued events go until objects can be deleted here.
void obj_dispose(Object* object) {
  if (object != nullptr) queue_remove_object(object);
}

void obj_unjam_all_locks() {
  for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next()) {
    obj_unjam_lock(object);
  }
}

// interim: the object's own sid word stands for its prototype's script id
// (type and list index) until prototypes carry one.
int obj_create_script(Object* object, int* sid) {
  if (object == nullptr || object->sid == -1) return -1;
  int type = sid_type(object->sid);
  int list_index = object->sid & 0xFFFFFF;
  int new_sid = -1;
  Script* script = nullptr;
  if (scr_new(&new_sid, type) == -1 || scr_ptr(new_sid, &script) == -1) return -1;
  script->list_index = list_index;
  script->owner = object;
  script->owner_id = object->id;
  object->sid = new_sid;
  *sid = new_sid;
  return 0;
}

namespace {

constexpr int32_t kLockOpen = 0x01;
constexpr int32_t kLockJammed = 0x04000000;
constexpr int kPlaceNearRadiusMax = 6;

// Doors and containers: the scenery door type and the container item type.
bool lockable(Object* object) {
  if (object == nullptr) return false;
  Proto* proto = nullptr;
  if (proto_ptr(object->pid, &proto) == -1) return false;
  switch (proto_type(object->pid)) {
    case kObjTypeItem:
      return proto->item.type == kItemTypeContainer;
    case kObjTypeScenery:
      return proto->scenery.type == kSceneryTypeDoor;
    default:
      return false;
  }
}

int32_t& lock_word(Object* object) { return object->data.scenery.first; }

int set_lock_bits(Object* object, int32_t bits, bool set) {
  if (object == nullptr) return -1;
  const int type = proto_type(object->pid);
  if (type != kObjTypeItem && type != kObjTypeScenery) return -1;
  if (set) {
    lock_word(object) |= bits;
  } else {
    lock_word(object) &= ~bits;
  }
  return 0;
}

int show_frame(Object* object, int frame, int32_t open_bit) {
  if (!lockable(object) || (lock_word(object) & kDoorLocked) != 0) return -1;
  Rect rect;
  obj_set_frame(object, frame, &rect);
  lock_word(object) = (lock_word(object) & ~kLockOpen) | open_bit;
  tile_refresh_rect(&rect, object->elevation);
  return 0;
}

}  // namespace

int obj_lock(Object* object) { return set_lock_bits(object, kDoorLocked, true); }

int obj_unlock(Object* object) { return set_lock_bits(object, kDoorLocked, false); }

// interim: open while its frame is not 0.
int obj_is_open(Object* object) { return object != nullptr && object->frame != 0 ? 1 : 0; }

// interim: shows the open frame at once, without the door's sequence.
int obj_open(Object* object) {
  if (obj_is_open(object)) return 0;
  return show_frame(object, 1, kLockOpen);
}

// interim: shows the closed frame at once, without the door's sequence.
int obj_close(Object* object) {
  if (!obj_is_open(object)) return 0;
  return show_frame(object, 0, 0);
}

int obj_jam_lock(Object* object) {
  if (!lockable(object)) return -1;
  lock_word(object) |= kLockJammed;
  return 0;
}

int obj_unjam_lock(Object* object) {
  if (!lockable(object)) return -1;
  lock_word(object) &= ~kLockJammed;
  return 0;
}

int obj_is_jammed(Object* object) {
  if (!lockable(object)) return -1;
  return (lock_word(object) & kLockJammed) != 0 ? 1 : 0;
}

int obj_is_lockable(Object* object) { return lockable(object) ? 1 : 0; }

int obj_is_openable(Object* object) { return lockable(object) ? 1 : 0; }

// interim: the tile itself when nothing blocks it, else the first free hex
// ring by ring out to the sixth.
int obj_place_near(Object* object, int tile, int elevation, int radius) {
  if (object == nullptr) return -1;
  int target = tile;
  if (obj_blocking_at(object, tile, elevation) != nullptr) {
    target = -1;
    for (int ring = radius < 1 ? 1 : radius; ring <= kPlaceNearRadiusMax && target == -1; ++ring) {
      for (int rotation = 0; rotation < kRotationCount; ++rotation) {
        const int candidate = tile_in_direction(tile, rotation, ring);
        if (candidate != tile && obj_blocking_at(object, candidate, elevation) == nullptr) {
          target = candidate;
          break;
        }
      }
    }
    if (target == -1) return -1;
  }
  Rect rect;
  if (obj_move_to_tile(object, target, elevation, &rect) == -1) return -1;
  tile_refresh_rect(&rect, elevation);
  return 0;
}

namespace {

// The flags of an open door: walked, seen and shot through.
constexpr int32_t kDoorOpenFlags = kObjectNoBlock | kObjectLightThru | kObjectShootThru;

int door_set_open(void* door, void* /*unused*/) {
  static_cast<Object*>(door)->flags |= kDoorOpenFlags;
  return 0;
}

int door_set_closed(void* door, void* /*unused*/) {
  static_cast<Object*>(door)->flags &= ~kDoorOpenFlags;
  return 0;
}

}  // namespace

int obj_locked_state(Object* object) {
  if (!lockable(object)) return 0;
  return (lock_word(object) & kDoorLocked) != 0 ? 1 : 0;
}

// interim: the door swings open (its frames forward) or shut (backward) and
// then lets walkers pass or stops them; no use procedure runs yet.
int obj_use_door(Object* /*actor*/, Object* door, int /*flag*/) {
  if (door == nullptr || obj_locked_state(door) != 0) return -1;
  const bool open = (door->flags & kObjectNoBlock) != 0;
  if (anim_begin(kAnimBeginReserved) == -1) return -1;
  if (open) {
    anim_add_callback(door, door, door_set_closed, -1);
    anim_add_animate_reverse(door, kAnimStand, -1);
  } else {
    anim_add_callback(door, door, door_set_open, -1);
    anim_add_animate(door, kAnimStand, -1);
  }
  return anim_end();
}

namespace {
constexpr int kReachableWalkSteps = 100;
constexpr int kReachableWalkReach = 8;
}  // namespace

// interim: as the placing of objects will do it.
int obj_place_near_reachable(Object* object, int tile, int elevation) {
  if (object == nullptr || tile < 0) return -1;
  int target = tile;
  if (obj_dude != nullptr && wmTileReachable(tile) == 0) {
    int walk = obj_dude->tile;
    int rotation = 0;
    for (int step = 0; step < kReachableWalkSteps; ++step) {
      walk = tile_in_direction(walk, rotation, 1);
      rotation = (rotation + 1) % kRotationCount;
      if (tile_dist(obj_dude->tile, walk) > kReachableWalkReach) break;
      if (wmTileReachable(walk) != 0) {
        target = walk;
        break;
      }
    }
  }
  obj_show(object, nullptr);
  Rect rect;
  if (obj_move_to_tile(object, target, elevation, &rect) == -1) return -1;
  tile_refresh_rect(&rect, elevation);
  return 0;
}

// Scripts, looking, examining, taking, leaving and using ----------------------

namespace {

// Script procedures run before the built-in actions.
constexpr int kProcDescription = 3;
constexpr int kProcPickup = 4;
constexpr int kProcDrop = 5;
constexpr int kProcUse = 6;
constexpr int kProcLookAt = 21;
constexpr int kProcIsDropping = 25;

constexpr int kStatGender = 34;
constexpr int kPerkAwareness = 0;
constexpr int kPerkComprehension = 81;
constexpr int kBodyBiped = 0;
constexpr int kHealthWordFull = 4;
constexpr int kActionPointCost = 3;

// "proto.msg" texts.
constexpr int kMsgLookAt = 490;
constexpr int kMsgLookDead = 491;  // or 492
constexpr int kMsgNoDescription = 493;
constexpr int kMsgHealthWord = 500;
constexpr int kMsgAmmoAc = 510;
constexpr int kMsgAmmoDr = 511;
constexpr int kMsgAmmoDamage = 512;
constexpr int kMsgPlayerHealth = 520;   // 518 crippled
constexpr int kMsgCritterHealth = 521;  // 519 crippled
constexpr int kMsgPronounHealth = 522;  // + gender
constexpr int kMsgWeaponLoad = 526;
constexpr int kMsgCrippled = 530;  // 531 at full; the player's 532, 533
constexpr int kMsgPronoun = 535;   // + gender; 537 not a biped
constexpr int kMsgUnarmed = 545;   // 544 crippled
constexpr int kMsgWeapon = 546;    // 547 loaded
constexpr int kMsgCannotUse = 582;
constexpr int kMsgFlareLit = 587;
constexpr int kMsgFlareBurning = 588;
constexpr int kMsgNoAp = 700;
constexpr int kMsgBookRead = 800;
constexpr int kMsgBookNothing = 801;
constexpr int kMsgNotInCombat = 902;
constexpr int kMsgCannotCarry = 905;

// Flares: the unlit and the burning pid, the light and the burn time.
constexpr int32_t kFlarePid = 79;
constexpr int32_t kFlareLitPid = 205;
constexpr int kFlareLightRadius = 8;
constexpr int kFlareLightIntensity = 65536;
constexpr GameTime kFlareBurnTicks = 72000;

// Items that only run their use procedure and are used up.
constexpr int32_t kScriptedItemPids[] = {331, 431, 444, 499, 516, 523};

struct Book {
  int32_t pid;
  int skill;
  int message;
};
constexpr Book kBooks[] = {
    {73, kSkillDevices, 802}, {76, kSkillRobotRepair, 803}, {80, kSkillLightHealing, 804},
    {86, kSkillTravel, 806},  {102, kSkillFirearms, 805},
};
constexpr int kBookSkillCeiling = 100;
constexpr int kBookPointsDivisor = 10;
constexpr int kBookPerkPercent = 150;
constexpr GameTime kBookSeconds = 39600;
constexpr GameTime kBookSecondsPerIntelligence = 3600;

void monitor_output(const char* text) { monitor_print(text); }

ObjOutputFunc output_or_monitor(ObjOutputFunc output) {
  return output != nullptr ? output : monitor_output;
}

const char* proto_text(int number) {
  MessageListItem item{};
  item.num = number;
  return message_search(proto_message_list(), &item) == 1 ? item.text : nullptr;
}

// Shows a "proto.msg" text formatted with the arguments; a missing text is
// skipped (false).
bool show(ObjOutputFunc output, int number, std::initializer_list<TextArg> args = {}) {
  const char* text = proto_text(number);
  if (text == nullptr) {
    debug_printf("\nproto.msg lacks text %d", number);
    return false;
  }
  output_or_monitor(output)(text_format(text, args).c_str());
  return true;
}

// Runs a procedure of the object's script with its source and target; true
// when the script overrode the built-in action. The result word goes to
// *result when asked for.
bool run_proc(Object* object, int proc, Object* source, Object* target, int* result = nullptr) {
  if (object == nullptr || object->sid == -1) return false;
  scr_set_objs(object->sid, source, target);
  exec_script_proc(object->sid, proc);
  Script* script = nullptr;
  if (scr_ptr(object->sid, &script) == -1) return false;
  if (result != nullptr) *result = script->return_value;
  return script->override != 0;
}

bool is_critter(Object* object) { return art_fid_type(object->fid) == kArtCritters; }

bool unable_looker(Object* looker, Object* object) {
  if (looker == nullptr || object == nullptr) return true;
  if (is_critter(looker) && critter_is_dead(looker)) return true;
  return art_fid_type(object->fid) == kArtTiles;
}

int proto_subtype(Object* item) {
  return proto_type(item->pid) == kObjTypeItem ? item_get_type(item) : -1;
}

// Describes a critter's health as the player sees it.
void examine_health(Object* critter, ObjOutputFunc output) {
  const bool player = critter == obj_dude;
  const bool crippled = critter_is_crippled(critter) != 0;
  const int word_number = kMsgHealthWord + obj_health_word(critter);
  const char* word = proto_text(word_number);
  const int hp = critter_get_hit_points(critter);
  const int max_hp = stat_get_value(critter, kStatMaxHitPoints);
  const bool aware =
      !player && perk_level(obj_dude, kPerkAwareness) != 0 && !critter_is_dead(critter);
  std::string text;
  if (!aware) {
    if (word == nullptr) {
      debug_printf("\nproto.msg lacks health word %d", word_number);
      return;
    }
    if (player) {
      const char* format = proto_text(crippled ? kMsgPlayerHealth - 2 : kMsgPlayerHealth);
      if (format == nullptr) return;
      text = text_format(format, {text_arg(word)});
    } else {
      // The plain text is looked up; the pronoun text is the one shown.
      if (proto_text(crippled ? kMsgCritterHealth - 2 : kMsgCritterHealth) == nullptr) return;
      const char* format = proto_text(kMsgPronounHealth + stat_get_value(critter, kStatGender));
      if (format == nullptr) return;
      text = text_format(format, {text_arg(word)});
    }
  } else {
    const int pronoun_number = critter_body_type(critter) != kBodyBiped
                                   ? kMsgPronoun + 2
                                   : kMsgPronoun + stat_get_value(critter, kStatGender);
    const char* pronoun = proto_text(pronoun_number);
    if (pronoun == nullptr) return;
    Object* weapon = inven_item_in_right_hand(critter);
    if (weapon != nullptr && item_get_type(weapon) == kItemTypeWeapon) {
      const int rounds = item_ammo_count(weapon);
      const char* tail = proto_text(rounds > 0 ? kMsgWeapon + 1 : kMsgWeapon);
      if (tail == nullptr) return;
      const std::string format = std::string(pronoun) + tail;
      if (rounds > 0) {
        const int ammo_pid = item_weapon_ammo_pid(weapon);
        text = text_format(format.c_str(),
                           {text_arg(hp), text_arg(max_hp), text_arg(item_name(weapon)),
                            text_arg(rounds), text_arg(item_ammo_capacity(weapon)),
                            text_arg(ammo_pid != -1 ? proto_get_name(ammo_pid) : "")});
      } else {
        text = text_format(format.c_str(),
                           {text_arg(hp), text_arg(max_hp), text_arg(item_name(weapon))});
      }
    } else {
      const char* tail = proto_text(crippled ? kMsgUnarmed - 1 : kMsgUnarmed);
      if (tail == nullptr) return;
      text = text_format(pronoun, {text_arg(hp), text_arg(max_hp)}) + tail;
    }
  }
  if (crippled) {
    int suffix = hp >= max_hp ? kMsgCrippled + 1 : kMsgCrippled;
    if (player) suffix += 2;
    const char* tail = proto_text(suffix);
    if (tail != nullptr) text += tail;
  }
  output_or_monitor(output)(text.c_str());
}

}  // namespace

int obj_get_sid(Object* object, int* sid) {
  if (object == nullptr || object->sid == -1) {
    if (sid != nullptr) *sid = -1;
    return -1;
  }
  if (sid != nullptr) *sid = object->sid;
  return 0;
}

int obj_look_at(Object* looker, Object* object) { return obj_look_at_to(looker, object, nullptr); }

int obj_look_at_to(Object* looker, Object* object, ObjOutputFunc output) {
  if (unable_looker(looker, object)) return -1;
  if (run_proc(object, kProcLookAt, looker, object)) return -1;
  int number = kMsgLookAt;
  if (is_critter(object) && critter_is_dead(object)) number = kMsgLookDead + random_between(0, 1);
  show(output, number, {text_arg(obj_get_name(object))});
  return -1;
}

int obj_health_word(Object* critter) {
  const int hp = critter_get_hit_points(critter);
  const int max_hp = stat_get_value(critter, kStatMaxHitPoints);
  if (hp <= 0 || critter_is_dead(critter)) return 0;
  // A maximum of 0 or below, and hit points above the maximum, read as full.
  if (max_hp <= 0 || hp >= max_hp) return kHealthWordFull;
  return hp * 3 / max_hp + 1;
}

int obj_examine(Object* looker, Object* object) { return obj_examine_to(looker, object, nullptr); }

int obj_examine_to(Object* looker, Object* object, ObjOutputFunc output) {
  if (unable_looker(looker, object)) return -1;
  if (!run_proc(object, kProcDescription, looker, object)) {
    const char* description = obj_get_description(object);
    const bool present = description != nullptr && description[0] != '\0' &&
                         description != proto_missing_name &&
                         std::strcmp(description, proto_missing_name) != 0;
    if (!present) {
      show(output, kMsgNoDescription);
    } else if (!is_critter(object) || !critter_is_dead(object)) {
      output_or_monitor(output)(description);
    }
  }
  if (looker != obj_dude) return 0;
  if (is_critter(object)) {
    examine_health(object, output);
    return 0;
  }
  if (proto_type(object->pid) != kObjTypeItem) return 0;
  switch (item_get_type(object)) {
    case kItemTypeWeapon: {
      const int rounds = item_ammo_count(object);
      const int ammo_pid = item_weapon_ammo_pid(object);
      if (rounds > 0 && ammo_pid != -1) {
        show(output, kMsgWeaponLoad,
             {text_arg(rounds), text_arg(item_ammo_capacity(object)),
              text_arg(proto_get_name(ammo_pid))});
      }
      break;
    }
    case kItemTypeAmmo:
      show(output, kMsgAmmoAc, {text_arg(item_ammo_proto_ac_mod(object))});
      show(output, kMsgAmmoDr, {text_arg(item_ammo_proto_dr_mod(object))});
      show(output, kMsgAmmoDamage,
           {text_arg(item_ammo_proto_damage_mult(object)),
            text_arg(item_ammo_proto_damage_div(object))});
      break;
    default:
      break;
  }
  return 0;
}

int obj_pickup_callback(Object* critter, Object* item) {
  if (critter == nullptr || item == nullptr) return -1;
  if (run_proc(item, kProcPickup, critter, item)) return 0;
  if (item_add(critter, item, 1) != 0) {
    show(nullptr, kMsgCannotCarry);
    return -1;
  }
  Rect rect;
  if (obj_disconnect(item, &rect) == 0) tile_refresh_rect(&rect, item->elevation);
  return 0;
}

int obj_remove_item_reset_art(Object* critter, Object* item) {
  if (critter == nullptr || item == nullptr) return -1;
  const bool hand = (item->flags & (kObjectInRightHand | kObjectInLeftHand)) != 0;
  if (item_remove(critter, item, 1) != 0) return -1;
  if (hand && critter == obj_dude) intface_update_items(0);
  return 0;
}

int obj_drop(Object* critter, Object* item) {
  if (item == nullptr) return -1;
  if (critter == nullptr) return -1;
  if (run_proc(critter, kProcIsDropping, item, nullptr)) return 0;
  if (run_proc(item, kProcDrop, critter, item)) return 0;
  if (obj_remove_item_reset_art(critter, item) != 0) return -1;
  Object* top = obj_get_top_owner(critter);
  Object* place = top != nullptr ? top : critter;
  Rect rect;
  if (obj_connect(item, place->tile, place->elevation, &rect) == 0) {
    tile_refresh_rect(&rect, place->elevation);
  }
  return 0;
}

int obj_use_book(Object* book) {
  const Book* found = nullptr;
  for (const Book& b : kBooks) {
    if (b.pid == book->pid) found = &b;
  }
  if (found == nullptr) return -1;
  if (isInCombat()) {
    show(nullptr, kMsgNotInCombat);
    return 0;
  }
  int points = (kBookSkillCeiling - skill_level(obj_dude, found->skill)) / kBookPointsDivisor;
  // A skill above the ceiling leaves nothing to learn, as one just below it.
  if (points <= 0) {
    show(nullptr, kMsgBookNothing);
    return 1;
  }
  if (perk_level(obj_dude, kPerkComprehension) != 0) points = points * kBookPerkPercent / 100;
  for (int i = 0; i < points; ++i) skill_inc_point_free(obj_dude, found->skill);
  const GameTime seconds =
      kBookSeconds - kBookSecondsPerIntelligence * stat_get_value(obj_dude, kStatIntelligence);
  if (seconds > 0) game_time_add_seconds(seconds);
  scr_map_update_scripts();
  show(nullptr, kMsgBookRead);
  show(nullptr, found->message);
  return 1;
}

int obj_use_flare(Object* user, Object* flare) {
  if (flare->pid == kFlareLitPid) {
    if (user == obj_dude) show(nullptr, kMsgFlareBurning);
    return 0;
  }
  if (flare->pid != kFlarePid) return -1;
  flare->pid = kFlareLitPid;
  Rect rect;
  obj_set_light(flare, kFlareLightRadius, kFlareLightIntensity, &rect);
  queue_add(kFlareBurnTicks, flare, nullptr, kQueueDestroyObject);
  if (user == obj_dude) show(nullptr, kMsgFlareLit);
  return 0;
}

int obj_use_item(Object* user, Object* item) {
  if (user == nullptr || item == nullptr) return -1;
  const int type = proto_subtype(item);
  if (type == kItemTypeDrug) return -1;
  if (type == kItemTypeWeapon || type == kItemTypeMisc) {
    for (const Book& b : kBooks) {
      if (item->pid == b.pid) return obj_use_book(item);
    }
    if (item->pid == kFlarePid || item->pid == kFlareLitPid) return obj_use_flare(user, item);
    for (int32_t pid : kScriptedItemPids) {
      if (item->pid == pid) {
        run_proc(item, kProcUse, user, item);
        return 1;
      }
    }
    if (item->sid != -1) {
      run_proc(item, kProcUse, user, item);
      return 0;
    }
    if (item_use_charged(user, item) == 0) return 0;
  }
  show(nullptr, kMsgCannotUse);
  return -1;
}

int obj_action_ap_check(Object* critter) {
  if (critter == nullptr || !isInCombat()) return 0;
  CombatData& combat = critter->data.critter.combat;
  if (combat.ap < kActionPointCost) {
    if (critter == obj_dude) show(nullptr, kMsgNoAp);
    return -1;
  }
  combat.ap -= kActionPointCost;
  if (critter == obj_dude) intface_update_action_points(combat.ap, 0);
  return 0;
}
