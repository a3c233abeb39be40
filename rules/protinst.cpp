/*
 * Carries out what critters do to objects: looking, picking up, dropping, using, opening and
 * locking, along with attaching scripts, disposal and placing. The usual path runs the object's
 * script procedure through run_proc, and the built-in action follows only if the script didn't
 * override it. Functions that use an item return a kUse code, and obj_use_item_from_hand and
 * obj_use_item_on_callback act on it by taking the item from its holder and disposing of it or
 * laying it down. Doors and containers keep lock and jam bits in one data word. Their frame tells
 * whether they are open, and a door's animation callbacks bring its open bit and flags into line
 * with it.
 */
#include "rules/protinst.h"

#include <cstring>
#include <string>

#include "files/message.h"
#include "files/textfmt.h"
#include "game/anim.h"
#include "game/anim_path.h"
#include "game/game.h"
#include "game/game_input.h"
#include "game/gametime.h"
#include "game/queue.h"
#include "game/roll.h"
#include "game/scripts.h"
#include "platform/debug.h"
#include "rules/combat.h"
#include "rules/critter.h"
#include "rules/drug.h"
#include "rules/item.h"
#include "rules/perk.h"
#include "rules/skill.h"
#include "rules/stat.h"
#include "screens/worldmap/worldmap.h"
#include "sound/gsound.h"
#include "ui/intface.h"
#include "ui/inven.h"
#include "ui/monitor.h"
#include "world/art.h"
#include "world/map.h"
#include "world/map_file.h"
#include "world/object.h"
#include "world/object_draw.h"
#include "world/object_query.h"
#include "world/proto.h"
#include "world/proto_cache.h"
#include "world/tile.h"

