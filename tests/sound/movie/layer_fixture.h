// The movie layer's fixture: a running window system with the layer
// started, a four-frame sample movie "m.mve" of 64 x 48 pixels in the test's
// folder, and helpers that read windows back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/db.h"
#include "int/scriptwin/scriptwin_fixture.h"
#include "platform/win.h"
#include "sound/movie.h"
#include "tools/sample/mve.h"

namespace movielayer {

namespace mve = sample::mve;

constexpr int kBlocksW = 8, kBlocksH = 6;  // 64 x 48 pixels
constexpr int kW = kBlocksW * 8, kH = kBlocksH * 8;

// Frame f: diagonal bands moving one pixel a frame, colours 1..15.
inline mve::Picture picture(int f) {
  mve::Picture p{kW, kH, std::vector<uint16_t>(size_t(kW) * kH)};
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) p.pixels[size_t(y) * kW + x] = uint16_t(1 + (x + y + f) / 3 % 15);
  return p;
}

// The movie's 16 colours, r, g, b each.
inline std::vector<uint8_t> movie_rgb() {
  std::vector<uint8_t> rgb;
  for (int i = 0; i < 16; ++i) rgb.insert(rgb.end(), {uint8_t(i * 4), uint8_t(63 - i * 4), 20});
  return rgb;
}

// A movie of `frames` frames, the palette set with the first. It has no
// timer, so that its frames come one a step, none late or dropped.
inline std::vector<uint8_t> movie_bytes(int frames, std::vector<mve::Picture>* shown = nullptr) {
  mve::Writer w({kBlocksW, kBlocksH});
  w.palette(0, movie_rgb());
  for (int f = 0; f < frames; ++f) {
    mve::Picture p = w.frame(picture(f), 0, f == 0 ? 16 : 0);
    if (shown != nullptr) shown->push_back(p);
  }
  return w.finish();
}

inline std::vector<uint8_t> window_pixels(int win, int x, int y, int w, int h) {
  std::vector<uint8_t> out;
  const uint8_t* buf = win_get_buf(win);
  const int pitch = win_width(win);
  for (int r = 0; r < h; ++r)
    out.insert(out.end(), buf + size_t(y + r) * pitch + x, buf + size_t(y + r) * pitch + x + w);
  return out;
}

inline std::vector<uint8_t> bytes_of(const mve::Picture& p) {
  return std::vector<uint8_t>(p.pixels.begin(), p.pixels.end());
}

class MovieLayerTest : public scriptwin::ScriptWindowTest {
 protected:
  void SetUp() override {
    ScriptWindowTest::SetUp();
    initMovie(1);
    movieSetSubtitleFunc(nullptr);
    movieSetFrameCallback(nullptr);
    movieSetPaletteFunc(nullptr);
    write("m.mve", movie_bytes(4, &frames_));
  }
  void TearDown() override {
    movieExit();
    for (int w : windows_) win_delete(w);
    ScriptWindowTest::TearDown();
  }
  void write(const std::string& name, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(sample::write_file(dir_.path() / name, bytes));
  }
  void write(const std::string& name, const std::string& text) {
    ASSERT_TRUE(sample::write_file(dir_.path() / name, text));
  }
  int window(int x, int y, int w, int h) {
    const int id = win_add(x, y, w, h, 0, 0);
    EXPECT_NE(id, -1);
    win_show(id);
    windows_.push_back(id);
    return id;
  }
  // Steps the movie until it ends: the number of steps.
  static int run_out() {
    int n = 0;
    while (moviePlaying() && n < 1000) {
      movieUpdate();
      ++n;
    }
    return n;
  }

  std::vector<mve::Picture> frames_;
  std::vector<int> windows_;
};

}  // namespace movielayer
