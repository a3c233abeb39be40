// The character editor's file menu (save, load, print and erase the
// character being built) and the character sheet it prints.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "files/db.h"
#include "files/textfmt.h"
#include "files/xfile.h"
#include "game/game_input.h"
#include "game/gametime.h"
#include "game/main.h"
#include "platform/button.h"
#include "platform/debug.h"
#include "platform/grbuf.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "platform/text.h"
#include "platform/win.h"
#include "rules/critter.h"
#include "rules/item.h"
#include "rules/perk.h"
#include "rules/skill.h"
#include "rules/stat.h"
#include "rules/trait.h"
#include "screens/charedit_internal.h"
#include "screens/worldmap/worldmap.h"
#include "sound/gsound.h"
#include "ui/dbox.h"
#include "world/art.h"
#include "world/object.h"
#include "world/object_draw.h"
#include "world/proto.h"

namespace charedit_detail {

namespace {

constexpr char kErrorSound[] = "iisxxxx1";
constexpr char kClickSound[] = "ib1p1xx1";

// "editor.msg".
constexpr int kMsgSave = 600;   // also the save box's title
// The codes 600..604 follow the button order, so open_menu gets each label by adding the button's
// index to kMsgSave; 603 and 604 have no constant of their own.
constexpr int kMsgLoad = 601;   // also the load chooser's title
constexpr int kMsgPrint = 602;  // also the print box's title
constexpr int kMsgEraseFirst = 605;
constexpr int kMsgEraseSecond = 606;
constexpr int kMsgWritten = 607;
constexpr int kMsgExistsTitle = 609;
constexpr int kMsgExistsBody = 610;
constexpr int kMsgWriteFailed = 611;
constexpr int kMsgLoadFailed = 612;
constexpr int kMsgNoList = 615;
constexpr int kMsgSheetName = 616;
constexpr int kMsgCharacterName = 617;
constexpr int kMsgSheetTitle = 620;
constexpr int kMsgSheetSubtitle = 621;
constexpr int kMsgAfterTime = 622;
constexpr int kMsgStatistics = 623;
// The eighteen labels of print_statistics are this number plus 0..17, that is 624..641, directly
// before kMsgName.
constexpr int kMsgFirstStatLabel = 624;
constexpr int kMsgName = 642;
constexpr int kMsgAge = 643;
constexpr int kMsgSex = 644;
// The gender value is added to this: 0 gives 645 and 1 gives 646. 647 is already the level label,
// so there is room for two words.
constexpr int kMsgFirstSexWord = 645;
constexpr int kMsgLevel = 647;
constexpr int kMsgExperience = 648;
constexpr int kMsgNextLevel = 649;
constexpr int kMsgTraits = 650;
constexpr int kMsgPerks = 651;
constexpr int kMsgKarma = 652;
constexpr int kMsgSkillsAndKills = 653;
constexpr int kMsgInventory = 654;
constexpr int kMsgTotalWeight = 655;
constexpr int kMsgAddictions = 656;
constexpr int kMsgReputation = 657;
constexpr int kMsgMonthBefore = 499;  // month m is 499 + m
constexpr int kMsgKarmaLabel = 125;
constexpr int kMsgFirstAddiction = 1004;

constexpr char kCharacterExtension[] = "GCD";
constexpr char kSheetExtension[] = "TXT";

// Where the boxes stand.
constexpr int kBoxX = 169;
constexpr int kBoxY = 126;
constexpr int kFileBoxX = 168;
constexpr int kFileBoxY = 80;

// The menu window and its buttons: save, load, print, erase, done.
constexpr int kMenuX = 238;
constexpr int kMenuY = 90;
constexpr int kButtonCount = 5;
// The five codes must stay consecutive and in the order of the labels from kMsgSave on, because
// open_menu derives both from one index: button 2 sends 502 and shows message 602.
constexpr int kMenuSave = 500;
constexpr int kMenuLoad = 501;
constexpr int kMenuPrint = 502;
constexpr int kMenuErase = 503;
constexpr int kMenuDone = 504;
constexpr int kButtonX = 13;
constexpr int kButtonY = 17;
constexpr int kButtonGap = 3;
constexpr int kLabelTop = 7;
constexpr int kMenuWindowFlags = kWinDontRaise | kWinModal;
enum MenuArt { kArtBackground, kArtUp, kArtDown, kMenuArtCount };
// Indexed by MenuArt, so the two orders must match.
constexpr int kMenuArtNumbers[kMenuArtCount] = {220, 221, 222};

constexpr int kHealToFull = 1000;
constexpr int kBonusStatCount = 35;  // stats 0..34 keep a bonus

// What a step of the menu leaves to the loop.
enum class Outcome { kStay, kClose, kFail };

int box_color() { return ce_color(Colour::kMessageBox); }

int show_box(const char* title, const char** body, int count, int title_color, int body_color,
             int flags) {
  // Passes on the answer of dialog_out; the callers that ask with kDialogYesNo take 1 as yes and
  // any other value as no.
  return dialog_out(title, body, count, kBoxX, kBoxY, title_color, nullptr, body_color, flags);
}

void error_box(const char* title, int flags = 0) {
  gsound_play_sfx_file(kErrorSound);
  show_box(title, nullptr, 0, box_color(), box_color(), flags);
}

// The names of one extension in the game's folders, freed on the way out.
struct FileNames {
  char** names = nullptr;
  // A negative count means that the listing failed, which the users test before they go on; 0 is a
  // good listing with no names in it.
  int count = -1;
  explicit FileNames(const char* extension) {
    const std::string pattern = std::string("*.") + extension;
    // The list belongs to this object from here on, so names must not be used after it goes out of
    // scope.
    count = db_get_file_list(pattern.c_str(), &names, nullptr, 0);
  }
  ~FileNames() {
    if (names != nullptr) db_free_file_list(&names, nullptr);
  }
  // A copy would hold the same list, and both destructors would free it.
  FileNames(const FileNames&) = delete;
  FileNames& operator=(const FileNames&) = delete;
};

// A name for a file to write: what the save box gave, "." and the
// extension, in upper case (the messages show it so).
struct FileName {
  // The 8 extra bytes are for the extension: a name takes at most kDialogNameSize - 1 characters,
  // and ".GCD" or ".TXT" adds 4 more before the closing zero.
  char text[kDialogNameSize + 8] = {};
};

void start_name(FileName* name, int message) {
  // Limited to kDialogNameSize and not to the whole buffer, so that the save box gets a text of
  // the size it works with and the spare bytes stay free for finish_name.
  std::snprintf(name->text, kDialogNameSize, "%s", ce_text(message));
}

// Appends in place: "Hero" with "GCD" becomes "HERO.GCD". Must run once for each name, after the
// save box, since a second call would add the extension again.
void finish_name(FileName* name, const char* extension) {
  const size_t length = std::strlen(name->text);
  std::snprintf(name->text + length, sizeof(name->text) - length, ".%s", extension);
  // The cast to uint8_t is needed because toupper is undefined for negative values, which a plain
  // char above 127 can be.
  for (char* c = name->text; *c != '\0'; ++c) *c = char(std::toupper(uint8_t(*c)));
}

// The question for a name that exists already; true to write over it.
bool may_write(const char* file_name) {
  if (CharEditFileExists(file_name) == 0) return true;
  const std::string title = std::string(file_name) + " " + ce_text(kMsgExistsTitle);
  const char* body[] = {ce_text(kMsgExistsBody)};
  return show_box(title.c_str(), body, 1, box_color(), box_color(), kDialogYesNo) == 1;
}

// The tags and traits the player has, back into the editor's slots.
void read_tags_and_traits() {
  // The slots are the editor's own copy of what the player holds. They must be read again whenever
  // the player was replaced underneath them, as erasing and loading do; save_character copies the
  // other way.
  EditorState& s = ce_state();
  skill_get_tags(s.tags, kTagSlots);
  trait_get(&s.traits[0], &s.traits[1]);
  // Comes last, so that the counting sees the slots just filled.
  CharEditCountTagsAndTraits();
}

// Asks first, then resets the player and brings the editor's copy, the derived statistics and the
// screen into line with it, in that order. The menu stays open whatever the answer.
Outcome erase_character() {
  const char* body[] = {ce_text(kMsgEraseFirst), ce_text(kMsgEraseSecond)};
  if (show_box(nullptr, body, 2, box_color(), box_color(), kDialogYesNo) != 1) {
    return Outcome::kStay;
  }
  proto_dude_reset();
  read_tags_and_traits();
  stat_recalc_derived(obj_dude);
  CharEditRedrawAll();
  return Outcome::kStay;
}

// Replaces the character with one read from a chosen file. A good load closes the menu; a
// cancelled choice, a failed listing or a file that can't be read keeps it open, and an error of
// the chooser itself makes CharEditOptionsMenu return -1.
Outcome load_character() {
  FileNames files(kCharacterExtension);
  if (files.count < 0) {
    error_box(ce_text(kMsgNoList));
    return Outcome::kStay;
  }
  char chosen[kDialogNameSize] = {};
  const int answer =
      dialog_file_list(ce_text(kMsgLoad), files.names, chosen, files.count, kFileBoxX, kFileBoxY);
  // Here -1 is told apart from the other nonzero answers, which count as a cancel; nothing of the
  // character has been touched yet.
  if (answer == -1) return Outcome::kFail;
  if (answer != 0) return Outcome::kStay;

  EditorState& s = ce_state();
  // Taken before the reset and the read, so that a failed load can put back the points the user
  // had left, whatever those steps did to them.
  const int points = s.character_points;
  proto_dude_reset();
  Outcome outcome = Outcome::kClose;
  if (critter_read_player_file(chosen) == -1) {
    // The player was already reset and perhaps partly read, so the character must be given back
    // before anything is redrawn.
    CharEditRestore();
    s.character_points = points;
    critter_adjust_hit_points(obj_dude, kHealToFull);
    const std::string title = std::string(ce_text(kMsgLoadFailed)) + chosen + "!";
    error_box(title.c_str());
    outcome = Outcome::kStay;
  } else {
    // A loaded character starts with the statistics, bonuses and perks of
    // a new one.
    stat_recalc_derived(obj_dude);
    // The resets must follow the read, so that they clear what belongs to play and leave the rest
    // of the loaded character. The derived statistics are worked out again once bonuses and perks
    // are gone.
    stat_pc_reset();
    for (int stat = 0; stat < kBonusStatCount; ++stat) stat_set_bonus(obj_dude, stat, 0);
    perk_reset();
    stat_recalc_derived(obj_dude);
    read_tags_and_traits();
    stat_recalc_derived(obj_dude);
    // Healing waits for the last recalculation, because the maximum hit points are among the
    // statistics that the steps above can change.
    critter_adjust_hit_points(obj_dude, kHealToFull);
  }
  // Reached after success and failure alike, since both have replaced the player's data.
  CharEditRedrawAll();
  return outcome;
}

// The name a file is written under: the files of its kind listed, the name
// typed in the save box titled `title` (starting as `first_name`), its
// extension put on, and a file already there confirmed. False when any step
// is refused or cancelled (a failed listing is told).
bool name_to_write(const char* extension, int title, int first_name, FileName* name) {
  // The list is kept for the whole function, as the save box shows its names; it is freed on each
  // return.
  FileNames files(extension);
  if (files.count < 0) {
    error_box(ce_text(kMsgNoList));
    return false;
  }
  start_name(name, first_name);
  // Any nonzero answer, an error of the box included, ends as a plain refusal, so saving and
  // printing stay in the menu where loading would fail it.
  if (dialog_file_save(ce_text(title), files.names, name->text, files.count, kFileBoxX,
                       kFileBoxY) != 0) {
    return false;
  }
  finish_name(name, extension);
  // The check for an existing file needs the finished name: typing "hero" must ask about HERO.GCD.
  return may_write(name->text);
}

Outcome save_character() {
  FileName name;
  if (!name_to_write(kCharacterExtension, kMsgSave, kMsgCharacterName, &name)) {
    return Outcome::kStay;
  }

  EditorState& s = ce_state();
  // Tags and traits picked in the editor live in its slots until now; they go to the player before
  // the write, so that the file is made from the current choice.
  skill_set_tags(s.tags, kTagSlots);
  trait_set(s.traits[0], s.traits[1]);
  if (critter_write_player_file(name.text) != 0) {
    const std::string title = std::string(ce_text(kMsgWriteFailed)) + name.text + "!";
    error_box(title.c_str(), kDialogBigFrame);
    return Outcome::kStay;
  }
  // The title string is kept in a local because show_box only gets a pointer into it.
  const std::string title = std::string(name.text) + ce_text(kMsgWritten);
  show_box(title.c_str(), nullptr, 0, box_color(), box_color(), kDialogBigFrame);
  return Outcome::kClose;
}

// In game the sheet is printed without the menu, and a written one is not
// told about.
Outcome print_sheet(bool tell_success) {
  FileName name;
  // A cancelled name, a refused overwrite and a failed listing all end here, with no further box.
  if (!name_to_write(kSheetExtension, kMsgPrint, kMsgSheetName, &name)) return Outcome::kStay;

  const int normal = ce_color(Colour::kNormal);
  if (CharEditPrintSheet(name.text) != 0) {
    gsound_play_sfx_file(kErrorSound);
    const std::string title = std::string(ce_text(kMsgWriteFailed)) + name.text + "!";
    show_box(title.c_str(), nullptr, 0, box_color(), normal, kDialogBigFrame);
    return Outcome::kStay;
  }
  if (!tell_success) return Outcome::kClose;
  const std::string title = std::string(name.text) + ce_text(kMsgWritten);
  show_box(title.c_str(), nullptr, 0, normal, normal, kDialogBigFrame);
  return Outcome::kClose;
}

// The menu window with its five buttons, whose labels are painted onto
// private copies of the button pictures.
struct Menu {
  int window = -1;
  CacheEntry* handles[kMenuArtCount] = {};
  const uint8_t* pixels[kMenuArtCount] = {};
  int widths[kMenuArtCount] = {};
  int heights[kMenuArtCount] = {};
  std::vector<uint8_t> up[kButtonCount];
  std::vector<uint8_t> down[kButtonCount];

