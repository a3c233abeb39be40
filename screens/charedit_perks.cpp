// The character editor's level-up, perk dialogs and karma tables.
#include "screens/charedit_internal.h"

namespace charedit_detail {

const Town kTowns[kTownCount] = {{47, 0},  {48, 2},  {49, 1},  {50, 4},  {51, 5},
                                 {52, 3},  {53, 8},  {54, 6},  {55, 7},  {56, 13},
                                 {57, 10}, {59, 11}, {61, 14}, {63, 17}, {64, 19},
                                 {65, 18}, {66, 25}, {294, 9}, {308, 20}};
const Addiction kAddictions[kAddictionCount] = {{21, 142}, {22, 126}, {23, 140},  {24, 144},
                                                {25, 145}, {26, 52},  {296, 136}, {295, 149}};

// interim: level-up and the perk dialogs are not built yet; nothing is granted.
int CharEditLevelUp() { return 1; }
int CharEditPerkDialog() { return 0; }
int CharEditTagDialog() { return 0; }
int CharEditMutateDialog() { return 0; }
void CharEditRestorePerks() {}
void CharEditSnapshotPerks() {}
int CharEditCountPerks() { return 0; }
int CharEditLoadKarmaVars() { return 0; }
int CharEditLoadGenRep() { return 0; }
void CharEditFreeKarmaVars() {}
void CharEditFreeGenRep() {}
void CharEditListKarma() {}
int ce_karma_var_count() { return 0; }
const KarmaVar* ce_karma_vars() { return nullptr; }
int ce_genrep_title(int) { return -1; }
ReputationWord ce_reputation_word(int) { return {2003, 141, 2103}; }

}  // namespace charedit_detail
