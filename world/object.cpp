#include "world/object.h"

#include "world/tile.h"

namespace {
// interim: a bare player record stands in until the object module makes the real one.
Object dude_record = [] {
  Object o{};
  o.id = 18000;
  o.tile = -1;
  o.pid = 0x1000000;
  o.cid = -1;
  o.sid = -1;
  o.script_index = -1;
  return o;
}();
ObjectListNode* tile_heads[kHexGridSize];
ObjectListNode* offmap_head;
}  // namespace

Object* obj_dude = &dude_record;
Object* obj_see_through = nullptr;

ObjectListNode* obj_tile_list(int tile) {
  if (tile < 0 || tile >= kHexGridSize) return nullptr;
  return tile_heads[tile];
}

ObjectListNode* obj_offmap_list() { return offmap_head; }

int obj_show(Object* object, Rect* rect) {
  if (object == nullptr) return -1;
  object->flags &= ~kObjectHidden;
  return 0;
}

int obj_hide(Object* object, Rect* rect) {
  if (object == nullptr) return -1;
  object->flags |= kObjectHidden;
  return 0;
}
