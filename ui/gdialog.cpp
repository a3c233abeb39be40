// The conversation screen: entry, opening and ending, the exchange (reply
// and options), the option loop with its paging, and the history.
#include "ui/gdialog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "files/message.h"
#include "game/anim.h"
#include "game/game_input.h"
#include "game/main.h"
#include "game/scripts.h"
#include "int/dialog.h"
#include "int/intrpret.h"
#include "platform/button.h"
#include "platform/color.h"
#include "platform/debug.h"
#include "platform/grbuf.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "platform/mouse.h"
#include "platform/text.h"
#include "platform/win.h"
#include "rules/actions.h"
#include "rules/combat.h"
#include "rules/party_member.h"
#include "rules/perk.h"
#include "rules/stat.h"
#include "sound/gsound.h"
#include "sound/sound.h"
#include "ui/gdialog_internal.h"
#include "ui/gmouse.h"
#include "ui/intface.h"
#include "ui/monitor.h"
#include "world/art.h"
#include "world/cycle.h"
#include "world/map.h"
#include "world/object.h"
#include "world/proto.h"
#include "world/text_object.h"
#include "world/tile.h"
#include "world/tile_draw.h"

namespace gdialog {

// One instance, built at the first call and shared by the parts of the conversation screen:
// windows, panel state, pending request and partner all live in it.
State& state() {
  static State s;
  return s;
}

// Overwrites `art` without unlocking it, so a caller must release what the holder had before. On
// success the lock belongs to the caller until release_art. A missing image or one with a zero
// side leaves the holder empty and gives false.
bool lock_art(HeldArt& art, int number) {
  art = HeldArt{};
  art.pixels = art_lock_frame_data_size(art_id(kArtInterface, number, 0, 0, 0), &art.handle,
                                        &art.width, &art.height);
  if (art.pixels != nullptr && art.width > 0 && art.height > 0) return true;
  release_art(art);
  return false;
}

// Empties the holder after unlocking, so a second call, or one for art that was never locked, does
// nothing.
void release_art(HeldArt& art) {
  if (art.handle != nullptr) art_unlock(art.handle);
  art = HeldArt{};
}

}  // namespace gdialog

using gdialog::state;

