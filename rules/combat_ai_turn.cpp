// The AI's turn: fleeing, drugs, the target, positioning, the attack loop, falling back,
// following the leader, and taunts shown as floating text.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "files/config.h"
#include "files/message.h"
#include "game/anim.h"
#include "game/anim_path.h"
#include "game/game.h"
#include "game/roll.h"
#include "platform/debug.h"
#include "rules/combat.h"
#include "rules/combat_ai.h"
#include "rules/combat_ai_internal.h"
#include "rules/critter.h"
#include "rules/drug.h"
#include "rules/item.h"
#include "rules/party_member.h"
#include "rules/protinst.h"
#include "rules/stat.h"
#include "sound/gsound.h"
#include "ui/intface.h"
#include "ui/inven.h"
#include "world/art.h"
#include "world/object.h"
#include "world/object_query.h"
#include "world/proto.h"
#include "world/text_object.h"
#include "world/tile.h"

namespace {

// Plays out one critter's combat turn. combat_ai_turn first decides on flight; otherwise it spends
// action points on drugs, positioning, the attack loop and lastly a retreat or a walk after the
// leader. The parts communicate through the critter's CombatData, whose action points and status
// flags are read afresh after each step. Movement is queued between anim_begin and anim_end and
// then waited out, so later code sees the critter on its new tile. Taunts join the sequence that
// is open when combatai_msg is called, and their text waits in two shared buffers until the
// callback shows it.
constexpr int kAnimBeginFlags = 2;
constexpr int kRunAwayThresholds[6] = {0, 25, 40, 60, 75, 100};
constexpr int kMaxAttackRounds = 10;
constexpr int32_t kCannotAct = kCombatResultKnockedOut | kCombatResultDead | kCombatResultLosesTurn;
constexpr int kFleeFromHexes = 10;
constexpr int kSnipeHexes = 10;
constexpr int kStayCloseHexes = 5;
constexpr int kNearFriendHexes = 5;
constexpr int kFollowHexes = 5;
// ai_try_attack charges this same cost for a reload, so a change here alters both drug use and
// reloading.
constexpr int kDrugAp = 2;
constexpr int kAnimPunch16 = kAnimPunch;
constexpr int kTeamMatesMax = 100;
constexpr int kSideTilesMax = 32;
constexpr int kLineStride = 0x20;
constexpr int32_t kObjectBlocksNeighbours = 0x800;
constexpr int kSfxReload = 0;
constexpr int kSfxOutOfAmmo = 2;
constexpr int kMsgDrugUsed = 5000;
constexpr int kMsgOutOfAmmo = 5001;
constexpr int kMsgReloaded = 5002;

// Drug use by chem_use + 1: heal below this percent of the maximum; the extra drug's chance
// (on rounds that are multiples of 3 when marked) and how many at most (0 as many as AP allow).
struct DrugRow {
  // Compared as percent * maximum / 100 in whole numbers: 30 with a maximum of 45 gives 13, so the
  // critter heals at 12 points or fewer.
  int heal_percent;
  int extra_chance;
  bool every_third_round;
  int extra_max;
};
// The row for clean only keeps the offset of one intact, since ai_use_drugs returns before it
// would read that row.
constexpr DrugRow kDrugRows[kAiChemUseCount + 1] = {
    {50, 0, false, 0},   // unset
    {0, 0, false, 0},    // clean
    {60, 0, false, 0},   // stims_when_hurt_little
    {30, 0, false, 0},   // stims_when_hurt_lots
    {50, 25, true, 1},   // sometimes
    {50, 75, true, 2},   // anytime
    {50, 100, false, 0}  // always
};
constexpr int kChemClean = 0;

// Follow distances by the distance preference + 1.
constexpr int kFollowDistances[kAiDistanceCount + 1] = {5, 5, 7, 7, 7, 50000};

// The taunt texts: the critter's own (running, moving, attacking) and its reactions (missed,
// hit), each kept until its call-back step shows it.
constexpr size_t kTauntMax = 259;
// The queued callback carries the kind and not the text, so it shows whatever the buffer holds
// when it runs. A second taunt of the same group written before then replaces the first.
char own_taunt[kTauntMax + 1];
char reaction_taunt[kTauntMax + 1];
constexpr int kTauntKinds = 5;
constexpr int kTauntMissed = 3;
constexpr int kTauntHit = 4;
// The taunt ranges of being hit, by hit location.
constexpr int AIPacket::*kHitTaunts[kHitLocationUncalled][2] = {
    {&AIPacket::hit_head_start, &AIPacket::hit_head_end},
    {&AIPacket::hit_left_arm_start, &AIPacket::hit_left_arm_end},
    {&AIPacket::hit_right_arm_start, &AIPacket::hit_right_arm_end},
    {&AIPacket::hit_torso_start, &AIPacket::hit_torso_end},
    {&AIPacket::hit_right_leg_start, &AIPacket::hit_right_leg_end},
    {&AIPacket::hit_left_leg_start, &AIPacket::hit_left_leg_end},
    {&AIPacket::hit_eyes_start, &AIPacket::hit_eyes_end},
    {&AIPacket::hit_groin_start, &AIPacket::hit_groin_end},
};

// Returns a reference into the critter itself, so a caller that keeps it, as combat_ai_turn does,
// sees the points and flags that later calls change.
CombatData& combat_of(Object* critter) { return critter->data.critter.combat; }
int ap_of(Object* critter) { return combat_of(critter).ap; }
// Stops at zero: paying 2 with 1 point left leaves 0. Callers that need the full price must test
// for it first.
void spend_ap(Object* critter, int ap) { combat_of(critter).ap = std::max(0, ap_of(critter) - ap); }
// A null critter counts as dead, so callers may test an object they have not checked.
bool is_dead(Object* critter) { return critter == nullptr || critter_is_dead(critter) != 0; }

int max_hp(Object* critter) { return stat_get_value(critter, kStatMaxHitPoints); }

// The table holds percentages of the maximum hit points to be lost. With mode 2 and a maximum of
// 50, combat_ai_turn logs 50 - 50 * 40 / 100 = 30. That figure goes to the debug line; the flight
// test there reads packet->min_hp.
int ai_run_away_threshold(const AIPacket* packet) {
  if (packet->run_away_mode >= 0 && packet->run_away_mode < 6) {
    return kRunAwayThresholds[packet->run_away_mode];
  }
  return packet->run_away_mode == -1 ? packet->min_hp : 0;
}

// Starts a sequence; 0 when it ran and was waited out.
int end_and_wait() {
  if (anim_end() == -1) return -1;
  combat_wait_for_animations();
  return 0;
}

// The goal of a flight: n hexes from the critter straight away from the danger or to either
// side of that, for n from `hexes` down to 1; -1 when no path reaches one.
int flight_goal(Object* critter, Object* danger, int hexes) {
  const int away = tile_direction(danger->tile, critter->tile);
  // With six rotations, adding 5 is one step back: away = 0 gives 0, 1 and 5.
  const int directions[3] = {away, (away + 1) % kRotationCount, (away + 5) % kRotationCount};
  // Distance counts before direction, so a tile to the side at n hexes is taken ahead of one
  // straight away at n - 1. With `hexes` at 0 the loop does not run and the result is -1, which is
  // how a critter without action points stays where it is.
  for (int n = hexes; n >= 1; --n) {
    for (int direction : directions) {
      const int tile = tile_in_direction(critter->tile, direction, n);
      if (tile == -1) continue;
      if (anim_make_path(critter, critter->tile, tile, nullptr, 1) > 0) return tile;
    }
  }
  return -1;
}

}  // namespace

