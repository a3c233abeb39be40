// The dialogue's building, levels and reply loop from the host side, on
// input injected from the pump: the level stack, replies and options as
// recorded, the edge cases of the loop (no option, one option, a missing
// goto target, Esc, a quit from an option procedure, sayEnd refused inside
// one, options scrolled into view), the resume position, the timed message,
// and the cursor's state on every way out.
#include <string>
#include <vector>

#include "game/main.h"
#include "int/dialog/dialog_fixture.h"
#include "platform/mouse.h"
#include "platform/win.h"

namespace {

using dialogtest::DialogTest;
using dialogtest::TimelineStep;

// Options: the window at (100, 300), 400 x 100; option k (one line each)
// starts 7 + 15k pixels down.
constexpr int kOptX = 100, kOptY = 300, kOptW = 400, kOptH = 100;
constexpr int kReplyClickX = 320, kReplyClickY = 56;
int option_screen_y(int k) { return kOptY + 7 + 15 * k + 4; }

std::vector<int> g_chosen;
void record_choice(const char*, int option, int value) { g_chosen.push_back(option * 100 + value); }

int g_reply_height = 0;
int g_reply_corner = -1;  // the background's pixel at (3, 3)
void record_reply_window(int window) {
  g_reply_height = win_height(window);
  g_reply_corner = win_get_buf(window)[3 * win_width(window) + 3];
}

class Loop : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    program_ = load(scriptwin::logging_program(1, 6));
    dialogSetOptionWindow(kOptX, kOptY, kOptW, kOptH, nullptr);
    g_chosen.clear();
    g_reply_height = 0;
    g_reply_corner = -1;
    dialogSetOptionCallback(record_choice);
    dialogSetWindowCallbacks(record_reply_window, nullptr);
  }
  // Pointer moves and clicks as pump steps from `pass` on.
  static void move(std::vector<TimelineStep>& steps, int pass, int x, int y) {
    steps.push_back({pass, [x, y] {
                       int cx, cy;
                       mouse_get_position(&cx, &cy);
                       host_inject_mouse_motion(x - cx, y - cy);
                     }});
  }
  static void click(std::vector<TimelineStep>& steps, int pass, int x, int y) {
    move(steps, pass, x, y);
    steps.push_back({pass + 5, [] { host_inject_mouse_button(1, true); }});
    steps.push_back({pass + 10, [] { host_inject_mouse_button(1, false); }});
  }
  static void key(std::vector<TimelineStep>& steps, int pass, int code) {
    steps.push_back({pass, [code] { enqueue_input(code); }});
  }

  Program* program_ = nullptr;
};

TEST_F(Loop, LevelsNestFourDeepAndKeepTheirReplies) {
  EXPECT_EQ(dialogAddReply("a", "text"), 1);  // no level
  EXPECT_EQ(dialogEndLevel(), -1);
  for (int i = 0; i < kDialogLevels; ++i) {
    EXPECT_EQ(dialogStart(program_), 0);
    EXPECT_EQ(dialogGetLevel(), i);
  }
  EXPECT_EQ(dialogStart(program_), 1);
  for (int i = 0; i < kDialogLevels - 1; ++i) EXPECT_EQ(dialogEndLevel(), 0);
  ASSERT_EQ(dialogGetLevel(), 0);

  EXPECT_EQ(dialogAddGotoOption("x", "a"), 1);  // no reply yet
  EXPECT_EQ(dialogCurrentReply(), -1);
  dialogSetTitle("Title");
  windowSetFont(0);
  EXPECT_EQ(dialogAddReply("First", "one"), 0);
  EXPECT_EQ(dialogCurrentReply(), -1);  // a named reply is not made current
  dialogSetTitle(nullptr);
  dialogSetTextFlags(kAlignCentre);
  EXPECT_EQ(dialogAddGotoOption("go", "second"), 0);
  EXPECT_EQ(dialogAddProcOption("run", 5), 0);
  EXPECT_EQ(dialogAddProcOptionValue("run", 2, 7), 0);
  EXPECT_EQ(dialogAddReply(nullptr, nullptr), 0);
  EXPECT_EQ(dialogCurrentReply(), 1);  // unnamed: current at once
  EXPECT_EQ(dialogAddReply("SECOND", "two"), 0);
  EXPECT_EQ(dialogReplyCount(), 3);

  DialogReplyView r{};
  ASSERT_TRUE(dialogGetReply(0, &r));
  EXPECT_STREQ(r.title, "Title");
  EXPECT_STREQ(r.name, "First");
  EXPECT_EQ(r.optionCount, 3);
  ASSERT_TRUE(dialogGetReply(1, &r));
  EXPECT_EQ(r.title, nullptr);
  EXPECT_EQ(r.name, nullptr);
  EXPECT_EQ(r.text, nullptr);
  DialogOptionView o{};
  ASSERT_TRUE(dialogGetOption(0, 0, &o));
  EXPECT_EQ(o.kind, kOptionGoto);
  EXPECT_STREQ(o.replyName, "second");
  ASSERT_TRUE(dialogGetOption(0, 2, &o));
  EXPECT_EQ(o.kind, kOptionProcedure);
  EXPECT_EQ(o.procedure, 2);
  EXPECT_EQ(o.value, 7);
  EXPECT_FALSE(dialogGetOption(0, 3, &o));

  EXPECT_EQ(dialogGotoReply("second"), 0);  // without regard to case
  EXPECT_EQ(dialogCurrentReply(), 2);
  EXPECT_EQ(dialogGotoReply("none"), 1);
  EXPECT_EQ(dialogCurrentReply(), 2);
  EXPECT_EQ(dialogGotoReply(nullptr), 0);
  EXPECT_EQ(dialogCurrentReply(), 0);
  dialogGotoReply("second");
  EXPECT_EQ(dialogRestart(), 0);
  EXPECT_EQ(dialogCurrentReply(), 0);
  dialogGotoReply("second");
  EXPECT_EQ(dialogEndLevel(), 0);
  EXPECT_EQ(dialogGetLastPos(), 2 << 16);
  EXPECT_EQ(dialogRestart(), 1);
  EXPECT_EQ(dialogGotoReply(nullptr), 1);
}

