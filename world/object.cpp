/*
 * Holds the live objects in singly linked lists, one for each hex and one for objects off the map,
 * and keeps a list's order, the occupied bits and the light in step as objects move. A new object
 * starts off the map; placing or moving it takes its node out of the old list, changes the record,
 * sorts the node into the new list and casts its light. The old light has to be taken away while
 * the object still stands at its old place. Calls that change the picture hand back the screen
 * area to redraw through an optional rectangle. Freeing ends in obj_free_node, which also serves
 * carried objects that stand in no list. obj_init must succeed before obj_reset and obj_exit do
 * anything.
 */
#include "world/object.h"

#include <cstdlib>
#include <cstring>

#include "game/main.h"
#include "game/scripts.h"
#include "int/inthandle.h"
#include "platform/debug.h"
#include "platform/mem.h"
#include "platform/svga.h"
#include "rules/combat.h"
#include "rules/critter.h"
#include "rules/item.h"
#include "rules/party_member.h"
#include "screens/worldmap/worldmap.h"
#include "world/art.h"
#include "world/light.h"
#include "world/map.h"
#include "world/object_draw.h"
#include "world/object_query.h"
#include "world/proto.h"
#include "world/text_object.h"
#include "world/tile.h"
#include "world/tile_draw.h"

// Created by obj_init and set back to null by obj_exit. The see-through object follows the player:
// obj_move_to_tile, obj_move_to_screen and obj_offset repeat the player's move on it.
Object* obj_dude = nullptr;
Object* obj_see_through = nullptr;

