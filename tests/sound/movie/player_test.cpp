// The movie player: the header and its checks, chunks and opcodes that lie
// outside their bodies, the palette opcodes, the show-frame palette steps
// and the placing of frames.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"
#include "sound/movie/mve_internal.h"

namespace {

using namespace mvetest;

// A one-frame movie of 2 x 1 blocks in one colour.
Bytes one_frame(int first = 0, int count = 0) {
  Writer w;
  // Each half of the map byte 0xEE codes one 8 x 8 block, and each of those blocks takes a single
  // colour byte from the data. The two bytes {7, 7} therefore fill all 16 x 8 pixels with 7.
  w.op(5, 2, video_setup(2, 1)).op(15, 0, {0xEE});
  // first and count go into the show-frame opcode as its palette range; the default of 0 entries
  // leaves the palette out of the picture tests.
  w.op(17, 3, video_data(0, 0, 2, 1, 0, {7, 7})).op(7, 1, words({first, count, 0}));
  w.end_chunk();
  return w.finish();
}

// ReleaseMovie() runs after every test, so one that stops part way through a movie, for instance
// at a failed ASSERT, leaves no prepared movie to the next.
class MoviePlayerTest : public ::testing::Test {
 protected:
  void SetUp() override { install(); }
  void TearDown() override { ReleaseMovie(); }
};

// The step that shows the last frame still returns 0; the end is reported by the step after it.
// The frame counts are read before EndMovie(), after which a further step finds no movie prepared.
TEST_F(MoviePlayerTest, PlaysAFrameAndEnds) {
  ASSERT_EQ(prep(one_frame()), kMovieOk);
  EXPECT_EQ(StepMovie(), 0);
  ASSERT_EQ(g_state.frames.size(), 1u);
  EXPECT_EQ(g_state.frames[0].pixels, Bytes(16 * 8, 7));
  EXPECT_EQ(StepMovie(), kMovieEnd);
  // Starting from -1 makes a count that is never written fail the checks, which matters for
  // dropped, whose right value is 0.
  int shown = -1, dropped = -1;
  GetMovieFrameCounts(&shown, &dropped);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(dropped, 0);
  EndMovie();
  EXPECT_EQ(StepMovie(), kMovieNotPrepared);
}

TEST_F(MoviePlayerTest, HeaderChecks) {
  const Bytes good = one_frame();
  struct Case {
    const char* what;
    size_t at;
    uint8_t value;
  };
  const Case cases[] = {
      {"first signature byte", 0, 'q'}, {"end of text", 18, 0x1B}, {"last signature byte", 19, 1},
      {"header size", 20, 25},          {"version", 23, 2},        {"check word", 24, 0x34},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case keeps the damage to one byte, so a refusal can come from no other
    // field.
    Bytes file = good;
    file[c.at] = c.value;
    EXPECT_EQ(prep(file), kMovieInvalid) << c.what;
  }
  // The two cuts fall on either side of the header check. At 29 bytes the header itself is refused
  // as invalid; at 40 it passes and the first chunk comes up short, which is a read error.
  EXPECT_EQ(prep(Bytes(good.begin(), good.begin() + 29)), kMovieInvalid) << "short header";
  EXPECT_EQ(prep(Bytes(good.begin(), good.begin() + 40)), kMovieIoError) << "short first chunk";
  EXPECT_EQ(StepMovie(), kMovieNotPrepared);
  // Everything cut before the end of the stream reads as a failing chunk.
  EXPECT_EQ(play(Bytes(good.begin(), good.end() - 4)), kMovieIoError);
}

TEST_F(MoviePlayerTest, HooksMissing) {
  SetMovieDirectDraw(nullptr);
  EXPECT_EQ(prep(one_frame()), kMovieNoDirectDraw);
  // The surfaces go back in before the memory hooks are taken out, so the second refusal is due to
  // the missing memory hooks alone.
  SetMovieDirectDraw(movieMemorySurfaces());
  SetMovieMemory(nullptr, nullptr);
  EXPECT_EQ(prep(one_frame()), kMovieInvalid);
}

// Damaged opcodes: each ends the movie with -8, and nothing outside the
// buffers is touched (the sanitizers watch).
TEST_F(MoviePlayerTest, MalformedOpcodes) {
  // Four blocks. A map byte codes two of them, so a 2 x 2 rectangle needs two map bytes and the
  // cases that give it one run out.
  const Bytes setup = video_setup(2, 2);
  struct Case {
    const char* what;
    std::vector<std::pair<int, Bytes>> ops;  // (type | version << 8, body)
  };
  auto v = [](int type, int version) { return type | version << 8; };
  const Case cases[] = {
      {"timer too short", {{v(2, 0), {1, 2, 3}}}},
      {"video set-up too short", {{v(5, 2), words({2, 2, 1})}}},
      {"zero width", {{v(5, 2), video_setup(0, 2)}}},
      {"zero multiplicity", {{v(5, 2), video_setup(2, 2, 0)}}},
      {"data before set-up", {{v(15, 0), {0x11}}, {v(17, 3), video_data(0, 0, 2, 1, 0, {})}}},
      {"block data version 2",
       {{v(5, 2), setup}, {v(15, 0), {0x11}}, {v(17, 2), video_data(0, 0, 2, 1, 0, {})}}},
      {"no decoding map", {{v(5, 2), setup}, {v(17, 3), video_data(0, 0, 2, 1, 0, {})}}},
      {"rectangle outside",
       {{v(5, 2), setup}, {v(15, 0), {0x11, 0x11}}, {v(17, 3), video_data(1, 1, 2, 1, 0, {})}}},
      {"map runs out",
       {{v(5, 2), setup}, {v(15, 0), {0x11}}, {v(17, 3), video_data(0, 0, 2, 2, 0, {})}}},
      {"data runs out",
       {{v(5, 2), setup}, {v(15, 0), {0xBB}}, {v(17, 3), video_data(0, 0, 2, 1, 0, Bytes(100))}}},
      {"high nibble 6",
       {{v(5, 2), setup}, {v(15, 0), {0x61}}, {v(17, 3), video_data(0, 0, 2, 1, 0, {})}}},
      {"skip run past the end",
       {{v(5, 2), setup}, {v(15, 0), {0x16}}, {v(17, 3), video_data(0, 0, 2, 2, 0, {})}}},
      {"map words run out", {{v(5, 2), setup}, {v(6, 0), video_data(0, 0, 2, 2, 0, Bytes(7))}}},
      {"raw blocks run out",
       {{v(5, 2), setup}, {v(6, 0), video_data(0, 0, 1, 1, 0, cat(words({0}), Bytes(63)))}}},
      {"no change mask",
       {{v(5, 2), setup}, {v(15, 0), words({0})}, {v(16, 0), video_data(0, 0, 1, 1, 0, {})}}},
      {"palette past its body", {{v(12, 0), cat(words({0, 3}), Bytes(8))}}},
      {"compressed palette cut", {{v(13, 0), cat(Bytes(31), {0x01, 1, 2})}}},
      {"show frame too short", {{v(5, 2), setup}, {v(7, 1), words({0, 0})}}},
      {"audio frame past its body", {{v(8, 0), cat(words({0, 1, 10}), Bytes(9))}}},
      {"audio frame of half a sample",
       {{v(3, 1), cat(words({0, 2, 22050}), words({0, 1}))},
        {v(8, 0), cat(words({0, 1, 3}), Bytes(3))}}},
      {"compressed frame past its body",
       {{v(3, 1), cat(words({0, 6, 22050}), words({0, 1}))},
        {v(8, 0), cat(words({0, 1, 10}), Bytes(5))}}},
  };
  // Several bodies miss by a single byte: 7 where four map words take 8, 63 where a raw block
  // takes 64, 8 where three palette entries take 9, and 9 where the audio frame claims 10. In the
  // cut compressed palette, the last of the 32 mask bytes announces entry 248, but only two of its
  // three colour bytes follow.
  for (const Case& c : cases) {
    Writer w;
    // Undoes the packing of v(): v(5, 2) is 5 | 2 << 8 = 517, which gives back type 517 & 0xFF = 5
    // and version 517 >> 8 = 2.
    for (const auto& [tv, body] : c.ops) w.op(tv & 0xFF, tv >> 8, body);
    // The chunk is closed properly, so the error has to come from the listed opcodes and not from
    // the chunk around them.
    w.end_chunk();
    EXPECT_EQ(play(w.finish()), kMovieInvalid) << c.what;
    EXPECT_TRUE(g_state.frames.empty()) << c.what;
  }
}

TEST_F(MoviePlayerTest, OpcodesMustLieInTheirChunk) {
  // An opcode whose body passes its chunk's end.
  Writer w;
  // The body is 4 + 2 = 6 bytes long, and the first byte of the chunk is the low byte of that
  // length.
  w.op(2, 0, cat(words({100, 0}), words({1})));
  w.chunk[0] = 7;  // the timer's body claims one byte more than it has
  // Without the closing opcode the timer is the last thing in the chunk, so its claimed seventh
  // byte lies past the end. With a closing opcode after it, that byte would still fall inside the
  // chunk.
  w.end_chunk(false);
  EXPECT_EQ(play(w.finish()), kMovieInvalid);
  // A chunk whose opcodes stop short of an end-of-chunk opcode.
  Writer v;
  v.op(2, 0, cat(words({100, 0}), words({1})));
  v.end_chunk(false);
  Bytes file = v.out;
  le32(file, 0);
  EXPECT_EQ(play(file), kMovieInvalid);
}

TEST_F(MoviePlayerTest, OtherOpcodesAreSkipped) {
  Writer w;
  w.op(18, 0, Bytes(5, 0xFF)).op(255, 9, {}).op(10, 0, words({0, 0, 0}));
  w.op(3, 1, cat(words({0, 1, 22050}), words({8000, 0})));
  w.op(8, 0, cat(words({0, 2, 4}), Bytes(4)));  // another track's frame
  w.op(9, 0, words({0, 1, 400}));
  // The timer comes after all the skipped opcodes, so its period is set only if the reader stepped
  // over each earlier body by the right length.
  w.op(2, 0, cat(words({40, 0}), words({3})));
  w.end_chunk();
  EXPECT_EQ(play(w.finish()), kMovieEnd);
  EXPECT_EQ(mveTimerPeriod(), 121);
}

// Blocks are 8 pixels a side and the screen is 640 x 480, so 80 x 60 blocks just fit and 82 make
// 656 pixels. At y = 8 the bottom edge is 8 + 480 = 488, and 30 blocks with multiplicity 3 are 30
// * 8 * 3 = 720 lines. The largest sizes give 65535 * 8 * 65535 lines, about 34 thousand million,
// which must not wrap in 32 bits and pass as small.
TEST_F(MoviePlayerTest, ScreenFit) {
  struct Case {
    const char* what;
    Bytes setup;
    int x, y, hicolour, expect;
  };
  const Case cases[] = {
      {"full screen", video_setup(80, 60), -1, -1, 0, kMovieEnd},
      {"wider than the screen", video_setup(82, 60), -1, -1, 0, kMovieScreenTooSmall},
      {"too low at y", video_setup(10, 60), 0, 8, 0, kMovieScreenTooSmall},
      {"multiplicity", video_setup(10, 30, 3), 0, 0, 0, kMovieScreenTooSmall},
      {"largest sizes", video_setup(65535, 65535, 65535), 0, 0, 0, kMovieScreenTooSmall},
      {"true colour without hi-colour", video_setup(10, 10, 1, 1), 0, 0, 0, kMovieScreenTooSmall},
      {"true colour with hi-colour", video_setup(80, 60, 1, 1), -1, -1, 1, kMovieEnd},
  };
  for (const Case& c : cases) {
    // The hi-colour setting is installed afresh for each case, because the same kind of set-up is
    // accepted or refused depending on it.
    install(c.hicolour);
    Writer w;
    w.op(5, 2, c.setup).end_chunk();
    EXPECT_EQ(play(w.finish(), c.x, c.y), c.expect) << c.what;
  }
}

TEST_F(MoviePlayerTest, CentresFrames) {
  // 10 x 4 blocks: 80 bytes a row, shown width (80 - 12) / 16 * 16 + 12 = 76.
  Writer w;
  w.op(5, 2, video_setup(10, 4)).op(15, 0, Bytes(20, 0x11));
  w.op(17, 3, video_data(2, 1, 4, 2, 0, {})).op(7, 1, words({0, 0, 0})).end_chunk();
  const Bytes file = w.finish();
  ASSERT_EQ(play(file), kMovieEnd);
  ASSERT_EQ(g_state.frames.size(), 1u);
  const Frame& f = g_state.frames[0];
  // (640 - 76) / 2 is 282, and rounding down to a multiple of 4 gives 280. The rectangle's own
  // offset of 16, 8 shows up in sx and sy and does not move dx or dy.
  EXPECT_EQ(f.dx, (640 - 76) / 2 / 4 * 4);
  EXPECT_EQ(f.dy, (480 - 32) / 2);
  EXPECT_EQ(std::vector<int>({f.sx, f.sy, f.sw, f.sh}), std::vector<int>({16, 8, 32, 16}));
  ASSERT_EQ(play(file, 13, 5), kMovieEnd);
  // A given x is rounded down to a multiple of 4 as well, 13 to 12, while y is used as it is.
  EXPECT_EQ(g_state.frames[0].dx, 12);
  EXPECT_EQ(g_state.frames[0].dy, 5);
  // The stretch shows the whole row width of the stretched frame.
  SetMovieScale(3);
  ASSERT_EQ(play(file, 0, 0), kMovieEnd);
  // 80 * 4 / 3 is 106, and (106 - 12) / 16 * 16 + 12 makes 92. The partial rectangle no longer
  // counts: sx is 0 and the width is that of the stretched row.
  const int stretched = 80 * 4 / 3;
  EXPECT_EQ(g_state.frames[0].sw, (stretched - 12) / 16 * 16 + 12);
  EXPECT_EQ(g_state.frames[0].sx, 0);
}

TEST_F(MoviePlayerTest, CentresTrueColourFrames) {
  // 10 x 4 blocks of words: 160 bytes a row, shown width 156 bytes, placed
  // at (640 - 156 / 2) / 2 pixels, in bytes and down to a multiple of 4.
  install(1);
  Writer w;
  w.op(5, 2, video_setup(10, 4, 1, 1)).op(15, 0, Bytes(20, 0x11));
  w.op(17, 3, video_data(0, 0, 10, 4, 0, words({2}))).op(7, 1, words({0, 0, 0})).end_chunk();
  ASSERT_EQ(play(w.finish()), kMovieEnd);
  ASSERT_EQ(g_state.frames.size(), 1u);
  // (640 - 78) / 2 is 281 pixels, or 562 bytes, which rounds down to 560. The width is in bytes
  // too: 10 blocks of 8 two-byte pixels are 160.
  EXPECT_EQ(g_state.frames[0].dx, (640 - 156 / 2) / 2 * 2 / 4 * 4);
  EXPECT_EQ(g_state.frames[0].sw, 160);
}

// Surfaces that cannot be made or locked.
MovieSurface* no_surface(int, int, int) { return nullptr; }
uint8_t* no_lock(MovieSurface*) { return nullptr; }

TEST_F(MoviePlayerTest, SurfaceFailures) {
  const MovieDirectDraw* memory = movieMemorySurfaces();
  // Each table replaces one function of the working set, so the error code can be tied to that one
  // call. They are static because the player is handed their address.
  static const MovieDirectDraw cannot_make = {no_surface, memory->lock, memory->unlock,
                                              memory->release};
  static const MovieDirectDraw cannot_lock = {memory->create, no_lock, memory->unlock,
                                              memory->release};
  Writer w;
  w.op(5, 2, video_setup(2, 1)).op(15, 0, {0xEE}).op(17, 3, video_data(0, 0, 2, 1, 0, {1, 1}));
  w.op(7, 1, words({0, 0, 0})).end_chunk();
  const Bytes file = w.finish();
  SetMovieDirectDraw(&cannot_make);
  EXPECT_EQ(play(file), kMovieVideoError);
  SetMovieDirectDraw(&cannot_lock);
  EXPECT_EQ(play(file), kMovieSurfaceLost);
  // A failed lock ends the movie, so there is nothing left to step.
  EXPECT_EQ(StepMovie(), kMovieNotPrepared);
  // Playing the same file with working surfaces shows that the two failures leave nothing behind
  // that stops a later movie.
  SetMovieDirectDraw(memory);
  EXPECT_EQ(play(file), kMovieEnd);
}

TEST_F(MoviePlayerTest, MapFormatWithRowMultiplicity) {
  // One block of two passes: pass 0 writes the even lines, pass 1 the odd.
  Writer w;
  w.op(5, 2, video_setup(1, 1, 2));
  // Both map words come first, one for each pass, and then the pixels. A word of 0 takes the next
  // 64 raw bytes, so pass 0 gets the ones and pass 1 the twos.
  w.op(6, 0, video_data(0, 0, 1, 1, 0, cat(cat(words({0, 0}), Bytes(64, 1)), Bytes(64, 2))));
  w.op(7, 1, words({0, 0, 0})).end_chunk();
  ASSERT_EQ(play(w.finish(), 0, 0), kMovieEnd);
  ASSERT_EQ(g_state.frames.size(), 1u);
  const Frame& f = g_state.frames[0];
  ASSERT_EQ(f.buffer_height, 16);
  EXPECT_EQ(f.sh, 16);
  // The buffer is one block wide, 8 bytes a row, so y * 8 is the first pixel of line y.
  for (int y = 0; y < 16; ++y) EXPECT_EQ(f.pixels[size_t(y * 8)], y % 2 ? 2 : 1) << y;
}

TEST_F(MoviePlayerTest, PaletteAroundTheFrame) {
  Writer w;
  w.op(5, 2, video_setup(2, 1)).op(12, 0, cat(words({4, 2}), {1, 2, 3, 70, 80, 90}));
  w.op(15, 0, {0xEE}).op(17, 3, video_data(0, 0, 2, 1, 0, {4, 4}));
  w.op(7, 1, words({4, 2, 0}));
  w.op(7, 1, words({250, 20, 0}));  // a range past the last entry
  w.end_chunk();
  ASSERT_EQ(play(w.finish()), kMovieEnd);
  // Two calls for each of the two shown frames: the range is first set to black, then to its real
  // colours.
  ASSERT_EQ(g_state.palette_calls.size(), 4u);
  const PaletteCall& before = g_state.palette_calls[0];
  const PaletteCall& after = g_state.palette_calls[1];
  EXPECT_TRUE(before.black);
  EXPECT_EQ(before.first, 4);
  EXPECT_EQ(before.count, 2);
  EXPECT_FALSE(after.black);
  // Entries 4 and 5 are bytes 12 to 17, at three bytes an entry. The components 70, 80 and 90 come
  // out capped at 63.
  EXPECT_EQ(Bytes(after.palette.begin() + 12, after.palette.begin() + 18),
            Bytes({1, 2, 3, 63, 63, 63}));
  EXPECT_EQ(g_state.palette_calls[2].first, 250);
  // Entries 250 to 255 are the 6 that exist, so the count of 20 is cut to that.
  EXPECT_EQ(g_state.palette_calls[2].count, 6);
}

TEST_F(MoviePlayerTest, GradientAndCompressedPalette) {
  // 32 mask bytes, one bit for each of the 256 entries. The colours of the set bits directly
  // follow their own mask byte, so the six inserted bytes belong to 0x05, bits 0 and 2. The last
  // mask byte covers entries 248 to 255, and 0x80 picks 255.
  Bytes packed(32, 0);
  packed[0] = 0x05;
  packed.insert(packed.begin() + 1, {10, 20, 30, 64, 1, 2});  // entries 0 and 2
  packed[packed.size() - 1] = 0x80;
  packed.insert(packed.end(), {5, 6, 7});  // entry 255
  Writer w;
  // The palette lasts from movie to movie: clear it first.
  w.op(5, 2, video_setup(2, 1)).op(12, 0, cat(words({0, 256}), Bytes(768, 0)));
  w.op(13, 0, packed);
  // Red 2 x 3 from 20; green 1 x 2 from 30 (one row: no green step).
  w.op(11, 0, {20, 2, 3, 30, 1, 2});
  w.op(11, 0, {254, 1, 4, 0, 0, 0});  // entries past 255 go nowhere
  w.op(15, 0, {0xEE}).op(17, 3, video_data(0, 0, 2, 1, 0, {4, 4}));
  w.op(7, 1, words({0, 256, 0})).end_chunk();
  ASSERT_EQ(play(w.finish()), kMovieEnd);
  ASSERT_EQ(g_state.palette_calls.size(), 2u);
  const Bytes& pal = g_state.palette_calls[1].palette;
  auto entry = [&](int i) { return Bytes(pal.begin() + i * 3, pal.begin() + i * 3 + 3); };
  EXPECT_EQ(entry(0), Bytes({10, 20, 30}));
  // Its mask bit is clear, so the entry keeps the black it was cleared to.
  EXPECT_EQ(entry(1), Bytes({0, 0, 0}));
  EXPECT_EQ(entry(2), Bytes({63, 1, 2}));
  EXPECT_EQ(entry(20), Bytes({0, 0, 0}));
  // Blue rises to 39 across a row: 39 * 1 / 2 = 19, then 39. Red rises to 63 from row to row, and
  // the second row of three starts at 20 + 3 = 23.
  EXPECT_EQ(entry(21), Bytes({0, 0, 19}));
  EXPECT_EQ(entry(22), Bytes({0, 0, 39}));
  EXPECT_EQ(entry(23), Bytes({63, 0, 0}));
  EXPECT_EQ(entry(25), Bytes({63, 0, 39}));
  EXPECT_EQ(entry(30), Bytes({0, 0, 0}));
  EXPECT_EQ(entry(31), Bytes({0, 0, 39}));
  EXPECT_EQ(entry(254), Bytes({0, 0, 0}));
  // The packed palette set this entry to 5, 6, 7, but the later 1 x 4 gradient covers it as its
  // second column: 39 * 1 / 3 = 13. Opcodes take effect in stream order.
  EXPECT_EQ(entry(255), Bytes({0, 0, 13}));
}

TEST_F(MoviePlayerTest, ChangeMaskShowsNoPicture) {
  Writer w;
  w.op(5, 2, video_setup(2, 1)).op(12, 0, cat(words({0, 4}), Bytes(12, 9)));
  w.op(14, 0, words({0x0001})).op(15, 0, words({0, 0}));
  w.op(16, 0, video_data(0, 0, 2, 1, 0, {})).op(7, 1, words({0, 4, 0})).end_chunk();
  ASSERT_EQ(play(w.finish()), kMovieEnd);
  // The show hook is not called for a frame drawn through a change mask, yet the frame still
  // counts as shown.
  EXPECT_TRUE(g_state.frames.empty());
  int shown = 0;
  GetMovieFrameCounts(&shown, nullptr);
  EXPECT_EQ(shown, 1);
  // With a change mask the real colours go out once, before the frame.
  ASSERT_EQ(g_state.palette_calls.size(), 1u);
  EXPECT_FALSE(g_state.palette_calls[0].black);
}

TEST_F(MoviePlayerTest, RunMovieAsksTheControl) {
  // Static, because the control is a plain function pointer and its lambda can capture nothing. It
  // is set to 0 separately so that a repeated run of the test starts over.
  static int calls;
  calls = 0;
  // The control is asked after a frame: -1 holds the movie, 0 lets it go on, and another value
  // ends it and becomes the result of RunMovie(). The first frame is held once and released, and
  // the second is answered with 5, so the third is never shown.
  SetMovieControl([]() { return ++calls == 1 ? -1 : calls == 2 ? 0 : 5; });
  Writer w;
  w.op(5, 2, video_setup(2, 1)).op(15, 0, {0xEE}).op(17, 3, video_data(0, 0, 2, 1, 0, {1, 1}));
  w.op(7, 1, words({0, 0, 0})).op(7, 1, words({0, 0, 0})).op(7, 1, words({0, 0, 0})).end_chunk();
  // RunMovie() is called directly here, so the recorded state is cleared by hand before the file
  // is put in place.
  g_state = State{};
  g_state.file = w.finish();
  EXPECT_EQ(RunMovie(nullptr, -1, -1, 0), 5);
  EXPECT_EQ(g_state.frames.size(), 2u);
  EXPECT_EQ(StepMovie(), kMovieNotPrepared);
  EXPECT_STREQ(MovieErrorText(5), "Movie aborted with special code");
  EXPECT_STREQ(MovieErrorText(-1), "Movie completed normally");
  EXPECT_STREQ(MovieErrorText(-12), "DirectDraw Surface Lost");
  EXPECT_STREQ(MovieErrorText(-13), "Unknown movie error code");
  // TearDown() only releases the movie, so the control is taken out here to keep it from steering
  // later tests.
  SetMovieControl(nullptr);
}

}  // namespace
