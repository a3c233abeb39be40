// The scratch folder of a fuzz target: made once in memory (/dev/shm) where
// there is such a folder, else in the system's temporary folder, and
// removed with everything in it when the target ends. (The saves that the
// targets exercise flush to disk: in memory that costs nothing.)
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzzscratch {

// Never destroyed, so that the exit handler that removes it can read it.
inline const std::string& folder() {
  static const std::string* path = [] {
    auto* made =
        new std::string((std::filesystem::temp_directory_path() / "vl-fuzz-XXXXXX").string());
    if (mkdtemp(made->data()) == nullptr) std::abort();
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(folder(), ec);
    });
    return made;
  }();
  return *path;
}

// A file name in the scratch folder.
inline std::string file(const std::string& name) { return folder() + "/" + name; }

}  // namespace fuzzscratch
