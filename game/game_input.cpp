/*
 * Turns one input code at a time into a game action: game_handle_input looks the code up in
 * kHotKeys, checks the interface bar, plays the click and runs the handler, while mouse events
 * take their own path. Beside it live three pieces of game-wide state: the global variables read
 * from a text file, the interface lock, and the game mode, through which a dialogue can be
 * requested that the next input call enters. The help screen and the quit question stop the world,
 * change the cursor and put both back afterwards.
 */
#include "game/game_input.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files/db.h"
#include "files/message.h"
#include "game/anim.h"
#include "game/game.h"
#include "game/gametime.h"
#include "game/loadsave.h"
#include "game/main.h"
#include "game/version.h"
#include "platform/color.h"
#include "platform/debug.h"
#include "platform/grbuf.h"
#include "platform/input.h"
#include "platform/kb.h"
#include "platform/keys.h"
#include "platform/mem.h"
#include "platform/mouse.h"
#include "platform/svga.h"
#include "platform/win.h"
#include "rules/actions.h"
#include "rules/combat.h"
#include "screens/charedit.h"
#include "screens/options.h"
#include "screens/vex.h"
#include "screens/worldmap/automap.h"
#include "sound/gsound.h"
#include "ui/dbox.h"
#include "ui/gdialog.h"
#include "ui/gmouse.h"
#include "ui/intface.h"
#include "ui/inven.h"
#include "ui/monitor.h"
#include "ui/skilldex.h"
#include "world/art.h"
#include "world/cycle.h"
#include "world/map.h"
#include "world/object.h"
#include "world/palette.h"
#include "world/tile.h"
#include "world/tile_draw.h"

