/*
 * Builds conversations on a small stack of levels and runs them. The building calls fill the open
 * level with replies and their options; dialogEnd then hands that level to reply_loop, which shows
 * a reply through run_reply, passes the chosen index to choose, and repeats while choose moves to
 * another reply. Levels, settings and the end flag live in the one state object s, so settings
 * outlast a level and apply to the windows made after them. A level must be opened with
 * dialogStart before replies are added, and a reply before its options; dialogEnd closes the level
 * when it finishes.
 */
#include "int/dialog.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "game/main.h"
#include "int/datafile.h"
#include "int/intrpret.h"
#include "int/memdbg.h"
#include "int/mousemgr.h"
#include "int/window.h"
#include "int/windowpix.h"
#include "int/wintext.h"
#include "platform/button.h"
#include "platform/color.h"
#include "platform/debug.h"
#include "platform/dialog.h"
#include "platform/input.h"
#include "platform/mouse.h"
#include "platform/text.h"
#include "platform/win.h"

namespace {

const char kModule[] = "dialog.cpp";

using Text = std::optional<std::string>;

// Keeps null apart from an empty string: null gives an empty optional, "" gives a stored empty
// text. view turns the optional back into the same distinction.
Text copy(const char* text) { return text != nullptr ? Text(text) : std::nullopt; }
const char* view(const Text& text) { return text ? text->c_str() : nullptr; }

// One choice of a reply. The text, target and value are fixed when it is added; y and height are
// layout results.
struct DialogOption {
  std::string text;
  std::string replyName;  // kind 2
  int procedure;          // kind 1
  int kind;
  // Top of the option in window pixels, set with height by draw_options. It is current just for
  // options from the top one on, so hit tests must start there.
  int y;
  int height;
  int value;
  // Font in force when the option was added. Measuring and drawing both select it, so the recorded
  // height matches the text drawn.
  uint16_t font;
  uint16_t alignment;
};

// One step of a conversation. It owns copies of its texts, so the strings passed by the script
// need not outlive the call.
struct DialogReply {
  Text title;
  Text name;
  Text text;
  std::vector<DialogOption> options;
  // First option to show. run_reply stores the scroll position here, so coming back to the reply
  // shows the same part of its list.
  int topOption;
  uint16_t font;
  uint16_t alignment;
};

// One conversation and the program whose procedures its options run. The indices refer to the
// replies vector and are -1 when nothing is selected.
struct DialogLevel {
  Program* program;
  std::vector<DialogReply> replies;
  // Reply that receives new options. It is separate from currentReply, so a named reply can be
  // filled without becoming the one shown.
  int replyBeingBuilt;
  int currentReply;
  int reserved;
  // Starts at 1 and is raised while an option's procedure runs. dialogEnd insists on 1, which
  // stops a procedure from ending the conversation that called it; a level the procedure opens has
  // its own count of 1.
  int optionDepth;
};

struct WindowSetting {
  int x;
  int y;
  int width;
  int height;
  Text image;
};

// Components of 0 to 31. While set is false they are ignored: the default grey is used and the
// window gets the platform's border.
struct Colour {
  int r;
  int g;
  int b;
  bool set;
};

struct ScrollSetting {
  int x;
  int y;
  Text images[4];
  int flag;
};

// Default window colour, as 5-bit components.
constexpr int kDefaultGrey = 8;
constexpr float kComponentMax = 31.0f;
constexpr int kDesignWidth = 640;
constexpr int kDesignHeight = 480;
constexpr int kDefaultWindowWidth = 300;  // of the design width
constexpr int kOptionWindowTop = 320;     // of the design height
constexpr int kReplyYHint = 50;
constexpr int kCentred = -1;
constexpr int kMsPerSecond = 1000;

struct State {
  DialogLevel levels[kDialogLevels];
  // Index of the open level, -1 when none; it also serves as the stack pointer of levels.
  int level = -1;
  WindowSetting reply = {};
  WindowSetting option = {};
  int borderX = kDialogBorder;
  int borderY = kDialogBorder;
  int spacing = kDialogSpacing;
  Colour replyColour = {};
  Colour optionColour = {};
  uint16_t optionAlignment = 0;
  uint16_t replyAlignment = 0;  // nothing sets it
  Text title;
  DialogWindowFunc replyCallback = nullptr;
  DialogWindowFunc optionCallback = nullptr;
  DialogOptionFunc chosenCallback = nullptr;
  ScrollSetting scrollUp = {};
  ScrollSetting scrollDown = {};
  int mode = kDialogModeAtStart;
  // Number of reply_loop calls in progress, counting nested conversations. dialogQuit uses it to
  // choose between raising the flag and closing the level directly.
  int loopDepth = 0;
  // Raised by dialogQuit or by a game quit and polled by the waiting loops. run_reply and
  // wait_on_reply clear it once their windows are gone, so one request ends one conversation.
  bool endRequested = false;
  // Scroll position of the last reply shown, or -1 if that reply had no options.
  int lastTopOption = 0;
  int lastReply = 0;
};
State s;

// The pointer goes into a fixed array, so it stays valid while a procedure opens further levels
// above it.
DialogLevel* open_level() { return s.level >= 0 ? &s.levels[s.level] : nullptr; }

int screen_width() { return windowGetScreenWidth(); }
int screen_height() { return windowGetScreenHeight(); }

// Packs three 5-bit components into an index for the colour table. The default grey gives 8 << 10
// | 8 << 5 | 8 = 8456.
int colour_index(const Colour& c) {
  if (!c.set) return color_table[(kDefaultGrey << 10) | (kDefaultGrey << 5) | kDefaultGrey];
  return color_table[(c.r << 10) | (c.g << 5) | c.b];
}

// Scales 0.0..1.0 to 0..31, cutting the fraction: 0.5 gives 15.5 and so 15. Values outside the
// range are clamped, because a larger component would spill into its neighbour's bits when packed.
Colour colour_from(float r, float g, float b) {
  auto part = [](float v) { return std::clamp(int(v * kComponentMax), 0, int(kComponentMax)); };
  return {part(r), part(g), part(b), true};
}

int text_colour() { return windowGetTextColor() + windowGetTextFlags(); }
int highlight_colour() { return windowGetHighlightColor() + windowGetTextFlags(); }

// The window's background: the image in 3 x 3 tiles when it loads, else
// the colour, with the platform's border when no colour was set.
void draw_background(int window, const WindowSetting& setting, const Colour& colour) {
  const int width = win_width(window);
  const int height = win_height(window);
  // An image that fails to load falls through to the colour fill below, so the window still gets a
  // background.
  if (setting.image) {
    int iw = 0, ih = 0;
    uint8_t* image = datafileLoadImage(setting.image->c_str(), &iw, &ih);
    if (image != nullptr) {
      windowFill3x3(image, iw, ih, win_get_buf(window), width, height);
      // The pixels belong to this function once loaded, and windowFill3x3 has finished with them
      // here.
      intmemFree(image, kModule, __LINE__);
      return;
    }
  }
  win_fill(window, 0, 0, width, height, colour_index(colour));
  if (!colour.set) win_border(window);
}

// The reply window with its title and text, shown; -1 when there is
// neither a title nor a text (or the platform refused the window).
int make_reply_window(const char* title, const char* text, int y_hint, int alignment) {
  if (title == nullptr && text == nullptr) return -1;
  const int W = screen_width();
  const int H = screen_height();
  const int line = text_height();
  // A width of 0 scales the default with the screen: 300 on a 640 screen, 800 * 300 / 640 = 375 on
  // an 800 one.
  const int width = s.reply.width != 0 ? s.reply.width : W * kDefaultWindowWidth / kDesignWidth;
  const int inner = width - 2 * s.borderX;
  // The title takes one line and leaves another blank between it and the text; without a title the
  // text starts at the border.
  const int title_space = title != nullptr ? 2 * line : 0;
  const int height = s.reply.height != 0
                         ? s.reply.height
                         : windowCountLines(text, inner, 0) * line + 2 * s.borderY + title_space;
  int y = s.reply.y;
  // A set position wins over the hint. The hint is either kCentred or a height on the 480-line
  // design screen, so 50 becomes 50 * 600 / 480 = 62 on a 600-line screen.
  if (y == 0) {
    // A window taller than the screen starts at 0, since centring it would put its top above the
    // screen.
    if (y_hint == kCentred) {
      y = height > H ? 0 : (H - height) / 2;
    } else {
      y = y_hint * H / kDesignHeight;
    }
  }
  int x = s.reply.x;
  if (x == 0) x = width > W ? 0 : (W - width) / 2;
  const int window = win_add(x, y, width, height, colour_index(s.replyColour), kDialogWindowFlags);
  if (window == -1) return -1;
  draw_background(window, s.reply, s.replyColour);
  // Runs after the background and before the texts, so whatever the callback draws lies beneath
  // them.
  if (s.replyCallback != nullptr) s.replyCallback(window);
  if (title != nullptr)
    windowPrintLine(window, title, int(strlen(title)), inner, height, s.borderX, s.borderY,
                    text_colour(), kAlignCentre);
  if (text != nullptr) {
    const int top = s.borderY + title_space;
    windowPrintWrapped(window, text, inner, height - top, s.borderX, top, text_colour(), alignment);
  }
  win_draw(window);
  return window;
}

// The lower right corner counts as inside, as the rectangle's edges are inclusive. A window
// without a rectangle counts as not under the mouse.
bool mouse_over(int window) {
  Rect r;
  if (win_get_rect(window, &r) == -1) return false;
  int x = 0, y = 0;
  mouse_get_position(&x, &y);
  return x >= r.ulx && x <= r.lrx && y >= r.uly && y <= r.lry;
}

bool left_released_over(int window) {
  return (mouse_get_buttons() & kMouseLeftRelease) != 0 && mouse_over(window);
}

bool quitting() { return game_quit_state != kGameQuitPlaying; }

// Reads keys until none is left (or the end is asked for).
void drain_keys() {
  while (!s.endRequested && windowGetKey() != kKeyNone) {
  }
}

// Draws an option's lines in a colour, at its recorded place.
void draw_option(int window, const DialogOption& o, int colour) {
  const int previous = windowGetFont();
  windowSetFont(o.font);
  const int inner = win_width(window) - 2 * s.borderX;
  int count = 0;
  char** lines = windowSplitLines(o.text.c_str(), inner, 0, &count);
  const int line = text_height();
  for (int i = 0; i < count; ++i)
    windowPrintLine(window, lines[i], int(strlen(lines[i])), inner, win_height(window), s.borderX,
                    o.y + i * line, colour, o.alignment);
  windowFreeLines(lines, count);
  windowSetFont(previous);
}

int option_lines_height(const DialogOption& o, int inner) {
  const int previous = windowGetFont();
  windowSetFont(o.font);
  const int height = windowCountLines(o.text.c_str(), inner, 0) * text_height();
  windowSetFont(previous);
  return height;
}

// An option has to fit whole above the bottom border; one that would be cut is neither drawn nor
// selectable.
bool fits(int window, const DialogOption& o) {
  return o.y + o.height <= win_height(window) - s.borderY;
}

// Draws the options from the top option on: the number drawn.
int draw_options(int window, DialogReply& reply, int top) {
  draw_background(window, s.option, s.optionColour);
  if (s.optionCallback != nullptr) s.optionCallback(window);
  const int inner = win_width(window) - 2 * s.borderX;
  int y = s.borderY;
  int drawn = 0;
  for (int i = top; i < int(reply.options.size()); ++i) {
    DialogOption& o = reply.options[size_t(i)];
    o.y = y;
    o.height = option_lines_height(o, inner);
    if (fits(window, o)) {
      draw_option(window, o, text_colour());
      ++drawn;
    }
    // Advances past options that were not drawn too, so a shorter one further down is not pulled
    // up into the gap.
    y += o.height + s.spacing;
  }
  win_draw(window);
  return drawn;
}

// The option window for a reply, with its choose button: -1 when refused.
int make_option_window(DialogReply& reply) {
  const int W = screen_width();
  const int H = screen_height();
  const int width = s.option.width != 0 ? s.option.width : W * kDefaultWindowWidth / kDesignWidth;
  const int inner = width - 2 * s.borderX;
  int content = s.borderY;
  for (const DialogOption& o : reply.options) content += option_lines_height(o, inner) + s.spacing;
  // The sum adds spacing after the last option as well, which is taken off here. Two options of 10
  // pixels with border 7 and spacing 5 give 7 + 15 + 15 + 7 - 5 = 39.
  const int height = s.option.height != 0 ? s.option.height : content + s.borderY - s.spacing;
  const int x = s.option.x != 0 ? s.option.x : (W - width) / 2;
  int y = s.option.y != 0 ? s.option.y : H * kOptionWindowTop / kDesignHeight;
  // Moves a window that would run off the bottom up to end at the screen's edge: on a 480-line
  // screen a height of 200 at 320 moves to 280. One taller than the screen starts at 0.
  if (y + height > H) y = std::max(0, H - height);
  const int window = win_add(x, y, width, height, colour_index(s.optionColour), kDialogWindowFlags);
  if (window == -1) return -1;
  // The button covers the whole window, so a click anywhere in it yields the choose key; run_reply
  // then finds the option from the mouse position.
  win_register_button(window, 0, 0, width, height, -1, -1, -1, kDialogKeyChoose, nullptr, nullptr,
                      nullptr, 0);
  return window;
}

// The option under the mouse in the option window, or -1.
int option_under_mouse(int window, const DialogReply& reply, int top) {
  Rect r;
  win_get_rect(window, &r);
  int mx = 0, my = 0;
  mouse_get_position(&mx, &my);
  const int y = my - r.uly;
  for (int i = top; i < int(reply.options.size()); ++i) {
    const DialogOption& o = reply.options[size_t(i)];
    if (!fits(window, o)) continue;
    if (y >= o.y && y < o.y + o.height) return i;
  }
  return -1;
}

void redraw_option(int window, const DialogOption& o, int colour) {
  draw_option(window, o, colour);
  // Rectangle edges are inclusive, hence the - 1. Just the option's own strip is refreshed, not
  // the whole window.
  Rect area = {0, o.y, win_width(window) - 1, o.y + o.height - 1};
  win_draw_rect(window, &area);
}

void show_cursor() {
  mouseRemapCurrent();
  mouse_show();
}

// A reply with at most one option: a click on the reply window goes on.
int wait_on_reply(int reply_window, DialogReply& reply, int top) {
  debug_printf("reply has only one option, waiting for dialog to end\n");
  while (!s.endRequested) {
    windowGetKey();
    if (left_released_over(reply_window)) break;
    // A quit of the game ends the conversation as the end flag does.
    if (quitting()) s.endRequested = true;
  }
  // A quit asked for while the reply waits ends the conversation.
  const bool ended = s.endRequested;
  debug_printf("Ended\n");
  // Empties the key queue so that input left from this reply does not act on the next one. The
  // flag is cleared after this, so an end request also cuts the draining short.
  drain_keys();
  win_delete(reply_window);
  s.endRequested = false;
  if (reply.options.size() == 1 && !ended) {
    reply.topOption = top;
    return s.lastTopOption;
  }
  return -1;
}

// Shows one reply and waits for its option: the option's index, or -1.
int run_reply(DialogReply& reply, int top) {
  s.lastTopOption = reply.options.empty() ? -1 : top;
  const int reply_window =
      make_reply_window(view(reply.title), view(reply.text), kReplyYHint, reply.alignment);
  show_cursor();
  if (reply.options.size() <= 1) {
    // With neither title nor text there is nothing to click, so a single option is taken at once
    // without waiting.
    if (reply_window == -1) return reply.options.empty() ? -1 : s.lastTopOption;
    return wait_on_reply(reply_window, reply, top);
  }
  windowGetKey();
  debug_printf("waiting for reply to end\n");
  debug_printf("reply ended\n");
  const int option_window = make_option_window(reply);
  int drawn = option_window != -1 ? draw_options(option_window, reply, top) : 0;
  show_cursor();
  int highlighted = -1;
  int result = -1;
  bool chosen = false;
  while (!chosen && option_window != -1) {
    const int key = windowGetKey();
    // Leaves result at -1, which reply_loop takes as the end of the conversation.
    if (s.endRequested || key == kKeyEsc) break;
    int mx = 0, my = 0;
    mouse_get_position(&mx, &my);
    int under = -1;
    // Asks which window is topmost at the mouse, so options covered by another window are not
    // highlighted.
    if (win_at_point(mx, my) == option_window) {
      under = option_under_mouse(option_window, reply, top);
      if (under == -1) {
        if (highlighted != -1)
          redraw_option(option_window, reply.options[size_t(highlighted)], text_colour());
        highlighted = -1;
        // Over the window but on no option: the highlight is dropped and the rest of the pass is
        // skipped, so a key read in this pass has no effect.
        continue;
      }
      // Redraws when the mouse moves to a different option, not on each pass of the loop.
      if (under != highlighted) {
        if (highlighted != -1)
          redraw_option(option_window, reply.options[size_t(highlighted)], text_colour());
        redraw_option(option_window, reply.options[size_t(under)], highlight_colour());
        highlighted = under;
      }
    } else if (highlighted != -1) {
      redraw_option(option_window, reply.options[size_t(highlighted)], text_colour());
      highlighted = -1;
    }
    const int count = int(reply.options.size());
    if (key == kDialogKeyChoose && under != -1) {
      result = under;
      chosen = true;
    } else if (key == kDialogKeyScrollUp) {
      top = std::max(top - 1, 0);
      s.lastTopOption = top;
      // draw_options repaints the list in the normal colour, so the highlight has to be found
      // again on the next pass.
      highlighted = -1;
      drawn = draw_options(option_window, reply, top);
    } else if (key == kDialogKeyScrollDown && top + 1 + drawn <= count) {
      top = std::min(top + 1, count);
      s.lastTopOption = top;
      highlighted = -1;
      drawn = draw_options(option_window, reply, top);
    }
  }
  if (chosen) drain_keys();
  if (reply_window != -1) win_delete(reply_window);
  if (option_window != -1) win_delete(option_window);
  s.endRequested = false;
  reply.topOption = s.lastTopOption;
  // The flag is down now, so this reads until no key is left, even after an end request, which
  // would have stopped the earlier drain.
  drain_keys();
  return result;
}

// Returns the first match, so of two replies with the same name the later cannot be reached by
// name. Unnamed replies never match.
int find_reply(const DialogLevel& level, const char* name) {
  for (size_t i = 0; i < level.replies.size(); ++i) {
    const Text& n = level.replies[i].name;
    if (n && strcasecmp(n->c_str(), name) == 0) return int(i);
  }
  return -1;
}

// Chooses an option: true while the conversation goes on, else the loop's
// result in *result.
bool choose(DialogLevel& level, int option_index, int* result) {
  DialogReply& reply = level.replies[size_t(level.currentReply)];
  if (option_index < 0 || option_index >= int(reply.options.size())) {
    *result = 1;
    return false;
  }
  // A copy, because the procedure may add replies or options, and a growing vector would leave a
  // reference dangling.
  const DialogOption o = reply.options[size_t(option_index)];
  if (s.chosenCallback != nullptr) s.chosenCallback(view(reply.name), option_index, o.value);
  switch (o.kind) {
    case kOptionProcedure: {
      // A procedure the program does not have ends the conversation.
      if (level.program == nullptr || o.procedure < 0 ||
          uint32_t(o.procedure) >= level.program->procCount) {
        *result = 1;
        return false;
      }
      // The conversation goes on if the procedure changed the current reply, for instance through
      // dialogGotoReply. A procedure that selects the reply already shown counts as no change and
      // ends it with result 1.
      const int before = level.currentReply;
      ++level.optionDepth;
      programRunProcedure(level.program, o.procedure);
      --level.optionDepth;
      *result = 1;
      return level.currentReply != before;
    }
    case kOptionGoto: {
      const int target = find_reply(level, o.replyName.c_str());
      *result = 1;
      if (target == -1) return false;
      level.currentReply = target;
      return true;
    }
    default:
      *result = 1;
      return false;
  }
}

// Runs replies until choose ends the conversation (result 1) or one returns no option (-1). The
// open level is looked up again on each pass, because a procedure may have closed it. A level
// whose current reply is still -1, as when all its replies are named and none was selected, ends
// at once with -1.
int reply_loop() {
  ++s.loopDepth;
  int result = -1;
  while (DialogLevel* level = open_level()) {
    if (level->currentReply < 0 || level->currentReply >= int(level->replies.size())) {
      result = -1;
      break;
    }
    DialogReply& reply = level->replies[size_t(level->currentReply)];
    const int previous_font = windowGetFont();
    windowSetFont(reply.font);
    const int chosen = run_reply(reply, reply.topOption);
    // Put back before choose, so an option's procedure runs, and adds any new options, with the
    // caller's font rather than the reply's.
    windowSetFont(previous_font);
    if (chosen == -1) {
      result = -1;
      break;
    }
    if (!choose(*level, chosen, &result)) break;
  }
  --s.loopDepth;
  return result;
}

// Puts the cursor back as it was.
void restore_cursor(bool was_hidden) {
  if (was_hidden) {
    mouse_hide();
  } else {
    mouse_show();
  }
}

// Shared end of the four option calls. It fills in the font and alignment in force now, replacing
// whatever the caller passed; later changes do not affect options already added.
int add_option(DialogOption option) {
  DialogLevel* level = open_level();
  if (level == nullptr || level->replyBeingBuilt < 0) return 1;
  option.font = uint16_t(windowGetFont());
  option.alignment = s.optionAlignment;
  level->replies[size_t(level->replyBeingBuilt)].options.push_back(std::move(option));
  return 0;
}

WindowSetting window_setting(int x, int y, int width, int height, const char* image) {
  return {x, y, width, height, copy(image)};
}

ScrollSetting scroll_setting(int x, int y, const char* image1, const char* image2,
                             const char* image3, const char* image4, int flag) {
  return {x, y, {copy(image1), copy(image2), copy(image3), copy(image4)}, flag};
}

DialogWindowSettings window_view(const WindowSetting& w) {
  return {w.x, w.y, w.width, w.height, view(w.image)};
}

DialogScrollSettings scroll_view(const ScrollSetting& c) {
  return {c.x,
          c.y,
          {view(c.images[0]), view(c.images[1]), view(c.images[2]), view(c.images[3])},
          c.flag};
}

// The -1 cannot clash with a set colour, whose 15-bit value runs from 0 to 32767.
int colour_word(const Colour& c) { return c.set ? (c.r << 10) | (c.g << 5) | c.b : -1; }

}  // namespace

