// The block-encoding decoder against answers worked by hand: the pattern
// encodings, the copies (NEAR and FAR), the skip runs, and the map formats.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"
#include "sound/movie/mvedecode.h"

namespace {

using namespace mvetest;

struct Coded {
  Bytes map;   // the decoding map (opcode 15), empty for none
  Bytes data;  // the video data
  int flags = 0;
  int type = 17;
  Bytes mask;  // the change mask (opcode 14), empty for none
};

// Plays frames of a w x h block movie; every shown frame's whole buffer.
std::vector<Frame> run_frames(int w, int h, const std::vector<Coded>& coded) {
  Writer wr;
  wr.op(5, 2, video_setup(w, h)).end_chunk();
  for (const Coded& c : coded) {
    if (!c.mask.empty()) wr.op(14, 0, c.mask);
    if (!c.map.empty()) wr.op(15, 0, c.map);
    wr.op(c.type, 3, video_data(0, 0, w, h, c.flags, c.data)).op(7, 1, words({0, 0, 0}));
    wr.end_chunk();
    // A chunk with a change mask shows no picture: the next one shows it.
    if (!c.mask.empty()) wr.op(7, 1, words({0, 0, 0})).end_chunk();
  }
  install();
  const int r = play(wr.finish(), 0, 0);
  EXPECT_EQ(r, kMovieEnd);
  return g_state.frames;
}

int px(const Frame& f, int x, int y) { return f.pixels[size_t(y * f.buffer_width + x)]; }

// Pixel (x, y) of the first frame of the copy tests.
uint8_t pattern(int x, int y) { return uint8_t(x * 7 + y * 29 + 1); }

// A raw first frame of a w x h block movie.
Coded raw_frame(int w, int h) {
  Coded c;
  c.map.assign(size_t(w / 2 * h), 0xBB);
  for (int by = 0; by < h; ++by) {
    for (int bx = 0; bx < w; ++bx) {
      for (int r = 0; r < 8; ++r) {
        for (int col = 0; col < 8; ++col) c.data.push_back(pattern(bx * 8 + col, by * 8 + r));
      }
    }
  }
  return c;
}

TEST(MovieDecode, MotionVectors) {
  struct Case {
    uint8_t b;
    bool far;
    int dx, dy;
  };
  const Case cases[] = {{55, true, 14, 7},   {56, true, -14, 8}, {84, true, 14, 8},
                        {255, true, 11, 14}, {0, true, 8, 0},    {0, false, -8, -8},
                        {255, false, 7, 7},  {0x8A, false, 2, 0}};
  for (const Case& c : cases) {
    const MveVector v = c.far ? mveFar(c.b) : mveNear(c.b);
    EXPECT_EQ(v.dx, c.dx) << int(c.b) << (c.far ? " far" : " near");
    EXPECT_EQ(v.dy, c.dy) << int(c.b) << (c.far ? " far" : " near");
  }
}

// Pattern encodings of one pair of blocks, each against a picture drawn by
// hand (one character a pixel: '0'.. the colour's index in `colours`).
TEST(MovieDecode, PatternsByHand) {
  struct Case {
    const char* what;
    uint8_t map;
    Bytes data;
    const char* left;  // 8 rows of 8
    Bytes colours;
  };
  const Case cases[] = {
      {"solid and checkerboard",
       0xFE,
       {5, 1, 2},
       "00000000"
       "00000000"
       "00000000"
       "00000000"
       "00000000"
       "00000000"
       "00000000"
       "00000000",
       {5}},
      {"quadrants across first",
       0x1D,
       {1, 2, 3, 4},
       "00001111"
       "00001111"
       "00001111"
       "00001111"
       "22223333"
       "22223333"
       "22223333"
       "22223333",
       {1, 2, 3, 4}},
      {"two colours, P0 = P1 takes row bytes",
       0x17,
       {3, 3, 0xFF, 0, 0, 0, 0, 0, 0, 0},
       "00000000"
       "00000000"
       "00000000"
       "00000000"
       "00000000"
       "00000000"
       "00000000"
       "00000000",
       {3}},
      {"two colours by rows",
       0x17,
       {3, 9, 0x01, 0x80, 0, 0, 0, 0, 0, 0xF0},
       "10000000"
       "00000001"
       "00000000"
       "00000000"
       "00000000"
       "00000000"
       "00000000"
       "00001111",
       {3, 9}},
      {"two colours by 2 x 2 cells",
       0x17,
       {9, 3, 0x81, 0x00},
       "11000000"
       "11000000"
       "00000011"
       "00000011"
       "00000000"
       "00000000"
       "00000000"
       "00000000",
       {9, 3}},
      {"quadrants down first",
       0x18,
       {1, 2, 0x00, 0x00, 3, 4, 0x00, 0x00, 5, 6, 0x01, 0x00, 7, 8, 0x00, 0x80},
       "00003222"
       "00002222"
       "00002222"
       "00002222"
       "11114444"
       "11114444"
       "11114444"
       "11114445",
       {1, 3, 5, 6, 7, 8}},
      {"four colours, single pixels",
       0x19,
       {1, 2, 3, 4, 0xE4, 0x1B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40},
       "01233210"
       "00000000"
       "00000000"
       "00000000"
       "00000000"
       "00000000"
       "00000000"
       "00000001",
       {1, 2, 3, 4}},
      {"cells of 2 x 2",
       0x1C,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
       "00112233"
       "00112233"
       "44556677"
       "44556677"
       "8899aabb"
       "8899aabb"
       "ccddeeff"
       "ccddeeff",
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
  };
  for (const Case& c : cases) {
    Coded coded;
    coded.map = {c.map};
    coded.data = c.data;
    const std::vector<Frame> frames = run_frames(2, 1, {coded});
    ASSERT_EQ(frames.size(), 1u) << c.what;
    const Frame& f = frames[0];
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        const char ch = c.left[y * 8 + x];
        const int index = ch <= '9' ? ch - '0' : ch - 'a' + 10;
        EXPECT_EQ(px(f, x, y), c.colours[size_t(index)]) << c.what << " at " << x << "," << y;
      }
    }
    if (c.map == 0xFE) {
      for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) EXPECT_EQ(px(f, 8 + x, y), (x + y) % 2 == 0 ? 1 : 2);
      }
    }
  }
}