namespace {

constexpr int kHandleObject = kHandleFirstUser;
constexpr int kDudeLightRadius = 4;
constexpr int kDudeLightIntensity = 0x10000;
constexpr int kSeeThroughArt = 2;
// kObjectNoRemove is the flag that matters for lifetime here: obj_free_node refuses an object that
// has it, so obj_remove_all leaves the player and the see-through object in their list when a map
// is cleared.
constexpr int32_t kLifetimeFlags =
    kObjectNoRemove | kObjectNoSave | kObjectHidden | kObjectLightThru;
// Item pids that never offer the use action.
constexpr int kNoUsePids[] = {205, 206, 209};
// The tile art index of the empty tile, and the roof bits of a square word.
constexpr int kEmptyTileArt = 1;
constexpr int kRoofShift = 16;
constexpr int kSquareArtMask = 0xFFF;
constexpr int kRoofFlagsShift = 28;
constexpr int kDoorPassFlag = 0x4;

// A hex list is sorted by elevation, then flat objects before the others, then by the order key
// (y, then x). Anything that changes one of these for a listed object has to take the node out and
// insert it again. The off-map list has no order; new nodes go to its head.
ObjectListNode* tile_heads[kHexGridSize];
ObjectListNode* offmap_head = nullptr;
// A bit a hex, set while its list holds a node, and a count of the changes
// of those bits.
uint64_t occupied[(kHexGridSize + 63) / 64];
uint32_t occupied_changes = 0;
bool initialised = false;
// Set while the object system itself goes: only then may the player and the
// see-through object be freed.
bool exiting = false;

// The player and the see-through object live as long as the object system.
// A script can strip their flags (a party it dismisses them from) or put them
// into a container that goes: neither frees them.
bool lifetime_object(const Object* object) {
  return !exiting && object != nullptr && (object == obj_dude || object == obj_see_through);
}
bool wall_translucency = false;

struct RoofSquare {
  int column;
  int row;
  int elevation;
  int no_roof;
};
// The square the player was last tracked in. Column -1 means none yet, and no_roof 1 goes with it
// so that the first tracked move does not try to bring back a roof that was not hidden.
RoofSquare dude_roof{-1, -1, -1, 1};

// Gives the address of the head pointer, so callers relink the first node and a later one the same
// way. The tile must be -1 or a valid hex, since the array index is not checked here.
ObjectListNode** head_of(int tile) {
  if (tile == -1) return &offmap_head;
  return &tile_heads[tile];
}

// Called after a hex's list head may have changed.
void note_head(int tile) {
  if (tile < 0 || tile >= kHexGridSize) return;
  // The low six bits of the tile pick the bit and the rest pick the word: tile 200 is bit 8 of
  // word 3.
  const uint64_t bit = uint64_t(1) << (tile & 63);
  uint64_t& word = occupied[tile >> 6];
  const uint64_t now = tile_heads[tile] != nullptr ? (word | bit) : (word & ~bit);
  // The count goes up when a bit flips, not when a list changes: a second object in an occupied
  // hex, or one of two leaving, keeps the bit and the count as they were.
  if (now != word) {
    word = now;
    ++occupied_changes;
  }
}

constexpr int kDestroyListenersMax = 16;
// Called by obj_free_node with an object about to be freed, in the order they were added.
ObjDestroyListener destroy_listeners[kDestroyListenersMax] = {};
int destroy_listener_count = 0;

bool tile_valid(int tile) { return tile >= 0 && tile < kHexGridSize; }
bool elevation_valid(int elevation) { return elevation >= 0 && elevation < kElevationCount; }

// The art's shift for a rotation; false when the art cannot be locked.
bool art_shift(int fid, int rotation, int* x, int* y) {
  CacheEntry* handle;
  Art* art = art_lock(fid, &handle);
  // On failure nothing was locked and x and y are left alone, so order_key can report that the
  // object has no key.
  if (art == nullptr) return false;
  art_direction_shift(art, rotation, x, y);
  art_unlock(handle);
  return true;
}

// Frames per direction of the art, or -1 when it cannot be locked.
int art_frames(int fid) {
  CacheEntry* handle;
  Art* art = art_lock(fid, &handle);
  if (art == nullptr) return -1;
  const int count = art_frame_count(art);
  art_unlock(handle);
  return count;
}

ObjectListNode* node_new() {
  auto* node = static_cast<ObjectListNode*>(internal_malloc(sizeof(ObjectListNode)));
  if (node != nullptr) memset(node, 0, sizeof(*node));
  return node;
}

Object* record_new() {
  auto* object = static_cast<Object*>(internal_malloc(sizeof(Object)));
  if (object != nullptr) obj_clear_record(object);
  return object;
}

void record_free(Object* object) {
  // The handle goes before the memory, so a handle still kept by a script cannot lead to a freed
  // record or to a new object at the same address.
  const int32_t handle = intHandleFind(kHandleObject, object);
  if (handle != 0) intHandleRemove(handle);
  internal_free(object);
}

// Takes a node out of its list, found from the head.
void unlink_node(ObjectListNode* node) {
  // The list is chosen by the object's present tile, so callers must unlink before they write a
  // new tile. The node itself stays allocated and can be inserted again.
  if (node->object->tile != -1) obj_ids_note(node->object);
  ObjectListNode** link = head_of(node->object->tile);
  while (*link != nullptr && *link != node) link = &(*link)->next;
  // A node that is not in the list leaves the walk at the closing null, and the list is unchanged.
  if (*link == node) *link = node->next;
  node->next = nullptr;
  note_head(node->object->tile);
  obj_iteration_forget(node);
}

void join(Rect* into, const Rect& other) { rect_union(into, &other, into); }

// The light's area, or the bounding rectangle when no light was cast.
void adjust_light_area(Object* object, int remove, Rect* area) {
  if (obj_adjust_light(object, remove, area) == -1) obj_bound(object, area);
}

bool is_exit_grid(const Object* object) {
  return object->pid >= kExitGridFirstPid && object->pid <= kExitGridLastPid;
}

// The order key of an object in its hex: y and x plus the art's shift;
// false when its art cannot be locked.
bool order_key(const Object* object, int* y, int* x) {
  int sx = 0;
  int sy = 0;
  if (!art_shift(object->fid, object->rotation, &sx, &sy)) return false;
  *y = object->y + sy;
  *x = object->x + sx;
  return true;
}

void apply_proto_flags(Object* object, const Proto* proto) {
  obj_set_light(object, proto_light_radius(proto), proto_light_intensity(proto), nullptr);
  const int32_t flags = proto_flags(proto);
  // Flatness is part of the list order, so it is set through the toggle, which sorts the node
  // again, and not by writing the bit. This relies on the object being in a list and not yet flat,
  // as it is when obj_new calls.
  if ((flags & kObjectFlat) != 0) obj_toggle_flat(object, nullptr);
  object->flags |= flags & (kObjectNoBlock | kObjectMultiHex);
  static const int32_t kinds[] = {kObjectTransNone,  kObjectTransWall,   kObjectTransGlass,
                                  kObjectTransSteam, kObjectTransEnergy, kObjectTransRed};
  // The first kind that matches in this order wins: a prototype with both the wall and the glass
  // bit gets the wall bit alone.
  for (int32_t kind : kinds) {
    if ((flags & kind) != 0) {
      object->flags |= kind;
      break;
    }
  }
  object->flags |= flags & (kObjectLightThru | kObjectShootThru | kObjectWallTransEnd);
  object->flags |= flags & kObjectNoHighlight;
}

// The roof of the player's square, shown again or hidden as the player
// walks in and out of buildings.
void track_dude_roof(int tile, int elevation, Rect* rect) {
  // A square covers two by two hexes. The tile at hex row 5, hex column 7 lies in square column 3,
  // row 2, and moving within those four hexes ends at the test below.
  const int column = tile % kHexGridWidth / 2;
  const int row = tile / kHexGridWidth / 2;
  if (column == dude_roof.column && row == dude_roof.row && elevation == dude_roof.elevation) {
    return;
  }
  const int32_t* squares = tile_squares(elevation);
  const int32_t word = squares != nullptr ? squares[row * kSquareGridWidth + column] : 0;
  // The upper half of a square word describes the roof: bits 16 to 27 the art index, bits 28 to 31
  // its flags. A word of 0x10050001 gives roof art 5 and flags 1.
  const int roof_art = (word >> kRoofShift) & kSquareArtMask;
  const int no_roof =
      art_id(kArtTiles, roof_art, 0, 0, 0) == art_id(kArtTiles, kEmptyTileArt, 0, 0, 0) ? 1 : 0;
  int32_t old_word = 0;
  if (squares != nullptr && dude_roof.column >= 0 && dude_roof.row >= 0) {
    old_word = squares[dude_roof.row * kSquareGridWidth + dude_roof.column];
  }
  const bool same = no_roof == dude_roof.no_roof &&
                    ((word >> kRoofFlagsShift) & 0xF) == ((old_word >> kRoofFlagsShift) & 0xF);
  if (!same) {
    // The old roof is filled back in before the new one is hidden. Passing between squares with
    // equal roof state and flags skips both steps, but the square is still recorded below, so
    // later calls start from where the player is.
    if (dude_roof.no_roof == 0) {
      tile_roof_fill(dude_roof.column, dude_roof.row, elevation, 1);
    }
    if (no_roof == 0) tile_roof_fill(column, row, elevation, 0);
    // A roof fill can reach well beyond the player's own area, so the whole screen is handed back.
    // The rectangle is written in this case alone, and obj_move_to_tile uses that to tell whether
    // a roof changed.
    if (rect != nullptr) *rect = scr_size;
  }
  dude_roof = RoofSquare{column, row, elevation, no_roof};
}

}  // namespace

