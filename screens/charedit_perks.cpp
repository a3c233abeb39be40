// The character editor's level-up, its list dialogs (a perk to take, a
// fourth tag skill, a trait to swap) and the karma tables with the karma
// folder they fill.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "files/db.h"
#include "game/game_input.h"
#include "game/main.h"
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
#include "rules/perk.h"
#include "rules/skill.h"
#include "rules/stat.h"
#include "rules/trait.h"
#include "screens/charedit_internal.h"
#include "screens/worldmap/worldmap.h"
#include "sound/gsound.h"
#include "world/art.h"
#include "world/object.h"

namespace charedit_detail {

// Grants level-up rewards, runs modal pick lists over one shared window, and turns karma data into
// folder rows. CharEditLevelUp adds skill points level by level, raises the free-perk flag and
// opens the perk dialog. A perk that needs a further choice runs the tag or trait list inside that
// still open window, and cancelling there takes the perk back. The lists share one dialog record,
// so they must run one after another and only while the window is open. The editor's snapshot
// shows what is new and what to put back. Karma tables must be loaded before their rows can be
// listed.
const Town kTowns[kTownCount] = {{47, 0},  {48, 2},  {49, 1},  {50, 4},  {51, 5},
                                 {52, 3},  {53, 8},  {54, 6},  {55, 7},  {56, 13},
                                 {57, 10}, {59, 11}, {61, 14}, {63, 17}, {64, 19},
                                 {65, 18}, {66, 25}, {294, 9}, {308, 20}};
// The position of a row matters as well as its contents: CharEditListKarma adds the index to 1004
// and 1104 to find the texts. The row for variable 23 has index 2, so it uses messages 1006 and
// 1106. Moving or inserting a row shifts the texts of those after it.
const Addiction kAddictions[kAddictionCount] = {{21, 142}, {22, 126}, {23, 140},  {24, 144},
                                                {25, 145}, {26, 52},  {296, 136}, {295, 149}};

namespace {

// The perks and traits the level-up and the dialogs look at.
constexpr int kPerkStudy = 18;       // two more skill points a level and on taking it
constexpr int kPerkHardiness = 28;   // four more hit points on taking it
constexpr int kPerkFourthTag = 51;   // a fourth tagged skill
constexpr int kPerkTraitSwap = 52;   // one trait exchanged for another
constexpr int kTraitStudious = 14;   // five more skill points, a perk every fourth level
constexpr int kTraitTalented = 15;   // five fewer skill points a level
constexpr int kPerkCountStop = 37;   // no free perk once this many are held
constexpr int kSkillPointsCap = 99;  // unspent skill points at most
constexpr int kLevelSkillPoints = 5;
constexpr int kTraitSkillPoints = 5;
constexpr int kStudySkillPoints = 2;
constexpr int kHardinessHitPoints = 4;

// The dialog window and what is drawn in it.
constexpr int kDialogArt = 86;
constexpr int kDialogX = 33;
constexpr int kDialogY = 91;
constexpr int kDialogW = 573;
constexpr int kDialogH = 230;
constexpr int kListX = 45;
constexpr int kListY = 43;
constexpr int kListW = 192;
constexpr int kListH = 129;
// The list's top in screen coordinates, 91 + 43 = 134, used to turn the mouse position into a row.
constexpr int kListScreenY = kDialogY + kListY;
constexpr int kRankX = 207;
constexpr int kTitleX = 49;
constexpr int kTitleY = 16;
constexpr int kTitleStripY = 15;
constexpr int kTitleStripW = 206;
constexpr int kDoneX = 48;
constexpr int kCancelX = 153;
constexpr int kButtonsY = 186;
constexpr int kDoneLabelX = 69;
constexpr int kCancelLabelX = 171;
constexpr int kArrowX = 25;
constexpr int kArrowUpY = 46;

// The card inside the dialog.
constexpr int kCardX = 280;
constexpr int kCardW = 293;
constexpr int kCardRuleEnd = 545;
constexpr int kCardTitleY = 27;
constexpr int kCardSubtitleGap = 8;
constexpr int kCardPictureX = 413;
constexpr int kCardPictureY = 64;
constexpr int kCardTextY = 70;
constexpr int kCardWrapNarrow = 133;
constexpr int kCardWrapAdd = 125;
constexpr int kNearBlackSearchFrom = 150;
constexpr int kNearBlackNarrowBelow = 8;

// Button codes and art of the dialog.
constexpr int kDialogDone = 500;
constexpr int kDialogList = 501;
constexpr int kDialogCancel = 502;
// A press code starts the repeat loop in CharEditListDialogLoop and the matching release code ends
// it.
constexpr int kDialogUpPress = 572;
constexpr int kDialogDownPress = 573;
constexpr int kDialogUpRelease = 574;
constexpr int kDialogDownRelease = 575;
constexpr int kArtButtonUp = 8;
constexpr int kArtButtonDown = 9;
constexpr int kArtArrowUpUp = 199;
constexpr int kArtArrowUpDown = 200;
constexpr int kArtArrowDownUp = 181;
constexpr int kArtArrowDownDown = 182;
constexpr double kArrowRepeatThreshold = 14.4;
constexpr uint32_t kDoubleClickMs = 700;
// Matches no clickable row, since those start at 0.
constexpr int kNoClick = -2;

// "editor.msg" numbers.
constexpr int kMsgDone = 100;
constexpr int kMsgCancel = 102;
constexpr int kMsgKarma = 125;
constexpr int kMsgKarmaDefault = 128;
constexpr int kMsgPerkTitle = 152;
constexpr int kMsgNewTraitTitle = 153;
constexpr int kMsgDropTraitTitle = 154;
constexpr int kMsgTagTitle = 155;
constexpr int kMsgAddictionLine = 1004;
constexpr int kMsgAddictionCard = 1104;
constexpr int kMsgReputation = 4000;
constexpr int kMsgAddictions = 4001;
constexpr int kMsgReputationCard = 4100;
constexpr int kMsgAddictionsCard = 4101;
constexpr int kPictureKarmaDefault = 47;
constexpr int kPictureReputation = 48;
constexpr int kPictureAddictions = 53;

constexpr char kAcceptSound[] = "ib1p1xx1";
constexpr char kCardSound[] = "isdxxxx1";

constexpr char kKarmaFile[] = "data\\karmavar.txt";
constexpr char kGenRepFile[] = "data\\genrep.txt";
constexpr int kTableLineSize = 256;
constexpr char kTableDelimiters[] = " \t,";
constexpr int kTextSize = 256;

// The name is borrowed, not copied, so the text behind it must stay valid for as long as the entry
// is in the list.
struct ListEntry {
  int16_t id;
  const char* name;
};

// One instance serves the perk dialog and the tag and trait lists run inside it. A window of -1
// means closed. The background pixels belong to the lock in background_handle and must not be read
// after it is released.
struct Dialog {
  int window = -1;
  CacheEntry* background_handle = nullptr;
  const uint8_t* background = nullptr;
  int background_w = 0;
  int background_h = 0;
  std::vector<ListEntry> list;
  ListView view = {0, 0, 0};
  // The row of the last click, relative to the top of the visible part. A second click on it
  // accepts the entry.
  int last_click = kNoClick;
  uint32_t click_time = 0;
  // The dialog's own card memory.
  int last_picture = -1;
  char last_title[64] = {};
  // False until the first card of a list has been drawn, which keeps that first card silent.
  bool card_shown = false;
};

Dialog dialog;
// Kept in ascending order of global variable, so karma itself, variable 0, is listed first.
std::vector<KarmaVar> karma_vars;
// Kept in descending order of minimum; ce_genrep_title relies on this.
std::vector<GenRep> gen_reps;

Object* player() { return obj_dude; }

// ----- level-up -----

int held_perk_count(int stop) {
  // Counts perks held rather than ranks: three ranks of one perk add 1. Counting ends at the stop
  // value, so a result equal to it means that many or more.
  int count = 0;
  for (int perk = 0; perk < kPerkCount && count < stop; ++perk) {
    if (perk_level(player(), perk) > 0) ++count;
  }
  return count;
}

// The skill points one level gives.
int64_t level_skill_points() {
  // Intelligence 8 with one rank of perk 18 gives 2 * 8 + 5 + 2 * 1 = 23. Trait 14 would raise
  // that to 28 and trait 15 would lower it to 18; with both they cancel out.
  int64_t points = 2 * int64_t(stat_get_base(player(), kStatIntelligence)) + kLevelSkillPoints +
                   kStudySkillPoints * int64_t(perk_level(player(), kPerkStudy));
  if (trait_is_selected(kTraitStudious)) points += kTraitSkillPoints;
  // The floor at 0 keeps a very low base Intelligence from taking away points already saved up.
  if (trait_is_selected(kTraitTalented)) points = std::max<int64_t>(points - kTraitSkillPoints, 0);
  return points;
}

// The total saturates and the excess is lost: 90 unspent points plus 23 are stored as 99. The sum
// is made in 64 bits so that it cannot overflow before it is clamped.
void add_skill_points(int64_t points) {
  const int64_t total = int64_t(stat_pc_get(kPcStatUnspentSkillPoints)) + points;
  stat_pc_set(kPcStatUnspentSkillPoints, int(std::clamp<int64_t>(total, 0, kSkillPointsCap)));
}

// ----- the dialog's drawing -----

uint8_t* dialog_buf() { return dialog.window == -1 ? nullptr : win_get_buf(dialog.window); }

// Copies a rectangle of the dialog's background back into its window.
void restore(int x, int y, int w, int h) {
  uint8_t* buf = dialog_buf();
  if (buf == nullptr || dialog.background == nullptr) return;
  // The size is cut to the smaller of picture and window, so neither buffer is overrun at the
  // right or bottom. The card area at x 280 may be at most 573 - 280 = 293 wide, which it is
  // exactly. Callers must pass x and y that are not negative.
  w = std::min(w, std::min(dialog.background_w, kDialogW) - x);
  h = std::min(h, std::min(dialog.background_h, kDialogH) - y);
  if (w <= 0 || h <= 0) return;
  buf_to_buf(dialog.background + size_t(y) * size_t(dialog.background_w) + size_t(x), w, h,
             dialog.background_w, buf + size_t(y) * kDialogW + size_t(x), kDialogW);
}

// Text at (x, y) of the dialog in the current font, cut at its edges.
void put_text(const char* text, int x, int y, int color) {
  uint8_t* buf = dialog_buf();
  if (buf == nullptr || text == nullptr || x < 0 || y < 0 || x >= kDialogW) return;
  // A line that would cross the bottom edge is left out whole, whereas one that is too wide is
  // limited to the space on its right.
  if (y + text_height() > kDialogH) return;
  text_to_buf(buf + size_t(y) * kDialogW + size_t(x), text, kDialogW - x, kDialogW, color);
}

// Wipes the title strip first, because the tag and trait lists replace the perk title in the same
// window. The font is set before the wipe as the strip's height depends on it.
void draw_title(int message) {
  const int old_font = text_get_font();
  text_set_font(kFontHeading);
  restore(kTitleX, kTitleStripY, kTitleStripW, text_height() + 2);
  put_text(ce_text(message), kTitleX, kTitleY, ce_color(Colour::kLabelUp));
  text_set_font(old_font);
}

void draw_list() {
  restore(kListX, kListY, kListW, kListH);
  const int old_font = text_get_font();
  text_set_font(kFontList);
  const int step = text_height() + 2;
  // The view's row counts from its top, not from the start of the list: with top 5 and row 3,
  // entry 8 is the highlighted one.
  const ListView& v = dialog.view;
  for (int r = 0; r < kListRows && v.top + r < int(dialog.list.size()); ++r) {
    const ListEntry& entry = dialog.list[size_t(v.top + r)];
    const int color = ce_color(r == v.row ? Colour::kSelected : Colour::kNormal);
    const int y = kListY + r * step;
    // Stopping here keeps text inside the rectangle restored above; anything drawn below it would
    // stay on screen after the next scroll.
    if (y + text_height() > kListY + kListH) break;
    put_text(entry.name, kListX, y, color);
  }
  text_set_font(old_font);
}

// The ranks beside the perk list's rows.
void draw_perk_ranks() {
  // Must follow draw_list and never replace it. Nothing is wiped here: the ranks at x 207 lie
  // inside the list area, which spans 45 to 237, so it is draw_list that removes the old ones.
  const int old_font = text_get_font();
  text_set_font(kFontList);
  const int step = text_height() + 2;
  const ListView& v = dialog.view;
  for (int r = 0; r < kListRows && v.top + r < int(dialog.list.size()); ++r) {
    const int y = kListY + r * step;
    if (y + text_height() > kListY + kListH) break;
    const int rank = perk_level(player(), dialog.list[size_t(v.top + r)].id);
    if (rank <= 0) continue;
    char text[16];
    std::snprintf(text, sizeof(text), "(%d)", rank);
    put_text(text, kRankX, y, ce_color(r == v.row ? Colour::kSelected : Colour::kNormal));
  }
  text_set_font(old_font);
}

// A missing name compares as an empty one and so sorts first. The comparison is by bytes, which
// puts capitals ahead of small letters.
bool CharEditCompareListNames(const ListEntry& a, const ListEntry& b) {
  return std::strcmp(a.name != nullptr ? a.name : "", b.name != nullptr ? b.name : "") < 0;
}

// Stable, so entries with equal names keep the order in which they were added. It moves entries,
// so pointers from selected_entry and the highlighted position may mean another entry afterwards.
void sort_list() {
  std::stable_sort(dialog.list.begin(), dialog.list.end(), CharEditCompareListNames);
}

// Call it after the list is filled, as the count is taken from the list. Forgetting the last card
// makes the first card of the new list appear without a sound.
void reset_view() {
  dialog.view = {int(dialog.list.size()), 0, 0};
  dialog.last_picture = -1;
  dialog.last_title[0] = '\0';
  dialog.card_shown = false;
}

// Null when the list is empty or the view points outside it. The pointer refers into the list and
// must not be used once the list is changed or cleared.
const ListEntry* selected_entry() {
  const int index = dialog.view.top + dialog.view.row;
  if (index < 0 || index >= int(dialog.list.size())) return nullptr;
  return &dialog.list[size_t(index)];
}

// The leftmost column of a picture with a near-black pixel (its brightest
// five-bit component below 2), searched from the given column leftwards.
int near_black_column(const uint8_t* pixels, int w, int h, int from) {
  int column = from;
  for (int y = 0; y < h; ++y) {
    // Each row is searched only left of the best column so far, so the result can only shrink.
    // After a hit at column 40, the next row looks at 0 to 39. With no hit at all the starting
    // column comes back.
    for (int x = 0; x < std::min(w, column); ++x) {
      int r = 0;
      int g = 0;
      int b = 0;
      color_get_entry(pixels[size_t(y) * size_t(w) + size_t(x)], &r, &g, &b);
      // Palette components are six-bit.
      if (std::max({r, g, b}) >> 1 < 2) {
        column = x;
        break;
      }
    }
  }
  return column;
}

// The list is drawn before the ranks, which sit on top of it. The card area is wiped even when
// nothing is selected, so an empty list leaves no old card behind.
void CharEditPerkDialogRefresh() {
  draw_list();
  draw_perk_ranks();
  restore(kCardX, 0, kCardW, kDialogH);
  if (const ListEntry* entry = selected_entry()) {
    const int rank = perk_level(player(), entry->id);
    char subtitle[16];
    std::snprintf(subtitle, sizeof(subtitle), "(%d)", rank);
    // The rank goes beside the title only if the character already holds the perk; at rank 0 a
    // null subtitle leaves it out.
    CharEditShowDialogCard(perk_image(entry->id), perk_name(entry->id),
                           rank > 0 ? subtitle : nullptr, perk_description(entry->id));
  }
  win_draw(dialog.window);
}

// Handed to run_list as its refresh callback: it runs once when the list opens and again after
// clicks and scroll keys. The card routine draws over what is there, so the area has to be wiped
// first.
void CharEditTagDialogRefresh() {
  draw_list();
  restore(kCardX, 0, kCardW, kDialogH);
  if (const ListEntry* entry = selected_entry()) {
    CharEditShowDialogCard(skill_image(entry->id), skill_name(entry->id), nullptr,
                           skill_description(entry->id));
  }
  win_draw(dialog.window);
}

void CharEditTraitDialogRefresh() {
  draw_list();
  restore(kCardX, 0, kCardW, kDialogH);
  if (const ListEntry* entry = selected_entry()) {
    CharEditShowDialogCard(trait_image(entry->id), trait_name(entry->id), nullptr,
                           trait_description(entry->id));
  }
  win_draw(dialog.window);
}

// ----- the dialog's window -----

struct DialogButton {
  int x;
  int y;  // -1: below the scroll-up arrow
  int up_art;
  int down_art;
  // Codes sent for pressing, releasing and leaving the button, with -1 for no code.
  int press;
  int release;
  // The arrows use their release code here too, so sliding off an arrow with the mouse still held
  // also ends the scrolling.
  int exit;
  bool release_sound;
};

// The scroll-up arrow must come before the scroll-down arrow, because open_dialog learns where to
// place the second while it handles the first.
constexpr DialogButton kDialogButtons[] = {
    {kDoneX, kButtonsY, kArtButtonUp, kArtButtonDown, -1, kDialogDone, -1, true},
    {kCancelX, kButtonsY, kArtButtonUp, kArtButtonDown, -1, kDialogCancel, -1, true},
    {kArrowX, kArrowUpY, kArtArrowUpUp, kArtArrowUpDown, kDialogUpPress, kDialogUpRelease,
     kDialogUpRelease, false},
    {kArrowX, -1, kArtArrowDownUp, kArtArrowDownDown, kDialogDownPress, kDialogDownRelease,
     kDialogDownRelease, false},
};
constexpr int kDialogButtonCount = int(sizeof(kDialogButtons) / sizeof(kDialogButtons[0]));

// Button i keeps its up picture at 2 * i and its down picture at 2 * i + 1. They stay locked for
// as long as the window lives, since the buttons are registered with pointers to these pixels.
CacheEntry* button_handles[2 * kDialogButtonCount] = {};

// Also cleans up a half-built dialog, as each resource is released only if it is held and is then
// marked as gone. The window goes before the pictures because its buttons still refer to them.
void close_dialog() {
  // Deleting the window deletes its buttons.
  if (dialog.window != -1) win_delete(dialog.window);
  dialog.window = -1;
  for (CacheEntry*& handle : button_handles) {
    if (handle != nullptr) art_unlock(handle);
    handle = nullptr;
  }
  if (dialog.background_handle != nullptr) art_unlock(dialog.background_handle);
  dialog.background_handle = nullptr;
  dialog.background = nullptr;
  dialog.list.clear();
}

// Builds the dialog in order: background, window, buttons, list area, labels. Once the background
// is locked, any later failure closes everything opened so far, so a caller that gets false has
// nothing to release.
bool open_dialog() {
  int w = 0;
  int h = 0;
  const uint8_t* pixels = art_lock_frame_data_size(art_id(kArtInterface, kDialogArt, 0, 0, 0),
                                                   &dialog.background_handle, &w, &h);
  if (pixels == nullptr) return false;
  dialog.background = pixels;
  dialog.background_w = w;
  dialog.background_h = h;
  dialog.window =
      win_add(kDialogX, kDialogY, kDialogW, kDialogH, kColorBackground, kWinDontRaise | kWinModal);
  if (dialog.window == -1) {
    close_dialog();
    return false;
  }
  uint8_t* buf = dialog_buf();
  // Clears the window first so that a background smaller than 573 by 230 leaves plain zero pixels
  // around it and not leftover memory.
  std::memset(buf, 0, size_t(kDialogW) * kDialogH);
  blit_clipped(pixels, w, h, w, buf, kDialogW, kDialogH, 0, 0);

  int arrow_bottom = kArrowUpY;
  for (int i = 0; i < kDialogButtonCount; ++i) {
    const DialogButton& spec = kDialogButtons[i];
    int up_w = 0;
    int up_h = 0;
    int down_w = 0;
    int down_h = 0;
    uint8_t* up = art_lock_frame_data_size(art_id(kArtInterface, spec.up_art, 0, 0, 0),
                                           &button_handles[2 * i], &up_w, &up_h);
    uint8_t* down = art_lock_frame_data_size(art_id(kArtInterface, spec.down_art, 0, 0, 0),
                                             &button_handles[2 * i + 1], &down_w, &down_h);
    if (up == nullptr || down == nullptr) {
      close_dialog();
      return false;
    }
    // The scroll-down arrow stands one pixel below the scroll-up arrow's
    // down picture.
    if (spec.up_art == kArtArrowUpUp) arrow_bottom = kArrowUpY + 1 + down_h;
    // With a picture 12 pixels high, the scroll-down arrow lands at 46 + 1 + 12 = 59.
    const int y = spec.y == -1 ? arrow_bottom : spec.y;
    const int id =
        win_register_button(dialog.window, spec.x, y, up_w, up_h, -1, spec.exit, spec.press,
                            spec.release, up, down, nullptr, kButtonTransparent);
    if (id == -1) {
      close_dialog();
      return false;
    }
    win_register_button_sound_func(id, gsound_ib1_press,
                                   spec.release_sound ? gsound_ib1_release : nullptr);
  }
  // A button without pictures covers the whole list. Its code says only that the list was clicked;
  // the dialog loop works out the row from the mouse position.
  if (win_register_button(dialog.window, kListX, kListY, kListW, kListH, -1, -1, -1, kDialogList,
                          nullptr, nullptr, nullptr, 0) == -1) {
    close_dialog();
    return false;
  }

  const int old_font = text_get_font();
  text_set_font(kFontHeading);
  const int label = ce_color(Colour::kLabelUp);
  put_text(ce_text(kMsgPerkTitle), kTitleX, kTitleY, label);
  put_text(ce_text(kMsgDone), kDoneLabelX, kButtonsY, label);
  put_text(ce_text(kMsgCancel), kCancelLabelX, kButtonsY, label);
  text_set_font(old_font);
  return true;
}

// Runs one list in the open dialog: its title, entries and card. 1 when an
// entry was accepted (its id in *chosen), else 0.
int run_list(int title, void (*refresh)(), int* chosen) {
  // Expects an open window and a list already filled by the caller. Sorting has to come before the
  // first refresh, or the highlighted row would change its meaning after being shown.
  draw_title(title);
  sort_list();
  reset_view();
  refresh();
  const int result = CharEditListDialogLoop(int(dialog.list.size()), refresh);
  // The choice is looked up before the caller refills the list for its next question. The id is
  // written only on acceptance, so *chosen keeps its old value after a cancel.
  const ListEntry* entry = selected_entry();
  if (result != 1 || entry == nullptr) return 0;
  *chosen = entry->id;
  return 1;
}

// ----- the karma tables -----

// Splits a line of a table into its first `want` decimal fields; false for a
// comment, an empty line or one with fewer fields.
bool table_fields(char* line, int32_t* fields, int want) {
  // The line is cut up in place, so the caller's buffer is no longer whole afterwards.
  line[std::strcspn(line, "\r\n")] = '\0';
  char* p = line;
  while (*p == ' ' || *p == '\t' || *p == '\v' || *p == '\f') ++p;
  if (*p == '#') return false;
  int count = 0;
  char* save = nullptr;
  // Runs of delimiters count as one, so "5, 7" and "5,,7" both give the fields 5 and 7. Fields
  // beyond the wanted number are ignored.
  for (char* field = strtok_r(p, kTableDelimiters, &save); field != nullptr && count < want;
       field = strtok_r(nullptr, kTableDelimiters, &save)) {
    // Text that is not a number reads as 0 and still counts as a field.
    const long long value = std::strtoll(field, nullptr, 10);
    // Values too large for 32 bits are held at the limit: 3000000000 becomes 2147483647.
    fields[count++] = int32_t(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
  }
  return count == want;
}

// Reads a table's lines of `want` fields; -1 when the file is missing or
// memory ran out.
template <typename Row>
int read_table(const char* name, int want, std::vector<Row>& rows, bool (*keep)(const Row&)) {
  // A reload replaces the old rows and does not add to them; they are gone even if the file then
  // fails to open.
  rows.clear();
  XFile* stream = db_fopen(name, "rt");
  if (stream == nullptr) return -1;
  char line[kTableLineSize];
  int result = 0;
  while (db_fgets(line, sizeof(line), stream) != nullptr) {
    // Room for four fields, so `want` must not exceed 4.
    int32_t fields[4] = {};
    if (!table_fields(line, fields, want)) continue;
    Row row;
    // The row is filled byte for byte, so its type must be plain 32-bit fields in the order of the
    // file's columns and no larger than this array. Reordering the struct's members would silently
    // swap columns.
    std::memcpy(&row, fields, sizeof(row));
    if (!keep(row)) continue;
    try {
      rows.push_back(row);
    } catch (const std::bad_alloc&) {
      // The exception is caught here so that the stream is still closed below. Rows read so far
      // remain, and the loaders discard them when they see -1.
      result = -1;
      break;
    }
  }
  db_fclose(stream);
  return result;
}

// The row's number is later used to look up a global variable, so it is checked on loading. With
// 700 variables, 0 to 699 pass. A rejected line is logged and skipped without failing the load.
bool karma_var_in_range(const KarmaVar& row) {
  if (row.global >= 0 && row.global < game_global_vars_count()) return true;
  debug_printf("\n *** karmavar.txt: global variable %d out of range, line skipped ***\n",
               int(row.global));
  return false;
}

// Accepts every row, including negative minimums; read_table needs some test to call.
bool any_gen_rep(const GenRep&) { return true; }

// ----- the karma folder -----

const char* text_or_empty(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

// ----- level-up -----

void CharEditGrantLevels(int from, int to) {
  // Covers the levels after `from` up to and including `to`. Going from 2 to 6 grants points four
  // times, for levels 3, 4, 5 and 6. If `to` is not above `from`, nothing is granted.
  EditorState& st = ce_state();
  // A last level below 1 (a damaged save) starts from the first level.
  for (int level = std::max(from, 1) + 1; level <= std::min(to, kPcLevelMax); ++level) {
    add_skill_points(level_skill_points());
    const int every = trait_is_selected(kTraitStudious) ? 4 : 3;
    // The flag is set, not counted: going from 2 to 6 without trait 14 passes the perk levels 3
    // and 6 but leaves one free perk.
    if (held_perk_count(kPerkCountStop) < kPerkCountStop && level % every == 0) st.free_perk = 1;
  }
}

// Returns 1 when finished, even if no perk was picked, and -1 when the dialog could not be opened.
int CharEditLevelUp() {
  EditorState& st = ce_state();
  const int level = stat_pc_get(kPcStatLevel);
  if (level != st.last_level && level <= kPcLevelMax) CharEditGrantLevels(st.last_level, level);
  if (st.free_perk != 0) {
    // The perk folder is brought up before the dialog covers part of the screen, and drawn again
    // afterwards to show the result.
    st.folder = kFolderPerks;
    CharEditDrawFolder();
    if (st.window != -1) win_draw(st.window);
    const int result = CharEditPerkDialog();
    if (result == -1) {
      debug_printf("\n *** Error running perks dialog! ***\n");
      return -1;
    }
    CharEditDrawFolder();
    // The flag is cleared only when a perk was really taken. After a cancel it stays set, so the
    // next call offers the perk again.
    if (result == 1) st.free_perk = 0;
  }
  // Remembering the level prevents a second call at the same level from granting its points again.
  st.last_level = level;
  return 1;
}

// ----- the list dialogs -----

void CharEditListKey(ListView& v, int key) {
  // An empty list has no valid row, so the view is pinned to zero before the arithmetic below
  // could produce negative positions.
  if (v.count <= 0) {
    v.top = 0;
    v.row = 0;
    return;
  }
  // True when all entries fit on one page; then the top stays at 0 and only the highlight moves.
  const bool few = v.count < kListRows + 1;
  switch (key) {
    case kKeyHome:
      v.top = 0;
      v.row = 0;
      break;
    case kKeyUp:
      // The list scrolls under a fixed highlight until its top is reached, and only then does the
      // highlight climb. Top 2 and row 3 become top 1 and row 3, so the selection goes from entry
      // 5 to entry 4.
      if (v.top > 0) {
        --v.top;
      } else {
        v.row = std::max(v.row - 1, 0);
      }
      break;
    case kKeyPageUp:
      // A page is simply kListRows single steps, so it stops at the ends by the same rules as one
      // step.
      for (int i = 0; i < kListRows; ++i) CharEditListKey(v, kKeyUp);
      break;
    case kKeyEnd:
      if (few) {
        v.row = v.count - 1;
      } else {
        v.top = v.count - kListRows;
        v.row = kListRows - 1;
      }
      break;
    // A long list scrolls until its last page shows, then the highlight moves down. With three
    // more entries than rows, the top runs from 0 to 3 and further presses lower the row until it
    // reaches kListRows - 1.
    case kKeyDown:
      if (few) {
        v.row = std::min(v.row + 1, v.count - 1);
      } else if (v.top + 1 > v.count - kListRows) {
        v.top = v.count - kListRows;
        v.row = std::min(v.row + 1, kListRows - 1);
      } else {
        ++v.top;
      }
      break;
    case kKeyPageDown:
      for (int i = 0; i < kListRows; ++i) CharEditListKey(v, kKeyDown);
      break;
    default:
      break;
  }
}

// Returns 1 for accept and 2 for cancel, and treats a request to quit the game as a cancel. The
// choice itself is left in dialog.view, which the caller reads through selected_entry. The view's
// top and row must be set before the call.
int CharEditListDialogLoop(int count, void (*refresh)()) {
  ListView& v = dialog.view;
  v.count = count;
  dialog.last_click = kNoClick;
  dialog.click_time = get_time();
  // With nothing to choose, whatever would accept cancels.
  const bool empty = count <= 0;
  while (true) {
    const uint32_t start = get_time();
    const int key = get_input();
    if (game_quit_state != 0 || key == kKeyEsc || key == kDialogCancel) return 2;
    if (key == kKeyEnter) {
      if (empty) return 2;
      gsound_play_sfx_file(kAcceptSound);
      return 1;
    }
    // No sound is played here, unlike for Enter, because the button was registered with its own
    // release sound.
    if (key == kDialogDone) return empty ? 2 : 1;
    if (key == kDialogList) {
      if (empty) return 2;
      int x = 0;
      int y = 0;
      mouse_get_position(&x, &y);
      const int old_font = text_get_font();
      text_set_font(kFontList);
      const int step = std::max(text_height() + 2, 1);
      text_set_font(old_font);
      // If a row is 12 pixels high, a click at y 160 gives (160 - 134) / 12 = row 2. Clicks below
      // the last entry count as that entry, which keeps the row valid in short lists.
      const int row = std::clamp((y - kListScreenY) / step, 0, std::min(count - 1, kListRows - 1));
      if (row == dialog.last_click) {
        gsound_play_sfx_file(kAcceptSound);
        return 1;
      }
      v.row = row;
      dialog.last_click = row;
      dialog.click_time = get_time();
      refresh();
    } else if (key == kKeyHome || key == kKeyUp || key == kKeyPageUp || key == kKeyEnd ||
               key == kKeyDown || key == kKeyPageDown) {
      if (key == kKeyEnd && empty) return 2;
      CharEditListKey(v, key);
      // Scrolling can put another entry on the same row, so an earlier click must not make the
      // next one accept.
      dialog.last_click = kNoClick;
      refresh();
    } else if (key == kDialogUpPress || key == kDialogDownPress) {
      const int release = key == kDialogUpPress ? kDialogUpRelease : kDialogDownRelease;
      const int step_key = key == kDialogUpPress ? kKeyUp : kKeyDown;
      dialog.last_click = kNoClick;
      // Holding an arrow stays in this inner loop, which keeps stepping until the release code or
      // a quit arrives. Other input read meanwhile is dropped.
      Repeat repeat;
      while (true) {
        const uint32_t pass = get_time();
        bool step = false;
        int wait_ms = 0;
        ce_repeat_pass(repeat, kArrowRepeatThreshold, &step, &wait_ms);
        if (step) {
          CharEditListKey(v, step_key);
          refresh();
        }
        // Waits at least one millisecond, so a repeat delay of zero does not turn into a busy
        // loop.
        input_finish_pass(pass, uint32_t(std::max(wait_ms, 1)));
        const int next = get_input();
        if (next == release || game_quit_state != 0) break;
      }
      if (game_quit_state != 0) return 2;
    } else if (key == -1 && elapsed_time(dialog.click_time) > kDoubleClickMs) {
      // Forgets the first click once 700 milliseconds have passed without input: after a click at
      // 1000, a pass at 1701 clears it. A later click on the same row then only selects.
      dialog.last_click = kNoClick;
      dialog.click_time = get_time();
    }
    input_finish_pass(start, kInputPassMs);
  }
}

// Draws over what is already in the card area, so the caller wipes it first. Returns -1 with
// nothing drawn if the window is closed or the picture cannot be locked.
int CharEditShowDialogCard(int picture, const char* title, const char* subtitle,
                           const char* description) {
  uint8_t* buf = dialog_buf();
  if (buf == nullptr) return -1;
  CacheEntry* handle = nullptr;
  int w = 0;
  int h = 0;
  const uint8_t* pixels =
      art_lock_frame_data_size(art_id(kArtSkilldex, picture, 0, 0, 0), &handle, &w, &h);
  if (pixels == nullptr) return -1;
  blit_clipped(pixels, w, h, w, buf, kDialogW, kDialogH, kCardPictureX, kCardPictureY);
  // Must be measured before the unlock below, as the pixels may not be read after it.
  const int column = near_black_column(pixels, w, h, kNearBlackSearchFrom);
  art_unlock(handle);

  title = text_or_empty(title);
  const int ink = ce_color(Colour::kCard);
  const int old_font = text_get_font();
  text_set_font(kFontTitle);
  const int title_h = text_height();
  const int title_w = text_width(title);
  put_text(title, kCardX, kCardTitleY, ink);
  if (subtitle != nullptr) {
    text_set_font(kFontList);
    // Places the smaller text so that it ends four pixels above the title's bottom. With a title
    // 20 high and list text 10 high, y is 27 + 20 - 4 - 10 = 33, so it ends at 43 against the
    // title's 47.
    put_text(subtitle, kCardX + kCardSubtitleGap + title_w,
             kCardTitleY + title_h - 4 - text_height(), ink);
  }
  // Two adjacent lines make a rule two pixels thick under the title.
  for (int dy = 0; dy < 2; ++dy) {
    const int y = kCardTitleY + title_h + dy;
    if (y < kDialogH) draw_line(buf, kDialogW, kCardX, y, kCardRuleEnd, y, ink);
  }

  text_set_font(kFontList);
  description = text_or_empty(description);
  // Lets text run into the picture's empty left part. The picture starts 413 - 280 = 133 pixels
  // into the card, so the narrow wrap stops at its edge. Otherwise the text ends 8 pixels short of
  // the dark column: column 20 gives 145, and the picture's column 20 lies at 153. With no dark
  // column the width is 150 + 125 = 275.
  const int wrap = column < kNearBlackNarrowBelow ? kCardWrapNarrow : column + kCardWrapAdd;
  uint16_t starts[kWordWrapMaxStarts];
  uint16_t count = 0;
  // Even when the wrap reports failure, the lines it did find are drawn. Line i runs from
  // starts[i] to starts[i + 1], so it takes two starts to make one line.
  if (windowWordWrap(description, wrap, starts, &count) == 0 || count > 1) {
    int y = kCardTextY;
    for (int i = 0; i + 1 < count; ++i) {
      if (starts[i] == kWordWrapUnused || starts[i + 1] == kWordWrapUnused) break;
      const int begin = starts[i];
      // The end is held to the text's length so that a last start beyond it cannot make the copy
      // read too far.
      const int end = std::min<int>(starts[i + 1], int(std::strlen(description)));
      if (end < begin) break;
      char line[kTextSize];
      const int n = std::min(end - begin, kTextSize - 1);
      std::memcpy(line, description + begin, size_t(n));
      line[n] = '\0';
      put_text(line, kCardX, y, ink);
      y += text_height() + 1;
    }
  }
  text_set_font(old_font);

  // Plays the sound only when the card differs from the previous one, so redrawing the same entry,
  // as when pressing Up at the top, stays quiet.
  if (dialog.card_shown &&
      (picture != dialog.last_picture || std::strcmp(title, dialog.last_title) != 0)) {
    gsound_play_sfx_file(kCardSound);
  }
  dialog.last_picture = picture;
  std::snprintf(dialog.last_title, sizeof(dialog.last_title), "%s", title);
  dialog.card_shown = true;
  return 0;
}

// Refills the list with the perks now on offer and returns their number; 0 leaves the list empty
// and its area blank. It leaves the view's top and row alone, so the caller resets them.
int CharEditDrawPerkList() {
  restore(kListX, kListY, kListW, kListH);
  dialog.list.clear();
  int ids[kPerkTotal];
  const int count = perk_list_available(player(), ids);
  if (count <= 0) return 0;
  for (int i = 0; i < count; ++i) {
    dialog.list.push_back({int16_t(ids[i]), text_or_empty(perk_name(ids[i]))});
  }
  sort_list();
  dialog.view.count = count;
  draw_list();
  draw_perk_ranks();
  return count;
}

// Returns 1 when a perk was kept, 0 when none was, and -1 when the window could not be opened. The
// perk is added before its follow-up question is asked, and removed again if that question is
// cancelled.
int CharEditPerkDialog() {
  EditorState& st = ce_state();
  dialog.list.clear();
  dialog.view = {0, 0, 0};
  reset_view();
  dialog.last_click = kNoClick;
  if (!open_dialog()) {
    debug_printf("\n *** Error running perks dialog window ***\n");
    return -1;
  }
  const int count = CharEditDrawPerkList();
  dialog.view = {count, 0, 0};
  CharEditPerkDialogRefresh();
  win_draw(dialog.window);

  int taken = 0;
  if (CharEditListDialogLoop(count, CharEditPerkDialogRefresh) == 1) {
    if (const ListEntry* entry = selected_entry()) {
      if (perk_add(player(), entry->id) == 0) {
        taken = 1;
      } else {
        debug_printf("\n*** Unable to add perk! ***\n");
      }
    }
  }

  if (taken == 1) {
    // Ranks from the snapshot are the yardstick for which perk has just been gained.
    const int* before = st.snapshot.perk_ranks;
    if (perk_level(player(), kPerkFourthTag) != 0 && before[kPerkFourthTag] == 0) {
      if (CharEditTagDialog() == 0) {
        perk_sub(player(), kPerkFourthTag);
        taken = 0;
      }
    } else if (perk_level(player(), kPerkTraitSwap) != 0 && before[kPerkTraitSwap] == 0) {
      if (CharEditMutateDialog() == 0) {
        perk_sub(player(), kPerkTraitSwap);
        taken = 0;
      }
    } else if (perk_level(player(), kPerkHardiness) != before[kPerkHardiness]) {
      // The maximum is raised before the current hit points, so any limit applied to the second
      // already includes the four new points.
      stat_set_bonus(player(), kStatMaxHitPoints,
                     stat_clamp_int(int64_t(stat_get_bonus(player(), kStatMaxHitPoints)) +
                                    kHardinessHitPoints));
      critter_adjust_hit_points(player(), kHardinessHitPoints);
    } else if (perk_level(player(), kPerkStudy) != before[kPerkStudy]) {
      add_skill_points(kStudySkillPoints);
    }
  }

  CharEditDrawSkills(0);
  CharEditDrawStat(kPrimaryStatCount, 0, 0);
  CharEditDrawLevelInfo();
  CharEditDrawFolder();
  CharEditDrawDerived();
  CharEditDrawCard();
  // Closed only now because the tag and trait lists draw in this same window. It also empties the
  // list, so no entry may be used after it.
  close_dialog();
  return taken;
}

// Needs the perk dialog's window to be open already. Returns 1 when a skill was chosen and 0 on
// cancel, which tells CharEditPerkDialog whether to keep the perk.
int CharEditTagDialog() {
  EditorState& st = ce_state();
  dialog.list.clear();
  for (int skill = 0; skill < kSkillCount; ++skill) {
    // Skills already tagged are left out, so the same one cannot fill two slots.
    if (std::find(st.tags, st.tags + kTagSlots, skill) != st.tags + kTagSlots) continue;
    dialog.list.push_back({int16_t(skill), text_or_empty(skill_name(skill))});
  }
  int chosen = -1;
  const int result = run_list(kMsgTagTitle, CharEditTagDialogRefresh, &chosen);
  if (result == 1) {
    // The new skill takes the last slot; a cancel puts back all the slots from the snapshot.
    // Either way the tags are then passed on to the skill rules.
    st.tags[kTagSlots - 1] = chosen;
  } else {
    std::copy(st.snapshot.tags, st.snapshot.tags + kTagSlots, st.tags);
  }
  skill_set_tags(st.tags, kTagSlots);
  CharEditCountTagsAndTraits();
  return result;
}

// Asks first which trait to drop and then which to take, skipping the first question when the
// character has none. Returns 1 only if every question asked was answered.
int CharEditMutateDialog() {
  EditorState& st = ce_state();
  // A copy is needed because the drop changes st.traits, while the second list must still leave
  // out both old traits, including the one just given up.
  const int before[kTraitSlots] = {st.traits[0], st.traits[1]};
  const int chosen_count = int(
      std::count_if(before, before + kTraitSlots, [](int t) { return t >= 0 && t < kTraitCount; }));
  bool ok = true;
  if (chosen_count >= 1) {
    dialog.list.clear();
    for (int trait : before) {
      if (trait >= 0 && trait < kTraitCount) {
        dialog.list.push_back({int16_t(trait), text_or_empty(trait_name(trait))});
      }
    }
    int dropped = -1;
    ok = run_list(kMsgDropTraitTitle, CharEditTraitDialogRefresh, &dropped) == 1;
    if (ok) {
      // Closes the gap so that a remaining trait sits in the first slot. From traits 3 and 7,
      // dropping 3 leaves 7 and -1, while dropping 7 leaves 3 and -1.
      if (st.traits[0] == dropped) st.traits[0] = st.traits[1];
      st.traits[1] = -1;
    }
  }
  if (ok) {
    dialog.list.clear();
    for (int trait = 0; trait < kTraitCount; ++trait) {
      if (trait == before[0] || trait == before[1]) continue;
      dialog.list.push_back({int16_t(trait), text_or_empty(trait_name(trait))});
    }
    int added = -1;
    ok = run_list(kMsgNewTraitTitle, CharEditTraitDialogRefresh, &added) == 1;
    if (ok) {
      // After 3 was dropped from 3 and 7, adding 5 gives 7 and 5. If 3 was the only trait, the
      // first slot is now empty and takes the 5.
      if (st.traits[0] >= 0) {
        st.traits[1] = added;
      } else {
        st.traits[0] = added;
      }
      trait_set(st.traits[0], st.traits[1]);
    }
  }
  if (!ok) {
    // A cancel at the second question comes after the drop was already made in st.traits, so both
    // slots are put back and handed to the trait rules again.
    std::copy(st.snapshot.traits, st.snapshot.traits + kTraitSlots, st.traits);
    trait_set(st.traits[0], st.traits[1]);
  }
  CharEditCountTagsAndTraits();
  return ok ? 1 : 0;
}

// Brings every perk back to its snapshot rank, removing surplus ranks first and then returning
// missing ones. A refused change ends the loop for that perk, which would otherwise never finish,
// and the next perk is still tried.
void CharEditRestorePerks() {
  const int* ranks = ce_state().snapshot.perk_ranks;
  for (int perk = 0; perk < kPerkCount; ++perk) {
    while (perk_level(player(), perk) > ranks[perk]) {
      if (perk_sub(player(), perk) != 0) break;
    }
  }
  for (int perk = 0; perk < kPerkCount; ++perk) {
    while (perk_level(player(), perk) < ranks[perk]) {
      // A rank the snapshot held comes back even where the character no
      // longer meets its requirements; one refused outright ends the try.
      if (perk_add(player(), perk) != 0 && perk_add_force(player(), perk) != 0) {
        debug_printf("\n *** Unable to restore perk %d ***\n", perk);
        break;
      }
    }
  }
}

// Has to run before perks are changed: both CharEditRestorePerks and the follow-up choices in
// CharEditPerkDialog compare against these ranks.
void CharEditSnapshotPerks() {
  int* ranks = ce_state().snapshot.perk_ranks;
  for (int perk = 0; perk < kPerkCount; ++perk) ranks[perk] = perk_level(player(), perk);
}

// Using the full number of perks as the stop value lets the count run without an early end.
int CharEditCountPerks() { return held_perk_count(kPerkCount); }

// ----- the karma tables -----

int CharEditLoadKarmaVars() {
  // A failed load leaves the table empty rather than half filled.
  if (read_table(kKarmaFile, 4, karma_vars, karma_var_in_range) != 0) {
    karma_vars.clear();
    return -1;
  }
  std::stable_sort(karma_vars.begin(), karma_vars.end(),
                   [](const KarmaVar& a, const KarmaVar& b) { return a.global < b.global; });
  return 0;
}

int CharEditLoadGenRep() {
  // Two columns are read per line, and a failure empties the table as for the karma variables.
  if (read_table(kGenRepFile, 2, gen_reps, any_gen_rep) != 0) {
    gen_reps.clear();
    return -1;
  }
  std::stable_sort(gen_reps.begin(), gen_reps.end(),
                   [](const GenRep& a, const GenRep& b) { return a.minimum > b.minimum; });
  return 0;
}

// Clearing alone would keep the reserved memory, so the vector is also asked to shrink.
void CharEditFreeKarmaVars() {
  karma_vars.clear();
  karma_vars.shrink_to_fit();
}

void CharEditFreeGenRep() {
  gen_reps.clear();
  gen_reps.shrink_to_fit();
}

int ce_karma_var_count() { return int(karma_vars.size()); }
// Null for an empty table. The pointer goes stale when the table is loaded again or freed.
const KarmaVar* ce_karma_vars() { return karma_vars.empty() ? nullptr : karma_vars.data(); }

// Takes the first row whose minimum the karma reaches, which the descending order makes the
// highest one. With minimums 100, 0 and -100, karma 50 skips the first and gets the title for 0.
// Below every minimum the result is -1.
int ce_genrep_title(int karma) {
  for (const GenRep& rep : gen_reps) {
    if (rep.minimum <= karma) return rep.title;
  }
  return -1;
}

// Tests run from high to low, so each needs only its lower bound: 15 to 29 share one word, and so
// do -15 to -1, while -16 falls to the next and -31 to the last. The three numbers are the word's
// message, its picture and the card's text.
ReputationWord ce_reputation_word(int value) {
  if (value >= 30) return {2000, 135, 2100};
  if (value >= 15) return {2001, 137, 2101};
  if (value >= 1) return {2002, 137, 2102};
  if (value == 0) return {2003, 141, 2103};
  if (value >= -15) return {2004, 153, 2104};
  if (value >= -30) return {2005, 153, 2105};
  return {2006, 150, 2106};
}

// Builds the folder in three parts: karma, towns, addictions. CharEditFolderLine and
// CharEditFolderHeading return non-zero for the line whose card is to be shown, and each such line
// sets the card at once.
void CharEditListKarma() {
  CharEditFolderBegin();
  bool selected = false;
  char line[kTextSize];
  for (const KarmaVar& var : karma_vars) {
    if (var.global == 0) {
      const int karma = game_get_global_var(0);
      const int title = ce_genrep_title(karma);
      // Karma below every minimum has no title, so its line is left out altogether.
      if (title == -1) continue;
      char number[16];
      std::snprintf(number, sizeof(number), "%d", karma);
      std::snprintf(line, sizeof(line), "%s: %s (%s)", ce_text(kMsgKarma), number, ce_text(title));
      if (CharEditFolderLine(line) != 0) {
        CharEditFolderSetCard(var.picture, ce_text(kMsgKarma), nullptr, ce_text(var.description));
        selected = true;
      }
    } else if (game_get_global_var(var.global) != 0) {
      // Other variables get a line only when they are not zero, whereas karma is listed at zero
      // too.
      if (CharEditFolderLine(ce_text(var.name)) != 0) {
        CharEditFolderSetCard(var.picture, ce_text(var.name), nullptr, ce_text(var.description));
        selected = true;
      }
    }
  }

  bool heading = false;
  for (const Town& town : kTowns) {
    if (wmAreaIsKnown(town.area) == 0) continue;
    // The heading waits for the first known town, so a character who knows none sees no empty
    // section.
    if (!heading) {
      heading = true;
      if (CharEditFolderHeading(ce_text(kMsgReputation)) != 0) {
        CharEditFolderSetCard(kPictureReputation, ce_text(kMsgReputation), nullptr,
                              ce_text(kMsgReputationCard));
        selected = true;
      }
    }
    char name[kTextSize] = {};
    wmAreaName(town.area, name);
    const ReputationWord word = ce_reputation_word(game_get_global_var(town.global));
    std::snprintf(line, sizeof(line), "%s: %s", name, ce_text(word.word));
    if (CharEditFolderLine(line) != 0) {
      CharEditFolderSetCard(word.picture, ce_text(word.word), nullptr, ce_text(word.text));
      selected = true;
    }
  }

  // Reset so that the addictions get a heading of their own on the same terms.
  heading = false;
  for (int k = 0; k < kAddictionCount; ++k) {
    if (game_get_global_var(kAddictions[k].global) == 0) continue;
    if (!heading) {
      heading = true;
      if (CharEditFolderHeading(ce_text(kMsgAddictions)) != 0) {
        CharEditFolderSetCard(kPictureAddictions, ce_text(kMsgAddictions), nullptr,
                              ce_text(kMsgAddictionsCard));
        selected = true;
      }
    }
    if (CharEditFolderLine(ce_text(kMsgAddictionLine + k)) != 0) {
      CharEditFolderSetCard(kAddictions[k].picture, ce_text(kMsgAddictionLine + k), nullptr,
                            ce_text(kMsgAddictionCard + k));
      selected = true;
    }
  }

  // With no line selected, a general karma card fills the space.
  if (!selected) {
    CharEditFolderSetCard(kPictureKarmaDefault, ce_text(kMsgKarma), nullptr,
                          ce_text(kMsgKarmaDefault));
  }
}

}  // namespace charedit_detail
