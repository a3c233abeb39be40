// The sample's movie writer against the player: every frame the player
// decodes equals the picture the writer worked out, in 8-bit and 16-bit
// pixels, at full and at half height, in the block, map and masked map
// formats; the writer's palettes and audio frames as the player takes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "harness.h"
#include "tools/sample/mve.h"

namespace {

using namespace mvetest;
namespace mve = sample::mve;

// Hashes up to three numbers into 32 bits with unsigned arithmetic that wraps by definition, so a
// scene comes out the same on every run. The offsets added to b and c keep their terms in play
// even when both are 0.
uint32_t mix(uint32_t a, uint32_t b = 0, uint32_t c = 0) {
  uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h;
}

// A scene of blocks of many kinds (solid, checkerboard, quadrants, cells,
// patterns of two and four colours, noise), some redrawn each frame, some
// repeating their left neighbour, and a textured square that moves.
mve::Picture scene(int f, int wb, int hb, bool wide) {
  const int W = wb * 8, H = hb * 8;
  mve::Picture pic{W, H, std::vector<uint16_t>(size_t(W) * size_t(H))};
  // Cuts a hash to what a pixel can hold: 15 bits in a wide picture, 8 bits otherwise. In 8 bits
  // two different hashes can give the same colour.
  auto col = [&](uint32_t h) { return uint16_t(wide ? h & 0x7FFF : h & 0xFF); };
  for (int by = 0; by < hb; ++by) {
    for (int bx = 0; bx < wb; ++bx) {
      // Kind, epoch and seed below all come from sx, not bx, so an odd column in such a row equals
      // its left neighbour pixel for pixel, until the square is drawn over it.
      const int sx = (by % 3 == 1 && bx % 2 == 1) ? bx - 1 : bx;  // a repeated block
      // The factor 5 shifts the kinds from row to row. A scene 12 blocks wide has kinds 0 to 11 in
      // row 0, and row 2 starts at 10 and runs through 15 back to 5, so all 16 appear by the third
      // row.
      const int kind = (sx + by * 5) % 16;
      // The changes are staggered: block (0, 0) keeps epoch 0 through frames 0 to 3, while block
      // (1, 0) moves to epoch 1 at frame 1. Each frame so has both fresh blocks and blocks that
      // can be kept.
      const int epoch = (sx * 3 + by + f) / 4;  // each block changes every fourth frame
      const uint32_t seed = mix(uint32_t(sx), uint32_t(by), uint32_t(epoch));
      uint16_t cs[4];
      for (int i = 0; i < 4; ++i) cs[i] = col(mix(seed, uint32_t(i + 1)));
      for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
          const uint32_t r = mix(seed, uint32_t(x), uint32_t(y));
          const uint32_t cell2 = mix(seed, uint32_t(x / 2), uint32_t(y / 2));
          // Quadrants count across first: 0 and 1 on top, 2 and 3 below. qr then varies by pixel,
          // since x + y * 8 differs for each of the 64.
          const int quad = (y / 4) * 2 + x / 4;
          const uint32_t qr = mix(seed, uint32_t(quad), uint32_t(x + y * 8));
          uint16_t v = 0;
          switch (kind) {
            case 0:
              v = cs[0];
              break;
            case 1:
              v = cs[(x + y) % 2];
              break;
            case 2:
              v = cs[quad];
              break;
            case 3:
              v = col(cell2);
              break;
            case 4:
              v = cs[r % 2];
              break;
            case 5:
              v = cs[cell2 % 2];
              break;
            case 6:
              v = cs[r % 4];
              break;
            case 7:
              v = cs[cell2 % 4];
              break;
            case 8:
              v = cs[mix(seed, uint32_t(x / 2), uint32_t(y)) % 4];
              break;
            case 9:
              v = cs[mix(seed, uint32_t(x), uint32_t(y / 2)) % 4];
              break;
            // From here to kind 14 the colours belong to a part of the block: two for each
            // quadrant (10), for the left and right halves (11) and for the upper and lower halves
            // (12), then four for each quadrant (13) and for the upper and lower halves (14).
            case 10:
              v = col(mix(seed, uint32_t(quad), qr % 2));
              break;
            case 11:
              v = col(mix(seed, uint32_t(x / 4), r % 2));
              break;
            case 12:
              v = col(mix(seed, uint32_t(y / 4), r % 2));
              break;
            case 13:
              v = col(mix(seed, uint32_t(quad), qr % 4));
              break;
            case 14:
              v = col(mix(seed, uint32_t(y / 4 + 7), r % 4));
              break;
            default:
              v = col(r);
              break;
          }
          pic.pixels[size_t((by * 8 + y) * W + bx * 8 + x)] = v;
        }
      }
    }
  }
  // The square: 20 x 20 of a fixed texture, three right and one down a frame.
  const int ox = (2 + 3 * f) % (W - 20), oy = (1 + f) % (H - 20);
  // The remainders keep the square inside the picture, but only for scenes more than 20 pixels
  // wide and high; at exactly 20 they would divide by zero. The smallest scene here is 40 x 24.
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) {
      // The texture depends on the place in the square and not on f, so between wraps a block
      // inside the square matches the previous frame 3 pixels to the left and 1 up: a motion copy
      // can code it.
      pic.pixels[size_t((oy + y) * W + ox + x)] = col(mix(77, uint32_t(x), uint32_t(y)));
    }
  }
  return pic;
}

