// The custom AI-settings panel of a party member: the six settings of its AI
// packet shown by their custom.msg texts, and the popup that chooses one
// setting's value among those the member's type allows.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "files/message.h"
#include "game/game_input.h"
#include "game/main.h"
#include "platform/button.h"
#include "platform/debug.h"
#include "platform/grbuf.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "platform/mouse.h"
#include "platform/text.h"
#include "platform/win.h"
#include "rules/combat_ai.h"
#include "rules/party_member.h"
#include "sound/gsound.h"
#include "ui/gdialog_panels_internal.h"

namespace gdialog {

namespace {

// Offsets 16 and 23 from Ctrl+A. Both keys bring up the quit prompt here and in the popup.
constexpr int kKeyCtrlQ = kKeyCtrlA + ('q' - 'a');
constexpr int kKeyCtrlX = kKeyCtrlA + ('x' - 'a');
constexpr char kMessageFile[] = "game\\custom.msg";

// The choices of each setting: {custom.msg message, value}, -1 empty.
struct Choice {
  // A message of -1 marks a filler row, which is neither drawn nor selectable; its value means
  // nothing.
  int message;
  int value;
};
// The first index is the setting, and it must keep the same order as kSettingButtons, kValueY and
// kSettings. Value 3 of setting 1, for example, is shown by message 203. Settings with five
// choices are filled up to six rows.
constexpr Choice kChoices[kCustomSettings][kCustomRows] = {
    {{100, 0}, {101, 1}, {102, 2}, {103, 3}, {104, 4}, {-1, 0}},
    {{200, 0}, {201, 1}, {202, 2}, {203, 3}, {204, 4}, {205, 5}},
    {{300, 0}, {301, 1}, {302, 2}, {303, 3}, {304, 4}, {305, 5}},
    {{400, 0}, {401, 1}, {402, 2}, {403, 3}, {404, 4}, {-1, 0}},
    {{500, 0}, {501, 1}, {502, 2}, {503, 3}, {504, 4}, {-1, 0}},
    {{600, 0}, {601, 1}, {602, 2}, {603, 3}, {604, 4}, {-1, 0}},
};

// The setting buttons: position, images up / down; each posts its setting.
struct SettingButton {
  int x;
  int y;
  int up;
  int down;
};
// The index of an entry is also the code its button posts, which gdialogCustom takes as the
// setting number.
constexpr SettingButton kSettingButtons[kCustomSettings] = {
    {95, 9, 410, 409},  {96, 38, 416, 415},  {96, 68, 418, 417},
    {96, 98, 414, 413}, {96, 127, 408, 407}, {96, 157, 412, 411},
};
constexpr int kDoneX = 593;
constexpr int kDoneY = 101;

// Where each setting's value is written, and how wide.
constexpr int kValueX = 232;
// One line per setting, beside the button of the same index.
constexpr int kValueY[kCustomSettings] = {20, 48, 78, 108, 137, 166};
constexpr int kValueWidth = 248;
// The text of an area attack mode that is not set.
constexpr int kMsgUnsetAreaAttack = 99;

// The popup.
constexpr int kPopupFlags = kWinOnTop | kWinModal;
constexpr int kPopupFont = 103;
constexpr int kPopupDoneX = 70;
constexpr int kPopupDoneY = 164;
constexpr int kPopupCancelX = 176;
constexpr int kPopupCancelY = 163;
constexpr int kTitleX = 40;
constexpr int kTitleY = 15;
constexpr int kMsgDone = 10;
constexpr int kDoneLabelX = 88;
constexpr int kDoneLabelY = 163;
constexpr int kMsgCancel = 11;
constexpr int kCancelLabelX = 193;
constexpr int kCancelLabelY = 162;
// The list keeps this far from every edge of the popup.
constexpr int kListInset = 42;
// A second click must come less than this long after the previous one: 249 ms counts, 250 does
// not.
constexpr uint32_t kDoubleClickMs = 250;

using Getter = int (*)(Object*);
using Setter = int (*)(Object*, int);
using Supports = int (*)(Object*, int);
// Lets one piece of code serve the six settings. `set` returns 0 on success, and `supports`
// returns 0 for a value the member's type does not allow.
struct Setting {
  Getter get;
  Setter set;
  Supports supports;
};
// Indexed by setting, so a row moved here without the other tables would change one setting while
// showing another.
constexpr Setting kSettings[kCustomSettings] = {
    {ai_get_area_attack_mode, ai_set_area_attack_mode, partyMemberSupportsAreaAttackMode},
    {ai_get_run_away_mode, ai_set_run_away_mode, partyMemberSupportsRunAwayMode},
    {ai_get_best_weapon, ai_set_best_weapon, partyMemberSupportsBestWeapon},
    {ai_get_distance, ai_set_distance, partyMemberSupportsDistance},
    {ai_get_attack_who, ai_set_attack_who, partyMemberSupportsAttackWho},
    {ai_get_chem_use, ai_set_chem_use, partyMemberSupportsChemUse},
};

// `values` holds what the panel shows: it is read from the member at opening and follows a change
// only when the setter accepts it. An empty `popup` means that no popup is open.
struct CustomPanel {
  PanelWindow panel;
  HeldArt images[kCustomSettings][2];
  MessageList texts{};
  bool texts_loaded = false;
  int values[kCustomSettings] = {};
  // The popup's picture (its art with the labels) while it is open.
  std::vector<uint8_t> popup;
  int popup_width = 0;
  int popup_height = 0;
};

CustomPanel custom;

Object* member() { return state().partner; }

// Gives null when the texts are not loaded, the number is negative or the message is not found.
// The drawing code takes null as nothing to write.
const char* custom_text(int number) {
  if (!custom.texts_loaded || number < 0) return nullptr;
  MessageListItem item;
  item.num = number;
  return message_search(&custom.texts, &item) == 1 ? item.text : nullptr;
}

// The row of a setting's table whose value is `value`; -1 for a value the
// table has no text for.
int row_of_value(int setting, int value) {
  for (int row = 0; row < kCustomRows; ++row) {
    const Choice& c = kChoices[setting][row];
    // Filler rows are passed over, so the row returned always has a message.
    if (c.message != -1 && c.value == value) return row;
  }
  return -1;
}

bool setting_valid(int setting) { return setting >= 0 && setting < kCustomSettings; }

// The caller must have checked both indexes. Filler rows are refused before their value reaches
// the support test.
bool row_supported(int setting, int row) {
  const Choice& c = kChoices[setting][row];
  return c.message != -1 && kSettings[setting].supports(member(), c.value) != 0;
}

// Text in the current font into a buffer of pitch x height, when the line
// fits below.
void print_into(uint8_t* buf, int pitch, int height, int x, int y, int width, const char* text,
                int color) {
  // Rejects a start outside the buffer before any address is worked out from it.
  if (buf == nullptr || text == nullptr || x < 0 || y < 0 || x >= pitch) return;
  // A line that would cross the bottom is dropped whole: with a height of 200 and a font of 10, y
  // 190 is drawn and y 191 is not. The sum is done in 64 bits so that a large y cannot overflow.
  if (int64_t{y} + text_height() > height) return;
  text_to_buf(buf + size_t(y) * size_t(pitch) + size_t(x), text, std::min(width, pitch - x), pitch,
              color);
}

// Never below 1, because gdialogCustomChoose divides by it to find the clicked row.
int font_height() { return std::max(text_height(), 1); }

void release_setting_images() {
  for (auto& pair : custom.images) {
    for (HeldArt& art : pair) release_art(art);
  }
}

}  // namespace

// Returns -1 for indexes out of range, the same answer as for a filler row.
int custom_message(int setting, int row) {
  if (!setting_valid(setting) || row < 0 || row >= kCustomRows) return -1;
  return kChoices[setting][row].message;
}

}  // namespace gdialog

