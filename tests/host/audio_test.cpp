// The host's sound buffers and mixer, stepped on the test's own thread (the
// virtual clock's output: no device thread mixes), the virtual clock's
// timers and the capture of the mix.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/host/host.h"
#include "support/support.h"

namespace {

class HostAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_set_clock_virtual(true);
    ASSERT_TRUE(host_audio_init());
    ASSERT_TRUE(host_audio_device_open());
  }
  void TearDown() override {
    host_shutdown();
    host_set_clock_virtual(false);
  }
};

// A buffer holding `bytes` as they are.
int make_buffer(const HostSoundFormat& format, const std::vector<uint8_t>& bytes) {
  int id = host_sound_create(format, uint32_t(bytes.size()));
  if (id == 0) return 0;
  void* first = nullptr;
  void* second = nullptr;
  uint32_t n1 = 0, n2 = 0;
  if (!host_sound_lock(id, 0, uint32_t(bytes.size()), &first, &n1, &second, &n2)) return 0;
  std::memcpy(first, bytes.data(), n1);
  if (!host_sound_unlock(id, first, n1, second, n2)) return 0;
  return id;
}

std::vector<uint8_t> pcm16(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> out;
  for (int16_t s : samples) {
    out.push_back(uint8_t(uint16_t(s)));
    out.push_back(uint8_t(uint16_t(s) >> 8));
  }
  return out;
}

std::vector<int16_t> step(size_t frames) {
  std::vector<int16_t> out(frames * kHostMixChannels, 12345);
  EXPECT_EQ(host_audio_step(out.data(), frames), frames);
  return out;
}

// Interleaved left/right pairs.
std::vector<int16_t> stereo(const std::vector<int16_t>& left, const std::vector<int16_t>& right) {
  std::vector<int16_t> out;
  for (size_t i = 0; i < left.size(); ++i) {
    out.push_back(left[i]);
    out.push_back(right[i]);
  }
  return out;
}

TEST_F(HostAudioTest, FullVolumeAtTheMixRateMixesUnchangedAndStopsAtTheEnd) {
  std::vector<int16_t> samples = {0, 1, -1, 32767, -32768, 1000, -2000, 7};
  int id = make_buffer({kHostMixRate, 1, 16}, pcm16(samples));
  ASSERT_GT(id, 0);
  EXPECT_EQ(host_sound_status(id), 0u);
  EXPECT_EQ(step(3), stereo({0, 0, 0}, {0, 0, 0}));  // a stopped buffer is not heard
  ASSERT_TRUE(host_sound_play(id, false));
  EXPECT_EQ(host_sound_status(id), kHostSoundPlaying);
  std::vector<int16_t> heard = step(10);
  std::vector<int16_t> want = stereo(samples, samples);
  want.insert(want.end(), 4, 0);  // then silence
  EXPECT_EQ(heard, want);
  EXPECT_EQ(host_sound_status(id), 0u);
  uint32_t play = 0, write = 0;
  ASSERT_TRUE(host_sound_get_position(id, &play, &write));
  EXPECT_EQ(play, 16u);  // the cursor stays at the end
  EXPECT_EQ(write, 0u);
  // Played again at its end, once: nothing is left to play.
  ASSERT_TRUE(host_sound_play(id, false));
  EXPECT_EQ(host_sound_status(id), 0u);
}

