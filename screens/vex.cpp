// The wrist computer's screen: its window, clock and date, text panel, line
// buttons, the main loop and the four pages.
#include "screens/vex.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "files/config.h"
#include "files/message.h"
#include "game/game.h"
#include "game/game_input.h"
#include "game/gametime.h"
#include "game/main.h"
#include "game/scripts.h"
#include "int/windowpix.h"
#include "platform/button.h"
#include "platform/color.h"
#include "platform/debug.h"
#include "platform/grbuf.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "platform/mouse.h"
#include "platform/text.h"
#include "platform/win.h"
#include "rules/critter.h"
#include "rules/party_member.h"
#include "rules/stat.h"
#include "screens/vex_internal.h"
#include "screens/worldmap/automap.h"
#include "screens/worldmap/worldmap.h"
#include "sound/gmovie.h"
#include "sound/gsound.h"
#include "ui/dbox.h"
#include "ui/gmouse.h"
#include "ui/intface.h"
#include "world/art.h"
#include "world/cycle.h"
#include "world/map.h"
#include "world/object.h"

using vex_detail::kLineWidth;
using vex_detail::kPanelHeight;
using vex_detail::kPanelWidth;
using vex_detail::kPanelX;
using vex_detail::kPanelY;
using vex_detail::kScreenHeight;
using vex_detail::kScreenWidth;

