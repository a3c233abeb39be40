// The movie player's audio stream in the host's sound buffers, on the
// virtual clock: the set-up, audio frames plain, silent and delta-coded as
// they land in the buffer, the ring of queued frames, the volume, and the
// failures of a sound device.
#include <gtest/gtest.h>

#include <vector>

#include "harness.h"
#include "sound/movie/mve_internal.h"

namespace {

using namespace mvetest;

constexpr int kStereo = 1, k16 = 2, kCompressed = 4;

class MovieAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    install();
    ASSERT_TRUE(host_audio_init());
    SetMovieDirectSound(movieHostSound());
    SetMovieSoundVolume(0);
    SetMovieSoundPan(0);
  }
  void TearDown() override {
    ReleaseMovie();
    mveTimerOff();
    SetMovieDirectSound(nullptr);
    host_shutdown();
  }
};

MovieAudio& stream() { return mvePlayer().audio; }

// The whole sound buffer as it stands.
Bytes buffer_bytes() {
  const MovieAudio& a = stream();
  void* first = nullptr;
  void* second = nullptr;
  uint32_t n1 = 0, n2 = 0;
  if (a.buffer == 0 || !host_sound_lock(a.buffer, 0, a.size, &first, &n1, &second, &n2)) return {};
  const uint8_t* p = static_cast<const uint8_t*>(first);
  Bytes out(p, p + n1);
  host_sound_unlock(a.buffer, first, 0, second, 0);
  return out;
}

Bytes samples(std::initializer_list<int> values) {
  Bytes b;
  for (int v : values) le16(b, uint32_t(uint16_t(int16_t(v))));
  return b;
}

