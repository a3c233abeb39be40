// Helpers shared by the test programs.
#pragma once

#include <filesystem>
#include <string>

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

}  // namespace testsupport
