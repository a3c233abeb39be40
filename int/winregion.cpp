/*
 * Builds named polygon regions in the current managed window and turns mouse movement and buttons
 * into enter, leave, press, hold and release events for them. A region is started, given points,
 * named and ended, with regionBeingBuilt marking the slot in work. windowCheckMouse finds the
 * window under the mouse, sends leaves to the window it came from, then lets check_regions deliver
 * button and leave events first and enter events last. Handlers may delete regions or the whole
 * window while a walk over the array is running, so the walks compare a snapshot after each
 * handler and stop on a change.
 */
#include "int/winregion.h"

#include "int/intrpret.h"
#include "int/memdbg.h"
#include "int/window.h"
#include "platform/input.h"
#include "platform/mouse.h"
#include "platform/win.h"

namespace {

const char kModule[] = "winregion.cpp";

constexpr int kLeftDown = kMouseLeftPress;
constexpr int kRightDown = kMouseRightPress;
constexpr int kLeftHeld = kMouseLeftHeld;
constexpr int kRightHeld = kMouseRightHeld;
constexpr int kAnyButton = 0x0F;
constexpr int kLeftBits = kLeftDown | kLeftHeld;
constexpr int kRightBits = kRightDown | kRightHeld;
// activateRegion's right-side events.
constexpr int kActivateRightPress = 5;
constexpr int kActivateRightRelease = 6;

// Looked at by windowCheckMouse alone; windowRefreshMouse and windowActivateRegion deliver events
// whatever its value.
int dispatch_on = 1;
unsigned hold_delay = kRegionHoldDelay;
// Slot index of the managed window whose regions are still owed their leaves, or -1 for none.
int last_window = -1;

ManagedWindow* current_with_regions() { return windowCurrent(); }

Region* find(ManagedWindow* w, const char* name) {
  if (name == nullptr) return nullptr;
  // Deleted regions leave null entries in the array, so each loop over it has to test for them.
  for (int i = 0; i < w->regionCount; ++i) {
    Region* r = w->regions[i];
    if (r != nullptr && windowNameEquals(r->name, name)) return r;
  }
  return nullptr;
}

Region* find_current(const char* name) {
  ManagedWindow* w = windowCurrent();
  return w != nullptr ? find(w, name) : nullptr;
}

// Whether the walk over a window's regions must stop: its array went, or
// regions were deleted under it.
bool changed(const ManagedWindow* w, Region** regions, int generation) {
  // Each test catches a different change: the window was closed, its regions were freed, the array
  // was moved by growing, or a single entry was deleted while the array stayed in place. The last
  // is visible only through the generation, so code that deletes an entry must raise it.
  return w->window == -1 || w->regions == nullptr || w->regions != regions ||
         w->regionGeneration != generation;
}

// Runs a procedure of a region's program when it has both.
void run(Region* r, int index) {
  if (r->program != nullptr && index != 0) programRunEvent(r->program, index);
}

// Calls a callback when set.
void call(Region* r, RegionCallback func, int data, int event) {
  if (func != nullptr) func(r, data, event);
}

// Empties the slot without closing the gap, so the indexes of the other regions stay valid and
// windowStartRegion can reuse it. The generation is left to the caller.
void delete_entry(ManagedWindow* w, int index) {
  regionDelete(w->regions[index]);
  w->regions[index] = nullptr;
  if (w->regionBeingBuilt == index) w->regionBeingBuilt = -1;
}

// Each step of a delivery, with the check after it. True when the walk must stop.
struct Walk {
  ManagedWindow* w;
  // Array and generation as they were before the first handler ran. The saved pointer is only
  // compared, never read through, as the array may be gone by then.
  Region** regions;
  int generation;
  bool stop() const { return changed(w, regions, generation); }
};

bool leave(const Walk& walk, Region* r) {
  // Cleared before the handlers run, so a walk that stops halfway, or a nested one started by a
  // handler, does not send this region a second leave. After each handler the region itself may be
  // deleted, and it must not be touched until stop() has said no.
  r->inside = 0;
  call(r, r->callback, r->callbackData, kRegionLeave);
  if (walk.stop()) return true;
  call(r, r->rightCallback, r->rightCallbackData, kRegionLeave);
  if (walk.stop()) return true;
  run(r, r->leave);
  return walk.stop();
}

// The leave treatment of every region of a window the mouse left; true when
// regions changed under it.
bool leave_window(ManagedWindow* w) {
  if (w->regions == nullptr) return false;
  const Walk walk{w, w->regions, w->regionGeneration};
  for (int i = 0; i < w->regionCount; ++i) {
    Region* r = w->regions[i];
    if (r == nullptr || !r->inside) continue;
    if (leave(walk, r)) return true;
  }
  return false;
}

// A press, hold or release of one button side; true when the walk must stop.
bool button_events(const Walk& walk, Region* r, int old, int now, bool right) {
  const int down = right ? kRightDown : kLeftDown;
  const int held = right ? kRightHeld : kLeftHeld;
  // Callback, data and procedure numbers are read before the first call, so values a handler sets
  // here take effect with the next event.
  RegionCallback func = right ? r->rightCallback : r->callback;
  const int data = right ? r->rightCallbackData : r->callbackData;
  const int press = right ? r->rightPress : r->press;
  const int release = right ? r->rightRelease : r->release;
  if ((now & down) && !(old & down)) {
    call(r, func, data, kRegionPress);
    if (walk.stop()) return true;
    run(r, press);
    if (walk.stop()) return true;
    // A hold is reported only from this time on. Both button sides share the field, so a press of
    // the second button restarts the wait for the first.
    r->holdTime = get_time() + hold_delay;
  } else if ((now & held) && !(old & held)) {
    if (get_time() < r->holdTime) {
      // Too early: the held bit is taken out of the stored state, so the next check sees it as new
      // and tries again. With a press at 1000 and a delay of 250, checks before 1250 end here.
      // Once the hold is delivered the bit stays set, so it is reported once per press.
      r->buttons &= ~held;
    } else {
      call(r, func, data, kRegionHold);
      if (walk.stop()) return true;
    }
  } else if (!(now & down) && (old & down)) {
    call(r, func, data, kRegionRelease);
    if (walk.stop()) return true;
    run(r, release);
    if (walk.stop()) return true;
  }
  return false;
}

int dispatch_regions(ManagedWindow* w, int x, int y, int buttons) {
  if (w->regions == nullptr) return 0;
  // A held button is treated as down as well. Without this, going from the press state to the held
  // state would look like the button coming up and send a release.
  if (buttons & kLeftHeld) buttons |= kLeftDown;
  if (buttons & kRightHeld) buttons |= kRightDown;
  Rect rect{};
  win_get_rect(w->window, &rect);
  const Walk walk{w, w->regions, w->regionGeneration};
  int result = 0;
  for (int i = 0; i < w->regionCount; ++i) {
    Region* r = w->regions[i];
    if (r == nullptr) continue;
    // Region points are relative to the window, so its screen position is taken off the mouse
    // position.
    if (regionContainsPoint(r, x - rect.ulx, y - rect.uly)) {
      if (!r->inside) {
        // A button already down on entry, which this region has no record of, was pressed
        // elsewhere. The region then gets no button events until all buttons are up, so dragging
        // across it does not press it. If the press began here and the mouse comes back with the
        // button still down, the stored bits are set and the release is delivered.
        r->suppressed = !(r->buttons & kAnyButton) && (buttons & kAnyButton) ? 1 : 0;
        // The enter event is only noted here; check_regions sends it after this pass.
        r->enterPending = 1;
        r->inside = 1;
        result = 1;
      } else if (!(buttons & kAnyButton)) {
        r->suppressed = 0;
      }
      // Skipping also leaves the stored buttons as they were, so the foreign press is not recorded
      // and its end is not taken for a release.
      if (r->suppressed) continue;
      const int old = r->buttons;
      r->buttons = buttons;
      // The first change that applies: left side before right.
      const bool left_change = ((buttons & kLeftDown) && !(old & kLeftDown)) ||
                               ((buttons & kLeftHeld) && !(old & kLeftHeld)) ||
                               (!(buttons & kLeftDown) && (old & kLeftDown));
      if (left_change) {
        result = 1;
        if (button_events(walk, r, old, buttons, false)) return 1;
      } else if (((buttons & kRightDown) && !(old & kRightDown)) ||
                 ((buttons & kRightHeld) && !(old & kRightHeld)) ||
                 (!(buttons & kRightDown) && (old & kRightDown))) {
        result = 1;
        if (button_events(walk, r, old, buttons, true)) return 1;
      }
    } else {
      if (r->inside) {
        result = 1;
        if (leave(walk, r)) return 1;
      }
      // A button let go outside the region is forgotten without a release event. While it is still
      // down its bits are kept for the case that the mouse returns.
      if (!(buttons & kLeftBits)) r->buttons &= ~kLeftBits;
      if (!(buttons & kRightBits)) r->buttons &= ~kRightBits;
      r->inside = 0;
    }
  }
  return result;
}

int check_regions(ManagedWindow* w, int x, int y, int buttons) {
  int result = dispatch_regions(w, x, y, buttons);
  if (w->regions == nullptr) return result;
  // A second pass with a fresh snapshot, since handlers in the first may have changed the array.
  // Sending enters here means that a move between two neighbours delivers the old region's leave
  // before the new one's enter, whatever their order in the array.
  const Walk walk{w, w->regions, w->regionGeneration};
  for (int i = 0; i < w->regionCount; ++i) {
    Region* r = w->regions[i];
    if (r == nullptr || !r->enterPending) continue;
    // Cleared before the calls, so a nested check started by a handler does not deliver the same
    // enter again.
    r->enterPending = 0;
    result = 1;
    call(r, r->callback, r->callbackData, kRegionEnter);
    if (walk.stop()) return 1;
    call(r, r->rightCallback, r->rightCallbackData, kRegionEnter);
    if (walk.stop()) return 1;
    run(r, r->enter);
    if (walk.stop()) return 1;
  }
  return result;
}

// The lowest managed window whose platform window is under the mouse; -1.
int window_under_mouse(int* x, int* y, int* buttons) {
  mouse_get_position(x, y);
  *buttons = mouse_get_buttons();
  const int platform = win_at_point(*x, *y);
  return windowIndexOfPlatform(platform);
}

}  // namespace

