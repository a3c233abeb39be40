/*
 * Runs the map's view window and holds the state of the current map: elevation, variables,
 * entrance and names. iso_init opens the window and starts the modules that draw into its buffer;
 * map_init then picks the redraw function, loads the map texts and shows the window. A scroll
 * moves the centre tile, shifts the pixels that stay in view and redraws the strips that came in,
 * by way of v.redraw or the shorter path for sideways scrolls. The window, its buffer and the
 * scroll clock are shared through v, while each set of variables is a pointer and a count that
 * must change together.
 */
#include "world/map.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files/config.h"
#include "files/message.h"
#include "game/anim.h"
#include "game/anim_driver.h"
#include "game/game.h"
#include "game/game_input.h"
#include "game/scripts.h"
#include "platform/debug.h"
#include "platform/grbuf.h"
#include "platform/input.h"
#include "platform/mem.h"
#include "platform/svga.h"
#include "platform/win.h"
#include "rules/party_member.h"
#include "screens/worldmap/worldmap.h"
#include "ui/gmouse.h"
#include "ui/intface.h"
#include "world/art.h"
#include "world/cycle.h"
#include "world/object.h"
#include "world/object_draw.h"
#include "world/text_object.h"
#include "world/tile.h"
#include "world/tile_draw.h"

namespace {

// Each map takes three numbers from here, one for each elevation: map 4 at elevation 1 is message
// 213.
constexpr int kElevationNameBase = 200;
constexpr int kCityNameBase = 1500;
constexpr int kCityNameMax = 40;
constexpr int kViewWindowFlags = 0x02 | 0x08;  // not raised by win_show, hidden at first
constexpr int kViewWindowColor = 256;          // the window background
// How far the view's buffer may move each way inside its window's block (512 one-hex scrolls).
constexpr int kViewShiftSlack = 16384;

int32_t square_data[kElevationCount][kSquareGridSize];
int32_t* squares[kElevationCount];

struct ViewState {
  int window = -1;
  uint8_t* buffer = nullptr;
  Rect rect{0, 0, -1, -1};
  int width = 0;
  int height = 0;
  bool world_processing = false;
  uint32_t last_scroll = 0;
  // Tells a first scroll from a later one, since 0 in last_scroll could also be a real time.
  bool scrolled_once = false;
  void (*redraw)(Rect* rect) = map_redraw_game;
  MessageList messages{};
  bool messages_ready = false;
  char city_name[kCityNameMax + 1] = {};
};
ViewState v;

int var_get(const int32_t* vars, int count, int index, const char* what) {
  // Also covers a set not yet allocated, whose count is 0. The caller gets 0, which cannot be told
  // from a variable that holds 0.
  if (index < 0 || index >= count) {
    debug_printf("ERROR: attempt to reference %s var out of range: %d", what, index);
    return 0;
  }
  return vars[index];
}

int var_set(int32_t* vars, int count, int index, int value, const char* what) {
  if (index < 0 || index >= count) {
    debug_printf("ERROR: attempt to reference %s var out of range: %d", what, index);
    return -1;
  }
  vars[index] = value;
  return 0;
}

// Frees the array and makes room for count words, cleared (a fresh set of
// variables starts at 0).
int alloc_vars(int32_t** vars, int* count, int wanted) {
  if (*vars != nullptr) internal_free(*vars);
  *vars = nullptr;
  *count = 0;
  // The set is already empty here, so both an empty request and a failed allocation leave a null
  // pointer with count 0, and the range checks then refuse every index.
  if (wanted <= 0) return 0;
  *vars = static_cast<int32_t*>(internal_malloc(sizeof(int32_t) * static_cast<size_t>(wanted)));
  if (*vars == nullptr) return -1;
  memset(*vars, 0, sizeof(int32_t) * static_cast<size_t>(wanted));
  *count = wanted;
  return 0;
}

void free_vars(int32_t** vars, int* count) {
  if (*vars != nullptr) internal_free(*vars);
  *vars = nullptr;
  *count = 0;
}

const char* message_text(int number) {
  // The texts are optional: when map_init could not load them, each name lookup ends here with
  // null.
  if (!v.messages_ready) return nullptr;
  MessageListItem item{};
  return getmsg(&v.messages, &item, number);
}

// The passes of map_redraw_game after the floors, over a rect inside the view.
void draw_above_floors(Rect& clip);

// The view's buffer moved inside its window's block, and the text over the map with it.
uint8_t* shift_view(int bytes) {
  uint8_t* moved = win_shift_buffer(v.window, bytes);
  // On failure v.buffer keeps the old address. On success the view state and the text objects must
  // both learn the new one, and the caller gets it as the result.
  if (moved == nullptr) return nullptr;
  v.buffer = moved;
  text_object_set_view(moved);
  return moved;
}

}  // namespace

