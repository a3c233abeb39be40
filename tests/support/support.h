// Helpers shared by the test programs.
#pragma once

#include <filesystem>
#include <string>

struct XFile;

namespace testsupport {

// A fresh, empty folder for one test, removed when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

// Collects debug_printf output while alive (installs a sink, restores none).
class DebugCapture {
 public:
  DebugCapture();
  ~DebugCapture();
  const std::string& text() const;
  void clear();
};

// While alive, writes past `bytes` of any file fail (the file-size limit,
// with its signal ignored): a full disk in the middle of a save.
class WriteLimit {
 public:
  explicit WriteLimit(unsigned long bytes);
  ~WriteLimit();
  WriteLimit(const WriteLimit&) = delete;
  WriteLimit& operator=(const WriteLimit&) = delete;

 private:
  unsigned long old_soft_;
  void (*old_handler_)(int);
};

// The whole of a file as bytes ("" when it cannot be read).
std::string read_file(const std::filesystem::path& path);

// A saved-game row's writer run into a file: the bytes it wrote, or "" when
// the file does not open or the writer fails.
std::string save_row(const std::filesystem::path& path, int (*save)(XFile*));
// `bytes` put in a file and a saved-game row's reader run over them: its
// result, or -2 when the file cannot be written or opened.
int load_row(const std::filesystem::path& path, const std::string& bytes, int (*load)(XFile*));

// The real program, run headless in a copy of the sample set with the
// program beside it (it reads and writes its configuration there), on a
// replayed event script. The run is a recorded one: the virtual clock and a
// fixed random seed, so that the same script gives the same screens on any
// machine; each key of a script is pressed once.
class GameRun {
 public:
  // The wall-clock limit of a run, against a hang (a recorded run takes a
  // few seconds, more under the sanitizers on a busy machine).
  static constexpr int kSeconds = 120;

  // The sample's movies play at every start, as they do for a player: the
  // logo's fade to black and the three opening movies, after which the main
  // menu stands before the recorded runs' first key at 3000 ms. A test that
  // wants the menu sooner leaves them out.
  enum class Movies { kLeftOut, kKept };
  explicit GameRun(Movies movies = Movies::kKept);
  // The test's own folder, the game's folder in it, and the folder of the
  // single-instance lock files (so that parallel runs do not refuse each
  // other).
  const std::filesystem::path& dir() const { return temp_.path(); }
  const std::filesystem::path& game() const { return game_; }
  const std::filesystem::path& runtime() const { return runtime_; }

  struct Result {
    int code;  // exit code, -1 when it did not end by itself
    std::string out;
    std::string err;
    double seconds;
  };
  // The shell command that runs the program with `args` on the event
  // script `events` (none when empty); standard output and error go to
  // <tag>.out and <tag>.err in dir(). `env` ("NAME=value ...") comes after
  // the defaults and so overrides them.
  std::string command(const std::string& args, const std::string& events,
                      const std::string& env = "", const std::string& tag = "run") const;
  Result run(const std::string& args, const std::string& events, const std::string& env = "",
             const std::string& tag = "run") const;
  // The same run started in the background, without the time limit: the
  // program's process id, -1 when it could not be started.
  int start(const std::string& args, const std::string& events, const std::string& env = "",
            const std::string& tag = "run") const;
  // Waits up to `seconds` for a program started with start() to end: its
  // exit code, or -1 when it was still running (it is then killed).
  static int wait_for(int pid, double seconds);
  // What a run tagged `tag` wrote to its standard output so far.
  std::string output(const std::string& tag = "run") const;
  // Changes a setting of the game's configuration file: the text `from`
  // ("subtitles=0") becomes `to`. False when the file has no such text.
  bool change_config(const std::string& from, const std::string& to) const;

 private:
  // The environment of a run and the redirections of its output.
  std::string environment(const std::string& events, const std::string& env,
                          const std::string& tag) const;
  std::string redirections(const std::string& tag) const;

  TempDir temp_;
  std::filesystem::path game_;
  std::filesystem::path runtime_;
};

// Hides the sample's movies ("art\cuts\*.mve" in master.dat) in a copy of
// the sample set at `game`, so that the game finds none of them (see
// GameRun::Movies). False when the archive is not as the sample writes it.
bool leave_out_movies(const std::filesystem::path& game);

// Makes the colour tables read their files through the file layer
// (db_fopen and the search list), as the game has them read.
void use_file_layer_for_colors();

// For a test that needs a fresh process (state that stays fixed for a
// process's life): false inside the fresh run, so the test goes on there;
// elsewhere runs this test program again with only the current test and
// expects it to pass, then true (the caller returns).
bool ran_in_a_fresh_process();

// How often `part` stands in `text` (overlapping places counted).
size_t count_of(const std::string& text, const std::string& part);

// An event script line pressing and releasing a key (an SDL scancode name,
// see host.h) at `ms`.
std::string key_press(int ms, const std::string& key);

}  // namespace testsupport
