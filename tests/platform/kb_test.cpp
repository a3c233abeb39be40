// The keyboard's key codes: the English table, the national layouts with
// their dead keys, and the lock-key rules, driven through kb_event with the
// scan-code bytes the input pump hands it.
#include "platform/kb.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/input.h"

namespace {

// Scan indices.
constexpr int kLShift = 42, kRShift = 54, kLCtrl = 29, kRCtrl = 157, kLAlt = 56, kRAlt = 184;
constexpr int kCaps = 58, kNum = 69;

void press(int scan) {
  if (scan >= 128) kb_event(224);
  kb_event(scan & 0x7F);
}

void release(int scan) {
  if (scan >= 128) kb_event(224);
  kb_event((scan & 0x7F) | 0x80);
}

// Every code the queued events translate to, in order, "nothing" left out.
std::vector<int> drain() {
  std::vector<int> out;
  KeyEvent e;
  for (int guard = 0; guard < 200 && kb_peek_event(0, &e) == 0; guard++) {
    int code = kb_getch();
    if (code != -1) out.push_back(code);
  }
  return out;
}

// Presses the key with the modifiers held, releases all, returns the codes.
std::vector<int> type(int scan, const std::vector<int>& mods = {}) {
  for (int m : mods) press(m);
  press(scan);
  release(scan);
  for (int m : mods) release(m);
  return drain();
}

// The first code, or -1 when the combination gives none.
int code_of(int scan, const std::vector<int>& mods = {}) {
  std::vector<int> codes = type(scan, mods);
  return codes.empty() ? -1 : codes[0];
}

class Kb : public ::testing::Test {
 protected:
  void SetUp() override {
    dxinput_init();
    ASSERT_EQ(kb_init(), 0);
    // Start from all locks off, whatever the system's state.
    if (kb_lock_flags() & kLockCaps) kb_toggle_caps();
    if (kb_lock_flags() & kLockNum) kb_toggle_num();
    if (kb_lock_flags() & kLockScroll) kb_toggle_scroll();
  }
  void TearDown() override {
    kb_exit();
    dxinput_exit();
  }
};

struct Case {
  int scan;
  std::vector<int> mods;
  int expected;
};

void check_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(code_of(c.scan, c.mods), c.expected)
        << "layout " << kb_get_layout() << " scan " << c.scan << " with modifier "
        << (c.mods.empty() ? 0 : c.mods[0]);
  }
}

TEST_F(Kb, SecondStartIsRefused) { EXPECT_EQ(kb_init(), -1); }