  // The window goes first, because its buttons use the pictures in up and down. Those vectors are
  // members, so they are destroyed only after this body has run. Null handles are skipped, which
  // lets a menu that was only partly opened be cleaned up too.
  ~Menu() {
    if (window != -1) win_delete(window);
    for (CacheEntry* handle : handles) {
      if (handle != nullptr) art_unlock(handle);
    }
  }
};

// Centres the label within the picture, whose rows are `width` bytes long. With a width of 100 and
// a label 40 wide, x is 30 and the text begins at byte 7 * 100 + 30 = 730. Measures in the current
// font, so the caller must set it first.
void paint_label(std::vector<uint8_t>& picture, int width, int height, const char* label,
                 int color) {
  // A label wider than the button counts as exactly as wide, which makes x 0 and keeps it from
  // going negative.
  const int w = std::min(text_width(label), width);
  const int x = (width - w) / 2;
  // A font too tall for the picture leaves the button without a label, as painting it would run
  // past the end of the buffer.
  if (kLabelTop + text_height() > height) return;
  text_to_buf(picture.data() + kLabelTop * width + x, label, width - x, width, color);
}

// Returns false at the first step that fails and releases nothing itself: what was obtained is
// recorded in the menu, whose destructor gives it back.
bool open_menu(Menu* menu) {
  for (int i = 0; i < kMenuArtCount; ++i) {
    menu->pixels[i] =
        art_lock_frame_data_size(art_id(kArtInterface, kMenuArtNumbers[i], 0, 0, 0),
                                 &menu->handles[i], &menu->widths[i], &menu->heights[i]);
    if (menu->pixels[i] == nullptr) return false;
  }
  const int width = menu->widths[kArtUp];
  const int height = menu->heights[kArtUp];
  // Both pictures are copied with one size and registered with one width and height, so a
  // differing pair can't be used.
  if (menu->widths[kArtDown] != width || menu->heights[kArtDown] != height) return false;
  const size_t size = size_t(width) * size_t(height);
  for (int i = 0; i < kButtonCount; ++i) {
    // The locked pictures belong to the art cache, so the labels must go onto copies; each button
    // needs its own pair because each has its own label.
    menu->up[i].assign(menu->pixels[kArtUp], menu->pixels[kArtUp] + size);
    menu->down[i].assign(menu->pixels[kArtDown], menu->pixels[kArtDown] + size);
  }
  const int back_width = menu->widths[kArtBackground];
  const int back_height = menu->heights[kArtBackground];
  menu->window =
      win_add(kMenuX, kMenuY, back_width, back_height, kColorBackground, kMenuWindowFlags);
  if (menu->window == -1) return false;
  buf_to_buf(menu->pixels[kArtBackground], back_width, back_height, back_width,
             win_get_buf(menu->window), back_width);

  // paint_label depends on the heading font. Nothing between here and the restoring call returns
  // early, so the caller's font always comes back.
  const int old_font = text_get_font();
  text_set_font(kFontHeading);
  for (int i = 0; i < kButtonCount; ++i) {
    const char* label = ce_text(kMsgSave + i);
    paint_label(menu->up[i], width, height, label, ce_color(Colour::kLabelUp));
    paint_label(menu->down[i], width, height, label, ce_color(Colour::kLabelDown));
  }
  text_set_font(old_font);
  for (int i = 0; i < kButtonCount; ++i) {
    // The buttons stand in a column, each one height and gap below the last: with a height of 20
    // their tops are 17, 40, 63, 86 and 109. The pixel pointers go into the vectors, which must
    // not be resized while the window exists.
    const int id = win_register_button(menu->window, kButtonX, kButtonY + i * (height + kButtonGap),
                                       width, height, -1, -1, -1, kMenuSave + i, menu->up[i].data(),
                                       menu->down[i].data(), nullptr, kButtonTransparent);
    if (id == -1) return false;
    win_register_button_sound_func(id, gsound_ib3_press, nullptr);
  }
  win_draw(menu->window);
  return true;
}

// `code` is what the menu's button sends. `letter` must be given in lower case, since the upper
// case is derived from it: 'e' accepts both 'e' and 'E'.
bool is_key(int key, int code, char letter) {
  return key == code || key == letter || key == std::toupper(letter);
}

}  // namespace

int CharEditOptionsMenu() {
  if (ce_state().mode == kCharEditInGame) {
    // The result is dropped, so in game a cancelled or failed print returns 0 as well.
    print_sheet(false);
    return 0;
  }
  Menu menu;
  if (!open_menu(&menu)) {
    debug_printf("\n ** Error loading the editor's file menu! **\n");
    return -1;
  }
  while (true) {
    const uint32_t start = get_time();
    const int key = get_input();
    // Tested after the input is read and before the key is used, so that no menu action starts
    // once the game is quitting; the menu then returns 0.
    if (game_quit_state != 0) break;
    Outcome outcome = Outcome::kStay;
    if (key == kKeyEnter || key == 'd' || key == 'D') {
      // Only the keyboard needs the click played here, as the buttons were given press sounds of
      // their own in open_menu.
      gsound_play_sfx_file(kClickSound);
      outcome = Outcome::kClose;
    } else if (key == kKeyEsc || key == kMenuDone) {
      outcome = Outcome::kClose;
    } else if (is_key(key, kMenuErase, 'e')) {
      outcome = erase_character();
    } else if (is_key(key, kMenuLoad, 'l')) {
      outcome = load_character();
    } else if (is_key(key, kMenuSave, 's')) {
      outcome = save_character();
    } else if (is_key(key, kMenuPrint, 'p')) {
      outcome = print_sheet(true);
    }
    // Both ways out leave the window and the art to the destructor of `menu`.
    if (outcome == Outcome::kFail) return -1;
    if (outcome == Outcome::kClose) break;
    // The menu stays open, so its window is drawn again after whatever box the step showed.
    win_draw(menu.window);
    input_finish_pass(start, kInputPassMs);
  }
  return 0;
}

// A file exists here when db_fopen can open it for reading, so it is looked for in the same way as
// the game's other files.
int CharEditFileExists(const char* file_name) {
  XFile* stream = db_fopen(file_name, "rb");
  if (stream == nullptr) return 0;
  db_fclose(stream);
  return 1;
}

// `n` is the number of spaces to add, not the width to reach. The string's buffer must hold its
// length plus n plus the closing zero; with n of 0 or less the string is left as it is.
char* CharEditPadSpaces(char* string, int n) {
  if (n > 0) {
    size_t length = std::strlen(string);
    std::memset(string + length, ' ', size_t(n));
    string[length + size_t(n)] = '\0';
  }
  return string;
}

char* CharEditPadDots(char* string, int n) {
  if (n > 0) {
    size_t length = std::strlen(string);
    std::memset(string + length, '.', size_t(n));
    string[length + size_t(n)] = '\0';
  }
  return string;
}

// The character sheet -----------------------------------------------------------

namespace {

// Lines are built in buffers of this size; a longer one is cut.
constexpr size_t kLineSize = 256;
constexpr int kPageWidth = 80;
constexpr int kNameColumn = 27;
constexpr int kExperienceColumn = 12;
constexpr int kDottedWidth = 16;
constexpr int kCellWidth = 25;
constexpr int kCellsPerRow = 3;
constexpr int kAreaNameSize = 64;

// One line of the sheet, formatted piece by piece through the checked
// formatter and padded within its buffer.
class Line {
 public:
  Line() = default;
  Line(const char* format, std::initializer_list<TextArg> args) { add(format, args); }

