/*
 * Answers questions about the objects on the hex map: which ones there are, where their frames lie
 * on screen, how far apart they are, what blocks a hex and what lies under a point. It also sets
 * outlines and keeps a bitmap of seen hexes. The find functions share one cursor, so a new walk,
 * or a list or outline function that walks by it, replaces a walk in progress. Bounds and hit
 * tests both take an object's place from frame_place, so they agree. The blocking scans stop at
 * the first object of a higher elevation and so rely on tile lists sorted by elevation.
 */
#include "world/object_query.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "platform/mem.h"
#include "platform/svga.h"
#include "ui/gmouse.h"
#include "world/art.h"
#include "world/map.h"
#include "world/proto.h"
#include "world/tile.h"

// Filled by obj_blocking_at_first_critter_passable and not set back to null here; a caller that
// wants a critter passed over must clear it first.
Object* obj_first_blocking_critter = nullptr;

namespace {

constexpr int kSeenBytes = 5001;
constexpr int kSeenRowBytes = kHexGridWidth / 8;  // 25
// A seen byte marks the rows from 16 above to 15 below its own, and two bytes (16 hexes) to either
// side.
constexpr int kNearRowsAbove = 16;
constexpr int kNearRows = 32;
constexpr int kNearColumnBytes = 2;
// The window of hexes under the mouse: columns and rows from the point
// 320 left and 240 above it.
constexpr int kPointWindowColumns = 20;
constexpr int kPointWindowRows = 30;
constexpr int kPointWindowLeft = 320;
constexpr int kPointWindowTop = 240;
constexpr int kHighlightKind = 16;
constexpr int kViewBarHeight = 100;
// Wall extended flags of the see-through rules.
constexpr int32_t kWallEastOrCorner = 0x8000000 | static_cast<int32_t>(0x80000000u);
constexpr int32_t kWallNorthCorner = 0x10000000;
constexpr int32_t kWallSouthCorner = 0x20000000;

// One bit per hex: byte tile >> 3, bit tile & 7. near_bits has the same layout and is rebuilt by
// each obj_process_seen.
uint8_t seen[kSeenBytes];
uint8_t near_bits[kSeenBytes];
bool items_highlighted = false;

// The one iteration cursor.
struct Cursor {
  int elevation;  // -1: every elevation
  int tile;       // -1: one hex only (find_first_at_tile)
  // While this is not -1, advance stops at the end of that hex's list instead of moving on over
  // the grid.
  int single_tile;
  ObjectListNode* node;
};
Cursor cursor{-1, 0, -1, nullptr};

bool tile_valid(int tile) { return tile >= 0 && tile < kHexGridSize; }

// Tests the art type, not the object's own hidden flag: walks leave out hidden types but still
// return objects with kObjectHidden set.
bool visible_type(const Object* o) { return art_type_is_hidden(art_fid_type(o->fid)) == 0; }

// The first hex from tile on whose list holds an object; kHexGridSize when none.
int next_occupied(int tile) {
  if (tile < 0) tile = 0;
  if (tile >= kHexGridSize) return kHexGridSize;
  const uint64_t* occupied = obj_occupied_hexes();
  int word = tile >> 6;
  // Masks off the hexes before tile in its own word. For tile 70 that is word 1 with bits 0 to 5
  // cleared, so hex 70 itself can still be found.
  uint64_t bits = occupied[word] & (~uint64_t(0) << (tile & 63));
  constexpr int kWords = (kHexGridSize + 63) / 64;
  while (bits == 0) {
    if (++word >= kWords) return kHexGridSize;
    bits = occupied[word];
  }
  return std::min(word * 64 + std::countr_zero(bits), int(kHexGridSize));
}

// The next object from the cursor's node on, moving over hexes as needed.
Object* advance(ObjectListNode* node) {
  for (;;) {
    while (node != nullptr) {
      Object* o = node->object;
      if ((cursor.elevation == -1 || o->elevation == cursor.elevation) && visible_type(o)) {
        // The cursor stays on the node just returned, and the next step follows its next pointer.
        // The node must therefore still exist then, or be reported to obj_iteration_forget.
        cursor.node = node;
        return o;
      }
      node = node->next;
    }
    if (cursor.single_tile != -1) break;
    // On to the next hex whose list holds an object.
    cursor.tile = next_occupied(cursor.tile + 1);
    if (cursor.tile >= kHexGridSize) break;
    node = obj_tile_list(cursor.tile);
  }
  // Parks the cursor past the grid, so that further calls of next keep returning null.
  cursor.node = nullptr;
  cursor.tile = kHexGridSize;
  return nullptr;
}

Object* start(int elevation, int tile, int single) {
  cursor.elevation = elevation;
  cursor.tile = tile;
  cursor.single_tile = single;
  cursor.node = nullptr;
  // The cursor was reset above, so after a bad tile the next calls return null too and do not
  // continue the former walk.
  if (!tile_valid(tile)) return nullptr;
  return advance(obj_tile_list(tile));
}

Object* next() {
  if (cursor.node == nullptr) return nullptr;
  return advance(cursor.node->next);
}

int art_type(const Object* o) { return art_fid_type(o->fid); }
bool is_standing(const Object* o) {
  const int type = art_type(o);
  return type == kArtCritters || type == kArtScenery || type == kArtWalls;
}

// Where an object's frame lies on screen; false when its art cannot be
// locked or its hex is off the grid.
bool frame_place(Object* o, Art* art, int* left, int* top, int* width, int* height) {
  if (art_frame_width_height(art, o->frame, o->rotation, width, height) == -1) return false;
  // An object off the map has no hex; its sx and sy are the top left corner of the frame.
  if (o->tile == -1) {
    *left = o->sx;
    *top = o->sy;
    return true;
  }
  int x, y;
  if (tile_to_screen(o->tile, &x, &y, o->elevation) == -1) return false;
  int shift_x = 0;
  int shift_y = 0;
  art_direction_shift(art, o->rotation, &shift_x, &shift_y);
  // The frame stands on the hex centre, moved by the art's shift for this rotation and the
  // object's own offset. It is centred across, and its bottom row is cy: a 40 x 60 frame at cx
  // 100, cy 200 gets left 80 and top 141, covering rows 141 to 200.
  const int cx = x + kHexCellWidth / 2 + shift_x + o->x;
  const int cy = y + kHexCellHeight / 2 + shift_y + o->y;
  *left = cx - *width / 2;
  *top = cy - *height + 1;
  return true;
}

// The blocking rules: on the hex itself, and on a neighbour for objects
// with the multi-hex flag.
using BlockRule = bool (*)(const Object* o, bool neighbour);

bool blocks_movement(const Object* o, bool) {
  return is_standing(o) && (o->flags & kObjectNoBlock) == 0;
}

// On the hex itself an object lets a shot pass only when it has both kObjectNoBlock and
// kObjectShootThru. Reaching over from a neighbouring hex, kObjectNoBlock alone is enough.
bool blocks_shot(const Object* o, bool neighbour) {
  if (!is_standing(o)) return false;
  if (neighbour) return (o->flags & kObjectNoBlock) == 0;
  return (o->flags & kObjectNoBlock) == 0 || (o->flags & kObjectShootThru) == 0;
}

// Calls found for each blocking object in list order, the hex first, then
// the six neighbours; stops when found returns true.
template <typename Found>
Object* scan_blocking(Object* ignore, int tile, int elevation, BlockRule rule, Found found) {
  if (!tile_valid(tile)) return nullptr;
  ObjectListNode* const* heads = obj_tile_lists();
  int neighbours[kRotationCount];
  tile_neighbor_all(tile, neighbours);
  // Step -1 is the hex itself and 0 to 5 are its neighbours, so an object standing on the hex is
  // reported before a large one beside it.
  for (int d = -1; d < kRotationCount; ++d) {
    const int hex = d < 0 ? tile : neighbours[d];
    if (hex == -1) continue;
    for (ObjectListNode* node = heads[hex]; node != nullptr; node = node->next) {
      Object* o = node->object;
      // Lists are in order of elevation, so nothing further on can match.
      if (o->elevation > elevation) break;
      if (o->elevation != elevation || o == ignore || (o->flags & kObjectHidden) != 0) continue;
      // From a neighbouring hex only multi-hex objects reach over to this one.
      if (d >= 0 && (o->flags & kObjectMultiHex) == 0) continue;
      // found may turn an object down, and the scan then goes on to the next blocker. This is how
      // critters are passed over.
      if (rule(o, d >= 0) && found(o)) return o;
    }
  }
  return nullptr;
}

// A missing prototype gives 0, which obj_hit_test treats like a wall with none of the direction
// flags.
int32_t wall_extended_flags(const Object* o) {
  Proto* proto;
  return proto_ptr(o->pid, &proto) == 0 ? proto_extended_flags(proto) : 0;
}

void set_outline_items(int elevation, int kind, bool on) {
  for (Object* o = obj_find_first_at(elevation); o != nullptr; o = obj_find_next_at()) {
    // Items with an owner are left alone.
    if (art_type(o) != kArtItems || o->owner != nullptr) continue;
    if (on) {
      // An item that already has an outline colour keeps it. Switching off has no such test and
      // clears the outline of each loose item, whoever set it.
      if ((o->outline & kOutlineColorMask) == 0 && (o->flags & kObjectNoHighlight) == 0) {
        o->outline = kind;
      }
    } else {
      o->outline = 0;
    }
  }
}

// With a rect the caller gets the whole view, the screen less its lowest 100 rows, and nothing is
// drawn here. Without one the display is refreshed at once.
void report_view(Rect* rect) {
  if (rect != nullptr) {
    *rect = Rect{0, 0, scr_size.lrx - scr_size.ulx + 1,
                 scr_size.lry - scr_size.uly + 1 - kViewBarHeight};
  } else {
    tile_refresh_display();
  }
}

}  // namespace

