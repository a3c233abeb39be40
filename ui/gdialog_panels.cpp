// The conversation's panels at the bottom of the screen: the slide, the talk
// panel with its money box and buttons, the barter button's check and the
// barter panel around the barter screen with its two offer tables.
#include <algorithm>
#include <cstdio>

#include "files/message.h"
#include "game/scripts.h"
#include "int/dialog.h"
#include "int/intrpret.h"
#include "int/winupdate.h"
#include "platform/color.h"
#include "platform/debug.h"
#include "platform/grbuf.h"
#include "platform/input.h"
#include "platform/text.h"
#include "platform/win.h"
#include "rules/combat_ai.h"
#include "rules/item.h"
#include "sound/gsound.h"
#include "sound/sound.h"
#include "ui/gdialog.h"
#include "ui/gdialog_panels_internal.h"
#include "ui/inven.h"
#include "world/art.h"
#include "world/object.h"
#include "world/proto.h"
#include "world/proto_cache.h"

namespace gdialog {

namespace {

// Opens, slides and closes the panels at the bottom of the screen and moves the conversation
// between talking and bartering. panel_open prepares two screen-wide images, the panel's face and
// the rows it covers, and gdialogSlidePanel copies from them into the window step by step;
// panel_close plays this backwards and frees what the panel held. The barter button does not open
// its panel itself but leaves a request in the shared dialogue state. A barter needs
// gdialogBarterOpen, gdialogRunBarter, gdialogBarterReturnItems and gdialogBarterClose in this
// order, because the two offer tables exist only between the opening and the closing.
constexpr int kPanelWindowFlags = kWinDontRaise;
constexpr char kMissingMessage[] = "\nError: gdialog: Can't find message!";

// Talk panel buttons, window coordinates.
constexpr int kTalkButtonSlots = 9;
constexpr int kBarterButtonX = 593;
constexpr int kBarterButtonY = 41;
constexpr int kControlButtonX = 593;
constexpr int kControlButtonY = 116;
constexpr int kReviewX = 13;
constexpr int kReviewY = 154;
constexpr int kReviewWidth = 51;
constexpr int kReviewHeight = 29;
constexpr int kArtReviewUp = 97;
constexpr int kArtReviewDown = 98;

// The money box.
constexpr int kMoneyLeft = 5;
constexpr int kMoneyTop = 36;
constexpr int kMoneyRight = 70;
constexpr int kMoneyCentre = 38;
constexpr int kMoneyWidth = 60;

// Barter panel buttons.
constexpr int kOfferX = 41;
constexpr int kOfferY = 163;
constexpr int kTalkX = 584;
constexpr int kTalkY = 162;

// The critter prototypes' flag that lets them trade.
constexpr int kCritterFlagBarter = 0x02;

struct TalkPanel {
  PanelWindow panel;
  HeldArt review_up;
  HeldArt review_down;
};

TalkPanel talk;
PanelWindow barter;

// The offer tables and the partner they were made for go with their
// objects.
void forget_destroyed(Object* object) {
  // Runs for every destroyed object, so it only compares pointers and leaves the rest of the state
  // alone. Once it has cleared barter_partner, gdialogBarterClose skips the weapon reload for a
  // partner destroyed while the panel was up.
  State& st = state();
  if (st.player_table == object) st.player_table = nullptr;
  if (st.partner_table == object) st.partner_table = nullptr;
  if (st.barter_partner == object) st.barter_partner = nullptr;
}

void listen_for_destruction() {
  static bool listening = false;
  // `listening` turns true only after a successful registration, so a failed one is tried again at
  // the next opening and a successful one is not repeated.
  if (!listening && obj_add_destroy_listener(forget_destroyed) == 0) listening = true;
}

bool is_critter(const Object* object) {
  return object != nullptr && proto_type(object->pid) == kObjTypeCritter;
}

bool has_script(const Object* object) {
  Script* script = nullptr;
  return object != nullptr && scr_ptr(object->sid, &script) != -1;
}

// 1 when the partner's prototype may trade; else its refusal is shown.
bool barter_allowed(Object* partner) {
  Proto* proto = nullptr;
  // A partner without a readable prototype is turned down with no text shown.
  if (proto_ptr(partner->pid, &proto) == -1 || proto == nullptr) return false;
  if (proto->critter.data.flags & kCritterFlagBarter) return true;
  const char* text = proto_text(state().partner_in_party ? kMsgNoBarterParty : kMsgNoBarter);
  if (text != nullptr) gdialogDisplayText(text);
  return false;
}

// Takes the pointer by reference, so the field in the dialogue state is null afterwards and a
// second call does nothing.
void destroy_table(Object*& table) {
  if (table != nullptr) obj_destroy(table, nullptr);
  table = nullptr;
}

Object* new_table() {
  Object* table = nullptr;
  if (obj_new(&table, -1, -1) == -1) return nullptr;
  table->flags |= kObjectHidden;
  return table;
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared helpers.

int panel_open(PanelWindow& panel, int number, int mode) {
  State& st = state();
  if (!lock_art(panel.art, number)) return -1;
  // Art taller than the screen is cut to the screen's height. Narrower art leaves zeros on the
  // right of the face, which is as wide as the screen in either case.
  panel.height = std::min(panel.art.height, kScreenHeight);
  const size_t size = size_t(kScreenWidth) * size_t(panel.height);
  panel.face.assign(size, 0);
  blit_clipped(panel.art.pixels, panel.art.width, panel.art.height, panel.art.width,
               panel.face.data(), kScreenWidth, panel.height, 0, 0);
  panel.under.assign(size, 0);
  // These are the rows the slide down uncovers again. The new window is filled with them too, so
  // nothing seems to change until the panel starts to rise.
  gdialogCopyUnderPanel(panel.under.data(), panel.height);
  panel.window = win_add(0, kScreenHeight - panel.height, kScreenWidth, panel.height,
                         kColorBackground, kPanelWindowFlags);
  uint8_t* buf = panel.window != -1 ? win_get_buf(panel.window) : nullptr;
  // Nothing may stay behind after a failure: the window is deleted if it was made at all and the
  // art is released, which leaves the panel ready for another panel_open.
  if (buf == nullptr) {
    if (panel.window != -1) win_delete(panel.window);
    panel.window = -1;
    release_art(panel.art);
    return -1;
  }
  std::copy(panel.under.begin(), panel.under.end(), buf);
  st.panel_window = panel.window;
  st.panel_height = panel.height;
  gdialogSlidePanel(panel.window, 1, panel.face.data(), buf, panel.under.data(), panel.height,
                    mode);
  return 0;
}

// Buttons go first, then the slide, then the window, and only after that the images and the face,
// because the buttons and the slide were given pointers into them. With no window open it only
// clears what is left.
void panel_close(PanelWindow& panel) {
  State& st = state();
  for (int id : panel.buttons) {
    if (id != -1) win_delete_button(id);
  }
  panel.buttons.clear();
  if (panel.window != -1) {
    gdialogSlidePanel(panel.window, 0, panel.face.data(), win_get_buf(panel.window),
                      panel.under.data(), panel.height, 0);
    win_delete(panel.window);
  }
  if (st.panel_window == panel.window) {
    st.panel_window = -1;
    st.panel_height = 0;
  }
  panel.window = -1;
  panel.images.clear();
  panel.face.clear();
  panel.under.clear();
  release_art(panel.art);
}

uint8_t* panel_image(PanelWindow& panel, const HeldArt& art, int w, int h) {
  panel.images.emplace_back(size_t(w) * size_t(h), uint8_t{0});
  // Later additions to `images` may move the inner vectors, but their pixel buffers stay where
  // they are, so pointers handed out earlier remain valid until panel_close.
  uint8_t* image = panel.images.back().data();
  if (art.pixels != nullptr)
    blit_clipped(art.pixels, art.width, art.height, art.width, image, w, h, 0, 0);
  return image;
}

int panel_round_button(PanelWindow& panel, int x, int y, int release_key, ButtonFunc release,
                       bool sounds) {
  uint8_t* up = nullptr;
  uint8_t* down = nullptr;
  round_images(panel.images, &up, &down);
  const int id = win_register_button(panel.window, x, y, kRoundButtonSize, kRoundButtonSize, -1, -1,
                                     -1, release_key, up, down, nullptr, kButtonTransparent);
  if (id == -1) return -1;
  panel.buttons.push_back(id);
  if (release != nullptr) win_register_button_func(id, nullptr, nullptr, nullptr, release);
  if (sounds) win_register_button_sound_func(id, gsound_ib2_press, gsound_ib2_release);
  return id;
}

void round_images(std::vector<std::vector<uint8_t>>& images, uint8_t** up, uint8_t** down) {
  // The panel may come before the text windows lock the round images: it
  // takes its own copies, 14 x 14 whatever the art's size.
  const int numbers[2] = {kArtRoundUp, kArtRoundDown};
  uint8_t** out[2] = {up, down};
  for (int i = 0; i < 2; ++i) {
    images.emplace_back(size_t(kRoundButtonSize) * kRoundButtonSize, uint8_t{0});
    *out[i] = images.back().data();
    HeldArt art;
    // Without the art the image stays all zeros and the loop goes on, so both output pointers are
    // set in every case.
    if (!lock_art(art, numbers[i])) continue;
    blit_clipped(art.pixels, art.width, art.height, art.width, *out[i], kRoundButtonSize,
                 kRoundButtonSize, 0, 0);
    release_art(art);
  }
}

void panel_restore(const PanelWindow& panel, int x, int y, int w, int h) {
  if (panel.window == -1 || panel.face.empty()) return;
  uint8_t* buf = win_get_buf(panel.window);
  if (buf == nullptr) return;
  // Both corners are clamped rather than the size, so a rectangle reaching past an edge loses only
  // that part: x -5 with w 20 gives columns 0 to 14.
  const int x0 = std::clamp(x, 0, kScreenWidth);
  const int y0 = std::clamp(y, 0, panel.height);
  const int x1 = std::clamp(x + w, 0, kScreenWidth);
  const int y1 = std::clamp(y + h, 0, panel.height);
  if (x1 <= x0 || y1 <= y0) return;
  const size_t from = size_t(y0) * kScreenWidth + size_t(x0);
  buf_to_buf(panel.face.data() + from, x1 - x0, y1 - y0, kScreenWidth, buf + from, kScreenWidth);
}

void panel_print(const PanelWindow& panel, const char* text, int x, int y, int width, int color) {
  if (panel.window == -1 || text == nullptr) return;
  win_print(panel.window, text, width, x, y, color | kTextNoFill | kTextClip);
}

const char* proto_text(int number) {
  MessageListItem item;
  item.num = number;
  if (message_search(proto_message_list(), &item) == 1 && item.text != nullptr) return item.text;
  debug_printf("%s", kMissingMessage);
  return nullptr;
}

int color_green() { return color_table[color_rgb555(0, 31, 0)]; }
int color_yellow() { return color_table[color_rgb555(31, 31, 11)]; }
int color_grey() { return color_table[color_rgb555(15, 15, 15)]; }
int color_red() { return color_table[color_rgb555(31, 0, 0)]; }
int color_title() { return color_table[color_rgb555(18, 17, 3)]; }

}  // namespace gdialog

using namespace gdialog;

// ---------------------------------------------------------------------------
// The slide.

void gdialogSlidePanel(int window, int direction, const uint8_t* image, uint8_t* window_buffer,
                       const uint8_t* under, int height, int mode) {
  if (window == -1 || image == nullptr || window_buffer == nullptr || height <= 0) return;
  const size_t pitch = kScreenWidth;
  // Mode -1 replaces the slide up with one full copy; a slide down ignores `mode`.
  if (direction == 1 && mode == -1) {
    std::copy(image, image + pitch * size_t(height), window_buffer);
    win_draw(window);
    return;
  }
  if (direction == 1) {
    // One step more than the whole tens, because the first covers only the remainder. A height of
    // 195 gives 20 steps with 5, 15 and so on up to 195 rows; a height of 190 starts with 0 rows,
    // and nothing is drawn in that step.
    const int steps = height / kSlideRows + 1;
    for (int step = 0; step < steps; ++step) {
      const uint32_t start = get_time();
      soundContinueAll();
      const int rows = height % kSlideRows + kSlideRows * step;
      const int top = height - rows;
      std::copy(image, image + pitch * size_t(rows), window_buffer + pitch * size_t(top));
      const Rect r = {0, top, kScreenWidth - 1, height - 1};
      if (rows > 0) win_draw_rect(window, &r);
      input_hold_ms(start, kSlideStepMs);
    }
    return;
  }
  if (under == nullptr) return;
  // Whole tens only: a height of 195 ends after 19 steps with 5 rows of the panel left, which
  // vanish when panel_close deletes the window.
  const int steps = height / kSlideRows;
  for (int step = 1; step <= steps; ++step) {
    const uint32_t start = get_time();
    soundContinueAll();
    const int top = kSlideRows * step;
    std::copy(under, under + pitch * size_t(top), window_buffer);
    std::copy(image, image + pitch * size_t(height - top), window_buffer + pitch * size_t(top));
    win_draw(window);
    input_hold_ms(start, kSlideStepMs);
  }
}

// ---------------------------------------------------------------------------
// The talk panel.

int gdialogTalkOpen() {
  State& st = state();
  if (talk.panel.window != -1) return -1;
  const bool first = st.first_appearance != 0;
  // The background has to be there before panel_open copies the rows the panel will cover. On this
  // first appearance mode -1 also shows the panel without a slide.
  if (first) gdialogDrawBackground();
  const int art = st.partner_in_party ? kArtTalkParty : kArtTalk;
  if (panel_open(talk.panel, art, first ? -1 : 0) == -1) return -1;
  if (first) st.first_appearance = 0;
  PanelWindow& p = talk.panel;
  p.buttons.reserve(kTalkButtonSlots);
  bool ok = panel_round_button(p, kBarterButtonX, kBarterButtonY, -1, gdialogToBarter, true) != -1;
  if (ok) {
    // The results are not tested, since panel_image gives a blank image for art without pixels and
    // the button can still be registered.
    lock_art(talk.review_up, kArtReviewUp);
    lock_art(talk.review_down, kArtReviewDown);
    uint8_t* up = panel_image(p, talk.review_up, kReviewWidth, kReviewHeight);
    uint8_t* down = panel_image(p, talk.review_down, kReviewWidth, kReviewHeight);
    const int id = win_register_button(p.window, kReviewX, kReviewY, kReviewWidth, kReviewHeight,
                                       -1, -1, -1, -1, up, down, nullptr, kButtonTransparent);
    ok = id != -1;
    if (ok) {
      p.buttons.push_back(id);
      win_register_button_func(id, nullptr, nullptr, nullptr, gdialogReview);
      win_register_button_sound_func(id, gsound_ib1_press, gsound_ib1_release);
    }
  }
  if (ok && st.partner_in_party) {
    ok = panel_round_button(p, kControlButtonX, kControlButtonY, -1, gdialogToControl, true) != -1;
  }
  if (!ok) {
    gdialogTalkClose();
    return -1;
  }
  // The buttons show, and back from another panel the money too before
  // the next options come.
  gdialogDrawMoney();
  win_draw(p.window);
  return 0;
}

void gdialogTalkClose() {
  panel_close(talk.panel);
  release_art(talk.review_up);
  release_art(talk.review_down);
}

void gdialogRestoreTalkRect(const Rect* rect) {
  if (rect == nullptr) return;
  panel_restore(talk.panel, rect->ulx, rect->uly, rect->lrx - rect->ulx + 1,
                rect->lry - rect->uly + 1);
}

// Restores the box from the panel's face before printing, because the text is drawn without a
// background and would otherwise pile up on the old amount. The caller's font is put back at the
// end.
void gdialogDrawMoney() {
  PanelWindow& p = talk.panel;
  if (p.window == -1 || obj_dude == nullptr) return;
  const int old_font = text_get_font();
  text_set_font(kDialogFont);
  const int h = text_height();
  panel_restore(p, kMoneyLeft, kMoneyTop, kMoneyRight - kMoneyLeft + 1, h + 1);
  char text[32];
  std::snprintf(text, sizeof text, "$%d", item_money_total(obj_dude));
  // The width is capped so that the centred text stays within the restored box: 60 pixels start at
  // 38 - 30 = 8 and end at 67, between 5 and 70.
  const int width = std::min(text_width(text), kMoneyWidth);
  win_print(p.window, text, width, kMoneyCentre - width / 2, kMoneyTop,
            color_green() | kTextRefresh | kTextNoFill | kTextClip);
  text_set_font(old_font);
}

// ---------------------------------------------------------------------------
// Barter.

void gdialogToBarter(int /*button*/, int /*key*/) {
  // Leaves the conversation as it is when the partner is no critter, has no script or may not
  // trade; in the last case barter_allowed can show the refusal. Otherwise it only records the
  // wish in the state, and the panel itself is opened by gdialogBarterOpen.
  State& st = state();
  Object* partner = st.partner;
  if (!is_critter(partner) || !has_script(partner)) return;
  if (!barter_allowed(partner)) return;
  gdialogStopSpeech();
  st.request = kRequestBarter;
  st.panel_state = kPanelBarter;
  gdialogHideTextWindows();
}

// A partner that is not a critter counts as able to trade. For a critter the question has a side
// effect, as a refusal is shown in the conversation.
int gdialogControlCanBarter() {
  Object* partner = state().partner;
  if (!is_critter(partner)) return 1;
  return barter_allowed(partner) ? 1 : 0;
}

void gdialogSetBarterMod(int percent) { state().barter_mod = percent; }

int gdialogBarter(int percent) {
  State& st = state();
  if (st.active == 0) return -1;
  st.barter_mod = percent;
  // Called for its effects, stopping the speech and hiding the text windows, which happen only
  // when the partner may trade. The request set below holds either way.
  gdialogToBarter(-1, -1);
  // Also after a refusal: its text stays in the reply window.
  st.panel_state = kPanelBarter;
  st.request = kRequestBarter;
  return 0;
}

int gdialogBarterOpen() {
  State& st = state();
  listen_for_destruction();
  st.panel_state = kPanelBarter;
  if (barter.window != -1) return -1;
  const int art = st.partner_in_party ? kArtBarterParty : kArtBarter;
  if (panel_open(barter, art, 0) == -1) return -1;
  bool ok = panel_round_button(barter, kOfferX, kOfferY, 'm', nullptr, true) != -1 &&
            panel_round_button(barter, kTalkX, kTalkY, 't', nullptr, true) != -1;
  if (ok) {
    st.player_table = new_table();
    st.partner_table = new_table();
    ok = st.player_table != nullptr && st.partner_table != nullptr;
  }
  // One table alone is of no use, so either both stay or neither does, and the panel goes with
  // them.
  if (!ok) {
    destroy_table(st.player_table);
    destroy_table(st.partner_table);
    panel_close(barter);
    return -1;
  }
  // Remembered apart from st.partner, so that the trade is finished with the same object even if
  // the conversation's partner changes.
  st.barter_partner = st.partner;
  win_draw(barter.window);
  return 0;
}

void gdialogRunBarter() {
  State& st = state();
  if (barter.window == -1 || st.player_table == nullptr || st.partner_table == nullptr) return;
  Object* partner = st.barter_partner != nullptr ? st.barter_partner : st.partner;
  if (partner == nullptr) return;
  inven_open_barter(barter.window, partner, st.player_table, st.partner_table, st.barter_mod);
}

// Needs the tables, so it has to run before gdialogBarterClose; afterwards both pointers are null
// and it does nothing. A failed move is only logged, and the other table is still tried.
void gdialogBarterReturnItems() {
  State& st = state();
  if (st.player_table != nullptr && obj_dude != nullptr &&
      item_move_all(st.player_table, obj_dude) == -1) {
    debug_printf("\nError: gdialog: barter: items stayed on the player's table!");
  }
  Object* partner = st.barter_partner != nullptr ? st.barter_partner : st.partner;
  if (st.partner_table != nullptr && partner != nullptr &&
      item_move_all(st.partner_table, partner) == -1) {
    debug_printf("\nError: gdialog: barter: items stayed on the partner's table!");
  }
}

void gdialogBarterClose() {
  State& st = state();
  destroy_table(st.player_table);
  destroy_table(st.partner_table);
  panel_close(barter);
  // Kept in a local so that the state is already clear when the reload runs. is_critter accepts
  // null, which covers a partner that is gone.
  Object* partner = st.barter_partner;
  st.barter_partner = nullptr;
  if (is_critter(partner)) ai_reload_wielded_weapon(partner, 0);
}

void gdialogBarterPump() {
  // The state is set last, so whatever the interpreter and window updates write to these two
  // fields is replaced by the request to talk.
  State& st = state();
  dialogQuit();
  dialogClose();
  interpUpdate();
  windowUpdate();
  st.panel_state = kPanelTalk;
  st.request = kRequestTalk;
}