const char* combatai_msg_text(int kind) {
  return kind == kTauntMissed || kind == kTauntHit ? reaction_taunt : own_taunt;
}

// Flees from the danger, or from the player's object when none is given. Beyond max_dist the
// critter is far enough away and is marked as stopping instead. The flee flag is set before a goal
// is sought, so a cornered critter still counts as fleeing: ai_attack refuses it, and
// combat_ai_turn sends it here again while the flag stands.
void ai_run_away(Object* critter, Object* danger) {
  if (danger == nullptr) danger = obj_dude;
  const AIPacket* packet = ai_packet_of(critter);
  if (danger == nullptr || packet == nullptr) return;
  CombatData& c = combat_of(critter);
  if (obj_dist(critter, danger) > packet->max_dist) {
    c.combat_state |= kCombatStatusStops;
    return;
  }
  c.combat_state |= kCombatStatusFlees;
  const int goal = flight_goal(critter, danger, c.ap);
  if (goal == -1) return;
  if (anim_begin(kAnimBeginFlags) == -1) return;
  // Has to come between anim_begin and anim_end, because the taunt is a callback added to the open
  // sequence; queued ahead of the run, it belongs to the same sequence.
  combatai_msg(critter, nullptr, 0, 0);
  anim_add_run_to_tile(critter, goal, critter->elevation, c.ap, 0);
  end_and_wait();
}

// Returns -1 when the critter may not or cannot be asked to move: no packet, no danger, or a
// preference to stay. Any other outcome is 0, even if no path was found, so 0 does not prove that
// it moved. The walk is limited by both values: distance 10 with 6 action points looks for a goal
// at most 6 hexes off.
int ai_move_away(Object* critter, Object* danger, int distance) {
  const AIPacket* packet = ai_packet_of(critter);
  if (packet == nullptr || danger == nullptr) return -1;
  if (packet->distance == kDistanceStay) return -1;
  if (obj_dist(critter, danger) > distance) return 0;
  const int hexes = std::min(distance, ap_of(critter));
  const int goal = flight_goal(critter, danger, hexes);
  if (goal == -1) return 0;
  if (anim_begin(kAnimBeginFlags) == -1) return 0;
  anim_add_move_to_tile(critter, goal, critter->elevation, hexes, 0);
  end_and_wait();
  return 0;
}

// Answers whether a friend is within max_distance and closes in to min_distance if needed. With
// limits of 12 and 5, a friend at 9 hexes asks for 4 steps. The result is 1 even if that walk
// fails; 0 tells combat_ai_turn that nobody is near enough and the critter should stop.
int ai_stay_near_friend(Object* critter, int max_distance, int min_distance) {
  Object* mate = ai_find_nearest_critter(critter, critter, kAiRelationFriends);
  if (mate == nullptr) return 0;
  const int distance = obj_dist(critter, mate);
  if (distance > max_distance) return 0;
  if (distance > min_distance) ai_move_steps_closer(critter, mate, distance - min_distance, 0);
  return 1;
}