// Iteration ------------------------------------------------------------------

Object* obj_find_first() { return start(-1, 0, -1); }
Object* obj_find_next() { return next(); }
Object* obj_find_first_at(int elevation) { return start(elevation, 0, -1); }
Object* obj_find_next_at() { return next(); }

Object* obj_find_first_at_tile(int elevation, int tile) {
  if (!tile_valid(tile)) {
    cursor.node = nullptr;
    return nullptr;
  }
  return start(elevation, tile, tile);
}

Object* obj_find_next_at_tile() { return next(); }

// Appends to ids without clearing it. The lists are walked directly, and the cursor is then left
// as a finished walk over all elevations would leave it.
void obj_collect_ids(int minimum, std::vector<int>* ids) {
  ObjectListNode* const* heads = obj_tile_lists();
  for (int tile = 0; tile < kHexGridSize; ++tile) {
    for (const ObjectListNode* node = heads[tile]; node != nullptr; node = node->next) {
      const Object* o = node->object;
      if (o->id >= minimum && visible_type(o)) ids->push_back(o->id);
    }
  }
  cursor = Cursor{-1, kHexGridSize, -1, nullptr};
}

namespace {
// No id is greater than this starting value, so obj_ids_note counts nothing until a floor is set.
int ids_floor = INT32_MAX;
uint32_t ids_changes = 0;
}  // namespace

