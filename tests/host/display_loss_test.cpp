// The real program in a real window on a virtual X display (Xvfb) that goes
// away under it: the program ends by itself, promptly, through its exit
// handlers, without a crash.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/support.h"

namespace {

namespace fs = std::filesystem;
using testsupport::GameRun;

// How long the program may take to end once its display is gone.
constexpr auto kEndLimit = std::chrono::seconds(5);

// The full path of a program on PATH, or "".
std::string find_program(const char* name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    fs::path candidate = fs::path(dirs.substr(start, end - start)) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = end + 1;
  }
  return "";
}

// A virtual X server on a display number of its own choosing.
struct XServer {
  pid_t pid = -1;
  int display = -1;

  explicit XServer(const std::string& program, const fs::path& log) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid = fork();
    if (pid == 0) {
      close(fds[0]);
      FILE* out = std::fopen(log.c_str(), "w");
      if (out != nullptr) {
        dup2(fileno(out), 1);
        dup2(fileno(out), 2);
      }
      std::string fd = std::to_string(fds[1]);
      execl(program.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
            "800x600x24", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    // The server writes its display number once it takes connections.
    std::string number;
    pollfd wait = {fds[0], POLLIN, 0};
    char c;
    while (poll(&wait, 1, 20000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) display = std::atoi(number.c_str());
  }
  void kill_now() {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
  }
  ~XServer() { kill_now(); }
};

}  // namespace

TEST(DisplayLoss, AKilledXServerEndsTheProgramThroughItsExitHandlers) {
  std::string xvfb = find_program("Xvfb");
  ASSERT_FALSE(xvfb.empty()) << "Xvfb is missing: scripts/deps.sh installs it (the test packages)";
  GameRun dir;
  XServer server(xvfb, dir.dir() / "xvfb.log");
  ASSERT_GE(server.display, 0) << testsupport::read_file(dir.dir() / "xvfb.log");

  // The program in a window on that display, on the wall clock; the picture
  // of its window says that it is up.
  fs::path up = dir.dir() / "up.ppm";
  std::string command =
      dir.command("", "300 shot " + up.string() + "\n",
                  "SDL_VIDEODRIVER=x11 DISPLAY=:" + std::to_string(server.display) +
                      " VL_HOST_CLOCK=real ASAN_OPTIONS=detect_leaks=0");
  pid_t game = fork();
  ASSERT_GE(game, 0);
  if (game == 0) {
    setpgid(0, 0);
    int status = std::system(command.c_str());
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 99);
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!(fs::exists(up) && fs::file_size(up) > 0) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  bool came_up = fs::exists(up);

  server.kill_now();
  auto lost = std::chrono::steady_clock::now();
  int status = 0;
  pid_t ended = 0;
  while ((ended = waitpid(game, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() - lost < kEndLimit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (ended == 0) {
    kill(-game, SIGKILL);
    waitpid(game, &status, 0);
  }
  std::string err = testsupport::read_file(dir.dir() / "run.err");
  ASSERT_TRUE(came_up) << err;
  ASSERT_EQ(ended, game) << "the program still ran after its display was gone\n" << err;
  // Its own exit code 1, not a crash (a signal) nor the time limit.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1) << err;
  EXPECT_NE(err.find("host: the display is gone"), std::string::npos) << err;
  // Said by the host's exit handler, which leaves the window alone.
  EXPECT_NE(err.find("host: the window is left to the lost display"), std::string::npos) << err;
}