namespace {

// Grown by the loader with internal_realloc and released with internal_free. It is null while the
// count is 0, and valid indexes run from 0 to the count less 1.
int32_t* game_global_vars = nullptr;
int num_game_global_vars = 0;
bool game_ui_locked = false;
int game_mode = 0;

// Key codes of the hot keys beyond the characters.
constexpr int ctrl(char letter) { return kKeyCtrlA + (letter - 'a'); }
// Relies on the function keys having consecutive codes: function_key(5) is kKeyF1 + 4.
constexpr int function_key(int n) { return kKeyF1 + n - 1; }
// The control codes follow the alphabet, so ctrl('l') is kKeyCtrlA + 11.
constexpr int kKeyCtrlL = ctrl('l');
constexpr int kKeyCtrlP = ctrl('p');
constexpr int kKeyCtrlQ = ctrl('q');
constexpr int kKeyCtrlS = ctrl('s');
constexpr int kKeyCtrlV = ctrl('v');
constexpr int kKeyCtrlX = ctrl('x');
// The item slot's button posts this code.
constexpr int kKeyItemSlot = -20;
constexpr int kKeyF2 = function_key(2);
constexpr int kKeyF3 = function_key(3);
constexpr int kKeyF4 = function_key(4);
constexpr int kKeyF5 = function_key(5);
constexpr int kKeyF6 = function_key(6);
constexpr int kKeyF7 = function_key(7);

// Scan indexes of the two Alt keys.
constexpr int kScanLeftAlt = 56;
// The right key's index is the left one's plus 128: 56 + 128 = 184.
constexpr int kScanRightAlt = 184;

constexpr const char* kClickSound = "ib1p1xx1";
constexpr const char* kRefusalSound = "iisxxxx1";
constexpr const char* kBuildDate = "Dec 11 1998 16:54:30";
// The text of the quit question and the refusal box: yellow, as 15-bit colour.
constexpr int kBoxTextColor = color_rgb555(31, 31, 11);
constexpr int kSkillSneak = 8;
constexpr int kSkillCursor = 23;
// Sixteen steps up from 0 reach 32752, and the seventeenth is cut to the maximum of 32767.
constexpr int kVolumeStep = 2047;
constexpr int kVolumeMax = 32767;
// The mouse modes of the keys 2..8 and the skilldex buttons 2..8.
constexpr int kSkillModes[7] = {6, 7, 8, 4, 5, 9, 10};
// game_misc_messages numbers.
constexpr int kMessageQuit = 0;
constexpr int kMessageScreenshot = 3;
constexpr int kMessageQuickLoad = 4;
constexpr int kMessageQuickSave = 5;
constexpr int kMessageNotInCombat = 7;
constexpr int kMessageScreenshotFailed = 8;
// The month names of "editor.msg": 499 + month.
constexpr int kMessageMonthBase = 499;

constexpr int kGlobalVarsLineMax = 258;
// The help screen: interface art 297 over the whole screen, with its own
// colours.
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kHelpArt = 297;
constexpr const char* kHelpPalette = "art\\intrface\\helpscrn.pal";
constexpr const char* kGamePalette = "color.pal";

// What a hot key does: the bar must be enabled, the click is played first.
struct HotKey {
  int key;
  bool bar;
  bool click;
  // Gets the key, so that one handler can serve several rows, as key_volume does for kKeyF2 and
  // kKeyF3. in_combat is passed through from game_handle_input.
  void (*run)(int key, int in_combat);
};

void click() { gsound_play_sfx_file(kClickSound); }

void monitor_message(int num) {
  MessageListItem item;
  monitor_print(getmsg(&game_misc_messages, &item, num));
}

void skill_mode(int mode) {
  gmouse_set_cursor(kSkillCursor);
  gmouse_set_mode(mode);
}

void key_automap(int /*key*/, int /*in_combat*/) { automap_run(1, 0); }

// The load or save screen (mode 1), or the quick slot (mode 2), which says
// in the monitor that it is done.
void run_slot(int (*action)(int mode), bool quick, const char* error, int done_message) {
  // The action reports -1 for an error and 1 for done. Any other result passes silently, and so
  // does a 1 from the full screen, since just the quick slot works without showing one.
  int result = action(quick ? 2 : 1);
  if (result == -1) {
    debug_printf("%s", error);
  } else if (result == 1 && quick) {
    monitor_message(done_message);
  }
}

// Serves three keys: kKeyF7 loads from the quick slot, while Ctrl+L and F5 open the load screen.
void key_load(int key, int /*in_combat*/) {
  run_slot(LoadGame, key == kKeyF7, "\n ** Error calling LoadGame()! **\n", kMessageQuickLoad);
}

// Serves three keys: kKeyF6 saves to the quick slot, while Ctrl+S and F4 open the save screen.
void key_save(int key, int /*in_combat*/) {
  run_slot(SaveGame, key == kKeyF6, "\n ** Error calling SaveGame()! **\n", kMessageQuickSave);
}

void key_pause(int /*key*/, int /*in_combat*/) { pause_window_run(0); }
// The answer can be ignored here, because a yes has already been stored in game_quit_state.
void key_quit(int /*key*/, int /*in_combat*/) { game_quit_with_confirm(); }

void key_version(int /*key*/, int /*in_combat*/) {
  char version[kVersionStringSize];
  monitor_print(version_string(version));
  monitor_print(kBuildDate);
}

void key_options(int /*key*/, int /*in_combat*/) { options_menu_enter(); }
void key_sneak(int /*key*/, int /*in_combat*/) { action_use_skill_on_self(kSkillSneak); }

void key_skill_mode(int key, int /*in_combat*/) {
  // '2' (and '@' as 64) .. '8'.
  int index = key == 64 ? 0 : key - '2';
  // The characters on the shifted digits have no consecutive codes, so each is mapped by hand to
  // the index of its digit. '%' gives 3 just as '5' does, and kSkillModes[3] is mode 4.
  if (key == '#') index = 1;
  if (key == '$') index = 2;
  if (key == '%') index = 3;
  if (key == '^') index = 4;
  if (key == '&') index = 5;
  if (key == '*') index = 6;
  if (index >= 0 && index < 7) skill_mode(kSkillModes[index]);
}

void key_brighter(int /*key*/, int /*in_combat*/) { brightness_increase(); }
void key_darker(int /*key*/, int /*in_combat*/) { brightness_decrease(); }

void key_turn(int key, int /*in_combat*/) {
  // A non-zero result means that no animation sequence could be opened, so the key is dropped.
  // Otherwise the turn is added to the sequence and anim_end closes it.
  if (anim_begin(2) != 0) return;
  if (key == ',' || key == '<') {
    anim_add_rotation_dec(obj_dude);
  } else {
    anim_add_rotation_inc(obj_dude);
  }
  anim_end();
}

void key_date(int /*key*/, int /*in_combat*/) {
  int month = 0;
  int day = 0;
  int year = 0;
  game_time_date(&month, &day, &year);
  MessageList editor;
  // The month names are in editor.msg and not in the misc list, so a local list is loaded for each
  // key press and freed again. For March the number looked up is 499 + 3 = 502.
  if (message_init(&editor) != 1) return;
  char path[64];
  snprintf(path, sizeof(path), "%s%s", "game\\", "editor.msg");
  if (message_load(&editor, path) == 1) {
    MessageListItem item;
    item.num = kMessageMonthBase + month;
    if (message_search(&editor, &item) == 1) {
      char text[160];
      // The month's name comes first, then day and year: day 25 of 2241 reads as the name followed
      // by ": 25/2241" and the time.
      snprintf(text, sizeof(text), "%s: %d/%d %s", item.text, day, year, game_time_hhmm_str());
      monitor_print(text);
    }
  }
  // Runs whether or not the load or the search worked, because the list has been initialised by
  // then.
  message_exit(&editor);
}

void key_combat(int /*key*/, int in_combat) {
  // A fight that is already going on must not be entered a second time, so the key does nothing
  // during combat.
  if (in_combat == 0) combat_run(nullptr);
}

void key_hand(int /*key*/, int /*in_combat*/) { intface_toggle_hand(1); }

void key_character(int /*key*/, int /*in_combat*/) {
  // The old state is kept because processing may already be off. It is switched on again just when
  // it was on before, so an outer stop stays in force.
  int was_on = map_disable_world_processing();
  CharEditRun(0);
  if (was_on != 0) map_enable_world_processing();
}

void key_inventory(int /*key*/, int /*in_combat*/) { inven_open_inventory(); }
void key_mouse_mode(int /*key*/, int /*in_combat*/) { gmouse_cycle_mode(); }
void key_item_action(int /*key*/, int /*in_combat*/) { intface_cycle_item_action(); }

void key_wrist(int key, int in_combat) {
  // The refusal has its own sound, so the click can be played just after this check. That is why
  // the rows for P and Z have their click switched off.
  if (in_combat != 0) {
    gsound_play_sfx_file(kRefusalSound);
    MessageListItem item;
    item.num = kMessageNotInCombat;
    if (message_search(&game_misc_messages, &item) == 1) {
      dialog_out(item.text, nullptr, 0, 192, 116, color_table[kBoxTextColor], nullptr,
                 color_table[kBoxTextColor], 0);
    }
    return;
  }
  click();
  vex_run(key == 'Z' || key == 'z' ? 1 : 0);
}

void key_skilldex(int /*key*/, int /*in_combat*/) {
  // The buttons follow the number keys: 1 sneaks like the '1' key, and 5 takes kSkillModes[3],
  // mode 4, like the '5' key. Any other result but -1 leaves everything as it is.
  int choice = skilldex_select();
  if (choice == -1) {
    debug_printf("\n ** Error calling skilldex_select()! ** \n");
  } else if (choice == 1) {
    action_use_skill_on_self(kSkillSneak);
  } else if (choice >= 2 && choice <= 8) {
    skill_mode(kSkillModes[choice - 2]);
  }
}

void key_use_item(int /*key*/, int /*in_combat*/) { intface_use_item(); }
void key_help(int /*key*/, int /*in_combat*/) { game_help(); }

void key_volume(int key, int /*in_combat*/) {
  // kKeyF2 lowers the volume and the other key raises it, so 22281 becomes 20234 or 24328. The sum
  // is brought back into 0 to 32767 before it is set.
  int volume = gsound_get_master_volume() + (key == kKeyF2 ? -kVolumeStep : kVolumeStep);
  if (volume < 0) volume = 0;
  if (volume > kVolumeMax) volume = kVolumeMax;
  gsound_set_master_volume(volume);
}

void key_home(int /*key*/, int /*in_combat*/) {
  // The view changes to the player's level first, so that the tile below is centred on the right
  // elevation.
  if (obj_dude->elevation != map_elevation) map_set_elevation(obj_dude->elevation);
  // The editor jumps straight to the tile, while the game scrolls there.
  if (game_mapper_mode != 0) {
    tile_set_center(obj_dude->tile, kTileCenterRedraw);
  } else {
    tile_scroll_to(obj_dude->tile, 2);
  }
}

void key_scroll(int key, int /*in_combat*/) {
  switch (key) {
    case kKeyUp:
      map_scroll(0, -1);
      break;
    case kKeyDown:
      map_scroll(0, 1);
      break;
    case kKeyLeft:
      map_scroll(-1, 0);
      break;
    // Just the four arrow keys lead here, so the default case is kKeyRight.
    default:
      map_scroll(1, 0);
      break;
  }
}

// The hot-key table. P and Z play their own sounds.
const HotKey kHotKeys[] = {
    {kKeyTab, true, true, key_automap},   {kKeyCtrlL, false, true, key_load},
    {kKeyF5, false, true, key_load},      {kKeyCtrlP, false, true, key_pause},
    {kKeyCtrlQ, false, true, key_quit},   {kKeyCtrlX, false, true, key_quit},
    {kKeyF10, false, true, key_quit},     {kKeyCtrlS, false, true, key_save},
    {kKeyF4, false, true, key_save},      {kKeyCtrlV, false, true, key_version},
    {kKeyEsc, true, true, key_options},   {'O', true, true, key_options},
    {'o', true, true, key_options},       {'1', true, true, key_sneak},
    {'!', true, true, key_sneak},         {'2', true, true, key_skill_mode},
    {64, true, true, key_skill_mode},     {'3', true, true, key_skill_mode},
    {'#', true, true, key_skill_mode},    {'4', true, true, key_skill_mode},
    {'$', true, true, key_skill_mode},    {'5', true, true, key_skill_mode},
    {'%', true, true, key_skill_mode},    {'6', true, true, key_skill_mode},
    {'^', true, true, key_skill_mode},    {'7', true, true, key_skill_mode},
    {'&', true, true, key_skill_mode},    {'8', true, true, key_skill_mode},
    {'*', true, true, key_skill_mode},    {'+', false, false, key_brighter},
    {'=', false, false, key_brighter},    {'-', false, false, key_darker},
    {'_', false, false, key_darker},      {',', false, false, key_turn},
    {'<', false, false, key_turn},        {'.', false, false, key_turn},
    {'>', false, false, key_turn},        {'/', false, true, key_date},
    {'?', false, true, key_date},         {'A', true, false, key_combat},
    {'a', true, false, key_combat},       {'B', true, true, key_hand},
    {'b', true, true, key_hand},          {'C', true, true, key_character},
    {'c', true, true, key_character},     {'I', true, true, key_inventory},
    {'i', true, true, key_inventory},     {'M', false, false, key_mouse_mode},
    {'m', false, false, key_mouse_mode},  {'N', true, true, key_item_action},
    {'n', true, true, key_item_action},   {'P', true, false, key_wrist},
    {'p', true, false, key_wrist},        {'Z', true, false, key_wrist},
    {'z', true, false, key_wrist},        {'S', true, true, key_skilldex},
    {'s', true, true, key_skilldex},      {kKeyItemSlot, true, false, key_use_item},
    {kKeyF1, false, true, key_help},      {kKeyF2, false, false, key_volume},
    {kKeyF3, false, false, key_volume},   {kKeyF6, false, true, key_save},
    {kKeyF7, false, true, key_load},      {kKeyHome, false, false, key_home},
    {kKeyUp, false, false, key_scroll},   {kKeyDown, false, false, key_scroll},
    {kKeyLeft, false, false, key_scroll}, {kKeyRight, false, false, key_scroll},
};

void handle_mouse() {
  int buttons = mouse_get_buttons();
  int x = 0;
  int y = 0;
  mouse_get_position(&x, &y);
  // The edge is tested on a fresh press and not while the button is merely held. The flag then
  // lasts until the release, even when the pointer leaves the edge in between, and it is up to
  // date before gmouse_handle_click runs.
  if ((buttons & kMouseLeftPress) != 0 && (buttons & kMouseLeftHeld) == 0) {
    bool edge = x == scr_size.ulx || x == scr_size.lrx || y == scr_size.uly || y == scr_size.lry;
    gmouse_edge_press = edge ? 1 : 0;
  } else if ((buttons & kMouseLeftRelease) != 0) {
    gmouse_edge_press = 0;
  }
  gmouse_handle_click(x, y, buttons);
}

// A line of the variables file after the marker: its value, or false when
// the line holds no variable.
bool parse_var_line(char* line, int32_t* value) {
  // Cuts at the first carriage return or newline, so both kinds of line end work. A line without
  // either is cut at its own terminator, which changes nothing.
  line[strcspn(line, "\r\n")] = '\0';
  // Empty lines and lines starting with two slashes take no index in the array.
  if (line[0] == '\0' || strncmp(line, "//", 2) == 0) return false;
  // The remark goes before the '=' is looked for, so an '=' inside it cannot be taken for the
  // value: "X :=12; was =9" gives 12.
  char* comment = strchr(line, ';');
  if (comment != nullptr) *comment = '\0';
  // A line without '=' still counts as a variable, with the value 0, so it takes up an index and
  // shifts the ones after it.
  const char* equals = strchr(line, '=');
  *value = equals != nullptr ? static_cast<int32_t>(strtol(equals + 1, nullptr, 10)) : 0;
  return true;
}

}  // namespace