  Line& add(const char* format, std::initializer_list<TextArg> args = {}) {
    // Writes behind the text so far, with only the rest of the buffer as room. The new length is
    // held to 255, so it stays right for a piece that was cut, and later additions still have one
    // byte for the closing zero.
    const size_t n =
        text_format(text_ + length_, kLineSize - length_, format, args.begin(), int(args.size()));
    length_ = std::min(length_ + n, kLineSize - 1);
    return *this;
  }
  // `width` is the length the whole line should reach, counted from its start: a line of 10 padded
  // to 27 gets 17 spaces, and one already at 27 or beyond gets none.
  Line& pad_spaces(int width) {
    CharEditPadSpaces(text_, room_to(width));
    length_ = std::strlen(text_);
    return *this;
  }
  Line& pad_dots(int width) {
    CharEditPadDots(text_, room_to(width));
    length_ = std::strlen(text_);
    return *this;
  }
  const char* text() const { return text_; }
  int length() const { return int(length_); }

 private:
  // How many characters bring the line to `width`, within the buffer.
  int room_to(int width) const {
    // A negative width counts as 0, and a large one stops at 255, so that the pad functions, which
    // don't know the buffer's size, keep within it.
    const size_t target = std::min(size_t(std::max(width, 0)), kLineSize - 1);
    return target > length_ ? int(target - length_) : 0;
  }

