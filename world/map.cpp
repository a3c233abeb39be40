#include "world/map.h"

#include <cstdint>

#include "platform/debug.h"
#include "world/art.h"
#include "world/cycle.h"
#include "world/object.h"
#include "world/tile.h"

namespace {
constexpr int kViewWidth = 640;
constexpr int kViewHeight = 380;
// Every square: the empty tile as floor and as roof.
constexpr int32_t kEmptySquare = (1 << 16) | 1;
uint8_t view_buffer[kViewWidth * kViewHeight];
int32_t square_data[3][100 * 100];
int32_t* squares[3] = {square_data[0], square_data[1], square_data[2]};
}  // namespace

// interim: of the world model the art, the grids, the objects and colour
// cycling start; start-up goes on.
int iso_init() {
  if (art_init() != 0) {
    debug_printf("art_init failed in iso_init\n");
    return -1;
  }
  debug_printf(">art_init\t\t");
  for (auto& elevation : square_data) {
    for (int32_t& square : elevation) square = kEmptySquare;
  }
  tile_disable_scroll_blocking();
  tile_disable_scroll_limiting();
  tile_init(squares, 100, 100, 200, 200, view_buffer, kViewWidth, kViewHeight, kViewWidth, nullptr);
  if (obj_init(view_buffer, kViewWidth, kViewHeight, kViewWidth) == -1) return -1;
  cycle_init();
  debug_printf(">cycle_init\t\t");
  tile_enable_scroll_blocking();
  tile_enable_scroll_limiting();
  return 0;
}

// interim: the objects and colour cycling are reset; art survives new games.
void iso_reset() {
  art_reset();
  obj_reset();
  cycle_reset();
}

// interim: colour cycling, the objects, then the art are stopped.
void iso_exit() {
  cycle_exit();
  obj_exit();
  art_exit();
}

// interim: there is no map view yet.
int map_init() { return 0; }

// interim: there is no map view yet.
void map_exit() {}

// interim: maps are not read yet; the load counts as failed.
int map_load(const char* /*name*/) { return -1; }

// interim: no map jumps can be pending yet.
int map_process_jump() { return 0; }

int map_elevation = 0;

namespace {
int file_version = 20;
int file_flags = 0;
}  // namespace

// interim: maps are not read yet; the current version stands unless set.
int map_file_version() { return file_version; }

// interim: maps are not read yet; no map is a saved copy unless set.
int map_file_flags() { return file_flags; }

// interim: stands in for the header of a map being read.
void map_set_file_header(int version, int flags) {
  file_version = version;
  file_flags = flags;
}

namespace {
MapJump pending_jump{0, 0, 0, 0};
}  // namespace

// interim: a jump is kept, not carried out, until map files are read.
int map_request_jump(const MapJump* jump) {
  pending_jump = *jump;
  return 0;
}

// interim: the kept jump.
const MapJump& map_pending_jump() { return pending_jump; }

// interim: only the elevation word changes until the map view is built.
int map_set_elevation(int elevation) {
  if (elevation < 0 || elevation > 2) return -1;
  map_elevation = elevation;
  return 0;
}