namespace {

constexpr char kMessageFile[] = "game\\vexpad.msg";
constexpr int kFont = 101;
constexpr int kWindowFlags = kWinModal;
// Two minutes without a key or a mouse movement bring up the screensaver; vex_run does the timing.
constexpr uint32_t kIdleMs = 120000;

// Pictures by load position.
enum VexArt {
  kArtPageUp,
  kArtPageDown,
  kArtDigits,
  kArtBackground,
  kArtSpare1,
  kArtMonths,
  kArtSpare2,
  kArtAlarmDown,
  kArtAlarmUp,
  kArtGreeting,
  kArtSprite,
  kArtCount
};
// Entry i is the picture for position i of VexArt, so the two lists must keep the same order and
// length. vex_window_init loads them by that index.
constexpr int kArtNumbers[kArtCount] = {8, 9, 82, 127, 128, 129, 130, 131, 132, 133, 226};

// The digit strip, the month strip.
constexpr int kDigitWidth = 9;
constexpr int kDigitHeight = 17;
constexpr int kMonthWidth = 29;
// Months stand 15 rows apart in the strip and the upper 14 rows are drawn, so March is copied from
// rows 30 to 43.
constexpr int kMonthRows = 15;
constexpr int kMonthDrawn = 14;

// Keys of the screen's buttons.
constexpr int kKeyFirstPage = 500;
constexpr int kKeyClose = 503;
constexpr int kKeyAlarm = 504;
// vex_run takes 506 off an entry key before it reaches a page: 505 arrives as -1, 507 as entry 1
// and 527 as entry 21.
constexpr int kKeyNegativeEntry = 505;
constexpr int kKeyEntryBase = 506;
constexpr int kKeyLastEntry = 527;
constexpr int kKeyBottom = 528;
// Comes to 21. The first entry button sends 507, so a 22nd would send 528 and be taken for the
// bottom line.
constexpr int kMaxEntries = kKeyLastEntry - kKeyEntryBase;
constexpr int kKeyCtrlQ = 17;
constexpr int kKeyCtrlX = 24;

constexpr int kPageButtonX = 53;
constexpr int kPageButtonY[4] = {341, 395, 422, 449};
constexpr int kAlarmButtonX = 124, kAlarmButtonY = 13;

constexpr int kBoxX = 192, kBoxY = 135;
constexpr int kMsgNotYet = 7000;  // misc.msg

// vexpad.msg.
constexpr int kMsgMore = 200;
constexpr int kMsgBack = 201;
constexpr int kMsgStatus = 202;
constexpr int kMsgNoQuests = 203;
constexpr int kMsgAutomaps = 205;
constexpr int kMsgArchives = 206;
constexpr int kMsgDatadisks = 211;
constexpr int kMsgPageOf = 212;
constexpr int kMsgDone = 214;
constexpr int kMsgNotSafe = 215;
constexpr int kMsgAlarm = 300;
// Also the base of the alarm menu's texts: entry 1 is message 302, entry 13 is 314.
constexpr int kMsgHitPoints = 301;
// The movie's own number is added, so the archive movies 2 to 15 use messages 502 to 515.
constexpr int kMsgMovieBase = 500;

constexpr char kDiskEnd[] = "**END-DISK**";
constexpr char kParagraphEnd[] = "**END-PAR**";
// Bounds the search for a disk's end mark: a text whose mark is not among its first 500 messages
// is refused.
constexpr int kDiskSearchMax = 500;
// Counts messages, not printed lines. Paragraph marks count too, although they print as a blank
// line.
constexpr int kDiskPageMessages = 35;

constexpr int kFirstArchiveMovie = 2;
constexpr int kLastArchiveMovie = 15;

constexpr int kHitPointLine = 4;
constexpr int kAlarmFirstLine = 5;
constexpr int kAlarmEntries = 13;

constexpr char kRefusalSound[] = "iisxxxx1";
constexpr char kChoiceSound[] = "ib1p1xx1";
constexpr char kRestedSound[] = "ib2lu1x1";

// The colours are functions so that color_table is read when something is drawn, not when the
// program starts.
int text_color() { return color_table[color_rgb555(0, 31, 0)]; }
int highlight_color() { return color_table[color_rgb555(31, 31, 11)]; }
int done_color() { return color_table[color_rgb555(8, 19, 4)]; }
int box_color() { return color_table[color_rgb555(31, 18, 8)]; }

// A locked picture. The pixels belong to the art cache and are held through the handle, which must
// go back through release.
struct Picture {
  CacheEntry* handle = nullptr;
  uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
};

// What a page shows, for the clicks that follow.
enum class View {
  kNone,
  kStatusList,
  kLocation,
  kDiskText,
  kCities,
  kLevels,
  kMovies,
  kAlarm,
};

struct Level {
  int map;
  int elevation;
};

// All state of the open screen. Assigning a fresh Screen resets it but gives nothing back, so
// pictures, messages, window and buttons have to be released first.
struct Screen {
  int window = -1;
  uint8_t* buf = nullptr;
  Picture art[kArtCount];
  MessageList messages{};
  bool messages_loaded = false;
  int old_font = 0;
  bool world_was_on = false;
  bool hex_cursor_was_on = false;
  bool cycle_was_on = false;
  int alarm_entries = kAlarmEntries;
  // The line the next vex_print_line writes to, from 0 to last_line.
  int line = 0;
  // The panel's lowest line, where the Back, More and Done texts go. Entry buttons stop above it.
  int last_line = 0;
  std::vector<int> line_buttons;
  int bottom_button = -1;
  // Index into kPages, or -1 until a page has been opened; to_page drops keys while it is -1.
  int page = -1;
  View view = View::kNone;
  // The status page: the listed locations (their first quest) and disks.
  std::vector<size_t> locations;
  // Just the disks already found, in the order shown, so an entry key less one is the index here.
  // The list is rebuilt whenever the status list is shown.
  std::vector<VexDatadisk> disks;
  int disk = -1;
  int disk_page = 0;
  // The automaps page.
  std::vector<int> cities;
  std::vector<Level> levels;
  // Index into cities, not a map number. It lets a click on a level redraw the same city with
  // another line lit.
  int city = -1;
  // The archives page.
  std::vector<int> movies;
  uint32_t idle_start = 0;
  // Set through request_close and looked at near the end of each pass of vex_run, so the page call
  // in progress still finishes.
  bool close_requested = false;
};

Screen s;

// False means the picture could not be had. Whatever was filled in stays in the Picture for
// release to deal with.
bool lock(int number, Picture* picture) {
  picture->pixels = art_lock_frame_data_size(art_id(kArtInterface, number, 0, 0, 0),
                                             &picture->handle, &picture->width, &picture->height);
  return picture->pixels != nullptr;
}

// Resetting the picture afterwards means a second call finds no handle and does nothing. The same
// test passes over pictures that were never loaded.
void release(Picture* picture) {
  if (picture->handle != nullptr) art_unlock(picture->handle);
  *picture = Picture{};
}

// At least 1, because vex_window_init divides the panel height by it.
int font_height() { return std::max(1, text_height()); }

int line_y(int line) { return kPanelY + line * font_height(); }

void refresh(int x, int y, int width, int height) {
  if (s.window == -1) return;
  // The corners are inclusive, hence the -1: x 46 with width 29 ends at column 74.
  Rect rect{x, y, x + width - 1, y + height - 1};
  win_draw_rect(s.window, &rect);
}

// The background picture's pixels over a rectangle of the window.
void restore(int x, int y, int width, int height) {
  const Picture& back = s.art[kArtBackground];
  if (s.buf == nullptr) return;
  for (int row = y; row < y + height && row < kScreenHeight; ++row) {
    if (row < 0) continue;
    uint8_t* out = s.buf + row * kScreenWidth;
    for (int col = x; col < x + width && col < kScreenWidth; ++col) {
      if (col < 0) continue;
      // Where the background picture is smaller than the window, colour 0 fills the rest instead
      // of reading past its pixels.
      out[col] = row < back.height && col < back.width ? back.pixels[row * back.width + col] : 0;
    }
  }
}

// Draws from a strip picture onto the window, opaque and clipped.
void blit(const Picture& from, int src_x, int src_y, int width, int height, int x, int y) {
  if (s.buf == nullptr || from.pixels == nullptr) return;
  for (int row = 0; row < height; ++row) {
    const int sy = src_y + row, dy = y + row;
    // Rows outside either picture are skipped rather than ending the loop, since a negative start
    // can still be followed by rows that fit.
    if (sy < 0 || sy >= from.height || dy < 0 || dy >= kScreenHeight) continue;
    for (int col = 0; col < width; ++col) {
      const int sx = src_x + col, dx = x + col;
      if (sx < 0 || sx >= from.width || dx < 0 || dx >= kScreenWidth) continue;
      s.buf[dy * kScreenWidth + dx] = from.pixels[sy * from.width + sx];
    }
  }
}

// Text at a point of the window, cut at the panel's right edge.
void draw_text_at(const char* line, int x, int y, int color) {
  // A line that would not fit in height is dropped whole, while one that is too wide is cut by the
  // room passed on below. Nothing is refreshed here; the caller has to do that.
  if (s.buf == nullptr || x < 0 || y < 0 || y + font_height() > kScreenHeight) return;
  const int room = kPanelX + kPanelWidth - x;
  if (room <= 0) return;
  text_to_buf(s.buf + y * kScreenWidth + x, line, room, kScreenWidth, color);
}

void message_box(const char* line) {
  dialog_out(line, nullptr, 0, kBoxX, kBoxY, box_color(), nullptr, box_color(), kDialogBigFrame);
}

// Each page view begins here. The old buttons and text go first, so printing and making buttons
// must come after this call.
void start_page(View view) {
  vex_clear_page();
  s.view = view;
  s.line = 0;
}

// Clamping keeps all printing inside the panel: a list longer than the panel stays on the last
// line instead of running below it.
void set_line(int line) { s.line = std::clamp(line, 0, s.last_line); }

// The lines of a wrapped text, its trailing blanks left out.
std::vector<std::string> wrapped(const char* line) {
  std::vector<std::string> out;
  uint16_t starts[kWordWrapMaxStarts];
  uint16_t count = 0;
  if (windowWordWrap(line, kLineWidth, starts, &count) != 0) {
    debug_printf("\n ** Word wrap error in vexpad! **\n");
    return out;
  }
  const int length = static_cast<int>(std::strlen(line));
  // The starts are the bounds of the lines, so count starts make count - 1 lines. With starts 0, 6
  // and 11, "hello world" gives "hello", its blank at position 5 dropped, and "world". Positions
  // are held to the text's length so no read goes past its end.
  for (int i = 0; i + 1 < count; ++i) {
    const int from = std::min<int>(starts[i], length);
    int to = std::min<int>(starts[i + 1], length);
    if (to > from && starts[i + 1] <= length && line[starts[i + 1] - 1] == ' ') --to;
    out.emplace_back(line + from, size_t(std::max(0, to - from)));
  }
  return out;
}

bool disk_found(const VexDatadisk& disk) { return game_get_global_var(disk.gvar) != 0; }
// With display 1 and completion 2, a quest is hidden while its variable is 0, listed at 1, and
// struck through from 2 on, which show_location tests.
bool quest_shown(const VexQuest& quest) { return game_get_global_var(quest.gvar) >= quest.display; }

}  // namespace