void obj_ids_set_floor(int floor) { ids_floor = floor; }

// The number means nothing by itself; a difference from an earlier reading shows that ids have
// changed since.
uint32_t obj_ids_changes() { return ids_changes; }

// Only ids strictly above the floor count; one equal to it does not.
void obj_ids_note(const Object* object) {
  if (object != nullptr && object->id > ids_floor) ++ids_changes;
}

// Counts without looking at an id, for changes that no single object shows, such as the player's
// record being overwritten in place by obj_load_dude.
void obj_ids_changed() { ++ids_changes; }

// To be called before a node is freed. If the cursor stands on it, the walk ends there, as its
// next pointer could no longer be followed.
void obj_iteration_forget(const ObjectListNode* node) {
  if (node != nullptr && cursor.node == node) {
    cursor.node = nullptr;
    cursor.tile = kHexGridSize;
  }
}

// Geometry -----------------------------------------------------------------------

void obj_bound(Object* object, Rect* rect) {
  *rect = Rect{0, 0, 0, 0};
  // On a null object, art that cannot be locked or a hex off the grid, rect stays at the zeros set
  // above.
  if (object == nullptr) return;
  CacheEntry* handle;
  Art* art = art_lock(object->fid, &handle);
  if (art == nullptr) return;
  int left, top, width, height;
  const bool placed = frame_place(object, art, &left, &top, &width, &height);
  art_unlock(handle);
  if (!placed) return;
  *rect = Rect{left, top, left + width - 1, top + height - 1};
  // An outline reaches one pixel beyond the frame on each side. The result thus depends on whether
  // the outline is set at the time of the call.
  if ((object->outline & kOutlineColorMask) != 0) {
    rect->ulx -= 1;
    rect->uly -= 1;
    rect->lrx += 1;
    rect->lry += 1;
  }
}

