#include "ui/inven.h"

// interim: the inventory screens are not built yet.
void inven_set_owner_to_player() {}