TEST(MovieDecode, CopiesNearAndFar) {
  // Frame 2 over a swap copies from frame 1 (now the previous buffer) at
  // NEAR(0xFF), NEAR(0x8A), the signed vector (-3, 6) and NEAR(0x00); the
  // blocks it leaves hold the buffer two frames old (all 0).
  Coded near;
  near.flags = 1;
  near.map = {0x11, 0x11, 0x41, 0x54, 0x41, 0x11};
  near.data = {0xFF, 0x8A, 0xFD, 0x06, 0x00};
  // Frame 3 over a swap copies from the current buffer (frame 1 again) at
  // FAR(0) and at minus FAR(78), from blocks not decoded in this frame.
  Coded far;
  far.flags = 1;
  far.map = {0x12, 0x11, 0x11, 0x11, 0x11, 0x31};
  far.data = {0, 78};
  const std::vector<Frame> frames = run_frames(4, 3, {raw_frame(4, 3), near, far});
  ASSERT_EQ(frames.size(), 3u);
  struct Copy {
    int frame, bx, by, dx, dy;
    bool left;  // the block two frames old (all 0)
  };
  const Copy copies[] = {
      {1, 0, 0, 0, 0, true},  {1, 0, 1, 0, 0, true},   {1, 1, 1, 7, 7, false},
      {1, 2, 1, 2, 0, false}, {1, 3, 1, -3, 6, false}, {1, 1, 2, -8, -8, false},
      {1, 0, 2, 0, 0, true},  {2, 0, 0, 8, 0, false},  {2, 3, 2, -8, -8, false},
      {2, 1, 1, 0, 0, false},
  };
  for (const Copy& c : copies) {
    const Frame& f = frames[size_t(c.frame)];
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        const int fx = c.bx * 8 + x, fy = c.by * 8 + y;
        ASSERT_EQ(px(f, fx, fy), c.left ? 0 : pattern(fx + c.dx, fy + c.dy))
            << "frame " << c.frame << " block " << c.bx << "," << c.by;
      }
    }
  }
}

TEST(MovieDecode, SkipRunsLeaveTheBuffer) {
  // 4 x 3 blocks: a run with high nibble 0 skips two pairs (wrapping to the
  // next block row); a solid pair after it.
  Coded first;
  first.map = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  first.data = Bytes(12, 4);
  Coded second;
  second.map = {0x06, 0xEE, 0x06, 0xEE};
  second.data = {8, 8, 9, 9};
  const std::vector<Frame> frames = run_frames(4, 3, {first, second});
  ASSERT_EQ(frames.size(), 2u);
  const Frame& f = frames[1];
  const int want[3][4] = {{4, 4, 4, 4}, {8, 8, 4, 4}, {4, 4, 9, 9}};
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 32; ++x) ASSERT_EQ(px(f, x, y), want[y / 8][x / 8]) << x << "," << y;
  }
}

TEST(MovieDecode, MapFormats) {
  // Map format, 2 x 1 blocks: block 0 raw, block 1 a copy of block 0 from
  // the current buffer (8 pixels to the left: 0x4000 - 8).
  Coded map;
  map.type = 6;
  map.data = cat(words({0, 0x4000 - 8}), Bytes(64, 6));
  // Masked: mask bits 1, 0 (word 0b1010...: bits 15, 14 then its end bit 13).
  // Block 0 takes the map word 0 and a raw block, block 1 is left.
  Coded masked;
  masked.type = 16;
  masked.mask = words({0xA000});
  masked.map = words({0});
  masked.data = Bytes(64, 3);
  // A mask of zero bits leaves every pixel.
  Coded none;
  none.type = 16;
  none.mask = words({0x0001});
  none.map = words({0});
  const std::vector<Frame> frames = run_frames(2, 1, {map, masked, none});
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].pixels, Bytes(128, 6));
  for (int x = 0; x < 16; ++x) EXPECT_EQ(px(frames[1], x, 7), x < 8 ? 3 : 6);
  EXPECT_EQ(frames[2].pixels, frames[1].pixels);
}

}  // namespace