int dialogStart(Program* program) {
  if (s.level + 1 >= kDialogLevels) return 1;
  DialogLevel& level = s.levels[++s.level];
  // Nothing is being built or shown yet, and the option depth starts at 1, the value dialogEnd
  // requires.
  level = DialogLevel{program, {}, -1, -1, 1, 1};
  s.lastReply = 0;
  s.lastTopOption = 0;
  return 0;
}

int dialogEndLevel() {
  DialogLevel* level = open_level();
  if (level == nullptr) return -1;
  // Saved before the level is wiped, so that dialogGetLastPos can still report the position after
  // the conversation has ended.
  s.lastReply = level->currentReply;
  *level = DialogLevel{};
  // The title belongs to the level being built; without this, replies of the next level opened
  // would inherit it.
  s.title.reset();
  --s.level;
  return 0;
}

int dialogGetLevel() { return s.level; }

int dialogSetTitle(const char* title) {
  s.title = copy(title);
  return 0;
}

int dialogAddReply(const char* name, const char* text) {
  DialogLevel* level = open_level();
  if (level == nullptr) return 1;
  level->replies.push_back(
      {s.title, copy(name), copy(text), {}, 0, uint16_t(windowGetFont()), s.replyAlignment});
  level->replyBeingBuilt = int(level->replies.size()) - 1;
  // The last unnamed reply added is the starting one. Named replies wait until an option or
  // dialogGotoReply selects them.
  if (name == nullptr) level->currentReply = level->replyBeingBuilt;
  return 0;
}

