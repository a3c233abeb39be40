// The modal dialogs every screen shares, drawn from interface art and
// captioned from "DBOX.MSG": the message box with up to two buttons or a
// yes/no pair, and the two file dialogs (a list of names to choose from, and
// the same list with a name line to save under). Each call builds its own
// window, runs its own loop over get_input and removes everything it made
// before it returns.
#pragma once

#include <cstdint>

// DialogBoxFlags, the last argument of dialog_out.
constexpr int kDialogBigFrame = 0x01;
constexpr int kDialogSmallFrame = 0x02;  // unless 0x01 or a second button forces the big one
constexpr int kDialogLeftAligned = 0x04;
constexpr int kDialogNoCentring = 0x08;  // the text starts at the frame's text top
constexpr int kDialogYesNo = 0x10;       // sets 0x01, clears 0x20, makes two buttons, takes Y/N
constexpr int kDialogNoButtons = 0x20;

// The file dialogs give a name back in the caller's buffer, which holds at
// least kDialogNameSize bytes: at most kDialogNameMax characters and the
// terminator.
constexpr int kDialogNameMax = 16;
constexpr int kDialogNameSize = kDialogNameMax + 1;

// Names the file dialogs show at once.
constexpr int kDialogListRows = 12;

// The message box with its top-left corner at (x, y): a title (or null) and
// `count` body lines, one button (done), two (done and `second_button`), a
// yes/no pair or none. Colours are palette indices. 1 done or yes (its button
// or Enter, and a non-zero game quit state), 0 the second button, no or Esc,
// -1 when an art, the window or the texts cannot be had.
int dialog_out(const char* title, const char** body, int count, int x, int y, int title_color,
               const char* second_button, int body_color, int flags);

// The file chooser over `count` names: 0 with the chosen name in `chosen`, 1
// when cancelled or nothing was chosen, -1 on failure.
int dialog_file_list(const char* title, const char* const* names, char* chosen, int count, int x,
                     int y);

// The save dialog: the list with an editable name line that starts from
// `name` (cut in place at its first "." or after 12 characters). 0 with the
// name to save under in `name`, 1 when cancelled or the name line is empty,
// -1 on failure.
int dialog_file_save(const char* title, const char* const* names, char* name, int count, int x,
                     int y);

// Paints the list of both file dialogs into a window buffer of `pitch` x
// `height` pixels, in the current font: up to 12 names from `top`, the name at
// row `row` in the selection colour.
void dialog_draw_file_list(uint8_t* buf, const char* const* names, int top, int count, int row,
                           int pitch, int height);
