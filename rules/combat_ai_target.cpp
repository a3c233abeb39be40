// Whom a computer-controlled critter fights and what it notices: the AI's copy of the combat
// list and its searches, threat, perception, the target of a turn, engagement, joining and
// leaving a fight, and the opening targets of a fight between two groups.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "game/anim_path.h"
#include "game/scripts.h"
#include "platform/debug.h"
#include "platform/input.h"
#include "platform/mem.h"
#include "rules/combat.h"
#include "rules/combat_ai.h"
#include "rules/critter.h"
#include "rules/item.h"
#include "rules/party_member.h"
#include "rules/skill.h"
#include "rules/stat.h"
#include "ui/inven.h"
#include "world/art.h"
#include "world/object.h"
#include "world/object_query.h"
#include "world/proto.h"

namespace {

constexpr int kFixedParamJoin = 5;
constexpr int kPerceptionFacingFactor = 5;
// A successful sneak keeps a quarter of the range: 30 hexes become 7, and 6 when the sneaking
// skill is above 120; exactly 120 gives no extra hex.
constexpr int kSneakDivisor = 4;
constexpr int kSneakMasterySkill = 120;
constexpr int kAttackWhoNone = -1;
constexpr int kAttackWhoWhomeverAttackingMe = 0;
constexpr int kAttackWhoStrongest = 1;
constexpr int kAttackWhoWeakest = 2;
constexpr int kAttackWhoWhomever = 3;
constexpr int kAttackWhoClosest = 4;
// Dispositions 0 to 3 leave fleeing enemies alone; 4 keeps chasing them, and so does a critter
// whose distance setting is "charge".
constexpr int kDispositionSkipsFleeingMax = 3;
// Slot 0 is for a team-mate of a dead attacker, slots 1 to 3 are the three results of
// ai_find_attackers; unused slots stay null and sort to the end.
constexpr int kCandidates = 4;

// Owned here: allocated by combat_ai_list_copy and released by combat_ai_list_free. Only the first
// ai_list_count entries are valid, and their order changes with each search that sorts.
Object** ai_list = nullptr;
int ai_list_count = 0;

// The two sides of a pending fight between groups.
Object* team_fight_a = nullptr;
Object* team_fight_b = nullptr;

// The critter a join or out-of-fight check is asking, forgotten when it is destroyed meanwhile.
Object* asked = nullptr;

// Set only when the registration succeeds, so a failed one is tried again at the next call and a
// successful one is not repeated.
bool listener_added = false;

// Runs when an object is destroyed, so that no pointer kept here outlives it. Clearing `asked` is
// also the signal by which gone() learns that the critter under question no longer exists.
void forget_destroyed(Object* object) {
  if (team_fight_a == object) team_fight_a = nullptr;
  if (team_fight_b == object) team_fight_b = nullptr;
  if (asked == object) asked = nullptr;
  combat_ai_list_remove(object);
}

void add_listener() {
  if (!listener_added && obj_add_destroy_listener(forget_destroyed) == 0) listener_added = true;
}

// The pointer value -1 stands for an attacker that was never resolved. Both it and null must be
// ruled out before pid is read, which is why the other helpers call this first on a who_hit_me.
bool is_critter(const Object* object) {
  return object != nullptr && object != reinterpret_cast<const Object*>(-1) &&
         proto_type(object->pid) == kObjTypeCritter;
}

CombatData& combat_of(Object* critter) { return critter->data.critter.combat; }

int team_of(Object* critter) { return combat_of(critter).team; }

bool dead(Object* critter) { return critter_is_dead(critter) != 0; }

bool fleeing(Object* critter) {
  return (combat_of(critter).combat_state & kCombatStatusFlees) != 0;
}

bool out_of_action(Object* critter) {
  return (combat_of(critter).results & (kCombatResultKnockedOut | kCombatResultDead)) != 0;
}

// A living critter of another team than `team`.
bool living_enemy_of(Object* critter, int team) {
  return is_critter(critter) && !dead(critter) && team_of(critter) != team;
}

// The reference of the distance order; set before each sort.
Object* distance_from = nullptr;

// "Less than" orders for std::stable_sort: none after everything, equal entries keep their order.
bool nearer(Object* a, Object* b) {
  // With two nulls the result is false, as a strict order for std::stable_sort requires; the
  // distance is never measured from or to a null entry.
  if (a == nullptr || b == nullptr) return a != nullptr && b == nullptr;
  return obj_dist(distance_from, a) < obj_dist(distance_from, b);
}

bool lower_threat(Object* a, Object* b) {
  if (a == nullptr || b == nullptr) return a != nullptr && b == nullptr;
  return combat_ai_threat(a) < combat_ai_threat(b);
}

bool higher_threat(Object* a, Object* b) {
  if (a == nullptr || b == nullptr) return a != nullptr && b == nullptr;
  return combat_ai_threat(a) > combat_ai_threat(b);
}

// The order of `nearer`, each distance measured once: none after everything.
void sort_list_by_distance(Object* reference) {
  // Nothing to sort with fewer than two entries; distance_from then also keeps its old value, so
  // code that sorts by `nearer` must set it itself.
  if (ai_list_count < 2) return;
  distance_from = reference;
  // Static so that its storage is reused between the frequent searches; it is refilled from the
  // list on every call.
  static std::vector<std::pair<int64_t, Object*>> keyed;
  keyed.clear();
  for (int i = 0; i < ai_list_count; ++i) {
    Object* o = ai_list[i];
    keyed.emplace_back(o != nullptr ? int64_t(obj_dist(reference, o)) : INT64_MAX, o);
  }
  // Only the distance is compared, not the pointer in the pair, so entries at equal distance keep
  // their previous order and the choice does not depend on memory addresses.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (int i = 0; i < ai_list_count; ++i) ai_list[i] = keyed[size_t(i)].second;
}

// Distance is measured from the critter, but friend or enemy is judged by the reference's team, so
// the two may be on different sides. The reference itself can be the result when friends are
// wanted. As the list is sorted nearest first, the first entry that passes the tests is the
// answer; a relation other than the two constants finds nothing.
Object* nearest(Object* critter, Object* reference, int relation, bool fighting) {
  if (critter == nullptr || reference == nullptr) return nullptr;
  sort_list_by_distance(critter);
  const int team = team_of(reference);
  for (int i = 0; i < ai_list_count; ++i) {
    Object* entry = ai_list[i];
    if (entry == critter || !is_critter(entry) || dead(entry)) continue;
    const bool friends = team_of(entry) == team;
    if ((relation == kAiRelationFriends) != friends) continue;
    if (relation != kAiRelationFriends && relation != kAiRelationEnemies) continue;
    if (fighting && combat_of(entry).who_hit_me == nullptr) continue;
    return entry;
  }
  return nullptr;
}

// The nearest critter that hit this one, the enemy of the nearest team-mate that was hit, and the
// nearest enemy that hit the team.
void ai_find_attackers(Object* critter, Object** attacker, Object** mates_enemy,
                       Object** teams_enemy) {
  *attacker = nullptr;
  *mates_enemy = nullptr;
  *teams_enemy = nullptr;
  sort_list_by_distance(critter);
  const int team = team_of(critter);
  for (int i = 0; i < ai_list_count; ++i) {
    // The list runs from near to far and a filled slot is not overwritten, so once all three are
    // set the rest cannot change the result.
    if (*attacker != nullptr && *mates_enemy != nullptr && *teams_enemy != nullptr) break;
    Object* entry = ai_list[i];
    if (entry == critter || !is_critter(entry)) continue;
    Object* hit_by = combat_of(entry).who_hit_me;
    if (*attacker == nullptr && hit_by == critter && !dead(entry)) *attacker = entry;
    // The team-mate may be dead: its enemy still counts as long as that enemy is alive. A mate
    // that was hit by this very critter is passed over.
    if (*mates_enemy == nullptr && team_of(entry) == team && hit_by != critter &&
        living_enemy_of(hit_by, team)) {
      *mates_enemy = hit_by;
    }
    if (*teams_enemy == nullptr && !dead(entry) && team_of(entry) != team && is_critter(hit_by) &&
        team_of(hit_by) == team) {
      *teams_enemy = entry;
    }
  }
}

bool path_to(Object* critter, Object* target) {
  // No buffer is given for the steps, since only the existence of a path matters; a length of 0
  // counts as no path.
  return anim_make_path_ex(critter, critter->tile, target->tile, nullptr, 0, obj_blocking_at) > 0;
}

bool can_attack(Object* critter, Object* target) {
  // The check is made for the primary attack of the right hand, whatever mode the turn later
  // picks.
  return combat_attack_check(critter, target, kHitModeRightPrimary, 0) == 0;
}

// The range in hexes at which the player, sneaking, is noticed.
int sneak_range(Object* critter, int range) {
  // Sneaking matters only for the player; for other critters the range comes back unchanged.
  if (critter != obj_dude || critter_player_flag_test(kPlayerFlagSneak) == 0) return range;
  if (critter_sneak_succeeded() != 0) {
    range /= kSneakDivisor;
    // A small range can fall to -1 here (3 / 4 = 0, less 1), and then the player is not noticed
    // even at distance 0.
    if (skill_level(obj_dude, kSkillSneaking) > kSneakMasterySkill) range -= 1;
    return range;
  }
  // A failed sneak still helps: 30 hexes become 20. Multiplying first matters, because 2 / 3 alone
  // would be 0 in integers.
  return range * 2 / 3;
}

// An empty hand, an item that is no weapon and an unreadable damage range give 0, so the maximum
// taken in combat_ai_threat falls back on the melee damage.
int weapon_max_damage(Object* item) {
  if (item == nullptr || item_get_type(item) != kItemTypeWeapon) return 0;
  int max_damage = 0;
  if (item_weapon_damage_range(item, nullptr, &max_damage) == -1) return 0;
  return max_damage;
}

// Callback for obj_for_each; `elevation` points to the int of the elevation wanted and must stay
// valid during the walk.
void engage_on_elevation(Object* object, void* elevation) {
  if (object != obj_dude && is_critter(object) &&
      object->elevation == *static_cast<int*>(elevation))
    combat_of(object).combat_state |= kCombatStatusEngaged;
}

// The input step and the critter's procedure may take it out of the combat or destroy it.
bool gone(Object* critter) {
  // Compares the pointer before anything else, without reading the critter, because it may already
  // be destroyed. Callers must set `asked` before the step that can destroy it and call this
  // before they touch the critter again.
  return asked != critter || (isInCombat() != 0 && combat_list_find(critter) == -1);
}

}  // namespace