namespace {

// Script procedures run before the built-in actions.
constexpr int kProcDescription = 3;
constexpr int kProcPickup = 4;
constexpr int kProcDrop = 5;
constexpr int kProcUse = 6;
constexpr int kProcUseObjOn = 7;
constexpr int kProcUseSkillOn = 8;
constexpr int kProcLookAt = 21;
// Run on the critter that drops something, with the item as source; kProcDrop is run on the item
// itself.
constexpr int kProcIsDropping = 25;

constexpr int kStatGender = 34;
// Perk ids are row positions in the perk table of rules/perk.cpp, so these must follow any change
// of order there.
constexpr int kPerkAwareness = 0;
constexpr int kPerkComprehension = 81;
constexpr int kPerkDemolitionExpert = 82;
constexpr int kBodyBiped = 0;
// obj_health_word returns 0 to this value, which selects the texts 500 to 504.
constexpr int kHealthWordFull = 4;
constexpr int kActionPointCost = 3;

// "proto.msg" texts.
constexpr int kMsgNothingHappens = 480;
constexpr int kMsgContainerOpened = 485;
constexpr int kMsgContainerClosed = 486;
constexpr int kMsgContainerLocked = 487;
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
constexpr int kMsgCarNoFuelShown = 548;
constexpr int kMsgCarFuel = 549;
constexpr int kMsgDrugSelf = 580;
constexpr int kMsgDrugGiven = 581;
constexpr int kMsgCannotUse = 582;
// One of the four texts 583 to 586 is picked at random.
constexpr int kMsgDrugDead = 583;  // to 586
constexpr int kMsgDrugDeadCount = 4;
constexpr int kMsgFlareLit = 587;
constexpr int kMsgFlareBurning = 588;
constexpr int kMsgTimerSet = 589;
constexpr int kMsgAlreadyArmed = 590;
constexpr int kMsgRefuelled = 595;
constexpr int kMsgTankFull = 596;
constexpr int kMsgDoorBlocked = 597;
constexpr int kMsgNoAp = 700;
constexpr int kMsgBookRead = 800;
constexpr int kMsgBookNothing = 801;
constexpr int kMsgNotInCombat = 902;
constexpr int kMsgCannotCarry = 905;
// "misc.msg": the lock is jammed.
constexpr int kMiscMsgJammed = 2001;

// Flares: the unlit and the burning pid, the light and the burn time.
constexpr int32_t kFlarePid = 79;
constexpr int32_t kFlareLitPid = 205;
constexpr int kFlareLightRadius = 8;
constexpr int kFlareLightIntensity = 65536;
// At 10 ticks a second this is 7200 seconds, or two hours.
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
// A book takes 11 hours less one for each point of intelligence.
constexpr GameTime kBookSeconds = 39600;
constexpr GameTime kBookSecondsPerIntelligence = 3600;

// Explosives: the pid to arm and its armed form.
struct Explosive {
  int32_t pid;
  int32_t armed_pid;
};
// obj_use_explosive writes the armed pid into the same object, so lookups have to accept either
// pid of a pair.
constexpr Explosive kExplosives[] = {{51, 206}, {85, 209}};
constexpr GameTime kTicksPerSecond = 10;
// The damage limit of the combat an alarm starts, and the blast the alarm
// looks over: the player's, around the player's tile, hit at the torso.
constexpr int kAlarmMaxDamage = 99999;
constexpr int kAlarmHitLocation = kHitLocationTorso;
constexpr int32_t kAlarmAttackerFlags = kCombatResultHit;

// The door and container sounds' actions.
constexpr int kSfxOpen = 0;
constexpr int kSfxClose = 1;
constexpr int kSfxLocked = 2;

// Healing kits: the skill they take, its bonus and the text when used up.
struct Kit {
  int32_t pid;
  int skill;
  int modifier;
  int message;
};
constexpr Kit kKits[] = {
    {47, kSkillLightHealing, 20, 901},
    {408, kSkillLightHealing, 40, 911},
    {91, kSkillFullHealing, 20, 900},
    {409, kSkillFullHealing, 40, 910},
};
// One use in this many uses a kit up.
constexpr int kKitUsesOneIn = 10;

// Fuel cells and the fuel a full one holds.
struct FuelCell {
  int32_t pid;
  int worth;
};
constexpr FuelCell kFuelCells[] = {{38, 16000}, {39, 40000}};

// The car, and the game global variable set once it is the player's.
constexpr int32_t kCarPid = 0x20003F1;
constexpr int kGlobalCarOwned = 18;

// Scenery exits: the destination word's fields.
constexpr int32_t kExitTileMask = 0x3FFFFFF;
// The tile takes bits 0 to 25, the rotation bits 26 to 28 and the elevation bits 29 to 31.
constexpr int kExitRotationShift = 26;
constexpr int32_t kExitRotationMask = 0x7;
constexpr int kExitElevationShift = 29;
constexpr int32_t kExitElevationMask = 0x7;
// The three elevation bits can hold up to 7, so use_exit checks the value against this number.
constexpr int kElevationCount = 3;

// The list index and weapon code bits of a fid.
constexpr int32_t kFidIndexMask = 0xFFF;
// Clearing these bits shows the critter with empty hands, while the index bits choose the body
// art.
constexpr int32_t kFidWeaponMask = 0xF000;

// A spatial script of an object covers this many hexes around it.
constexpr int kObjectSpatialRadius = 3;

void monitor_output(const char* text) { monitor_print(text); }

// A null output means the monitor, so functions can be called without naming a destination.
ObjOutputFunc output_or_monitor(ObjOutputFunc output) {
  return output != nullptr ? output : monitor_output;
}

// Null when the number is missing; show logs that and goes on, and examine_health mostly gives up
// on its line.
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
// *result when asked for (0 unless the procedure set one); a fixed
// parameter other than -1 is set first.
bool run_proc(Object* object, int proc, Object* source, Object* target, int* result = nullptr,
              int fixed_param = -1) {
  // No script means no override, so the caller goes on with the built-in action. *result is then
  // left as the caller set it.
  if (object == nullptr || object->sid == -1) return false;
  Script* script = nullptr;
  if (scr_ptr(object->sid, &script) == -1) return false;
  // Source, target and parameter have to be in place before the procedure runs, since it reads
  // them from its script.
  scr_set_objs(object->sid, source, target);
  if (fixed_param != -1) scr_set_fixed_param(object->sid, fixed_param);
  // Cleared so that a result left by an earlier procedure isn't taken for this one's.
  script->return_value = 0;
  exec_script_proc(object->sid, proc);
  // The procedure may have removed the record.
  if (scr_ptr(object->sid, &script) == -1) return false;
  if (result != nullptr) *result = script->return_value;
  return script->override != 0;
}

void show_misc(int number) {
  MessageListItem item{};
  item.num = number;
  if (message_search(&game_misc_messages, &item) == 1) {
    monitor_print(item.text);
  } else {
    debug_printf("\nmisc.msg lacks text %d", number);
  }
}

// Doors and containers: the scenery door type and the container item type.
bool lockable(Object* object) {
  if (object == nullptr) return false;
  Proto* proto = nullptr;
  if (proto_ptr(object->pid, &proto) == -1) return false;
  // Other items and scenery have no lock, so they fail here even though they too have a data word.
  switch (proto_type(object->pid)) {
    case kObjTypeItem:
      return proto->item.type == kItemTypeContainer;
    case kObjTypeScenery:
      return proto->scenery.type == kSceneryTypeDoor;
    default:
      return false;
  }
}

// Doors and containers both keep their locked, jammed and open bits in this word. For ladders and
// stairs use_exit reads the same word as a map number, so lock bits belong only on objects that
// pass lockable.
int32_t& lock_word(Object* object) { return object->data.scenery.first; }

// Tests only for item or scenery, not for a lock, so the caller has to choose a door or container.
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

bool is_critter(Object* object) { return art_fid_type(object->fid) == kArtCritters; }

bool unable_looker(Object* looker, Object* object) {
  if (looker == nullptr || object == nullptr) return true;
  // The dead see nothing. A looker that isn't a critter skips this test.
  if (is_critter(looker) && critter_is_dead(looker)) return true;
  return art_fid_type(object->fid) == kArtTiles;
}

// Returns -1 for anything that isn't an item, so that item_get_type is asked about items only.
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
  // The exact numbers and the weapon are shown only to a player with the perk, and only for
  // another critter that is alive. All other cases get a health word.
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
    // A critter that isn't a biped gets the fixed text 537; otherwise the gender is added to 535.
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
      // Pronoun and tail are joined before formatting because one argument list fills both: hit
      // points first, then the weapon and its load.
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
      // An unarmed critter's tail is plain text added after formatting. The crippled form is the
      // number just before it, 544.
      const char* tail = proto_text(crippled ? kMsgUnarmed - 1 : kMsgUnarmed);
      if (tail == nullptr) return;
      text = text_format(pronoun, {text_arg(hp), text_arg(max_hp)}) + tail;
    }
  }
  if (crippled) {
    // A crippled critter gets 530 when hurt and 531 at full hit points; the player gets 532 and
    // 533. If the text is missing, the rest of the line is still shown.
    int suffix = hp >= max_hp ? kMsgCrippled + 1 : kMsgCrippled;
    if (player) suffix += 2;
    const char* tail = proto_text(suffix);
    if (tail != nullptr) text += tail;
  }
  output_or_monitor(output)(text.c_str());
}

}  // namespace

// Writes -1 through sid when there is no script, so the caller's variable is set on failure too.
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
  // A script that overrides has described the object itself, so the built-in line is left out.
  if (run_proc(object, kProcLookAt, looker, object)) return -1;
  int number = kMsgLookAt;
  // A dead critter gets 491 or 492, chosen at random.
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
  // Integer division gives 1 to 3 here, as hit points are above 0 and below the maximum. Of 30, 9
  // gives 27 / 30 + 1 = 1, 10 gives 2 and 29 gives 87 / 30 + 1 = 3.
  return hp * 3 / max_hp + 1;
}

int obj_examine(Object* looker, Object* object) { return obj_examine_to(looker, object, nullptr); }

