// Items: item kinds, inventories, weights and money.
#pragma once

#include <cstdint>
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

// Item pids and flags the inventory rules know.
constexpr int32_t kItemPidMoney = 41;
// Extended prototype flag of items that stay out of sight and weigh nothing.
constexpr int32_t kItemHiddenFlag = 0x8000000;

// Saved-game row of the item module: writes and reads nothing. 0.
int item_save_load(XFile* stream);

// Plain properties --------------------------------------------------------------

// The item type (ItemType) of an item; 5 (misc) for none, for other objects,
// for the no-item pid and for a type word outside 0..6.
int item_get_type(Object* item);
// The prototype's size, 0 for none.
int item_size(Object* item);
// 1 when the item's prototype has the hidden-item flag.
int item_is_hidden(Object* item);
// The weight of one item: its prototype's (0 when hidden), with a
// container's contents and a weapon's loaded boxes; some armour weighs half.
int item_weight(Object* item);
// The value of one item: its prototype's, with a container's contents and a
// weapon's rounds; ammunition by its rounds.
int item_cost(Object* item);
// The weight and value of everything an object holds (a critter's hands and
// armour too).
int item_total_weight(Object* holder);
int item_total_cost(Object* holder);
// A container's capacity, and the size its entries take up.
int item_container_capacity(Object* container);
int item_container_used_size(Object* container);

// Inventories and money ----------------------------------------------------------

// 1 when the two items may share an inventory entry.
int item_is_same(Object* a, Object* b);
// Adds a quantity of an item, stacking it with an identical entry; no
// capacity checks. 0, or -1 (quantity below 1, no room, a container into
// itself or its own contents, a stack past the int range).
int item_add(Object* owner, Object* item, int quantity);
// Adds after the capacity checks: -1 a bad quantity or an item owner that
// takes no such item, -5 a critter that is not a biped, -6 too heavy or too
// big. 0 on success.
int item_add_checked(Object* owner, Object* item, int quantity);
// Takes a quantity of that exact object out of the inventory or a container
// in it. 0, or -1 when not found or the entry holds fewer.
int item_remove(Object* owner, Object* item, int quantity);
// Removes one entry of an owner's inventory, closing the gap. 0, or -1.
int item_remove_entry(int index, Object* owner);
// Moves a quantity from one holder to another: checked, or forced (no
// capacity checks). A refused move leaves the items with the giver (or on
// the floor). 0, or -1.
int item_move(Object* from, Object* to, Object* item, int quantity);
int item_move_force(Object* from, Object* to, Object* item, int quantity);
// Moves every entry, or every hidden entry, with item_move_force. 0, or -1
// when one stayed behind.
int item_move_all(Object* from, Object* to);
int item_move_all_hidden(Object* from, Object* to);
// Drops a critter's whole inventory on a tile at its elevation. 0, or -1
// when an item could not be placed (it stays in the inventory).
int item_drop_all(Object* critter, int tile);
// Destroys the hidden items a critter carries (on its death).
void item_destroy_hidden(Object* critter);
// The quantity of that exact object in the inventory or the first
// container holding it; 0 when absent.
int item_count(Object* owner, Object* item);
// 1 when the object or anything inside it carries the queued-event flag.
int item_has_queued_event(Object* object);
// The prototype's name and description.
const char* item_name(Object* item);
const char* item_description(Object* item);
// Money: the total an owner carries (containers included), a change of it
// (-1 and nothing changes when the owner cannot pay), and the amount of a
// lone money object (-1 for other items).
int item_money_total(Object* owner);
int item_money_adjust(Object* owner, int amount);
int item_money_get_amount(Object* money);
int item_money_set_amount(Object* money, int amount);

// Item properties -------------------------------------------------------------
//
// What the rules ask of an item's prototype: attacks by hit mode, damage,
// ranges and action points, ammunition, armour and charged devices. Answers
// for none (or an item of another kind) are -1 unless noted.

