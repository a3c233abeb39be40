// The elevator panel: the floors an elevator reaches.
#pragma once

// interim: shows the panel of an elevator kind starting at the map and
// elevation; on a choice stores the destination; -1 when cancelled or failed.
int elevator_choose_level(int kind, int* map, int* elevation, int* tile);
