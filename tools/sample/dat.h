// .dat archive writer for the sample data and for tests: entries stored as
// they are or deflated (zlib format), the little-endian directory at the end,
// sorted in the lookup order (ASCII capitals folded to small letters, then
// unsigned bytes). The lower-level pieces are public so that tests can build
// damaged archives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/sample/sample.h"

namespace sample {

struct DatMember {
  std::string name;  // folders separated by '\'
  std::vector<uint8_t> data;
  bool compress;
};

// One directory record as it is written.
struct DatRecord {
  std::string name;
  uint8_t flags;  // bit 0: compressed
  uint32_t length;
  uint32_t packed_length;
  uint32_t offset;
};

// The lookup order of archive names.
bool dat_name_less(const std::string& a, const std::string& b);

// zlib-format deflate of data (level 9).
std::vector<uint8_t> zlib_compress(const std::vector<uint8_t>& data);

// The directory bytes: the entry count, then each record.
std::vector<uint8_t> dat_directory(const std::vector<DatRecord>& records);

// data, then the directory, then the trailer {directory size, archive size}.
// archive_size -1 means the whole file.
std::vector<uint8_t> dat_assemble(const std::vector<uint8_t>& data,
                                  const std::vector<DatRecord>& records, int64_t archive_size = -1);

// A whole archive of members, sorted unless keep_order. The records written
// are stored in *records when not null.
std::vector<uint8_t> build_dat(std::vector<DatMember> members, bool keep_order = false,
                               std::vector<DatRecord>* records = nullptr);

bool write_dat(const fs::path& path, const std::vector<DatMember>& members);

}  // namespace sample
