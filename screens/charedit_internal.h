// What the character editor's files share: the editor's state, its art
// table, colours and texts, and the operations one file calls in another.
// charedit.cpp runs the screen; charedit_panels.cpp draws the panels, the
// info card and the folders; charedit_perks.cpp grants levels, runs the perk
// dialogs and reads the karma tables; charedit_file.cpp is the file menu and
// the character sheet.
#pragma once

#include <cstdint>

#include "rules/trait.h"
#include "screens/charedit.h"
#include "world/proto.h"

struct CacheEntry;

namespace charedit_detail {

// Line numbers of the editor (the selected line).
constexpr int kLineFirstStat = 0;
constexpr int kLineLastStat = 6;
constexpr int kLinePoints = 7;  // character points (creation) or level (game)
constexpr int kLineExperience = 8;
constexpr int kLineNextLevel = 9;
constexpr int kLineFirstFolderRow = 10;
constexpr int kLineLastFolderRow = 42;
constexpr int kLineHitPoints = 43;
constexpr int kLineFirstCondition = 44;
constexpr int kLineLastCondition = 50;
constexpr int kLineFirstDerived = 51;
constexpr int kLineLastDerived = 60;
constexpr int kLineFirstSkill = 61;
constexpr int kLineLastSkill = 78;
constexpr int kLineSkillCounter = 79;
constexpr int kLineSkillsHeading = 80;
constexpr int kLineTraitsHeading = 81;
constexpr int kLineFirstTrait = 82;
constexpr int kLineLastTrait = 97;

constexpr int kFolderPerks = 0;
constexpr int kFolderKarma = 1;
constexpr int kFolderKills = 2;
constexpr int kFolderCount = 3;

constexpr int kTagSlots = 4;
constexpr int kTraitSlots = 2;
constexpr int kPrimaryStatCount = 7;

constexpr int kFontList = 101;
constexpr int kFontTitle = 102;
constexpr int kFontHeading = 103;

constexpr int kEditorWidth = 640;
constexpr int kEditorHeight = 480;

// The 50 entries of the editor's art table (interface art).
constexpr int kArtCount = 50;
constexpr int kArtBigDigits = 0;
constexpr int kArtTagButtonUp = 48;
constexpr int kArtTagButtonDown = 49;

// One locked picture of the art table. `pixels` is the private copy when the
// table flags the picture (labels are painted on it), else the locked frame.
struct EditorArt {
  CacheEntry* handle;
  uint8_t* pixels;
  uint8_t* copy;
  int width;
  int height;
};

// Colour roles; ce_color gives the palette index.
enum class Colour {
  kNormal,
  kDim,
  kSelectedDim,
  kSelected,
  kChosen,
  kSelectedChosen,
  kOverloaded,
  kLabelDown,
  kLabelUp,  // also headings
  kMessageBox,
  kCard,
};
int ce_color(Colour role);

// A card: skilldex picture, title, optional subtitle and description.
struct Card {
  int picture;
  const char* title;
  const char* subtitle;  // null for none
  const char* description;
};

// Everything taken when the editor opens, given back on cancel.
struct Snapshot {
  CritterProtoData proto_data;
  int hit_points;
  char name[32];
  int last_level;
  int perk_ranks[kPerkCount];
  int free_perk;
  int skill_points;
  int tags[kTagSlots];
  int traits[kTraitSlots];
  int skill_levels[kSkillCount];  // game mode
};

struct EditorState {
  // Kept across runs (the save block carries last_level and free_perk).
  int mode = kCharEditInGame;
  int character_points = 5;
  int last_level = 1;
  int free_perk = 0;

  int line = 0;
  int skill_cursor = 0;
  int slider_y = 27;
  int folder = kFolderPerks;
  int folder_top[kFolderCount] = {0, 0, 0};

  int tags[kTagSlots] = {-1, -1, -1, -1};
  int tags_left = 0;
  int traits[kTraitSlots] = {-1, -1};
  int traits_left = 0;

  // The card stored by the folder and trait lists for the selected row.
  Card stored_card = {};
  // Card memory: the last card shown since the editor opened.
  int last_card_picture = -1;
  char last_card_title[64] = {};
  bool card_shown = false;

  Snapshot snapshot = {};