int dialogAddGotoOption(const char* text, const char* reply_name) {
  return dialogAddGotoOptionValue(text, reply_name, 0);
}

int dialogAddProcOption(const char* text, int procedure) {
  return dialogAddProcOptionValue(text, procedure, 0);
}

int dialogAddGotoOptionValue(const char* text, const char* reply_name, int value) {
  return add_option({text != nullptr ? text : "", reply_name != nullptr ? reply_name : "", 0,
                     kOptionGoto, 0, 0, value, 0, 0});
}

int dialogAddProcOptionValue(const char* text, int procedure, int value) {
  return add_option(
      {text != nullptr ? text : "", "", procedure, kOptionProcedure, 0, 0, value, 0, 0});
}

int dialogGotoReply(const char* name) {
  DialogLevel* level = open_level();
  if (level == nullptr) return 1;
  if (name == nullptr) {
    level->currentReply = 0;
    return 0;
  }
  const int index = find_reply(*level, name);
  if (index == -1) return 1;
  level->currentReply = index;
  return 0;
}

int dialogRestart() {
  DialogLevel* level = open_level();
  if (level == nullptr) return 1;
  level->currentReply = 0;
  return 0;
}

int dialogEnd(int position) {
  // Read before hiding, so each way out can return the cursor to the state the caller had.
  const bool was_hidden = mouse_hidden() != 0;
  mouse_hide();
  DialogLevel* level = open_level();
  if (level == nullptr) {
    restore_cursor(was_hidden);
    return -1;
  }
  // This refusal leaves the level open, since its conversation is still running further up the
  // call stack. A bad position below closes the level instead.
  if (level->optionDepth != 1) {
    win_debug("Error, can't call sayEnd inside of option target procedure");
    restore_cursor(was_hidden);
    return -1;
  }
  if (position != -1) {
    // Undoes the packing of dialogGetLastPos: 131075 is 2 << 16 | 3, so reply 2 with option 3 at
    // the top.
    const int reply = position >> 16;
    const int top = position & 0xFFFF;
    // A top option past the end is refused, except for a reply without options, where the number
    // has no effect on what is shown.
    const bool bad_reply = reply < 0 || reply >= int(level->replies.size());
    if (bad_reply || (!level->replies[size_t(reply)].options.empty() &&
                      top >= int(level->replies[size_t(reply)].options.size()))) {
      dialogEndLevel();
      restore_cursor(was_hidden);
      return -1;
    }
    level->currentReply = reply;
    level->replies[size_t(reply)].topOption = top;
  }
  const int result = reply_loop();
  const int ended = dialogEndLevel();
  // A quit asked for by a procedure that ended the conversation is spent.
  if (s.loopDepth == 0) s.endRequested = false;
  restore_cursor(was_hidden);
  return ended == -1 ? -1 : result;
}

