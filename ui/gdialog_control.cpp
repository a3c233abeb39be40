// The combat-control panel of a party member in conversation: its gear,
// statistics and picture, the disposition choice as a radio group, the best
// weapon and armour keys and the member's remarks.
#include <algorithm>
#include <cstdio>

#include "game/game_input.h"
#include "game/main.h"
#include "game/roll.h"
#include "platform/button.h"
#include "platform/debug.h"
#include "platform/grbuf.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "platform/mouse.h"
#include "platform/text.h"
#include "platform/win.h"
#include "rules/combat.h"
#include "rules/combat_ai.h"
#include "rules/critter.h"
#include "rules/item.h"
#include "rules/party_member.h"
#include "rules/skill.h"
#include "rules/stat.h"
#include "ui/gdialog.h"
#include "ui/gdialog_panels_internal.h"
#include "ui/inven.h"
#include "world/art.h"
#include "world/object.h"
#include "world/proto.h"

namespace gdialog {

namespace {

// Letter keys are reached by their distance from 'a': q is 16 codes after Ctrl+A and x is 23, so
// both constants rest on the control codes running in alphabetical order.
constexpr int kKeyCtrlQ = kKeyCtrlA + ('q' - 'a');
constexpr int kKeyCtrlX = kKeyCtrlA + ('x' - 'a');

// The round buttons: back to talk, barter, best weapon, best armour.
struct RoundButton {
  int x;
  int y;
  int key;
};
// The keys here are what gdialogControl tests for, so a key changed in this table must change
// there too.
constexpr RoundButton kRoundButtons[] = {
    {593, 41, kKeyEsc}, {593, 97, 'd'}, {236, 15, 'w'}, {235, 46, 'a'}};

// The disposition rows: position, images normal / pressed / disabled, the
// key the button posts when pressed and its disposition.
struct DispositionRow {
  int x;
  int y;
  int normal;
  int pressed;
  int disabled;
  int key;
  int disposition;
};
// Rows run from disposition 4 at the top down to 0, the order disposition_row counts on when it
// turns a disposition into a row. The posted keys follow no order, so a press is matched by
// searching the table, never by arithmetic.
constexpr DispositionRow kDispositionRows[kDispositionRowCount] = {
    {438, 37, 397, 395, 396, 2098, 4},  {438, 67, 394, 392, 393, 2103, 3},
    {438, 96, 406, 404, 405, 2102, 2},  {438, 126, 400, 398, 399, 2111, 1},
    {438, 156, 403, 401, 402, 2099, 0},
};
// The last row. gdialogControl handles it apart because it leads to another panel, and its search
// for the plain dispositions stops just before this index.
constexpr int kCustomRow = 4;
constexpr int kDispositionButtonFlags = kButtonToggle | kButtonStayChecked | kButtonTransparent;
// The custom row's label, screen coordinates: a click on it also chooses custom.
constexpr Rect kCustomLabel = {441, 451, 540, 470};

// What the panel draws, window coordinates.
constexpr int kLineX = 112;
constexpr int kWeaponY = 20;
constexpr int kArmourY = 49;
constexpr int kLineWidth = 110;
constexpr int kLineHeight = 20;
constexpr int kPictureX = 8;
constexpr int kPictureY = 84;
constexpr int kPictureWidth = 70;
constexpr int kPictureHeight = 98;
constexpr int kPictureCentreX = 39;
constexpr int kPictureCentreY = 132;
constexpr int kPictureRotation = 3;
constexpr int kStatsX = 232;
constexpr int kStatsY = 80;
constexpr int kStatsWidth = 132;
constexpr int kStatsHeight = 106;
constexpr int kValueX = 240;
constexpr int kValueWidth = 115;
constexpr int kHitPointsY = 96;
constexpr int kBestSkillY = 113;
constexpr int kWeightY = 131;
constexpr int kMeleeY = 148;
constexpr int kActionPointsY = 167;

// Prototypes whose remarks are the two of their own.
constexpr int32_t kOddRemarkPids[] = {0x1000088, 0x1000156, 0x1000180};
// The member whose armour the panel never changes.
constexpr int32_t kKeepsArmourPid = 0x10000A1;

// A window of -1 in `panel` means the control panel is closed. The images stay held from opening
// until gdialogControlClose.
struct ControlPanel {
  PanelWindow panel;
  HeldArt images[kDispositionRowCount][3];
  int disposition_buttons[kDispositionRowCount] = {-1, -1, -1, -1, -1};
};

// The one instance that the functions here share, so gdialogControlOpen refuses to run while its
// window exists.
ControlPanel control;

// Reads the partner anew on each call, so a caller that calls again after handling input sees null
// once the member is gone. A pointer kept from an earlier call would not show that.
Object* member() { return state().partner; }

// Resetting the ids to -1 makes control_disposition_button report no button once the panel is
// closed.
void release_disposition_images() {
  for (auto& row : control.images) {
    for (HeldArt& art : row) release_art(art);
  }
  for (int& id : control.disposition_buttons) id = -1;
}

// The five disposition buttons as one radio group; those the member's type
// does not allow are disabled. False when a button cannot be made.
bool make_disposition_buttons(Object* critter) {
  PanelWindow& p = control.panel;
  for (int row = 0; row < kDispositionRowCount; ++row) {
    const DispositionRow& d = kDispositionRows[row];
    HeldArt* arts = control.images[row];
    lock_art(arts[0], d.normal);
    lock_art(arts[1], d.pressed);
    lock_art(arts[2], d.disabled);
    // The normal image sets the size for all three, and the minimum of 1 keeps an empty art from
    // asking for a button without area.
    const int w = std::max(arts[0].width, 1);
    const int h = std::max(arts[0].height, 1);
    uint8_t* normal = panel_image(p, arts[0], w, h);
    uint8_t* pressed = panel_image(p, arts[1], w, h);
    uint8_t* disabled = panel_image(p, arts[2], w, h);
    const int id = win_register_button(p.window, d.x, d.y, w, h, -1, -1, d.key, -1, normal, pressed,
                                       nullptr, kDispositionButtonFlags);
    // Rows made so far stay recorded in `control`; gdialogControlOpen clears them up by closing
    // the panel.
    if (id == -1) return false;
    p.buttons.push_back(id);
    control.disposition_buttons[row] = id;
    win_register_button_disable(id, disabled, disabled, disabled);
    if (partyMemberSupportsDisposition(critter, d.disposition) == 0) win_disable_button(id);
  }
  // Grouping needs the ids of the whole set, so it waits until the loop is done. The member's
  // current disposition is then pressed: disposition 3, for example, presses row 1. A disposition
  // outside the table presses none.
  win_group_radio_buttons(kDispositionRowCount, control.disposition_buttons);
  const int row = disposition_row(ai_get_disposition(critter));
  if (row != -1) win_set_button_state(control.disposition_buttons[row], 1, 0);
  return true;
}

// The member's picture: its art facing the viewer, frame 0, centred on the
// picture box and kept to the window.
void draw_picture(Object* critter, uint8_t* buf, int height) {
  // Keeps the critter's own type, index, animation and weapon but replaces the rotation, so the
  // picture does not turn with the member's facing in the world.
  const int fid =
      art_id(art_fid_type(critter->fid), art_fid_index(critter->fid), art_fid_anim(critter->fid),
             art_fid_weapon(critter->fid), kPictureRotation);
  CacheEntry* handle = nullptr;
  Art* art = art_lock(fid, &handle);
  if (art == nullptr) return;
  int w = 0;
  int h = 0;
  const uint8_t* pixels = art_frame_data(art, 0, kPictureRotation);
  if (pixels != nullptr && art_frame_width_height(art, 0, kPictureRotation, &w, &h) == 0 && w > 0 &&
      h > 0) {
    // Half the frame size is taken off the centre point: a frame 40 wide and 70 high starts at x
    // 39 - 20 = 19 and y 132 - 35 = 97.
    blit_clipped(pixels, w, h, w, buf, kScreenWidth, height, kPictureCentreX - w / 2,
                 kPictureCentreY - h / 2, trans_buf_to_buf);
  }
  // Reached whether or not a frame was drawn, so each successful lock is paired with one unlock.
  art_unlock(handle);
}

// Gives the "nothing" message for an empty slot, or an empty string when that message has no text.
const char* item_name_or_nothing(Object* item) {
  if (item != nullptr) return item_name(item);
  const char* nothing = proto_text(kMsgNothing);
  return nothing != nullptr ? nothing : "";
}

// The right hand is emptied before the search, and nothing is wielded in its place when the search
// finds no weapon. Reloading comes last because it acts on the weapon in hand.
void wield_best_weapon(Object* critter) {
  inven_unwield_animated(critter, kHandIndexRight);
  Object* best = ai_best_inventory_weapon(critter, 0, nullptr);
  if (best != nullptr) {
    inven_wield_animated(critter, best, kHandIndexRight);
    ai_reload_wielded_weapon(critter, 0);
  }
}

// With no better choice found the worn armour is left alone; unlike the weapon, it is not taken
// off first.
void wear_best_armour(Object* critter) {
  if (critter->pid == kKeepsArmourPid) return;
  Object* best = ai_best_inventory_armour(critter);
  if (best != nullptr) inven_wield_animated(critter, best, kHandIndexLeft);
}

}  // namespace

// Mirrors the order of kDispositionRows: the highest disposition is row 0 and disposition 0 is the
// last row. Values outside the range give -1, which callers must check before indexing.
int disposition_row(int disposition) {
  if (disposition < 0 || disposition > kAiDispositionMax) return -1;
  return kAiDispositionMax - disposition;
}

// Gives -1 for a row out of range as well as for a button that does not exist at the moment.
int control_disposition_button(int row) {
  return row >= 0 && row < kDispositionRowCount ? control.disposition_buttons[row] : -1;
}

}  // namespace gdialog

