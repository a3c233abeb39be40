// The scratch folder of a fuzz target: made once in memory (/dev/shm) where
// there is such a folder, else in the system's temporary folder, and
// removed with everything in it when the target ends. (The saves that the
// targets exercise flush to disk: in memory that costs nothing.)
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "files/db.h"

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

// Writes a file under the scratch folder (its folders made): true when all
// of it was written.
inline bool put(const std::string& name, std::string_view bytes) {
  const std::filesystem::path path = file(name);
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && written;
}

// The input's bytes as a file under the scratch folder.
inline bool put(const std::string& name, const uint8_t* data, size_t size) {
  return put(name, std::string_view(reinterpret_cast<const char*>(data), size));
}

// A file under the scratch folder read whole ("" when it cannot be read).
inline std::string get(const std::string& name) {
  std::string bytes;
  FILE* f = std::fopen(file(name).c_str(), "rb");
  if (f == nullptr) return bytes;
  char block[4096];
  size_t n = 0;
  while ((n = std::fread(block, 1, sizeof(block), f)) > 0) bytes.append(block, n);
  std::fclose(f);
  return bytes;
}

// A saved-game row's reader run over a scratch file: its result, or -2 when
// the file does not open.
inline int load_row(const std::string& name, int (*load)(XFile*)) {
  XFile* stream = db_fopen_trusted(file(name).c_str(), "rb");
  if (stream == nullptr) return -2;
  const int result = load(stream);
  db_fclose(stream);
  return result;
}

// The bytes a saved-game row's writer writes into a scratch file; a writer
// that fails stops the target.
inline std::string save_row(const std::string& name, int (*save)(XFile*)) {
  XFile* stream = db_fopen_trusted(file(name).c_str(), "wb");
  if (stream == nullptr) return "";
  const int result = save(stream);
  db_fclose(stream);
  if (result != 0) __builtin_trap();
  return get(name);
}

// The file layer over the scratch folder, set up at the first call: true
// when it stands.
inline bool files_ready() {
  static const bool ready = db_init(folder().c_str(), nullptr, nullptr, 0) == 0;
  return ready;
}

// The byte between the parts of an input that stands for several files
// (the ASCII record separator); the sample's seeds use the same.
constexpr char kPartSeparator = '\x1e';

// The parts of an input: cut at each separator, `count` parts at most (the
// last keeps the rest, separators and all); missing parts are empty.
inline std::vector<std::string> parts(const uint8_t* data, size_t size, size_t count) {
  std::vector<std::string> out(count);
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  for (size_t i = 0; i + 1 < count; ++i) {
    const size_t cut = rest.find(kPartSeparator);
    if (cut == std::string_view::npos) {
      out[i] = std::string(rest);
      return out;
    }
    out[i] = std::string(rest.substr(0, cut));
    rest.remove_prefix(cut + 1);
  }
  if (count > 0) out[count - 1] = std::string(rest);
  return out;
}

}  // namespace fuzzscratch
