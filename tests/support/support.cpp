/*
 * Gives tests their surroundings: scratch folders, captured debug text, a cap on file size, and
 * the built program run as a child process. A GameRun copies the sample data and the executable
 * into its scratch folder, builds a shell line with a fixed environment, and reads the output back
 * from files named by a tag, so a second run under the same tag overwrites the first. The row
 * helpers and colour hooks go through the game's own file layer. The captured text, the folder
 * counter and the lock folder belong to the whole process.
 */
#include "support.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "files/db.h"
#include "platform/color.h"
#include "platform/debug.h"

namespace testsupport {

namespace {

// The stream pointer travels as the integer handle that the read and close hooks turn back into a
// pointer; -1 stands for a failed open.
intptr_t color_open(const char* name, int mode) {
  XFile* f = db_fopen(name, (mode & kColorModeText) ? "rt" : "rb");
  return f != nullptr ? reinterpret_cast<intptr_t>(f) : -1;
}
intptr_t color_read(intptr_t file, void* buffer, size_t size) {
  return intptr_t(db_fread(buffer, 1, size, reinterpret_cast<XFile*>(file)));
}
int color_close(intptr_t file) { return db_fclose(reinterpret_cast<XFile*>(file)); }
// One buffer serves every DebugCapture, and a new one empties it, so keep a single capture alive
// at a time.
std::string captured;
int capture_sink(const char* text) {
  captured += text;
  return 0;
}
std::atomic<int> temp_counter{0};

// The single-instance lock files of a test program go to a folder of its
// own, removed when the program ends, never to /tmp.
struct LockFolder {
  std::filesystem::path path;
  pid_t owner = getpid();  // a forked child (a death test) leaves it alone
  LockFolder() {
    // A death test's child started anew keeps its parent's folder.
    const char* inherited = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    // Both the name and the folder itself are checked, so a runtime folder of the user's own is
    // not mistaken for a parent's and filled with locks.
    if (inherited != nullptr && std::strstr(inherited, "/vl-locks-") != nullptr &&
        std::filesystem::is_directory(inherited, ec)) {
      path = inherited;
      // No process has the id 0, so the destructor leaves the folder to the parent that made it.
      owner = 0;
      return;
    }
    path = std::filesystem::temp_directory_path() / ("vl-locks-" + std::to_string(getpid()));
    std::filesystem::create_directories(path, ec);
    setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
  }
  ~LockFolder() {
    if (getpid() != owner) return;
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};
// Being a global, it is set up before the tests run, and the programs they start inherit the
// variable unless given another.
const LockFolder lock_folder;
}  // namespace

TempDir::TempDir() {
  // There is no current test during a suite's set-up, so the name falls back to "test".
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name =
      info != nullptr ? std::string(info->test_suite_name()) + "." + info->name() : "test";
  for (char& c : name) {
    // Parameterised tests have slashes in their names, which would otherwise make nested folders.
    if (c == '/') c = '_';
  }
  path_ = std::filesystem::temp_directory_path() /
          ("vl-" + name + "-" + std::to_string(getpid()) + "-" + std::to_string(temp_counter++));
  // Process ids come round again, so an ended run may have left a folder of this name.
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  // With an error code the removal reports failure without throwing, which a destructor must not
  // do.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

DebugCapture::DebugCapture() {
  captured.clear();
  debug_register_func(capture_sink);
}

DebugCapture::~DebugCapture() { debug_register_func(nullptr); }

// This refers to the shared buffer: it grows with later output and is emptied by clear or a new
// capture. Copy it to keep it.
const std::string& DebugCapture::text() const { return captured; }

// By default SIGXFSZ ends the process. Ignored, it lets a write past the limit fail with an error
// that the tested code can handle. Just the soft limit is lowered, since an ordinary process could
// not raise the hard one again. The limit holds for every file the process writes.
WriteLimit::WriteLimit(unsigned long bytes) {
  old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit;
  getrlimit(RLIMIT_FSIZE, &limit);
  old_soft_ = limit.rlim_cur;
  limit.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &limit);
}

WriteLimit::~WriteLimit() {
  struct rlimit limit;
  getrlimit(RLIMIT_FSIZE, &limit);
  // The limit goes up before the handler returns, so no write in between meets the low limit with
  // the default action.
  limit.rlim_cur = old_soft_;
  setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, old_handler_);
}

// A file that cannot be opened gives "", the same as an empty one.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string save_row(const std::filesystem::path& path, int (*save)(XFile*)) {
  XFile* stream = db_fopen_trusted(path.c_str(), "wb");
  if (stream == nullptr) return "";
  const int rc = save(stream);
  // Closed before the file is read back, so that buffered bytes have reached it. A failed save
  // gives "" whatever was written.
  db_fclose(stream);
  return rc == 0 ? read_file(path) : "";
}