// dialogEnd's early ways out read nothing of a level that is not there and
// put the cursor back as it was.
TEST_F(Loop, EarlyEndsKeepTheCursorAsItWas) {
  for (const bool hidden : {false, true}) {
    if (hidden) {
      mouse_hide();
    } else {
      mouse_show();
    }
    EXPECT_EQ(dialogEnd(-1), -1);  // no level
    EXPECT_EQ(mouse_hidden() != 0, hidden);

    const int windows = win_count_windows();
    for (const int position : {5 << 16, 1, -2}) {  // no reply 5; option 1 of one; reply -1
      ASSERT_EQ(dialogStart(program_), 0);
      dialogAddReply(nullptr, "only");
      dialogAddGotoOption("one", "x");
      EXPECT_EQ(dialogEnd(position), -1) << position;
      EXPECT_EQ(dialogGetLevel(), -1);  // the level is ended, nothing shown
      EXPECT_EQ(win_count_windows(), windows);
      EXPECT_EQ(mouse_hidden() != 0, hidden);
    }
  }
  mouse_show();
}

TEST_F(Loop, NoOptionWaitsForAClickOnTheReply) {
  ASSERT_EQ(dialogStart(program_), 0);
  dialogAddReply(nullptr, "Nothing to say.");
  std::vector<TimelineStep> steps;
  click(steps, 30, kOptX, kOptY);  // not on the reply: nothing happens
  click(steps, 60, kReplyClickX, kReplyClickY);
  timeline(steps);
  EXPECT_EQ(dialogEnd(-1), -1);
  EXPECT_GE(dialogtest::g_passes, 70);
  EXPECT_TRUE(g_chosen.empty());
  EXPECT_EQ(dialogGetLevel(), -1);
  EXPECT_EQ(dialogGetLastPos(), -1);  // reply 0, no top option
}

TEST_F(Loop, OneOptionIsChosenByAClickOnTheReply) {
  ASSERT_EQ(dialogStart(program_), 0);
  dialogAddReply(nullptr, "Only one way on.");
  dialogAddGotoOption("On.", "missing");  // a goto without its reply ends it
  const int windows = win_count_windows();
  std::vector<TimelineStep> steps;
  steps.push_back({20, [windows] { EXPECT_EQ(win_count_windows(), windows + 1); }});
  click(steps, 30, kReplyClickX, kReplyClickY);
  timeline(steps);
  EXPECT_EQ(dialogEnd(-1), 1);
  EXPECT_EQ(g_chosen, std::vector<int>{0});
}

