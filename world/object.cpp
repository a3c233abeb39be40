#include "world/object.h"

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
}  // namespace

Object* obj_dude = &dude_record;

// interim: only the hidden flag changes until the object module draws objects.
int obj_show(Object* object, Rect* /*rect*/) {
  if (object == nullptr) return -1;
  object->flags &= ~kObjectHidden;
  return 0;
}

// interim: only the hidden flag changes until the object module draws objects.
int obj_hide(Object* object, Rect* /*rect*/) {
  if (object == nullptr) return -1;
  object->flags |= kObjectHidden;
  return 0;
}