int load_row(const std::filesystem::path& path, const std::string& bytes, int (*load)(XFile*)) {
  {
    // The inner block closes the file, and so flushes it, before it is opened again. A result of
    // -2 from these early returns means that load was not called.
    std::ofstream out(path, std::ios::binary);
    if (!out.write(bytes.data(), std::streamsize(bytes.size()))) return -2;
  }
  XFile* stream = db_fopen_trusted(path.c_str(), "rb");
  if (stream == nullptr) return -2;
  const int rc = load(stream);
  db_fclose(stream);
  return rc;
}

namespace fs = std::filesystem;

namespace {

// Low byte first: 2C 01 00 00 is 300. The casts stop a signed char from spreading its sign over
// the higher bytes. The caller makes sure that four bytes are there.
uint32_t le32_at(const std::string& bytes, size_t at) {
  return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
         uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}

}  // namespace

// The archive is changed in memory and written after the whole directory has been walked, so a
// malformed one stays as it was, though the loose copies are gone by then. A second call on the
// same folder finds no movie left to rename and returns false.
bool leave_out_movies(const fs::path& game) {
  // The loose copies beside the archive go (the game reads a name from the
  // game's folder when no archive or patch folder has it).
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(game / "art" / "cuts", ec)) {
    if (entry.path().extension() == ".mve") fs::remove(entry.path(), ec);
  }
  // The archive ends with its directory, the directory's size and the
  // archive's size; each record is a name length, the name, a flag byte and
  // three sizes. Each movie's name "art\cuts\<name>.mve" becomes
  // "<name>.mvx": the records stay in their order, as no other name of the
  // folder starts with a movie's.
  const fs::path master = game / "master.dat";
  std::string bytes = read_file(master);
  // The least possible archive: a 4-byte record count and the two closing sizes.
  if (bytes.size() < 12) return false;
  const uint32_t dir_size = le32_at(bytes, bytes.size() - 8);
  // Widened to 64 bits, as a size near the 32-bit limit plus 8 would wrap to a small number and
  // pass.
  if (uint64_t(dir_size) + 8 > bytes.size() || dir_size < 4) return false;
  // With 1000 bytes and a directory of 200, the records' count is at 792 and the directory ends at
  // 992.
  size_t at = bytes.size() - 8 - dir_size;
  const size_t end = bytes.size() - 8;
  const uint32_t count = le32_at(bytes, at);
  at += 4;
  const std::string folder = "art\\cuts\\", extension = ".mve";
  int renamed = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (at + 4 > end) return false;
    const uint32_t length = le32_at(bytes, at);
    at += 4;
    // The 13 bytes are the flag and three 4-byte sizes. The name's length is tested first, so the
    // second subtraction cannot wrap below zero.
    if (length > end - at || end - at - length < 13) return false;
    std::string name = bytes.substr(at, length);
    // Lower case serves the comparison; the archive keeps its own spelling.
    for (char& c : name) c = char(std::tolower(uint8_t(c)));
    if (name.rfind(folder, 0) == 0 && name.size() > extension.size() &&
        name.compare(name.size() - extension.size(), extension.size(), extension) == 0) {
      // One letter changes in place, so the name keeps its length and no offset in the archive
      // moves.
      bytes[at + length - 1] = 'x';
      ++renamed;
    }
    at += length + 13;
  }
  if (renamed == 0) return false;
  std::ofstream out(master, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  return bool(out);
}

GameRun::GameRun(Movies movies) {
  game_ = temp_.path() / "game";
  runtime_ = temp_.path() / "run";
  fs::create_directories(runtime_);
  fs::copy(VL_SAMPLE_DIR, game_, fs::copy_options::recursive);
  if (movies == Movies::kLeftOut && !leave_out_movies(game_)) {
    // A constructor cannot use the ASSERT macros, so the failure is recorded and the set-up goes
    // on.
    ADD_FAILURE() << "the sample's movies could not be left out of " << game_;
  }
  fs::copy_file(VL_EXE_PATH, game_ / "vorlane2");
  fs::permissions(game_ / "vorlane2", fs::perms::owner_all, fs::perm_options::add);
}

