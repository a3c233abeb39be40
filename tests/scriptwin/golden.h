// Reviewed screen pictures of the script window tests: the 8-bit screen and
// its palette, kept gzipped in tests/scriptwin/golden/. With
// VL_UPDATE_GOLDEN=1 a picture is written anew, with a PNG copy in the
// given folder to look at; a picture that differs is written there too.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/host/host.h"

namespace scriptwin {

constexpr int kScreenW = 640;
constexpr int kScreenH = 480;

// The layout that the rest of the helpers rely on is 256 palette entries of three bytes (768 in
// all), then one index byte per pixel, row by row, 307968 bytes in total.
inline std::vector<uint8_t> screen_with_palette() {
  std::vector<uint8_t> out(768 + kScreenW * kScreenH);
  host_palette_get(0, 256, out.data());
  EXPECT_TRUE(host_screen_read(out.data() + 768, size_t(kScreenW) * kScreenH));
  return out;
}

// PNG stores its integers high byte first: 640 goes out as 00 00 02 80.
inline void put_be32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 3; i >= 0; --i) out.push_back(uint8_t(v >> (8 * i)));
}

// The length counts the data alone, while the checksum covers the type and the data, so those two
// are joined before the sum is taken.
inline void png_chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& d) {
  put_be32(out, uint32_t(d.size()));
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), d.begin(), d.end());
  out.insert(out.end(), body.begin(), body.end());
  put_be32(out, uint32_t(crc32(0, body.data(), uInt(body.size()))));
}

// The picture as an RGB PNG through its palette.
inline void write_png(const std::filesystem::path& path, const std::vector<uint8_t>& picture) {
  std::vector<uint8_t> raw;
  for (int y = 0; y < kScreenH; ++y) {
    // Each PNG row starts with its filter type; 0 means the bytes are stored as they are. A row is
    // thus 1 + 640 * 3 = 1921 bytes.
    raw.push_back(0);
    for (int x = 0; x < kScreenW; ++x) {
      const uint8_t* c = &picture[size_t(picture[768 + y * kScreenW + x]) * 3];
      raw.insert(raw.end(), c, c + 3);
    }
  }
  // The size goes in as the room available and comes back as the bytes used, hence the resize
  // after packing.
  uLongf size = compressBound(uLong(raw.size()));
  std::vector<uint8_t> packed(size);
  compress(packed.data(), &size, raw.data(), uLong(raw.size()));
  packed.resize(size);
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  put_be32(header, kScreenW);
  put_be32(header, kScreenH);
  // Eight bits per channel, colour type 2 (RGB), then the standard compression and filter methods
  // and no interlacing.
  header.insert(header.end(), {8, 2, 0, 0, 0});
  png_chunk(png, "IHDR", header);
  png_chunk(png, "IDAT", packed);
  png_chunk(png, "IEND", {});
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}

// A file that cannot be opened gives an empty result, and a read error ends the loop with what
// came so far; the caller's size check catches both.
inline std::vector<uint8_t> read_gzip(const std::filesystem::path& path) {
  std::vector<uint8_t> out;
  gzFile f = gzopen(path.c_str(), "rb");
  if (f == nullptr) return out;
  uint8_t buf[65536];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) out.insert(out.end(), buf, buf + n);
  gzclose(f);
  return out;
}

inline bool write_gzip(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  gzFile f = gzopen(path.c_str(), "wb9");
  if (f == nullptr) return false;
  const bool ok = gzwrite(f, bytes.data(), unsigned(bytes.size())) == int(bytes.size());
  // Closing flushes the last data, so its result counts too. It stands first in the condition so
  // that the file is closed even after a short write.
  return gzclose(f) == Z_OK && ok;
}

// Compares the screen with the reviewed picture `name` (or writes it anew).
inline void expect_screen(const std::string& name, const std::filesystem::path& png_folder) {
  const std::vector<uint8_t> got = screen_with_palette();
  const std::filesystem::path golden =
      std::filesystem::path(VL_SOURCE_DIR) / "tests/scriptwin/golden" / (name + ".screen.gz");
  const char* update = std::getenv("VL_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    std::filesystem::create_directories(golden.parent_path());
    // A fatal check returns from this helper alone; the calling test goes on.
    ASSERT_TRUE(write_gzip(golden, got));
    write_png(png_folder / (name + ".png"), got);
    return;
  }
  const std::vector<uint8_t> want = read_gzip(golden);
  // Equal sizes are also what makes indexing both pictures with one counter valid below.
  ASSERT_EQ(want.size(), got.size()) << "no reviewed picture " << golden;
  // The first difference ends the comparison. Byte 2053 is pixel 1285, which is reported as (5,
  // 2).
  for (size_t i = 0; i < got.size(); ++i) {
    if (got[i] == want[i]) continue;
    if (i < 768) {
      ADD_FAILURE() << name << ": palette differs at entry " << i / 3;
    } else {
      const size_t p = i - 768;
      ADD_FAILURE() << name << ": first difference at (" << p % kScreenW << ", " << p / kScreenW
                    << "): got " << int(got[i]) << ", want " << int(want[i]);
    }
    write_png(png_folder / (name + ".got.png"), got);
    return;
  }
}

}  // namespace scriptwin