MapEntrance map_entrance = {-1, -1, -1};

int map_elevation = 0;
int32_t* map_global_vars = nullptr;
int num_map_global_vars = 0;
int32_t* map_local_vars = nullptr;
int num_map_local_vars = 0;
int map_script_id = -1;

// Start-up -----------------------------------------------------------------------------

int iso_init() {
  // Limits and blocking stay off while the tile and object modules start, and come back on further
  // down.
  tile_disable_scroll_limiting();
  tile_disable_scroll_blocking();
  map_data.name[0] = '\0';
  // Must come before tile_init, which is handed this table of pointers.
  map_set_square_arrays();
  v.window = win_add(0, 0, scr_size.lrx - scr_size.ulx + 1,
                     scr_size.lry - scr_size.uly + 1 - kMapViewBottomMargin, kViewWindowColor,
                     kViewWindowFlags);
  if (v.window == -1) {
    debug_printf("win_add failed in iso_init\n");
    return -1;
  }
  // Room for a long scroll across before the view's pixels have to move.
  if (win_allow_buffer_shift(v.window, kViewShiftSlack) != 0) {
    debug_printf("win_allow_buffer_shift failed in iso_init\n");
    return -1;
  }
  // Fetched once the room for shifting is set up, since tile_init and obj_init are both given this
  // address to draw to.
  v.buffer = win_get_buf(v.window);
  if (v.buffer == nullptr) {
    debug_printf("win_get_buf failed in iso_init\n");
    return -1;
  }
  if (win_get_rect(v.window, &v.rect) != 0) {
    debug_printf("win_get_rect failed in iso_init\n");
    return -1;
  }
  v.width = v.rect.lrx - v.rect.ulx + 1;
  v.height = v.rect.lry - v.rect.uly + 1;
  if (art_init() != 0) {
    debug_printf("art_init failed in iso_init\n");
    return -1;
  }
  debug_printf(">art_init\t\t");
  if (tile_init(squares, kSquareGridWidth, kSquareGridHeight, kHexGridWidth, kHexGridHeight,
                v.buffer, v.width, v.height, v.width, map_view_blit) != 0) {
    debug_printf("tile_init failed in iso_init\n");
    return -1;
  }
  tile_set_view_shift(shift_view);
  debug_printf(">tile_init\t\t");
  // Follows tile_init because the object module builds the light wedges at start-up from the
  // view's centre.
  if (obj_init(v.buffer, v.width, v.height, v.width) != 0) {
    debug_printf("obj_init failed in iso_init\n");
    return -1;
  }
  debug_printf(">obj_init\t\t");
  cycle_init();
  debug_printf(">cycle_init\t\t");
  tile_enable_scroll_blocking();
  tile_enable_scroll_limiting();
  if (intface_init() != 0) {
    debug_printf("intface_init failed int iso_init\n");
    return -1;
  }
  debug_printf(">intface_init\t");
  map_make_folders();
  map_clear_entrance();
  return 0;
}

// Returns the modules to their starting state but keeps the window and its buffer, so play can go
// on without another iso_init.
void iso_reset() {
  map_free_global_vars();
  map_free_local_vars();
  art_reset();
  tile_reset();
  obj_reset();
  cycle_reset();
  intface_reset();
  map_clear_entrance();
}

void iso_exit() {
  intface_exit();
  cycle_exit();
  obj_exit();
  art_exit();
  // The window goes after the modules that were given its buffer. The -1 keeps a second call from
  // deleting it again.
  if (v.window != -1) win_delete(v.window);
  v.window = -1;
  v.buffer = nullptr;
  map_free_global_vars();
  map_free_local_vars();
}

int map_init() {
  char* executable = nullptr;
  v.redraw = map_redraw_game;
  // The game's redraw is the default; only the value "mapper", in upper or lower case, selects the
  // one that clears first.
  if (config_get_string(&game_config, "system", "executable", &executable) == 1 &&
      executable != nullptr && strcasecmp(executable, "mapper") == 0) {
    v.redraw = map_redraw_mapper;
  }
  // A failure to load the texts is logged but does not stop the start-up; only messages_ready
  // stays false.
  if (message_init(&v.messages) != 1) {
    debug_printf("\nError initing map_msg_file!");
  } else {
    char path[64];
    snprintf(path, sizeof(path), "%smap.msg", "game\\");
    if (message_load(&v.messages, path) != 1) {
      debug_printf("\nError loading map_msg_file!");
    } else {
      v.messages_ready = true;
    }
  }
  map_reset();
  add_bk_process(gmouse_handle_hover);
  return map_open_view();
}

