/*
 * Creates, draws and groups the buttons of the windows, and turns the mouse state into key codes
 * and function calls. A window heads a linked list of its buttons and remembers the one under the
 * mouse (hover) and the one being clicked (pressed); button_check_mouse moves these on by at most
 * one event per call. Image changes pass through draw, which picks the picture that suits the
 * checked and disabled flags and records it in `current`, from which win_draw_buttons repaints.
 * Flags therefore have to be changed before draw is called. Registered functions and window drags
 * can remove buttons, so a button must be looked up again by id after them.
 */
#include "platform/button.h"

#include <cstring>

#include "platform/color.h"
#include "platform/grbuf.h"
#include "platform/input.h"
#include "platform/mem.h"
#include "platform/mouse.h"
#include "platform/text.h"

namespace {

// A fixed pool: a slot is free when its count is 0, so a group whose last member leaves can be
// used again.
ButtonGroup groups[kButtonGroupMax];

// Both edges of a rect belong to it, hence the 1: columns 10 to 29 are 20 wide.
int width_of(const Button* b) { return b->rect.lrx - b->rect.ulx + 1; }
int height_of(const Button* b) { return b->rect.lry - b->rect.uly + 1; }

// A button's rect is relative to its window, so moving the window needs no change to its buttons.
Rect screen_rect(const Button* b, const Window* w) {
  return {b->rect.ulx + w->rect.ulx, b->rect.uly + w->rect.uly, b->rect.lrx + w->rect.ulx,
          b->rect.lry + w->rect.uly};
}

bool is_toggle(const Button* b) { return (b->flags & kButtonToggle) != 0; }
bool is_checked(const Button* b) { return (b->flags & kButtonChecked) != 0; }
bool is_disabled(const Button* b) { return (b->flags & kButtonDisabled) != 0; }

void leave_group(Button* b) {
  ButtonGroup* g = b->group;
  if (g == nullptr) return;
  int out = 0;
  // Closes the gap in place and keeps the order of the other members; the freed tail is then
  // cleared.
  for (int i = 0; i < g->count; ++i) {
    if (g->members[i] != b) g->members[out++] = g->members[i];
  }
  for (int i = out; i < g->count; ++i) g->members[i] = nullptr;
  g->count = out;
  b->group = nullptr;
}

Button* create(int win, int x, int y, int width, int height, int enter, int exit, int press,
               int release, int flags, uint8_t* up, uint8_t* down, uint8_t* hover) {
  Window* w = win_find(win);
  if (w == nullptr || x < 0 || y < 0 || width <= 0 || height <= 0) return nullptr;
  // A button must lie wholly inside its window. draw relies on this: it computes buffer addresses
  // without cutting to the window.
  if (x + width > w->width || y + height > w->height) return nullptr;
  // These two flags have a meaning for toggles only and are dropped from other buttons.
  if (!(flags & kButtonToggle)) flags &= ~(kButtonToggleOnPress | kButtonStayChecked);
  const int id = button_new_id();
  auto* b = static_cast<Button*>(internal_malloc(sizeof(Button)));
  if (b == nullptr) return nullptr;
  // Zeroing leaves the functions, the mask, the disabled images, the group and `current` null
  // until they are registered.
  std::memset(b, 0, sizeof(Button));
  b->id = id;
  b->flags = flags;
  b->rect = {x, y, x + width - 1, y + height - 1};
  b->enter_key = enter;
  b->exit_key = exit;
  b->press_key = press;
  b->release_key = release;
  // -1 stands for no code; the 0 left by the memset would count as one.
  b->right_press_key = -1;
  b->right_release_key = -1;
  b->up = up;
  b->down = down;
  b->hover = hover;
  b->prev = nullptr;
  // New buttons go to the head of the list. The mouse search starts there and win_draw_buttons
  // ends there, so where buttons overlap the newest is both on top and first to be hit.
  b->next = w->buttons;
  if (w->buttons != nullptr) w->buttons->prev = b;
  w->buttons = b;
  return b;
}

// Shows image `image` of button b (see the module's notes): into the window
// buffer, or with redraw through a refresh of the window.
int draw(Button* b, Window* w, uint8_t* image, bool redraw, const Rect* clip, bool sound) {
  uint8_t* previous = b->current;
  if (image != nullptr) {
    const Rect whole = screen_rect(b, w);
    Rect r = whole;
    // Outside the clip nothing changes, not even `current`.
    if (clip != nullptr && rect_intersect(&whole, clip, &r) != 0) return -1;
    // Comes before the disabled swap, so that a checked and disabled button ends up with its
    // disabled down image.
    if (image == b->up && is_checked(b)) image = b->down;
    if (is_disabled(b)) {
      if (image == b->up) {
        image = b->disabled_up;
      } else if (image == b->down) {
        image = b->disabled_down;
      } else if (image == b->hover) {
        image = b->disabled_hover;
      }
    } else {
      // The way back: after a button is enabled, `current` may still be a disabled image and is
      // exchanged for its normal partner.
      if (image == b->disabled_up) {
        image = b->up;
      } else if (image == b->disabled_down) {
        image = b->down;
      } else if (image == b->disabled_hover) {
        image = b->hover;
      }
    }
    // A missing image, for example a disabled one that was not registered, leaves the picture on
    // show and `current` as they were.
    if (image != nullptr) {
      if (!redraw) {
        const int bw = width_of(b);
        // Skips the part of the image that the clip cuts off. For a button 50 wide, a clip that
        // starts 2 rows down and 10 columns in begins at byte 2 * 50 + 10 = 110.
        const uint8_t* src = image + (r.uly - whole.uly) * bw + (r.ulx - whole.ulx);
        uint8_t* dst = w->buffer + (r.uly - w->rect.uly) * w->width + (r.ulx - w->rect.ulx);
        const int cw = r.lrx - r.ulx + 1;
        const int ch = r.lry - r.uly + 1;
        if (b->flags & kButtonTransparent) {
          trans_buf_to_buf(src, cw, ch, bw, dst, w->width);
        } else {
          buf_to_buf(src, cw, ch, bw, dst, w->width);
        }
      }
      // Set before the refresh, because win_draw_buttons paints from this field.
      b->current = image;
      if (redraw) win_refresh(w, &r, nullptr);
    }
  }
  // A sound needs a real change of picture, so drawing the down image again stays silent.
  if (sound && b->current != previous) {
    if (b->current == b->down) {
      if (b->press_sound_func != nullptr) b->press_sound_func(b->id, b->press_key);
    } else if (b->current == b->up) {
      if (b->release_sound_func != nullptr) b->release_sound_func(b->id, b->release_key);
    }
  }
  return 0;
}

// The image a button shows at rest: down for a checked toggle, else up.
uint8_t* rest_image(const Button* b) { return (is_toggle(b) && is_checked(b)) ? b->down : b->up; }

bool hit(const Button* b, const Window* w) {
  const Rect r = screen_rect(b, w);
  if (!mouse_click_in(r.ulx, r.uly, r.lrx, r.lry)) return false;
  // The mask has one byte per pixel and is as wide as the button; a 0 makes that spot miss, which
  // allows shapes other than a rectangle.
  if (b->mask != nullptr) {
    int x, y;
    mouse_get_position(&x, &y);
    if (b->mask[(y - r.uly) * width_of(b) + (x - r.ulx)] == 0) return false;
  }
  return true;
}

// Calls an enter or exit function: the key is consumed unless 0x40.
void call_consuming(Button* b, ButtonFunc func, int* key) {
  if (func == nullptr || is_disabled(b)) return;
  // Read before the call, so that the function can delete the button: nothing touches it
  // afterwards.
  const bool keep = (b->flags & kButtonKeepKey) != 0;
  func(b->id, *key);
  if (!keep) *key = -1;
}

// The button with this id while the window library runs, else null.
Button* live_button(int id, Window** window) {
  if (!win_active()) return nullptr;
  return button_find(id, window);
}

Window* window_of(const Button* b) {
  Window* w = nullptr;
  button_find(b->id, &w);
  return w;
}

}  // namespace