namespace {

// Proto messages of the screen.
constexpr int kMsgGeneric = 650;
constexpr int kMsgEnd = 655;
constexpr int kMsgEndDim = 656;  // for a player of intelligence below 4
constexpr int kMsgNoPath = 660;
constexpr int kMsgTooFar = 661;
constexpr int kDimIntelligence = 4;

constexpr int kPerkReadReactions = 22;
// The character bulleted() puts before an option, followed by a space. review_add_option relies on
// this two-character prefix and cuts it off again.
constexpr int kBullet = 149;

// Windows and rectangles.
constexpr int kArtBackground = 103;
constexpr int kReplyX = 135;
constexpr int kReplyY = 225;
constexpr int kReplyWidth = 379;
constexpr int kReplyHeight = 58;
// The text area in the reply window's own coordinates, not the screen's. With a 10 pixel line,
// text starts at y 10 and four lines fit (10, 20, 30, 40); a fifth at 50 would pass 58 and goes to
// the next page.
constexpr Rect kReplyRect = {5, 10, 374, 58};
// Height of each of the two page buttons stacked in the reply window: the upper covers y 1 to 29,
// the lower 29 to 57.
constexpr int kReplyHalf = 28;
constexpr int kOptionX = 127;
constexpr int kOptionY = 335;
constexpr int kOptionWidth = 393;
constexpr int kOptionHeight = 117;
constexpr Rect kOptionRect = {5, 5, 388, 112};
// The width of kOptionRect, 388 - 5. The two must change together, since line counts are taken
// from this one and the first drawing wraps in the other.
constexpr int kOptionTextWidth = 383;
constexpr int kOptionButtonX = 2;
constexpr int kOptionButtonWidth = 379;
constexpr int kOptionGap = 2;
constexpr int kHighlightRight = 391;
constexpr int kHighlightTextWidth = 388;
constexpr int kFirstLineIndent = 10;

// Key codes of the option loop: option hover and leave, the keys that
// choose the first ten options ('1'..'9' and ':'), and the codes the
// buttons of later options post.
constexpr int kKeyOptionEnter = 1200;
constexpr int kKeyOptionExit = 1300;
constexpr int kKeyFirstOption = '1';
constexpr int kKeyedOptions = 10;
constexpr int kKeyOptionClick = 1400;
constexpr int kKeyCtrlQ = 17;
constexpr int kKeyCtrlX = 24;

// Paging.
constexpr uint32_t kAutoPageMs = 10000;
// The most pages one reply can be turned through, the first included; push_page refuses to go
// further.
constexpr int kPageHistory = 10;

// The background covers the screen and must not rise over the text windows, which are therefore
// opened on top.
constexpr int kWindowFlagsPlain = kWinDontRaise;
constexpr int kWindowFlagsText = kWinOnTop;

// Takes components of 0..31 each and gives the palette index color_table holds for that colour.
int rgb(int r, int g, int b) { return color_table[color_rgb555(r, g, b)]; }

// The reply being shown. A list above 0 is a message fetched into `text` at each full draw, a
// given text is stored at once, and list -1 means no reply, for which gdialogRunOptions returns
// straight away. `offset` is where the page on screen begins.
struct Reply {
  Program* program = nullptr;
  int list = -1;
  int number = -1;
  int offset = 0;
  char text[kDialogTextSize] = {};
};

// All state of one exchange and of the screen around it. The review entries own their strings
// (strdup) and the pieces own their pixels (malloc), so they are let go through review_free and
// free_pieces. Options at or past option_count are leftovers.
struct Screen {
  Reply reply;
  int more_pages = 0;
  int option_count = 0;
  DialogOptionSlot options[kDialogOptionsMax];
  int review_count = 0;
  ReviewEntry review[kDialogReviewMax];
  // Scroll back at the end to where the view was, or to where the player
  // went.
  int scroll_back = 0;
  int saved_view_tile = -1;
  int saved_player_tile = -1;
  // The music volume to put back at the end. -1 means the music was stopped for a talking head and
  // has to be restarted instead.
  int saved_volume = -1;
  int indicators_were_shown = 0;
  // Two fonts are kept because the font is set at two levels: this one when the screen opens,
  // loop_font when the option loop opens its text windows.
  int saved_font = 0;
  int loop_font = 0;
  // A reply or option text could not be fetched: the conversation ends.
  int failed = 0;
  // Frame pieces of the background drawn back over every head frame.
  uint8_t* pieces[8] = {};
};

Screen screen;

// Whom gdialogEnterRequested talks to. It is set from outside through gdialog_talker() and cleared
// when that object is destroyed.
DialogTalker talker;

// Frame pieces: (x0, y0)-(x1, y1) of the background window.
constexpr Rect kPieces[8] = {
    {126, 14, 152, 40}, {488, 14, 514, 40},   {126, 188, 152, 214}, {488, 188, 514, 214},
    {152, 14, 488, 24}, {152, 204, 488, 214}, {126, 40, 136, 188},  {504, 40, 514, 188},
};

// Called for each destroyed object, so that no partner pointer outlives its object. Code that runs
// after a script must therefore expect a null partner.
void forget_destroyed(Object* object) {
  if (talker.partner == object) {
    talker.partner = nullptr;
    talker.sid = -1;
  }
  if (state().partner == object) state().partner = nullptr;
  if (state().barter_partner == object) state().barter_partner = nullptr;
}

// The object type sits in bits 24 to 27 of the pid: 0x02000010 has type 2. Items are talked to
// without a reach check and without scrolling the map to them.
bool is_item(const Object* object) {
  return object != nullptr && ((object->pid >> 24) & 0xF) == kObjTypeItem;
}

// Sets `text` only when the message exists; on false the caller's pointer keeps its old value.
bool proto_message(int number, const char** text) {
  MessageListItem item;
  item.num = number;
  if (message_search(proto_message_list(), &item) != 1) return false;
  *text = item.text;
  return true;
}

// Bounded "%c %s": the bullet, a space and the text, at most 899 characters.
void bulleted(char* out, const char* text) {
  snprintf(out, kDialogTextSize, "%c %s", kBullet, text != nullptr ? text : "");
}

void copy_text(char* out, const char* text) {
  snprintf(out, kDialogTextSize, "%s", text != nullptr ? text : "");
}

// At least 1, so that lines still move down if the font reports no height.
int font_height() { return std::max(1, text_height()); }

// ---- The history ----

int review_add_reply(int list, int number, const char* text) {
  // A full history refuses the entry, but the reply setters ignore the result, so the conversation
  // goes on unrecorded.
  if (screen.review_count >= kDialogReviewMax) {
    debug_printf("\nError: Ran out of review slots!");
    return -1;
  }
  ReviewEntry& entry = screen.review[screen.review_count++];
  entry.reply_list = list;
  entry.reply_number = number;
  free(entry.reply_text);
  // A null text is kept as null: such an entry is known by its list and number alone. The option
  // fields start out as "no option" until the player chooses one.
  entry.reply_text = text != nullptr ? strdup(text) : nullptr;
  entry.option_list = kDialogListNoOption;
  entry.option_number = kDialogListNoOption;
  free(entry.option_text);
  entry.option_text = nullptr;
  return 0;
}

// Fills the option of the last entry; nothing while there is none.
int review_add_option(int list, int number, const char* text) {
  if (screen.review_count >= kDialogReviewMax) {
    debug_printf("\nError: Ran out of review slots!");
    return -1;
  }
  if (screen.review_count == 0) return 0;
  ReviewEntry& entry = screen.review[screen.review_count - 1];
  entry.option_list = list;
  entry.option_number = number;
  free(entry.option_text);
  entry.option_text = nullptr;
  // Skips the bullet and the space, so a shown option of bullet, space and "Yes" is stored as
  // "Yes". Shorter texts become empty rather than being read past their end.
  if (text != nullptr) entry.option_text = strdup(strlen(text) >= 2 ? text + 2 : "");
  return 0;
}

// Goes through the whole array and resets each entry to null pointers, so it may be called again
// at any time, as the start of an exchange and the end of the conversation both do.
void review_free() {
  for (ReviewEntry& entry : screen.review) {
    free(entry.reply_text);
    free(entry.option_text);
    entry = ReviewEntry{};
  }
  screen.review_count = 0;
}

// ---- Windows ----

uint8_t* background_buffer() {
  return state().background_window != -1 ? win_get_buf(state().background_window) : nullptr;
}

// The backdrop of a text window: the background under it.
void copy_backdrop(int window, int x, int y, const char* who) {
  if (window == -1) {
    debug_printf("\nError: %s: win invalid!", who);
    return;
  }
  const int width = win_width(window);
  const int height = win_height(window);
  if (width < 1) {
    debug_printf("\nError: %s: width invalid!", who);
    return;
  }
  if (height < 1) {
    debug_printf("\nError: %s: length invalid!", who);
    return;
  }
  uint8_t* back = background_buffer();
  if (back == nullptr) {
    debug_printf("\nError: %s: dialogueBackWindow wasn't created!", who);
    return;
  }
  uint8_t* dest = win_get_buf(window);
  if (dest == nullptr) {
    debug_printf("\nError: %s: couldn't get buffer!", who);
    return;
  }
  // The source is the spot of the background that lies under the window at (x, y). Its size is cut
  // at the screen's right and bottom edges, so no pixels are read past a row or past the last row.
  blit_clipped(back + y * gdialog::kScreenWidth + x, std::min(width, gdialog::kScreenWidth - x),
               std::min(height, gdialog::kScreenHeight - y), gdialog::kScreenWidth, dest, width,
               height, 0, 0);
}

// Covers every slot instead of the first option_count, because a new reply sets that count to 0
// independently of the buttons. The -1 left behind keeps a button from being deleted twice.
void delete_option_buttons() {
  for (int i = 0; i < kDialogOptionsMax; ++i) {
    if (screen.options[i].button != -1) win_delete_button(screen.options[i].button);
    screen.options[i].button = -1;
  }
}

// ---- Reply and options ----

int reply_color() { return rgb(0, 31, 0); }

// Only a player with the perk sees the reaction in the colour: blue for good, green for neutral,
// red for bad, each with its own hover colour. Without it all options look neutral. An unknown
// reaction keeps `previous`, which in the drawing loop is the colour of the option before.
int option_color(int reaction, bool hover, int previous) {
  if (perk_level(obj_dude, kPerkReadReactions) == 0) {
    return hover ? rgb(31, 31, 11) : rgb(0, 31, 0);
  }
  switch (reaction) {
    case kDialogReactionGood:
      return hover ? rgb(31, 0, 31) : rgb(0, 0, 31);
    case kDialogReactionNeutral:
      return hover ? rgb(31, 31, 11) : rgb(0, 31, 0);
    case kDialogReactionBad:
      return hover ? rgb(31, 10, 10) : rgb(31, 0, 0);
    default:
      debug_printf("\nError: dialog: Empathy Perk: invalid reaction!");
      return previous;
  }
}

// The page history of the reply shown: where each page shown so far begins
// (entry 0 the start of the text), the page shown, and where the next one
// begins (0: the reply is fully shown).
struct Pager {
  int history[kPageHistory] = {};
  int pages = 1;
  int page = 0;
  int next = 0;
  // On while the reply turns its own pages by the timer or the space bar. The Up and Down keys
  // switch it off for the rest of the reply.
  bool auto_paging = false;
  uint32_t last_turn = 0;
};

Pager pager;

void draw_reply() {
  const int window = state().reply_window;
  uint8_t* buf = window != -1 ? win_get_buf(window) : nullptr;
  if (buf == nullptr) return;
  copy_backdrop(window, kReplyX, kReplyY, "demo_copy_title");
  // display_msg changes both the rectangle and the offset, so it gets copies. reply.offset stays
  // at the start of the page, and drawing again shows the same page. If page 0 stops at character
  // 210, `next` becomes 210 and more_pages 1; if the text ends, both become 0.
  Rect rect = kReplyRect;
  int offset = screen.reply.offset;
  display_msg(buf, &rect, screen.reply.text, &offset, font_height(), kReplyWidth, reply_color(), 1);
  // A page that shows nothing new (a word wider than the window) ends the
  // paging: the rest cannot be shown.
  pager.next = offset > screen.reply.offset ? offset : 0;
  screen.more_pages = pager.next != 0 ? 1 : 0;
}

void pager_reset() {
  // Clears `next` too, so a caller that still needs the position of the next page must save it
  // first, as start_pages does.
  pager = Pager{};
  pager.last_turn = get_time();
}

// Shows the page beginning at history[page].
void show_page(int page) {
  // `page` must be below pager.pages. Drawing also recomputes pager.next for this page, so after
  // going back to page 0 it again holds the start of page 1.
  pager.page = page;
  screen.reply.offset = pager.history[page];
  draw_reply();
  win_draw(state().reply_window);
}

// Turns to a new page past the newest: false when there is none or the
// history is full.
bool push_page() {
  // Must be called with the newest page on screen, because pager.next belongs to the page shown.
  // The option loop keeps to this: Down pushes only from the last page, and the timer and space
  // stop counting once Up has been used. With one page and `next` 210, history[1] becomes 210 and
  // page 1 is shown.
  if (pager.next == 0 || pager.pages >= kPageHistory) return false;
  pager.history[pager.pages++] = pager.next;
  show_page(pager.pages - 1);
  pager.last_turn = get_time();
  return true;
}

// The text of an option as shown; false when a message cannot be had: a
// missing proto message (`stop` set) or a dialogue message that cannot be
// fetched (the conversation fails).
bool option_text(int index, char* out, bool* stop) {
  // The drawing code passes the slot's own text buffer as `out`. Fetched texts thus stay in the
  // slot for hover redraws, and a given text, already stored there, needs no copying.
  DialogOptionSlot& slot = screen.options[index];
  if (slot.list >= 0) {
    const char* text = message_str(slot.list, slot.number, 0);
    if (text == nullptr) {
      debug_printf("\nGDialog::Error Grabbing text message!");
      screen.failed = 1;
      return false;
    }
    bulleted(out, text);
    return true;
  }
  if (slot.list == kDialogListEnd) {
    // The end option carries its wording only as the first option; in any other place it shows as
    // a blank line.
    if (index != 0) {
      copy_text(out, " ");
      return true;
    }
    // Intelligence 3 gives message 656, intelligence 4 gives 655.
    const int number =
        stat_get_value(obj_dude, kStatIntelligence) < kDimIntelligence ? kMsgEndDim : kMsgEnd;
    const char* text = nullptr;
    if (!proto_message(number, &text)) {
      debug_printf("\nError...can't find message!");
      *stop = true;
      return false;
    }
    copy_text(out, text);
    return true;
  }
  if (slot.list == kDialogListGeneric) {
    const char* text = nullptr;
    if (!proto_message(kMsgGeneric, &text)) {
      debug_printf("\nError...can't find message!");
      *stop = true;
      return false;
    }
    bulleted(out, text);
    return true;
  }
  return true;  // a given text is stored as shown
}

// Draws one option's text at its place in the option window.
void draw_option_text(int index, int color) {
  // Only draws into the buffer: the caller restores the background before and puts the window on
  // screen after. The slot's top and bottom must already be set by gdialogDrawOptions.
  const int window = state().option_window;
  uint8_t* buf = window != -1 ? win_get_buf(window) : nullptr;
  if (buf == nullptr) return;
  const DialogOptionSlot& slot = screen.options[index];
  // The extra pixel leaves room for exactly the counted lines. Two 10 pixel lines from top 5 give
  // bottom 27 and a limit of 28: lines at 5 and 15 fit, one at 25 does not.
  Rect rect = {kOptionRect.ulx, slot.top, kOptionRect.ulx + kHighlightTextWidth, slot.bottom + 1};
  display_msg(buf, &rect, slot.text, nullptr, font_height(), kOptionWidth, color, 1);
}

// Hover codes can arrive late, after the options have changed, so the index is checked against the
// present count. An option without a button is left alone: it has no place on screen.
void refresh_option(int index, bool hover) {
  if (index < 0 || index >= screen.option_count) return;
  const DialogOptionSlot& slot = screen.options[index];
  if (slot.button == -1) return;
  const Rect area = {0, slot.top, kHighlightRight, slot.bottom};
  // The background goes back first, then the text in its new colour, and only this strip is sent
  // to the screen.
  gDialogRefreshOptionsRect(state().option_window, &area);
  draw_option_text(index, option_color(slot.reaction, hover, rgb(0, 31, 0)));
  win_draw_rect(state().option_window, &area);
}

}  // namespace

