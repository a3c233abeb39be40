/*
 * Keeps the named buttons of the managed windows, makes their pictures and turns platform button
 * events into program procedures and callbacks. Functions that take a name look it up in the
 * current window, and the ones that change pictures register them with the platform button again.
 * Events arrive through small handlers in deliver and deliver_right, which find the button by
 * window and platform id, stop at a disabled one, and otherwise run the procedure before the
 * callback. A window's buttons share one heap array, so a ManagedButton pointer may not outlive
 * the next add or delete.
 */
#include "int/winbutton.h"

#include <cstring>

#include "int/datafile.h"
#include "int/intrpret.h"
#include "int/memdbg.h"
#include "int/window.h"
#include "int/windowpix.h"
#include "int/wintext.h"
#include "platform/button.h"
#include "platform/color.h"
#include "platform/text.h"
#include "platform/win.h"

namespace {

const char kModule[] = "winbutton.cpp";

// Intensity levels of white in the generated images.
constexpr int kFaceLevel = 89;
constexpr int kShadeLevel = 44;
constexpr int kWhite15 = 0x7FFF;
// The label of the down image sits this much further right and down.
constexpr int kPressedShift = 2;

// Shared by the buttons of all windows. They are read when a button is added, enabled or disabled,
// so changing them does not touch buttons that are already registered.
ManagedButtonSound press_sound = nullptr;
ManagedButtonSound release_sound = nullptr;
ManagedButtonSound disabled_sound = nullptr;

// The buffer is zeroed and never empty: a button 3 wide in a window shrunk from 640 to 100 gets
// width 3 * 100 / 640 = 0, and still receives a real allocation.
uint8_t* alloc_image(int width, int height) {
  return static_cast<uint8_t*>(intmemCalloc(
      size_t(width > 0 ? width : 1) * size_t(height > 0 ? height : 1), 1, kModule, __LINE__));
}

// Takes the pointer by reference to null it, so a second call does nothing and the null tests
// before a later allocation stay right.
void free_image(uint8_t*& image) {
  if (image != nullptr) intmemFree(image, kModule, __LINE__);
  image = nullptr;
}

// Returns a pointer into the window's array. It goes stale when windowAddButton reallocates that
// array or windowDeleteButton closes a gap in it.
ManagedButton* find(ManagedWindow* w, const char* name) {
  for (int i = 0; i < w->buttonCount; ++i)
    if (windowNameEquals(w->buttons[i].name, name)) return &w->buttons[i];
  return nullptr;
}

ManagedButton* find_current(const char* name) {
  ManagedWindow* w = windowCurrent();
  return w != nullptr ? find(w, name) : nullptr;
}

// The managed button behind a platform button event, or null.
ManagedButton* event_button(int button) {
  // Starts from the window the event came from, not the current one, because the user can click a
  // button in a window no script has selected.
  const int index = windowIndexOfPlatform(win_last_button_window());
  if (index == -1) return nullptr;
  ManagedWindow* w = windowSlot(index);
  for (int i = 0; i < w->buttonCount; ++i)
    if (w->buttons[i].button == button) return &w->buttons[i];
  return nullptr;
}

// The event number is both the index of the procedure and the value the callback receives:
// on_enter passes 2, which picks b->enter and reaches the callback as 2.
void deliver(int button, int event) {
  ManagedButton* b = event_button(button);
  if (b == nullptr) return;
  // A disabled button is put back to state 0, and neither its procedure nor its callback runs.
  if (b->state & kManagedButtonDisabled) {
    win_set_button_state(b->button, 0, 0);
    return;
  }
  // The order must match the numbers passed by on_press (0), on_release (1), on_enter (2) and
  // on_leave (3).
  const int procs[] = {b->press, b->release, b->enter, b->leave};
  // The procedure may delete the button: keep what the callback needs.
  const ManagedButtonCallback callback = b->callback;
  const int data = b->callbackData;
  // Procedure index 0 means none is set. Once the procedure has run, b may point to freed or
  // shifted memory, so only the copies are used after it.
  if (b->program != nullptr && procs[event] != 0) programRunEvent(b->program, procs[event]);
  if (callback != nullptr) callback(data, event);
}

// Works like deliver with two events, 0 for press and 1 for release. The program is the same field
// the left procedures use.
void deliver_right(int button, int event) {
  ManagedButton* b = event_button(button);
  if (b == nullptr) return;
  if (b->state & kManagedButtonDisabled) {
    win_set_button_state(b->button, 0, 0);
    return;
  }
  const int proc = event == 0 ? b->rightPress : b->rightRelease;
  const ManagedButtonCallback callback = b->rightCallback;
  const int data = b->rightCallbackData;
  if (b->program != nullptr && proc != 0) programRunEvent(b->program, proc);
  if (callback != nullptr) callback(data, event);
}

void on_enter(int button, int) { deliver(button, 2); }
void on_leave(int button, int) { deliver(button, 3); }
void on_press(int button, int) { deliver(button, 0); }
void on_release(int button, int) { deliver(button, 1); }
void on_right_press(int button, int) { deliver_right(button, 0); }
void on_right_release(int button, int) { deliver_right(button, 1); }

// Draws a label centred into an image, cut to it.
void draw_label(uint8_t* image, int width, int height, const char* text, int shift) {
  const int colour = windowGetTextColor() | windowGetTextFlags();
  int tw = text_width(text);
  int th = text_height();
  // The shadow needs one more column and row, in the buffer as well as in the centring.
  if (colour & kTextShadow) {
    ++tw;
    ++th;
  }
  if (tw <= 0 || th <= 0) return;
  // In an image 100 wide a label of 41 starts at 29, or at 31 with the pressed shift. A label of
  // 120 starts at -10, so 10 columns are cut on each side.
  const int x = (width - tw) / 2 + shift;
  const int y = (height - th) / 2 + shift;
  // Render aside, then copy the drawn pixels inside the image.
  uint8_t* rendering = alloc_image(tw, th);
  text_to_buf(rendering, text, tw, tw, colour);
  for (int j = 0; j < th; ++j)
    for (int i = 0; i < tw; ++i) {
      const int px = x + i;
      const int py = y + j;
      const uint8_t v = rendering[j * tw + i];
      // Pixel 0 counts as not drawn, which leaves the picture visible between the letters. The
      // range tests keep an oversized label from writing outside the image.
      if (v != 0 && px >= 0 && py >= 0 && px < width && py < height) image[py * width + px] = v;
    }
  intmemFree(rendering, kModule, __LINE__);
}

// Has to follow each change of the up image, since the mask of a transparent button is that image.
void replace_mask_if_transparent(ManagedButton* b) {
  if (b->flags & kManagedButtonTransparent) win_register_button_mask(b->button, b->upImage);
}

// The platform button was registered with these image pointers, so it is deleted before they are
// freed.
void free_button(ManagedButton* b) {
  win_delete_button(b->button);
  windowFreeButtonImages(b);
}

}  // namespace

