// The character editor's screen: its set-up and tear-down, the loop with
// its keys, buttons and click areas, the stats, tags, traits and skill
// points, the name, age and sex popups, the Done checks, the snapshot taken
// on opening and given back on cancel, and the editor's saved block.
#include "screens/charedit.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files/db.h"
#include "files/message.h"
#include "game/game_input.h"
#include "game/main.h"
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
#include "sound/gsound.h"
#include "sound/sound.h"
#include "ui/dbox.h"
#include "ui/gmouse.h"
#include "ui/intface.h"
#include "world/art.h"
#include "world/cycle.h"
#include "world/map.h"
#include "world/object.h"
#include "world/palette.h"

namespace charedit_detail {

// The rows stand 33 pixels apart (37 + 33 * 3 = 136). The plus and minus buttons are placed from
// this table and ce_area_line tests clicks against it, so a change moves both together.
const int kStatRowY[kPrimaryStatCount] = {37, 70, 103, 136, 169, 202, 235};
const int kDerivedPictures[kDerivedCount] = {18, 19, 20, 21, 22, 23, 83, 24, 25, 26};
const int kDerivedStats[kDerivedCount] = {9, 8, 12, 11, 24, 32, 31, 13, 14, 15};

}  // namespace charedit_detail

using namespace charedit_detail;

