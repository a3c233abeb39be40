// The inventory, loot, barter and item-transfer screens, and the item-slot
// lookups and wielding the rest of the game asks of a critter's kit.
//
// An item in a critter's inventory carries its slot in its object flags:
// 0x01000000 held in the left hand (hand 0), 0x02000000 in the right hand
// (hand 1), both for one item held in both hands, 0x04000000 worn. While an
// inventory screen is open the owner's three slot items are out of its list
// (without those flags) and the screen holds them; the lookups answer them
// first, and every way out of the screen puts them back.
#pragma once

#include <cstdint>

struct Object;

constexpr int kHandIndexLeft = 0;
constexpr int kHandIndexRight = 1;
// The light-giving item whose light a critter takes while holding it.
constexpr int32_t kPidLightGiver = 205;
// Dropped armed, these explosives make the critters near notice on closing.
constexpr int32_t kPidArmedExplosive = 206;
constexpr int32_t kPidArmedExplosiveBig = 209;

// The owner the own side of the screens shows, and the prototype whose art
// is its base picture: the player after inven_set_owner_to_player (start-up,
// new game, player loading).
void inven_set_owner_to_player();
void inven_set_owner(Object* owner, int32_t pid);
Object* inven_owner();

// Lookups -------------------------------------------------------------------
//
// Valid for any critter at any time; while a screen shows the critter its
// slot items come first.

// The worn armour (flag 0x04000000) and the items of the hands; the first in
// list order, null when none.
Object* inven_worn_armor(Object* critter);
Object* inven_item_in_right_hand(Object* critter);
Object* inven_item_in_left_hand(Object* critter);
// The object itself when it has the id, else the first item of that id in its
// inventory, searching inside containers; null when absent.
Object* inven_find_id(Object* object, int id);
// The next item after *position (start at -1) of the item type, or of any type for -1; the
// position advances to it. Null at the end (or for no critter); a null position starts at -1.
Object* inven_find_type(Object* critter, int type, int* position);
// The first item of a pid, depth first (each entry, then inside it); null when none.
Object* inven_find_pid(Object* container, int pid);
// The quantity of a pid, nested inventories included; 0 for none (capped at the int range).
int inven_count_pid(Object* container, int pid);
// 1 when the pid occurs anywhere inside.
int inven_has_pid_deep(Object* container, int pid);
// The item at a position of an inventory; null out of range.
Object* inven_item_at(Object* container, int index);

// Wielding ------------------------------------------------------------------

// Wielding an item the critter carries: armour is worn (flag 0x04000000), any other item goes
// into the hand (0 left, 1 right), taking the hand from the item held there. In the active hand
// (the bar's for the player, else the right) the critter puts away a weapon it shows and takes
// out the new one: with animate and the world running as one sequence, else at once. The light
// item (pid 205) lends the holder its light while held. -1 when the item is not carried or the
// critter has no art for the weapon (nothing changes); else 0, or what ending the sequence gave.
int inven_wield(Object* critter, Object* item, int hand, int animate);
int inven_wield_animated(Object* critter, Object* item, int hand);
// The item of the hand loses its hand flags; in the active hand a critter showing a weapon puts
// it away (animated as above). 0, -1 for no critter, or what ending the sequence gave.
int inven_unwield(Object* critter, int hand, int animate);
int inven_unwield_animated(Object* critter, int hand);
// Moves the armour bonuses of a critter from the old armour to the new (either may be null):
// armour class, the thresholds and resistances of the seven damage types, and for party
// members the armours' perks.
void inven_apply_armor_change(Object* critter, Object* old_armor, Object* new_armor);
// The art the owner shows in the screens' picture: its prototype's critter art, or the worn
// armour's by gender, with the weapon code of the active hand's weapon; a non-critter owner's
// own art.
int inven_update_owner_fid();
// The player's light: the held item's radius when it is 5 or more, else 4, at full light.
void inven_update_light(Object* held);

// Screens -------------------------------------------------------------------

// 1 while an inventory screen is open.
int inven_screen_active();
// The player's inventory screen (the 'i' key, the bar's button): -1 when it cannot be set up (a
// missing art or message file, not the owner's turn, or too few action points in combat: 4,
// less 2 a rank of perk 48), else 0 once it closed.
int inven_open_inventory();
// The use-item-on picker over a target: the chosen item is used on it (2 action points in
// combat).
void inven_use_item_on(Object* target);
// Notes an item the player dropped from a screen: an armed explosive makes the critters near
// who notice it turn on the player when the screen closes.
void inven_note_explosive_dropped(Object* item);

// Loot, theft and barter ------------------------------------------------------