// 1 when the team-mate's shot at the target would pass through the critter (or hurt it).
static int ai_in_friends_line_of_fire(Object* mate, Object* target, Object* critter) {
  int hit_mode = kHitModeRightPrimary;
  // The player's attack mode is the one chosen in the interface; for other mates the right hand's
  // primary mode is assumed. It is set again after a failed call so that the code below has a
  // defined mode.
  if (mate == obj_dude) {
    int aimed = 0;
    if (intface_get_attack(&hit_mode, &aimed) == -1) hit_mode = kHitModeRightPrimary;
  }
  Object* item = item_in_hand_for_hit_mode(mate, hit_mode);
  // A mate with nothing in that hand, or with a range below 1, has no line of fire to block.
  if (item == nullptr || item_attack_range(mate, hit_mode) < 1) return 0;
  Object* first = nullptr;
  anim_make_straight_path_ex(mate, mate->tile, target->tile, nullptr, &first, kLineStride,
                             obj_shot_blocking_at);
  if (first == critter) return 1;
  return combat_check_friend_in_fire(mate, target, critter, item);
}

// Two tiles beside `tile` when a team-mate shoots at the target through the critter.
static int ai_collect_side_tiles(Object* critter, Object* target, const std::vector<Object*>& mates,
                                 int tile, int* tiles) {
  // Intelligence limits how many mates are considered. The list arrives sorted by distance, so a
  // critter with 4 checks its four nearest mates and overlooks a fifth.
  int budget = stat_get_value(critter, kStatIntelligence);
  for (Object* mate : mates) {
    if (budget-- <= 0) break;
    if (ai_in_friends_line_of_fire(mate, target, critter) == 0) continue;
    debug_printf("In the way!");
    // The two tiles lie one rotation to either side of the way the critter faces, not of the line
    // to the target. Either may be -1, which ai_adjust_destination skips.
    tiles[0] = tile_in_direction(tile, (critter->rotation + 1) % kRotationCount, 1);
    tiles[1] = tile_in_direction(tile, (critter->rotation + 5) % kRotationCount, 1);
    return 2;
  }
  return 0;
}

// Chooses where to aim, with the torso as the answer whenever a condition fails: the points for an
// aimed shot, a weapon that allows one, a one in called_freq draw, enough intelligence, and at
// last a hit chance of min_to_hit or better at the drawn location. The cheap tests come first, and
// the random draw is made only after the first two pass.
int ai_pick_hit_location(Object* critter, Object* target, int hit_mode) {
  const AIPacket* packet = ai_packet_of(critter);
  if (packet == nullptr) return kHitLocationTorso;
  if (item_attack_ap_cost(critter, hit_mode, 1) > ap_of(critter)) return kHitLocationTorso;
  if (item_aimed_shot_allowed(critter, hit_mode) == 0) return kHitLocationTorso;
  if (random_between(1, packet->called_freq) != 1) return kHitLocationTorso;
  int difficulty = 1;
  if (!config_get_value(&game_config, "preferences", "combat_difficulty", &difficulty)) {
    difficulty = 1;
  }
  // A higher difficulty setting lowers the intelligence needed to aim: 7 at setting 0, 3 at
  // setting 2 and 5 otherwise. A critter with 5 aims at settings 1 and 2 but not at 0.
  const int needed = difficulty == 0 ? 7 : difficulty == 2 ? 3 : 5;
  if (stat_get_value(critter, kStatIntelligence) < needed) return kHitLocationTorso;
  const int location = random_between(0, kHitLocationUncalled);
  return combat_to_hit(critter, target, location, hit_mode) >= packet->min_to_hit
             ? location
             : kHitLocationTorso;
}

// Turns to the target, attacks once and waits until the animations end, so the next round of
// ai_try_attack judges the outcome and not a fight in motion. Failing to begin the turning
// sequence does not cancel the attack. A critter marked as fleeing gets -1.
int ai_attack(Object* critter, Object* target, int hit_mode) {
  if ((combat_of(critter).combat_state & kCombatStatusFlees) != 0) return -1;
  if (anim_begin(kAnimBeginFlags) != -1) {
    anim_add_rotate_to_tile(critter, target->tile);
    end_and_wait();
  }
  const int location = ai_pick_hit_location(critter, target, hit_mode);
  if (combat_attack(critter, target, hit_mode, location) == -1) return -1;
  combat_wait_for_animations();
  return 0;
}

// Moves in two stages: first by the packet's distance preference, then one sidestep if the critter
// stands in a mate's line of fire. The results of the first stage are ignored, as staying put is
// acceptable. A dead target is treated as none, which leaves only the stay-close move.
int ai_position_for_turn(Object* critter, Object* target) {
  const AIPacket* packet = ai_packet_of(critter);
  if (packet == nullptr || ap_of(critter) <= 0) return -1;
  if (target != nullptr && is_dead(target)) target = nullptr;
  switch (packet->distance) {
    case kDistanceStayClose:
      // A critter last hit by the player does not close up to the player. Otherwise it walks just
      // the excess: at 8 hexes it asks for 3 steps.
      if (obj_dude != nullptr && combat_of(critter).who_hit_me != obj_dude) {
        const int distance = obj_dist(critter, obj_dude);
        if (distance > kStayCloseHexes) {
          ai_move_steps_closer(critter, obj_dude, distance - kStayCloseHexes, 0);
        }
      }
      break;
    case kDistanceCharge:
      if (target != nullptr) ai_move_steps_closer(critter, target, ap_of(critter), 1);
      break;
    case kDistanceSnipe:
      if (target != nullptr && obj_dist(critter, target) < kSnipeHexes) {
        ai_move_away(critter, target, kSnipeHexes);
      }
      break;
    default:
      break;
  }
  // Read only now, since the move above has been waited out and may have changed the critter's
  // tile.
  int tile = critter->tile;
  if (ai_adjust_destination(critter, target, &tile) != 0 || tile == critter->tile) return 0;
  if (anim_begin(kAnimBeginFlags) == -1) return -1;
  anim_add_move_to_tile(critter, tile, critter->elevation, ap_of(critter), 0);
  return end_and_wait();
}