int obj_examine_to(Object* looker, Object* object, ObjOutputFunc output) {
  if (unable_looker(looker, object)) return -1;
  if (!run_proc(object, kProcDescription, looker, object)) {
    const char* description = obj_get_description(object);
    // A prototype without a text can hand back the placeholder itself or a copy of it, so address
    // and contents are both compared. Null and empty count as missing too.
    const bool present = description != nullptr && description[0] != '\0' &&
                         description != proto_missing_name &&
                         std::strcmp(description, proto_missing_name) != 0;
    if (!present) {
      show(output, kMsgNoDescription);
    } else if (!is_critter(object) || !critter_is_dead(object)) {
      // Reached for the living and for objects. A dead critter's description is left out, and the
      // player still gets the health line below.
      output_or_monitor(output)(description);
    }
  }
  // Condition, fuel and ammunition are for the player alone; another looker stops after the
  // description.
  if (looker != obj_dude) return 0;
  if (is_critter(object)) {
    examine_health(object, output);
    return 0;
  }
  if (object->pid == kCarPid) {
    if (game_get_global_var(kGlobalCarOwned) != 0) {
      // Widened to 64 bits before multiplying by 100, so that the product can't overflow. A
      // quarter of the maximum shows as 25.
      show(output, kMsgCarFuel, {text_arg(int64_t{wmFuelLevel()} * 100 / kWorldMapFuelMax)});
    } else {
      show(output, kMsgCarNoFuelShown);
    }
    return 0;
  }
  if (proto_type(object->pid) != kObjTypeItem) return 0;
  switch (item_get_type(object)) {
    case kItemTypeWeapon: {
      const int rounds = item_ammo_count(object);
      const int ammo_pid = item_weapon_ammo_pid(object);
      // An empty weapon, or one without an ammunition type, adds no line to its description.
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
  // An overriding script has dealt with the pickup, so this counts as success although nothing is
  // moved here.
  if (run_proc(item, kProcPickup, critter, item)) return 0;
  // A lone money object goes in as its amount of coins.
  const int amount = item_money_get_amount(item);
  // An amount of -1 marks an object that isn't money and adds one piece. 250 coins add 250, and an
  // amount of 0 still adds one.
  const int quantity = amount == -1 ? 1 : amount < 1 ? 1 : amount;
  if (item_add_checked(critter, item, quantity) != 0) {
    show(nullptr, kMsgCannotCarry);
    return -1;
  }
  // The coins have just been added as the quantity, so the object's own amount is emptied to keep
  // them from counting twice.
  if (amount != -1) item_money_set_amount(item, 0);
  Rect rect;
  // Comes last, so an item that couldn't be carried stays on the map.
  if (obj_disconnect(item, &rect) == 0) tile_refresh_rect(&rect, item->elevation);
  return 0;
}

// Works out the new look from the item's flags before item_remove, because the flags tell which
// hand or armour slot it is leaving. The look changes only after the removal has succeeded.
int obj_remove_item_reset_art(Object* critter, Object* item) {
  if (critter == nullptr || item == nullptr) return -1;
  const bool player = critter == obj_dude;
  const bool right = (item->flags & kObjectInRightHand) != 0;
  const bool left = (item->flags & kObjectInLeftHand) != 0;
  // Hand 1 is the right one. Critters other than the player are treated as always having it
  // active.
  const int active = player ? intface_active_hand() : 1;
  // The critter puts away the weapon of the active hand (the right one for
  // everyone but the player); the player out of armour looks as at start.
  const bool drawn = (right && active == 1) || (left && player && active == 0);
  int fid = critter->fid;
  if (drawn) {
    fid &= ~kFidWeaponMask;
  } else if (player && (item->flags & kObjectWorn) != 0) {
    Proto* proto = nullptr;
    if (proto_ptr(obj_dude->pid, &proto) != -1) {
      // Only the low 12 bits, the art index, come from the prototype; the weapon bits of the
      // current fid stay.
      fid = (fid & ~kFidIndexMask) | (proto->any.fid & kFidIndexMask);
    }
  }
  if (item_remove(critter, item, 1) != 0) return -1;
  if (fid != critter->fid) {
    Rect rect;
    // The art changes even for a critter that is off the map, but the screen is refreshed only for
    // one with a tile.
    if (obj_change_fid(critter, fid, &rect) == 0 && critter->tile != -1) {
      tile_refresh_rect(&rect, critter->elevation);
    }
  }
  // The hand buttons would otherwise go on showing the item that has gone.
  if ((right || left) && player) intface_update_items(0, -1, -1);
  return 0;
}

int obj_drop(Object* critter, Object* item) {
  if (item == nullptr) return -1;
  if (critter == nullptr) return -1;
  // The critter's script is asked first and the item's second. Either can stop the drop, and the
  // item then stays where it is.
  if (run_proc(critter, kProcIsDropping, item, nullptr)) return 0;
  if (run_proc(item, kProcDrop, critter, item)) return 0;
  if (obj_remove_item_reset_art(critter, item) != 0) return -1;
  // Uses the outermost holder's tile, so that something dropped by a holder that is itself carried
  // lands on the map.
  Object* top = obj_get_top_owner(critter);
  Object* place = top != nullptr ? top : critter;
  Rect rect;
  if (obj_connect(item, place->tile, place->elevation, &rect) == 0) {
    tile_refresh_rect(&rect, place->elevation);
  }
  return 0;
}

// Returns -1 for an item that isn't a book, 0 in combat and 1 once it has been read, even if
// nothing was learned. obj_use_item passes these on as its own use codes.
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
  // Skill 45 gives 55 / 10 = 5 points, and skill 95 gives 0 and the text that nothing was learned.
  int points = (kBookSkillCeiling - skill_level(obj_dude, found->skill)) / kBookPointsDivisor;
  // A skill above the ceiling leaves nothing to learn, as one just below it.
  if (points <= 0) {
    show(nullptr, kMsgBookNothing);
    return 1;
  }
  // With the perk, 5 points become 5 * 150 / 100 = 7, rounded down.
  if (perk_level(obj_dude, kPerkComprehension) != 0) points = points * kBookPerkPercent / 100;
  for (int i = 0; i < points; ++i) skill_inc_point_free(obj_dude, found->skill);
  // Intelligence 5 gives 39600 - 18000 = 21600 seconds, or six hours. At 11 or above nothing is
  // left, and the test below skips moving the clock.
  const GameTime seconds =
      kBookSeconds - kBookSecondsPerIntelligence * stat_get_value(obj_dude, kStatIntelligence);
  if (seconds > 0) game_time_add_seconds(seconds);
  // Runs after the clock has moved, so the map's scripts see the new time.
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
  // The flare stays the same object with another pid, so the light and the queued event below
  // belong to the object already in hand.
  flare->pid = kFlareLitPid;
  Rect rect;
  obj_set_light(flare, kFlareLightRadius, kFlareLightIntensity, &rect);
  // Ends the flare when it has burnt out. obj_dispose clears an object's queued events, so one
  // disposed of earlier leaves none behind.
  queue_add(kFlareBurnTicks, flare, nullptr, kQueueDestroyObject);
  if (user == obj_dude) show(nullptr, kMsgFlareLit);
  return 0;
}

int obj_use_explosive(Object* explosive) {
  const Explosive* found = nullptr;
  for (const Explosive& e : kExplosives) {
    if (explosive->pid == e.pid || explosive->pid == e.armed_pid) found = &e;
  }
  if (found == nullptr) return kUseRefused;
  // Keeps a second timer off an explosive that already has an event. It is still reported as
  // armed, so the caller lays it down.
  if (item_has_queued_event(explosive) != 0) {
    show(nullptr, kMsgAlreadyArmed);
    return kUseDropArmed;
  }
  const int seconds = inven_ask_timer(explosive);
  if (seconds == -1) return kUseDropArmed;
  show(nullptr, kMsgTimerSet);
  explosive->pid = found->armed_pid;
  // With the perk there is no roll, so the timer can't fail.
  const int roll = perk_level(obj_dude, kPerkDemolitionExpert) != 0
                       ? ROLL_SUCCESS
                       : skill_roll(obj_dude, kSkillExplosives, 0, nullptr);
  // For 30 seconds the delay is 300 ticks. A plain failure goes off after 150, a critical failure
  // at once, and any success after the full 300.
  const GameTime delay = GameTime(seconds) * kTicksPerSecond;
  if (roll == ROLL_CRITICAL_FAILURE) {
    queue_add(0, explosive, nullptr, kQueuePrematureExplosion);
  } else if (roll == ROLL_FAILURE) {
    queue_add(delay / 2, explosive, nullptr, kQueuePrematureExplosion);
  } else {
    queue_add(delay, explosive, nullptr, kQueueExplosion);
  }
  return kUseDropArmed;
}

namespace {

bool is_explosive(int32_t pid) {
  for (const Explosive& e : kExplosives) {
    if (pid == e.pid || pid == e.armed_pid) return true;
  }
  return false;
}

bool is_scripted_item(int32_t pid) {
  for (int32_t scripted : kScriptedItemPids) {
    if (pid == scripted) return true;
  }
  return false;
}

// Takes a used item out of its holder's hands and inventory, giving the
// hand to an identical item when the holder has one; the holder, or null
// for an item nobody holds.
Object* take_from_holder(Object* item) {
  Object* holder = obj_get_top_owner(item);
  if (holder == nullptr) return nullptr;
  // Read before the removal and cleared afterwards, so the item itself no longer claims a hand
  // while the flags can pass to its replacement.
  const int32_t hands = item->flags & (kObjectInLeftHand | kObjectInRightHand);
  if (item->owner != nullptr) obj_remove_item_reset_art(item->owner, item);
  item->flags &= ~hands;
  if (hands != 0) {
    // The first identical item takes the hand. item_split_one_and_flag gets just one of a stack,
    // and the loop stops so that only one item is flagged.
    for (int i = 0; i < holder->inventory_count; ++i) {
      Object* other = holder->inventory[i].item;
      if (item_is_same(item, other) != 0) {
        item_split_one_and_flag(holder, other, hands);
        break;
      }
    }
  }
  if (holder == obj_dude) intface_update_items(0, -1, -1);
  return holder;
}

}  // namespace

// The order of the tests decides what happens. Books and flares come before scripts, the listed
// scripted items are always used up, and any other item with a script runs only that script. An
// explosive with a script therefore doesn't reach the timer.
int obj_use_item(Object* user, Object* item) {
  if (user == nullptr || item == nullptr) return kUseRefused;
  const int type = proto_subtype(item);
  // Refused without a message, because drugs take effect through obj_use_item_on_default, which
  // has a target.
  if (type == kItemTypeDrug) return kUseRefused;
  if (type == kItemTypeWeapon || type == kItemTypeMisc) {
    for (const Book& b : kBooks) {
      if (item->pid == b.pid) return obj_use_book(item);
    }
    if (item->pid == kFlarePid || item->pid == kFlareLitPid) return obj_use_flare(user, item);
    if (is_scripted_item(item->pid)) {
      run_proc(item, kProcUse, user, item);
      // The script's override and result make no difference here: the item is spent either way.
      return kUseUsedUp;
    }
    if (item->sid != -1) {
      run_proc(item, kProcUse, user, item);
      return kUseKept;
    }
    if (is_explosive(item->pid)) return obj_use_explosive(item);
    // The last built-in use to be tried; if it doesn't return 0, the text that the item can't be
    // used is shown.
    if (item_use_charged(user, item) == 0) return kUseKept;
  }
  show(nullptr, kMsgCannotUse);
  return kUseRefused;
}

int obj_use_item_from_hand(Object* user, Object* item) {
  if (user == nullptr || item == nullptr) return -1;
  int result = obj_use_item(user, item);
  if (result == kUseUsedUp || result == kUseDropArmed) {
    // Has to come before disposing or laying down, as the item must leave its holder's inventory
    // and hands first.
    Object* holder = take_from_holder(item);
    if (result == kUseUsedUp) {
      obj_dispose(item);
    } else {
      Object* place = holder != nullptr ? holder : user;
      Rect rect;
      // An item that already lies on a tile stays there. One just taken from a holder has none and
      // goes to the holder's tile.
      if (item->tile == -1 && obj_connect(item, place->tile, place->elevation, &rect) == 0) {
        tile_refresh_rect(&rect, place->elevation);
      }
      obj_explosive_alarm(item);
    }
    // Spent and laid-down items are both reported as 0; other codes go back unchanged.
    result = 0;
  }
  scr_map_update_scripts();
  return result;
}

void obj_explosive_alarm(Object* explosive) {
  if (explosive == nullptr || obj_dude == nullptr) return;
  // The record is made only to find who stands near: compute_explosion_on_extras fills its list of
  // critters around the player's tile, and no damage is taken from it here.
  AttackRecord record;
  combat_attack_record_init(&record, obj_dude, nullptr, kHitModePunch, kAlarmHitLocation);
  record.attacker_flags = kAlarmAttackerFlags;
  record.target_tile = obj_dude->tile;
  compute_explosion_on_extras(&record, 0, 0, 1);
  Object* first = nullptr;
  for (int i = 0; i < record.extras_count; ++i) {
    Object* critter = record.extras[i];
    if (critter == obj_dude) continue;
    // The player's own team takes no offence; others must also pass a perception roll to notice.
    if (critter->data.critter.combat.team == obj_dude->data.critter.combat.team) continue;
    if (stat_roll(critter, kStatPerception, 0, nullptr) < ROLL_SUCCESS) continue;
    critter_set_who_hit_me(critter, obj_dude);
    // Each critter that notices holds it against the player, but only the first is named as the
    // one who starts the combat.
    if (first == nullptr) first = critter;
  }
  // In a running combat it is enough that the critters remember the player; no second combat is
  // requested.
  if (first == nullptr || isInCombat()) return;
  CombatStartInfo attack{};
  attack.attacker = first;
  attack.target = obj_dude;
  attack.min_damage = 0;
  attack.max_damage = kAlarmMaxDamage;
  scripts_request_combat(&attack);
}

// Healing kits are settled before any script is asked. For other items the item's script comes
// first, then the target's, then the built-in use.
int obj_use_item_on(Object* user, Object* target, Object* item) {
  if (user == nullptr || target == nullptr || item == nullptr) return kUseRefused;
  for (const Kit& kit : kKits) {
    if (item->pid != kit.pid) continue;
    if (isInCombat()) {
      if (user == obj_dude) show(nullptr, kMsgNotInCombat);
      return kUseRefused;
    }
    // The one-in-ten chance is drawn only after skill_perform returned 0, so a use it refuses
    // can't spend the kit.
    if (skill_perform(user, target, kit.skill, kit.modifier) == 0 &&
        random_between(1, kKitUsesOneIn) == 1) {
      if (user == obj_dude) show(nullptr, kit.message);
      return kUseUsedUp;
    }
    return kUseKept;
  }
  int result = 0;
  run_proc(item, kProcUseObjOn, user, target, &result);
  // A result other than 0 from the item's script ends the use even if the script didn't override.
  if (result != 0) return result;
  // The roles turn round here: the target's script gets the item as its target object, and its
  // result is returned only if it overrides.
  if (run_proc(target, kProcUseObjOn, user, item, &result)) return result;
  return obj_use_item_on_default(user, target, item);
}

int obj_use_item_on_default(Object* user, Object* target, Object* item) {
  if (user == nullptr || target == nullptr || item == nullptr) return kUseRefused;
  const int type = proto_subtype(item);
  // Drugs need a living critter as target; the checks come before item_use_drug, so a refused drug
  // isn't taken.
  if (type == kItemTypeDrug) {
    if (!is_critter(target)) {
      if (user == obj_dude) show(nullptr, kMsgCannotUse);
      return kUseRefused;
    }
    if (critter_is_dead(target)) {
      show(nullptr, kMsgDrugDead + random_between(0, kMsgDrugDeadCount - 1));
      return kUseRefused;
    }
    const int result = item_use_drug(target, item);
    if (user == obj_dude) {
      show(nullptr, target == obj_dude ? kMsgDrugSelf : kMsgDrugGiven,
           {text_arg(item_name(item)), text_arg(obj_get_name(target))});
    }
    // The drug may have changed the player's hit points, so the display is brought up to date.
    if (target == obj_dude) intface_update_hit_points(0);
    return result;
  }
  if ((type == kItemTypeWeapon || type == kItemTypeMisc) &&
      (item->pid == kFlarePid || item->pid == kFlareLitPid)) {
    obj_use_flare(user, item);
    return kUseKept;
  }
  // Only the ammunition listed as fuel cells has a built-in use; the target isn't checked in this
  // function.
  if (type == kItemTypeAmmo) {
    for (const FuelCell& cell : kFuelCells) {
      if (item->pid == cell.pid) return obj_use_fuel_cell(user, item);
    }
  }
  show(nullptr, kMsgCannotUse);
  return kUseRefused;
}

int obj_use_fuel_cell(Object* /*user*/, Object* cell) {
  int worth = 0;
  for (const FuelCell& c : kFuelCells) {
    if (cell->pid == c.pid) worth = c.worth;
  }
  if (wmFuelLevel() < kWorldMapFuelMax) {
    // A cell without a charge count holds its whole worth.
    const int capacity = item_ammo_capacity(cell);
    const int rounds = item_ammo_count(cell);
    // A cell worth 16000 with 25 of 50 charges gives 8000. The product is made in 64 bits so that
    // it can't overflow before the division.
    const int64_t amount = capacity > 0 ? int64_t{worth} * rounds / capacity : worth;
    wmRefuel(static_cast<int>(amount));
    show(nullptr, kMsgRefuelled);
  } else {
    show(nullptr, kMsgTankFull);
  }
  return kUseUsedUp;
}

int obj_use_item_on_callback(Object* user, Object* target, Object* item) {
  if (obj_use_item_on(user, target, item) == kUseUsedUp) {
    // obj_dispose frees the item, so it is first taken out of its holder's hands, where an
    // identical item may take its place.
    take_from_holder(item);
    obj_dispose(item);
  }
  scr_map_update_scripts();
  return 0;
}

int skill_use_on_callback(Object* user, Object* target, int skill) {
  Proto* proto = nullptr;
  if (target == nullptr || proto_ptr(target->pid, &proto) == -1) return -1;
  // Compared with 1 because obj_is_jammed gives -1 for things without a lock, and those must go on
  // to the skill.
  if (obj_is_jammed(target) == 1) {
    if (user == obj_dude) show_misc(kMiscMsgJammed);
    return 0;
  }
  // The skill number goes to the script as its fixed parameter, so one procedure can tell which
  // skill is being used.
  if (run_proc(target, kProcUseSkillOn, user, target, nullptr, skill)) return 0;
  skill_perform(user, target, skill, 0);
  return 0;
}

int obj_action_ap_check(Object* critter) {
  // Outside combat actions are free, and this returns 0 without touching the points.
  if (critter == nullptr || !isInCombat()) return 0;
  CombatData& combat = critter->data.critter.combat;
  // With 2 points the action is refused and nothing is taken; with 3 it goes ahead and leaves 0.
  if (combat.ap < kActionPointCost) {
    if (critter == obj_dude) show(nullptr, kMsgNoAp);
    return -1;
  }
  combat.ap -= kActionPointCost;
  if (critter == obj_dude) intface_update_action_points(combat.ap, 0);
  return 0;
}

// Scripts ------------------------------------------------------------------------

namespace {

// Makes a script of the type and list index for the object and links the
// two; the object gets a new id when asked or when it has none.
int attach(Object* object, int type, int index, bool new_id, int* sid) {
  int new_sid = -1;
  Script* script = nullptr;
  // Either failure returns before the object is touched, so it keeps its former sid.
  if (scr_new(&new_sid, type) == -1 || scr_ptr(new_sid, &script) == -1) return -1;
  script->list_index = index;
  if (type == kScriptSpatial) {
    // Packs the elevation from bit 29 above the tile, the same places an exit's destination word
    // uses.
    script->area = object->tile | (object->elevation << kExitElevationShift);
    script->radius = kObjectSpatialRadius;
  }
  if (new_id || object->id == -1) {
    // Noted under both the old id and the new one, so the call stands on each side of the change.
    obj_ids_note(object);
    object->id = new_obj_id();
    obj_ids_note(object);
  }
  // The link runs both ways: the script holds the owner's id and pointer, and the object holds the
  // sid. The id must be final before it is copied here.
  script->owner_id = object->id;
  script->owner = object;
  object->sid = new_sid;
  if (proto_type(object->pid) == kObjTypeCritter) object->script_index = index;
  scr_set_local_vars_count(index, 0, new_sid);
  if (sid != nullptr) *sid = new_sid;
  return 0;
}

}  // namespace

int obj_create_script(Object* object, int* sid) {
  if (object == nullptr || sid == nullptr) return -1;
  Proto* proto = nullptr;
  if (proto_ptr(object->pid, &proto) == -1) return -1;
  const int32_t script_id = proto_sid(proto);
  // A prototype without a script gives -1, so a caller can't tell this apart from a failed lookup.
  if (script_id == -1) return -1;
  // The prototype's id holds the script type and, in its low bits, the list index. The object
  // keeps its id unless it has none.
  return attach(object, sid_type(script_id), script_id & kPidLineMask, false, sid);
}

int obj_attach_script(Object* object, int type, int index) {
  if (object == nullptr || type < 0 || type >= kScriptTypeCount) return -1;
  // Always gives the object a new id, unlike obj_create_script.
  return attach(object, type, index, true, nullptr);
}

// Removal -------------------------------------------------------------------------

int obj_dispose(Object* object) {
  if (object == nullptr) return -1;
  // A carried object first leaves its owner, which also corrects the owner's art and the player's
  // hand buttons.
  if (object->owner != nullptr) obj_remove_item_reset_art(object->owner, object);
  // An event still queued for the object would otherwise come due after it has been destroyed.
  queue_remove_object(object);
  // Tile and elevation are read now because the object is gone once obj_destroy returns.
  const bool on_map = object->tile != -1;
  const int elevation = object->elevation;
  Rect rect;
  if (obj_destroy(object, &rect) == -1) return -1;
  if (on_map) tile_refresh_rect(&rect, elevation);
  return 0;
}

// Scenery and its exits ------------------------------------------------------------

namespace {

// Takes the user down a ladder, up stairs or off the map; false when the
// destination cannot be on a map.
bool use_exit(Object* user, Object* scenery, int scenery_type) {
  const int32_t map = scenery->data.scenery.first;
  const int32_t destination = scenery->data.scenery.second;
  // The word 671108740 splits into tile 20100, rotation 2 and elevation 1. The masks after the
  // shifts also drop sign bits when the word is negative.
  const int tile = destination & kExitTileMask;
  const int rotation = (destination >> kExitRotationShift) & kExitRotationMask;
  const int elevation = (destination >> kExitElevationShift) & kExitElevationMask;
  if (elevation >= kElevationCount || tile >= kHexGridSize || rotation >= kRotationCount) {
    debug_printf("\nError: exit %d leads off the map (tile %d, elevation %d)", scenery->id, tile,
                 elevation);
    return false;
  }
  // Stairs leave the map only for a number above 0, while ladders do so for any number but 0.
  const bool other_map = scenery_type == kSceneryTypeStairs ? map > 0 : map != 0;
  if (other_map) {
    const MapJump jump{map, elevation, tile, rotation};
    map_request_jump(&jump);
    wmMapSetEntranceState(map, elevation, 1);
    return true;
  }
  // On the same map the user only turns and moves, and the whole display is redrawn because the
  // elevation may have changed.
  Rect rect;
  obj_set_rotation(user, rotation, &rect);
  if (obj_move_to_tile(user, tile, elevation, &rect) == 0) tile_refresh_display();
  return true;
}

}  // namespace

int obj_use_callback(Object* user, Object* scenery) {
  if (scenery == nullptr || proto_type(scenery->pid) != kObjTypeScenery) {
    // Something that isn't scenery is an error for the player and is passed over for anyone else.
    return user == obj_dude ? -1 : 0;
  }
  Proto* proto = nullptr;
  if (proto_ptr(scenery->pid, &proto) == -1) return -1;
  const int type = proto->scenery.type;
  // Doors leave before the script call because obj_use_door runs the same procedure itself;
  // otherwise it would run twice.
  if (type == kSceneryTypeDoor) return obj_use_door(user, scenery, 0);
  bool handled = run_proc(scenery, kProcUse, user, scenery);
  if (!handled && user != nullptr &&
      (type == kSceneryTypeLadderUp || type == kSceneryTypeLadderDown ||
       type == kSceneryTypeStairs)) {
    // If the destination is off the map this stays unhandled, and the player is told that nothing
    // happens.
    handled = use_exit(user, scenery, type);
  }
  if (!handled && user == obj_dude) {
    show(nullptr, kMsgNothingHappens, {text_arg(obj_get_name(scenery))});
  }
  scr_map_update_scripts();
  return 0;
}

// Doors and containers -----------------------------------------------------------

namespace {

// The flags of an open door: walked, seen and shot through.
constexpr int32_t kDoorOpenFlags = kObjectNoBlock | kObjectLightThru | kObjectShootThru;

// Written in the form of an animation callback, so the bit changes when the sequence reaches it
// and not when the sequence is built.
int door_set_open(void* door, void* /*unused*/) {
  lock_word(static_cast<Object*>(door)) |= kDoorOpen;
  return 0;
}

int door_set_closed(void* door, void* /*unused*/) {
  lock_word(static_cast<Object*>(door)) &= ~kDoorOpen;
  return 0;
}

// After a door's sequence, also a cancelled one: an open door lets walkers,
// light and shots through and shows its last frame; a shut one shows its
// first. The frames' offsets move the object on the way.
int door_finish_frame(void* first, void* /*unused*/) {
  Object* door = static_cast<Object*>(first);
  const bool open = (lock_word(door) & kDoorOpen) != 0;
  if (open) {
    door->flags |= kDoorOpenFlags;
  } else {
    door->flags &= ~kDoorOpenFlags;
  }
  // An open door lets light through, so the light has to be worked out again after its flags
  // change.
  obj_rebuild_all_light();
  tile_refresh_display();
  // The handle keeps the art in the cache while its frames are read, and must be given back with
  // art_unlock below.
  CacheEntry* handle = nullptr;
  Art* art = art_lock(door->fid, &handle);
  if (art == nullptr) return 0;
  Rect dirty;
  Rect changed;
  // The old bounds are taken before the offsets move the door, so that the place it leaves is
  // redrawn as well.
  obj_bound(door, &dirty);
  if (open) {
    const int frames = art_frame_count(art);
    // Adds only the offsets of frames not yet shown. Of 8 frames, a swing cut off at frame 3 still
    // gets those of 4 to 7, and one that finished gets none.
    for (int frame = door->frame + 1; frame < frames; ++frame) {
      int x = 0;
      int y = 0;
      art_frame_offset(art, frame, door->rotation, &x, &y);
      obj_offset(door, x, y, &changed);
    }
    if (frames > 0) obj_set_frame(door, frames - 1, &changed);
  } else if (door->frame != 0) {
    for (int frame = door->frame - 1; frame >= 0; --frame) {
      int x = 0;
      int y = 0;
      art_frame_offset(art, frame, door->rotation, &x, &y);
      obj_offset(door, -x, -y, &changed);
    }
    obj_set_frame(door, 0, &changed);
  }
  rect_union(&dirty, &changed, &dirty);
  tile_refresh_rect(&dirty, door->elevation);
  art_unlock(handle);
  return 0;
}

// One opening or closing pass of a door's or container's sequence; the
// open bit moves with it unless `keep_bit`.
void add_swing(Object* object, bool opening, bool keep_bit) {
  if (opening) {
    // The bit is queued before the sound and the frames, so the door counts as open or shut from
    // the start of its swing.
    if (!keep_bit) anim_add_callback(object, object, door_set_open, -1);
    anim_add_sound(object, gsound_build_open_sfx_name(object, kSfxOpen), -1);
    anim_add_animate(object, kAnimStand, -1);
  } else {
    if (!keep_bit) anim_add_callback(object, object, door_set_closed, -1);
    anim_add_sound(object, gsound_build_open_sfx_name(object, kSfxClose), -1);
    anim_add_animate_reverse(object, kAnimStand, -1);
  }
}

void play_locked_sound(Object* object) {
  gsound_play_sfx_file(gsound_build_open_sfx_name(object, kSfxLocked));
}

}  // namespace

int obj_use_door(Object* user, Object* door, int flag) {
  if (door == nullptr) return -1;
  // The sound comes before the script, which may still unlock the door; the lock is tested again
  // afterwards.
  if (obj_locked_state(door) != 0) play_locked_sound(door);
  if (run_proc(door, kProcUse, user, door)) return 0;
  // A door still locked after its script ran stays shut.
  if (obj_locked_state(door) != 0) return -1;
  const bool closed = door->frame == 0;
  // The first frame together with the open bit means that the bit and the picture disagree, as
  // when an opening has begun but shows no new frame yet. A second sequence is refused.
  if (closed && (lock_word(door) & kDoorOpen) != 0) return -1;
  // Only closing can be blocked. Something standing in the doorway would otherwise end up inside a
  // shut door.
  if (!closed && obj_blocking_at(door, door->tile, door->elevation) != nullptr) {
    if (user == obj_dude) show(nullptr, kMsgDoorBlocked);
    return -1;
  }
  if (anim_begin(kAnimBeginReserved) == -1) return -1;
  add_swing(door, closed, flag != 0);
  // With a flag the door swings and then swings back. Neither pass touches the open bit, so the
  // bit ends as it began.
  if (flag != 0) add_swing(door, !closed, true);
  // Queued so that it runs after a cancelled sequence too; without it an interrupted door could be
  // left between frames with the wrong flags.
  anim_add_callback_always(door, door, door_finish_frame, -1);
  return anim_end();
}

int obj_open_container_callback(Object* user, Object* container) {
  if (container == nullptr || proto_type(container->pid) != kObjTypeItem ||
      art_fid_type(container->fid) != kArtItems || item_get_type(container) != kItemTypeContainer) {
    return -1;
  }
  if (obj_locked_state(container) != 0) {
    play_locked_sound(container);
    if (user == obj_dude) show(nullptr, kMsgContainerLocked);
    return -1;
  }
  // An overriding script reports -1, the same as a locked container, so the built-in opening
  // doesn't follow.
  if (run_proc(container, kProcUse, user, container)) return -1;
  const bool closed = container->frame == 0;
  if (anim_begin(kAnimBeginReserved) == -1) return -1;
  // Unlike a door, a container gets no callbacks here: its frame alone records that it is open,
  // and the open bit isn't changed.
  if (closed) {
    anim_add_sound(container, gsound_build_open_sfx_name(container, kSfxOpen), -1);
    anim_add_animate(container, kAnimStand, -1);
  } else {
    anim_add_sound(container, gsound_build_open_sfx_name(container, kSfxClose), -1);
    anim_add_animate_reverse(container, kAnimStand, -1);
  }
  const int result = anim_end();
  if (user == obj_dude) {
    show(nullptr, closed ? kMsgContainerOpened : kMsgContainerClosed,
         {text_arg(obj_get_name(container))});
  }
  return result;
}

// Locks ------------------------------------------------------------------------------

int obj_locked_state(Object* object) {
  // Things without a lock read as unlocked, so callers needn't test the type first.
  if (!lockable(object)) return 0;
  return (lock_word(object) & kDoorLocked) != 0 ? 1 : 0;
}

int obj_lock(Object* object) { return set_lock_bits(object, kDoorLocked, true); }

int obj_unlock(Object* object) { return set_lock_bits(object, kDoorLocked, false); }

int obj_is_lockable(Object* object) { return lockable(object) ? 1 : 0; }

int obj_is_openable(Object* object) { return lockable(object) ? 1 : 0; }

int obj_is_jammed(Object* object) {
  // Three answers are possible: -1 without a lock, 0 free and 1 jammed. A plain truth test would
  // take -1 for jammed.
  if (!lockable(object)) return -1;
  return (lock_word(object) & kDoorJammed) != 0 ? 1 : 0;
}

int obj_jam_lock(Object* object) {
  if (!lockable(object)) return -1;
  lock_word(object) |= kDoorJammed;
  return 0;
}

int obj_unjam_lock(Object* object) {
  if (!lockable(object)) return -1;
  lock_word(object) &= ~kDoorJammed;
  return 0;
}

void obj_unjam_all_locks() {
  for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next()) {
    // Runs over every object the search returns; those without a lock are turned away inside
    // obj_unjam_lock.
    obj_unjam_lock(object);
  }
}