// The input handler ---------------------------------------------------------------

int game_handle_input(int key, int in_combat) {
  // Comes before the test for an empty code, so that a requested dialogue starts even when there
  // is no input.
  if (game_mode == kGameModeDialogRequested) gdialogEnterRequested();
  if (key == kKeyNone) return 0;
  if (key == kKeyMouse) {
    handle_mouse();
    return 0;
  }
  // While the pointer is at a scrolling edge the keys are ignored. Mouse events have been handled
  // above, so clicks still get through.
  if (gmouse_at_scroll_edge() != 0) return 0;
  // The first row with the key decides, and letters need one row for each case because the codes
  // are compared exactly. The bar is checked before the click is played, so a disabled bar gives
  // neither sound nor action. Codes without a row are ignored.
  for (const HotKey& hot : kHotKeys) {
    if (hot.key != key) continue;
    if (hot.bar && intface_is_enabled() == 0) return 0;
    // Tab with an Alt key held is the system's window switch.
    if (key == kKeyTab && (kb_key_state(kScanLeftAlt) != 0 || kb_key_state(kScanRightAlt) != 0)) {
      return 0;
    }
    if (hot.click) click();
    hot.run(key, in_combat);
    return 0;
  }
  return 0;
}

// The interface lock ---------------------------------------------------------------

