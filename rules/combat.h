// Turn-based combat: the combat loop, attacks and their results.
#pragma once

#include <cstdint>

struct XFile;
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

// interim: the record that starts a combat with a first attack.
struct CombatStartInfo {
  Object* attacker;
  Object* target;
  int32_t action_points_bonus;
  int32_t to_hit_bonus;
  int32_t damage_bonus;
  int32_t min_damage;
  int32_t max_damage;  // 2147483647: no limit
  int32_t force_result_flags;
  int32_t attacker_results;
  int32_t defender_results;
};

// interim: kills a critter other than the player with a text in the monitor: the text, its
// destroy procedure, then death without a death animation.
void combat_kill_with_message(Object* critter, const char* text);

// interim: the combat state word; kCombatRunning while combat runs.
constexpr int kCombatRunning = 0x1;
extern int combat_state;
// interim: runs combat (with a first attack, or none).
void combat_run(CombatStartInfo* attack);
// interim: the team of the critter that knocked the player out, or -1.
int combat_player_knocked_out_by();
// interim: hooks of sequences marked as combat animations: one started, one ended.
void combat_attack_anim_started();
void combat_attack_anim_ended();
// interim: the free move points of the critter whose turn it is.
extern int combat_free_move;
// interim: saved-game row: the combat state; writes and reads nothing until the module is built. 0.
int combat_save(XFile* stream);
int combat_load(XFile* stream);
// interim: ends a running combat at once.
void combat_end_forced();
// interim: the critter whose turn it is; none until the turn sequence is built.
Object* combat_current_combatant();
// interim: forgets the critter's last target of the AI; nothing until the AI keeps one.
void combat_ai_info_set_last_target(Object* critter, Object* target);