namespace vex_detail {

int window() { return s.window; }
uint8_t* buffer() { return s.buf; }
// Both pointers are written without a test, so neither may be null. The pixels stay locked until
// clear_state runs.
const uint8_t* sprite(int* width, int* height) {
  *width = s.art[kArtSprite].width;
  *height = s.art[kArtSprite].height;
  return s.art[kArtSprite].pixels;
}
const uint8_t* background() { return s.art[kArtBackground].pixels; }

// The one static item is filled again by each call. Before the message list is set up the result
// is an empty string, so callers need no null test for that case.
const char* text(int number) {
  static MessageListItem item;
  if (!s.messages_loaded) return "";
  return getmsg(&s.messages, &item, number);
}

void restart_idle_timer() { s.idle_start = get_time(); }
void request_close() { s.close_requested = true; }

}  // namespace vex_detail

using vex_detail::text;

int vex_init() { return 0; }

int vex_save_load(XFile* /*stream*/) { return 0; }

// Drawing ---------------------------------------------------------------------------------------

void vex_draw_number(int value, int digits, int x, int y) {
  if (s.window == -1) return;
  const Picture& strip = s.art[kArtDigits];
  // Digits are taken from the right, so 42 in four places is drawn as 0042 and 12345 as 2345. A
  // negative value is drawn as zeros.
  int rest = std::max(0, value);
  for (int i = digits - 1; i >= 0; --i) {
    blit(strip, (rest % 10) * kDigitWidth, 0, kDigitWidth, kDigitHeight, x + i * kDigitWidth, y);
    rest /= 10;
  }
  refresh(x, y, digits * kDigitWidth, kDigitHeight);
}

void vex_draw_date() {
  if (s.window == -1) return;
  vex_draw_number(game_time_hhmm(), 4, 155, 17);
  int month = 1, day = 1, year = 0;
  game_time_date(&month, &day, &year);
  vex_draw_number(day, 2, 20, 17);
  // The clamp keeps the source row within twelve months of the strip; month 12 starts at row 165.
  blit(s.art[kArtMonths], 0, (std::clamp(month, 1, 12) - 1) * kMonthRows, kMonthWidth, kMonthDrawn,
       46, 18);
  refresh(46, 18, kMonthWidth, kMonthDrawn);
  vex_draw_number(year, 4, 83, 17);
}

// Prints on the current line and moves down one, stopping at the last line. One placement is used,
// in the order centred, right at 102, right at 260, then left. With the usual margin of 8, a text
// 60 wide ending at 102 starts at offset 50 and ends at 110.
void vex_print_line(const char* line, int flags, int color) {
  if (s.window == -1 || line == nullptr) return;
  const int margin = (flags & kVexLineNarrowMargin) != 0 ? 1 : 8;
  const int width = text_width(line);
  int offset;
  if ((flags & kVexLineCentred) != 0) {
    offset = std::max(0, (kLineWidth - width) / 2);
  } else if ((flags & kVexLineRight102) != 0) {
    offset = std::max(0, margin + 102 - width);
  } else if ((flags & kVexLineRight260) != 0) {
    offset = std::max(0, margin + 260 - width);
  } else {
    offset = margin + ((flags & kVexLineSecondColumn) != 0 ? 175 : 0);
  }
  const int x = kPanelX + offset;
  const int y = line_y(s.line);
  // The underline travels as a bit in the colour word for the text call. The strike line below
  // takes the plain colour, without that bit.
  int word = color;
  if ((flags & kVexLineUnderlined) != 0) word |= kTextUnderline;
  draw_text_at(line, x, y, word);
  if ((flags & kVexLineStruck) != 0 && s.buf != nullptr) {
    // The end column is inclusive and cut at the panel's edge, because draw_line writes straight
    // into the buffer and a long text would carry the line out of the panel.
    const int right = std::min(x + width, kPanelX + kPanelWidth) - 1;
    if (right >= x) draw_line(s.buf, kScreenWidth, x, y + 3, right, y + 3, color);
  }
  refresh(kPanelX, y, kPanelWidth, font_height());
  if (s.line < s.last_line) ++s.line;
}

void vex_print_bottom_line(int color) {
  set_line(s.last_line);
  vex_print_line(text(kMsgBack), kVexLineCentred, color);
}

void vex_draw_hit_points() {
  // vex_heal_step calls this without knowing what is on the screen, so it draws just while the
  // alarm menu is up.
  if (s.window == -1 || s.view != View::kAlarm || obj_dude == nullptr) return;
  char line[256];
  std::snprintf(line, sizeof(line), "%s %d/%d", text(kMsgHitPoints),
                critter_get_hit_points(obj_dude), stat_get_value(obj_dude, kStatMaxHitPoints));
  // The current line is put back at the end, so a redraw in between does not move the place where
  // other text goes next.
  const int saved = s.line;
  // Text is drawn over what is already there, so the old numbers must be wiped before the new ones
  // are printed.
  restore(kPanelX, line_y(kHitPointLine), kPanelWidth, font_height());
  set_line(kHitPointLine);
  vex_print_line(line, kVexLineCentred, text_color());
  s.line = saved;
}

// Line buttons ----------------------------------------------------------------------------------