using namespace gdialog;

// Opens no panel itself: it records the request and the panel state for the conversation screen to
// act on. Nothing happens unless the partner is a party member.
void gdialogToControl(int /*button*/, int /*key*/) {
  State& st = state();
  if (st.partner == nullptr || !st.partner_in_party) return;
  gdialogStopSpeech();
  st.request = kRequestControl;
  st.panel_state = kPanelControl;
  gdialogHideTextWindows();
}

// Returns 0 on success and -1 when the panel is already open, there is no partner or a part cannot
// be made. The panel state changes only after everything is built and drawn.
int gdialogControlOpen() {
  State& st = state();
  Object* critter = member();
  if (control.panel.window != -1 || critter == nullptr) return -1;
  if (panel_open(control.panel, kArtControl, 0) == -1) return -1;
  bool ok = true;
  for (const RoundButton& b : kRoundButtons) {
    // The short circuit stops making buttons after the first failure, and the disposition group is
    // then skipped too.
    ok = ok && panel_round_button(control.panel, b.x, b.y, b.key, nullptr, true) != -1;
  }
  ok = ok && make_disposition_buttons(critter);
  if (!ok) {
    // Closing also serves a half-built panel, since it releases whatever images and ids were set
    // so far.
    gdialogControlClose();
    return -1;
  }
  gdialogControlDraw();
  st.panel_state = kPanelControl;
  return 0;
}

