/*
 * Draws and runs the save and load screens, and does the quick save and quick load. SaveGame and
 * LoadGame take either the direct quick path or run_screen, which opens the window, reads the slot
 * list, runs the loop and closes again. run_loop turns input into LoadSaveAction values with
 * loadsave_loop_key, lets loadsave_loop_pass time the arrow repeats, and hands Done to
 * loadsave_save_chosen or loadsave_load_chosen. The window, locked art, texts and thumbnails are
 * static state shared by all of these, so LoadSaveScreenInit must come before the drawing and
 * LoadSaveScreenExit undoes it. The chosen slot is kept both in the loop and behind
 * loadsave_slot().
 */
#include "game/loadsave_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "files/db.h"
#include "files/message.h"
#include "files/xfile.h"
#include "game/game_input.h"
#include "game/gametime.h"
#include "game/loadsave.h"
#include "game/loadsave_files.h"
#include "game/main.h"
#include "int/windowpix.h"
#include "platform/button.h"
#include "platform/color.h"
#include "platform/debug.h"
#include "platform/grbuf.h"
#include "platform/input.h"
#include "platform/mouse.h"
#include "platform/text.h"
#include "platform/win.h"
#include "screens/charedit.h"
#include "screens/options.h"
#include "sound/gsound.h"
#include "ui/dbox.h"
#include "ui/gmouse.h"
#include "world/art.h"
#include "world/cycle.h"
#include "world/map.h"
#include "world/tile.h"

