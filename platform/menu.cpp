#include "platform/menu.h"

// interim: the menus are being written; no menu opens yet.
int win_menu_activate(MenuBar* bar, int index) { return -1; }