// ---- Drawing the exchange ----

int gdialogDrawOptions() {
  // A result of -1 makes the option loop end the conversation. It happens when a text window is
  // missing or a dialogue message cannot be fetched.
  const int reply_window = state().reply_window;
  const int option_window = state().option_window;
  if (reply_window == -1 || option_window == -1) return -1;
  copy_backdrop(reply_window, kReplyX, kReplyY, "demo_copy_title");
  copy_backdrop(option_window, kOptionX, kOptionY, "demo_copy_options");
  // Must come before the loop below, which overwrites the button ids in the slots.
  delete_option_buttons();

  // Messages are fetched here and not when the reply is set. A reply given as text has been copied
  // already and is drawn as it stands.
  if (screen.reply.list > 0) {
    const char* text = message_str(screen.reply.list, screen.reply.number, 1);
    if (text == nullptr) {
      debug_printf("\nGDialog::Error Grabbing text message!");
      screen.failed = 1;
      return -1;
    }
    copy_text(screen.reply.text, text);
  }
  draw_reply();

  uint8_t* buf = win_get_buf(option_window);
  Rect rect = kOptionRect;
  const int height = font_height();
  int color = rgb(0, 31, 0);
  bool skipped_one = false;
  for (int i = 0; i < screen.option_count; ++i) {
    DialogOptionSlot& slot = screen.options[i];
    color = option_color(slot.reaction, false, color);
    bool stop = false;
    if (!option_text(i, slot.text, &stop)) {
      if (screen.failed) return -1;
      if (stop) return 0;
    }
    const int lines = gdialogCountLines(slot.text, kOptionTextWidth);
    // Works out where the option would end before drawing it. With 10 pixel lines and a top of 5,
    // two lines end at 5 + 20 + 2 = 27, well inside the limit of 112.
    const int bottom = rect.uly + lines * height + kOptionGap;
    if (bottom >= rect.lry) {
      if (skipped_one)
        debug_printf("Error: couldn't make button because it went below the window.\n");
      skipped_one = true;
      // Later options are still tried, since a shorter one may fit in the room left. The skipped
      // slot keeps button -1, so hovering ignores it.
      continue;
    }
    slot.top = rect.uly;
    slot.bottom = bottom;
    display_msg(buf, &rect, slot.text, nullptr, height, kOptionWidth, color, 1);
    // The first button reaches up to the window's edge so that the margin above it reacts as well.
    // For two lines from top 5, drawing leaves rect.uly at 25, so the button runs from 0 with a
    // height of 25 - 0 - 2 = 23.
    const int y = i == 0 ? 0 : slot.top;
    // Option 0 posts '1' and option 9 posts ':', the same codes as the keys, so a click and a key
    // press take one path. Option 10 posts 1410.
    const int key = i < kKeyedOptions ? kKeyFirstOption + i : kKeyOptionClick + i;
    slot.button = win_register_button(option_window, kOptionButtonX, y, kOptionButtonWidth,
                                      std::max(1, rect.uly - y - kOptionGap), kKeyOptionEnter + i,
                                      kKeyOptionExit + i, -1, key, nullptr, nullptr, nullptr, 0);
    if (slot.button == -1) {
      debug_printf("\nError: Can't create button!");
    } else {
      win_register_button_sound_func(slot.button, gsound_ib1_press, gsound_ib1_release);
    }
    rect.uly += kOptionGap;
  }
  gdialogDrawMoney();
  win_draw(reply_window);
  win_draw(option_window);
  return 0;
}

