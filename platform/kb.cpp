// Keyboard: key states, lock keys, the key-event ring and the layouts.

#include "platform/kb.h"

#include <cstring>

#include "platform/host/host.h"
#include "platform/input.h"
#include "platform/vcr.h"

namespace {

// Scan indices of the keys the keyboard itself looks at.
constexpr int kScanLeftShift = 42;
constexpr int kScanRightShift = 54;
constexpr int kScanLeftAlt = 56;
// Indices from 128 up are extended keys: kb_event adds 128 to the low code, so right Alt is 56 +
// 128.
constexpr int kScanRightAlt = 184;
constexpr int kScanLeftCtrl = 29;
constexpr int kScanRightCtrl = 157;
constexpr int kScanCaps = 58;
constexpr int kScanNum = 69;
constexpr int kScanScroll = 70;
constexpr int kScanBreak = 198;  // Ctrl+Break arrives as the extended 70

constexpr uint16_t kModShift = kModLeftShift | kModRightShift;
constexpr uint16_t kModAlt = kModLeftAlt | kModRightAlt;
constexpr uint16_t kModCtrl = kModLeftCtrl | kModRightCtrl;

// The order matches the codes in a LayoutRow and the second index of layout_table.
enum Column { kColPlain = 0, kColShift = 1, kColLeftAlt = 2, kColRightAlt = 3, kColCtrl = 4 };

// By scan index: 0 up, 1 just pressed, 2 pressed again while down, as a repeat does.
uint8_t key_state[256];
int keys_down;
// Kept by clear_states, so clearing the keyboard does not lose the lock keys.
int lock_flags;

KeyEvent ring[kKbRingSize];
// Equal indices mean an empty ring, so one slot always stays free and the ring holds kKbRingSize -
// 1 events. The ring of the input pump follows another rule.
int ring_write;
int ring_read;

int layout = kKbEnglish;
// Set together with layout by kb_set_layout; while it is null kb_getch returns -1.
int (*translate)() = nullptr;
int layout_table[256][5];

// 128 after a 224 byte, until the next byte has been handled; otherwise 0.
int prefix;
uint32_t last_key_time;
bool started;
bool disabled;
bool keypad_disabled;
bool numlock_disabled;

// Rows of a layout table: scan index, then plain, Shift, left Alt, right Alt
// and Ctrl codes (-1 none).
struct LayoutRow {
  int scan;
  int codes[5];
};

// French.
const LayoutRow kFrenchRows[] = {
    {2, {38, 49, -1, -1, -1}},     {3, {233, 50, -1, 152, -1}},   {4, {34, 51, -1, 35, -1}},
    {5, {39, 52, -1, 123, -1}},    {6, {40, 53, -1, 91, -1}},     {7, {150, 54, -1, 166, -1}},
    {8, {232, 55, -1, 96, -1}},    {9, {95, 56, -1, 92, -1}},     {10, {231, 57, -1, 136, -1}},
    {11, {224, 48, -1, 64, -1}},   {12, {41, 176, -1, 93, -1}},   {13, {61, 43, -1, 125, -1}},
    {16, {97, 65, 286, 286, 1}},   {17, {122, 90, 300, 300, 26}}, {26, {136, 168, -1, -1, -1}},
    {27, {36, 163, -1, 164, -1}},  {30, {113, 81, 272, 272, 17}}, {39, {109, 77, 306, 306, 13}},
    {40, {249, 37, -1, -1, -1}},   {41, {178, -1, -1, -1, -1}},   {43, {42, 181, -1, -1, -1}},
    {44, {119, 87, 273, 273, 23}}, {50, {44, 63, -1, -1, -1}},    {51, {59, 46, -1, -1, -1}},
    {52, {58, 47, -1, -1, -1}},    {53, {33, 167, -1, -1, -1}},   {86, {60, 62, -1, -1, -1}},
};

// German.
const LayoutRow kGermanRows[] = {
    {3, {50, 34, -1, 178, -1}},    {4, {51, 167, -1, 179, -1}},   {7, {54, 38, -1, -1, -1}},
    {8, {55, 166, -1, 123, -1}},   {9, {56, 40, -1, 91, -1}},     {10, {57, 41, -1, 93, -1}},
    {11, {48, 61, -1, 125, -1}},   {12, {223, 63, -1, 92, -1}},   {13, {180, 96, -1, -1, -1}},
    {16, {113, 81, 272, 64, 17}},  {21, {122, 90, 300, 300, 26}}, {26, {252, 220, -1, -1, -1}},
    {27, {43, 42, -1, 152, -1}},   {39, {246, 214, -1, -1, -1}},  {40, {228, 196, -1, -1, -1}},
    {41, {136, 186, -1, -1, -1}},  {43, {35, 39, -1, -1, -1}},    {44, {121, 89, 277, 277, 25}},
    {50, {109, 77, 306, 181, 13}}, {51, {44, 59, -1, -1, -1}},    {52, {46, 58, -1, -1, -1}},
    {53, {150, 151, -1, -1, -1}},  {55, {215, 215, -1, -1, -1}},  {83, {339, 44, -1, 419, 403}},
    {86, {60, 62, -1, 166, -1}},   {181, {247, 247, -1, -1, 3}},
};

// Italian.
const LayoutRow kItalianRows[] = {
    {0, {96, 126, -1, -1, -1}},   {3, {50, 34, -1, -1, -1}},    {4, {51, 163, -1, -1, -1}},
    {7, {54, 38, -1, -1, -1}},    {8, {55, 47, -1, -1, -1}},    {9, {56, 40, -1, -1, -1}},
    {10, {57, 41, -1, -1, -1}},   {11, {48, 61, -1, -1, -1}},   {12, {39, 63, -1, -1, -1}},
    {13, {236, 94, -1, -1, -1}},  {26, {232, 233, -1, 91, -1}}, {27, {43, 42, -1, 93, -1}},
    {39, {242, 231, -1, 64, -1}}, {40, {224, 176, -1, 35, -1}}, {41, {92, 124, -1, -1, -1}},
    {43, {249, 167, -1, -1, -1}}, {51, {44, 59, -1, -1, -1}},   {52, {46, 58, -1, -1, -1}},
    {53, {45, 95, -1, -1, -1}},   {86, {60, 62, -1, -1, -1}},
};

// Spanish.
const LayoutRow kSpanishRows[] = {
    {0, {96, 126, -1, -1, -1}},   {2, {49, 33, -1, 124, -1}},    {3, {50, 34, -1, 64, -1}},
    {4, {51, 149, -1, 35, -1}},   {7, {54, 38, -1, 172, -1}},    {8, {55, 47, -1, -1, -1}},
    {9, {56, 40, -1, -1, -1}},    {10, {57, 41, -1, -1, -1}},    {11, {48, 61, -1, -1, -1}},
    {12, {146, 63, -1, -1, -1}},  {13, {161, 191, -1, -1, -1}},  {26, {96, 94, -1, 91, -1}},
    {27, {43, 42, -1, 93, -1}},   {39, {241, 209, -1, -1, -1}},  {40, {168, 180, -1, 123, -1}},
    {41, {176, 170, -1, 92, -1}}, {43, {231, 199, -1, 125, -1}}, {51, {44, 59, -1, -1, -1}},
    {52, {46, 58, -1, -1, -1}},   {53, {45, 95, -1, -1, -1}},    {86, {60, 62, -1, -1, -1}},
};

void set_row(int scan, int plain, int shift, int left_alt, int right_alt, int ctrl) {
  layout_table[scan][kColPlain] = plain;
  layout_table[scan][kColShift] = shift;
  layout_table[scan][kColLeftAlt] = left_alt;
  layout_table[scan][kColRightAlt] = right_alt;
  layout_table[scan][kColCtrl] = ctrl;
}

// Serves as the English layout and as the base for the others, which replace only the rows where
// they differ. Everything starts at -1, so a key without a row gives no code.
void build_english_table() {
  for (auto& row : layout_table) {
    for (int& code : row) code = -1;
  }
  set_row(1, 27, 27, 27, 27, 27);
  const char* digits = "1234567890";
  const char* shifted_digits = "!@#$%^&*()";
  for (int i = 0; i < 10; i++) set_row(2 + i, digits[i], shifted_digits[i], -1, -1, -1);
  set_row(12, '-', '_', -1, -1, -1);
  set_row(13, '=', '+', -1, -1, -1);
  set_row(14, 8, 8, 8, 8, 127);
  set_row(15, 9, 9, 9, 9, 9);
  set_row(28, 13, 13, 13, 13, 10);
  set_row(57, 32, 32, 32, 32, 32);
  // Letters by scan code; Ctrl gives 1..26, Alt 256 + scan code.
  const char* rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  const int first[] = {16, 30, 44};
  for (int r = 0; r < 3; r++) {
    for (int i = 0; rows[r][i]; i++) {
      int scan = first[r] + i;
      int c = rows[r][i];
      // For 'a' the scan index is 30, so the row holds 97, 65, 286, 286 and 1.
      set_row(scan, c, c - 'a' + 'A', 256 + scan, 256 + scan, c - 'a' + 1);
    }
  }
  set_row(26, '[', '{', -1, -1, -1);
  set_row(27, ']', '}', -1, -1, -1);
  set_row(39, ';', ':', -1, -1, -1);
  set_row(40, '\'', '"', -1, -1, -1);
  set_row(41, '`', '~', -1, -1, -1);
  set_row(43, '\\', '|', -1, -1, 192);
  set_row(51, ',', '<', -1, -1, -1);
  set_row(52, '.', '>', -1, -1, -1);
  set_row(53, '/', '?', -1, -1, -1);
  // F1 to F10: index 59 gives 315 plain, 340 with Shift, 360 with either Alt and 350 with Ctrl.
  for (int i = 0; i < 10; i++) set_row(59 + i, 315 + i, 340 + i, 360 + i, 360 + i, 350 + i);
  set_row(87, 389, 391, 395, 395, 393);
  set_row(88, 390, 392, 396, 396, 394);
  // Navigation: the separate keys, and the keypad (Shift gives the digit).
  struct Nav {
    int keypad, nav, plain, digit, ctrl, alt;
  };
  const Nav nav[] = {
      {71, 199, 327, '7', 375, 407}, {72, 200, 328, '8', 397, 408}, {73, 201, 329, '9', 388, 409},
      {75, 203, 331, '4', 371, 411}, {77, 205, 333, '6', 372, 413}, {79, 207, 335, '1', 373, 415},
      {80, 208, 336, '2', 401, 416}, {81, 209, 337, '3', 374, 417}, {82, 210, 338, '0', 402, 418},
      {83, 211, 339, '.', 403, 419},
  };
  for (const Nav& n : nav) {
    // The digit sits in the Shift column, and kb_translate reaches it for Num Lock by inverting
    // Shift. The separate navigation key gives its plain code in both columns.
    set_row(n.keypad, n.plain, n.digit, n.alt, n.alt, n.ctrl);
    set_row(n.nav, n.plain, n.plain, n.alt, n.alt, n.ctrl);
  }
  // The keypad's Del gives nothing with left Alt.
  layout_table[83][kColLeftAlt] = -1;
  set_row(76, 332, '5', 9999, 9999, 399);
  set_row(55, '*', '*', -1, -1, -1);
  set_row(74, '-', '-', -1, -1, -1);
  set_row(78, '+', '+', -1, -1, -1);
  set_row(156, 13, 13, -1, -1, -1);
  set_row(181, '/', '/', -1, -1, 3);
}

template <size_t N>
void apply_rows(const LayoutRow (&rows)[N]) {
  for (const LayoutRow& row : rows) {
    // A row replaces all five columns, -1 included: the German row 43 also removes the English
    // Ctrl code 192.
    for (int c = 0; c < 5; c++) layout_table[row.scan][c] = row.codes[c];
  }
}

// Adding the size first keeps the difference from going negative after the write index has wrapped
// round.
int ring_count() { return (ring_write - ring_read + kKbRingSize) % kKbRingSize; }

// Counts from the oldest event, 0, and gives null past the newest. The pointer leads into the ring
// itself, so the translators can change an event in place.
KeyEvent* ring_at(int n) {
  if (n < 0 || n >= ring_count()) return nullptr;
  return &ring[(ring_read + n) % kKbRingSize];
}

void ring_drop(int n) {
  int count = ring_count();
  if (n > count) n = count;
  ring_read = (ring_read + n) % kKbRingSize;
}

bool is_letter(int scan) {
  // Judged by position, the same in every layout: the three ranges are the rows q to p, a to l and
  // z to m of the English table.
  return (scan >= 16 && scan <= 25) || (scan >= 30 && scan <= 38) || (scan >= 44 && scan <= 50);
}

bool is_digit_block(int scan) {
  // Leaves out 74 and 78, the keypad's minus and plus, which Num Lock does not affect.
  return (scan >= 71 && scan <= 73) || (scan >= 75 && scan <= 77) || (scan >= 79 && scan <= 83);
}

bool is_keypad(int scan) {
  return scan == 55 || scan == 74 || scan == 78 || scan == 156 || scan == 181 ||
         is_digit_block(scan);
}

uint16_t invert_shift(uint16_t mods) {
  // Either Shift counts as Shift, so both bits are cleared together; with neither set, the left
  // one stands for Shift.
  if (mods & kModShift) return mods & ~kModShift;
  return mods | kModLeftShift;
}

// The layout's Caps Lock rule for one event.
uint16_t caps_rule(int scan, uint16_t mods) {
  if (!(mods & kModCaps)) return mods;
  switch (layout) {
    case kKbEnglish:
    case kKbItalian:
      // Caps Lock touches letters only, and Shift held with it gives the small letter again.
      return is_letter(scan) ? invert_shift(mods) : mods;
    case kKbFrench:
    case kKbGerman:
      // Here Caps Lock acts as a held Shift for every key, digits and signs included, and pressing
      // Shift as well does not reverse it.
      return mods | kModLeftShift;
    case kKbSpanish:
      mods |= kModLeftShift;
      return is_letter(scan) ? invert_shift(mods) : mods;
  }
  return mods;
}

// The common translation of the oldest event.
int kb_translate() {
  KeyEvent* e = ring_at(0);
  if (!e) return -1;
  int scan = e->scan;
  uint16_t mods = e->modifiers;
  if (keypad_disabled && is_keypad(scan)) {
    // The event must be taken out even though it gives nothing, or it would block the keys behind
    // it.
    ring_drop(1);
    return -1;
  }
  // With Num Lock on, index 71 gives '7' alone and 327 with Shift; with it off, the reverse. Alt
  // leaves the keys as they are.
  if (is_digit_block(scan) && !(mods & kModAlt) && (mods & kModNum)) mods = invert_shift(mods);
  int column;
  // One column is chosen, in the order Ctrl, left Alt, right Alt, Shift: Ctrl with Shift reads the
  // Ctrl column.
  if (mods & kModCtrl) {
    column = kColCtrl;
  } else if (mods & kModLeftAlt) {
    column = kColLeftAlt;
  } else if (mods & kModRightAlt) {
    column = kColRightAlt;
  } else if (mods & kModShift) {
    column = kColShift;
  } else {
    column = kColPlain;
  }
  // The event is used up whether or not it has a code. Pressing Shift alone therefore gives -1
  // while later events may still be waiting.
  ring_drop(1);
  return layout_table[scan & 0xFF][column];
}

// Routines without dead keys: the Caps Lock rule, then the translation.
int translate_plain() {
  KeyEvent* e = ring_at(0);
  if (!e) return -1;
  e->modifiers = caps_rule(e->scan, e->modifiers);
  return kb_translate();
}

// The values are the first index of kAccented.
enum Accent { kGrave = 0, kAcute = 1, kCircumflex = 2, kDiaeresis = 3 };

// Lower and capital forms by accent and vowel (A, E, I, O, U).
const int kAccented[4][5][2] = {
    {{224, 192}, {232, 200}, {236, 204}, {242, 210}, {249, 217}},
    {{225, 193}, {233, 201}, {237, 205}, {243, 211}, {250, 218}},
    {{226, 194}, {234, 202}, {238, 206}, {244, 212}, {251, 219}},
    {{228, 196}, {235, 203}, {239, 207}, {246, 214}, {252, 220}},
};

// The accent a dead key gives in the active layout, or -1 when the key is
// not a dead key (in that Shift state).
int dead_key_accent(int scan, bool shift) {
  // The scan indices are those left after scan_code_map, as in the layout tables, not positions on
  // the device.
  switch (layout) {
    case kKbFrench:
      if (scan == 26) return shift ? kDiaeresis : kCircumflex;
      break;
    case kKbGerman:
      if (scan == 13) return shift ? kGrave : kAcute;
      if (scan == 41 && !shift) return kCircumflex;
      break;
    case kKbSpanish:
      if (scan == 26) return shift ? kCircumflex : kGrave;
      if (scan == 40) return shift ? kDiaeresis : kAcute;
      break;
  }
  return -1;
}

int vowel_index(int scan) {
  // The French table has its A at index 16, the other layouts at 30. The remaining vowels share
  // their indices.
  int a = layout == kKbFrench ? 16 : 30;
  if (scan == a) return 0;
  switch (scan) {
    case 18:
      return 1;
    case 23:
      return 2;
    case 24:
      return 3;
    case 22:
      return 4;
  }
  return -1;
}

// Routines with dead keys (French, German, Spanish).
int translate_dead() {
  KeyEvent* e = ring_at(0);
  if (!e) return -1;
  // Worked out in a local copy: while the dead key waits for its partner this runs again on each
  // call, and a stored result would pass through the Caps Lock rule twice.
  uint16_t mods = caps_rule(e->scan, e->modifiers);
  int accent = dead_key_accent(e->scan, (mods & kModShift) != 0);
  if (accent < 0) {
    e->modifiers = mods;
    return kb_translate();
  }
  // Find the first following event that is not a Shift key.
  int n = 1;
  KeyEvent* next;
  // Shift pressed after the accent is an event of its own and must not count as the key that
  // completes it.
  while ((next = ring_at(n)) != nullptr &&
         (next->scan == kScanLeftShift || next->scan == kScanRightShift)) {
    n++;
  }
  if (!next) return -1;  // wait for the key that completes it
  // With no Shift event in between, any Shift on the next key was still held from the accent key.
  // It is removed, so a shifted accent followed by A gives the small letter.
  if (n == 1) next->modifiers &= ~kModShift;
  int vowel = vowel_index(next->scan);
  // No vowel follows: the dead key gives its own code from the table, and the next event stays for
  // the following call.
  if (vowel < 0) {
    e->modifiers = mods;
    return kb_translate();
  }
  // The layout's Caps Lock rule is applied to the oldest event only: the
  // vowel is capital when its own event carries Shift.
  int capital = (next->modifiers & kModShift) ? 1 : 0;
  // Removes the dead key, the Shift events and the vowel at once. In French, index 26 and then E
  // gives kAccented[2][1][0], which is 234.
  ring_drop(n + 1);
  return kAccented[accent][vowel][capital];
}

bool ctrl_down() { return key_state[kScanLeftCtrl] != 0 || key_state[kScanRightCtrl] != 0; }

uint16_t current_modifiers() {
  uint16_t mods = 0;
  if (lock_flags & kLockCaps) mods |= kModCaps;
  // Disabling Num Lock only hides it from new events; the lock flag itself still changes and can
  // still be read.
  if ((lock_flags & kLockNum) && !numlock_disabled) mods |= kModNum;
  if (lock_flags & kLockScroll) mods |= kModScroll;
  if (key_state[kScanLeftShift]) mods |= kModLeftShift;
  if (key_state[kScanRightShift]) mods |= kModRightShift;
  if (key_state[kScanLeftAlt]) mods |= kModLeftAlt;
  if (key_state[kScanRightAlt]) mods |= kModRightAlt;
  if (key_state[kScanLeftCtrl]) mods |= kModLeftCtrl;
  if (key_state[kScanRightCtrl]) mods |= kModRightCtrl;
  return mods;
}

void clear_states() {
  std::memset(key_state, 0, sizeof key_state);
  keys_down = 0;
  ring_write = 0;
  ring_read = 0;
  prefix = 0;
}

}  // namespace