// Hit modes: the attacks of the two hands, the unarmed attacks and the
// reloads. Modes 0, 1 and 6 use the left-hand item, 2, 3 and 7 the right.
enum HitMode : int {
  kHitModeLeftPrimary = 0,
  kHitModeLeftSecondary = 1,
  kHitModeRightPrimary = 2,
  kHitModeRightSecondary = 3,
  kHitModePunch = 4,
  kHitModeKick = 5,
  kHitModeLeftReload = 6,
  kHitModeRightReload = 7,
  kHitModeFirstSpecial = 8,  // 8..19 special unarmed attacks
  kHitModeFirstSpecialKick = 14,
  kHitModeCount = 20,
};

// Attack classes of the attack-kind nibbles.
enum AttackClass : int {
  kAttackClassNone = 0,
  kAttackClassUnarmed = 1,
  kAttackClassMelee = 2,
  kAttackClassThrown = 3,
  kAttackClassGun = 4,
};

// Damage types.
enum DamageType : int {
  kDamageNormal = 0,
  kDamageLaser = 1,
  kDamageFire = 2,
  kDamagePlasma = 3,
  kDamageElectrical = 4,
  kDamagePulse = 5,
  kDamageExplosion = 6,
};

// Attack animations the tables answer.
constexpr int kAnimPunch = 16;
constexpr int kAnimKick = 17;
constexpr int kAnimThrow = 18;
constexpr int kAnimThrust = 41;
constexpr int kAnimSwing = 42;
constexpr int kAnimSingleShot = 45;
constexpr int kAnimBurst = 46;
constexpr int kAnimFlame = 47;

// Weapon flags of a prototype's extended flags.
constexpr int32_t kItemFlagHeavyWeapon = 0x100;
constexpr int32_t kItemFlagTwoHanded = 0x200;

// Items the rules single out.
constexpr int32_t kPidRadiationCounter = 52;
constexpr int32_t kPidRadiationCounterOn = 207;
constexpr int32_t kPidConcealment = 54;
constexpr int32_t kPidConcealmentOn = 210;
constexpr int32_t kPidScanner = 59;
constexpr int32_t kPidSolarWeapon = 390;

int item_material(Object* item);
int item_inventory_fid(Object* item);

// The item a hit mode uses in the critter's hands; null for the modes that
// use none.
Object* item_in_hand_for_hit_mode(Object* critter, int hit_mode);
// Attack class, skill and animation of a weapon (or none) in a hit mode.
int item_attack_class(Object* weapon, int hit_mode);
int item_attack_skill(Object* weapon, int hit_mode);
int item_attack_skill_level(Object* critter, int hit_mode);
int item_attack_anim(Object* weapon, int hit_mode);
int item_attack_anim_for_mode(Object* critter, int hit_mode);
// The weapon's damage; either out pointer may be null. 0, or -1.
int item_weapon_damage_range(Object* weapon, int* min_damage, int* max_damage);
// The weapon's damage type, or the attacker's own without a weapon.
int item_weapon_damage_type(Object* attacker, Object* weapon);
// Rolls the damage of an attack (one random draw).
int item_weapon_roll_damage(Object* critter, int hit_mode);
int item_attack_range(Object* critter, int hit_mode);
// Action points of an attack; the second gives 2 for a hand that holds an
// item that is not a weapon.
int item_attack_ap_cost(Object* critter, int hit_mode, int aimed);
int item_hit_mode_ap_cost(Object* critter, int hit_mode, int aimed);
int item_aimed_shot_allowed(Object* critter, int hit_mode);
int item_weapon_area_radius(Object* weapon, int hit_mode);
int item_grenade_radius();
int item_rocket_radius();
int item_weapon_area_damage(Object* weapon);
// Doubles the rounds an attack spends for the weapons that fire two at a
// time. 0, or -1 for a null pointer.
int item_weapon_adjust_rounds(Object* weapon, int* rounds);