// The AI's list copy ------------------------------------------------------------------------------

void combat_ai_list_copy(int count, Object** list) {
  // Registered before the copy is taken, so that a critter destroyed during the combat drops out
  // of the list.
  add_listener();
  combat_ai_list_free();
  if (count <= 0 || list == nullptr) return;
  ai_list = static_cast<Object**>(internal_malloc(sizeof(Object*) * static_cast<size_t>(count)));
  if (ai_list == nullptr) return;
  for (int i = 0; i < count; ++i) ai_list[i] = list[i];
  // The count is raised only once the entries are filled; after a failed allocation it stays 0 and
  // the searches find nothing.
  ai_list_count = count;
}

void combat_ai_list_free() {
  if (ai_list != nullptr) internal_free(ai_list);
  ai_list = nullptr;
  ai_list_count = 0;
}

void combat_ai_list_remove(Object* critter) {
  for (int i = 0; i < ai_list_count; ++i) {
    if (ai_list[i] != critter) continue;
    // The last entry fills the gap, so the order by distance is lost until the next sort. A loop
    // over the list that can cause a removal has to allow for the entry moved into this place.
    ai_list[i] = ai_list[ai_list_count - 1];
    --ai_list_count;
    return;
  }
}

int combat_ai_list_count() { return ai_list_count; }