namespace {

// The 50 interface arts of the editor and whether each gets a private copy
// (labels are painted on those).
struct ArtEntry {
  // Number within the interface arts; lock_arts turns it into an art id.
  int number;
  // True gives the picture its own malloc copy, so that painting on it leaves the cached frame as
  // it was.
  bool copy;
};
// A row's position is its index in the shared art array, and the kArt constants below name those
// positions: kArtPushUp is 23, which is the row {8, false}. Inserting or removing a row shifts the
// ones after it, so the constants must move along with it.
constexpr ArtEntry kArtTable[kArtCount] = {
    {170, false}, {175, false}, {176, true},  {181, false}, {182, false}, {183, false},
    {184, true},  {185, true},  {186, false}, {187, false}, {188, true},  {189, true},
    {190, false}, {191, false}, {192, false}, {193, false}, {194, false}, {195, false},
    {196, false}, {197, false}, {198, false}, {199, false}, {200, false}, {8, false},
    {9, false},   {204, true},  {205, false}, {206, false}, {207, false}, {208, false},
    {209, false}, {210, false}, {211, false}, {212, false}, {213, false}, {214, false},
    {122, false}, {123, false}, {124, false}, {125, false}, {219, false}, {220, false},
    {221, false}, {222, false}, {178, true},  {179, true},  {180, true},  {38, true},
    {215, false}, {216, false},
};

// Indices into the art table.
constexpr int kArtAgeMask = 1;
constexpr int kArtAgeUp = 2;
constexpr int kArtNameMask = 5;
constexpr int kArtNameDown = 6;
constexpr int kArtNameUp = 7;
constexpr int kArtSexMask = 9;
constexpr int kArtSexUp = 10;
constexpr int kArtSexDown = 11;
constexpr int kArtMinusUp = 13;
constexpr int kArtMinusDown = 14;
constexpr int kArtPlusUp = 15;
constexpr int kArtPlusDown = 16;
constexpr int kArtPushUp = 23;
constexpr int kArtPushDown = 24;
constexpr int kArtAgeDown = 25;
constexpr int kArtAgeCounter = 26;
constexpr int kArtPopup = 29;
constexpr int kArtDonePanel = 30;
constexpr int kArtFemaleUp = 31;
constexpr int kArtFemaleDown = 32;
constexpr int kArtMaleUp = 33;
constexpr int kArtMaleDown = 34;
constexpr int kArtNameField = 35;
constexpr int kArtAgeDecUp = 36;
constexpr int kArtAgeDecDown = 37;
constexpr int kArtAgeIncUp = 38;
constexpr int kArtAgeIncDown = 39;

// The two backgrounds are locked apart from the table. CharEditSetup refuses one whose size is not
// exactly kEditorWidth by kEditorHeight.
constexpr int kCreationBackground = 169;
constexpr int kGameBackground = 177;

// Colours of the roles, as 5-bit red, green and blue.
constexpr int kRoleColours[] = {
    color_rgb555(0, 31, 0),   color_rgb555(1, 9, 1),    color_rgb555(15, 15, 5),
    color_rgb555(31, 31, 11), color_rgb555(20, 20, 20), color_rgb555(31, 31, 31),
    color_rgb555(31, 0, 0),   color_rgb555(14, 12, 3),  color_rgb555(18, 17, 3),
    color_rgb555(31, 18, 8),  color_rgb555(0, 0, 0),
};

// Messages of "editor.msg".
constexpr int kMsgDone = 100;
constexpr int kMsgOptions = 101;
constexpr int kMsgCancel = 102;
constexpr int kMsgPrint = 103;
constexpr int kMsgCharacterPoints = 116;
// Number of the box's title; the body is the next message, 119 here. The tags, traits and stat
// refusals and the name question are paired in the same way, so the numbers must stay next to each
// other.
constexpr int kMsgPointsLeft = 118;
// Both skill numbers start a pair of body lines (132 and 133, 134 and 135); the title of those
// boxes is the skill's name.
constexpr int kMsgSkillTooHigh = 132;
constexpr int kMsgSkillTooLow = 134;
constexpr int kMsgNoSkillPoints = 136;
constexpr int kMsgTagSkills = 138;
constexpr int kMsgOptionalTraits = 139;
constexpr int kMsgNoMoreTags = 140;
constexpr int kMsgTagsLeft = 142;
constexpr int kMsgNoMoreTraits = 148;
constexpr int kMsgStatOverTen = 157;
constexpr int kMsgNoName = 160;

constexpr char kMessageFile[] = "editor.msg";
constexpr char kSetupError[] = "\n ** Error loading character editor data! **\n";
constexpr char kAcceptSound[] = "ib1p1xx1";
constexpr char kRefusedSound[] = "iisxxxx1";

// Control keys are counted on from Ctrl+A: 'q' - 'a' is 16, so this is 16 codes above it.
constexpr int kKeyCtrlQ = kKeyCtrlA + ('q' - 'a');
constexpr int kKeyCtrlX = kKeyCtrlA + ('x' - 'a');

// Where things stand on the editor's window.
constexpr int kWindowFlags = kWinDontRaise | kWinModal;
constexpr int kTopButtonsX = 9;
constexpr int kPointsX = 126;
constexpr int kPointsY = 282;
constexpr int kCounterX = 522;
constexpr int kCounterY = 228;
constexpr int kTagButtonX = 347;
constexpr int kTagButtonY = 26;
constexpr int kTraitButtonLeftX = 23;
constexpr int kTraitButtonRightX = 298;
constexpr int kTraitButtonY = 352;
constexpr int kStatButtonX = 149;
constexpr int kPushButtonY = 454;
constexpr int kOptionsX = 343;
constexpr int kCancelX = 552;
constexpr int kDoneX = 455;
constexpr int kBoxX = 192;
constexpr int kBoxY = 126;

// The thresholds are compared with a count that grows by one per pass, so a whole-number count
// crosses 19.2 at 20 and 14.4 at 15. Until then a held button has made just its first step.
constexpr double kStatRepeatThreshold = 19.2;
constexpr double kAgeRepeatThreshold = 14.4;
constexpr double kSkillRepeatThreshold = 19.2;
// Steps per second. The rate is raised before it is first used, so the first repeat wait comes
// from 5, not 4.
constexpr double kRepeatStartRate = 4;
constexpr double kRepeatTopRate = 24;

// Age limits of the popup, tested in age_step before the stat itself is asked to change.
constexpr int kAgeMax = 35;
constexpr int kAgeMin = 16;
// Compared with base plus bonus, both by the plus button and by the Done check.
constexpr int kStatCreationTop = 10;
constexpr int kFullHeal = 1000;
// Characters without the terminator; a buffer for it needs at least 12 bytes.
constexpr int kNameMax = 11;
constexpr int kNameFieldBackground = 100;
constexpr int kTextInputMax = 255;
// With this flag CharEditTextInput drops typed characters that CharEditIsNameChar refuses.
constexpr int kTextNameOnly = 0x01;

// Click areas: code, rectangle and the modes they are made in.
struct HotArea {
  // Sent when the mouse is pressed inside the rectangle; the area has no pictures, so nothing of
  // it is seen.
  int code;
  int x;
  int y;
  int width;
  int height;
  bool creation;
  bool game;
};
// The top edges here are repeated as origins in ce_area_line (41 for health, 27 for skills, 353
// for traits). Moving an area means changing both places, or clicks select the wrong line.
constexpr HotArea kHotAreas[] = {
    {kCodeAreaStats, 19, 38, 125, 227, true, true},
    {kCodeAreaLevel, 28, 280, 124, 32, true, true},
    {kCodeAreaFolder, 28, 363, 283, 105, false, true},
    {kCodeAreaHealth, 191, 41, 122, 110, true, true},
    {kCodeAreaDerived, 191, 175, 122, 135, true, true},
    {kCodeAreaSkillsHeading, 376, 5, 223, 20, true, true},
    {kCodeAreaSkills, 370, 27, 223, 195, true, true},
    {kCodeAreaSkillCounter, 396, 228, 171, 25, true, true},
    {kCodeAreaTraitsHeading, 52, 324, 169, 20, true, false},
    {kCodeAreaTraits, 47, 353, 245, 100, true, false},
};

// What lives only while the editor is open, beside the shared state.
struct Screen {
  MessageList messages = {};
  // Guards message_exit and ce_text: the list is read and freed only while this is true.
  bool messages_loaded = false;
  // The cache lock on the background; s.background points into the frame it holds and is cleared
  // together with it.
  CacheEntry* background_handle = nullptr;
  // Set before the karma and general reputation tables are loaded, so that a load failing halfway
  // is still freed.
  bool tables_loaded = false;
  // True when set-up itself stopped the world, so that closing does not start a world that was
  // already standing still.
  bool world_was_on = false;
  // Button ids for the creation mode. release_resources sets them to -1, and the code that uses
  // them takes -1 as no button.
  int stat_plus[kPrimaryStatCount] = {};
  int stat_minus[kPrimaryStatCount] = {};
  int tag_buttons[kSkillCount] = {};
  int trait_buttons[kTraitCount] = {};
};
Screen screen;

Object* dude() { return obj_dude; }

bool creation() { return ce_state().mode == kCharEditCreation; }

int text_color(Colour role) { return ce_color(role); }

// The font's height, at least 1 (nothing divides by 0 when no font loaded).
int font_height(int font) {
  // text_height measures the current font, so the wanted font is set for the measurement and the
  // caller's font put back.
  const int old = text_get_font();
  text_set_font(font);
  const int height = std::max(1, text_height());
  text_set_font(old);
  return height;
}

void message_box(int title, int body) {
  const char* lines[] = {ce_text(body)};
  dialog_out(ce_text(title), lines, 1, kBoxX, kBoxY, text_color(Colour::kMessageBox), nullptr,
             text_color(Colour::kMessageBox), 0);
}

// The sound is started before the box, because dialog_out returns only with the player's answer.
void refuse(int title, int body) {
  gsound_play_sfx_file(kRefusedSound);
  message_box(title, body);
}

// The skill-point boxes: big frame, titled with the skill's name.
void refuse_skill(int skill, int first_line) {
  gsound_play_sfx_file(kRefusedSound);
  char title[64];
  const char* name = skill_name(skill);
  std::snprintf(title, sizeof(title), "%s:", name != nullptr ? name : "");
  // The body is two consecutive messages, so kMsgSkillTooHigh shows 132 and 133.
  const char* lines[] = {ce_text(first_line), ce_text(first_line + 1)};
  dialog_out(title, lines, 2, kBoxX, kBoxY, text_color(Colour::kMessageBox), nullptr,
             text_color(Colour::kMessageBox), kDialogBigFrame);
}

// Base plus bonus. The plus limit and the Done check share this sum, so they cannot disagree about
// what counts as over ten.
int primary_value(int stat) { return stat_get_base(dude(), stat) + stat_get_bonus(dude(), stat); }

void show_window() {
  if (ce_state().window != -1) win_draw(ce_state().window);
}

// Every panel of the mode, and the window shown.
void redraw_panels() {
  // The traits stand in the creation layout, the level lines and the folder in the in-game one.
  if (creation()) {
    CharEditDrawTraits();
  } else {
    CharEditDrawLevelInfo();
    CharEditDrawFolder();
  }
  // kPrimaryStatCount is one past the last stat index and is passed where no single stat is meant;
  // the 0, 0 asks for a plain redraw from no old value.
  CharEditDrawStat(kPrimaryStatCount, 0, 0);
  CharEditDrawDerived();
  CharEditDrawSkills(0);
  CharEditDrawCard();
  show_window();
}

// The tag and trait toggles show the slots.
void sync_toggles() {
  // The toggles are made in creation mode alone, so in the game there is nothing to bring into
  // step.
  if (!creation()) return;
  for (int skill = 0; skill < kSkillCount; ++skill) {
    bool tagged = false;
    for (int i = 0; i < kTagSlots; ++i) tagged = tagged || ce_state().tags[i] == skill;
    // The last argument is 0, not kButtonStatePost, so the change is not sent back to the loop as
    // if the player had clicked and cannot undo the choice it shows.
    if (screen.tag_buttons[skill] != -1) win_set_button_state(screen.tag_buttons[skill], tagged, 0);
  }
  for (int trait = 0; trait < kTraitCount; ++trait) {
    const bool chosen = ce_state().traits[0] == trait || ce_state().traits[1] == trait;
    if (screen.trait_buttons[trait] != -1)
      win_set_button_state(screen.trait_buttons[trait], chosen, 0);
  }
}

// A locked picture of the art table; empty when the table is not loaded.
const EditorArt& art(int index) { return ce_state().art[index]; }

// A button with two pictures of the art table; -1 on failure.
int add_button(int window, int x, int y, int up, int down, int press, int release, int exit,
               int flags, ButtonFunc press_sound, ButtonFunc release_sound) {
  // The button takes its size from the up picture alone; the down picture is handed over without a
  // size and must match it.
  const EditorArt& a = art(up);
  const int id = win_register_button(window, x, y, a.width, a.height, -1, exit, press, release,
                                     a.pixels, art(down).pixels, nullptr, flags);
  if (id != -1) win_register_button_sound_func(id, press_sound, release_sound);
  return id;
}

// Blits a picture of the art table into a window buffer.
void put_art(uint8_t* buf, int pitch, int index, int x, int y) {
  const EditorArt& a = art(index);
  if (a.pixels == nullptr) return;
  // The copy gets a pointer and a pitch but no window height, so the caller must choose x and y
  // such that the whole picture fits.
  trans_buf_to_buf(a.pixels, a.width, a.height, a.width,
                   buf + size_t(y) * size_t(pitch) + size_t(x), pitch);
}

void release_arts() {
  EditorState& s = ce_state();
  // Works on a half-filled table too: an entry without a handle is not unlocked and free accepts
  // null. Resetting the entry makes a second call do nothing.
  for (EditorArt& a : s.art) {
    if (a.handle != nullptr) art_unlock(a.handle);
    std::free(a.copy);
    a = EditorArt{};
  }
}

// What set-up made, undone (the player is left alone).
void release_resources() {
  // Shared by the failure path of CharEditSetup and by CharEditShutdown, so each part first checks
  // whether it was made. That lets it run after set-up stopped at any step.
  EditorState& s = ce_state();
  // The window goes first because its buttons were registered with pointers into the arts' pixels,
  // which are released further down.
  if (s.window != -1) {
    CharEditDeletePanelButtons();
    win_delete(s.window);
    s.window = -1;
  }
  for (int& id : screen.stat_plus) id = -1;
  for (int& id : screen.stat_minus) id = -1;
  for (int& id : screen.tag_buttons) id = -1;
  for (int& id : screen.trait_buttons) id = -1;
  release_arts();
  // A separate lock from the art table's, so release_arts does not cover it.
  if (screen.background_handle != nullptr) art_unlock(screen.background_handle);
  screen.background_handle = nullptr;
  s.background = nullptr;
  if (screen.tables_loaded) {
    CharEditFreeKarmaVars();
    CharEditFreeGenRep();
  }
  screen.tables_loaded = false;
  if (screen.messages_loaded) message_exit(&screen.messages);
  screen.messages_loaded = false;
}

// Undoes the world, cursor and font changes of set-up.
void restore_surroundings() {
  // Started again only when this visit stopped it; the flag is then cleared so that a second call
  // does not start it twice.
  if (screen.world_was_on) map_enable_world_processing();
  screen.world_was_on = false;
  cycle_enable();
  gmouse_set_cursor(kMouseCursorArrow);
  // old_font is stored in the first steps of CharEditSetup, before a failure can lead here.
  text_set_font(ce_state().old_font);
}

bool lock_arts() {
  EditorState& s = ce_state();
  for (int i = 0; i < kArtCount; ++i) {
    // Called for each picture so that sound keeps being served during the long run of loads.
    soundContinueAll();
    EditorArt& a = s.art[i];
    uint8_t* frame = art_lock_frame_data_size(art_id(kArtInterface, kArtTable[i].number, 0, 0, 0),
                                              &a.handle, &a.width, &a.height);
    if (frame == nullptr) {
      debug_printf("\n ** The editor's art %d could not be loaded! **\n", kArtTable[i].number);
      // The arts locked so far stay locked; the caller's failure path hands them back through
      // release_arts.
      return false;
    }
    a.pixels = frame;
    if (kArtTable[i].copy) {
      const size_t size = size_t(a.width) * size_t(a.height);
      // An empty picture asks for one byte, because malloc(0) may return null and would then look
      // like a failed allocation.
      a.copy = static_cast<uint8_t*>(std::malloc(size > 0 ? size : 1));
      if (a.copy == nullptr) return false;
      std::memcpy(a.copy, frame, size);
      // From here on the picture is read and painted through the copy. The handle stays locked and
      // is released with the copy in release_arts.
      a.pixels = a.copy;
    }
  }
  return true;
}

// Step 8-12 of set-up: the labels, panels, buttons and click areas.
bool build_window() {
  EditorState& s = ce_state();
  const int win = s.window;
  // A false return leaves the window half built; CharEditSetup then deletes it with whatever
  // buttons it has.
  if (creation()) {
    ce_draw_text(ce_text(kMsgCharacterPoints), 14, 286, kFontHeading, text_color(Colour::kLabelUp));
    CharEditDrawBigNum(kPointsX, kPointsY, 0, s.character_points, 0, win);
    ce_draw_text(ce_text(kMsgOptions), 363, 454, kFontHeading, text_color(Colour::kLabelUp));
    ce_draw_text(ce_text(kMsgOptionalTraits), 52, 326, kFontHeading, text_color(Colour::kLabelUp));
    ce_draw_text(ce_text(kMsgTagSkills), 422, 233, kFontHeading, text_color(Colour::kLabelUp));
    CharEditDrawBigNum(kCounterX, kCounterY, 0, s.tags_left, 0, win);
  } else {
    CharEditPaintFolderTabs();
    ce_draw_text(ce_text(kMsgPrint), 363, 454, kFontHeading, text_color(Colour::kLabelUp));
    if (CharEditAddFolderScroll() == -1) return false;
  }
  ce_draw_text(ce_text(kMsgCancel), 571, 454, kFontHeading, text_color(Colour::kLabelUp));
  ce_draw_text(ce_text(kMsgDone), 475, 454, kFontHeading, text_color(Colour::kLabelUp));
  CharEditDrawStat(kPrimaryStatCount, 0, 0);
  CharEditDrawDerived();
  if (!creation()) CharEditAddSkillButtons();
  CharEditDrawSkills(0);
  CharEditDrawCard();
  CharEditDrawNameButton();
  CharEditDrawAgeButton();
  CharEditDrawSexButton();

  if (creation()) {
    // The three top buttons stand side by side: name at 9, age at 9 + name_w, sex at 9 + name_w +
    // age_w. The age and sex popups work out the same sums to open under their buttons.
    const int name_w = art(kArtNameDown).width;
    const int age_w = art(kArtAgeDown).width;
    struct Top {
      int x;
      int up;
      int down;
      int code;
      int mask;
    };
    const Top tops[] = {
        {kTopButtonsX, kArtNameUp, kArtNameDown, kCodeName, kArtNameMask},
        {kTopButtonsX + name_w, kArtAgeUp, kArtAgeDown, kCodeAge, kArtAgeMask},
        {kTopButtonsX + name_w + age_w, kArtSexUp, kArtSexDown, kCodeSex, kArtSexMask},
    };
    for (const Top& t : tops) {
      const int id = add_button(win, t.x, 0, t.up, t.down, -1, t.code, -1, kButtonTransparent,
                                gsound_ib3_press, nullptr);
      if (id == -1) return false;
      // The mask limits the button to the picture's shape, since the three rectangles hold shaped
      // tabs.
      win_register_button_mask(id, art(t.mask).pixels);
    }
    const int toggle_h = art(kArtTagButtonDown).height;
    constexpr int kToggleFlags = kButtonToggle | kButtonToggleOnPress | kButtonTransparent;
    for (int skill = 0; skill < kSkillCount; ++skill) {
      // Press and release carry the same code, so switching on and switching off both arrive as
      // one request to toggle. CharEditToggleTag finds out from the slots which of the two is
      // meant.
      const int code = kCodeFirstTag + skill;
      screen.tag_buttons[skill] =
          add_button(win, kTagButtonX, kTagButtonY + toggle_h * skill, kArtTagButtonUp,
                     kArtTagButtonDown, code, code, -1, kToggleFlags, gsound_ib1_press, nullptr);
      if (screen.tag_buttons[skill] == -1) return false;
    }
    for (int trait = 0; trait < kTraitCount; ++trait) {
      // The traits fill two columns of eight, numbered downwards. Trait 10 is in the right column
      // (10 >= 8) at row 10 % 8 = 2, so its y is 352 + 2 * (toggle_h + 2).
      const int half = kTraitCount / 2;
      const int x = trait < half ? kTraitButtonLeftX : kTraitButtonRightX;
      const int y = kTraitButtonY + (toggle_h + 2) * (trait % half);
      const int code = kCodeFirstTrait + trait;
      screen.trait_buttons[trait] = add_button(win, x, y, kArtTagButtonUp, kArtTagButtonDown, code,
                                               code, -1, kToggleFlags, gsound_ib1_press, nullptr);
      if (screen.trait_buttons[trait] == -1) return false;
    }
    // The toggles start unpressed, while slots may already be filled when the editor opens, so
    // they are matched once they have all been made.
    sync_toggles();
    CharEditDrawTraits();
    for (int stat = 0; stat < kPrimaryStatCount; ++stat) {
      const int y = kStatRowY[stat];
      // The press code starts the repeat. Release and exit share one code, so the repeat also ends
      // when the mouse slides off the held button.
      screen.stat_plus[stat] =
          add_button(win, kStatButtonX, y, kArtPlusUp, kArtPlusDown, kCodeFirstStatPlus + stat,
                     kCodeStatRelease, kCodeStatRelease, 0, gsound_ib1_press, nullptr);
      // The minus button starts on the plus button's last pixel row, hence the - 1.
      screen.stat_minus[stat] =
          add_button(win, kStatButtonX, y + art(kArtPlusDown).height - 1, kArtMinusUp,
                     kArtMinusDown, kCodeFirstStatMinus + stat, kCodeStatRelease, kCodeStatRelease,
                     0, gsound_ib1_press, nullptr);
      if (screen.stat_plus[stat] == -1 || screen.stat_minus[stat] == -1) return false;
    }
  } else {
    // One masked button covers the folder tabs together and sends a single code; which tab was hit
    // is settled in CharEditFolderTabClick.
    const EditorArt& tabs = art(kArtTabsMask);
    const int id = win_register_button(win, kTabsX, kTabsY, tabs.width, tabs.height, -1, -1, -1,
                                       kCodeFolderTabs, nullptr, nullptr, nullptr, 0);
    if (id == -1) return false;
    win_register_button_mask(id, tabs.pixels);
  }

  for (const HotArea& area : kHotAreas) {
    if (!(creation() ? area.creation : area.game)) continue;
    // No pictures are given, so the area takes the press without covering what is painted beneath
    // it.
    if (win_register_button(win, area.x, area.y, area.width, area.height, -1, -1, area.code, -1,
                            nullptr, nullptr, nullptr, 0) == -1)
      return false;
  }
  const struct {
    int x;
    // The first button sends kCodeOptions in both modes; its painted label reads message 101 in
    // creation and 103 in the game.
    int code;
  } pushes[] = {{kOptionsX, kCodeOptions}, {kCancelX, kCodeCancel}, {kDoneX, kCodeDone}};
  for (const auto& p : pushes) {
    if (add_button(win, p.x, kPushButtonY, kArtPushUp, kArtPushDown, -1, p.code, -1,
                   kButtonTransparent, gsound_ib1_press, gsound_ib1_release) == -1)
      return false;
  }
  win_draw(win);
  // Hidden as the last step, when nothing can fail any more: the failure path of set-up does not
  // show the indicators again.
  intface_indicators_hide();
  return true;
}

// ---------------------------------------------------------------------------
// Popups.

struct Popup {
  // -1 means no popup is open.
  int window = -1;
  // Belongs to the window and goes with it, so it is not freed here.
  uint8_t* buf = nullptr;
  int width = 0;
};

// A popup window the size of the popup background at (x, 0) with the Done
// panel, title and button.
bool open_popup(Popup& popup, int x, int panel_x, int panel_y, int title_x, int title_y, int done_x,
                int done_y) {
  // A false return leaves no window behind, so callers can simply return. On success the caller
  // must end with close_popup.
  const EditorArt& back = art(kArtPopup);
  popup.window = win_add(x, 0, back.width, back.height, kColorBackground, kWindowFlags);
  if (popup.window == -1) return false;
  popup.buf = win_get_buf(popup.window);
  popup.width = back.width;
  buf_to_buf(back.pixels, back.width, back.height, back.width, popup.buf, back.width);
  put_art(popup.buf, popup.width, kArtDonePanel, panel_x, panel_y);
  const int old_font = text_get_font();
  text_set_font(kFontHeading);
  text_to_buf(popup.buf + size_t(title_y) * size_t(popup.width) + size_t(title_x),
              ce_text(kMsgDone), popup.width - title_x, popup.width, text_color(Colour::kLabelUp));
  text_set_font(old_font);
  // The same code as the editor's own Done button; while a popup is open its own loop reads the
  // keys, so the code closes the popup and not the editor.
  if (add_button(popup.window, done_x, done_y, kArtPushUp, kArtPushDown, -1, kCodeDone, -1,
                 kButtonTransparent, gsound_ib1_press, gsound_ib1_release) == -1) {
    win_delete(popup.window);
    popup.window = -1;
    return false;
  }
  return true;
}

// How a key closes a popup: Done and Enter (with the accept sound) keep its
// value; Esc and the game's quit state give the value back.
enum class PopupClose { kNone, kKeep, kUndo };

PopupClose popup_close(int key) {
  // Done and Enter are tested before the quit state, so a value confirmed in the same pass is
  // kept. With the quit state set, any other key, or no key, gives the value back.
  if (key == kCodeDone) return PopupClose::kKeep;
  if (key == kKeyEnter) {
    gsound_play_sfx_file(kAcceptSound);
    return PopupClose::kKeep;
  }
  if (key == kKeyEsc || game_quit_state != 0) return PopupClose::kUndo;
  return PopupClose::kNone;
}

void close_popup(Popup& popup) {
  if (popup.window != -1) win_delete(popup.window);
  // Cleared so that a second call deletes nothing.
  popup.window = -1;
}

bool age_step(Popup& popup, int direction) {
  const int age = stat_get_base(dude(), kStatAge);
  // False tells hold_to_repeat to stop: at 35 a step up is refused, at 16 a step down.
  if (direction > 0 ? age >= kAgeMax : age <= kAgeMin) return false;
  // The stat may refuse as well; a result other than 0 means the age did not change, so nothing is
  // redrawn.
  if ((direction > 0 ? stat_inc_base(dude(), kStatAge) : stat_dec_base(dude(), kStatAge)) != 0)
    return false;
  // The old age is passed along so that the counter can roll from it to the new one.
  CharEditDrawBigNum(55, 10, 1, stat_get_base(dude(), kStatAge), age, popup.window);
  CharEditDrawAgeButton();
  CharEditDrawStat(kPrimaryStatCount, 0, 0);
  CharEditDrawDerived();
  show_window();
  // The popup is drawn after the editor's window, which it overlaps.
  win_draw(popup.window);
  return true;
}

// The first line selected, the skill cursor on the first skill and the perks
// folder in front.
void select_first_line(EditorState& s) {
  s.line = 0;
  s.skill_cursor = 0;
  // The top of the skill list, which is what 27 + row height * cursor gives for cursor 0.
  s.slider_y = 27;
  s.folder = kFolderPerks;
}

}  // namespace