std::string GameRun::environment(const std::string& events, const std::string& env,
                                 const std::string& tag) const {
  std::string out =
      "env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy VL_WINDOWED=1 "
      "VL_HOST_CLOCK=virtual VL_RANDOM_SEED=1 XDG_RUNTIME_DIR='" +
      runtime_.string() + "'";
  if (!events.empty()) {
    fs::path script = temp_.path() / (tag + ".events");
    // The unnamed stream closes at the end of the statement, so the script is complete before the
    // program starts.
    std::ofstream(script) << events;
    out += " VL_HOST_EVENTS='" + script.string() + "'";
  }
  // The caller's settings come last, so they win over the fixed ones of the same name.
  return out + " " + env;
}

std::string GameRun::redirections(const std::string& tag) const {
  return " > '" + (temp_.path() / (tag + ".out")).string() + "' 2> '" +
         (temp_.path() / (tag + ".err")).string() + "'";
}

// timeout asks the program to end after kSeconds and kills it 5 seconds later if it is still
// there.
std::string GameRun::command(const std::string& args, const std::string& events,
                             const std::string& env, const std::string& tag) const {
  return "cd '" + game_.string() + "' && " + environment(events, env, tag) + " timeout -k 5 " +
         std::to_string(kSeconds) + " ./vorlane2 " + args + redirections(tag);
}

// No time limit is set here; wait_for puts one on the returned id. A failed fork returns -1, which
// wait_for accepts.
int GameRun::start(const std::string& args, const std::string& events, const std::string& env,
                   const std::string& tag) const {
  // The shell becomes the program, so that its process id is the program's.
  const std::string cmd = "cd '" + game_.string() + "' && exec " + environment(events, env, tag) +
                          " ./vorlane2 " + args + redirections(tag);
  pid_t pid = fork();
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
    // Reached when the shell could not be started. _exit skips the exit handlers and buffers
    // copied from the test program.
    _exit(127);
  }
  return pid;
}

int GameRun::wait_for(int pid, double seconds) {
  // To waitpid, -1 means any child, and to kill it means every process that may be signalled, so a
  // failed fork must stop here.
  if (pid <= 0) return -1;
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      kill(pid, SIGKILL);
      // The killed child is still waited for, or it would stay behind as a zombie.
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

GameRun::Result GameRun::run(const std::string& args, const std::string& events,
                             const std::string& env, const std::string& tag) const {
  auto start = std::chrono::steady_clock::now();
  int status = std::system(command(args, events, env, tag).c_str());
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // timeout itself exits with 124; 137 is 128 + 9, an end by SIGKILL.
  if (code == 124 || code == 137) code = -1;  // ended by the time limit
  return {code, output(tag), read_file(temp_.path() / (tag + ".err")), seconds};
}

std::string GameRun::output(const std::string& tag) const {
  return read_file(temp_.path() / (tag + ".out"));
}

bool GameRun::change_config(const std::string& from, const std::string& to) const {
  fs::path cfg = game_ / "vorlane2.cfg";
  std::string text = read_file(cfg);
  size_t at = text.find(from);
  // A missing text leaves the file untouched. When found, just its first occurrence is replaced.
  if (at == std::string::npos) return false;
  text.replace(at, from.size(), to);
  std::ofstream out(cfg, std::ios::binary | std::ios::trunc);
  out << text;
  return bool(out);
}

// A test calls this first and returns when it gives true: the parent has then run the same test in
// a child and recorded how it went. In the child it gives false, so the body runs there.
bool ran_in_a_fresh_process() {
  constexpr char kMark[] = "VL_FRESH_PROCESS";
  if (std::getenv(kMark) != nullptr) return false;
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter =
      std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  const pid_t pid = fork();
  if (pid == 0) {
    // Set after the fork, so it marks the child alone. Without it the child would start a child in
    // turn, without end.
    setenv(kMark, "1", 1);
    execl("/proc/self/exe", "/proc/self/exe", filter.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << test->name() << " failed in a process of its own";
  return true;
}

size_t count_of(const std::string& text, const std::string& part) {
  size_t n = 0;
  // The search moves on by one character, so overlapping matches count: "aa" is found twice in
  // "aaa".
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The key is held for 50 ms: 100 and "a" give "100 key a down" and "150 key a up".
std::string key_press(int ms, const std::string& key) {
  return std::to_string(ms) + " key " + key + " down\n" + std::to_string(ms + 50) + " key " + key +
         " up\n";
}

void DebugCapture::clear() { captured.clear(); }

void use_file_layer_for_colors() { color_set_file_hooks(color_open, color_read, color_close); }

}  // namespace testsupport
