// What the conversation screen and its side panels share: the one state of
// the screen (windows, which panel is up and which change the head ticker
// performs next, the partner, the barter fields) and the functions each side
// calls of the other. The screen's own files are gdialog*.cpp; the panels'
// are gdialog_panels*.cpp.
#pragma once

#include <cstdint>

#include "platform/rect.h"

struct CacheEntry;
struct Object;
struct Program;

namespace gdialog {

// Which panel is up.
constexpr int kPanelClosed = 0;
constexpr int kPanelTalk = 1;
constexpr int kPanelBarter = 4;
constexpr int kPanelControl = 10;
constexpr int kPanelCustom = 13;

// The panel change the head ticker performs next, and the value each has
// while the option loop runs that panel.
constexpr int kRequestNone = 0;
constexpr int kRequestTalk = 1;
constexpr int kRequestBarter = 2;
constexpr int kRequestBarterRunning = 3;
constexpr int kRequestControl = 8;
constexpr int kRequestControlRunning = 9;
constexpr int kRequestCustom = 11;
constexpr int kRequestCustomRunning = 12;

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

// The screen's font and the round button images the text windows lock for
// the panels (14 x 14).
constexpr int kDialogFont = 101;
constexpr int kArtRoundDown = 95;
constexpr int kArtRoundUp = 96;
constexpr int kRoundButtonSize = 14;

// An interface art held locked, with its frame 0.
struct HeldArt {
  CacheEntry* handle = nullptr;
  uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
};

// Locks interface art `number` (frame 0): false, and nothing held, when it
// cannot be had or has no pixels.
bool lock_art(HeldArt& art, int number);
void release_art(HeldArt& art);

// The one state of the conversation screen.
struct State {
  int active = 0;  // a conversation runs (gdialogEnter)
  Object* partner = nullptr;
  int partner_in_party = 0;
  int screen_open = 0;
  int panel_state = kPanelClosed;
  int request = kRequestNone;
  // Set when a conversation is entered; while set the talk panel shows
  // without sliding and the background window is not drawn until then.
  int first_appearance = 0;
  int script_requested = 0;
  int option_loop_depth = 0;

  // Windows: the full-screen background, the reply and option windows, and
  // the panel at the bottom (the panels' own, -1 none) with its height.
  int background_window = -1;
  int reply_window = -1;
  int option_window = -1;
  int panel_window = -1;
  int panel_height = 0;

  // The round button images (96 up, 95 down), locked while the text windows
  // exist.
  HeldArt round_up;
  HeldArt round_down;

  // Barter: the price modifier, the two offer tables (hidden objects
  // without art or prototype, made by the barter panel) and the partner
  // they were made for.
  int barter_mod = 0;
  Object* player_table = nullptr;
  Object* partner_table = nullptr;
  Object* barter_partner = nullptr;
};

State& state();

}  // namespace gdialog

// The functions keep the names the screen's callers know them by.

// ---- The screen's functions the panels call ----

// The review window (the talk panel's review button release callback).
void gdialogReview(int button, int key);
// Shows a text in the reply window (also public in ui/gdialog.h).
void gdialogDisplayText(const char* text);
// Stops a playing spoken reply (also public in ui/gdialog.h).
void gdialogStopSpeech();
// Hide and show the reply and option windows.
void gdialogHideTextWindows();
void gdialogShowTextWindows();
// Copies the background window's rows under a panel of `height` at the
// bottom of the screen into `dest` (640 wide): what lies under the panel.
void gdialogCopyUnderPanel(uint8_t* dest, int height);
// Redraws the background window (the panels' first appearance).
void gdialogDrawBackground();

// ---- The panels' functions the screen calls ----

// The slide: direction 1 up, 0 down; mode -1 shows the image in one step.
void gdialogSlidePanel(int window, int direction, const uint8_t* image, uint8_t* window_buffer,
                       const uint8_t* under, int height, int mode);
// The talk panel: -1 when it exists already or cannot be made.
int gdialogTalkOpen();
void gdialogTalkClose();
// The money box of the talk panel, redrawn with every set of options.
void gdialogDrawMoney();
void gdialogRestoreTalkRect(const Rect* rect);
// The barter button callback and the option loop's 'b' key.
void gdialogToBarter(int button, int key);
// The control button callback.
void gdialogToControl(int button, int key);
// The barter panel around the barter screen.
int gdialogBarterOpen();
void gdialogBarterClose();
void gdialogBarterReturnItems();
// The control panel and its loop.
int gdialogControlOpen();
void gdialogControl();
void gdialogControlClose();
void gdialogControlDraw();
void gdialogControlRemark();
int gdialogControlCanBarter();
// The custom AI-settings panel, its loop and choice popup.
int gdialogCustomOpen();
void gdialogCustom();
void gdialogCustomClose();
void gdialogCustomDraw();
void gdialogCustomChoose(int setting);
void gdialogCustomDrawChoices(uint8_t* buffer, int width, int setting, int highlighted);
void gdialogCustomSetValue(int setting, int value);
// Runs the barter screen inside the barter panel (the option loop, while
// the request is kRequestBarterRunning): the panel window, the partner, the
// two offer tables and the modifier go to the barter screen.
void gdialogRunBarter();

// ---- Between the screen's own files ----

struct Art;
// The option loop and its steps.
int gdialogOptionLoop();
int gdialogChooseOption(int index);
int gdialogDrawOptions();
// The head: its drawing (null art: no head, the map shows through), the
// fidget choice, the ticker and what the screen's opening and ending set.
void gdialogDrawHead(Art* art, int frame);
void gdialogChooseFidget(int head_fid, int mood);
void gdialogHeadTicker();
void gdialog_set_head_area(uint8_t* background);
void gdialog_mark_first_head_draw();
int gdialog_build_lighting();
void gdialog_free_lighting();
void gdialog_release_head();
void gdialog_fidget_wait_off();
// Saves the eight frame pieces from the background window's buffer: 0, or
// -1 when memory runs out.
int gdialog_save_frame_pieces(const uint8_t* background);
// Frame piece i as saved from the background (its rectangle in `rect`).
const uint8_t* gdialog_frame_piece(int index, Rect* rect);

// Public (ui/gdialog.h) functions of the panels, for the script built-ins
// and the barter screen: the barter modifier, a barter asked by a script
// (-1 when no conversation runs) and the pump the barter screen calls when
// it ends with 't'.
void gdialogSetBarterMod(int percent);
int gdialogBarter(int percent);
void gdialogBarterPump();