// ---------------------------------------------------------------------------

Button* button_find(int id, Window** window) {
  // Searches the windows by position and then their lists, so an id has to be unique over all
  // windows and not just within one.
  const int count = win_count_windows();
  for (int i = 0; i < count; ++i) {
    Window* w = win_at_position(i);
    for (Button* b = w->buttons; b != nullptr; b = b->next) {
      if (b->id == id) {
        if (window != nullptr) *window = w;
        return b;
      }
    }
  }
  return nullptr;
}

int button_new_id() {
  // Takes the lowest id not in use: with 1, 2 and 4 taken the result is 3. The id of a deleted
  // button is therefore given out again.
  int id = 1;
  while (button_find(id, nullptr) != nullptr) ++id;
  return id;
}

int win_register_button(int win, int x, int y, int width, int height, int enter_key, int exit_key,
                        int press_key, int release_key, uint8_t* up, uint8_t* down, uint8_t* hover,
                        int flags) {
  if (!win_active()) return -1;
  // The up image is the resting picture, so the others are not accepted without it.
  if (up == nullptr && (down != nullptr || hover != nullptr)) return -1;
  Window* w = win_find(win);
  // kButtonCallerImages leaves the images with the caller: button_free will not free them, and
  // they must outlive the button.
  Button* b = create(win, x, y, width, height, enter_key, exit_key, press_key, release_key,
                     flags | kButtonCallerImages, up, down, hover);
  if (b == nullptr) return -1;
  // Goes into the window buffer only; the screen shows the button at the next refresh.
  draw(b, w, b->up, false, nullptr, false);
  return b->id;
}