int obj_dist(Object* a, Object* b) {
  if (a == nullptr || b == nullptr) return 0;
  return obj_dist_with_tiles(a, a->tile, b, b->tile);
}

// Measures between the given tiles rather than where the objects stand, so a position can be tried
// before a move. Each multi-hex object takes one off: two of them on adjacent hexes give 1 - 2 =
// -1, returned as 0.
int obj_dist_with_tiles(Object* a, int tile_a, Object* b, int tile_b) {
  if (a == nullptr || b == nullptr) return 0;
  int dist = tile_dist(tile_a, tile_b);
  if ((a->flags & kObjectMultiHex) != 0) --dist;
  if ((b->flags & kObjectMultiHex) != 0) --dist;
  return dist < 0 ? 0 : dist;
}

// Blocking --------------------------------------------------------------------------

Object* obj_blocking_at(Object* ignore, int tile, int elevation) {
  return scan_blocking(ignore, tile, elevation, blocks_movement, [](Object*) { return true; });
}

Object* obj_shot_blocking_at(Object* ignore, int tile, int elevation) {
  return scan_blocking(ignore, tile, elevation, blocks_shot, [](Object*) { return true; });
}

Object* obj_blocking_at_first_critter_passable(Object* ignore, int tile, int elevation) {
  return scan_blocking(ignore, tile, elevation, blocks_movement, [](Object* o) {
    // Only the first critter met is let through, and only while none is remembered. Afterwards
    // critters block like anything else, the remembered one included, in later calls as well.
    if (art_type(o) == kArtCritters && obj_first_blocking_critter == nullptr) {
      obj_first_blocking_critter = o;
      return false;
    }
    return true;
  });
}

Object* obj_scenery_blocking_at(Object* ignore, int tile, int elevation) {
  return scan_blocking(ignore, tile, elevation, blocks_movement,
                       [](Object* o) { return art_type(o) != kArtCritters; });
}

// Looks at this hex alone: unlike the movement and shot scans, it does not count multi-hex objects
// on the neighbours. Critters and items never block sight here.
Object* obj_sight_blocking_at(Object* ignore, int tile, int elevation) {
  if (!tile_valid(tile)) return nullptr;
  for (ObjectListNode* node = obj_tile_list(tile); node != nullptr; node = node->next) {
    Object* o = node->object;
    if (o->elevation > elevation) break;
    if (o->elevation != elevation || o == ignore || (o->flags & kObjectHidden) != 0) continue;
    const int type = art_type(o);
    if ((type == kArtScenery || type == kArtWalls) && (o->flags & kObjectLightThru) == 0) return o;
  }
  return nullptr;
}

// Hidden objects count as well; only the two mouse objects are ignored.
int obj_tile_occupied(int tile, int elevation) {
  for (ObjectListNode* node = obj_tile_list(tile); node != nullptr; node = node->next) {
    const Object* o = node->object;
    if (o->elevation == elevation && o != obj_mouse && o != obj_mouse_flat) return 1;
  }
  return 0;
}