void vex_make_line_buttons(int first_line, int count, int bottom_button) {
  vex_free_line_buttons();
  if (s.window == -1) return;
  count = std::min(count, kMaxEntries);
  for (int i = 0; i < count; ++i) {
    const int line = first_line + 2 * i;
    // The last line is kept for the bottom button, so entries that would reach it get no button.
    if (line >= s.last_line) break;
    const int id =
        win_register_button(s.window, kPanelX, line_y(line), kLineWidth, font_height(), -1, -1, -1,
                            kKeyEntryBase + 1 + i, nullptr, nullptr, nullptr, 0);
    if (id != -1) s.line_buttons.push_back(id);
  }
  if (bottom_button != 0) {
    s.bottom_button =
        win_register_button(s.window, kPanelX, line_y(s.last_line), kLineWidth, font_height(), -1,
                            -1, -1, kKeyBottom, nullptr, nullptr, nullptr, 0);
  }
}

void vex_free_line_buttons() {
  // The ids are forgotten once deleted, so calling this again deletes nothing twice.
  // vex_window_exit calls it while the window still exists.
  for (int id : s.line_buttons) win_delete_button(id);
  s.line_buttons.clear();
  if (s.bottom_button != -1) win_delete_button(s.bottom_button);
  s.bottom_button = -1;
}

void vex_clear_page() {
  // Buttons are dropped even when there is no window to wipe, so no ids are left over.
  vex_free_line_buttons();
  if (s.window == -1) return;
  restore(kPanelX, kPanelY, kPanelWidth, kPanelHeight);
  refresh(kPanelX, kPanelY, kPanelWidth, kPanelHeight);
}

int vex_heal_step() {
  // One step of healing for the whole party, shown at once. The result is 1 when the player is at
  // full hit points or there is no player object, and 0 while hit points are still missing; the
  // other members do not affect it.
  partyMemberHealAll(3);
  vex_draw_hit_points();
  if (obj_dude == nullptr) return 1;
  return critter_get_hit_points(obj_dude) >= stat_get_value(obj_dude, kStatMaxHitPoints) ? 1 : 0;
}

// The status page -------------------------------------------------------------------------------

void vex_status_locations() {
  s.locations.clear();
  const std::vector<VexQuest>& quests = vex_quests();
  for (size_t i = 0; i < quests.size(); ++i) {
    if (!quest_shown(quests[i])) continue;
    // Just the location listed last is compared, so the quests of one location must stand together
    // in the list. Locations 1500, 1500, 1501 with all quests shown give indexes 0 and 2.
    if (!s.locations.empty() && quests[s.locations.back()].location == quests[i].location) {
      continue;
    }
    s.locations.push_back(i);
  }
  // This first line, and the step of two lines per entry below, must match the buttons
  // show_status_list makes, or clicks land on the wrong entry.
  set_line(2);
  if (s.locations.empty()) {
    vex_print_line(text(kMsgNoQuests), 0, text_color());
    return;
  }
  for (size_t index : s.locations) {
    const char* name = map_get_message(quests[index].location);
    vex_print_line(name != nullptr ? name : "", 0, text_color());
    set_line(s.line + 1);
  }
}

void vex_datadisk_list() {
  if (s.disks.empty()) return;
  // Goes back up to the title line, because the disks form a second column beside the locations
  // already printed.
  set_line(0);
  vex_print_line(text(kMsgDatadisks), kVexLineRight260 | kVexLineUnderlined, text_color());
  set_line(2);
  for (const VexDatadisk& disk : s.disks) {
    vex_print_line(text(disk.name), kVexLineSecondColumn, text_color());
    set_line(s.line + 1);
  }
}

namespace {

void show_status_list() {
  start_page(View::kStatusList);
  // The disks are gathered before anything is printed, since the status title is centred when
  // there are none and moves left to make room for the second title when there are some.
  s.disks.clear();
  for (const VexDatadisk& disk : vex_datadisks()) {
    if (disk_found(disk)) s.disks.push_back(disk);
  }
  const int title_flags = s.disks.empty() ? kVexLineCentred | kVexLineUnderlined
                                          : kVexLineRight102 | kVexLineUnderlined;
  vex_print_line(text(kMsgStatus), title_flags, text_color());
  vex_status_locations();
  vex_datadisk_list();
  // Both columns share one set of full-width buttons, so the longer column sets the count.
  // vex_status_page tells the columns apart by the mouse's x.
  const int entries = static_cast<int>(std::max(s.locations.size(), s.disks.size()));
  vex_make_line_buttons(2, entries, 0);
}

void show_location(size_t entry) {
  const std::vector<VexQuest>& quests = vex_quests();
  // The entry must be a valid index into the listed locations; vex_status_page checks it. The
  // value found is the location's first shown quest, where the loop below starts.
  const size_t first = s.locations[entry];
  start_page(View::kLocation);
  const char* name = map_get_message(quests[first].location);
  vex_print_line(name != nullptr ? name : "", kVexLineCentred | kVexLineUnderlined, text_color());
  set_line(2);
  int number = 1;
  // Stops at the first quest of another location, which again relies on quests being grouped.
  // Hidden quests are skipped and use up no number.
  for (size_t i = first; i < quests.size() && quests[i].location == quests[first].location; ++i) {
    if (!quest_shown(quests[i])) continue;
    const bool done = game_get_global_var(quests[i].gvar) >= quests[i].completion;
    char line[1200];
    std::snprintf(line, sizeof(line), "%d. %s", number++,
                  vex_detail::quest_text(quests[i].description));
    // The number is part of the wrapped text, so it stands on the first line alone. A finished
    // quest has each of its lines struck.
    for (const std::string& part : wrapped(line)) {
      vex_print_line(part.c_str(), done ? kVexLineStruck : 0, done ? done_color() : text_color());
    }
    set_line(s.line + 1);
  }
  vex_print_bottom_line(text_color());
  vex_make_line_buttons(0, 0, 1);
}

// The number of messages of a disk's text before its end mark, -1 when the
// mark is not within reach.
int disk_length(const VexDatadisk& disk, int from) {
  // The search may start part way in, but the result still counts from the disk's first message:
  // from 35 with the mark at 80 gives 80, not 45.
  for (int i = from; i < kDiskSearchMax; ++i) {
    // Summed in 64 bits, because a large text number plus i could overflow an int.
    const int64_t number = int64_t(disk.text) + i;
    if (number > INT32_MAX) break;
    if (std::strcmp(text(int(number)), kDiskEnd) == 0) return i;
  }
  return -1;
}

}  // namespace