using namespace gdialog;

// Loads the texts, then opens the window, then makes the buttons; each failure undoes what came
// before it. Returns 0 on success and -1 otherwise, also when the panel is already open or there
// is no partner.
int gdialogCustomOpen() {
  State& st = state();
  if (custom.panel.window != -1 || member() == nullptr) return -1;
  if (message_init(&custom.texts) != 1) return -1;
  if (message_load(&custom.texts, kMessageFile) != 1) {
    message_exit(&custom.texts);
    return -1;
  }
  // Set only after a successful load, since custom_text and gdialogCustomClose both rely on it.
  custom.texts_loaded = true;
  if (panel_open(custom.panel, kArtCustom, 0) == -1) {
    message_exit(&custom.texts);
    custom.texts_loaded = false;
    return -1;
  }
  PanelWindow& p = custom.panel;
  bool ok = panel_round_button(p, kDoneX, kDoneY, kKeyEnter, nullptr, true) != -1;
  // The condition on `ok` ends the loop at the first button that cannot be made.
  for (int s = 0; ok && s < kCustomSettings; ++s) {
    const SettingButton& b = kSettingButtons[s];
    HeldArt* arts = custom.images[s];
    lock_art(arts[0], b.up);
    lock_art(arts[1], b.down);
    const int w = std::max(arts[0].width, 1);
    const int h = std::max(arts[0].height, 1);
    uint8_t* up = panel_image(p, arts[0], w, h);
    uint8_t* down = panel_image(p, arts[1], w, h);
    // The button posts its setting index, 0 to 5, as its key code.
    const int id = win_register_button(p.window, b.x, b.y, w, h, -1, -1, -1, s, up, down, nullptr,
                                       kButtonTransparent);
    ok = id != -1;
    if (ok) {
      p.buttons.push_back(id);
      win_register_button_sound_func(id, gsound_ib2_press, gsound_ib2_release);
    }
  }
  if (!ok) {
    // From here on the normal close does the clearing up, half-built panel or not.
    gdialogCustomClose();
    return -1;
  }
  // Must come before the draw below, which shows these copies and does not ask the member.
  for (int s = 0; s < kCustomSettings; ++s) custom.values[s] = kSettings[s].get(member());
  st.panel_state = kPanelCustom;
  gdialogCustomDraw();
  return 0;
}