int dialogQuit() {
  // A running conversation cannot lose its level here, as reply_loop and its windows still use it.
  // The flag lets the waiting loop leave and clean up by itself.
  if (s.loopDepth > 0) {
    s.endRequested = true;
  } else {
    dialogEndLevel();
  }
  return 0;
}

// The reply index goes in the upper bits and the top option in the lower 16: reply 2 with top 3
// gives 131075. dialogEnd accepts this form for resuming.
int dialogGetLastPos() { return (s.lastReply << 16) + s.lastTopOption; }

// Uses the same window settings and callback as replies, but no level, so it works with no
// conversation open. Buffering is switched off again on each way out, even when no window could be
// made.
int dialogShowMessage(const char* title, const char* text, int timeout) {
  win_set_buffering(1);
  const int window = make_reply_window(title, text, kCentred, s.replyAlignment);
  if (window != -1) {
    const uint32_t start = get_time();
    for (;;) {
      windowGetKey();
      // Seconds are cut to whole ones and must exceed the timeout, so a timeout of 2 closes the
      // message at 3000 ms. Zero waits for a click or a game quit.
      if (timeout != 0 && int(elapsed_time(start) / kMsPerSecond) > timeout) break;
      if (left_released_over(window)) {
        drain_keys();
        break;
      }
      // The game's quit does not wait for a click.
      if (quitting()) break;
    }
    win_delete(window);
  }
  win_set_buffering(0);
  return 0;
}