// The window goes before the disposition images its buttons were made from.
void gdialogControlClose() {
  panel_close(control.panel);
  release_disposition_images();
}

// Redraws from the member's present state, so it must be called again after its gear changes, as
// gdialogControl does. It does nothing while the panel is closed.
void gdialogControlDraw() {
  PanelWindow& p = control.panel;
  Object* critter = member();
  if (p.window == -1 || critter == nullptr) return;
  uint8_t* buf = win_get_buf(p.window);
  if (buf == nullptr) return;
  const int old_font = text_get_font();
  text_set_font(kDialogFont);
  // The boxes get their background back first; otherwise a shorter new text would leave the end of
  // the old one showing.
  panel_restore(p, kLineX, kWeaponY, kLineWidth, kLineHeight);
  panel_restore(p, kLineX, kArmourY, kLineWidth, kLineHeight);
  panel_restore(p, kPictureX, kPictureY, kPictureWidth, kPictureHeight);
  panel_restore(p, kStatsX, kStatsY, kStatsWidth, kStatsHeight);

  const int green = color_green();
  panel_print(p, item_name_or_nothing(inven_item_in_right_hand(critter)), kLineX, kWeaponY,
              kLineWidth, green);
  panel_print(p, item_name_or_nothing(inven_worn_armor(critter)), kLineX, kArmourY, kLineWidth,
              green);
  draw_picture(critter, buf, p.height);

  char text[64];
  std::snprintf(text, sizeof text, "%d/%d", stat_get_value(critter, kStatCurrentHitPoints),
                stat_get_value(critter, kStatMaxHitPoints));
  panel_print(p, text, kValueX, kHitPointsY, kValueWidth, green);
  const char* skill = skill_name(partyMemberBestSkill(critter));
  panel_print(p, skill != nullptr ? skill : "", kValueX, kBestSkillY, kValueWidth, green);
  std::snprintf(text, sizeof text, "%d/%d ", item_total_weight(critter),
                stat_get_value(critter, kStatCarryWeight));
  // Only the weight line changes colour, turning red when the member carries too much.
  panel_print(p, text, kValueX, kWeightY, kValueWidth,
              critter_is_overloaded(critter) ? color_red() : green);
  std::snprintf(text, sizeof text, "%d", stat_get_value(critter, kStatMeleeDamage));
  panel_print(p, text, kValueX, kMeleeY, kValueWidth, green);
  const int max_ap = stat_get_value(critter, kStatMaxActionPoints);
  // Outside combat the maximum stands in for the current action points: a member with 8 shows 8/8,
  // while in combat with 3 left it shows 3/8.
  const int ap = isInCombat() ? critter->data.critter.combat.ap : max_ap;
  std::snprintf(text, sizeof text, "%d/%d ", ap, max_ap);
  panel_print(p, text, kValueX, kActionPointsY, kValueWidth, green);

  // The caller's font is put back, because the font is a global setting.
  text_set_font(old_font);
  win_draw(p.window);
}

