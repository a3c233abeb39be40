// Seeds for the IFF texture reader of the window manager: a small picture
// stored plainly and the same picture packed with ByteRun1.
#include <cstdint>
#include <vector>

#include "tools/sample/sample.h"

namespace {

std::vector<uint8_t> iff_picture(int width, int height, bool packed) {
  std::vector<uint8_t> body;
  std::vector<uint8_t> pixels;
  for (int i = 0; i < width * height; ++i) pixels.push_back(static_cast<uint8_t>((i / 5) * 11));
  if (!packed) {
    body = pixels;
  } else {
    // Runs of five equal bytes become repeats; a literal run closes it.
    for (size_t i = 0; i + 5 <= pixels.size(); i += 5) {
      body.push_back(static_cast<uint8_t>(257 - 5));
      body.push_back(pixels[i]);
    }
    const size_t rest = pixels.size() % 5;
    if (rest > 0) {
      body.push_back(static_cast<uint8_t>(rest - 1));
      body.insert(body.end(), pixels.end() - rest, pixels.end());
    }
  }
  std::vector<uint8_t> out = {'F', 'O', 'R', 'M', 0, 0, 0, 0, 'P', 'B', 'M', ' '};
  auto chunk = [&](const char* tag, const std::vector<uint8_t>& data) {
    out.insert(out.end(), tag, tag + 4);
    sample::put_be32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
  };
  std::vector<uint8_t> bmhd;
  sample::put_be16(bmhd, width);
  sample::put_be16(bmhd, height);
  bmhd.insert(bmhd.end(), {0, 0, 0, 0, 8, 0, static_cast<uint8_t>(packed ? 1 : 0), 0});
  bmhd.resize(20, 0);
  chunk("BMHD", bmhd);
  std::vector<uint8_t> cmap;
  for (int i = 0; i < 256; ++i)
    cmap.insert(cmap.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)});
  chunk("CMAP", cmap);
  chunk("BODY", body);
  return out;
}

}  // namespace

SAMPLE_WRITER(win_iff, sample::kRankLast) {
  const sample::fs::path seeds = sample::seed_dir(root, "win_iff");
  return sample::write_file(seeds / "plain.iff", iff_picture(13, 7, false)) &&
         sample::write_file(seeds / "packed.iff", iff_picture(13, 7, true));
}
