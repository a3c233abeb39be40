// The twenty preferences: defaults and ranges, the configuration, the calls
// that push them into the game, and the saved block.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "files/config.h"
#include "files/db.h"
#include "files/message.h"
#include "game/game.h"
#include "game/scripts.h"
#include "platform/color.h"
#include "platform/debug.h"
#include "platform/mouse.h"
#include "rules/combat_ai.h"
#include "screens/options_internal.h"
#include "sound/gsound.h"
#include "ui/gmouse.h"
#include "world/text_object.h"

namespace options_detail {

namespace {

constexpr char kPrefs[] = "preferences";
constexpr char kSound[] = "sound";
constexpr int kVolumeMax = 32767;
constexpr int kDefaultVolume = 22281;

}  // namespace

// clang-format off
const PreferenceField kPreferenceFields[kPreferenceCount] = {
    {kPrefs, "game_difficulty",   &Preferences::game_difficulty,   nullptr, 1, 0, 2},
    {kPrefs, "combat_difficulty", &Preferences::combat_difficulty, nullptr, 1, 0, 2},
    {kPrefs, "violence_level",    &Preferences::violence_level,    nullptr, 3, 0, 3},
    {kPrefs, "target_highlight",  &Preferences::target_highlight,  nullptr, 2, 0, 2},
    {kPrefs, "combat_looks",      &Preferences::combat_looks,      nullptr, 0, 0, 1},
    {kPrefs, "combat_messages",   &Preferences::combat_messages,   nullptr, 1, 0, 1},
    {kPrefs, "combat_taunts",     &Preferences::combat_taunts,     nullptr, 1, 0, 1},
    {kPrefs, "language_filter",   &Preferences::language_filter,   nullptr, 0, 0, 1},
    {kPrefs, "running",           &Preferences::running,           nullptr, 0, 0, 1},
    {kPrefs, "subtitles",         &Preferences::subtitles,         nullptr, 0, 0, 1},
    {kPrefs, "item_highlight",    &Preferences::item_highlight,    nullptr, 1, 0, 1},
    {kPrefs, "combat_speed",      &Preferences::combat_speed,      nullptr, 0, 0, 50},
    {kPrefs, "player_speedup",    &Preferences::player_speedup,    nullptr, 0, 0, 1},
    {kPrefs, "text_base_delay",   nullptr, &Preferences::text_base_delay,   3.5, 1.0, 6.0},
    {kSound, "master_volume",     &Preferences::master_volume,     nullptr, kDefaultVolume, 0, kVolumeMax},
    {kSound, "music_volume",      &Preferences::music_volume,      nullptr, kDefaultVolume, 0, kVolumeMax},
    {kSound, "sndfx_volume",      &Preferences::sndfx_volume,      nullptr, kDefaultVolume, 0, kVolumeMax},
    {kSound, "speech_volume",     &Preferences::speech_volume,     nullptr, kDefaultVolume, 0, kVolumeMax},
    {kPrefs, "brightness",        nullptr, &Preferences::brightness,        1.0, kBrightnessMin, kBrightnessMax},
    {kPrefs, "mouse_sensitivity", nullptr, &Preferences::mouse_sensitivity, 1.0, 1.0, 2.5},
};
// clang-format on

double text_line_delay_of(double base_delay) {
  // The delay is 0 at a base of 1.0 and grows by 0.4 per unit: the default 3.5 gives 1.0 and the
  // top of the range, 6.0, gives 2.0.
  double line = (base_delay - 1.0) * 0.2 * 2.0;
  // Written as a negated test so that NaN, which fails every comparison, also ends as 0.0.
  if (!(line >= 0.0)) line = 0.0;
  if (line > 2.0) line = 2.0;
  return line;
}

}  // namespace options_detail

using options_detail::kPreferenceCount;
using options_detail::kPreferenceFields;
using options_detail::PreferenceField;

namespace {

constexpr char kTextLineDelayKey[] = "text_line_delay";

// Each row of the table fills one member, integer or double, by whichever member pointer is set.
// The globals below are initialised from this, so the table has to stay defined above them in this
// file.
Preferences defaults() {
  Preferences values{};
  for (const PreferenceField& field : kPreferenceFields) {
    if (field.int_value != nullptr) {
      values.*field.int_value = int(field.fallback);
    } else {
      values.*field.double_value = field.fallback;
    }
  }
  return values;
}

// The dialog's copy for Cancel.
Preferences backup = defaults();

}  // namespace

// The defaults until the configuration is read.
Preferences preferences = defaults();

namespace {

// Every value into the configuration, without saving the file.
void store_all(const Preferences& values) {
  for (const PreferenceField& field : kPreferenceFields) {
    if (field.int_value != nullptr) {
      config_set_value(&game_config, field.section, field.key, values.*field.int_value);
    } else {
      config_set_double(&game_config, field.section, field.key, values.*field.double_value);
    }
  }
  // The line delay has no row in the table because it follows from the base delay. It is written
  // beside it so that the two keys agree.
  config_set_double(&game_config, "preferences", kTextLineDelayKey,
                    options_detail::text_line_delay_of(values.text_base_delay));
}

}  // namespace

