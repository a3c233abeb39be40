#include "sound/gmovie.h"

#include <cstdint>

#include "files/db.h"

// interim: no movie files are read yet.
int gmovie_init() { return 0; }

// interim: no played flags are kept until the movie player exists.
void gmovie_reset() {}

// interim: nothing to free yet.
void gmovie_exit() {}

// interim: movies are not shown yet; the movie ends at once.
int gmovie_play(int /*movie*/, int /*flags*/) { return 0; }

// interim: no movie counts as played until the movie player keeps its flags.
int gmovie_played(int movie) {
  (void)movie;
  return 0;
}
// interim: movies end at once, so none is ever playing.
int gmovie_is_playing() { return 0; }

namespace {
uint8_t played_flags[kGameMovieCount];
}  // namespace

// interim: the played flags are held as they were read until the movie player keeps them.
int gmovie_save(XFile* stream) {
  return db_fwrite_byte_count(stream, played_flags, kGameMovieCount);
}

// interim: the played flags are held as they were read until the movie player keeps them.
int gmovie_load(XFile* stream) {
  return db_fread_byte_count(stream, played_flags, kGameMovieCount);
}