// What one run of the writer leaves: the movie, the expected picture of each frame at full and at
// half height, and the counts of the encodings it used.
struct Encoded {
  Bytes file;
  std::vector<mve::Picture> full, half;
  mve::Usage usage;
};

// Writes `frames` scenes and keeps the pictures the writer returns, not the scenes themselves, as
// the answer for the player. half_picture() is read right after its frame, so both lists stay in
// step.
Encoded encode(mve::Options o, int frames) {
  mve::Writer w(o);
  w.timer(66666, 1);
  Encoded e;
  for (int f = 0; f < frames; ++f) {
    const mve::Picture pic = scene(f, o.width_blocks, o.height_blocks, o.wide);
    e.full.push_back(w.frame(pic));
    e.half.push_back(w.half_picture());
    // An odd width leaves a last column without a partner, which the writer does not code, so its
    // picture differs from the scene there.
    if (o.width_blocks % 2 == 0) {
      EXPECT_EQ(e.full.back(), pic) << "frame " << f;
    }
  }
  e.file = w.finish();
  e.usage = w.usage();
  return e;
}

// The frames the player shows for `file`, compared with `want`.
void expect_frames(const Bytes& file, const std::vector<mve::Picture>& want, bool wide,
                   const std::string& what) {
  // The caller installs the hooks first, with the pixel size that matches `wide`. A failed ASSERT
  // leaves only this helper, so the calling test goes on to its next case.
  ASSERT_FALSE(file.empty()) << what;
  ASSERT_EQ(play(file, 0, 0), kMovieEnd) << what;
  ASSERT_EQ(g_state.frames.size(), want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) {
    const Frame& f = g_state.frames[i];
    const mve::Picture& p = want[i];
    // The buffer's width is in bytes, twice the pixels in 16-bit movies; pixel k is then bytes 2k
    // and 2k + 1, low byte first.
    ASSERT_EQ(f.buffer_width, p.width * (wide ? 2 : 1)) << what;
    ASSERT_EQ(f.buffer_height, p.height) << what;
    size_t bad = 0, first_bad = 0;
    for (size_t k = 0; k < p.pixels.size(); ++k) {
      const uint16_t got =
          wide ? uint16_t(f.pixels[2 * k] | f.pixels[2 * k + 1] << 8) : f.pixels[k];
      // bad goes up only on a mismatch, and first_bad is set only while bad is still 0. One
      // message then covers a frame: in a picture 96 wide, a first_bad of 100 reads as x 4, y 1.
      if (got != p.pixels[k] && bad++ == 0) first_bad = k;
    }
    EXPECT_EQ(bad, 0u) << what << ": frame " << i << ", first at x " << first_bad % size_t(p.width)
                       << " y " << first_bad / size_t(p.width);
  }
}

