// The save and load screens: the player picks one of the ten slots, sees
// its thumbnail and details, types a description and saves, or loads a
// slot; and the quick save and quick load, which reuse the slot chosen last
// without showing the screen. SaveGame and LoadGame (game/loadsave.h) are
// their entries.
//
// The screen's texts are "LSGAME.MSG" of the game text folder; its art is
// interface art 237 (background), 238 (description box), 239 (a slot
// without thumbnail), 8 and 9 (buttons), 199 and 200 (arrow up), 181 and
// 182 (arrow down).
#pragma once

#include <cstdint>

#include "platform/input.h"

// What the screen is opened as.
enum LoadSaveScreenType {
  kLoadSaveScreenSave = 0,
  kLoadSaveScreenQuickSave = 1,  // a quick save without a slot chosen yet
  kLoadSaveScreenLoad = 2,       // in game
  kLoadSaveScreenLoadMenu = 3,   // from the main menu: the world's background work is left alone
  kLoadSaveScreenQuickLoad = 4,  // a quick load without a slot chosen yet
};

// The key codes of the screen's buttons and regions.
constexpr int kLoadSaveKeyDone = 500;
constexpr int kLoadSaveKeyCancel = 501;
constexpr int kLoadSaveKeyList = 502;
constexpr int kLoadSaveKeyDownRelease = 503;
constexpr int kLoadSaveKeyDownPress = 504;
constexpr int kLoadSaveKeyUpRelease = 505;
constexpr int kLoadSaveKeyUpPress = 506;
constexpr int kLoadSaveKeyCommentDone = 507;
constexpr int kLoadSaveKeyCommentCancel = 508;

// The longest description the box takes.
constexpr int kLoadSaveCommentMax = 29;
// The pace of the screen's loop: one input event a pass, a pass at least
// this long (about 24 a second).
constexpr uint32_t kLoadSavePassMs = kInputPassMs;
// Passes after which the double-click memory is cleared.
constexpr int kLoadSaveBlinkPasses = 24;

// Opens the screen of a type: 0, or -1 (nothing left open) when its art,
// texts or window cannot be had.
int LoadSaveScreenInit(int type);
// Closes it: window, font, texts, art; the world's work and the colour
// cycling go on again as they were.
void LoadSaveScreenExit(int type);
// The current game's thumbnail: the view scaled down to 224 x 133. 1.
int LoadSaveMakeThumbnail();
// The current slot's thumbnail from its SAVE.DAT, for a valid slot. 0, or
// -1 (a log line with the letter of the step that failed).
int LoadSaveReadThumbnail(int slot);
// The slot list (with the load screen's labels when load is not 0) and the
// information panel of a slot.
void LoadSaveScreenDrawList(int load);
void LoadSaveScreenDrawInfo(int slot);
// The description box of a slot: 1 accepted (the text is the slot's
// description for the next save), 0 cancelled, -1 when the box cannot be
// made.
int LoadSaveGetComment(int slot);
// Edits text (at most max characters, max < 256) in a window at (x, y)
// with a blinking cursor: 0 accepted (Enter or done_key), -1 cancelled (Esc
// or cancel_key). With bit 0 of flags only characters of a character name
// are taken, and another character ends the entry as accepted.
int LoadSaveEditLine(int window, int done_key, int cancel_key, char* text, int max, int x, int y,
                     int color, int background, int flags);
constexpr int kLoadSaveEditNameOnly = 0x01;

// 1 while the quick save and quick load reuse the current slot; start-up
// forgets it.
int loadsave_quick_slot_valid();
void loadsave_forget_quick_slot();

// The pieces of the screen's loop, for tests ------------------------------

// What one input did in the loop.
enum LoadSaveAction {
  kLoadSaveNothing = 0,
  kLoadSaveMoved,     // the selection changed: thumbnail, list and panel again
  kLoadSaveDone,      // as the done button
  kLoadSaveCancel,    // leave with 0
  kLoadSaveQuitBox,   // ask whether to quit the game
  kLoadSaveBrighter,  // the brightness keys
  kLoadSaveDarker,
};

// The loop's memory: the selection, the slot of the last click in the list,
// the passes since the double-click memory was cleared, and the repeat of
// a held arrow button.
struct LoadSaveLoop {
  int slot;
  int last_click;  // -1 none
  int passes;
  int repeat_step;      // -1 up, 1 down, 0 no arrow held
  uint32_t repeat_due;  // the time of the next step while held
  int repeat_rate;      // steps a second after the first repeat
};

void loadsave_loop_start(LoadSaveLoop* loop, int slot);
// One input event (a key code) at time now, the mouse at screen row
// mouse_y, with the list's text height.
LoadSaveAction loadsave_loop_key(LoadSaveLoop* loop, int key, int mouse_y, int line_height,
                                 uint32_t now);
// The end of a pass at time now: the double-click memory every 24 passes,
// the repeat of a held arrow. kLoadSaveMoved when the selection moved.
LoadSaveAction loadsave_loop_pass(LoadSaveLoop* loop, uint32_t now);
// The slot under a click at screen row mouse_y (clamped to 0..9).
int loadsave_slot_at(int mouse_y, int line_height);
// One key of the line editor: 1 accepted, -1 cancelled, 0 go on (the text
// changed or not).
int loadsave_edit_key(char* text, int max, int key, int done_key, int cancel_key, int flags);
// The done button of the save and the load screen on a slot: 1 the game was
// saved or loaded (leave with 1), 0 the screen stays, -1 leave with -1.
int loadsave_save_chosen(int slot);
int loadsave_load_chosen(int slot);