TEST_F(Kb, EnglishTable) {
  check_cases({
      {1, {}, 27},          {1, {kLShift}, 27},   {1, {kLCtrl}, 27},    {1, {kLAlt}, 27},
      {2, {}, '1'},         {2, {kLShift}, '!'},  {3, {kLShift}, '@'},  {11, {}, '0'},
      {11, {kRShift}, ')'}, {2, {kLCtrl}, -1},    {2, {kLAlt}, -1},     {12, {}, '-'},
      {12, {kLShift}, '_'}, {13, {kLShift}, '+'}, {14, {}, 8},          {14, {kLCtrl}, 127},
      {14, {kLAlt}, 8},     {15, {kLCtrl}, 9},    {28, {}, 13},         {28, {kRCtrl}, 10},
      {28, {kLAlt}, 13},    {57, {kLCtrl}, 32},   {30, {}, 'a'},        {30, {kLShift}, 'A'},
      {30, {kLCtrl}, 1},    {30, {kLAlt}, 286},   {30, {kRAlt}, 286},   {44, {kLCtrl}, 26},
      {16, {kLAlt}, 272},   {50, {kLAlt}, 306},   {38, {kRAlt}, 294},   {26, {}, '['},
      {26, {kLShift}, '{'}, {40, {kLShift}, '"'}, {41, {kLShift}, '~'}, {53, {kLShift}, '?'},
      {43, {}, '\\'},       {43, {kLShift}, '|'}, {43, {kLCtrl}, 192},  {43, {kLAlt}, -1},
      {59, {}, 315},        {59, {kLShift}, 340}, {59, {kLCtrl}, 350},  {59, {kLAlt}, 360},
      {68, {}, 324},        {68, {kRAlt}, 369},   {87, {}, 389},        {87, {kLShift}, 391},
      {87, {kLCtrl}, 393},  {87, {kLAlt}, 395},   {88, {}, 390},        {88, {kLShift}, 392},
      {88, {kLCtrl}, 394},  {88, {kRAlt}, 396},   {199, {}, 327},       {199, {kLShift}, 327},
      {199, {kLCtrl}, 375}, {199, {kLAlt}, 407},  {71, {}, 327},        {71, {kLShift}, '7'},
      {200, {kLCtrl}, 397}, {201, {kLCtrl}, 388}, {203, {kLAlt}, 411},  {76, {}, 332},
      {76, {kLShift}, '5'}, {76, {kLCtrl}, 399},  {76, {kLAlt}, 9999},  {205, {kLCtrl}, 372},
      {207, {}, 335},       {208, {kLCtrl}, 401}, {209, {kLAlt}, 417},  {210, {kLCtrl}, 402},
      {211, {}, 339},       {211, {kLCtrl}, 403}, {211, {kLAlt}, 419},  {83, {kLAlt}, -1},
      {83, {kRAlt}, 419},   {83, {kLShift}, '.'}, {82, {kLShift}, '0'}, {55, {}, '*'},
      {55, {kLShift}, '*'}, {55, {kLCtrl}, -1},   {74, {}, '-'},        {78, {kLShift}, '+'},
      {156, {}, 13},        {156, {kLCtrl}, -1},  {181, {}, '/'},       {181, {kLCtrl}, 3},
      {181, {kLAlt}, -1},   {42, {}, -1},         {29, {}, -1},
  });
}

// Characters of the Windows Latin-1 code page that the national layouts give.
constexpr int kSmallTilde = 152, kBullet = 149, kInvertedExclamation = 161, kPound = 163;
constexpr int kSection = 167, kNot = 172, kDegree = 176, kSuperscriptTwo = 178, kMicro = 181;
constexpr int kInvertedQuestion = 191, kCapitalCCedilla = 199, kCapitalNTilde = 209;
constexpr int kCapitalODiaeresis = 214, kSharpS = 223, kAGrave = 224, kCCedilla = 231;
constexpr int kEGrave = 232, kEAcute = 233, kNTilde = 241, kOGrave = 242, kODiaeresis = 246;
constexpr int kDivision = 247;

