#include "world/proto.h"

// interim: no prototypes are read until the prototype module is built.
int proto_init() { return 0; }

// interim: no prototypes are kept yet.
void proto_reset() {}

// interim: no prototypes are kept yet.
void proto_exit() {}