void gdialogControlRemark() {
  Object* critter = member();
  if (critter == nullptr) return;
  const bool odd = std::find(std::begin(kOddRemarkPids), std::end(kOddRemarkPids), critter->pid) !=
                   std::end(kOddRemarkPids);
  // The random offset picks one of two consecutive messages for the listed prototypes and one of
  // five for everyone else.
  const int number =
      odd ? kMsgRemarkOddFirst + random_between(0, 1) : kMsgRemarkFirst + random_between(0, 4);
  const char* text = proto_text(number);
  if (text != nullptr) gdialogDisplayText(text);
}

// Runs until a key asks for another panel, the game quits or the member goes. It closes nothing
// itself: the next panel is passed on through `request` and `panel_state`, which stay as they were
// when a quit or a lost member ends the loop.
void gdialogControl() {
  State& st = state();
  Object* critter = member();
  if (critter == nullptr) {
    // With no partner at the start, control goes back to the talk panel.
    st.request = kRequestTalk;
    st.panel_state = kPanelTalk;
    return;
  }
  for (;;) {
    const uint32_t pass = get_time();
    const int key = get_input();
    if (key == kKeyCtrlQ || key == kKeyCtrlX || key == kKeyF10) game_quit_with_confirm();
    // Checked right after the quit prompt, so no key is acted on once the game is ending.
    if (game_quit_state != 0) return;
    // The member may go in what a key sets off.
    critter = member();
    if (critter == nullptr) return;
    if (key == kKeyEsc) {
      st.request = kRequestTalk;
      st.panel_state = kPanelTalk;
      return;
    }
    if (key == 'd') {
      // When barter is refused the loop simply goes on and the panel stays.
      if (gdialogControlCanBarter()) {
        st.request = kRequestBarter;
        st.panel_state = kPanelBarter;
        return;
      }
    } else if (key == 'w' || key == 'a') {
      if (key == 'w') {
        wield_best_weapon(critter);
      } else {
        wear_best_armour(critter);
      }
      // Changing gear may take the member away as well, so the partner is read again before the
      // remark and redraw use it.
      if (member() == nullptr) return;
      gdialogControlRemark();
      gdialogControlDraw();
    } else if (key == kDispositionRows[kCustomRow].key ||
               (key == kKeyMouse &&
                mouse_in(kCustomLabel.ulx, kCustomLabel.uly, kCustomLabel.lrx, kCustomLabel.lry))) {
      // The disposition is set before the custom panel is requested, so both the button and a
      // click on the label leave the member on custom.
      ai_set_disposition(critter, kAiDispositionCustom);
      st.panel_state = kPanelCustom;
      st.request = kRequestCustom;
      return;
    } else {
      // Stops before the custom row, handled above. Key 2103 matches row 1 and sets disposition 3;
      // the loop then carries on, as no other panel is needed.
      for (int row = 0; row < kCustomRow; ++row) {
        if (key == kDispositionRows[row].key) {
          ai_set_disposition(critter, kDispositionRows[row].disposition);
        }
      }
    }
    // Paces the loop by the time this pass began.
    input_finish_pass(pass, kInputPassMs);
  }
}