// Keys of each national layout worked out from its keyboard: what each gives
// plain, with Shift, left Alt, right Alt (AltGr) and Ctrl (-1: nothing).
// Alt with a letter gives the Alt code of that letter, wherever it sits;
// keys a layout does not change keep their English codes.
TEST_F(Kb, NationalTables) {
  struct Key {
    int layout;
    int scan;
    int codes[5];  // plain, Shift, left Alt, right Alt, Ctrl
  };
  // clang-format off
  const Key keys[] = {
      // French: the digits need Shift; A and Q, Z and W change places; M
      // sits right of L.
      {kKbFrench, 2, {'&', '1', -1, -1, -1}},
      {kKbFrench, 3, {kEAcute, '2', -1, kSmallTilde, -1}},
      {kKbFrench, 11, {kAGrave, '0', -1, '@', -1}},
      {kKbFrench, 12, {')', kDegree, -1, ']', -1}},
      {kKbFrench, 16, {'a', 'A', 286, 286, 1}},
      {kKbFrench, 17, {'z', 'Z', 300, 300, 26}},
      {kKbFrench, 30, {'q', 'Q', 272, 272, 17}},
      {kKbFrench, 44, {'w', 'W', 273, 273, 23}},
      {kKbFrench, 39, {'m', 'M', 306, 306, 13}},
      {kKbFrench, 50, {',', '?', -1, -1, -1}},
      {kKbFrench, 53, {'!', kSection, -1, -1, -1}},
      {kKbFrench, 18, {'e', 'E', 274, 274, 5}},
      {kKbFrench, 59, {315, 340, 360, 360, 350}},
      // German: Y and Z change places; sharp s and the umlauts; AltGr
      // symbols; the keypad's comma.
      {kKbGerman, 3, {'2', '"', -1, kSuperscriptTwo, -1}},
      {kKbGerman, 12, {kSharpS, '?', -1, '\\', -1}},
      {kKbGerman, 16, {'q', 'Q', 272, '@', 17}},
      {kKbGerman, 21, {'z', 'Z', 300, 300, 26}},
      {kKbGerman, 44, {'y', 'Y', 277, 277, 25}},
      {kKbGerman, 39, {kODiaeresis, kCapitalODiaeresis, -1, -1, -1}},
      {kKbGerman, 50, {'m', 'M', 306, kMicro, 13}},
      {kKbGerman, 83, {339, ',', -1, 419, 403}},
      {kKbGerman, 181, {kDivision, kDivision, -1, -1, 3}},
      // Italian: the accented vowels, AltGr brackets and signs.
      {kKbItalian, 0, {'`', '~', -1, -1, -1}},
      {kKbItalian, 4, {'3', kPound, -1, -1, -1}},
      {kKbItalian, 26, {kEGrave, kEAcute, -1, '[', -1}},
      {kKbItalian, 39, {kOGrave, kCCedilla, -1, '@', -1}},
      {kKbItalian, 40, {kAGrave, kDegree, -1, '#', -1}},
      {kKbItalian, 30, {'a', 'A', 286, 286, 1}},
      // Spanish: n with tilde, the inverted marks, AltGr symbols.
      {kKbSpanish, 2, {'1', '!', -1, '|', -1}},
      {kKbSpanish, 4, {'3', kBullet, -1, '#', -1}},
      {kKbSpanish, 7, {'6', '&', -1, kNot, -1}},
      {kKbSpanish, 13, {kInvertedExclamation, kInvertedQuestion, -1, -1, -1}},
      {kKbSpanish, 39, {kNTilde, kCapitalNTilde, -1, -1, -1}},
      {kKbSpanish, 43, {kCCedilla, kCapitalCCedilla, -1, '}', -1}},
      {kKbSpanish, 30, {'a', 'A', 286, 286, 1}},
  };
  // clang-format on
  const std::vector<int> mods[5] = {{}, {kLShift}, {kLAlt}, {kRAlt}, {kLCtrl}};
  for (const Key& k : keys) {
    kb_set_layout(k.layout);
    ASSERT_EQ(kb_get_layout(), k.layout);
    for (int state = 0; state < 5; state++) {
      EXPECT_EQ(code_of(k.scan, mods[state]), k.codes[state])
          << "layout " << k.layout << " scan " << k.scan << " shift state " << state;
    }
  }
  kb_set_layout(7);
  EXPECT_EQ(kb_get_layout(), kKbSpanish);
}

// A key sequence and the codes it must give.
struct Sequence {
  int layout;
  std::vector<int> events;  // scan index, negative for a release
  std::vector<int> expected;
};

void run_sequences(const std::vector<Sequence>& sequences) {
  for (size_t i = 0; i < sequences.size(); i++) {
    const Sequence& s = sequences[i];
    kb_set_layout(s.layout);
    for (int e : s.events) {
      if (e >= 0) {
        press(e);
      } else {
        release(-e);
      }
    }
    std::vector<int> codes = drain();
    EXPECT_EQ(codes, s.expected) << "sequence " << i;
    kb_clear();
  }
}