TEST(MovieWriter, BlockFormatFramesDecodeAsWritten) {
  struct Case {
    const char* what;
    bool wide, vary;
  };
  const Case cases[] = {{"8-bit, every encoding", false, true},
                        {"8-bit, shortest", false, false},
                        {"16-bit, every encoding", true, true},
                        {"16-bit, shortest", true, false}};
  for (const Case& c : cases) {
    mve::Options o;
    o.width_blocks = 12;
    o.height_blocks = 8;
    o.wide = c.wide;
    o.vary = c.vary;
    const Encoded e = encode(o, 12);
    install(c.wide ? 1 : 0);
    expect_frames(e.file, e.full, c.wide, c.what);
    if (!c.wide && !c.vary) {
      EXPECT_GT(e.usage.skip_runs, 0) << c.what;
    }
    if (!c.vary) continue;
    // Every encoding and every form of the pattern encodings was used.
    for (int code = 0; code < 16; ++code) {
      if (code == 6 && !c.wide) continue;
      if (code == 15 && c.wide) continue;
      EXPECT_GT(e.usage.codes[size_t(code)], 0) << c.what << ": encoding " << code;
    }
    // Each entry is a mask with one bit a form, so 0x3 asks for both forms of encoding 7 and 0xF
    // for all four of encoding 9.
    EXPECT_EQ(e.usage.forms[7], 0x3) << c.what;
    EXPECT_EQ(e.usage.forms[8], 0x7) << c.what;
    EXPECT_EQ(e.usage.forms[9], 0xF) << c.what;
    EXPECT_EQ(e.usage.forms[10], 0x7) << c.what;
  }
}

// The same file is played under mode flags 1 and 2, and both must give the writer's half pictures,
// height included.
TEST(MovieWriter, HalfHeightFramesDecodeAsWritten) {
  for (const bool vary : {true, false}) {
    mve::Options o;
    o.width_blocks = 12;
    o.height_blocks = 8;
    o.vary = vary;
    const Encoded e = encode(o, 10);
    install(0, 1);
    expect_frames(e.file, e.half, false, vary ? "half height, every encoding" : "half height");
    install(0, 2);
    expect_frames(e.file, e.half, false, "half height, mode 2");
  }
}

TEST(MovieWriter, OddWidthLeavesTheLastColumn) {
  mve::Options o;
  o.width_blocks = 5;
  o.height_blocks = 3;
  o.vary = true;
  const Encoded e = encode(o, 4);
  install();
  expect_frames(e.file, e.full, false, "odd width");
  // Blocks are coded in pairs, so the fifth has none. x = 39 is its right edge, and it must still
  // be 0 in all 24 rows of the last frame.
  for (int y = 0; y < 24; ++y) EXPECT_EQ(e.full.back().at(39, y), 0);
}

TEST(MovieWriter, MapFormatsDecodeAsWritten) {
  struct Case {
    const char* what;
    bool wide;
    mve::Format format;
  };
  const Case cases[] = {{"map, 8-bit", false, mve::Format::kMap},
                        {"map, 16-bit", true, mve::Format::kMap},
                        {"masked map, 8-bit", false, mve::Format::kMasked},
                        {"masked map, 16-bit", true, mve::Format::kMasked}};
  for (const Case& c : cases) {
    mve::Options o;
    o.width_blocks = 10;
    o.height_blocks = 6;
    o.wide = c.wide;
    o.format = c.format;
    o.vary = true;
    const Encoded e = encode(o, 10);
    install(c.wide ? 1 : 0);
    expect_frames(e.file, e.full, c.wide, c.what);
    // Matching pictures alone would also pass if every block were written raw, so the counts
    // demand that the copies were used too.
    EXPECT_GT(e.usage.map_raw, 0) << c.what;
    EXPECT_GT(e.usage.map_current, 0) << c.what;
    EXPECT_GT(e.usage.map_previous, 0) << c.what;
    if (c.format == mve::Format::kMasked) {
      EXPECT_GT(e.usage.masked_left, 0) << c.what;
    }
  }
}