// Draws word-wrapped text from `offset` and returns the y below the last line, moving rect->uly
// along. `offset` comes back as 0 when the text is finished, else as the first character not
// drawn, which is how replies are paged. A null buffer only measures. The rectangle is in the
// buffer's coordinates, and `pitch` is the buffer's row length.
int display_msg(uint8_t* buffer, Rect* rect, const char* text, int* offset, int line_height,
                int pitch, int color, int mode) {
  if (text == nullptr || rect == nullptr) return rect != nullptr ? rect->uly : 0;
  const int start_offset = offset != nullptr ? *offset : 0;
  const size_t length = strlen(text);
  // A start before the text or past its end is pulled into range; at the end nothing is drawn and
  // the offset comes back as 0.
  size_t pos = std::min(size_t(std::max(0, start_offset)), length);
  const int width = rect->lrx - rect->ulx;
  std::string line;
  while (pos < length) {
    const char* rest = text + pos;
    size_t cut = strlen(rest);
    bool last = false;
    // When the whole rest fits, `cut` already covers it and this is the last line.
    if (text_width(rest) > width) {
      const char* space = strchr(rest, ' ');
      if (space == nullptr) {
        last = true;  // one word: drawn clipped
      } else {
        line.assign(rest, size_t(space - rest));
        // The first word alone fills the line, so nothing can be placed. The offset stays at this
        // word; when it also began the page, draw_reply sees no progress and stops paging.
        if (text_width(line.c_str()) >= width) {
          debug_printf("\nError: display_msg: word too long!");
          if (offset != nullptr) *offset = int(pos);
          return rect->uly;
        }
        cut = size_t(space - rest);
        // Adds one word at a time while the line stays narrower than the limit. At 10 pixels a
        // character and a width of 40, "ab cd" measures 50, so the line is cut after "ab" and "cd"
        // starts the next one.
        for (const char* next = strchr(space + 1, ' ');; next = strchr(next + 1, ' ')) {
          const size_t end = next != nullptr ? size_t(next - rest) : strlen(rest);
          line.assign(rest, end);
          if (text_width(line.c_str()) >= width) break;
          cut = end;
          if (next == nullptr) break;
        }
      }
    }
    // Checked before each line, so only lines that fit in full height are drawn and the offset
    // points at the first one left out.
    if (rect->lry - line_height < rect->uly) {
      if (offset != nullptr) *offset = int(pos);
      return rect->uly;
    }
    line.assign(rest, cut);
    // Mode 1 indents just the beginning of the text, so a later page of a reply starts flush left.
    // Other modes indent every line.
    const int x = rect->ulx + ((mode != 1 || pos == 0) ? kFirstLineIndent : 0);
    if (buffer != nullptr && rect->uly >= 0) {
      text_to_buf(buffer + size_t(pitch) * size_t(rect->uly) + x, line.c_str(), width, pitch,
                  color);
    }
    rect->uly += line_height;
    pos += cut;
    // Drops the one space the line was broken at; without this the next line would begin with it.
    if (pos < length && text[pos] == ' ') ++pos;
    if (last) break;
  }
  if (offset != nullptr) *offset = 0;
  return rect->uly;
}

// Rounds the text's pixel width up to whole lines: 800 pixels in 383 give (800 + 382) / 383 = 3,
// and exactly 383 give 1. Empty text counts as 0 lines.
int gdialogCountLines(const char* text, int width) {
  if (text == nullptr || text[0] == '\0' || width <= 0) return 0;
  const int pixels = text_width(text);
  return (pixels + width - 1) / width;
}

// Registered as a window callback in gdialogStart. It also takes the window over as the reply
// window, so later drawing goes there.
void demo_copy_title(int window) {
  state().reply_window = window;
  copy_backdrop(window, kReplyX, kReplyY, "demo_copy_title");
}

void demo_copy_options(int window) {
  state().option_window = window;
  copy_backdrop(window, kOptionX, kOptionY, "demo_copy_options");
}

// Restores part of the option window from the background under it. `rect` is in window coordinates
// and is cut to the window: {0, 5, 391, 27} copies 391 by 22 pixels from screen position (127,
// 340).
void gDialogRefreshOptionsRect(int window, const Rect* rect) {
  if (rect == nullptr) {
    debug_printf("\nError: gDialogRefreshOptionsRect: drawRect NULL!");
    return;
  }
  if (window == -1) {
    debug_printf("\nError: gDialogRefreshOptionsRect: win invalid!");
    return;
  }
  uint8_t* back = background_buffer();
  if (back == nullptr) {
    debug_printf("\nError: gDialogRefreshOptionsRect: dialogueBackWindow wasn't created!");
    return;
  }
  uint8_t* dest = win_get_buf(window);
  if (dest == nullptr) {
    debug_printf("\nError: gDialogRefreshOptionsRect: couldn't get buffer!");
    return;
  }
  if (rect->uly >= rect->lry) {
    debug_printf("\nError: gDialogRefreshOptionsRect: Invalid Rect (too many options)!");
    return;
  }
  const int width = win_width(window);
  const int height = win_height(window);
  const int x0 = std::max(0, rect->ulx);
  const int y0 = std::max(0, rect->uly);
  const int x1 = std::min(width, rect->lrx);
  const int y1 = std::min(height, rect->lry);
  if (x1 <= x0 || y1 <= y0) return;
  buf_to_buf(back + (kOptionY + y0) * gdialog::kScreenWidth + kOptionX + x0, x1 - x0, y1 - y0,
             gdialog::kScreenWidth, dest + y0 * width + x0, width);
}

// Shows a text in the reply window without touching the current reply, its paging or the options.
// The offset is dropped, so what does not fit on one page is not shown.
void gdialogDisplayText(const char* text) {
  const int window = state().reply_window;
  if (window == -1) debug_printf("\nError: Reply window doesn't exist!");
  uint8_t* buf = window != -1 ? win_get_buf(window) : nullptr;
  if (buf == nullptr) return;
  copy_backdrop(window, kReplyX, kReplyY, "demo_copy_title");
  Rect rect = kReplyRect;
  int offset = 0;
  display_msg(buf, &rect, text, &offset, font_height(), kReplyWidth, reply_color(), 1);
  win_show(window);
  win_draw(window);
}