void gdialogCustomClose() {
  panel_close(custom.panel);
  release_setting_images();
  // The flag keeps the message list from being released twice when close is called again.
  if (custom.texts_loaded) message_exit(&custom.texts);
  custom.texts_loaded = false;
}

// Restores the whole panel and writes the values afresh, so no remains of a longer old text are
// left.
void gdialogCustomDraw() {
  PanelWindow& p = custom.panel;
  if (p.window == -1) return;
  const int old_font = text_get_font();
  text_set_font(kDialogFont);
  panel_restore(p, 0, 0, kScreenWidth, p.height);
  for (int s = 0; s < kCustomSettings; ++s) {
    const int value = custom.values[s];
    const char* text = nullptr;
    // An unset area attack mode has a text of its own outside the choice table. For the other
    // settings a value missing from the table leaves the line blank.
    if (s == 0 && value == -1) {
      debug_printf("\nburst: %d", value);
      text = custom_text(kMsgUnsetAreaAttack);
    } else {
      const int row = row_of_value(s, value);
      if (row != -1) text = custom_text(kChoices[s][row].message);
    }
    if (text != nullptr) panel_print(p, text, kValueX, kValueY[s], kValueWidth, color_green());
  }
  text_set_font(old_font);
  win_draw(p.window);
}

