// The game's input handler: one event of the input pump turned into the
// player's action on the map screen (the map mouse, the hot keys), the
// interface lock that screens and animations take, the game mode word of
// the conversation code, the game global variables of
// "data\\bastion13.gam", help, the quit box and the screenshot key.
//
// The global variables file is text: lines before the marker line
// "GAME_GLOBAL_VARS:" are skipped; after it every line that is not empty
// and does not begin with "//" is one variable, whose value is the decimal
// number after its first '=' (0 without one); text from ';' on is a
// comment.
#pragma once

#include <cstdint>

// The game mode pairs: the odd value of a pair is requested, the even one in
// effect.
constexpr int kGameModeDialog = 4;
constexpr int kGameModeDialogRequested = 5;
constexpr int kGameModeDialogDone = 2;

constexpr const char* kGameGlobalVarsFile = "data\\bastion13.gam";
constexpr const char* kGameGlobalVarsMarker = "GAME_GLOBAL_VARS:";

// One event of the input pump (a key code, -1 nothing, -2 the mouse), with
// 1 when called from the combat loop. 0.
int game_handle_input(int key, int in_combat);

// The interface lock; bit 0 of the flags keeps edge scrolling.
void game_ui_disable(int flags);
void game_ui_enable();
int game_ui_is_disabled();

// Reads "data\\bastion13.gam". 0, or -1 when the file cannot be opened.
int game_load_info();
// Reads a variables file after the marker (none: from the first line) into
// a new array. 0, or -1 when the file cannot be opened.
int game_load_global_vars(const char* name, const char* marker, int* count, int32_t** vars);
// Frees the game global variables.
void game_unload_info();
void game_free_global_vars();
// Variable n; 0 (and a log line) when out of range.
int game_get_global_var(int n);
// 0, or -1 (and a log line) when out of range.
int game_set_global_var(int n, int value);
int game_global_vars_count();
int32_t* game_global_vars_data();

int game_get_mode();
// 0, 2 and 4 become 1, 3 and 5; 5 is refused (-1) while the mode is 4.
int game_request_mode(int mode);
// 1, 3 and 5 become 0, 2 and 4. 0.
int game_settle_mode();

// The help screen: waits for any event.
void game_help();
// The quit box: 1 yes (the game ends), 0 no, -1 when its text is missing.
int game_quit_with_confirm();
// The screen-dump writer of function key 12. 0, or -1.
int game_screenshot_key(int width, int height, uint8_t* pixels, uint8_t* palette);
// Shows a number as "%f" in the monitor.
void game_monitor_float(double value);
