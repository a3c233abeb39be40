// Fuzz target: the character editor's karma tables "data\\karmavar.txt" and
// "data\\genrep.txt" as its set-up reads them. The input is the karma lines,
// a zero byte, then the title lines (no zero byte: both get the whole input).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "files/db.h"
#include "files/xfile.h"
#include "scratch.h"
#include "screens/charedit_internal.h"

namespace {

namespace fs = std::filesystem;

const fs::path& root() {
  static const fs::path path = fuzzscratch::folder();
  return path;
}

bool set_up() {
  fs::create_directories(root() / "data" / "data");
  return db_init((root() / "data").c_str(), nullptr, nullptr, 0) == 0;
}

bool put(const char* name, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen((root() / "data" / "data" / name).c_str(), "wb");
  if (f == nullptr) return false;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace charedit_detail;
  static const bool ready = set_up();
  if (!ready) return 0;
  const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(data, 0, size));
  const size_t first = zero != nullptr ? size_t(zero - data) : size;
  const uint8_t* second = zero != nullptr ? zero + 1 : data;
  const size_t second_size = zero != nullptr ? size - first - 1 : size;
  if (!put("karmavar.txt", data, first) || !put("genrep.txt", second, second_size)) return 0;
  xfile_forget_names();

  if (CharEditLoadKarmaVars() == 0) {
    const KarmaVar* vars = ce_karma_vars();
    for (int i = 1; i < ce_karma_var_count(); ++i) {
      if (vars[i - 1].global > vars[i].global) __builtin_trap();
    }
  }
  if (CharEditLoadGenRep() == 0) {
    for (int karma : {INT32_MIN, -51, -50, -1, 0, 1, 50, 100, INT32_MAX}) ce_genrep_title(karma);
  }
  CharEditFreeKarmaVars();
  CharEditFreeGenRep();
  return 0;
}
