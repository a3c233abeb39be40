#include "world/object_file.h"

#include <cstring>
#include <vector>

#include "files/config.h"
#include "files/db.h"
#include "game/game.h"
#include "game/scripts.h"
#include "platform/debug.h"
#include "platform/mem.h"
#include "rules/combat.h"
#include "ui/inven.h"
#include "world/art.h"
#include "world/light.h"
#include "world/map.h"
#include "world/object.h"
#include "world/object_draw.h"
#include "world/object_query.h"
#include "world/proto.h"
#include "world/tile.h"

int obj_violence_level = -1;

namespace {

constexpr int kRecordWords = 18;
// The least a record takes in a file (18 words and the four words of the
// inventory header), and an inventory entry (its quantity and a record).
constexpr long kRecordBytesMin = 4 * (kRecordWords + 4);
constexpr long kEntryBytesMin = 4 + kRecordBytesMin;
// Room kept for an inventory beyond its entries; a larger stored capacity
// is not believed.
constexpr int kInventorySlack = 1000;
constexpr int kDefaultViolence = 3;
constexpr int kExitGridArtMax = 32;
constexpr int kExitGridArtShift = 16;
constexpr int32_t kSavedMapFlag = 0x1;

std::vector<int> preload;
// Whether the object block being read is a map (not a saved copy), so that
// loose items take their prototypes' data.
int fix_inventory = 0;

bool is_exit_grid(int pid) { return pid >= kExitGridFirstPid && pid <= kExitGridLastPid; }

// Bytes left in a stream whose length is known; -1 for a stream that
// cannot tell (gzip).
long bytes_left(XFile* stream) {
  const long length = db_filelength(stream);
  if (length <= 0) return -1;
  const long at = db_ftell(stream);
  return at < 0 || at > length ? -1 : length - at;
}

bool count_fits(XFile* stream, int count, long bytes_each) {
  if (count < 0) return false;
  const long left = bytes_left(stream);
  return left < 0 || static_cast<long>(count) <= left / bytes_each;
}

// The who_hit_me word as files hold it: the attacker's cid, or -1.
Object* as_cid(Object* who) {
  return reinterpret_cast<Object*>(static_cast<intptr_t>(who != nullptr ? who->cid : -1));
}

int write_record_converted(Object* object, XFile* stream) {
  if (proto_type(object->pid) != kObjTypeCritter) return obj_write_record(object, stream);
  CombatData& combat = object->data.critter.combat;
  Object* who = combat.who_hit_me;
  combat.who_hit_me = as_cid(who);
  const int result = obj_write_record(object, stream);
  combat.who_hit_me = who;
  return result;
}

int write_inventory(XFile* stream, Object* object, int depth);

int write_with_inventory(XFile* stream, Object* object, int depth) {
  if ((object->flags & kObjectNoSave) != 0) return 0;
  if (depth > kInventoryDepthMax) return -1;
  if (write_record_converted(object, stream) == -1) return -1;
  return write_inventory(stream, object, depth);
}

int write_inventory(XFile* stream, Object* object, int depth) {
  for (int i = 0; i < object->inventory_count; ++i) {
    const InventoryItem& entry = object->inventory[i];
    if (db_fwrite_int(stream, entry.quantity) == -1) return -1;
    if (entry.item == nullptr || (entry.item->flags & kObjectNoSave) != 0) return -1;
    if (write_with_inventory(stream, entry.item, depth + 1) == -1) return -1;
  }
  return 0;
}

// Links an object to its script; with take_index, its scripts.lst index
// too, and a note when the script is missing.
void link_script(Object* object, bool block_reader) {
  if (object->sid == -1) return;
  Script* script = nullptr;
  if (scr_ptr(object->sid, &script) == 0) {
    script->owner = object;
    if (block_reader) object->script_index = script->list_index;
  } else {
    object->sid = -1;
    if (block_reader) debug_printf("\nError connecting object to script!");
  }
}

void free_object(Object* object) {
  ObjectListNode temp{object, nullptr};
  object->flags &= ~kObjectNoRemove;
  obj_free_node(&temp, &temp);
}

int read_inventory(XFile* stream, Object* owner, int elevation, int depth, bool bare);

int read_with_inventory(XFile* stream, Object** item, int elevation, Object* owner, int depth) {
  *item = nullptr;
  if (depth > kInventoryDepthMax) {
    debug_printf("\nError: inventories nest deeper than %d", kInventoryDepthMax);
    return -1;
  }
  Object* object = static_cast<Object*>(internal_malloc(sizeof(Object)));
  if (object == nullptr) return -1;
  obj_clear_record(object);
  if (obj_read_record(object, stream) == -1) {
    internal_free(object);
    return -1;
  }
  object->outline = 0;
  link_script(object, false);
  obj_fix_violence(&object->fid);
  const bool art_bad = art_fid_valid(object->fid) == 0;
  if (art_bad)
    debug_printf("\nError: invalid object art fid: %u", static_cast<unsigned>(object->fid));
  if (elevation == -1) {
    if (object->elevation < 0 || object->elevation >= kElevationCount) {
      debug_printf("\nError: object elevation %d is off the map", object->elevation);
      object->inventory_count = 0;
      free_object(object);
      return -1;
    }
    elevation = object->elevation;
  } else {
    object->elevation = elevation;
  }
  object->owner = owner;
  // The contents follow the record even when its art is bad; they are
  // read, so that the next entry starts where it should.
  if (read_inventory(stream, object, elevation, depth, false) == -1) {
    free_object(object);
    return -1;
  }
  if (art_bad) {
    free_object(object);
    return -2;
  }
  *item = object;
  return 0;
}

// Reads the inventory entries of owner, whose count and capacity came with
// its record. Entries whose items have bad art are left out.
int read_inventory(XFile* stream, Object* owner, int elevation, int depth, bool bare) {
  const int count = owner->inventory_count;
  const int capacity = owner->inventory_capacity;
  owner->inventory = nullptr;
  owner->inventory_count = 0;
  owner->inventory_capacity = 0;
  if (count <= 0) return 0;
  if (!count_fits(stream, count, kEntryBytesMin)) {
    debug_printf("\nError: an inventory of %d entries is more than the file holds", count);
    return -1;
  }
  std::vector<InventoryItem> entries;
  for (int i = 0; i < count; ++i) {
    int quantity;
    if (db_fread_int(stream, &quantity) == -1) {
      debug_printf("Error loading inventory\n");
      for (InventoryItem& e : entries) free_object(e.item);
      return -1;
    }
    Object* item = nullptr;
    int result;
    if (bare) {
      item = static_cast<Object*>(internal_malloc(sizeof(Object)));
      result = -1;
      if (item != nullptr) {
        obj_clear_record(item);
        result = obj_read_record(item, stream);
        if (result == 0) {
          // Nothing of its own follows a bare record.
          item->inventory_count = 0;
          item->inventory_capacity = 0;
          item->inventory = nullptr;
        } else {
          internal_free(item);
          item = nullptr;
        }
      }
      if (result == -1) debug_printf("Error loading inventory\n");
    } else {
      result = read_with_inventory(stream, &item, elevation, owner, depth + 1);
    }
    if (result == -2) continue;
    if (result == -1) {
      for (InventoryItem& e : entries) free_object(e.item);
      return -1;
    }
    entries.push_back(InventoryItem{item, quantity});
  }
  int room = capacity > count && capacity - count <= kInventorySlack ? capacity : count;
  if (room < static_cast<int>(entries.size())) room = static_cast<int>(entries.size());
  if (room > 0) {
    owner->inventory = static_cast<InventoryItem*>(internal_malloc(sizeof(InventoryItem) * room));
    if (owner->inventory == nullptr) {
      for (InventoryItem& e : entries) free_object(e.item);
      return -1;
    }
    memset(owner->inventory, 0, sizeof(InventoryItem) * room);
    std::copy(entries.begin(), entries.end(), owner->inventory);
  }
  owner->inventory_count = static_cast<int>(entries.size());
  owner->inventory_capacity = room;
  return 0;
}

// Turns the who_hit_me numbers of the critters just read, placed or
// carried, into the placed critters of those cids (or null), so that
// nothing takes a number for a pointer.
void resolve_one(Object* object, const std::vector<Object*>& critters, int depth) {
  if (object != obj_dude && proto_type(object->pid) == kObjTypeCritter) {
    CombatData& combat = object->data.critter.combat;
    const int cid = static_cast<int>(reinterpret_cast<intptr_t>(combat.who_hit_me));
    combat.who_hit_me = nullptr;
    for (Object* other : critters) {
      if (cid != -1 && other->cid == cid) {
        combat.who_hit_me = other;
        break;
      }
    }
  }
  if (depth >= kInventoryDepthMax) return;
  for (int i = 0; i < object->inventory_count; ++i) {
    if (object->inventory[i].item != nullptr) {
      resolve_one(object->inventory[i].item, critters, depth + 1);
    }
  }
}

void resolve_who_hit_me(const std::vector<Object*>& loaded) {
  std::vector<Object*> critters;
  for (int tile = 0; tile < kHexGridSize; ++tile) {
    for (ObjectListNode* node = obj_tile_list(tile); node != nullptr; node = node->next) {
      if (proto_type(node->object->pid) == kObjTypeCritter) critters.push_back(node->object);
    }
  }
  for (Object* object : loaded) resolve_one(object, critters, 0);
}

}  // namespace

