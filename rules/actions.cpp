#include "rules/actions.h"

#include "game/roll.h"
#include "rules/critter.h"
#include "world/object_query.h"

// interim: explosions do no damage yet.
int action_explode(int /*tile*/, int /*elevation*/, int /*minimum*/, int /*maximum*/,
                   Object* /*source*/, int /*animate*/) {
  return 0;
}

// interim: no explosion sequence plays yet.
int action_explode_running() { return 0; }

// interim: sneaking is not built yet.
int action_use_skill_on_self(int /*skill*/) { return -1; }

// interim: no damage resistance, no sequence; the roll and the hit points alone.
int action_damage_critter(int tile, int elevation, int minimum, int maximum, int /*damage_type*/,
                          int /*animate*/, int /*exact*/) {
  for (Object* o = obj_find_first_at_tile(elevation, tile); o != nullptr;
       o = obj_find_next_at_tile()) {
    if (!critter_is_critter(o) || critter_is_dead(o)) continue;
    const int damage = random_between(minimum, maximum);
    critter_adjust_hit_points(o, -damage);
    return 0;
  }
  return -1;
}