namespace {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kScreenFlags = kWinOnTop | kWinModal;
constexpr int kQuickLoadFlags = kWinDontRaise | kWinModal;
constexpr int kTitleFont = 103;
constexpr int kTextFont = 101;
constexpr char kMessageFolder[] = "game\\";
constexpr char kMessageFile[] = "LSGAME.MSG";
constexpr char kClickSound[] = "ib1p1xx1";
constexpr char kRefusalSound[] = "iisxxxx1";
constexpr char kSaveFolderName[] = "SAVEGAME";

// Interface art of the screen, in the order it is locked.
enum ScreenArt {
  kArtBackground,
  kArtBox,
  kArtNoThumb,
  kArtButtonDown,
  kArtButtonUp,
  kArtArrowDownUp,
  kArtArrowDownDown,
  kArtArrowUpUp,
  kArtArrowUpDown,
  kArtCount
};
// Indexed by ScreenArt, so the numbers must stay in the same order as the enumerators.
constexpr int kArtNumbers[kArtCount] = {237, 238, 239, 9, 8, 181, 182, 199, 200};

// Message numbers of LSGAME.MSG.
constexpr int kMsgTitleLoad = 100;
constexpr int kMsgTitleQuickLoad = 101;
constexpr int kMsgTitleSave = 102;
constexpr int kMsgTitleQuickSave = 103;
constexpr int kMsgDone = 104;
constexpr int kMsgCancel = 105;
constexpr int kMsgListFailed = 106;
constexpr int kMsgListFailedLine = 107;
constexpr int kMsgListFailedFolder = 108;
constexpr int kMsgSaveSlot = 109;
constexpr int kMsgLoadSlot = 110;
constexpr int kMsgListEmpty = 111;
constexpr int kMsgListCorrupt = 112;
constexpr int kMsgListOlder = 113;
constexpr int kMsgInfoEmpty = 114;
constexpr int kMsgInfoCorrupt = 115;
constexpr int kMsgInfoOlder = 116;  // also the base of the month names: 116 + month
constexpr int kMsgCommentTitle = 130;
constexpr int kMsgOverwrite = 131;
constexpr int kMsgSaveFailed = 132;
constexpr int kMsgSaveFailedLine = 133;
constexpr int kMsgLoadFailed = 134;
constexpr int kMsgLoadFailedLine = 135;
constexpr int kMsgLoadOlderLine = 136;

// Layout.
constexpr int kTitleX = 48, kTitleY = 27;
constexpr int kDoneLabelX = 410, kCancelLabelX = 515, kLabelY = 348;
constexpr int kDoneX = 391, kCancelX = 495, kButtonY = 349;
constexpr int kArrowX = 35, kArrowY = 58;
constexpr int kListX = 55, kListY = 87, kListWidth = 230, kListHeight = 353;
// Clicks are counted from 8 pixels above the first text row (79 against 87), so the band of a slot
// starts a little above its text.
constexpr int kListClickTop = 79;
constexpr int kThumbX = 366, kThumbY = 58, kThumbShownWidth = 223, kThumbShownHeight = 132;
constexpr int kNoThumbX = 340, kNoThumbY = 39;
constexpr int kInfoX = 396, kInfoY = 254, kInfoWidth = 164, kInfoHeight = 60;
constexpr int kInfoTextX = 404, kInfoOlderX = 400, kInfoTextY = 262;
constexpr int kBoxX = 169, kBoxY = 116;
constexpr int kCommentTextX = 24, kCommentTextY = 35;
constexpr int kCommentTitleY = 7;
constexpr int kCommentDoneX = 34, kCommentCancelX = 160, kCommentButtonY = 58;
constexpr int kCommentLabelGap = 4;
// The first repeat of a held arrow comes after more than 14.4 passes, the
// next ones every 1000 / rate ms, the rate rising by one a step.
constexpr uint32_t kRepeatDelayMs = 15 * kLoadSavePassMs;
// In steps a second: the gaps between repeats start at 1000 / 5 = 200 ms and shrink to 1000 / 24 =
// 41 ms.
constexpr int kRepeatFirstRate = 5;
constexpr int kRepeatMaxRate = 24;
// The blinking cursor of the line editor toggles every 3 passes.
constexpr int kCursorBlinkPasses = 3;
// The editor's display buffer is sized from this: 255 characters, the cursor and the terminator
// make 257 bytes.
constexpr int kEditLineMax = 255;

// Colours as 15-bit values, resolved through the colour table.
constexpr int kNormalColor = color_rgb555(0, 24, 4);
constexpr int kHighlightColor = color_rgb555(31, 31, 11);
constexpr int kWarningColor = color_rgb555(31, 10, 6);
constexpr int kBoxColor = color_rgb555(31, 31, 11);
int color_of(int rgb) { return color_table[rgb]; }

// The pixels belong to the lock behind the handle, so they may be used only until art_unlock.
struct ArtPiece {
  CacheEntry* handle;
  uint8_t* pixels;
  int width;
  int height;
};

// What the open screen holds.
struct Screen {
  // -1 means no window; the drawing functions then return early and LoadSaveScreenExit has nothing
  // to delete.
  int window = -1;
  int type = 0;
  int old_font = 0;
  // What was running before the screen opened, so that closing restarts only what opening stopped.
  bool world_was_on = false;
  bool cycling_was_on = false;
  ArtPiece art[kArtCount] = {};
};

Screen screen;
MessageList texts;
bool texts_loaded = false;
// Set once a screen opened in mode 2 ends with 1, and from then on quick saves and loads skip the
// screen. Opening a screen of any type clears it first.
int quick_save_slot_valid = 0;
// The picture of the running game, filled by LoadSaveMakeThumbnail. SaveSlot gets it through
// loadsave_set_thumbnail, which is set back to null after each save.
uint8_t game_thumbnail[kSaveThumbSize];
uint8_t slot_thumbnail[kSaveThumbSize];

// Relies on the numeric order of the screen types: those from kLoadSaveScreenLoad up count as
// loads.
bool is_load(int type) { return type >= kLoadSaveScreenLoad; }

// The texts of LSGAME.MSG, loaded for the screen and for the boxes of the
// quick save and load.
bool load_texts() {
  if (texts_loaded) return true;
  char path[64];
  std::snprintf(path, sizeof(path), "%s%s", kMessageFolder, kMessageFile);
  if (message_init(&texts) != 1) return false;
  if (message_load(&texts, path) != 1) {
    // A list that was set up but not filled is released here, and texts_loaded stays false, so a
    // later call starts over.
    message_exit(&texts);
    return false;
  }
  texts_loaded = true;
  return true;
}

void free_texts() {
  if (!texts_loaded) return;
  message_exit(&texts);
  texts_loaded = false;
}

// Gives an empty string while the texts are not loaded, so a box can still be shown without them.
// The one static item is reused by every call.
const char* text(int number) {
  static MessageListItem item;
  if (!texts_loaded) return "";
  return getmsg(&texts, &item, number);
}

// A text of the data file with its one "%s" replaced by an argument; the
// text itself is never used as a format.
std::string with_argument(const char* pattern, const char* argument) {
  std::string out = pattern;
  size_t at = out.find("%s");
  // A pattern without "%s" comes back unchanged, and a second "%s" would stay as it is.
  if (at != std::string::npos) out.replace(at, 2, argument);
  return out;
}

// A box of the screen: a title and body lines (message numbers), or a
// yes/no question. The result of dialog_out.
int box(int title, const std::vector<std::string>& body, int flags = 0) {
  std::string title_text = text(title);
  std::vector<const char*> lines;
  // These pointers borrow from body, which outlives the dialog_out call.
  for (const std::string& line : body) lines.push_back(line.c_str());
  return dialog_out(title_text.c_str(), lines.empty() ? nullptr : lines.data(), int(lines.size()),
                    kBoxX, kBoxY, color_of(kBoxColor), nullptr, color_of(kBoxColor), flags);
}

void box_save_failed() { box(kMsgSaveFailed, {text(kMsgSaveFailedLine)}); }
void box_load_failed() { box(kMsgLoadFailed, {text(kMsgLoadFailedLine)}); }

void box_list_failed() {
  char folder[64];
  std::snprintf(folder, sizeof(folder), "\"%s\\\"", kSaveFolderName);
  box(kMsgListFailed,
      {text(kMsgListFailedLine), with_argument(text(kMsgListFailedFolder), folder)});
}

// Null while no window is open; the drawing functions take that as a sign to do nothing.
uint8_t* screen_buffer() { return screen.window != -1 ? win_get_buf(screen.window) : nullptr; }

void draw_text(uint8_t* buf, int x, int y, const char* line, int width, int color) {
  // The buffer is addressed as y * 640 + x, so the title at (48, 27) starts at offset 17328. Only
  // the width is limited here; the caller must keep y and the font height inside the window.
  text_to_buf(buf + y * kScreenWidth + x, line, width, kScreenWidth, color);
}

int title_message(int type) {
  switch (type) {
    case kLoadSaveScreenSave:
      return kMsgTitleSave;
    case kLoadSaveScreenQuickSave:
      return kMsgTitleQuickSave;
    case kLoadSaveScreenQuickLoad:
      return kMsgTitleQuickLoad;
    default:
      return kMsgTitleLoad;
  }
}

// Each piece is cleared after its unlock, so a second call does nothing. That matters because
// lock_art calls this when it fails and LoadSaveScreenExit then calls it again.
void unlock_art() {
  for (ArtPiece& piece : screen.art) {
    if (piece.handle != nullptr) art_unlock(piece.handle);
    piece = ArtPiece{};
  }
}

// All or nothing: when one piece cannot be locked, those already locked are released, and the
// pieces not yet reached are skipped by their null handles.
bool lock_art() {
  for (int i = 0; i < kArtCount; i++) {
    ArtPiece& piece = screen.art[i];
    piece.pixels = art_lock_frame_data_size(art_id(kArtInterface, kArtNumbers[i], 0, 0, 0),
                                            &piece.handle, &piece.width, &piece.height);
    if (piece.pixels == nullptr) {
      unlock_art();
      return false;
    }
  }
  return true;
}

int add_button(int window, int x, int y, const ArtPiece& up, const ArtPiece& down, int exit_key,
               int press_key, int release_key) {
  int id = win_register_button(window, x, y, up.width, up.height, -1, exit_key, press_key,
                               release_key, up.pixels, down.pixels, nullptr, kButtonTransparent);
  // The sounds are attached only to a button that was really registered.
  if (id != -1) win_register_button_sound_func(id, gsound_ib1_press, gsound_ib1_release);
  return id;
}

// The thumbnail place: the slot's own, the current game's, or the picture of
// a slot without one.
void draw_thumbnail(int slot) {
  uint8_t* buf = screen_buffer();
  if (buf == nullptr) return;
  const uint8_t* thumb = nullptr;
  // The buffer is shown only after a read that succeeded; otherwise it may still hold the picture
  // of another slot.
  if (loadsave_slot_state(slot) == SAVE_SLOT_VALID && LoadSaveReadThumbnail(slot) == 0) {
    thumb = slot_thumbnail;
  } else if (!is_load(screen.type)) {
    // A save screen shows the current game's picture for a slot without one of its own, which is
    // what a save there would store.
    thumb = game_thumbnail;
  }
  // The background under the place first, so that a smaller picture leaves
  // nothing of the last one.
  const ArtPiece& back = screen.art[kArtBackground];
  const ArtPiece& none = screen.art[kArtNoThumb];
  // The restored rectangle starts at the corner of the no-picture art (340, 39), which is left of
  // and above the thumbnail's (366, 58), so it covers both. The thumbnail alone needs 366 + 223 -
  // 340 = 249 columns and 58 + 132 - 39 = 151 rows; larger art widens it.
  int width = std::max(kThumbX + kThumbShownWidth, kNoThumbX + none.width) - kNoThumbX;
  int height = std::max(kThumbY + kThumbShownHeight, kNoThumbY + none.height) - kNoThumbY;
  // Cut to both the background and the window, so the copy neither reads past the one nor writes
  // past the other.
  width = std::min(width, std::min(back.width, kScreenWidth) - kNoThumbX);
  height = std::min(height, std::min(back.height, kScreenHeight) - kNoThumbY);
  if (width > 0 && height > 0) {
    buf_to_buf(back.pixels + kNoThumbY * back.width + kNoThumbX, width, height, back.width,
               buf + kNoThumbY * kScreenWidth + kNoThumbX, kScreenWidth);
  }
  if (thumb != nullptr) {
    // Shows the top left 223 by 132 pixels; the row step stays kSaveThumbWidth, the width the
    // picture is stored with.
    buf_to_buf(thumb, kThumbShownWidth, kThumbShownHeight, kSaveThumbWidth,
               buf + kThumbY * kScreenWidth + kThumbX, kScreenWidth);
  } else {
    int w = std::min(none.width, kScreenWidth - kNoThumbX);
    int h = std::min(none.height, kScreenHeight - kNoThumbY);
    buf_to_buf(none.pixels, w, h, none.width, buf + kNoThumbY * kScreenWidth + kNoThumbX,
               kScreenWidth);
  }
}

// The list takes its highlight from loadsave_slot(), not from this argument, so after a move
// loadsave_set_slot must be called first.
void draw_slot(int slot) {
  draw_thumbnail(slot);
  LoadSaveScreenDrawList(is_load(screen.type) ? 1 : 0);
  LoadSaveScreenDrawInfo(slot);
  if (screen.window != -1) win_draw(screen.window);
}

// The screen's loop until it leaves: 1, 0 or -1.
int run_loop(int type) {
  LoadSaveLoop loop;
  loadsave_loop_start(&loop, loadsave_slot());
  draw_slot(loop.slot);
  for (;;) {
    uint32_t start = get_time();
    int key = get_input();
    // Where the mouse was when the event came.
    int mouse_x = 0;
    int mouse_y = 0;
    get_input_position(&mouse_x, &mouse_y);
    // Tested after every read of input, so a quit requested elsewhere, or set by a load that
    // failed, closes the screen with 0.
    if (game_quit_state != 0) return 0;
    LoadSaveAction action = loadsave_loop_key(&loop, key, mouse_y, text_height(), start);
    switch (action) {
      case kLoadSaveCancel:
        return 0;
      case kLoadSaveQuitBox:
        game_quit_with_confirm();
        if (game_quit_state != 0) return 0;
        break;
      case kLoadSaveBrighter:
        brightness_increase();
        break;
      case kLoadSaveDarker:
        brightness_decrease();
        break;
      case kLoadSaveDone: {
        loadsave_set_slot(loop.slot);
        int result =
            is_load(type) ? loadsave_load_chosen(loop.slot) : loadsave_save_chosen(loop.slot);
        // 0 keeps the screen open, as after a refused overwrite or a cancelled description; 1 and
        // -1 leave it. The redraw below then shows the slot's new state.
        if (result != 0) return result;
        draw_slot(loop.slot);
        break;
      }
      default:
        break;
    }
    // The pass is called first on purpose: with the operands swapped, a move by key would skip it,
    // and neither the click timeout nor the arrow repeat would advance in that pass.
    if (loadsave_loop_pass(&loop, get_time()) == kLoadSaveMoved || action == kLoadSaveMoved) {
      loadsave_set_slot(loop.slot);
      draw_slot(loop.slot);
    }
    input_finish_pass(start, kLoadSavePassMs);
  }
}

// The screen of a type from opening to closing.
int run_screen(int type) {
  // Cleared before anything can fail, so a screen that was cancelled or did not open also ends the
  // direct quick path until SaveGame or LoadGame sets it again.
  quick_save_slot_valid = 0;
  // On failure LoadSaveScreenInit has already undone its own steps, so LoadSaveScreenExit is not
  // called here.
  if (LoadSaveScreenInit(type) == -1) {
    debug_printf("\nLOADSAVE: ** Error loading save game screen data! **\n");
    return -1;
  }
  // Read after the screen is open because the box for a failed list needs the texts loaded by
  // LoadSaveScreenInit.
  if (GetSlotList() == -1) {
    gsound_play_sfx_file(kRefusalSound);
    box_list_failed();
    LoadSaveScreenExit(type);
    return -1;
  }
  int result = run_loop(type);
  gmouse_set_cursor(kMouseCursorArrow);
  LoadSaveScreenExit(type);
  if (!is_load(type)) tile_refresh_display();
  return result;
}

// The quick save into the current slot.
int quick_save() {
  int slot = loadsave_slot();
  char folder[64];
  slot_folder(slot, folder, sizeof(folder));
  std::string name = std::string(loadsave_root()) + "\\" + folder + "SAVE.DAT";
  // A slot without a SAVE.DAT is no error here: the description is then left as it was.
  XFile* stream = db_fopen_trusted(name.c_str(), "rb");
  if (stream != nullptr) {
    // The description the slot had goes on with it.
    if (SaveHeaderRead(slot, stream) == 0) {
      loadsave_set_description(loadsave_slot_header(slot)->description);
    }
    db_fclose(stream);
  }
  // The picture has to be made before SaveSlot, which is given the buffer only for the length of
  // the call.
  LoadSaveMakeThumbnail();
  loadsave_set_thumbnail(game_thumbnail);
  int rc = SaveSlot();
  loadsave_set_thumbnail(nullptr);
  gmouse_set_cursor(kMouseCursorArrow);
  if (rc == 0) return 1;
  gsound_play_sfx_file(kRefusalSound);
  // No screen is open on this path, so the texts are loaded just for the box, and freed only if
  // this call loaded them.
  bool loaded_here = !texts_loaded && load_texts();
  box_save_failed();
  if (loaded_here) free_texts();
  return -1;
}

// The quick load of the current slot behind a black window.
int quick_load() {
  // The window only hides the view during the load; if it cannot be made, the load goes on without
  // it.
  int window = win_add(0, 0, kScreenWidth, kScreenHeight, color_table[0], kQuickLoadFlags);
  if (window != -1) win_draw(window);
  // A save of the slot that was cut short is undone first, as the screens
  // undo it when they read the slot list.
  RecoverSlot(loadsave_slot());
  int rc = LoadSlot(loadsave_slot());
  // Removed before the result is looked at, so it is gone when a box has to be shown.
  if (window != -1) win_delete(window);
  if (rc == 0) {
    gmouse_set_cursor(kMouseCursorArrow);
    return 1;
  }
  gsound_play_sfx_file(kRefusalSound);
  bool loaded_here = !texts_loaded && load_texts();
  box_load_failed();
  if (loaded_here) free_texts();
  // The game is not continued after a failed load: the map is reset and the quit state tells the
  // callers that it is over.
  map_reset();
  game_quit_state = kGameQuitOver;
  return -1;
}

}  // namespace