void gdialogHideTextWindows() {
  if (state().reply_window != -1) win_hide(state().reply_window);
  if (state().option_window != -1) win_hide(state().option_window);
}

void gdialogShowTextWindows() {
  if (state().reply_window != -1) win_show(state().reply_window);
  if (state().option_window != -1) win_show(state().option_window);
}

// Copies the bottom `height` rows of the background, full screen width. `dest` must hold that many
// rows with no gap between them.
void gdialogCopyUnderPanel(uint8_t* dest, int height) {
  uint8_t* back = background_buffer();
  if (back == nullptr || dest == nullptr || height <= 0) return;
  height = std::min(height, gdialog::kScreenHeight);
  buf_to_buf(back + (gdialog::kScreenHeight - height) * gdialog::kScreenWidth,
             gdialog::kScreenWidth, height, gdialog::kScreenWidth, dest, gdialog::kScreenWidth);
}

void gdialogDrawBackground() {
  if (state().background_window != -1) win_draw(state().background_window);
}

// ---- The exchange ----

int gdialogBeginExchange(Program* /*program*/) {
  screen.option_count = 0;
  review_free();
  return 0;
}

// Starts a new exchange: the options are dropped, so a script must set the reply first and add its
// options afterwards. The text stays empty until gdialogDrawOptions fetches it by list and number.
int gdialogSetReply(Program* program, int list, int number) {
  review_add_reply(list, number, nullptr);
  screen.reply.program = program;
  screen.reply.list = list;
  screen.reply.number = number;
  screen.reply.offset = 0;
  screen.reply.text[0] = '\0';
  screen.option_count = 0;
  return 0;
}

// The list is not used. The text is copied at once, cut to the buffer's size, so the caller's
// string may go away after the call.
int gdialogSetReplyText(Program* program, int /*list*/, const char* text) {
  review_add_reply(kDialogListText, kDialogListText, text != nullptr ? text : "");
  screen.reply.program = program;
  screen.reply.list = kDialogListText;
  screen.reply.number = kDialogListText;
  screen.reply.offset = 0;
  copy_text(screen.reply.text, text);
  screen.option_count = 0;
  return 0;
}

namespace {

// Clears the slot but does not count it; add_slot raises option_count once the slot is filled.
DialogOptionSlot* next_slot() {
  if (screen.option_count >= kDialogOptionsMax) {
    debug_printf("\nError: dialog: Ran out of options!");
    return nullptr;
  }
  DialogOptionSlot& slot = screen.options[screen.option_count];
  slot = DialogOptionSlot{};
  return &slot;
}

// A text that is not null takes precedence: it is stored with its bullet and the list is
// forgotten. Otherwise the list and number are kept for fetching at draw time. Returns -1 when all
// slots are taken.
int add_slot(int list, int number, const char* text, int procedure, int reaction) {
  DialogOptionSlot* slot = next_slot();
  if (slot == nullptr) return -1;
  slot->procedure = procedure;
  slot->reaction = reaction;
  if (text != nullptr) {
    slot->list = kDialogListText;
    slot->number = kDialogListText;
    bulleted(slot->text, text);
  } else {
    slot->list = list;
    slot->number = number;
  }
  ++screen.option_count;
  return 0;
}

}  // namespace

// The procedure name is not used and the slot gets procedure 0. Choosing such an option runs no
// script, which leaves no new options and so ends the exchange.
int gdialogAddOption(int list, int number, const char* /*procedure*/, int reaction) {
  return add_slot(list, number, nullptr, 0, reaction);
}

int gdialogAddOptionText(int list, const char* text, const char* /*procedure*/, int reaction) {
  // Null becomes an empty text, because add_slot would take a null for a message option.
  return add_slot(list, 0, text != nullptr ? text : "", 0, reaction);
}

int gdialogAddOptionProc(int list, int number, int procedure, int reaction) {
  return add_slot(list, number, nullptr, procedure, reaction);
}

int gdialogAddOptionTextProc(int list, const char* text, int procedure, int reaction) {
  return add_slot(list, 0, text != nullptr ? text : "", procedure, reaction);
}

int gdialogRunOptions() {
  if (screen.reply.list == -1) return 0;
  if (screen.option_count < 1) {
    // A reply without options still needs something to click, so it gets one end option. Having no
    // procedure, it ends the exchange when chosen.
    if (add_slot(kDialogListEnd, kDialogListEnd, nullptr, 0, kDialogReactionNeutral) == -1) {
      interpRuntimeError("Error setting option.");
      return -1;
    }
  }
  const int result = gdialogOptionLoop();
  screen.option_count = 0;
  return result;
}

int gdialogSayMessage() {
  mouse_show();
  gdialogRunOptions();
  screen.option_count = 0;
  // Marks the reply as used up: gdialogRunOptions does nothing until a new one is set.
  screen.reply.list = -1;
  return 0;
}

// ---- The option loop ----

namespace {

// Hover callback of the two page buttons. The cursor changes only while the page shown has text
// after it.
void page_cursor(int /*button*/, int key) {
  if (screen.more_pages == 0) return;
  gmouse_set_cursor(key == kKeyUp ? 2 : 3);
}

void arrow_cursor(int /*button*/, int /*key*/) { gmouse_set_cursor(1); }

void release_round_buttons() {
  gdialog::release_art(state().round_up);
  gdialog::release_art(state().round_down);
}

// The option buttons go before the window they sit in. The handles are set to -1 afterwards, which
// drawing code takes as "no window".
void close_text_windows() {
  delete_option_buttons();
  release_round_buttons();
  if (state().reply_window != -1) win_delete(state().reply_window);
  if (state().option_window != -1) win_delete(state().option_window);
  state().reply_window = -1;
  state().option_window = -1;
  text_set_font(screen.loop_font);
}

int open_text_windows() {
  const int reply =
      win_add(kReplyX, kReplyY, kReplyWidth, kReplyHeight, kColorBackground, kWindowFlagsText);
  if (reply == -1) return -1;
  state().reply_window = reply;
  for (int half = 0; half < 2; ++half) {
    const int key = half == 0 ? kKeyUp : kKeyDown;
    // The two halves act as the Up and Down keys and post their codes when pressed. They have no
    // hover codes, since the callbacks below handle the cursor.
    const int id = win_register_button(reply, 1, 1 + half * kReplyHalf, kReplyWidth - 2, kReplyHalf,
                                       -1, -1, key, -1, nullptr, nullptr, nullptr, 0);
    if (id != -1) {
      win_register_button_sound_func(id, gsound_ib1_press, gsound_ib1_release);
      win_register_button_func(id, page_cursor, arrow_cursor, nullptr, nullptr);
    }
  }
  const int option =
      win_add(kOptionX, kOptionY, kOptionWidth, kOptionHeight, kColorBackground, kWindowFlagsText);
  if (option == -1) {
    close_text_windows();
    return -1;
  }
  state().option_window = option;
  gdialog::lock_art(state().round_up, gdialog::kArtRoundUp);
  gdialog::lock_art(state().round_down, gdialog::kArtRoundDown);
  screen.loop_font = text_get_font();
  text_set_font(gdialog::kDialogFont);
  return 0;
}

// Runs the panel the head ticker has put up.
void run_requested_panel() {
  gdialog::State& s = state();
  switch (s.request) {
    case gdialog::kRequestBarterRunning:
      s.panel_state = gdialog::kPanelBarter;
      gdialogRunBarter();
      gdialogBarterReturnItems();
      gdialogBarterClose();
      // Goes back to talking only if the panel state is still barter; a state changed while the
      // panel ran is kept.
      if (s.panel_state == gdialog::kPanelBarter) {
        s.request = gdialog::kRequestTalk;
        s.panel_state = gdialog::kPanelTalk;
      }
      break;
    case gdialog::kRequestControlRunning:
      s.panel_state = gdialog::kPanelControl;
      gdialogControl();
      gdialogControlClose();
      break;
    case gdialog::kRequestCustomRunning:
      s.panel_state = gdialog::kPanelCustom;
      gdialogCustom();
      gdialogCustomClose();
      break;
    default:
      break;
  }
}

// Maps both kinds of choosing code to an option index: '3' gives 2, ':' gives 9 and 1410 gives 10.
// The caller still has to compare the index with the option count.
bool choosing_key(int key, int* index) {
  if (key >= kKeyFirstOption && key < kKeyFirstOption + kKeyedOptions) {
    *index = key - kKeyFirstOption;
    return true;
  }
  if (key >= kKeyOptionClick && key < kKeyOptionClick + kDialogOptionsMax) {
    *index = key - kKeyOptionClick;
    return true;
  }
  return false;
}

// The page history of a reply just drawn.
void start_pages() {
  // Saved first because pager_reset clears it. A reply that did not fit on one page starts with
  // automatic paging on.
  const int next = screen.more_pages != 0 ? pager.next : 0;
  pager_reset();
  pager.next = next;
  pager.auto_paging = next != 0;
}

}  // namespace

