/*
 * Keeps the ambient level and the light of every hex, and casts an object's light over the hexes
 * around it. light_build_offsets must run before the first cast, because obj_adjust_light finds
 * its hexes through offsets and rings. A cast takes the wedge positions in order and, at each one,
 * the six directions; shadowed reads the flags that earlier positions left in blocked, and apply
 * adds or subtracts the amount. Each write to the grid bumps grid_version, so a reader of
 * light_grid can tell when to look again. All casts share blocked, so one must end before the next
 * begins.
 */
#include "world/light.h"

#include <cstring>
#include <initializer_list>

#include "rules/perk.h"
#include "world/art.h"
#include "world/object.h"
#include "world/object_query.h"
#include "world/proto.h"
#include "world/tile.h"

namespace {

constexpr int kParities = 2;
// Extended flags of walls that say from where a wall is lit.
constexpr int32_t kWallLitEastOrCorner = 0x8000000 | 0x40000000;
constexpr int32_t kWallLitNorthCorner = 0x10000000;
constexpr int32_t kWallLitSouthCorner = 0x20000000;

int ambient = kLightMax;
int grid[kElevationCount][kHexGridSize];
uint32_t grid_version = 0;  // bumped at every write to the grid
// Differences between hex numbers, not hex numbers. The same step changes the number differently
// in odd and even columns, hence one table for each parity.
int offsets[kParities][kRotationCount][kLightWedgePositions];
int rings[kLightWedgePositions];
// Scratch of one cast: true where light is stopped, either by an object on the hex or because the
// hex is itself in shadow.
bool blocked[kRotationCount][kLightWedgePositions];

// The redraw size of each radius, centred on the light's hex.
Rect rect_size(int radius) { return Rect{0, 0, 96 + 64 * radius, 42 + 32 * radius}; }

bool args_valid(int elevation, int tile) {
  return elevation >= 0 && elevation < kElevationCount && tile >= 0 && tile < kHexGridSize;
}

// Numbers the positions row by row: 0 to 7 get rings 1 to 8, 8 to 14 rings 2 to 8, and so on to
// position 35 in ring 8. light_build_offsets runs the same two loops, and the two must stay in
// step.
void build_rings() {
  int k = 0;
  for (int m = 0; m < kLightRadiusMax; ++m) {
    for (int l = 1; l <= kLightRadiusMax - m; ++l) rings[k++] = m + l;
  }
}

// Whether position k of direction d lies in the shadow of positions of lower
// rings: b(j) is direction d's blocked flag at j, n(j) that of direction
// d + 1.
bool shadowed(int d, int k) {
  const bool* bd = blocked[d];
  const bool* nd = blocked[(d + 1) % kRotationCount];
  auto b = [bd](int j) { return bd[j]; };
  auto n = [nd](int j) { return nd[j]; };
  // The numbers are wedge positions, so this table holds only for the order set by build_rings.
  // Position 8, for example, is one step to the side and one ahead, and is dark only when the
  // first hexes of both neighbouring directions are blocked.
  switch (k) {
    case 0:
      return false;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
      // Straight ahead, one blocked hex darkens the rest: a block at 2 shadows 3, which is then
      // marked blocked and shadows 4, up to 7.
      return b(k - 1);
    case 8:
      return b(0) && n(0);
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
      return b(k - 1) && b(k - 8);
    case 15:
      return b(8) && n(1);
    case 16:
      return b(8) || (b(9) && b(15));
    case 17:
      return (b(8) && (b(9) || b(10))) || ((b(9) || b(10)) && b(16)) || (b(9) && (b(10) || b(15)));
    case 18:
      return (b(10) && b(16)) || b(9) || (b(17) && (b(0) || b(9) || b(10) || b(11)));
    case 19:
      return (b(11) && (b(17) || b(18))) || b(9) || b(10) || (b(12) && b(18));
    case 20:
      return (b(8) && (b(2) || b(11) || b(12))) || ((b(2) || b(11) || b(12)) && b(9)) || b(10) ||
             (b(11) && (b(16) || b(17) || b(18) || b(19)));
    case 21:
      return (b(8) && n(1)) || (b(15) && n(2));
    case 22:
      return (b(8) && (n(1) || b(15) || b(21))) || ((b(9) || b(21)) && b(15)) ||
             ((b(15) || b(21)) && b(16));
    case 23:
      return b(16) || b(3) || (b(9) && b(15)) || (b(17) && b(22));
    case 24:
      return (b(16) && (b(0) || b(9) || b(10) || b(17) || b(18))) ||
             ((b(15) || b(16) || b(23)) && b(9)) || b(8) || ((b(15) || b(22) || b(23)) && b(17)) ||
             (b(18) && b(23));
    case 25:
      return (b(9) && (b(8) || b(15) || b(16) || b(23) || b(24))) || (b(8) && b(1)) ||
             ((b(8) || b(16) || b(17) || b(24)) && b(10)) || b(17) ||
             ((b(8) || b(16) || b(23) || b(24)) && b(18)) || (b(24) && (b(0) || b(19)));
    case 26:
      return (b(15) && n(2)) || (b(8) && n(1)) || (b(21) && n(3));
    case 27:
      return (b(22) && (n(0) || b(15) || b(21) || b(26))) || (b(8) && n(1)) || b(15) ||
             (b(21) && (b(8) || b(16)));
    case 28:
      return ((b(9) || b(16) || b(23)) && b(15)) || b(8) ||
             ((n(0) || b(21) || b(22) || b(27)) && b(16)) || ((b(9) || b(17) || b(23)) && b(22)) ||
             (b(23) && b(27));
    case 29:
      return b(23) || b(8) || b(16) || (b(9) && b(15)) || (b(17) && b(22)) || (b(24) && b(28));
    case 30:
      return (b(21) && n(3)) || (b(8) && n(1)) || (b(15) && n(2)) || (b(26) && n(4));
    case 31:
      return b(21) || (b(8) && n(1)) || b(15) || ((b(8) || b(22) || b(27)) && b(26)) ||
             (b(27) && b(30));
    case 32:
      return ((b(8) || b(16) || b(28)) && b(21)) ||
             (b(15) && (b(8) || b(9) || b(16) || b(23) || b(28))) || (b(8) && n(1)) || b(22) ||
             ((b(8) || b(16) || b(23) || b(28)) && b(27)) || ((b(0) || b(31)) && b(28));
    case 33:
      return (b(26) && n(4)) || (b(8) && n(1)) || (b(15) && n(2)) || (b(21) && n(3)) ||
             (b(30) && n(5));
    case 34:
      return (b(8) && (n(2) || b(26) || b(30))) || ((n(2) || b(26) || b(30)) && b(15)) || b(21) ||
             (b(26) && (b(16) || b(22) || b(27) || b(31)));
    case 35:
      return (b(30) && n(5)) || (b(8) && n(1)) || (b(15) && n(2)) || (b(21) && n(3)) ||
             (b(26) && n(4)) || (b(33) && n(6));
    default:
      return false;
  }
}

// Whether a standing wall lets light reach its hex from direction d at
// position k.
bool wall_lit(const Object* wall, int d, int k) {
  Proto* proto;
  // A wall whose proto cannot be found counts as having no extended flags and takes the last rule
  // below.
  const int32_t ext = proto_ptr(wall->pid, &proto) == 0 ? proto_extended_flags(proto) : 0;
  // Either of the two bits is enough, and this test comes before the corner tests, so it wins when
  // a wall has several flags.
  if ((ext & kWallLitEastOrCorner) != 0) {
    return d == 4 || d == 5 || (d == 0 && k < 8) || (d == 3 && k > 15);
  }
  if ((ext & kWallLitNorthCorner) != 0) return d == 0 || d == 5;
  if ((ext & kWallLitSouthCorner) != 0) {
    return d == 0 || d == 1 || d == 4 || d == 5 || (d == 3 && k > 15);
  }
  return d == 0 || d == 1 || (d == 5 && k > 7);
}

void apply(int elevation, int tile, int amount, int remove) {
  if (remove != 0) {
    light_subtract_from_tile(elevation, tile, amount);
  } else {
    light_add_to_tile(elevation, tile, amount);
  }
}

}  // namespace

