// Animation sequences: the steps that walk, turn and animate objects.
#pragma once

// Start-up step; its result is not examined.
// interim: no sequences exist until the animation module is built.
int anim_init();
// New-game step: every sequence stopped.
// interim: no sequences exist until the animation module is built.
void anim_reset();
// Shutdown step.
// interim: no sequences exist until the animation module is built.
void anim_exit();

struct Object;
// interim: opens a sequence (0, or -1 when none can be started), adds a
// turn of one step counter-clockwise or clockwise, and closes it.
int anim_begin(int flags);
int anim_add_rotation_dec(Object* object);
int anim_add_rotation_inc(Object* object);
int anim_end();

// interim: stops every sequence of the object.
int anim_clear_object(Object* object);