// Runs until an option ends the exchange, a text fails or the game quits. It can be entered again
// from a script procedure; the depth count lets only the outermost loop open and close the text
// windows. -1 means those windows could not be opened; other endings give 0.
int gdialogOptionLoop() {
  gdialog::State& s = state();
  if (s.option_loop_depth == 0 && open_text_windows() == -1) return -1;
  ++s.option_loop_depth;
  screen.failed = 0;
  // A failed draw skips the loop instead of returning, so the depth and the windows are still put
  // right below.
  if (gdialogDrawOptions() == -1) screen.failed = 1;
  start_pages();

  while (screen.failed == 0 && game_quit_state == 0) {
    const int key = get_input();
    if (key == kKeyCtrlQ || key == kKeyCtrlX || key == kKeyF10) game_quit_with_confirm();
    if (game_quit_state != 0) break;
    if (key == 2) {
      int x = 0;
      int y = 0;
      mouse_get_position(&x, &y);
      // A paging cursor may be left over from the reply window; the normal one returns once the
      // mouse is outside it.
      if (x < kReplyX || x > kReplyX + kReplyWidth || y < kReplyY || y > kReplyY + kReplyHeight) {
        gmouse_set_cursor(1);
      }
      continue;
    }
    // The panel runs to its end inside this call, and the key read in this pass is dropped.
    if (s.request == gdialog::kRequestBarterRunning ||
        s.request == gdialog::kRequestControlRunning ||
        s.request == gdialog::kRequestCustomRunning) {
      run_requested_panel();
      continue;
    }
    if (key == 'b') gdialogToBarter(-1, -1);

    // The second test keeps the keys working on the last page, where nothing follows but earlier
    // pages can be revisited.
    if (screen.more_pages != 0 || pager.pages > 1) {
      const bool timed = pager.auto_paging && elapsed_time(pager.last_turn) >= kAutoPageMs;
      if ((pager.auto_paging && key == kKeySpace) || timed) {
        // No page could be added, either because the reply is finished or because the ten pages
        // are used up, so the timer stops trying.
        if (!push_page()) pager.auto_paging = false;
        if (screen.more_pages == 0) pager.auto_paging = false;
      } else if (key == kKeyUp) {
        pager.auto_paging = false;
        if (pager.page > 0) show_page(pager.page - 1);
      } else if (key == kKeyDown) {
        pager.auto_paging = false;
        if (pager.page + 1 < pager.pages) {
          show_page(pager.page + 1);
        } else {
          push_page();
        }
      }
    }

    if (key >= kKeyOptionEnter && key < kKeyOptionEnter + kDialogOptionsMax) {
      refresh_option(key - kKeyOptionEnter, true);
      continue;
    }
    if (key >= kKeyOptionExit && key < kKeyOptionExit + kDialogOptionsMax) {
      refresh_option(key - kKeyOptionExit, false);
      continue;
    }
    int index = 0;
    if (choosing_key(key, &index) && index < screen.option_count) {
      // The page history belongs to the old reply. Choosing may draw a new one, from which
      // start_pages then begins afresh.
      pager_reset();
      screen.more_pages = 0;
      if (gdialogChooseOption(index) == -1) break;
      start_pages();
    }
  }

  --s.option_loop_depth;
  if (s.option_loop_depth == 0) close_text_windows();
  return 0;
}

// Records the choice, shows it highlighted, lets the partner react and runs the option's
// procedure, which may set a new reply and options. Returns 0 when there is a new exchange on
// screen and -1 when the conversation should end.
int gdialogChooseOption(int index) {
  mouse_hide();
  // The buttons go first, so the old options cannot be clicked while the procedure runs.
  delete_option_buttons();
  DialogOptionSlot& slot = screen.options[index];
  if (slot.list == kDialogListText) {
    review_add_option(kDialogListText, kDialogListText, slot.text);
  } else {
    review_add_option(slot.list, slot.number, nullptr);
  }
  gdialog_fidget_wait_off();
  gdialogStopSpeech();

  // Draws the same reply page again, with the chosen option alone below it in its hover colour.
  draw_reply();
  copy_backdrop(state().option_window, kOptionX, kOptionY, "demo_copy_options");
  draw_option_text(index, option_color(slot.reaction, true, rgb(0, 31, 0)));
  win_draw(state().reply_window);
  win_draw(state().option_window);

  switch (slot.reaction) {
    case kDialogReactionGood:
      gdialogReaction(-1);
      break;
    case kDialogReactionNeutral:
      gdialogReaction(0);
      break;
    case kDialogReactionBad:
      gdialogReaction(1);
      break;
    default:
      debug_printf("\nError: dialog: Empathy Perk: invalid reaction!");
      break;
  }

  // Copied out before the call, because the procedure may set a new reply and refill the very slot
  // that `slot` refers to.
  const int procedure = slot.procedure;
  Program* program = screen.reply.program;
  // Zeroed so that the count after the procedure tells the outcome: above 0 means it added
  // options, 0 means the talk is over.
  screen.option_count = 0;
  // Procedures run only from the outermost loop, which bounds the nesting. Index 0 stands for no
  // procedure; with a procCount of 20, indices 1 to 19 are accepted.
  if (state().option_loop_depth < 2 && procedure != 0 && program != nullptr && procedure > 0 &&
      uint32_t(procedure) < program->procCount) {
    programRunProcedure(program, procedure);
  }
  mouse_show();
  if (screen.option_count == 0) return -1;
  if (gdialogDrawOptions() == -1) return -1;
  return 0;
}

