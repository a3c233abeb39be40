#include "world/object_draw.h"

// interim: the violence setting is applied by object drawing, not built yet.
void obj_fix_violence(int* /*fid*/) {}