// The entries ----------------------------------------------------------------

int SaveGame(int mode) {
  loadsave_read_root();
  // Mode 2 is the quick save. The first one opens the screen to choose a slot; later ones write
  // straight to that slot.
  if (mode == 2 && quick_save_slot_valid != 0) return quick_save();
  int result = run_screen(mode == 2 ? kLoadSaveScreenQuickSave : kLoadSaveScreenSave);
  // Must follow run_screen, which clears the flag when it starts. Only a finished save (1) sets
  // it, not a cancel (0) or a failure (-1).
  if (mode == 2 && result == 1) quick_save_slot_valid = 1;
  return result;
}

// Mode 0 is the load from the menu, where world processing is left alone, mode 1 the load during
// play, and other values the quick load. The flag is shared with SaveGame, so a slot chosen for a
// quick save also serves the quick load.
int LoadGame(int mode) {
  loadsave_read_root();
  if (mode == 2 && quick_save_slot_valid != 0) return quick_load();
  int type = mode == 0   ? kLoadSaveScreenLoadMenu
             : mode == 1 ? kLoadSaveScreenLoad
                         : kLoadSaveScreenQuickLoad;
  int result = run_screen(type);
  if (mode == 2 && result == 1) quick_save_slot_valid = 1;
  return result;
}