// ---------------------------------------------------------------------------
// Operations used outside the editor.

int CharEditInit() {
  // Also empties the snapshot's traits, so a restore before the first visit would not bring back
  // traits from an earlier game.
  EditorState& s = ce_state();
  select_first_line(s);
  s.free_perk = 0;
  s.traits[0] = s.traits[1] = -1;
  s.snapshot.traits[0] = s.snapshot.traits[1] = -1;
  s.character_points = kStartingPoints;
  s.last_level = 1;
  return kStartingPoints;
}

void CharEditResetPoints() {
  // Narrower than CharEditInit: the traits, the selected line and the free perk stay as they are.
  ce_state().character_points = kStartingPoints;
  ce_state().last_level = 1;
}

int CharEditRun(int mode) {
  EditorState& s = ce_state();
  // Any value other than creation counts as in-game, so the rest of the editor has two modes to
  // deal with.
  s.mode = mode == kCharEditCreation ? kCharEditCreation : kCharEditInGame;
  // Taken before set-up and level-up so that a cancel gives back the player as he was. The mode
  // must already be set, because the snapshot stores skill levels for the in-game mode alone.
  CharEditSnapshot();
  if (CharEditSetup() == -1) {
    debug_printf("%s", kSetupError);
    // Set-up has already undone its own work by now, so neither CharEditShutdown nor
    // CharEditRestore is called.
    return -1;
  }
  if (!creation() && CharEditLevelUp() != 0) {
    // The derived stats are worked out again before the panels are drawn, or they would show the
    // values from before the level-up.
    stat_recalc_derived(dude());
    CharEditDrawTraits();
    CharEditDrawSkills(0);
    CharEditDrawStat(kPrimaryStatCount, 0, 0);
    CharEditDrawDerived();
    CharEditDrawCard();
    show_window();
  }

  // -1 keeps the loop going, 0 means Done and 1 means cancelled or quitting. These are also the
  // values the caller gets.
  int result = -1;
  while (result == -1) {
    const uint32_t start = get_time();
    const int key = get_input();
    // Quitting wins over the key read in the same pass and is treated as a cancel, so the changes
    // are taken back below.
    if (game_quit_state != 0) {
      result = 1;
    } else {
      result = ce_handle_key(key);
    }
    show_window();
    if (result == -1) input_finish_pass(start, kInputPassMs);
  }

  if (creation() && result == 0) {
    proto_dude_update_art();
    palette_fade_to(black_palette);
  }
  // Shutdown comes before the restore. In creation it stores the edited tags and traits and heals
  // the player, and a cancel must overwrite exactly that; the other way round, the healing would
  // survive the cancel.
  CharEditShutdown();
  if (result == 1) CharEditRestore();
  if (critter_player_flag_test(kPlayerFlagLevelUp)) critter_player_flag_clear(kPlayerFlagLevelUp);
  intface_update_hit_points(0);
  return result;
}

