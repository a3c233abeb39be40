#include "ui/gmouse.h"

namespace {
int current_cursor = kMouseCursorNone;
}

// interim: the map mouse is not built yet; start-up goes on.
int gmouse_init() { return 0; }

// interim: only the cursor index is kept until the map mouse exists.
void gmouse_reset() { current_cursor = kMouseCursorArrow; }

// interim: nothing was made.
void gmouse_exit() {}

// interim: the index is kept, no cursor art is shown until the map mouse exists.
int gmouse_set_cursor(int cursor) {
  if (cursor < 0 || cursor > 26) return -1;
  current_cursor = cursor;
  return 0;
}

// interim: the index kept by gmouse_set_cursor.
int gmouse_get_cursor() { return current_cursor; }
