#include "world/object_draw.h"

#include "world/object.h"
#include "world/proto.h"

// interim: the violence setting is applied by object drawing, not built yet.
void obj_fix_violence(int* /*fid*/) {}

// interim: the prototype's name until object drawing names critters and items.
const char* obj_get_name(Object* object) {
  return object != nullptr ? proto_get_name(object->pid) : "";
}
