#include "ui/dbox.h"

#include "platform/dialog.h"

// interim: the library's own message box and yes/no question stand in until the game's box is
// built.
int dialog_out(const char* title, const char** /*body*/, int /*count*/, int x, int y,
               int title_color, const char* /*second_button*/, int /*body_color*/, int flags) {
  if ((flags & kDialogYesNo) != 0) return win_yes_no(title, x, y, title_color);
  return win_msg(title, x, y, title_color) == -1 ? -1 : 1;
}