TEST_F(HostAudioTest, FormatsAndRatesMixSampleExact) {
  struct Case {
    const char* what;
    HostSoundFormat format;
    std::vector<uint8_t> bytes;
    std::vector<int16_t> left;
    std::vector<int16_t> right;
  };
  const std::vector<Case> cases = {
      {"8-bit mono",
       {kHostMixRate, 1, 8},
       {0x80, 0xFF, 0x00, 0x81},
       {0, 32512, -32768, 256},
       {0, 32512, -32768, 256}},
      {"8-bit stereo",
       {kHostMixRate, 2, 8},
       {0x00, 0xFF, 0x90, 0x70},
       {-32768, 4096},
       {32512, -4096}},
      {"16-bit stereo",
       {kHostMixRate, 2, 16},
       pcm16({100, -100, 32767, -32768}),
       {100, 32767},
       {-100, -32768}},
      {"half the rate: each frame twice",
       {11025, 1, 16},
       pcm16({5, 6, 7}),
       {5, 5, 6, 6, 7, 7},
       {5, 5, 6, 6, 7, 7}},
      {"twice the rate: every other frame",
       {44100, 2, 16},
       pcm16({1, 2, 3, 4, 5, 6, 7, 8}),
       {1, 5},
       {2, 6}},
      {"a partial last frame is never played", {kHostMixRate, 2, 16}, pcm16({9, 8, 7}), {9}, {8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int id = make_buffer(c.format, c.bytes);
    ASSERT_GT(id, 0);
    ASSERT_TRUE(host_sound_play(id, false));
    std::vector<int16_t> heard = step(c.left.size() + 1);
    std::vector<int16_t> want = stereo(c.left, c.right);
    want.insert(want.end(), 2, 0);
    EXPECT_EQ(heard, want);
    EXPECT_EQ(host_sound_status(id), 0u);
    host_sound_release(id);
  }
}

TEST_F(HostAudioTest, FrequencyChangesTheStepAndZeroRestoresTheRate) {
  int id = make_buffer({kHostMixRate, 1, 16}, pcm16({1, 2, 3, 4, 5, 6}));
  ASSERT_TRUE(host_sound_set_frequency(id, kHostMixRate / 2));
  ASSERT_TRUE(host_sound_play(id, false));
  EXPECT_EQ(step(4), stereo({1, 1, 2, 2}, {1, 1, 2, 2}));
  ASSERT_TRUE(host_sound_set_frequency(id, 0));
  EXPECT_EQ(step(3), stereo({3, 4, 5}, {3, 4, 5}));
  EXPECT_FALSE(host_sound_set_frequency(id, 99));
  EXPECT_FALSE(host_sound_set_frequency(id, 200001));
}

TEST_F(HostAudioTest, AttenuationAndPanScaleEachSide) {
  struct Case {
    int32_t attenuation;
    int32_t pan;
    int16_t left;
    int16_t right;
  };
  // 10000 x 10^(attenuation / 2000), each side attenuated by the pan away
  // from it.
  const Case cases[] = {
      {0, 0, 10000, 10000},  {-2000, 0, 1000, 1000}, {-1000, 0, 3162, 3162},
      {-600, 0, 5012, 5012}, {-10000, 0, 0, 0},      {0, 10000, 0, 10000},
      {0, -10000, 10000, 0}, {0, 2000, 1000, 10000}, {-1000, -1000, 3162, 1000},
      {-9000, 2000, 0, 0},
  };
  int id = make_buffer({kHostMixRate, 1, 16}, pcm16({10000, -10000, 10000, -10000}));
  ASSERT_TRUE(host_sound_play(id, true));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.attenuation << " pan " << c.pan);
    ASSERT_TRUE(host_sound_set_attenuation(id, c.attenuation));
    ASSERT_TRUE(host_sound_set_pan(id, c.pan));
    int32_t back = 1;
    ASSERT_TRUE(host_sound_get_attenuation(id, &back));
    EXPECT_EQ(back, c.attenuation);
    std::vector<int16_t> heard = step(2);
    EXPECT_EQ(heard, stereo({c.left, int16_t(-c.left)}, {c.right, int16_t(-c.right)}));
  }
  EXPECT_FALSE(host_sound_set_attenuation(id, 1));
  EXPECT_FALSE(host_sound_set_attenuation(id, -10001));
  EXPECT_FALSE(host_sound_set_pan(id, 10001));
  EXPECT_FALSE(host_sound_set_pan(id, -10001));
}