TEST(MovieWriter, PalettesReachThePlayer) {
  mve::Options o;
  o.width_blocks = 2;
  o.height_blocks = 1;
  mve::Writer w(o);
  Bytes rgb;
  for (int i = 0; i < 30; ++i) rgb.push_back(uint8_t(i * 2 % 64));
  w.palette(100, rgb);
  w.gradient({0, 4, 5, 40, 3, 1});
  // Entry 103 lies among the ten colours 100 to 109 set above, so the later opcode has to win.
  w.packed_palette({{7, 1, 2, 3}, {8, 4, 5, 6}, {103, 60, 61, 62}, {255, 9, 9, 9}});
  const mve::Picture pic{16, 8, std::vector<uint16_t>(128, 3)};
  w.frame(pic, 0, 256);
  // A copy, taken before the next gradient changes the writer's palette.
  const auto first = w.palette_now();
  w.gradient({250, 2, 4, 0, 0, 0});
  w.frame(pic, 0, 256);
  const auto second = w.palette_now();
  install();
  ASSERT_EQ(play(w.finish()), kMovieEnd);
  // Two calls for each frame: the range in black, then its colours. The colours are therefore
  // calls 1 and 3.
  ASSERT_EQ(g_state.palette_calls.size(), 4u);
  EXPECT_TRUE(g_state.palette_calls[0].black);
  EXPECT_EQ(g_state.palette_calls[1].palette, Bytes(first.begin(), first.end()));
  EXPECT_EQ(g_state.palette_calls[3].palette, Bytes(second.begin(), second.end()));
}

TEST(MovieWriter, AudioFramesAreTaken) {
  // The writer's own steps: 1000 raw, then +1, +47, -1.
  mve::Options o;
  o.width_blocks = 2;
  o.height_blocks = 1;
  mve::Writer w(o);
  w.audio_setup({false, true, true, 22050}, 8000);
  EXPECT_EQ(w.audio_delta({1000, 1001, 1048, 1047}),
            std::vector<int16_t>({1000, 1001, 1048, 1047}));
  const mve::Picture pic{16, 8, std::vector<uint16_t>(128, 3)};
  w.frame(pic);
  w.audio_setup({true, true, true, 44100}, 8000);
  std::vector<int16_t> wave;
  for (int i = 0; i < 400; ++i) wave.push_back(int16_t((i * 613) % 20000 - 10000));
  const std::vector<int16_t> got = w.audio_delta(wave);
  ASSERT_EQ(got.size(), wave.size());
  // Only the first two samples must be exact. Later ones are reached by steps from a table of 256,
  // which need not hold the difference wanted.
  EXPECT_EQ(got[0], wave[0]);
  EXPECT_EQ(got[1], wave[1]);
  w.silence(800);
  w.frame(pic);
  w.audio_setup({true, false, false, 11025}, 4000);
  w.audio(Bytes(600, 0x80));
  w.audio(Bytes(600, 0x10), 2);
  w.frame(pic);
  const Bytes file = w.finish();
  // The table's steps of a known frame: E8 03 01 2C FF is 1000, 1001,
  // 1048, 1047.
  const std::array<int16_t, 256>& delta = mve::delta_table();
  EXPECT_EQ(1000 + delta[0x01], 1001);
  EXPECT_EQ(1001 + delta[0x2C], 1048);
  EXPECT_EQ(1048 + delta[0xFF], 1047);
  EXPECT_EQ(delta[128], 1);
  EXPECT_EQ(delta[127], -1);
  EXPECT_EQ(delta[137], -32589);
  // The harness plays silent, so this shows that the player gets through three changes of audio
  // set-up and still shows all three frames, not how the samples sound.
  install();
  EXPECT_EQ(play(file), kMovieEnd);
  EXPECT_EQ(g_state.frames.size(), 3u);
}

}  // namespace