// Takes one drug out and uses it: 1 used, 0 refused (it went back), -1 not taken out.
static int take_drug(Object* critter, Object* drug) {
  // The drug leaves the inventory before it is used, so each path below must settle who has it: a
  // refused one is added back, a used one is put on the map and disposed of. After a result of 1
  // the caller must not touch the pointer.
  if (item_remove(critter, drug, 1) != 0) return -1;
  if (item_use_drug(critter, drug) == -1) {
    item_add(critter, drug, 1);
    return 0;
  }
  ai_show_item_use(critter, drug, kMsgDrugUsed);
  obj_connect(drug, critter->tile, critter->elevation, nullptr);
  obj_dispose(drug);
  return 1;
}

static bool desired(const AIPacket* packet, Object* drug) {
  // Slots holding -1 are skipped, so a drug whose own pid is -1 is not taken for a desired one.
  for (int pid : packet->chem_primary_desire) {
    if (pid != -1 && pid == drug->pid) return true;
  }
  return false;
}

// Bipeds heal first, and only if no healing drug worked do they try an extra drug. Items lying
// nearby come last, reached when a fetch item is already set or when nothing was used and a search
// of the inventory ran out. A healthy critter that wants no extra drug therefore does not go
// looking on the ground.
void ai_use_drugs(Object* critter) {
  if (critter_body_type(critter) != kBodyTypeBiped) return;
  const AIPacket* packet = ai_packet_of(critter);
  if (packet == nullptr) return;
  bool used = false;
  bool exhausted = false;
  const bool fetching = combat_ai_info_get_fetch_item(critter) != nullptr;
  if (!fetching) {
    const int chem = packet->chem_use;
    if (chem == kChemClean) return;
    const DrugRow& row = kDrugRows[std::clamp(chem, -1, kAiChemUseCount - 1) + 1];
    // The search cursor. Left alone after a rejected item, it lets the next call go on past that
    // item; set back to -1 after an attempt, it starts the search over because the inventory was
    // changed.
    int position = -1;
    while (critter_get_hit_points(critter) < int64_t(row.heal_percent) * max_hp(critter) / 100 &&
           ap_of(critter) >= kDrugAp) {
      Object* drug = inven_find_type(critter, kItemTypeDrug, &position);
      if (drug == nullptr) {
        exhausted = true;
        break;
      }
      if (ai_is_healing_drug(drug) == 0) continue;
      const int taken = take_drug(critter, drug);
      if (taken == -1) continue;
      if (taken == 1) used = true;
      // A refused drug costs points as well. Since the cursor restarts and may find that same drug
      // again, this payment is what brings the loop to an end.
      spend_ap(critter, kDrugAp);
      position = -1;
    }
    // With the row for sometimes, round 6 keeps the chance of 25 while round 7 gets 0 and makes no
    // draw.
    const int chance = row.every_third_round && combat_round % 3 != 0 ? 0 : row.extra_chance;
    if (!used && chance > 0 && random_between(0, 100) < chance) {
      int count = 0;
      position = -1;
      while (ap_of(critter) >= kDrugAp) {
        Object* drug = inven_find_type(critter, kItemTypeDrug, &position);
        if (drug == nullptr) {
          exhausted = true;
          break;
        }
        if (!desired(packet, drug) || ai_is_healing_drug(drug) != 0) continue;
        const int taken = take_drug(critter, drug);
        if (taken == -1) continue;
        if (taken == 1) ++count;
        spend_ap(critter, kDrugAp);
        position = -1;
        // A limit of 1 ends the loop after one attempt, even a refused one. A limit of 2 counts
        // successes only, and 0 goes on until the points or the suitable drugs run out.
        if (row.extra_max == 1 || (row.extra_max > 1 && count >= row.extra_max)) break;
      }
      used = used || count > 0;
    }
  }
  if (!fetching && (used || !exhausted)) return;
  // The item already set for fetching has priority, then a drug nearby, then a miscellaneous item.
  // Once in hand it is tried until it works or the points run out, so 6 points allow at most three
  // attempts.
  while (ap_of(critter) >= kDrugAp) {
    Object* item = combat_ai_info_get_fetch_item(critter);
    if (item == nullptr) item = ai_find_nearby_item(critter, kItemTypeDrug);
    if (item == nullptr) item = ai_find_nearby_item(critter, kItemTypeMisc);
    if (item == nullptr) break;
    Object* held = ai_fetch_item(critter, item);
    if (held == nullptr) break;
    bool done = false;
    while (ap_of(critter) >= kDrugAp) {
      const int taken = take_drug(critter, held);
      if (taken == -1) break;
      spend_ap(critter, kDrugAp);
      if (taken == 1) {
        done = true;
        break;
      }
    }
    // `done` must be tested first: a drug that worked has been disposed of, and its id may no
    // longer be read.
    if (done || inven_find_id(critter, held->id) == nullptr) break;
  }
}