int map_open_view() {
  gmouse_disable(0);
  if (v.window != -1) win_show(v.window);
  return 0;
}

void map_exit() {
  if (v.window != -1) win_hide(v.window);
  gmouse_set_cursor(kMouseCursorArrow);
  remove_bk_process(gmouse_handle_hover);
  if (v.messages_ready && message_exit(&v.messages) != 1) {
    debug_printf("\nError exiting map_msg_file!");
  }
  v.messages_ready = false;
}

// World processing ------------------------------------------------------------------------

void map_enable_world_processing() {
  // Keeps a repeated call from adding anim_tick a second time.
  if (v.world_processing) return;
  text_object_enable();
  // The mouse stays off while the game's interface is disabled, even though the world runs again.
  if (game_ui_is_disabled() == 0) gmouse_enable();
  add_bk_process(anim_tick);
  scr_enable_critters();
  v.world_processing = true;
}

// Undoes the enabling steps in reverse order. The result is 1 only if the world was running, so a
// caller can tell whether it has to enable it again afterwards.
int map_disable_world_processing() {
  if (!v.world_processing) return 0;
  scr_disable_critters();
  remove_bk_process(anim_tick);
  gmouse_disable(0);
  text_object_disable();
  v.world_processing = false;
  return 1;
}

int map_world_processing_disabled() { return v.world_processing ? 0 : 1; }

// Elevation ---------------------------------------------------------------------------------

int map_get_elevation() { return map_elevation; }

int map_set_elevation(int elevation) {
  if (elevation < 0 || elevation >= kElevationCount) return -1;
  // Compared before map_elevation changes, so setting the current elevation again does not touch
  // the world map's entrance state.
  if (elevation != map_elevation) wmMapSetEntranceState(map_data.map_index, elevation, 1);
  map_elevation = elevation;
  if (obj_dude != nullptr) {
    // Drops the animations under way and puts the player on a fixed frame before the party is
    // placed around them.
    anim_clear_object(obj_dude);
    anim_set_object_frame(obj_dude, obj_dude->rotation, obj_dude->fid);
  }
  partyMemberPlaceNearPlayer();
  if (map_script_id != -1) scr_map_update_scripts();
  return 0;
}

int map_elevation_is_empty(int elevation) {
  // An elevation that does not exist counts as empty.
  if (elevation < 0 || elevation >= kElevationCount) return 1;
  return (map_data.flags & map_elevation_empty_flag(elevation)) != 0 ? 1 : 0;
}

// Variables ----------------------------------------------------------------------------------

int map_set_global_var(int index, int value) {
  return var_set(map_global_vars, num_map_global_vars, index, value, "map");
}
int map_get_global_var(int index) {
  return var_get(map_global_vars, num_map_global_vars, index, "map");
}
int map_set_local_var(int index, int value) {
  return var_set(map_local_vars, num_map_local_vars, index, value, "local");
}
int map_get_local_var(int index) {
  return var_get(map_local_vars, num_map_local_vars, index, "local");
}

// Adds variables at the end and returns the index of the first new one: with 10 present, a count
// of 3 returns 10 and makes 10 to 12 valid. Existing values keep their indexes, but the array may
// move, so pointers into it must not be kept.
int map_alloc_local_vars(int count) {
  const int first = num_map_local_vars;
  if (count <= 0) return first;
  auto* grown = static_cast<int32_t*>(
      internal_realloc(map_local_vars, sizeof(int32_t) * static_cast<size_t>(first + count)));
  // The pointer and count are still the old ones, so the existing variables stay usable after a
  // failure.
  if (grown == nullptr) {
    debug_printf("\nError: Ran out of memory!");
    return -1;
  }
  memset(grown + first, 0, sizeof(int32_t) * static_cast<size_t>(count));
  map_local_vars = grown;
  num_map_local_vars = first + count;
  return first;
}

// Replaces the whole set with cleared variables; the old values are lost, unlike with
// map_alloc_local_vars.
int map_alloc_global_vars(int count) {
  return alloc_vars(&map_global_vars, &num_map_global_vars, count);
}
int map_alloc_local_vars_array(int count) {
  return alloc_vars(&map_local_vars, &num_map_local_vars, count);
}
void map_free_global_vars() { free_vars(&map_global_vars, &num_map_global_vars); }
void map_free_local_vars() { free_vars(&map_local_vars, &num_map_local_vars); }