int win_register_text_button(int win, int x, int y, int enter_key, int exit_key, int press_key,
                             int release_key, const char* text, int flags) {
  if (!win_active() || text == nullptr) return -1;
  Window* w = win_find(win);
  if (w == nullptr) return -1;
  const int tw = text_width(text);
  // Leaves 8 pixels on either side of the text and 3 above and below: a text of 40 by 10 makes a
  // button of 56 by 16.
  const int width = tw + 16;
  const int height = text_height() + 6;
  const size_t size = static_cast<size_t>(width) * height;
  auto* up = static_cast<uint8_t*>(internal_malloc(size));
  if (up == nullptr) return -1;
  auto* down = static_cast<uint8_t*>(internal_malloc(size));
  if (down == nullptr) {
    internal_free(up);
    return -1;
  }

  // The window's background under the button: the texture (the up image
  // one pixel further into it), or the window colour.
  const WinTexture* texture = win_get_texture();
  if (w->color == kColorBackground && texture != nullptr) {
    buf_texture(up, width, height, width, texture, w->tex_x + x + 1, w->tex_y + y + 1);
    buf_texture(down, width, height, width, texture, w->tex_x + x, w->tex_y + y);
  } else {
    // kColorBackground is a marker and not a palette index, so without a texture it has to be
    // resolved before the fill.
    const int fill = w->color == kColorBackground ? win_resolve_color(kColorScheme0) : w->color;
    buf_fill(up, width, height, width, fill);
    buf_fill(down, width, height, width, fill);
  }

  const int text_color = win_resolve_color(kColorSchemeText) | kTextShadow;
  const int light = win_resolve_color(kColorSchemeLight);
  const int dark = win_resolve_color(kColorSchemeDark);
  const int black = color_index_of(0);

  buf_intensity(up, width, height, width);
  text_to_buf(up + 3 * width + 8, text, tw, width, text_color);
  draw_shaded_box(up, width, 2, 2, width - 3, height - 3, light, dark);
  draw_shaded_box(up, width, 1, 1, width - 2, height - 2, light, dark);
  draw_box(up, width, 0, 0, width - 1, height - 1, black);

  // One row lower and one column further right than in the up image, and with light and dark
  // swapped in the boxes below, so the button seems to sink when pressed.
  text_to_buf(down + 4 * width + 9, text, tw, width, text_color);
  draw_shaded_box(down, width, 2, 2, width - 3, height - 3, dark, light);
  draw_shaded_box(down, width, 1, 1, width - 2, height - 2, dark, light);
  draw_box(down, width, 0, 0, width - 1, height - 1, black);

  // With kButtonCallerImages cleared the button owns both images, and button_free releases them.
  Button* b = create(win, x, y, width, height, enter_key, exit_key, press_key, release_key,
                     flags & ~kButtonCallerImages, up, down, nullptr);
  // Happens, for example, when the text makes the button too wide for the window; the images have
  // no owner yet and are freed here.
  if (b == nullptr) {
    internal_free(up);
    internal_free(down);
    return -1;
  }
  draw(b, w, b->up, false, nullptr, false);
  return b->id;
}

