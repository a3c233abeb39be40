/*
 * Runs turn-based combat between the critters of one elevation. combat_run builds or takes over
 * the combat list and gives each active critter its turn. Between rounds it lets newcomers in,
 * drops the dead and the idle, sorts by sequence and decides whether to go on. The list and the AI
 * rows run in parallel, and a listed critter's combat id is its index in both, so entries may only
 * change places through helpers that keep the three in step. Turns run scripts, input and
 * animations that can remove or destroy critters, so positions are looked up again after them and
 * a destroy listener clears the pointers held here. The rest awards experience, draws target
 * outlines and saves or restores a running combat, which the next combat_run resumes.
 */
#include "rules/combat.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/config.h"
#include "files/db.h"
#include "files/message.h"
#include "files/textfmt.h"
#include "files/xfile.h"
#include "game/anim.h"
#include "game/anim_driver.h"
#include "game/game.h"
#include "game/game_input.h"
#include "game/gametime.h"
#include "game/loadsave.h"
#include "game/main.h"
#include "game/queue.h"
#include "game/roll.h"
#include "game/scripts.h"
#include "platform/debug.h"
#include "platform/input.h"
#include "platform/kb.h"
#include "platform/mem.h"
#include "rules/actions.h"
#include "rules/combat_ai.h"
#include "rules/critter.h"
#include "rules/item.h"
#include "rules/perk.h"
#include "rules/stat.h"
#include "sound/sound.h"
#include "ui/gmouse.h"
#include "ui/intface.h"
#include "ui/monitor.h"
#include "world/art.h"
#include "world/map.h"
#include "world/object.h"
#include "world/object_query.h"
#include "world/proto.h"
#include "world/tile.h"

// A set of bits. kCombatRunning marks a fight in progress, kCombatPlayerInput keeps the player's
// input loop going, and kCombatEndRequested is a one-time request that the loop clears when it
// acts on it.
int combat_state = kCombatPlayerInput;
// Movement the player may spend before action points: set at the start of the player's turn from
// the perk level and zeroed at the end of a turn.
int combat_free_move = 0;
// While this is above zero combat_wait_for_animations keeps processing input. The code here only
// reads it and sets it back to 0.
int combat_pending_animations = 0;
int combat_round = 0;
// Gathered during the fight and paid out once by combat_end, unless a quit state is set by then.
int combat_experience = 0;
// When set, the round loop stops after the running turn, and combat_end leaves the player lying
// instead of waking him.
Object* combat_player_knocked_out_by_critter = nullptr;