void windowMakeBevelImage(uint8_t* pixels, int width, int height, bool raised) {
  const int black = color_table[0];
  const int white = color_table[kWhite15];
  // The intensity table is indexed by the colour in the high byte and the level in the low byte.
  const int face = intensity_table[(white << 8) | kFaceLevel];
  const int shade = intensity_table[(white << 8) | kShadeLevel];
  // Raised and sunken differ only in which of the two inner edges gets the bright colour.
  const int light = raised ? white : shade;
  const int dark = raised ? shade : white;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      int v = face;
      // The first match wins, from the outer border inwards. In a 10 x 10 image (0, 5) is black,
      // (8, 5) is dark, and (1, 8) is light because x == 1 is tested before y == height - 2.
      if (x == 0 || y == 0 || x == width - 1 || y == height - 1) {
        v = black;
      } else if (y == 1 || x == 1) {
        v = light;
      } else if (y == height - 2 || x == width - 2) {
        v = dark;
      }
      pixels[y * width + x] = uint8_t(v);
    }
}

void windowFreeButtonImages(ManagedButton* b) {
  free_image(b->hoverImage);
  free_image(b->spareImage);
  free_image(b->downImage);
  free_image(b->upImage);
  free_image(b->mask);
}

void windowRescaleButtons(ManagedWindow* w, int newWindow, int newWidth, int newHeight) {
  for (int i = 0; i < w->buttonCount; ++i) {
    ManagedButton* b = &w->buttons[i];
    const int oldWidth = b->width;
    const int oldHeight = b->height;
    // Divides by the old window size, so windowResize calls this before it stores the new one,
    // after checking that the old size is positive. The 64-bit product cannot overflow; a width of
    // 100 becomes 125 when the window goes from 640 to 800.
    b->width = int((long long)b->width * newWidth / w->width);
    b->x = int((long long)b->x * newWidth / w->width);
    b->height = int((long long)b->height * newHeight / w->height);
    b->y = int((long long)b->y * newHeight / w->height);
    if (b->hoverImage != nullptr) {
      // The hover picture is scaled, not generated, so it needs the button size saved before the
      // fields above were changed.
      uint8_t* hover = alloc_image(b->width, b->height);
      windowScaleCopy(hover, b->width, b->height, b->hoverImage, oldWidth, oldHeight);
      free_image(b->hoverImage);
      b->hoverImage = hover;
    }
    free_image(b->upImage);
    free_image(b->downImage);
    b->upImage = alloc_image(b->width, b->height);
    b->downImage = alloc_image(b->width, b->height);
    windowMakeBevelImage(b->upImage, b->width, b->height, true);
    windowMakeBevelImage(b->downImage, b->width, b->height, false);
    // The new platform id replaces the old one in the entry, so event_button can match events from
    // the new window.
    b->button = win_register_button(newWindow, b->x, b->y, b->width, b->height, -1, -1, -1, -1,
                                    b->upImage, b->downImage, b->hoverImage, 0);
    win_register_button_func(b->button, on_enter, on_leave, on_press, on_release);
  }
}