const int* obj_preload_fids(int* count) {
  *count = static_cast<int>(preload.size());
  return preload.data();
}

void obj_preload_clear() {
  preload.clear();
  preload.shrink_to_fit();
}

int obj_write_record(Object* object, XFile* stream) {
  const int32_t words[kRecordWords] = {
      object->id,      object->tile,         object->x,
      object->y,       object->sx,           object->sy,
      object->frame,   object->rotation,     object->fid,
      object->flags,   object->elevation,    object->pid,
      object->cid,     object->light_radius, object->light_intensity,
      object->outline, object->sid,          object->script_index};
  if (db_fwrite_int_count(stream, words, kRecordWords) == -1) return -1;
  return proto_write_pud(object, stream);
}

int obj_read_record(Object* object, XFile* stream) {
  int32_t w[kRecordWords];
  if (db_fread_int_count(stream, w, kRecordWords) == -1) return -1;
  object->id = w[0];
  object->tile = w[1];
  object->x = w[2];
  object->y = w[3];
  object->sx = w[4];
  object->sy = w[5];
  object->frame = w[6];
  object->rotation = w[7];
  object->fid = w[8];
  object->flags = w[9];
  object->elevation = w[10];
  object->pid = w[11];
  object->cid = w[12];
  object->light_radius = w[13];
  object->light_intensity = w[14];
  object->outline = w[15];
  object->sid = w[16];
  object->script_index = w[17];
  // Tiles index the tile lists and rotations the art's six shifts.
  if (object->tile < -1 || object->tile >= kHexGridSize) {
    debug_printf("\nError: object record with tile %d", object->tile);
    return -1;
  }
  if (object->rotation < 0 || object->rotation >= kRotationCount) {
    debug_printf("\nError: object record with rotation %d", object->rotation);
    return -1;
  }
  // The instance data of items and scenery is laid out by their prototypes.
  const int type = proto_type(object->pid);
  Proto* proto;
  if ((type == kObjTypeItem || type == kObjTypeScenery) && proto_ptr(object->pid, &proto) == -1) {
    debug_printf("\nError: obj_load: proto_ptr failed on pid");
    object->inventory_count = 0;
    return -1;
  }
  if (proto_read_pud(object, stream) == -1) {
    object->inventory_count = 0;
    return -1;
  }
  object->inventory = nullptr;
  object->outline = 0;
  object->owner = nullptr;
  if (is_exit_grid(object->pid)) {
    // A saved copy holds the art given when the map was first read: given
    // again, it would move on by the shift at every visit.
    if (object->data.exit_grid.map <= 0 && art_fid_index(object->fid) <= kExitGridArtMax &&
        (map_file_flags() & kSavedMapFlag) == 0) {
      object->fid = art_id(kArtMisc, art_fid_index(object->fid) + kExitGridArtShift,
                           art_fid_anim(object->fid), 0, 0);
    }
  } else if (proto_type(object->pid) == kObjTypeItem && (map_file_flags() & kSavedMapFlag) == 0) {
    if (obj_fix_loaded_item(object) == -1) {
      object->inventory_count = 0;
      return -1;
    }
  }
  return 0;
}

