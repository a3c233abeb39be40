// The real program on recorded input in a new game: the hot keys that stand
// act, and game time passes (one tick every 100 ms of the program's clock).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "e2e/golden.h"
#include "support/support.h"

namespace {

// What follows the first occurrence of `text` in `out`, or npos.
size_t after(const std::string& out, const std::string& text, size_t from = 0) {
  size_t at = out.find(text, from);
  return at == std::string::npos ? at : at + text.size();
}

}  // namespace

// 'n' starts a new game at 8:24 on 25 July 2241. '/' shows the date; F12
// writes a screen picture; F1 shows help until the next key; 69 s later '/' shows 8:25 (the clock
// takes a tick at the first frame 100 ms or more after the last, so it runs a little slow); Ctrl-V
// shows the version; F10 and Enter answer the quit box; 'e' leaves the menu.
TEST(GameCore, HotKeysActAndGameTimePasses) {
  testsupport::GameRun game;
  std::string script = testsupport::key_press(3000, "N") + testsupport::key_press(6000, "/") +
                       testsupport::key_press(6500, "F12") + testsupport::key_press(7000, "F1") +
                       testsupport::key_press(8000, "Space") + testsupport::key_press(75000, "/") +
                       // Left Ctrl (224) held over V.
                       "75500 key 224 down\n75550 key V down\n75600 key V up\n"
                       "75650 key 224 up\n" +
                       testsupport::key_press(76000, "F10") +
                       testsupport::key_press(76500, "Return") + testsupport::key_press(77500, "E");
  // Over a minute of the program's clock: more than the usual limit of the
  // wall clock may pass under the sanitizers on a busy machine.
  std::string cmd = game.command("", e2e::taking_first_premade(script), "DEBUGACTIVE=screen");
  const std::string usual = "timeout -k 5 " + std::to_string(testsupport::GameRun::kSeconds) + " ";
  size_t at = cmd.find(usual);
  ASSERT_NE(at, std::string::npos);
  cmd.replace(at, usual.size(), "timeout -k 5 280 ");
  int status = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::string out = game.output();
  size_t first = after(out, "July: 25/2241 8:24\n");
  ASSERT_NE(first, std::string::npos) << out;
  size_t picture = after(out, "Screen picture saved.", first);
  EXPECT_NE(picture, std::string::npos) << out;
  size_t second = after(out, "July: 25/2241 8:25\n", first);
  ASSERT_NE(second, std::string::npos) << out;
  EXPECT_NE(after(out, "VORLANE II 1.02 \nDec 11 1998 16:54:30\n", second), std::string::npos)
      << out;
  EXPECT_NE(after(out, "\nGame Exit\n", second), std::string::npos) << out;
}