// Header values and names -------------------------------------------------------------------

void map_set_start(int tile, int elevation, int rotation) {
  // Writes the start position in the map's header, while map_set_entrance sets the separate
  // map_entrance. Mind that the two take tile and elevation in opposite order.
  map_data.entrance_tile = tile;
  map_data.entrance_elevation = elevation;
  map_data.entrance_rotation = rotation;
}

void map_set_entrance(int elevation, int tile, int rotation) {
  map_entrance = MapEntrance{elevation, tile, rotation};
}

void map_clear_entrance() { map_entrance = MapEntrance{-1, -1, -1}; }

void map_set_name(const char* name) { snprintf(map_data.name, sizeof(map_data.name), "%s", name); }

// The buffer must have room for kMapNameSize bytes.
void map_get_name(char* buffer) { snprintf(buffer, kMapNameSize, "%s", map_data.name); }

int map_get_index() { return map_data.map_index; }
int map_get_index_number() { return map_is_loaded() != 0 ? map_data.map_index : -1; }

const char* map_get_elevation_name(int map, int elevation) {
  if (map < 0 || map >= wmMapCount() || elevation < 0 || elevation >= kElevationCount) {
    return nullptr;
  }
  return message_text(kElevationNameBase + 3 * map + elevation);
}

const char* map_get_message(int number) { return message_text(number); }

const char* map_get_area_text(int area) { return message_text(kCityNameBase + area); }

const char* map_get_city_name(int map) {
  int area = 0;
  wmAreaOfMap(map, &area);
  return map_get_area_text(area);
}

const char* map_copy_city_name(int map) {
  int area = 0;
  wmAreaOfMap(map, &area);
  char name[kCityNameMax + 1] = {};
  wmAreaName(area, name);
  snprintf(v.city_name, sizeof(v.city_name), "%s", name);
  // The result points into v and is overwritten by the next call, so a caller that needs two names
  // must copy the first.
  return v.city_name;
}

const char* map_copy_current_city_name() { return map_copy_city_name(map_data.map_index); }

int map_get_current_city() {
  int area = 0;
  wmAreaOfMap(map_data.map_index, &area);
  return area;
}

int map_get_shared_city(int map_a, int map_b) {
  int a = 0, b = 0;
  wmAreaOfMap(map_a, &a);
  wmAreaOfMap(map_b, &b);
  return a == b ? a : -1;
}

int map_is_same_city(int map_a, int map_b) {
  const int count = wmMapCount();
  if (map_a < 0 || map_a >= count || map_b < 0 || map_b >= count) return 0;
  // Both maps have to be saved ones; otherwise the answer is 0 even for two maps of one city.
  if (wmMapIsSaved(map_a) == 0 || wmMapIsSaved(map_b) == 0) return 0;
  return map_get_shared_city(map_a, map_b) != -1 ? 1 : 0;
}

// The view -------------------------------------------------------------------------------------

int map_scroll(int dx, int dy) {
  const uint32_t now = get_time();
  // A call that comes too soon returns -2, apart from the -1 of a step that cannot be made.
  if (v.scrolled_once && elapsed_between(now, v.last_scroll) < kMapScrollInterval) return -2;
  // The clock restarts even if the step below fails, so a scroll against the edge is held to the
  // same interval.
  v.last_scroll = now;
  v.scrolled_once = true;
  return map_scroll_step(dx, dy);
}