int loadsave_quick_slot_valid() { return quick_save_slot_valid; }

// Makes the next quick save or load open the screen again.
void loadsave_forget_quick_slot() { quick_save_slot_valid = 0; }

// Opening and closing ----------------------------------------------------------

int LoadSaveScreenInit(int type) {
  screen = Screen{};
  screen.type = type;
  // Kept before the first font change, since both the early return below and LoadSaveScreenExit
  // put it back.
  screen.old_font = text_get_font();
  text_set_font(kTitleFont);
  if (!load_texts()) {
    text_set_font(screen.old_font);
    return -1;
  }
  // The menu type skips this, and LoadSaveScreenExit makes the same test, so the type passed to
  // both must be the same.
  if (type != kLoadSaveScreenLoadMenu) screen.world_was_on = map_disable_world_processing() != 0;
  screen.cycling_was_on = cycle_is_enabled() != 0;
  cycle_disable();
  gmouse_set_cursor(kMouseCursorArrow);
  // Taken before the screen's own window is added. Load screens never show the game's picture and
  // do without it.
  if (type == kLoadSaveScreenSave || type == kLoadSaveScreenQuickSave) LoadSaveMakeThumbnail();

  bool ok = lock_art();
  if (ok) {
    screen.window = win_add(0, 0, kScreenWidth, kScreenHeight, kColorBackground, kScreenFlags);
    ok = screen.window != -1;
  }
  if (!ok) {
    // Works for a half-opened screen too: a window of -1 and art that was not locked are skipped,
    // while the font, the texts, the world and the colour cycling are restored.
    LoadSaveScreenExit(type);
    return -1;
  }
  uint8_t* buf = screen_buffer();
  const ArtPiece& back = screen.art[kArtBackground];
  buf_to_buf(back.pixels, std::min(back.width, kScreenWidth), std::min(back.height, kScreenHeight),
             back.width, buf, kScreenWidth);
  int color = color_of(kHighlightColor);
  draw_text(buf, kTitleX, kTitleY, text(title_message(type)), kScreenWidth - kTitleX, color);
  draw_text(buf, kDoneLabelX, kLabelY, text(kMsgDone), kCancelLabelX - kDoneLabelX, color);
  draw_text(buf, kCancelLabelX, kLabelY, text(kMsgCancel), kScreenWidth - kCancelLabelX, color);

  const ArtPiece* art = screen.art;
  // Done and Cancel send their key on release only, so a press by itself does nothing.
  add_button(screen.window, kDoneX, kButtonY, art[kArtButtonUp], art[kArtButtonDown], -1, -1,
             kLoadSaveKeyDone);
  add_button(screen.window, kCancelX, kButtonY, art[kArtButtonUp], art[kArtButtonDown], -1, -1,
             kLoadSaveKeyCancel);
  // Leaving the arrow sends the same key as releasing it. Without that, dragging the mouse off a
  // held arrow would leave the repeat running.
  add_button(screen.window, kArrowX, kArrowY, art[kArtArrowUpUp], art[kArtArrowUpDown],
             kLoadSaveKeyUpRelease, kLoadSaveKeyUpPress, kLoadSaveKeyUpRelease);
  // Placed right under the up arrow, by the height of its picture.
  add_button(screen.window, kArrowX, kArrowY + art[kArtArrowUpUp].height, art[kArtArrowDownUp],
             art[kArtArrowDownDown], kLoadSaveKeyDownRelease, kLoadSaveKeyDownPress,
             kLoadSaveKeyDownRelease);
  // One button without pictures covers the whole list and sends a single key; loadsave_slot_at
  // works out the slot from the mouse height.
  win_register_button(screen.window, kListX, kListY, kListWidth, kListHeight, -1, -1, -1,
                      kLoadSaveKeyList, nullptr, nullptr, nullptr, kButtonTransparent);
  // The title and labels above need the title font; the list, its row height and the click rows
  // all use this one from here on.
  text_set_font(kTextFont);
  return 0;
}