int dialogSetReplyWindow(int x, int y, int width, int height, const char* image) {
  s.reply = window_setting(x, y, width, height, image);
  return 0;
}

int dialogSetOptionWindow(int x, int y, int width, int height, const char* image) {
  s.option = window_setting(x, y, width, height, image);
  return 0;
}

// Affects the inner width used both to measure and to draw, so changing it between draw_options
// and a redraw would shift the text against the recorded layout.
int dialogSetBorder(int x, int y) {
  s.borderX = x;
  s.borderY = y;
  return 0;
}

int dialogSetOptionSpacing(int pixels) {
  s.spacing = pixels;
  return 0;
}

int dialogSetTextFlags(int flags) {
  s.optionAlignment = uint16_t(flags);
  return 1;
}

int dialogSetReplyColor(float r, float g, float b) {
  s.replyColour = colour_from(r, g, b);
  return 0;
}

int dialogSetOptionColor(float r, float g, float b) {
  s.optionColour = colour_from(r, g, b);
  return 0;
}

int dialogSetScrollUp(int x, int y, const char* image1, const char* image2, const char* image3,
                      const char* image4, int flag) {
  s.scrollUp = scroll_setting(x, y, image1, image2, image3, image4, flag);
  return 0;
}

int dialogSetScrollDown(int x, int y, const char* image1, const char* image2, const char* image3,
                        const char* image4, int flag) {
  s.scrollDown = scroll_setting(x, y, image1, image2, image3, image4, flag);
  return 0;
}