// ---- Entry ----

namespace {

void report(const char* text, int flag) {
  if (flag != 0) {
    monitor_print(text);
  } else {
    debug_printf("%s", text);
  }
}

// Undoes the pause made in gdialogEnter. Every return after that pause has to pass through here,
// or the map would stay frozen and gdialogActive would keep reporting a conversation.
void leave_world_paused(bool with_hex_cursor) {
  if (with_hex_cursor) gmouse_show_hex_cursor();
  map_enable_world_processing();
  scr_map_update_scripts();
  state().active = 0;
}

// Returns the view to where it was, or to the player if he changed tiles during the talk. It does
// nothing unless the screen was opened or ended, which is what sets scroll_back.
void scroll_back_to_player() {
  if (obj_dude != nullptr && obj_dude->tile != screen.saved_player_tile) {
    screen.saved_view_tile = obj_dude->tile;
  }
  if (screen.scroll_back != 0) tile_scroll_to(screen.saved_view_tile, kScrollRedraw);
}

}  // namespace

void gdialogEnter(Object* target, int flag) {
  if (target == nullptr) {
    debug_printf("\nError: gdialogEnter: target was NULL!");
    return;
  }
  screen.scroll_back = 0;
  // No talking during combat, nor with an object that has no script. World state has not been
  // changed yet, so these early returns need no cleanup.
  if ((combat_state & kCombatRunning) != 0 || target->sid == -1) return;
  if (!is_item(target) && sid_type(target->sid) != kScriptSpatial) {
    const int reach = action_can_talk_to(obj_dude, target);
    if (reach == -1 || reach == -2) {
      const char* text = nullptr;
      if (proto_message(reach == -1 ? kMsgNoPath : kMsgTooFar, &text)) {
        report(text, flag);
      } else {
        debug_printf("\nError: gdialog: Can't find message!");
      }
      return;
    }
  }
  gdialog::State& s = state();
  // Taken before the script runs, since it may move the player or the view.
  screen.saved_view_tile = tile_center();
  screen.saved_player_tile = obj_dude != nullptr ? obj_dude->tile : -1;
  s.barter_mod = 0;
  map_disable_world_processing();
  s.active = 1;
  s.partner = target;
  s.partner_in_party = partyMemberIsInParty(target);
  s.first_appearance = 1;
  screen.failed = 0;

  // Copied because the script can destroy the target, after which the pointer must not be used.
  const int sid = target->sid;
  exec_script_proc(sid, kScriptProcTalk);

  Script* script = nullptr;
  // Looked up after the run, not before: the script itself may have been removed meanwhile.
  if (scr_ptr(sid, &script) == -1) {
    // A script that could not run leaves no screen behind.
    if (s.screen_open != 0 && s.request == gdialog::kRequestNone) gdialogEnd();
    leave_world_paused(true);
    return;
  }
  if (script->override != 0 || s.panel_state != gdialog::kPanelBarter) {
    // A conversation that failed on its texts ends here; so does one whose
    // script left the screen open after a failure.
    if (screen.failed != 0 && s.screen_open != 0 && s.request == gdialog::kRequestNone) {
      gdialogEnd();
    }
    s.first_appearance = 0;
    leave_world_paused(false);
    return;
  }

  // The script asked for barter and then tried to end the conversation,
  // which was refused while the request was pending.
  gdialogStopSpeech();
  if (s.screen_open != 0) {
    const int request = s.request;
    // A pending request names the panel to come, so the one still open is its opposite: talk for a
    // barter, control or custom request, barter for a talk request. With nothing pending, the
    // panel state decides.
    if (request == gdialog::kRequestBarter || request == gdialog::kRequestControl ||
        request == gdialog::kRequestCustom) {
      gdialogTalkClose();
    } else if (request == gdialog::kRequestTalk) {
      gdialogBarterClose();
    } else if (s.panel_state == gdialog::kPanelTalk) {
      gdialogTalkClose();
    } else if (s.panel_state == gdialog::kPanelBarter) {
      gdialogBarterClose();
    }
    // Must be cleared before gdialogEnd, which refuses to end while a panel request is pending.
    s.request = gdialog::kRequestNone;
    gdialogEnd();
  }
  s.screen_open = 0;
  s.panel_state = gdialog::kPanelClosed;
  s.request = gdialog::kRequestNone;
  scroll_back_to_player();
  leave_world_paused(false);
}

void gdialogEnterRequested() {
  game_settle_mode();
  // Makes gdialogStart switch the mouse off, and gdialogEnd switch it on again and clear this
  // flag.
  state().script_requested = 1;
  soundContinueAll();
  gdialogEnter(talker.partner, 0);
  soundContinueAll();
  scroll_back_to_player();
  game_request_mode(kGameModeDialogDone);
  game_settle_mode();
}

// ---- Opening and ending ----

namespace {

void free_pieces() {
  for (uint8_t*& piece : screen.pieces) {
    free(piece);
    piece = nullptr;
  }
}

// Closes the panel that is up, then the background and what was taken from it. It also cleans up
// after an open_screen that failed halfway, so each step copes with things that were not made.
void close_screen() {
  gdialog::State& s = state();
  if (s.panel_state == gdialog::kPanelBarter) {
    gdialogBarterClose();
  } else {
    gdialogTalkClose();
  }
  if (s.background_window != -1) win_delete(s.background_window);
  s.background_window = -1;
  free_pieces();
  // The head area pointed into the buffer of the window just deleted.
  gdialog_set_head_area(nullptr);
}

// On -1 it leaves behind whatever it had made; gdialogStart then calls close_screen. Missing
// background art is no failure: the window keeps its plain colour.
int open_screen() {
  gdialog::State& s = state();
  s.panel_state = gdialog::kPanelTalk;
  s.background_window = win_add(0, 0, gdialog::kScreenWidth, gdialog::kScreenHeight,
                                kColorBackground, kWindowFlagsPlain);
  if (s.background_window == -1) return -1;
  uint8_t* buf = win_get_buf(s.background_window);
  CacheEntry* handle = nullptr;
  int width = 0;
  int height = 0;
  uint8_t* art = art_lock_frame_data_size(art_id(kArtInterface, kArtBackground, 0, 0, 0), &handle,
                                          &width, &height);
  if (art != nullptr) {
    blit_clipped(art, width, height, width, buf, gdialog::kScreenWidth, gdialog::kScreenHeight, 0,
                 0);
    art_unlock(handle);
  }
  if (gdialog_save_frame_pieces(buf) == -1) return -1;
  if (gdialogTalkOpen() == -1) return -1;
  // The head is drawn straight into this buffer, which lives only as long as the background
  // window.
  gdialog_set_head_area(buf);
  return 0;
}

}  // namespace

