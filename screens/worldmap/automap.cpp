#include "screens/worldmap/automap.h"

#include "files/db.h"

// interim: no automap database is made yet.
int automap_init() { return 0; }

// interim: no automap database is kept yet.
void automap_reset() {}

// interim: no automap database is kept yet.
void automap_exit() {}

// interim: the automap window is not built yet; it closes at once.
void automap_run(int /*in_game*/, int /*scanner*/) {}

// interim: no automap database is kept yet.
int automap_vex_save() { return 0; }
namespace {
int32_t automap_save_words[1];
}  // namespace

// interim: the automap flags are held as they were read until the module is built.
int automap_save(XFile* stream) { return db_fwrite_int_count(stream, automap_save_words, 1); }

// interim: the automap flags are held as they were read until the module is built.
int automap_load(XFile* stream) { return db_fread_int_count(stream, automap_save_words, 1); }