void game_ui_disable(int flags) {
  // The lock is a flag and not a counter: after two calls a single game_ui_enable unlocks, and the
  // flags of the second call are not used.
  if (game_ui_locked) return;
  gmouse_hide_hex_cursor();
  gmouse_disable(flags);
  kb_disable();
  intface_disable();
  game_ui_locked = true;
}

void game_ui_enable() {
  if (!game_ui_locked) return;
  intface_enable();
  kb_enable();
  // Throws away the keys left in the buffer, so that they do not take effect as soon as the lock
  // is lifted.
  kb_clear();
  gmouse_enable();
  gmouse_show_hex_cursor();
  game_ui_locked = false;
}

int game_ui_is_disabled() { return game_ui_locked ? 1 : 0; }

// Global variables ----------------------------------------------------------------

int game_load_info() {
  // Used both at start-up and by game_reset. The loader frees the old array itself, so no unload
  // is needed before a reload.
  return game_load_global_vars(kGameGlobalVarsFile, kGameGlobalVarsMarker, &num_game_global_vars,
                               &game_global_vars);
}

// Fills *vars with one number per variable line, in file order, so the position in the file is the
// index that scripts and code must use. *vars has to be null or a block from the internal
// allocator, because it is freed and grown here.
int game_load_global_vars(const char* name, const char* marker, int* count, int32_t** vars) {
  inven_set_owner_to_player();
  XFile* stream = db_fopen(name, "rt");
  // Up to this point nothing has been touched, so a file that does not open leaves the old
  // variables in place.
  if (stream == nullptr) return -1;
  if (*vars != nullptr) internal_free(*vars);
  *vars = nullptr;
  *count = 0;

  char line[kGlobalVarsLineMax + 2];
  // Skips everything up to and including the first line that begins with the marker; a null marker
  // reads from the top. When the marker does not occur, the search uses up the file and the result
  // is an empty list with a return of 0.
  if (marker != nullptr) {
    size_t length = strlen(marker);
    bool found = false;
    while (!found && db_fgets(line, sizeof(line), stream) != nullptr) {
      found = strncmp(line, marker, length) == 0;
    }
  }
  while (db_fgets(line, sizeof(line), stream) != nullptr) {
    int32_t value = 0;
    if (!parse_var_line(line, &value)) continue;
    // Grows the array by one element per variable. The first round passes null, which has to act
    // as a plain allocation. Running out of memory ends the program at once.
    auto* grown = static_cast<int32_t*>(
        internal_realloc(*vars, sizeof(int32_t) * static_cast<size_t>(*count + 1)));
    if (grown == nullptr) exit(1);
    *vars = grown;
    (*vars)[(*count)++] = value;
  }
  db_fclose(stream);
  return 0;
}

