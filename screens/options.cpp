#include "screens/options.h"

// interim: the preferences stay in the configuration until the options screen exists.
int init_options_menu() { return 0; }

// interim: the options screen is not built yet; it closes at once.
int options_menu_run(int /*first_key*/) { return 0; }

// interim: the options menu is not built yet; it closes at once.
int options_menu_enter() { return 0; }

// interim: the pause window is not built yet; it closes at once.
int pause_window_run() { return 0; }

// interim: there is no brightness setting yet.
void brightness_increase() {}

// interim: there is no brightness setting yet.
void brightness_decrease() {}
// interim: the preferences; nothing is written until the module is built.
int options_save(XFile* /*stream*/) { return 0; }

// interim: the preferences; nothing is read until the module is built.
int options_load(XFile* /*stream*/) { return 0; }
