#include "sound/movie.h"

// interim: the movie layer is not built yet.
int initMovie(int /*flags*/) { return 0; }

// interim: no movie can be running yet.
void movieStop() {}

// interim: nothing was started.
void movieExit() {}