TEST_F(HostAudioTest, SoundsSumWithSaturation) {
  int a = make_buffer({kHostMixRate, 1, 16}, pcm16({30000, -30000, 100, 0}));
  int b = make_buffer({kHostMixRate, 2, 16}, pcm16({30000, 1, -30000, -1, -50, 50, 0, 0}));
  ASSERT_TRUE(host_sound_play(a, false));
  ASSERT_TRUE(host_sound_play(b, false));
  EXPECT_EQ(step(3), stereo({32767, -32768, 50}, {30001, -30001, 150}));
}

TEST_F(HostAudioTest, LoopingWrapsUntilStopped) {
  int id = make_buffer({kHostMixRate, 1, 16}, pcm16({1, 2, 3}));
  ASSERT_TRUE(host_sound_set_position(id, 4));
  ASSERT_TRUE(host_sound_play(id, true));
  EXPECT_EQ(host_sound_status(id), kHostSoundPlaying | kHostSoundLooping);
  EXPECT_EQ(step(7), stereo({3, 1, 2, 3, 1, 2, 3}, {3, 1, 2, 3, 1, 2, 3}));
  EXPECT_EQ(host_sound_status(id), kHostSoundPlaying | kHostSoundLooping);
  // Faster than the mix: the wrap keeps the step's remainder.
  ASSERT_TRUE(host_sound_set_frequency(id, kHostMixRate * 2));
  EXPECT_EQ(step(3), stereo({1, 3, 2}, {1, 3, 2}));
  ASSERT_TRUE(host_sound_stop(id));
  EXPECT_EQ(host_sound_status(id), 0u);
  EXPECT_EQ(step(1), stereo({0}, {0}));
  // Played once where the loop left it: it ends at the end.
  ASSERT_TRUE(host_sound_set_frequency(id, 0));
  ASSERT_TRUE(host_sound_play(id, false));
  EXPECT_EQ(step(4), stereo({1, 2, 3, 0}, {1, 2, 3, 0}));
}

// The cursor moved to the end while the buffer plays: played once it stops
// there, looping it goes on from the start; nothing past the end is read.
TEST_F(HostAudioTest, ACursorMovedToTheEndWhilePlaying) {
  for (bool looping : {false, true}) {
    int id = make_buffer({kHostMixRate, 1, 8}, {200, 100, 150, 128});
    ASSERT_TRUE(host_sound_play(id, looping));
    ASSERT_TRUE(host_sound_set_position(id, 4));
    const std::vector<int16_t> mixed = step(2);
    if (looping) {
      EXPECT_EQ(mixed, stereo({72 << 8, -28 << 8}, {72 << 8, -28 << 8}));
    } else {
      EXPECT_EQ(mixed, stereo({0, 0}, {0, 0}));
      EXPECT_EQ(host_sound_status(id), 0u);
    }
    host_sound_release(id);
  }
}