// Integers and doubles are both forced to the nearest bound: a combat_speed of 80 becomes 50, a
// text_base_delay of 0.5 becomes 1.0.
void preferences_clamp(Preferences* values) {
  for (const PreferenceField& field : kPreferenceFields) {
    if (field.int_value != nullptr) {
      int& v = values->*field.int_value;
      if (v < int(field.min)) v = int(field.min);
      if (v > int(field.max)) v = int(field.max);
    } else {
      double& v = values->*field.double_value;
      // NaN would pass both range tests below unchanged, so it is replaced by the field's default
      // first.
      if (std::isnan(v)) v = field.fallback;
      if (v < field.min) v = field.min;
      if (v > field.max) v = field.max;
    }
  }
}

void preferences_read_config() {
  preferences = defaults();
  // Return values of the getters are ignored; a member they leave untouched keeps its default.
  // This copy holds the values as read, so that they can be compared with the clamped ones further
  // down.
  Preferences read = preferences;
  for (const PreferenceField& field : kPreferenceFields) {
    if (field.int_value != nullptr) {
      config_get_value(&game_config, field.section, field.key, &(read.*field.int_value));
    } else {
      config_get_double(&game_config, field.section, field.key, &(read.*field.double_value));
    }
  }
  preferences = read;
  preferences_clamp(&preferences);
  // A value brought into range goes back into the configuration, so that
  // the modules that read the configuration themselves see what the game
  // uses.
  for (const PreferenceField& field : kPreferenceFields) {
    if (field.int_value != nullptr) {
      if (read.*field.int_value != preferences.*field.int_value) {
        config_set_value(&game_config, field.section, field.key, preferences.*field.int_value);
      }
    } else {
      const double was = read.*field.double_value;
      // NaN counts as out of range here, and the default chosen by the clamp replaces it in the
      // configuration.
      if (std::isnan(was) || was != preferences.*field.double_value) {
        config_set_double(&game_config, field.section, field.key, preferences.*field.double_value);
      }
    }
  }
  preferences_apply();
}

// With save_file 0 the values reach only the configuration in memory, and the file on disk stays
// as it was.
void preferences_write_config(int save_file) {
  store_all(preferences);
  if (save_file != 0) game_config_save();
}

// Changes the record alone: neither the configuration nor the running game gets the defaults from
// here.
void preferences_set_defaults(int redraw) {
  preferences = defaults();
  if (redraw != 0) options_detail::dialog_redraw_all();
}

// There is one backup, so a second call replaces the first. Before any call it holds the defaults.
void preferences_backup() { backup = preferences; }

void preferences_restore() {
  preferences = backup;
  // Volumes, mouse sensitivity and brightness may have been changed in the meantime, so the
  // restored values have to be pushed out again.
  preferences_apply();
}

// Pushes the record into the modules that use it. The item highlight and the combat messages are
// refreshed by calls without a value, so whoever changes those has to store them in the
// configuration before calling this.
void preferences_apply() {
  // Comes first, so that values put straight into the record by other code are in range before a
  // module receives them.
  preferences_clamp(&preferences);
  text_object_set_base_delay(preferences.text_base_delay);
  gmouse_load_item_highlight();
  text_object_set_line_delay(options_detail::text_line_delay_of(preferences.text_base_delay));
  combat_ai_refresh_messages();
  scr_message_free();
  gsound_set_master_volume(preferences.master_volume);
  gsound_background_volume_set(preferences.music_volume);
  gsound_set_sfx_volume(preferences.sndfx_volume);
  gsound_speech_volume_set(preferences.speech_volume);
  mouse_set_sensitivity(preferences.mouse_sensitivity);
  // Setting the gamma pushes the whole palette again, which would throw away
  // the cycled colours of the moment; only a change does it.
  if (color_get_gamma() != preferences.brightness) color_set_gamma(preferences.brightness);
}

// The saved block ------------------------------------------------------------

int options_save(XFile* stream) {
  // The row order of the table is the layout of the block. Moving, adding or removing a row shifts
  // every value after it and makes existing saves read wrongly. Doubles are narrowed to float on
  // the way.
  for (const PreferenceField& field : kPreferenceFields) {
    int rc = field.int_value != nullptr
                 ? db_fwrite_int(stream, preferences.*field.int_value)
                 : db_fwrite_float(stream, float(preferences.*field.double_value));
    if (rc == -1) {
      debug_printf("\nOPTION MENU: Error save option data!\n");
      return -1;
    }
  }
  return 0;
}

// All or nothing: the block is collected in a local record, and after a failed read the defaults
// are applied instead, with -1 still returned to the caller.
int options_load(XFile* stream) {
  Preferences read = defaults();
  int result = 0;
  for (const PreferenceField& field : kPreferenceFields) {
    int word = 0;
    if (db_fread_int(stream, &word) == -1) {
      result = -1;
      break;
    }
    if (field.int_value != nullptr) {
      read.*field.int_value = word;
    } else {
      float f = 0;
      // Each entry is read as an integer word; for a double member its bits are taken as a float,
      // not converted. The word 0x40600000 thus becomes 3.5. The copy through memcpy avoids
      // reading an int through a float pointer.
      uint32_t bits = uint32_t(word);
      std::memcpy(&f, &bits, sizeof(f));
      read.*field.double_value = double(f);
    }
  }
  if (result == -1) {
    debug_printf("\nOPTION MENU: Error loading option data!, using defaults.\n");
    // Values read before the failure are dropped too, so that no mixture of saved and default
    // settings results.
    read = defaults();
  }
  preferences = read;
  // The block may hold any bit pattern, so the values are brought into range before they reach the
  // configuration or the game.
  preferences_clamp(&preferences);
  // The configuration first: the map mouse and the combat AI read their
  // values from it while the values are applied.
  store_all(preferences);
  preferences_apply();
  return result;
}
