/*
 * Applies a drug to a critter and carries its later effects and withdrawal through the game's
 * timed event queue. A dose changes stats at once, queues up to two follow-up changes and may
 * queue a withdrawal onset; when the onset fires it adds a perk effect and queues the end that
 * removes it. The player's addictions are marked in game global variables, with one player flag
 * summing them up. The queue events own their data blocks, which the read and write functions move
 * to and from a saved game, while the map-change functions settle events of critters outside the
 * party.
 */
#include "rules/drug.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>

#include "files/db.h"
#include "files/textfmt.h"
#include "game/game_input.h"
#include "game/gametime.h"
#include "game/queue.h"
#include "game/roll.h"
#include "platform/debug.h"
#include "platform/mem.h"
#include "rules/combat.h"
#include "rules/critter.h"
#include "rules/item.h"
#include "rules/party_member.h"
#include "rules/perk.h"
#include "rules/stat.h"
#include "rules/trait.h"
#include "ui/intface.h"
#include "ui/monitor.h"
#include "world/object.h"
#include "world/proto.h"
#include "world/proto_cache.h"

// Seven words are the drug id, three stats and three amounts; three words are the start mark, drug
// id and perk. The arrays are read and written as plain words, so padding must not creep in.
static_assert(sizeof(DrugEffectEvent) == 7 * sizeof(int32_t));
static_assert(sizeof(WithdrawalEvent) == 3 * sizeof(int32_t));

