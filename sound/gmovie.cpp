#include "sound/gmovie.h"

namespace {
bool played[kGameMovieCount];
}

// interim: no movie files are read yet.
int gmovie_init() { return 0; }

// interim: only the played flags are kept until the movie player exists.
void gmovie_reset() {
  for (bool& flag : played) flag = false;
}

// interim: nothing to free yet.
void gmovie_exit() {}

// interim: movies are not shown yet; the movie only counts as played.
int gmovie_play(int movie, int flags) {
  if (movie < 0 || movie >= kGameMovieCount) return -1;
  played[movie] = true;
  return 0;
}

// interim: only the played flags are kept until the movie player exists.
int gmovie_played(int movie) {
  return movie >= 0 && movie < kGameMovieCount && played[movie] ? 1 : 0;
}
