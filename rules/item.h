// Items: item kinds, inventories, weights and money.
#pragma once

#include <initializer_list>

#include "files/textfmt.h"
#include "files/xfile.h"

struct Object;

// Start-up step: loads the item messages ("item.msg"). 0, or -1.
int item_init();
// New-game step: nothing to reset.
void item_reset();
// Shutdown step: frees the item messages.
void item_exit();
// The "item.msg" text of a number, or null when the list lacks it.
const char* item_message(int number);
// Shows an "item.msg" text in the monitor, formatted with the arguments
// through the checked formatter; false when the list lacks it.
bool item_show_message(int number, std::initializer_list<TextArg> args = {});

// interim: adds a quantity of an item to an owner's inventory. 0, or -1.
int item_add(Object* owner, Object* item, int quantity);
// interim: charge drain as a timed event (queue type 9): process and the
// filter on map change.
int item_charge_drain_event(Object* object, void* data);
int item_charge_drain_filter(Object* object, void* data);
// interim: the action points of an attack of the critter's active item in a hit mode.
int item_hit_mode_ap_cost(Object* critter, int hit_mode, int aimed);
// interim: saved-game row of the item module; writes and reads nothing. 0.
int item_save_load(XFile* stream);

// interim: the item subtype (ItemType) of an item; 5 (misc) for none and
// for other objects.
int item_get_type(Object* item);
// interim: how many of the item the owner carries (0 when none).
int item_count(Object* owner, Object* item);
// interim: takes a quantity of an item out of an owner's inventory. 0, or -1.
int item_remove(Object* owner, Object* item, int quantity);
// interim: the display name of an item (its prototype's name).
const char* item_name(Object* item);
// interim: the description of an item (its prototype's description).
const char* item_description(Object* item);
// interim: drops a critter's whole inventory on a tile. 0.
int item_drop_all(Object* critter, int tile);
// interim: destroys the hidden items a critter carries (on its death).
void item_destroy_hidden(Object* critter);
// interim: the weight an object carries; 0 until weights are built.
int item_total_weight(Object* object);
// interim: the size of an item (its prototype's), 0 for none.
int item_size(Object* item);
// interim: the weapon art code of a weapon item (its prototype's animation code), 0 for others.
int item_w_anim_code(Object* item);
