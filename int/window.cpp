/*
 * Manages a fixed table of named windows on top of the platform windows, with one current window,
 * a stack of earlier selections and a list of key handlers. Scripts create a window, select it,
 * and then draw, query or add to whatever is current. A slot is in use exactly when its platform
 * id is not -1, and the functions working on the current window test that first, because deleting
 * a window leaves the selection index as it was. windowInit must run before the rest, as it marks
 * the slots free and starts the platform, and windowExit takes everything down again.
 */
#include "int/window.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files/db.h"
#include "game/game.h"
#include "game/main.h"
#include "int/intlib.h"
#include "int/memdbg.h"
#include "int/mousemgr.h"
#include "int/region.h"
#include "int/widget.h"
#include "int/winbutton.h"
#include "int/windowpix.h"
#include "int/winregion.h"
#include "int/wintext.h"
#include "platform/input.h"
#include "platform/svga.h"
#include "platform/text.h"
#include "platform/win.h"

namespace {

const char kModule[] = "window.cpp";

struct VideoMode {
  int width;
  int height;
  WinModeFunc func;
};

// The position in this table is the mode number given to windowInit, so the order must agree with
// kWindowMode640x480 = 1.
constexpr VideoMode kVideoModes[] = {
    {320, 200, init_mode_320_200},      {640, 480, init_mode_640_480},
    {640, 240, init_mode_unsupported},  {320, 400, init_mode_320_400},
    {640, 200, init_mode_unsupported},  {640, 400, init_mode_640_400},
    {800, 300, init_mode_unsupported},  {800, 600, init_mode_800_600},
    {1024, 384, init_mode_unsupported}, {1024, 768, init_mode_1024_768},
    {1280, 512, init_mode_unsupported}, {1280, 1024, init_mode_1280_1024},
};

// The keys that ask whether to quit the game: Ctrl+Q, Ctrl+X and F10.
constexpr int kQuitKeys[] = {17, 24, 324};
constexpr int kScriptFont = 100;

ManagedWindow windows[kManagedWindowMax];
// Can still point at a slot that has been freed, so it is checked with used() before the window
// behind it is touched.
int current = -1;
// Holds the selections that windowSelect replaced, with select_top at the newest and -1 for an
// empty stack.
int select_stack[kManagedWindowMax];
int select_top = -1;
int screen_width = 0;
int screen_height = 0;
WindowKeyHandler* key_handlers = nullptr;
int key_handler_count = 0;
WindowCreatedHook created_hook = nullptr;
WindowSelectedHook selected_hook = nullptr;
WindowDeletedHook deleted_hook = nullptr;
WindowDisplayHook display_hook = nullptr;
int quit_toggle = 0;

// Also rejects -1 and other indexes out of range, so callers can pass current or a popped stack
// entry unchecked.
bool used(int index) {
  return index >= 0 && index < kManagedWindowMax && windows[index].window != -1;
}

// The first used slot with that name; -1 when none.
int find_in_order(const char* name) {
  for (int i = 0; i < kManagedWindowMax; ++i)
    if (used(i) && windowNameEquals(windows[i].name, name)) return i;
  return -1;
}

// The used slot with that name, the current window first; -1 when none.
int find(const char* name) {
  // Trying the current window first spares the scan of the table in the usual case.
  if (used(current) && windowNameEquals(windows[current].name, name)) return current;
  return find_in_order(name);
}

void free_slot(int index) {
  windows[index].window = -1;
  windows[index].name[0] = '\0';
}

// The hook runs first, while the name and the platform window still exist. The slot is then marked
// free before its buttons and regions are released; w stays valid throughout because the table
// itself never moves.
void delete_index(int index) {
  ManagedWindow& w = windows[index];
  if (deleted_hook != nullptr) deleted_hook(index, w.name);
  win_delete_widgets(w.window);
  win_delete(w.window);
  free_slot(index);
  for (int i = 0; i < w.buttonCount; ++i) windowFreeButtonImages(&w.buttons[i]);
  if (w.buttons != nullptr) intmemFree(w.buttons, kModule, __LINE__);
  w.buttons = nullptr;
  w.buttonCount = 0;
  windowFreeRegions(&w);
}

// Does not return: each path ends in exit(1).
void show_init_error(int result, const VideoMode& video) {
  char message[128];
  switch (result) {
    case 1:
      snprintf(message, sizeof(message), "Error initializing video mode %dx%d\n", video.width,
               video.height);
      break;
    case 2:
      snprintf(message, sizeof(message), "Not enough memory to initialize video mode\n");
      break;
    case 3:
      snprintf(message, sizeof(message), "Couldn't find/load text fonts\n");
      break;
    case 4:
      snprintf(message, sizeof(message), "Attempt to initialize window system twice\n");
      break;
    case 5:
      snprintf(message, sizeof(message), "Window system not initialized\n");
      break;
    case 6:
      snprintf(message, sizeof(message), "Current windows are too big for new resolution\n");
      break;
    case 7:
      snprintf(message, sizeof(message), "Error initializing default database.\n");
      break;
    // The only code that ends the program without showing a message.
    case 8:
      exit(1);
    case 9:
      snprintf(message, sizeof(message), "Program already running.\n");
      break;
    case 10:
      snprintf(message, sizeof(message), "Program title not set.\n");
      break;
    case 11:
      snprintf(message, sizeof(message), "Failure initializing input devices.\n");
      break;
    default:
      snprintf(message, sizeof(message), "Unknown error code %d\n", result);
      break;
  }
  win_error_box(message);
  exit(1);
}

}  // namespace