int win_register_button_disable(int id, uint8_t* up, uint8_t* down, uint8_t* hover) {
  Button* b = live_button(id, nullptr);
  if (b == nullptr) return -1;
  // Takes effect at the next draw. On a button that owns its images button_free frees these as
  // well, so there they must be blocks from internal_malloc.
  b->disabled_up = up;
  b->disabled_down = down;
  b->disabled_hover = hover;
  return 0;
}

int win_register_button_image(int id, uint8_t* up, uint8_t* down, uint8_t* hover, int redraw) {
  Window* w = nullptr;
  Button* b = live_button(id, &w);
  // Refused for a button that owns its images, since overwriting the pointers would lose the
  // blocks.
  if (b == nullptr || !(b->flags & kButtonCallerImages)) return -1;
  if (up == nullptr && (down != nullptr || hover != nullptr)) return -1;
  uint8_t* next = b->current;
  // Finds out which role is on show while the old pointers are still there, so that the same role
  // is shown with the new image.
  if (b->current == b->up) {
    next = up;
  } else if (b->current == b->down) {
    next = down;
  } else if (b->current == b->hover) {
    next = hover;
  }
  b->up = up;
  b->down = down;
  b->hover = hover;
  b->current = next;
  draw(b, w, next, redraw != 0, nullptr, false);
  return 0;
}

int win_register_button_func(int id, ButtonFunc enter, ButtonFunc exit, ButtonFunc press,
                             ButtonFunc release) {
  Button* b = live_button(id, nullptr);
  if (b == nullptr) return -1;
  b->enter_func = enter;
  b->exit_func = exit;
  b->press_func = press;
  b->release_func = release;
  return 0;
}

int win_register_right_button(int id, int press_key, int release_key, ButtonFunc press,
                              ButtonFunc release) {
  Button* b = live_button(id, nullptr);
  if (b == nullptr) return -1;
  b->right_press_key = press_key;
  b->right_release_key = release_key;
  b->right_press_func = press;
  b->right_release_func = release;
  // Passing no code and no function takes the right button away again; button_check_mouse then
  // treats a right press as one beside the button.
  if (press_key == -1 && release_key == -1 && press == nullptr && release == nullptr) {
    b->flags &= ~kButtonRight;
  } else {
    b->flags |= kButtonRight;
  }
  return 0;
}

int win_register_button_sound_func(int id, ButtonFunc press_sound, ButtonFunc release_sound) {
  Button* b = live_button(id, nullptr);
  if (b == nullptr) return -1;
  b->press_sound_func = press_sound;
  b->release_sound_func = release_sound;
  return 0;
}

int win_register_button_mask(int id, uint8_t* mask) {
  Button* b = live_button(id, nullptr);
  if (b == nullptr) return -1;
  // Only the pointer is kept, and button_free does not free it: the mask stays with the caller.
  b->mask = mask;
  return 0;
}

// Does not unlink the button from its window's list; win_delete_button does that before it calls
// this.
void button_free(Button* b) {
  if (b == nullptr) return;
  if (!(b->flags & kButtonCallerImages)) {
    uint8_t* images[6] = {b->up,          b->down,          b->hover,
                          b->disabled_up, b->disabled_down, b->disabled_hover};
    // An image may serve in more than one role: free each block once.
    for (int i = 0; i < 6; ++i) {
      if (images[i] == nullptr) continue;
      bool seen = false;
      for (int j = 0; j < i; ++j) seen = seen || images[j] == images[i];
      if (!seen) internal_free(images[i]);
    }
  }
  // Must come before the block is freed, or the group would keep a pointer to it.
  leave_group(b);
  internal_free(b);
}

