// The sample conversation run from its script on recorded input: the
// greeting, an option highlighted by the mouse and chosen, the reply with
// one option, a procedure option that opens a nested level and then goes
// to another reply, and Esc; every screen against a reviewed picture, and
// the procedures in the order they ran.
#include "int/dialog/dialog_fixture.h"
#include "tools/sample/dialog_scripts.h"

namespace {

using dialogtest::DialogTest;

// The option window of talk.int is at (127, 335); with the border of 7 and
// the 10-pixel lines of the test font, option k starts 7 + 15k pixels down.
constexpr int kOptionX = 200;
int option_y(int k) { return 335 + 7 + 15 * k + 4; }
// The computed reply window: 300 wide, centred, 50 pixels down.
constexpr int kReplyX = 320;
constexpr int kReplyY = 56;

std::string click(int ms, int x, int y) {
  return std::to_string(ms) + " move " + std::to_string(x) + " " + std::to_string(y) + "\n" +
         std::to_string(ms + 50) + " button 1 down\n" + std::to_string(ms + 100) + " button 1 up\n";
}

TEST_F(DialogTest, ConversationOnRecordedInput) {
  std::string events =
      "100 move 600 20\n"
      "200 dump greeting\n";
  events += "300 move " + std::to_string(kOptionX) + " " + std::to_string(option_y(0)) + "\n";
  events += "400 dump highlighted\n";
  events += "500 button 1 down\n550 button 1 up\n";  // "Where does it go?"
  events += "700 dump route\n";
  events += click(800, kReplyX, kReplyY);        // "Thank you." back to the greeting
  events += click(1100, kOptionX, option_y(1));  // "Is there anyone else to ask?"
  events += "1450 dump nested\n";
  events += click(1500, kReplyX, kReplyY);  // the clerk's one option
  events += "1800 dump harbour\n";
  events += "1900 key Escape down\n1950 key Escape up\n";
  play(events);
  Program* p = load(sample::talk_script_source(), "talk.int");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->flags & kProgError, 0) << debug_.text();
  expect_dump("greeting");
  expect_dump("highlighted");
  expect_dump("route");
  expect_dump("nested");
  expect_dump("harbour");
  // ask_clerk 1, clerk_done 2, ask_clerk again 3, the start after the end 5.
  EXPECT_EQ(global(p, 0), 1235);
  // The resume position: the harbour reply (2), its first option.
  EXPECT_EQ(global(p, 1), 2 << 16);
  EXPECT_EQ(dialogGetLevel(), -1);
}

TEST_F(DialogTest, GoodbyeEndsTheConversationFromItsProcedure) {
  std::string events = click(100, kOptionX, option_y(2));
  play(events);
  Program* p = load(sample::talk_script_source(), "talk.int");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(global(p, 0), 45);
  EXPECT_EQ(global(p, 1), 0);
  EXPECT_EQ(dialogGetLevel(), -1);
}

}  // namespace
