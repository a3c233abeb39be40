#include "game/anim.h"

// interim: no sequences exist until the animation module is built.
int anim_init() { return 0; }

// interim: no sequences exist until the animation module is built.
void anim_reset() {}

// interim: no sequences exist until the animation module is built.
void anim_exit() {}

// interim: no sequence can be started until the animation module is built.
int anim_begin(int /*flags*/) { return -1; }

// interim: no sequence is open.
int anim_add_rotation_dec(Object* /*object*/) { return -1; }

// interim: no sequence is open.
int anim_add_rotation_inc(Object* /*object*/) { return -1; }

// interim: no sequence is open.
int anim_end() { return -1; }

// interim: no sequence exists to stop.
int anim_clear_object(Object* /*object*/) { return 0; }
