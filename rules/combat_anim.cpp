#include "rules/combat_anim.h"

#include "game/anim.h"

// interim: the sequence holds no steps until the attack animations are built.
int combat_attack_animation(AttackRecord* /*record*/) {
  if (anim_begin(0) == -1) return -1;
  anim_set_uninterruptible(1);
  return anim_end();
}