// Returns 0 when a scroll blocker is there and -1 when there is none, so the result must not be
// tested as a plain truth value.
int obj_scroll_blocked(int tile, int elevation) {
  for (ObjectListNode* node = obj_tile_list(tile); node != nullptr; node = node->next) {
    const Object* o = node->object;
    if (o->elevation > elevation) break;
    if (o->elevation == elevation && o->pid == kScrollBlockerPid) return 0;
  }
  return -1;
}

// Lists ------------------------------------------------------------------------------

namespace {

// The objects of one art type on a whole elevation: one walk over the hexes
// that hold objects, leaving the iteration cursor where the two walks of a
// single hex's list leave it (past the last object listed).
int list_elevation(int elevation, int art_type_wanted, Object*** list) {
  // Static so that its memory is reused between calls; the caller gets a copy of its own.
  static std::vector<Object*> found;
  found.clear();
  ObjectListNode* last_node = nullptr;
  int last_tile = 0;
  for (int t = next_occupied(0); t < kHexGridSize; t = next_occupied(t + 1)) {
    for (ObjectListNode* node = obj_tile_list(t); node != nullptr; node = node->next) {
      Object* o = node->object;
      if ((o->flags & kObjectHidden) != 0 || o->elevation != elevation ||
          art_type(o) != art_type_wanted || !visible_type(o)) {
        continue;
      }
      found.push_back(o);
      last_node = node;
      last_tile = t;
    }
  }
  cursor = Cursor{elevation, kHexGridSize, -1, nullptr};
  if (found.empty()) return 0;
  auto* array = static_cast<Object**>(internal_malloc(sizeof(Object*) * found.size()));
  if (array == nullptr) return -1;
  std::copy(found.begin(), found.end(), array);
  cursor.tile = last_tile;
  cursor.node = last_node;
  // Steps once past the last object listed, to whatever visible object follows on this elevation,
  // wanted or not. The fill loop for a single hex ends the same way.
  next();
  *list = array;
  return int(found.size());
}

}  // namespace

// Returns the number of objects, 0 for none or -1 when memory runs out. The list is written only
// when there is something in it, so callers should start with a null pointer. A filled list is
// freed with obj_delete_list.
int obj_create_list(int tile, int elevation, int art_type_wanted, Object*** list) {
  if (tile == -1) return list_elevation(elevation, art_type_wanted, list);
  auto wanted = [&](const Object* o) {
    return (o->flags & kObjectHidden) == 0 && o->elevation == elevation &&
           art_type(o) == art_type_wanted;
  };
  int count = 0;
  Object* o = obj_find_first_at_tile(elevation, tile);
  for (; o != nullptr; o = obj_find_next_at_tile()) {
    if (wanted(o)) ++count;
  }
  if (count == 0) return 0;
  auto* array = static_cast<Object**>(internal_malloc(sizeof(Object*) * count));
  if (array == nullptr) return -1;
  int n = 0;
  o = obj_find_first_at_tile(elevation, tile);
  // The same walk as the counting one; the test of n keeps the writes inside the array.
  for (; o != nullptr && n < count; o = obj_find_next_at_tile()) {
    if (wanted(o)) array[n++] = o;
  }
  *list = array;
  return n;
}

void obj_delete_list(Object** list) { internal_free(list); }

// Outlines ------------------------------------------------------------------------------

int obj_outline_object(Object* object, int kind, Rect* rect) {
  if (object == nullptr || (object->outline & kOutlineColorMask) != 0 ||
      (object->flags & kObjectNoHighlight) != 0) {
    return -1;
  }
  object->outline = kind;
  // A hidden object keeps the colour but has the outline disabled.
  if ((object->flags & kObjectHidden) != 0) object->outline |= kOutlineDisabled;
  // Taken after the outline is set, so that the area includes its extra pixel.
  if (rect != nullptr) obj_bound(object, rect);
  return 0;
}

int obj_remove_outline(Object* object, Rect* rect) {
  if (object == nullptr) return -1;
  // Taken before the outline is cleared: the area to redraw must still include the pixel around
  // the frame.
  if (rect != nullptr) obj_bound(object, rect);
  object->outline = 0;
  return 0;
}

void obj_clear_all_outlines() {
  for (Object* o = obj_find_first(); o != nullptr; o = obj_find_next()) o->outline = 0;
}

