// The game's control panel for the life of the program: start-up of every
// module in one fixed order (game_init), the reset to a fresh game
// (game_reset) and the shutdown (game_exit); the game configuration
// "vorlane2.cfg" with its defaults and command-line overrides; the data
// archives and patch folders; the splash picture.
//
// The input handler (game/game_input.h) comes in with this header.
#pragma once

#include <cstddef>
#include <cstdint>

#include "files/config.h"
#include "files/message.h"
#include "game/game_input.h"

// The one configuration of the whole program.
extern Config game_config;
// 1 when the program runs as the map editor.
extern int game_mapper_mode;
// The texts of "misc.msg" in the game folder.
extern MessageList game_misc_messages;

// The configuration file's name beside the program.
constexpr const char* kGameConfigFileName = "vorlane2.cfg";
// Section names of the configuration.
constexpr const char* kGameConfigSystem = "system";
constexpr const char* kGameConfigPreferences = "preferences";
constexpr const char* kGameConfigSound = "sound";
constexpr const char* kGameConfigDebug = "debug";
constexpr const char* kGameConfigMapper = "mapper";

// Starts every module; 0, or -1 when a required step failed. A failed
// required step logs "Failed on <step>" and shuts down what was started,
// without saving the configuration. For tests, the environment variable
// VL_FAIL_STEP names one step (as in its log line) that then fails.
int game_init(const char* title, int mapper, int font, int video_flags, int argc, char** argv);
// Every module back to a new game.
void game_reset();
// Every module shut down; the configuration saved.
void game_exit();

// 1 when the configuration was made and loaded, 0 when it was already
// loaded or could not be made.
int game_config_init(int mapper, int argc, char** argv);
// 1 when the loaded configuration was written back to its file.
int game_config_save();
// Frees the configuration, writing it first when `save` is non-zero; 0 when
// none was loaded, else 1 unless the write failed.
int game_config_exit(int save);
// The configuration file's path as game_config_init built it.
const char* game_config_path();
// Builds the configuration path for a program path into out (size bytes):
// the program's folder (up to its last '/' or '\') followed by
// "vorlane2.cfg", or the name alone when there is no folder.
void game_config_make_path(const char* program_path, char* out, size_t size);

// Opens the master and critter data sets and the first even-numbered patch
// archive; 0, or -1 after showing an error box.
int game_open_data_files();
// The patch archive opened by game_open_data_files, -1 when none.
int game_patch_number();
// Shows the next splash picture.
void game_splash();
// Selects the keyboard layout that the configured language names (french,
// german, italian, spanish, in any case); other languages keep the layout.
void game_select_keyboard_layout();

// Reports a fatal error and ends the program with exit code 1.
[[noreturn]] void game_fatal_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
