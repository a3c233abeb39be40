// Attack and death animations: the sequences that show an attack and its victims.
#pragma once

struct AttackRecord;

// interim: an empty combat sequence, so that both animation hooks run; 0, or -1 without one.
int combat_attack_animation(AttackRecord* record);