TEST_F(Loop, OptionsGoToRepliesAndProceduresRunInOrder) {
  ASSERT_EQ(dialogStart(program_), 0);
  dialogAddReply(nullptr, "Start.");
  dialogAddGotoOption("To the middle.", "middle");
  dialogAddProcOption("Log one.", scriptwin::log_proc(0, 1, 6));
  dialogAddReply("middle", "Middle.");
  dialogAddProcOptionValue("Log two.", scriptwin::log_proc(0, 2, 6), 9);
  dialogAddGotoOption("Back.", "none");
  std::vector<TimelineStep> steps;
  click(steps, 30, kOptX + 20, option_screen_y(0));
  click(steps, 80, kOptX + 20, option_screen_y(0));
  timeline(steps);
  EXPECT_EQ(dialogEnd(-1), 1);  // the procedure went nowhere: the end
  EXPECT_EQ(g_chosen, (std::vector<int>{0, 9}));
  EXPECT_EQ(global(program_, 0), 2);
}

TEST_F(Loop, EscEndsAndTheLastPositionResumes) {
  ASSERT_EQ(dialogStart(program_), 0);
  dialogAddReply(nullptr, "First.");
  dialogAddGotoOption("a", "second");
  dialogAddGotoOption("b", "second");
  dialogAddReply("second", "Second.");
  dialogAddGotoOption("c", "x");
  dialogAddGotoOption("d", "x");
  std::vector<TimelineStep> steps;
  click(steps, 30, kOptX + 20, option_screen_y(1));
  key(steps, 80, kKeyEsc);
  timeline(steps);
  EXPECT_EQ(dialogEnd(-1), -1);
  EXPECT_EQ(dialogGetLevel(), -1);
  EXPECT_EQ(dialogGetLastPos(), 1 << 16);

  // Built again, it starts from there: option 1 of reply 1 is the second.
  ASSERT_EQ(dialogStart(program_), 0);
  dialogAddReply(nullptr, "First.");
  dialogAddGotoOption("a", "x");
  dialogAddReply("second", "Second.");
  dialogAddGotoOption("c", "x");
  dialogAddGotoOption("d", "x");
  steps.clear();
  click(steps, 30, kOptX + 20, option_screen_y(0));
  timeline(steps);
  EXPECT_EQ(dialogEnd(1 << 16 | 1), 1);
  EXPECT_EQ(g_chosen, (std::vector<int>{100, 100}));
  DialogReplyView r{};
  EXPECT_FALSE(dialogGetReply(1, &r));  // freed with the level
}

TEST_F(Loop, OptionsOutsideTheWindowScrollIntoView) {
  // Five one-line options in a window with room for three.
  dialogSetOptionWindow(kOptX, kOptY, kOptW, 60, nullptr);
  ASSERT_EQ(dialogStart(program_), 0);
  dialogAddReply(nullptr, "Many.");
  for (int i = 0; i < 5; ++i) dialogAddGotoOption(("option " + std::to_string(i)).c_str(), "x");
  std::vector<TimelineStep> steps;
  // On the cut fourth nothing is highlighted, and keys are not looked at.
  move(steps, 20, kOptX + 20, option_screen_y(3));
  key(steps, 30, kDialogKeyScrollDown);
  move(steps, 35, 20, 20);
  key(steps, 40, kDialogKeyScrollDown);
  key(steps, 60, kDialogKeyScrollDown);
  key(steps, 80, kDialogKeyScrollDown);  // the last is in view: no further
  key(steps, 100, kDialogKeyScrollUp);
  key(steps, 120, kDialogKeyScrollDown);
  click(steps, 140, kOptX + 20, option_screen_y(2));
  timeline(steps);
  EXPECT_EQ(dialogEnd(-1), 1);
  EXPECT_EQ(g_chosen, std::vector<int>{400});
  EXPECT_EQ(dialogGetLastPos(), 2);  // reply 0, scrolled by two
}

TEST_F(Loop, ATitleMakesTheReplyTwoLinesTaller) {
  for (const char* title : {static_cast<const char*>(nullptr), "Title"}) {
    dialogSetTitle(title);
    ASSERT_EQ(dialogStart(program_), 0);
    dialogAddReply(nullptr, "One line.");
    std::vector<TimelineStep> steps;
    key(steps, 20, kKeyEsc);
    click(steps, 30, kReplyClickX, kReplyClickY);
    timeline(steps);
    dialogEnd(-1);
    EXPECT_EQ(g_reply_height, 10 + 2 * kDialogBorder + (title != nullptr ? 20 : 0));
  }
}