TEST_F(HostAudioTest, CursorsMoveWithTheMixAndTheWriteCursorReadsAhead) {
  const uint32_t size = 4 * 8192;  // 8192 stereo 16-bit frames
  int id = host_sound_create({kHostMixRate, 2, 16}, size);
  ASSERT_GT(id, 0);
  uint32_t play = 1, write = 1;
  ASSERT_TRUE(host_sound_get_position(id, &play, &write));
  EXPECT_EQ(play, 0u);
  EXPECT_EQ(write, 0u);  // stopped: nothing reads ahead
  ASSERT_TRUE(host_sound_play(id, true));
  step(1000);
  ASSERT_TRUE(host_sound_get_position(id, &play, &write));
  EXPECT_EQ(play, 4000u);
  EXPECT_GT(write, play);
  const uint32_t ahead = write - play;
  EXPECT_EQ(ahead % 4, 0u);
  // The write cursor leads by the frames of a whole mix request: stepping
  // that far reaches it, not further.
  step(ahead / 4);
  ASSERT_TRUE(host_sound_get_position(id, &play, &write));
  EXPECT_EQ(play, 4000u + ahead);
  // At a quarter of the rate the same read-ahead is a quarter of the bytes.
  ASSERT_TRUE(host_sound_set_frequency(id, kHostMixRate / 4));
  ASSERT_TRUE(host_sound_get_position(id, &play, &write));
  EXPECT_EQ(write - play, ahead / 4);
  // Near the end the write cursor wraps to the start.
  ASSERT_TRUE(host_sound_set_position(id, size - 8));
  ASSERT_TRUE(host_sound_get_position(id, &play, &write));
  EXPECT_EQ(play, size - 8);
  EXPECT_EQ(write, ahead / 4 - 8);
  // Positions fall to a frame's start; the end is one, past it is refused.
  ASSERT_TRUE(host_sound_set_position(id, 7));
  ASSERT_TRUE(host_sound_get_position(id, &play, nullptr));
  EXPECT_EQ(play, 4u);
  EXPECT_FALSE(host_sound_set_position(id, size + 1));
  ASSERT_TRUE(host_sound_stop(id));
  ASSERT_TRUE(host_sound_set_position(id, size));
  ASSERT_TRUE(host_sound_play(id, false));
  EXPECT_EQ(host_sound_status(id), 0u);
}