void LoadSaveScreenExit(int type) {
  // The window goes before the art is unlocked, since its buttons were registered with the art's
  // pixels.
  if (screen.window != -1) win_delete(screen.window);
  screen.window = -1;
  text_set_font(screen.old_font);
  free_texts();
  unlock_art();
  if (type != kLoadSaveScreenLoadMenu && screen.world_was_on) map_enable_world_processing();
  screen.world_was_on = false;
  if (screen.cycling_was_on) cycle_enable();
  screen.cycling_was_on = false;
  gmouse_set_cursor(kMouseCursorArrow);
}

// Thumbnails -----------------------------------------------------------------

int LoadSaveMakeThumbnail() {
  // The cursors are hidden while the map is redrawn, so that they do not end up in the picture.
  // Only those that were visible are shown again, in reverse order.
  bool hex_cursor = gmouse_hex_cursor_visible() != 0;
  if (hex_cursor) gmouse_hide_hex_cursor();
  bool mouse_shown = mouse_hidden() == 0;
  if (mouse_shown) mouse_hide();
  tile_refresh_display();
  if (mouse_shown) mouse_show();
  if (hex_cursor) gmouse_show_hex_cursor();
  int view = map_view_window();
  const uint8_t* pixels = view != -1 ? win_get_buf(view) : nullptr;
  if (pixels == nullptr) {
    // Without a map view the picture is filled with zeros and the call still reports 1, so a save
    // can go on.
    std::memset(game_thumbnail, 0, sizeof(game_thumbnail));
    return 1;
  }
  int width = std::min(win_width(view), kScreenWidth);
  int height = std::min(win_height(view), kScreenHeight - kMapViewBottomMargin);
  // The row step is the full window width even when the copied width was cut to 640; otherwise the
  // rows would slant.
  buf_scale(pixels, width, height, win_width(view), game_thumbnail, kSaveThumbWidth,
            kSaveThumbHeight, kSaveThumbWidth);
  return 1;
}

int LoadSaveReadThumbnail(int slot) {
  // Checked here as well as in draw_thumbnail, so a direct call for an empty or damaged slot
  // leaves slot_thumbnail untouched.
  if (loadsave_slot_state(slot) != SAVE_SLOT_VALID) return -1;
  return loadsave_read_thumbnail(slot, slot_thumbnail);
}

// Drawing ----------------------------------------------------------------------

void LoadSaveScreenDrawList(int load) {
  uint8_t* buf = screen_buffer();
  if (buf == nullptr) return;
  // The fill colour is taken from the pixel just above the list, at (55, 86). The list never draws
  // there, so each redraw finds the same background.
  int fill = buf[(kListY - 1) * kScreenWidth + kListX];
  buf_fill(buf + kListY * kScreenWidth + kListX, kListWidth, kListHeight, kScreenWidth, fill);
  int h = text_height();
  int y = kListY;
  for (int i = 0; i < kSaveSlotCount; i++) {
    int color = color_of(i == loadsave_slot() ? kHighlightColor : kNormalColor);
    char line[128];
    std::snprintf(line, sizeof(line), "[   %s %.2d:   ]", text(load ? kMsgLoadSlot : kMsgSaveSlot),
                  i + 1);
    // A font too tall for ten slots leaves the last ones out of the list.
    if (y + 2 * h > kListY + kListHeight) break;
    draw_text(buf, kListX, y, line, kListWidth, color);
    switch (loadsave_slot_state(i)) {
      case SAVE_SLOT_EMPTY:
        std::snprintf(line, sizeof(line), "       %s", text(kMsgListEmpty));
        break;
      case SAVE_SLOT_VALID:
        std::snprintf(line, sizeof(line), "%s", loadsave_slot_header(i)->description);
        break;
      case SAVE_SLOT_CORRUPT:
        std::snprintf(line, sizeof(line), "%s", text(kMsgListCorrupt));
        color = color_of(kWarningColor);
        break;
      default:
        std::snprintf(line, sizeof(line), " %s", text(kMsgListOlder));
        color = color_of(kWarningColor);
        break;
    }
    draw_text(buf, kListX, y + h, line, kListWidth, color);
    // The slot step, which loadsave_slot_at must match. With a font 10 pixels high it is 34: the
    // tenth slot starts at 87 + 9 * 34 = 393 and its two lines end at 413, inside the list's 440.
    y += 3 * h + 4;
  }
}

