#include "rules/stat.h"

#include "files/db.h"

// interim: the module has no tables yet, so there is nothing to load.
int stat_init() { return 0; }

// interim: the module keeps no game state yet.
void stat_reset() {}

// interim: the module holds nothing to free yet.
void stat_exit() {}

// interim: every stat is named until the stat tables are built.
const char* stat_name(int stat) { return stat >= 0 && stat < 38 ? "stat" : nullptr; }

// interim: the base stats stay as they are until the stat tables are built.
void stat_fill_defaults(CritterProtoData* data) { (void)data; }

// interim: every stat reads 0 until the stat tables are built.
int stat_get_value(Object* critter, int stat) {
  (void)critter;
  (void)stat;
  return 0;
}

// interim: nothing is derived until the stat tables are built.
void stat_recalc_derived(Object* critter) { (void)critter; }

// interim: the player statistics are not kept yet.
void stat_pc_reset() {}

namespace {
int32_t stat_pc_save_words[5];
}  // namespace

// interim: the player statistics are held as they were read until the module is built.
int stat_pc_save(XFile* stream) { return db_fwrite_int_count(stream, stat_pc_save_words, 5); }

// interim: the player statistics are held as they were read until the module is built.
int stat_pc_load(XFile* stream) { return db_fread_int_count(stream, stat_pc_save_words, 5); }