namespace {

// One row of the drug table: the drug, the game global variable that marks
// the player's addiction to it, and how many of its effects may be pending
// at once (0: no limit).
struct DrugInfo {
  int pid;
  int addiction_var;
  int dose_limit;
};

// Drugs 124 and 125 share variable 26, so an addiction to either marks both. A drug without a row
// has no dose limit and no addiction variable.
constexpr DrugInfo kDrugs[] = {
    {106, 21, 0}, {87, 22, 4},  {53, 23, 4},   {110, 24, 4},  {48, 25, 0},
    {124, 26, 0}, {125, 26, 0}, {259, 296, 4}, {304, 295, 0},
};

// Traits and perks that change addiction and its timing.
constexpr int kTraitDrugDependent = 11;  // twice the chance, half the withdrawal
constexpr int kTraitDrugResistant = 12;  // half the chance, effects come sooner
constexpr int kPerkAddictionResistance = 42;

// Seven days of 1440 minutes, before the player's trait and perk shorten it.
constexpr int kWithdrawalMinutes = 10080;
constexpr int32_t kCombatStateFleeing = 0x04;
constexpr int kStatIdCount = kStatRadiationLevel + 1;

// "item.msg" texts.
constexpr int kMsgStatGained = 1;
constexpr int kMsgStatLost = 2;
constexpr int kMsgWithdrawalOver = 3;
constexpr int kMsgNothingHappens = 10;
constexpr int kMsgTooManyDoses = 50;
constexpr int kMsgDiesOfDrug = 600;

const DrugInfo* info_of(int pid) {
  for (const DrugInfo& row : kDrugs) {
    if (row.pid == pid) return &row;
  }
  return nullptr;
}

// The null test matters while no player object exists: a null critter would otherwise equal a null
// obj_dude.
bool is_player(const Object* critter) { return critter != nullptr && critter == obj_dude; }

void show(int number, std::initializer_list<TextArg> args) {
  if (!item_show_message(number, args)) debug_printf("\nError: item.msg has no text %d\n", number);
}

// Minutes of game time as queue ticks; a negative length is none.
GameTime ticks_of(int64_t minutes) {
  // The product is formed in 64 bits and clamped before the cast, so an overlong delay becomes the
  // longest one instead of wrapping round to a short one.
  return GameTime(std::clamp<int64_t>(minutes * kGameTimeTicksPerMinute, 0, UINT32_MAX));
}

bool read_words(XFile* stream, int32_t* words, int count) {
  return db_fread_int_count(stream, reinterpret_cast<int*>(words), count) == 0;
}

bool write_words(XFile* stream, const int32_t* words, int count) {
  return db_fwrite_int_count(stream, reinterpret_cast<const int*>(words), count) == 0;
}

// One stat change. Ids outside the stat table change nothing. True when it
// changed the player's effective stat.
bool apply_one(Object* critter, int stat, int amount) {
  if (stat < 0 || stat >= kStatIdCount) {
    debug_printf("\nError: drug stat %d skipped: not a stat\n", stat);
    return false;
  }
  // Any change to hit points, up or down, ends the critter's fleeing state.
  if (stat == kStatCurrentHitPoints)
    critter->data.critter.combat.combat_state &= ~kCombatStateFleeing;
  // Stats from kSavedStatCount up have no stored bonus to add to, so the amount is passed on
  // alone. For the others the new bonus is the old one plus the amount, summed in 64 bits and
  // clamped.
  const int bonus =
      stat_clamp_int(int64_t(stat < kSavedStatCount ? stat_get_bonus(critter, stat) : 0) + amount);
  // Only critters other than the player die here with a message. With 5 hit points and an amount
  // of -7 the sum is -2, so the critter is killed; a sum of exactly 0 kills too.
  if (stat == kStatCurrentHitPoints && !is_player(critter) && critter_is_dead(critter) == 0 &&
      int64_t(critter_get_hit_points(critter)) + amount <= 0) {
    const char* format = item_message(kMsgDiesOfDrug);
    if (format == nullptr) debug_printf("\nError: item.msg has no text %d\n", kMsgDiesOfDrug);
    const std::string text = text_format(format, {text_arg(critter_name(critter))});
    combat_kill_with_message(critter, format != nullptr ? text.c_str() : nullptr);
  }
  // The value is read before and after because a changed bonus need not move the effective stat.
  // From 5 to 7 the player is told of a gain of 2, from 5 to 4 of a loss of 1, and an unmoved
  // value gives no message.
  const int before = stat_get_value(critter, stat);
  stat_set_bonus(critter, stat, bonus);
  if (!is_player(critter)) return false;
  if (stat == kStatCurrentHitPoints) intface_update_hit_points(1);
  const int after = stat_get_value(critter, stat);
  if (after == before) return false;
  const int64_t difference = int64_t(after) - before;
  show(difference > 0 ? kMsgStatGained : kMsgStatLost,
       {text_arg(difference > 0 ? difference : -difference), text_arg(stat_name(stat))});
  return true;
}

// The withdrawal event to take out of the queue through the filter below.
const WithdrawalEvent* withdrawal_to_remove = nullptr;

// The queue filter receives only the critter and the event data, so the wanted event is passed
// through the variable above. Comparing addresses picks out that one event even when others hold
// equal values.
int is_withdrawal_to_remove(Object* /*critter*/, void* data) {
  return data == withdrawal_to_remove ? 1 : 0;
}

void remove_withdrawal(const WithdrawalEvent* event) {
  withdrawal_to_remove = event;
  queue_clear_type(kQueueWithdrawal, is_withdrawal_to_remove);
  withdrawal_to_remove = nullptr;
}

// Withdrawals of one drug, or of drugs that share an addiction mark.
bool same_addiction(int pid, int other) {
  // Two drugs without a table row both give -1, which must not count as a shared mark.
  if (pid == other) return true;
  const int var = drug_addiction_var(pid);
  return var != -1 && var == drug_addiction_var(other);
}

void end_withdrawal_event(Object* critter, const WithdrawalEvent& event) {
  // The lasting withdrawal does not end with time: its perk and addiction mark stay after the
  // event has run out, and the cure in item_use_drug can still take them off.
  if (event.perk == kPerkLastingWithdrawal) return;
  perform_withdrawal_end(critter, event.perk);
  if (is_player(critter)) drug_clear_addicted(event.drug_pid);
}

}  // namespace

// Null unless the object is an item whose prototype is of the drug type. The result points into
// the prototype, not into the object, so callers must not change or free it.
const ProtoDrugData* drug_data(Object* drug) {
  if (drug == nullptr || proto_type(drug->pid) != kObjTypeItem) return nullptr;
  Proto* proto = nullptr;
  if (proto_ptr(drug->pid, &proto) == -1 || proto == nullptr) return nullptr;
  if (proto->item.type != kItemTypeDrug) return nullptr;
  return &proto->item.data.drug;
}