int kb_init() {
  // A second start without kb_exit is refused and leaves the running state alone.
  if (started) return -1;
  clear_states();
  dxinput_flush_keyboard();
  input_clear_repeat();
  // The host's lock states are added to the flags; a lock already set here is not cleared.
  lock_flags |= host_lock_states() & (kLockNum | kLockCaps | kLockScroll);
  kb_set_layout(kKbEnglish);
  last_key_time = get_time();
  started = true;
  return 0;
}

void kb_exit() { started = false; }

void kb_event(int code) {
  code &= 0xFF;
  // Recorded as the raw byte, before any decoding, so a 224 prefix is recorded as well.
  vcr_record_key(code);
  // Takes the time of the last background run, not a new clock reading, so it can lag a little
  // behind the key.
  last_key_time = get_bk_time();
  if (code == 224) {
    prefix = 128;
    return;
  }
  bool release = (code & 0x80) != 0;
  // The bytes 224 and 72 give index 200. The release arrives as 224 and 200, whose low seven bits
  // are 72 again, so it reaches the same index.
  int index = ((code & 0x7F) + prefix) & 0xFF;
  int before = key_state[index];
  int after = release ? 0 : (before ? 2 : 1);
  key_state[index] = static_cast<uint8_t>(after);
  // Counted only on a real change, so repeats do not raise the number and a stray release does not
  // lower it.
  if (before == 0 && after == 1) keys_down++;
  if (before != 0 && after == 0) keys_down--;
  if (!release) {
    if (index == kScanCaps) {
      if (!ctrl_down()) {
        if (!(lock_flags & kLockCaps)) {
          lock_flags |= kLockCaps;
        } else if (layout == kKbEnglish) {
          lock_flags &= ~kLockCaps;
        }
      }
    } else if (index == kScanNum) {
      if (!ctrl_down()) lock_flags ^= kLockNum;
    } else if (index == kScanScroll) {
      if (!ctrl_down()) lock_flags ^= kLockScroll;
    } else if ((index == kScanLeftShift || index == kScanRightShift) && layout != kKbEnglish) {
      lock_flags &= ~kLockCaps;
    }
    // Built after the key state and locks are updated, so a Shift press carries its own Shift bit.
    // Releases make no event.
    KeyEvent event{static_cast<uint16_t>(index), current_modifiers()};
    // A full ring loses the event, but the key states above are already right.
    kb_put_event(&event);
  }
  prefix = 0;
  // Ctrl+Break drops everything waiting, its own event included.
  if (key_state[kScanBreak]) kb_clear();
}

