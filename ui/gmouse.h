// The map mouse: cursors, mouse modes, hover, clicks and edge scrolling on
// the map screen.
#pragma once

struct Object;

// Cursor indexes of gmouse_set_cursor.
constexpr int kMouseCursorNone = 0;
constexpr int kMouseCursorArrow = 1;
constexpr int kMouseCursorWait = 25;

// Start-up step: 0, or -1 (which ends start-up).
// interim: the map mouse is not built yet; start-up goes on.
int gmouse_init();
// New-game step: move mode, arrow cursor.
// interim: there is no mouse mode or cursor art yet.
void gmouse_reset();
// Shutdown step.
// interim: nothing was made.
void gmouse_exit();
// Sets the mouse cursor image (0..26); 0, or -1.
// interim: the index is checked, no cursor art is shown until the map mouse exists.
int gmouse_set_cursor(int cursor);

// interim: forgets an object the map mouse holds (it is being destroyed).
void gmouse_forget_object(Object* object);
// interim: the map mouse's two cursor objects, the hex outline and its
// companion; null until the map mouse makes them.
extern Object* obj_mouse;
extern Object* obj_mouse_flat;