// Weapon prototype fields.
int item_weapon_art_code(Object* weapon);  // 0 for an item of another kind
int item_weapon_min_strength(Object* weapon);
int item_weapon_crit_fail_row(Object* weapon);
int item_weapon_perk(Object* weapon);
int item_weapon_burst_rounds(Object* weapon);
int item_weapon_projectile_pid(Object* weapon);
int item_weapon_ap_primary(Object* weapon);
int item_weapon_ap_secondary(Object* weapon);
int item_weapon_sound_code(Object* weapon);
int item_weapon_is_two_handed(Object* weapon);  // 0 for none
int item_weapon_ammo_pid(Object* weapon);       // the loaded ammunition
// 1 when the player's arms keep the weapon from use: both crippled, or one
// with a two-handed weapon. The player's arms count whoever holds it.
int item_weapon_blocked_by_arms(Object* weapon);

// Ammunition: an ammunition item's box or a weapon's magazine.
int item_ammo_capacity(Object* item);
int item_ammo_count(Object* item);
// Clamped to 0..capacity. 0, or -1.
int item_set_ammo_count(Object* item, int rounds);
int item_ammo_caliber(Object* item);
// Modifiers of the ammunition loaded in a weapon.
int item_ammo_ac_mod(Object* weapon);
int item_ammo_dr_mod(Object* weapon);
int item_ammo_damage_mult(Object* weapon);
int item_ammo_damage_div(Object* weapon);
// Modifiers of an ammunition item.
int item_ammo_proto_ac_mod(Object* ammo);
int item_ammo_proto_dr_mod(Object* ammo);
int item_ammo_proto_damage_mult(Object* ammo);
int item_ammo_proto_damage_div(Object* ammo);
// 1 when the ammunition loads into the weapon.
int item_weapon_can_load(Object* weapon, Object* ammo);
// Loads what fits: the rounds left in the ammunition (0: used up), or -1.
int item_weapon_load(Object* weapon, Object* ammo);
// Reloads from the critter's inventory, disposing of a used-up box. 0, or
// -1 when full or nothing fits.
int item_weapon_reload_from_inventory(Object* critter, Object* weapon);
int item_weapon_can_unload(Object* item);
// A new box (off the map) of at most one box's rounds out of the weapon, or
// null.
Object* item_weapon_unload(Object* weapon);

// Armour; damage types outside 0..6 give 0.
int item_armour_ac(Object* armour);
int item_armour_dr(Object* armour, int damage_type);
int item_armour_dt(Object* armour, int damage_type);
int item_armour_perk(Object* armour);
int item_armour_male_fid(Object* armour);
int item_armour_female_fid(Object* armour);

// Misc items: power source and charges.
int item_misc_power_pid(Object* item);
int item_misc_power_type(Object* item);
int item_charges_max(Object* item);
int item_charges_left(Object* item);
int item_charges_get(Object* item);
// Clamped to 0..maximum. 0, or -1.
int item_set_charges(Object* item, int charges);
// Spends one charge: 0, or -1 when none was left.
int item_use_charge(Object* item);
int item_is_charged_type(Object* item);
// Uses a charged device: the switchable ones toggle, the scanner spends a
// charge and opens the automap. 0, or -1.
int item_use_charged(Object* user, Object* item);
// Switching a device on and off; on, it spends a charge now and then
// through its charge-drain events. 0, or -1.
int item_charged_turn_on(Object* item);
int item_charged_turn_off(Object* item);
int item_charged_is_on(Object* item);
// The holder's see-through look (object flag 0x20000) while it holds a
// switched-on concealment device. Clearing keeps it while another one is in
// a hand: 0, or -1 when nothing changed.
int item_holder_set_translucent(Object* holder);
int item_holder_clear_translucent(Object* holder, Object* item);
// Takes one item like the model out of the owner's inventory (containers
// too), sets the flag bits on it and adds it back as an entry of its own;
// the item, or null.
Object* item_split_one_and_flag(Object* owner, Object* model, int flags);

// Charge drain (queue type 9): one charge is spent per event; a map change
// switches the device off.
int item_charge_drain_event(Object* object, void* data);
int item_charge_drain_map_change(Object* object, void* data);
