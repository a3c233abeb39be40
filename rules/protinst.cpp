#include "rules/protinst.h"

#include "game/anim.h"
#include "game/queue.h"
#include "game/scripts.h"
#include "world/object.h"

// interim: only the queued events go until objects can be deleted here.
void obj_dispose(Object* object) {
  if (object != nullptr) queue_remove_object(object);
}

// interim: no locks can be jammed yet.
void obj_unjam_all_locks() {}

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

// interim: the object goes to the tile itself until the free-hex search is built.
void obj_place_near(Object* object, int tile, int elevation, int /*radius*/) {
  if (object != nullptr) obj_move_to_tile(object, tile, elevation, nullptr);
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

// interim: the lock bit of the door word until locks are built.
int obj_locked_state(Object* object) {
  if (object == nullptr) return 0;
  return (object->data.scenery.first & kDoorLocked) != 0 ? 1 : 0;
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