// Handles the panel's input until the player returns to the control panel, the game quits or the
// member goes. In the last two cases the request is left untouched.
void gdialogCustom() {
  State& st = state();
  for (;;) {
    const uint32_t pass = get_time();
    const int key = get_input();
    if (key == kKeyCtrlQ || key == kKeyCtrlX || key == kKeyF10) game_quit_with_confirm();
    if (game_quit_state != 0) return;
    if (member() == nullptr) return;
    if (key >= 0 && key < kCustomSettings) {
      gdialogCustomChoose(key);
      // The popup runs an input loop of its own, so the game may be ending or the member gone by
      // the time it returns.
      if (game_quit_state != 0 || member() == nullptr) return;
      gdialogCustomDraw();
    } else if (key == kKeyEnter || key == kKeyEsc) {
      // Enter and Esc do the same here: the popup has already applied each accepted choice, so
      // there is nothing left to confirm or undo.
      st.request = kRequestControl;
      st.panel_state = kPanelControl;
      return;
    }
    input_finish_pass(pass, kInputPassMs);
  }
}

// Draws the list into `buffer`, whose rows are `width` pixels long, using the font currently set.
// It needs the popup picture that gdialogCustomChoose prepares and does nothing without it. A
// `highlighted` of -1 marks no row.
void gdialogCustomDrawChoices(uint8_t* buffer, int width, int setting, int highlighted) {
  if (buffer == nullptr || !setting_valid(setting) || custom.popup.empty()) return;
  const int pitch = custom.popup_width;
  const int height = custom.popup_height;
  width = std::min(width, pitch);
  const int fh = font_height();
  // The inset is taken off both sides: a popup 300 wide leaves 300 - 84 = 216 for the list.
  const int list_width = width - 2 * kListInset;
  if (list_width <= 0) return;
  // The list's rows come back from the picture before they are written anew.
  const int rows_height = std::min(fh * kCustomRows, height - kListInset);
  if (rows_height > 0) {
    // The same offset serves the picture and the window buffer, which works because both rows have
    // the same length. At a pitch of 300 it is 42 * 300 + 42 = 12642.
    const size_t from = size_t(kListInset) * size_t(pitch) + kListInset;
    buf_to_buf(custom.popup.data() + from, list_width, rows_height, pitch, buffer + from, width);
  }
  for (int row = 0; row < kCustomRows; ++row) {
    const Choice& c = kChoices[setting][row];
    if (c.message == -1) continue;
    int color = color_green();
    // Tested before the highlight, so a value the member may not use is grey even when it is the
    // current one.
    if (kSettings[setting].supports(member(), c.value) == 0) {
      color = color_grey();
    } else if (row == highlighted) {
      color = color_yellow();
    }
    // Row n starts at the inset plus n font heights; gdialogCustomChoose turns a click back into a
    // row by the reverse sum.
    print_into(buffer, width, height, kListInset, kListInset + row * fh, list_width,
               custom_text(c.message), color);
  }
}

void gdialogCustomSetValue(int setting, int value) {
  if (!setting_valid(setting) || member() == nullptr) return;
  // The shown value follows only when the setter succeeds, so the panel keeps the old one after a
  // refusal.
  if (kSettings[setting].set(member(), value) == 0) custom.values[setting] = value;
}