void LoadSaveScreenDrawInfo(int slot) {
  uint8_t* buf = screen_buffer();
  if (buf == nullptr) return;
  const ArtPiece& back = screen.art[kArtBackground];
  // The old text is wiped by copying the background back, only when the art is large enough to
  // cover the area.
  if (back.width >= kInfoX + kInfoWidth && back.height >= kInfoY + kInfoHeight) {
    buf_to_buf(back.pixels + kInfoY * back.width + kInfoX, kInfoWidth, kInfoHeight, back.width,
               buf + kInfoY * kScreenWidth + kInfoX, kScreenWidth);
  }
  int color = color_of(kNormalColor);
  int state = loadsave_slot_state(slot);
  // These states have no header to show, so one message takes its place.
  if (state == SAVE_SLOT_EMPTY || state == SAVE_SLOT_CORRUPT || state == SAVE_SLOT_OLDER) {
    int x = state == SAVE_SLOT_OLDER ? kInfoOlderX : kInfoTextX;
    int number = state == SAVE_SLOT_EMPTY     ? kMsgInfoEmpty
                 : state == SAVE_SLOT_CORRUPT ? kMsgInfoCorrupt
                                              : kMsgInfoOlder;
    draw_text(buf, x, kInfoTextY, text(number), kInfoX + kInfoWidth - x, color);
    return;
  }
  const SaveSlotHeader* h = loadsave_slot_header(slot);
  int line = text_height();
  int bottom = kInfoY + kInfoHeight;
  int y = kInfoTextY;
  int width = kInfoX + kInfoWidth - kInfoTextX;
  draw_text(buf, kInfoTextX, y, h->character_name, width, color);
  y += line;
  uint32_t minutes = h->game_time / kGameTimeTicksPerMinute;
  // Hours and minutes packed into one number for "%.4d": 1515 minutes are 25 hours 15, so 25 % 24
  // * 100 + 15 = 115, shown as 0115.
  int hhmm = int(minutes / 60 % 24 * 100 + minutes % 60);
  // The clamp keeps a bad month from the header on the month names, messages 117 to 128; month 7
  // gives 123.
  int month = std::clamp(int(h->game_month), 1, 12);
  char date[96];
  std::snprintf(date, sizeof(date), "%.2d %s %.4d   %.4d", h->game_day, text(kMsgInfoOlder + month),
                h->game_year, hhmm);
  draw_text(buf, kInfoTextX, y, date, width, color);
  y += line;
  const char* city = map_get_city_name(h->map_index);
  const char* level = map_get_elevation_name(h->map_index, h->elevation);
  char place[256];
  // Either name may be null, and an empty string then takes its place.
  std::snprintf(place, sizeof(place), "%s %s", city != nullptr ? city : "",
                level != nullptr ? level : "");
  uint16_t starts[kWordWrapMaxStarts];
  uint16_t count = 0;
  // When the wrap fails only the place is left out; the name and the date are already drawn.
  if (windowWordWrap(place, kInfoWidth, starts, &count) != 0) return;
  // Row i runs from starts[i] to starts[i + 1], so count starts give count - 1 rows. Rows that
  // would pass the bottom are dropped: with a line of 10 the place starts at 282 and three rows
  // fit above 314.
  for (int i = 0; i + 1 < count && y + line <= bottom; i++) {
    // Limited to 255 characters so that the row and its terminator fit the buffer; a negative
    // length is taken as 0 below.
    int length = std::min(int(starts[i + 1]) - int(starts[i]), int(sizeof(place)) - 1);
    char row[256];
    std::memcpy(row, place + starts[i], size_t(std::max(length, 0)));
    row[std::max(length, 0)] = '\0';
    draw_text(buf, kInfoTextX, y, row, width, color);
    y += line;
  }
}

// The description box ----------------------------------------------------------

int LoadSaveGetComment(int slot) {
  const ArtPiece& art = screen.art[kArtBox];
  // The box art is locked only while the screen is open, so a call without the screen ends with
  // -1. The results are 1 for a description taken, 0 for a cancel and -1 when the box could not
  // open, and loadsave_save_chosen treats each differently.
  if (art.pixels == nullptr) return -1;
  int window = win_add(kBoxX, kBoxY, art.width, art.height, kColorBackground, kScreenFlags);
  if (window == -1) return -1;
  uint8_t* buf = win_get_buf(window);
  buf_to_buf(art.pixels, art.width, art.height, art.width, buf, art.width);
  int old_font = text_get_font();
  text_set_font(kTitleFont);
  int color = color_of(kHighlightColor);
  const ArtPiece* pieces = screen.art;
  const ArtPiece& up = pieces[kArtButtonUp];
  const ArtPiece& down = pieces[kArtButtonDown];
  // Puts a label to the right of its button, after a gap of 4, and limits it to the rest of the
  // box. The box buffer has rows of art.width, not of 640 as draw_text assumes.
  auto label = [&](int x, int number) {
    text_to_buf(buf + (kCommentButtonY + 1) * art.width + x + up.width + kCommentLabelGap,
                text(number), art.width - x - up.width - kCommentLabelGap, art.width, color);
  };
  label(kCommentDoneX, kMsgDone);
  label(kCommentCancelX, kMsgCancel);
  const char* title = text(kMsgCommentTitle);
  // Centred, or from the left edge when the title is wider than the box.
  int title_x = std::max(0, (art.width - text_width(title)) / 2);
  text_to_buf(buf + kCommentTitleY * art.width + title_x, title, art.width - title_x, art.width,
              color);
  text_set_font(kTextFont);
  for (int x : {kCommentDoneX, kCommentCancelX}) {
    int id = win_register_button(
        window, x, kCommentButtonY, up.width, up.height, -1, -1, -1,
        x == kCommentDoneX ? kLoadSaveKeyCommentDone : kLoadSaveKeyCommentCancel, up.pixels,
        down.pixels, nullptr, kButtonTransparent);
    if (id != -1) win_register_button_sound_func(id, gsound_ib1_press, gsound_ib1_release);
  }
  win_draw(window);

  char comment[kLoadSaveCommentMax + 1] = "";
  if (loadsave_slot_state(slot) == SAVE_SLOT_VALID) {
    // The description held for the slot, cut to what the box takes.
    std::string previous = loadsave_slot_header(slot)->description;
    previous.resize(std::min(previous.size(), size_t(kLoadSaveCommentMax)));
    // The extra byte carries the terminator; the cut above leaves room for it.
    std::memcpy(comment, previous.c_str(), previous.size() + 1);
  }
  // Sampled from the box art before the editor first fills the field, so that the fill matches the
  // art around it.
  int background = buf[kCommentTextY * art.width + kCommentTextX];
  int rc = LoadSaveEditLine(window, kLoadSaveKeyCommentDone, kLoadSaveKeyCommentCancel, comment,
                            kLoadSaveCommentMax, kCommentTextX, kCommentTextY,
                            color_of(kHighlightColor), background, 0);
  win_delete(window);
  text_set_font(old_font);
  // A cancel leaves the held description alone; the edits were made only in the local copy.
  if (rc != 0) return 0;
  comment[kLoadSaveCommentMax] = '\0';
  loadsave_set_description(comment);
  return 1;
}

