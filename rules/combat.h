// Turn-based combat: the combat loop, attacks and their results.
#pragma once

struct Object;

// Start-up step: clears the combat state and loads the combat messages.
// 0 on success; non-zero ends start-up.
// interim: no combat state exists yet, so start-up always succeeds.
int combat_init();
// New-game step: combat back to idle.
// interim: no combat state exists yet.
void combat_reset();
// Shutdown step.
// interim: no combat state exists yet.
void combat_exit();

// interim: clears the per-attack results and the damage taken last turn of a critter.
void combat_data_clear(Object* critter);
// interim: 1 while combat runs.
int isInCombat();
// interim: gives a critter its combat outline after it moved, during combat.
void combat_update_critter_outline(Object* critter, int keep);
// interim: takes a critter out of the combat list.
void combat_remove_critter(Object* critter);
// interim: the index of the first object from start whose cid is cid, or count.
int combat_find_combat_id(int start, int cid, Object** objects, int count);