void vex_datadisk_text(int disk, int page) {
  if (disk < 0 || disk >= static_cast<int>(s.disks.size())) return;
  const VexDatadisk& d = s.disks[size_t(disk)];
  // All the checks come before start_page, so a disk or page that is refused leaves the present
  // view and its buttons as they were.
  const int length = disk_length(d, 0);
  if (length < 0) {
    debug_printf("\nVEXPAD: #1 Datadisk text end not found!\n");
    return;
  }
  // Rounds up: 80 messages give (80 + 34) / 35 = 3 pages, starting at messages 0, 35 and 70. An
  // empty text still has one page.
  const int pages = std::max(1, (length + kDiskPageMessages - 1) / kDiskPageMessages);
  const int first = page * kDiskPageMessages;
  if (page < 0 || (first > length && length > 0)) {
    debug_printf("\nVEXPAD: Premature page end in datadisk page search!\n");
    return;
  }
  if (disk_length(d, first) < 0) {
    debug_printf("\nVEXPAD: #2 Datadisk text end not found!\n");
    return;
  }
  start_page(View::kDiskText);
  s.disk = disk;
  s.disk_page = page;
  if (page == 0) {
    vex_print_line(text(d.name), kVexLineCentred | kVexLineUnderlined, text_color());
    set_line(2);
  }
  if (pages > 1) {
    char counter[256];
    std::snprintf(counter, sizeof(counter), "%d %s %d", page + 1, text(kMsgPageOf), pages);
    // Ends at column 580 whatever its width. It is placed by coordinates and leaves the current
    // line alone, so it needs its own refresh.
    draw_text_at(counter, 580 - text_width(counter), 48, text_color());
    refresh(kPanelX, 48, kPanelWidth, font_height());
  }
  for (int i = first; i < length && i < first + kDiskPageMessages; ++i) {
    const char* message = text(int(int64_t(d.text) + i));
    if (std::strcmp(message, kParagraphEnd) == 0) {
      set_line(s.line + 1);
    } else {
      vex_print_line(message, kVexLineNarrowMargin, text_color());
    }
  }
  // Two texts share the last line: Back on the left, More or Done on the right. Printing does not
  // move past this line, and one button covers both, so vex_status_page uses the mouse's x to see
  // which was meant.
  set_line(s.last_line);
  vex_print_line(text(kMsgBack), kVexLineRight102, text_color());
  set_line(s.last_line);
  vex_print_line(text(page + 1 < pages ? kMsgMore : kMsgDone), kVexLineRight260, text_color());
  vex_make_line_buttons(0, 0, 1);
}

int vex_status_page(int key) {
  if (key == kVexPageOpen) {
    show_status_list();
    return 0;
  }
  int x = 0, y = 0;
  // The line buttons span the whole width and report a line, not a column, so the pointer's place
  // is needed to finish reading a click.
  mouse_get_position(&x, &y);
  switch (s.view) {
    case View::kStatusList:
      if (key < 1) return 0;
      // Left of 429 is the locations column and from 430 on the disks. Each side is checked
      // against its own list, since the shorter one has fewer entries than there are buttons.
      if (x < 429 && key <= static_cast<int>(s.locations.size())) {
        show_location(size_t(key - 1));
      } else if (x >= 430 && key <= static_cast<int>(s.disks.size())) {
        vex_datadisk_text(key - 1, 0);
      }
      return 0;
    case View::kLocation:
      if (key == kVexPageBottom) show_status_list();
      return 0;
    case View::kDiskText: {
      // The page count is not stored, so it is worked out again from the text. A length of -1
      // gives 33 / 35 = 0, raised to one page.
      const int length = s.disk >= 0 ? disk_length(s.disks[size_t(s.disk)], 0) : -1;
      const int pages = std::max(1, (length + kDiskPageMessages - 1) / kDiskPageMessages);
      const bool last = s.disk_page + 1 >= pages;
      // On the bottom line, x from 460 turns forward and x up to 395 turns back; a click between
      // them does nothing.
      const bool forward = (key == kVexPageBottom && x >= 460) || key == kVexPageDown;
      const bool back = (key == kVexPageBottom && x <= 395) || key == kVexPageUp;
      if (forward) {
        if (!last) {
          // Past the last page, a click on Done returns to the list but the page-down key does
          // nothing. Going back from the first page returns to the list either way.
          vex_datadisk_text(s.disk, s.disk_page + 1);
        } else if (key == kVexPageBottom) {
          show_status_list();
        }
      } else if (back) {
        if (s.disk_page > 0) {
          vex_datadisk_text(s.disk, s.disk_page - 1);
        } else {
          show_status_list();
        }
      }
      return 0;
    }
    default:
      return 0;
  }
}

// The automaps page -----------------------------------------------------------------------------

namespace {

bool has_entry(const AutomapHeader* header, int map, int elevation) {
  // Elevations of one map are neighbours in the table: with three elevations, map 2 at elevation 1
  // would be index 7. The header and bounds are tested before the offset is read, so a list that
  // could not be read counts as having no entries.
  const int index = map * kAutomapElevations + elevation;
  return header != nullptr && map >= 0 && map < kAutomapMaps && index < kAutomapEntries &&
         header->offsets[index] > 0;
}

bool has_any_entry(const AutomapHeader* header, int map) {
  for (int e = 0; e < kAutomapElevations; ++e) {
    if (has_entry(header, map, e)) return true;
  }
  return false;
}

const char* city_name(int map) {
  // Never null, because the sort in vex_automap_cities hands these names to strcmp.
  const char* name = map_get_city_name(map);
  return name != nullptr ? name : "";
}

void show_cities() {
  start_page(View::kCities);
  vex_print_line(text(kMsgAutomaps), kVexLineCentred | kVexLineUnderlined, text_color());
  // Fills s.cities as well as printing it, so the buttons, which need the count, are made
  // afterwards.
  vex_automap_cities();
  vex_make_line_buttons(2, static_cast<int>(s.cities.size()), 0);
}

void draw_level(size_t index) {
  if (index >= s.levels.size()) return;
  automap_draw_vex(s.window, s.levels[index].map, s.levels[index].elevation);
  win_draw(s.window);
}

}  // namespace