namespace {

// The start record while it is current: the combat's copy, or none.
CombatStartInfo* combat_start_info = nullptr;

constexpr char kMessageFile[] = "game\\combat.msg";
constexpr int kMessageCannotEnd = 103;
// "proto.msg": the experience line (a format of the remark and the
// points), the four plain remarks and the remark at full health.
constexpr int kProtoMessageExperience = 621;
constexpr int kProtoMessageRemarkFirst = 622;
constexpr int kProtoMessageRemarkCount = 4;
constexpr int kProtoMessageRemarkUnhurt = 626;
constexpr int kRemarkUnhurtRollAbove = 65;

// Any one of these three bits costs a critter its turn; they also break off the player's input
// loop.
constexpr int32_t kResultsSkipTurn =
    kCombatResultKnockedOut | kCombatResultDead | kCombatResultLosesTurn;
constexpr int kPerkBonusMove = 3;
constexpr int kPerkQuickRecovery = 102;
constexpr int kStandUpCost = 3;
constexpr int kStandUpCostQuick = 1;
constexpr int kFixedParamCombatTurn = 4;
constexpr int kSecondsPerRound = 5;
constexpr int kKeySpace = 32;
constexpr int kKeyEnter = 13;
constexpr int kTargetHighlightDefault = 2;

// Outline kinds.
constexpr int kOutlineHostile = 1;
constexpr int kOutlineFriend = 8;
constexpr int kOutlineUnseen = 32;
constexpr int kPerceptionHexesPerPoint = 5;

// The critter that plays its own start and end of combat: prototype
// 0x1000098 (critter line 152), animation 6, then its art with animation
// code 100 at the start and 99 at the end. No art file carries those two
// codes, so the art change is refused and the sequence does nothing.
constexpr int32_t kShowCritterPid = 0x1000098;
constexpr int kShowCritterAnim = 6;
constexpr int kShowCritterStartCode = 100;
constexpr int kShowCritterEndCode = 99;

// The words of the saved block before the combat ids.
constexpr int kSavedHeaderWords = 8;

MessageList messages;
bool messages_made = false;
bool listener_added = false;

// The combat list: [0, active) active, [active, active + inactive)
// inactive, the rest removed. rows[i] is the AI row of list[i], whose
// combat id is i.
Object** list = nullptr;
// list_active + list_inactive never exceeds list_total; the difference is the number of dead
// entries kept at the end.
int list_total = 0;
int list_active = 0;
int list_inactive = 0;
CombatAIInfo* rows = nullptr;
// The number of rows allocated. It stays put when removals shrink list_total, so rows past the
// list's end are still cleared of destroyed objects.
int row_count = 0;

// What combat_current_combatant reports. Unlike turn_owner it is also set to none for a moment
// while the player's armor class is redrawn.
Object* current = nullptr;
// The critter whose turn runs; none once it is destroyed.
Object* turn_owner = nullptr;
// A copy of the caller's record, so that it does not depend on how long the caller keeps its own.
// combat_start_info points here until the first turn is over.
CombatStartInfo start_info = {};
// The fight stays on this elevation: a player who ends his turn on another one ends the combat.
int combat_elevation = 0;
// Set by combat_end_forced in the middle of a turn; the input loop stops on it, and combat_run
// skips its own ending and clears it.
bool forced_end = false;
int target_highlight = kTargetHighlightDefault;

int read_target_highlight() {
  int value = kTargetHighlightDefault;
  if (config_get_value(&game_config, "preferences", "target_highlight", &value) != 1) {
    value = kTargetHighlightDefault;
  }
  return value;
}

bool running() { return (combat_state & kCombatRunning) != 0; }

// The reference points into the critter itself, so it must not be used after a script or an
// animation wait that may have destroyed the critter.
CombatData& data_of(Object* critter) { return critter->data.critter.combat; }

// Searches by pointer and not by combat id, because an id can be stale on a critter that is not
// listed. Gives -1 when it is not there.
int index_of(const Object* critter) {
  for (int i = 0; i < list_total; ++i) {
    if (list[i] == critter) return i;
  }
  return -1;
}

// Restores the rule that a listed critter's combat id equals its index; needed after each change
// of place.
void renumber(int index) { list[index]->cid = index; }

// Entries i and j change places, their rows with them.
void swap_entries(int i, int j) {
  if (i == j) return;
  std::swap(list[i], list[j]);
  std::swap(rows[i], rows[j]);
  renumber(i);
  renumber(j);
}

// Entry `from` moves to `to`, the entries between moving one place towards
// `from`.
void move_entry(int from, int to) {
  // Moving by neighbouring swaps keeps the order of the others: moving entry 1 to 3 in A B C D
  // gives A C B D, then A C D B. At most one of the two loops runs.
  while (from < to) {
    swap_entries(from, from + 1);
    ++from;
  }
  while (from > to) {
    swap_entries(from, from - 1);
    --from;
  }
}

// The list and the rows go together, and the counts with them, so no index can reach freed memory.
// Calling it with nothing allocated does no harm.
void free_list() {
  if (list != nullptr) obj_delete_list(list);
  list = nullptr;
  if (rows != nullptr) internal_free(rows);
  rows = nullptr;
  row_count = 0;
  list_total = 0;
  list_active = 0;
  list_inactive = 0;
}

// Drops the script's source and target objects, so that none from an earlier event carry over, and
// sets the fixed parameter: 4 before a combat turn, 0 at the start and end of combat. A critter
// without a script (sid -1) is skipped.
void clear_script_objects(Object* critter, int fixed_param) {
  if (critter->sid == -1) return;
  scr_set_objs(critter->sid, nullptr, nullptr);
  scr_set_fixed_param(critter->sid, fixed_param);
}

// The show critter's animation and art change; waits until it is idle.
void play_show_critter(Object* critter, int code) {
  if (critter == nullptr || critter_is_dead(critter) != 0 || LoadGameInProgress() != 0) return;
  anim_clear_object(critter);
  anim_begin(kAnimBeginReserved);
  anim_set_uninterruptible(1);
  anim_add_animate(critter, kShowCritterAnim, 0);
  // The art id is taken apart and put together again with only the animation code exchanged.
  const int fid = critter->fid;
  anim_add_change_fid(critter,
                      art_id(art_fid_type(fid), art_fid_index(fid), code, art_fid_weapon(fid),
                             art_fid_rotation(fid)),
                      -1);
  // The wait that follows also ends on a quit state, as the sequence might otherwise hold up
  // leaving the game.
  anim_end();
  while (anim_object_busy(critter) != 0 && game_quit_state == 0) process_input();
}

// Looked up anew at the start and at the end of combat, since the critter may have died or been
// destroyed in between.
Object* find_show_critter() {
  for (int i = 0; i < list_total; ++i) {
    if (list[i]->pid == kShowCritterPid && critter_is_dead(list[i]) == 0) return list[i];
  }
  return nullptr;
}

int refill_points(Object* critter) {
  int points = stat_get_value(critter, kStatMaxActionPoints);
  // The bonus counts only while the start record is current, which covers the first refill of the
  // combat. The sum is made in 64 bits before clamping, so a large bonus cannot overflow.
  if (combat_start_info != nullptr)
    points = stat_clamp_int(int64_t(points) + start_info.action_points_bonus);
  return points;
}

// Called when an object is destroyed, of whatever type: an AI row may point to an item as well as
// to a critter.
void forget_destroyed(Object* object) {
  if (start_info.attacker == object) start_info.attacker = nullptr;
  if (start_info.target == object) start_info.target = nullptr;
  if (combat_player_knocked_out_by_critter == object)
    combat_player_knocked_out_by_critter = nullptr;
  // The start record and the knock-out pointer above can be set without a list, so they are
  // cleared before this early return.
  if (list_total == 0 && rows == nullptr) return;
  if (current == object) current = nullptr;
  // This is how combat_turn learns that the critter whose turn it runs is gone.
  if (turn_owner == object) turn_owner = nullptr;
  // Goes to row_count and not to list_total, so rows left behind by removed critters hold no dead
  // pointers either.
  for (int i = 0; i < row_count; ++i) {
    CombatAIInfo& row = rows[i];
    if (row.flee_from == object) row.flee_from = nullptr;
    if (row.last_target == object) row.last_target = nullptr;
    if (row.fetch_item == object) row.fetch_item = nullptr;
  }
  if (index_of(object) != -1) combat_remove_critter(object);
}

// The flag is set only when registering worked, so a failed attempt is repeated at the next init
// or reset and a successful one is not doubled.
void add_listener() {
  if (!listener_added && obj_add_destroy_listener(forget_destroyed) == 0) listener_added = true;
}

// Puts back everything but the message list, the listener and forced_end; combat_init clears the
// last one itself.
void reset_state() {
  free_list();
  combat_ai_list_free();
  combat_state = kCombatPlayerInput;
  combat_free_move = 0;
  combat_pending_animations = 0;
  combat_round = 0;
  combat_experience = 0;
  combat_player_knocked_out_by_critter = nullptr;
  current = nullptr;
  turn_owner = nullptr;
  start_info = {};
  combat_start_info = nullptr;
  combat_elevation = 0;
  target_highlight = kTargetHighlightDefault;
  // There may be no player object yet when this runs at start-up.
  if (obj_dude != nullptr) data_of(obj_dude).ap = stat_get_value(obj_dude, kStatMaxActionPoints);
}

// The turn owner set-up ----------------------------------------------------------

void setup_for_turn_owner(Object* critter) {
  // Outlines are switched off, the attack record emptied, the list handed to the AI module and the
  // highlight preference read again. It needs a finished list, so both the start and the load call
  // it after installing theirs.
  for (int i = 0; i < list_total; ++i) combat_update_critter_outline(list[i], 0);
  combat_attack_record_init(&combat_main_attack, critter, nullptr, kHitModePunch,
                            kHitLocationTorso);
  current = critter;
  combat_ai_list_copy(list_total, list);
  target_highlight = read_target_highlight();
}

// The start of a combat; false when none starts.
bool combat_begin(Object* attacker) {
  combat_pending_animations = 0;
  anim_stop_all();
  combat_elevation = map_elevation;
  // A combat brought back by combat_load is running already: its list, rows and counters are kept,
  // and only the animations and the elevation are set afresh.
  if (running()) return true;

  combat_round = 0;
  combat_experience = 0;
  Object** made = nullptr;
  const int count = obj_create_list(-1, combat_elevation, kArtCritters, &made);
  if (count <= 0) {
    debug_printf("\nError: combat_begin: no critters to fight on elevation %d\n", combat_elevation);
    return false;
  }
  // Allocated before the old list is freed, so a failure here leaves the old list and rows as they
  // were.
  auto* made_rows = static_cast<CombatAIInfo*>(internal_malloc(sizeof(CombatAIInfo) * count));
  if (made_rows == nullptr) {
    obj_delete_list(made);
    return false;
  }
  free_list();
  list = made;
  rows = made_rows;
  row_count = count;
  list_total = count;
  // Everyone begins inactive; combat_arrange_opening then moves the opponents and the player to
  // the active part.
  list_inactive = count;
  list_active = 0;
  for (int i = 0; i < count; ++i) {
    rows[i] = CombatAIInfo{};
    CombatData& c = data_of(list[i]);
    c.damage_last_turn = 0;
    c.who_hit_me = nullptr;
    // Keeps the engaged bit, if it was set, and drops every other status bit of an earlier fight.
    c.combat_state &= kCombatStatusEngaged;
    c.ap = 0;
    list[i]->cid = i;
    clear_script_objects(list[i], 0);
  }
  Object* show = find_show_critter();

  // Must come before the AI calls below: the AI row functions find no row while this bit is off.
  combat_state |= kCombatRunning;
  tile_refresh_display();
  // The interface stays off until the player's turn or the end of the combat turns it on again.
  game_ui_disable(1);
  gmouse_set_cursor(kMouseCursorCombatWait);
  combat_player_knocked_out_by_critter = nullptr;

  setup_for_turn_owner(attacker);
  combat_ai_combat_start(list, list_total);
  intface_show_combat_panel(1);
  gmouse_enable_scrolling();

  if (show != nullptr) play_show_critter(show, kShowCritterStartCode);
  debug_printf("combat: begins with %d critters on elevation %d\n", list_total, combat_elevation);
  return true;
}

// Puts attacker, defender and player, in this order, at the front. With the list X D A P, attacker
// A and defender D, the swaps give A D X P and then A D P X: three active, one inactive.
void combat_arrange_opening(Object* attacker, Object* defender) {
  int placed = 0;
  auto place = [&](Object* critter) {
    const int at = index_of(critter);
    if (at < placed) return;  // not listed, or placed already
    swap_entries(at, placed);
    ++placed;
  };
  if (attacker != nullptr) place(attacker);
  if (defender != nullptr && defender != attacker) place(defender);
  // The player always takes part, even in a fight between two others.
  if (obj_dude != attacker && obj_dude != defender) place(obj_dude);
  list_active = placed;
  list_inactive = list_total - placed;
  // Each side is set as the other's assailant; combat_should_end and the hostility test read this
  // field. Either side may be none.
  if (attacker != nullptr) critter_set_who_hit_me(attacker, defender);
  if (defender != nullptr) critter_set_who_hit_me(defender, attacker);
}

// Only the active part gets points. Critters that join later in the round are filled up by
// combat_add_new_combatants.
void combat_refill_action_points() {
  for (int i = 0; i < list_active; ++i) {
    data_of(list[i]).ap = refill_points(list[i]);
    rows[i].spare = 0;
  }
}

// The player's input ---------------------------------------------------------------

void print_cannot_end() {
  MessageListItem item;
  item.num = kMessageCannotEnd;
  if (message_search(&messages, &item) == 1) monitor_print(item.text);
}

// Ending is refused with a message while an active hostile critter is still in the fight or an
// inactive hostile one wants to join. A player who has left the combat's elevation is not held
// back by these questions.
void combat_request_end() {
  if (obj_dude->elevation == combat_elevation) {
    // Both walks run scripts and input steps: the counts are read anew.
    for (int i = 0; i < list_active; ++i) {
      Object* c = list[i];
      if (c == obj_dude || combat_is_hostile_to_player(c) == 0) continue;
      if (combat_ai_is_out_of_fight(c) == 0) {
        print_cannot_end();
        return;
      }
    }
    for (int i = list_active; i < list_active + list_inactive; ++i) {
      Object* c = list[i];
      if (combat_is_hostile_to_player(c) == 0) continue;
      if (combat_ai_wants_to_join(c) != 0) {
        print_cannot_end();
        return;
      }
    }
  }
  // Only a request: the input loop sees the bit on its next test and returns -1, which stops the
  // rounds.
  combat_state |= kCombatEndRequested;
  combat_ai_forget_team_fight();
  debug_printf("combat: the player ends the combat\n");
}

// Gives 0 when the turn is over and the round goes on, and -1 when the whole combat has to stop:
// an accepted end, a quit state or a forced end.
int combat_player_input_loop() {
  while ((combat_state & kCombatPlayerInput) != 0 && (combat_state & kCombatEndRequested) == 0 &&
         (data_of(obj_dude).results & kResultsSkipTurn) == 0 && game_quit_state == 0 &&
         !forced_end) {
    const int key = get_input();
    // An explosion still playing is waited for before the key is acted on, so that its results are
    // in place first.
    while (action_explode_running() != 0 && game_quit_state == 0) {
      combat_wait_for_animations();
      process_input();
    }
    // The turn ends by itself only when action points and free movement are both used up; space
    // ends it early. The key read in this pass is then not handled.
    if ((data_of(obj_dude).ap <= 0 && combat_free_move <= 0) || key == kKeySpace) break;
    if (key == kKeyEnter) {
      combat_request_end();
    } else {
      scripts_handle_requests_in_combat();
      game_handle_input(key, 1);
    }
  }
  // A map change asked for in the turn ends it; the quit state stays 1 so
  // that the end of the combat gives no experience, and combat_run clears it.
  const bool map_change = game_quit_state == kGameQuitCombat;
  // The bit is cleared here so that it cannot end the next combat as well.
  if ((combat_state & kCombatEndRequested) != 0) {
    combat_state &= ~kCombatEndRequested;
    return -1;
  }
  if (game_quit_state != 0 || map_change || forced_end) return -1;
  // A turn left by the break above skipped the requests of its last action; they are handled here,
  // before the next critter moves.
  scripts_handle_requests_in_combat();
  return 0;
}

// Turns -------------------------------------------------------------------------------

int turn_end(Object* critter) {
  // A dead player gives -1 and stops the combat whoever's turn it was, while leaving the elevation
  // counts only in the player's own turn.
  data_of(critter).damage_last_turn = 0;
  if (critter_is_dead(obj_dude) != 0) return -1;
  if (critter == obj_dude && obj_dude->elevation != combat_elevation) return -1;
  combat_free_move = 0;
  return 0;
}

// One turn; -1 stops the round.
int combat_turn(Object* critter, bool continuing) {
  current = critter;
  // turn_owner is compared with the critter after each step that can destroy it. A mismatch means
  // the critter must not be touched again.
  turn_owner = critter;
  combat_attack_record_init(&combat_main_attack, critter, nullptr, kHitModePunch,
                            kHitLocationTorso);
  CombatData& c = data_of(critter);
  const bool player = critter == obj_dude;
  const char* name = player ? "the player" : critter_name(critter);
  if ((c.results & kResultsSkipTurn) != 0) {
    debug_printf("combat: %s loses its turn (round %d)\n", name, combat_round);
    // Losing a turn is paid for by this one skipped turn. Being knocked out or dead is not cleared
    // here and skips later turns too.
    c.results &= ~kCombatResultLosesTurn;
    return turn_end(critter);
  }
  debug_printf("combat: turn of %s (round %d)\n", name, combat_round);
  if (player) {
    kb_clear();
    intface_update_armor_class(0);
    // Two points for each level of the perk: level 2 gives 4.
    combat_free_move = 2 * perk_level(obj_dude, kPerkBonusMove);
    intface_update_action_points(c.ap, combat_free_move);
  } else {
    soundContinueAll();
  }
  if (critter->sid != -1) {
    clear_script_objects(critter, kFixedParamCombatTurn);
    // Copied because the critter may be gone when the script returns.
    const int sid = critter->sid;
    exec_script_proc(sid, kScriptProcCombat);
    if (game_quit_state == kGameQuitCombat) return -1;
    if (turn_owner != critter) return 0;  // its script destroyed it
    Script* script = nullptr;
    // A script that sets override has done the turn itself, so neither the input loop nor the AI
    // runs.
    if (scr_ptr(sid, &script) != -1 && script->override != 0) return turn_end(critter);
  }
  // A resumed turn skips this, as standing up would take action points that the start of the turn
  // already dealt with.
  if (!continuing && critter_is_prone(critter) != 0) {
    combat_stand_up(critter);
    if (turn_owner != critter) return 0;
  }
  if (player) {
    game_ui_enable();
    gmouse_refresh_hover();
    // In the opening turn of a started fight the player is given the start record's target;
    // afterwards the record is gone.
    if (combat_start_info != nullptr) combat_player_attack_target(combat_start_info->target);
    // A resumed turn keeps the bit as it was loaded; without it the input loop below does not run
    // at all.
    if (!continuing) combat_state |= kCombatPlayerInput;
    intface_combat_turn_start();
    for (int i = 0; i < list_total; ++i) combat_update_critter_outline(list[i], 0);
    if (target_highlight != 0) combat_outlines_show();
    if (combat_player_input_loop() == -1) {
      game_ui_disable(1);
      gmouse_set_cursor(kMouseCursorCombatWait);
      // This exit does not go through turn_end, so the damage and the free movement are cleared by
      // hand.
      c.damage_last_turn = 0;
      intface_combat_turn_end();
      combat_outlines_hide();
      intface_update_action_points(-1, -1);
      intface_update_armor_class(0);
      combat_free_move = 0;
      return -1;
    }
  } else {
    // Outlined only while it acts; the outline is switched off again after its animations.
    combat_update_critter_outline(critter, 1);
    combat_ai_turn(critter, combat_start_info != nullptr ? combat_start_info->target : nullptr);
  }
  combat_wait_for_animations();
  if (player) {
    game_ui_disable(1);
    gmouse_set_cursor(kMouseCursorCombatWait);
    intface_combat_turn_end();
    combat_outlines_hide();
    intface_update_action_points(-1, -1);
    // During this redraw combat_current_combatant gives none, so the armor class is worked out as
    // outside anyone's turn; then the player is put back.
    current = nullptr;
    intface_update_armor_class(0);
    current = obj_dude;
  } else {
    // Gives 0 and not -1: the loss of one critter must not stop the round.
    if (turn_owner != critter) return 0;
    combat_update_critter_outline(critter, 0);
  }
  return turn_end(critter);
}

// The end of a round ----------------------------------------------------------------

void combat_add_new_combatants() {
  combat_ai_engage_team_of(obj_dude);
  // The questions run scripts that may move, remove or destroy critters:
  // each one asked is looked up again before it is moved.
  const std::vector<Object*> waiting(list + list_active, list + list_active + list_inactive);
  for (Object* critter : waiting) {
    int at = index_of(critter);
    if (at < list_active || at >= list_active + list_inactive) continue;
    if (combat_ai_wants_to_join(critter) == 0) continue;
    at = index_of(critter);
    if (at < list_active || at >= list_active + list_inactive) continue;
    data_of(critter).combat_state = 0;
    // Changing places with the first inactive entry lets the border move by one: with 3 active, a
    // joiner at 5 goes to 3 and 4 are active.
    swap_entries(at, list_active);
    ++list_active;
    --list_inactive;
    // The refill of the round has already passed, so a newcomer gets its points here and takes its
    // turn at once, ahead of the sorting by sequence.
    data_of(critter).ap = refill_points(critter);
    debug_printf("combat: %s joins\n", critter_name(critter));
    if (combat_turn(critter, false) == -1) return;
  }
}

// The higher sequence goes first, and luck decides between equals. Critters equal in both compare
// as neither first, which the stable sort needs to keep their order.
bool compare_sequence(Object* a, Object* b) {
  const int sa = stat_get_value(a, kStatSequence);
  const int sb = stat_get_value(b, kStatSequence);
  if (sa != sb) return sa > sb;
  return stat_get_value(a, kStatLuck) > stat_get_value(b, kStatLuck);
}

// The order matters: newcomers act first and may kill, then the dead go to the end, then the
// helpless leave the active part, and only those left are sorted.
void combat_sort_by_sequence() {
  combat_add_new_combatants();
  // With A B C active, D E inactive and A dead, the swaps give C B A D E and then C B E D A: two
  // active, two inactive, A behind them. The index stays, because the entry swapped in has not
  // been tested.
  for (int i = 0; i < list_active;) {
    if (critter_is_dead(list[i]) == 0) {
      ++i;
      continue;
    }
    const int last_active = list_active - 1;
    const int last_inactive = list_active + list_inactive - 1;
    swap_entries(i, last_active);
    swap_entries(last_active, last_inactive);
    move_entry(last_inactive, list_total - 1);
    --list_active;
  }
  for (int i = 0; i < list_active;) {
    Object* c = list[i];
    CombatData& d = data_of(c);
    // The player stays active even when knocked out; combat_turn skips his turn instead, and
    // combat_should_end would stop the fight without him.
    if (c == obj_dude ||
        ((d.results & kCombatResultKnockedOut) == 0 && d.combat_state != kCombatStatusStops)) {
      ++i;
      continue;
    }
    d.combat_state &= ~kCombatStatusEngaged;
    swap_entries(i, list_active - 1);
    --list_active;
    ++list_inactive;
  }
  // Equal entries keep their order.
  std::vector<int> order(list_active);
  for (int i = 0; i < list_active; ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [](int a, int b) { return compare_sequence(list[a], list[b]); });
  // Sorted copies are made first, since the order refers to the old places; critter and row are
  // then written back together.
  std::vector<Object*> sorted_list(list_active);
  std::vector<CombatAIInfo> sorted_rows(list_active);
  for (int i = 0; i < list_active; ++i) {
    sorted_list[i] = list[order[i]];
    sorted_rows[i] = rows[order[i]];
  }
  for (int i = 0; i < list_active; ++i) {
    list[i] = sorted_list[i];
    rows[i] = sorted_rows[i];
    renumber(i);
  }
  // Game time passes by 5 seconds for each round.
  game_time_add_seconds(kSecondsPerRound);
}

// Ends when at most one critter is active, when the player is not active, or when all active ones
// are on his team and none has an assailant from that team. A companion turned against its own
// side keeps the fight going.
bool combat_should_end() {
  if (list_active <= 1) return true;
  const int player = index_of(obj_dude);
  if (player == -1 || player >= list_active) return true;
  const int team = data_of(obj_dude).team;
  for (int i = 0; i < list_active; ++i) {
    const CombatData& c = data_of(list[i]);
    if (c.team != team) return false;
    if (c.who_hit_me != nullptr && data_of(c.who_hit_me).team == team) return false;
  }
  return true;
}

void combat_end() {
  if (game_quit_state == 0) {
    for (int i = 0; i < list_active; ++i) {
      if (list[i] != obj_dude) ai_reload_wielded_weapon(list[i], 0);
    }
  }
  // Only the living part has its status cleared, while the next loop goes through the dead entries
  // as well.
  for (int i = 0; i < list_active + list_inactive; ++i) {
    data_of(list[i]).damage_last_turn = 0;
    data_of(list[i]).combat_state = 0;
  }
  for (int i = 0; i < list_total; ++i) {
    CombatData& c = data_of(list[i]);
    c.ap = 0;
    obj_remove_outline(list[i], nullptr);
    c.who_hit_me = nullptr;
    clear_script_objects(list[i], 0);
  }
  // The show critter is found through the list, so this has to come before free_list.
  play_show_critter(find_show_critter(), kShowCritterEndCode);
  tile_refresh_display();
  intface_update_items(0, -1, -1);
  // The loop above set everyone's points to 0, the player's included, so he gets his full points
  // back here.
  data_of(obj_dude).ap = stat_get_value(obj_dude, kStatMaxActionPoints);
  intface_update_action_points(-1, -1);
  // Leaving the game or the map by a quit state gives no experience.
  if (game_quit_state == 0) combat_award_experience(combat_experience);
  combat_experience = 0;
  // Running is switched off and player input on, the state in which the game starts.
  combat_state = (combat_state & ~(kCombatRunning | kCombatPlayerInput)) | kCombatPlayerInput;
  free_list();
  combat_ai_list_free();
  current = nullptr;
  turn_owner = nullptr;
  combat_start_info = nullptr;
  game_ui_enable();
  gmouse_set_mode(kMouseModeMove);
  intface_update_armor_class(0);
  // A player lying for another reason than a recorded knock-out gets up at once; his queued waking
  // is removed first so that it does not come a second time.
  if (critter_is_prone(obj_dude) != 0 && critter_is_dead(obj_dude) == 0 &&
      combat_player_knocked_out_by_critter == nullptr) {
    queue_remove_object_type(obj_dude, kQueueKnockout);
    critter_knockout_wake(obj_dude, nullptr);
  }
  debug_printf("combat: ends after %d rounds\n", combat_round);
}

// AI rows -----------------------------------------------------------------------------

// The row of a critter: null with *result set when there is none.
CombatAIInfo* row_of(Object* critter, int* result) {
  // Outside combat the setters that use this return 0 and store nothing; in combat a critter
  // without a row gives them -1.
  if (!running()) {
    *result = 0;
    return nullptr;
  }
  *result = -1;
  // Only a listed critter has a row: a stale id from a map file or an
  // earlier combat names none.
  if (critter == nullptr || critter->cid < 0 || critter->cid >= list_total || rows == nullptr ||
      list[critter->cid] != critter) {
    return nullptr;
  }
  // The pointer follows the place and not the critter: it holds only until entries change places
  // or the list is freed.
  return &rows[critter->cid];
}

bool write_word(XFile* stream, int32_t value) { return db_fwrite_int(stream, value) != -1; }
bool read_word(XFile* stream, int32_t* value) { return db_fread_int(stream, value) != -1; }
int32_t id_of(const Object* object) { return object != nullptr ? object->id : -1; }

// An object id of a saved row: none for -1; false when no object has it.
bool object_of(int32_t id, Object** object) {
  *object = nullptr;
  if (id == -1) return true;
  *object = obj_find_by_id(id);
  return *object != nullptr;
}

}  // namespace

