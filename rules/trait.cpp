#include "rules/trait.h"

#include "files/db.h"

// interim: the module has no tables yet, so there is nothing to load.
int trait_init() { return 0; }

// interim: the module keeps no game state yet.
void trait_reset() {}

// interim: the module holds nothing to free yet.
void trait_exit() {}

namespace {
int32_t trait_save_words[2];
}  // namespace

// interim: the chosen traits are held as they were read until the module is built.
int trait_save(XFile* stream) { return db_fwrite_int_count(stream, trait_save_words, 2); }

// interim: the chosen traits are held as they were read until the module is built.
int trait_load(XFile* stream) { return db_fread_int_count(stream, trait_save_words, 2); }
