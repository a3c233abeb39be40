#include "support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>

#include "platform/debug.h"

namespace testsupport {

namespace {
std::string captured;
int capture_sink(const char* text) {
  captured += text;
  return 0;
}
std::atomic<int> temp_counter{0};
}  // namespace

TempDir::TempDir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name =
      info != nullptr ? std::string(info->test_suite_name()) + "." + info->name() : "test";
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  path_ = std::filesystem::temp_directory_path() /
          ("vl-" + name + "-" + std::to_string(getpid()) + "-" + std::to_string(temp_counter++));
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

DebugCapture::DebugCapture() {
  captured.clear();
  debug_register_func(capture_sink);
}

DebugCapture::~DebugCapture() { debug_register_func(nullptr); }

const std::string& DebugCapture::text() const { return captured; }

void DebugCapture::clear() { captured.clear(); }

}  // namespace testsupport
