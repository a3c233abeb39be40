// The movie layer over the real player and the sample's movie writer, in a
// running window system: buffered frames in a window (plain, scaled, 4:3,
// in a rectangle, alpha-blended), direct frames on the screen (centred and
// stretched), subtitles, the last frame, the one-call player, and what
// damaged movies and files do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layer_fixture.h"
#include "platform/input.h"
#include "platform/kb.h"
#include "sound/movie/mve.h"

namespace {

using namespace movielayer;

TEST_F(MovieLayerTest, BufferedFramesFillTheWindowAndTheMovieEnds) {
  const int win = window(10, 20, kW, kH);
  movieSetFlags(0);
  ASSERT_EQ(moviePlay(win, "m.mve"), 0);
  EXPECT_EQ(moviePlaying(), 1);
  // A second movie waits; a stop with none playing does nothing.
  EXPECT_EQ(moviePlay(win, "m.mve"), 1);
  for (int f = 0; f < 4; ++f) {
    movieUpdate();
    ASSERT_EQ(window_pixels(win, 0, 0, kW, kH), bytes_of(frames_[size_t(f)])) << "frame " << f;
  }
  movieUpdate();  // the end of the stream
  EXPECT_EQ(moviePlaying(), 0);
  EXPECT_NE(debug_.text().find("Frames 4, dropped 0\n"), std::string::npos);
  movieStop();
  EXPECT_EQ(moviePlaying(), 0);

  // The last frame stays readable after the movie.
  uint8_t* snap = nullptr;
  int row = 0, height = 0, x = -1, y = -1, sw = 0, sh = 0;
  movieGetLastFrame(&snap, &row, &height, &x, &y, &sw, &sh);
  ASSERT_NE(snap, nullptr);
  EXPECT_EQ(row, kW);
  EXPECT_EQ(height, kH);
  EXPECT_EQ(std::vector<uint8_t>(snap, snap + kW * kH), bytes_of(frames_[3]));
  movieClearLastFrame();
  uint8_t* none = nullptr;
  movieGetLastFrame(&none, &row, &height, &x, &y, &sw, &sh);
  EXPECT_EQ(none, nullptr);
}

TEST_F(MovieLayerTest, BufferedScalingStretchAndRectangle) {
  // A window twice the frame: nearest-pixel scaling.
  const int big = window(0, 0, kW * 2, kH * 2);
  ASSERT_EQ(moviePlay(big, "m.mve"), 0);
  movieUpdate();
  const uint8_t* buf = win_get_buf(big);
  for (int y = 0; y < kH * 2; y += 7)
    for (int x = 0; x < kW * 2; x += 5)
      ASSERT_EQ(buf[y * kW * 2 + x], frames_[0].at(x / 2, y / 2)) << x << "," << y;
  run_out();

  // The 4:3 stretch over a whole window whose three quarters are the frame:
  // 64 pixels in 21 groups of three shown as four.
  constexpr int kWide = 86;
  const int wide = window(0, 0, kWide, kH);
  movieSetFlags(kMovieSetScaled);
  ASSERT_EQ(moviePlay(wide, "m.mve"), 0);
  movieUpdate();
  const uint8_t* wb = win_get_buf(wide);
  for (int y = 0; y < kH; ++y) {
    for (int g = 0; g < kW / 3; ++g) {
      const int s = g * 3;
      const uint8_t want[4] = {uint8_t(frames_[0].at(s, y)), uint8_t(frames_[0].at(s + 1, y)),
                               uint8_t(frames_[0].at(s + 2, y)), uint8_t(frames_[0].at(s + 2, y))};
      const uint8_t* got = wb + y * kWide + g * 4;
      ASSERT_EQ(std::vector<uint8_t>(got, got + 4), std::vector<uint8_t>(want, want + 4));
    }
  }
  run_out();

  // A rectangle: the frame placed at (5, 7) of a larger window, the rest kept.
  const int host = window(0, 0, 200, 100);
  win_fill(host, 0, 0, 200, 100, 9);
  ASSERT_EQ(moviePlayRect(host, "m.mve", 5, 7, kW, kH), 0);
  movieUpdate();
  EXPECT_EQ(window_pixels(host, 5, 7, kW, kH), bytes_of(frames_[0]));
  EXPECT_EQ(win_get_buf(host)[0], 9);
  EXPECT_EQ(win_get_buf(host)[99 * 200 + 199], 9);
  run_out();

  // A rectangle reaching past the window is cut at its edge.
  ASSERT_EQ(moviePlayRect(host, "m.mve", 180, 90, kW, kH), 0);
  movieUpdate();
  EXPECT_EQ(win_get_buf(host)[90 * 200 + 180], frames_[0].at(0, 0));
  EXPECT_EQ(win_get_buf(host)[99 * 200 + 199], frames_[0].at(19, 9));
  run_out();
}

TEST_F(MovieLayerTest, StretchThatDoesNotFitEndsTheMovieWithAnError) {
  struct Case {
    const char* what;
    bool rect;
    int w;
  };
  const Case cases[] = {{"window not 4/3 of the frame", false, kW},
                        {"rectangle too narrow", true, kW}};
  for (const Case& c : cases) {
    debug_.clear();
    const int win = window(0, 0, c.w, kH);
    movieSetFlags(kMovieSetScaled);
    ASSERT_EQ(c.rect ? moviePlayRect(win, "m.mve", 0, 0, c.w, kH) : moviePlay(win, "m.mve"), 0);
    movieUpdate();
    EXPECT_EQ(moviePlaying(), 1) << c.what;
    movieUpdate();
    EXPECT_EQ(moviePlaying(), 0) << c.what;
    EXPECT_NE(debug_.text().find("Movie error\n"), std::string::npos) << c.what;
  }
}

TEST_F(MovieLayerTest, DirectOutputCentredAndStretched) {
  const int win = window(0, 0, 640, 480);
  movieSetFlags(kMovieSetCentred);
  ASSERT_EQ(moviePlay(win, "m.mve"), 0);
  movieUpdate();
  std::vector<uint8_t> screen = scriptwin::ScriptWindowTest::screen();
  const int x0 = (640 - kW) / 2, y0 = (480 - kH) / 2;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      ASSERT_EQ(screen[size_t(y0 + y) * 640 + x0 + x], frames_[0].at(x, y)) << x << "," << y;
  EXPECT_EQ(screen[size_t(y0 - 1) * 640 + x0], 0);
  run_out();

  // Scaled: 64 pixels shown as 85, each from the nearest source pixel.
  movieSetFlags(kMovieSetCentred | kMovieSetScaled);
  ASSERT_EQ(moviePlay(win, "m.mve"), 0);
  movieUpdate();
  screen = scriptwin::ScriptWindowTest::screen();
  const int shown = kW * 4 / 3, sx0 = (640 - shown) / 2;
  for (int y = 0; y < kH; y += 3)
    for (int x = 0; x < shown; ++x)
      ASSERT_EQ(screen[size_t(y0 + y) * 640 + sx0 + x], frames_[0].at(x * kW / shown, y)) << x;
  run_out();
  movieSetFlags(0);  // the player's scale back to none
}

TEST_F(MovieLayerTest, FlagsLastOneMovie) {
  const int win = window(0, 0, kW, kH);
  movieSetFlags(kMovieSetCentred | kMovieSetSubtitles);
  ASSERT_EQ(moviePlay(win, "m.mve"), 0);
  run_out();
  // The next movie, without new flags, plays buffered into the window.
  debug_.clear();
  ASSERT_EQ(moviePlay(win, "m.mve"), 0);
  EXPECT_NE(debug_.text().find("Buffered not scaled\n"), std::string::npos) << debug_.text();
  EXPECT_EQ(debug_.text().find("subtitle"), std::string::npos);
  movieUpdate();
  EXPECT_EQ(window_pixels(win, 0, 0, kW, kH), bytes_of(frames_[0]));
  run_out();
}

TEST_F(MovieLayerTest, BadFilesStartNothingAndBrokenMoviesEnd) {
  const int win = window(0, 0, kW, kH);
  EXPECT_EQ(moviePlay(win, "missing.mve"), 1);
  EXPECT_NE(debug_.text().find("Couldn't find movie file missing.mve\n"), std::string::npos);
  // A file the player refuses starts nothing.
  write("junk.mve", std::string("not a movie at all, not at all"));
  EXPECT_EQ(moviePlay(win, "junk.mve"), 1);
  EXPECT_EQ(moviePlaying(), 0);
  // A movie damaged after its first frame ends there, as at its end.
  std::vector<uint8_t> bytes = movie_bytes(4);
  std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(bytes.size() * 2 / 3));
  write("cut.mve", cut);
  ASSERT_EQ(moviePlay(win, "cut.mve"), 0);
  EXPECT_LT(run_out(), 5);
  EXPECT_EQ(moviePlaying(), 0);
  // Retried opens through the failed-open hook.
  static int asked;
  asked = 0;
  movieSetFailedOpenFunc([](const char*) { return ++asked < 3 ? 1 : 0; });
  EXPECT_EQ(moviePlay(win, "missing.mve"), 1);
  EXPECT_EQ(asked, 3);
  movieSetFailedOpenFunc(nullptr);
}