// The points are added before the texts are looked up, so a missing text costs only the message
// line.
void combat_award_experience(int points) {
  if (points <= 0 || critter_is_dead(obj_dude) != 0) return;
  stat_pc_add_experience(points);
  MessageList* texts = proto_message_list();
  int remark = -1;
  // A player at full health gets the special remark on a roll of 66 or more; otherwise one of the
  // messages 622 to 625 is drawn.
  if (critter_get_hit_points(obj_dude) == stat_get_value(obj_dude, kStatMaxHitPoints) &&
      random_between(0, 100) > kRemarkUnhurtRollAbove) {
    remark = kProtoMessageRemarkUnhurt;
  } else {
    remark = kProtoMessageRemarkFirst + random_between(0, kProtoMessageRemarkCount - 1);
  }
  MessageListItem format;
  MessageListItem text;
  format.num = kProtoMessageExperience;
  text.num = remark;
  if (texts == nullptr || message_search(texts, &format) != 1 ||
      message_search(texts, &text) != 1) {
    debug_printf("\nError: combat: no experience text %d/%d in proto.msg\n", format.num, text.num);
    return;
  }
  const std::string line = text_format(format.text, {text_arg(text.text), text_arg(points)});
  monitor_print(line.c_str());
}

// Start-up and lifecycle ----------------------------------------------------------------