TEST_F(MovieAudioTest, FramesAsTheyLandInTheBuffer) {
  struct Frame {
    Bytes data;  // empty: silence
    int length;
  };
  struct Case {
    const char* what;
    int flags;
    uint32_t length;  // of the set-up: the buffer is half as long again
    std::vector<Frame> frames;
    Bytes want;  // the buffer's first bytes
  };
  const Bytes fill(12, 0x33);
  const Case cases[] = {
      {"compressed mono",
       k16 | kCompressed,
       8,
       {{{0xE8, 0x03, 0x01, 0x2C, 0xFF}, 8}},
       samples({1000, 1001, 1048, 1047})},
      {"compressed stereo: each channel its own",
       k16 | kCompressed | kStereo,
       8,
       {{cat(samples({1000, -1000}), {0x01, 0xFF, 0x2C, 0xD4}), 12}},
       samples({1000, -1000, 1001, -1001, 1048, -1048})},
      {"steps at the table's turns",
       k16 | kCompressed,
       16,
       {{cat(samples({0}), {0x2B, 0x2C, 0x7F, 0x80, 0x81, 0xD4, 0x4B}), 16}},
       samples({0, 43, 90, 89, 90, 91, 44, 743})},
      {"steps wrap",
       k16 | kCompressed,
       8,
       {{cat(samples({32767}), {0x01, 0xFF, 0xFF}), 8}},
       samples({32767, -32768, 32767, 32766})},
      {"the compressed flag alone decodes to 16 bits",
       kCompressed,
       8,
       {{{0xE8, 0x03, 0x01}, 4}},
       samples({1000, 1001})},
      {"a frame wrapping round the end keeps its running sample",
       k16 | kCompressed,
       8,
       {{cat(samples({5}), {1, 1, 1}), 8}, {cat(samples({100}), {0x01, 0x2C, 0xFF}), 8}},
       cat(samples({148, 147, 7, 8}), samples({100, 101}))},
      {"plain 16-bit", k16 | kStereo, 8, {{samples({1, -2, 3, -4}), 8}}, samples({1, -2, 3, -4})},
      {"silence at 8 bits", 0, 8, {{fill, 12}, {{}, 5}}, {0x80, 0x80, 0x80, 0x80, 0x80, 0x33}},
      {"silence at 16 bits", k16, 8, {{fill, 12}, {{}, 4}}, {0, 0, 0, 0, 0x33, 0x33}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(mveAudioInit(c.flags, 22050, c.length), 1) << c.what;
    EXPECT_EQ(stream().size, (c.length + c.length / 2) & ~3u) << c.what;
    for (const Frame& f : c.frames)
      mveAudioData(f.data.empty() ? nullptr : f.data.data(), f.length);
    const Bytes got = buffer_bytes();
    ASSERT_GE(got.size(), c.want.size()) << c.what;
    EXPECT_EQ(Bytes(got.begin(), got.begin() + long(c.want.size())), c.want) << c.what;
  }
}

TEST_F(MovieAudioTest, TheRingHoldsFiftyNineFrames) {
  ASSERT_EQ(mveAudioInit(0, 22050, 200), 1);
  for (int k = 1; k <= 60; ++k) {
    const uint8_t v = uint8_t(k);
    mveAudioData(&v, 1);
  }
  Bytes got = buffer_bytes();
  EXPECT_EQ(got[58], 59);
  EXPECT_EQ(got[59], 0x80) << "the sixtieth is dropped";
  EXPECT_EQ(stream().write, 59u);
  // A frame sync takes the oldest off the ring: there is room again.
  mveFrameSync();
  const uint8_t v = 61;
  mveAudioData(&v, 1);
  EXPECT_EQ(buffer_bytes()[59], 61);
}

TEST_F(MovieAudioTest, SetUpSizesAndFailures) {
  struct Case {
    const char* what;
    int rate;
    uint32_t length;
    int result;
    uint32_t size;
  };
  const Case cases[] = {
      {"a length and a half, in whole words", 22050, 1001, 1, 1500},
      {"a length of over 4 GB asks 6: cut", 22050, 0xFFFFFFFFu, 1, kMovieAudioMostBytes},
      {"no length", 22050, 0, 0, 0},
      {"a rate the host cannot play", 50, 1000, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mveAudioInit(k16, c.rate, c.length), c.result) << c.what;
    EXPECT_EQ(stream().size, c.size) << c.what;
    EXPECT_EQ(stream().buffer != 0, c.result == 1) << c.what;
  }
  // A failed set-up ends the movie with -4; without a sound device the same
  // movie plays silently.
  Writer w;
  w.op(3, 1, cat(words({0, 2, 50}), words({1000, 0}))).end_chunk();
  const Bytes movie = w.finish();
  EXPECT_EQ(play(movie), kMovieSoundError);
  SetMovieDirectSound(nullptr);
  EXPECT_EQ(play(movie), kMovieEnd);
  // Compressed sound is 16-bit: a movie that says otherwise is refused, with
  // or without a device.
  Writer bad;
  bad.op(3, 1, cat(words({0, 4, 22050}), words({1000, 0}))).end_chunk();
  const Bytes compressed_8 = bad.finish();
  EXPECT_EQ(play(compressed_8), kMovieSoundError);
  SetMovieDirectSound(movieHostSound());
  EXPECT_EQ(play(compressed_8), kMovieSoundError);
}

TEST_F(MovieAudioTest, VolumeAppliesNowAndToLaterBuffers) {
  SetMovieSoundVolume(-600);
  ASSERT_EQ(mveAudioInit(k16, 22050, 400), 1);
  int32_t attenuation = 1;
  ASSERT_TRUE(host_sound_get_attenuation(stream().buffer, &attenuation));
  EXPECT_EQ(attenuation, -600);
  SetMovieSoundVolume(-20000);
  ASSERT_TRUE(host_sound_get_attenuation(stream().buffer, &attenuation));
  EXPECT_EQ(attenuation, kHostSoundSilent) << "taken as the nearest end";
  SetMovieSoundVolume(5);
  ASSERT_EQ(mveAudioInit(k16, 22050, 400), 1);
  ASSERT_TRUE(host_sound_get_attenuation(stream().buffer, &attenuation));
  EXPECT_EQ(attenuation, 0);
}

// A sound device over the host's whose calls can be made to fail, and whose
// play cursor can be held.
struct Faults {
  bool lock = false, status = false, play = false, hold_cursor = false;
  int plays = 0;
};
Faults g_faults;

bool fake_lock(int b, uint32_t at, uint32_t n, void** p1, uint32_t* n1, void** p2, uint32_t* n2) {
  return !g_faults.lock && host_sound_lock(b, at, n, p1, n1, p2, n2);
}
bool fake_status(int b, uint32_t* s) {
  if (g_faults.status) return false;
  return movieHostSound()->status(b, s);
}
bool fake_position(int b, uint32_t* play) {
  if (g_faults.hold_cursor) {
    *play = 0;
    return true;
  }
  return movieHostSound()->position(b, play);
}
bool fake_play(int b) {
  if (g_faults.play) return false;
  ++g_faults.plays;
  return movieHostSound()->play(b);
}

const MovieDirectSound* faulty_sound() {
  static MovieDirectSound d = [] {
    MovieDirectSound s = *movieHostSound();
    s.lock = fake_lock;
    s.status = fake_status;
    s.position = fake_position;
    s.play = fake_play;
    return s;
  }();
  return &d;
}

TEST_F(MovieAudioTest, DeviceFailures) {
  SetMovieDirectSound(faulty_sound());
  g_faults = {};
  ASSERT_EQ(mveAudioInit(0, 22050, 400), 1);
  const uint8_t a = 1;
  g_faults.lock = true;
  mveAudioData(&a, 1);
  EXPECT_EQ(stream().write, 0u) << "a failing lock drops the frame";
  EXPECT_EQ(stream().write_index, 0);
  EXPECT_EQ(stream().last_length, 1) << "its length still counts";
  g_faults.lock = false;
  mveAudioData(&a, 1);
  mveAudioData(&a, 1);
  EXPECT_EQ(stream().write_index, 2);

  // A failing status or play call leaves the ring where it was.
  g_faults.status = true;
  mveFrameSync();
  EXPECT_EQ(stream().read_index, 0);
  g_faults.status = false;
  g_faults.play = true;
  mveFrameSync();
  EXPECT_EQ(stream().read_index, 0);
  EXPECT_EQ(host_sound_status(stream().buffer), 0u);
  g_faults.play = false;
  mveFrameSync();
  EXPECT_EQ(stream().read_index, 1);
  EXPECT_EQ(g_faults.plays, 1);
  EXPECT_NE(host_sound_status(stream().buffer) & kHostSoundPlaying, 0u);
}

TEST_F(MovieAudioTest, TheWaitForTheSoundIsBounded) {
  SetMovieDirectSound(faulty_sound());
  g_faults = {};
  ASSERT_EQ(mveAudioInit(k16, 22050, 4000), 1);
  for (int k = 0; k < 3; ++k) mveAudioData(nullptr, 400);
  mveFrameSync();  // starts the sound
  ASSERT_EQ(g_faults.plays, 1);
  // A play cursor that never moves: the frame holds for the sound, at most
  // the bound.
  g_faults.hold_cursor = true;
  mveSetTimer(1000, 10);
  const uint32_t t0 = host_ticks();
  mveFrameSync();
  // A quarter period past the deadline, then the bound.
  EXPECT_NEAR(double(host_ticks() - t0), 12.5 + kMovieMostAudioWaitMs, 2.0);
  // Having waited, the clock starts a quarter period late.
  EXPECT_NEAR(mveTimeNow(), -(10005 + 10005 / 4), 50);
}

}  // namespace