TEST_F(MovieLayerTest, SubtitlesAtTheirFrames) {
  write("subs.sve",
        std::string("2:a first line that is long\r\nno colon here\n2:bb\n  4:later\n9:never\n"));
  movieSetSubtitleFunc([](const char*) { return "subs.sve"; });
  const int win = window(0, 0, 640, 480);
  movieSetFlags(kMovieSetSubtitles);
  ASSERT_EQ(moviePlayRect(win, "m.mve", 0, 0, kW, kH), 0);
  EXPECT_NE(debug_.text().find("Opening subtitle file subs.sve\n"), std::string::npos);
  EXPECT_NE(debug_.text().find("subtitle: couldn't parse no colon here\n"), std::string::npos);
  EXPECT_NE(debug_.text().find("Read 5 subtitles\n"), std::string::npos);
  // Centred between the 48-line picture and a 480-line screen.
  const int y = kH + (480 - kH - scriptwin::kLine) / 2;
  auto lit = [&] {
    int n = 0;
    for (int x = 0; x < 640; ++x) n += win_get_buf(win)[y * 640 + x] != 0;
    return n;
  };
  movieUpdate();
  EXPECT_EQ(lit(), 0);
  movieUpdate();
  // Both lines of frame 2 are drawn, the second over the first: two glyphs.
  EXPECT_EQ(lit(), 2 * scriptwin::kGlyph);
  movieUpdate();
  EXPECT_EQ(lit(), 2 * scriptwin::kGlyph);
  movieUpdate();
  EXPECT_EQ(lit(), 5 * scriptwin::kGlyph);
  run_out();
  movieSetSubtitleFunc(nullptr);
}

