#include "rules/critter.h"

#include "world/object.h"

// interim: the module has no tables yet, so there is nothing to load.
int critter_init() { return 0; }

// interim: the module keeps no game state yet.
void critter_reset() {}

// interim: the module holds nothing to free yet.
void critter_exit() {}

// interim: one neutral name until the critter names are built.
const char* critter_name(Object* critter) {
  (void)critter;
  return "None";
}

// interim: no character file is read until the critter module is built.
int critter_read_player_file(const char* path) {
  (void)path;
  return 0;
}

// interim: hit points stay as they are until the critter module is built.
int critter_adjust_hit_points(Object* critter, int delta) {
  (void)critter;
  (void)delta;
  return 0;
}

// interim: a critter can act unless its combat results say dead or knocked out.
int critter_is_active(Object* critter) {
  if (critter == nullptr || (critter->pid >> 24) != 1) return 0;
  return (critter->data.critter.combat.results & (kCombatResultDead | kCombatResultKnockedOut)) ==
         0;
}
// interim: critters are not knocked out yet.
int critter_wake_up_event(Object* /*object*/, void* /*data*/) { return 0; }
// interim: every knock-out event goes with the map.
int critter_wake_up_filter(Object* /*object*/, void* /*data*/) { return 1; }
// interim: poison has no effect yet.
int critter_poison_event(Object* /*object*/, void* /*data*/) { return 0; }
// interim: radiation has no effect yet.
int critter_radiation_event(Object* /*object*/, void* /*data*/) { return 0; }
// interim: radiation events carry no data yet.
int critter_radiation_read(XFile* /*stream*/, void** data) {
  *data = nullptr;
  return 0;
}
// interim: radiation events carry no data yet.
int critter_radiation_write(XFile* /*stream*/, void* /*data*/) { return 0; }
// interim: sneaking is not checked yet.
int critter_sneak_event(Object* /*object*/, void* /*data*/) { return 0; }
// interim: every sneak event goes with the map.
int critter_sneak_filter(Object* /*object*/, void* /*data*/) { return 1; }
// interim: no radiation is counted yet.
int critter_daily_radiation_check(Object* /*critter*/) { return 0; }
