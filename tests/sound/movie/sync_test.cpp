// Movies with sound on the virtual clock: the sound starts with the first
// frame, stops when it runs out of what was written and starts again when
// more comes, stops for a held movie, and what is heard is what the movie's
// writer coded.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "harness.h"
#include "sound/movie/mve_internal.h"
#include "support/support.h"
#include "tools/sample/mve.h"

namespace {

using namespace mvetest;
namespace mve = sample::mve;

// 15 frames a second (66668 us) of 22050 Hz sound: 1470 sample frames each.
constexpr int kFrameSamples = 1470;
constexpr double kPeriodMs = 66.668;

class MovieSyncTest : public ::testing::Test {
 protected:
  void SetUp() override { install(); }
  void TearDown() override {
    ReleaseMovie();
    mveTimerOff();
    SetMovieDirectSound(nullptr);
    SetMovieControl(nullptr);
    host_shutdown();
  }
  void start_sound() {
    ASSERT_TRUE(host_audio_init());
    SetMovieDirectSound(movieHostSound());
    SetMovieSoundVolume(0);
  }
};

// 8-bit mono sound, one frame's worth in a frame.
Bytes audio_frame() { return cat(words({0, 1, kFrameSamples}), Bytes(kFrameSamples, 0x90)); }

// A movie of `frames` frames of one colour each (their number), with
// `ahead` audio frames before the first; `with_audio` says which frames
// carry one, and `burst` frames carry `ahead` more.
Bytes sound_movie(int frames, int ahead, bool (*with_audio)(int), int burst = 0) {
  Writer w;
  w.op(2, 0, cat(words({8333, 0}), words({8})));
  w.op(3, 1, cat(words({0, 0, 22050}), words({12 * kFrameSamples, 0})));
  w.op(5, 2, video_setup(2, 1));
  for (int k = 0; k < ahead; ++k) w.op(8, 0, audio_frame());
  w.end_chunk();
  for (int f = 1; f <= frames; ++f) {
    if (f == burst) {
      for (int k = 0; k < ahead; ++k) w.op(8, 0, audio_frame());
    }
    if (with_audio(f)) w.op(8, 0, audio_frame());
    w.op(4, 0, {}).op(15, 0, {0xEE});
    w.op(17, 3, video_data(0, 0, 2, 1, 0, {uint8_t(f), uint8_t(f)}));
    w.op(7, 1, words({0, 0, 0})).end_chunk();
  }
  return w.finish();
}

struct Seen {
  int frame;
  uint32_t ms;
  bool playing;
};
std::vector<Seen> g_seen;

void watch_show(MovieSurface* s, int bw, int bh, int sx, int sy, int sw, int sh, int dx, int dy) {
  show_hook(s, bw, bh, sx, sy, sw, sh, dx, dy);
  const int buffer = mvePlayer().audio.buffer;
  g_seen.push_back({g_state.frames.back().pixels[0], host_ticks(),
                    (host_sound_status(buffer) & kHostSoundPlaying) != 0});
}

TEST_F(MovieSyncTest, SoundStopsWhenItRunsOutAndStartsAgain) {
  start_sound();
  SetMovieShowFrame(watch_show);
  g_seen.clear();
  // Sound for frames 1-10 (and 6 ahead), none for 11-25, then 6 ahead again
  // and one a frame.
  const Bytes movie = sound_movie(
      40, 6, [](int f) { return f <= 10 || f >= 26; }, 26);
  ASSERT_EQ(play(movie), kMovieEnd);
  ASSERT_EQ(g_seen.size(), 40u);
  std::string got, want;
  for (const Seen& s : g_seen) got += s.playing ? 'p' : '-';
  // It plays on what was written ahead until the oldest queued frame is the
  // last one written (frame 16's sync), and starts again with the new ones.
  for (int f = 1; f <= 40; ++f) want += f < 16 || f >= 26 ? 'p' : '-';
  EXPECT_EQ(got, want);
  int shown = 0, dropped = 0;
  GetMovieFrameCounts(&shown, &dropped);
  EXPECT_EQ(dropped, 0);
}

TEST_F(MovieSyncTest, AHeldMovieStopsItsSound) {
  start_sound();
  SetMovieShowFrame(watch_show);
  g_seen.clear();
  static int holds;
  static bool silent_in_hold;
  holds = 0;
  silent_in_hold = true;
  SetMovieControl([]() {
    if (g_seen.size() != 5 || holds == 3) return 0;
    if (holds++ > 0) {
      silent_in_hold =
          silent_in_hold && mvePlayer().hold && host_sound_status(mvePlayer().audio.buffer) == 0;
    }
    return -1;
  });
  g_state = State{};
  g_state.file = sound_movie(10, 6, [](int) { return true; });
  ASSERT_EQ(RunMovie(nullptr, -1, -1, 0), 0);
  ASSERT_EQ(g_seen.size(), 10u);
  EXPECT_TRUE(silent_in_hold);
  // Three steps of the hold, each to the next deadline, and the next frame a
  // quarter period past its own.
  EXPECT_NEAR(double(g_seen[5].ms - g_seen[4].ms), 4 * kPeriodMs, 1.0);
  for (int f = 6; f < 10; ++f) EXPECT_TRUE(g_seen[size_t(f)].playing) << f + 1;
}

// The capture of the mix from a WAV file: interleaved stereo samples.
std::vector<int16_t> capture_samples(const std::string& wav) {
  std::vector<int16_t> out;
  for (size_t at = 44; at + 1 < wav.size(); at += 2) {
    out.push_back(int16_t(uint16_t(uint8_t(wav[at]) | uint8_t(wav[at + 1]) << 8)));
  }
  return out;
}

TEST_F(MovieSyncTest, TheCaptureHoldsTheWritersSound) {
  testsupport::TempDir dir;
  const std::string path = (dir.path() / "mix.wav").string();
  ASSERT_EQ(setenv("VL_HOST_AUDIO_CAPTURE", path.c_str(), 1), 0);
  start_sound();
  unsetenv("VL_HOST_AUDIO_CAPTURE");

  // Delta-coded stereo: 20 frames of two waves, 8 of them ahead of the
  // first picture, then silence to the end.
  mve::Options o;
  o.width_blocks = 2;
  o.height_blocks = 1;
  mve::Writer w(o);
  w.timer(8333, 8);
  w.audio_setup({true, true, true, 22050}, 12 * kFrameSamples * 4);
  std::vector<int16_t> heard;
  int coded = 0;
  auto next_audio = [&] {
    if (coded == 20) {
      w.silence(kFrameSamples * 4);
      return;
    }
    std::vector<int16_t> wave;
    for (int i = 0; i < kFrameSamples; ++i) {
      const int t = coded * kFrameSamples + i;
      wave.push_back(int16_t(1500 + (t * 37) % 6000 - 3000));
      wave.push_back(int16_t((t * 113) % 9000 - 4500));
    }
    const std::vector<int16_t> got = w.audio_delta(wave);
    heard.insert(heard.end(), got.begin(), got.end());
    ++coded;
  };
  for (int k = 0; k < 8; ++k) next_audio();
  for (int f = 0; f < 32; ++f) {
    next_audio();
    w.frame(mve::Picture{16, 8, std::vector<uint16_t>(128, uint16_t(f))});
  }
  const Bytes movie = w.finish();
  ASSERT_FALSE(movie.empty());
  ASSERT_EQ(play(movie), kMovieEnd);
  host_shutdown();

  const std::vector<int16_t> mix = capture_samples(testsupport::read_file(path));
  size_t start = 0;
  while (start < mix.size() && mix[start] == 0) ++start;
  start &= ~size_t(1);
  ASSERT_GE(mix.size() - start, heard.size());
  const std::vector<int16_t> got(mix.begin() + long(start),
                                 mix.begin() + long(start + heard.size()));
  EXPECT_TRUE(got == heard) << "the mix differs from the coded sound";
  // Silence follows it.
  for (size_t i = start + heard.size(); i < mix.size(); ++i) ASSERT_EQ(mix[i], 0) << i;
}

}  // namespace