void game_unload_info() { game_free_global_vars(); }

// Leaves null and 0 behind, so a second call does nothing and the access functions below refuse
// each index until the next load.
void game_free_global_vars() {
  if (game_global_vars != nullptr) internal_free(game_global_vars);
  game_global_vars = nullptr;
  num_game_global_vars = 0;
}

int game_get_global_var(int n) {
  // A bad index is logged and reads as 0, which the caller cannot tell from a stored 0.
  if (n < 0 || n >= num_game_global_vars) {
    debug_printf("ERROR: attempt to reference global var out of range: %d", n);
    return 0;
  }
  return game_global_vars[n];
}

int game_set_global_var(int n, int value) {
  // Unlike the getter, a bad index can be seen by the caller here, as -1, and nothing is written.
  if (n < 0 || n >= num_game_global_vars) {
    debug_printf("ERROR: attempt to reference global var out of range: %d", n);
    return -1;
  }
  game_global_vars[n] = value;
  return 0;
}

int game_global_vars_count() { return num_game_global_vars; }
// The pointer goes stale with the next load or free, since both release the array.
int32_t* game_global_vars_data() { return game_global_vars; }

// Game mode ---------------------------------------------------------------------------

int game_get_mode() { return game_mode; }

int game_request_mode(int mode) {
  // A settled mode is stored as its requested form, one higher: asking for 0 stores 1, and asking
  // for 2 stores 3. game_settle_mode takes the step back.
  if (mode == 0 || mode == 2 || mode == kGameModeDialog) ++mode;
  // A dialogue that is already running cannot be requested again, and the mode stays as it was.
  if (mode == kGameModeDialogRequested && game_mode == kGameModeDialog) return -1;
  game_mode = mode;
  return 0;
}