TEST_F(Kb, DeadKeys) {
  run_sequences({
      // French circumflex / diaeresis on 26; A at 16.
      {kKbFrench, {26, -26, 18, -18}, {234}},
      {kKbFrench, {26, -26, kLShift, 18, -18, -kLShift}, {202}},
      {kKbFrench, {kLShift, 26, -26, 18, -18, -kLShift}, {235}},
      {kKbFrench, {26, -26, 17, -17}, {136, 'z'}},
      {kKbFrench, {26, -26, 16, -16}, {226}},
      {kKbFrench, {kLShift, 26, -26, -kLShift, kLShift, 16, -16, -kLShift}, {196}},
      // Caps Lock's Shift applies to the dead key (the diaeresis), not to
      // the vowel after it; the final Shift turns Caps Lock off again.
      {kKbFrench, {kCaps, -kCaps, 26, -26, 18, -18, kLShift, -kLShift}, {235}},
      // German acute / grave on 13, circumflex on 41 without Shift.
      {kKbGerman, {13, -13, 30, -30}, {225}},
      {kKbGerman, {kLShift, 13, -13, 30, -30, -kLShift}, {224}},
      {kKbGerman, {41, -41, 24, -24}, {244}},
      {kKbGerman, {kLShift, 41, -41, -kLShift, 24, -24}, {186, 'o'}},
      {kKbGerman, {13, -13, 57, -57}, {180, ' '}},
      // Spanish grave / circumflex on 26, acute / diaeresis on 40.
      {kKbSpanish, {26, -26, 18, -18}, {232}},
      {kKbSpanish, {kLShift, 26, -26, -kLShift, 23, -23}, {238}},
      {kKbSpanish, {40, -40, 22, -22}, {250}},
      {kKbSpanish, {kLShift, 40, -40, -kLShift, kLShift, 22, -22, -kLShift}, {220}},
      // English and Italian have none.
      {kKbEnglish, {26, -26, 18, -18}, {'[', 'e'}},
      {kKbItalian, {26, -26, 18, -18}, {232, 'e'}},
  });
}

TEST_F(Kb, DeadKeyWaitsForTheNextKey) {
  kb_set_layout(kKbFrench);
  press(26);
  release(26);
  EXPECT_EQ(kb_getch(), -1);
  KeyEvent e;
  EXPECT_EQ(kb_peek_event(0, &e), 0);
  EXPECT_EQ(e.scan, 26);
  press(kLShift);  // Shift alone completes nothing
  EXPECT_EQ(kb_getch(), -1);
  EXPECT_EQ(kb_peek_event(1, &e), 0);
  press(24);
  EXPECT_EQ(kb_getch(), 212);  // capital O with circumflex
  EXPECT_EQ(kb_peek_event(0, &e), -1);
}

TEST_F(Kb, LockKeys) {
  run_sequences({
      // English: Caps inverts Shift on letters only, a second press turns it off.
      {kKbEnglish, {kCaps, -kCaps, 30, -30, kLShift, 30, -30, -kLShift, 2, -2}, {'A', 'a', '1'}},
      {kKbEnglish, {kCaps, -kCaps, 30, -30}, {'a'}},
      // German: Caps is a Shift lock, also on digits; a second press keeps it.
      {kKbGerman, {kCaps, -kCaps, 3, -3, 30, -30, kCaps, -kCaps, 30, -30}, {'"', 'A', 'A'}},
      // Shift turns it off in the national layouts.
      {kKbGerman, {kLShift, -kLShift, 30, -30}, {'a'}},
      // Italian: only the letters, as in English, but it stays on.
      {kKbItalian, {kCaps, -kCaps, 3, -3, 30, -30, kCaps, -kCaps, 30, -30}, {'2', 'A', 'A'}},
      {kKbItalian, {kRShift, -kRShift, 30, -30}, {'a'}},
      // Spanish: Shift set on every key, then inverted on letters.
      {kKbSpanish, {kCaps, -kCaps, 3, -3, 30, -30}, {'"', 'a'}},
      {kKbSpanish, {kLShift, -kLShift}, {}},
  });
  EXPECT_EQ(kb_lock_flags() & kLockCaps, 0);
  // Ctrl held while pressing Caps Lock leaves it alone.
  kb_set_layout(kKbEnglish);
  type(kCaps, {kLCtrl});
  EXPECT_EQ(kb_lock_flags() & kLockCaps, 0);
  EXPECT_EQ(code_of(30), 'a');
  // Num Lock swaps the keypad's digits and navigation; Shift swaps back.
  type(kNum);
  EXPECT_EQ(kb_lock_flags() & kLockNum, kLockNum);
  run_sequences({
      {kKbEnglish, {72, -72, kLShift, 72, -72, -kLShift, 200, -200, 83, -83}, {'8', 328, 328, '.'}},
      {kKbEnglish, {kLAlt, 72, -72, -kLAlt}, {408}},
  });
  type(kNum, {kRCtrl});
  EXPECT_EQ(kb_lock_flags() & kLockNum, kLockNum);
  type(kNum);
  EXPECT_EQ(kb_lock_flags() & kLockNum, 0);
  EXPECT_EQ(code_of(72), 328);
}