void vex_automap_cities() {
  s.cities.clear();
  AutomapHeader* header = nullptr;
  if (ReadAMList(&header) != 0) header = nullptr;
  // Held to both limits: the maps the world map knows and those the automap table has room for.
  const int maps = std::min(wmMapCount(), kAutomapMaps);
  for (int map = 0; map < maps; ++map) {
    if (!has_any_entry(header, map) || automap_map_listed(map) != 0) continue;
    bool listed = false;
    // Each city is listed once, by its lowest-numbered map that passes the test above, because
    // maps are visited in rising order.
    for (int other : s.cities) listed = listed || map_is_same_city(map, other) != 0;
    if (!listed) s.cities.push_back(map);
  }
  // Sorted before printing, as a click uses the entry number as an index into this same list.
  // Cities with equal names keep map order.
  std::stable_sort(s.cities.begin(), s.cities.end(),
                   [](int a, int b) { return std::strcmp(city_name(a), city_name(b)) < 0; });
  set_line(2);
  for (int map : s.cities) {
    vex_print_line(city_name(map), 0, text_color());
    set_line(s.line + 1);
  }
}

void vex_automap_levels(int city, int highlighted) {
  if (city < 0 || city >= static_cast<int>(s.cities.size())) return;
  const int map = s.cities[size_t(city)];
  start_page(View::kLevels);
  s.city = city;
  s.levels.clear();
  AutomapHeader* header = nullptr;
  if (ReadAMList(&header) != 0) header = nullptr;
  // The city's own map comes first, then the other maps that share the city, each from its lowest
  // elevation. The printed lines and the keys follow this order.
  for (int e = 0; e < kAutomapElevations; ++e) {
    if (has_entry(header, map, e)) s.levels.push_back({map, e});
  }
  const int maps = std::min(wmMapCount(), kAutomapMaps);
  for (int other = 0; other < maps; ++other) {
    if (other == map || map_get_shared_city(map, other) == -1) continue;
    for (int e = 0; e < kAutomapElevations; ++e) {
      if (has_entry(header, other, e)) s.levels.push_back({other, e});
    }
  }
  vex_print_line(text(kMsgAutomaps), kVexLineCentred | kVexLineUnderlined, text_color());
  const char* name = map_copy_city_name(map);
  vex_print_line(name != nullptr ? name : "", kVexLineCentred, text_color());
  set_line(2);
  for (size_t i = 0; i < s.levels.size(); ++i) {
    const char* level = map_get_elevation_name(s.levels[i].map, s.levels[i].elevation);
    const bool lit = static_cast<int>(i) == highlighted;
    vex_print_line(level != nullptr ? level : "", 0, lit ? highlight_color() : text_color());
    set_line(s.line + 1);
  }
  vex_print_bottom_line(text_color());
  vex_make_line_buttons(2, static_cast<int>(s.levels.size()), 1);
  // -1 lights no line and draws no map. draw_level checks the index itself, so 0 with an empty
  // level list draws nothing.
  if (highlighted >= 0) draw_level(size_t(highlighted));
}

int vex_automaps_page(int key) {
  if (key == kVexPageOpen) {
    show_cities();
    return 0;
  }
  if (s.view == View::kCities) {
    // Choosing a city shows its first level at once, hence the 0.
    if (key >= 1 && key <= static_cast<int>(s.cities.size())) vex_automap_levels(key - 1, 0);
  } else if (s.view == View::kLevels) {
    // Besides the bottom line, a negative key also goes back to the cities, such as the -1 that
    // vex_run makes from key 505.
    if (key == kVexPageBottom || key < 0) {
      show_cities();
    } else if (key >= 1 && key <= static_cast<int>(s.levels.size())) {
      vex_automap_levels(s.city, key - 1);
    }
  }
  return 0;
}

// The archives page -----------------------------------------------------------------------------

void vex_movie_list(int highlighted) {
  start_page(View::kMovies);
  // Rebuilt on each call from the movies played so far, so an entry number matches what is on the
  // screen rather than a movie number.
  s.movies.clear();
  for (int movie = kFirstArchiveMovie; movie <= kLastArchiveMovie; ++movie) {
    if (gmovie_played(movie) != 0) s.movies.push_back(movie);
  }
  vex_print_line(text(kMsgArchives), kVexLineCentred | kVexLineUnderlined, text_color());
  set_line(2);
  for (size_t i = 0; i < s.movies.size(); ++i) {
    const bool lit = static_cast<int>(i) == highlighted;
    vex_print_line(text(kMsgMovieBase + s.movies[i]), 0, lit ? highlight_color() : text_color());
    set_line(s.line + 1);
  }
  vex_make_line_buttons(2, static_cast<int>(s.movies.size()), 0);
}

int vex_archives_page(int key) {
  if (key == kVexPageOpen) {
    vex_movie_list(-1);
    return 0;
  }
  if (s.view != View::kMovies || key < 1 || key > static_cast<int>(s.movies.size())) return 0;
  gmovie_play(s.movies[size_t(key - 1)],
              kGameMovieFadeOut | kGameMovieFadeIn | kGameMoviePauseMusic);
  // The film may leave another font set, and its running time would otherwise count as idle time:
  // one longer than two minutes would be followed by the screensaver.
  text_set_font(kFont);
  vex_detail::restart_idle_timer();
  vex_movie_list(-1);
  return 0;
}

// The alarm clock page --------------------------------------------------------------------------