int game_settle_mode() {
  // Turns a request into the settled mode below it, 1 into 0 and 3 into 2. Other modes are left
  // alone, so a repeated call changes nothing more.
  if (game_mode == 1 || game_mode == 3 || game_mode == kGameModeDialogRequested) --game_mode;
  return 0;
}

// Help, quit and the screenshot ----

void game_help() {
  int world_was_on = map_disable_world_processing();
  gmouse_hide_hex_cursor();
  gmouse_set_cursor(kMouseCursorNone);
  bool cycling = cycle_is_enabled() != 0;
  // Colour cycling would keep changing entries of the help screen's palette, so it stops here and
  // resumes at the end if it was running.
  if (cycling) cycle_disable();

  // Created hidden and shown once the picture has been copied in, so that an empty window does not
  // appear.
  int window = win_add(0, 0, kScreenWidth, kScreenHeight, 0, kWinOnTop | kWinHidden);
  if (window != -1) {
    CacheEntry* handle = nullptr;
    int width = 0;
    int height = 0;
    uint8_t* picture = art_lock_frame_data_size(art_id(kArtInterface, kHelpArt, 0, 0, 0), &handle,
                                                &width, &height);
    if (picture != nullptr) {
      palette_set(black_palette);
      // The copied area is cut to the screen, while the picture's full width remains the step from
      // row to row in the source. The art is unlocked as soon as the copy is done, because the
      // window has its own buffer.
      buf_to_buf(picture, std::min(width, kScreenWidth), std::min(height, kScreenHeight), width,
                 win_get_buf(window), kScreenWidth);
      art_unlock(handle);
      win_show(window);
      if (color_load_table(kHelpPalette) == 1) palette_set(color_palette);
    }
    // Any event, or the game ending, closes it; then every button is let go.
    while (get_input() == kKeyNone && game_quit_state == kGameQuitPlaying) {
    }
    while ((mouse_get_buttons() & (kMouseLeftHeld | kMouseRightHeld)) != 0) get_input();
    // Black covers the change of palettes, so the game screen does not appear in the help screen's
    // colours when the window goes.
    palette_set(black_palette);
    win_delete(window);
    if (color_load_table(kGamePalette) == 1) palette_set(color_palette);
  }

  if (cycling) cycle_enable();
  gmouse_show_hex_cursor();
  if (world_was_on != 0) map_enable_world_processing();
}

