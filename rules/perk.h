// Perks: the 119 numbered special abilities with ranks, their table of
// requirements and built-in effects, the rank rows of the player (row 0)
// and of each party-member type, availability, adding and removing ranks,
// and the skill bonuses that perks give.
#pragma once

#include <cstdint>

struct XFile;
struct Object;

constexpr int kPerkTotal = 119;

// Start-up step (after the party-member types are read): the rank rows,
// one per party-member type, cleared; "perk.msg" loaded and the texts
// filled. 0, or -1 when the list cannot be loaded (the names then stay
// null).
int perk_init();
// New-game step: every rank of every row := 0.
void perk_reset();
// Shutdown step: frees the list and the rows.
void perk_exit();
// Saved-game row: every rank row, 119 int32 each (the row count is the
// party-member type count of the running program). 0, or -1.
int perk_save(XFile* stream);
int perk_load(XFile* stream);

// The critter's rank row (kPerkTotal ranks): the player's for the player,
// else that of the party-member type of its prototype; null (with a debug
// line) for a critter with no row of its own, and for a non-critter.
int32_t* perkGetLevelData(Object* critter);
// The critter's rank; 0 for a bad id, a non-critter, and a critter with no
// row of its own (neither the player nor of a party-member type).
int perk_level(Object* critter, int perk);
// 1 when a rank may be added, else 0.
int perk_can_add(Object* critter, int perk);
// Writes the ids perk_can_add allows, in id order, into ids (room for
// kPerkTotal; may be null); returns their number.
int perk_list_available(Object* critter, int* ids);
// Add a rank with its effect (perk_add checks perk_can_add, perk_add_force
// only the max ranks) and take one back. 0, or -1 when refused.
int perk_add(Object* critter, int perk);
int perk_add_force(Object* critter, int perk);
int perk_sub(Object* critter, int perk);
// Apply / undo one rank's effect; nothing for a bad id or a non-critter.
void perk_add_effect(Object* critter, int perk);
void perk_remove_effect(Object* critter, int perk);
// The table's texts, null outside 0..118; the image, 0 outside.
const char* perk_name(int perk);
const char* perk_description(int perk);
int perk_image(int perk);
// The table's max ranks of a perk (-1: granted only), 0 for a bad id.
int perk_max_ranks(int perk);
// The skill bonus from the critter's perks.
int perk_skill_bonus(Object* critter, int skill);