void vex_draw_alarm_menu(int highlighted) {
  // Setting the view comes first because vex_draw_hit_points draws nothing unless the view is the
  // alarm menu.
  start_page(View::kAlarm);
  vex_print_line(text(kMsgAlarm), kVexLineCentred | kVexLineUnderlined, text_color());
  vex_draw_hit_points();
  set_line(kAlarmFirstLine);
  for (int entry = 1; entry <= s.alarm_entries; ++entry) {
    vex_print_line(text(kMsgHitPoints + entry), 0,
                   entry == highlighted ? highlight_color() : text_color());
    set_line(s.line + 1);
  }
  vex_make_line_buttons(kAlarmFirstLine, s.alarm_entries, 0);
}

namespace {

// The rest of an alarm entry; 1 when it was cut short.
int rest_for_entry(int entry) {
  // Hours of the day for entries 9 to 12; entry 12 waits for hour 0, midnight.
  static constexpr int kUntilHour[4] = {8, 12, 18, 0};
  if (entry == 1) return vex_rest(0, 10, 0);
  if (entry == 2) return vex_rest(0, 30, 0);
  // Entry 3 rests one hour and entry 8 six hours.
  if (entry >= 3 && entry <= 8) return vex_rest(entry - 2, 0, 0);
  if (entry >= 9 && entry <= 12) {
    int hours = 0, minutes = 0;
    vex_hours_until(&hours, &minutes, kUntilHour[entry - 9]);
    return vex_rest(hours, minutes, 0);
  }
  if (entry == 13) return vex_rest(0, 0, kVexRestUntilHealed);
  // Entry 14 can be chosen just when vex_window_init added a line for it.
  if (entry == 14) return vex_rest(0, 0, kVexRestUntilPartyHealed);
  return 0;
}

}  // namespace

int vex_alarm_page(int key) {
  if (key == kVexPageOpen) {
    // The refusal comes before anything is drawn, so the old page is still on the screen and the
    // -1 makes open_page keep it as the current one.
    if (critter_area_is_safe() == 0) {
      gsound_play_sfx_file(kRefusalSound);
      message_box(text(kMsgNotSafe));
      return -1;
    }
    vex_draw_alarm_menu(-1);
    return 0;
  }
  if (s.view != View::kAlarm || key < 1 || key > s.alarm_entries) return 0;
  gsound_play_sfx_file(kChoiceSound);
  // The chosen line stays lit while the rest runs, and the menu is drawn again unlit when it ends,
  // whether or not the rest was cut short.
  vex_draw_alarm_menu(key);
  rest_for_entry(key);
  gsound_play_sfx_file(kRestedSound);
  vex_draw_alarm_menu(-1);
  return 0;
}

// The window ------------------------------------------------------------------------------------

namespace {

bool greet() {
  int month = 0, day = 0;
  game_time_date(&month, &day, nullptr);
  const int message = vex_special_day_message(month, day);
  if (message == -1) return false;
  const Picture& art = s.art[kArtGreeting];
  const char* line = text(message);
  const int width = std::min(text_width(line), kLineWidth);
  // Centres the line on the middle of the greeting picture's width and puts it just below its
  // height. It is shown by the win_draw in vex_window_init and wiped by the first page opened.
  const int x = 329 + art.width / 2 - width / 2;
  const int y = 174 + art.height;
  draw_text_at(line, x, y, text_color());
  return true;
}

void clear_state() {
  // Pictures and messages must be given back before the assignment below, which overwrites their
  // handles.
  for (Picture& picture : s.art) release(&picture);
  if (s.messages_loaded) message_exit(&s.messages);
  s = Screen{};
}

}  // namespace

int vex_window_init(int mode) {
  s = Screen{};
  // The earlier state of each thing switched off is remembered, so closing turns on again just
  // what was on before.
  s.world_was_on = map_disable_world_processing() != 0;
  s.hex_cursor_was_on = gmouse_hex_cursor_visible() != 0;
  if (s.hex_cursor_was_on) gmouse_hide_hex_cursor();
  intface_indicators_hide();
  gmouse_set_cursor(kMouseCursorArrow);
  s.cycle_was_on = cycle_is_enabled() != 0;

  s.alarm_entries = kAlarmEntries;
  // The extra line, for resting until the party is healed, appears when there is more than one
  // active member and healing is needed. It is decided once, at opening.
  if (partyMemberActiveCount() > 1 && partyMemberNeedsHealing() != 0) ++s.alarm_entries;

  s.old_font = text_get_font();
  text_set_font(kFont);
  s.last_line = std::max(1, kPanelHeight / font_height() - 1);
  vex_load_datadisks();
  bool ok = message_init(&s.messages) == 1;
  // Set as soon as the list is initialised, even if loading the file then fails, so that
  // clear_state frees it in both cases.
  s.messages_loaded = ok;
  if (ok && message_load(&s.messages, kMessageFile) != 1) ok = false;
  // Stops at the first picture that fails; the later ones keep null handles, which release passes
  // over.
  for (int i = 0; ok && i < kArtCount; ++i) ok = lock(kArtNumbers[i], &s.art[i]);
  if (!ok) debug_printf("\n** Error loading vexpad graphics! **\n");
  if (ok) {
    s.window = win_add(0, 0, kScreenWidth, kScreenHeight, kColorBackground, kWindowFlags);
    if (s.window == -1) {
      debug_printf("\n** Error opening vexpad window! **\n");
      ok = false;
    }
  }
  // Undoes what has been done so far. The saved settings are used before clear_state wipes them.
  // Quests are not loaded yet at this point, so they need no freeing.
  if (!ok) {
    vex_free_datadisks();
    text_set_font(s.old_font);
    if (s.hex_cursor_was_on) gmouse_show_hex_cursor();
    if (s.world_was_on) map_enable_world_processing();
    intface_indicators_show();
    clear_state();
    return -1;
  }
  s.buf = win_get_buf(s.window);
  // The background covers the whole buffer, so it must go in before the date and the greeting.
  restore(0, 0, kScreenWidth, kScreenHeight);
  vex_draw_date();

  const Picture& alarm_up = s.art[kArtAlarmUp];
  int id = win_register_button(s.window, kAlarmButtonX, kAlarmButtonY, alarm_up.width,
                               alarm_up.height, -1, -1, -1, kKeyAlarm, alarm_up.pixels,
                               s.art[kArtAlarmDown].pixels, nullptr, kButtonTransparent);
  if (id != -1) win_register_button_sound_func(id, gsound_ib2_press, gsound_ib2_release);
  const Picture& page_up = s.art[kArtPageUp];
  for (int i = 0; i < 4; ++i) {
    // The fourth button sends 503, the close key, so it shuts the screen instead of opening a
    // page.
    id = win_register_button(s.window, kPageButtonX, kPageButtonY[i], page_up.width, page_up.height,
                             -1, -1, -1, kKeyFirstPage + i, page_up.pixels,
                             s.art[kArtPageDown].pixels, nullptr, kButtonTransparent);
    if (id != -1) win_register_button_sound_func(id, gsound_ib1_press, gsound_ib1_release);
  }

  const bool safe = critter_area_is_safe() != 0;
  // The greeting is left out when the screen goes straight to the alarm menu, which would cover
  // it.
  if (!(mode == 1 && safe)) greet();
  if (mode == 1 && !safe) {
    gsound_play_sfx_file(kRefusalSound);
    // The window is drawn first so that the refusal box appears over the finished screen. Mode
    // then falls to 0, which keeps vex_run from opening the alarm page and refusing a second time.
    win_draw(s.window);
    message_box(text(kMsgNotSafe));
    mode = 0;
  }
  vex_load_quests();
  gsound_play_sfx_file("vexon");
  win_draw(s.window);
  return mode;
}