  char text_[kLineSize] = {};
  // Equals the length of text_ and never exceeds kLineSize - 1; room_to and add both count on it.
  size_t length_ = 0;
};

// Gathers the whole sheet in memory, so that nothing is written until every part has been
// formatted.
class Sheet {
 public:
  void line(const char* text = "") {
    out_ += text;
    out_ += '\n';
  }
  // The parameter hides the method of the same name, hence the explicit `this`.
  void line(const Line& line) { this->line(line.text()); }
  void centred(const char* text) {
    // The text is set two columns left of the true centre: one of 20 characters gets (80 - 20) / 2
    // - 2 = 28 spaces. A text too wide for the page gives a negative number, which pads nothing.
    const int before = (kPageWidth - int(std::strlen(text))) / 2 - 2;
    Line line;
    line.pad_spaces(before);
    line.add("%s", {text_arg(text)});
    this->line(line);
  }
  const std::string& text() const { return out_; }

 private:
  std::string out_;
};

std::string thousands(int number) {
  // The longest int, with its sign and three commas, takes 14 characters.
  char buffer[32] = {};
  CharEditFormatThousands(number, buffer);
  return buffer;
}

int value(int stat) { return stat_get_value(obj_dude, stat); }

void print_heading_and_name(Sheet& sheet) {
  sheet.line();
  sheet.line();
  sheet.centred(ce_text(kMsgSheetTitle));
  sheet.centred(ce_text(kMsgSheetSubtitle));
  int month = 1;
  int day = 1;
  int year = 0;
  game_time_date(&month, &day, &year);
  const Line date("%.2d %s %d  %.4d %s",
                  {text_arg(day), text_arg(ce_text(kMsgMonthBefore + month)), text_arg(year),
                   text_arg(game_time_hhmm()), text_arg(ce_text(kMsgAfterTime))});
  sheet.centred(date.text());
  sheet.line();

  Line name("%s %s", {text_arg(ce_text(kMsgName)), text_arg(critter_name(obj_dude))});
  name.pad_spaces(kNameColumn);
  name.add("%s %d", {text_arg(ce_text(kMsgAge)), text_arg(value(kStatAge))});
  name.add("%s %s",
           {text_arg(ce_text(kMsgSex)), text_arg(ce_text(kMsgFirstSexWord + value(kStatGender)))});
  sheet.line(name);

  const std::string experience = thousands(stat_pc_get(kPcStatExperience));
  Line level("%s %.2d %s %s ", {text_arg(ce_text(kMsgLevel)), text_arg(stat_pc_get(kPcStatLevel)),
                                text_arg(ce_text(kMsgExperience)), text_arg(experience.c_str())});
  // Fills the experience out to 12 characters, so that the next label starts in the same place
  // whatever the number: "1,234" has 5 and gets 7 more spaces. A longer number makes the width
  // smaller than the line, and no space is added.
  level.pad_spaces(level.length() + kExperienceColumn - int(experience.size()));
  // The temporary string lives until the end of the whole statement, so its pointer is good for
  // the length of the call.
  level.add("%s %s", {text_arg(ce_text(kMsgNextLevel)),
                      text_arg(thousands(stat_pc_next_level_exp()).c_str())});
  sheet.line(level);
}

void print_statistics(Sheet& sheet) {
  sheet.line();
  sheet.line();
  sheet.line(ce_text(kMsgStatistics));
  // Labels are numbered along the rows: four rows of three take 0..11 and three rows of two take
  // 12..17. A value moved to another place must take its label number along.
  auto label = [](int n) { return text_arg(ce_text(kMsgFirstStatLabel + n)); };
  sheet.line(Line("%s %.2d %s %.3d/%.3d %s %.2d",
                  {label(0), text_arg(value(kStatStrength)), label(1),
                   text_arg(critter_get_hit_points(obj_dude)), text_arg(value(kStatMaxHitPoints)),
                   label(2), text_arg(value(kStatSequence))}));
  sheet.line(Line("%s %.2d %s %.3d %s %.2d",
                  {label(3), text_arg(value(kStatPerception)), label(4),
                   text_arg(value(kStatArmorClass)), label(5), text_arg(value(kStatHealingRate))}));
  sheet.line(Line("%s %.2d %s %.2d %s %.3d%%", {label(6), text_arg(value(kStatEndurance)), label(7),
                                                text_arg(value(kStatMaxActionPoints)), label(8),
                                                text_arg(value(kStatCriticalChance))}));
  sheet.line(Line("%s %.2d %s %.2d %s %.3d lbs.", {label(9), text_arg(value(kStatCharisma)),
                                                   label(10), text_arg(value(kStatMeleeDamage)),
                                                   label(11), text_arg(value(kStatCarryWeight))}));
  sheet.line(Line("%s %.2d %s %.3d%%", {label(12), text_arg(value(kStatIntelligence)), label(13),
                                        text_arg(value(kStatDamageResistance))}));
  sheet.line(Line("%s %.2d %s %.3d%%", {label(14), text_arg(value(kStatAgility)), label(15),
                                        text_arg(value(kStatRadiationResistance))}));
  sheet.line(Line("%s %.2d %s %.3d%%", {label(16), text_arg(value(kStatLuck)), label(17),
                                        text_arg(value(kStatPoisonResistance))}));
  sheet.line();
  sheet.line();
}

void print_traits_and_perks(Sheet& sheet) {
  const EditorState& s = ce_state();
  // An empty slot is -1. The first slot alone decides whether traits are printed, so a single
  // trait has to stand in slot 0.
  if (s.traits[0] != -1) {
    sheet.line(ce_text(kMsgTraits));
    for (int trait : s.traits) {
      if (trait < 0 || trait >= kTraitCount) continue;
      sheet.line(Line("  %s", {text_arg(trait_name(trait))}));
    }
  }
  // The heading waits for the first perk that is held, so a character without perks gets none.
  bool heading = false;
  for (int perk = 0; perk < kPerkCount; ++perk) {
    const int rank = perk_level(obj_dude, perk);
    if (rank == 0) continue;
    if (!heading) sheet.line(ce_text(kMsgPerks));
    heading = true;
    // The rank is shown from 2 on, so a perk taken once appears as its name alone.
    if (rank >= 2) {
      sheet.line(Line("  %s (%d)", {text_arg(perk_name(perk)), text_arg(rank)}));
    } else {
      sheet.line(Line("  %s", {text_arg(perk_name(perk))}));
    }
  }
}

void print_karma(Sheet& sheet) {
  sheet.line();
  sheet.line(ce_text(kMsgKarma));
  const KarmaVar* vars = ce_karma_vars();
  for (int i = 0; vars != nullptr && i < ce_karma_var_count(); ++i) {
    const KarmaVar& var = vars[i];
    // The entry with global 0 stands for the general karma and is printed with its number and
    // title even when the number is 0. The others are plain lines, shown only when their variable
    // is not 0.
    if (var.global == 0) {
      const int karma = game_get_global_var(0);
      const int title = ce_genrep_title(karma);
      // No title fits this karma, so the line is left out.
      if (title == -1) continue;
      sheet.line(Line("  %s: %d (%s)", {text_arg(ce_text(kMsgKarmaLabel)), text_arg(karma),
                                        text_arg(ce_text(title))}));
    } else if (game_get_global_var(var.global) != 0) {
      sheet.line(Line("  %s", {text_arg(ce_text(var.name))}));
    }
  }

  bool heading = false;
  for (const Town& town : kTowns) {
    if (wmAreaIsKnown(town.area) == 0) continue;
    if (!heading) {
      sheet.line();
      sheet.line(ce_text(kMsgReputation));
    }
    heading = true;
    // wmAreaName is given no size, so an area's name must fit in these 64 bytes with its closing
    // zero.
    char area[kAreaNameSize] = {};
    wmAreaName(town.area, area);
    const ReputationWord word = ce_reputation_word(game_get_global_var(town.global));
    sheet.line(Line("  %s: %s", {text_arg(area), text_arg(ce_text(word.word))}));
  }

  heading = false;
  for (int k = 0; k < kAddictionCount; ++k) {
    if (game_get_global_var(kAddictions[k].global) == 0) continue;
    if (!heading) {
      sheet.line();
      sheet.line(ce_text(kMsgAddictions));
    }
    heading = true;
    // The message is found by position, so the messages from 1004 on must keep the order of
    // kAddictions.
    sheet.line(Line("  %s", {text_arg(ce_text(kMsgFirstAddiction + k))}));
  }
}

// One skill a line; beside each, while kill types with kills remain, the
// next of them with its count.
void print_skills_and_kills(Sheet& sheet) {
  sheet.line();
  sheet.line(ce_text(kMsgSkillsAndKills));
  int next_kill = 0;
  for (int skill = 0; skill < kSkillCount; ++skill) {
    // The space is part of the name before the dots are added: a name of 10 characters takes 11
    // with it and gets 5 dots to reach 16.
    Line name("%s ", {text_arg(skill_name(skill))});
    name.pad_dots(kDottedWidth);
    while (next_kill < kKillTypeCount && critter_kill_count(next_kill) <= 0) ++next_kill;
    const int level = skill_level(obj_dude, skill);
    if (next_kill < kKillTypeCount) {
      Line kill("%s ", {text_arg(critter_kill_type_name(next_kill))});
      kill.pad_dots(kDottedWidth);
      sheet.line(Line("  %s %.3d%%        %s %.3d",
                      {text_arg(name.text()), text_arg(level), text_arg(kill.text()),
                       text_arg(critter_kill_count(next_kill))}));
      // Moves past the type just printed. With kills only of types 2 and 5, the first skill line
      // shows type 2, the second type 5, and the rest show the skill alone.
      ++next_kill;
    } else {
      sheet.line(Line("  %s %.3d%%", {text_arg(name.text()), text_arg(level)}));
    }
  }
}

void print_inventory(Sheet& sheet) {
  sheet.line();
  sheet.line();
  sheet.line(ce_text(kMsgInventory));
  const int count = obj_dude->inventory_count;
  // Each pass makes one row of up to three items: 7 items give rows of 3, 3 and 1. An empty
  // inventory prints no row, but the total weight still follows.
  for (int first = 0; first < count; first += kCellsPerRow) {
    Line row;
    for (int i = first; i < count && i < first + kCellsPerRow; ++i) {
      const InventoryItem& entry = obj_dude->inventory[i];
      row.add("  %sx %s",
              {text_arg(thousands(entry.quantity).c_str()), text_arg(obj_get_name(entry.item))});
      // Pads to the cell's right edge at 25, 50 or 75, not by a fixed amount. An entry that runs
      // to 30 pushes the second one there, but the third starts at 50 again if the second ends by
      // then.
      row.pad_spaces(kCellWidth * (i - first + 1));
    }
    sheet.line(row);
  }
  sheet.line();
  sheet.line(Line("%s %d lbs.",
                  {text_arg(ce_text(kMsgTotalWeight)), text_arg(item_total_weight(obj_dude))}));
  sheet.line();
  sheet.line();
}

}  // namespace

// Returns 0 when the sheet was written and -1 otherwise. The name and the player are checked
// before any part is printed, because the parts use obj_dude without testing it.
int CharEditPrintSheet(const char* file_name) {
  if (file_name == nullptr || obj_dude == nullptr || xfile_name_is_safe(file_name) == 0) {
    return -1;
  }
  Sheet sheet;
  print_heading_and_name(sheet);
  print_statistics(sheet);
  print_traits_and_perks(sheet);
  print_karma(sheet);
  print_skills_and_kills(sheet);
  print_inventory(sheet);

  XFileSave save;
  XFile* stream = xfile_save_open(file_name, "wt", &save);
  if (stream == nullptr) return -1;
  const std::string& text = sheet.text();
  // Items of one byte make the result a byte count, so a short write shows as a smaller number.
  const bool written = db_fwrite(text.data(), 1, text.size(), stream) == text.size();
  // Runs after a failed write too, since the opened save has to be finished either way and is told
  // through `written` how it went. Its 1 for success becomes 0 here.
  return xfile_save_finish(stream, save, written) == 1 ? 0 : -1;
}

}  // namespace charedit_detail

// This pair stands outside charedit_detail, so that code which knows only charedit.h can reach the
// points in the shared editor state.
int CharEditCharacterPoints() { return charedit_detail::ce_state().character_points; }

void CharEditSetCharacterPoints(int points) {
  charedit_detail::ce_state().character_points = points;
}
