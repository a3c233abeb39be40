#include "rules/actions.h"

// interim: explosions do no damage yet.
int action_explode(int /*tile*/, int /*elevation*/, int /*minimum*/, int /*maximum*/,
                   Object* /*source*/, int /*animate*/) {
  return 0;
}

// interim: no explosion sequence plays yet.
int action_explode_running() { return 0; }

// interim: sneaking is not built yet.
int action_use_skill_on_self(int /*skill*/) { return -1; }
