// The texts of the options menu, the pause window and the preferences
// dialog, "game\\options.msg": the menu's buttons, the dialog's title,
// headings, row labels and buttons, and the pause window's words. Some
// labels hold a space, which the dialog sets on two lines.
#include <vector>

#include "tools/sample/messages.h"

namespace {

std::vector<sample::MsgRecord> options_records() {
  return {
      {0, "", "Save game"},
      {1, "", "Load game"},
      {2, "", "Preferences"},
      {3, "", "Exit game"},
      {4, "", "Done"},
      {100, "", "Preferences"},
      {101, "", "Game difficulty"},
      {102, "", "Combat difficulty"},
      {103, "", "Violence"},
      {104, "", "Target marks"},
      {105, "", "Combat view"},
      {106, "", "Combat messages"},
      {107, "", "Combat taunts"},
      {108, "", "Word filter"},
      {109, "", "Running"},
      {110, "", "Subtitles"},
      {111, "", "Item marks"},
      {112, "", "Combat speed"},
      {113, "", "Text delay"},
      {114, "", "Master volume"},
      {115, "", "Music volume"},
      {116, "", "Effects volume"},
      {117, "", "Speech volume"},
      {118, "", "Brightness"},
      {119, "", "Mouse speed"},
      {120, "", "Default"},
      {121, "", "Cancel"},
      {122, "", "Faster player"},
      {201, "", "On"},
      {202, "", "Off"},
      {203, "", "Easy"},
      {204, "", "Normal"},
      {205, "", "Hard"},
      {206, "", "Gentle"},
      {207, "", "Plain"},
      {208, "", "Fierce"},
      {209, "", "Normal"},
      {210, "", "Fastest"},
      {211, "", "Full"},
      {212, "", "Brief"},
      {213, "", "With aim"},
      {214, "", "None"},
      {215, "", "Mild"},
      {216, "", "Full"},
      {217, "", "Slow"},
      {218, "", "Faster"},
      {219, "", "Always"},
      {221, "", "Quiet"},
      {222, "", "Loud"},
      {223, "", "Brighter"},
      {300, "", "Go on"},
      {301, "", "Paused"},
  };
}

}  // namespace

SAMPLE_WRITER(options_texts, sample::kRankLoose) {
  return sample::write_msg(root, "text\\english\\game\\options.msg", options_records());
}
