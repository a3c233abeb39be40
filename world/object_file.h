// Object records in files: the object block of every map file and the
// player's block of a saved game. A record is 18 big-endian words, the
// instance data of its type, then its inventory: per entry a quantity and
// the item's own record, to any depth.
#pragma once

#include <cstdint>

#include "files/xfile.h"

struct Object;

// The deepest inventory nesting a file may hold.
constexpr int kInventoryDepthMax = 32;

// The fids of the objects read by the last block read, for the art preload.
const int* obj_preload_fids(int* count);
void obj_preload_clear();
// The violence level copied for the time of one block read; -1 otherwise.
extern int obj_violence_level;

int obj_write_record(Object* object, XFile* stream);
int obj_read_record(Object* object, XFile* stream);
int obj_write_with_inventory(XFile* stream, Object* object);
// 0, -1, or -2 when the object's art is not valid (it is freed).
int obj_read_with_inventory(XFile* stream, Object** item, int elevation, Object* owner);
int obj_save_all(XFile* stream);
int obj_load_all(XFile* stream);
int obj_save_dude(XFile* stream);
int obj_load_dude(XFile* stream);
void obj_fix_dude_who_hit_me();
int obj_fix_loaded_item(Object* object);