int combat_init() {
  add_listener();
  reset_state();
  forced_end = false;
  // The list is made once, and a later call only loads the texts again until combat_exit has run.
  if (!messages_made) {
    if (message_init(&messages) != 1) return -1;
    messages_made = true;
  }
  if (message_load(&messages, kMessageFile) != 1) {
    debug_printf("\nError: combat: could not load %s\n", kMessageFile);
    return -1;
  }
  return 0;
}

// A load in the middle of a combat resets the game before it reads the
// slot; the combat that the load ended still has to see that it was ended,
// so the forced end stays until combat_run has seen it.
void combat_reset() {
  add_listener();
  reset_state();
}

void combat_exit() {
  free_list();
  combat_ai_list_free();
  if (messages_made) message_exit(&messages);
  messages_made = false;
}

MessageList* combat_messages() { return &messages; }

int isInCombat() { return running() ? 1 : 0; }

// The combat ---------------------------------------------------------------------------------

void combat_run(CombatStartInfo* attack) {
  // An attack whose attacker or target is not on the elevation shown is dropped without starting
  // anything.
  if (attack != nullptr &&
      ((attack->attacker != nullptr && attack->attacker->elevation != map_elevation) ||
       (attack->target != nullptr && attack->target->elevation != map_elevation))) {
    return;
  }
  // Must be read before combat_begin, which sets the running bit for a new fight too.
  const bool resumed = running();
  if (!combat_begin(nullptr)) return;
  bool rounds = true;
  int index = 0;
  if (resumed) {
    debug_printf("combat: resumes at the player's turn\n");
    // The player finishes his turn with the points he has, then the round goes on with the entry
    // after him: from place 2 it continues at 3. If he is no longer active it starts at 0.
    if (combat_turn(obj_dude, true) == -1) {
      rounds = false;
    } else {
      const int at = index_of(obj_dude);
      index = at >= 0 && at < list_active ? at + 1 : 0;
    }
    combat_start_info = nullptr;
  } else {
    combat_arrange_opening(attack != nullptr ? attack->attacker : nullptr,
                           attack != nullptr ? attack->target : nullptr);
    if (attack != nullptr) {
      start_info = *attack;
      combat_start_info = &start_info;
    }
  }
  while (rounds) {
    combat_refill_action_points();
    bool stopped = false;
    for (int i = index; i < list_active;) {
      Object* critter = list[i];
      const int result = combat_turn(critter, false);
      // The record applies to the first turn only, with its target and its bonus.
      combat_start_info = nullptr;
      // A stop skips the sorting and the end test and goes straight to the ending.
      if (result == -1 || combat_player_knocked_out_by_critter != nullptr) {
        stopped = true;
        break;
      }
      // The turn may have moved or removed entries: go on after it.
      // The turn may have moved or removed entries: go on after it, or, when
      // it left the active part, with the entry that took its place.
      const int at = index_of(critter);
      // If the critter acted at place 2 and an entry before it was removed, it now stands at 1 and
      // the loop goes on at 2, so nobody is passed over or moved twice.
      if (at >= 0 && at < list_active) i = at + 1;
    }
    if (stopped) break;
    combat_sort_by_sequence();
    ++combat_round;
    if (combat_should_end()) break;
    index = 0;
  }
  // After combat_end_forced the ending has been done and the list freed, so only the interface is
  // given back.
  if (!forced_end) {
    gmouse_disable_scrolling();
    gmouse_enable_scrolling();
    intface_hide_combat_panel(1);
    combat_end();
    scr_map_update_scripts();
  } else {
    game_ui_enable();
    gmouse_set_mode(kMouseModeMove);
  }
  forced_end = false;
  // Cleared only now, since combat_end had to see it to hold back the experience.
  if (game_quit_state == kGameQuitCombat) game_quit_state = 0;
}

