// The map view and the current map: start-up of the world model, the map
// view window, the state of the current map (elevation, variables, the
// pending entrance, the map script, map and city names), the world's
// background work switched off around dialogs, and scrolling. Map files
// and map jumps are in world/map_file.h.
#pragma once

#include <cstdint>

#include "platform/rect.h"
#include "world/map_file.h"

// The map view: as wide as the screen, this much less high.
constexpr int kMapViewBottomMargin = 100;
// The least time between two scroll steps, in milliseconds.
constexpr uint32_t kMapScrollInterval = 33;

// Start-up, new-game reset and shutdown of the world model.
int iso_init();
void iso_reset();
void iso_exit();
// Opens the map view for a game, and closes it.
int map_init();
int map_open_view();
void map_exit();

// The world's background work (animations, fidgets, the map mouse), off
// while a dialog, a screen or a load takes over.
void map_enable_world_processing();
int map_disable_world_processing();  // 1 when it was on
int map_world_processing_disabled();

// The current elevation.
extern int map_elevation;
int map_get_elevation();
int map_set_elevation(int elevation);
int map_elevation_is_empty(int elevation);

// Map variables: the map's own (global) and the map scripts' (local).
extern int32_t* map_global_vars;
extern int num_map_global_vars;
extern int32_t* map_local_vars;
extern int num_map_local_vars;
int map_set_global_var(int index, int value);
int map_get_global_var(int index);
int map_set_local_var(int index, int value);
int map_get_local_var(int index);
int map_alloc_local_vars(int count);
int map_alloc_global_vars(int count);
int map_alloc_local_vars_array(int count);
void map_free_global_vars();
void map_free_local_vars();

// The sid of the map script, -1 for none.
extern int map_script_id;
// Gives the map the script of header field `list_index` (0 or a negative
// number: none), made as a map load makes it but without its enter
// procedure; the map script it had is removed. 0, or -1 when the script
// cannot be made.
int map_set_script(int list_index);

// Header values and names.
void map_set_start(int tile, int elevation, int rotation);
// The entrance the next load uses; -1 in all three when none.
struct MapEntrance {
  int elevation;
  int tile;
  int rotation;
};
extern MapEntrance map_entrance;
void map_set_entrance(int elevation, int tile, int rotation);
void map_clear_entrance();
void map_set_name(const char* name);
void map_get_name(char* buffer);
int map_get_index();
// The same, -1 while no map is loaded.
int map_get_index_number();
// Message 200 + 3 x map + elevation of "map.msg", or null.
const char* map_get_elevation_name(int map, int elevation);
const char* map_get_city_name(int map);
// Any message of "map.msg", or null.
const char* map_get_message(int number);
// Message 1500 + area of "map.msg" (the area's name), or null.
const char* map_get_area_text(int area);
const char* map_copy_city_name(int map);
const char* map_copy_current_city_name();
int map_get_current_city();
int map_is_same_city(int map_a, int map_b);
int map_get_shared_city(int map_a, int map_b);

// The view: one scroll step (-1, 0 or 1 each way; 0, -1 refused, -2 too
// soon), the blit given to the grid, and the redraw of a rectangle.
int map_scroll(int dx, int dy);
// The same step without the rate limit (0 or -1).
int map_scroll_step(int dx, int dy);
void map_view_blit(Rect* rect);
void map_redraw_game(Rect* rect);
void map_redraw_mapper(Rect* rect);
// The view window, -1 before iso_init.
int map_view_window();
// The three square arrays.
void map_set_square_arrays();
int32_t* map_squares(int elevation);