int dialogSetWindowCallbacks(DialogWindowFunc reply, DialogWindowFunc option) {
  s.replyCallback = reply;
  s.optionCallback = option;
  return 0;
}

int dialogSetOptionCallback(DialogOptionFunc func) {
  s.chosenCallback = func;
  return 0;
}

int dialogToggleModeFlags(int bits) {
  s.mode ^= bits;
  return s.mode;
}

int dialogGetModeFlags() { return s.mode; }

void dialogInit() {}

void dialogClose() {
  s.scrollUp = ScrollSetting{};
  s.scrollDown = ScrollSetting{};
}

int dialogReplyCount() {
  const DialogLevel* level = open_level();
  return level != nullptr ? int(level->replies.size()) : -1;
}

int dialogCurrentReply() {
  const DialogLevel* level = open_level();
  return level != nullptr ? level->currentReply : -1;
}

int dialogOptionDepth() {
  const DialogLevel* level = open_level();
  return level != nullptr ? level->optionDepth : -1;
}

// The view's pointers go into the level's own strings. They hold until the level ends or another
// reply is added, since growth of the vector can move them.
bool dialogGetReply(int index, DialogReplyView* out) {
  const DialogLevel* level = open_level();
  if (level == nullptr || index < 0 || index >= int(level->replies.size())) return false;
  const DialogReply& r = level->replies[size_t(index)];
  *out = {view(r.title), view(r.name), view(r.text), int(r.options.size()), r.topOption};
  return true;
}

// Both indices are checked before use. The text pointers may stop being valid when an option or
// reply is added or the level ends.
bool dialogGetOption(int reply, int option, DialogOptionView* out) {
  const DialogLevel* level = open_level();
  if (level == nullptr || reply < 0 || reply >= int(level->replies.size())) return false;
  const DialogReply& r = level->replies[size_t(reply)];
  if (option < 0 || option >= int(r.options.size())) return false;
  const DialogOption& o = r.options[size_t(option)];
  *out = {o.text.c_str(), o.replyName.c_str(), o.procedure, o.kind, o.value};
  return true;
}

DialogWindowSettings dialogGetReplyWindow() { return window_view(s.reply); }
DialogWindowSettings dialogGetOptionWindow() { return window_view(s.option); }
DialogScrollSettings dialogGetScrollUp() { return scroll_view(s.scrollUp); }
DialogScrollSettings dialogGetScrollDown() { return scroll_view(s.scrollDown); }
int dialogGetReplyColor() { return colour_word(s.replyColour); }
int dialogGetOptionColor() { return colour_word(s.optionColour); }
int dialogGetTextFlags() { return s.optionAlignment; }
