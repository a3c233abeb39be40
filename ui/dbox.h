// The game's modal message box with its title, body lines and buttons.
#pragma once

// Flag of dialog_out: a yes/no question.
constexpr int kDialogYesNo = 0x10;

// interim: 1 done or yes, 0 cancel or no, -1 failure.
int dialog_out(const char* title, const char** body, int count, int x, int y, int title_color,
               const char* second_button, int body_color, int flags);
