// interim: stand-ins for the conversation's side panels until they are built
// (ui/gdialog_panels*.cpp replaces this file): a plain talk panel with its
// review button, and no barter, control or custom panel.
#include <cstdint>

#include "platform/button.h"
#include "platform/grbuf.h"
#include "platform/win.h"
#include "ui/gdialog.h"
#include "ui/gdialog_internal.h"
#include "world/art.h"

using gdialog::state;

namespace {

constexpr int kArtTalk = 99;
constexpr int kArtReviewUp = 97;
constexpr int kArtReviewDown = 98;

gdialog::HeldArt panel_art;
gdialog::HeldArt review_up;
gdialog::HeldArt review_down;

bool lock(gdialog::HeldArt& art, int number) {
  art.pixels = art_lock_frame_data_size(art_id(kArtInterface, number, 0, 0, 0), &art.handle,
                                        &art.width, &art.height);
  if (art.pixels == nullptr) art = gdialog::HeldArt{};
  return art.pixels != nullptr;
}

void unlock(gdialog::HeldArt& art) {
  if (art.handle != nullptr) art_unlock(art.handle);
  art = gdialog::HeldArt{};
}

}  // namespace

// interim: the talk panel without sliding, money box or barter buttons.
int gdialogTalkOpen() {
  gdialog::State& s = state();
  if (s.panel_window != -1) return -1;
  if (!lock(panel_art, kArtTalk)) return -1;
  s.panel_height = panel_art.height;
  s.panel_window = win_add(0, gdialog::kScreenHeight - s.panel_height, gdialog::kScreenWidth,
                           s.panel_height, kColorBackground, kWinDontRaise);
  if (s.panel_window == -1) {
    unlock(panel_art);
    return -1;
  }
  uint8_t* buf = win_get_buf(s.panel_window);
  blit_clipped(panel_art.pixels, panel_art.width, panel_art.height, panel_art.width, buf,
               gdialog::kScreenWidth, s.panel_height, 0, 0);
  if (lock(review_up, kArtReviewUp) && lock(review_down, kArtReviewDown)) {
    const int id =
        win_register_button(s.panel_window, 13, 154, review_up.width, review_up.height, -1, -1, -1,
                            -1, review_up.pixels, review_down.pixels, nullptr, 0x20);
    if (id != -1) win_register_button_func(id, nullptr, nullptr, nullptr, gdialogReview);
  }
  if (s.first_appearance != 0) {
    gdialogDrawBackground();
    s.first_appearance = 0;
  }
  win_draw(s.panel_window);
  return 0;
}

// interim
void gdialogTalkClose() {
  gdialog::State& s = state();
  if (s.panel_window != -1) win_delete(s.panel_window);
  s.panel_window = -1;
  unlock(panel_art);
  unlock(review_up);
  unlock(review_down);
}

// interim
void gdialogDrawMoney() {}
// interim
void gdialogRestoreTalkRect(const Rect* /*rect*/) {}
// interim
void gdialogToBarter(int /*button*/, int /*key*/) {}
// interim
void gdialogToControl(int /*button*/, int /*key*/) {}
// interim
int gdialogBarterOpen() { return -1; }
// interim
void gdialogBarterClose() {}
// interim
void gdialogBarterReturnItems() {}
// interim
void gdialogRunBarter() {}
// interim
int gdialogControlOpen() { return -1; }
// interim
void gdialogControl() {}
// interim
void gdialogControlClose() {}
// interim
void gdialogControlDraw() {}
// interim
void gdialogControlRemark() {}
// interim
int gdialogControlCanBarter() { return 1; }
// interim
int gdialogCustomOpen() { return -1; }
// interim
void gdialogCustom() {}
// interim
void gdialogCustomClose() {}
// interim
void gdialogCustomDraw() {}
// interim
void gdialogCustomChoose(int /*setting*/) {}
// interim
void gdialogCustomDrawChoices(uint8_t* /*buffer*/, int /*width*/, int /*setting*/,
                              int /*highlighted*/) {}
// interim
void gdialogCustomSetValue(int /*setting*/, int /*value*/) {}
// interim
void gdialogSlidePanel(int /*window*/, int /*direction*/, const uint8_t* /*image*/,
                       uint8_t* /*window_buffer*/, const uint8_t* /*under*/, int /*height*/,
                       int /*mode*/) {}
// interim
void gdialogSetBarterMod(int percent) { state().barter_mod = percent; }
// interim: no barter panel yet.
int gdialogBarter(int percent) {
  if (gdialogActive() == 0) return -1;
  state().barter_mod = percent;
  return 0;
}
// interim
void gdialogBarterPump() {}
