// The automap: the window that sketches the current map level from what the
// player has seen, and "AUTOMAP.DB", the packed sketches of every map level
// the player has left (read back by the wrist computer's automap page).
#pragma once

#include <cstdint>

struct XFile;

// The automap database's header: the file size and one entry offset per map
// level (index map * 3 + elevation): -1 never kept, 0 no entry yet, else the
// file offset of the entry.
constexpr int kAutomapMaps = 160;
constexpr int kAutomapElevations = 3;
constexpr int kAutomapEntries = kAutomapMaps * kAutomapElevations;
struct AutomapHeader {
  uint8_t version;
  int32_t data_size;
  int32_t offsets[kAutomapEntries];
};

// Start-up and new-game steps: the flags word cleared and a fresh database. 0.
int automap_init();
int automap_reset();
// Shutdown step: the working "AUTOMAP.DB" is deleted. 0.
int automap_exit();

// Saved-game row: the flags word (one int32). 0, or -1.
int automap_save(XFile* stream);
int automap_load(XFile* stream);

// The automap window of the current elevation; in_game draws the live game
// view, scanner shows living critters.
void automap_run(int in_game, int scanner);
// Draws the live view of an elevation into the automap window.
void automap_draw(int window, int elevation, const uint8_t* background, int flags);

// Stores the current map level in the database: 1 stored, 0 the map is never
// kept, -1 on failure.
int automap_vex_save();
// Reads a map level's entry into the grid buffer. 0, or -1.
int AM_ReadEntry(int map, int elevation);
// Draws a map level's entry into the wrist computer's window. 0, or -1.
// The sketch is 200 by 200 pixels, one pixel a hex and one screen row a map
// row, with its top left corner at window position (kAutomapVexX,
// kAutomapVexY): centred across the wrist computer's text panel (374 by 410
// pixels at (254, 46)), under the panel's title, city and level lines and
// above its bottom line, so that nothing is drawn outside the panel. Hexes
// without a wall or scenery leave the window as it was; the caller restores
// the panel before drawing another level. Drawing is also clipped to the
// window.
constexpr int kAutomapVexX = 341;
constexpr int kAutomapVexY = 230;
constexpr int kAutomapVexSize = 200;
int automap_draw_vex(int window, int map, int elevation);
// Reads the database header; *out points at the module's header record. 0, or -1.
int ReadAMList(AutomapHeader** out);
// 0 when the map may appear in the wrist computer's automap list, -1 when not.
int automap_map_listed(int map);
// 1 when the map level is one the database keeps.
int automap_is_kept(int map, int elevation);

// The flags word: bit 0 the live game view, bit 1 high detail, bit 2 the
// scanner.
int automap_flags_word();
// The grid buffer AM_ReadEntry fills: 200 rows of 50 bytes, two bits a hex
// (0 nothing, 1 wall, 2 scenery), each row's bytes from the high bits down
// giving the columns 199 to 0.
const uint8_t* automap_grid();