int kb_getch() {
  if (!started || !translate) return -1;
  return translate();
}

void kb_clear() {
  // Before kb_init or after kb_exit the states are left alone, but the device buffer and the
  // held-key repeats are cleared all the same.
  if (started) clear_states();
  dxinput_flush_keyboard();
  input_clear_repeat();
}

void kb_set_layout(int n) {
  // An unknown number keeps the present layout.
  if (n < kKbEnglish || n > kKbSpanish) return;
  layout = n;
  // Starting from English each time keeps rows of the previous layout from showing through.
  build_english_table();
  switch (n) {
    case kKbEnglish:
      translate = translate_plain;
      break;
    case kKbFrench:
      apply_rows(kFrenchRows);
      translate = translate_dead;
      break;
    case kKbGerman:
      apply_rows(kGermanRows);
      translate = translate_dead;
      break;
    case kKbItalian:
      apply_rows(kItalianRows);
      translate = translate_plain;
      break;
    case kKbSpanish:
      apply_rows(kSpanishRows);
      translate = translate_dead;
      break;
  }
}

int kb_get_layout() { return layout; }

// Only pump_events looks at this: it stops reading the device, while events already in the ring
// can still be fetched.
void kb_disable() { disabled = true; }

void kb_enable() { disabled = false; }