// Judged by the frame, not by the open bit, so it holds for containers as well. During a swing it
// changes as soon as the frame leaves 0.
int obj_is_open(Object* object) { return object != nullptr && object->frame != 0 ? 1 : 0; }

int obj_toggle_open(Object* object) {
  if (!lockable(object) || obj_locked_state(object) != 0) return -1;
  // Opening or closing this way also frees a jammed lock, even if the sequence then can't begin.
  obj_unjam_lock(object);
  if (anim_begin(kAnimBeginReserved) == -1) return -1;
  add_swing(object, object->frame == 0, false);
  anim_add_callback_always(object, object, door_finish_frame, -1);
  return anim_end();
}

// Already open counts as success. Otherwise the toggle can only open, since obj_is_open and the
// toggle both go by the frame.
int obj_open(Object* object) { return obj_is_open(object) ? 0 : obj_toggle_open(object); }

int obj_close(Object* object) { return obj_is_open(object) ? obj_toggle_open(object) : 0; }

// Placing -------------------------------------------------------------------------------

namespace {

// With start radius 3 the rings 3 to 6 are searched; a start radius above 6 searches none.
constexpr int kPlaceNearRadiusMax = 6;
// Beyond this many rings past the start radius a free neighbour will do.
constexpr int kPlaceNearFallbackRings = 2;
constexpr int kReachableWalkSteps = 100;
constexpr int kReachableWalkReach = 8;

bool player_path_to(int tile) {
  if (obj_dude == nullptr || obj_dude->tile == -1) return false;
  // No buffer is passed for the path, as only its length matters; 0 means the tile can't be
  // reached.
  return anim_make_path_ex(obj_dude, obj_dude->tile, tile, nullptr, 0, obj_blocking_at) > 0;
}

int show_and_move(Object* object, int tile, int elevation) {
  Rect rect;
  // Shown at the old place before the move, and that place is redrawn only if the object was on a
  // tile.
  if (obj_show(object, &rect) == 0 && object->tile != -1) {
    tile_refresh_rect(&rect, object->elevation);
  }
  if (obj_move_to_tile(object, tile, elevation, &rect) == -1) return -1;
  // A move to another elevation changes nothing on the screen, so only the current one is redrawn.
  if (elevation == map_elevation) tile_refresh_rect(&rect, elevation);
  return 0;
}

}  // namespace