TEST_F(HostAudioTest, LocksGiveOneOrTwoRegionsAndRefuseBadRanges) {
  const uint32_t size = 16;
  int id = host_sound_create({kHostMixRate, 1, 16}, size);
  ASSERT_GT(id, 0);
  struct Case {
    uint32_t offset;
    uint32_t bytes;
    bool ok;
    uint32_t first;
    uint32_t second;
  };
  const Case cases[] = {
      {0, 16, true, 16, 0}, {4, 8, true, 8, 0},   {12, 8, true, 4, 4},  {15, 16, true, 1, 15},
      {0, 0, false, 0, 0},  {16, 1, false, 0, 0}, {0, 17, false, 0, 0}, {20, 2, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset << " + " << c.bytes);
    void* first = nullptr;
    void* second = reinterpret_cast<void*>(1);
    uint32_t n1 = 99, n2 = 99;
    ASSERT_EQ(host_sound_lock(id, c.offset, c.bytes, &first, &n1, &second, &n2), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(n1, c.first);
    EXPECT_EQ(n2, c.second);
    EXPECT_EQ(second == nullptr, c.second == 0);
    // The regions hold what the buffer holds (silence).
    EXPECT_EQ(static_cast<uint8_t*>(first)[0], 0);
    ASSERT_TRUE(host_sound_unlock(id, first, 0, second, 0));
  }
  // A write across the end lands at the end and the start.
  void* first = nullptr;
  void* second = nullptr;
  uint32_t n1 = 0, n2 = 0;
  ASSERT_TRUE(host_sound_lock(id, 12, 8, &first, &n1, &second, &n2));
  // Locked once at a time, and unlocked with the pointers it gave.
  void* again = nullptr;
  uint32_t n = 0;
  EXPECT_FALSE(host_sound_lock(id, 0, 2, &again, &n, nullptr, nullptr));
  EXPECT_FALSE(host_sound_unlock(id, second, n1, first, n2));
  EXPECT_FALSE(host_sound_unlock(id, first, n1 + 1, second, n2));
  std::vector<uint8_t> bytes = pcm16({7, 8, 9, 10});
  std::memcpy(first, bytes.data(), 4);
  std::memcpy(second, bytes.data() + 4, 4);
  ASSERT_TRUE(host_sound_unlock(id, first, n1, second, n2));
  EXPECT_FALSE(host_sound_unlock(id, first, n1, second, n2));
  // Only what was written counts: a region unlocked with 0 bytes stays.
  ASSERT_TRUE(host_sound_lock(id, 0, 2, &first, &n1, &second, &n2));
  std::memset(first, 0x55, 2);
  ASSERT_TRUE(host_sound_unlock(id, first, 0, second, 0));
  ASSERT_TRUE(host_sound_play(id, false));
  EXPECT_EQ(step(8), stereo({9, 10, 0, 0, 0, 0, 7, 8}, {9, 10, 0, 0, 0, 0, 7, 8}));
  // A region that wraps needs somewhere to put the second pointer.
  EXPECT_FALSE(host_sound_lock(id, 12, 8, &first, &n1, nullptr, nullptr));
}

TEST_F(HostAudioTest, BadFormatsSizesAndHandlesAreRefused) {
  const HostSoundFormat bad[] = {
      {kHostMixRate, 3, 16}, {kHostMixRate, 0, 16}, {kHostMixRate, 1, 12}, {0, 1, 16}, {99, 1, 8},
      {200001, 1, 8}};
  for (const HostSoundFormat& f : bad) EXPECT_EQ(host_sound_create(f, 64), 0);
  EXPECT_EQ(host_sound_create({kHostMixRate, 1, 8}, 3), 0);
  EXPECT_EQ(host_sound_create({kHostMixRate, 1, 8}, 0xFFFFFFFFu), 0);
  // Eight-bit silence is the middle value.
  int id = host_sound_create({kHostMixRate, 1, 8}, 4);
  ASSERT_GT(id, 0);
  ASSERT_TRUE(host_sound_play(id, false));
  EXPECT_EQ(step(1), stereo({0}, {0}));
  host_sound_release(id);
  host_sound_release(id);
  host_sound_release(0);
  uint32_t play = 0;
  int32_t att = 0;
  void* p = nullptr;
  uint32_t n = 0;
  EXPECT_FALSE(host_sound_play(id, false));
  EXPECT_FALSE(host_sound_stop(id));
  EXPECT_EQ(host_sound_status(id), 0u);
  EXPECT_FALSE(host_sound_get_position(id, &play, nullptr));
  EXPECT_FALSE(host_sound_set_position(id, 0));
  EXPECT_FALSE(host_sound_get_attenuation(id, &att));
  EXPECT_FALSE(host_sound_lock(id, 0, 1, &p, &n, nullptr, nullptr));
  // A new buffer never takes a released one's handle.
  int next = host_sound_create({kHostMixRate, 1, 8}, 4);
  EXPECT_GT(next, id);
}

// On the virtual clock the mixer follows every move of the clock: the
// cursor of a playing buffer moves by the frames each move covers.
TEST_F(HostAudioTest, EveryMoveOfTheVirtualClockMixesItsFrames) {
  ASSERT_TRUE(host_video_init());
  host_set_windowed(true);
  ASSERT_TRUE(host_window_create("mixer test"));
  ASSERT_TRUE(host_screen_set_mode(640, 480, 8));
  const uint32_t size = 4 * kHostMixRate;  // a second of stereo 16-bit frames, looping
  int id = host_sound_create({kHostMixRate, 2, 16}, size);
  ASSERT_TRUE(host_sound_play(id, true));
  uint8_t rgb[3] = {1, 2, 3};
  struct Move {
    const char* what;
    void (*run)(const uint8_t*);
    uint32_t frames;  // 22.05 a millisecond
  };
  const Move moves[] = {
      {"a delay of 100 ms", [](const uint8_t*) { host_delay(100); }, 2205},
      {"100 passes of the pump, a millisecond each",
       [](const uint8_t*) {
         for (int i = 0; i < 100; ++i) host_pump_events();
       },
       2205},
      {"100000 reads of the clock, a microsecond each",
       [](const uint8_t*) {
         for (int i = 0; i < 100000; ++i) host_ticks();
       },
       2205},
      {"12 palette changes, a refresh each",
       [](const uint8_t* c) {
         for (int i = 0; i < 12; ++i) host_palette_set(0, 1, c);
       },
       4410},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(m.what);
    uint32_t before = 0, after = 0;
    ASSERT_TRUE(host_sound_get_position(id, &before, nullptr));
    m.run(rgb);
    ASSERT_TRUE(host_sound_get_position(id, &after, nullptr));
    uint32_t frames = ((after + size - before) % size) / 4;
    EXPECT_NEAR(double(frames), double(m.frames), 2.0);
  }
}

TEST(HostAudioClosed, NoOutputMakesNoBuffersAndMixesNothing) {
  host_shutdown();
  EXPECT_FALSE(host_audio_device_open());
  EXPECT_EQ(host_sound_create({kHostMixRate, 1, 16}, 64), 0);
  int16_t out[2] = {1, 1};
  EXPECT_EQ(host_audio_step(out, 1), 0u);
}

std::vector<uint32_t> fired;
void note_time(void*) { fired.push_back(host_ticks()); }

int self_stopping_id = 0;
int self_stopping_calls = 0;
void stop_self(void*) {
  if (++self_stopping_calls == 2) host_timer_stop(self_stopping_id);
  host_delay(100);  // a wait inside a callback runs no timers
}

TEST(HostVirtualTimers, FireOnTheProgramThreadAsTheClockPassesThem) {
  host_set_clock_virtual(true);
  fired.clear();
  uint32_t t0 = host_ticks();
  int id = host_timer_start(40, note_time, nullptr);
  ASSERT_GT(id, 0);
  // Reading the clock moves it but runs no timer.
  for (int i = 0; i < 30000; ++i) host_ticks();
  EXPECT_TRUE(fired.empty());
  // A delay runs each period it passes, at its own time.
  host_delay(70);
  ASSERT_EQ(fired.size(), 2u);
  EXPECT_NEAR(double(fired[0] - t0), 40, 1);
  EXPECT_EQ(fired[1] - fired[0], 40u);
  // Passes of the pump (1 ms each) reach the next one.
  host_video_init();
  for (int i = 0; i < 30; ++i) host_pump_events();
  EXPECT_EQ(fired.size(), 3u);
  host_timer_stop(id);
  host_delay(1000);
  EXPECT_EQ(fired.size(), 3u);

  self_stopping_calls = 0;
  self_stopping_id = host_timer_start(10, stop_self, nullptr);
  host_delay(1000);
  EXPECT_EQ(self_stopping_calls, 2);
  host_shutdown();
  host_set_clock_virtual(false);
}

// A timer that silences a sound: the mix follows the clock to its moment.
int timed_buffer = 0;
void silence_buffer(void*) { host_sound_set_attenuation(timed_buffer, kHostSoundSilent); }

TEST(HostAudioCapture, HoldsTheMixOfTheWholeRunFromTheOpening) {
  testsupport::TempDir dir;
  std::string path = (dir.path() / "mix.wav").string();
  ASSERT_EQ(setenv("VL_HOST_AUDIO_CAPTURE", path.c_str(), 1), 0);
  host_set_clock_virtual(true);
  host_delay(500);  // before the opening: not in the capture
  ASSERT_TRUE(host_audio_init());
  std::vector<int16_t> one(2 * kHostMixRate / 10);  // a tenth of a second of 1s
  std::fill(one.begin(), one.end(), 1);
  timed_buffer = make_buffer({kHostMixRate, 2, 16}, pcm16(one));
  ASSERT_TRUE(host_sound_play(timed_buffer, true));
  int timer = host_timer_start(20, silence_buffer, nullptr);
  host_delay(1000);
  host_timer_stop(timer);
  host_shutdown();
  unsetenv("VL_HOST_AUDIO_CAPTURE");
  host_set_clock_virtual(false);

  std::string wav = testsupport::read_file(path);
  ASSERT_GE(wav.size(), 44u);
  auto u32 = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | uint8_t(wav[at + i]);
    return v;
  };
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(u32(20) & 0xFFFF, 1u);  // PCM
  EXPECT_EQ(u32(20) >> 16, 2u);     // stereo
  EXPECT_EQ(u32(24), 22050u);       // rate
  EXPECT_EQ(u32(32) >> 16, 16u);    // bits
  EXPECT_EQ(wav.substr(36, 4), "data");
  // The delay since the opening: a second, 22050 frames.
  const uint32_t frames = 22050;
  EXPECT_EQ(u32(40), frames * 4);
  EXPECT_EQ(u32(4), 36 + frames * 4);
  EXPECT_EQ(wav.size(), 44 + frames * 4);
  // Heard for the timer's first 20 ms (441 frames), silent after.
  auto frame = [&](size_t i) {
    return int16_t(uint16_t(uint8_t(wav[44 + 4 * i]) | (uint8_t(wav[45 + 4 * i]) << 8)));
  };
  EXPECT_EQ(frame(0), 1);
  EXPECT_EQ(frame(440), 1);
  EXPECT_EQ(frame(441), 0);
  EXPECT_EQ(frame(frames - 1), 0);
}