// The steps towards the target: along its path up to the first tile the floor is reached
// from, within the budget.
static int steps_towards(Object* critter, Object* target, int hit_mode, int floor, int* budget) {
  // Zero steps make ai_move_steps_closer return -1, which ai_try_attack takes as being unable to
  // get closer.
  if (*budget <= 0) return *budget;
  uint8_t directions[kAnimPathMax];
  const int length =
      anim_make_path_ex(critter, critter->tile, target->tile, directions, 0, obj_blocking_at);
  // Without a path the whole budget is kept, because ai_move_steps_closer can still head for a
  // critter that blocks the way.
  if (length <= 0) return *budget;
  *budget = std::min(*budget, length);
  // Starts as the whole budget, which stands if no tile on the way is good enough. With 8 points
  // and a path of 5 the budget becomes 5; if the third tile reaches the floor, the answer is 3.
  // The shortened budget also goes back to the caller, whose walk into range uses it.
  int steps = *budget;
  int tile = critter->tile;
  for (int i = 0; i < *budget; ++i) {
    tile = tile_in_direction(tile, directions[i], 1);
    if (combat_to_hit_from_tile(critter, tile, target, kHitLocationUncalled, hit_mode) >= floor) {
      steps = i + 1;
      break;
    }
  }
  // The walk closer asks the same question at once: it takes this answer (ai_try_attack
  // forgets it when the walk did not search).
  anim_path_remember(critter, critter->tile, target->tile, 0, obj_blocking_at, directions, length);
  return steps;
}

static void flee_cannot_hit(Object* critter, Object* target) {
  debug_printf("%s: FLEEING: Can't possibly Hit Target!", critter_name(critter));
  ai_run_away(critter, target);
}

static void play_weapon_sound(Object* critter, Object* weapon, int action, int hit_mode) {
  const char* name = gsound_build_weapon_sfx_name(action, weapon, hit_mode, nullptr);
  if (name != nullptr) gsound_play_sfx_file_volume(name, gsound_compute_relative_volume(critter));
}

// Attacks once and tests whether the AP last for another: 0 go on, -1 done.
static int attack_and_test(Object* critter, Object* target, int hit_mode) {
  if (ai_attack(critter, target, hit_mode) == -1) return -1;
  // Points equal to the cost are enough: with a cost of 5, a critter goes on at 5 and is done at
  // 4.
  return item_attack_ap_cost(critter, hit_mode, 0) > ap_of(critter) ? -1 : 0;
}

// Works as a loop in which each round asks combat_attack_check what stands in the way and deals
// with that one thing: reload, walk, change weapon or attack. Weapon, hit mode and budget carry
// over between rounds, and ai_switch_weapons updates the first two through pointers. The result is
// 0 only when the critter fled; ordinary attacks also end in -1, so it is no measure of success.
int ai_try_attack(Object* critter, Object* target) {
  const AIPacket* packet = ai_packet_of(critter);
  if (packet == nullptr) return -1;
  critter_set_who_hit_me(critter, target);
  Object* weapon = inven_item_in_right_hand(critter);
  // Anything else held in the right hand counts as fighting unarmed.
  if (weapon != nullptr && item_get_type(weapon) != kItemTypeWeapon) weapon = nullptr;
  int hit_mode = ai_pick_hit_mode(critter, weapon, target);
  const int floor = packet->min_to_hit;
  int budget = ap_of(critter);
  int announce = 1;
  int back_off = 0;

  const bool punchless = art_exists(art_id(kArtCritters, art_fid_index(critter->fid), kAnimPunch16,
                                           0, critter->rotation + 1)) == 0;
  // Looks for a better weapon before the first round if the critter is unarmed against a non-biped
  // or an armed target, or has no punch animation. The friendly fire check runs only when none of
  // that holds, and it alone can set back_off, which otherwise remains 0.
  if ((weapon == nullptr && (critter_body_type(target) != kBodyTypeBiped ||
                             art_fid_weapon(target->fid) != 0 || punchless)) ||
      combat_check_friendly_fire(critter, weapon, kHitModeRightPrimary, target, &back_off) == 1) {
    ai_switch_weapons(critter, &hit_mode, &weapon, target);
  }

  for (int round = 0; round < kMaxAttackRounds; ++round) {
    // Tested every round, because the critter's own state can change during an attack.
    if ((combat_of(critter).results & kCannotAct) != 0) break;
    switch (combat_attack_check(critter, target, hit_mode, 0)) {
      case 0: {
        const int chance = combat_to_hit(critter, target, kHitLocationUncalled, hit_mode);
        if (back_off > 0 && ai_move_away(critter, target, back_off) == -1) return -1;
        if (chance < floor) {
          // Leaves range out of the chance. If even that is below the floor, walking closer cannot
          // help, so the critter flees; otherwise it approaches and then attacks, whatever the
          // chance has become.
          if (combat_to_hit_no_range(critter, target, kHitLocationUncalled, hit_mode) < floor) {
            flee_cannot_hit(critter, target);
            return 0;
          }
          const int steps = steps_towards(critter, target, hit_mode, floor, &budget);
          const int moved = ai_move_steps_closer(critter, target, steps, announce);
          anim_path_forget();
          if (moved == -1) {
            debug_printf("%s: FLEEING: Can't possibly get closer to Target!",
                         critter_name(critter));
            ai_run_away(critter, target);
            return 0;
          }
          // One moving taunt per call is enough; later walks in this loop are silent.
          announce = 0;
        }
        if (attack_and_test(critter, target, hit_mode) == -1) return -1;
        break;
      }
      case 1: {
        Object* ammo = nullptr;
        bool found = ai_find_ammo(critter, weapon, &ammo) != 0;
        if (!found) {
          Object* lying = ai_find_nearby_item(critter, kItemTypeAmmo);
          if (lying != nullptr) {
            ammo = ai_fetch_item(critter, lying);
            // A failed fetch only leaves the switch, and the next round checks again. The limit on
            // rounds keeps this from repeating for ever.
            if (ammo == nullptr) break;
            found = true;
          }
        }
        if (found) {
          const int left = item_weapon_load(weapon, ammo);
          if (left == -1) break;
          // Zero means the ammo was used up, so its object is taken out and destroyed, but only
          // once it really has no owner. On -1 nothing was loaded and no points are spent; any
          // other value leaves the rest in the inventory.
          if (left == 0 && ammo != nullptr && item_remove(critter, ammo, 1) == 0 &&
              ammo->owner == nullptr) {
            obj_destroy(ammo, nullptr);
          }
          play_weapon_sound(critter, weapon, kSfxReload, hit_mode);
          ai_show_item_use(critter, weapon, kMsgReloaded);
          spend_ap(critter, kDrugAp);
          break;
        }
        play_weapon_sound(critter, weapon, kSfxOutOfAmmo, hit_mode);
        ai_show_item_use(critter, weapon, kMsgOutOfAmmo);
        // The weapon is put away and the animation waited out before another is chosen.
        if (inven_unwield_animated(critter, 1) == 0) combat_wait_for_animations();
        ai_switch_weapons(critter, &hit_mode, &weapon, target);
        break;
      }
      case 2:
        if (combat_to_hit_no_range(critter, target, kHitLocationUncalled, hit_mode) < floor) {
          flee_cannot_hit(critter, target);
          return 0;
        }
        if (weapon != nullptr) {
          if (ai_move_steps_closer(critter, target, budget, announce) == -1) return -1;
          announce = 0;
          break;
        }
        // An unarmed critter prefers a weapon to a walk: if the switch yields one, the next round
        // checks the range again with the new hit mode. Otherwise it walks with all its points.
        if (ai_switch_weapons(critter, &hit_mode, &weapon, target) == 0 && weapon != nullptr) {
          break;
        }
        if (ai_move_steps_closer(critter, target, ap_of(critter), announce) == -1) return -1;
        announce = 0;
        break;
      case 3:
      case 6:
      case 7:
        if (ai_switch_weapons(critter, &hit_mode, &weapon, target) == -1) return -1;
        break;
      case 4:
        break;
      case 5:
        if (ai_move_steps_closer(critter, target, ap_of(critter), announce) == -1) return -1;
        announce = 0;
        break;
      default:
        return -1;
    }
  }
  return -1;
}

