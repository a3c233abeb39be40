// The files of a slot: its folders, the slot files block (map and prototype
// copies), the backup kept while a slot is overwritten, and the helpers the
// saved-game code shares between its sources.
#pragma once

#include <cstddef>

struct XFile;

// "SAVEGAME\SLOTnn\" of a slot (0..9).
void slot_folder(int slot, char* out, size_t size);
// Creates the slot folder with its proto, critters and items folders.
void make_slot_folders(int slot);
// 1 when the slot holds a SAVE.DAT.
bool loadsave_slot_present(int slot);
// Deletes the slot's files of one extension. 0, or -1 when listing failed.
int DeleteSlotFiles(int slot, const char* extension);
// The backup of a slot before it is overwritten, and its restore.
int SaveBackup(int slot);
int RestoreSave(int slot);
int EraseSave(int slot);
// Save and load row 3: the slot files block.
int GameMap2Slot(XFile* stream);
int SlotMap2Game(XFile* stream);
// 1 for a bare file name: no folder, no drive, no "..".
bool loadsave_bare_name(const char* name);
// The slot being saved or loaded.
int loadsave_active_slot();
