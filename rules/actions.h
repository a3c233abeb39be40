// Player actions on the map: what a click, an inventory command, a hot key
// or a script asks a critter to do to an object becomes one animation
// sequence (walk or run there, turn, the using, picking-up or climbing
// animation, and at the right frame the step that does the real work). The
// module also holds the explosions of explosives and scripts, the damage
// scripts deal, pushing critters aside, the reach tests for talking and the
// mouse picker of objects.
//
// The actions return 0 when their sequence was registered and -1 when not.
#pragma once

struct Object;

// Using the item on the target, or without an item the target itself
// (a ladder's bottom is climbed). 0, or -1.
int action_use_item_on_object(Object* actor, Object* target, Object* item);
// The same without an item.
int action_use_object(Object* actor, Object* target);
// Walks to the hex beside the ladder (direction 2 from it) and climbs it.
int action_climb_ladder(Object* actor, Object* ladder);
// Picks up an item lying on the map; a fixed container is opened and looted.
int action_pick_up_object(Object* actor, Object* item);
// Walks to a critter and asks for the loot screen.
int action_loot_critter(Object* actor, Object* critter);
// The skills used on oneself: only sneaking (skill 8), which toggles at once.
int action_use_skill_on_self(int skill);
// A skill used on a target; for the player a party member better at it may
// step in and say so.
int skill_use(Object* actor, Object* target, int skill);
// The player walks or runs to a critter if need be and asks for a
// conversation with it.
int action_talk_to(Object* actor, Object* critter);
// 0 when a path blocked only by scenery and walls leads to the target within
// 12 hexes; -1 without a path, -2 when too far.
int action_can_talk_to(Object* actor, Object* target);
// 1 when the pusher may push the critter aside now, else 0.
int action_can_be_pushed(Object* pusher, Object* critter);
// The critter steps one hex out of the pusher's way (its push procedure may
// refuse). 0, or -1.
int action_push_critter(Object* pusher, Object* critter);

// An explosion on the tile: the critter there and those around it take
// damage rolled from minimum to maximum, less their explosion threshold and
// resistance; the source (or none) is who they blame. Animated, it plays
// through one sequence, during which action_explode_running gives 1. 0, -1
// when it cannot be set up, -2 while an animated one still plays.
int action_explode(int tile, int elevation, int minimum, int maximum, Object* source, int animate);
int action_explode_running();
// Damage of a type (0..6) to the critter standing on the tile: the maximum
// with `exact`, else rolled less its threshold and resistance; animated with
// the death animation of the type. Nothing happens without a critter there
// or for a type outside 0..6.
void action_damage_critter(int tile, int elevation, int minimum, int maximum, int damage_type,
                           int animate, int exact);

// Waits for a left click on an object of the pid type (0..5, or -1 for any;
// the player counts only for -1 and 1 with `include_player`) and gives it,
// or none when the right button or a quit request cancels.
Object* action_pick_object_with_mouse(int type, int include_player);
