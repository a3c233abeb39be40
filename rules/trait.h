// Traits: the player's two optional character choices, the trait table, and
// the modifiers through which traits change the player's stats and skills.
#pragma once

struct XFile;

constexpr int kTraitCount = 16;
// The slots' value when no trait is chosen.
constexpr int kTraitNone = -1;

// Start-up step: loads "trait.msg", fills the texts, empties both slots. 0,
// or -1 when the message list cannot be made or loaded.
int trait_init();
// New-game step: both slots empty.
void trait_reset();
// Shutdown step: frees the message list.
void trait_exit();
// Saved-game row: the two slots (2 int32). 0, or -1.
int trait_save(XFile* stream);
int trait_load(XFile* stream);

// Stores both slots; a value that is neither -1 nor a trait becomes -1 (with
// a debug line).
void trait_set(int first, int second);
// Reads both slots (either pointer may be null).
void trait_get(int* first, int* second);
// The trait's texts, null outside 0..15; its skilldex image, 0 outside.
const char* trait_name(int trait);
const char* trait_description(int trait);
int trait_image(int trait);
// 1 when either slot holds the value (-1 asks whether a slot is empty).
int trait_is_selected(int trait);
// The modifier of a stat (StatId) / a skill (SkillId) that the player's
// traits give; 0 for ids without one.
int trait_stat_modifier(int stat);
int trait_skill_modifier(int skill);