// The target must hold 32 bytes, since the terminator is written at index 31 even for a short
// name. A null name is stored as an empty one.
void windowCopyName(char* out, const char* name) {
  if (name == nullptr) name = "";
  strncpy(out, name, kManagedNameMax);
  out[kManagedNameMax] = '\0';
}

// Names compare on their first 31 characters, as they are kept.
bool windowNameEquals(const char* a, const char* b) {
  // Null equals nothing, not even another null, so looking up a null name finds no window or
  // button.
  if (a == nullptr || b == nullptr) return false;
  return strncasecmp(a, b, kManagedNameMax) == 0;
}

void windowInit(int mode, int flags) {
  intlibAddProgramDeletedCallback(windowProgramDeleted);
  windowResetTextState();
  // A mode outside the table falls back to 640 x 480.
  if (mode < 0 || mode >= static_cast<int>(sizeof(kVideoModes) / sizeof(kVideoModes[0]))) mode = 1;
  const VideoMode& video = kVideoModes[mode];
  screen_width = video.width;
  screen_height = video.height;
  for (int i = 0; i < kManagedWindowMax; ++i) {
    // A cleared slot has window 0, which used() would take for a live window, so free_slot has to
    // follow and set it to -1.
    windows[i] = ManagedWindow{};
    free_slot(i);
  }
  current = -1;
  select_top = -1;
  quit_toggle = 0;
  windowResetMouseDispatch();
  svga_set_mmx(1);
  const int result = win_init(video.func, svga_exit, flags);
  // A failure ends the program inside show_init_error, so the font and mouse set-up below run only
  // once the platform is up.
  if (result != 0) show_init_error(result, video);
  text_set_font(kScriptFont);
  mouseManagerInit();
  mouseSetNameMangler(interpMapFileName);
}

void windowExit() {
  // Windows go first, since delete_index still calls the platform that win_exit shuts down at the
  // end.
  for (int i = 0; i < kManagedWindowMax; ++i)
    if (used(i)) delete_index(i);
  current = -1;
  select_top = -1;
  if (key_handlers != nullptr) intmemFree(key_handlers, kModule, __LINE__);
  key_handlers = nullptr;
  key_handler_count = 0;
  intlibRemoveProgramDeletedCallback(windowProgramDeleted);
  mouseManagerExit();
  db_exit();
  win_exit();
}