Object* combat_ai_list_entry(int index) {
  return index >= 0 && index < ai_list_count ? ai_list[index] : nullptr;
}

// Searches, threat and perception ----------------------------------------------------------------

Object* ai_find_nearest_critter(Object* critter, Object* reference, int relation) {
  return nearest(critter, reference, relation, false);
}

Object* ai_find_nearest_fighting_critter(Object* critter, Object* reference, int relation) {
  return nearest(critter, reference, relation, true);
}

void ai_set_distance_reference(Object* reference) { distance_from = reference; }

bool ai_compare_distance(Object* a, Object* b) { return nearer(a, b); }

int combat_ai_threat(Object* critter) {
  if (!is_critter(critter) || art_fid_type(critter->fid) != kArtCritters || out_of_action(critter))
    return 0;
  // With melee damage 3, a right-hand weapon of up to 20, a left-hand one of up to 12 and armour
  // class 15, the threat is 20 + 15 = 35. The weapons do not add up, only the best value counts.
  int damage = stat_get_value(critter, kStatMeleeDamage);
  damage = std::max(damage, weapon_max_damage(inven_item_in_right_hand(critter)));
  damage = std::max(damage, weapon_max_damage(inven_item_in_left_hand(critter)));
  return stat_clamp_int(int64_t(damage) + stat_get_value(critter, kStatArmorClass));
}