// A button of the same name is replaced in its place in the array, and its procedures, callbacks
// and mask are gone afterwards. Position and size are given unscaled: at xScale 1.25 a width of
// 100 becomes 125.
int windowAddButton(const char* name, int x, int y, int width, int height, int flags) {
  ManagedWindow* w = windowCurrent();
  if (w == nullptr) return 0;
  // A button must fit in its window (its images are made at its size).
  const long long bw = (long long)(double(width) * w->xScale);
  const long long bh = (long long)(double(height) * w->yScale);
  // The test uses 64-bit values so that a huge size is turned away before the int casts below.
  // Only the size is checked, not the position.
  if (bw <= 0 || bh <= 0 || bw > w->width || bh > w->height) return 0;
  ManagedButton* b = find(w, name);
  if (b != nullptr) {
    free_button(b);
  } else {
    w->buttons = static_cast<ManagedButton*>(intmemRealloc(
        w->buttons, sizeof(ManagedButton) * size_t(w->buttonCount + 1), kModule, __LINE__));
    // The new last entry holds nothing usable yet, so the whole struct is reset before any field
    // is read.
    b = &w->buttons[w->buttonCount++];
  }
  *b = ManagedButton{};
  windowCopyName(b->name, name);
  b->flags = flags;
  b->width = int(float(width) * w->xScale);
  b->height = int(float(height) * w->yScale);
  b->x = int(float(x) * w->xScale);
  b->y = int(float(y) * w->yScale);
  b->upImage = alloc_image(b->width, b->height);
  b->downImage = alloc_image(b->width, b->height);
  if (!(flags & kManagedButtonTransparent)) {
    windowMakeBevelImage(b->upImage, b->width, b->height, true);
    windowMakeBevelImage(b->downImage, b->width, b->height, false);
  }
  b->button = win_register_button(w->window, b->x, b->y, b->width, b->height, -1, -1, -1, -1,
                                  b->upImage, b->downImage, nullptr, flags);
  if (press_sound != nullptr || release_sound != nullptr)
    win_register_button_sound_func(b->button, press_sound, release_sound);
  win_register_button_func(b->button, on_enter, on_leave, on_press, on_release);
  b->state |= kManagedButtonMade;
  // For a transparent button the up image is still all zeros here; the functions that set
  // graphics, images or text register the mask again after drawing.
  replace_mask_if_transparent(b);
  return 1;
}