void vex_window_exit() {
  bool debug = false;
  int value = 0;
  if (config_get_value(&game_config, "debug", "show_script_messages", &value) && value != 0) {
    debug = true;
  }
  if (debug) debug_printf("\nScript <Map Update>");
  // Map scripts get their update before the screen is taken down and the world set going again.
  scr_map_update_scripts();
  // Order matters from here: buttons before their window, the window before the pictures its
  // buttons were given, and the saved settings read before clear_state resets them.
  vex_free_line_buttons();
  if (s.window != -1) win_delete(s.window);
  vex_free_datadisks();
  vex_free_quests();
  text_set_font(s.old_font);
  if (s.world_was_on) map_enable_world_processing();
  if (s.cycle_was_on) cycle_enable();
  if (s.hex_cursor_was_on) gmouse_show_hex_cursor();
  intface_indicators_show();
  gmouse_set_cursor(kMouseCursorArrow);
  clear_state();
  intface_redraw();
}

// The loop --------------------------------------------------------------------------------------

namespace {

using PageFunc = int (*)(int key);
// Indexed by the key less 500. Key 503 closes the screen and does not get here, so the alarm key
// 504 uses the last place.
constexpr PageFunc kPages[5] = {vex_status_page, vex_automaps_page, vex_archives_page,
                                vex_alarm_page, vex_alarm_page};

void open_page(int page) {
  const int old = s.page;
  s.page = page;
  // A page that returns -1 refused to open, so later clicks go on to the page that is still on the
  // screen.
  if (kPages[page](kVexPageOpen) == -1) s.page = old;
}

void to_page(int key) {
  // Entry and paging keys pressed before a page has been opened are dropped, as -1 is no index
  // into kPages.
  if (s.page < 0) return;
  kPages[s.page](key);
}

}  // namespace

int vex_run(int mode) {
  // Asked before vex_window_init, so a refusal changes nothing that would need restoring.
  if (wmVexpadAvailable() == 0) {
    MessageListItem item;
    item.num = kMsgNotYet;
    const char* line = message_search(&game_misc_messages, &item) == 1 ? item.text : "";
    message_box(line);
    return 0;
  }
  mode = vex_window_init(mode);
  if (mode == -1) return -1;
  // Opening for the alarm works by feeding its key into the first pass in place of any real input,
  // so it takes the same path as a click on the alarm button.
  int first_key = mode == 1 ? kKeyAlarm : -1;
  int last_x = 0, last_y = 0;
  mouse_get_position(&last_x, &last_y);
  vex_detail::restart_idle_timer();
  bool done = false;
  while (!done) {
    const uint32_t start = get_time();
    int key = get_input();
    if (first_key != -1) {
      key = first_key;
      first_key = -1;
    }
    int x = 0, y = 0;
    mouse_get_position(&x, &y);
    const bool moved = x != last_x || y != last_y;
    last_x = x;
    last_y = y;
    if (key != -1 || moved) {
      vex_detail::restart_idle_timer();
    } else if (elapsed_time(s.idle_start) > kIdleMs) {
      vex_screensaver();
      vex_detail::restart_idle_timer();
      // The pointer is read again so that movement during the screensaver is not taken for
      // movement on the next pass. The key read before it is -1 here, so nothing below acts on it.
      mouse_get_position(&last_x, &last_y);
    }
    if (key == kKeyCtrlQ || key == kKeyCtrlX || key == kKeyAltX) {
      // Does not leave the loop by itself; the test of game_quit_state below does, once quitting
      // is confirmed.
      game_quit_with_confirm();
    } else if (key == kKeyEnter || key == kKeyEsc || key == 'P' || key == 'p' || key == kKeyClose) {
      done = true;
    } else if (key == kKeyF12) {
      dump_screen();
    } else if (key >= kKeyFirstPage && key <= kKeyAlarm && key != kKeyClose) {
      open_page(key - kKeyFirstPage);
    } else if (key >= kKeyNegativeEntry && key <= kKeyLastEntry) {
      to_page(key - kKeyEntryBase);
    } else if (key == kKeyBottom) {
      to_page(kVexPageBottom);
    } else if (key == kKeyPageDown) {
      to_page(kVexPageDown);
    } else if (key == kKeyPageUp) {
      to_page(kVexPageUp);
    }
    // Tested after the key has been handled, so a quit or close asked for inside a page ends the
    // loop in the same pass, without the pause that fills out a normal one.
    if (game_quit_state != 0 || s.close_requested) done = true;
    if (!done) input_finish_pass(start, kInputPassMs);
  }
  vex_window_exit();
  return 0;
}