// The loot screen, which is also the theft screen when the looter is a critter and the target an
// active critter: refused (-1) for one object as both, else 0.
int inven_loot_or_steal(Object* looter, Object* target);
// The loot screen of the screens' owner over a body or container (message 50 for a critter that
// cannot be looted; a closed container stays shut; the target's pickup procedure may stop it).
// 0, -1 when it cannot be shown.
int inven_open_loot(Object* looter, Object* target);
// Drags a stack of a loot column (row r) to the other column: toward the target (direction 1)
// or toward the looter (0). 2 moved, 1 caught stealing, 0 nothing.
int inven_move_loot_item(Object* item, int row, Object* target, int direction);
// The stealing attempts since the theft screen opened.
int inven_loot_taken_count();

// The barter screen over the conversation's panel window: -1 when it cannot be set up, else 0.
int inven_open_barter(int panel_window, Object* partner, Object* player_table,
                      Object* partner_table, int modifier);
// The price of the partner's offer table to the buyer: its weight for a party member, else its
// goods at the ratio of barter skills and the modifier, plus its money.
int inven_barter_price(Object* buyer, Object* partner);
// Judges an offer (messages 31, 32, 28 in the reply window) and makes the exchange: 0 accepted,
// -1 refused (nothing moves).
int inven_barter_accept(Object* player, Object* player_table, Object* partner,
                        Object* partner_table);
// Drags a stack (row r of a list whose first shown row is `first`) to that side's offer table,
// or from a table back to its owner's list; what the receiver refuses stays (message 26 on the
// player's side, 25 on the partner's). 0 moved, -1 not.
int inven_barter_to_table(Object* item, int quantity, int row, int first, Object* partner,
                          Object* table, int from_player);
int inven_barter_from_table(Object* item, int quantity, int row, Object* partner, Object* table,
                            int to_player);
// The offer tables in the barter window (either may be null): rows newest first and the total
// below (the value, the price, or for a party member the weight); `dragged` the row shown one
// less, -1 none.
void inven_draw_barter_tables(int window, Object* player_table, Object* partner_table, int dragged);

// The description box and the item menu -----------------------------------------

// Appends a text to the own screen's description box, word-wrapped to its width: at most 17
// lines (the rest is dropped with an error in the log).
void inven_display_msg(const char* text);
// Fills the description box with an item's name, its examine text and its weight.
void inven_describe_item(Object* owner, Object* item);
// A left press on a slot of a window: let go at once it shows the item's description (the
// look text outside the own screen); held, the item menu opens at the pointer and the action
// highlighted when the button comes up is carried out. A quit state ends either wait with the
// item where it was.
void inven_item_menu(int code, int type);

// The number dialogs ---------------------------------------------------------
//
// Type 4 asks how many items of a stack to move: it starts at 1; digits type a number (the
// first replaces the value), Backspace takes the last digit off, plus and minus step by one and
// keep stepping while held, "all" takes the maximum (at most 99999). Type 5 sets an explosive's
// timer: it starts at 1:00 and steps by ten seconds. Enter answers a value from the minimum (1,
// or 10 seconds) to the maximum (the timer's a multiple of ten); any other value is refused
// with a sound and the dialog stays. Esc, a quit state, or a dialog that cannot be set up
// answer -1.
int inven_quantity_dialog(int type, Object* item, int maximum);
// Its window over the screen (the item's picture in it): the window's id, or -1.
int inven_open_quantity_window(int type, Object* item);
// The value in the window's digits.
void inven_draw_quantity_dialog(int type, int value);
void inven_close_quantity_window();

// Containers and loading in the screens' lists ---------------------------------

// Opens the container of a row of the own list one level deeper (at most nine levels); leaves
// an opened container by the own picture's code (2500). 0, or -1 when nothing opens or closes.
int inven_open_container(int code, int type);
int inven_close_container(int code, int type);
// Into a container: from a row of the list (source_row, its stack's quantity; 2 or more ask how
// many) or from a hand or the armour slot (source_slot, which the item leaves with its armour
// bonuses). 0, or -1 when cancelled, else what the container's checks refused.
int inven_drop_into(Object* container, Object* item, int source_row, Object** source_slot,
                    int quantity);
// Ammunition the weapon takes, box after box (2 or more ask how many); spent boxes go. 0 when
// rounds went in, else -1.
int inven_load_ammo(Object* weapon, Object* ammo, Object** source_slot, int quantity, int code);

// The timer dialog of an explosive, over the map when no screen is open: seconds 10..180, or -1
// when cancelled or when it cannot be set up.
int inven_ask_timer(Object* explosive);
