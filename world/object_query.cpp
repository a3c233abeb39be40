#include "world/object_query.h"

#include "world/tile.h"

int obj_scroll_blocked(int tile, int elevation) {
  for (ObjectListNode* node = obj_tile_list(tile); node != nullptr; node = node->next) {
    Object* o = node->object;
    if (o->elevation > elevation) break;
    if (o->elevation == elevation && o->pid == kScrollBlockerPid) return 0;
  }
  return -1;
}