// Edits line in place and returns 0 when it is accepted, or -1 on a cancel or when the window has
// no buffer. A cancel does not undo the edits, so a caller that needs the old text must pass a
// copy. The buffer behind line must hold max + 1 bytes.
int LoadSaveEditLine(int window, int done_key, int cancel_key, char* line, int max, int x, int y,
                     int color, int background, int flags) {
  max = std::clamp(max, 0, kEditLineMax);
  if (int(std::strlen(line)) > max) line[max] = '\0';
  uint8_t* buf = win_get_buf(window);
  int pitch = win_width(window);
  if (buf == nullptr) return -1;
  // The field keeps the same margin on the right as on the left.
  int width = std::max(pitch - 2 * x, 1);
  int height = text_height();
  int passes = 0;
  bool cursor = true;
  int rc = 0;
  for (;;) {
    uint32_t start = get_time();
    char shown[kEditLineMax + 2];
    std::snprintf(shown, sizeof(shown), "%s%s", line, cursor ? "_" : "");
    // The whole field is cleared on every pass; otherwise a deleted character or the hidden cursor
    // would stay on the screen.
    buf_fill(buf + y * pitch + x, width, height, pitch, background);
    text_to_buf(buf + y * pitch + x, shown, width, pitch, color);
    // The right and bottom edges are inclusive, hence the - 1.
    Rect dirty = {x, y, x + width - 1, y + height - 1};
    win_draw_rect(window, &dirty);

    int key = get_input();
    rc = loadsave_edit_key(line, max, key, done_key, cancel_key, flags);
    if (rc != 0) break;
    if (++passes >= kCursorBlinkPasses) {
      passes = 0;
      cursor = !cursor;
    }
    input_finish_pass(start, kLoadSavePassMs);
  }
  // Turns the key handler's 1 (accepted) into 0; its -1 stays -1.
  return rc == 1 ? 0 : -1;
}

// The loop's pieces --------------------------------------------------------------

void loadsave_loop_start(LoadSaveLoop* loop, int slot) {
  *loop = LoadSaveLoop{std::clamp(slot, 0, kSaveSlotCount - 1), -1, 0, 0, 0, kRepeatFirstRate};
}

// The row height must equal the step in LoadSaveScreenDrawList. With a line of 10 a row is 34:
// heights 79 to 112 give slot 0 and 113 starts slot 1. Clicks below the last row give the last
// slot.
int loadsave_slot_at(int mouse_y, int line_height) {
  int row = 3 * line_height + 4;
  if (row <= 0) return 0;
  int slot = (mouse_y - kListClickTop) / row;
  if (mouse_y < kListClickTop) slot = 0;
  return std::clamp(slot, 0, kSaveSlotCount - 1);
}

namespace {
// Stops at both ends and does not wrap round: up from slot 0 stays there and reports
// kLoadSaveNothing, so no redraw follows.
LoadSaveAction select(LoadSaveLoop* loop, int slot) {
  slot = std::clamp(slot, 0, kSaveSlotCount - 1);
  if (slot == loop->slot) return kLoadSaveNothing;
  loop->slot = slot;
  return kLoadSaveMoved;
}
}  // namespace

