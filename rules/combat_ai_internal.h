// The steps of the AI's turn, for the turn itself and its tests.
#pragma once

struct Object;

// Runs from the danger (the player for none): stops attacking when already farther than the
// packet's max_dist, else flees as far as the AP go.
void ai_run_away(Object* critter, Object* danger);
// Walks up to `distance` hexes away from the danger when within it. -1 for "stay", else 0.
int ai_move_away(Object* critter, Object* danger, int distance);
// Keeps near the nearest team-mate within max_distance: 1, or 0 when there is none.
int ai_stay_near_friend(Object* critter, int max_distance, int min_distance);
// Moves by the distance preference, then out of a team-mate's line of fire. 0, or -1.
int ai_position_for_turn(Object* critter, Object* target);
// Heals and takes the drugs the packet allows, or fetches one from the ground.
void ai_use_drugs(Object* critter);
// The attack loop of at most 10 rounds. 0 when it ended by fleeing, else -1.
int ai_try_attack(Object* critter, Object* target);
// Turns to the target and attacks once. 0, or -1.
int ai_attack(Object* critter, Object* target, int hit_mode);
// The torso, or an aimed location.
int ai_pick_hit_location(Object* critter, Object* target, int hit_mode);
// Walks (or runs) up to `steps` towards the target, announced or not. 0, or -1.
int ai_move_steps_closer(Object* critter, Object* target, int steps, int announce);
// Moves the tile out of the line of fire of a team-mate shooting at the same target. 0, or -1.
int ai_adjust_destination(Object* critter, Object* target, int* tile);
// The text a taunt of the kind last set to be shown.
const char* combatai_msg_text(int kind);
