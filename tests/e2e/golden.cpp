#include "e2e/golden.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/support.h"

namespace e2e {

namespace {

namespace fs = std::filesystem;

constexpr size_t kDumpSize = 16 + 768 + 640 * 480;

std::string read_gzip(const fs::path& path) {
  std::string out;
  gzFile f = gzopen(path.c_str(), "rb");
  if (f == nullptr) return out;
  char buf[65536];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) out.append(buf, size_t(n));
  gzclose(f);
  return out;
}

bool write_gzip(const fs::path& path, const std::string& bytes) {
  gzFile f = gzopen(path.c_str(), "wb9");
  if (f == nullptr) return false;
  bool ok = gzwrite(f, bytes.data(), unsigned(bytes.size())) == int(bytes.size());
  return gzclose(f) == Z_OK && ok;
}

// A screen dump as a PPM picture through its palette.
void write_ppm(const fs::path& path, const std::string& dump) {
  const int w = 640, h = 480;
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << w << " " << h << "\n255\n";
  const auto* palette = reinterpret_cast<const uint8_t*>(dump.data()) + 16;
  const uint8_t* pixels = palette + 768;
  for (int i = 0; i < w * h; ++i)
    out.write(reinterpret_cast<const char*>(palette + pixels[i] * 3), 3);
}

}  // namespace

void expect_screen(const char* name, const std::string& dump) {
  fs::path golden =
      fs::path(VL_SOURCE_DIR) / "tests/e2e/golden" / (std::string(name) + ".screen.gz");
  const char* update = std::getenv("VL_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    ASSERT_EQ(dump.size(), kDumpSize);
    ASSERT_TRUE(write_gzip(golden, dump));
    write_ppm(fs::current_path() / (std::string(name) + ".ppm"), dump);
    return;
  }
  std::string expected = read_gzip(golden);
  ASSERT_EQ(expected.size(), kDumpSize) << "no reviewed picture " << golden;
  EXPECT_TRUE(dump == expected) << "the screen is not " << name;
}

void expect_pixels(const char* name, const std::string& dump) {
  constexpr size_t kPixelsAt = 16 + 768;
  fs::path golden =
      fs::path(VL_SOURCE_DIR) / "tests/e2e/golden" / (std::string(name) + ".screen.gz");
  std::string expected = read_gzip(golden);
  ASSERT_EQ(expected.size(), kDumpSize) << "no reviewed picture " << golden;
  ASSERT_EQ(dump.size(), kDumpSize);
  EXPECT_TRUE(dump.compare(kPixelsAt, std::string::npos, expected, kPixelsAt) == 0)
      << "the pixels are not " << name;
}

std::vector<std::string> new_game_screens(const testsupport::GameRun& game,
                                          const std::vector<std::pair<int, std::string>>& steps,
                                          const std::string& env) {
  std::string events = testsupport::key_press(3000, "N");
  int last = 3000;
  std::vector<fs::path> dumps;
  for (const auto& [at, what] : steps) {
    if (what == "dump") {
      dumps.push_back(game.dir() / ("map" + std::to_string(dumps.size())));
      events += std::to_string(at) + " dump " + dumps.back().string() + "\n";
    } else if (what.find(' ') != std::string::npos) {
      events += std::to_string(at) + " " + what + "\n";
    } else {
      events += testsupport::key_press(at, what);
    }
    last = at;
  }
  events += testsupport::key_press(last + 500, "F10") +
            testsupport::key_press(last + 700, "Return") + testsupport::key_press(last + 1200, "E");
  auto result = game.run("", events, env);
  EXPECT_EQ(result.code, 0) << result.err;
  std::vector<std::string> out;
  for (const fs::path& p : dumps) out.push_back(testsupport::read_file(p));
  return out;
}

}  // namespace e2e