int kb_is_disabled() { return disabled ? 1 : 0; }

void kb_wait() {
  // Cleared first so that a key already held does not end the wait, and again at the end so that
  // the key that ended it is not read as input.
  kb_clear();
  while (keys_down == 0) {
    pump_events();
    if (!started) break;
  }
  kb_clear();
}

void kb_disable_keypad() { keypad_disabled = true; }

void kb_enable_keypad() { keypad_disabled = false; }

int kb_is_keypad_disabled() { return keypad_disabled ? 1 : 0; }

void kb_disable_numlock() { numlock_disabled = true; }

void kb_enable_numlock() { numlock_disabled = false; }

int kb_is_numlock_disabled() { return numlock_disabled ? 1 : 0; }

void kb_toggle_caps() { lock_flags ^= kLockCaps; }

void kb_toggle_num() { lock_flags ^= kLockNum; }

void kb_toggle_scroll() { lock_flags ^= kLockScroll; }

int kb_find_scan_code(int key_code) {
  // The lowest index wins when several keys give a code: in English 13 finds 28, the main Enter,
  // not 156.
  for (int scan = 0; scan < 256; scan++) {
    for (int c = 0; c < 5; c++) {
      if (layout_table[scan][c] == key_code) return scan;
    }
  }
  return -1;
}

