// Sample PCX pictures: bands, odd widths with padded lines, runs crossing
// line ends, long runs, a file without palette and one of three planes.
#include "tools/sample/pcx.h"

#include "tools/sample/sample.h"

namespace sample {

namespace {

constexpr int kHeaderBytes = 128;
constexpr int kMaxRun = 63;
constexpr uint8_t kRunBits = 0xC0;

int stored_bytes_per_line(const PcxPicture& p) {
  return p.bytes_per_line > 0 ? p.bytes_per_line : (p.width + 1) / 2 * 2;
}

PcxPicture picture(int width, int height, uint8_t (*pixel)(int x, int y)) {
  PcxPicture p;
  p.width = width;
  p.height = height;
  for (int y = 0; y < height; y++) {
    for (int x = 0; x < width; x++) p.pixels.push_back(pixel(x, y));
  }
  p.palette = pcx_ramp_palette(0);
  return p;
}

}  // namespace

std::vector<uint8_t> pcx_ramp_palette(int shift) {
  std::vector<uint8_t> pal;
  for (int i = 0; i < 256; i++) {
    pal.push_back(uint8_t(i + shift));
    pal.push_back(uint8_t(255 - i));
    pal.push_back(uint8_t(i * 7));
  }
  return pal;
}

std::vector<uint8_t> pcx_plane_line(const PcxPicture& picture, int y, int plane) {
  std::vector<uint8_t> line(size_t(stored_bytes_per_line(picture)), 0);
  for (int x = 0; x < picture.width && x < int(line.size()); x++) {
    const uint8_t v = picture.pixels[size_t(y) * picture.width + x];
    line[size_t(x)] = plane == 0 ? v : uint8_t(255 - v);
  }
  return line;
}

std::vector<uint8_t> pcx_encode(const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> out;
  size_t i = 0;
  while (i < bytes.size()) {
    size_t n = 1;
    while (i + n < bytes.size() && n < kMaxRun && bytes[i + n] == bytes[i]) n++;
    if (n == 1 && bytes[i] < kRunBits) {
      out.push_back(bytes[i]);
    } else {
      out.push_back(uint8_t(kRunBits | n));
      out.push_back(bytes[i]);
    }
    i += n;
  }
  return out;
}

std::vector<uint8_t> pcx_header(const PcxPicture& p) {
  std::vector<uint8_t> h;
  h.push_back(10);  // manufacturer
  h.push_back(uint8_t(p.version));
  h.push_back(1);  // run-length encoding
  h.push_back(8);  // bits per pixel
  put_le16(h, 0);
  put_le16(h, 0);
  put_le16(h, uint32_t(p.width - 1));
  put_le16(h, uint32_t(p.height - 1));
  put_le16(h, 72);
  put_le16(h, 72);
  h.resize(64, 0);  // the 16-colour palette, unused
  h.push_back(0);
  h.push_back(uint8_t(p.planes));
  put_le16(h, uint32_t(stored_bytes_per_line(p)));
  put_le16(h, 1);  // colour palette
  put_le16(h, 0);
  put_le16(h, 0);
  h.resize(kHeaderBytes, 0);
  return h;
}

std::vector<uint8_t> pcx_file_bytes(const PcxPicture& p) {
  std::vector<uint8_t> out = pcx_header(p);
  std::vector<uint8_t> all;
  for (int y = 0; y < p.height; y++) {
    std::vector<uint8_t> line;
    for (int plane = 0; plane < p.planes; plane++) {
      const std::vector<uint8_t> part = pcx_plane_line(p, y, plane);
      line.insert(line.end(), part.begin(), part.end());
    }
    if (p.runs_across_lines) {
      all.insert(all.end(), line.begin(), line.end());
    } else {
      const std::vector<uint8_t> packed = pcx_encode(line);
      out.insert(out.end(), packed.begin(), packed.end());
    }
  }
  if (p.runs_across_lines) {
    const std::vector<uint8_t> packed = pcx_encode(all);
    out.insert(out.end(), packed.begin(), packed.end());
  }
  if (!p.palette.empty()) {
    out.push_back(12);
    out.insert(out.end(), p.palette.begin(), p.palette.end());
  }
  return out;
}

std::vector<NamedPcx> sample_pcx_pictures() {
  std::vector<NamedPcx> list;
  // Horizontal bands of four lines' height: runs inside each line.
  list.push_back({"bands.pcx", picture(16, 8, [](int, int y) { return uint8_t(1 + y / 4 * 40); })});
  // Width 13 stored in lines of 14; values from 0xC0 up need a run of one.
  list.push_back(
      {"odd.pcx", picture(13, 7, [](int x, int y) { return uint8_t(x * 19 + y * 53); })});
  // Width 3 stored in lines of 4.
  PcxPicture narrow = picture(3, 4, [](int x, int y) { return uint8_t(10 + x + 3 * y); });
  narrow.bytes_per_line = 4;
  list.push_back({"narrow.pcx", narrow});
  // Runs of 15 pixels in a picture 10 wide: most of them cross a line end.
  PcxPicture across = picture(10, 6, [](int x, int y) { return uint8_t(200 + (y * 10 + x) / 15); });
  across.runs_across_lines = true;
  list.push_back({"across.pcx", across});
  // Lines of 100 equal pixels: runs of 63 and 37.
  list.push_back({"long.pcx", picture(100, 3, [](int, int y) { return uint8_t(250 - y); })});
  // Version 3: no palette stored.
  PcxPicture plain = picture(8, 4, [](int x, int y) { return uint8_t(x == y ? 0 : 5 + x); });
  plain.version = 3;
  plain.palette.clear();
  list.push_back({"nopal.pcx", plain});
  // Three planes: only the first lands in the picture.
  PcxPicture planes = picture(6, 3, [](int x, int y) { return uint8_t(60 + x * 7 + y); });
  planes.planes = 3;
  planes.palette.clear();
  list.push_back({"planes.pcx", planes});
  return list;
}

}  // namespace sample

SAMPLE_WRITER(pcx_pictures, sample::kRankLoose) {
  const sample::fs::path seeds = sample::seed_dir(root, "pcx_decode");
  for (const sample::NamedPcx& p : sample::sample_pcx_pictures()) {
    const std::vector<uint8_t> bytes = sample::pcx_file_bytes(p.picture);
    if (!sample::write_file(root / "art" / "pictures" / p.name, bytes)) return false;
    if (!sample::write_file(seeds / p.name, bytes)) return false;
  }
  return true;
}