// A run that goes on and on: the capture stops at its cap with a whole WAV
// file, and says so once.
TEST(HostAudioCapture, StopsAtItsCapAndSaysSoOnce) {
  testsupport::TempDir dir;
  std::string path = (dir.path() / "mix.wav").string();
  ASSERT_EQ(setenv("VL_HOST_AUDIO_CAPTURE", path.c_str(), 1), 0);
  host_set_clock_virtual(true);
  ASSERT_TRUE(host_audio_init());
  testing::internal::CaptureStderr();
  for (int minute = 0; minute * 60 < kHostAudioCaptureMaxSeconds + 120; ++minute) {
    host_delay(60 * 1000);
  }
  host_shutdown();
  const std::string err = testing::internal::GetCapturedStderr();
  unsetenv("VL_HOST_AUDIO_CAPTURE");
  host_set_clock_virtual(false);

  EXPECT_EQ(testsupport::count_of(err, "the sound capture is full"), 1u) << err;
  const uint64_t cap = uint64_t(kHostAudioCaptureMaxSeconds) * kHostMixRate * 4;
  char header[44] = {};
  std::ifstream(path, std::ios::binary).read(header, sizeof header);
  uint32_t data = 0;
  for (int i = 3; i >= 0; --i) data = (data << 8) | uint8_t(header[40 + i]);
  EXPECT_EQ(data, cap);
  EXPECT_EQ(std::filesystem::file_size(path), 44 + cap);
}