int combat_ai_within_perception(Object* looker, Object* critter) {
  if (looker == nullptr || critter == nullptr) return 0;
  const int distance = obj_dist(looker, critter);
  const int perception = stat_get_value(looker, kStatPerception);
  // With perception 6 a looker facing the critter notices it within 30 hexes, or 15 when it is
  // see-through. Failing that is not final: the test below still applies, with 6 hexes, or 12 in
  // combat.
  if (object_faces_toward(looker, critter) != 0) {
    int range = stat_clamp_int(int64_t(perception) * kPerceptionFacingFactor);
    if ((critter->flags & kObjectTransGlass) != 0) range /= 2;
    if (distance <= sneak_range(critter, range)) return 1;
  }
  int range = isInCombat() != 0 ? stat_clamp_int(int64_t(perception) * 2) : perception;
  return distance <= sneak_range(critter, range) ? 1 : 0;
}

// The target of a turn --------------------------------------------------------------------------

Object* ai_danger_source(Object* critter) {
  if (!is_critter(critter)) return nullptr;
  Object* candidates[kCandidates] = {};
  // Stays "none" for critters outside the party; they then take a living attacker at once and do
  // not skip fleeing enemies.
  int attack_who = kAttackWhoNone;
  bool skip_fleeing = false;
  if (partyMemberIsInParty(critter) != 0) {
    attack_who = ai_get_attack_who(critter);
    const int disposition = ai_get_disposition(critter);
    skip_fleeing = disposition >= 0 && disposition <= kDispositionSkipsFleeingMax &&
                   ai_get_distance(critter) != kDistanceCharge;
    switch (attack_who) {
      case kAttackWhoWhomeverAttackingMe: {
        // The player's last target is taken without a perception test; it only has to be of
        // another team and within reach by path or attack. If it fails, or flees while fleeing
        // ones are skipped, the choice goes on with the candidates below.
        Object* target = combat_ai_info_get_last_target(obj_dude);
        if (is_critter(target) && team_of(target) != team_of(critter)) {
          if (!path_to(critter, target) && !can_attack(critter, target)) {
            debug_printf("\nai_danger_source: %s couldn't attack at target!  Picking alternate!",
                         critter_name(critter));
          } else if (!(skip_fleeing && fleeing(target))) {
            return target;
          }
        }
        break;
      }
      case kAttackWhoStrongest:
      case kAttackWhoWeakest:
      case kAttackWhoClosest:
        // These settings compare several enemies, so the stored attacker is dropped; otherwise it
        // would influence the choice below. This changes the critter itself, not just this search.
        critter_set_who_hit_me(critter, nullptr);
        break;
      default:
        break;
    }
  }

  Object* hit_by = combat_of(critter).who_hit_me;
  if (is_critter(hit_by) && hit_by != critter) {
    if (!dead(hit_by)) {
      // Returned without testing perception, reach or flight, so callers that care about
      // perception, such as combat_ai_is_out_of_fight, test it again.
      if (attack_who == kAttackWhoWhomever || attack_who == kAttackWhoNone) return hit_by;
    } else if (team_of(hit_by) != team_of(critter)) {
      // The dead attacker serves as the reference: "friends" here are its team-mates, the nearest
      // to this critter first.
      candidates[0] = ai_find_nearest_critter(critter, hit_by, kAiRelationFriends);
    }
  }
  ai_find_attackers(critter, &candidates[1], &candidates[2], &candidates[3]);
  if (skip_fleeing) {
    for (Object*& candidate : candidates) {
      if (candidate != nullptr && fleeing(candidate)) candidate = nullptr;
    }
  }
  if (attack_who == kAttackWhoStrongest) {
    std::stable_sort(candidates, candidates + kCandidates, lower_threat);
  } else if (attack_who == kAttackWhoWeakest) {
    std::stable_sort(candidates, candidates + kCandidates, higher_threat);
  } else {
    // Set again because the searches above leave it alone when the list has fewer than two
    // entries.
    distance_from = critter;
    std::stable_sort(candidates, candidates + kCandidates, nearer);
  }
  for (Object* candidate : candidates) {
    // The first candidate in sorted order that is both perceived and reachable wins. One critter
    // may fill several slots; it is then merely tested again.
    if (candidate == nullptr || combat_ai_within_perception(critter, candidate) == 0) continue;
    if (path_to(critter, candidate) || can_attack(critter, candidate)) return candidate;
    debug_printf("\nai_danger_source: I couldn't get at my target!  Picking alternate!");
  }
  return nullptr;
}