// Returns -1 when the critter cannot take the drug, 0 when the dose only cured an addiction, and 1
// when it was taken, even if the dose limit held back its effects.
int item_use_drug(Object* critter, Object* drug) {
  if (!critter_is_critter(critter) || critter_is_dead(critter) != 0 ||
      critter_body_type(critter) == kBodyTypeRobotic)
    return -1;
  const ProtoDrugData* data = drug_data(drug);
  if (data == nullptr) return -1;
  const int pid = drug->pid;

  // The cure works as such only while the addiction is marked; otherwise the item goes on as an
  // ordinary drug.
  if (pid == kDrugCurePid && drug_is_addicted(kDrugCuredPid) != 0) {
    perform_withdrawal_end(critter, kPerkLastingWithdrawal);
    if (is_player(critter)) drug_clear_addicted(kDrugCuredPid);
    return 0;
  }

  // Another dose during a withdrawal, or before it began, starts its onset anew.
  for (auto* event = static_cast<WithdrawalEvent*>(queue_find_first(critter, kQueueWithdrawal));
       event != nullptr;
       event = static_cast<WithdrawalEvent*>(queue_find_next(critter, kQueueWithdrawal))) {
    if (!same_addiction(pid, event->drug_pid)) continue;
    // The event's fields are needed after it leaves the queue, so they are copied first. The loop
    // then stops, since the queue has changed under the search.
    const WithdrawalEvent old = *event;
    remove_withdrawal(event);
    // A start of 0 means the withdrawal is already running and its perk effect is on the critter,
    // so it must come off before a new onset is queued. A waiting onset has added nothing yet.
    if (old.start == 0) perform_withdrawal_end(critter, old.perk);
    // The delay comes from the drug just taken, but perk and drug id stay those of the old event,
    // so the end clears the right addiction.
    drug_queue_withdrawal(critter, 1, data->withdrawal_onset, old.perk, old.drug_pid);
    break;
  }

  // Too many pending effects block only the stat changes; the addiction roll below still takes
  // place.
  if (drug_dose_allowed(critter, pid) != 0) {
    drug_apply_stats(critter, data->stat, data->amount, 1);
    drug_queue_effect(critter, drug, data->duration1, data->stat, data->amount1);
    drug_queue_effect(critter, drug, data->duration2, data->stat, data->amount2);
  } else if (is_player(critter)) {
    show(kMsgTooManyDoses, {});
  }

  // An addiction already marked gets no second withdrawal.
  if (drug_is_addicted(pid) != 0) return 1;
  // Halving drops fractions: a chance of 25 becomes 12 with the resistant trait alone, and returns
  // to 25 when both traits are selected.
  int64_t chance = data->addiction_chance;
  if (is_player(critter)) {
    if (trait_is_selected(kTraitDrugDependent) != 0) chance *= 2;
    if (trait_is_selected(kTraitDrugResistant) != 0) chance /= 2;
    if (perk_level(critter, kPerkAddictionResistance) != 0) chance /= 2;
  }
  // With a chance of 10, rolls of 1 to 10 addict and 11 to 100 do not; a chance of 0 cannot
  // addict.
  if (chance < random_between(1, 100)) return 1;
  // The addiction is marked only once its withdrawal is queued, as the mark would otherwise have
  // no event to end it.
  if (drug_queue_withdrawal(critter, 1, data->withdrawal_onset, data->withdrawal_effect, pid) == -1)
    return 1;
  if (is_player(critter)) drug_set_addicted(pid);
  return 1;
}

int drug_dose_allowed(Object* critter, int drug_pid) {
  const DrugInfo* info = info_of(drug_pid);
  if (info == nullptr || info->dose_limit == 0) return 1;
  // Queued follow-ups are counted, not doses. With a limit of 4 and two follow-ups per dose, two
  // doses leave 4 pending and a third is refused, while 3 pending still let a dose through.
  int pending = 0;
  for (auto* event = static_cast<DrugEffectEvent*>(queue_find_first(critter, kQueueDrug));
       event != nullptr;
       event = static_cast<DrugEffectEvent*>(queue_find_next(critter, kQueueDrug))) {
    if (event->drug_pid == drug_pid) ++pending;
  }
  return pending < info->dose_limit ? 1 : 0;
}

