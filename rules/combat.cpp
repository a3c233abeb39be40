#include "rules/combat.h"

#include "game/scripts.h"
#include "rules/critter.h"
#include "ui/intface.h"
#include "world/object.h"

// interim: no combat state exists yet, so start-up always succeeds.
int combat_init() { return 0; }

// interim: no combat state exists yet.
void combat_reset() {}

// interim: no combat state exists yet.
void combat_exit() {}

// interim: the combat words are cleared here until combat is built.
void combat_data_clear(Object* critter) {
  critter->data.critter.combat.results = 0;
  critter->data.critter.combat.damage_last_turn = 0;
}

// interim: the running bit of the combat state, which nothing sets until combat is built.
int isInCombat() { return (combat_state & kCombatRunning) != 0 ? 1 : 0; }

// interim: no combat outlines until combat is built.
void combat_update_critter_outline(Object* critter, int keep) {
  (void)critter;
  (void)keep;
}

// interim: there is no combat list until combat is built.
void combat_remove_critter(Object* critter) { (void)critter; }

// interim: the search is plain until combat is built.
int combat_find_combat_id(int start, int cid, Object** objects, int count) {
  for (int i = start < 0 ? 0 : start; i < count; ++i) {
    if (objects[i]->cid == cid) return i;
  }
  return count;
}
int combat_state = 0;

// interim: no combat runs, so no start record is current.
const CombatStartInfo* combat_start_info_current() { return nullptr; }

// interim: the three steps of the kill, without combat's own bookkeeping until combat is built.
void combat_kill_with_message(Object* critter, const char* text) {
  if (critter == nullptr || critter == obj_dude) return;
  if (text != nullptr) monitor_print(text);
  if (critter->sid != -1) exec_script_proc(critter->sid, kScriptProcDestroy);
  critter_kill(critter, -1, 1);
}

// interim: combat is not built yet; it ends at once.
void combat_run(CombatStartInfo* /*attack*/) {}

// interim: nobody knocks the player out yet.
int combat_player_knocked_out_by() { return -1; }

int combat_free_move = 0;

// interim: no attack waits for its animations until combat is built.
void combat_attack_anim_started() {}
void combat_attack_anim_ended() {}
// interim: the combat state; nothing is written until the module is built.
int combat_save(XFile* /*stream*/) { return 0; }

// interim: the combat state; nothing is read until the module is built.
int combat_load(XFile* /*stream*/) { return 0; }

// interim: no combat runs yet.
void combat_end_forced() {}

// interim: no turns are taken until the turn sequence is built.
Object* combat_current_combatant() { return nullptr; }

// interim: the AI keeps no last targets until it is built.
void combat_ai_info_set_last_target(Object* critter, Object* target) {
  (void)critter;
  (void)target;
}
