// The sample mouse cursors: PCX images and their definition files.
#include "tools/sample/cursors.h"

#include "tools/sample/sample.h"

namespace sample {

// Cube entries 32 + 36 r + 6 g + b of the sample palette, none of them grey
// and none a colour that the cycled entries 229-254 also hold.
const uint8_t kCursorColorIndex[kCursorFrames] = {176, 62, 37, 206, 67, 217, 83, 150};

namespace {

constexpr int kCubeLevels[6] = {0, 12, 25, 38, 51, 63};

PcxPicture cursor_picture(uint8_t (*pixel)(int x, int y, int k), int k) {
  PcxPicture p;
  p.width = kCursorSize;
  p.height = kCursorSize;
  for (int y = 0; y < kCursorSize; y++) {
    // Rows are appended from the top, so pixel (x, y) lands at index y * 8 + x. k is handed
    // through as an argument because a plain function pointer cannot carry captures.
    for (int x = 0; x < kCursorSize; x++) p.pixels.push_back(pixel(x, y, k));
  }
  p.palette = cursor_palette();
  return p;
}

}  // namespace

std::vector<uint8_t> cursor_palette() {
  std::vector<uint8_t> pal(768, 0);
  for (int i = 0; i < kCursorFrames; i++) {
    // Less 32, the entry is a base-6 number with red, green and blue as its digits. The first one,
    // 176, gives 144 = 4 * 36, so levels 4, 0, 0 and the colour (51, 0, 0).
    const int cube = kCursorColorIndex[i] - 32;
    const int rgb[3] = {cube / 36, cube / 6 % 6, cube % 6};
    // The levels run to 63 and the palette is 8-bit, hence the factor 4: 51 becomes 204. Slot i +
    // 1 leaves entry 0 black.
    for (int c = 0; c < 3; c++) pal[size_t(i + 1) * 3 + c] = uint8_t(kCubeLevels[rgb[c]] * 4);
  }
  return pal;
}

PcxPicture cursor_frame(int k) {
  return cursor_picture(
      [](int x, int y, int frame) {
        const bool edge = x == 0 || y == 0 || x == kCursorSize - 1 || y == kCursorSize - 1;
        return uint8_t(edge ? frame + 1 : 0);
      },
      k);
}

PcxPicture cursor_pointer() {
  // The order of the tests matters only on the diagonal and to its left: row 3 reads 2 1 1 2 0 0 0
  // 0. The bottom row gets no edge of its own.
  return cursor_picture(
      [](int x, int y, int) { return uint8_t(x > y              ? 0
                                             : x == y || x == 0 ? 2
                                                                : 1); }, 0);
}

std::string cursor_pointer_definition() { return "pointer.pcx 3 4\n"; }

std::string cursor_spinner_definition() {
  std::string text = "anim 8 1.0\n";
  for (int k = 0; k < kCursorFrames; k++) {
    // Frame 0 gives "spin0.pcx 0 7", frame 7 "spin7.pcx 7 0". The writer below builds the same
    // file names, so change both together.
    text += "spin" + std::to_string(k) + ".pcx " + std::to_string(k) + " " +
            std::to_string(kCursorSize - 1 - k) + "\n";
  }
  return text;
}

}  // namespace sample

SAMPLE_WRITER(cursors, sample::kRankLoose) {
  const sample::fs::path dir = root / "art" / "cursors";
  if (!sample::write_file(dir / "pointer.pcx", sample::pcx_file_bytes(sample::cursor_pointer())))
    return false;
  if (!sample::write_file(dir / "pointer.txt", sample::cursor_pointer_definition())) return false;
  for (int k = 0; k < sample::kCursorFrames; k++) {
    if (!sample::write_file(dir / ("spin" + std::to_string(k) + ".pcx"),
                            sample::pcx_file_bytes(sample::cursor_frame(k))))
      return false;
  }
  return sample::write_file(dir / "spinner.txt", sample::cursor_spinner_definition());
}