int CharEditSave(XFile* stream) {
  // The block is a 32-bit level followed by one byte; CharEditLoad reads them in the same order,
  // so both must change together.
  if (db_fwrite_int(stream, ce_state().last_level) == -1) return -1;
  if (db_fwrite_byte(stream, uint8_t(ce_state().free_perk != 0 ? 1 : 0)) == -1) return -1;
  return 0;
}

int CharEditLoad(XFile* stream) {
  // Both values are read into locals first, so a failed read leaves the editor's state untouched.
  int level = 0;
  uint8_t free_perk = 0;
  if (db_fread_int(stream, &level) == -1) return -1;
  if (db_fread_byte(stream, &free_perk) == -1) return -1;
  // A damaged block must not run the level-up loop for ever.
  if (level < 1 || level > kPcLevelMax)
    debug_printf("\n ** The editor's last level %d is out of range! **\n", level);
  // A stored 0 becomes 1, and a level beyond the top becomes kPcLevelMax; loading still succeeds.
  ce_state().last_level = std::clamp(level, 1, kPcLevelMax);
  ce_state().free_perk = free_perk != 0 ? 1 : 0;
  return 0;
}

int CharEditIsNameChar(int c) {
  constexpr char kSigns[] = "#@!$`'~^&()-_=[]{}";
  // isalnum is defined only for unsigned char values and EOF, so key codes outside ASCII are
  // turned away before it is asked.
  if (c < 0 || c > 127) return 0;
  if (std::isalnum(static_cast<unsigned char>(c))) return 1;
  // strchr also finds the terminating zero, so 0 would pass as a sign without its own test. The
  // space and the dot are not in the list and are refused.
  return c != 0 && std::strchr(kSigns, c) != nullptr ? 1 : 0;
}

char* CharEditChangeExtension(char* destination, const char* source, const char* extension) {
  // Cuts at the first dot, not the last: "a.b.txt" with "sav" gives "a.sav". Without a dot the
  // extension is simply added.
  const size_t n = std::strcspn(source, ".");
  // memmove allows the destination and the source to be the same buffer.
  std::memmove(destination, source, n);
  destination[n] = '.';
  // The extension comes without its dot and must not overlap the destination. The destination
  // needs n + 1 + strlen(extension) + 1 bytes: "slot.dat" with "txt" takes 4 + 1 + 3 + 1 = 9.
  std::strcpy(destination + n + 1, extension);
  return destination;
}