int windowStartRegion(int n) {
  ManagedWindow* w = current_with_regions();
  if (w == nullptr) return 0;
  int index = -1;
  // The first empty slot is reused; the array grows by one only when there is none. Growing may
  // move it, which ends a walk in progress.
  for (int i = 0; i < w->regionCount && index == -1; ++i)
    if (w->regions[i] == nullptr) index = i;
  if (index == -1) {
    w->regions = static_cast<Region**>(
        intmemRealloc(w->regions, sizeof(Region*) * size_t(w->regionCount + 1), kModule, __LINE__));
    index = w->regionCount++;
  }
  // The extra point is room for the closing one that windowEndRegion adds. With n of 0 or less the
  // slot stays null and the first added point creates the region.
  w->regions[index] = n > 0 ? regionCreate(n + 1) : nullptr;
  w->regionBeingBuilt = index;
  return 1;
}

int windowAddRegionPoint(int x, int y, int scale) {
  ManagedWindow* w = windowCurrent();
  if (w == nullptr || w->regions == nullptr || w->regionBeingBuilt < 0 ||
      w->regionBeingBuilt >= w->regionCount)
    return 0;
  // A reference to the slot, so a region created here is stored in the array.
  Region*& r = w->regions[w->regionBeingBuilt];
  if (r == nullptr) r = regionCreate(1);
  if (scale) {
    // Scaling truncates towards zero: 5 at a scale of 1.5 becomes 7.
    x = int(float(x) * w->xScale);
    y = int(float(y) * w->yScale);
  }
  regionAddPoint(r, x, y);
  return 1;
}