// Covers all windows, not just the current one, because a program can have bound buttons and
// regions in several.
void windowProgramDeleted(Program* program) {
  for (int i = 0; i < kManagedWindowMax; ++i) {
    if (!used(i)) continue;
    ManagedWindow& w = windows[i];
    for (int b = 0; b < w.buttonCount; ++b) {
      ManagedButton& button = w.buttons[b];
      if (button.program != program) continue;
      // With no program set, deliver skips the procedure; callbacks stay bound and still run.
      button.program = nullptr;
      button.press = button.release = button.enter = button.leave = 0;
    }
    for (int r = 0; r < w.regionCount; ++r) {
      Region* region = w.regions[r];
      if (region == nullptr || region->program != program) continue;
      region->program = nullptr;
      region->press = region->release = region->enter = region->leave = 0;
    }
  }
}

void windowSetHooks(WindowCreatedHook created, WindowSelectedHook selected,
                    WindowDeletedHook deleted, WindowDisplayHook display) {
  // Because null means unchanged, a hook once set can be replaced here but not removed.
  if (created != nullptr) created_hook = created;
  if (selected != nullptr) selected_hook = selected;
  if (deleted != nullptr) deleted_hook = deleted;
  if (display != nullptr) display_hook = display;
}

WindowDisplayHook windowGetDisplayHook() { return display_hook; }

int windowGetScreenWidth() { return screen_width; }

int windowGetScreenHeight() { return screen_height; }

int windowCreate(const char* name, int x, int y, int width, int height, int colour, int flags) {
  int target = -1;
  for (int i = 0; i < kManagedWindowMax; ++i) {
    // Remembers the first free slot but keeps looking for the name. With "a" in slot 0, slot 1
    // free and "b" in slot 2, creating "B" deletes slot 2 and reuses it, not slot 1.
    if (target == -1 && !used(i)) {
      target = i;
    } else if (used(i) && windowNameEquals(windows[i].name, name)) {
      // A window of that name is replaced in its own slot.
      delete_index(i);
      target = i;
      break;
    }
  }
  if (target == -1) return -1;
  ManagedWindow& w = windows[target];
  w = ManagedWindow{};
  windowCopyName(w.name, name);
  // The reset above leaves 0 here, which would count as in use, and no platform window exists
  // until win_add returns.
  w.window = -1;
  w.xScale = 1.0f;
  w.yScale = 1.0f;
  w.width = width;
  w.height = height;
  w.colour = colour;
  w.flags = flags | kManagedWindowFlags;
  // The hook gets a pointer to the flags and runs before win_add, so it can still change how the
  // window is created.
  if (created_hook != nullptr) created_hook(target, &w, &w.flags);
  w.window = win_add(x, y, width, height, colour, w.flags);
  if (w.window == -1) {
    // The platform refused the window: the slot stays free.
    free_slot(target);
    return -1;
  }
  return target;
}

int windowDelete(const char* name) {
  const int index = find(name);
  if (index == -1) return 0;
  delete_index(index);
  return 1;
}

int windowResize(const char* name, int x, int y, int width, int height) {
  const int index = find_in_order(name);
  if (index == -1) return -1;
  ManagedWindow& w = windows[index];
  // A window or a size of nothing cannot be scaled from or to.
  if (w.width <= 0 || w.height <= 0 || width <= 0 || height <= 0) return -1;
  // The new window is made before the old one is touched, so if the platform refuses, the old one
  // stays as it was.
  const int fresh = win_add(x, y, width, height, w.colour, w.flags);
  if (fresh == -1) return -1;
  // Copying the contents and scaling buttons and regions all need the old size in w and the old
  // platform window. That is why the deletion and the new width and height come after them.
  windowScaleCopy(win_get_buf(fresh), width, height, win_get_buf(w.window), w.width, w.height);
  windowRescaleButtons(&w, fresh, width, height);
  windowRescaleRegions(&w, width, height);
  win_delete_widgets(w.window);
  win_delete(w.window);
  // The new size becomes the base, so buttons added from now on are placed unscaled; windowScale
  // sets its own factors after this.
  w.xScale = 1.0f;
  w.yScale = 1.0f;
  w.window = fresh;
  w.width = width;
  w.height = height;
  win_draw(fresh);
  if (used(current)) win_show(windows[current].window);
  return 0;
}

