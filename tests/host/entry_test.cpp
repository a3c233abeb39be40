// The real program, started headless on the sample data with a replayed
// event script: what reaches the window, Esc, and the single-instance guard.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/host.h"
#include "support/support.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

// A started copy of the program, its standard output and error in a file.
struct Child {
  pid_t pid = -1;
  fs::path output;
};

// Starts the program in the sample folder with the host's headless drivers,
// the lock files in `runtime` and the event script `events`.
Child start(const fs::path& runtime, const fs::path& events, const std::string& name,
            const char* video_driver = "dummy") {
  Child child;
  child.output = runtime / (name + ".out");
  std::vector<std::string> env = {
      std::string("SDL_VIDEODRIVER=") + video_driver, "SDL_AUDIODRIVER=dummy", "VL_WINDOWED=1",
      "XDG_RUNTIME_DIR=" + runtime.string(), "VL_HOST_EVENTS=" + events.string()};
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    bool ours = false;
    for (const char* key :
         {"SDL_VIDEODRIVER=", "SDL_AUDIODRIVER=", "VL_WINDOWED=", "XDG_RUNTIME_DIR=",
          "VL_HOST_EVENTS=", "DISPLAY=", "WAYLAND_DISPLAY="}) {
      ours = ours || entry.rfind(key, 0) == 0;
    }
    if (!ours) env.push_back(entry);
  }
  // Each test runs its own copy of the program and the sample set: the
  // program writes its configuration beside itself at exit. The timed keys
  // here are meant for the main menu, so the opening movies are left out.
  fs::path game = runtime / "game";
  if (!fs::exists(game)) {
    fs::copy(VL_SAMPLE_DIR, game, fs::copy_options::recursive);
    EXPECT_TRUE(testsupport::leave_out_movies(game));
    fs::copy_file(VL_EXE_PATH, game / "vorlane2");
  }
  std::string exe_path = (game / "vorlane2").string();
  child.pid = fork();
  if (child.pid == 0) {
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    FILE* out = std::fopen(child.output.c_str(), "w");
    if (out == nullptr || chdir(game.c_str()) != 0) _exit(120);
    dup2(fileno(out), 1);
    dup2(fileno(out), 2);
    char* exe = exe_path.data();
    char* argv[] = {exe, nullptr};
    execve(exe, argv, envp.data());
    _exit(121);
  }
  return child;
}