static int combatai_msg_show(void* first, void* kind_word) {
  auto* critter = static_cast<Object*>(first);
  const auto kind = static_cast<int>(reinterpret_cast<intptr_t>(kind_word));
  // Shows nothing while other floating text is up, so the taunt is dropped rather than delayed.
  // The result is 0 on every path.
  if (critter == nullptr || text_object_count() > 0) return 0;
  const AIPacket* packet = ai_packet_of(critter);
  if (packet == nullptr) return 0;
  const char* text = kind == kTauntMissed || kind == kTauntHit ? reaction_taunt : own_taunt;
  Rect rect;
  if (text_object_create(critter, text, packet->font, packet->color, packet->outline_color,
                         &rect) == 0) {
    tile_refresh_rect(&rect, critter->elevation);
  }
  return 0;
}

// Walks or runs up to `steps` towards the target and waits for it to end; -1 means no movement was
// started. It refuses critters that stay put and targets already adjacent, so callers must be
// ready for -1 even when a path exists.
int ai_move_steps_closer(Object* critter, Object* target, int steps, int announce) {
  const AIPacket* packet = ai_packet_of(critter);
  if (packet == nullptr || target == nullptr) return -1;
  if (steps <= 0 || packet->distance == kDistanceStay) return -1;
  if (packet->distance == kDistanceStayClose && target != obj_dude && obj_dude != nullptr) {
    const int from_player = obj_dist(critter, obj_dude);
    if (from_player > kStayCloseHexes) return -1;
    // Assumes the worst case, every step leading away from the player. At 3 hexes from the player,
    // with a target 9 from the player, 2 steps are allowed and 3 are refused, since 3 + 3 exceeds
    // 5.
    if (obj_dist(target, obj_dude) > kStayCloseHexes && steps + from_player > kStayCloseHexes) {
      return -1;
    }
  }
  if (obj_dist(critter, target) <= 1) return -1;
  if (anim_begin(kAnimBeginFlags) == -1) return -1;
  if (announce != 0) combatai_msg(critter, nullptr, 1, 0);

  Object* goal_object = target;
  std::vector<Object*> hidden;
  auto hide = [&hidden](Object* o) {
    // Objects that were hidden already are left off the list, so the loop that clears the flag
    // afterwards cannot reveal them.
    if ((o->flags & kObjectBlocksNeighbours) != 0 && (o->flags & kObjectHidden) == 0) {
      o->flags |= kObjectHidden;
      hidden.push_back(o);
    }
  };
  hide(target);
  // A target hidden here blocks no more: a search remembered with it in the way answers
  // another question.
  if (!hidden.empty()) anim_path_forget();
  uint8_t directions[kAnimPathMax];
  const int length =
      anim_make_path_ex(critter, critter->tile, target->tile, directions, 0, obj_blocking_at);
  if (length == 0) {
    // This global is how the second search reports the first critter in the way, so it is cleared
    // to keep an older result from being used. If one is found, the critter walks towards it
    // instead of the target.
    obj_first_blocking_critter = nullptr;
    if (anim_make_path_ex(critter, critter->tile, target->tile, nullptr, 0,
                          obj_blocking_at_first_critter_passable) == 0 &&
        obj_first_blocking_critter != nullptr) {
      goal_object = obj_first_blocking_critter;
      hide(goal_object);
    }
  }
  // Must be reached on every path after hide, or the target would stay hidden; a return added in
  // between would break that.
  for (Object* o : hidden) o->flags &= ~kObjectHidden;

  int goal = goal_object->tile;
  if (goal_object == target) ai_adjust_destination(critter, target, &goal);
  // Runs for at least half of the maximum action points, rounded down: with 9 points, 4 steps are
  // run and 3 are walked.
  const bool run = steps >= stat_get_value(critter, kStatMaxActionPoints) / 2 &&
                   art_critter_fid_should_run(critter->fid) != 0;
  if ((goal_object->flags & kObjectBlocksNeighbours) != 0) {
    (run ? anim_add_run_to_object : anim_add_move_to_object)(critter, goal_object, steps, 0);
  } else {
    (run ? anim_add_run_to_tile : anim_add_move_to_tile)(critter, goal, critter->elevation, steps,
                                                         0);
  }
  // The walk starts at once and searches from here to its goal over the same map: where that is
  // the target (hidden as above when it blocks its neighbours), it is the search just made.
  if (goal_object == target) {
    anim_path_remember(critter, critter->tile, target->tile, 0, obj_blocking_at, directions,
                       length);
  }
  const int started = anim_end();
  // Dropped whether or not the walk began, since the remembered path holds only for the critter's
  // starting tile.
  anim_path_forget();
  if (started == -1) return -1;
  combat_wait_for_animations();
  return 0;
}

