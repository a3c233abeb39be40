// The map view and the current map: start-up of the world model, opening
// and closing the view, loading map files and carrying out map jumps.
#pragma once

#include <cstdint>

// Start-up step of the world model (art, tiles, objects, colour cycling and
// the interface bar): 0, non-zero ends start-up.
// interim: of the world model only the art is started; start-up goes on.
int iso_init();
// New-game step of the world model.
// interim: of the world model only the art is reset (it survives new games).
void iso_reset();
// Shutdown step of the world model.
// interim: of the world model only the art is stopped.
void iso_exit();
// Opens the map view. 0, or -1.
// interim: there is no map view yet.
int map_init();
// Closes the map view.
// interim: there is no map view yet.
void map_exit();
// Loads a map file from "maps\\". 0, or -1.
// interim: maps are not read yet; the load counts as failed.
int map_load(const char* name);
// Carries out a pending map change. 0.
// interim: no map jumps can be pending yet.
int map_process_jump();

// interim: the map view keeps the current elevation; 0 until it is built.
extern int map_elevation;
// interim: the version and flags words of the map file being read (bit 0 of
// the flags: a saved copy); 20 and 0 until map files are read, or what the
// setter gave.
int map_file_version();
int map_file_flags();
void map_set_file_header(int version, int flags);
// interim: what a player's move asks of the map: a map jump and the current
// elevation.
struct MapJump {
  int map;
  int elevation;
  int tile;
  int rotation;
};
int map_request_jump(const MapJump* jump);
// interim: the jump last requested (map 0 when none).
const MapJump& map_pending_jump();
int map_set_elevation(int elevation);
// interim: the map state that the game's scripts read until the map view is
// built. The map's local variables (the scripts' slices live in them), the
// sid of the map script (-1 for none), and whether a map is loaded and came
// from its saved copy (header flag bit 0).
extern int32_t* map_local_vars;
extern int num_map_local_vars;
extern int map_script_id;
int map_alloc_local_vars(int count);
int map_get_local_var(int index);
int map_set_local_var(int index, int value);
int map_is_loaded();
int map_is_saved_copy();

// interim: world processing off (1 when it was on) and on again.
int map_disable_world_processing();
void map_enable_world_processing();
// interim: scrolls the view by whole screens of hexes; 0, or -1.
int map_scroll(int dx, int dy);

// interim: the index of the current map in the world map's table.
int map_get_index();
// interim: the index of the current map in the map list; -1 until maps are loaded.
int map_get_index_number();
// interim: the current map's file name ("" when none).
void map_get_name(char* buffer);
void map_set_name(const char* name);
// interim: writes the current map as its saved copy under the save root's
// MAPS folder. 0, or -1.
int map_save_in_game(int flags);
// interim: loads a saved copy from the save root's MAPS folder. 0, or -1.
int map_load_saved(const char* name);

// interim: the map's own variables (map_alloc_global_vars gives a fresh,
// zeroed set; the getter gives 0 and the setter -1 out of range), its start, and its time mark (the
// game time of the last visit, 0 when none).
int map_alloc_global_vars(int count);
int map_get_global_var(int index);
int map_set_global_var(int index, int value);
void map_set_start(int tile, int elevation, int rotation);
uint32_t map_time_mark();
void map_set_time_mark(uint32_t ticks);
