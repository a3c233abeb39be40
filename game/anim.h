// Animation sequences: the steps that walk, turn and animate objects.
#pragma once

// Start-up step; its result is not examined.
int anim_init();
// New-game step: every sequence stopped.
void anim_reset();
// Shutdown step.
void anim_exit();
