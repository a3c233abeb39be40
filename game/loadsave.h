// Saved games: the slot files, the save and load handler tables, and the
// save and load screens.
//
// A slot is the folder SAVEGAME\SLOTnn under the save root (the
// configuration's system.master_patches). Its SAVE.DAT holds a fixed header
// with a thumbnail, then one block per row of the handler tables; the saved
// copies of the visited maps and the automap database lie next to it, and
// the prototypes of the party members in its proto folder.
#pragma once

#include <cstddef>
#include <cstdint>

struct XFile;

// Number of slots.
constexpr int kSaveSlotCount = 10;
// Number of rows of the save and load tables.
constexpr int kSaveHandlerCount = 27;
// Thumbnail of a slot: palette indices, rows top to bottom.
constexpr int kSaveThumbWidth = 224;
constexpr int kSaveThumbHeight = 133;
constexpr int kSaveThumbSize = kSaveThumbWidth * kSaveThumbHeight;
// Header sizes.
constexpr int kSaveSignatureSize = 24;
constexpr int kSaveNameSize = 32;
constexpr int kSaveDescriptionSize = 30;
constexpr int kSaveMapNameSize = 16;
constexpr int kSaveHeaderPadSize = 128;
constexpr int kSaveHeaderSize = 30051;
// The longest map name of the slot files block (its zero byte aside).
constexpr int kSaveMapNameMax = 12;

// What a slot holds.
enum SaveSlotState {
  SAVE_SLOT_EMPTY = 0,
  SAVE_SLOT_VALID = 1,
  SAVE_SLOT_CORRUPT = 2,
  SAVE_SLOT_OLDER = 3,
};

// The header of a slot without its thumbnail. Text fields always end in a
// zero byte here, whatever the file held.
struct SaveSlotHeader {
  char signature[kSaveSignatureSize + 1];
  int16_t version_major;
  int16_t version_minor;
  char release;
  char character_name[kSaveNameSize + 1];
  char description[kSaveDescriptionSize + 1];
  int16_t real_day;
  int16_t real_month;
  int16_t real_year;
  int32_t real_clock;  // the local hour plus the local minute, one sum
  int16_t game_month;
  int16_t game_day;
  int16_t game_year;
  uint32_t game_time;
  int16_t elevation;
  int16_t map_index;
  char map_name[kSaveMapNameSize + 1];
};

// One row of the handler tables: 0, or -1.
using SaveHandler = int (*)(XFile* stream);

// Start-up: root read, slot 0, working copies deleted. 0.
int InitLoadSave();
// New game: working copies deleted. 0.
int ResetLoadSave();
// Deletes the working copies of visited maps under the save root. 0.
int DeleteMapSaves();
// Deletes the files of one extension in a folder under the save root
// (folder with its trailing backslash). 0.
int DeletePatchFiles(const char* folder, const char* extension);
// Deletes one file under the save root: 0, or -1.
int DeletePatchFile(const char* folder, const char* name);

// The save root.
const char* loadsave_root();
// The current slot (0..9) and its description for the next save.
int loadsave_slot();
void loadsave_set_slot(int slot);
void loadsave_set_description(const char* description);
// The thumbnail the next save writes (kSaveThumbSize bytes; null clears it).
void loadsave_set_thumbnail(const uint8_t* pixels);

// Saves the game into the current slot. 0, or -1 with the slot as it was
// before (or erased when that could not be restored).
int SaveSlot();
// Loads a slot. 0, or -1 with the game reset.
int LoadSlot(int slot);
// The header of a slot's SAVE.DAT.
int SaveHeaderWrite(int slot, XFile* stream);
int SaveHeaderRead(int slot, XFile* stream);
// Reads the headers of every slot, each slot whose save did not end put back
// from its backups first (RecoverSlot): 10, or -1 when a present SAVE.DAT
// cannot be opened.
int GetSlotList();
// The state and header of a slot as the last GetSlotList or save left them.
int loadsave_slot_state(int slot);
const SaveSlotHeader* loadsave_slot_header(int slot);
// 1 from the start to the end of a load.
int LoadGameInProgress();

// Copies between the game's working folders and a slot (names on disk under
// the save root). 0, or -1.
int gzcopy_compress(const char* from, const char* to);
int gzcopy_decompress(const char* from, const char* to);
int gzcopy_keep(const char* from, const char* to);
int CopyFileChunked(const char* from, const char* to);

// The local date and the hour plus the minute.
void GetRealDate(int* day, int* month, int* year, int* clock_sum);
// 0.
int LoadSaveGameReset();

// The rows, for tests: row i of the load table reads what row i of the save
// table writes.
SaveHandler loadsave_save_handler(int row);
SaveHandler loadsave_load_handler(int row);
// Tests make a row fail: the row's handler is replaced (null restores the
// table's own).
void loadsave_override_handler(int row, SaveHandler save, SaveHandler load);

// Reads one map name of the slot files block (at most 12 characters, a bare
// file name): 0, or -1.
int SlotMapReadName(XFile* stream, char* name, size_t size);

// The load screen (mode 0 from the main menu, 1 in game) or the quick load
// (mode 2): 1 loaded, 0 cancelled, -1 error. The screens are in
// game/loadsave_screen.cpp.
int LoadGame(int mode);
// The save screen (mode 1) or the quick save (mode 2): 1 saved, 0
// cancelled, -1 error.
int SaveGame(int mode);
// Reads a slot's thumbnail (kSaveThumbSize bytes) from its SAVE.DAT. 0, or
// -1 with a log line.
int loadsave_read_thumbnail(int slot, uint8_t* pixels);
// Reads the save root from the configuration again.
void loadsave_read_root();
