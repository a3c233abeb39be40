// The game's modal message box with its title, body lines and buttons.
#pragma once

// Flag of dialog_out: a yes/no question.
constexpr int kDialogYesNo = 0x10;

// interim: 1 done or yes (its button or Enter), 0 the second button, cancel
// or no (or Esc), -1 failure; a yes/no box also takes Y and N.
int dialog_out(const char* title, const char** body, int count, int x, int y, int title_color,
               const char* second_button, int body_color, int flags);