TEST_F(MovieLayerTest, SubtitleProblemsPlayWithoutThem) {
  const int win = window(0, 0, 640, 480);
  static std::string long_path;
  long_path = std::string(300, 'a') + ".sve";
  movieSetSubtitleFunc([](const char*) { return long_path.c_str(); });
  movieSetFlags(kMovieSetSubtitles);
  ASSERT_EQ(moviePlay(win, "m.mve"), 0);
  EXPECT_EQ(debug_.text().find("Opening subtitle file"), std::string::npos);
  run_out();
  movieSetSubtitleFunc([](const char*) { return "none.sve"; });
  movieSetFlags(kMovieSetSubtitles);
  ASSERT_EQ(moviePlay(win, "m.mve"), 0);
  EXPECT_NE(debug_.text().find("Couldn't open subtitle file none.sve\n"), std::string::npos);
  EXPECT_EQ(run_out(), 5);
  movieSetSubtitleFunc(nullptr);
}

TEST_F(MovieLayerTest, SubtitleUnderAFullHeightPictureIsCutAtTheScreen) {
  // A 480-line picture: the line lands at 480 + (0 - 10) / 2 = 475 and its
  // strip is cut to the 5 lines left; a 10-line text no longer fits there.
  mve::Writer w({2, 60});
  w.palette(0, {0, 0, 0, 63, 63, 63});
  mve::Picture p{16, 480, std::vector<uint16_t>(16 * 480, 0)};
  w.frame(p, 0, 2);
  write("tall.mve", w.finish());
  write("tall.sve", std::string("1:x\n"));
  movieSetSubtitleFunc([](const char*) { return "tall.sve"; });
  const int win = window(0, 0, 640, 480);
  win_fill(win, 0, 0, 640, 480, 9);
  movieSetFlags(kMovieSetSubtitles);
  ASSERT_EQ(moviePlayRect(win, "tall.mve", 0, 0, 16, 480), 0);
  movieUpdate();
  for (int y = 470; y < 480; ++y) EXPECT_EQ(win_get_buf(win)[y * 640 + 320], y < 475 ? 9 : 0) << y;
  run_out();
  movieSetSubtitleFunc(nullptr);
}