TEST_F(Loop, TimedMessageClosesAfterMoreWholeSecondsThanItsTimeout) {
  const int windows = win_count_windows();
  uint32_t start = host_ticks();
  EXPECT_EQ(dialogShowMessage("Notice", "Closing soon.", 2), 0);
  const uint32_t took = host_ticks() - start;
  EXPECT_GE(took, 3000u);
  EXPECT_LT(took, 3100u);
  EXPECT_EQ(win_count_windows(), windows);
  EXPECT_FALSE(win_buffering_on());

  // Without a timeout a click closes it.
  std::vector<TimelineStep> steps;
  click(steps, 30, 320, 240);
  timeline(steps);
  start = host_ticks();
  EXPECT_EQ(dialogShowMessage(nullptr, "Click me.", 0), 0);
  EXPECT_LT(host_ticks() - start, 1000u);
  EXPECT_EQ(dialogShowMessage(nullptr, nullptr, 0), 0);  // nothing to show
}

// Script procedures as options: one quits the conversation and goes on to a
// reply, which ends at its first key read; one calls sayEnd, which is
// refused inside an option procedure.
TEST_F(Loop, QuitAndSayEndFromOptionProcedures) {
  Program* p = load(R"(.proc start
.proc quits
.proc nests
start:
  set_global
  push 0
  push 0
  stop
quits:
  push_base
  op 0x804C             ; quit: only asks for the end
  push "after"
  op 0x8051
  push 1
  push 0
  store_global
  pop_to_base
  pop_base
  pop_return
nests:
  push_base
  op 0x804D             ; sayEnd of the same level: refused
  push "after"
  op 0x8051
  push 2
  push 1
  store_global
  pop_to_base
  pop_base
  pop_return
)");
  dialogSetOptionWindow(kOptX, kOptY, kOptW, kOptH, nullptr);
  for (const int procedure : {1, 2}) {
    ASSERT_EQ(dialogStart(p), 0);
    dialogAddReply(nullptr, "Choose.");
    dialogAddProcOption("Go.", procedure);
    dialogAddGotoOption("Stay.", "x");
    dialogAddReply("after", "After.");
    dialogAddGotoOption("One.", "x");
    dialogAddGotoOption("Two.", "x");
    std::vector<TimelineStep> steps;
    click(steps, 30, kOptX + 20, option_screen_y(0));
    if (procedure == 2) key(steps, 100, kKeyEsc);
    timeline(steps);
    EXPECT_EQ(dialogEnd(-1), -1) << procedure;
    EXPECT_EQ(dialogGetLevel(), -1);
  }
  EXPECT_EQ(global(p, 0), 1);
  EXPECT_EQ(global(p, 1), 2);
  EXPECT_EQ(p->flags & kProgError, 0) << debug_.text();
}

// A quit of the game ends every wait: the option window (its keys are Esc
// by turns), a reply with one option, and the timed message.
TEST_F(Loop, AQuitOfTheGameEndsEveryWait) {
  for (const int options : {2, 1}) {
    ASSERT_EQ(dialogStart(program_), 0);
    dialogAddReply(nullptr, "Waiting.");
    for (int i = 0; i < options; ++i) dialogAddGotoOption("x", "x");
    std::vector<TimelineStep> steps;
    steps.push_back({30, [] { game_quit_state = kGameQuitOver; }});
    timeline(steps);
    EXPECT_EQ(dialogEnd(-1), -1) << options;
    EXPECT_TRUE(g_chosen.empty());
    game_quit_state = kGameQuitPlaying;
  }
  std::vector<TimelineStep> steps;
  steps.push_back({30, [] { game_quit_state = kGameQuitOver; }});
  timeline(steps);
  EXPECT_EQ(dialogShowMessage("Notice", "No timeout.", 0), 0);
  game_quit_state = kGameQuitPlaying;
}

// The background: the image in 3 x 3 tiles when it loads, else the colour.
TEST_F(Loop, ReplyBackgroundIsTheImageOrTheColour) {
  int corners[2] = {};
  const char* images[2] = {"art\\pictures\\none.pcx", "art\\pictures\\panel_back.pcx"};
  dialogSetReplyColor(2.0f, -1.0f, 0.5f);  // components out of range are held to 0..31
  EXPECT_EQ(dialogGetReplyColor(), 31 << 10 | 0 << 5 | 15);
  for (int i = 0; i < 2; ++i) {
    dialogSetReplyWindow(0, 0, 0, 0, images[i]);
    ASSERT_EQ(dialogStart(program_), 0);
    dialogAddReply(nullptr, "Backed.");
    std::vector<TimelineStep> steps;
    click(steps, 30, kReplyClickX, kReplyClickY);
    timeline(steps);
    dialogEnd(-1);
    corners[i] = g_reply_corner;
  }
  EXPECT_EQ(corners[0], color_table[31 << 10 | 0 << 5 | 15]);
  EXPECT_NE(corners[1], corners[0]);
  EXPECT_NE(corners[1], 0);
}

}  // namespace