void obj_highlight_items(int elevation, int kind, Rect* rect) {
  // One flag serves all elevations. A repeated call does nothing and leaves rect unwritten, and
  // obj_unhighlight_items does the same when nothing is highlighted.
  if (items_highlighted) return;
  items_highlighted = true;
  set_outline_items(elevation, kind, true);
  report_view(rect);
}

void obj_unhighlight_items(int elevation, Rect* rect) {
  if (!items_highlighted) return;
  items_highlighted = false;
  set_outline_items(elevation, 0, false);
  report_view(rect);
}

void obj_toggle_item_highlight(int elevation, Rect* rect) {
  if (items_highlighted) {
    obj_unhighlight_items(elevation, rect);
  } else {
    obj_highlight_items(elevation, kHighlightKind, rect);
  }
}

// Mouse ----------------------------------------------------------------------------------

int obj_hit_test(Object* object, int x, int y) {
  if (object == nullptr) return 0;
  // The see-through object is tested even when hidden, because the check at the end of this
  // function calls back with it.
  if ((object->flags & kObjectHidden) != 0 && object != obj_see_through) return 0;
  CacheEntry* handle;
  Art* art = art_lock(object->fid, &handle);
  if (art == nullptr) return 0;
  int result = 0;
  int left, top, width, height;
  if (frame_place(object, art, &left, &top, &width, &height) && x >= left && y >= top &&
      x < left + width && y < top + height) {
    const uint8_t* pixels = art_frame_data(art, object->frame, object->rotation);
    // Frame pixels lie row by row without padding, and 0 is transparent. With left 80, top 141 and
    // width 40, the point (90, 143) reads pixel 2 * 40 + 10 = 90.
    if (pixels != nullptr && pixels[(y - top) * width + (x - left)] != 0) result = kHitPixel;
  }
  art_unlock(handle);
  if (result == 0) return 0;
  const int32_t trans = object->flags & kObjectTransMask;
  // Replaces kHitPixel rather than adding to it, whereas kHitSeeThrough below is added.
  if (trans != 0 && (object->flags & kObjectTransNone) == 0) return kHitTranslucent;
  if (trans != 0) return result;
  const int type = art_type(object);
  if ((type != kArtScenery && type != kArtWalls) || obj_dude == nullptr) return result;
  const int o = object->tile;
  const int p = obj_dude->tile;
  const int32_t ext = wall_extended_flags(object);
  bool in_front;
  // The wall's flags choose which line through the hexes decides whether it stands in front of the
  // player: the column line, either line for a north corner, both for a south corner, otherwise
  // the row line.
  if ((ext & kWallEastOrCorner) != 0) {
    in_front = tile_above_column_line(o, p) != 0;
  } else if ((ext & kWallNorthCorner) != 0) {
    in_front = tile_above_column_line(o, p) != 0 || tile_below_row_line(p, o) != 0;
  } else if ((ext & kWallSouthCorner) != 0) {
    in_front = tile_above_column_line(o, p) != 0 && tile_below_row_line(p, o) != 0;
  } else {
    in_front = tile_below_row_line(p, o) != 0;
  }
  // Only where the see-through object has a pixel of its own at this point does the wall count as
  // opened.
  if (in_front && obj_see_through != nullptr && obj_hit_test(obj_see_through, x, y) != 0) {
    result |= kHitSeeThrough;
  }
  return result;
}

