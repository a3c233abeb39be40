// Drugs and addiction: a drug's stat changes at once and after its delays
// (drug effect events, queue type 0), the limit of pending doses, addiction
// with its withdrawal (queue type 2) and the player's addiction marks, kept
// in game global variables.
//
// Saved records (big-endian int32): a drug effect is its three stat ids and
// its three amounts (the drug is not saved: a loaded effect belongs to no
// drug); a withdrawal is its start flag, drug pid and withdrawal perk.
#pragma once

#include <cstdint>

#include "files/xfile.h"

struct Object;
struct ProtoDrugData;

// A drug's three stat ids: -1 none; a first id of -2 makes the first two
// amounts a range for the second stat.
constexpr int kDrugStatNone = -1;
constexpr int kDrugStatRange = -2;
constexpr int kDrugStatSlots = 3;
// The cure and the addiction it cures.
constexpr int kDrugCurePid = 260;
constexpr int kDrugCuredPid = 259;
// The withdrawal that never ends by itself.
constexpr int kPerkLastingWithdrawal = 70;

// Event data of a drug effect (queue type 0).
struct DrugEffectEvent {
  int32_t drug_pid;  // -1 for an effect read from a saved game
  int32_t stats[kDrugStatSlots];
  int32_t amounts[kDrugStatSlots];
};

// Event data of a withdrawal (queue type 2).
struct WithdrawalEvent {
  int32_t start;  // 1 the withdrawal begins, 0 it ends
  int32_t drug_pid;
  int32_t perk;
};

// The drug block of a drug item's prototype; null for other items and when
// the prototype cannot be had.
const ProtoDrugData* drug_data(Object* drug);

// Applies a drug to a critter. -1 for a dead, robotic or non-critter user
// (or an item that is no drug); 0 when the drug is not used up (the cure);
// 1 when it is.
int item_use_drug(Object* critter, Object* drug);
// 1 when another dose of the drug may be taken: a pid outside the drug
// table or without a limit, or fewer pending effects of it than the limit.
int drug_dose_allowed(Object* critter, int drug_pid);
// Applies three stat changes (skipping -1 and ids outside 0..37); for the
// player shows the changes, and with show set says so when nothing changed.
void drug_apply_stats(Object* critter, const int32_t* stats, const int32_t* amounts, int show);
// Queues a drug effect after delay minutes (half that for the player with
// the fast-effects trait). 0, or -1 when all amounts are 0 or nothing could
// be queued.
int drug_queue_effect(Object* critter, Object* drug, int delay, const int32_t* stats,
                      const int32_t* amounts);
// Queues a withdrawal start (1) or end (0) after delay minutes. 0, or -1
// for a perk outside the perk table or when nothing could be queued.
int drug_queue_withdrawal(Object* critter, int start, int delay, int perk, int drug_pid);
// The withdrawal begins: the perk's effect applies and its end is queued.
void perform_withdrawal_start(Object* critter, int perk, int drug_pid);
// The withdrawal ends: the perk's effect is undone.
void perform_withdrawal_end(Object* critter, int perk);

// The game global variable that marks the player's addiction to a drug,
// -1 for a pid outside the drug table.
int drug_addiction_var(int drug_pid);
// 1 when the player is marked addicted to the drug; with -1, to any drug.
int drug_is_addicted(int drug_pid);
// Sets or clears the player's mark of a drug and the addicted player flag
// (which stays while another mark remains).
void drug_set_addicted(int drug_pid);
void drug_clear_addicted(int drug_pid);

// Queue rows: drug effects (type 0) and withdrawals (type 2). The process
// functions return 1 to stop the queue (a user killed, the player's
// withdrawal); the map-change filters keep the party's events and settle
// the others' at once.
int drug_effect_event(Object* critter, void* data);
int drug_effect_event_read(XFile* stream, void** data);
int drug_effect_event_write(XFile* stream, void* data);
int drug_effect_map_change(Object* critter, void* data);
int drug_withdrawal_event(Object* critter, void* data);
int drug_withdrawal_event_read(XFile* stream, void** data);
int drug_withdrawal_event_write(XFile* stream, void* data);
int drug_withdrawal_map_change(Object* critter, void* data);
