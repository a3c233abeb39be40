// The sample "color.pal" (tagged form, with every table), and seeds for the
// colour-table fuzzer in both forms.
#include "tools/sample/palette.h"

#include <algorithm>

#include "tools/sample/sample.h"

namespace sample {

namespace {

int rgb555_of(const std::vector<uint8_t>& pal, int i) {
  return ((pal[i * 3] >> 1) << 10) | ((pal[i * 3 + 1] >> 1) << 5) | (pal[i * 3 + 2] >> 1);
}

bool used(const std::vector<uint8_t>& pal, int i) {
  return pal[i * 3] <= 63 && pal[i * 3 + 1] <= 63 && pal[i * 3 + 2] <= 63;
}

}  // namespace

std::vector<uint8_t> sample_palette() {
  std::vector<uint8_t> pal(768, 0);
  auto set = [&](int i, int r, int g, int b) {
    pal[i * 3] = uint8_t(r);
    pal[i * 3 + 1] = uint8_t(g);
    pal[i * 3 + 2] = uint8_t(b);
  };
  set(0, 0, 0, 0);
  for (int i = 1; i < 32; i++) set(i, i * 2 + 1, i * 2 + 1, i * 2 + 1);
  static const int kLevels[6] = {0, 12, 25, 38, 51, 63};
  int n = 32;
  for (int r = 0; r < 6; r++) {
    for (int g = 0; g < 6; g++) {
      for (int b = 0; b < 6; b++) set(n++, kLevels[r], kLevels[g], kLevels[b]);
    }
  }
  // The cycled entries start with their colours in order (8-bit as the
  // game's cycling tables hold them): water, lights, fire, slow fire, shore,
  // then the pulse at its brightest red (60 of 63, stored as 240).
  static const uint8_t kCycled[kCycledCount][3] = {
      {0, 108, 0},    {11, 115, 7},   {27, 123, 15}, {43, 131, 27},   {107, 107, 111},
      {99, 103, 127}, {87, 107, 143}, {0, 147, 163}, {107, 187, 255}, {255, 0, 0},
      {215, 0, 0},    {147, 43, 11},  {255, 119, 0}, {255, 59, 0},    {71, 0, 0},
      {123, 0, 0},    {179, 0, 0},    {123, 0, 0},   {71, 0, 0},      {83, 63, 43},
      {75, 59, 43},   {67, 55, 39},   {63, 51, 39},  {55, 47, 35},    {51, 43, 35},
      {240, 0, 0}};
  for (int i = 0; i < kCycledCount; i++) {
    set(kCycledFirst + i, kCycled[i][0] / 4, kCycled[i][1] / 4, kCycled[i][2] / 4);
  }
  set(255, 63, 56, 40);
  return pal;
}

std::vector<uint8_t> nearest_color_table(const std::vector<uint8_t>& palette) {
  // The used entries in index order, as 8-bit components. The cycled
  // entries change colour as they turn, so no colour is matched to them:
  // text, light and blends never shimmer with the water and the fires.
  int pr[256], pg[256], pb[256], pi[256];
  int n = 0;
  for (int i = 0; i < 256; i++) {
    if (!used(palette, i)) continue;
    if (i >= kCycledFirst && i < kCycledFirst + kCycledCount) continue;
    pr[n] = palette[i * 3] * 4;
    pg[n] = palette[i * 3 + 1] * 4;
    pb[n] = palette[i * 3 + 2] * 4;
    pi[n++] = i;
  }
  std::vector<uint8_t> table(32768, 0);
  uint8_t* out = table.data();
  for (int c = 0; c < 32768; c++) {
    const int r = ((c >> 10) & 31) * 8 + 4;
    const int g = ((c >> 5) & 31) * 8 + 4;
    const int b = (c & 31) * 8 + 4;
    int best = -1;
    int best_i = 0;
    for (int k = 0; k < n; k++) {
      const int dr = r - pr[k], dg = g - pg[k], db = b - pb[k];
      const int d = dr * dr + dg * dg + db * db;
      if (best < 0 || d < best) {
        best = d;
        best_i = pi[k];
      }
    }
    out[c] = uint8_t(best_i);
  }
  return table;
}

std::vector<uint8_t> derived_color_tables(const std::vector<uint8_t>& palette,
                                          const std::vector<uint8_t>& table) {
  // Entries with a component above 63 are excluded and read as black.
  std::vector<uint8_t> pal = palette;
  for (int i = 0; i < 256; i++) {
    if (!used(palette, i)) pal[i * 3] = pal[i * 3 + 1] = pal[i * 3 + 2] = 0;
  }
  std::vector<uint8_t> out(3 * 65536, 0);
  uint8_t* intensity = out.data();
  uint8_t* add = out.data() + 65536;
  uint8_t* mul = out.data() + 2 * 65536;
  auto lookup = [&](int r, int g, int b) { return table[(r << 10) | (g << 5) | b]; };
  for (int c = 0; c < 256; c++) {
    if (!used(palette, c)) continue;
    const int rgb = rgb555_of(pal, c);
    const int r = rgb >> 10, g = (rgb >> 5) & 31, b = rgb & 31;
    for (int i = 0; i < 128; i++) {
      // i / 128 of the way to black (below 128) or to white (above).
      const int f = i * 512;
      intensity[c * 256 + i] = lookup((r * f) >> 16, (g * f) >> 16, (b * f) >> 16);
      intensity[c * 256 + 128 + i] = lookup(r + (((31 - r) * f) >> 16), g + (((31 - g) * f) >> 16),
                                            b + (((31 - b) * f) >> 16));
    }
  }
  for (int a = 0; a < 256; a++) {
    for (int b = 0; b < 256; b++) {
      const int at = a * 256 + b;
      if (!used(palette, a)) {
        add[at] = mul[at] = uint8_t(used(palette, b) ? b : a);
        continue;
      }
      if (!used(palette, b)) {
        add[at] = mul[at] = uint8_t(a);
        continue;
      }
      const int ca = rgb555_of(pal, a), cb = rgb555_of(pal, b);
      const int r1 = ca >> 10, g1 = (ca >> 5) & 31, b1 = ca & 31;
      const int r2 = cb >> 10, g2 = (cb >> 5) & 31, b2 = cb & 31;
      int r = r1 + r2, g = g1 + g2, bl = b1 + b2;
      const int m = std::max(r, std::max(g, bl));
      if (m <= 31) {
        add[at] = lookup(r, g, bl);
      } else {
        // Too bright: take the colour lowered by the excess, made lighter.
        const int o = m - 31;
        const int base = lookup(std::max(r - o, 0), std::max(g - o, 0), std::max(bl - o, 0));
        add[at] = intensity[base * 256 + 128 + o];
      }
      mul[at] = lookup((r1 * r2) >> 5, (g1 * g2) >> 5, (b1 * b2) >> 5);
    }
  }
  return out;
}

std::vector<uint8_t> color_file_bytes(const std::vector<uint8_t>& palette, bool tagged) {
  std::vector<uint8_t> table = nearest_color_table(palette);
  std::vector<uint8_t> out = palette;
  out.insert(out.end(), table.begin(), table.end());
  if (tagged) {
    out.insert(out.end(), {'C', 'W', 'E', 'N'});
    std::vector<uint8_t> derived = derived_color_tables(palette, table);
    out.insert(out.end(), derived.begin(), derived.end());
  }
  return out;
}

}  // namespace sample

SAMPLE_WRITER(palette, sample::kRankLoose) {
  const std::vector<uint8_t> pal = sample::sample_palette();
  const std::vector<uint8_t> tagged = sample::color_file_bytes(pal, true);
  if (!sample::write_file(root / "color.pal", tagged)) return false;
  // The help screen's own colours: the same palette.
  if (!sample::write_file(root / "art" / "intrface" / "helpscrn.pal", tagged)) return false;
  const sample::fs::path seeds = sample::seed_dir(root, "color_pal");
  std::vector<uint8_t> plain = sample::color_file_bytes(pal, false);
  return sample::write_file(seeds / "tagged.pal", tagged) &&
         sample::write_file(seeds / "plain.pal", plain);
}