// Engagement ----------------------------------------------------------------------------------

void combat_ai_engage_team_of(Object* critter) {
  if (!is_critter(critter)) return;
  for (int i = 0; i < ai_list_count; ++i) {
    Object* entry = ai_list[i];
    if (entry == critter || !is_critter(entry) || team_of(entry) != team_of(critter)) continue;
    if ((combat_of(entry).combat_state & kCombatStatusEngaged) != 0) continue;
    // The entry is the looker here: a team-mate joins only if it notices the critter, not the
    // other way round.
    if (combat_ai_within_perception(entry, critter) != 0)
      combat_of(entry).combat_state |= kCombatStatusEngaged;
  }
}

void combat_ai_notice_death(Object* critter) {
  if (!is_critter(critter)) return;
  for (int i = 0; i < ai_list_count; ++i) {
    Object* entry = ai_list[i];
    if (entry == critter || !is_critter(entry) ||
        (combat_of(entry).combat_state & kCombatStatusEngaged) != 0) {
      continue;
    }
    if (combat_ai_within_perception(entry, critter) == 0) continue;
    combat_of(entry).combat_state |= kCombatStatusEngaged;
    // For a living critter the onlooker is only engaged; the question of the killer arises only
    // for a corpse.
    if (!dead(critter)) continue;
    Object* killer = combat_of(critter).who_hit_me;
    // An onlooker that perceives the killer stays to fight. Otherwise it has no one to blame and
    // flees from the body, though it remains marked as engaged.
    if (is_critter(killer) && combat_ai_within_perception(entry, killer) != 0) continue;
    debug_printf("\nSomebody Died and I don't know why!  Run!!!");
    combat_ai_info_set_flee_from(entry, critter);
  }
}

