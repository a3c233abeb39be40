// The map view and the current map: start-up of the world model, opening
// and closing the view, loading map files and carrying out map jumps.
#pragma once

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