// Replaces *tile with a free tile beside it if the critter would block a mate's shot at the same
// target. A result of 0 does not mean the tile changed, so callers compare it. It is -1 for
// missing arguments or an empty combat list, and *tile is then untouched.
int ai_adjust_destination(Object* critter, Object* target, int* tile) {
  if (critter == nullptr || target == nullptr || tile == nullptr || *tile == -1 ||
      combat_ai_list_count() == 0) {
    return -1;
  }
  std::vector<Object*> mates;
  const int threat = combat_ai_threat(critter);
  for (int i = 0; i < combat_ai_list_count() && int(mates.size()) < kTeamMatesMax; ++i) {
    Object* o = combat_ai_list_entry(i);
    if (o == nullptr || o == critter || is_dead(o)) continue;
    if (combat_of(o).team != combat_of(critter).team) continue;
    // Only mates with at least the critter's own threat count, so the weaker one makes way for the
    // stronger.
    if (combat_ai_info_get_last_target(o) != target || combat_ai_threat(o) < threat) continue;
    mates.push_back(o);
  }
  // Nearest first, because ai_collect_side_tiles may give up partway through; mates at equal
  // distance keep their order in the list.
  std::stable_sort(mates.begin(), mates.end(), [critter](Object* a, Object* b) {
    return obj_dist(critter, a) < obj_dist(critter, b);
  });
  int candidates[kSideTilesMax];
  const int count = ai_collect_side_tiles(critter, target, mates, *tile, candidates);
  int best = -1;
  int best_distance = 0;
  for (int i = 0; i < count; ++i) {
    if (candidates[i] == -1) continue;
    if (obj_blocking_at(critter, candidates[i], critter->elevation) != nullptr) continue;
    const int distance = tile_dist(candidates[i], *tile);
    // Both candidates are one step from the tile, so with this strict comparison the first free
    // one wins.
    if (best == -1 || distance < best_distance) {
      best = candidates[i];
      best_distance = distance;
    }
  }
  if (best != -1) *tile = best;
  return 0;
}