int windowDeleteButton(const char* name) {
  ManagedWindow* w = windowCurrent();
  if (w == nullptr || w->buttonCount == 0) return 1;
  if (name == nullptr) {
    // Platform ids and images are reachable only through the entries, so each one is released
    // before the array.
    for (int i = 0; i < w->buttonCount; ++i) free_button(&w->buttons[i]);
    intmemFree(w->buttons, kModule, __LINE__);
    w->buttons = nullptr;
    w->buttonCount = 0;
    return 1;
  }
  ManagedButton* b = find(w, name);
  if (b == nullptr) return 0;
  free_button(b);
  const int index = int(b - w->buttons);
  // Closes the gap and keeps the order: with 5 buttons, deleting index 1 moves 3 entries down. The
  // byte move carries ownership of the images along, and the old last entry falls outside the
  // count.
  memmove(b, b + 1, sizeof(ManagedButton) * size_t(w->buttonCount - index - 1));
  if (--w->buttonCount == 0) {
    intmemFree(w->buttons, kModule, __LINE__);
    w->buttons = nullptr;
  }
  return 1;
}

// The bits go into state, not into the creation flags, and can only be switched on here.
int windowSetButtonFlag(const char* name, int bits) {
  ManagedButton* b = find_current(name);
  if (b == nullptr) return 0;
  b->state |= bits;
  return 1;
}

int windowSetButtonGraphics(const char* name, const char* downFile, const char* upFile,
                            const char* hoverFile) {
  ManagedButton* b = find_current(name);
  if (b == nullptr) return 0;
  // Both arrays run down, up, hover, and must stay in step.
  const char* files[] = {downFile, upFile, hoverFile};
  uint8_t** targets[] = {&b->downImage, &b->upImage, &b->hoverImage};
  for (int i = 0; i < 3; ++i) {
    if (files[i] == nullptr) continue;
    int w = 0, h = 0;
    uint8_t* image = datafileLoadImage(files[i], &w, &h);
    // A null name or a file that fails to load leaves that picture as it was, and the call still
    // returns 1.
    if (image == nullptr) continue;
    // The hover image does not exist until first needed, while windowAddButton has already made
    // the other two.
    if (*targets[i] == nullptr) *targets[i] = alloc_image(b->width, b->height);
    windowScaleCopy(*targets[i], b->width, b->height, image, w, h);
    intmemFree(image, kModule, __LINE__);
  }
  replace_mask_if_transparent(b);
  win_register_button_image(b->button, b->upImage, b->downImage, b->hoverImage, 0);
  return 1;
}

int windowSetButtonImages(const char* name, const uint8_t* down, const uint8_t* up,
                          const uint8_t* hover, int width, int height, int pitch) {
  ManagedButton* b = find_current(name);
  if (b == nullptr) return 0;
  const uint8_t* sources[] = {down, up, hover};
  uint8_t** targets[] = {&b->downImage, &b->upImage, &b->hoverImage};
  for (int i = 0; i < 3; ++i) {
    if (sources[i] == nullptr) continue;
    if (*targets[i] == nullptr) *targets[i] = alloc_image(b->width, b->height);
    // Clearing first means that a pixel the blit leaves alone ends up 0 and does not keep the old
    // picture.
    memset(*targets[i], 0, size_t(b->width) * size_t(b->height));
    windowScaleBlit(*targets[i], b->width, b->height, b->width, sources[i], width, height, pitch);
  }
  replace_mask_if_transparent(b);
  win_register_button_image(b->button, b->upImage, b->downImage, b->hoverImage, 0);
  return 1;
}

