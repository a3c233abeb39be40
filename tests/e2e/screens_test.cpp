// What a person sees: the real program, run headless on the sample data and
// driven by a recorded event script, with its 8-bit screen compared exactly
// against reviewed pictures kept in tests/e2e/golden/.
//
// To accept a changed picture after reviewing it, run the test with
// VL_UPDATE_GOLDEN=1: the picture is written anew, together with a PPM copy
// beside the build's test folder to look at.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/support.h"

namespace {

namespace fs = std::filesystem;

constexpr int kScanE = 8;  // 'e': exit on the main menu
constexpr int kDumpEvery = 250;
constexpr int kDumps = 20;

std::vector<uint8_t> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

std::vector<uint8_t> read_gzip(const fs::path& path) {
  std::vector<uint8_t> out;
  gzFile f = gzopen(path.c_str(), "rb");
  if (f == nullptr) return out;
  uint8_t buf[65536];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) out.insert(out.end(), buf, buf + n);
  gzclose(f);
  return out;
}

bool write_gzip(const fs::path& path, const std::vector<uint8_t>& bytes) {
  gzFile f = gzopen(path.c_str(), "wb9");
  if (f == nullptr) return false;
  bool ok = gzwrite(f, bytes.data(), unsigned(bytes.size())) == int(bytes.size());
  return gzclose(f) == Z_OK && ok;
}

// A screen dump as a PPM picture through its palette.
void write_ppm(const fs::path& path, const std::vector<uint8_t>& dump) {
  const int w = 640, h = 480;
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << w << " " << h << "\n255\n";
  const uint8_t* palette = dump.data() + 16;
  const uint8_t* pixels = palette + 768;
  for (int i = 0; i < w * h; ++i)
    out.write(reinterpret_cast<const char*>(palette + pixels[i] * 3), 3);
}

// Runs the program in a copy of the sample set with an event script that
// dumps the screen every kDumpEvery ms and presses `key` from `key_at` on
// (repeated, since a busy machine may start slowly). Returns the dumps made.
std::vector<std::vector<uint8_t>> run_and_dump(const testsupport::TempDir& dir, int key_at) {
  fs::path game = dir.path() / "game";
  fs::copy(VL_SAMPLE_DIR, game, fs::copy_options::recursive);
  fs::copy_file(VL_EXE_PATH, game / "vorlane2");
  // The script's lines run in file order, so they are written in time order.
  std::multimap<int, std::string> lines;
  for (int i = 1; i <= kDumps; ++i) {
    lines.emplace(i * kDumpEvery, "dump " + (dir.path() / ("s" + std::to_string(i))).string());
  }
  for (int delay : {0, 1000, 2500, 5000, 9000}) {
    lines.emplace(key_at + delay, "key " + std::to_string(kScanE) + " down");
    lines.emplace(key_at + delay + 50, "key " + std::to_string(kScanE) + " up");
  }
  fs::path events = dir.path() / "events.txt";
  std::ofstream script(events);
  for (const auto& [at, line] : lines) script << at << " " << line << "\n";
  script.close();
  std::string cmd = "cd '" + game.string() +
                    "' && env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy VL_WINDOWED=1 "
                    "XDG_RUNTIME_DIR='" +
                    dir.str() + "' VL_HOST_EVENTS='" + events.string() +
                    "' timeout 40 ./vorlane2 > '" + (dir.path() / "out.txt").string() + "' 2>&1";
  int status = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::vector<std::vector<uint8_t>> dumps;
  for (int i = 1; i <= kDumps; ++i) {
    fs::path p = dir.path() / ("s" + std::to_string(i));
    if (fs::exists(p)) dumps.push_back(read_file(p));
  }
  return dumps;
}

void expect_screen_seen(const char* name, const std::vector<std::vector<uint8_t>>& dumps,
                        int index_for_update) {
  fs::path golden =
      fs::path(VL_SOURCE_DIR) / "tests/e2e/golden" / (std::string(name) + ".screen.gz");
  const char* update = std::getenv("VL_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    ASSERT_LT(size_t(index_for_update), dumps.size());
    ASSERT_TRUE(write_gzip(golden, dumps[index_for_update]));
    write_ppm(fs::current_path() / (std::string(name) + ".ppm"), dumps[index_for_update]);
    return;
  }
  std::vector<uint8_t> expected = read_gzip(golden);
  ASSERT_EQ(expected.size(), 16u + 768u + 640u * 480u) << "no reviewed picture " << golden;
  bool seen = false;
  for (const auto& d : dumps) seen = seen || d == expected;
  EXPECT_TRUE(seen) << "none of the " << dumps.size() << " screens showed " << name;
}

}  // namespace

TEST(Screens, MainMenuAsAPersonSeesIt) {
  testsupport::TempDir dir;
  // The menu stands from well before 2500 ms; the exit key goes then.
  auto dumps = run_and_dump(dir, 2500);
  ASSERT_FALSE(dumps.empty());
  expect_screen_seen("main_menu", dumps, 2500 / kDumpEvery - 1);
}