int light_get_ambient() { return ambient; }

void light_set_ambient(int level, int refresh) {
  const int old = ambient;
  int value = level + kLightPerkBonus * perk_level(obj_dude, kLightPerkNightVision);
  if (value < kLightAmbientMin) value = kLightAmbientMin;
  if (value > kLightMax) value = kLightMax;
  ambient = value;
  // Compared after the limits are applied: raising a level already at kLightMax causes no redraw.
  if (refresh != 0 && ambient != old) tile_refresh_display();
}

void light_increase_ambient(int delta, int refresh) { light_set_ambient(ambient + delta, refresh); }
void light_decrease_ambient(int delta, int refresh) { light_set_ambient(ambient - delta, refresh); }

int light_init() {
  light_reset_tiles();
  return 0;
}

void light_reset_tiles() {
  ++grid_version;
  for (auto& elevation : grid) {
    for (int& value : elevation) value = kLightBase;
  }
}

int light_get_tile(int elevation, int tile) {
  if (!args_valid(elevation, tile)) return 0;
  const int value = grid[elevation][tile];
  return value > kLightMax ? kLightMax : value;
}

uint32_t light_grid_version() { return grid_version; }

const int* light_grid(int elevation) {
  return elevation >= 0 && elevation < kElevationCount ? grid[elevation] : nullptr;
}

int light_get_tile_true(int elevation, int tile) {
  if (!args_valid(elevation, tile)) return 0;
  return grid[elevation][tile];
}

void light_set_tile(int elevation, int tile, int value) {
  if (!args_valid(elevation, tile)) return;
  ++grid_version;
  grid[elevation][tile] = value;
}

void light_add_to_tile(int elevation, int tile, int amount) {
  if (!args_valid(elevation, tile)) return;
  ++grid_version;
  // The sum is stored uncapped so that a later subtraction is exact. Two lights of 60000 make
  // 120655, read as 65536; taking one away leaves 60655.
  grid[elevation][tile] += amount;
}