int win_delete_button(int id) {
  Window* w = nullptr;
  Button* b = live_button(id, &w);
  if (b == nullptr) return -1;
  if (b->prev != nullptr) {
    b->prev->next = b->next;
  } else {
    w->buttons = b->next;
  }
  if (b->next != nullptr) b->next->prev = b->prev;
  // Paints over the place in the window buffer with the window's colour, using the rect while the
  // button still exists.
  win_fill(w->id, b->rect.ulx, b->rect.uly, width_of(b), height_of(b), w->color);
  // The window must not keep pointers to a button that is about to be freed; button_check_mouse
  // follows them.
  if (w->hover == b) w->hover = nullptr;
  if (w->pressed == b) w->pressed = nullptr;
  button_free(b);
  return 0;
}

int win_enable_button(int id) {
  Window* w = nullptr;
  Button* b = live_button(id, &w);
  if (b == nullptr) return -1;
  if (is_disabled(b)) {
    b->flags &= ~kButtonDisabled;
    // Passing the current image is enough: with the flag cleared, draw exchanges a disabled image
    // for the normal one.
    draw(b, w, b->current, true, nullptr, false);
  }
  return 0;
}

int win_disable_button(int id) {
  Window* w = nullptr;
  Button* b = live_button(id, &w);
  if (b == nullptr) return -1;
  if (!is_disabled(b)) {
    b->flags |= kButtonDisabled;
    draw(b, w, b->current, true, nullptr, false);
    if (w->hover == b) {
      // button_check_mouse gives no exit code for a disabled button, so the code for leaving is
      // queued now, while it is still due.
      if (b->exit_key != -1) enqueue_input(b->exit_key);
      w->hover = nullptr;
    }
  }
  return 0;
}

int win_button_checked(int id) {
  Button* b = button_find(id, nullptr);
  if (b == nullptr) return 0;
  return (is_toggle(b) && is_checked(b)) ? 1 : 0;
}

int win_set_button_state(int id, int checked, int flags) {
  Window* w = nullptr;
  Button* b = live_button(id, &w);
  if (b == nullptr) return -1;
  if (!is_toggle(b)) return 0;
  int code = -1;
  if (!checked && is_checked(b)) {
    // The flag goes first, because draw replaces the up image of a checked button with the down
    // image.
    b->flags &= ~kButtonChecked;
    if (!(flags & kButtonStateNoRedraw)) draw(b, w, b->up, true, nullptr, false);
    if (b->group != nullptr) --b->group->checked;
    code = b->release_key;
  } else if (checked && !is_checked(b)) {
    b->flags |= kButtonChecked;
    if (!(flags & kButtonStateNoRedraw)) draw(b, w, b->down, true, nullptr, false);
    if (b->group != nullptr) ++b->group->checked;
    code = b->press_key;
  } else {
    return 0;
  }
  // A call that changes nothing has already returned, so a code is queued only for a real change.
  if ((flags & kButtonStatePost) && code != -1) enqueue_input(code);
  return 0;
}

int win_group_check_buttons(int count, const int* ids, int max_checked, ButtonRefuseFunc refuse) {
  if (!win_active()) return -1;
  if (count > kButtonGroupMembers || count < 0 || (count > 0 && ids == nullptr)) return -1;
  ButtonGroup* g = nullptr;
  for (ButtonGroup& candidate : groups) {
    if (candidate.count == 0) {
      g = &candidate;
      break;
    }
  }
  if (g == nullptr) return -1;
  // Check every id first, so that a refusal leaves everything as it was.
  Button* members[kButtonGroupMembers];
  for (int i = 0; i < count; ++i) {
    members[i] = button_find(ids[i], nullptr);
    if (members[i] == nullptr) return -1;
  }
  g->checked = 0;
  for (int i = 0; i < count; ++i) {
    Button* b = members[i];
    // A button belongs to one group at a time.
    if (b->group != nullptr && b->group != g) leave_group(b);
    g->members[i] = b;
    b->group = g;
    // Buttons checked before they joined count at once: with max_checked 2 and one of them
    // checked, there is room for one more.
    if (is_checked(b)) ++g->checked;
  }
  // From here on the slot is taken. A count of 0 is accepted too and leaves it free.
  g->count = count;
  g->max_checked = max_checked;
  g->refuse = refuse;
  return 0;
}