int windowAddRegionRect(int x1, int y1, int x2, int y2, int scale) {
  // The first call alone is tested, because the later ones depend on the same conditions. The
  // corners go round the outline in order, and closing it is left to windowEndRegion.
  if (!windowAddRegionPoint(x1, y1, scale)) return 0;
  windowAddRegionPoint(x2, y1, scale);
  windowAddRegionPoint(x2, y2, scale);
  windowAddRegionPoint(x1, y2, scale);
  return 1;
}

int windowEndRegion() {
  ManagedWindow* w = windowCurrent();
  if (w == nullptr || w->regions == nullptr || w->regionBeingBuilt < 0 ||
      w->regionBeingBuilt >= w->regionCount)
    return -1;
  Region* r = w->regions[w->regionBeingBuilt];
  if (r == nullptr) return -1;
  if (r->count > 0) regionAddPoint(r, r->points[0].x, r->points[0].y);
  regionComputeBounds(r);
  // regionBeingBuilt stays set, so the region can still be named after it has been ended.
  return w->regionBeingBuilt;
}

int windowNameRegion(const char* name) {
  ManagedWindow* w = windowCurrent();
  if (w == nullptr || w->regions == nullptr || w->regionBeingBuilt < 0 ||
      w->regionBeingBuilt >= w->regionCount || w->regions[w->regionBeingBuilt] == nullptr)
    return 0;
  // Names are kept unique within a window: an earlier region with this name is deleted, and the
  // raised generation stops a walk that might still hold it.
  for (int i = 0; i < w->regionCount; ++i) {
    if (i == w->regionBeingBuilt || w->regions[i] == nullptr) continue;
    if (!windowNameEquals(w->regions[i]->name, name)) continue;
    const int built = w->regionBeingBuilt;
    delete_entry(w, i);
    w->regionBeingBuilt = built;
    ++w->regionGeneration;
  }
  char kept[kManagedNameMax + 1];
  windowCopyName(kept, name);
  regionAddName(w->regions[w->regionBeingBuilt], kept);
  return 1;
}

