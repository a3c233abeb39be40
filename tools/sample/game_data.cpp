// The game core's own sample files: the splash pictures (the game messages
// "misc.msg" are in messages.cpp).
#include <cstdint>
#include <string>
#include <vector>

#include "tools/sample/fonts.h"
#include "tools/sample/sample.h"

namespace {

// A splash picture: 10 header bytes (not read by the game), a 768-byte
// palette of 6-bit entries, 640 x 480 pixel indices. A calm one: the game's
// name in large letters of the sample font over a quiet ground that darkens
// downwards (picture 1 a little warmer than picture 0), with a thin rule
// beneath.
constexpr const char* kGameName = "VORLANE II";
constexpr int kSplashW = 640;
constexpr int kSplashH = 480;
constexpr int kGround = 64;       // palette entries 0..63: the ground, top to bottom
constexpr uint8_t kLetter = 200;  // the letters
constexpr uint8_t kShade = 201;   // their shadow
constexpr uint8_t kRule = 202;    // the rule

std::vector<uint8_t> splash_picture(int n) {
  const uint8_t header[10] = {'R', 'I', 'X', '3', 0x80, 0x02, 0xE0, 0x01, 0xAF, 0};
  std::vector<uint8_t> out(header, header + 10);
  std::vector<uint8_t> palette(768, 0);
  for (int i = 0; i < kGround; ++i) {
    palette[i * 3] = uint8_t(10 - i / 8 + n * 3);
    palette[i * 3 + 1] = uint8_t(12 - i / 8 + n);
    palette[i * 3 + 2] = uint8_t(20 - i / 5);
  }
  const uint8_t letter[3] = {58, 56, 50}, shade[3] = {3, 3, 6}, rule[3] = {30, 30, 34};
  for (int k = 0; k < 3; ++k) {
    palette[kLetter * 3 + k] = letter[k];
    palette[kShade * 3 + k] = shade[k];
    palette[kRule * 3 + k] = rule[k];
  }
  out.insert(out.end(), palette.begin(), palette.end());

  std::vector<uint8_t> pixels(size_t(kSplashW) * kSplashH);
  for (int y = 0; y < kSplashH; ++y) {
    for (int x = 0; x < kSplashW; ++x)
      pixels[size_t(y) * kSplashW + x] = uint8_t(y * kGround / kSplashH);
  }
  // The name, each font pixel a scale x scale block, with a shadow below
  // right.
  const sample::BitmapFontData font = sample::sample_font(0);
  constexpr int kScale = 7;
  int width = 0;
  for (const char* c = kGameName; *c != 0; ++c) {
    width += (font.glyphs[uint8_t(*c)].width + font.spacing) * kScale;
  }
  const int left = (kSplashW - width) / 2;
  const int top = kSplashH / 2 - font.height * kScale;
  for (int pass = 0; pass < 2; ++pass) {
    const int offset = pass == 0 ? 4 : 0;
    const uint8_t color = pass == 0 ? kShade : kLetter;
    int x0 = left;
    for (const char* c = kGameName; *c != 0; ++c) {
      const sample::BitmapGlyph& g = font.glyphs[uint8_t(*c)];
      for (int gy = 0; gy < font.height; ++gy) {
        for (int gx = 0; gx < g.width; ++gx) {
          if (!sample::glyph_pixel(g, gx, gy)) continue;
          for (int sy = 0; sy < kScale; ++sy) {
            for (int sx = 0; sx < kScale; ++sx) {
              const int px = x0 + gx * kScale + sx + offset;
              const int py = top + gy * kScale + sy + offset;
              pixels[size_t(py) * kSplashW + px] = color;
            }
          }
        }
      }
      x0 += (g.width + font.spacing) * kScale;
    }
  }
  const int rule_y = top + 8 * kScale + 16;
  for (int x = left; x < left + width; ++x) {
    pixels[size_t(rule_y) * kSplashW + x] = kRule;
    pixels[size_t(rule_y + 1) * kSplashW + x] = kRule;
  }
  out.insert(out.end(), pixels.begin(), pixels.end());
  return out;
}

}  // namespace

SAMPLE_WRITER(game_data, sample::kRankLoose) {
  using namespace sample;
  for (int n = 0; n < 2; ++n) {
    if (!write_file(root / "art" / "splash" / ("splash" + std::to_string(n) + ".rix"),
                    splash_picture(n))) {
      return false;
    }
  }
  // Seeds of the comma-list parser's fuzz target: a selector byte, then a
  // data-table line.
  fs::path seeds = seed_dir(root, "strparse");
  if (!write_file(seeds / "ints", std::string_view("010, 20,30, -4,,7"))) return false;
  if (!write_file(seeds / "keys", std::string_view("4min:5,max:9,min:,:3,other"))) return false;
  if (!write_file(seeds / "words", std::string_view("2 Melee, FIRE ,plasma,xray,unknown")))
    return false;
  return true;
}