int win_group_radio_buttons(int count, const int* ids) {
  if (win_group_check_buttons(count, ids, 1, nullptr) != 0) return -1;
  if (count <= 0) return 0;
  ButtonGroup* g = button_find(ids[0], nullptr)->group;
  // The flag makes button_group_check uncheck the other members instead of refusing, so the limit
  // of 1 is not consulted for these buttons.
  for (int i = 0; i < g->count; ++i) g->members[i]->flags |= kButtonRadio;
  return 0;
}

int win_button_press_and_release(int id) {
  Window* w = nullptr;
  Button* b = live_button(id, &w);
  if (b == nullptr) return -1;
  draw(b, w, b->down, true, nullptr, true);
  // Codes and flag are copied because the press function may free the button.
  const int press_key = b->press_key;
  const int release_key = b->release_key;
  const bool keep = (b->flags & kButtonKeepKey) != 0;
  // A function takes the place of the code: both happen only with kButtonKeepKey.
  if (b->press_func != nullptr) {
    b->press_func(id, press_key);
    if (keep) enqueue_input(press_key);
  } else if (press_key != -1) {
    enqueue_input(press_key);
  }
  // The press function may have removed the button.
  b = button_find(id, &w);
  if (b == nullptr) return 0;
  draw(b, w, b->up, true, nullptr, true);
  if (b->release_func != nullptr) {
    b->release_func(id, release_key);
    if (keep) enqueue_input(release_key);
  } else if (release_key != -1) {
    enqueue_input(release_key);
  }
  return 0;
}

int win_button_window(int id) {
  Window* w = nullptr;
  if (button_find(id, &w) == nullptr) return -1;
  return w->id;
}

int win_delete_button_win(int id, int key) {
  Window* w = nullptr;
  if (button_find(id, &w) == nullptr) return -1;
  win_delete(w->id);
  enqueue_input(key);
  return 0;
}

void win_draw_buttons(Window* w, const Rect* clip) {
  if (w == nullptr || w->buffer == nullptr) return;
  Button* tail = w->buttons;
  if (tail == nullptr) return;
  while (tail->next != nullptr) tail = tail->next;
  // From the oldest to the newest, so that later buttons cover earlier ones. Drawing without
  // redraw writes to the buffer only and starts no further refresh.
  for (Button* b = tail; b != nullptr; b = b->prev) draw(b, w, b->current, false, clip, false);
}

// Group rules on a check: 0 allowed, -1 refused.
static int button_group_check(Button* b) {
  ButtonGroup* g = b->group;
  if (g == nullptr) return 0;
  if (b->flags & kButtonRadio) {
    if (g->checked > 0) {
      for (int i = 0; i < g->count; ++i) {
        Button* m = g->members[i];
        if (!is_checked(m)) continue;
        // Cleared before the draw, which would otherwise show the down image again.
        m->flags &= ~kButtonChecked;
        Window* mw = window_of(m);
        if (mw != nullptr) draw(m, mw, m->up, true, nullptr, true);
        if (m->release_func != nullptr) m->release_func(m->id, m->release_key);
      }
    }
    if (!is_checked(b)) ++g->checked;
    return 0;
  }
  // With max_checked 2 and two members checked, a third is turned away; the refuse function learns
  // its id and the button's own flag stays as it was.
  if (g->checked >= g->max_checked) {
    if (g->refuse != nullptr) g->refuse(b->id);
    return -1;
  }
  if (!is_checked(b)) ++g->checked;
  return 0;
}

// The codes and functions of a click with the left or the right button.
struct Click {
  int press_key;
  int release_key;
  ButtonFunc press_func;
  ButtonFunc release_func;
};