// Can be called from inside a turn. It ends the fight at once, and the flag tells the input loop
// and combat_run, still on the call stack, not to end it again.
void combat_end_forced() {
  if (!running()) return;
  combat_end();
  combat_state = 0;
  forced_end = true;
}

Object* combat_current_combatant() { return running() ? current : nullptr; }

const CombatStartInfo* combat_start_info_current() {
  return running() ? combat_start_info : nullptr;
}

int combat_list_count() { return list_total; }
int combat_list_active_count() { return list_active; }
int combat_list_inactive_count() { return list_inactive; }
Object* combat_list_entry(int index) {
  return index >= 0 && index < list_total ? list[index] : nullptr;
}

int combat_list_find(const Object* critter) { return index_of(critter); }

// Gives count when no object has the id, so the result must be compared with count before use. A
// negative start means 0.
int combat_find_combat_id(int start, int cid, Object** objects, int count) {
  for (int i = start < 0 ? 0 : start; i < count; ++i) {
    if (objects[i]->cid == cid) return i;
  }
  return count;
}

// The entry is moved behind all others and the list shortened. With 3 active, 2 inactive and 6 in
// total, removing place 1 leaves 2, 2 and 5; removing a dead entry lowers only the total.
void combat_remove_critter(Object* critter) {
  if (!running() || critter == nullptr) return;
  const int at = index_of(critter);
  if (at == -1) return;
  move_entry(at, list_total - 1);
  if (at < list_active) {
    --list_active;
  } else if (at < list_active + list_inactive) {
    --list_inactive;
  }
  --list_total;
  // Its row lies past the list now; the id names none.
  critter->cid = -1;
  CombatData& c = data_of(critter);
  c.ap = 0;
  obj_remove_outline(critter, nullptr);
  c.who_hit_me = nullptr;
  combat_ai_list_remove(critter);
}

