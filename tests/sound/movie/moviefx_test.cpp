// Movie effects: which .cfg files install fades, and the palettes a fade
// shows frame by frame over a real movie.
#include "sound/moviefx.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layer_fixture.h"
#include "world/palette.h"

namespace {

using namespace movielayer;

class MovieFxTest : public MovieLayerTest {
 protected:
  void SetUp() override {
    MovieLayerTest::SetUp();
    ASSERT_EQ(moviefx_init(), 0);
    EXPECT_EQ(moviefx_init(), -1);
  }
  void TearDown() override {
    moviefx_exit();
    MovieLayerTest::TearDown();
  }
  // Plays m.mve into a window with the effects of m.cfg, keeping the shown
  // palette's first 16 entries after each frame.
  std::vector<std::vector<uint8_t>> play_palettes() {
    std::vector<std::vector<uint8_t>> out;
    const int win = window(0, 0, kW, kH);
    EXPECT_EQ(moviePlay(win, "m.mve"), 0);
    for (int f = 0; f < 4; ++f) {
      movieUpdate();
      out.emplace_back(palette_current(), palette_current() + 48);
    }
    run_out();
    moviefx_stop();
    return out;
  }
};

TEST_F(MovieFxTest, WhichFilesInstallFades) {
  struct Case {
    const char* what;
    const char* cfg;  // null: no file
    int result;
    int fades;
  };
  const Case cases[] = {
      {"no file", nullptr, -1, 0},
      {"no effects", "[info]\ntotal_effects=0\neffect_frames=1\n", -1, 0},
      {"more effects than frames listed", "[info]\ntotal_effects=900000000\neffect_frames=1,2\n",
       -1, 0},
      {"frames not numbers enough", "[info]\ntotal_effects=3\neffect_frames=1,2\n", -1, 0},
      {"one effect",
       "[info]\ntotal_effects=1\neffect_frames=5\n[5]\nfade_type=In\nfade_color=1,2,3\n"
       "fade_steps=4\n",
       0, 1},
      {"bad type and missing keys skipped",
       "[info]\ntotal_effects=4\neffect_frames=1,2,3,4\n"
       "[1]\nfade_type=sideways\nfade_color=1,2,3\nfade_steps=4\n"
       "[2]\nfade_type=OUT\nfade_color=1,2\nfade_steps=4\n"
       "[3]\nfade_type=out\nfade_color=1,2,3\n"
       "[4]\nfade_type=out\nfade_color=1,2,3\nfade_steps=2\n",
       0, 1},
      {"nothing usable", "[info]\ntotal_effects=1\neffect_frames=3\n[3]\nfade_type=in\n", -1, 0},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(dir_.path() / "m.cfg");
    if (c.cfg != nullptr) write("m.cfg", std::string(c.cfg));
    EXPECT_EQ(moviefx_start("m.mve"), c.result) << c.what;
    EXPECT_EQ(moviefx_count(), c.fades) << c.what;
    const MovieFade* f = moviefx_at(0);
    if (c.fades == 1 && f != nullptr && std::string(c.what) != "one effect") {
      // The effect of frame 4, an "out" fade of 2 frames.
      EXPECT_EQ(f->start, 4);
      EXPECT_EQ(f->end, 5);
      EXPECT_EQ(f->type, kMovieFadeOut);
    }
  }
  // A path whose .cfg name passes 259 characters is refused.
  EXPECT_EQ(moviefx_start((std::string(260, 'a') + ".mve").c_str()), -1);
  EXPECT_EQ(moviefx_start(nullptr), -1);
}

TEST_F(MovieFxTest, FadeInFromFrameOneReachesTheMoviePalette) {
  // Colour components past 63 keep their low byte, then at most 63.
  write("m.cfg", std::string("[info]\ntotal_effects=1\neffect_frames=1\n"
                             "[1]\nfade_type=in\nfade_color=300,63,0\nfade_steps=4\n"));
  ASSERT_EQ(moviefx_start("m.mve"), 0);
  EXPECT_EQ(moviefx_fading(), 1);
  const MovieFade* f = moviefx_at(0);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->red, 300 & 0xFF);
  const std::vector<std::vector<uint8_t>> shown = play_palettes();
  const std::vector<uint8_t> m = movie_rgb();
  const int colour[3] = {300 & 0xFF, 63, 0};
  for (int k = 1; k <= 4; ++k) {
    for (int i = 0; i < 48; ++i) {
      const int c = std::min(colour[i % 3], 63);
      ASSERT_EQ(shown[size_t(k - 1)][size_t(i)], c - k * (c - m[size_t(i)]) / 4) << k << " " << i;
    }
  }
  EXPECT_EQ(shown[3], m);
}

TEST_F(MovieFxTest, LaterListedEffectWinsAndEmptyFadesNeverApply) {
  // A 10-frame fade to white from frame 1, a 2-frame fade to black from
  // frame 2 listed after it, and a fade of no steps at frame 4.
  write("m.cfg", std::string("[info]\ntotal_effects=3\neffect_frames=1,2,4\n"
                             "[1]\nfade_type=out\nfade_color=63,63,63\nfade_steps=10\n"
                             "[2]\nfade_type=out\nfade_color=0,0,0\nfade_steps=2\n"
                             "[4]\nfade_type=in\nfade_color=0,0,0\nfade_steps=0\n"));
  ASSERT_EQ(moviefx_start("m.mve"), 0);
  EXPECT_EQ(moviefx_count(), 3);
  const std::vector<std::vector<uint8_t>> shown = play_palettes();
  const std::vector<uint8_t> m = movie_rgb();
  for (int i = 0; i < 48; ++i) {
    const int v = m[size_t(i)];
    EXPECT_EQ(shown[0][size_t(i)], v - 1 * (v - 63) / 10) << i;
    EXPECT_EQ(shown[1][size_t(i)], v - v / 2) << i;
    EXPECT_EQ(shown[2][size_t(i)], 0) << i;
    EXPECT_EQ(shown[3][size_t(i)], v - 4 * (v - 63) / 10) << i;
  }
}

}  // namespace