int windowRegionExists(const char* name) { return find_current(name) != nullptr ? 1 : 0; }

// A procedure number of 0 means that the event runs nothing. The numbers belong to the given
// program, which the right button procedures use as well.
int windowSetRegionProcs(const char* name, Program* program, int enter, int leave, int press,
                         int release) {
  Region* r = find_current(name);
  if (r == nullptr) return 0;
  r->program = program;
  r->enter = enter;
  r->leave = leave;
  r->press = press;
  r->release = release;
  return 1;
}

int windowSetRegionRightProcs(const char* name, Program* program, int rightPress,
                              int rightRelease) {
  Region* r = find_current(name);
  if (r == nullptr) return 0;
  // Replaces the program for the left button, enter and leave procedures too, so both setters
  // should be given the same one.
  r->program = program;
  r->rightPress = rightPress;
  r->rightRelease = rightRelease;
  return 1;
}

int windowSetRegionFlag(const char* name, int bits) {
  Region* r = find_current(name);
  if (r == nullptr) return 0;
  regionAddFlag(r, bits);
  return 1;
}

int windowRemoveRegion(const char* name) {
  ManagedWindow* w = windowCurrent();
  if (w == nullptr) return 0;
  if (name == nullptr) {
    // The raised generation is needed even though the array goes: a handler could remove all
    // regions and start new ones, and the new array might get the old address.
    ++w->regionGeneration;
    windowFreeRegions(w);
    return 1;
  }
  for (int i = 0; i < w->regionCount; ++i) {
    if (w->regions[i] == nullptr || !windowNameEquals(w->regions[i]->name, name)) continue;
    delete_entry(w, i);
    ++w->regionGeneration;
    return 1;
  }
  return 0;
}

int windowActivateRegion(const char* name, int event) {
  ManagedWindow* w = windowCurrent();
  if (w == nullptr) return 0;
  Region* r = find(w, name);
  if (r == nullptr) return 0;
  const Walk walk{w, w->regions, w->regionGeneration};
  if (event >= kRegionPress && event <= kRegionHold) {
    call(r, r->callback, r->callbackData, event);
    // A hold has a callback but no procedure, so it returns before the lookup below.
    if (walk.stop() || event == kRegionHold) return 1;
    // Indexed by the event, so the order here must match the values of the event constants.
    const int procs[] = {r->press, r->release, r->enter, r->leave};
    run(r, procs[event]);
  } else if (event == kActivateRightPress || event == kActivateRightRelease) {
    // Maps the two right side events to 0 for press and 1 for release, so event 6 calls the right
    // callback with 1 and runs rightRelease. Other event numbers do nothing and still return 1.
    const int side = event - kActivateRightPress;
    call(r, r->rightCallback, r->rightCallbackData, side);
    if (walk.stop()) return 1;
    run(r, side == 0 ? r->rightPress : r->rightRelease);
  }
  return 1;
}