int windowSetButtonText(const char* name, const char* text) {
  ManagedButton* b = find_current(name);
  if (b == nullptr || text == nullptr) return 0;
  // The label goes on top of whatever the images hold, so pictures have to be set before the text.
  draw_label(b->upImage, b->width, b->height, text, 0);
  draw_label(b->downImage, b->width, b->height, text, kPressedShift);
  replace_mask_if_transparent(b);
  win_register_button_image(b->button, b->upImage, b->downImage, b->hoverImage, 0);
  return 1;
}

int windowSetButtonProcs(const char* name, Program* program, int enter, int leave, int press,
                         int release) {
  ManagedButton* b = find_current(name);
  if (b == nullptr) return 0;
  // A button has one program for left and right procedures alike, so the last of the two setters
  // to run decides it for both.
  b->program = program;
  b->enter = enter;
  b->leave = leave;
  b->press = press;
  b->release = release;
  return 1;
}

int windowSetButtonRightProcs(const char* name, Program* program, int rightPress,
                              int rightRelease) {
  ManagedButton* b = find_current(name);
  if (b == nullptr) return 0;
  b->program = program;
  b->rightPress = rightPress;
  b->rightRelease = rightRelease;
  return 1;
}

int windowEnableButton(const char* name, int on) {
  ManagedWindow* w = windowCurrent();
  if (w == nullptr) return 0;
  int found = 0;
  // Goes through all entries and does not stop at the first match.
  for (int i = 0; i < w->buttonCount; ++i) {
    ManagedButton* b = &w->buttons[i];
    if (!windowNameEquals(b->name, name)) continue;
    found = 1;
    if (on) {
      b->state &= ~kManagedButtonDisabled;
      if (press_sound != nullptr || release_sound != nullptr)
        win_register_button_sound_func(b->button, press_sound, release_sound);
    } else {
      // This bit is what makes deliver and deliver_right drop events; the sound is changed
      // separately.
      b->state |= kManagedButtonDisabled;
      if (disabled_sound != nullptr) win_register_button_sound_func(b->button, disabled_sound, 0);
    }
  }
  return found;
}

int windowGetButtonHandle(const char* name) {
  ManagedButton* b = find_current(name);
  return b != nullptr ? b->button : -1;
}

void windowSetButtonSounds(ManagedButtonSound press, ManagedButtonSound release,
                           ManagedButtonSound disabled) {
  press_sound = press;
  release_sound = release;
  disabled_sound = disabled;
}

int windowSetButtonMask(const char* name, const uint8_t* mask) {
  ManagedButton* b = find_current(name);
  if (b == nullptr || mask == nullptr) return 0;
  free_image(b->mask);
  b->mask = alloc_image(b->width, b->height);
  // Reads width * height bytes at the button's scaled size, so the caller's mask must be at least
  // that large. The button keeps its own copy.
  memcpy(b->mask, mask, size_t(b->width) * size_t(b->height));
  win_register_button_mask(b->button, b->mask);
  return 1;
}

int windowSetButtonCallback(const char* name, ManagedButtonCallback func, int data) {
  ManagedButton* b = find_current(name);
  if (b == nullptr) return 0;
  b->callback = func;
  b->callbackData = data;
  return 1;
}

int windowSetButtonRightCallback(const char* name, ManagedButtonCallback func, int data) {
  ManagedButton* b = find_current(name);
  if (b == nullptr) return 0;
  b->rightCallback = func;
  b->rightCallbackData = data;
  // Connects the platform's right button events to deliver_right, which also runs the procedures
  // from windowSetButtonRightProcs.
  win_register_right_button(b->button, -1, -1, on_right_press, on_right_release);
  return 1;
}

// Takes the button itself and not a name, so it also works for a window that is not current.
int windowRefreshButtonImages(ManagedButton* b) {
  if (b == nullptr) return 0;
  win_register_button_image(b->button, b->upImage, b->downImage, b->hoverImage, 1);
  return 1;
}
