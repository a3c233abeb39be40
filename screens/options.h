// The options menu, the pause window and the preferences.
#pragma once

struct XFile;

// Start-up and new-game step: loads the preferences from the configuration;
// 0, non-zero ends start-up.
// interim: the preferences stay in the configuration until the options screen exists.
int init_options_menu();
// Runs the options menu; a first key of 'p' opens the preferences at once.
// interim: the options screen is not built yet; it closes at once.
int options_menu_run(int first_key);

// interim: the in-game options menu.
int options_menu_enter();
// interim: the pause window; returns when a key or click comes.
int pause_window_run();
// interim: one step of preferences.brightness up or down.
void brightness_increase();
void brightness_decrease();
// interim: saved-game row: the preferences; writes and reads nothing until the module is built. 0.
int options_save(XFile* stream);
int options_load(XFile* stream);
