// The multiplexed built-ins: metarule (a sub-code and one value) and
// metarule3 (a sub-code and three), small queries and commands of the game,
// its map, its critters and the world map; and the world-map request.
#include "files/config.h"
#include "game/game.h"
#include "game/intextra_internal.h"
#include "game/loadsave.h"
#include "game/main.h"
#include "game/queue.h"
#include "game/scripts.h"
#include "platform/debug.h"
#include "rules/combat_ai.h"
#include "rules/critter.h"
#include "rules/item.h"
#include "rules/party_member.h"
#include "rules/skill.h"
#include "screens/worldmap/worldmap.h"
#include "ui/intface.h"
#include "ui/inven.h"
#include "world/art.h"
#include "world/map.h"
#include "world/map_file.h"
#include "world/object.h"
#include "world/object_query.h"
#include "world/proto.h"
#include "world/proto_cache.h"
#include "world/tile.h"

namespace intextra {
namespace {

// The sub-codes of metarule.
enum Metarule : int {
  // A sub-code missing from this list falls to the default of op_metarule, which gives 0 and
  // reports nothing.
  kMetaruleEndGame = 13,
  kMetaruleMapFromFile = 14,
  kMetaruleElevator = 15,
  kMetarulePartyCount = 16,
  kMetaruleAreaKnown = 17,
  kMetaruleQueuedDrug = 18,
  kMetaruleMapEntranceKnown = 19,
  kMetaruleLoading = 22,
  kMetaruleCarArea = 30,
  kMetaruleEnterCar = 31,
  kMetaruleRefuel = 32,
  kMetaruleSkillTagged = 40,
  kMetaruleDropAll = 42,
  kMetaruleUnwield = 43,
  kMetaruleWorldX = 44,
  kMetaruleWorldY = 45,
  kMetaruleCurrentArea = 46,
  kMetaruleLanguageFilter = 47,
  kMetaruleViolenceLevel = 48,
  kMetaruleDamageType = 49,
  kMetaruleCritterFlag = 50,
  kMetaruleKillType = 51,
  kMetaruleSetCarWord = 52,
  kMetaruleCarWord = 53,
};

// The sub-codes of metarule3.
enum Metarule3 : int {
  // These are matched only in op_metarule3. A gap such as 102 gives 0 there, just as an unknown
  // code does.
  kMetarule3ClearTimers = 100,
  kMetarule3RevealArea = 101,
  kMetarule3KillCount = 103,
  kMetarule3EntranceState = 104,
  kMetarule3Fog = 105,
  kMetarule3NextCritter = 106,
  kMetarule3ArtIndex = 107,
  kMetarule3CenterOn = 108,
  kMetarule3ChemUse = 109,
  kMetarule3FuelEmpty = 110,
  kMetarule3CurrentCity = 111,
};

constexpr int kQueueDrug = 0;
// The right hand, which a critter other than the player unwields.
constexpr int kRightHand = 1;
// A critter prototype's flag that metarule 50 asks about.
constexpr int32_t kCritterFlagAsked = 0x02;
// A piece of misc art (index 10) that counts as a weapon of damage type 6.
constexpr int kMiscWeaponArt = 10;
constexpr int kMiscWeaponDamageType = 6;
// The item prototype whose first data word scripts keep (metarule 52, 53).
constexpr int kCarWordPid = 455;

// Both tests read object->pid, so the caller must rule out null first.
bool is_item(const Object* object) { return proto_type(object->pid) == kObjTypeItem; }
bool is_critter(const Object* object) { return proto_type(object->pid) == kObjTypeCritter; }

// metarule 42: the player's slots and armour class show at once.
int32_t drop_all(Object* critter) {
  // A script cannot tell a null object from a finished drop, as both give 0.
  if (critter == nullptr) return 0;
  item_drop_all(critter, critter->tile);
  if (critter == obj_dude) {
    intface_update_items(0, -1, -1);
    intface_update_armor_class(0);
  }
  return 0;
}

// Empties one hand: the active one for the player, the right one for anyone else. The result is
// that of inven_unwield alone; what follows that call does not change it.
int32_t unwield(Object* critter) {
  if (critter == nullptr) return inven_unwield(critter, kRightHand, 0);
  const bool player = critter == obj_dude;
  const int result = inven_unwield(critter, player ? intface_active_hand() : kRightHand, 0);
  if (player) {
    intface_update_items(game_ui_is_disabled() ? 0 : 1, -1, -1);
  } else if (Object* left = inven_item_in_left_hand(critter);
             left != nullptr && item_get_type(left) == kItemTypeWeapon) {
    // The call above dealt with the right hand only, so a weapon in the left is released here by
    // its flag. It stays in the inventory, and a left-hand item that is no weapon keeps its flag.
    left->flags &= ~kObjectInLeftHand;
  }
  return result;
}

// Two kinds of object have a damage type: a weapon item, and an object that is no item but shows
// misc art 10. An item that is no weapon never reaches the art test, whatever it looks like.
int32_t damage_type(Program* p, Object* object) {
  if (object != nullptr && is_item(object) && item_get_type(object) == kItemTypeWeapon) {
    return item_weapon_damage_type(nullptr, object);
  }
  if (object != nullptr && !is_item(object) && art_fid_type(object->fid) == kArtMisc &&
      art_fid_index(object->fid) == kMiscWeaponArt) {
    return kMiscWeaponDamageType;
  }
  // The sub-code is named in the report by hand, as op_error_follows would give only the
  // built-in's own name. The specific text must come straight after it, on the next debug line.
  intextra_op_error(p, "metarule:w_damage_type", kOpErrorFollows);
  debug_printf("Not a weapon!\n");
  return 0;
}

int32_t critter_flag(Object* object) {
  Proto* proto = nullptr;
  // The order matters: null is ruled out before is_critter reads the pid, and the prototype is
  // read only once proto_ptr has found it.
  if (object == nullptr || !is_critter(object) || proto_ptr(object->pid, &proto) == -1) return 0;
  // The masked bit is turned into 1 or 0: flags of 0x06 leave 0x02 and give 1, flags of 0x04 give
  // 0.
  return (proto->critter.data.flags & kCritterFlagAsked) != 0 ? 1 : 0;
}

// The first data word of item prototype 455, null when it is missing.
int32_t* car_word() {
  // The pointer leads into the prototype itself, so a write through it changes the value for
  // everything that reads prototype 455, not for one object.
  Proto* proto = nullptr;
  if (proto_ptr(kCarWordPid, &proto) == -1 || proto == nullptr) return nullptr;
  return &proto->item.data.words[0];
}

int32_t current_area() {
  int area = -1;
  // A failed query and a position in no area are treated alike: both are reported and give -1.
  if (wmGetCurrentArea(&area) == -1 || area == -1) {
    intextra_report("\nIntextra: Error: metarule: current_town");
    return -1;
  }
  return area;
}

// metarule3 106: the critter after `after` among the tile's objects (the
// first when `after` is null); null when none follows.
Object* critter_after(int tile, int elevation, const Object* after) {
  // Tile and elevation come straight from the script, so they are checked before the object lists
  // are searched.
  if (tile < 0 || tile >= kHexGridSize || elevation < 0 || elevation >= kElevationCount) {
    return nullptr;
  }
  // With critter A, an item and critter C on the tile, null gives A, A gives C, and C gives null,
  // which ends a script's loop. If `after` has left the tile, this never turns true and the result
  // is null too.
  bool passed = after == nullptr;
  for (Object* o = obj_find_first_at_tile(elevation, tile); o != nullptr;
       o = obj_find_next_at_tile()) {
    if (!passed) {
      // `after` itself is skipped as well; otherwise a script stepping through the tile would get
      // the same critter again and again.
      passed = o == after;
      continue;
    }
    if (is_critter(o)) return o;
  }
  return nullptr;
}

void change_art_index(Object* object, int index) {
  if (object == nullptr) return;
  const int fid = object->fid;
  // Only the index is replaced; type, animation, weapon and rotation are carried over from the
  // present art.
  const int wanted = art_id(art_fid_type(fid), index, art_fid_anim(fid), art_fid_weapon(fid),
                            art_fid_rotation(fid));
  Rect rect{};
  obj_change_fid(object, wanted, &rect);
  tile_refresh_rect(&rect, object->elevation);
}

}  // namespace

// The second argument is a number or an object depending on the sub-code, so `value` means
// something only for the codes that use it. Each case ends in a break, so that exactly one result
// is pushed at the end.
void op_metarule(Program* p) {
  const Args a = pop_args(p);
  const int32_t value = a.i(1);
  int32_t result = 0;
  switch (a.i(0)) {
    case kMetaruleEndGame:
      // This only sets the state; the handler still returns normally and the script gets its 0.
      game_quit_state = kGameQuitOver;
      break;
    case kMetaruleMapFromFile:
      // The answer is inverted: a saved copy gives 0, anything else 1.
      result = map_is_saved_copy() != 0 ? 0 : 1;
      break;
    case kMetaruleElevator:
      scripts_request_elevator(own_object(p), value);
      break;
    case kMetarulePartyCount:
      result = partyMemberActiveCount();
      break;
    case kMetaruleAreaKnown:
      result = wmAreaKnownState(value);
      break;
    case kMetaruleQueuedDrug:
      result = queue_find(a.obj(1), kQueueDrug) != 0 ? 1 : 0;
      break;
    case kMetaruleMapEntranceKnown:
      result = wmMapEntranceKnown(value);
      break;
    case kMetaruleLoading:
      result = LoadGameInProgress();
      break;
    case kMetaruleCarArea:
      result = wmCarArea();
      break;
    case kMetaruleEnterCar:
      result = wmEnterCar();
      break;
    case kMetaruleRefuel:
      result = wmRefuel(value);
      break;
    case kMetaruleSkillTagged:
      result = skill_is_tagged(value);
      break;
    case kMetaruleDropAll:
      result = drop_all(a.obj(1));
      break;
    case kMetaruleUnwield:
      result = unwield(a.obj(1));
      break;
    case kMetaruleWorldX:
    case kMetaruleWorldY: {
      int x = 0;
      int y = 0;
      wmGetPosition(&x, &y);
      result = a.i(0) == kMetaruleWorldX ? x : y;
      break;
    }
    case kMetaruleCurrentArea:
      result = current_area();
      break;
    case kMetaruleLanguageFilter:
      result = preference("language_filter", 0);
      break;
    case kMetaruleViolenceLevel:
      result = preference("violence_level", 0);
      break;
    case kMetaruleDamageType:
      result = damage_type(p, a.obj(1));
      break;
    case kMetaruleCritterFlag:
      result = critter_flag(a.obj(1));
      break;
    case kMetaruleKillType:
      result = critter_kill_type(a.obj(1));
      break;
    case kMetaruleSetCarWord:
      // The script gets 1 when the word was stored and 0 when the prototype is missing.
      if (int32_t* word = car_word()) {
        *word = value;
        result = 1;
      }
      break;
    case kMetaruleCarWord:
      // A missing prototype reads as 0, the same as a stored 0.
      if (const int32_t* word = car_word()) result = *word;
      break;
    default:
      break;
  }
  push_int(p, result);
}

void op_metarule3(Program* p) {
  const Args a = pop_args(p);
  int32_t result = 0;
  switch (a.i(0)) {
    case kMetarule3ClearTimers:
      // The filter must be set before the queue is cleared, since queue_clear_type is handed
      // scr_timer_filter to pick the timers.
      scr_timer_filter_set(a.obj(1), a.i(2));
      queue_clear_type(kQueueScriptTimer, scr_timer_filter);
      break;
    case kMetarule3RevealArea:
      wmRevealArea(a.i(1), a.i(2), a.i(3));
      break;
    case kMetarule3KillCount:
      result = critter_kill_count(a.i(1));
      break;
    case kMetarule3EntranceState:
      // The last two arguments swap places: a script's values 5, 1, 2 are passed on as 5, 2, 1.
      result = wmMapSetEntranceState(a.i(1), a.i(3), a.i(2));
      break;
    case kMetarule3Fog: {
      int fog = 0;
      // A failed query leaves the result at 0.
      if (wmGetSubTileFog(a.i(1), a.i(2), &fog) == 0) result = fog;
      break;
    }
    case kMetarule3NextCritter: {
      // A value that names no object (0, a stale handle) starts at the first.
      Object* found = critter_after(a.i(1), a.i(2), a.obj(3));
      // The result is an object, so it is pushed here and the handler returns; a break would push
      // a second value.
      push_object(p, found);
      return;
    }
    case kMetarule3ArtIndex:
      change_art_index(a.obj(1), a.i(2));
      break;
    case kMetarule3CenterOn:
      tile_set_center(a.i(1), kTileCenterRedraw);
      break;
    case kMetarule3ChemUse:
      result = ai_get_chem_use(a.obj(1));
      break;
    case kMetarule3FuelEmpty:
      result = wmFuelEmpty();
      break;
    case kMetarule3CurrentCity:
      result = map_get_current_city();
      break;
    default:
      break;
  }
  push_int(p, result);
}

// Nothing is popped or pushed here, so this handler suits only a row without arguments or result.
void op_world_map_request(Program* p) { scripts_request_worldmap(own_object(p)); }

}  // namespace intextra