uint32_t kb_elapsed_time() { return elapsed_time(last_key_time); }

void kb_reset_elapsed_time() { last_key_time = get_time(); }

int kb_put_event(const KeyEvent* event) {
  if (!event) return -1;
  int next = (ring_write + 1) % kKbRingSize;
  if (next == ring_read) return -1;  // full: the event is lost
  ring[ring_write] = *event;
  ring_write = next;
  return 0;
}

int kb_get_event(KeyEvent* event) {
  if (ring_count() == 0) return -1;
  // A null event is allowed and simply discards the oldest one.
  if (event) *event = ring[ring_read];
  ring_drop(1);
  return 0;
}

int kb_peek_event(int n, KeyEvent* event) {
  KeyEvent* e = ring_at(n);
  if (!e) return -1;
  if (event) *event = *e;
  return 0;
}

int kb_key_state(int scan_index) {
  if (scan_index < 0 || scan_index > 255) return 0;
  return key_state[scan_index];
}

int kb_keys_down() { return keys_down; }

int kb_lock_flags() { return lock_flags; }

int kb_layout_code(int scan_index, int column) {
  if (scan_index < 0 || scan_index > 255 || column < 0 || column > 4) return -1;
  return layout_table[scan_index][column];
}

// Reads the active layout, which kb_set_layout changes without touching this map; run it again
// after a change of layout.
void build_scan_code_map() {
  std::memset(scan_code_map, 0, sizeof scan_code_map);
  auto same = [](int from, int to) {
    for (int c = from; c <= to; c++) scan_code_map[c] = static_cast<uint8_t>(c);
  };
  same(1, 83);
  same(87, 88);
  same(156, 157);
  same(181, 181);
  same(184, 184);
  same(199, 201);
  same(203, 203);
  same(205, 205);
  same(207, 211);
  scan_code_map[183] = 84;  // Print Screen
  const int ignored[] = {100, 101, 102, 112, 121, 123, 125, 141, 144, 145,
                         146, 147, 148, 149, 150, 151, 179, 219, 220, 221};
  // 255 carries the release bit, so kb_event treats even a press as a release and queues nothing.
  for (int c : ignored) scan_code_map[c] = 255;
  // The keys that sit elsewhere on the national keyboards.
  struct Moved {
    int code;
    uint8_t to[5];
  };
  const Moved moved[] = {
      {12, {12, 7, 53, 53, 53}},  {13, {13, 13, 11, 11, 11}}, {16, {16, 30, 16, 16, 16}},
      {17, {17, 44, 17, 17, 17}}, {21, {21, 21, 44, 21, 21}}, {26, {26, 6, 9, 26, 26}},
      {27, {27, 12, 10, 27, 27}}, {30, {30, 16, 30, 30, 30}}, {39, {39, 51, 51, 51, 51}},
      {40, {40, 5, 13, 12, 12}},  {41, {41, 3, 27, 0, 0}},    {43, {43, 9, 12, 41, 41}},
      {44, {44, 17, 21, 44, 44}}, {50, {50, 39, 50, 50, 50}}, {51, {51, 50, 51, 51, 51}},
      {52, {52, 51, 52, 52, 52}}, {53, {53, 52, 8, 8, 8}},
  };
  // The column is the layout's number. With layout number 1, for example, code 16 is sent on as 30
  // and code 30 as 16.
  for (const Moved& m : moved) scan_code_map[m.code] = m.to[layout];
}

