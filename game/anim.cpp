#include "game/anim.h"

// interim: no sequences exist until the animation module is built.
int anim_init() { return 0; }

// interim: no sequences exist until the animation module is built.
void anim_reset() {}

// interim: no sequences exist until the animation module is built.
void anim_exit() {}
