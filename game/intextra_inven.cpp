// The built-ins of inventories and items: counting and finding carried
// items, adding, removing, moving and destroying them, what a critter wears
// and holds, and money.
#include <algorithm>
#include <cstdint>

#include "game/anim.h"
#include "game/game_input.h"
#include "game/intextra_internal.h"
#include "game/scripts.h"
#include "rules/actions.h"
#include "rules/combat.h"
#include "rules/critter.h"
#include "rules/item.h"
#include "rules/protinst.h"
#include "ui/intface.h"
#include "ui/inven.h"
#include "world/object.h"
#include "world/proto.h"
#include "world/tile.h"

namespace intextra {
namespace {

// The one command of op_inven_cmds: the item at a position.
constexpr int kInvenCmdIndex = 13;
// What op_critter_inven_obj gives.
constexpr int kInvenWorn = 0;
constexpr int kInvenRightHand = 1;
constexpr int kInvenLeftHand = 2;
constexpr int kInvenCount = -2;
constexpr int kHandLeft = 0;
constexpr int kHandRight = 1;
// The counts of op_add_mult_objs_to_inven.
constexpr int kAddMultMax = 99999;
constexpr int kAddMultTooMany = 500;
constexpr int32_t kHeldOrWorn = kObjectInLeftHand | kObjectInRightHand | kObjectWorn;

bool is_critter(const Object* object) { return critter_is_critter(object); }

// An item that went into an inventory leaves its hex list.
void take_off_map(Object* item) {
  Rect rect;
  const int elevation = item->elevation;
  if (obj_disconnect(item, &rect) == 0) tile_refresh_rect(&rect, elevation);
}

// 1 when `inner` is `outer` or is held, at any depth, by it.
bool inside(const Object* inner, const Object* outer) {
  for (const Object* o = inner; o != nullptr; o = o->owner) {
    if (o == outer) return true;
  }
  return false;
}

// Whether the receiver may take the item, with error kind 3 when not:
// nothing goes into itself or what it carries, and what no map may remove
// (the player, the party, the engine's own objects) is carried by nobody, as
// the destruction of its holder would take it along.
bool may_carry(Program* p, Object* receiver, Object* item) {
  if (item == obj_dude || inside(receiver, item)) {
    op_error_follows(p, " Can't put an object inside itself!");
    return false;
  }
  if ((item->flags & kObjectNoRemove) != 0) {
    op_error_follows(p, " Can't carry an object that stays on the map!");
    return false;
  }
  return true;
}

void refresh_items(int animate) {
  intface_update_items(animate && !game_ui_is_disabled() ? 1 : 0, -1, -1);
}

// The hand a critter uses: the right, or for the player the active one.
int hand_of(const Object* critter) {
  return critter == obj_dude ? intface_active_hand() : kHandRight;
}

// The record's target for the actions of op_pickup_obj and op_drop_obj:
// error kind 2 without a record, kind 1 without a target; null then.
Object* acting_target(Program* p) {
  Script* script = record_of(p);
  if (script == nullptr) return nullptr;
  if (script->target == nullptr) {
    op_error(p, kOpErrorNullObject);
    return nullptr;
  }
  return script->target;
}

// The running script's record without a report, or null.
Script* record_if_any(Program* p) {
  Script* script = nullptr;
  if (scr_ptr(scr_find_sid_from_program(p), &script) == -1) return nullptr;
  return script;
}

}  // namespace

void op_obj_is_carrying_obj(Program* p) {
  const Args a = pop_args(p);
  Object* object = a.obj(0);
  if (object == nullptr) {
    op_error(p, kOpErrorNullObject);
    push_int(p, 0);
    return;
  }
  push_int(p, inven_count_pid(object, a.i(1)));
}

void op_obj_carrying_pid_obj(Program* p) {
  const Args a = pop_args(p);
  Object* object = a.obj(0);
  if (object == nullptr) {
    op_error(p, kOpErrorNullObject);
    push_int(p, 0);
    return;
  }
  push_object(p, inven_find_pid(object, a.i(1)));
}

void op_inven_cmds(Program* p) {
  const Args a = pop_args(p);
  Object* object = a.obj(0);
  if (object == nullptr) {
    intextra_op_error(p, "inven_cmds", kOpErrorNullObject);
    push_int(p, 0);
    return;
  }
  push_object(p, a.i(1) == kInvenCmdIndex ? inven_item_at(object, a.i(2)) : nullptr);
}

void op_critter_inven_obj(Program* p) {
  const Args a = pop_args(p);
  Object* critter = a.obj(0);
  const int which = a.i(1);
  if (critter == nullptr) {
    op_error(p, kOpErrorNullObject);
    push_int(p, 0);
    return;
  }
  if (!is_critter(critter)) {
    op_error_follows(p, "  Not a critter!");
    push_int(p, 0);
    return;
  }
  const bool player = critter == obj_dude;
  switch (which) {
    case kInvenWorn:
      push_object(p, inven_worn_armor(critter));
      break;
    case kInvenRightHand:
      push_object(p, !player || intface_active_hand() == kHandRight
                         ? inven_item_in_right_hand(critter)
                         : nullptr);
      break;
    case kInvenLeftHand:
      push_object(p, !player || intface_active_hand() == kHandLeft
                         ? inven_item_in_left_hand(critter)
                         : nullptr);
      break;
    case kInvenCount:
      push_int(p, critter->inventory_count);
      break;
    default:
      intextra_report("\nscript error: %s: Error in critter_inven_obj -- wrong type!", p->name);
      push_int(p, 0);
      break;
  }
}

void op_add_obj_to_inven(Program* p) {
  const Args a = pop_args(p);
  Object* receiver = a.obj(0);
  Object* item = a.obj(1);
  if (receiver == nullptr || item == nullptr) return;
  if (item->owner != nullptr) {
    op_error_follows(p, " Item was already attached to something else!");
    return;
  }
  if (!may_carry(p, receiver, item)) return;
  if (item_add(receiver, item, 1) == 0) take_off_map(item);
}

void op_add_mult_objs_to_inven(Program* p) {
  const Args a = pop_args(p);
  Object* receiver = a.obj(0);
  Object* item = a.obj(1);
  int count = a.i(2);
  if (receiver == nullptr || item == nullptr) return;
  if (count < 0) count = 1;
  if (count > kAddMultMax) count = kAddMultTooMany;
  if (item->owner != nullptr) {
    op_error_follows(p, " Item was already attached to something else!");
    return;
  }
  if (!may_carry(p, receiver, item)) return;
  if (item_add(receiver, item, count) == 0) take_off_map(item);
}

void op_rm_obj_from_inven(Program* p) {
  const Args a = pop_args(p);
  Object* owner = a.obj(0);
  Object* item = a.obj(1);
  if (owner == nullptr || item == nullptr) return;
  const int32_t flags = item->flags & kHeldOrWorn;
  if (item_remove(owner, item, 1) != 0) return;
  put_out_of_inventory(item);
  if (flags != 0) intextra_unwield_removed(owner, item, flags);
}

void op_rm_mult_objs_from_inven(Program* p) {
  const Args a = pop_args(p);
  Object* owner = a.obj(0);
  Object* item = a.obj(1);
  const int count = a.i(2);
  if (owner == nullptr || item == nullptr) {
    push_int(p, 0);
    return;
  }
  const int32_t flags = item->flags & kHeldOrWorn;
  int n = std::min(item_count(owner, item), count);
  // A count of 0 or below removes nothing.
  if (n < 0) n = 0;
  if (n != 0 && item_remove(owner, item, n) == 0) {
    put_out_of_inventory(item);
    if (flags != 0 && owner == obj_dude) refresh_items(1);
  }
  push_int(p, n);
}

void op_destroy_mult_objs(Program* p) {
  const Args a = pop_args(p);
  Blocked blocked(p);
  Object* item = a.obj(0);
  const int count = a.i(1);
  if (item == nullptr) {
    op_error(p, kOpErrorNullObject);
    push_int(p, 0);
    return;
  }
  const bool own = item == own_object(p);
  if (is_critter(item)) combat_remove_critter(item);
  Object* owner = obj_get_top_owner(item);
  int result = 0;
  if (owner != nullptr) {
    const int n = std::min(item_count(owner, item), count);
    // Nothing taken out (a count of 0 or below, or a refusal): the item
    // stays where it is, still listed, and is not destroyed.
    if (n <= 0 || item_remove(owner, item, n) != 0) {
      push_int(p, 0);
      return;
    }
    if (owner == obj_dude) refresh_items(1);
    put_out_of_inventory(item);
    dispose_taken_out(item, own);
    result = n;
  } else {
    anim_clear_object(item);
    Rect rect;
    const int elevation = item->elevation;
    if (obj_destroy(item, &rect) == 0) tile_refresh_rect(&rect, elevation);
  }
  if (own) p->flags |= kProgOwnObjectGone;
  push_int(p, result);
}

void op_move_obj_inven_to_obj(Program* p) {
  const Args a = pop_args(p);
  Object* from = a.obj(0);
  Object* to = a.obj(1);
  if (from == nullptr || to == nullptr) {
    op_error(p, kOpErrorNullObject);
    return;
  }
  // Into itself or into a bag it carries: the move would lose the items.
  if (inside(to, from)) {
    op_error_follows(p, " Can't move an inventory inside itself!");
    return;
  }
  Object* armor = nullptr;
  if (from == obj_dude) {
    armor = inven_worn_armor(from);
  } else if (Object* held = inven_item_in_right_hand(from); held != nullptr) {
    intextra_unwield_removed(from, held, held->flags & kHeldOrWorn);
  }
  item_move_all(from, to);
  if (from == obj_dude) {
    if (armor != nullptr) inven_apply_armor_change(obj_dude, armor, nullptr);
    proto_dude_update_art();
    refresh_items(1);
  }
}

void op_wield_obj_critter(Program* p) {
  const Args a = pop_args(p);
  Object* critter = a.obj(0);
  Object* item = a.obj(1);
  if (critter == nullptr || item == nullptr) {
    op_error(p, kOpErrorNullObject);
    return;
  }
  if (!is_critter(critter)) {
    op_error_follows(p, " Only works for critters!  ERROR ERROR ERROR!");
    return;
  }
  const bool player = critter == obj_dude;
  const bool armor = item_get_type(item) == kItemTypeArmor;
  Object* old_armor = player && armor ? inven_worn_armor(critter) : nullptr;
  if (inven_wield_animated(critter, item, hand_of(critter)) == -1) {
    op_error_follows(p, " inven_wield failed!  ERROR ERROR ERROR!");
    return;
  }
  if (player) {
    // Only armour changes what the player wears: a weapon has no armour
    // values to apply.
    if (armor) inven_apply_armor_change(obj_dude, old_armor, item);
    refresh_items(1);
  }
}

void op_unwield_owner(Program* p) {
  Object* owner = own_object(p);
  if (owner == nullptr) {
    op_error(p, kOpErrorNullObject);
    return;
  }
  inven_unwield_animated(owner, hand_of(owner));
}

void op_pickup_obj(Program* p) {
  const Args a = pop_args(p);
  Object* item = a.obj(0);
  if (item == nullptr) return;
  if (Object* actor = acting_target(p); actor != nullptr) action_pick_up_object(actor, item);
}

void op_drop_obj(Program* p) {
  const Args a = pop_args(p);
  Object* item = a.obj(0);
  if (item == nullptr) return;
  if (Object* actor = acting_target(p); actor != nullptr) obj_drop(actor, item);
}

void op_use_obj(Program* p) {
  const Args a = pop_args(p);
  Object* object = a.obj(0);
  Script* script = object != nullptr ? record_if_any(p) : nullptr;
  if (script == nullptr || script->target == nullptr) {
    op_error(p, kOpErrorNullObject);
    return;
  }
  Object* owner = own_object(p);
  if (is_critter(owner)) {
    action_use_object(script->target, object);
  } else {
    obj_use_callback(owner, object);
  }
}

void op_use_obj_on_obj(Program* p) {
  const Args a = pop_args(p);
  Object* item = a.obj(0);
  Object* target = a.obj(1);
  if (item == nullptr || target == nullptr || record_if_any(p) == nullptr) {
    op_error(p, kOpErrorNullObject);
    return;
  }
  Object* owner = own_object(p);
  if (is_critter(owner)) {
    action_use_item_on_object(owner, target, item);
  } else {
    obj_use_item_on(owner, target, item);
  }
}

void op_item_caps_total(Program* p) {
  const Args a = pop_args(p);
  Object* object = a.obj(0);
  if (object == nullptr) {
    op_error(p, kOpErrorNullObject);
    push_int(p, 0);
    return;
  }
  push_int(p, item_money_total(object));
}

void op_item_caps_adjust(Program* p) {
  const Args a = pop_args(p);
  Object* object = a.obj(0);
  if (object == nullptr) {
    op_error(p, kOpErrorNullObject);
    push_int(p, -1);
    return;
  }
  push_int(p, item_money_adjust(object, a.i(1)));
}

}  // namespace intextra
