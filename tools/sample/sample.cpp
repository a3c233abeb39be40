/*
 * Keeps the list of sample writers and runs them, all in rank order or one by name, against a root
 * folder. The list fills during static initialisation, when each SAMPLE_WRITER calls
 * register_writer, and is read once the program asks for data. A writer reports failure by
 * returning false, which ends the run. The file and byte helpers below are what writers build
 * their output with.
 */
#include "tools/sample/sample.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace sample {

namespace {

struct Writer {
  const char* name;
  int rank;
  WriterFn fn;
};

// The list is a local static, made on first use, because registrations come from static
// initialisers in several source files whose relative order is not fixed.
std::vector<Writer>& writers() {
  static std::vector<Writer> list;
  return list;
}

bool run(const fs::path& root, const Writer& w) {
  if (!w.fn(root)) {
    std::fprintf(stderr, "sample data: writer '%s' failed\n", w.name);
    return false;
  }
  return true;
}

}  // namespace

bool register_writer(const char* name, int rank, WriterFn fn) {
  writers().push_back({name, rank, fn});
  return true;
}

bool write_all(const fs::path& root) {
  std::error_code ec;
  // A folder that holds an earlier sample set (the build stamps it) is
  // emptied first, so that no file the writers no longer write stays
  // behind and shadows the new set.
  if (fs::exists(root / ".written", ec)) fs::remove_all(root, ec);
  fs::create_directories(root, ec);
  std::vector<Writer> list = writers();
  // Sorting a copy leaves the registry as it was; a stable sort keeps writers of equal rank in
  // registration order.
  std::stable_sort(list.begin(), list.end(),
                   [](const Writer& a, const Writer& b) { return a.rank < b.rank; });
  for (const Writer& w : list) {
    if (!run(root, w)) return false;
  }
  return true;
}

bool write_one(const fs::path& root, std::string_view name) {
  std::error_code ec;
  fs::create_directories(root, ec);
  for (const Writer& w : writers()) {
    if (name == w.name) return run(root, w);
  }
  // A string_view need not end in a zero byte, so the length is passed along with the pointer.
  std::fprintf(stderr, "sample data: no writer '%.*s'\n", int(name.size()), name.data());
  return false;
}

bool write_file(const fs::path& path, const void* data, size_t size) {
  std::error_code ec;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(static_cast<const char*>(data), std::streamsize(size));
  return bool(out);
}

bool write_file(const fs::path& path, std::string_view text) {
  return write_file(path, text.data(), text.size());
}

bool write_file(const fs::path& path, const std::vector<uint8_t>& bytes) {
  return write_file(path, bytes.data(), bytes.size());
}

void put_be16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v >> 8));
  out.push_back(uint8_t(v));
}

// The high half goes first, and put_be16 drops the bits above 16: 0x12345678 gives 12 34 56 78.
void put_be32(std::vector<uint8_t>& out, uint32_t v) {
  put_be16(out, v >> 16);
  put_be16(out, v);
}

void put_le16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

void put_le32(std::vector<uint8_t>& out, uint32_t v) {
  put_le16(out, v);
  put_le16(out, v >> 16);
}

fs::path seed_dir(const fs::path& root, std::string_view name) {
  fs::path dir = root / "seeds" / std::string(name);
  std::error_code ec;
  fs::create_directories(dir, ec);
  return dir;
}

}  // namespace sample