TEST_F(Kb, KeyStatesAndHeldKeys) {
  press(30);
  EXPECT_EQ(kb_key_state(30), 1);
  press(30);  // a repeat
  EXPECT_EQ(kb_key_state(30), 2);
  press(200);
  EXPECT_EQ(kb_key_state(200), 1);
  EXPECT_EQ(kb_keys_down(), 2);
  release(30);
  release(200);
  EXPECT_EQ(kb_key_state(30), 0);
  EXPECT_EQ(kb_keys_down(), 0);
  // Each repeat is queued again; the releases give nothing.
  EXPECT_EQ(drain(), (std::vector<int>{'a', 'a', 328}));
  // A held lock key toggles again with each repeat.
  press(kCaps);
  press(kCaps);
  press(kCaps);
  release(kCaps);
  EXPECT_EQ(kb_lock_flags() & kLockCaps, kLockCaps);
}

TEST_F(Kb, The64thEventIsDropped) {
  for (int i = 0; i < 64; i++) press(30 + (i % 2));
  int count = 0;
  KeyEvent e;
  while (kb_peek_event(0, &e) == 0) {
    int expected = count % 2 ? 's' : 'a';
    EXPECT_EQ(kb_getch(), expected);
    count++;
  }
  EXPECT_EQ(count, 63);
  EXPECT_EQ(kb_getch(), -1);
}

TEST_F(Kb, CtrlBreakClearsTheKeyboard) {
  press(30);
  press(kLCtrl);
  press(198);
  EXPECT_EQ(kb_keys_down(), 0);
  EXPECT_EQ(kb_key_state(kLCtrl), 0);
  EXPECT_EQ(kb_peek_event(0, nullptr), -1);
}

TEST_F(Kb, KeypadDisabledYieldsNothing) {
  kb_disable_keypad();
  EXPECT_EQ(kb_is_keypad_disabled(), 1);
  EXPECT_EQ(type(72), std::vector<int>{});
  EXPECT_EQ(type(181), std::vector<int>{});
  EXPECT_EQ(code_of(200), 328);
  kb_enable_keypad();
  EXPECT_EQ(code_of(72), 328);
}

TEST_F(Kb, FindScanCode) {
  EXPECT_EQ(kb_find_scan_code('a'), 30);
  EXPECT_EQ(kb_find_scan_code(286), 30);
  EXPECT_EQ(kb_find_scan_code(12345), -1);
  kb_set_layout(kKbFrench);
  EXPECT_EQ(kb_find_scan_code('a'), 16);
}

TEST(KbScanCodeMap, EnglishMap) {
  dxinput_init();
  kb_init();
  build_scan_code_map();
  for (int c = 1; c <= 83; c++) EXPECT_EQ(scan_code_map[c], c) << c;
  for (int c : {87, 88, 156, 157, 181, 184, 199, 200, 201, 203, 205, 207, 208, 209, 210, 211})
    EXPECT_EQ(scan_code_map[c], c) << c;
  EXPECT_EQ(scan_code_map[183], 84);
  for (int c : {100, 101, 102, 112, 121, 123, 125, 141, 144, 151, 179, 219, 221})
    EXPECT_EQ(scan_code_map[c], 255) << c;
  for (int c : {0, 84, 85, 86, 89, 182, 202, 204, 206, 212, 255})
    EXPECT_EQ(scan_code_map[c], 0) << c;
  // Built for the layout active at the time.
  kb_set_layout(kKbGerman);
  build_scan_code_map();
  EXPECT_EQ(scan_code_map[21], 44);
  EXPECT_EQ(scan_code_map[12], 53);
  EXPECT_EQ(scan_code_map[41], 27);
}

// ---------------------------------------------------------------------------
// Every key of every layout under every combination of modifiers and locks
// gives the entry of the column those choose, the scan-code map of every
// layout, and every dead key with every vowel.