void light_subtract_from_tile(int elevation, int tile, int amount) {
  if (!args_valid(elevation, tile)) return;
  ++grid_version;
  grid[elevation][tile] -= amount;
}

void light_build_offsets(int reference) {
  build_rings();
  if (reference < 0 || reference + 1 >= kHexGridSize) return;
  // Two hexes in a row have different parities, so one pass over both fills both tables.
  for (int ref : {reference, reference + 1}) {
    const int parity = ref & 1;
    for (int d = 0; d < kRotationCount; ++d) {
      int k = 0;
      for (int m = 0; m < kLightRadiusMax; ++m) {
        // Position k is reached by m steps in the next direction and then l steps in direction d,
        // which puts it in ring m + l.
        const int side = tile_in_direction(ref, (d + 1) % kRotationCount, m);
        for (int l = 1; l <= kLightRadiusMax - m; ++l) {
          offsets[parity][d][k++] = tile_in_direction(side, d, l) - ref;
        }
      }
    }
  }
}

// Only the parity is reduced to its range; direction and position must already be valid indexes.
int light_offset(int parity, int direction, int position) {
  return offsets[parity & 1][direction][position];
}

int light_ring(int position) { return rings[position]; }

int obj_adjust_light(Object* object, int remove, Rect* rect) {
  if (object == nullptr || object->light_intensity <= 0 || (object->flags & kObjectHidden) != 0 ||
      (object->flags & kObjectLightOn) == 0 || object->tile < 0 || object->tile >= kHexGridSize) {
    return -1;
  }
  // The radius indexes the ring and size tables and divides the falloff.
  if (object->light_radius > kLightRadiusMax) object->light_radius = kLightRadiusMax;
  // The limits are written back to the object, so a later removal starts from the same radius and
  // intensity. A removal cancels the earlier cast only if the tile, the elevation and the objects
  // that block light are also unchanged.
  if (object->light_radius < 0) object->light_radius = 0;
  if (object->light_intensity > kLightMax) object->light_intensity = kLightMax;
  const int intensity = object->light_intensity;
  const int radius = object->light_radius;
  const int tile = object->tile;
  const int elevation = object->elevation;
  apply(elevation, tile, intensity, remove);
  Rect area{0, 0, -1, -1};
  if (rect != nullptr) obj_bound(object, &area);
  const int parity = tile & 1;
  // Dividing by radius + 1 keeps the outermost ring above the base. Intensity 65536 with radius 8
  // gives a step of 7209: ring 1 gets 58327 and ring 8 gets 7864.
  const int step = (intensity - kLightBase) / (radius + 1);
  // Positions must be the outer loop: shadowed also reads the flags of direction d + 1, which have
  // to be set for all lower positions first.
  for (int k = 0; k < kLightWedgePositions; ++k) {
    // The flags of skipped positions stay as an earlier cast left them. That does no harm, since
    // shadowed looks only at lower rings, which are within the radius.
    if (rings[k] > radius) continue;
    const int amount = intensity - rings[k] * step;
    for (int d = 0; d < kRotationCount; ++d) {
      if (shadowed(d, k)) {
        // Marking the dark hex as blocked carries the shadow on to the positions behind it.
        blocked[d][k] = true;
        continue;
      }
      const int hex = tile + offsets[parity][d][k];
      if (hex < 0 || hex >= kHexGridSize) {
        blocked[d][k] = false;
        continue;
      }
      bool lit = true;
      bool blocks = false;
      for (ObjectListNode* node = obj_tile_list(hex); node != nullptr; node = node->next) {
        const Object* o = node->object;
        if ((o->flags & kObjectHidden) != 0 || o->elevation < elevation) continue;
        // Relies on the hex's list being ordered by elevation: past this one, nothing of interest
        // follows.
        if (o->elevation > elevation) break;
        if (rect != nullptr) {
          Rect bound;
          obj_bound(node->object, &bound);
          rect_union(&area, &bound, &area);
        }
        blocks = (o->flags & kObjectLightThru) == 0;
        if (art_fid_type(o->fid) == kArtWalls) {
          if ((o->flags & kObjectFlat) == 0 && !wall_lit(o, d, k)) lit = false;
        } else if (blocks && d >= 1 && d <= 3) {
          lit = false;
        }
        // Stopping at the first blocking object keeps blocks true; a later object that lets light
        // through would otherwise clear it.
        if (blocks) break;
      }
      if (lit) apply(elevation, hex, amount, remove);
      blocked[d][k] = blocks;
    }
  }
  if (rect != nullptr) {
    // The area to redraw joins the light's nominal size, 608 by 298 for radius 8, with the bounds
    // of the objects met, which may reach beyond it.
    Rect size = rect_size(radius);
    int x, y;
    tile_to_screen(tile, &x, &y, elevation);
    x += kHexCellWidth / 2 - size.lrx / 2;
    y += kHexCellHeight / 2 - size.lry / 2;
    Rect placed{x, y, x + size.lrx, y + size.lry};
    rect_union(&placed, &area, rect);
  }
  return 0;
}
