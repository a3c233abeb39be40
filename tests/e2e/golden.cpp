#include "e2e/golden.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/screen.h"
#include "support/support.h"

namespace e2e {

namespace fs = std::filesystem;

namespace {

const fs::path kGolden = fs::path(VL_SOURCE_DIR) / "tests/e2e/golden";

}  // namespace

void expect_screen(const char* name, const std::string& dump) {
  testsupport::expect_picture(kGolden, name, dump, testsupport::Picture::kDump,
                              testsupport::Compare::kAll, fs::current_path());
}

void expect_pixels(const char* name, const std::string& dump) {
  testsupport::expect_picture(kGolden, name, dump, testsupport::Picture::kDump,
                              testsupport::Compare::kPixels, fs::current_path());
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