ObjectListNode* obj_tile_list(int tile) {
  // The off-map list is not reachable here: -1 gives null like any other invalid tile.
  // obj_offmap_list returns that one.
  if (!tile_valid(tile)) return nullptr;
  return tile_heads[tile];
}

ObjectListNode* const* obj_tile_lists() { return tile_heads; }

const uint64_t* obj_occupied_hexes() { return occupied; }

uint32_t obj_occupied_changes() { return occupied_changes; }

ObjectListNode* obj_offmap_list() { return offmap_head; }

void obj_clear_record(Object* object) {
  memset(object, 0, sizeof(*object));
  // Zero could be a real id, tile or script, so "none" is -1 in these fields. Tile -1 also means
  // that a fresh record is inserted into the off-map list.
  object->id = -1;
  object->tile = -1;
  object->cid = -1;
  object->pid = -1;
  object->sid = -1;
  object->script_index = -1;
}

int32_t obj_to_handle(Object* object) {
  if (object == nullptr) return 0;
  // An object keeps one handle for its life: a known one is reused, and a new one is made on the
  // first request. Null maps to 0.
  const int32_t handle = intHandleFind(kHandleObject, object);
  return handle != 0 ? handle : intHandleAdd(kHandleObject, object);
}

Object* obj_from_handle(int32_t handle) {
  return static_cast<Object*>(intHandleGet(kHandleObject, handle));
}

// Start-up ------------------------------------------------------------------

int obj_init(uint8_t* buffer, int width, int height, int pitch) {
  (void)pitch;
  // The lists and their bits must be empty before the first obj_new below inserts a node.
  obj_clear_seen_tiles();
  memset(tile_heads, 0, sizeof(tile_heads));
  memset(occupied, 0, sizeof(occupied));
  ++occupied_changes;
  offmap_head = nullptr;
  obj_ids_changed();
  light_init();
  if (text_object_init(buffer, width, height) == -1) return -1;
  light_build_offsets(tile_center());
  if (obj_new(&obj_dude, art_id(kArtCritters, art_player_base, 0, 0, 0), kDudePid) == -1) {
    return -1;
  }
  // Added after obj_new, which may already have set flags from the prototype; those are kept.
  obj_dude->flags |= kLifetimeFlags;
  obj_set_light(obj_dude, kDudeLightRadius, kDudeLightIntensity, nullptr);
  if (partyMemberAdd(obj_dude) == -1) {
    debug_printf("\n  Error: Can't add Player into party!");
    exit(1);
  }
  if (obj_new(&obj_see_through, art_id(kArtInterface, kSeeThroughArt, 0, 0, 0), -1) == -1) {
    return -1;
  }
  obj_see_through->flags |= kLifetimeFlags;
  if (obj_draw_init() == -1) return -1;
  // Set last, so after a failed start obj_reset and obj_exit return at once and do not touch
  // half-made state.
  initialised = true;
  return 0;
}

void obj_reset() {
  if (!initialised) return;
  text_object_reset();
  // The player and the see-through object survive this through kObjectNoRemove; other objects
  // without that flag are freed.
  obj_remove_all();
  obj_clear_seen_tiles();
  light_reset_tiles();
}

void obj_exit() {
  if (!initialised) return;
  // Two guards protect the player and the see-through object in obj_free_node: the flag and
  // lifetime_object. Both must be lifted before obj_remove_all, and the pointers are cleared after
  // it.
  exiting = true;
  obj_dude->flags &= ~kObjectNoRemove;
  obj_see_through->flags &= ~kObjectNoRemove;
  obj_remove_all();
  text_object_exit();
  light_reset_tiles();
  obj_dude = nullptr;
  obj_see_through = nullptr;
  obj_draw_exit();
  exiting = false;
  initialised = false;
}

// Creation and removal --------------------------------------------------------

int obj_new(Object** object, int fid, int pid) {
  ObjectListNode* node = node_new();
  Object* record = record_new();
  if (node == nullptr || record == nullptr) {
    internal_free(node);
    internal_free(record);
    return -1;
  }
  node->object = record;
  record->fid = fid;
  // The record still has tile -1, so it enters the off-map list. It must be listed before
  // apply_proto_flags runs, because the flat toggle looks its node up.
  obj_insert_node(node);
  *object = record;
  record->pid = pid;
  record->id = new_obj_id();
  if (pid == -1 || proto_type(pid) == kObjTypeTile) {
    record->inventory_count = 0;
    record->inventory = nullptr;
    return 0;
  }
  proto_instance_init(record);
  Proto* proto;
  // Without a prototype the object still exists and the call succeeds; it just gets no prototype
  // flags, light or script.
  if (proto_ptr(pid, &proto) == -1) return 0;
  apply_proto_flags(record, proto);
  obj_create_script(record, &record->sid);
  return 0;
}

int obj_pid_new(Object** object, int pid) {
  *object = nullptr;
  Proto* proto;
  // The caller's pointer is null by now, so an unknown pid leaves it with no stale object.
  if (proto_ptr(pid, &proto) == -1) return -1;
  return obj_new(object, proto->any.fid, pid);
}