namespace charedit_detail {

EditorState& ce_state() {
  // Built on the first call and kept until the program ends, so the selection, last level and free
  // perk outlive one visit to the editor.
  static EditorState state;
  return state;
}

uint8_t* ce_window_buf() {
  return ce_state().window != -1 ? win_get_buf(ce_state().window) : nullptr;
}

const char* ce_text(int number) {
  // An empty text stands in until the list is loaded and for a number it does not have, so callers
  // pass the result on without a null test.
  if (!screen.messages_loaded) return "";
  MessageListItem item;
  const char* text = getmsg(&screen.messages, &item, number);
  return text != nullptr ? text : "";
}

int ce_color(Colour role) {
  // The role's value is the index, so kRoleColours must keep the order of the Colour enum. A role
  // beyond the table gives colour 0.
  const size_t index = size_t(role);
  if (index >= sizeof(kRoleColours) / sizeof(kRoleColours[0])) return 0;
  return color_table[kRoleColours[index]];
}

// ---------------------------------------------------------------------------
// Set-up and tear-down.

int CharEditSetup() {
  EditorState& s = ce_state();
  s.old_font = text_get_font();
  s.card_shown = false;
  s.last_card_picture = -1;
  s.last_card_title[0] = '\0';
  // The skill cursor is kept from the last visit, so the slider is placed to match it: with a font
  // 10 pixels high and cursor 3 it stands at 27 + 11 * 3 = 60.
  s.slider_y = 27 + (font_height(kFontList) + 1) * s.skill_cursor;
  // The slots are read from the player before they are counted; the counts also depend on the mode
  // set by CharEditRun.
  skill_get_tags(s.tags, kTagSlots);
  trait_get(&s.traits[0], &s.traits[1]);
  CharEditCountTagsAndTraits();

  screen.world_was_on = false;
  // In creation the world is not touched, and the flag stays false so that closing does not start
  // it.
  if (!creation()) screen.world_was_on = map_disable_world_processing() != 0;
  cycle_disable();
  gmouse_set_cursor(kMouseCursorArrow);

  // One way out for each failure after this point. It may run with anything from nothing to nearly
  // all of set-up done, as release_resources checks each part.
  auto fail = [&]() {
    release_resources();
    restore_surroundings();
    s.open = false;
    return -1;
  };

  if (message_init(&screen.messages) != 1) return fail();
  char path[64];
  std::snprintf(path, sizeof(path), "%s%s", "game\\", kMessageFile);
  if (message_load(&screen.messages, path) != 1) {
    // messages_loaded is still false, so release_resources would pass over the list; it has to be
    // freed here.
    message_exit(&screen.messages);
    return fail();
  }
  screen.messages_loaded = true;

  int bw = 0;
  int bh = 0;
  const int background = creation() ? kCreationBackground : kGameBackground;
  s.background = art_lock_frame_data_size(art_id(kArtInterface, background, 0, 0, 0),
                                          &screen.background_handle, &bw, &bh);
  // The size is checked because the background is later copied as exactly kEditorWidth by
  // kEditorHeight bytes; a smaller picture would be read past its end.
  if (s.background == nullptr || bw != kEditorWidth || bh != kEditorHeight) return fail();

  screen.tables_loaded = true;
  if (CharEditLoadKarmaVars() == -1 || CharEditLoadGenRep() == -1) return fail();

  soundContinueAll();
  if (!lock_arts()) return fail();
  soundContinueAll();

  s.window = win_add(0, 0, kEditorWidth, kEditorHeight, kColorBackground, kWindowFlags);
  if (s.window == -1) return fail();
  uint8_t* buf = ce_window_buf();
  buf_to_buf(s.background, kEditorWidth, kEditorHeight, kEditorWidth, buf, kEditorWidth);
  s.open = true;
  if (!build_window()) return fail();
  return 0;
}

void CharEditShutdown() {
  EditorState& s = ce_state();
  release_resources();
  intface_redraw();
  restore_surroundings();
  if (creation()) {
    // Creation hands over the slots without the last one, which the creation mode does not fill.
    skill_set_tags(s.tags, kTagSlots - 1);
    trait_set(s.traits[0], s.traits[1]);
    s.line = 0;
    // Comes after the traits are stored, so the healing is done for the finished character.
    critter_adjust_hit_points(dude(), kFullHeal);
  }
  s.open = false;
  // Undoes the intface_indicators_hide at the end of build_window.
  intface_indicators_show();
}

// ---------------------------------------------------------------------------
// The loop's keys.

int ce_handle_key(int key) {
  // The area codes are tested as one range, so they must stay consecutive from kCodeAreaStats to
  // kCodeAreaTraits.
  if (key >= kCodeAreaStats && key <= kCodeAreaTraits) {
    CharEditAreaClick(key);
    return -1;
  }
  if (key == kCodeDone || key == kKeyEnter || key == 'd' || key == 'D') {
    // The Done button has its own press and release sounds, so the accept sound is for the
    // keyboard alone.
    if (key != kCodeDone) gsound_play_sfx_file(kAcceptSound);
    return ce_done_checks();
  }
  if (key == kCodeCancel || key == kKeyEsc || key == 'c' || key == 'C') return 1;
  if (key == kKeyCtrlQ || key == kKeyCtrlX || key == kKeyF10) {
    game_quit_with_confirm();
    // The player may decline to quit; the loop then goes on as if nothing had been pressed.
    return game_quit_state != 0 ? 1 : -1;
  }
  if (key == kKeyF12) {
    dump_screen();
    return -1;
  }
  if (creation()) {
    if (key == 'a' || key == 'A' || key == kCodeAge) {
      CharEditAgeWindow();
    } else if (key == 'n' || key == 'N' || key == kCodeName) {
      CharEditNameWindow();
    } else if (key == 's' || key == 'S' || key == kCodeSex) {
      CharEditSexWindow();
    } else if (key == 'o' || key == 'O' || key == kCodeOptions) {
      CharEditOptionsMenu();
    } else if (key >= kCodeFirstStatPlus && key < kCodeFirstStatMinus + kPrimaryStatCount) {
      // One range holds the plus codes followed by the minus codes; CharEditAdjustStat tells them
      // apart by comparing with kCodeFirstStatMinus.
      CharEditAdjustStat(key);
    } else if (key >= kCodeFirstTag && key < kCodeFirstTag + kSkillCount) {
      CharEditToggleTag(key - kCodeFirstTag);
    } else if (key >= kCodeFirstTrait && key < kCodeFirstTrait + kTraitCount) {
      CharEditToggleTrait(key - kCodeFirstTrait);
    } else {
      ce_key_step(key);
    }
  } else {
    if (key == 'p' || key == 'P' || key == kCodeOptions) {
      CharEditOptionsMenu();
    } else if (key == kCodeSkillPlus || key == kCodeSkillMinus) {
      CharEditAdjustSkill(key);
    } else if (key == kCodeFolderTabs) {
      CharEditFolderTabClick();
    } else if (key == kCodeFolderUp || key == kCodeFolderDown) {
      CharEditScrollFolder(key == kCodeFolderUp ? -1 : 1);
    } else {
      ce_key_step(key);
    }
  }
  return -1;
}

int ce_done_checks() {
  EditorState& s = ce_state();
  // Unspent skill points do not hold the player back in the game; the checks are for a new
  // character.
  if (!creation()) return 0;
  // The checks run one at a time and the first that fails shows its box, so the player learns of
  // one problem per attempt. Returning -1 keeps the editor open.
  if (s.character_points != 0) {
    refuse(kMsgPointsLeft, kMsgPointsLeft + 1);
    return -1;
  }
  if (s.tags_left > 0) {
    refuse(kMsgTagsLeft, kMsgTagsLeft + 1);
    return -1;
  }
  if (CharEditStatOverTen() != 0) {
    refuse(kMsgStatOverTen, kMsgStatOverTen + 1);
    return -1;
  }
  const char* name = critter_name(dude());
  // "None" is the name of a player who has not been given one. It is a question and not a refusal:
  // the answer 1 goes on without a name.
  if (name != nullptr && strcasecmp(name, "None") == 0) {
    gsound_play_sfx_file(kRefusedSound);
    const char* lines[] = {ce_text(kMsgNoName + 1)};
    if (dialog_out(ce_text(kMsgNoName), lines, 1, kBoxX, kBoxY, text_color(Colour::kMessageBox),
                   nullptr, text_color(Colour::kMessageBox), kDialogYesNo) != 1)
      return -1;
  }
  return 0;
}

// The selected line's group: its first and last lines, or false.
bool line_group(int line, int* first, int* last) {
  // Up and down wrap inside these ranges. Folder rows are not listed, because ce_key_step moves
  // through them with scrolling instead.
  static constexpr int kGroups[][2] = {
      {kLineFirstStat, kLineLastStat},      {kLinePoints, kLineNextLevel},
      {kLineHitPoints, kLineLastCondition}, {kLineFirstDerived, kLineLastDerived},
      {kLineFirstSkill, kLineLastSkill},    {kLineFirstTrait, kLineLastTrait},
  };
  for (const auto& g : kGroups) {
    if (line >= g[0] && line <= g[1]) {
      *first = g[0];
      *last = g[1];
      return true;
    }
  }
  return false;
}

int ce_tab_line(int line, int mode, int* folder) {
  // The ring in creation is stats, traits, hit points, derived, skills and back to stats. In the
  // game the level lines and the three folders take the place of the traits.
  const bool in_creation = mode == kCharEditCreation;
  if (line >= kLineFirstStat && line <= kLineLastStat)
    return in_creation ? kLineFirstTrait : kLinePoints;
  if (line == kLinePoints || line == kLineExperience) {
    if (in_creation) return kLineFirstTrait;
    *folder = kFolderPerks;
    return kLineFirstFolderRow;
  }
  if (line >= kLineFirstFolderRow && line <= kLineLastFolderRow) {
    // Tab walks through the folders before it leaves them: perks, then karma, then kills, then on
    // to the hit points.
    if (*folder == kFolderKills) return kLineHitPoints;
    *folder = *folder == kFolderPerks ? kFolderKarma : kFolderKills;
    return kLineFirstFolderRow;
  }
  if (line >= kLineFirstTrait && line <= kLineLastTrait) return kLineHitPoints;
  if (line >= kLineHitPoints && line <= kLineLastCondition) return kLineFirstDerived;
  if (line >= kLineFirstDerived && line <= kLineLastDerived) return kLineFirstSkill;
  // Skill lines end up here, as does a line that belongs to none of the ranges above, so Tab leads
  // back to the stats.
  return kLineFirstStat;
}

void ce_key_step(int key) {
  EditorState& s = ce_state();
  const int line = s.line;
  const bool folder_row = !creation() && line >= kLineFirstFolderRow && line <= kLineLastFolderRow;
  if (key == kKeyTab) {
    s.line = ce_tab_line(line, s.mode, &s.folder);
    if (s.line == kLineFirstSkill) {
      // The skill cursor is a separate value from the selected line; entering the list by Tab sets
      // both to the first skill.
      s.skill_cursor = 0;
      s.slider_y = 27;
    }
    redraw_panels();
    return;
  }
  if (key == kKeyUp || key == kKeyDown) {
    const bool up = key == kKeyUp;
    if (folder_row) {
      const int row = line - kLineFirstFolderRow;
      const int top = s.folder_top[s.folder];
      if (up) {
        if (row > 0) {
          // Within the visible rows the selection moves and the list stands still.
          s.line = line - 1;
        } else if (top > 0) {
          // On the top row the list scrolls instead and the selection stays on that row, now
          // showing the line before. At the very top the key does nothing.
          CharEditScrollFolder(-1);
          s.line = kLineFirstFolderRow;
        } else {
          return;
        }
      } else {
        if (row + 1 < CharEditFolderLineCount() - top) {
          s.line = line + 1;
        } else if (row == kFolderVisibleRows - 1 &&
                   CharEditFolderLineCount() >= top + kFolderVisibleRows) {
          CharEditScrollFolder(1);
          s.line = kLineFirstFolderRow + kFolderVisibleRows - 1;
        } else {
          return;
        }
      }
    } else {
      int first = 0;
      int last = 0;
      if (!line_group(line, &first, &last)) return;
      if (up) {
        s.line = line == first ? last : line - 1;
      } else {
        s.line = line == last ? first : line + 1;
      }
      if (s.line >= kLineFirstSkill && s.line <= kLineLastSkill) {
        // Cursor and slider follow the selected line, since the in-game plus and minus work on
        // skill_cursor and not on s.line.
        s.skill_cursor = s.line - kLineFirstSkill;
        s.slider_y = 27 + (font_height(kFontList) + 1) * s.skill_cursor;
      }
    }
    redraw_panels();
    return;
  }
  const bool left = key == kKeyLeft || key == '-' || key == 'J';
  // In creation ce_handle_key has already used 'N' for the name popup, so it counts as plus in the
  // game alone.
  const bool right = key == kKeyRight || key == '+' || (!creation() && key == 'N');
  if (!left && !right) return;
  if (creation() && line >= kLineFirstStat && line <= kLineLastStat) {
    // The line is used directly as the stat's index; ce_area_line and CharEditAdjustStat rely on
    // the same numbering.
    const int id = left ? screen.stat_minus[line] : screen.stat_plus[line];
    // The key works the real button, so its codes come back through get_input and take the same
    // path as a mouse click.
    if (id != -1) win_button_press_and_release(id);
  } else if (line >= kLineFirstSkill && line <= kLineLastSkill) {
    if (creation()) {
      const int id = screen.tag_buttons[line - kLineFirstSkill];
      // Left and right do the same here: a tag has two states, so either key toggles it.
      if (id != -1) win_button_press_and_release(id);
    } else {
      s.skill_cursor = line - kLineFirstSkill;
      // The arrow codes are passed on instead of the button codes, so CharEditAdjustSkill makes
      // one step and does not wait for a release that would not come.
      CharEditAdjustSkill(left ? kKeyLeft : kKeyRight);
    }
  } else if (creation() && line >= kLineFirstTrait && line <= kLineLastTrait) {
    const int id = screen.trait_buttons[line - kLineFirstTrait];
    if (id != -1) win_button_press_and_release(id);
  }
}

int ce_area_line(int code, int mode, int x, int y, int list_font_height) {
  const bool in_creation = mode == kCharEditCreation;
  const int row_h = std::max(1, list_font_height) + 1;
  // A position above the list's origin counts as its first row instead of giving a negative one.
  auto from = [](int value, int origin) { return std::max(0, value - origin); };
  switch (code) {
    case kCodeAreaStats:
      for (int i = 0; i < kPrimaryStatCount; ++i) {
        // The reach above and below a row shrinks by a quarter pixel per stat. Stat 0 takes y 32
        // to 64 and stat 1 takes 65.25 to 96.75, so y = 65 hits neither and the click is ignored.
        const double reach = 5 - 0.25 * i;
        if (y >= kStatRowY[i] - reach && y <= kStatRowY[i] + 22 + reach) return i;
      }
      return -1;
    case kCodeAreaLevel:
      return in_creation ? kLinePoints : kLinePoints + from(y, 280) / 10;
    case kCodeAreaFolder:
      return in_creation ? -1 : kLineFirstFolderRow + from(std::max(y, 364), 364) / row_h;
    case kCodeAreaHealth:
      // Rows are 13 pixels high: y = 67 gives (67 - 41) / 13 = 2, the third line.
      return kLineHitPoints + from(y, 41) / 13;
    case kCodeAreaDerived:
      return kLineFirstDerived + from(y, 175) / 13;
    case kCodeAreaSkillsHeading:
      return kLineSkillsHeading;
    case kCodeAreaSkills:
      // 0.0923077 is 18 rows over the area's 195 pixels. y = 100 gives 73 * 0.0923077 = 6.7, so
      // skill 6; the minimum keeps a low click on the last skill.
      return kLineFirstSkill + std::min(kSkillCount - 1, int(0.0923077 * from(y, 27)));
    case kCodeAreaSkillCounter:
      return kLineSkillCounter;
    case kCodeAreaTraitsHeading:
      return in_creation ? kLineTraitsHeading : -1;
    case kCodeAreaTraits: {
      if (!in_creation) return -1;
      // The row position is kept as a double and cut to whole pixels per row, so the 0.56 does not
      // get lost from row to row. With a font of 10 the rows start at 353, 366 and 380. x beyond
      // 168 picks the right column, eight traits further on.
      double top = 353;
      for (int i = 0; i < kTraitCount / 2; ++i) {
        const int row_top = int(top);
        if (y >= row_top - 4 && y <= row_top + list_font_height)
          return (x > 168 ? kLineFirstTrait + kTraitCount / 2 : kLineFirstTrait) + i;
        top += list_font_height + 3.56;
      }
      return -1;
    }
    default:
      return -1;
  }
}

void CharEditAreaClick(int code) {
  EditorState& s = ce_state();
  int x = 0;
  int y = 0;
  // The code says which area was pressed but not where, so the mouse is asked. Its position needs
  // no shifting because the editor's window stands at (0, 0).
  mouse_get_position(&x, &y);
  const int line = ce_area_line(code, s.mode, x, y, font_height(kFontList));
  if (line == -1) return;
  s.line = line;
  if (code == kCodeAreaSkills) {
    s.skill_cursor = line - kLineFirstSkill;
    s.slider_y = 27 + (font_height(kFontList) + 1) * s.skill_cursor;
  }
  redraw_panels();
}

void CharEditRedrawAll() {
  EditorState& s = ce_state();
  select_first_line(s);
  if (creation()) {
    CharEditDrawBigNum(kPointsX, kPointsY, 0, s.character_points, 0, s.window);
  } else {
    CharEditDrawLevelInfo();
    CharEditDrawFolder();
  }
  CharEditDrawNameButton();
  CharEditDrawAgeButton();
  CharEditDrawSexButton();
  CharEditDrawTraits();
  CharEditDrawSkills(0);
  CharEditDrawStat(kPrimaryStatCount, 0, 0);
  CharEditDrawDerived();
  CharEditDrawCard();
  // The slots may differ from what the buttons last showed, so the toggles are set again before
  // the window is drawn.
  sync_toggles();
  show_window();
}

// ---------------------------------------------------------------------------
// Hold-to-repeat.

void ce_repeat_pass(Repeat& repeat, double threshold, bool* step, int* wait_ms) {
  // The count stops growing once it has passed the threshold, so a long hold does not run it up
  // without end.
  if (repeat.counter <= threshold) repeat.counter += 1;
  const bool above = repeat.counter > threshold;
  *step = repeat.first || above;
  // Each repeat is faster than the one before, up to the top rate. Starting from 4, the rates 5, 6
  // and so on up to 24 give waits of 200, 166 and finally 41 ms.
  if (!repeat.first && above) repeat.rate = std::min(kRepeatTopRate, repeat.rate + 1);
  repeat.first = false;
  *wait_ms = above ? int(1000 / repeat.rate) : int(kInputPassMs);
}

// Runs `step` while the button is held: until `release` comes, the game's
// quit state is set or a step is refused.
template <typename Step>
void hold_to_repeat(double threshold, int release_a, int release_b, Step step) {
  Repeat repeat;
  repeat.rate = kRepeatStartRate;
  for (;;) {
    const uint32_t start = get_time();
    bool take = false;
    int wait = 0;
    ce_repeat_pass(repeat, threshold, &take, &wait);
    // The first pass takes a step at once, so a short click counts as one. A refused step ends the
    // hold, which keeps a refusal box from opening again and again.
    if (take && !step()) break;
    input_finish_pass(start, uint32_t(wait));
    // Keys other than the two release codes are read and dropped while the button is held.
    const int key = get_input();
    if (key == release_a || key == release_b || game_quit_state != 0) break;
  }
}

// ---------------------------------------------------------------------------
// Stats, tags, traits and skill points.

void CharEditAdjustStat(int code) {
  EditorState& s = ce_state();
  if (!creation()) return;
  const bool plus = code < kCodeFirstStatMinus;
  const int stat = code - (plus ? kCodeFirstStatPlus : kCodeFirstStatMinus);
  if (stat < 0 || stat >= kPrimaryStatCount) return;
  const int points_at_press = s.character_points;
  hold_to_repeat(kStatRepeatThreshold, kCodeStatRelease, kCodeStatRelease, [&]() {
    const int old_value = primary_value(stat);
    if (plus) {
      // Raising costs one point per step and needs both a point left and a value below 10;
      // lowering gives the point back.
      if (s.character_points <= 0 || old_value >= kStatCreationTop) return false;
      if (stat_inc_base(dude(), stat) != 0) return false;
      s.character_points--;
    } else {
      if (stat_dec_base(dude(), stat) != 0) return false;
      s.character_points++;
    }
    CharEditDrawStat(stat, 1, old_value);
    CharEditDrawBigNum(kPointsX, kPointsY, 1, s.character_points, points_at_press, s.window);
    // Must come before the derived panel and the skills are drawn, because their values follow
    // from the stat just changed.
    stat_recalc_derived(dude());
    CharEditDrawDerived();
    CharEditDrawSkills(0);
    s.line = stat;
    show_window();
    return true;
  });
  CharEditDrawStat(kPrimaryStatCount, 0, 0);
  CharEditDrawCard();
  show_window();
}

void CharEditAdjustSkill(int code) {
  EditorState& s = ce_state();
  if (creation()) return;
  const bool plus = code == kCodeSkillPlus || code == kKeyRight;
  // The mouse buttons repeat while held; the arrow codes make a single step.
  const bool held = code == kCodeSkillPlus || code == kCodeSkillMinus;
  auto step = [&]() {
    const int skill = s.skill_cursor;
    const int before = stat_pc_get(kPcStatUnspentSkillPoints);
    if (plus) {
      // Looked at on each step, so a held button stops with the box as soon as the last point is
      // spent.
      if (before <= 0) {
        gsound_play_sfx_file(kRefusedSound);
        dialog_out(ce_text(kMsgNoSkillPoints), nullptr, 0, kBoxX, kBoxY,
                   text_color(Colour::kMessageBox), nullptr, text_color(Colour::kMessageBox),
                   kDialogBigFrame);
        return false;
      }
      const int rc = skill_inc_point(dude(), skill);
      if (rc == kSkillErrorAtCap) {
        refuse_skill(skill, kMsgSkillTooHigh);
        return false;
      }
      if (rc != 0) return false;
    } else {
      // Points can be taken back only down to the level stored when the editor was opened. A skill
      // that was 45 then can be lowered from 47, but at 45 it is refused without asking
      // skill_dec_point.
      const int rc = skill_level(dude(), skill) <= s.snapshot.skill_levels[skill]
                         ? kSkillErrorNothingToTake
                         : skill_dec_point(dude(), skill);
      if (rc == kSkillErrorNothingToTake) {
        refuse_skill(skill, kMsgSkillTooLow);
        return false;
      }
      if (rc != 0) return false;
    }
    s.line = kLineFirstSkill + skill;
    CharEditDrawCard();
    // The skill list animates its counter from the count it last drew.
    CharEditDrawSkills(1);
    show_window();
    return true;
  };
  if (held) {
    hold_to_repeat(kSkillRepeatThreshold, kCodeSkillPlusRelease, kCodeSkillMinusRelease, step);
  } else {
    step();
  }
}

void CharEditToggleTag(int skill) {
  EditorState& s = ce_state();
  if (skill < 0 || skill >= kSkillCount) return;
  // Creation works on the slots without the last one; skill_set_tags below still gets the whole
  // array, so that slot is passed on unchanged.
  constexpr int kCreationSlots = kTagSlots - 1;
  int found = -1;
  for (int i = 0; i < kCreationSlots; ++i) {
    if (s.tags[i] == skill) found = i;
  }
  if (found != -1) {
    // The later tags move up to close the gap: {3, 7, 12} without 3 becomes {7, 12, -1}.
    // CharEditCountTagsAndTraits counts empty slots from the end, so a gap in the middle would not
    // be counted as free.
    for (int i = found; i < kCreationSlots - 1; ++i) s.tags[i] = s.tags[i + 1];
    s.tags[kCreationSlots - 1] = -1;
  } else if (s.tags_left >= 1) {
    for (int i = 0; i < kCreationSlots; ++i) {
      if (s.tags[i] == -1) {
        s.tags[i] = skill;
        break;
      }
    }
  } else {
    // The clicked button already shows itself as pressed; it is put back before the box, so the
    // player does not see a tag that was not given.
    sync_toggles();
    refuse(kMsgNoMoreTags, kMsgNoMoreTags + 1);
  }
  skill_set_tags(s.tags, kTagSlots);
  CharEditCountTagsAndTraits();
  sync_toggles();
  s.line = kLineFirstSkill + skill;
  s.skill_cursor = skill;
  CharEditDrawStat(kPrimaryStatCount, 0, 0);
  CharEditDrawDerived();
  // The skill list animates the tags-left counter from the count it last drew.
  CharEditDrawSkills(2);
  CharEditDrawCard();
  show_window();
}

void CharEditToggleTrait(int trait) {
  EditorState& s = ce_state();
  if (trait < 0 || trait >= kTraitCount) return;
  if (s.traits[0] == trait) {
    // The second trait moves up so that the empty slot is the last one: {5, 9} without 5 becomes
    // {9, -1}.
    s.traits[0] = s.traits[1];
    s.traits[1] = -1;
  } else if (s.traits[1] == trait) {
    s.traits[1] = -1;
  } else if (s.traits_left >= 1) {
    s.traits[s.traits[0] == -1 ? 0 : 1] = trait;
  } else {
    sync_toggles();
    refuse(kMsgNoMoreTraits, kMsgNoMoreTraits + 1);
  }
  // Stored before the redraws and the recalculation, as the trait modifiers come from the stored
  // slots and not from the editor's copy.
  trait_set(s.traits[0], s.traits[1]);
  CharEditCountTagsAndTraits();
  sync_toggles();
  s.line = kLineFirstTrait + trait;
  CharEditDrawTraits();
  CharEditDrawSkills(0);
  stat_recalc_derived(dude());
  CharEditDrawBigNum(kPointsX, kPointsY, 0, s.character_points, 0, s.window);
  CharEditDrawStat(kPrimaryStatCount, 0, 0);
  CharEditDrawDerived();
  CharEditDrawCard();
  show_window();
}

void CharEditCountTagsAndTraits() {
  EditorState& s = ce_state();
  int tags = 0;
  // Counts the empty slots at the end and stops at the first filled one, so it relies on tags
  // being kept without gaps.
  for (int i = kTagSlots - 1; i >= 0 && s.tags[i] == -1; --i) ++tags;
  // The last slot is not for creation, so it is taken off: with four slots and one tag chosen
  // there are 3 empty and 2 left to give.
  s.tags_left = creation() ? tags - 1 : tags;
  int traits = 0;
  for (int i = kTraitSlots - 1; i >= 0 && s.traits[i] == -1; --i) ++traits;
  s.traits_left = traits;
}

int CharEditStatOverTen() {
  // The plus button stops at ten by itself; this catches a value that went over in some other way.
  for (int stat = 0; stat < kPrimaryStatCount; ++stat) {
    if (primary_value(stat) > kStatCreationTop) return 1;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Snapshot and restore.

void CharEditSnapshot() {
  EditorState& s = ce_state();
  Snapshot& snap = s.snapshot;
  const CritterProtoData* data = critter_proto_data(dude());
  // Copies the whole structure, so whatever the editor changes in it goes back in one assignment.
  if (data != nullptr) snap.proto_data = *data;
  snap.hit_points = critter_get_hit_points(dude());
  const char* name = critter_name(dude());
  std::snprintf(snap.name, sizeof(snap.name), "%s", name != nullptr ? name : "");
  snap.last_level = s.last_level;
  // CharEditRestorePerks works from ranks, so they are kept beside the proto data.
  for (int perk = 0; perk < kPerkCount; ++perk) snap.perk_ranks[perk] = perk_level(dude(), perk);
  snap.free_perk = s.free_perk;
  snap.skill_points = stat_pc_get(kPcStatUnspentSkillPoints);
  skill_get_tags(snap.tags, kTagSlots);
  trait_get(&snap.traits[0], &snap.traits[1]);
  // In the game these levels are the floor for taking points back. In creation there is no such
  // floor and they are stored as 0.
  for (int skill = 0; skill < kSkillCount; ++skill)
    snap.skill_levels[skill] = s.mode == kCharEditInGame ? skill_level(dude(), skill) : 0;
}

void CharEditRestore() {
  EditorState& s = ce_state();
  const Snapshot& snap = s.snapshot;
  // The perks go back first, so that a stat changed by taking one away is overwritten by the
  // stored proto data that follows.
  CharEditRestorePerks();
  CritterProtoData* data = critter_proto_data(dude());
  if (data != nullptr) *data = snap.proto_data;
  critter_set_player_name(snap.name);
  s.last_level = snap.last_level;
  s.free_perk = snap.free_perk;
  stat_pc_set(kPcStatUnspentSkillPoints, snap.skill_points);
  std::memcpy(s.tags, snap.tags, sizeof(s.tags));
  skill_set_tags(s.tags, kTagSlots);
  s.traits[0] = snap.traits[0];
  s.traits[1] = snap.traits[1];
  trait_set(s.traits[0], s.traits[1]);
  CharEditCountTagsAndTraits();
  // Needs the restored stats and traits, and must itself come before the hit points are put back.
  stat_recalc_derived(dude());
  // Hit points are changed by a difference, not set: 30 on opening and 45 now gives -15.
  critter_adjust_hit_points(dude(), snap.hit_points - critter_get_hit_points(dude()));
}

// ---------------------------------------------------------------------------
// Popups.

int CharEditTextInput(int window, int accept_code, char* text, int max_length, int x, int y,
                      int text_color_index, int background_color, int flags) {
  // Returns 0 for accepted, -1 for cancelled or quitting, and 1 when there is nothing to edit or
  // to draw on.
  if (text == nullptr) return 1;
  uint8_t* buf = win_get_buf(window);
  const int pitch = win_width(window);
  if (buf == nullptr || pitch <= 0) return 1;
  max_length = std::clamp(max_length, 0, kTextInputMax);
  // Room for 255 characters, the space that draw adds for a moment, and the terminator.
  char edited[kTextInputMax + 2];
  std::snprintf(edited, size_t(max_length) + 1, "%s", text);
  int length = int(std::strlen(edited));
  // Cut off at the window's lower edge, as the fill below would otherwise write past the buffer.
  const int height = std::min(text_height(), std::max(0, win_height(window) - y));
  const int cursor_w = std::max(1, text_char_width('_') - 4);
  const int cursor_h = std::max(1, height - 2);
  const int area_w = std::max(0, pitch - x);
  int drawn_w = 0;

  auto draw = [&](bool cursor_lit) {
    // The cleared strip is as wide as the wider of the last and the new drawing, so a deleted
    // letter and the old cursor vanish. It ends at the window's right edge.
    const int wide = std::min(
        area_w, std::max(drawn_w, text_width(edited) + text_char_width(' ') + cursor_w + 1));
    buf_fill(buf + size_t(y) * size_t(pitch) + size_t(x), wide, height, pitch, background_color);
    std::strcat(edited, " ");
    text_to_buf(buf + size_t(y) * size_t(pitch) + size_t(x), edited, area_w, pitch,
                text_color_index);
    // Takes the drawing space off again, so that the cursor is placed right behind the text and
    // the space does not become part of it.
    edited[length] = '\0';
    const int cx = x + text_width(edited);
    if (cx + cursor_w <= pitch)
      buf_fill(buf + size_t(y) * size_t(pitch) + size_t(cx), cursor_w, cursor_h, pitch,
               cursor_lit ? text_color_index : background_color);
    drawn_w = wide;
    // The rectangle's right and lower edges are inclusive, hence the - 1.
    const Rect r = {x, y, x + wide - 1, y + height - 1};
    win_draw_rect(window, &r);
  };

  bool lit = true;
  draw(lit);
  int result = 1;
  for (int pass = 1; result == 1; ++pass) {
    const uint32_t start = get_time();
    const int key = get_input();
    if (key == accept_code || key == kKeyEnter) {
      if (key == kKeyEnter) gsound_play_sfx_file(kAcceptSound);
      result = 0;
    } else if (key == kKeyEsc || game_quit_state != 0) {
      result = -1;
    } else if (key == kKeyBackspace || key == kKeyDelete) {
      if (length > 0) edited[--length] = '\0';
    } else if (key >= kKeySpace && key <= 'z' && length < max_length) {
      // A refused character is dropped without a sound, and typing goes on.
      if ((flags & kTextNameOnly) == 0 || CharEditIsNameChar(key) != 0) {
        edited[length++] = char(key);
        edited[length] = '\0';
      }
    }
    // The cursor changes between lit and dark on every third pass.
    if (pass % 3 == 0) lit = !lit;
    if (result == 1) {
      draw(lit);
      input_finish_pass(start, kInputPassMs);
    }
  }
  // After a cancel the caller's buffer still receives the edited text unless it is empty, so the
  // caller must go by the result and not by the buffer.
  if (result == 0 || length > 0) std::memcpy(text, edited, size_t(length) + 1);
  return result;
}

void CharEditNameWindow() {
  Popup popup;
  if (!open_popup(popup, 17, 13, 40, 50, 44, 26, 44)) return;
  put_art(popup.buf, popup.width, kArtNameField, 13, 13);
  char text[32] = {};
  const char* name = critter_name(dude());
  // A player called "None" gets an empty field to type in instead of a word to delete first.
  if (name != nullptr && std::strcmp(name, "None") != 0)
    std::snprintf(text, sizeof(text), "%s", name);
  char old_name[32];
  std::snprintf(old_name, sizeof(old_name), "%s", text);
  win_draw(popup.window);
  const int old_font = text_get_font();
  // CharEditTextInput measures and draws with the current font, so it must be set before the call.
  text_set_font(kFontList);
  const int rc = CharEditTextInput(popup.window, kCodeDone, text, kNameMax, 23, 19,
                                   text_color(Colour::kNormal), kNameFieldBackground, 0);
  // An accepted but empty field counts like a cancel, and the player keeps his name.
  if (rc != -1 && text[0] != '\0') {
    critter_set_player_name(text);
    CharEditDrawNameButton();
    show_window();
  } else {
    put_art(popup.buf, popup.width, kArtNameField, 13, 13);
    text_to_buf(popup.buf + size_t(19) * size_t(popup.width) + 23, old_name, popup.width - 23,
                popup.width, text_color(Colour::kNormal));
    win_draw(popup.window);
  }
  text_set_font(old_font);
  close_popup(popup);
}

void CharEditAgeWindow() {
  Popup popup;
  const int x = art(kArtNameDown).width + 9;
  if (!open_popup(popup, x, 13, 40, 50, 44, 26, 44)) return;
  put_art(popup.buf, popup.width, kArtAgeCounter, 8, 7);
  // The steps change the player's age at once, so the popup looks live in the panels behind it;
  // this value undoes them on Esc.
  const int age_at_open = stat_get_base(dude(), kStatAge);
  CharEditDrawBigNum(55, 10, 0, age_at_open, 0, popup.window);
  const int inc =
      add_button(popup.window, 105, 13, kArtAgeIncUp, kArtAgeIncDown, kCodeAgeUp, kCodeAgeUpRelease,
                 kCodeAgeUpRelease, kButtonTransparent, gsound_ib2_press, nullptr);
  const int dec = add_button(popup.window, 19, 13, kArtAgeDecUp, kArtAgeDecDown, kCodeAgeDown,
                             kCodeAgeDownRelease, kCodeAgeDownRelease, kButtonTransparent,
                             gsound_ib2_press, nullptr);
  if (inc == -1 || dec == -1) {
    close_popup(popup);
    return;
  }
  win_draw(popup.window);
  for (;;) {
    const uint32_t start = get_time();
    const int key = get_input();
    const PopupClose close = popup_close(key);
    if (close == PopupClose::kKeep) break;
    if (close == PopupClose::kUndo) {
      stat_set_base(dude(), kStatAge, age_at_open);
      CharEditDrawAgeButton();
      CharEditDrawStat(kPrimaryStatCount, 0, 0);
      CharEditDrawDerived();
      show_window();
      break;
    }
    if (key == '+' || key == 'N' || key == kKeyRight) {
      age_step(popup, 1);
    } else if (key == '-' || key == 'J' || key == kKeyLeft) {
      age_step(popup, -1);
    } else if (key == kCodeAgeUp || key == kCodeAgeDown) {
      const int direction = key == kCodeAgeUp ? 1 : -1;
      // Either release code ends the hold, so one call serves both directions. The refusal from
      // age_step at 16 or 35 ends it as well.
      hold_to_repeat(kAgeRepeatThreshold, kCodeAgeUpRelease, kCodeAgeDownRelease,
                     [&]() { return age_step(popup, direction); });
    }
    input_finish_pass(start, kInputPassMs);
  }
  close_popup(popup);
}

void CharEditSexWindow() {
  Popup popup;
  const int x = art(kArtNameDown).width + art(kArtAgeDown).width + 9;
  if (!open_popup(popup, x, 15, 44, 52, 48, 28, 48)) return;
  // kButtonStayChecked with the radio group below keeps one of the two buttons down: clicking the
  // lit one does not leave the choice empty.
  constexpr int kRadioFlags =
      kButtonToggle | kButtonToggleOnPress | kButtonStayChecked | kButtonTransparent;
  const int male = add_button(popup.window, 22, 2, kArtMaleUp, kArtMaleDown, kCodeMale, -1, -1,
                              kRadioFlags, gsound_ib1_press, nullptr);
  const int female = add_button(popup.window, 71, 3, kArtFemaleUp, kArtFemaleDown, kCodeFemale, -1,
                                -1, kRadioFlags, gsound_ib1_press, nullptr);
  if (male == -1 || female == -1) {
    close_popup(popup);
    return;
  }
  const int ids[] = {male, female};
  win_group_radio_buttons(2, ids);
  // 0 is male and 1 is female, here and in set_gender.
  const int gender_at_open = stat_get_value(dude(), kStatGender);
  win_set_button_state(gender_at_open == 0 ? male : female, 1, 0);
  win_draw(popup.window);
  auto set_gender = [&](int gender) {
    stat_set_base(dude(), kStatGender, gender);
    CharEditDrawStat(kPrimaryStatCount, 0, 0);
    CharEditDrawDerived();
    show_window();
  };
  for (;;) {
    const uint32_t start = get_time();
    const int key = get_input();
    const PopupClose close = popup_close(key);
    if (close == PopupClose::kKeep) break;
    if (close == PopupClose::kUndo) {
      set_gender(gender_at_open);
      break;
    }
    if (key == kCodeMale || key == kCodeFemale) {
      set_gender(key == kCodeMale ? 0 : 1);
    } else if (key == kKeyLeft || key == kKeyRight) {
      // Both arrows swap the choice. The change is posted, so the code of the button switched on
      // arrives with a later get_input and sets the gender through the branch above; nothing is
      // stored here.
      const bool male_on = win_button_checked(male) != 0;
      win_set_button_state(male_on ? male : female, 0, kButtonStatePost);
      win_set_button_state(male_on ? female : male, 1, kButtonStatePost);
    }
    win_draw(popup.window);
    input_finish_pass(start, kInputPassMs);
  }
  // The label on the editor's button is brought up to date once, after the choice was either kept
  // or given back.
  CharEditDrawSexButton();
  show_window();
  close_popup(popup);
}

}  // namespace charedit_detail
