// The program entry's argument split.
#include "platform/winmain.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/win.h"
#include "support/support.h"
#include "win_fixture.h"

namespace {

// Runs one command line through the split and the free, and returns the tokens as copies. The
// checks are EXPECT because gtest's ASSERT macros only work in functions that return void.
std::vector<std::string> split(const char* line) {
  // Starting at -1 and null means the count can only come from the split, while the later zero and
  // null checks test what freeing leaves behind.
  ArgList list{-1, nullptr};
  EXPECT_EQ(winmain_split_args(list, line), 1) << line;
  std::vector<std::string> out;
  // The strings are copied before the free, which resets the list.
  for (int i = 0; i < list.argc; ++i) out.push_back(list.argv[i]);
  winmain_free_args(list);
  EXPECT_EQ(list.argc, 0);
  EXPECT_EQ(list.argv, nullptr);
  return out;
}

TEST(WinMainArgs, SplitAtBlanksAndTabsWithQuotesOrdinary) {
  char path[4096];
  size_t length = host_program_path(path, sizeof path);
  ASSERT_GT(length, 0u);
  ASSERT_LT(length, sizeof path);
  struct Case {
    const char* line;
    std::vector<std::string> tokens;  // after argv[0]
  } cases[] = {
      {"", {}},
      {"   \t ", {}},
      {"a", {"a"}},
      {"one two", {"one", "two"}},
      {"  lead and trail  ", {"lead", "and", "trail"}},
      {"tab\tsplit\t\tdouble", {"tab", "split", "double"}},
      {"\"quoted blank\"", {"\"quoted", "blank\""}},
      {"say=\"a\\ b\"", {"say=\"a\\", "b\""}},
      {"preferences.violence_level=0", {"preferences.violence_level=0"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got = split(c.line);
    // One more than the tokens listed, for argv[0]. Stopping here on a mismatch keeps the indexing
    // below in range.
    ASSERT_EQ(got.size(), c.tokens.size() + 1) << "\"" << c.line << "\"";
    EXPECT_EQ(got[0], std::string(path)) << "argv[0] is the program file";
    for (size_t i = 0; i < c.tokens.size(); ++i) EXPECT_EQ(got[i + 1], c.tokens[i]) << c.line;
  }
  // A null line acts like an empty one: argv[0] alone.
  EXPECT_EQ(split(nullptr).size(), 1u);
}

TEST(WinMainArgs, LongTokensAreKeptWhole) {
  std::string longer(5000, 'x');
  std::vector<std::string> got = split((longer + " y").c_str());
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[1], longer);
}

// The program's file name is kept whole, also past 255 characters: the test
// program runs itself again from a folder with a long name.
TEST(WinMainArgs, ProgramNameIsNotCut) {
  // The variable marks the copy started below, which checks its own path and returns before it
  // could start another.
  if (std::getenv("VL_LONG_NAME_CHILD") != nullptr) {
    std::vector<std::string> got = split("");
    char path[4096];
    size_t length = host_program_path(path, sizeof path);
    ASSERT_GT(length, 255u);
    EXPECT_EQ(got[0], std::string(path, length));
    return;
  }
  testsupport::TempDir dir;
  // The two folders and the file name come to 120 + 1 + 120 + 1 + 22 = 264 characters even before
  // the temporary folder, yet each single name stays below 255.
  std::filesystem::path folder = dir.path() / std::string(120, 'd') / std::string(120, 'e');
  std::filesystem::create_directories(folder);
  std::filesystem::path copy = folder / "winmain_long_name_copy";
  std::filesystem::copy_file("/proc/self/exe", copy);
  ASSERT_GT(copy.string().size(), 255u);
  pid_t pid = fork();
  if (pid == 0) {
    // Set after the fork, so the parent's environment stays unchanged.
    setenv("VL_LONG_NAME_CHILD", "1", 1);
    execl(copy.c_str(), copy.c_str(), "--gtest_filter=WinMainArgs.ProgramNameIsNotCut",
          static_cast<char*>(nullptr));
    // Reached only if execl fails; 127 then fails the parent's exit status check.
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(WinMainSignals, FatalSignalShutsDownOnceThenTakesItsCourse) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int sig : {SIGSEGV, SIGILL, SIGABRT}) {
    // Both conditions count: the text shows that the first raise returned, the signal that the
    // second one killed the process. Reaching exit(0) would fail the test.
    EXPECT_EXIT(
        {
          winmain_install_signal_handlers();
          raise(sig);  // handled: the library is shut down and the program goes on
          std::fprintf(stderr, "survived the first\n");
          raise(sig);  // the default action now
          std::exit(0);
        },
        ::testing::KilledBySignal(sig), "survived the first")
        << sig;
  }
}

TEST(WinMainArgs, VersionIsAccepted) { EXPECT_EQ(winmain_check_version(), 1); }

}  // namespace

namespace {

using WinMainActivation = wintest::WinFixture;

// Switching away stops the blits and releases the mouse; switching back
// takes the mouse again and redraws the whole screen.
TEST_F(WinMainActivation, SwitchingAwayAndBackRedrawsTheScreen) {
  host_set_activate_handler(winmain_on_activate);
  const int id = win_add(100, 50, 200, 120, 0, 0);
  ASSERT_NE(id, -1);
  pattern(id);
  win_draw(id);
  // Painted before the window changes, so it also serves as the expected screen while the program
  // is inactive.
  wintest::Picture want;
  want.paint(id, false);
  ASSERT_EQ(first_difference(screen(), want.px, wintest::kW), "");

  host_inject_focus(false);
  // The injected focus change is checked only after the pump has run.
  host_pump_events();
  EXPECT_EQ(program_active, 0);
  HostMouseState mouse;
  EXPECT_FALSE(host_mouse_read(&mouse));  // released
  win_fill(id, 0, 0, 200, 120, 9);
  win_draw(id);  // nothing reaches the screen
  ASSERT_EQ(first_difference(screen(), want.px, wintest::kW), "");
  // What the display lost meanwhile.
  HostSurface s;
  ASSERT_TRUE(host_screen_lock(&s));
  // Row by row, since the pitch may exceed the width. Overwriting the whole screen means that
  // redrawing the window alone would leave 77s around it.
  for (int y = 0; y < s.height; ++y) std::memset(s.pixels + y * s.pitch, 77, s.width);
  host_screen_unlock();

  host_inject_focus(true);
  host_pump_events();
  EXPECT_EQ(program_active, 1);
  EXPECT_TRUE(host_mouse_read(&mouse));  // taken again
  // A fresh picture, because the window was filled with 9 while inactive and the redraw must show
  // that.
  wintest::Picture after;
  after.paint(id, false);
  EXPECT_EQ(first_difference(screen(), after.px, wintest::kW), "");
  host_set_activate_handler(nullptr);
}

}  // namespace