int obj_copy(Object** object, Object* source) {
  if (object == nullptr || source == nullptr) return -1;
  ObjectListNode* node = node_new();
  Object* copy = record_new();
  if (node == nullptr || copy == nullptr) {
    internal_free(node);
    internal_free(copy);
    return -1;
  }
  *copy = *source;
  node->object = copy;
  *object = copy;
  // The copied record has the source's tile, so the copy takes its place in the same list as the
  // source.
  obj_insert_node(node);
  copy->id = new_obj_id();
  // The sid copied with the record belongs to the source. It is cleared first so that the copy
  // gets a script of its own, and destroying one does not remove the other's.
  if (source->sid != -1) {
    copy->sid = -1;
    obj_create_script(copy, &copy->sid);
  }
  obj_set_rotation(copy, source->rotation, nullptr);
  copy->flags &= ~kObjectQueued;
  // The record copy shares the source's inventory array. These fields must be cleared before an
  // item is added or the copy is freed, or the source's items would be changed or freed through
  // the copy.
  copy->inventory_count = 0;
  copy->inventory_capacity = 0;
  copy->inventory = nullptr;
  for (int i = 0; i < source->inventory_count; ++i) {
    const InventoryItem& entry = source->inventory[i];
    Object* item;
    // The call recurses, so a bag inside the inventory is copied with its own contents.
    bool ok = obj_copy(&item, entry.item) == 0;
    if (ok) {
      // A carried object stands in no list.
      ObjectListNode* item_node;
      ObjectListNode* previous;
      if (obj_find_node(item, &item_node, &previous) == 0) {
        unlink_node(item_node);
        internal_free(item_node);
      }
      item->tile = -1;
      if (item_add(copy, item, entry.quantity) == -1) {
        // A node passed as its own previous tells obj_free_node that the object stands in no list.
        ObjectListNode temp{item, nullptr};
        obj_free_node(&temp, &temp);
        ok = false;
      }
    }
    if (!ok) {
      ObjectListNode* copy_node;
      ObjectListNode* previous;
      // Freeing the unfinished copy also frees the items already added to it, through
      // obj_inventory_free. The caller gets null and -1.
      if (obj_find_node(copy, &copy_node, &previous) == 0) {
        obj_free_node(copy_node, previous);
      } else {
        ObjectListNode temp{copy, nullptr};
        obj_free_node(&temp, &temp);
      }
      *object = nullptr;
      return -1;
    }
  }
  return 0;
}

int obj_connect(Object* object, int tile, int elevation, Rect* rect) {
  if (object == nullptr || !tile_valid(tile) || !elevation_valid(elevation)) return -1;
  // An object in a list already would stand in two.
  ObjectListNode* found;
  if (obj_find_node(object, &found, nullptr) == 0) return -1;
  ObjectListNode* node = node_new();
  if (node == nullptr) return -1;
  node->object = object;
  // Tile and elevation were checked above, which are the reasons obj_place_node can refuse, so the
  // new node cannot be left without a list.
  return obj_place_node(node, tile, elevation, rect);
}

int obj_disconnect(Object* object, Rect* rect) {
  if (object == nullptr) return -1;
  ObjectListNode* node;
  ObjectListNode* previous;
  if (obj_find_node(object, &node, &previous) == -1) return -1;
  Rect area;
  // The light is taken away while the object still has its tile and its node; after the unlink its
  // place would be lost.
  adjust_light_area(object, 1, &area);
  if (rect != nullptr) *rect = area;
  unlink_node(node);
  internal_free(node);
  // The object is now in no list, although its tile is -1 like that of an off-map object. The
  // record stays alive for the caller, who can place it again with obj_connect.
  object->tile = -1;
  return 0;
}

int obj_destroy(Object* object, Rect* rect) {
  if (object == nullptr) return -1;
  ObjectListNode* node;
  ObjectListNode* previous;
  if (obj_find_node(object, &node, &previous) == 0) {
    Rect area;
    adjust_light_area(object, 1, &area);
    if (rect != nullptr) *rect = area;
    return obj_free_node(node, previous);
  }
  // No node was found, so the object is carried or disconnected and has no light on the map to
  // remove.
  if (rect != nullptr) obj_bound(object, rect);
  ObjectListNode temp{object, nullptr};
  return obj_free_node(&temp, &temp);
}

void obj_remove_all() {
  scr_remove_all();
  for (int tile = -1; tile < kHexGridSize; ++tile) {
    ObjectListNode* previous = nullptr;
    ObjectListNode* node = *head_of(tile);
    while (node != nullptr) {
      // Read before the free, which releases the node. With A kept, B freed and C next, previous
      // stays A while B goes, so A is linked to C.
      ObjectListNode* next = node->next;
      // A node that stays (kept flag, or refused) is the next one's previous.
      if ((node->object->flags & kObjectNoRemove) != 0 || obj_free_node(node, previous) != 0) {
        previous = node;
      }
      node = next;
    }
  }
  // The recorded square belongs to the map just cleared; the next move of the player starts
  // afresh.
  dude_roof = RoofSquare{-1, -1, -1, 1};
}