TEST_F(MovieLayerTest, HooksSeeTheFramesAndPalette) {
  static std::vector<int> counts;
  static int palette_calls, first_seen, last_seen;
  counts.clear();
  palette_calls = 0;
  movieSetFrameCallback([](int n) { counts.push_back(n); });
  movieSetPaletteFunc([](const uint8_t*, int first, int last) {
    ++palette_calls;
    first_seen = first;
    last_seen = last;
  });
  const int win = window(0, 0, kW, kH);
  ASSERT_EQ(moviePlay(win, "m.mve"), 0);
  run_out();
  EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 4}));
  // The range goes black first, then takes the movie's colours.
  EXPECT_EQ(palette_calls, 2);
  EXPECT_EQ(first_seen, 0);
  EXPECT_EQ(last_seen, 15);
  movieSetFrameCallback(nullptr);
  movieSetPaletteFunc(nullptr);
}

// Alpha file: tag, a word, the buffer size, two words, then per frame a
// length and run-length data.
std::vector<uint8_t> alpha_file(int frames, const std::vector<uint8_t>& record, int size) {
  std::vector<uint8_t> out;
  sample::put_be32(out, 0x4D524130);
  sample::put_be32(out, 0);
  sample::put_be32(out, uint32_t(size));
  sample::put_be16(out, 0);
  sample::put_be16(out, 0);
  for (int f = 0; f < frames; ++f) {
    sample::put_be32(out, uint32_t(record.size()));
    out.insert(out.end(), record.begin(), record.end());
  }
  return out;
}

TEST_F(MovieLayerTest, AlphaMovies) {
  // Each row: 16 pixels kept, 48 drawn opaque.
  std::vector<uint8_t> rle;
  for (int y = 0; y < kH; ++y) {
    sample::put_be16(rle, 0x8000 | 16);
    sample::put_be16(rle, 0x4000 | 48);
  }
  write("good.alf", alpha_file(4, rle, int(rle.size())));
  write("bad.alf", std::string("RIFF and then nothing"));
  write("short.alf", alpha_file(1, rle, int(rle.size())));
  write("small.alf", alpha_file(4, rle, 8));
  EXPECT_EQ(movieCheckAlphaFile("missing.alf"), 1);
  EXPECT_EQ(movieCheckAlphaFile("bad.alf"), 1);

  const int win = window(0, 0, kW, kH);
  win_fill(win, 0, 0, kW, kH, 7);
  ASSERT_EQ(movieCheckAlphaFile("good.alf"), 0);
  ASSERT_EQ(moviePlay(win, "m.mve"), 0);
  movieUpdate();
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      ASSERT_EQ(win_get_buf(win)[y * kW + x], x < 16 ? 7 : frames_[0].at(x, y)) << x << "," << y;
    }
  }
  run_out();
  // The background comes back after the movie.
  EXPECT_EQ(win_get_buf(win)[kW - 1], 7);

  struct Case {
    const char* what;
    const char* file;
    int flags;
    int steps;  // updates until the movie has ended
  };
  const Case cases[] = {
      {"scaled", "good.alf", kMovieSetScaled, 2},
      {"file shorter than the movie", "short.alf", 0, 3},
      {"record longer than the buffer", "small.alf", 0, 2},
  };
  for (const Case& c : cases) {
    debug_.clear();
    ASSERT_EQ(movieCheckAlphaFile(c.file), 0) << c.what;
    movieSetFlags(c.flags);
    ASSERT_EQ(moviePlay(win, "m.mve"), 0) << c.what;
    EXPECT_EQ(run_out(), c.steps) << c.what;
    EXPECT_NE(debug_.text().find("Movie error\n"), std::string::npos) << c.what;
  }
}

TEST_F(MovieLayerTest, RunToEndPlaysInOneCall) {
  static int per_frame;
  per_frame = 0;
  const int win = window(0, 0, 640, 480);
  EXPECT_EQ(runToEnd(win, "missing.mve", nullptr), 1);
  EXPECT_EQ(runToEnd(win, "m.mve", [] { ++per_frame; }), 0);
  EXPECT_EQ(per_frame, 4);
  EXPECT_EQ(moviePlaying(), 0);
  // Drawn straight on the screen at the window's corner.
  std::vector<uint8_t> screen = scriptwin::ScriptWindowTest::screen();
  EXPECT_EQ(screen[size_t(kH - 1) * 640 + kW - 1], frames_[3].at(kW - 1, kH - 1));
  uint8_t* snap = nullptr;
  movieGetLastFrame(&snap, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(snap, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(snap, snap + kW * kH), bytes_of(frames_[3]));

  // A key ends it early.
  per_frame = 0;
  host_inject_key(4, true);  // A
  host_inject_key(4, false);
  EXPECT_EQ(runToEnd(win, "m.mve", [] { ++per_frame; }), 0);
  EXPECT_GE(per_frame, 1);
  EXPECT_LT(per_frame, 4);
  kb_clear();
}

}  // namespace