void combat_data_clear(Object* critter) {
  critter->data.critter.combat.results = 0;
  critter->data.critter.combat.damage_last_turn = 0;
}

// Hostile means on another team, or on the player's team with an assailant from that team. Gives 0
// without a player or for something that is no critter.
int combat_is_hostile_to_player(Object* critter) {
  if (critter == nullptr || obj_dude == nullptr || !critter_is_critter(critter)) return 0;
  const CombatData& c = data_of(critter);
  const int team = data_of(obj_dude).team;
  if (c.team != team) return 1;
  return c.who_hit_me != nullptr && data_of(c.who_hit_me).team == team ? 1 : 0;
}

// Outlines -----------------------------------------------------------------------------------

namespace {

// Gives a critter outline `kind`, or only switches it on or off when it has
// one of the kinds it keeps.
void set_outline(Object* critter, int kind, int keep_a, int keep_b, int show) {
  const int have = critter->outline & kOutlineColorMask;
  Rect rect;
  // An outline of a kept kind is only switched, and redrawn only when its state really changes.
  if (have != 0 && (have == keep_a || have == keep_b)) {
    const bool enabled = (critter->outline & kOutlineDisabled) == 0;
    if (show != 0 && !enabled) {
      obj_enable_outline(critter, &rect);
      tile_refresh_rect(&rect, critter->elevation);
    } else if (show == 0 && enabled) {
      obj_disable_outline(critter, &rect);
      tile_refresh_rect(&rect, critter->elevation);
    }
    return;
  }
  // An outline of another kind is taken off first, then the new one is set and switched as asked.
  obj_remove_outline(critter, nullptr);
  if (obj_outline_object(critter, kind, nullptr) == 0) {
    if (show != 0) {
      obj_enable_outline(critter, &rect);
    } else {
      obj_disable_outline(critter, &rect);
    }
    tile_refresh_rect(&rect, critter->elevation);
  }
}

}  // namespace

