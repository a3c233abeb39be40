// Attack and death animations: the sequences that show an attack and its
// victims. An attack record becomes the attacker's swing or shot with its
// sounds, the projectile's flight, a blast with its ring, the dodge of a
// missed defender and every victim's reaction (hit, fall, knockback, death
// by damage type and the violence setting), plus the weapon effects of
// critical failures. The sequences run while combat is told of them (the
// sequencer's combat hooks), so the results are applied when they end.
#pragma once

#include <cstdint>

struct AttackRecord;
struct Object;

// Critter animation codes of attacks, reactions and deaths.
constexpr int kAnimDodge = 13;
constexpr int kAnimHitFront = 14;
constexpr int kAnimHitBack = 15;
constexpr int kAnimFallFromFront = 20;
constexpr int kAnimFallFromBack = 21;
constexpr int kAnimDeathCollapse = 29;
constexpr int kAnimDeathBurningRun = 33;
constexpr int kAnimLyingAfterFront = 34;
constexpr int kAnimLyingAfterBack = 35;
constexpr int kAnimRaiseWeapon = 43;
constexpr int kAnimLowerWeapon = 44;
constexpr int kAnimCalledShotPicture = 64;

// The art of a blast: misc art list indices by kind, and the objects that
// stand for an attacker that is no critter: the explosion of a script or an
// explosive, and the effect object of scripted damage.
constexpr int kBlastArtEmp = 2;
constexpr int kBlastArtExplosion = 10;
constexpr int kBlastArtThrown = 29;
constexpr int kBlastArtPlasma = 31;
constexpr int32_t kDamageEffectFid = 0x20001F5;
// Blast objects besides the centre: one on each neighbouring hex.
constexpr int kBlastRingCount = 6;

// The sequences of an attack: clears the animations of everyone involved
// (-1 when one cannot be stopped) and registers the melee or the ranged
// sequence with the extras' own. 0, or -1 when nothing was registered.
int combat_attack_animation(AttackRecord* record);
int combat_melee_sequence(AttackRecord* record, int anim);
int combat_ranged_sequence(AttackRecord* record, int anim);

// Adds the victims' reactions to the sequence being registered, starting
// after `delay`: a waiting slot for each extra critter, the defender's
// reaction when hit, the attacker's own after a critical failure or in its
// own blast. For the damage effect object `anim` is the death animation.
void combat_hit_reactions(AttackRecord* record, int anim, int delay);
// One sequence of its own for each extra critter (they take the waiting
// slots combat_hit_reactions reserved).
void combat_extras_reaction_sequences(AttackRecord* record);
// One victim's steps: its hit, fall, knockback or death, the weapon
// effects of its flags and the end of its death.
void combat_critter_reaction(Object* critter, int damage, int flags, Object* weapon, int front,
                             int knockback, int direction, int anim, Object* attacker, int delay);

// The death animation of a victim by the attack's damage type, damage,
// animation and the violence setting.
int combat_death_anim(Object* attacker, Object* victim, Object* weapon, int damage, int anim,
                      int front);
// The animation when the violence setting reaches `min_violence` and the
// critter's art has it; else the plain fall (21 from behind when its art
// exists, else 20).
int combat_death_anim_allowed(Object* critter, int anim, int min_violence, int front);
// Adds the lying follow-up of a fall 20 or 21 (not at violence 0).
void combat_anim_gore_follow_up(Object* critter, int fall, int delay);
// Adds the fall's sound and the knockback slide over the free hexes in the
// direction (or the fall in place); the end tile, or -1 for a critter that
// no blow throws back. A fall 21 without art becomes 20.
int combat_anim_knockback(Object* critter, int* fall, int distance, int direction, int delay);
// A fall turns away from a blocker 1 or 2 hexes in front of or behind the
// critter; a resulting 21 without art becomes 20.
void combat_anim_fall_direction(Object* critter, int* fall);
// Step callbacks (first argument, object): the end of a death (critter,
// death animation), and a weapon destroyed in its holder's hands (holder,
// weapon). Both always 0.
int combat_death_finish(void* critter, void* anim);
int combat_anim_destroy_weapon(void* holder, void* weapon);
// The tile one hex from the object towards the target.
int combat_adjacent_tile_toward(Object* object, Object* target);

// The defender's reaction as a sequence of its own; 0, or -1.
int combat_defender_reaction_sequence(AttackRecord* record, int anim, int delay);
// Changes an object's art (logged) and redraws it. 0, or -1 for none.
int throw_change_fid(Object* object, int fid);

// The violence setting, re-read at every use (3 when unset).
int combat_violence_level();