// clang-format off
// DirectInput codes that keep their number, and those that are ignored (255).
const int kSameCodes[][2] = {
    {1, 83}, {87, 88}, {156, 157}, {181, 181}, {184, 184}, {199, 201}, {203, 203}, {205, 205},
    {207, 211},
};
const int kIgnoredCodes[][2] = {
    {100, 102}, {112, 112}, {121, 121}, {123, 123}, {125, 125}, {141, 141}, {144, 151}, {179, 179},
    {219, 221},
};
// Codes mapped by layout: English, French, German, Italian, Spanish.
const int kMovedCodes[][6] = {
    {12, 12, 7, 53, 53, 53}, {13, 13, 13, 11, 11, 11}, {16, 16, 30, 16, 16, 16},
    {17, 17, 44, 17, 17, 17}, {21, 21, 21, 44, 21, 21}, {26, 26, 6, 9, 26, 26},
    {27, 27, 12, 10, 27, 27}, {30, 30, 16, 30, 30, 30}, {39, 39, 51, 51, 51, 51},
    {40, 40, 5, 13, 12, 12}, {41, 41, 3, 27, 0, 0}, {43, 43, 9, 12, 41, 41},
    {44, 44, 17, 21, 44, 44}, {50, 50, 39, 50, 50, 50}, {51, 51, 50, 51, 51, 51},
    {52, 52, 51, 52, 52, 52}, {53, 53, 52, 8, 8, 8},
};

enum Accent { kGrave, kAcute, kCircumflex, kDiaeresis };
// Dead keys: layout, scan index, the accent without and with Shift (-1: not
// a dead key with Shift).
const int kDeadKeys[][4] = {
    {kKbFrench, 26, kCircumflex, kDiaeresis}, {kKbGerman, 13, kAcute, kGrave},
    {kKbGerman, 41, kCircumflex, -1}, {kKbSpanish, 26, kGrave, kCircumflex},
    {kKbSpanish, 40, kAcute, kDiaeresis},
};
// Accented vowels by accent and vowel (A, E, I, O, U): lower, capital.
const int kAccentedVowels[4][5][2] = {
    {{224, 192}, {232, 200}, {236, 204}, {242, 210}, {249, 217}},
    {{225, 193}, {233, 201}, {237, 205}, {243, 211}, {250, 218}},
    {{226, 194}, {234, 202}, {238, 206}, {244, 212}, {251, 219}},
    {{228, 196}, {235, 203}, {239, 207}, {246, 214}, {252, 220}},
};
// The vowel keys A, E, I, O, U (the French A sits on 16).
const int kVowelScans[5] = {30, 18, 23, 24, 22};
constexpr int kFrenchVowelA = 16;
// clang-format on

enum Column { kPlain, kShift, kLeftAlt, kRightAlt, kCtrl };

// Keys left out of the sweep: the modifier and lock keys change the state
// they are tested under, 198 (Ctrl+Break) clears the keyboard, and the
// release byte of 96 and of its extended form is the prefix 224.
bool sweep_skips(int scan) {
  for (int s : {kLShift, kRShift, kLCtrl, kRCtrl, kLAlt, kRAlt, kCaps, kNum, 70, 96, 198, 224}) {
    if (s == scan) return true;
  }
  return false;
}

bool is_letter_key(int scan) {
  return (scan >= 16 && scan <= 25) || (scan >= 30 && scan <= 38) || (scan >= 44 && scan <= 50);
}

bool is_keypad_digit(int scan) {
  return (scan >= 71 && scan <= 73) || (scan >= 75 && scan <= 77) || (scan >= 79 && scan <= 83);
}

// The column an unmodified key reads with Caps Lock on.
int caps_column(int layout, int scan) {
  switch (layout) {
    case kKbFrench:
    case kKbGerman:
      return kShift;
    case kKbSpanish:
      return is_letter_key(scan) ? kPlain : kShift;
  }
  return is_letter_key(scan) ? kShift : kPlain;
}

// The key pressed with the modifiers held, then a Space on its own (which
// also completes a dead key): the codes that come out.
std::vector<int> type_then_space(int scan, const std::vector<int>& mods) {
  for (int m : mods) press(m);
  press(scan);
  release(scan);
  for (int m : mods) release(m);
  press(57);
  release(57);
  return drain();
}

std::vector<int> with_space(int code) {
  if (code == -1) return {' '};
  return {code, ' '};
}

