#include "rules/actions.h"

#include "game/roll.h"
#include "game/scripts.h"
#include "rules/critter.h"
#include "rules/item.h"
#include "rules/protinst.h"
#include "world/art.h"
#include "world/object.h"
#include "world/object_query.h"
#include "world/proto.h"

namespace {
// The frame of an open container.
constexpr int kContainerOpenFrame = 1;
}  // namespace

// interim: explosions do no damage yet.
int action_explode(int /*tile*/, int /*elevation*/, int /*minimum*/, int /*maximum*/,
                   Object* /*source*/, int /*animate*/) {
  return 0;
}

// interim: no explosion sequence plays yet.
int action_explode_running() { return 0; }

// interim: sneaking is not built yet.
int action_use_skill_on_self(int /*skill*/) { return -1; }

// interim: no damage resistance, no sequence; the roll and the hit points alone.
int action_damage_critter(int tile, int elevation, int minimum, int maximum, int /*damage_type*/,
                          int /*animate*/, int /*exact*/) {
  for (Object* o = obj_find_first_at_tile(elevation, tile); o != nullptr;
       o = obj_find_next_at_tile()) {
    if (!critter_is_critter(o) || critter_is_dead(o)) continue;
    const int damage = random_between(minimum, maximum);
    critter_adjust_hit_points(o, -damage);
    return 0;
  }
  return -1;
}

// interim: no walk, no animation; the pick-up callback at once, a fixed
// container opened and looted at once.
int action_pick_up_object(Object* actor, Object* item) {
  if (actor == nullptr || item == nullptr || art_fid_type(item->fid) != kArtItems) return -1;
  // Only what lies on the map: a carried item would end up in two inventories.
  if (item->owner != nullptr) return -1;
  if (obj_action_ap_check(actor) != 0) return -1;
  if (item_get_type(item) == kItemTypeContainer && proto_action_can_pick_up(item->pid) == 0) {
    if (item->frame != kContainerOpenFrame) obj_open_container_callback(actor, item);
    if (item->frame == 0 || item->frame == kContainerOpenFrame) scripts_request_loot(actor, item);
    return 0;
  }
  return obj_pickup_callback(actor, item);
}

// interim: no walk, no animation.
int action_use_object(Object* actor, Object* object) {
  return action_use_item_on_object(actor, object, nullptr);
}

// interim: no walk, no animation; the use callbacks at once.
int action_use_item_on_object(Object* actor, Object* target, Object* item) {
  if (actor == nullptr || target == nullptr) return -1;
  if (item != nullptr) return obj_use_item_on_callback(actor, target, item);
  if (obj_action_ap_check(actor) != 0) return -1;
  return obj_use_callback(actor, target);
}