// ---------------------------------------------------------------------------
// The devices. The host keeps a keyboard buffer of PC scan codes and the
// mouse motion gathered by its event pump; these wrappers give them the shape
// the input pump reads.

namespace {

bool dx_created;
bool keyboard_acquired;
bool mouse_acquired;
HostKeyEvent key_buffer[kHostKeyBufferSize];
// Keys are fetched from the host in batches: key_buffer_next walks up to key_buffer_count, and a
// new batch is read only when the old one is used up.
int key_buffer_count;
int key_buffer_next;

}  // namespace

int dxinput_init() {
  // 0 tells the caller that the devices already exist; input_init takes that as failure.
  if (dx_created) return 0;
  dx_created = true;
  key_buffer_count = 0;
  key_buffer_next = 0;
  return 1;
}

void dxinput_exit() {
  if (!dx_created) return;
  // Must come before dx_created is cleared, because both calls do nothing without it.
  dxinput_unacquire_keyboard();
  dxinput_unacquire_mouse();
  key_buffer_count = 0;
  key_buffer_next = 0;
  dx_created = false;
}

// Acquiring a device that is already acquired succeeds and changes nothing
// (the host's acquire would drop the motion gathered so far).
int dxinput_acquire_keyboard() {
  if (!dx_created) return 0;
  if (!keyboard_acquired) keyboard_acquired = host_keyboard_acquire();
  return keyboard_acquired ? 1 : 0;
}