int windowGetRegionUserData(const char* name) {
  Region* r = find_current(name);
  return r != nullptr ? regionGetUserData(r) : 0;
}

int windowSetRegionUserData(const char* name, int value) {
  Region* r = find_current(name);
  if (r == nullptr) return 0;
  regionSetUserData(r, value);
  return 1;
}

int windowSetRegionCallback(const char* name, RegionCallback func, int data) {
  Region* r = find_current(name);
  if (r == nullptr) return 0;
  r->callback = func;
  r->callbackData = data;
  return 1;
}

int windowSetRegionRightCallback(const char* name, RegionCallback func, int data) {
  Region* r = find_current(name);
  if (r == nullptr) return 0;
  r->rightCallback = func;
  r->rightCallbackData = data;
  return 1;
}

int windowCheckMouse() {
  if (!dispatch_on) return 0;
  int x = 0, y = 0, buttons = 0;
  const int index = window_under_mouse(&x, &y, &buttons);
  // The window the mouse left gets its leaves, also when the mouse is over
  // no managed window now.
  if (last_window != -1 && last_window != index) {
    ManagedWindow* left = windowSlot(last_window);
    // Cleared before the handlers run, so a nested check from one of them does not walk the same
    // window again.
    last_window = -1;
    // The slot may have been closed since the last check, and then there is nobody to tell. When a
    // handler changes the regions of the old window, the new window waits for the next call.
    if (left->window != -1 && leave_window(left)) return 1;
  } else {
    last_window = index;
  }
  if (index == -1) return 0;
  return check_regions(windowSlot(index), x, y, buttons);
}

int windowRefreshMouse() {
  int x = 0, y = 0, buttons = 0;
  const int index = window_under_mouse(&x, &y, &buttons);
  if (index == -1) return 0;
  ManagedWindow* w = windowSlot(index);
  // With no region marked as inside, those under the mouse are entered again and get a new enter
  // event, while the others get no leave.
  for (int i = 0; i < w->regionCount; ++i)
    if (w->regions[i] != nullptr) w->regions[i]->inside = 0;
  return check_regions(w, x, y, buttons);
}

void windowEnableMouseDispatch() { dispatch_on = 1; }

// last_window is kept, so the first check after enabling again still sends the leaves of a window
// the mouse left in between.
void windowDisableMouseDispatch() { dispatch_on = 0; }

void windowSetHoldDelay(unsigned ms) { hold_delay = ms; }

void windowResetMouseDispatch() {
  dispatch_on = 1;
  hold_delay = kRegionHoldDelay;
  // Forgets the last window without sending its leaves, so a slot reused later gets none on its
  // behalf.
  last_window = -1;
}

void windowFreeRegions(ManagedWindow* w) {
  for (int i = 0; i < w->regionCount; ++i)
    if (w->regions[i] != nullptr) regionDelete(w->regions[i]);
  if (w->regions != nullptr) intmemFree(w->regions, kModule, __LINE__);
  // The null pointer also tells a running walk to stop. With the count at 0, a second call finds
  // nothing to free.
  w->regions = nullptr;
  w->regionCount = 0;
  w->regionBeingBuilt = -1;
}

void windowRescaleRegions(ManagedWindow* w, int newWidth, int newHeight) {
  for (int i = 0; i < w->regionCount; ++i) {
    Region* r = w->regions[i];
    if (r == nullptr || r->points == nullptr) continue;
    for (int p = 0; p < r->count; ++p) {
      // w->width and w->height must still hold the old size, so this has to run before they are
      // updated, and neither may be 0. The product is formed in long long to avoid overflow: x =
      // 50 going from width 200 to 300 becomes 75.
      r->points[p].x = int((long long)r->points[p].x * newWidth / w->width);
      r->points[p].y = int((long long)r->points[p].y * newHeight / w->height);
    }
    r->points[r->count] = r->points[0];
    // The stored bounds still describe the old points and have to be worked out again.
    regionComputeBounds(r);
  }
}
