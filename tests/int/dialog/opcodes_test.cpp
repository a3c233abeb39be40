// The dialogue opcodes from assembled scripts: every wrong argument ends
// that script alone with its own error text, and right arguments reach the
// dialogue as the script gave them.
#include <cstring>
#include <string>

#include "int/dialog/dialog_fixture.h"
#include "platform/win.h"

namespace {

using dialogtest::DialogTest;

// Builds a small script around a few lines of opcodes, runs it and looks at what it left behind.
// This fixture's load runs the script before it returns, so a test can check the error flag, the
// globals and the dialogue's state straight after run. Levels and replies belong to the dialogue
// and not to the script's own stacks, so they can still be read once the script has stopped.
class DialogOpcodes : public DialogTest {
 protected:
  // A start procedure of `body` (then exit), beside six empty procedures.
  Program* run(const std::string& body, const char* name = "say.int") {
    // The order of the .proc lines gives the procedure numbers: start is 0 and p1 to p6 are 1 to
    // 6. So `push 5` names p5, and 7 is the first number without a procedure.
    std::string src = ".proc start\n";
    for (int i = 1; i <= 6; ++i) src += ".proc p" + std::to_string(i) + "\n";
    // set_global and push 0 make global 0, which a body can fill with store_global. The exit ends
    // a body that has no stop of its own.
    src += "start:\n  set_global\n  push 0\n" + body + "\n  exit\n";
    for (int i = 1; i <= 6; ++i)
      src += "p" + std::to_string(i) + ":\n  push_base\n  pop_to_base\n  pop_base\n  pop_return\n";
    return load(src, name);
  }
  static bool failed(Program* p) { return (p->flags & kProgError) != 0; }
};

// A failing script and the text it must log: the pushes are assembler lines, with arguments before
// their opcode, and the error is what follows "Error during execution: " in the log.
struct ErrorCase {
  const char* pushes;
  const char* error;
};

TEST_F(DialogOpcodes, WrongArgumentsEndTheScriptWithTheirText) {
  // The first case opens five levels where four can nest, so the fifth start fails. In the scroll
  // cases the numbers in the texts count the images after x and y: "arg 1" is the third push and
  // "arg 4" the sixth.
  const ErrorCase cases[] = {
      {"op 0x804E\n op 0x804E\n op 0x804E\n op 0x804E\n op 0x804E", "Error starting dialog."},
      {"push 0\n op 0x804F\n push 0\n op 0x804F\n push 0\n op 0x804F\n push 0\n op 0x804F\n"
       " push 0\n op 0x804F",
       "Error starting dialog."},
      {"push \"far\"\n op 0x8051", "Error during goto, couldn't find reply target far\n"},
      {"op 0x804E\n push \"far\"\n op 0x8051",
       "Error during goto, couldn't find reply target far\n"},
      {"push 0\n push \"text\"\n op 0x8052", "Error setting option."},
      {"op 0x804E\n push \"t\"\n push 1.5\n op 0x8053", "Invalid arg 2 to sayOption"},
      {"op 0x804E\n push \"t\"\n push \"r\"\n op 0x8053", "Error setting option."},
      {"op 0x804E\n push 0\n push 0\n op 0x8052\n push \"t\"\n push 7\n op 0x8053",
       "Error setting option."},
      {"op 0x804E\n push 0\n push 0\n op 0x8052\n push \"t\"\n push -1\n op 0x8053",
       "Error setting option."},
      {"push 0\n push 0\n push 0\n push 0\n push 1.0\n op 0x8055",
       "Invalid arg 5 given to sayreplywindow"},
      {"push 0\n push 0\n push 0\n push 0\n push 3\n op 0x8055",
       "Invalid arg 5 given to sayreplywindow"},
      {"push 0\n push 0\n push 0\n push 0\n push 1.0\n op 0x8056",
       "Invalid arg 5 given to sayoptionwindow"},
      {"push 1.0\n push 0\n op 0x8057", "Invalid arg 1 given to sayborder"},
      {"push 0\n push \"y\"\n op 0x8057", "Invalid arg 2 given to sayborder"},
      {"push 0\n push 0\n push 5\n push 0\n push 0\n push 0\n op 0x8058",
       "Invalid arg 1 given to sayscrollup"},
      {"push 0\n push 0\n push 0\n push -1\n push 0\n push 0\n op 0x8058",
       "Invalid arg 2 given to sayscrollup"},
      {"push 0\n push 0\n push 0\n push 0\n push 2\n push 0\n op 0x8058",
       "Invalid arg 3 given to sayscrollup"},
      {"push 0\n push 0\n push 0\n push 0\n push 0\n push 2\n op 0x8058",
       "Invalid arg 4 given to sayscrollup"},
      {"push 0\n push 0\n push 0\n push 0\n push 0\n push 0.5\n op 0x8058",
       "Invalid arg 4 given to sayscrollup"},
      {"push 0\n push 0\n push 9\n push 0\n push 0\n push 0\n op 0x8059",
       "Invalid arg 1 given to sayscrolldown"},
      {"push 0\n push 0\n push 0\n push 9\n push 0\n push 0\n op 0x8059",
       "Invalid arg 2 given to sayscrolldown"},
      {"push 0\n push 0\n push 0\n push 0\n push 9\n push 0\n op 0x8059",
       "Invalid arg 3 given to sayscrolldown"},
      {"push 0\n push 0\n push 0\n push 0\n push 0\n push 1.5\n op 0x8059",
       "Invalid arg 4 given to sayscrolldown"},
      {"push 0.5\n op 0x805A", "Invalid arg 1 given to saysetspacing"},
      {"push 1\n push 0\n push 0\n op 0x805B", "Invalid type given to sayoptioncolor"},
      {"push 0\n push 0\n push \"b\"\n op 0x805C", "Invalid type given to sayreplycolor"},
      {"op 0x805D", "Error restarting option"},
      {"push \"f\"\n op 0x805F", "Invalid arg 1 given to sayreplyflags"},
      {"push 1.0\n op 0x8060", "Invalid arg 1 given to sayoptionflags"},
  };
  // A second script runs beside every failing one and is not touched.
  Program* bystander = run("  stop", "bystander.int");
  // Levels are shared by the cases, so each round closes what its script left open. A leftover
  // level would let 0x8052 succeed in the case that expects it to fail for want of one.
  for (const ErrorCase& c : cases) {
    // Several cases share a text such as "Error setting option.", so an old log could satisfy the
    // search below for a script that logged nothing.
    debug_.clear();
    Program* p = run(std::string("  ") + c.pushes);
    ASSERT_NE(p, nullptr) << c.pushes;
    EXPECT_TRUE(failed(p)) << c.pushes;
    EXPECT_NE(debug_.text().find(std::string("Error during execution: ") + c.error),
              std::string::npos)
        << c.pushes << "\n"
        << debug_.text();
    EXPECT_FALSE(failed(bystander));
    while (dialogGetLevel() != -1) dialogEndLevel();
  }
}

TEST_F(DialogOpcodes, ArgumentsReachTheDialogue) {
  // Arguments are pushed from first to last: name before text for a reply, text before target for
  // an option. The type of the target picks the kind of option: 5 is a procedure, "start" the name
  // of a reply.
  Program* p = run(R"(  op 0x804E
  push "Title"
  op 0x8050
  push "start"
  push "Text"
  op 0x8052
  push "Run five."
  push 5
  op 0x8053             ; sayOption: procedure 5 of this program
  push "Go."
  push "start"
  op 0x8053             ; sayOption: go to a reply
  push 0
  push 1.0
  op 0x8052             ; neither a name nor a text
  push 1
  push 2
  push 3
  push 4
  push 0
  op 0x8055             ; sayreplywindow without an image
  push 5
  push 6
  push 7
  push 8
  push "opt.pcx"
  op 0x8056
  push 3
  push 4
  op 0x8057             ; sayborder
  push 9
  op 0x805A             ; saysetspacing
  push 1
  push 2
  push "up1"
  push 0
  push 1.5
  push -1
  op 0x8058             ; sayscrollup: a float is no image, -1 the flag
  push 3
  push 4
  push 0
  push "down2"
  push 0
  push "down4"
  op 0x8059
  push 1.0
  push 0.5
  push 0
  op 0x805C             ; sayreplycolor
  push 0
  push 0
  push 0.25
  op 0x805B             ; sayoptioncolor
  push 2
  op 0x805F             ; sayreplyflags: the option alignment
  op 0x805D             ; restart
  stop)");
  ASSERT_FALSE(failed(p)) << debug_.text();
  ASSERT_EQ(dialogGetLevel(), 0);
  DialogReplyView r{};
  ASSERT_TRUE(dialogGetReply(0, &r));
  EXPECT_STREQ(r.title, "Title");
  EXPECT_STREQ(r.name, "start");
  EXPECT_STREQ(r.text, "Text");
  DialogOptionView o{};
  ASSERT_TRUE(dialogGetOption(0, 0, &o));
  EXPECT_EQ(o.kind, kOptionProcedure);
  EXPECT_EQ(o.procedure, 5);
  EXPECT_STREQ(o.text, "Run five.");
  ASSERT_TRUE(dialogGetOption(0, 1, &o));
  EXPECT_EQ(o.kind, kOptionGoto);
  EXPECT_STREQ(o.replyName, "start");
  ASSERT_TRUE(dialogGetReply(1, &r));
  EXPECT_EQ(r.name, nullptr);
  EXPECT_EQ(r.text, nullptr);
  // The unnamed reply 1 became current as it was added, so a 0 here shows that the restart at the
  // end of the script took effect.
  EXPECT_EQ(dialogCurrentReply(), 0);

  // The pushes 1, 2, 3, 4 are x, y, width and height, and the 0 after them stands for no image.
  const DialogWindowSettings reply = dialogGetReplyWindow();
  EXPECT_EQ(reply.x, 1);
  EXPECT_EQ(reply.height, 4);
  EXPECT_EQ(reply.image, nullptr);
  const DialogWindowSettings option = dialogGetOptionWindow();
  EXPECT_EQ(option.width, 7);
  EXPECT_STREQ(option.image, "opt.pcx");
  const DialogScrollSettings up = dialogGetScrollUp();
  EXPECT_EQ(up.x, 1);
  EXPECT_EQ(up.y, 2);
  EXPECT_STREQ(up.images[0], "up1");
  EXPECT_EQ(up.images[1], nullptr);
  EXPECT_EQ(up.images[2], nullptr);
  EXPECT_EQ(up.images[3], nullptr);
  // The fourth image argument does two jobs: -1 sets the flag and leaves the image null, while the
  // string "down4" below is kept as an image with the flag at 0.
  EXPECT_EQ(up.flag, 1);
  const DialogScrollSettings down = dialogGetScrollDown();
  EXPECT_EQ(down.images[0], nullptr);
  EXPECT_STREQ(down.images[1], "down2");
  EXPECT_STREQ(down.images[3], "down4");
  EXPECT_EQ(down.flag, 0);
  // Each component is scaled to 0..31 and cut to a whole number: 1.0 gives 31, and 0.5 gives 15.5,
  // kept as 15. The first lands in the top five bits of fifteen.
  EXPECT_EQ(dialogGetReplyColor(), 31 << 10 | 15 << 5 | 0);
  // 0.25 * 31 is 7.75, cut to 7. As the third component it fills the lowest five bits and needs no
  // shift.
  EXPECT_EQ(dialogGetOptionColor(), 7);
  EXPECT_EQ(dialogGetTextFlags(), kAlignCentre);
  // Closing the dialogue also drops its window settings, here the scroll image "up1".
  dialogClose();
  EXPECT_EQ(dialogGetScrollUp().images[0], nullptr);
}

// 0x804F gives sayEnd its position; 0x804E starts from reply 0. A position
// outside the replies ends the level before anything is shown; 0x805E then
// pushes the resume position.
TEST_F(DialogOpcodes, StartPositionsAndTheResumePosition) {
  const int windows = win_count_windows();
  // A position holds the reply in its high 16 bits and the option in the low ones, so 0x50000 is
  // reply 5, option 0. With a single reply added, that reply does not exist.
  Program* p = run(R"(  op 0x804E
  op 0x804D             ; no reply 0: ended at once
  op 0x805E
  push 0
  store_global
  push 0x50000
  op 0x804F
  push 0
  push "only"
  op 0x8052
  op 0x804D             ; no reply 5
  op 0x804E
  op 0x804C             ; quit outside a conversation ends the level
  push 2
  op 0x8061             ; sayMsgTimeout
  stop)");
  ASSERT_FALSE(failed(p)) << debug_.text();
  // Three levels were started, and each was ended by its own sayEnd or quit; one left open would
  // show here.
  EXPECT_EQ(dialogGetLevel(), -1);
  EXPECT_EQ(global(p, 0), -1 << 16);  // the ended level had no current reply
  EXPECT_EQ(win_count_windows(), windows);
}

// The timed message of 0x8054 waits the seconds of sayMsgTimeout.
TEST_F(DialogOpcodes, TimedMessageFromAScript) {
  // The clock spans loading as well, since load returns after the script has shown its message and
  // the message has closed.
  const uint32_t start = host_ticks();
  Program* p = run(R"(  push 1
  op 0x8061
  push "Notice"
  push "Closing."
  op 0x8054)");
  ASSERT_FALSE(failed(p)) << debug_.text();
  const uint32_t took = host_ticks() - start;
  // The message closes once more whole seconds have passed than the timeout, so a timeout of 1
  // lasts until second 2.
  EXPECT_GE(took, 2000u);
  EXPECT_LT(took, 2200u);
}

}  // namespace