// The previous node selects the case: null means the node heads its list, the node itself means
// the object is in no list and the node belongs to the caller, and another node is the one before
// it. A return of -1 means the object was refused and nothing was changed.
int obj_free_node(ObjectListNode* node, ObjectListNode* previous) {
  Object* object = node->object;
  if ((object->flags & kObjectNoRemove) != 0 || lifetime_object(object)) return -1;
  obj_inventory_free(object);
  if (object->sid != -1) {
    // The destroy procedure runs while the script, the record and the list entry still exist. The
    // inventory is already gone by then.
    exec_script_proc(object->sid, kScriptProcDestroy);
    scr_remove(object->sid);
  }
  if (previous != node) {
    if (object->tile != -1) obj_ids_note(object);
    if (previous != nullptr) {
      previous->next = node->next;
    } else {
      ObjectListNode** head = head_of(object->tile);
      if (*head == node) *head = node->next;
      note_head(object->tile);
    }
    obj_iteration_forget(node);
    internal_free(node);
  }
  // Listeners see the object out of its list but with its memory still valid. It is freed right
  // after, so they must drop their pointers to it and not keep new ones.
  for (int i = 0; i < destroy_listener_count; ++i) destroy_listeners[i](object);
  record_free(object);
  return 0;
}

int obj_add_destroy_listener(ObjDestroyListener listener) {
  if (listener == nullptr) return -1;
  for (int i = 0; i < destroy_listener_count; ++i) {
    // Adding a listener twice counts as success and keeps one entry, so start-up code can run
    // again. A full table gives -1.
    if (destroy_listeners[i] == listener) return 0;
  }
  if (destroy_listener_count == kDestroyListenersMax) return -1;
  destroy_listeners[destroy_listener_count++] = listener;
  return 0;
}

void obj_for_each(void (*fn)(Object* object, void* context), void* context) {
  if (fn == nullptr) return;
  for (int tile = -1; tile < kHexGridSize; ++tile) {
    // The next node is read after fn returns, so fn must not free or move the object it is given.
    for (ObjectListNode* node = *head_of(tile); node != nullptr; node = node->next)
      fn(node->object, context);
  }
}

void obj_inventory_free(Object* object) {
  if (object == nullptr) return;
  for (int i = 0; i < object->inventory_count; ++i) {
    Object* item = object->inventory[i].item;
    if (item == nullptr) continue;
    if (lifetime_object(item)) {
      // It stays, owned by nothing.
      item->owner = nullptr;
      continue;
    }
    // With the flag left on, obj_free_node would refuse the item, and it would be lost when the
    // array goes. Items that are containers free their own contents through the same path.
    item->flags &= ~kObjectNoRemove;
    ObjectListNode temp{item, nullptr};
    obj_free_node(&temp, &temp);
  }
  internal_free(object->inventory);
  object->inventory = nullptr;
  object->inventory_count = 0;
  object->inventory_capacity = 0;
}

// Placing and moving -----------------------------------------------------------

int obj_place_node(ObjectListNode* node, int tile, int elevation, Rect* rect) {
  if (!tile_valid(tile) || !elevation_valid(elevation)) return -1;
  Object* object = node->object;
  object->tile = tile;
  object->elevation = elevation;
  // The offsets are part of the order key, so they are zeroed before the node is sorted in. An old
  // offset would put the object in the wrong place among its neighbours.
  object->x = 0;
  object->y = 0;
  object->owner = nullptr;
  obj_insert_node(node);
  Rect area;
  adjust_light_area(object, 0, &area);
  if (rect != nullptr) *rect = area;
  return 0;
}

void obj_insert_node(ObjectListNode* node) {
  Object* object = node->object;
  ObjectListNode** link = head_of(object->tile);
  if (object->tile != -1) {
    const bool flat = (object->flags & kObjectFlat) != 0;
    int y = 0;
    int x = 0;
    // Without its own art the object goes after the others of its
    // elevation and flatness.
    const bool keyed = order_key(object, &y, &x);
    while (*link != nullptr) {
      const Object* other = (*link)->object;
      if (other->elevation > object->elevation) break;
      if (other->elevation == object->elevation) {
        const bool other_flat = (other->flags & kObjectFlat) != 0;
        if (flat && !other_flat) break;
        if (flat == other_flat && keyed) {
          int other_y;
          int other_x;
          // The comparison is strict, so equal keys keep their order of arrival. Among objects
          // with y 4 and 8, a new one with y 6 goes between them and one with y 8 goes last.
          // Neighbours whose art cannot be locked are passed over.
          if (order_key(other, &other_y, &other_x) &&
              (y < other_y || (y == other_y && x < other_x))) {
            break;
          }
        }
      }
      link = &(*link)->next;
    }
  }
  node->next = *link;
  *link = node;
  note_head(object->tile);
  if (object->tile != -1) obj_ids_note(object);
}

int obj_find_node(Object* object, ObjectListNode** node, ObjectListNode** previous) {
  // Guards the array index against a bad tile. A carried object has tile -1, is looked for in the
  // off-map list and is not found. On failure the outputs are left unwritten.
  if (object == nullptr || (object->tile != -1 && !tile_valid(object->tile))) return -1;
  ObjectListNode* before = nullptr;
  for (ObjectListNode* n = *head_of(object->tile); n != nullptr; before = n, n = n->next) {
    if (n->object == object) {
      *node = n;
      if (previous != nullptr) *previous = before;
      return 0;
    }
  }
  return -1;
}