TEST(HostAudioDevice, TheDeviceThreadPlaysOnTheWallClock) {
  // SDL's dummy driver stands in for a sound card: its thread asks for the
  // mix as a card would, while the program writes into a playing buffer.
  host_set_clock_virtual(false);
  ASSERT_TRUE(host_audio_init());
  ASSERT_TRUE(host_audio_device_open());
  const uint32_t size = 4 * 2205;  // a tenth of a second
  int id = host_sound_create({kHostMixRate, 2, 16}, size);
  ASSERT_GT(id, 0);
  ASSERT_TRUE(host_sound_play(id, true));
  uint32_t start = 0;
  ASSERT_TRUE(host_sound_get_position(id, &start, nullptr));
  bool moved = false;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!moved && std::chrono::steady_clock::now() < until) {
    uint32_t play = 0, write = 0;
    ASSERT_TRUE(host_sound_get_position(id, &play, &write));
    moved = play != start;
    void* first = nullptr;
    void* second = nullptr;
    uint32_t n1 = 0, n2 = 0;
    ASSERT_TRUE(host_sound_lock(id, write, 400, &first, &n1, &second, &n2));
    std::memset(first, 1, n1);
    if (second != nullptr) std::memset(second, 1, n2);
    ASSERT_TRUE(host_sound_unlock(id, first, n1, second, n2));
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(moved);
  host_sound_release(id);
  host_shutdown();
}

}  // namespace