void drug_apply_stats(Object* critter, const int32_t* stats, const int32_t* amounts,
                      int show_flag) {
  if (!critter_is_critter(critter) || stats == nullptr || amounts == nullptr) return;
  bool changed = false;
  int first = 0;
  // The range marker turns the first two slots into one change: stats[1] names the stat and the
  // two amounts bound a random value. The third slot keeps its usual meaning.
  if (stats[0] == kDrugStatRange) {
    changed |= apply_one(critter, stats[1], random_between(amounts[0], amounts[1]));
    first = 2;
  }
  for (int i = first; i < kDrugStatSlots; ++i) {
    if (stats[i] == kDrugStatNone) continue;
    changed |= apply_one(critter, stats[i], amounts[i]);
  }
  // The first dose passes show_flag as 1, while queued effects pass 0 and so stay quiet when
  // nothing changes.
  if (is_player(critter) && !changed && show_flag != 0) show(kMsgNothingHappens, {});
}

int drug_queue_effect(Object* critter, Object* drug, int delay, const int32_t* stats,
                      const int32_t* amounts) {
  // A follow-up with no amounts is not queued, so it does not count towards the dose limit either.
  if (amounts[0] == 0 && amounts[1] == 0 && amounts[2] == 0) return -1;
  auto* event = static_cast<DrugEffectEvent*>(internal_malloc(sizeof(DrugEffectEvent)));
  if (event == nullptr) return -1;
  event->drug_pid = drug != nullptr ? drug->pid : -1;
  std::copy(stats, stats + kDrugStatSlots, event->stats);
  std::copy(amounts, amounts + kDrugStatSlots, event->amounts);
  GameTime ticks = ticks_of(delay);
  // The player's resistant trait halves this delay only; withdrawal delays are not touched by it.
  if (is_player(critter) && trait_is_selected(kTraitDrugResistant) != 0) ticks /= 2;
  if (queue_add(ticks, critter, event, kQueueDrug) == -1) {
    // The queue owns the block only after a successful add, so a failed one is freed here.
    internal_free(event);
    return -1;
  }
  return 0;
}

int drug_queue_withdrawal(Object* critter, int start, int delay, int perk, int drug_pid) {
  // The perk is checked before anything is allocated, because it is later handed to the perk
  // functions when the event fires.
  if (perk < 0 || perk >= kPerkTotal) {
    debug_printf("\nError: drug %d: withdrawal perk %d is not a perk; no withdrawal\n", drug_pid,
                 perk);
    return -1;
  }
  auto* event = static_cast<WithdrawalEvent*>(internal_malloc(sizeof(WithdrawalEvent)));
  if (event == nullptr) return -1;
  *event = WithdrawalEvent{start != 0 ? 1 : 0, drug_pid, perk};
  if (queue_add(ticks_of(delay), critter, event, kQueueWithdrawal) == -1) {
    internal_free(event);
    return -1;
  }
  return 0;
}

void perform_withdrawal_start(Object* critter, int perk, int drug_pid) {
  if (!critter_is_critter(critter)) {
    debug_printf("\nERROR: perform_withdrawal_start: Was called on non-critter!");
    return;
  }
  // The effect stays until perform_withdrawal_end removes the same perk, which is why the end
  // event queued below carries it.
  perk_add_effect(critter, perk);
  int minutes = kWithdrawalMinutes;
  if (is_player(critter)) {
    const char* description = perk_description(perk);
    if (description != nullptr) monitor_print(description);
    // Either one shortens 10080 minutes to 5040, and both together to 2520.
    if (trait_is_selected(kTraitDrugDependent) != 0) minutes /= 2;
    if (perk_level(critter, kPerkAddictionResistance) != 0) minutes /= 2;
  }
  drug_queue_withdrawal(critter, 0, minutes, perk, drug_pid);
}

void perform_withdrawal_end(Object* critter, int perk) {
  if (!critter_is_critter(critter)) {
    debug_printf("\nERROR: perform_withdrawal_end: Was called on non-critter!");
    return;
  }
  perk_remove_effect(critter, perk);
  if (is_player(critter)) show(kMsgWithdrawalOver, {});
}

int drug_addiction_var(int drug_pid) {
  const DrugInfo* info = info_of(drug_pid);
  return info != nullptr ? info->addiction_var : -1;
}

int drug_is_addicted(int drug_pid) {
  // An id of -1 asks whether any addiction in the table is marked.
  if (drug_pid == -1) {
    for (const DrugInfo& row : kDrugs) {
      if (game_get_global_var(row.addiction_var) != 0) return 1;
    }
    return 0;
  }
  const int var = drug_addiction_var(drug_pid);
  return var != -1 && game_get_global_var(var) != 0 ? 1 : 0;
}