int map_scroll_step(int dx, int dy) {
  const int step_x = kHexCellWidth * dx;
  const int step_y = 24 * dy;
  if (step_x == 0 && step_y == 0) return -1;
  int x, y;
  if (tile_to_screen(tile_center(), &x, &y, map_elevation) == -1) return -1;
  // Half a cell is added to aim at the middle of the hex instead of the corner of its box, where a
  // neighbour could be hit.
  const int tile = tile_from_screen(x + kHexCellWidth / 2 + step_x, y + kHexCellHeight / 2 + step_y,
                                    map_elevation);
  // Nothing has been drawn yet, so a refused centre leaves the picture as it was.
  if (tile == -1 || tile_set_center(tile, 0) == -1) return -1;
  uint8_t* buffer = tile_view_buffer();
  if (buffer == nullptr) return 0;
  const Rect& view = tile_view_rect();
  const int width = view.lrx - view.ulx + 1;
  const int height = view.lry - view.uly + 1;
  const int pitch = tile_view_pitch();
  // This path bypasses v.redraw, and with it the mapper's clearing, so it is kept to the game's
  // redraw. The view's buffer may move during the call, which is why the branch returns without
  // using the local buffer pointer.
  if (dy == 0 && v.redraw == map_redraw_game && tile_scroll_with_floors(step_x, map_elevation)) {
    // Moved, with the floors of the strip drawn: the strip's other passes.
    Rect strip{dx > 0 ? width - std::abs(step_x) : 0, 0, dx > 0 ? width - 1 : std::abs(step_x) - 1,
               height - 1};
    draw_above_floors(strip);
    if (v.window != -1) win_draw(v.window);
    return 0;
  }
  // Move what stays in view, then draw the strips that came in.
  const int keep_w = width - (dx != 0 ? std::abs(step_x) : 0);
  const int keep_h = height - (dy != 0 ? std::abs(step_y) : 0);
  // One of source and destination is 0 on each axis. For dy 1 in a view 480 high, rows 24 to 479
  // move to rows 0 to 455 and the strip 456 to 479 is drawn anew.
  const int src_x = step_x > 0 ? step_x : 0;
  const int dst_x = step_x < 0 ? -step_x : 0;
  const int src_y = step_y > 0 ? step_y : 0;
  const int dst_y = step_y < 0 ? -step_y : 0;
  auto move_row = [&](int row) {
    // In a sideways scroll the source and destination overlap within the row, which memmove
    // allows.
    memmove(buffer + (dst_y + row) * pitch + dst_x, buffer + (src_y + row) * pitch + src_x,
            static_cast<size_t>(keep_w));
  };
  // A step as large as the view leaves nothing to keep, and the strips then cover all of it.
  if (keep_w > 0 && keep_h > 0) {
    if (dy >= 0) {
      for (int row = 0; row < keep_h; ++row) move_row(row);
    } else {
      // Scrolling up moves rows downwards, so the last goes first; from the top, a row would be
      // overwritten before it was copied.
      for (int row = keep_h - 1; row >= 0; --row) move_row(row);
    }
  }
  if (dx != 0) {
    Rect strip{dx > 0 ? width - std::abs(step_x) : 0, 0, dx > 0 ? width - 1 : std::abs(step_x) - 1,
               height - 1};
    v.redraw(&strip);
  }
  // After a diagonal step the two strips share a corner, which is drawn twice.
  if (dy != 0) {
    Rect strip{0, dy > 0 ? height - std::abs(step_y) : 0, width - 1,
               dy > 0 ? height - 1 : std::abs(step_y) - 1};
    v.redraw(&strip);
  }
  if (v.window != -1) win_draw(v.window);
  return 0;
}

// Handed to tile_init as the way to bring a redrawn part of the view to the screen.
void map_view_blit(Rect* rect) {
  if (v.window != -1) win_draw_rect(v.window, rect);
}

namespace {

void draw_above_floors(Rect& clip) {
  // Each pass paints over the one before: roofs cover objects, and the overlays come last to stay
  // visible above the roofs.
  tile_draw_grid(&clip, map_elevation);
  obj_render_objects(&clip, map_elevation);
  tile_draw_roofs(&clip, map_elevation);
  obj_render_overlays(&clip, map_elevation);
}

}  // namespace

void map_redraw_game(Rect* rect) {
  Rect clip;
  // The passes write straight into the view's buffer, so the rect is cut to the view first; one
  // wholly outside draws nothing.
  if (rect_intersect(rect, &tile_view_rect(), &clip) == -1) return;
  tile_draw_floors(&clip, map_elevation);
  draw_above_floors(clip);
}

void map_redraw_mapper(Rect* rect) {
  Rect clip;
  if (rect_intersect(rect, &tile_view_rect(), &clip) == -1) return;
  // Cleared to 0 so that spots where no pass paints do not keep old pixels. Rect edges are
  // inclusive, hence the + 1 in width and height.
  buf_fill(tile_view_buffer() + clip.uly * tile_view_pitch() + clip.ulx, clip.lrx - clip.ulx + 1,
           clip.lry - clip.uly + 1, tile_view_pitch(), 0);
  map_redraw_game(&clip);
}

int map_view_window() { return v.window; }

void map_set_square_arrays() {
  for (int e = 0; e < kElevationCount; ++e) squares[e] = square_data[e];
}

// The arrays the grid was given (those of iso_init in the game).
int32_t* map_squares(int elevation) {
  if (elevation < 0 || elevation >= kElevationCount) return nullptr;
  int32_t* given = tile_squares(elevation);
  // Falls back on the map's own array when the tile module has none for this elevation.
  return given != nullptr ? given : square_data[elevation];
}