int windowScale(const char* name, int x, int y, int width, int height) {
  const int index = find_in_order(name);
  if (index == -1) return -1;
  ManagedWindow& w = windows[index];
  // Dividing by the scale recovers the design size: a 640 window scaled to 800 has xScale 1.25,
  // and 800 / 1.25 gives 640 again. It must be worked out before windowResize resets the scales to
  // 1.
  const int designWidth = int(float(w.width) / w.xScale);
  const int designHeight = int(float(w.height) / w.yScale);
  if (designWidth <= 0 || designHeight <= 0) return -1;
  if (windowResize(name, x, y, width, height) != 0) return -1;
  // Measured against the design size and not the last one, so going from 640 to 800 and then to
  // 960 gives 1.5, not 1.2.
  w.xScale = float(width) / float(designWidth);
  w.yScale = float(height) / float(designHeight);
  return 0;
}

int windowExists(const char* name) { return find(name) != -1 ? 1 : 0; }

// Returns 1 or 0, unlike windowSelectByName and windowSelect, which return the index and use -1
// for failure.
int windowSelectIndex(int index) {
  if (!used(index)) return 0;
  current = index;
  if (selected_hook != nullptr) selected_hook(index, &windows[index]);
  return 1;
}

int windowSelectByName(const char* name) {
  // Selecting the window that is already current does not call the selected hook.
  if (used(current) && windowNameEquals(windows[current].name, name)) return current;
  const int index = find_in_order(name);
  if (index != -1) windowSelectIndex(index);
  return index;
}

int windowSelect(const char* name) {
  // Tested before anything changes, so with a full stack the selection stays as it is.
  if (select_top >= kManagedWindowMax - 1) return -1;
  // Saved now because windowSelectByName overwrites current. It is -1 when nothing was selected
  // yet, and that value is pushed too.
  const int previous = current;
  const int index = windowSelectByName(name);
  if (index == -1) return -1;
  // The stack never holds an index twice: an older entry moves to the top.
  for (int i = 0; i <= select_top; ++i) {
    if (select_stack[i] != previous) continue;
    // Closes the gap over the older entry: with 0, 2, 5 on the stack and 2 to be pushed, it
    // becomes 0, 5 and then 0, 5, 2.
    for (int j = i; j < select_top; ++j) select_stack[j] = select_stack[j + 1];
    --select_top;
    break;
  }
  select_stack[++select_top] = previous;
  return index;
}

int windowSelectPrevious() {
  if (select_top < 0) return -1;
  const int index = select_stack[select_top--];
  // The entry may be -1 or a window deleted since. It is used up either way, so a further call
  // tries the one below it.
  if (!used(index)) return -1;
  return windowSelectByName(windows[index].name);
}

ManagedWindow* windowSlot(int index) {
  if (index < 0 || index >= kManagedWindowMax) return nullptr;
  return &windows[index];
}

ManagedWindow* windowCurrent() { return used(current) ? &windows[current] : nullptr; }

int windowIndexOfPlatform(int window) {
  // used() keeps free slots out of the search, so looking for -1 does not match them.
  for (int i = 0; i < kManagedWindowMax; ++i)
    if (used(i) && windows[i].window == window) return i;
  return -1;
}

uint8_t* windowGetBuffer() {
  return used(current) ? win_get_buf(windows[current].window) : nullptr;
}

