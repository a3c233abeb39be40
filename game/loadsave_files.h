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
// The end of a save that wrote everything: the slot's files are written out
// to the disk, then its SAVE.BAK goes (from then on the new files are the
// slot's), then its other backups. 0, or -1 (nothing removed) when a file
// could not be written out.
int SaveCommit(int slot);
// A slot whose save did not end (the program was killed or the machine
// stopped in the middle: its SAVE.BAK is still there, or backups without a
// SAVE.DAT) is put back as its backups hold it; backups left by a save that
// did end are removed. 0, or -1 when the backups could not be put back.
int RecoverSlot(int slot);
// A test hook: with VL_TEST_SAVE_STOP_AT=n in the environment, the process
// kills itself at the n-th step of a save (a row written, a file moved,
// copied or removed), as a crash or a kill would stop it there.
void loadsave_test_step(const char* what);
void loadsave_test_steps_restart();
// Save and load row 3: the slot files block.
int GameMap2Slot(XFile* stream);
int SlotMap2Game(XFile* stream);
// 1 for a bare file name: no folder, no drive, no "..".
bool loadsave_bare_name(const char* name);
// The slot being saved or loaded.
int loadsave_active_slot();
