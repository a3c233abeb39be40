// A scratch folder of the benchmarks' own holding parts of the sample data
// set, removed when the benchmark program ends.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>

#include "tools/sample/sample.h"

inline std::filesystem::path bench_sample_folder(const char* name,
                                                 std::initializer_list<const char*> parts) {
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() /
      ("bench_" + std::string(name) + "_" + std::to_string(getpid()));
  for (const char* part : parts) sample::write_one(root, part);
  static std::filesystem::path removed;
  removed = root;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(removed, ec);
  });
  return root;
}
