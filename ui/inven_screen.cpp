// The inventory screens: the player's own inventory and the use-item-on picker.
#include "ui/inven.h"

// interim: the inventory screen is not built yet; it closes at once.
int inven_open_inventory() { return 0; }

// interim: the use-item-on picker is not built yet.
void inven_use_item_on(Object* /*target*/) {}