TEST_F(Kb, ModifiersAndLocksChooseTheColumnOfEveryKey) {
  struct Variant {
    int column;
    std::vector<int> mods;
  };
  const Variant variants[] = {
      {kPlain, {}},
      {kShift, {kLShift}},
      {kShift, {kRShift}},
      {kLeftAlt, {kLAlt}},
      {kRightAlt, {kRAlt}},
      {kCtrl, {kLCtrl}},
      {kCtrl, {kRCtrl}},
      {kCtrl, {kLCtrl, kLAlt}},
      {kLeftAlt, {kLShift, kLAlt, kRAlt}},
      {kRightAlt, {kRShift, kRAlt}},
  };
  for (int layout = kKbEnglish; layout <= kKbSpanish; layout++) {
    kb_set_layout(layout);
    for (int scan = 0; scan < 256; scan++) {
      if (sweep_skips(scan)) continue;
      auto column = [&](int c) { return kb_layout_code(scan, c); };
      for (const Variant& v : variants) {
        ASSERT_EQ(type_then_space(scan, v.mods), with_space(column(v.column)))
            << "layout " << layout << " scan " << scan << " first modifier "
            << (v.mods.empty() ? 0 : v.mods[0]);
      }
      // Caps Lock, by the layout's rule.
      kb_toggle_caps();
      ASSERT_EQ(type_then_space(scan, {}), with_space(column(caps_column(layout, scan))))
          << "Caps Lock, layout " << layout << " scan " << scan;
      kb_toggle_caps();
      // Num Lock swaps the plain and Shift columns of the keypad's digits.
      kb_toggle_num();
      bool swap = is_keypad_digit(scan);
      ASSERT_EQ(type_then_space(scan, {}), with_space(column(swap ? kShift : kPlain)))
          << "Num Lock, layout " << layout << " scan " << scan;
      ASSERT_EQ(type_then_space(scan, {kLShift}), with_space(column(swap ? kPlain : kShift)))
          << "Num Lock and Shift, layout " << layout << " scan " << scan;
      kb_toggle_num();
    }
  }
}

TEST_F(Kb, EveryDeadKeyWithEveryVowel) {
  for (const auto& d : kDeadKeys) {
    kb_set_layout(d[0]);
    for (int shifted = 0; shifted < 2; shifted++) {
      int accent = d[2 + shifted];
      if (accent < 0) continue;
      for (int v = 0; v < 5; v++) {
        int vowel = v == 0 && d[0] == kKbFrench ? kFrenchVowelA : kVowelScans[v];
        for (int capital = 0; capital < 2; capital++) {
          if (shifted) press(kLShift);
          press(d[1]);
          release(d[1]);
          if (shifted) release(kLShift);
          if (capital) press(kRShift);
          press(vowel);
          release(vowel);
          if (capital) release(kRShift);
          EXPECT_EQ(drain(), std::vector<int>{kAccentedVowels[accent][v][capital]})
              << "layout " << d[0] << " dead key " << d[1] << " shifted " << shifted << " vowel "
              << v << " capital " << capital;
        }
      }
    }
  }
}

TEST(KbScanCodeMap, EveryLayout) {
  dxinput_init();
  kb_init();
  for (int layout = kKbEnglish; layout <= kKbSpanish; layout++) {
    uint8_t expected[256] = {};
    for (const auto& r : kSameCodes) {
      for (int c = r[0]; c <= r[1]; c++) expected[c] = static_cast<uint8_t>(c);
    }
    for (const auto& r : kIgnoredCodes) {
      for (int c = r[0]; c <= r[1]; c++) expected[c] = 255;
    }
    expected[183] = 84;  // Print Screen
    for (const auto& m : kMovedCodes) expected[m[0]] = static_cast<uint8_t>(m[1 + layout]);
    kb_set_layout(layout);
    build_scan_code_map();
    for (int c = 0; c < 256; c++) {
      EXPECT_EQ(scan_code_map[c], expected[c]) << "layout " << layout << " code " << c;
    }
  }
  kb_set_layout(kKbEnglish);
  build_scan_code_map();
  kb_exit();
  dxinput_exit();
}

}  // namespace
