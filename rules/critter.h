// Critters: names, hit points, poison and radiation, kill counters and the player's character file.
#pragma once

#include "files/xfile.h"

struct Object;

// Start-up step: loads the module's messages and tables. 0 on success.
// interim: the module has no tables yet, so there is nothing to load.
int critter_init();
// New-game step: back to a fresh game.
// interim: the module keeps no game state yet.
void critter_reset();
// Shutdown step: frees the module's messages and tables.
// interim: the module holds nothing to free yet.
void critter_exit();

// interim: the display name of a critter; the player's own name for the player.
const char* critter_name(Object* critter);
// interim: reads a character file into the player's prototype data. 0, or -1.
int critter_read_player_file(const char* path);
// interim: adds to a critter's hit points, at most its maximum (stat 7), at least 0; nobody dies.
int critter_adjust_hit_points(Object* critter, int delta);
// interim: the current hit points, poison and radiation levels of a critter; 0 for others.
int critter_get_hits(Object* critter);
int critter_get_poison(Object* critter);
int critter_get_rads(Object* critter);
// interim: add to the poison / radiation level of a critter (0..2000, no resistance). 0, or -1.
int critter_adjust_poison(Object* critter, int amount);
int critter_adjust_radiation(Object* critter, int amount);
// interim: 1 for a critter that can act.
int critter_is_active(Object* critter);
// interim: knock-out end, poison, radiation and sneak checks as timed events
// (queue types 1, 5, 6 and 10).
int critter_wake_up_event(Object* object, void* data);
int critter_wake_up_filter(Object* object, void* data);
int critter_poison_event(Object* object, void* data);
int critter_radiation_event(Object* object, void* data);
int critter_radiation_read(XFile* stream, void** data);
int critter_radiation_write(XFile* stream, void* data);
int critter_sneak_event(Object* object, void* data);
int critter_sneak_filter(Object* object, void* data);
// interim: the player's daily radiation check; its result goes back to the
// midnight event.
int critter_daily_radiation_check(Object* critter);
// interim: the kill type from the critter's prototype; -1 for non-critters.
int critter_kill_type(Object* critter);
// interim: the body type from the critter's prototype (0 biped, 1 quadruped, 2 robotic); 0 for
// non-critters.
int critter_body_type(Object* critter);
// interim: 1 for a critter knocked out or down or showing a fall or death animation.
int critter_is_prone(Object* object);
// Kills a critter with a death animation (-1 for the default), redrawing it
// when asked.
// interim: no hit points and the dead flag (the frame loop then sees the
// player's death); the corpse art, the light, the script and the party come
// with the critter module.
void critter_kill(Object* critter, int death_animation, int redraw);
// interim: 1 for a dead critter (no hit points or the dead flag).
int critter_is_dead(Object* object);
// interim: 1 when the critter carries more than it can; never until weights are built.
int critter_is_overloaded(Object* critter);
// interim: action points for moving that many hexes (one a hex).
int critter_movement_cost(Object* critter, int hexes);
// interim: the player flags (bit 0 sneaking).
int critter_player_flag_test(int flag);
void critter_player_flag_clear(int flag);
void critter_player_flag_set(int flag);
// interim: 1 when the player's last sneak check succeeded (no checks are made yet: 0).
int critter_sneak_succeeded();
void critter_set_sneak_succeeded(int succeeded);
// interim: saved-game row: kill counters (19 int32). 0, or -1.
int critter_kill_count_save(XFile* stream);
int critter_kill_count_load(XFile* stream);
// interim: saved-game row: one int32 of the module and the player's critter
// prototype data (93 int32). 0, or -1.
int critter_save(XFile* stream);
int critter_load(XFile* stream);
// interim: the player's name as a saved game gives it (at most 31 characters).
void critter_set_player_name(const char* name);
// interim: heals a critter for hours of rest.
void critter_rest_heal(Object* critter, int hours);
