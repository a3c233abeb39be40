// The inventory, loot, barter and item-transfer screens.
#pragma once

// Makes the player the owner shown by the inventory screens.
// interim: the inventory screens are not built yet.
void inven_set_owner_to_player();
