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