void combat_update_critter_outline(Object* critter, int show) {
  if (critter == nullptr || critter == obj_dude || !critter_is_critter(critter) ||
      critter_is_dead(critter) != 0) {
    return;
  }
  // With a clear line of fire the outline tells friend from enemy; otherwise only nearness counts,
  // and the outline shows neither.
  if (combat_line_of_fire_blocked(obj_dude, obj_dude->tile, critter->tile, nullptr, nullptr) == 0) {
    const int kind =
        data_of(critter).team == data_of(obj_dude).team ? kOutlineFriend : kOutlineHostile;
    set_outline(critter, kind, kOutlineHostile, kOutlineFriend, show);
    return;
  }
  // Perception 6 reaches 30 hexes, or 15 for a critter with the glass flag.
  int range = kPerceptionHexesPerPoint * stat_get_value(obj_dude, kStatPerception);
  if ((critter->flags & kObjectTransGlass) != 0) range /= 2;
  if (obj_dist(obj_dude, critter) <= range) {
    set_outline(critter, kOutlineUnseen, kOutlineUnseen, kOutlineUnseen, show);
  } else {
    const int have = critter->outline & kOutlineColorMask;
    // Out of sight and out of range, a friend or enemy outline is removed because it would give
    // the place away; an unseen one is left as it is.
    if (have != 0 && have != kOutlineUnseen) {
      Rect rect;
      obj_remove_outline(critter, &rect);
      tile_refresh_rect(&rect, critter->elevation);
    }
  }
}

void combat_outlines_show() {
  // Nothing is shown unless the preference is on and the mouse is the crosshair.
  if (target_highlight == 0 || gmouse_get_mode() != kMouseModeCrosshair) return;
  if (running()) {
    for (int i = 0; i < list_total; ++i) combat_update_critter_outline(list[i], 1);
  } else {
    Object** critters = nullptr;
    const int count = obj_create_list(-1, map_elevation, kArtCritters, &critters);
    for (int i = 0; i < count; ++i) {
      if (critters[i] != obj_dude && critter_is_dead(critters[i]) == 0) {
        combat_update_critter_outline(critters[i], 1);
      }
    }
    // The list is handed back only when it has entries, as with the other callers of
    // obj_create_list here.
    if (count > 0) obj_delete_list(critters);
  }
  tile_refresh_display();
}

void combat_outlines_hide() {
  if (running()) {
    // In combat the outlines are only switched off, to be shown again later; outside combat they
    // are removed.
    for (int i = 0; i < list_total; ++i) obj_disable_outline(list[i], nullptr);
  } else {
    Object** critters = nullptr;
    const int count = obj_create_list(-1, map_elevation, kArtCritters, &critters);
    for (int i = 0; i < count; ++i) {
      obj_disable_outline(critters[i], nullptr);
      obj_remove_outline(critters[i], nullptr);
    }
    if (count > 0) obj_delete_list(critters);
  }
  tile_refresh_display();
}

void combat_outline_pref_changed() {
  const int value = read_target_highlight();
  if (running()) {
    if (value == 0 && target_highlight != 0) {
      combat_outlines_hide();
    } else if (value != 0 && target_highlight == 0) {
      // Set before the call, because combat_outlines_show does nothing while the value is 0.
      target_highlight = value;
      combat_outlines_show();
    }
  }
  target_highlight = value;
}

void combat_wait_for_animations() {
  while (combat_pending_animations > 0 && game_quit_state == 0) process_input();
}

// The waiting form, for use within a turn; combat_stand_up_begin returns with the animation still
// to play.
void combat_stand_up(Object* critter) {
  if (critter == nullptr) return;
  combat_stand_up_begin(critter);
  combat_wait_for_animations();
}

void combat_stand_up_begin(Object* critter) {
  if (critter == nullptr) return;
  const int cost = critter == obj_dude && perk_level(obj_dude, kPerkQuickRecovery) != 0
                       ? kStandUpCostQuick
                       : kStandUpCost;
  CombatData& c = data_of(critter);
  // A critter with too few points stands up all the same: 2 points less a cost of 3 leave 0.
  c.ap = std::max(0, c.ap - cost);
  if (critter == obj_dude) intface_update_action_points(c.ap, combat_free_move);
  anim_get_up(critter);
}

// The range is the critter's own perception in hexes, measured to each active combatant.
int combat_critter_near_combatant(Object* critter) {
  if (critter == nullptr) return 0;
  const int range = stat_get_value(critter, kStatPerception);
  for (int i = 0; i < list_active; ++i) {
    if (obj_dist(list[i], critter) <= range) return 1;
  }
  return 0;
}

// AI rows ------------------------------------------------------------------------------------

Object* combat_ai_info_get_flee_from(Object* critter) {
  int result = 0;
  CombatAIInfo* row = row_of(critter, &result);
  return row != nullptr ? row->flee_from : nullptr;
}

int combat_ai_info_set_flee_from(Object* critter, Object* object) {
  int result = 0;
  CombatAIInfo* row = row_of(critter, &result);
  if (row == nullptr) return result;
  // A critter cannot flee from itself, so this is refused and the row stays as it was.
  if (object == critter) return -1;
  row->flee_from = object;
  return 0;
}

Object* combat_ai_info_get_last_target(Object* critter) {
  int result = 0;
  CombatAIInfo* row = row_of(critter, &result);
  return row != nullptr ? row->last_target : nullptr;
}

int combat_ai_info_set_last_target(Object* critter, Object* target) {
  int result = 0;
  CombatAIInfo* row = row_of(critter, &result);
  if (row == nullptr) return result;
  // A dead target is stored as none, so the AI does not come back to it.
  row->last_target = target != nullptr && critter_is_dead(target) != 0 ? nullptr : target;
  return 0;
}

Object* combat_ai_info_get_fetch_item(Object* critter) {
  int result = 0;
  CombatAIInfo* row = row_of(critter, &result);
  return row != nullptr ? row->fetch_item : nullptr;
}

int combat_ai_info_set_fetch_item(Object* critter, Object* item) {
  int result = 0;
  CombatAIInfo* row = row_of(critter, &result);
  if (row == nullptr) return result;
  row->fetch_item = item;
  return 0;
}