// Returns the target, which may have been found here, or null if there is none or the critter
// cannot act through a packet. The order matters because all steps draw on the same action points:
// what drugs and positioning use is gone for the attack, and the later steps live on what it
// leaves.
Object* combat_ai_turn(Object* critter, Object* target) {
  if (critter == nullptr || !critter_is_critter(critter)) return nullptr;
  const AIPacket* packet = ai_packet_of(critter);
  if (packet == nullptr) return nullptr;
  CombatData& c = combat_of(critter);
  const char* name = critter_name(critter);
  if (packet->run_away_mode != -1) {
    const int64_t hp = max_hp(critter);
    debug_printf("\n%s minHp = %d; curHp = %d", name,
                 int(hp - hp * ai_run_away_threshold(packet) / 100),
                 critter_get_hit_points(critter));
  }
  // Flight ends the turn before ai_use_drugs, so a critter that flees does not heal first.
  if ((c.combat_state & kCombatStatusFlees) != 0 || (c.results & packet->hurt_too_much) != 0 ||
      critter_get_hit_points(critter) < packet->min_hp) {
    debug_printf("%s: FLEEING: I'm Hurt!", name);
    ai_run_away(critter, target);
    return target;
  }

  ai_use_drugs(critter);
  if (target == nullptr) target = ai_danger_source(critter);
  ai_position_for_turn(critter, target);
  if (target != nullptr) ai_try_attack(critter, target);

  if (target != nullptr && !is_dead(target) && c.ap > 0 &&
      obj_dist(critter, target) > packet->max_dist) {
    // For a living target beyond max_dist, a known threat is escaped first. Otherwise a friend
    // within twice the perception will do, 10 hexes for a perception of 5, and with none the
    // critter is marked as stopping.
    if (Object* flee_from = combat_ai_info_get_flee_from(critter); flee_from != nullptr) {
      ai_move_away(critter, flee_from, kFleeFromHexes);
      combat_ai_info_set_flee_from(critter, nullptr);
    } else if (ai_stay_near_friend(critter, 2 * stat_get_value(critter, kStatPerception),
                                   kNearFriendHexes) == 0) {
      c.combat_state |= kCombatStatusStops;
    }
  }

  if (target == nullptr && partyMemberIsInParty(critter) == 0) {
    Object* attacker = c.who_hit_me;
    if (attacker != nullptr && critter_is_critter(attacker) && !is_dead(attacker) &&
        c.damage_last_turn > 0) {
      if (Object* flee_from = combat_ai_info_get_flee_from(critter); flee_from != nullptr) {
        ai_move_away(critter, flee_from, kFleeFromHexes);
        combat_ai_info_set_flee_from(critter, nullptr);
      } else {
        debug_printf("%s: FLEEING: Somebody is shooting at me that I can't see!", name);
        // The null danger makes ai_run_away flee from the player's object, not from the attacker
        // found above.
        ai_run_away(critter, nullptr);
      }
    }
  }

  // The branches above clear the threat they handled, so this takes one still set. It is kept
  // until the critter is 10 hexes away, which lets the retreat go on in a later turn.
  if (Object* flee_from = combat_ai_info_get_flee_from(critter); flee_from != nullptr) {
    ai_move_away(critter, flee_from, kFleeFromHexes);
    if (obj_dist(critter, flee_from) >= kFleeFromHexes) {
      combat_ai_info_set_flee_from(critter, nullptr);
    }
  }

  Object* leader = nullptr;
  int follow = kFollowHexes;
  if (c.team == 0) {
    leader = obj_dude;
    if (partyMemberIsInParty(critter) != 0) {
      // The preference is shifted by one so that -1 reads the first entry. The last entry, 50000,
      // in effect means the member does not follow.
      follow = kFollowDistances[std::clamp(packet->distance, -1, kAiDistanceCount - 1) + 1];
    }
  } else {
    leader = ai_find_nearest_fighting_critter(critter, critter, kAiRelationFriends);
  }
  if (target == nullptr && leader != nullptr && leader != critter) {
    const int distance = obj_dist(critter, leader);
    if (distance > follow) {
      ai_move_steps_closer(critter, leader, distance - follow, 0);
      // Returning here keeps the positioning below from moving the critter again after it has
      // followed its leader.
      return target;
    }
  }
  if (c.ap > 0) {
    debug_printf("\n>>>NOTE: %s had extra AP's to use!<<<", name);
    ai_position_for_turn(critter, target);
  }
  return target;
}

// Queues a taunt if the settings, the critter's state and the packet's chance allow it. The
// callers here have a sequence open, as the last step adds a callback to it. Only a taunt about
// being hit needs the attack record. A result of -1 means no taunt, and callers go on regardless.
int combatai_msg(Object* critter, AttackRecord* record, int kind, int delay) {
  if (critter == nullptr || art_fid_type(critter->fid) != kArtCritters) return -1;
  int taunts = 1;
  if (!config_get_value(&game_config, "preferences", "combat_taunts", &taunts)) taunts = 1;
  if (taunts == 0 || critter == obj_dude) return -1;
  if ((combat_of(critter).results & (kCombatResultKnockedOut | kCombatResultDead)) != 0) return -1;
  const AIPacket* packet = ai_packet_of(critter);
  if (packet == nullptr || kind < 0 || kind >= kTauntKinds) return -1;
  debug_printf("%s is using %s packet with a %d%% chance to taunt\n", critter_name(critter),
               packet->name != nullptr ? packet->name : "", packet->chance);
  // With a chance of 30, draws from 1 to 30 speak and higher ones stay silent.
  if (random_between(1, 100) > packet->chance) return -1;

  int start = 0;
  int end = 0;
  switch (kind) {
    case 0:
      start = packet->run_start, end = packet->run_end;
      break;
    case 1:
      start = packet->move_start, end = packet->move_end;
      break;
    case 2:
      start = packet->attack_start, end = packet->attack_end;
      break;
    case kTauntMissed:
      start = packet->miss_start, end = packet->miss_end;
      break;
    default: {
      if (record == nullptr) return -1;
      const int location = record->defender_hit_location;
      // A location outside the eight has no taunts.
      if (location < 0 || location >= kHitLocationUncalled) return -1;
      start = packet->*kHitTaunts[location][0];
      end = packet->*kHitTaunts[location][1];
      break;
    }
  }
  // A range that ends before it starts means no taunts; equal ends give that one message.
  if (end < start) return -1;
  const int number = random_between(start, end);
  MessageListItem entry{};
  entry.num = number;
  MessageList* list = combat_ai_messages();
  if (list == nullptr || message_search(list, &entry) != 1) {
    debug_printf("\nERROR: combatai_msg: Couldn't find message # %d for %s", number,
                 critter_name(critter));
    return -1;
  }
  debug_printf("%s said message %d\n", critter_name(critter), number);
  char* buffer = kind == kTauntMissed || kind == kTauntHit ? reaction_taunt : own_taunt;
  std::strncpy(buffer, entry.text != nullptr ? entry.text : "", kTauntMax);
  // strncpy adds no terminator when the text fills all 259 characters, so the extra last byte is
  // set here.
  buffer[kTauntMax] = '\0';
  // The kind travels as the value of a pointer and is turned back into a number by
  // combatai_msg_show; it must not be dereferenced.
  return anim_add_callback(critter, reinterpret_cast<void*>(intptr_t(kind)), combatai_msg_show,
                           delay);
}