  // While the editor is open.
  bool open = false;
  int window = -1;
  int old_font = 0;
  const uint8_t* background = nullptr;  // 640 x 480
  EditorArt art[kArtCount] = {};
};

EditorState& ce_state();

// The window's pixels (read afresh: the window layer may move them).
uint8_t* ce_window_buf();
// "editor.msg" text by number; "" when missing (never null).
const char* ce_text(int number);

// ----- charedit.cpp: running the screen -----
constexpr int kStartingPoints = 5;
constexpr int kDerivedCount = 10;
constexpr int kFolderVisibleRows = 9;
// The rows of the primary stats, and the card picture and StatId of each
// derived line (51-60).
extern const int kStatRowY[kPrimaryStatCount];
extern const int kDerivedPictures[kDerivedCount];
extern const int kDerivedStats[kDerivedCount];

// Codes of the editor window's buttons and click areas.
constexpr int kCodeDone = 500;
constexpr int kCodeOptions = 501;
constexpr int kCodeCancel = 502;
constexpr int kCodeFirstStatPlus = 503;
constexpr int kCodeFirstStatMinus = 510;
constexpr int kCodeName = 517;
constexpr int kCodeStatRelease = 518;
constexpr int kCodeAge = 519;
constexpr int kCodeSex = 520;
constexpr int kCodeSkillPlus = 521;
constexpr int kCodeSkillPlusRelease = 522;
constexpr int kCodeSkillMinus = 523;
constexpr int kCodeSkillMinusRelease = 524;
constexpr int kCodeAreaStats = 525;
constexpr int kCodeAreaLevel = 526;
constexpr int kCodeAreaFolder = 527;
constexpr int kCodeAreaHealth = 528;
constexpr int kCodeAreaDerived = 529;
constexpr int kCodeAreaSkillsHeading = 530;
constexpr int kCodeAreaSkills = 531;
constexpr int kCodeAreaSkillCounter = 532;
constexpr int kCodeAreaTraitsHeading = 533;
constexpr int kCodeAreaTraits = 534;
constexpr int kCodeFolderTabs = 535;
constexpr int kCodeFirstTag = 536;
constexpr int kCodeFirstTrait = 555;
constexpr int kCodeFolderUp = 17000;
constexpr int kCodeFolderDown = 17001;
// Codes inside the age and sex popups.
constexpr int kCodeAgeUp = 501;
constexpr int kCodeAgeDown = 502;
constexpr int kCodeAgeUpRelease = 503;
constexpr int kCodeAgeDownRelease = 504;
constexpr int kCodeMale = 501;
constexpr int kCodeFemale = 502;
// The folder tabs' hit mask (art table index) and place.
constexpr int kArtTabsMask = 8;
constexpr int kTabsX = 11;
constexpr int kTabsY = 327;

// One event of the editor's loop: 0 done, 1 cancel, -1 go on.
int ce_handle_key(int key);
// The Done checks of creation (their boxes shown): 0 accepted, -1 not.
int ce_done_checks();
// The line Tab goes to from `line`; *folder changes when Tab goes to or
// through the folder rows.
int ce_tab_line(int line, int mode, int* folder);
// Tab, Up, Down, Left and Right on the selected line.
void ce_key_step(int key);
// The line a click at (x, y) in click area `code` selects, or -1.
int ce_area_line(int code, int mode, int x, int y, int list_font_height);
int CharEditSetup();
void CharEditShutdown();
int CharEditTextInput(int window, int accept_code, char* text, int max_length, int x, int y,
                      int text_color, int background_color, int flags);
void CharEditNameWindow();
void CharEditAgeWindow();
void CharEditSexWindow();
void CharEditAdjustStat(int code);
// 521 / 523: the plus / minus button, repeated while held; the Right and
// Left key codes: one step.
void CharEditAdjustSkill(int code);
void CharEditToggleTag(int skill);
void CharEditToggleTrait(int trait);
void CharEditAreaClick(int code);
void CharEditRedrawAll();
void CharEditSnapshot();
void CharEditRestore();
int CharEditStatOverTen();
// Recount tags left (minus one in creation) and traits left from the slots.
void CharEditCountTagsAndTraits();

// Hold-to-repeat: one pass of a held button. Starts at rate 4 and counter 0;
// `step` tells whether this pass takes a step and `wait_ms` how long the pass
// waits. The same rule serves the stats (19.2), the age (14.4), the skill
// points (19.2) and the perk dialog's arrows (14.4).
struct Repeat {
  double rate = 4;
  double counter = 0;
  bool first = true;
};
void ce_repeat_pass(Repeat& repeat, double threshold, bool* step, int* wait_ms);

// ----- charedit_panels.cpp: panels, info card, folders -----
void CharEditDrawStat(int stat, int how, int old_value);
void CharEditDrawBigNum(int x, int y, int flags, int value, int old_value, int window);
void CharEditDrawDerived();
void CharEditDrawSkills(int how);
void CharEditDrawLevelInfo();
void CharEditDrawTraits();
void CharEditDrawNameButton();
void CharEditDrawAgeButton();
void CharEditDrawSexButton();
void CharEditDrawCard();
int CharEditShowCard(int picture, const char* title, const char* subtitle, const char* description);
void CharEditDrawFolder();
void CharEditFolderBegin();
int CharEditFolderHeading(const char* text);
int CharEditFolderLine(const char* text);
int CharEditFolderCountLine(const char* text, int count);
// The filling function's card for the selected row (copied into the state).
void CharEditFolderSetCard(int picture, const char* title, const char* subtitle,
                           const char* description);
void CharEditListPerks();
void CharEditListKills();
void CharEditFolderTabClick();
void CharEditScrollFolder(int direction);
int CharEditAddFolderScroll();
void CharEditRemoveFolderScroll();
// Paint the three tab labels onto the folder pictures (set-up, game mode).
void CharEditPaintFolderTabs();
// Create the skill plus and minus buttons beside the slider (game mode).
void CharEditAddSkillButtons();
// Delete the folder scroll arrows and the skill buttons (tear-down).
void CharEditDeletePanelButtons();
// Commas after the millions and the thousands digit; "0" for 0; "" for a
// negative number. The buffer takes at least 16 bytes.
char* CharEditFormatThousands(int number, char* buffer);
// Text to the editor window in a font and colour (the heading labels of the
// set-up use it too).
void ce_draw_text(const char* text, int x, int y, int font, int color);
// One line of the kills folder.
struct KillLine {
  const char* name;
  int type;
  int count;
};
// Orders kill lines by name without regard to case (<0, 0, >0).
int CharEditCompareKills(const KillLine& a, const KillLine& b);
// The name as the name button carries it, in the current font: characters
// while the text stays within 100 pixels (at most 40), a partial last word
// dropped when a space came before it. `out` takes 41 bytes.
char* CharEditCutName(const char* name, char* out);
// Whether showing this card plays the card sound: a card was already shown
// since the editor opened, and its picture or title differs.
bool CharEditCardSounds(int picture, const char* title);
// The lines the last filling of a folder counted (it stops at top + 9).
int CharEditFolderLineCount();

// ----- charedit_perks.cpp: level-up, perk dialogs, karma tables -----
int CharEditLevelUp();
int CharEditPerkDialog();
int CharEditTagDialog();
int CharEditMutateDialog();
void CharEditRestorePerks();
void CharEditSnapshotPerks();
int CharEditCountPerks();
int CharEditLoadKarmaVars();
int CharEditLoadGenRep();
void CharEditFreeKarmaVars();
void CharEditFreeGenRep();
void CharEditListKarma();

// The karma lines, shared by the karma folder and the character sheet.
struct KarmaVar {
  int32_t global;
  int32_t picture;
  int32_t name;
  int32_t description;
};
struct GenRep {
  int32_t minimum;
  int32_t title;
};
int ce_karma_var_count();
const KarmaVar* ce_karma_vars();
// The title message of the first reputation title the karma reaches, or -1.
int ce_genrep_title(int karma);
constexpr int kTownCount = 19;
struct Town {
  int global;
  int area;
};
extern const Town kTowns[kTownCount];
// The reputation word, picture and card text of a town's value.
struct ReputationWord {
  int word;
  int picture;
  int text;
};
ReputationWord ce_reputation_word(int value);
constexpr int kAddictionCount = 8;
struct Addiction {
  int global;
  int picture;
};
extern const Addiction kAddictions[kAddictionCount];

// A list dialog's view of its entries: `top` is the first visible entry and
// `row` the selected row among the visible ones (the entry is top + row).
constexpr int kListRows = 11;
struct ListView {
  int count;
  int top;
  int row;
};
// One keyboard step of a list dialog: Home, Up, PgUp, End, Down and PgDn
// move the view; any other key leaves it as it is.
void CharEditListKey(ListView& view, int key);
// Runs a list dialog over its window until accept (1) or cancel (2); the
// refresh redraws the list and the card after every change.
int CharEditListDialogLoop(int count, void (*refresh)());
// The skill points and free perk of the levels after `from` up to `to`
// (the level-up's own grants, without the dialog).
void CharEditGrantLevels(int from, int to);
// The card of the list dialog's selected entry, drawn inside the dialog.
// 0, or -1 when the picture cannot be loaded or no dialog is open.
int CharEditShowDialogCard(int picture, const char* title, const char* subtitle,
                           const char* description);
// Builds the perk list of what the player may take now and draws it; the
// number of entries.
int CharEditDrawPerkList();

// ----- charedit_file.cpp: file menu and character sheet -----
int CharEditOptionsMenu();
int CharEditPrintSheet(const char* file_name);
int CharEditFileExists(const char* file_name);
char* CharEditPadSpaces(char* string, int n);
char* CharEditPadDots(char* string, int n);

}  // namespace charedit_detail