void drug_set_addicted(int drug_pid) {
  const int var = drug_addiction_var(drug_pid);
  if (var != -1) game_set_global_var(var, 1);
  critter_player_flag_set(kPlayerFlagAddicted);
}

void drug_clear_addicted(int drug_pid) {
  const int var = drug_addiction_var(drug_pid);
  if (var != -1) game_set_global_var(var, 0);
  // The variable is cleared first, so this test sees only the remaining addictions; the flag stays
  // while one of them is marked.
  if (drug_is_addicted(-1) == 0) critter_player_flag_clear(kPlayerFlagAddicted);
}

int drug_effect_event(Object* critter, void* data) {
  auto* event = static_cast<DrugEffectEvent*>(data);
  if (event == nullptr || !critter_is_critter(critter)) return 0;
  drug_apply_stats(critter, event->stats, event->amounts, 0);
  // The applied change may have killed the critter, so its state is read afterwards.
  return critter_is_dead(critter) != 0 ? 1 : 0;
}

int drug_effect_event_read(XFile* stream, void** data) {
  *data = nullptr;
  int32_t words[2 * kDrugStatSlots];
  if (!read_words(stream, words, 2 * kDrugStatSlots)) return -1;
  auto* event = static_cast<DrugEffectEvent*>(internal_malloc(sizeof(DrugEffectEvent)));
  if (event == nullptr) return -1;
  // The saved form holds just the three stats and three amounts, so the drug id is unknown after
  // loading.
  event->drug_pid = -1;
  std::copy(words, words + kDrugStatSlots, event->stats);
  std::copy(words + kDrugStatSlots, std::end(words), event->amounts);
  *data = event;
  return 0;
}

int drug_effect_event_write(XFile* stream, void* data) {
  auto* event = static_cast<DrugEffectEvent*>(data);
  if (event == nullptr) return -1;
  return write_words(stream, event->stats, kDrugStatSlots) &&
                 write_words(stream, event->amounts, kDrugStatSlots)
             ? 0
             : -1;
}

int drug_effect_map_change(Object* critter, void* data) {
  // Party members travel along and keep their pending effects. Any other critter gets the effect
  // at once, without waiting for its time.
  if (partyMemberIsInParty(critter) != 0) return 0;
  drug_effect_event(critter, data);
  return 1;
}

int drug_withdrawal_event(Object* critter, void* data) {
  auto* event = static_cast<WithdrawalEvent*>(data);
  if (event == nullptr) return 0;
  if (event->start != 0) {
    perform_withdrawal_start(critter, event->perk, event->drug_pid);
  } else {
    end_withdrawal_event(critter, *event);
  }
  return is_player(critter) ? 1 : 0;
}

int drug_withdrawal_event_read(XFile* stream, void** data) {
  *data = nullptr;
  int32_t words[3];
  if (!read_words(stream, words, 3)) return -1;
  // A bad record is dropped with a result of 0 and null data, so it does not count as a read
  // failure; -1 is kept for a failed read or allocation.
  if ((words[0] != 0 && words[0] != 1) || words[2] < 0 || words[2] >= kPerkTotal) {
    debug_printf("\nQUEUE: withdrawal event {%d, %d, %d} dropped: out of range\n", int(words[0]),
                 int(words[1]), int(words[2]));
    return 0;
  }
  auto* event = static_cast<WithdrawalEvent*>(internal_malloc(sizeof(WithdrawalEvent)));
  if (event == nullptr) return -1;
  *event = WithdrawalEvent{words[0], words[1], words[2]};
  *data = event;
  return 0;
}

int drug_withdrawal_event_write(XFile* stream, void* data) {
  auto* event = static_cast<WithdrawalEvent*>(data);
  if (event == nullptr) return -1;
  // The order start, drug id, perk must match the one drug_withdrawal_event_read expects.
  const int32_t words[3] = {event->start, event->drug_pid, event->perk};
  return write_words(stream, words, 3) ? 0 : -1;
}

int drug_withdrawal_map_change(Object* critter, void* data) {
  if (partyMemberIsInParty(critter) != 0) return 0;
  auto* event = static_cast<WithdrawalEvent*>(data);
  // Outside the party, a running withdrawal is ended now so that its perk effect does not remain.
  // An onset still waiting has added no perk and needs no undoing.
  if (event != nullptr && event->start == 0 && critter_is_critter(critter))
    end_withdrawal_event(critter, *event);
  return 1;
}