int obj_list_under_point(int x, int y, int elevation, int art_type_wanted,
                         ObjectUnderPoint** list) {
  *list = nullptr;
  // The hexes of the window in drawing order (increasing hex number).
  const int corner = tile_from_screen(x - kPointWindowLeft, y - kPointWindowTop, elevation);
  int mx = x - kPointWindowLeft;
  int my = y - kPointWindowTop;
  int shift = 16;
  if (corner != -1) {
    // Probing starts from the centre of the corner hex, so that the steps of 32 and 12 pixels land
    // near hex centres rather than on their edges.
    tile_to_screen(corner, &mx, &my, elevation);
    mx += kHexCellWidth / 2;
    my += kHexCellHeight / 2;
    // Odd rows lie half a step aside. If the corner hex's centre is right of the window's edge
    // they start to the left of it: with the edge at 80 and the centre at 84, odd rows begin at
    // 68.
    if (x - kPointWindowLeft < mx) shift = -16;
  }
  std::vector<int> hexes;
  hexes.reserve(kPointWindowColumns * kPointWindowRows);
  for (int j = 0; j < kPointWindowRows; ++j) {
    for (int k = 0; k < kPointWindowColumns; ++k) {
      const int hex = tile_from_screen(mx + 32 * k + ((j & 1) != 0 ? shift : 0), my + 12 * j, 0);
      if (hex != -1) hexes.push_back(hex);
    }
  }
  std::sort(hexes.begin(), hexes.end());
  // Two probes may fall in one hex; without this its objects would be listed twice.
  hexes.erase(std::unique(hexes.begin(), hexes.end()), hexes.end());
  int count = 0;
  for (int hex : hexes) {
    for (ObjectListNode* node = obj_tile_list(hex); node != nullptr; node = node->next) {
      Object* o = node->object;
      if (o->elevation > elevation) break;
      if (o->elevation != elevation || o == obj_see_through) continue;
      if (art_type_wanted != -1 && art_type(o) != art_type_wanted) continue;
      const int hit = obj_hit_test(o, x, y);
      if (hit == 0) continue;
      void* grown = internal_realloc(*list, sizeof(ObjectUnderPoint) * (count + 1));
      // When memory runs out the old block is still valid, so the object is left out and the list
      // stays usable.
      if (grown == nullptr) continue;
      *list = static_cast<ObjectUnderPoint*>(grown);
      (*list)[count++] = ObjectUnderPoint{hit, o};
    }
  }
  return count;
}

void obj_free_under_point_list(ObjectUnderPoint** list) {
  if (list == nullptr) return;
  internal_free(*list);
  *list = nullptr;
}

// Seen tiles ----------------------------------------------------------------------------

void obj_set_seen_tile(int tile) {
  if (tile_valid(tile)) seen[tile >> 3] |= static_cast<uint8_t>(1 << (tile & 7));
}

// Tells only of hexes marked since the last obj_process_seen, which clears the bits. Tiles off the
// grid count as not seen.
int obj_seen_tile(int tile) {
  if (!tile_valid(tile)) return 0;
  return (seen[tile >> 3] >> (tile & 7)) & 1;
}

void obj_clear_seen_tiles() { memset(seen, 0, sizeof(seen)); }

void obj_process_seen() {
  memset(near_bits, 0, sizeof(near_bits));
  for (int i = 0; i < kSeenBytes; ++i) {
    if (seen[i] == 0) continue;
    for (int k = 0; k < kNearRows; ++k) {
      // Works on whole bytes, eight hexes at a time. Hex 20100 (row 100, column 100) is in byte
      // 2512, so j runs from 2112 to 2887, rows 84 to 115, and two bytes either side make columns
      // 80 to 119.
      const int j = i - kNearRowsAbove * kSeenRowBytes + kSeenRowBytes * k;
      if (j < 0 || j >= kSeenBytes) continue;
      for (int m = j - kNearColumnBytes; m <= j + kNearColumnBytes; ++m) {
        if (m >= 0 && m < kSeenBytes) near_bits[m] = 0xFF;
      }
    }
  }
  // Seen bits carry no elevation; they are taken to belong to the player's, or to the map's
  // current one when there is no player.
  const int elevation = obj_dude != nullptr ? obj_dude->elevation : map_elevation;
  for (int tile = 0; tile < kHexGridSize; ++tile) {
    if ((near_bits[tile >> 3] & (1 << (tile & 7))) == 0) continue;
    for (ObjectListNode* node = obj_tile_list(tile); node != nullptr; node = node->next) {
      // The flag is only ever added here. obj_save_all calls this function first, so that the
      // flags are up to date in the records it writes.
      if (node->object->elevation == elevation) node->object->flags |= kObjectSeen;
    }
  }
  obj_clear_seen_tiles();
}