int obj_move_to_tile(Object* object, int tile, int elevation, Rect* rect) {
  if (object == nullptr || !tile_valid(tile) || !elevation_valid(elevation)) return -1;
  ObjectListNode* node;
  ObjectListNode* previous;
  if (obj_find_node(object, &node, &previous) == -1) return -1;
  // Kept now because obj_place_node overwrites it, and the elevation change is tested near the
  // end.
  const int old_elevation = object->elevation;
  Rect area;
  adjust_light_area(object, 1, &area);
  unlink_node(node);
  Rect placed;
  obj_place_node(node, tile, elevation, &placed);
  if (isInCombat() && proto_type(object->pid) == kObjTypeCritter) {
    // An outline that was showing before the move is to stay on; one that is missing or disabled
    // passes 0.
    const bool keep = object->outline != 0 && (object->outline & kOutlineDisabled) == 0;
    combat_update_critter_outline(object, keep ? 1 : 0);
  }
  join(&area, placed);
  if (object == obj_dude) {
    for (ObjectListNode* n = tile_heads[tile]; n != nullptr; n = n->next) {
      Object* grid = n->object;
      if (grid->elevation != elevation || !is_exit_grid(grid)) continue;
      const MapJump jump{grid->data.exit_grid.map, grid->data.exit_grid.elevation,
                         grid->data.exit_grid.tile, grid->data.exit_grid.rotation};
      // Nothing is loaded here. The jump is just requested, so the lists being walked stay valid,
      // and map_process_jump carries it out later.
      map_request_jump(&jump);
      wmMapSetEntranceState(jump.map, jump.elevation, 1);
    }
    obj_set_seen_tile(tile);
    // An inverted rectangle stands for "no roof change". If track_dude_roof writes the screen
    // size, its right edge passes the left one and it replaces the smaller area.
    Rect roof{0, 0, -1, -1};
    track_dude_roof(tile, elevation, &roof);
    if (roof.lrx >= roof.ulx) area = roof;
    if (obj_see_through != nullptr) {
      Rect see;
      // Goes one level deep: the see-through object is not the player, so the inner call skips
      // this branch.
      obj_move_to_tile(obj_see_through, tile, elevation, &see);
      join(&area, see);
    }
    if (elevation != old_elevation) {
      map_set_elevation(elevation);
      tile_set_center(tile, kTileCenterRedraw | kTileCenterIgnoreLimits);
      if (isInCombat()) game_quit_state = 1;
    }
  } else if (proto_type(object->pid) == kObjTypeCritter && elevation != dude_roof.elevation) {
    // A critter that ends up on another elevation than the one the player was last tracked on
    // leaves the fight.
    combat_remove_critter(object);
  }
  if (rect != nullptr) *rect = area;
  return 0;
}

int obj_move_to_screen(Object* object, int x, int y, int elevation, Rect* rect) {
  if (object == nullptr) return -1;
  ObjectListNode* node;
  ObjectListNode* previous;
  if (obj_find_node(object, &node, &previous) == -1) return -1;
  Rect area;
  obj_bound(object, &area);
  if (object->tile != -1) {
    Rect light;
    adjust_light_area(object, 1, &light);
    join(&area, light);
    unlink_node(node);
    // Written between the unlink and the insert: the unlink needs the old tile to find the list,
    // the insert needs -1 to choose the off-map one.
    object->tile = -1;
    object->elevation = elevation;
    obj_insert_node(node);
  } else if (object->elevation != elevation) {
    unlink_node(node);
    object->elevation = elevation;
    obj_insert_node(node);
  }
  CacheEntry* handle;
  Art* art = art_lock(object->fid, &handle);
  if (art != nullptr) {
    int width = 0;
    int height = 0;
    art_frame_width_height(art, object->frame, object->rotation, &width, &height);
    // The point given is the middle of the frame's bottom row. A frame 40 wide and 70 high put at
    // 100, 200 gets its top left corner at 80, 131.
    object->sx = x - width / 2;
    object->sy = y - (height - 1);
    art_unlock(handle);
  }
  Rect after;
  obj_bound(object, &after);
  join(&area, after);
  if (object == obj_dude && obj_see_through != nullptr) {
    Rect see;
    obj_move_to_screen(obj_see_through, x, y, elevation, &see);
    join(&area, see);
  }
  if (rect != nullptr) *rect = area;
  return 0;
}

int obj_offset(Object* object, int dx, int dy, Rect* rect) {
  if (object == nullptr) return -1;
  ObjectListNode* node;
  ObjectListNode* previous;
  if (obj_find_node(object, &node, &previous) == -1) return -1;
  // For the player the redraw area is measured on the see-through object, both before and after
  // the shift.
  Object* shown = object == obj_dude && obj_see_through != nullptr ? obj_see_through : object;
  Rect area;
  obj_bound(shown, &area);
  object->x += dx;
  object->y += dy;
  object->sx += dx;
  object->sy += dy;
  // The offsets belong to the order key, so the node is sorted in again after they change.
  unlink_node(node);
  obj_insert_node(node);
  if (object == obj_dude && obj_see_through != nullptr) {
    ObjectListNode* see_node;
    if (obj_find_node(obj_see_through, &see_node, &previous) == 0) {
      obj_see_through->x += dx;
      obj_see_through->y += dy;
      obj_see_through->sx += dx;
      obj_see_through->sy += dy;
      unlink_node(see_node);
      obj_insert_node(see_node);
    }
  }
  Rect after;
  obj_bound(shown, &after);
  join(&area, after);
  if (rect != nullptr) *rect = area;
  return 0;
}

// Appearance -------------------------------------------------------------------

