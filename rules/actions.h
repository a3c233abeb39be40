// Actions on objects: explosions and the skills used on oneself.
#pragma once

struct Object;

// interim: an explosion at the tile; -2 while another one plays, else 0.
int action_explode(int tile, int elevation, int minimum, int maximum, Object* source, int animate);
// interim: 1 while an explosion sequence plays.
int action_explode_running();
// interim: only sneaking (skill 8) does something; other skills give -1.
int action_use_skill_on_self(int skill);
// interim: damage of the type rolled from minimum to maximum, applied at once to the critter
// standing on the tile; 0, or -1 when none stands there.
int action_damage_critter(int tile, int elevation, int minimum, int maximum, int damage_type,
                          int animate, int exact);

// interim: picks the item up at once, without walking or animation: -1 unless
// it has item art and lies on the map (no one carries it), or when the action
// points do not last; a container that cannot be picked up is opened and
// looted; else the pick-up action.
int action_pick_up_object(Object* actor, Object* item);
// interim: the use action at once, without walking or animation.
int action_use_object(Object* actor, Object* object);
// interim: using the item on the target (obj_use_item_on_callback), or
// without an item the target (obj_use_callback, after the action-point
// check), at once, without walking or animation.
int action_use_item_on_object(Object* actor, Object* target, Object* item);
