#include "rules/protinst.h"

#include "game/anim.h"
#include "game/queue.h"
#include "game/scripts.h"
#include "screens/worldmap/worldmap.h"
#include "world/object.h"
#include "world/object_query.h"
#include "world/proto.h"
#include "world/proto_cache.h"
#include "world/tile.h"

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

// interim: sets the locked bit.
int obj_lock(Object* object) { return set_lock_bits(object, kDoorLocked, true); }

// interim: clears the locked bit.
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

// interim: sets the jammed bit of a door or container.
int obj_jam_lock(Object* object) {
  if (!lockable(object)) return -1;
  lock_word(object) |= kLockJammed;
  return 0;
}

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