// Uses the tile itself if it is free, then rings outward, each tested in the six directions only,
// and then perhaps a direct neighbour. The object is moved even if no free place was found.
int obj_place_near(Object* object, int tile, int elevation, int radius) {
  if (object == nullptr || tile < 0 || tile >= kHexGridSize) return -1;
  int target = tile;
  if (obj_blocking_at(object, tile, elevation) != nullptr) {
    const int first = radius > 1 ? radius : 1;
    bool found = false;
    int ring = first;
    for (; ring <= kPlaceNearRadiusMax && !found; ++ring) {
      for (int rotation = 0; rotation < kRotationCount; ++rotation) {
        const int candidate = tile_in_direction(tile, rotation, ring);
        if (candidate < 0 || candidate >= kHexGridSize) continue;
        // Set before the tests, so that after a search without success the last candidate on the
        // map is what remains.
        target = candidate;
        // The first ring is never taken: a neighbour stands too close.
        if (ring > 1 && obj_blocking_at(object, candidate, elevation) == nullptr &&
            player_path_to(candidate)) {
          found = true;
          break;
        }
      }
    }
    // After a failed search ring is 7, so start radii up to 4 may fall back on a neighbour, except
    // 1, which is shut out. From 5 on, the last candidate stays.
    if (!found && radius != 1 && ring > radius + kPlaceNearFallbackRings) {
      for (int rotation = 0; rotation < kRotationCount; ++rotation) {
        const int candidate = tile_in_direction(tile, rotation, 1);
        if (candidate >= 0 && candidate < kHexGridSize &&
            obj_blocking_at(object, candidate, elevation) == nullptr) {
          target = candidate;
          break;
        }
      }
    }
  }
  return show_and_move(object, target, elevation);
}

int obj_place_near_reachable(Object* object, int tile, int elevation) {
  if (object == nullptr || tile < 0 || tile >= kHexGridSize) return -1;
  int target = tile;
  // A tile that can be reached is used as it stands, without looking further.
  if (obj_dude != nullptr && wmTileReachable(tile) == 0) {
    int walk = obj_dude->tile;
    int rotation = 0;
    for (int step = 0; step < kReachableWalkSteps; ++step) {
      walk = tile_in_direction(walk, rotation, 1);
      rotation = (rotation + 1) % kRotationCount;
      if (walk < 0 || tile_dist(obj_dude->tile, walk) > kReachableWalkReach) break;
      // The first reachable tile ends the search. If the walk runs out of steps, leaves the grid
      // or goes beyond the reach, the tile asked for is used after all.
      if (wmTileReachable(walk) != 0) {
        target = walk;
        break;
      }
    }
  }
  return show_and_move(object, target, elevation);
}
