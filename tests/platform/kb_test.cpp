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
      {kKbGerman, {{3, {kLShift}, '"'}, {3, {kRAlt}, 178},   {12, {}, 223},  {12, {kRAlt}, '\\'},
                   {16, {kRAlt}, '@'},  {16, {kLAlt}, 272},  {21, {}, 'z'},  {21, {kLAlt}, 300},
                   {44, {}, 'y'},       {44, {kLCtrl}, 25},  {39, {}, 246},  {40, {kLShift}, 196},
                   {50, {kRAlt}, 181},  {55, {}, 215},       {83, {}, 339},  {83, {kLShift}, ','},
                   {83, {kRAlt}, 419},  {83, {kLCtrl}, 403}, {181, {}, 247}, {181, {kLCtrl}, 3}}},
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
// Every entry of every layout, the scan-code map of every layout and every
// dead key with every vowel, from tables kept apart from the keyboard's own.

struct Row {
  int scan;
  int codes[5];  // plain, Shift, left Alt, right Alt, Ctrl
};

// clang-format off
// The English codes of every key that gives one: scan index, then plain,
// Shift, left Alt, right Alt and Ctrl (-1 none).
const Row kEnglish[] = {
    {1, {27, 27, 27, 27, 27}}, {2, {49, 33, -1, -1, -1}}, {3, {50, 64, -1, -1, -1}},
    {4, {51, 35, -1, -1, -1}}, {5, {52, 36, -1, -1, -1}}, {6, {53, 37, -1, -1, -1}},
    {7, {54, 94, -1, -1, -1}}, {8, {55, 38, -1, -1, -1}}, {9, {56, 42, -1, -1, -1}},
    {10, {57, 40, -1, -1, -1}}, {11, {48, 41, -1, -1, -1}}, {12, {45, 95, -1, -1, -1}},
    {13, {61, 43, -1, -1, -1}}, {14, {8, 8, 8, 8, 127}}, {15, {9, 9, 9, 9, 9}},
    {16, {113, 81, 272, 272, 17}}, {17, {119, 87, 273, 273, 23}}, {18, {101, 69, 274, 274, 5}},
    {19, {114, 82, 275, 275, 18}}, {20, {116, 84, 276, 276, 20}}, {21, {121, 89, 277, 277, 25}},
    {22, {117, 85, 278, 278, 21}}, {23, {105, 73, 279, 279, 9}}, {24, {111, 79, 280, 280, 15}},
    {25, {112, 80, 281, 281, 16}}, {26, {91, 123, -1, -1, -1}}, {27, {93, 125, -1, -1, -1}},
    {28, {13, 13, 13, 13, 10}}, {30, {97, 65, 286, 286, 1}}, {31, {115, 83, 287, 287, 19}},
    {32, {100, 68, 288, 288, 4}}, {33, {102, 70, 289, 289, 6}}, {34, {103, 71, 290, 290, 7}},
    {35, {104, 72, 291, 291, 8}}, {36, {106, 74, 292, 292, 10}}, {37, {107, 75, 293, 293, 11}},
    {38, {108, 76, 294, 294, 12}}, {39, {59, 58, -1, -1, -1}}, {40, {39, 34, -1, -1, -1}},
    {41, {96, 126, -1, -1, -1}}, {43, {92, 124, -1, -1, 192}}, {44, {122, 90, 300, 300, 26}},
    {45, {120, 88, 301, 301, 24}}, {46, {99, 67, 302, 302, 3}}, {47, {118, 86, 303, 303, 22}},
    {48, {98, 66, 304, 304, 2}}, {49, {110, 78, 305, 305, 14}}, {50, {109, 77, 306, 306, 13}},
    {51, {44, 60, -1, -1, -1}}, {52, {46, 62, -1, -1, -1}}, {53, {47, 63, -1, -1, -1}},
    {55, {42, 42, -1, -1, -1}}, {57, {32, 32, 32, 32, 32}}, {59, {315, 340, 360, 360, 350}},
    {60, {316, 341, 361, 361, 351}}, {61, {317, 342, 362, 362, 352}},
    {62, {318, 343, 363, 363, 353}}, {63, {319, 344, 364, 364, 354}},
    {64, {320, 345, 365, 365, 355}}, {65, {321, 346, 366, 366, 356}},
    {66, {322, 347, 367, 367, 357}}, {67, {323, 348, 368, 368, 358}},
    {68, {324, 349, 369, 369, 359}}, {71, {327, 55, 407, 407, 375}}, {72, {328, 56, 408, 408, 397}},
    {73, {329, 57, 409, 409, 388}}, {74, {45, 45, -1, -1, -1}}, {75, {331, 52, 411, 411, 371}},
    {76, {332, 53, 9999, 9999, 399}}, {77, {333, 54, 413, 413, 372}}, {78, {43, 43, -1, -1, -1}},
    {79, {335, 49, 415, 415, 373}}, {80, {336, 50, 416, 416, 401}}, {81, {337, 51, 417, 417, 374}},
    {82, {338, 48, 418, 418, 402}}, {83, {339, 46, -1, 419, 403}}, {87, {389, 391, 395, 395, 393}},
    {88, {390, 392, 396, 396, 394}}, {156, {13, 13, -1, -1, -1}}, {181, {47, 47, -1, -1, 3}},
    {199, {327, 327, 407, 407, 375}}, {200, {328, 328, 408, 408, 397}},
    {201, {329, 329, 409, 409, 388}}, {203, {331, 331, 411, 411, 371}},
    {205, {333, 333, 413, 413, 372}}, {207, {335, 335, 415, 415, 373}},
    {208, {336, 336, 416, 416, 401}}, {209, {337, 337, 417, 417, 374}},
    {210, {338, 338, 418, 418, 402}}, {211, {339, 339, 419, 419, 403}},
};

