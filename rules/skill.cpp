#include "rules/skill.h"

#include "world/proto.h"

// interim: the module has no tables yet, so there is nothing to load.
int skill_init() { return 0; }

// interim: the module keeps no game state yet.
void skill_reset() {}

// interim: the module holds nothing to free yet.
void skill_exit() {}

// interim: the skill points of the block are zeroed here until the skill module is built.
void skill_clear_points(CritterProtoData* data) {
  for (int32_t& points : data->skills) points = 0;
}