int obj_fix_loaded_item(Object* object) {
  Proto* proto;
  if (proto_ptr(object->pid, &proto) == -1) {
    // A data file never ends the program: the load fails.
    debug_printf("\nError: obj_load: proto_ptr failed on pid");
    return -1;
  }
  switch (proto->item.type) {
    case kItemTypeWeapon:
      if (object->data.item.second == kUnsetWord || object->data.item.second == -1) {
        object->data.item.second = proto->item.data.weapon.ammo_pid;
      }
      object->data.item.first = proto->item.data.weapon.max_ammo;
      break;
    case kItemTypeMisc:
      if (object->data.item.first == kUnsetWord) {
        object->data.item.first = proto->item.data.misc.charges;
        if (object->data.item.first == kUnsetWord) {
          debug_printf("\nError: Misc Item Prototype %s: charges incorrect!",
                       proto_get_name(object->pid));
          object->data.item.first = 0;
        }
      } else if (object->data.item.first != proto->item.data.misc.charges) {
        object->data.item.first = proto->item.data.misc.charges;
      }
      break;
    default:
      break;
  }
  return 0;
}

int obj_write_with_inventory(XFile* stream, Object* object) {
  if (object == nullptr) return -1;
  return write_with_inventory(stream, object, 0);
}

int obj_read_with_inventory(XFile* stream, Object** item, int elevation, Object* owner) {
  return read_with_inventory(stream, item, elevation, owner, 0);
}