namespace {

// Runs a change between the bounding rectangles before and after it.
template <typename Change>
int change_with_bounds(Object* object, Rect* rect, Change change) {
  // Must be taken before the change runs, since the old picture has to be erased too. If the
  // change reports failure, the caller's rectangle is left alone.
  Rect before;
  obj_bound(object, &before);
  if (!change()) return -1;
  if (rect != nullptr) {
    Rect after;
    obj_bound(object, &after);
    rect_union(&before, &after, rect);
  }
  return 0;
}

// Re-sorts an object in its list after a change of its order key.
void resort(Object* object) {
  ObjectListNode* node;
  ObjectListNode* previous;
  // A carried object is in no list and has no order to mend, so its rotation can still be changed.
  if (obj_find_node(object, &node, &previous) == -1) return;
  unlink_node(node);
  obj_insert_node(node);
}

}  // namespace

int obj_change_fid(Object* object, int fid, Rect* rect) {
  if (object == nullptr) return -1;
  obj_ids_note(object);
  return change_with_bounds(object, rect, [&] {
    object->fid = fid;
    return true;
  });
}

int obj_set_frame(Object* object, int frame, Rect* rect) {
  if (object == nullptr) return -1;
  return change_with_bounds(object, rect, [&] {
    const int frames = art_frames(object->fid);
    // Frames run from 0 to one below the count: with 10 frames, 9 is accepted and 10 is refused.
    if (frames < 0 || frame < 0 || frame >= frames) return false;
    object->frame = frame;
    return true;
  });
}

int obj_inc_frame(Object* object, Rect* rect) {
  if (object == nullptr) return -1;
  return change_with_bounds(object, rect, [&] {
    const int frames = art_frames(object->fid);
    if (frames < 0) return false;
    // Wraps at the end: with 10 frames, 9 is followed by 0. A frame left too high by a change to
    // shorter art also returns to 0.
    object->frame = object->frame + 1 >= frames ? 0 : object->frame + 1;
    return true;
  });
}

int obj_dec_frame(Object* object, Rect* rect) {
  if (object == nullptr) return -1;
  return change_with_bounds(object, rect, [&] {
    const int frames = art_frames(object->fid);
    if (frames < 0) return false;
    object->frame = object->frame <= 0 ? frames - 1 : object->frame - 1;
    return true;
  });
}

int obj_set_rotation(Object* object, int rotation, Rect* rect) {
  if (object == nullptr || rotation < 0 || rotation >= kRotationCount) return -1;
  return change_with_bounds(object, rect, [&] {
    object->rotation = rotation;
    // The art's shift depends on the rotation, so turning can change the order key.
    resort(object);
    return true;
  });
}

int obj_inc_rotation(Object* object, Rect* rect) {
  if (object == nullptr) return -1;
  return obj_set_rotation(object, (object->rotation + 1) % kRotationCount, rect);
}

int obj_dec_rotation(Object* object, Rect* rect) {
  if (object == nullptr) return -1;
  // Adding the count less one keeps the sum from going negative: rotation 0 becomes the last
  // rotation, where a remainder of -1 would stay -1 and be refused.
  return obj_set_rotation(object, (object->rotation + kRotationCount - 1) % kRotationCount, rect);
}

int obj_toggle_flat(Object* object, Rect* rect) {
  if (object == nullptr) return -1;
  ObjectListNode* node;
  ObjectListNode* previous;
  if (obj_find_node(object, &node, &previous) == -1) return -1;
  return change_with_bounds(object, rect, [&] {
    unlink_node(node);
    // Has to flip before the insert, which reads it to choose between the flat and the upright
    // part of the list.
    object->flags ^= kObjectFlat;
    obj_insert_node(node);
    return true;
  });
}

// Light --------------------------------------------------------------------------

int obj_set_light(Object* object, int radius, int intensity, Rect* rect) {
  if (object == nullptr) return -1;
  Rect area;
  // The old light goes out with its old radius and intensity, before the new values are written.
  // Otherwise the amount taken away would differ from the amount cast.
  obj_turn_off_light(object, &area);
  if (intensity > 0) {
    object->light_intensity = intensity;
    object->light_radius = radius > kLightRadiusMax ? kLightRadiusMax : radius;
    Rect on;
    obj_turn_on_light(object, &on);
    join(&area, on);
  } else {
    object->light_intensity = 0;
    object->light_radius = 0;
  }
  if (rect != nullptr) *rect = area;
  return 0;
}

namespace {
// An object without intensity has no light to switch: its flag is cleared.
bool without_light(Object* object, Rect* rect) {
  if (object->light_intensity > 0) return false;
  object->flags &= ~kObjectLightOn;
  if (rect != nullptr) obj_bound(object, rect);
  return true;
}
}  // namespace

int obj_turn_on_light(Object* object, Rect* rect) {
  if (object == nullptr || without_light(object, rect)) return -1;
  // A light that is on is not cast again, which would count it twice on the hexes around it.
  if ((object->flags & kObjectLightOn) != 0) {
    if (rect != nullptr) obj_bound(object, rect);
    return 0;
  }
  object->flags |= kObjectLightOn;
  Rect area;
  adjust_light_area(object, 0, &area);
  if (rect != nullptr) *rect = area;
  return 0;
}

int obj_turn_off_light(Object* object, Rect* rect) {
  if (object == nullptr || without_light(object, rect)) return -1;
  Rect area;
  if ((object->flags & kObjectLightOn) != 0) {
    adjust_light_area(object, 1, &area);
    // Cleared after the light is taken away, just as obj_turn_on_light sets it before casting, so
    // obj_adjust_light sees the flag set both times.
    object->flags &= ~kObjectLightOn;
  } else {
    obj_bound(object, &area);
  }
  if (rect != nullptr) *rect = area;
  return 0;
}

