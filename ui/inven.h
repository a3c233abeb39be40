// The inventory, loot, barter and item-transfer screens.
#pragma once

struct Object;

// Makes the player the owner shown by the inventory screens.
// interim: the inventory screens are not built yet.
void inven_set_owner_to_player();
// interim: the worn armour of a critter (flag 0x04000000), or null.
Object* inven_worn_armor(Object* critter);
// interim: the items in the right and left hand slots, or null.
Object* inven_item_in_right_hand(Object* critter);
Object* inven_item_in_left_hand(Object* critter);

// The object itself when it has the id, else the first item of that id in its
// inventory, searching inside containers; null when absent.
Object* inven_find_id(Object* object, int id);
// interim: the loot and steal windows.
void inven_open_loot(Object* looter, Object* target);
void inven_loot_or_steal(Object* thief, Object* target);

// interim: how many items were taken since the loot screen opened; 0 until it is built.
int inven_loot_taken_count();

// interim: the player's inventory screen.
void inven_open_inventory();
// The next item after *position (start at -1) of the item type, or of any type for -1; the
// position advances to it. Null at the end (or for no critter); a null position starts at -1.
Object* inven_find_type(Object* critter, int type, int* position);
// Wielding an item the critter carries: armour is worn (flag 0x04000000), any other item goes
// into the hand (0 left, 1 right), taking the hand from the item held there. In the active hand
// (the bar's for the player, else the right) the critter puts away a weapon it shows and takes
// out the new one: with animate and the world running as one sequence, else at once. -1 when
// the item is not carried or the critter has no art for the weapon (nothing changes); else 0, or
// what ending the sequence gave.
int inven_wield(Object* critter, Object* item, int hand, int animate);
int inven_wield_animated(Object* critter, Object* item, int hand);
// The item of the hand loses its hand flags; in the active hand a critter showing a weapon puts
// it away (animated as above). 0, -1 for no critter, or what ending the sequence gave.
int inven_unwield(Object* critter, int hand, int animate);
int inven_unwield_animated(Object* critter, int hand);
// interim: the effect of a change of worn armour (old and new may be null).
void inven_apply_armor_change(Object* critter, Object* old_armor, Object* new_armor);

// interim: the first item of a pid in an inventory, containers included; null when none.
Object* inven_find_pid(Object* container, int pid);
// interim: the quantity of a pid in an inventory, containers included.
int inven_count_pid(Object* container, int pid);
// interim: the item at a position of an inventory; null out of range.
Object* inven_item_at(Object* container, int index);

// interim: the timer dialog of an explosive: seconds 10..180, or -1 when cancelled; answers
// what inven_set_timer_answer last set (-1 at first) until the inventory screen is built.
int inven_ask_timer(Object* explosive);
void inven_set_timer_answer(int seconds);