int combat_ai_info_get_spare(Object* critter) {
  int result = 0;
  CombatAIInfo* row = row_of(critter, &result);
  // Without a row this gives 0 outside combat and -1 in it, which a caller cannot tell from stored
  // values.
  return row != nullptr ? row->spare : result;
}

int combat_ai_info_set_spare(Object* critter, int value) {
  int result = 0;
  CombatAIInfo* row = row_of(critter, &result);
  if (row == nullptr) return result;
  row->spare = value;
  return 0;
}

int combat_ai_info_move(int from, int to) {
  // Checked against the allocated rows and not the list, so a row behind the list's end can be
  // used too. The source row keeps its contents.
  if (rows == nullptr || from < 0 || to < 0 || from >= row_count || to >= row_count) return -1;
  rows[to] = rows[from];
  return 0;
}

void combat_ai_info_clear_all() {
  for (int i = 0; i < row_count; ++i) rows[i] = CombatAIInfo{};
}

// The saved block ----------------------------------------------------------------------------

int combat_save(XFile* stream) {
  // Outside combat this word is the whole block. In combat come 7 more, then one id and four row
  // words per critter: 58 words for 10 critters. combat_load must read them in the same order.
  if (!write_word(stream, combat_state)) return -1;
  if (!running()) return 0;
  if (rows == nullptr) return -1;
  const int32_t header[] = {combat_pending_animations,
                            combat_free_move,
                            combat_experience,
                            list_active,
                            list_inactive,
                            list_total,
                            obj_dude->cid};
  for (int32_t word : header) {
    if (!write_word(stream, word)) return -1;
  }
  for (int j = 0; j < list_total; ++j) {
    if (!write_word(stream, list[j]->cid)) return -1;
  }
  for (int j = 0; j < list_total; ++j) {
    const CombatAIInfo& row = rows[j];
    // Pointers mean nothing in a file, so objects are written by id, with -1 for none.
    if (!write_word(stream, id_of(row.flee_from)) || !write_word(stream, id_of(row.last_target)) ||
        !write_word(stream, id_of(row.fetch_item)) || !write_word(stream, row.spare)) {
      return -1;
    }
  }
  return 0;
}

// Who each critter fights comes back with the map and the player rows,
// already turned from combat ids into critters; this block puts the list
// and the rows back, and nothing of it changes unless all of it reads.
int combat_load(XFile* stream) {
  int32_t state = 0;
  if (!read_word(stream, &state)) return -1;
  if ((state & kCombatRunning) == 0) {
    combat_state = state & (kCombatPlayerInput | kCombatEndRequested);
    return 0;
  }
  // One less than the header's size, as the state word has been read already. The first word read
  // here, the animation count, is not used.
  int32_t header[kSavedHeaderWords - 1] = {};
  for (int32_t& word : header) {
    if (!read_word(stream, &word)) return -1;
  }
  const int32_t free_move = header[1];
  const int32_t experience = header[2];
  const int32_t active = header[3];
  const int32_t inactive = header[4];
  const int32_t total = header[5];
  const int32_t player_cid = header[6];
  // The sum is made in 64 bits, so large counts from a bad file cannot overflow and pass the test.
  if (active < 0 || inactive < 0 || total < 0 || int64_t(active) + inactive > total) {
    debug_printf("\nError: combat_load: counts %d/%d/%d do not fit\n", active, inactive, total);
    return -1;
  }
  Object** fresh = nullptr;
  const int count = obj_create_list(-1, map_elevation, kArtCritters, &fresh);
  // The map has to be loaded before this block, because the critters come from it and their number
  // must match.
  if (count != total || count <= 0) {
    debug_printf("\nError: combat_load: %d critters on the map, the slot has %d\n", count, total);
    if (count > 0) obj_delete_list(fresh);
    return -1;
  }
  auto fail = [&](const char* why) {
    debug_printf("\nError: combat_load: %s\n", why);
    obj_delete_list(fresh);
    return -1;
  };
  std::vector<int32_t> ids(count);
  bool player_listed = false;
  for (int32_t& id : ids) {
    if (!read_word(stream, &id)) return fail("the combat ids end early");
    player_listed = player_listed || id == player_cid;
  }
  if (!player_listed) return fail("the player is not one of the combatants");
  // The critters are found by combat id below, so the player's has to be set first.
  obj_dude->cid = player_cid;
  for (int j = 0; j < count; ++j) {
    // Place j gets the critter with the saved id, sought from j on. With ids 2 0 1 on the map and
    // 0 1 2 saved, the swaps give 0 2 1 and then 0 1 2. A repeated id finds nothing and fails.
    const int k = combat_find_combat_id(j, ids[j], fresh, count);
    if (k == count) return fail("a combat id names no critter");
    std::swap(fresh[j], fresh[k]);
  }
  std::vector<CombatAIInfo> read_rows(count);
  for (CombatAIInfo& row : read_rows) {
    int32_t words[4];
    for (int32_t& word : words) {
      if (!read_word(stream, &word)) return fail("the AI rows end early");
    }
    if (!object_of(words[0], &row.flee_from) || !object_of(words[1], &row.last_target) ||
        !object_of(words[2], &row.fetch_item)) {
      return fail("an AI row names an object that is not there");
    }
    row.spare = words[3];
  }
  // The last step that can fail comes before free_list, so an error up to here keeps the old list.
  auto* made_rows = static_cast<CombatAIInfo*>(internal_malloc(sizeof(CombatAIInfo) * count));
  if (made_rows == nullptr) return fail("no room for the AI rows");
  free_list();
  list = fresh;
  rows = made_rows;
  row_count = count;
  list_total = count;
  list_active = active;
  list_inactive = inactive;
  for (int j = 0; j < count; ++j) {
    rows[j] = read_rows[j];
    list[j]->cid = j;
  }
  // Other bits from the file are dropped.
  combat_state = state & (kCombatRunning | kCombatPlayerInput | kCombatEndRequested);
  // A wait saved in the middle of an animation would never end: nothing plays after a load.
  combat_pending_animations = 0;
  combat_free_move = free_move;
  combat_experience = experience;
  combat_elevation = map_elevation;
  combat_start_info = nullptr;
  // Needs the new list and elevation in place. It makes the player the current combatant, whose
  // turn combat_run then resumes.
  setup_for_turn_owner(obj_dude);
  debug_printf("combat: loaded %d critters, %d active, %d inactive\n", count, active, inactive);
  return 0;
}

int combat_player_knocked_out_by() {
  // -1 stands for nobody, and also for a player who is dead and not merely knocked out.
  if (combat_player_knocked_out_by_critter == nullptr || critter_is_dead(obj_dude) != 0) return -1;
  return data_of(combat_player_knocked_out_by_critter).team;
}

int combat_target_highlight() { return target_highlight; }
