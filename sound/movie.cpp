#include "sound/movie.h"

// interim: the movie layer is not built yet.
int initMovie(int /*flags*/) { return 0; }

// interim: no movie can be running yet.
void movieStop() {}

// interim: nothing was started.
void movieExit() {}

// interim: no movie file can be played yet; the start fails.
int moviePlay(int /*window*/, const char* /*file*/) { return -1; }

// interim: no movie file can be played yet; the start fails.
int moviePlayRect(int /*window*/, const char* /*file*/, int /*x*/, int /*y*/, int /*width*/,
                  int /*height*/) {
  return -1;
}

// interim: the flags are not kept yet.
int movieSetFlags(int /*flags*/) { return 0; }

// interim: no movie can be running yet.
void movieUpdate() {}

// interim: no movie can be running yet.
int moviePlaying() { return 0; }

namespace {
int movie_volume = 32767;
}

// interim: the value is kept until the movie layer is built.
void movieSetVolume(int volume) { movie_volume = volume; }

// interim: the value last set.
int movieGetVolume() { return movie_volume; }
