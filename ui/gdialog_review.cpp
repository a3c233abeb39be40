// The review window: the conversation so far, one entry per reply with the
// option chosen, paged entry by entry with the up and down buttons.
#include <algorithm>
#include <cstdio>

#include "game/game_input.h"
#include "game/main.h"
#include "game/scripts.h"
#include "platform/button.h"
#include "platform/color.h"
#include "platform/debug.h"
#include "platform/grbuf.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "platform/text.h"
#include "platform/win.h"
#include "sound/gsound.h"
#include "ui/gdialog.h"
#include "ui/gdialog_internal.h"
#include "world/art.h"
#include "world/object.h"
#include "world/object_draw.h"

namespace {

// Shows the conversation's history in a window over the whole screen and keeps control in its own
// input loop until the player leaves, the game quits or a text is missing. gdialogReview opens the
// window, draws the page that begins with entry `first`, and draws again after each step up or
// down. open_review and close_review belong together: they share one `review` object with the
// window, the art locked for it and the font to put back.
constexpr int kArtReview = 102;
constexpr int kArtUp = 89;
constexpr int kArtUpDown = 90;
constexpr int kArtDown = 87;
constexpr int kArtDownDown = 88;
constexpr int kArtDone = 91;
constexpr int kArtDoneDown = 92;
constexpr int kReviewFont = 101;
constexpr int kPitch = gdialog::kScreenWidth;
constexpr int kTextTop = 76;
constexpr int kTextBottom = 432;
constexpr Rect kTextRect = {113, 76, 422, 418};
constexpr int kNameX = 88;
constexpr int kNameWidth = 180;
constexpr int kStopY = 407;
constexpr Rect kRedraw = {88, 76, 434, 432};
// A control code is the letter's place in the alphabet: Q is the 17th, X the 24th.
constexpr int kKeyCtrlQ = 17;
constexpr int kKeyCtrlX = 24;

struct Review {
  int window = -1;
  int saved_font = 0;
  gdialog::HeldArt back;
  gdialog::HeldArt arts[6];
};

Review review;

int rgb(int r, int g, int b) { return color_table[color_rgb555(r, g, b)]; }

void release_arts() {
  for (gdialog::HeldArt* art : {&review.back, &review.arts[0], &review.arts[1], &review.arts[2],
                                &review.arts[3], &review.arts[4], &review.arts[5]}) {
    gdialog::release_art(*art);
  }
}

// Also runs after open_review has failed halfway, so the window is deleted only if it exists.
void close_review() {
  gdialogAddHeadTicker();
  release_arts();
  text_set_font(review.saved_font);
  if (review.window != -1) win_delete(review.window);
  review.window = -1;
}

int open_review() {
  gdialogStopSpeech();
  // Saved before the first exit that can fail, because close_review puts this font back in every
  // case.
  review.saved_font = text_get_font();
  review.window =
      win_add(0, 0, gdialog::kScreenWidth, gdialog::kScreenHeight, kColorBackground, 0x14);
  if (review.window == -1 || !gdialog::lock_art(review.back, kArtReview)) return -1;
  uint8_t* buf = win_get_buf(review.window);
  blit_clipped(review.back.pixels, review.back.width, review.back.height, review.back.width, buf,
               gdialog::kScreenWidth, gdialog::kScreenHeight, 0, 0);
  // Normal and pressed images lie side by side, so a Place names only the first: 4 for the third
  // button means arts[4] and arts[5].
  constexpr int kArts[6] = {kArtUp, kArtUpDown, kArtDown, kArtDownDown, kArtDone, kArtDoneDown};
  for (int i = 0; i < 6; ++i) {
    if (!gdialog::lock_art(review.arts[i], kArts[i])) return -1;
  }
  struct Place {
    int x, y, w, h, art, key;
    ButtonFunc press, release;
  };
  const Place places[3] = {
      {475, 152, 35, 35, 0, kKeyUp, gsound_ib2_press, gsound_ib2_release},
      {475, 191, 35, 37, 2, kKeyDown, gsound_ib2_press, gsound_ib2_release},
      {499, 398, 82, 46, 4, kKeyEsc, gsound_ib1_press, gsound_ib1_release},
  };
  for (const Place& p : places) {
    // Images smaller than the button are taken at their own size.
    const gdialog::HeldArt& up = review.arts[p.art];
    const int id = win_register_button(review.window, p.x, p.y, std::min(p.w, up.width),
                                       std::min(p.h, up.height), -1, -1, -1, p.key, up.pixels,
                                       review.arts[p.art + 1].pixels, nullptr, 0x20);
    if (id == -1) return -1;
    win_register_button_sound_func(id, p.press, p.release);
  }
  text_set_font(kReviewFont);
  gdialogRemoveHeadTicker();
  return 0;
}

// Draws the history from entry `first`: false when a text is missing.
bool draw_review(int first) {
  uint8_t* buf = win_get_buf(review.window);
  if (buf == nullptr) {
    debug_printf("\nError: gdialog: review: can't find buffer!");
    return true;
  }
  // Wipes the previous page by copying the window art over the text rows. With art 480 rows high
  // that is 432 - 76 = 356 rows; with 76 or fewer nothing is copied.
  const int rows = std::min(kTextBottom, review.back.height) - kTextTop;
  if (rows > 0) {
    buf_to_buf(review.back.pixels + kTextTop * review.back.width,
               std::min(kPitch, review.back.width), rows, review.back.width,
               buf + kTextTop * kPitch, kPitch);
  }
  const int step = std::max(1, text_height()) + 2;
  // A working copy whose top edge moves down the page. Each heading is printed at rect.uly, so the
  // layout relies on display_msg leaving it below the text it drew.
  Rect rect = kTextRect;
  char line[256];
  Object* partner = gdialog_partner();
  for (int i = first; i < gdialog_review_count(); ++i) {
    const ReviewEntry* entry = gdialog_review(i);
    snprintf(line, sizeof(line), "%s:", partner != nullptr ? obj_get_name(partner) : "");
    win_print(review.window, line, kNameWidth, kNameX, rect.uly, rgb(0, 31, 0) | kTextNoFill);
    rect.uly += step;
    const char* reply = entry->reply_text;
    // An entry holds its reply either as text or as a list and number; the text wins.
    if (reply == nullptr) reply = message_str_silent(entry->reply_list, entry->reply_number);
    if (reply == nullptr) {
      debug_printf("\nGDialog::Error Grabbing text message!");
      return false;
    }
    display_msg(buf, &rect, reply, nullptr, std::max(1, text_height()), kPitch, rgb(0, 24, 0), 1);
    if (entry->option_list != kDialogListNoOption) {
      snprintf(line, sizeof(line), "%s:", obj_dude != nullptr ? obj_get_name(obj_dude) : "");
      win_print(review.window, line, kNameWidth, kNameX, rect.uly, rgb(20, 20, 20) | kTextNoFill);
      rect.uly += step;
      const char* option = entry->option_text;
      if (option == nullptr) option = message_str_silent(entry->option_list, entry->option_number);
      if (option == nullptr) {
        debug_printf("\nGDialog::Error Grabbing text message!");
        return false;
      }
      display_msg(buf, &rect, option, nullptr, std::max(1, text_height()), kPitch, rgb(15, 15, 15),
                  1);
    }
    // Tested only after a whole entry, so one that begins at row 406 is still drawn and one that
    // would begin at 407 is not.
    if (rect.uly >= kStopY) break;
  }
  win_draw_rect(review.window, &kRedraw);
  return true;
}

}  // namespace

void gdialogReview(int /*button*/, int /*key*/) {
  // One window at a time: a second call while it is open returns at once.
  if (review.window != -1) return;
  if (open_review() == -1) {
    debug_printf("\nError initializing review window!");
    close_review();
    return;
  }
  int first = 0;
  bool ok = draw_review(first);
  win_draw(review.window);
  while (ok) {
    const int key = get_input();
    // game_quit_state tells afterwards whether the loop has to end; while it is 0 the review goes
    // on.
    if (key == kKeyCtrlQ || key == kKeyCtrlX || key == kKeyF10) game_quit_with_confirm();
    if (key == kKeyEsc || game_quit_state != 0) break;
    // `first` stays between 0 and the last entry: with three entries the down key stops at 2, as 2
    // + 1 < 3 fails.
    if (key == kKeyUp && first > 0) {
      --first;
      ok = draw_review(first);
    } else if (key == kKeyDown && first + 1 < gdialog_review_count()) {
      ++first;
      ok = draw_review(first);
    }
  }
  close_review();
}