// French: the rows that replace the English ones.
const Row kFrench[] = {
    {2, {38, 49, -1, -1, -1}}, {3, {233, 50, -1, 152, -1}}, {4, {34, 51, -1, 35, -1}},
    {5, {39, 52, -1, 123, -1}}, {6, {40, 53, -1, 91, -1}}, {7, {150, 54, -1, 166, -1}},
    {8, {232, 55, -1, 96, -1}}, {9, {95, 56, -1, 92, -1}}, {10, {231, 57, -1, 136, -1}},
    {11, {224, 48, -1, 64, -1}}, {12, {41, 176, -1, 93, -1}}, {13, {61, 43, -1, 125, -1}},
    {16, {97, 65, 286, 286, 1}}, {17, {122, 90, 300, 300, 26}}, {26, {136, 168, -1, -1, -1}},
    {27, {36, 163, -1, 164, -1}}, {30, {113, 81, 272, 272, 17}}, {39, {109, 77, 306, 306, 13}},
    {40, {249, 37, -1, -1, -1}}, {41, {178, -1, -1, -1, -1}}, {43, {42, 181, -1, -1, -1}},
    {44, {119, 87, 273, 273, 23}}, {50, {44, 63, -1, -1, -1}}, {51, {59, 46, -1, -1, -1}},
    {52, {58, 47, -1, -1, -1}}, {53, {33, 167, -1, -1, -1}}, {86, {60, 62, -1, -1, -1}},
};

// German: the rows that replace the English ones.
const Row kGerman[] = {
    {3, {50, 34, -1, 178, -1}}, {4, {51, 167, -1, 179, -1}}, {7, {54, 38, -1, -1, -1}},
    {8, {55, 166, -1, 123, -1}}, {9, {56, 40, -1, 91, -1}}, {10, {57, 41, -1, 93, -1}},
    {11, {48, 61, -1, 125, -1}}, {12, {223, 63, -1, 92, -1}}, {13, {180, 96, -1, -1, -1}},
    {16, {113, 81, 272, 64, 17}}, {21, {122, 90, 300, 300, 26}}, {26, {252, 220, -1, -1, -1}},
    {27, {43, 42, -1, 152, -1}}, {39, {246, 214, -1, -1, -1}}, {40, {228, 196, -1, -1, -1}},
    {41, {136, 186, -1, -1, -1}}, {43, {35, 39, -1, -1, -1}}, {44, {121, 89, 277, 277, 25}},
    {50, {109, 77, 306, 181, 13}}, {51, {44, 59, -1, -1, -1}}, {52, {46, 58, -1, -1, -1}},
    {53, {150, 151, -1, -1, -1}}, {55, {215, 215, -1, -1, -1}}, {83, {339, 44, -1, 419, 403}},
    {86, {60, 62, -1, 166, -1}}, {181, {247, 247, -1, -1, 3}},
};

