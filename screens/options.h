// The player's preferences and the windows that change them: twenty values
// kept in the configuration (sections "preferences" and "sound") and in every
// saved game, the options menu (save, load, preferences, exit, done), the
// pause window over a grey view of the map, the full-screen preferences
// dialog of knobs, switches and sliders, and the two brightness keys.
#pragma once

struct XFile;

// The twenty preferences, in the order of the saved block.
struct Preferences {
  int game_difficulty;
  int combat_difficulty;
  int violence_level;
  int target_highlight;
  int combat_looks;
  int combat_messages;
  int combat_taunts;
  int language_filter;
  int running;
  int subtitles;
  int item_highlight;
  int combat_speed;
  int player_speedup;
  double text_base_delay;
  int master_volume;
  int music_volume;
  int sndfx_volume;
  int speech_volume;
  double brightness;
  double mouse_sensitivity;
};

// The live values.
extern Preferences preferences;

// The brightness range and step: values a single-precision float holds
// exactly (the saved block keeps them as floats), used as doubles.
constexpr double kBrightnessMin = 1.0;
constexpr double kBrightnessMax = 1.17999267578125;
constexpr double kBrightnessStep = 0.011249542236328125;  // 16 steps span the range

// The saved block's size in bytes.
constexpr int kOptionsBlockSize = 80;

// Start-up and new-game step: the knobs swing up again, the preferences
// come from the configuration, the grey table is made. 0.
int init_options_menu();

// The options menu: -1 reads keys, another key is acted on first (then the
// menu closes). 1 after a save or a load, or after a first key that did not
// close the menu itself; 0 when closed; -1 when it could not be set up.
int options_menu_run(int first_key);
// The in-game options menu (options_menu_run with -1).
int options_menu_enter();
int options_menu_window_init();
void options_menu_window_exit();

// The pause window; flag 0 in a game (over the greyed map), non-zero
// elsewhere. 0, or -1 when it could not be set up.
int pause_window_run(int flag);
// The map's view redrawn and remapped to its greys.
void pause_window_grey_view(int flag);

// The preferences dialog: 1 done, 0 cancelled, -1 when it could not be set
// up.
int preferences_dialog_run();
int preferences_dialog_init();
void preferences_dialog_exit();
// A press of a row's button (codes 505-524) and a row drawn anew (0-18).
void preferences_handle_row(int code);
void preferences_update_row(int row);
// Where a slider row (11-18) draws its knob for the value it holds: 384 at
// the left end to 603 at the right (the text delay runs the other way).
int preferences_slider_position(int row);

// One brightness step up or down, stored and saved with the configuration;
// nothing at the limit.
void brightness_increase();
void brightness_decrease();

// The values: from the configuration (then applied), into it (and the file
// saved with the flag), the defaults (the open dialog redrawn with the flag),
// the dialog's copy for Cancel, and the calls that push them into the game.
void preferences_read_config();
void preferences_write_config(int save_file);
void preferences_set_defaults(int redraw);
void preferences_backup();
void preferences_restore();
void preferences_apply();
// Brings every value into its range; a double that is not a number takes its
// default.
void preferences_clamp(Preferences* values);

// Saved-game row: the 80-byte block. 0, or -1 (the defaults then stand).
int options_save(XFile* stream);
int options_load(XFile* stream);