const char* windowGetName() { return used(current) ? windows[current].name : nullptr; }

int windowGetWidth() { return used(current) ? windows[current].width : 0; }

int windowGetHeight() { return used(current) ? windows[current].height : 0; }

int windowGetRect(Rect* rect) {
  if (!used(current)) return 0;
  // The platform call reports success as 0; this turns it into the 1 or 0 of the other functions
  // here.
  return win_get_rect(windows[current].window, rect) == 0 ? 1 : 0;
}

int windowGetXPos() {
  Rect r{};
  return windowGetRect(&r) ? r.ulx : 0;
}

int windowGetYPos() {
  Rect r{};
  return windowGetRect(&r) ? r.uly : 0;
}

int windowCheckPoint(int x, int y) {
  Rect r{};
  if (!windowGetRect(&r)) return 0;
  return x >= r.ulx && x < r.lrx && y >= r.uly && y < r.lry ? 1 : 0;
}

int windowGetCurrentIndex() { return current; }

int windowGetCurrentHandle() { return used(current) ? windows[current].window : -1; }

int windowGetHandle(int index) {
  if (index < 0 || index >= kManagedWindowMax) return -1;
  // A free slot also gives -1, since that is the value that marks it free.
  return windows[index].window;
}

int windowHide() {
  if (!used(current)) return 0;
  win_hide(windows[current].window);
  return 1;
}

int windowShow() {
  if (!used(current)) return 0;
  win_show(windows[current].window);
  return 1;
}

int windowDraw() {
  if (!used(current)) return 0;
  win_draw(windows[current].window);
  return 1;
}

int windowDrawRect(int ulx, int uly, int lrx, int lry) {
  return windowDrawRectIndex(current, ulx, uly, lrx, lry);
}

int windowDrawRectIndex(int index, int ulx, int uly, int lrx, int lry) {
  if (!used(index)) return 0;
  const Rect r{ulx, uly, lrx, lry};
  win_draw_rect(windows[index].window, &r);
  return 1;
}

int windowAddKeyHandler(WindowKeyHandler func) {
  key_handlers = static_cast<WindowKeyHandler*>(intmemRealloc(
      key_handlers, sizeof(WindowKeyHandler) * size_t(key_handler_count + 1), kModule, __LINE__));
  // Handlers are kept in the order they were added, and windowGetKey asks them in that order. The
  // same function added twice is called twice.
  key_handlers[key_handler_count++] = func;
  return key_handler_count;
}

void windowRemoveKeyHandler(WindowKeyHandler func) {
  for (int i = 0; i < key_handler_count; ++i) {
    // Takes out the first match only, so a handler added twice needs two calls to go away.
    if (key_handlers[i] != func) continue;
    for (int j = i; j + 1 < key_handler_count; ++j) key_handlers[j] = key_handlers[j + 1];
    --key_handler_count;
    break;
  }
  if (key_handler_count == 0 && key_handlers != nullptr) {
    intmemFree(key_handlers, kModule, __LINE__);
    // Must be nulled, because windowAddKeyHandler hands this pointer to the next reallocation and
    // windowExit frees it when it is not null.
    key_handlers = nullptr;
  }
}

int windowGetKey() {
  const int key = get_input();
  for (int quit : kQuitKeys)
    if (key == quit) game_quit_with_confirm();
  if (game_quit_state != kGameQuitPlaying) {
    // The toggle starts at 0, so the first read while quitting gives no key and the second gives
    // Escape. A script loop that waits for either one can then end.
    quit_toggle = 1 - quit_toggle;
    return quit_toggle == 1 ? kKeyNone : kKeyEsc;
  }
  // The first handler to return nonzero takes the key; later handlers and the caller do not see
  // it.
  for (int i = 0; i < key_handler_count; ++i)
    if (key_handlers[i] != nullptr && key_handlers[i](key) != 0) return kKeyNone;
  return key;
}