void combat_ai_consider_attacker(Object* critter, Object* attacker) {
  if (!is_critter(critter)) return;
  Object* hit_by = combat_of(critter).who_hit_me;
  // An equal threat keeps the old attacker. One that is knocked out or dead has threat 0, so any
  // newcomer with a threat above 0 replaces it.
  if (is_critter(hit_by) && combat_ai_threat(hit_by) >= combat_ai_threat(attacker)) return;
  critter_set_who_hit_me(critter, attacker);
}

// Joining and giving up -------------------------------------------------------------------------

int combat_ai_wants_to_join(Object* critter) {
  add_listener();
  asked = critter;
  process_input();
  // The null test must come first: for a null critter `asked` is null too, so gone() would not
  // catch it by the comparison.
  if (critter == nullptr || gone(critter) || !is_critter(critter)) return 0;
  if ((critter->flags & kObjectHidden) != 0 || obj_dude == nullptr ||
      critter->elevation != obj_dude->elevation || out_of_action(critter)) {
    return 0;
  }
  if (combat_of(critter).damage_last_turn > 0) return 1;
  if (critter->sid != -1) {
    scr_set_objs(critter->sid, nullptr, nullptr);
    scr_set_fixed_param(critter->sid, kFixedParamJoin);
    exec_script_proc(critter->sid, kScriptProcCombat);
    // The procedure may have destroyed the critter or removed it from the combat, so this must be
    // asked again before its state is read.
    if (gone(critter)) return 0;
  }
  // Read only after the procedure, which may change it. Being engaged outranks stopping and
  // fleeing when both are set.
  const int32_t status = combat_of(critter).combat_state;
  if ((status & kCombatStatusEngaged) != 0) return 1;
  if ((status & (kCombatStatusStops | kCombatStatusFlees)) != 0) return 0;
  return ai_danger_source(critter) != nullptr ? 1 : 0;
}

int combat_ai_is_out_of_fight(Object* critter) {
  add_listener();
  asked = critter;
  process_input();
  if (critter == nullptr || gone(critter) || !is_critter(critter)) return 1;
  const int32_t status = combat_of(critter).combat_state;
  if ((status & (kCombatStatusStops | kCombatStatusFlees)) != 0 || out_of_action(critter)) return 1;
  Object* target = ai_danger_source(critter);
  return target != nullptr && combat_ai_within_perception(critter, target) != 0 ? 0 : 1;
}

// Fights between groups -------------------------------------------------------------------------

int combat_ai_begin_team_fight(Object* a, Object* b) {
  add_listener();
  if (a == nullptr || b == nullptr) return 0;
  // Engages critters of all teams on that elevation, not just the two sides; the sides' targets
  // wait for combat_ai_combat_start.
  obj_for_each(engage_on_elevation, &a->elevation);
  team_fight_a = a;
  team_fight_b = b;
  return 0;
}

int combat_ai_combat_start(Object** list, int count) {
  if (list == nullptr) return -1;
  // Returning here leaves a stored pair as it is, so an empty list does not use up the pending
  // fight.
  if (count == 0 || team_fight_a == nullptr || team_fight_b == nullptr) return 0;
  const int team_a = team_of(team_fight_a);
  const int team_b = team_of(team_fight_b);
  for (int i = 0; i < count; ++i) {
    Object* critter = list[i];
    if (!is_critter(critter)) continue;
    if (team_of(critter) == team_a) {
      // The search runs over the AI's own copy, not over `list`, so combat_ai_list_copy must have
      // been called before. With no living opponent there, the critter's attacker is set to none.
      critter_set_who_hit_me(critter,
                             ai_find_nearest_critter(critter, team_fight_b, kAiRelationFriends));
    } else if (team_of(critter) == team_b) {
      critter_set_who_hit_me(critter,
                             ai_find_nearest_critter(critter, team_fight_a, kAiRelationFriends));
    }
  }
  // Used once: a later combat must not hand out these opening targets again.
  team_fight_a = nullptr;
  team_fight_b = nullptr;
  return 0;
}

int combat_ai_forget_team_fight() {
  team_fight_a = nullptr;
  team_fight_b = nullptr;
  return 0;
}
