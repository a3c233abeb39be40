// What the options menu, the pause window and the preferences dialog share:
// the table of the twenty values, the arts and texts helpers.
#pragma once

#include "screens/options.h"

namespace options_detail {

// One preference: where it lives in the configuration and in the record,
// its default and range. Exactly one of the two members is set.
struct PreferenceField {
  const char* section;
  const char* key;
  int Preferences::*int_value;
  double Preferences::*double_value;
  double fallback;
  double min;
  double max;
};

// In the order of the saved block.
constexpr int kPreferenceCount = 20;
extern const PreferenceField kPreferenceFields[kPreferenceCount];

// The derived line delay of a base delay, kept within 0 to 2.0.
double text_line_delay_of(double base_delay);

// The texts of "options.msg", loaded while a window is open (nested
// windows share one load).
bool texts_load();
void texts_free();
const char* text(int number);

// The open preferences dialog drawn anew after its values changed at once
// (every row, the checkbox; the changed flag set). Nothing when it is closed.
void dialog_redraw_all();

// Start-up: every knob swings up from its next press.
void dialog_reset_knobs();
// The brightness slider of the open dialog drawn anew after a brightness
// key. Nothing when it is closed.
void dialog_brightness_changed();

// Colours of the labels.
int heading_color();
int down_color();
int volume_off_color();

}  // namespace options_detail
