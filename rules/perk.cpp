/*
 * Keeps the ranks of the numbered perks and turns each rank gained or lost into stat bonuses,
 * experience or skill bonuses. Ranks live in rows, one row per party-member type with the player's
 * at index 0, and row_of picks the row for a critter. Adding runs from the checks in perk_can_add
 * through the rank to perk_add_effect, and perk_sub goes the opposite way through
 * perk_remove_effect. The row number in kPerks is the perk id everywhere, in the text arrays and
 * the saved rows too. Saving and loading move ranks alone: loading applies no effect again.
 * perk_init has to run first, since without rows no critter has a rank.
 */
#include "rules/perk.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "files/db.h"
#include "files/message.h"
#include "game/game_input.h"
#include "platform/debug.h"
#include "rules/critter.h"
#include "rules/party_member.h"
#include "rules/skill.h"
#include "rules/stat.h"
#include "world/object.h"
#include "world/proto.h"

namespace {

constexpr char kMessageFile[] = "game\\perk.msg";
// A text number is a base plus the perk id, so perk 0 has name 101 and description 1101, and perk
// 118 has 219 and 1219.
constexpr int kNameMessage = 101;
constexpr int kDescriptionMessage = 1101;
// A requirement with this bit names a game global variable, not a skill.
constexpr int kPerkGlobalFlag = 0x4000000;
// The table row of this id changes no stat; its whole effect is the experience branch in
// perk_add_effect and perk_remove_effect.
constexpr int kPerkLevelExperience = 92;
constexpr int kPerkDimLight = 38;
// The comparison in perk_skill_bonus includes this value, so light of exactly 45875 still earns
// the bonus.
constexpr int kDimLightMax = 45875;

// One perk's conditions and built-in effect. perk_can_add reads the level, requirement and
// primaries fields as conditions, while the effect functions read stat and stat_change, once per
// rank.
struct PerkInfo {
  int image;
  int max_ranks;  // -1: never offered, granted only
  // Compared with the level of the player only; perk_can_add skips it for other critters.
  int min_level;
  int stat;  // -1 none
  int stat_change;
  int requirement1;  // skill, or kPerkGlobalFlag | global; -1 none
  int value1;
  int kind;  // 0 only requirement 1, 1 either, 2 both
  int requirement2;
  int value2;
  // The meaning depends on max_ranks. With a limit these are conditions in the form meets takes, 0
  // meaning none; with -1 they are amounts added to the primary stats for each rank.
  int primaries[kStatPrimaryCount];
};

// The order is fixed by more than this array: perk_skill_bonus names rows by literal number, the
// message numbers count along with it, and saved ranks are stored by position. A row inserted in
// the middle would shift all of these. A missing row at the end would be filled with zeros, and
// max_ranks 0 makes perk_can_add refuse it.
const PerkInfo kPerks[kPerkTotal] = {
    {72, 1, 3, -1, 0, -1, 0, 0, -1, 0, {0, 5, 0, 0, 0, 0, 0}},
    {73, 1, 15, -1, 0, -1, 0, 0, -1, 0, {0, 0, 0, 0, 0, 6, 0}},
    {74, 3, 3, 11, 2, -1, 0, 0, -1, 0, {6, 0, 0, 0, 0, 6, 0}},
    {75, 2, 6, -1, 0, -1, 0, 0, -1, 0, {0, 0, 0, 0, 0, 5, 0}},
    {76, 2, 6, -1, 0, -1, 0, 0, -1, 0, {0, 0, 0, 0, 0, 6, 6}},
    {77, 1, 15, -1, 0, -1, 0, 0, -1, 0, {0, 6, 0, 0, 6, 7, 0}},
    {78, 3, 3, 13, 2, -1, 0, 0, -1, 0, {0, 6, 0, 0, 0, 0, 0}},
    {79, 3, 3, 14, 2, -1, 0, 0, -1, 0, {0, 0, 6, 0, 0, 0, 0}},
    {80, 3, 6, 15, 5, -1, 0, 0, -1, 0, {0, 0, 0, 0, 0, 0, 6}},
    {81, 1, 3, -1, 0, -1, 0, 0, -1, 0, {0, 6, 0, 0, 0, 0, 0}},
    {82, 3, 3, -1, 0, -1, 0, 0, -1, 0, {0, 0, 0, 6, 0, 0, 0}},
    {83, 2, 6, 31, 15, -1, 0, 0, -1, 0, {0, 0, 6, 0, 4, 0, 0}},
    {84, 3, 3, 24, 10, -1, 0, 0, -1, 0, {0, 0, 6, 0, 0, 0, 6}},
    {85, 3, 3, 12, 50, -1, 0, 0, -1, 0, {6, 0, 6, 0, 0, 0, 0}},
    {86, 1, 9, -1, 0, -1, 0, 0, -1, 0, {0, 7, 0, 0, 6, 0, 0}},
    {87, 1, 6, -1, 0, 8, 50, 0, -1, 0, {0, 0, 0, 0, 0, 6, 0}},
    {88, 1, 3, -1, 0, 17, 40, 0, -1, 0, {0, 0, 6, 0, 6, 0, 0}},
    {89, 1, 12, -1, 0, 15, 75, 0, -1, 0, {0, 0, 0, 7, 0, 0, 0}},
    {90, 3, 6, -1, 0, -1, 0, 0, -1, 0, {0, 0, 0, 0, 6, 0, 0}},
    {91, 2, 3, -1, 0, 6, 40, 0, -1, 0, {0, 7, 0, 0, 5, 6, 0}},
    {92, 1, 6, -1, 0, -1, 0, 0, -1, 0, {0, 0, 0, 0, 0, 0, 8}},
    {93, 1, 9, 16, 20, -1, 0, 0, -1, 0, {0, 6, 0, 0, 0, 4, 6}},
    {94, 1, 6, -1, 0, -1, 0, 0, -1, 0, {0, 7, 0, 0, 5, 0, 0}},
    {95, 1, 24, -1, 0, 3, 80, 0, -1, 0, {8, 0, 0, 0, 0, 8, 0}},
    {96, 1, 24, -1, 0, 0, 80, 0, -1, 0, {0, 8, 0, 0, 0, 8, 0}},
    {97, 1, 18, -1, 0, 8, 80, 2, 3, 80, {0, 0, 0, 0, 0, 10, 0}},
    {98, 2, 12, 8, 1, -1, 0, 0, -1, 0, {0, 0, 0, 0, 0, 5, 0}},
    {99, 1, 310, -1, 0, -1, 0, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {100, 2, 12, -1, 0, -1, 0, 0, -1, 0, {0, 0, 4, 0, 0, 0, 0}},
    {101, 1, 9, 9, 5, -1, 0, 0, -1, 0, {0, 0, 0, 0, 0, 6, 0}},
    {102, 2, 6, 32, 25, -1, 0, 0, -1, 0, {0, 0, 3, 0, 0, 0, 0}},
    {103, 1, 12, -1, 0, 13, 40, 1, 12, 40, {0, 0, 0, 0, 0, 0, 0}},
    {104, 1, 12, -1, 0, 6, 40, 1, 7, 40, {0, 0, 0, 0, 0, 0, 0}},
    {105, 1, 12, -1, 0, 10, 50, 2, 9, 50, {0, 0, 0, 0, 0, 0, 0}},
    {106, 1, 9, -1, 0, 14, 50, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {107, 3, 6, -1, 0, -1, 0, 0, -1, 0, {-9, 0, 0, 0, 0, 0, 0}},
    {108, 1, 310, -1, 0, -1, 0, 0, -1, 0, {0, 4, 0, 0, 0, 0, 0}},
    {109, 1, 15, -1, 0, 10, 80, 0, -1, 0, {0, 0, 0, 0, 0, 8, 0}},
    {110, 1, 6, -1, 0, 8, 60, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {111, 1, 12, -1, 0, -1, 0, 0, -1, 0, {0, 0, 0, 10, 0, 0, 0}},
    {112, 1, 310, -1, 0, -1, 0, 0, -1, 0, {0, 0, 0, 0, 0, 0, 8}},
    {113, 1, 9, -1, 0, -1, 0, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {114, 1, 310, -1, 0, -1, 0, 0, -1, 0, {0, 0, 5, 0, 0, 0, 0}},
    {115, 2, 6, -1, 0, 17, 40, 0, -1, 0, {0, 0, 6, 0, 0, 0, 0}},
    {116, 1, 310, -1, 0, 17, 25, 0, -1, 0, {0, 0, 0, 0, 5, 0, 0}},
    {117, 1, 3, -1, 0, -1, 0, 0, -1, 0, {0, 7, 0, 0, 0, 0, 0}},
    {118, 1, 9, -1, 0, -1, 0, 0, -1, 0, {0, 0, 0, 0, 0, 0, 4}},
    {119, 1, 6, -1, 0, -1, 0, 0, -1, 0, {0, 6, 0, 0, 0, 0, 0}},
    {120, 1, 3, -1, 0, -1, 0, 0, -1, 0, {0, 0, 0, 0, 0, 5, 0}},
    {121, 3, 3, -1, 0, -1, 0, 0, -1, 0, {0, 0, 0, 0, 4, 0, 0}},
    {122, 3, 3, -1, 0, -1, 0, 0, -1, 0, {0, 0, 0, 0, 4, 0, 0}},
    {123, 1, 12, -1, 0, -1, 0, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {124, 1, 9, -1, 0, -1, 0, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {125, -1, 1, -1, 0, -1, 0, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {126, -1, 1, -1, 0, -1, 0, 0, -1, 0, {-2, 0, -2, 0, 0, -3, 0}},
    {127, -1, 1, -1, 0, -1, 0, 0, -1, 0, {0, 0, 0, 0, -3, -2, 0}},
    {128, -1, 1, -1, 0, -1, 0, 0, -1, 0, {0, 0, 0, 0, -2, 0, 0}},
    {129, -1, 1, 31, -20, -1, 0, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {130, -1, 1, -1, 0, -1, 0, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {131, -1, 1, -1, 0, -1, 0, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {132, -1, 1, -1, 0, -1, 0, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {133, -1, 1, -1, 0, -1, 0, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {134, -1, 1, 31, 30, -1, 0, 0, -1, 0, {3, 0, 0, 0, 0, 0, 0}},
    {135, -1, 1, 31, 20, -1, 0, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {136, -1, 1, -1, 0, -1, 0, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {137, -1, 1, -1, 0, -1, 0, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {138, -1, 1, -1, 0, -1, 0, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {139, -1, 1, -1, 0, -1, 0, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {140, -1, 1, 31, 60, -1, 0, 0, -1, 0, {4, 0, 0, 0, 0, 0, 0}},
    {141, -1, 1, 31, 75, -1, 0, 0, -1, 0, {4, 0, 0, 0, 0, 0, 0}},
    {136, -1, 1, 8, -1, -1, 0, 0, -1, 0, {-1, -1, 0, 0, 0, 0, 0}},
    {149, -1, 1, -1, 0, -1, 0, 0, -1, 0, {0, -2, 0, 0, -1, 0, -1}},
    {154, -1, 1, -1, 0, -1, 0, 0, -1, 0, {0, 0, 0, 2, 0, 0, 0}},
    {158, -1, 1, -1, 0, -1, 0, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {157, -1, 1, -1, 0, -1, 0, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {157, -1, 1, 3, -1, -1, 0, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {168, -1, 1, -1, 0, -1, 0, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {168, -1, 1, 3, -1, -1, 0, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {172, -1, 1, -1, 0, -1, 0, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {155, 1, 6, -1, 0, -1, 0, 0, -1, 0, {-10, 0, 0, 0, 0, 0, 0}},
    {156, 1, 3, -1, 0, -1, 0, 0, -1, 0, {0, 6, 0, 0, 0, 0, 0}},
    {122, 1, 3, -1, 0, -1, 0, 0, -1, 0, {0, 0, 0, 0, 6, 0, 0}},
    {39, 1, 9, -1, 0, 11, 75, 0, -1, 0, {0, 0, 0, 0, 0, 4, 0}},
    {44, 1, 6, -1, 0, 16, 50, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {0, 1, 12, -1, 0, -1, 0, 0, -1, 0, {-10, 0, 0, 0, 0, 0, 0}},
    {1, 1, 12, -1, 0, -1, 0, 0, -1, 0, {0, -10, 0, 0, 0, 0, 0}},
    {2, 1, 12, -1, 0, -1, 0, 0, -1, 0, {0, 0, -10, 0, 0, 0, 0}},
    {3, 1, 12, -1, 0, -1, 0, 0, -1, 0, {0, 0, 0, -10, 0, 0, 0}},
    {4, 1, 12, -1, 0, -1, 0, 0, -1, 0, {0, 0, 0, 0, -10, 0, 0}},
    {5, 1, 12, -1, 0, -1, 0, 0, -1, 0, {0, 0, 0, 0, 0, -10, 0}},
    {6, 1, 12, -1, 0, -1, 0, 0, -1, 0, {0, 0, 0, 0, 0, 0, -10}},
    {160, 1, 6, -1, 0, 10, 50, 2, kPerkGlobalFlag | 0, 50, {0, 0, 0, 0, 0, 0, 0}},
    {161, 1, 3, -1, 0, -1, 0, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {159, 1, 12, -1, 0, 3, 75, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {163, 1, 3, -1, 0, -1, 0, 0, -1, 0, {0, 0, 5, 0, 0, 5, 0}},
    {162, 1, 9, -1, 0, -1, 0, 0, -1, 0, {0, 0, 0, 6, 0, 0, 0}},
    {164, 1, 9, -1, 0, -1, 0, 0, -1, 0, {0, 0, 0, 0, 0, 5, 5}},
    {165, 1, 12, -1, 0, 7, 60, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {166, 1, 6, -1, 0, -1, 0, 0, -1, 0, {0, 0, 0, -10, 0, 0, 0}},
    {43, 1, 6, -1, 0, 15, 50, 2, 14, 50, {0, 0, 0, 0, 0, 0, 0}},
    {167, 1, 6, 12, 50, -1, 0, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {169, 1, 9, -1, 0, 1, 75, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {170, 1, 6, -1, 0, -1, 0, 0, -1, 0, {0, 0, 0, 0, 0, 5, 0}},
    {121, 1, 6, -1, 0, 15, 50, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {171, 1, 3, -1, 0, -1, 0, 0, -1, 0, {6, 0, 0, 0, 0, 0, 0}},
    {38, 1, 3, -1, 0, -1, 0, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {173, 1, 12, -1, 0, -1, 0, 0, -1, 0, {-7, 0, 0, 0, 0, 5, 0}},
    {104, -1, 1, -1, 0, 7, 75, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {142, -1, 1, -1, 0, -1, 0, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {142, -1, 1, -1, 0, -1, 0, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {52, -1, 1, -1, 0, -1, 0, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {52, -1, 1, -1, 0, -1, 0, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {104, -1, 1, -1, 0, -1, 0, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {104, -1, 1, -1, 0, -1, 0, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {35, -1, 1, -1, 0, -1, 0, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {35, -1, 1, -1, 0, -1, 0, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {154, -1, 1, -1, 0, -1, 0, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {154, -1, 1, -1, 0, -1, 0, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
    {64, -1, 1, -1, 0, -1, 0, 0, -1, 0, {0, 0, 0, 0, 0, 0, 0}},
};

using RankRow = std::vector<int32_t>;

// The entries behind the pointers in names and descriptions, which perk_exit therefore clears
// before it gives the list up.
MessageList messages;
// Lets perk_init run again without making the list twice, and lets perk_exit run when it was never
// made. It stays true after a failed load, so the list is still given up at exit.
bool messages_made = false;
// Null until perk_init has loaded the list; after that a perk without a text has an empty string.
const char* names[kPerkTotal];
const char* descriptions[kPerkTotal];
// Indexed by party-member type. It is empty before perk_init and after perk_exit, which row_of
// checks before it touches index 0.
std::vector<RankRow> rows;
// The experience that perk 92 gave, taken back when it is removed; kept
// only in memory.
int level_experience_given = 0;

// Guards each use of an id as an index into kPerks, a rank row or the text arrays.
bool valid(int perk) { return perk >= 0 && perk < kPerkTotal; }

// A missing text becomes an empty string, so after a successful start-up the name of a valid perk
// is not null.
const char* text_of(int number) {
  MessageListItem item;
  item.num = number;
  return message_search(&messages, &item) == 1 ? item.text : "";
}

// The critter's rank row: the player's for the player, else the row of the
// party-member type of its prototype; null when it has none.
int32_t* row_of(Object* critter) {
  if (!critter_is_critter(critter) || rows.empty()) return nullptr;
  if (critter == obj_dude) return rows[0].data();
  // Starts at 1 because type 0 is the player, handled above. The match is by prototype id, so two
  // critters of the same prototype share one row, whether or not they are in the party.
  for (int type = 1; type < int(rows.size()); ++type) {
    if (partyMemberTypePid(type) == critter->pid) return rows[size_t(type)].data();
  }
  debug_printf("\nError: perkGetLevelData: Can't find party member match!");
  return nullptr;
}

// v >= 0 needs at least v, v < 0 needs less than -v.
bool meets(int64_t have, int64_t v) { return v >= 0 ? have >= v : have < -v; }

// A requirement of -1 must be sorted out by the caller. It has all bits set, so here it would pass
// the flag test and be read as a global variable.
bool requirement_holds(int requirement, int value) {
  // Without the flag bit the number is the global's index. Perk 91 asks for kPerkGlobalFlag | 0
  // with value 50, so global 0 must be at least 50.
  const int64_t have = (requirement & kPerkGlobalFlag) != 0
                           ? game_get_global_var(requirement & ~kPerkGlobalFlag)
                           : skill_level(obj_dude, requirement);
  return meets(have, value);
}

// The sum is made in 64 bits and then clamped, so a large bonus stops at the limit of int instead
// of wrapping round.
void add_bonus(Object* critter, int stat, int64_t delta) {
  stat_set_bonus(critter, stat, stat_clamp_int(stat_get_bonus(critter, stat) + delta));
}

// Gives 1 for one or more ranks, so the sums in perk_skill_bonus don't grow with the number of
// ranks.
int has(const int32_t* row, int perk) { return row != nullptr && row[perk] != 0 ? 1 : 0; }

}  // namespace

int perk_init() {
  // At least one row is made so that the player has a place even if no type was counted. This
  // comes before the texts, so ranks can be kept even when the message list fails to load.
  rows.assign(size_t(std::max(1, partyMemberTypeCount())), RankRow(kPerkTotal, 0));
  if (!messages_made) {
    if (message_init(&messages) != 1) return -1;
    messages_made = true;
  }
  if (message_load(&messages, kMessageFile) != 1) {
    debug_printf("\nError: perk_init: could not load %s\n", kMessageFile);
    return -1;
  }
  for (int perk = 0; perk < kPerkTotal; ++perk) {
    names[perk] = text_of(kNameMessage + perk);
    descriptions[perk] = text_of(kDescriptionMessage + perk);
  }
  return 0;
}

// Only the ranks are cleared. Bonuses already written to critters' stats stay, because no effect
// is undone here.
void perk_reset() {
  for (RankRow& row : rows) std::fill(row.begin(), row.end(), 0);
}

void perk_exit() {
  for (int perk = 0; perk < kPerkTotal; ++perk) names[perk] = descriptions[perk] = nullptr;
  if (messages_made) message_exit(&messages);
  messages_made = false;
  rows.clear();
  // clear alone would keep the vector's storage; this asks for it to be released.
  rows.shrink_to_fit();
}

int perk_save(XFile* stream) {
  // The rows are written one after another with no count in front, so a reader must have the same
  // number of rows to stay in step with the rest of the stream.
  for (const RankRow& row : rows) {
    if (db_fwrite_int_count(stream, row.data(), kPerkTotal) == -1) return -1;
  }
  return 0;
}

int perk_load(XFile* stream) {
  // Reads into a copy that replaces the rows only after the last one has arrived, so a failed read
  // leaves the present ranks as they were.
  std::vector<RankRow> read(rows.size(), RankRow(kPerkTotal, 0));
  for (RankRow& row : read) {
    if (db_fread_int_count(stream, row.data(), kPerkTotal) == -1) return -1;
  }
  rows = std::move(read);
  return 0;
}

// The pointer leads into rows, so it must not be kept across perk_init, perk_load or perk_exit,
// which replace or free that storage.
int32_t* perkGetLevelData(Object* critter) { return row_of(critter); }

int perk_level(Object* critter, int perk) {
  if (!valid(perk)) return 0;
  const int32_t* row = row_of(critter);
  return row != nullptr ? row[perk] : 0;
}

// Refuses cheaply first: bad id, granted-only perk, no row or full ranks, and too low a level.
// Then come the one or two requirements and last the primary stats.
int perk_can_add(Object* critter, int perk) {
  if (!valid(perk)) return 0;
  const PerkInfo& info = kPerks[perk];
  if (info.max_ranks == -1) return 0;
  const int32_t* row = row_of(critter);
  if (row == nullptr || row[perk] >= info.max_ranks) return 0;
  if (critter == obj_dude && stat_pc_get(kPcStatLevel) < info.min_level) return 0;
  const bool present1 = info.requirement1 != -1;
  const bool present2 = info.requirement2 != -1;
  // An absent first requirement counts as met, so a perk without any passes on to the primary
  // stats.
  const bool holds1 = !present1 || requirement_holds(info.requirement1, info.value1);
  bool passed = holds1;
  // With kind 1, perk 31 asks for skill 13 or skill 12 at 40: levels 30 and 45 pass. With kind 2,
  // perk 25 asks for skills 8 and 3 at 80, and levels 85 and 79 fail. With kind 0 the second
  // requirement is not looked at.
  if (info.kind == 1) {
    passed = holds1 || (present2 && requirement_holds(info.requirement2, info.value2));
  } else if (info.kind == 2) {
    passed = holds1 && present2 && requirement_holds(info.requirement2, info.value2);
  }
  if (!passed) return 0;
  for (int stat = 0; stat < kStatPrimaryCount; ++stat) {
    // Zero means no condition. Perk 84 has -10 for the first stat, so a value of 9 passes and 10
    // is refused.
    const int v = info.primaries[stat];
    if (v != 0 && !meets(stat_get_value(obj_dude, stat), v)) return 0;
  }
  return 1;
}

int perk_list_available(Object* critter, int* ids) {
  int count = 0;
  for (int perk = 0; perk < kPerkTotal; ++perk) {
    // For a critter without a row each perk that has a rank limit goes through row_of and writes
    // its debug line again.
    if (perk_can_add(critter, perk) == 0) continue;
    if (ids != nullptr) ids[count] = perk;
    ++count;
  }
  return count;
}

int perk_add(Object* critter, int perk) {
  if (!valid(perk) || perk_can_add(critter, perk) == 0) return -1;
  int32_t* row = row_of(critter);
  if (row == nullptr) return -1;
  // The rank goes up before the effect, because perk_add_effect lowers and restores it around the
  // experience gain and counts on finding it already raised.
  row[perk] += 1;
  perk_add_effect(critter, perk);
  return 0;
}

// Skips level, skills and primary stats, which also makes it the way to give the perks with
// max_ranks -1 that perk_add refuses.
int perk_add_force(Object* critter, int perk) {
  if (!valid(perk)) return -1;
  int32_t* row = row_of(critter);
  if (row == nullptr) {
    debug_printf("\nError: perk_add_force: the critter keeps no perks.\n");
    return -1;
  }
  const int max_ranks = kPerks[perk].max_ranks;
  // A perk with max_ranks -1 has no limit of its own, so the second test keeps the count from
  // overflowing.
  if ((max_ranks != -1 && row[perk] >= max_ranks) || row[perk] == INT32_MAX) return -1;
  row[perk] += 1;
  perk_add_effect(critter, perk);
  return 0;
}

int perk_sub(Object* critter, int perk) {
  if (!valid(perk)) return -1;
  int32_t* row = row_of(critter);
  if (row == nullptr) {
    debug_printf("\nError: perk_sub: the critter keeps no perks.\n");
    return -1;
  }
  // A rank that isn't there can't be taken back, or the stats would lose a bonus they never got.
  if (row[perk] <= 0) return -1;
  row[perk] -= 1;
  perk_remove_effect(critter, perk);
  return 0;
}

// Applies one rank's worth at each call and doesn't look at how many ranks there are; the callers
// here change the rank themselves.
void perk_add_effect(Object* critter, int perk) {
  if (!valid(perk)) return;
  if (!critter_is_critter(critter)) {
    debug_printf("\nERROR: perk_add_effect: Was called on non-critter!");
    return;
  }
  const PerkInfo& info = kPerks[perk];
  if (info.stat != -1) add_bonus(critter, info.stat, info.stat_change);
  if (perk == kPerkLevelExperience) {
    int32_t* row = row_of(critter);
    // While the experience is added the rank reads one lower, as it was before this perk; it is
    // put back afterwards.
    if (row != nullptr) row[perk] -= 1;
    // With 2500 experience and the next level at 3000, 500 is given. Experience already beyond
    // that threshold gives 0, not a loss.
    const int next = stat_pc_exp_for_level(stat_pc_get(kPcStatLevel) + 1);
    // Without a next level there is nothing to give.
    level_experience_given =
        next == -1
            ? 0
            : stat_clamp_int(std::max<int64_t>(int64_t(next) - stat_pc_get(kPcStatExperience), 0));
    stat_pc_add_experience_levels(level_experience_given, 0);
    if (row != nullptr) row[perk] += 1;
  }
  // For granted-only perks the primaries are changes: perk 54 lowers the first and third stats by
  // 2 and the sixth by 3.
  if (info.max_ranks == -1) {
    for (int stat = 0; stat < kStatPrimaryCount; ++stat) {
      if (info.primaries[stat] != 0) add_bonus(critter, stat, info.primaries[stat]);
    }
  }
}

void perk_remove_effect(Object* critter, int perk) {
  if (!valid(perk)) return;
  if (!critter_is_critter(critter)) {
    debug_printf("\nERROR: perk_remove_effect: Was called on non-critter!");
    return;
  }
  const PerkInfo& info = kPerks[perk];
  // Widened before the sign is turned, so that negating can't overflow. Each step here mirrors one
  // in perk_add_effect with the same amount.
  if (info.stat != -1) add_bonus(critter, info.stat, -int64_t(info.stat_change));
  if (perk == kPerkLevelExperience) {
    stat_pc_set(kPcStatExperience,
                stat_clamp_int(int64_t(stat_pc_get(kPcStatExperience)) - level_experience_given));
  }
  if (info.max_ranks == -1) {
    for (int stat = 0; stat < kStatPrimaryCount; ++stat) {
      if (info.primaries[stat] != 0) add_bonus(critter, stat, -int64_t(info.primaries[stat]));
    }
  }
}

const char* perk_name(int perk) { return valid(perk) ? names[perk] : nullptr; }
const char* perk_description(int perk) { return valid(perk) ? descriptions[perk] : nullptr; }
int perk_image(int perk) { return valid(perk) ? kPerks[perk].image : 0; }
int perk_max_ranks(int perk) { return valid(perk) ? kPerks[perk].max_ranks : 0; }

// The numbers given to has are row positions in kPerks. A critter without a row gets 0.
int perk_skill_bonus(Object* critter, int skill) {
  const int32_t* row = row_of(critter);
  if (row == nullptr) return 0;
  int bonus = 0;
  // Skills 8..11 share one perk's bonus.
  if (skill >= kSkillSneaking && skill <= kSkillExplosives) bonus += 10 * has(row, 105);
  switch (skill) {
    case kSkillLightHealing:
      bonus += 10 * has(row, 32) + 5 * has(row, 107);
      break;
    case kSkillFullHealing:
      // With perks 32, 97 and 107 together this comes to 10 + 10 + 5 = 25.
      bonus += 10 * has(row, 32) + 10 * has(row, 97) + 5 * has(row, 107);
      break;
    case kSkillSneaking:
      // The perk is looked up for the critter but the light is measured at the player. With perk
      // 105 as well, the bonus is 10 + 20 = 30.
      if (has(row, kPerkDimLight) && obj_dude != nullptr &&
          obj_get_visible_light(obj_dude) <= kDimLightMax)
        bonus += 20;
      break;
    case kSkillHandiwork:
      bonus += 15 * has(row, 33);
      break;
    case kSkillStealing:
      bonus += 15 * has(row, 33) + 20 * has(row, 91);
      break;
    case kSkillDevices:
    case kSkillRobotRepair:
      bonus += 10 * has(row, 31);
      break;
    case kSkillPersuasion:
      bonus += 20 * has(row, 34) + 5 * has(row, 116) + 10 * has(row, 99);
      break;
    case kSkillBartering:
      bonus += 10 * has(row, 99) + 20 * has(row, 103);
      break;
    case kSkillChance:
      bonus += 20 * has(row, 83);
      break;
    case kSkillTravel:
      bonus += 15 * has(row, 47) + 25 * has(row, 16);
      break;
    default:
      break;
  }
  return bonus;
}