// Lets press and release be handled by the same code for both mouse buttons.
Click click_of(const Button* b, bool left) {
  if (left) return {b->press_key, b->release_key, b->press_func, b->release_func};
  return {b->right_press_key, b->right_release_key, b->right_press_func, b->right_release_func};
}

// A toggle's change on a click: a checked one is unchecked (unless it stays
// checked) with the release code, an unchecked one checked with the press
// code when its group allows. False when the group refused.
bool toggle(Button* b, const Click& click, int* key, ButtonFunc* func) {
  if (is_checked(b)) {
    // A button that stays checked takes the click without a code or function: *key and *func keep
    // what they held.
    if (!(b->flags & kButtonStayChecked)) {
      if (b->group != nullptr) --b->group->checked;
      *key = click.release_key;
      *func = click.release_func;
      b->flags &= ~kButtonChecked;
    }
    return true;
  }
  if (button_group_check(b) != 0) return false;
  *key = click.press_key;
  *func = click.press_func;
  b->flags |= kButtonChecked;
  return true;
}

// *key has to come in as -1, because it is tested below even when no button has set it. The result
// is -1 when the window is hidden or the mouse is outside it with no code to report, and 0
// otherwise.
int button_check_mouse(Window* w, int* key) {
  if (w->flags & kWinHidden) return -1;
  Button* h = w->hover;
  Button* p = w->pressed;
  const int m = mouse_get_buttons();

  // Leaving the hover button: its exit key and function.
  auto leave = [&](Button* b, Window* bw) {
    *key = is_disabled(b) ? -1 : b->exit_key;
    // A checked toggle falls back to its down image, other buttons to their up image.
    draw(b, bw, rest_image(b), true, nullptr, true);
  };

  if (!mouse_click_in(w->rect.ulx, w->rect.uly, w->rect.lrx, w->rect.lry)) {
    if (h != nullptr) {
      *key = h->exit_key;
      draw(h, w, rest_image(h), true, nullptr, true);
      w->hover = nullptr;
    }
    if (*key == -1) {
      // Without an exit code the function is still called, with -1, and the caller sees no event.
      if (h != nullptr && !is_disabled(h) && h->exit_func != nullptr) h->exit_func(h->id, -1);
      return -1;
    }
    win_set_last_button_window(w->id);
    if (is_disabled(h)) *key = -1;
    call_consuming(h, h->exit_func, key);
    return 0;
  }

  if (m & kMouseLeftPress) {
    if (!(w->flags & kWinNoRaiseOnClick)) win_show(w->id);
  } else if (m == 0) {
    // With no mouse button down a click can no longer be completed, so the pressed button is
    // forgotten.
    w->pressed = nullptr;
  }

  // Leaving takes up the whole call. A neighbouring button under the mouse gets its enter event
  // from a later call, so exit comes before enter.
  if (h != nullptr && !hit(h, w)) {
    leave(h, w);
    w->hover = nullptr;
    win_set_last_button_window(w->id);
    call_consuming(h, h->exit_func, key);
    return 0;
  }

  // The mouse was dragged off a pressed button and has come back: the button is entered again, and
  // while a mouse button is down it stays pressed, so a release on it still counts.
  if (h == nullptr && p != nullptr && hit(p, w)) {
    *key = is_disabled(p) ? -1 : p->enter_key;
    draw(p, w, rest_image(p), true, nullptr, true);
    w->hover = p;
    win_set_last_button_window(w->id);
    call_consuming(p, p->enter_func, key);
    return 0;
  }

  const int last = win_last_button_window();
  // The mouse can pass straight from a button of one window into another window; the button left
  // behind gets its exit event here, before this window is searched.
  if (last != -1 && last != w->id) {
    Window* w2 = win_find(last);
    if (w2 != nullptr && w2->hover != nullptr) {
      Button* h2 = w2->hover;
      win_set_last_button_window(-1);
      leave(h2, w2);
      w2->pressed = nullptr;
      w2->hover = nullptr;
      call_consuming(h2, h2->exit_func, key);
      return 0;
    }
  }

  Button* found = nullptr;
  ButtonFunc func = nullptr;
  // A hover button is tried first and the ones ahead of it in the list are passed over, so it
  // keeps the mouse until the mouse leaves it.
  for (Button* b = h != nullptr ? h : w->buttons; b != nullptr; b = b->next) {
    if (is_disabled(b) || !hit(b, w)) continue;
    found = b;
    if (m & (kMouseLeftPress | kMouseRightPress)) {
      const bool left = (m & kMouseLeftPress) != 0;
      // Counts as a press beside the button, which may go on to drag the window.
      if (!left && !(b->flags & kButtonRight)) {
        found = nullptr;
        break;
      }
      // A press needs an earlier enter event or a press already under way; otherwise it gives no
      // code in this call.
      if (b != w->hover && b != w->pressed) break;
      w->pressed = b;
      w->hover = b;
      const Click click = click_of(b, left);
      if (!is_toggle(b)) {
        if (button_group_check(b) != 0) {
          found = nullptr;
          break;
        }
        *key = click.press_key;
        func = click.press_func;
      } else if ((b->flags & kButtonToggleOnPress) && !toggle(b, click, key, &func)) {
        found = nullptr;
        break;
      }
      // Down is shown after any accepted press, also when the press has just unchecked a toggle;
      // the release sets the lasting picture.
      draw(b, w, b->down, true, nullptr, true);
    } else if ((m & (kMouseLeftRelease | kMouseRightRelease)) && b == p) {
      // Reached only for the button on which the press began, so pressing one button and releasing
      // over another clicks neither.
      w->pressed = nullptr;
      w->hover = b;
      const Click click = click_of(b, (m & kMouseLeftRelease) != 0);
      if (!is_toggle(b)) {
        if (is_checked(b) && b->group != nullptr) --b->group->checked;
        *key = click.release_key;
        func = click.release_func;
      } else if (!(b->flags & kButtonToggleOnPress) && !toggle(b, click, key, &func)) {
        // The group refused the check, so the down image from the press is taken back and no code
        // is given.
        draw(b, w, b->up, true, nullptr, true);
        found = nullptr;
        break;
      }
      // The mouse is still on the button, so it shows the hover image. Where there is none, draw
      // turns the up image into the down one for a checked button.
      draw(b, w, b->hover != nullptr ? b->hover : b->up, true, nullptr, true);
    } else if (w->hover == nullptr && m == 0) {
      // A button is entered only with no mouse button down, so dragging across buttons does not
      // set them off.
      w->hover = b;
      *key = b->enter_key;
      func = b->enter_func;
      draw(b, w, b->hover, true, nullptr, true);
    }
    break;
  }

  // A press reported together with a held bit is not a fresh one and must not start a drag.
  const bool new_press = (m & (kMouseLeftPress | kMouseRightPress)) != 0 &&
                         (m & (kMouseLeftHeld | kMouseRightHeld)) == 0;
  // The drag loop runs the background processes, which may delete the
  // window or the button: only their ids are used after it.
  const int wid = w->id;
  if (found == nullptr) {
    if ((w->flags & kWinDraggable) && new_press) win_drag(wid);
  } else if ((found->flags & kButtonDragsWindow) && new_press) {
    const int id = found->id;
    win_drag(wid);
    Window* fw = nullptr;
    Button* again = button_find(id, &fw);
    // The drag has used up the release, so the up image is put back here.
    if (again != nullptr) draw(again, fw, again->up, true, nullptr, false);
    // Null when the button went away during the drag, and then its function is not called below.
    found = again;
  }

  // Recorded only if the window outlived the drag, so that a later call does not look for a window
  // that is gone.
  win_set_last_button_window(win_find(wid) != nullptr ? wid : -1);
  if (func != nullptr && found != nullptr) {
    // Read before the call for the same reason as in call_consuming: the function can delete the
    // button.
    const bool keep = (found->flags & kButtonKeepKey) != 0;
    func(found->id, *key);
    if (!keep) *key = -1;
  }
  return 0;
}