int obj_save_all(XFile* stream) {
  obj_process_seen();
  const long total_at = db_ftell(stream);
  if (db_fwrite_int(stream, 0) == -1) return -1;
  int total = 0;
  for (int elevation = 0; elevation < kElevationCount; ++elevation) {
    const long count_at = db_ftell(stream);
    if (db_fwrite_int(stream, 0) == -1) return -1;
    int count = 0;
    auto write = [&](Object* object) {
      if (object->elevation != elevation || (object->flags & kObjectNoSave) != 0) return 0;
      if (write_record_converted(object, stream) == -1) return -1;
      if (write_inventory(stream, object, 0) == -1) return -1;
      ++count;
      return 0;
    };
    // The objects off the map come first, as a map file holds them (tile
    // -1), oldest first: each read object went to the head of the list.
    std::vector<Object*> off_map;
    for (ObjectListNode* node = obj_offmap_list(); node != nullptr; node = node->next)
      off_map.push_back(node->object);
    for (auto it = off_map.rbegin(); it != off_map.rend(); ++it) {
      if (write(*it) == -1) return -1;
    }
    for (int tile = 0; tile < kHexGridSize; ++tile) {
      for (ObjectListNode* node = obj_tile_list(tile); node != nullptr; node = node->next) {
        if (write(node->object) == -1) return -1;
      }
    }
    const long end = db_ftell(stream);
    if (db_fseek(stream, count_at, 0) != 0 || db_fwrite_int(stream, count) == -1 ||
        db_fseek(stream, end, 0) != 0) {
      return -1;
    }
    total += count;
  }
  const long end = db_ftell(stream);
  if (db_fseek(stream, total_at, 0) != 0 || db_fwrite_int(stream, total) == -1 ||
      db_fseek(stream, end, 0) != 0) {
    return -1;
  }
  return 0;
}

int obj_load_all(XFile* stream) {
  fix_inventory = 0;
  if (config_get_value(&game_config, "mapper", "fix_map_inventory", &fix_inventory) != 1) {
    fix_inventory = 0;
  }
  if (config_get_value(&game_config, "preferences", "violence_level", &obj_violence_level) != 1) {
    obj_violence_level = kDefaultViolence;
  }
  int result = -1;
  int total;
  preload.clear();
  std::vector<Object*> loaded;
  if (db_fread_int(stream, &total) == 0 && count_fits(stream, total, kRecordBytesMin)) {
    result = 0;
    for (int elevation = 0; elevation < kElevationCount && result == 0; ++elevation) {
      int count;
      if (db_fread_int(stream, &count) == -1 || !count_fits(stream, count, kRecordBytesMin)) {
        result = -1;
        break;
      }
      for (int i = 0; i < count; ++i) {
        Object* object = static_cast<Object*>(internal_malloc(sizeof(Object)));
        ObjectListNode* node =
            static_cast<ObjectListNode*>(internal_malloc(sizeof(ObjectListNode)));
        if (object == nullptr || node == nullptr) {
          internal_free(object);
          internal_free(node);
          result = -1;
          break;
        }
        obj_clear_record(object);
        // A record on tile -1 is an object off the map: it goes onto the
        // off-map list.
        if (obj_read_record(object, stream) == -1) {
          internal_free(object);
          internal_free(node);
          result = -1;
          break;
        }
        preload.push_back(object->fid);
        link_script(object, true);
        obj_fix_violence(&object->fid);
        object->elevation = elevation;
        node->object = object;
        node->next = nullptr;
        obj_insert_node(node);
        loaded.push_back(object);
        if (proto_type(object->pid) == kObjTypeCritter && (object->flags & kObjectNoRemove) != 0 &&
            object->id != kDudeId) {
          object->flags &= ~kObjectNoRemove;
        }
        if (read_inventory(stream, object, elevation, 0, fix_inventory != 0) == -1) {
          result = -1;
          break;
        }
      }
    }
  } else {
    debug_printf("\nError: the object block's total is more than the file holds");
  }
  // Also after a failure: what was read stays on the map until it is cleared.
  resolve_who_hit_me(loaded);
  if (result == 0) obj_rebuild_all_light();
  obj_violence_level = -1;
  return result;
}