int game_quit_with_confirm() {
  // Each state is noted before it is changed, because the question can come up with the world
  // stopped or the cursor hidden. The end of the function restores them in reverse order.
  int world_was_on = map_disable_world_processing();
  bool hex_cursor = gmouse_hex_cursor_visible() != 0;
  if (hex_cursor) gmouse_hide_hex_cursor();
  bool cursor_hidden = mouse_hidden() != 0;
  if (cursor_hidden) mouse_show();
  int old_cursor = gmouse_get_cursor();
  gmouse_set_cursor(kMouseCursorArrow);

  // Stays -1 when the question's text cannot be found; in that case no box appears and the game
  // goes on.
  int result = -1;
  MessageListItem item;
  item.num = kMessageQuit;
  if (message_search(&game_misc_messages, &item) == 1) {
    result = dialog_out(item.text, nullptr, 0, 169, 117, color_table[kBoxTextColor], nullptr,
                        color_table[kBoxTextColor], kDialogYesNo);
    // Just sets the state; the loops that watch game_quit_state, such as the wait in game_help,
    // end on their own.
    if (result == 1) game_quit_state = kGameQuitOver;
  }

  gmouse_set_cursor(old_cursor);
  if (cursor_hidden) mouse_hide();
  if (hex_cursor) gmouse_show_hex_cursor();
  if (world_was_on != 0) map_enable_world_processing();
  return result;
}

int game_screenshot_key(int width, int height, uint8_t* pixels, uint8_t* palette) {
  // A non-zero result means that the picture was not written. The player is told either way, and
  // the caller gets -1 or 0.
  if (default_screendump(width, height, pixels, palette) != 0) {
    monitor_message(kMessageScreenshotFailed);
    return -1;
  }
  monitor_message(kMessageScreenshot);
  return 0;
}

void game_monitor_float(double value) {
  char text[64];
  // A very large number can have over 300 digits in this format; snprintf cuts the text at 63
  // characters.
  snprintf(text, sizeof(text), "%f", value);
  monitor_print(text);
}