// Cuts the eight frame pieces out of the background before a head is drawn over it. The first is
// 152 - 126 = 26 pixels wide and 26 high, so 676 bytes. After a failed allocation the pieces
// already made stay until free_pieces.
int gdialog_save_frame_pieces(const uint8_t* background) {
  free_pieces();
  for (int i = 0; i < 8; ++i) {
    const Rect& r = kPieces[i];
    const int w = r.lrx - r.ulx;
    const int h = r.lry - r.uly;
    screen.pieces[i] = static_cast<uint8_t*>(malloc(size_t(w) * size_t(h)));
    if (screen.pieces[i] == nullptr) return -1;
    buf_to_buf(background + r.uly * gdialog::kScreenWidth + r.ulx, w, h, gdialog::kScreenWidth,
               screen.pieces[i], w);
    soundContinueAll();
  }
  return 0;
}

// The pixels stay owned by the screen and their row length is the piece's width. A bad index gives
// null and leaves `rect` alone.
const uint8_t* gdialog_frame_piece(int index, Rect* rect) {
  if (index < 0 || index >= 8) return nullptr;
  *rect = kPieces[index];
  return screen.pieces[index];
}

int gdialogStart(int head_fid, int mood) {
  gdialog::State& s = state();
  if (s.panel_state == gdialog::kPanelTalk) return -1;
  // Opening twice is harmless: a screen already open is kept and reported as success.
  if (s.screen_open != 0) return 0;
  anim_stop_all();
  screen.indicators_were_shown = intface_indicators_hide();
  s.partner_in_party = s.partner != nullptr ? partyMemberIsInParty(s.partner) : 0;
  screen.saved_font = text_get_font();
  text_set_font(gdialog::kDialogFont);

  dialogSetReplyWindow(kReplyX, kReplyY, kReplyWidth, kReplyHeight, nullptr);
  dialogSetReplyColor(0.3f, 0.3f, 0.3f);
  dialogSetOptionWindow(kOptionX, kOptionY, kOptionWidth, kOptionHeight, nullptr);
  dialogSetOptionColor(0.2f, 0.2f, 0.2f);
  dialogSetTitle(nullptr);
  dialogSetWindowCallbacks(demo_copy_title, demo_copy_options);

  gdialog_build_lighting();
  cycle_disable();
  if (s.script_requested != 0) gmouse_disable(0);
  gmouse_hide_hex_cursor();
  gmouse_set_cursor(1);
  text_object_reset();
  if (s.partner != nullptr && !is_item(s.partner)) tile_scroll_to(s.partner->tile, kScrollRedraw);
  gdialog_mark_first_head_draw();

  if (open_screen() == -1) {
    close_screen();
    gdialog_free_lighting();
    text_set_font(screen.saved_font);
    s.panel_state = gdialog::kPanelClosed;
    cycle_enable();
    return 0;
  }
  // The ticker is added only once the windows and head area exist for it to work on.
  gdialogAddHeadTicker();
  gdialogChooseFidget(head_fid, mood);
  s.screen_open = 1;
  gmouse_disable_scrolling();

  if (head_fid == -1) {
    // Without a head the music goes on at half volume, 20000 becoming 10000, and the old value is
    // kept. With a head the music stops, and -1 records that.
    const int volume = gsound_background_volume_get();
    screen.saved_volume = gsound_background_volume_get_set(volume / 2);
  } else {
    screen.saved_volume = -1;
    gsound_background_stop();
  }
  screen.scroll_back = 1;
  return 0;
}

int gdialogEnd() {
  gdialog::State& s = state();
  // A requested panel has not opened yet, so the conversation must not end under it. gdialogEnter
  // finishes such a conversation later.
  if (s.request == gdialog::kRequestBarter || s.request == gdialog::kRequestControl ||
      s.request == gdialog::kRequestCustom) {
    return -1;
  }
  if (s.screen_open == 0) return 0;
  gdialogStopSpeech();
  review_free();
  gdialogRemoveHeadTicker();
  if (s.partner != nullptr && !is_item(s.partner)) {
    // The view follows the player if he moved during the talk. The scroll happens while the
    // background window is still open.
    if (obj_dude != nullptr && obj_dude->tile != screen.saved_player_tile) {
      screen.saved_view_tile = obj_dude->tile;
    }
    tile_scroll_to(screen.saved_view_tile, kScrollRedraw);
  }
  close_screen();
  text_set_font(screen.saved_font);
  gdialog_release_head();
  gdialog_free_lighting();

  s.screen_open = 0;
  s.panel_state = gdialog::kPanelClosed;
  cycle_enable();
  // The mouse functions come back only if nothing else holds the interface disabled; whoever
  // disabled it restores them.
  if (game_ui_is_disabled() == 0) gmouse_enable_scrolling();
  if (screen.saved_volume == -1) {
    gsound_background_restart_last(11);
  } else {
    gsound_background_volume_set(screen.saved_volume);
  }
  if (screen.indicators_were_shown != 0) intface_indicators_show();
  if (s.script_requested != 0) {
    if (game_ui_is_disabled() == 0) gmouse_enable();
    s.script_requested = 0;
  }
  if (game_ui_is_disabled() == 0) gmouse_show_hex_cursor();
  screen.scroll_back = 1;
  return 0;
}

// The talk panel depends on whether the partner is in the party, so it is closed and opened again
// when that changes. The flag is updated in between: closing sees the old value and opening the
// new one. The text windows are hidden during the swap.
void gdialogPartyChanged() {
  gdialog::State& s = state();
  if (s.panel_state != gdialog::kPanelTalk || s.partner == nullptr) return;
  const int member = partyMemberIsInParty(s.partner);
  if (member == s.partner_in_party) return;
  gdialogHideTextWindows();
  gdialogTalkClose();
  s.partner_in_party = member;
  gdialogTalkOpen();
  gdialogShowTextWindows();
}

// ---- Life cycle and what tests read ----

int gdialog_init() {
  // Keeps repeated calls from registering the listener twice. A failed registration leaves the
  // flag false, so the next call tries again.
  static bool listening = false;
  if (!listening && obj_add_destroy_listener(forget_destroyed) == 0) listening = true;
  return 0;
}

void gdialogReset() { gdialogStopSpeech(); }

int gdialogActive() { return state().active; }

DialogTalker& gdialog_talker() { return talker; }

int gdialog_option_count() { return screen.option_count; }

// Null past the last option. The pointer leads into the live slot, whose contents change with the
// next reply's options.
const DialogOptionSlot* gdialog_option(int index) {
  return index >= 0 && index < screen.option_count ? &screen.options[index] : nullptr;
}

int gdialog_review_count() { return screen.review_count; }

// The entry's texts are freed when an exchange begins or the conversation ends, so they must not
// be kept beyond that.
const ReviewEntry* gdialog_review(int index) {
  return index >= 0 && index < screen.review_count ? &screen.review[index] : nullptr;
}

int gdialog_panel_state() { return state().panel_state; }

Object* gdialog_partner() { return state().partner; }

namespace {
int background_index = 0;
}  // namespace

void gdialogSetBackground(int index) {
  // -1 leaves the present choice as it is; other values are stored unchecked.
  if (index != -1) background_index = index;
}

int gdialog_background() { return background_index; }