int obj_save_dude(XFile* stream) {
  const int32_t flags = obj_dude->flags;
  const int sid = obj_dude->sid;
  obj_dude->flags &= ~kObjectNoSave;
  obj_dude->sid = -1;
  const int result = obj_write_with_inventory(stream, obj_dude);
  obj_dude->sid = sid;
  obj_dude->flags = flags;
  // The saved-game writer closes the file after a failed row; closing it
  // here too would close it twice.
  if (db_fwrite_int(stream, tile_center()) == -1) return -1;
  return result;
}

int obj_load_dude(XFile* stream) {
  const int id = obj_dude->id;
  const int tile = obj_dude->tile;
  const int elevation = obj_dude->elevation;
  const int rotation = obj_dude->rotation;
  scr_clear_dude_script();
  Object* temp = nullptr;
  const int result = obj_read_with_inventory(stream, &temp, -1, nullptr);
  if (temp != nullptr) {
    // The read record stands in for the player; the player's own inventory
    // goes with what was there before.
    obj_inventory_free(obj_dude);
    Object* owner = obj_dude->owner;
    *obj_dude = *temp;
    obj_dude->owner = owner;
    obj_dude->flags |= kObjectNoSave;
    scr_clear_dude_script();
    obj_dude->id = id;
    // The player's record was written over where it stands.
    obj_ids_changed();
    scr_set_dude_script();
    const int read_tile = obj_dude->tile;
    const int read_elevation = obj_dude->elevation;
    const int read_rotation = obj_dude->rotation;
    obj_dude->tile = tile;
    obj_dude->elevation = elevation;
    obj_dude->rotation = rotation;
    scr_set_dude_script();
    if (read_tile != -1) obj_move_to_tile(obj_dude, read_tile, read_elevation, nullptr);
    obj_set_rotation(obj_dude, read_rotation, nullptr);
    for (int i = 0; i < obj_dude->inventory_count; ++i)
      obj_dude->inventory[i].item->owner = obj_dude;
    obj_fix_dude_who_hit_me();
    std::vector<Object*> carried;
    for (int i = 0; i < obj_dude->inventory_count; ++i)
      carried.push_back(obj_dude->inventory[i].item);
    resolve_who_hit_me(carried);
    temp->inventory = nullptr;
    temp->inventory_count = 0;
    temp->inventory_capacity = 0;
    temp->flags &= ~kObjectNoRemove;
    temp->sid = -1;
    if (obj_destroy(temp, nullptr) == -1) {
      debug_printf("\nError: obj_load_dude: Can't destroy temp object!\n");
    }
  } else {
    scr_set_dude_script();
  }
  inven_set_owner_to_player();
  int center;
  // As in the writer, the caller closes the file after a failure.
  if (db_fread_int(stream, &center) == -1) return -1;
  tile_set_center(center, kTileCenterRedraw | kTileCenterIgnoreLimits);
  return result;
}

void obj_fix_dude_who_hit_me() {
  CombatData& combat = obj_dude->data.critter.combat;
  const int cid = static_cast<int>(reinterpret_cast<intptr_t>(combat.who_hit_me));
  if (cid == -1) {
    combat.who_hit_me = nullptr;
    return;
  }
  Object** list = nullptr;
  const int count = obj_create_list(-1, map_elevation, kArtCritters, &list);
  combat.who_hit_me = nullptr;
  if (count > 0) {
    const int index = combat_find_combat_id(0, cid, list, count);
    if (index < count) combat.who_hit_me = list[index];
  }
  obj_delete_list(list);
}