// Changes only the loop's state and names the action; run_loop carries it out. The time is passed
// in, so the repeat does not read a clock here.
LoadSaveAction loadsave_loop_key(LoadSaveLoop* loop, int key, int mouse_y, int line_height,
                                 uint32_t now) {
  switch (key) {
    case kKeyEsc:
    case kLoadSaveKeyCancel:
      return kLoadSaveCancel;
    case kKeyEnter:
    case kLoadSaveKeyDone:
      return kLoadSaveDone;
    // Control codes follow the alphabet, so Ctrl+Q is Ctrl+A plus 16 and Ctrl+X is Ctrl+A plus 23.
    case kKeyCtrlA + ('q' - 'a'):
    case kKeyCtrlA + ('x' - 'a'):
    case kKeyF10:
      return kLoadSaveQuitBox;
    case '+':
    case '=':
      return kLoadSaveBrighter;
    case '-':
    case '_':
      return kLoadSaveDarker;
    case kKeyHome:
      // Each move by key or arrow forgets the last click, so clicks before and after it do not
      // count as a pair.
      loop->last_click = -1;
      return select(loop, 0);
    case kKeyEnd:
      loop->last_click = -1;
      return select(loop, kSaveSlotCount - 1);
    case kKeyUp:
      loop->last_click = -1;
      return select(loop, loop->slot - 1);
    case kKeyDown:
      loop->last_click = -1;
      return select(loop, loop->slot + 1);
    case kLoadSaveKeyUpPress:
    case kLoadSaveKeyDownPress: {
      loop->last_click = -1;
      // The press moves one slot at once and arms the repeat; the later steps come from
      // loadsave_loop_pass until the release key sets repeat_step back to 0.
      loop->repeat_step = key == kLoadSaveKeyUpPress ? -1 : 1;
      loop->repeat_due = now + kRepeatDelayMs;
      loop->repeat_rate = kRepeatFirstRate;
      select(loop, loop->slot + loop->repeat_step);
      return kLoadSaveMoved;
    }
    case kLoadSaveKeyUpRelease:
    case kLoadSaveKeyDownRelease:
      loop->repeat_step = 0;
      return kLoadSaveNothing;
    case kLoadSaveKeyList: {
      int slot = loadsave_slot_at(mouse_y, line_height);
      // A second click on the same slot before last_click is forgotten means Done. The first click
      // only selects, and a click on another slot starts a new pair.
      if (slot == loop->last_click) {
        loop->last_click = -1;
        gsound_play_sfx_file(kClickSound);
        return kLoadSaveDone;
      }
      loop->last_click = slot;
      select(loop, slot);
      return kLoadSaveMoved;
    }
    default:
      return kLoadSaveNothing;
  }
}

LoadSaveAction loadsave_loop_pass(LoadSaveLoop* loop, uint32_t now) {
  // The count runs on whatever is clicked, so a second click has at most kLoadSaveBlinkPasses
  // passes to come, and less when the first fell late in the count.
  if (++loop->passes >= kLoadSaveBlinkPasses) {
    loop->passes = 0;
    loop->last_click = -1;
  }
  // The signed difference keeps working when the millisecond clock wraps: with repeat_due 5 and
  // now 0xFFFFFFF0 it is -21, so the repeat still waits.
  if (loop->repeat_step == 0 || int32_t(now - loop->repeat_due) < 0) return kLoadSaveNothing;
  // The gap uses the rate before it rises: 200 ms at 5, then 166 ms at 6, down to 41 ms at 24,
  // where it stays.
  loop->repeat_due = now + 1000u / uint32_t(loop->repeat_rate);
  loop->repeat_rate = std::min(loop->repeat_rate + 1, kRepeatMaxRate);
  return select(loop, loop->slot + loop->repeat_step) == kLoadSaveMoved ? kLoadSaveMoved
                                                                        : kLoadSaveNothing;
}

// Handles one key: 1 accepts the line, -1 cancels it and 0 goes on editing. The done and cancel
// keys are tested first, so they are never taken as text.
int loadsave_edit_key(char* line, int max, int key, int done_key, int cancel_key, int flags) {
  if (key == kKeyEnter || key == done_key) return 1;
  if (key == kKeyEsc || key == cancel_key) return -1;
  int length = int(std::strlen(line));
  // The cursor is always at the end, so Delete removes the last character just as Backspace does.
  if (key == kKeyBackspace || key == kKeyDelete) {
    if (length > 0) line[length - 1] = '\0';
    return 0;
  }
  // Only codes from the space to 'z' are typed; no key (-1), control codes and special keys fall
  // outside.
  if (key < ' ' || key > 'z') return 0;
  if ((flags & kLoadSaveEditNameOnly) != 0 && CharEditIsNameChar(key) == 0) return 1;
  // A full line ignores further characters. At most max are kept, so the terminator lands no
  // further than line[max].
  if (length < std::min(max, kEditLineMax)) {
    line[length] = char(key);
    line[length + 1] = '\0';
  }
  return 0;
}

// The done button ------------------------------------------------------------------

int loadsave_save_chosen(int slot) {
  loadsave_set_slot(slot);
  if (loadsave_slot_state(slot) == SAVE_SLOT_VALID) {
    // Any answer but yes goes back to the list with nothing written.
    if (box(kMsgOverwrite, {}, kDialogYesNo) != 1) return 0;
  }
  int comment = LoadSaveGetComment(slot);
  if (comment == 0) return 0;
  if (comment == -1) {
    debug_printf("\nLOADSAVE: ** Error getting save file comment **\n");
    box_save_failed();
    return 0;
  }
  // Points at the picture made when the screen opened, and is taken back right after the save.
  loadsave_set_thumbnail(game_thumbnail);
  int rc = SaveSlot();
  loadsave_set_thumbnail(nullptr);
  gmouse_set_cursor(kMouseCursorArrow);
  if (rc == 0) return 1;
  box_save_failed();
  // The slots are read again because a failed save may have changed what is on the disk; if even
  // that fails, the screen closes with -1.
  if (GetSlotList() == -1) {
    box_list_failed();
    return -1;
  }
  return 0;
}

// Only a valid slot reaches LoadSlot; an empty one is ignored without a box, and the other two
// states explain themselves and keep the screen open.
int loadsave_load_chosen(int slot) {
  switch (loadsave_slot_state(slot)) {
    case SAVE_SLOT_EMPTY:
      return 0;
    case SAVE_SLOT_OLDER:
      box(kMsgLoadFailed, {text(kMsgLoadOlderLine), text(kMsgLoadFailedLine)});
      return 0;
    case SAVE_SLOT_CORRUPT:
      box_load_failed();
      return 0;
    default:
      break;
  }
  if (LoadSlot(slot) == 0) return 1;
  gmouse_set_cursor(kMouseCursorArrow);
  box_load_failed();
  map_reset();
  // Although 0 is returned below, the screen does not stay open: run_loop sees this state on its
  // next pass and leaves.
  game_quit_state = kGameQuitOver;
  return 0;
}
