#include "screens/worldmap/worldmap_encounter.h"

// interim: no encounter is ever rolled yet.
int wmRandomEncounterCheck() { return 0; }
// interim: nothing is chosen yet.
void wmPickEncounter() {}
// interim: no marker is shown yet.
int wmEncounterMarkerLook() { return -1; }
// interim: nothing is set up yet.
int wmSetupRandomEncounter() { return 0; }
// interim: nothing is created yet.
int wmSetupCritterObjs(int /*base*/, Object** first, int /*count*/) {
  if (first != nullptr) *first = nullptr;
  return 0;
}
// interim: no formation yet.
int wmFormationStart(int /*base*/) { return 0; }
// interim: no tile yet.
int wmSetupRndNextTileNum(int /*base*/, int /*critter*/, int* /*tile*/) { return -1; }
// interim: every condition holds.
int wmEvalConditions(const EncCondition* /*condition*/, int /*count*/) { return 1; }
// interim: no comparison holds.
int wmCompareOp(int /*a*/, int /*op*/, int /*b*/) { return 0; }