// The exit code, or -1 when the copy did not end within `seconds` (it is
// then killed).
int wait_for(const Child& child, double seconds) {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    int status = 0;
    pid_t done = waitpid(child.pid, &status, WNOHANG);
    if (done == child.pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (std::chrono::steady_clock::now() > until) {
      kill(child.pid, SIGKILL);
      waitpid(child.pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

TEST(Entry, ShowsThePaletteAndLeavesOnEscape) {
  testsupport::TempDir dir;
  fs::path dump = dir.path() / "screen.dump";
  fs::path shot = dir.path() / "window.ppm";
  fs::path events = dir.path() / "events.txt";
  std::ofstream(events) << "500 dump " << dump.string() << "\n"
                        << "500 shot " << shot.string() << "\n"
                        << "700 key Escape down\n"
                        << "720 key Escape up\n";
  Child child = start(dir.path(), events, "run");
  int code = wait_for(child, 20);
  std::vector<uint8_t> output = read_all(child.output);
  ASSERT_EQ(code, 0) << std::string(output.begin(), output.end());

  // The screen dump: header, palette, 640 x 480 pixels.
  std::vector<uint8_t> d = read_all(dump);
  ASSERT_EQ(d.size(), 16u + 768u + 640u * 480u);
  ASSERT_EQ(std::string(d.begin(), d.begin() + 8), "VLSCREEN");
  auto le32 = [&](size_t at) { return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | d[at + 3] << 24; };
  EXPECT_EQ(le32(8), 640);
  EXPECT_EQ(le32(12), 480);
  const uint8_t* palette = d.data() + 16;
  const uint8_t* pixels = palette + 768;

  // The palette on the display is "color.pal"'s, each 6-bit component times
  // four (entries the file marks unused are black).
  std::vector<uint8_t> pal = read_all(fs::path(VL_SAMPLE_DIR) / "color.pal");
  ASSERT_GE(pal.size(), 768u);
  for (int i = 0; i < 768; ++i) {
    int entry = i / 3;
    bool used = pal[entry * 3] <= 63 && pal[entry * 3 + 1] <= 63 && pal[entry * 3 + 2] <= 63;
    EXPECT_EQ(palette[i], used ? pal[i] * 4 : 0) << "palette byte " << i;
  }
  // Something is drawn.
  int drawn = 0;
  for (int i = 0; i < 640 * 480; ++i) drawn += pixels[i] != pixels[0];
  EXPECT_GT(drawn, 100);

  // What the window shows: every screen pixel through the palette, the 4:3
  // screen filling the 640 x 480 window.
  std::vector<uint8_t> ppm = read_all(shot);
  std::string header = "P6\n640 480\n255\n";
  ASSERT_EQ(ppm.size(), header.size() + 640u * 480u * 3u);
  ASSERT_EQ(std::string(ppm.begin(), ppm.begin() + header.size()), header);
  std::vector<uint8_t> expected(header.begin(), header.end());
  for (int i = 0; i < 640 * 480; ++i) {
    const uint8_t* c = palette + pixels[i] * 3;
    expected.insert(expected.end(), c, c + 3);
  }
  EXPECT_TRUE(ppm == expected) << "the window differs from the screen through its palette";
}

TEST(Entry, SecondCopyPastStartUpEndsWithOneAndSaysWhy) {
  testsupport::TempDir dir;
  fs::path ready = dir.path() / "ready.dump";
  fs::path first_events = dir.path() / "first.txt";
  // The first copy stays up long enough that even a slow second start on a
  // busy machine still finds it running.
  std::ofstream(first_events) << "0 dump " << ready.string() << "\n"
                              << "20000 quit\n";
  fs::path second_events = dir.path() / "second.txt";
  std::ofstream(second_events) << "0 quit\n";

  Child first = start(dir.path(), first_events, "first");
  for (int i = 0; i < 12000 && !fs::exists(ready); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(fs::exists(ready)) << "the first copy did not come up";

  Child second = start(dir.path(), second_events, "second");
  // Past start-up the platform's guard is open and the game's own guard
  // refuses the copy, with the game's result 1, before it starts anything;
  // it says why, and nothing else.
  EXPECT_EQ(wait_for(second, 60), 1);
  std::vector<uint8_t> said = read_all(second.output);
  EXPECT_EQ(std::string(said.begin(), said.end()),
            "Another copy of the game is running; this one ends.\n");

  EXPECT_EQ(wait_for(first, 60), 0);
}

TEST(Entry, SecondCopyDuringStartUpEndsWithZero) {
  // A first copy still starting up holds the platform's guard.
  testsupport::TempDir dir;
  ASSERT_EQ(setenv("XDG_RUNTIME_DIR", dir.str().c_str(), 1), 0);
  int guard = host_lock_acquire("YRN57DISDK");
  ASSERT_GT(guard, 0);
  fs::path events = dir.path() / "events.txt";
  std::ofstream(events) << "0 quit\n";
  Child second = start(dir.path(), events, "second");
  EXPECT_EQ(wait_for(second, 10), 0);
  EXPECT_TRUE(read_all(second.output).empty()) << "the second copy said something";
  host_lock_release(guard);
}

TEST(Entry, MissingDisplayLibraryIsReported) {
  testsupport::TempDir dir;
  fs::path events = dir.path() / "events.txt";
  std::ofstream(events) << "0 quit\n";
  Child child = start(dir.path(), events, "nodisplay", "no-such-driver");
  EXPECT_EQ(wait_for(child, 10), 1);
  std::vector<uint8_t> out = read_all(child.output);
  std::string text(out.begin(), out.end());
  EXPECT_NE(text.find("Could not load DirectX: This program requires Windows 95 with DirectX 3.0a "
                      "or later or Windows NT version 4.0 with Service Pack 3 or greater.\n"),
            std::string::npos)
      << text;
}

}  // namespace

// Ctrl-C and SIGTERM end the program promptly through its exit handlers
// (the display restored), with 128 + the signal's number.
TEST(Entry, InterruptAndTerminateEndTheProgramPromptly) {
  for (int number : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(number);
    testsupport::TempDir dir;
    fs::path ready = dir.path() / "ready.dump";
    fs::path events = dir.path() / "events.txt";
    std::ofstream(events) << "0 dump " << ready.string() << "\n";
    Child child = start(dir.path(), events, "run");
    for (int i = 0; i < 1000 && !fs::exists(ready); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(fs::exists(ready)) << "the program did not come up";
    kill(child.pid, number);
    EXPECT_EQ(wait_for(child, 5), 128 + number);
    std::vector<uint8_t> output = read_all(child.output);
    EXPECT_NE(std::string(output.begin(), output.end()).find("ended by signal"), std::string::npos);
  }
}
