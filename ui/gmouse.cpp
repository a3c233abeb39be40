#include "ui/gmouse.h"

// interim: the map mouse is not built yet; start-up goes on.
int gmouse_init() { return 0; }

// interim: there is no mouse mode or cursor art yet.
void gmouse_reset() {}

// interim: nothing was made.
void gmouse_exit() {}

// interim: the index is checked, no cursor art is shown until the map mouse exists.
int gmouse_set_cursor(int cursor) { return cursor < 0 || cursor > 26 ? -1 : 0; }

// interim: the map mouse holds no objects until it is built.
void gmouse_forget_object(Object* object) { (void)object; }

// interim: the map mouse makes no cursor objects until it is built.
Object* obj_mouse = nullptr;
Object* obj_mouse_flat = nullptr;