// Shows the popup and runs its own loop until a choice is confirmed or dropped. Without the
// popup's art or window it returns with the setting unchanged.
void gdialogCustomChoose(int setting) {
  if (!setting_valid(setting) || member() == nullptr) return;
  HeldArt art;
  if (!lock_art(art, kArtCustomPopup)) return;
  // Cut down to the screen, so the centred position below cannot be negative.
  const int w = std::min(art.width, kScreenWidth);
  const int h = std::min(art.height, kScreenHeight);
  custom.popup.assign(size_t(w) * size_t(h), 0);
  custom.popup_width = w;
  custom.popup_height = h;
  blit_clipped(art.pixels, art.width, art.height, art.width, custom.popup.data(), w, h, 0, 0);
  release_art(art);
  const int x = (kScreenWidth - w) / 2;
  const int y = (kScreenHeight - h) / 2;
  const int window = win_add(x, y, w, h, kColorBackground, kPopupFlags);
  uint8_t* buf = window != -1 ? win_get_buf(window) : nullptr;
  if (buf == nullptr) {
    if (window != -1) win_delete(window);
    // Emptied on failure too, since a filled picture would tell gdialogCustomDrawChoices that a
    // popup is open.
    custom.popup.clear();
    return;
  }

  // The done and cancel buttons show the round images.
  std::vector<std::vector<uint8_t>> images;
  uint8_t* up = nullptr;
  uint8_t* down = nullptr;
  round_images(images, &up, &down);

  const int old_font = text_get_font();
  text_set_font(kPopupFont);
  const int title = color_title();
  // The title and labels go into the kept picture, not just the window, so restoring the list area
  // from it cannot wipe out a label.
  uint8_t* face = custom.popup.data();
  print_into(face, w, h, kTitleX, kTitleY, w - kTitleX, custom_text(setting), title);
  print_into(face, w, h, kDoneLabelX, kDoneLabelY, w - kDoneLabelX, custom_text(kMsgDone), title);
  print_into(face, w, h, kCancelLabelX, kCancelLabelY, w - kCancelLabelX, custom_text(kMsgCancel),
             title);
  std::copy(custom.popup.begin(), custom.popup.end(), buf);
  win_register_button(window, kPopupDoneX, kPopupDoneY, kRoundButtonSize, kRoundButtonSize, -1, -1,
                      -1, kKeyEnter, up, down, nullptr, kButtonTransparent);
  win_register_button(window, kPopupCancelX, kPopupCancelY, kRoundButtonSize, kRoundButtonSize, -1,
                      -1, -1, kKeyEsc, up, down, nullptr, kButtonTransparent);

  // This is -1 when the current value is not in the table; Enter then closes the popup without
  // setting anything.
  int highlighted = row_of_value(setting, custom.values[setting]);
  gdialogCustomDrawChoices(buf, w, setting, highlighted);
  win_draw(window);

  // Measured while the popup font is set, so it equals the row height the list was drawn with.
  const int fh = font_height();
  uint32_t last_click = 0;
  bool clicked_before = false;
  for (;;) {
    const uint32_t pass = get_time();
    const int key = get_input();
    if (key == kKeyCtrlQ || key == kKeyCtrlX || key == kKeyF10) game_quit_with_confirm();
    // Leaves by break, not return, so that the font, window and picture are still put in order
    // below.
    if (game_quit_state != 0 || member() == nullptr) break;
    if (key == kKeyEnter) {
      if (highlighted != -1) gdialogCustomSetValue(setting, kChoices[setting][highlighted].value);
      break;
    }
    if (key == kKeyEsc) break;
    if (key == kKeyMouse && (mouse_get_buttons() & kMouseLeftRelease) &&
        mouse_in(x + kListInset, y + kListInset, x + w - kListInset, y + h - kListInset)) {
      int mx = 0;
      int my = 0;
      mouse_get_position(&mx, &my);
      // With the popup at y 100 and a font of 10, the list starts at 142, so a click at 165 gives
      // 23 / 10 = row 2.
      const int row = (my - (y + kListInset)) / fh;
      const uint32_t now = get_time();
      // The list area can reach below the last row, so the row needs an upper check as well.
      if (row >= 0 && row < kCustomRows) {
        // The first click highlights a row and a quick second one on it applies it. This test
        // comes before the highlight changes, so a single click on a new row never confirms it.
        if (row == highlighted && clicked_before &&
            elapsed_between(now, last_click) < kDoubleClickMs) {
          gdialogCustomSetValue(setting, kChoices[setting][row].value);
          break;
        }
        if (row != highlighted && row_supported(setting, row)) {
          highlighted = row;
          gdialogCustomDrawChoices(buf, w, setting, highlighted);
          win_draw(window);
        }
      }
      // Noted for any click in the list area, even one on a grey or empty row.
      last_click = now;
      clicked_before = true;
    }
    input_finish_pass(pass, kInputPassMs);
  }
  // Every way out of the loop passes here. The font goes back to what the caller had, and clearing
  // the picture marks the popup as closed.
  text_set_font(old_font);
  win_delete(window);
  custom.popup.clear();
}
