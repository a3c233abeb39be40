#include "world/map.h"

#include <cstdint>
#include <cstdio>

#include "game/anim_driver.h"
#include "platform/debug.h"
#include "platform/input.h"
#include "platform/mem.h"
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

int32_t* map_local_vars = nullptr;
int num_map_local_vars = 0;
int map_script_id = -1;

// interim: the local variables grow here until the map view is built.
int map_alloc_local_vars(int count) {
  if (count <= 0) return num_map_local_vars;
  auto* grown = static_cast<int32_t*>(internal_realloc(
      map_local_vars, sizeof(int32_t) * static_cast<size_t>(num_map_local_vars + count)));
  if (grown == nullptr) {
    debug_printf("\nError: Ran out of memory!");
    return -1;
  }
  for (int i = 0; i < count; ++i) grown[num_map_local_vars + i] = 0;
  map_local_vars = grown;
  int first = num_map_local_vars;
  num_map_local_vars += count;
  return first;
}

// interim: the local variables kept by map_alloc_local_vars.
int map_get_local_var(int index) {
  if (index < 0 || index >= num_map_local_vars) {
    debug_printf("ERROR: attempt to reference local var out of range: %d", index);
    return 0;
  }
  return map_local_vars[index];
}

// interim: the local variables kept by map_alloc_local_vars.
int map_set_local_var(int index, int value) {
  if (index < 0 || index >= num_map_local_vars) {
    debug_printf("ERROR: attempt to reference local var out of range: %d", index);
    return -1;
  }
  map_local_vars[index] = value;
  return 0;
}

// interim: maps are not read yet, so none is loaded.
int map_is_loaded() { return 0; }

// interim: bit 0 of the flags of the map file read last.
int map_is_saved_copy() { return map_file_flags() & 1; }

namespace {
bool world_processing = true;
}  // namespace

// interim: the flag and the animation driver's background processes until
// the map view is built.
int map_disable_world_processing() {
  bool was = world_processing;
  world_processing = false;
  remove_bk_process(anim_tick);
  remove_bk_process(anim_idle_tick);
  return was ? 1 : 0;
}

// interim: the flag and the animation driver's background processes until
// the map view is built.
void map_enable_world_processing() {
  world_processing = true;
  add_bk_process(anim_tick);
  add_bk_process(anim_idle_tick);
}

// interim: there is no view to scroll yet.
int map_scroll(int /*dx*/, int /*dy*/) { return -1; }

// interim: map 0 until maps are read.
int map_get_index() { return 0; }
// interim: no map is loaded until map files are read.
int map_get_index_number() { return -1; }
namespace {
char current_map_name[16] = "";
}  // namespace

// interim: the name kept by map_set_name and map_load_saved.
void map_get_name(char* buffer) {
  std::snprintf(buffer, sizeof(current_map_name), "%s", current_map_name);
}

// interim: the name is only kept until map files are read.
void map_set_name(const char* name) {
  std::snprintf(current_map_name, sizeof(current_map_name), "%s", name);
}

// interim: maps are not written yet; the map view leaves its saved copy in
// place.
int map_save_in_game(int /*flags*/) { return 0; }

// interim: maps are not read yet; only the name of the saved copy is kept.
int map_load_saved(const char* name) {
  map_set_name(name);
  return 0;
}

namespace {
int32_t* map_global_vars = nullptr;
int num_map_global_vars = 0;
uint32_t time_mark = 0;
}  // namespace

// interim: the map's own variables are kept here until map files are read.
int map_alloc_global_vars(int count) {
  internal_free(map_global_vars);
  map_global_vars = nullptr;
  num_map_global_vars = 0;
  if (count <= 0) return 0;
  map_global_vars = static_cast<int32_t*>(internal_malloc(sizeof(int32_t) * size_t(count)));
  if (map_global_vars == nullptr) return -1;
  for (int i = 0; i < count; ++i) map_global_vars[i] = 0;
  num_map_global_vars = count;
  return 0;
}

// interim: the map's own variables are kept here until map files are read.
int map_get_global_var(int index) {
  if (index < 0 || index >= num_map_global_vars) {
    debug_printf("ERROR: attempt to reference map var out of range: %d", index);
    return 0;
  }
  return map_global_vars[index];
}

// interim: the map's own variables are kept here until map files are read.
int map_set_global_var(int index, int value) {
  if (index < 0 || index >= num_map_global_vars) {
    debug_printf("ERROR: attempt to reference map var out of range: %d", index);
    return -1;
  }
  map_global_vars[index] = value;
  return 0;
}

// interim: the start is not kept until map files are read.
void map_set_start(int /*tile*/, int /*elevation*/, int /*rotation*/) {}

// interim: the time mark is kept here until map files are read.
uint32_t map_time_mark() { return time_mark; }
void map_set_time_mark(uint32_t ticks) { time_mark = ticks; }
