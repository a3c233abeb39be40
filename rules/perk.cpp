#include "rules/perk.h"

#include "files/db.h"

// interim: the module has no tables yet, so there is nothing to load.
int perk_init() { return 0; }

// interim: the module keeps no game state yet.
void perk_reset() {}

// interim: the module holds nothing to free yet.
void perk_exit() {}

// interim: every perk is named until the perk tables are built.
const char* perk_name(int perk) { return perk >= 0 && perk < 119 ? "perk" : nullptr; }

// interim: nobody has a perk until the perk tables are built.
int perk_level(Object* critter, int perk) {
  (void)critter;
  (void)perk;
  return 0;
}

namespace {
int32_t perk_save_words[119];
}  // namespace

// interim: the perk ranks of the player's row are held as they were read until the module is built.
int perk_save(XFile* stream) { return db_fwrite_int_count(stream, perk_save_words, 119); }

// interim: the perk ranks of the player's row are held as they were read until the module is built.
int perk_load(XFile* stream) { return db_fread_int_count(stream, perk_save_words, 119); }