int dxinput_unacquire_keyboard() {
  if (!dx_created) return 0;
  host_keyboard_unacquire();
  keyboard_acquired = false;
  return 1;
}

int dxinput_acquire_mouse() {
  if (!dx_created) return 0;
  if (!mouse_acquired) mouse_acquired = host_mouse_acquire();
  return mouse_acquired ? 1 : 0;
}

int dxinput_unacquire_mouse() {
  if (!dx_created) return 0;
  host_mouse_unacquire();
  mouse_acquired = false;
  return 1;
}

int dxinput_read_key(DxKeyEvent* event) {
  // Acquires on demand, so a device that could not be had at activation is tried again with each
  // read.
  if (!dxinput_acquire_keyboard()) return 0;
  if (key_buffer_next >= key_buffer_count) {
    key_buffer_next = 0;
    key_buffer_count = host_keyboard_read(key_buffer, kHostKeyBufferSize);
    // No keys and an error are treated alike; the count returns to 0 so that the next call asks
    // the host again.
    if (key_buffer_count <= 0) {
      key_buffer_count = 0;
      return 0;
    }
  }
  const HostKeyEvent& k = key_buffer[key_buffer_next++];
  event->code = k.code;
  event->pressed = k.pressed ? 1 : 0;
  return 1;
}

void dxinput_flush_keyboard() {
  // The fetched batch is dropped before the device is tried, so old keys are gone even when it
  // cannot be acquired.
  key_buffer_count = 0;
  key_buffer_next = 0;
  if (!dxinput_acquire_keyboard()) return;
  host_keyboard_flush();
}

int dxinput_get_mouse_state(DxMouseState* state) {
  if (!dxinput_acquire_mouse()) return 0;
  // The device is read as it stands now, also from loops that run no input
  // pump of their own (a window drag waits for the button's release).
  host_pump_events();
  HostMouseState m;
  if (!host_mouse_read(&m)) return 0;
  state->dx = m.dx;
  state->dy = m.dy;
  state->left = m.left ? 1 : 0;
  state->right = m.right ? 1 : 0;
  return 1;
}
