// The keyboard's key codes: the English table, the national layouts with
// their dead keys, and the lock-key rules, driven through kb_event with the
// scan-code bytes the input pump hands it.
#include <gtest/gtest.h>

#include <vector>

#include "platform/input.h"
#include "platform/kb.h"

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

TEST_F(Kb, SecondStartIsRefused) {
  EXPECT_EQ(kb_init(), -1);
}

TEST_F(Kb, EnglishTable) {
  check_cases({
      {1, {}, 27},           {1, {kLShift}, 27},    {1, {kLCtrl}, 27},     {1, {kLAlt}, 27},
      {2, {}, '1'},          {2, {kLShift}, '!'},   {3, {kLShift}, '@'},   {11, {}, '0'},
      {11, {kRShift}, ')'},  {2, {kLCtrl}, -1},     {2, {kLAlt}, -1},      {12, {}, '-'},
      {12, {kLShift}, '_'},  {13, {kLShift}, '+'},  {14, {}, 8},           {14, {kLCtrl}, 127},
      {14, {kLAlt}, 8},      {15, {kLCtrl}, 9},     {28, {}, 13},          {28, {kRCtrl}, 10},
      {28, {kLAlt}, 13},     {57, {kLCtrl}, 32},    {30, {}, 'a'},         {30, {kLShift}, 'A'},
      {30, {kLCtrl}, 1},     {30, {kLAlt}, 286},    {30, {kRAlt}, 286},    {44, {kLCtrl}, 26},
      {16, {kLAlt}, 272},    {50, {kLAlt}, 306},    {38, {kRAlt}, 294},    {26, {}, '['},
      {26, {kLShift}, '{'},  {40, {kLShift}, '"'},  {41, {kLShift}, '~'},  {53, {kLShift}, '?'},
      {43, {}, '\\'},        {43, {kLShift}, '|'},  {43, {kLCtrl}, 192},   {43, {kLAlt}, -1},
      {59, {}, 315},         {59, {kLShift}, 340},  {59, {kLCtrl}, 350},   {59, {kLAlt}, 360},
      {68, {}, 324},         {68, {kRAlt}, 369},    {87, {}, 389},         {87, {kLShift}, 391},
      {87, {kLCtrl}, 393},   {87, {kLAlt}, 395},    {88, {}, 390},         {88, {kLShift}, 392},
      {88, {kLCtrl}, 394},   {88, {kRAlt}, 396},    {199, {}, 327},        {199, {kLShift}, 327},
      {199, {kLCtrl}, 375},  {199, {kLAlt}, 407},   {71, {}, 327},         {71, {kLShift}, '7'},
      {200, {kLCtrl}, 397},  {201, {kLCtrl}, 388},  {203, {kLAlt}, 411},   {76, {}, 332},
      {76, {kLShift}, '5'},  {76, {kLCtrl}, 399},   {76, {kLAlt}, 9999},   {205, {kLCtrl}, 372},
      {207, {}, 335},        {208, {kLCtrl}, 401},  {209, {kLAlt}, 417},   {210, {kLCtrl}, 402},
      {211, {}, 339},        {211, {kLCtrl}, 403},  {211, {kLAlt}, 419},   {83, {kLAlt}, -1},
      {83, {kRAlt}, 419},    {83, {kLShift}, '.'},  {82, {kLShift}, '0'},  {55, {}, '*'},
      {55, {kLShift}, '*'},  {55, {kLCtrl}, -1},    {74, {}, '-'},         {78, {kLShift}, '+'},
      {156, {}, 13},         {156, {kLCtrl}, -1},   {181, {}, '/'},        {181, {kLCtrl}, 3},
      {181, {kLAlt}, -1},    {42, {}, -1},          {29, {}, -1},
  });
}

// Alt gives the Alt code of the letter, wherever the letter sits.
TEST_F(Kb, NationalTables) {
  struct LayoutCases {
    int layout;
    std::vector<Case> cases;
  };
  const LayoutCases all[] = {
      {kKbFrench,
       {{2, {}, 38},
        {2, {kLShift}, '1'},
        {3, {}, 233},
        {3, {kRAlt}, 152},
        {3, {kLAlt}, -1},
        {16, {}, 'a'},
        {16, {kLShift}, 'A'},
        {16, {kLAlt}, 286},
        {16, {kLCtrl}, 1},
        {30, {}, 'q'},
        {30, {kRAlt}, 272},
        {17, {}, 'z'},
        {44, {kLCtrl}, 23},
        {39, {kLShift}, 'M'},
        {27, {kLShift}, 163},
        {53, {kLShift}, 167},
        {86, {}, '<'},
        {18, {}, 'e'},
        {59, {}, 315}}},
      {kKbGerman,
       {{3, {kLShift}, '"'},
        {3, {kRAlt}, 178},
        {12, {}, 223},
        {12, {kRAlt}, '\\'},
        {16, {kRAlt}, '@'},
        {16, {kLAlt}, 272},
        {21, {}, 'z'},
        {21, {kLAlt}, 300},
        {44, {}, 'y'},
        {44, {kLCtrl}, 25},
        {39, {}, 246},
        {40, {kLShift}, 196},
        {50, {kRAlt}, 181},
        {55, {}, 215},
        {83, {}, 339},
        {83, {kLShift}, ','},
        {83, {kRAlt}, 419},
        {83, {kLCtrl}, 403},
        {181, {}, 247},
        {181, {kLCtrl}, 3}}},
      {kKbItalian,
       {{0, {}, '`'},
        {0, {kLShift}, '~'},
        {4, {kLShift}, 163},
        {13, {}, 236},
        {26, {}, 232},
        {26, {kLShift}, 233},
        {26, {kRAlt}, '['},
        {39, {kRAlt}, '@'},
        {43, {}, 249},
        {53, {kLShift}, '_'},
        {30, {}, 'a'}}},
      {kKbSpanish,
       {{2, {kRAlt}, '|'},
        {4, {kLShift}, 149},
        {7, {kRAlt}, 172},
        {12, {}, 146},
        {13, {kLShift}, 191},
        {39, {}, 241},
        {39, {kLShift}, 209},
        {41, {}, 176},
        {43, {kLShift}, 199},
        {43, {kRAlt}, '}'},
        {30, {kLAlt}, 286}}},
  };
  for (const LayoutCases& l : all) {
    kb_set_layout(l.layout);
    ASSERT_EQ(kb_get_layout(), l.layout);
    check_cases(l.cases);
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
  for (int c : {0, 84, 85, 86, 89, 182, 202, 204, 206, 212, 255}) EXPECT_EQ(scan_code_map[c], 0) << c;
  // Built for the layout active at the time.
  kb_set_layout(kKbGerman);
  build_scan_code_map();
  EXPECT_EQ(scan_code_map[21], 44);
  EXPECT_EQ(scan_code_map[12], 53);
  EXPECT_EQ(scan_code_map[41], 27);
}

}  // namespace