void obj_rebuild_all_light() {
  // The hexes must start from their reset state, or the light would be added to what was already
  // there. Off-map objects are left out.
  light_reset_tiles();
  for (int tile = 0; tile < kHexGridSize; ++tile) {
    for (ObjectListNode* node = tile_heads[tile]; node != nullptr; node = node->next) {
      obj_adjust_light(node->object, 0, nullptr);
    }
  }
}

int obj_get_visible_light(Object* object) {
  if (object == nullptr) return 0;
  int light = light_get_tile(object->elevation, object->tile);
  // The player's own light does not count. With 0x12000 on the hex and an intensity of 0x10000,
  // 0x2000 remains, which is then raised to the ambient light if lower and capped at kLightMax.
  if (object == obj_dude) light -= object->light_intensity;
  const int ambient = light_get_ambient();
  if (light < ambient) light = ambient;
  return light > kLightMax ? kLightMax : light;
}

// Visibility and outline ------------------------------------------------------------

namespace {
// The player's area includes the see-through object around it.
void join_see_through(const Object* object, Rect* area) {
  if (object != obj_dude || obj_see_through == nullptr) return;
  Rect see;
  obj_bound(obj_see_through, &see);
  join(area, see);
}
}  // namespace

int obj_show(Object* object, Rect* rect) {
  if (object == nullptr || (object->flags & kObjectHidden) == 0) return -1;
  // Becomes visible before its light is cast; obj_hide works in the reverse order and takes the
  // light away first. Calling either in the state it leads to gives -1.
  object->flags &= ~kObjectHidden;
  object->outline &= ~kOutlineDisabled;
  Rect area;
  adjust_light_area(object, 0, &area);
  join_see_through(object, &area);
  if (rect != nullptr) *rect = area;
  return 0;
}

int obj_hide(Object* object, Rect* rect) {
  if (object == nullptr || (object->flags & kObjectHidden) != 0) return -1;
  Rect area;
  adjust_light_area(object, 1, &area);
  object->flags |= kObjectHidden;
  // The disabled bit is added just where there is a colour. An object without an outline so keeps
  // the value 0, which obj_move_to_tile reads as having none.
  if ((object->outline & kOutlineColorMask) != 0) object->outline |= kOutlineDisabled;
  join_see_through(object, &area);
  if (rect != nullptr) *rect = area;
  return 0;
}

int obj_enable_outline(Object* object, Rect* rect) {
  if (object == nullptr) return -1;
  object->outline &= ~kOutlineDisabled;
  if (rect != nullptr) obj_bound(object, rect);
  return 0;
}

int obj_disable_outline(Object* object, Rect* rect) {
  if (object == nullptr) return -1;
  if ((object->outline & kOutlineColorMask) != 0) object->outline |= kOutlineDisabled;
  if (rect != nullptr) obj_bound(object, rect);
  return 0;
}

void obj_show_player_roof() {
  // There is something to show just when the recorded square has a roof, hidden since the player
  // entered. The record itself is not changed.
  if (obj_dude == nullptr || dude_roof.no_roof != 0 || dude_roof.column < 0) return;
  if (dude_roof.elevation != obj_dude->elevation) return;
  tile_roof_fill(dude_roof.column, dude_roof.row, dude_roof.elevation, 1);
}

void obj_toggle_wall_translucency(int redraw) {
  wall_translucency = !wall_translucency;
  // Changes the flag on the scenery and walls now on the current elevation. Objects that arrive
  // later are not covered by this pass.
  for (Object* o = obj_find_first_at(map_elevation); o != nullptr; o = obj_find_next_at()) {
    const int type = art_fid_type(o->fid);
    if (type != kArtScenery && type != kArtWalls) continue;
    if (wall_translucency) {
      o->flags |= kObjectTransWall;
    } else {
      o->flags &= ~kObjectTransWall;
    }
  }
  if (redraw != 0) tile_refresh_display();
}

// Predicates and lookups ----------------------------------------------------------------

int obj_action_can_use(Object* object) {
  if (object == nullptr) return 0;
  for (int pid : kNoUsePids) {
    if (object->pid == pid) return 0;
  }
  return proto_action_can_use(object->pid);
}

int obj_action_can_talk_to(Object* object) {
  if (object == nullptr) return 0;
  // The order of the tests matters: critter_is_active is asked about critters alone.
  return proto_action_can_talk_to(object->pid) != 0 && proto_type(object->pid) == kObjTypeCritter &&
                 critter_is_active(object) != 0
             ? 1
             : 0;
}

int obj_door_lets_player_pass(Object* object) {
  if (object == nullptr || proto_type(object->pid) != kObjTypeScenery) return 0;
  Proto* proto;
  if (proto_ptr(object->pid, &proto) == -1) return 0;
  return (proto->scenery.data.first & kDoorPassFlag) != 0 ? 1 : 0;
}

Object* obj_find_by_id(int id) {
  // A walk over the objects that stops at the first match. obj_find_next takes no cursor, so the
  // position is shared, and this should not be called from inside another such walk.
  for (Object* o = obj_find_first(); o != nullptr; o = obj_find_next()) {
    if (o->id == id) return o;
  }
  return nullptr;
}

Object* obj_get_top_owner(Object* object) {
  if (object == nullptr) return nullptr;
  Object* owner = object->owner;
  // An object that nobody carries gives null, not itself. For an item in a bag that a critter
  // carries, the result is the critter.
  if (owner == nullptr) return nullptr;
  // An owner chain is a tree; a loop would be a corrupt record.
  for (int depth = 0; owner->owner != nullptr && depth < kHexGridSize; ++depth)
    owner = owner->owner;
  return owner;
}