// Italian: the rows that replace the English ones.
const Row kItalian[] = {
    {0, {96, 126, -1, -1, -1}}, {3, {50, 34, -1, -1, -1}}, {4, {51, 163, -1, -1, -1}},
    {7, {54, 38, -1, -1, -1}}, {8, {55, 47, -1, -1, -1}}, {9, {56, 40, -1, -1, -1}},
    {10, {57, 41, -1, -1, -1}}, {11, {48, 61, -1, -1, -1}}, {12, {39, 63, -1, -1, -1}},
    {13, {236, 94, -1, -1, -1}}, {26, {232, 233, -1, 91, -1}}, {27, {43, 42, -1, 93, -1}},
    {39, {242, 231, -1, 64, -1}}, {40, {224, 176, -1, 35, -1}}, {41, {92, 124, -1, -1, -1}},
    {43, {249, 167, -1, -1, -1}}, {51, {44, 59, -1, -1, -1}}, {52, {46, 58, -1, -1, -1}},
    {53, {45, 95, -1, -1, -1}}, {86, {60, 62, -1, -1, -1}},
};

// Spanish: the rows that replace the English ones.
const Row kSpanish[] = {
    {0, {96, 126, -1, -1, -1}}, {2, {49, 33, -1, 124, -1}}, {3, {50, 34, -1, 64, -1}},
    {4, {51, 149, -1, 35, -1}}, {7, {54, 38, -1, 172, -1}}, {8, {55, 47, -1, -1, -1}},
    {9, {56, 40, -1, -1, -1}}, {10, {57, 41, -1, -1, -1}}, {11, {48, 61, -1, -1, -1}},
    {12, {146, 63, -1, -1, -1}}, {13, {161, 191, -1, -1, -1}}, {26, {96, 94, -1, 91, -1}},
    {27, {43, 42, -1, 93, -1}}, {39, {241, 209, -1, -1, -1}}, {40, {168, 180, -1, 123, -1}},
    {41, {176, 170, -1, 92, -1}}, {43, {231, 199, -1, 125, -1}}, {51, {44, 59, -1, -1, -1}},
    {52, {46, 58, -1, -1, -1}}, {53, {45, 95, -1, -1, -1}}, {86, {60, 62, -1, -1, -1}},
};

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

struct Table {
  int codes[256][5];
};

template <size_t N>
void apply(Table& t, const Row (&rows)[N]) {
  for (const Row& r : rows) {
    for (int c = 0; c < 5; c++) t.codes[r.scan][c] = r.codes[c];
  }
}

Table expected_table(int layout) {
  Table t;
  for (auto& row : t.codes) {
    for (int& code : row) code = -1;
  }
  apply(t, kEnglish);
  switch (layout) {
    case kKbFrench:
      apply(t, kFrench);
      break;
    case kKbGerman:
      apply(t, kGerman);
      break;
    case kKbItalian:
      apply(t, kItalian);
      break;
    case kKbSpanish:
      apply(t, kSpanish);
      break;
  }
  return t;
}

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

TEST_F(Kb, EveryKeyOfEveryLayout) {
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
    const Table t = expected_table(layout);
    for (int scan = 0; scan < 256; scan++) {
      for (int c = 0; c < 5; c++) {
        ASSERT_EQ(kb_layout_code(scan, c), t.codes[scan][c])
            << "layout " << layout << " scan " << scan << " column " << c;
      }
      if (sweep_skips(scan)) continue;
      for (const Variant& v : variants) {
        ASSERT_EQ(type_then_space(scan, v.mods), with_space(t.codes[scan][v.column]))
            << "layout " << layout << " scan " << scan << " first modifier "
            << (v.mods.empty() ? 0 : v.mods[0]);
      }
      // Caps Lock, by the layout's rule.
      kb_toggle_caps();
      ASSERT_EQ(type_then_space(scan, {}), with_space(t.codes[scan][caps_column(layout, scan)]))
          << "Caps Lock, layout " << layout << " scan " << scan;
      kb_toggle_caps();
      // Num Lock swaps the plain and Shift columns of the keypad's digits.
      kb_toggle_num();
      bool swap = is_keypad_digit(scan);
      ASSERT_EQ(type_then_space(scan, {}), with_space(t.codes[scan][swap ? kShift : kPlain]))
          << "Num Lock, layout " << layout << " scan " << scan;
      ASSERT_EQ(type_then_space(scan, {kLShift}), with_space(t.codes[scan][swap ? kPlain : kShift]))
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
