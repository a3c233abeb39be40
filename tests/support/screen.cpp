/*
 * Checks, compares and stores whole 640x480 palette screens. Bytes count as a dump by their size
 * alone, and the pixel helpers rest on that test. The main path is expect_picture: after the size
 * check it either writes the reviewed gzip anew or unpacks it and stops at the first differing
 * byte, leaving a PNG to look at. The PNG is put together by hand over zlib.
 */
#include "support/screen.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "platform/host/host.h"

namespace testsupport {

namespace fs = std::filesystem;

// The view points into the caller's bytes and must not outlive them. A whole dump is exactly 16 +
// 768 + 307200 = 307984 bytes.
std::string_view dump_pixels(std::string_view dump) {
  if (dump.size() != kDumpSize) return {};
  return dump.substr(kPixelsAt);
}

uint8_t dump_pixel(std::string_view dump, int x, int y) {
  const std::string_view pixels = dump_pixels(dump);
  if (pixels.empty() || x < 0 || x >= kScreenW || y < 0 || y >= kScreenH) {
    ADD_FAILURE() << "no pixel (" << x << ", " << y << ") in a dump of " << dump.size() << " bytes";
    return 0;
  }
  // Pixel (10, 2) is byte 2 * 640 + 10 = 1290. The cast keeps values above 127 from turning
  // negative where char is signed.
  return uint8_t(pixels[size_t(y) * kScreenW + size_t(x)]);
}

bool same_pixels(std::string_view a, std::string_view b) {
  const std::string_view pa = dump_pixels(a);
  // Two broken dumps both give an empty view and would compare equal, hence the test for empty
  // first.
  return !pa.empty() && pa == dump_pixels(b);
}

std::string screen_with_palette() {
  std::string out(kPaletteBytes + size_t(kScreenW) * kScreenH, '\0');
  auto* bytes = reinterpret_cast<uint8_t*>(out.data());
  host_palette_get(0, 256, bytes);
  EXPECT_TRUE(host_screen_read(bytes + kPaletteBytes, size_t(kScreenW) * kScreenH));
  return out;
}

std::string read_gzip(const fs::path& path) {
  std::string out;
  gzFile f = gzopen(path.c_str(), "rb");
  if (f == nullptr) return out;
  char buf[65536];
  // gzread gives 0 at the end and a negative number on an error, so n is signed and both end the
  // loop. A damaged file gives what was unpacked until then, which expect_picture notices by the
  // size.
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) out.append(buf, size_t(n));
  gzclose(f);
  return out;
}

bool write_gzip(const fs::path& path, std::string_view bytes) {
  gzFile f = gzopen(path.c_str(), "wb9");
  if (f == nullptr) return false;
  const bool ok = gzwrite(f, bytes.data(), unsigned(bytes.size())) == int(bytes.size());
  // gzclose writes out what zlib still holds, so a full disk may show only here. It stands first
  // so that the file is closed even after a failed write.
  return gzclose(f) == Z_OK && ok;
}

namespace {

// PNG numbers have the high byte first: 640 is written 00 00 02 80.
void put_be32(std::string& out, uint32_t v) {
  for (int i = 3; i >= 0; --i) out.push_back(char(uint8_t(v >> (8 * i))));
}

// The length counts the data alone, while the checksum covers the type and the data. The type must
// have four characters.
void png_chunk(std::string& out, const char* type, const std::string& data) {
  put_be32(out, uint32_t(data.size()));
  const std::string body = std::string(type, 4) + data;
  out += body;
  put_be32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

}  // namespace

void write_png(const fs::path& path, std::string_view picture) {
  if (picture.size() != kPaletteBytes + size_t(kScreenW) * kScreenH) return;
  const auto* palette = reinterpret_cast<const uint8_t*>(picture.data());
  const uint8_t* pixels = palette + kPaletteBytes;
  std::vector<uint8_t> raw;
  raw.reserve(size_t(kScreenH) * (1 + 3 * kScreenW));
  for (int y = 0; y < kScreenH; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < kScreenW; ++x) {
      const uint8_t* c = palette + size_t(pixels[y * kScreenW + x]) * 3;
      raw.insert(raw.end(), c, c + 3);
    }
  }
  // compressBound gives the worst case. compress then sets size to the bytes used, and the string
  // is cut to that.
  uLongf size = compressBound(uLong(raw.size()));
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &size, raw.data(), uLong(raw.size()));
  packed.resize(size);
  std::string png = "\x89PNG\r\n\x1A\n";
  std::string header;
  put_be32(header, kScreenW);
  put_be32(header, kScreenH);
  // The length is given because the text holds zero bytes; without it the string would end after
  // two.
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB
  png_chunk(png, "IHDR", header);
  png_chunk(png, "IDAT", packed);
  png_chunk(png, "IEND", "");
  std::ofstream(path, std::ios::binary).write(png.data(), std::streamsize(png.size()));
}

void expect_picture(const fs::path& folder, const std::string& name, std::string_view got,
                    Picture kind, Compare what, const fs::path& look) {
  const size_t palette_at = kind == Picture::kDump ? kDumpHeader : 0;
  const size_t size = palette_at + kPaletteBytes + size_t(kScreenW) * kScreenH;
  ASSERT_EQ(got.size(), size) << "no whole screen for " << name;
  const std::string_view shown = got.substr(palette_at);
  const fs::path golden = folder / (name + ".screen.gz");
  const char* update = std::getenv("VL_UPDATE_GOLDEN");
  // A comparison of pixels alone does not rewrite the reviewed file, even with the variable set;
  // it goes on to compare.
  if (update != nullptr && std::string(update) == "1" && what == Compare::kAll) {
    fs::create_directories(folder);
    ASSERT_TRUE(write_gzip(golden, got));
    write_png(look / (name + ".png"), shown);
    return;
  }
  const std::string want = read_gzip(golden);
  ASSERT_EQ(want.size(), size) << "no reviewed picture " << golden;
  // In a dump, byte 46 is palette entry (46 - 16) / 3 = 10, and byte 2074 is pixel 2074 - 784 =
  // 1290, at (10, 2).
  const size_t from = what == Compare::kPixels ? palette_at + kPaletteBytes : 0;
  for (size_t i = from; i < size; ++i) {
    if (got[i] == want[i]) continue;
    if (i < palette_at) {
      ADD_FAILURE() << name << ": the dump's header differs at byte " << i;
    } else if (i < palette_at + kPaletteBytes) {
      ADD_FAILURE() << name << ": the palette differs at entry " << (i - palette_at) / 3;
    } else {
      const size_t p = i - palette_at - kPaletteBytes;
      ADD_FAILURE() << name << ": the screen differs first at (" << p % kScreenW << ", "
                    << p / kScreenW << "): " << int(uint8_t(got[i])) << ", not "
                    << int(uint8_t(want[i]));
    }
    write_png(look / (name + ".got.png"), shown);
    return;
  }
}

}  // namespace testsupport
