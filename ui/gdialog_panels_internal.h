// What the conversation's side panels share among their files: a panel
// window at the bottom of the screen with its art, what lies under it and
// its buttons, and the texts and colours the panels draw with.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/button.h"
#include "ui/gdialog_internal.h"

namespace gdialog {

// Every panel is as wide as the screen and slides in steps of this many
// rows, one step per kSlideStepMs.
constexpr int kSlideRows = 10;
constexpr uint32_t kSlideStepMs = 33;

// Interface art of the panels.
constexpr int kArtTalk = 99;
constexpr int kArtTalkParty = 389;
constexpr int kArtControl = 390;
constexpr int kArtCustom = 391;
constexpr int kArtCustomPopup = 419;
constexpr int kArtBarterParty = 420;
constexpr int kArtBarter = 111;

// Proto.msg: nothing (an empty hand), the refusals of the barter button and
// the first of the party members' remarks.
constexpr int kMsgNothing = 10;
constexpr int kMsgNoBarter = 903;
constexpr int kMsgNoBarterParty = 913;
constexpr int kMsgRemarkFirst = 670;
constexpr int kMsgRemarkOddFirst = 677;

// A panel at the bottom of the screen: its art as a screen-wide image, the
// background's rows under it, its window and buttons, and the private button
// images its buttons show.
struct PanelWindow {
  HeldArt art;
  int height = 0;
  std::vector<uint8_t> face;   // kScreenWidth x height
  std::vector<uint8_t> under;  // kScreenWidth x height
  int window = -1;
  std::vector<int> buttons;
  std::vector<std::vector<uint8_t>> images;
};

// Makes the panel of art `number`: the window at the screen's bottom filled
// with what lies under it, then the panel slid up (mode -1 shows it at once).
// The window becomes the screen's panel window. -1 (nothing kept) when the
// art or the window cannot be made.
int panel_open(PanelWindow& panel, int number, int mode);
// Deletes the panel's buttons, slides it down and deletes its window; the
// screen's panel window is forgotten.
void panel_close(PanelWindow& panel);

// A private copy of an art at w x h, what the art lacks left 0.
uint8_t* panel_image(PanelWindow& panel, const HeldArt& art, int w, int h);
// A round button (images 96 / 95, padded to 14 x 14) posting `release_key`
// or calling `release`; sounds "ib2" with `sounds`. The id, or -1.
int panel_round_button(PanelWindow& panel, int x, int y, int release_key, ButtonFunc release,
                       bool sounds);
// Private copies of the round images (96 up, 95 down) at 14 x 14, kept in
// `images`.
void round_images(std::vector<std::vector<uint8_t>>& images, uint8_t** up, uint8_t** down);
// Copies the panel art's rectangle (x, y) w x h back into the window.
void panel_restore(const PanelWindow& panel, int x, int y, int w, int h);
// Text in the current font into the window at (x, y), at most `width`
// pixels wide (0: its own width), without background.
void panel_print(const PanelWindow& panel, const char* text, int x, int y, int width, int color);

// A proto.msg text, or null after logging "\nError: gdialog: Can't find
// message!".
const char* proto_text(int number);

// The control panel's disposition buttons: the row of a disposition (row 0
// the fourth, row 4 custom), -1 for a value outside 0..4.
constexpr int kDispositionRowCount = 5;
int disposition_row(int disposition);
// The button of a disposition row while the control panel is up, else -1.
int control_disposition_button(int row);

// The custom panel's settings and the six rows of each one's choices: the
// custom.msg message of a row (-1 empty), its value the row's number.
constexpr int kCustomSettings = 6;
constexpr int kCustomRows = 6;
int custom_message(int setting, int row);

// Palette indices of the panels' colours.
int color_green();
int color_yellow();
int color_grey();
int color_red();
int color_title();

}  // namespace gdialog
