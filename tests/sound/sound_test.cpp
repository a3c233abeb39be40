// The sound library over the host's steppable mixer: what sounds put into
// the mix, sample for sample, as the program services them; loops and their
// callbacks; fades on the virtual clock; errors and their texts.
#include "sound/sound.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/host.h"
#include "support/support.h"

namespace {

// A small ring, so that short files stream through it many times over.
constexpr int kChunk = 1024;
// Four chunks of 1024 bytes make a ring of 4096 bytes, or 2048 frames of 16-bit mono.
constexpr int kChunks = 4;
// Used for the library, and the sounds play at it too, so one sample of a file becomes one frame
// of the mix and the comparisons can be exact.
constexpr int kRate = 22050;
// The frames the program mixes between two services in these tests: less
// than a chunk, as the game's loops run far more often than a chunk plays.
constexpr int kServiceFrames = 256;

// Values run from -10000 to 9999. As 37 and 20000 share no factor, no value comes twice within
// 20000 frames, so a chunk that is repeated, dropped or misplaced in a stream cannot pass for the
// right one.
std::vector<int16_t> ramp(int frames, int seed = 0) {
  std::vector<int16_t> samples(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) samples[size_t(i)] = int16_t((i * 37 + seed) % 20000 - 10000);
  return samples;
}

void write_file(const std::filesystem::path& path, const void* data, size_t bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(static_cast<const char*>(data), std::streamsize(bytes));
}

// Writes bare samples without a header, in the byte order of the machine, and returns the path for
// soundLoad. Using a name again replaces the file.
std::string write_pcm(const testsupport::TempDir& dir, const std::string& name,
                      const std::vector<int16_t>& samples) {
  auto path = dir.path() / name;
  write_file(path, samples.data(), samples.size() * 2);
  return path.string();
}

// Mixes `frames` frames: the left and right samples.
struct Mix {
  std::vector<int16_t> left, right;
};
// Appends to what is already there, so an index into the vectors is the number of frames mixed
// since the Mix was made. The mixer hands out left and right interleaved. A short step fails the
// test but returns from this helper alone.
void mix(Mix& into, int frames) {
  std::vector<int16_t> out(size_t(frames) * 2);
  size_t got = host_audio_step(out.data(), size_t(frames));
  ASSERT_EQ(got, size_t(frames));
  for (int i = 0; i < frames; ++i) {
    into.left.push_back(out[size_t(i) * 2]);
    into.right.push_back(out[size_t(i) * 2 + 1]);
  }
}
// Mixes `frames` frames with a service of every sound after each stretch.
void play_serviced(Mix& into, int frames) {
  // 600 frames are mixed as 256, 256 and 88, each followed by a service. The last service thus
  // comes exactly at the requested frame, which the tests rely on when they check events.
  for (int done = 0; done < frames; done += kServiceFrames) {
    mix(into, std::min(kServiceFrames, frames - done));
    soundContinueAll();
  }
}

// The events end callbacks got, in order.
std::vector<int> events;
void note_event(void* /*data*/, int event) { events.push_back(event); }
int deletes = 0;
void note_delete(void* /*data*/) { ++deletes; }

class SoundTest : public ::testing::Test {
 protected:
  // The clock and the device are set up once for the whole suite. On the virtual clock, time
  // passes when a test calls host_delay, so fades run in step with the test.
  static void SetUpTestSuite() {
    host_set_clock_virtual(true);
    ASSERT_TRUE(host_audio_init()) << host_last_error();
    ASSERT_TRUE(host_audio_device_open());
  }
  void SetUp() override {
    events.clear();
    deletes = 0;
    ASSERT_EQ(soundInit(0, kChunks, 0, kChunk, kRate), SOUND_OK);
  }
  void TearDown() override {
    // Closed before the allocator is put back, so the library lets go of its memory under the
    // procedures it was using. Restoring them matters after the test that installs failing_malloc.
    soundClose();
    soundSetMemoryProcs(std::malloc, std::realloc, std::free);
    soundSetNameHook(nullptr);
    // Whatever is left of a buffer's read-ahead leaves the mixer.
    Mix drain;
    // 4096 frames are twice the ring, so nothing of this test can reach the mix of the next.
    mix(drain, 4096);
  }

  // The callbacks are in place before the load, so no event is missed. A failed load is reported,
  // but the sound is still returned.
  Sound* load(int mode, int type, const std::string& path) {
    Sound* sound = soundAllocate(mode, type);
    EXPECT_NE(sound, nullptr);
    if (sound == nullptr) return nullptr;
    soundSetCallback(sound, note_event, nullptr);
    soundSetDeleteCallback(sound, note_delete, nullptr);
    EXPECT_EQ(soundLoad(sound, path.c_str()), SOUND_OK) << soundError(-1);
    return sound;
  }

  testsupport::TempDir dir_;
};

// The samples of `want` stand in the mix from `at`, both sides alike.
void expect_span(const Mix& got, size_t at, const std::vector<int16_t>& want, const char* what) {
  ASSERT_GE(got.left.size(), at + want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) {
    ASSERT_EQ(got.left[at + i], want[i]) << what << ", frame " << at + i;
    ASSERT_EQ(got.right[at + i], want[i]) << what << ", frame " << at + i;
  }
}
// When `at` lies at or past the end of the mix there is nothing to compare and the check passes,
// so callers mix some frames beyond the end of the sound.
void expect_silent_from(const Mix& got, size_t at, const char* what) {
  for (size_t i = at; i < got.left.size(); ++i) {
    ASSERT_EQ(got.left[i], 0) << what << ", frame " << i;
    ASSERT_EQ(got.right[i], 0) << what << ", frame " << i;
  }
}

TEST_F(SoundTest, SoundInMemoryMixesExactlyAndEndsOnItsOwn) {
  auto samples = ramp(3000);
  Sound* sound =
      load(kSoundInMemory | kSoundAutoDelete, kSound16Bit, write_pcm(dir_, "once.raw", samples));
  ASSERT_EQ(soundPlayHandle(sound), SOUND_OK);
  EXPECT_EQ(soundPlayingCount(), 1);
  Mix got;
  // The sound has 3000 frames, so 1096 frames of silence follow it. After this call the library
  // has deleted the sound and the pointer must not be used.
  play_serviced(got, 4096);
  expect_span(got, 0, samples, "in memory");
  expect_silent_from(got, samples.size(), "after its end");
  // It ended and deleted itself: the end callback once, then the delete.
  EXPECT_EQ(events, std::vector<int>{kSoundEventFreed});
  EXPECT_EQ(deletes, 1);
  EXPECT_EQ(soundPlayingCount(), 0);
}

TEST_F(SoundTest, FormatsOfSoundsInMemory) {
  // 8-bit samples are unsigned around 128; stereo is two samples a frame.
  std::vector<uint8_t> bytes8 = {128, 129, 127, 255, 0};
  // Each value is (byte - 128) * 256: 129 gives 256, 255 gives 32512, and 0 gives -32768, the
  // lowest 16-bit sample.
  std::vector<int16_t> want8 = {0, 256, -256, 127 * 256, -128 * 256};
  Sound* eight = load(kSoundInMemory, kSound8Bit, [&] {
    auto path = dir_.path() / "eight.raw";
    write_file(path, bytes8.data(), bytes8.size());
    return path.string();
  }());
  ASSERT_EQ(soundPlayHandle(eight), SOUND_OK);
  Mix got8;
  mix(got8, 8);
  expect_span(got8, 0, want8, "8-bit");
  soundDeleteHandle(eight);

  std::vector<int16_t> frames = {100, -100, 2000, 3000, -5, 7};
  Sound* stereo = soundAllocate(kSoundInMemory, kSound16Bit);
  ASSERT_EQ(soundSetChannels(stereo, 2), SOUND_OK);  // changes nothing
  // A count of 3 is answered with SOUND_OK as well, yet the data is still read as two-channel
  // frames below.
  ASSERT_EQ(soundSetChannels(stereo, 3), SOUND_OK);
  ASSERT_EQ(soundLoad(stereo, write_pcm(dir_, "stereo.raw", frames).c_str()), SOUND_OK);
  ASSERT_EQ(soundPlayHandle(stereo), SOUND_OK);
  Mix got;
  // One frame more than the file has, which shows that silence follows at once.
  mix(got, 4);
  EXPECT_EQ(got.left, (std::vector<int16_t>{100, 2000, -5, 0}));
  EXPECT_EQ(got.right, (std::vector<int16_t>{-100, 3000, 7, 0}));
  // 6 frames of 16-bit stereo at 22050 Hz: under one second, rounded up.
  EXPECT_EQ(soundLength(stereo), 1);
}

TEST_F(SoundTest, StreamLongerThanTheRingMixesExactlyAndEndsAtItsData) {
  auto samples = ramp(20000);  // 40000 bytes through a ring of 4096
  Sound* sound = load(kSoundStreamed, kSound16Bit, write_pcm(dir_, "long.raw", samples));
  // A plain stream is given both flags: its ring buffer has to go round, while the sound itself
  // does not loop.
  EXPECT_EQ(soundHasType(sound, kSoundLooping | kSoundNotRealLoop),
            kSoundLooping | kSoundNotRealLoop);
  ASSERT_EQ(soundPlayHandle(sound), SOUND_OK);
  Mix got;
  play_serviced(got, 8192);
  // Positions are in bytes: 8192 frames of two bytes each are 16384.
  EXPECT_EQ(soundGetPosition(sound), 8192 * 2);
  play_serviced(got, 20000 - 8192);
  // The last service came at frame 20000, when playback had reached the end of the data but not
  // passed it, so no end event is due yet.
  EXPECT_TRUE(events.empty());
  play_serviced(got, 2 * kServiceFrames);
  expect_span(got, 0, samples, "stream");
  // The first service after playback passed the data's end ends it.
  EXPECT_EQ(events, std::vector<int>{kSoundEventFreed});
  EXPECT_TRUE(soundDone(sound));
  EXPECT_FALSE(soundPlaying(sound));
  // A whole ring more, 2048 frames, in case old chunks would still come round.
  play_serviced(got, 2048);
  expect_silent_from(got, samples.size(), "after the stream");
  // Played again, it starts from the beginning.
  ASSERT_EQ(soundPlayHandle(sound), SOUND_OK);
  Mix again;
  // The replay must fetch the file from its start again and not go on with what the ring held at
  // the end.
  play_serviced(again, 6000);
  expect_span(again, 0, std::vector<int16_t>(samples.begin(), samples.begin() + 6000), "again");
}

TEST_F(SoundTest, ReadLimitsAndThresholdsKeepTheStreamWhole) {
  auto samples = ramp(12000);
  std::string path = write_pcm(dir_, "limit.raw", samples);
  struct Case {
    int read_limit;  // bytes
    int threshold;   // chunks
    int late;        // frames mixed before the first service
  } cases[] = {
      // Three chunks played before a refill that may write only one: the
      // others follow at the next services, before the cursor comes round.
      {kChunk, 1, 3 * kChunk / 2},
      {kChunk / 2, 1, 3 * kChunk / 2},
      {2 * kChunk, 2, kChunk},
      {4 * kChunk, 3, 0},
  };
  for (const Case& c : cases) {
    Sound* sound = soundAllocate(kSoundStreamed, kSound16Bit);
    // Both settings are made before the load, ahead of the first filling of the ring.
    soundSetReadLimit(sound, c.read_limit);
    soundSetRefillThreshold(sound, c.threshold);
    ASSERT_EQ(soundLoad(sound, path.c_str()), SOUND_OK);
    ASSERT_EQ(soundPlayHandle(sound), SOUND_OK);
    Mix got;
    // 1536 frames are 3072 bytes, three of the four chunks. That leaves 512 frames, two service
    // intervals, before the cursor would meet old data.
    if (c.late > 0) mix(got, c.late);
    // Whatever was mixed late is taken off, so every case covers the same 12000 frames.
    play_serviced(got, 12000 - c.late);
    expect_span(got, 0, samples, "limited stream");
    soundDeleteHandle(sound);
  }
}

TEST_F(SoundTest, StreamShorterThanTheRingIsPaddedWithSilence) {
  auto samples = ramp(700);  // 1400 bytes: a ring of two chunks
  Sound* sound = load(kSoundStreamed, kSound16Bit, write_pcm(dir_, "short.raw", samples));
  ASSERT_EQ(soundPlayHandle(sound), SOUND_OK);
  Mix got;
  // Two chunks hold 2048 bytes, 1024 frames. Frames 700 to 1023 are padding, and the service at
  // frame 768 is the first one past the data.
  play_serviced(got, 4 * kServiceFrames);
  expect_span(got, 0, samples, "short stream");
  EXPECT_EQ(events, std::vector<int>{kSoundEventFreed});
  // If the ring were not stopped it would play the 700 frames again here.
  play_serviced(got, 2048);
  expect_silent_from(got, samples.size(), "after the short stream");
}

TEST_F(SoundTest, StreamedLoopsReportEachWrapAndTheirEnd) {
  struct Case {
    const char* what;
    int frames;  // of the file
    // Counts the repeats after the first pass, so 2 means the file is heard three times.
    int loops;   // soundSetLooping
  } cases[] = {
      {"longer than the ring", 3000, 2},
      {"shorter than the ring", 700, 3},
      {"shorter than a chunk", 100, 7},
  };
  for (const Case& c : cases) {
    events.clear();
    auto samples = ramp(c.frames, c.frames);
    Sound* sound = soundAllocate(kSoundStreamed, kSound16Bit);
    soundSetCallback(sound, note_event, nullptr);
    soundSetLooping(sound, c.loops);
    ASSERT_EQ(soundLoad(sound, write_pcm(dir_, "loop.raw", samples).c_str()), SOUND_OK);
    ASSERT_EQ(soundPlayHandle(sound), SOUND_OK);
    Mix got;
    // For 700 frames and 3 loops this is 700 * 4 = 2800. The passes must join without a gap, and
    // silence must start at exactly this frame.
    int total = c.frames * (c.loops + 1);
    play_serviced(got, total + 4 * kServiceFrames);
    for (int pass = 0; pass <= c.loops; ++pass) {
      expect_span(got, size_t(pass) * samples.size(), samples, c.what);
    }
    expect_silent_from(got, size_t(total), c.what);
    // One looped event for each repeat and then a single freed event: two and one for the first
    // case.
    std::vector<int> want(size_t(c.loops), kSoundEventLooped);
    want.push_back(kSoundEventFreed);
    EXPECT_EQ(events, want) << c.what;
    EXPECT_TRUE(soundDone(sound)) << c.what;
    soundDeleteHandle(sound);
  }
}

TEST_F(SoundTest, EndlessStreamedLoopWrapsUntilDeleted) {
  auto samples = ramp(700);
  Sound* sound = load(kSoundStreamed | kSoundLoopForever, kSound16Bit,
                      write_pcm(dir_, "endless.raw", samples));
  ASSERT_EQ(soundPlayHandle(sound), SOUND_OK);
  Mix got;
  play_serviced(got, 7000);
  for (size_t pass = 0; pass < 10; ++pass) expect_span(got, pass * 700, samples, "endless");
  // 7000 frames are ten passes, and the tenth wrap falls exactly on the end of the mix. Nine wraps
  // are certain, so more are allowed.
  ASSERT_GE(events.size(), 9u);
  for (int event : events) EXPECT_EQ(event, kSoundEventLooped);
  events.clear();
  // An endless loop never gets to an end event by itself; deleting it delivers the event.
  soundDeleteHandle(sound);
  EXPECT_EQ(events, std::vector<int>{kSoundEventFreed});
}

TEST_F(SoundTest, PausedStreamResumesWhereItStopped) {
  auto samples = ramp(12000);
  Sound* sound = load(kSoundStreamed, kSound16Bit, write_pcm(dir_, "pause.raw", samples));
  ASSERT_EQ(soundPlayHandle(sound), SOUND_OK);
  Mix got;
  play_serviced(got, 3000);
  ASSERT_EQ(soundPauseHandle(sound), SOUND_OK);
  EXPECT_EQ(soundPauseHandle(sound), SOUND_ALREADY_PAUSED);
  EXPECT_EQ(soundContinue(sound), SOUND_NOT_PLAYING);
  Mix paused;
  // Longer than the ring's 2048 frames, so a buffer still running would be heard. The frames go
  // into their own Mix, leaving `got` as one unbroken run of 3000 + 9000 frames to compare.
  play_serviced(paused, 5000);
  expect_silent_from(paused, 0, "paused");
  ASSERT_EQ(soundResumeHandle(sound), SOUND_OK);
  EXPECT_EQ(soundResumeHandle(sound), SOUND_NOT_PAUSED);  // playing: 29, not 26
  play_serviced(got, 9000);
  expect_span(got, 0, samples, "paused and resumed");
}

TEST_F(SoundTest, PositionsInMemoryAndStreamed) {
  auto samples = ramp(10000);
  std::string path = write_pcm(dir_, "pos.raw", samples);
  struct Case {
    int mode;
    // Among the streamed positions, 9000 lies beyond the ring of 4096 bytes, 1026 is one sample
    // past a chunk boundary, and 19000 leaves 500 frames to play.
    int position;  // bytes
  } cases[] = {
      {kSoundInMemory, 3000}, {kSoundInMemory, 0}, {kSoundStreamed, 3000},  {kSoundStreamed, 9000},
      {kSoundStreamed, 1026}, {kSoundStreamed, 0}, {kSoundStreamed, 19000},
  };
  for (const Case& c : cases) {
    Sound* sound = load(c.mode, kSound16Bit, path);
    ASSERT_EQ(soundPlayHandle(sound), SOUND_OK);
    Mix skip;
    // Plays one full ring first, so a stream holds later data that the new position has to
    // replace.
    play_serviced(skip, 2048);
    ASSERT_EQ(soundSetPosition(sound, c.position), SOUND_OK) << c.mode << " " << c.position;
    EXPECT_EQ(soundGetPosition(sound), c.position);
    Mix got;
    // Bytes to frames of two bytes: position 3000 is frame 1500, which leaves 8500 frames to mix.
    int from = c.position / 2;
    play_serviced(got, 10000 - from);
    expect_span(got, 0, std::vector<int16_t>(samples.begin() + from, samples.end()),
                c.mode == kSoundInMemory ? "in memory" : "streamed");
    soundDeleteHandle(sound);
  }
}

// End callbacks that delete their own sound, at a loop's wrap or at the
// end: the record goes once the library is done with it.
Sound* deleting_sound = nullptr;
void delete_on_event(void* /*data*/, int event) {
  events.push_back(event);
  if (deleting_sound != nullptr) soundDeleteHandle(deleting_sound);
  // Cleared after the delete, so events that come later are noted without deleting the sound a
  // second time.
  deleting_sound = nullptr;
}

TEST_F(SoundTest, CallbacksMayDeleteTheirSound) {
  auto samples = ramp(700);
  std::string path = write_pcm(dir_, "self.raw", samples);
  struct Case {
    const char* what;
    int mode;
    int first_event;
  } cases[] = {
      {"at a wrap", kSoundStreamed | kSoundLoopForever, kSoundEventLooped},
      {"at the end of a stream", kSoundStreamed, kSoundEventFreed},
      {"at the end in memory", kSoundInMemory | kSoundAutoDelete, kSoundEventFreed},
  };
  for (const Case& c : cases) {
    events.clear();
    deletes = 0;
    Sound* sound = soundAllocate(c.mode, kSound16Bit);
    soundSetDeleteCallback(sound, note_delete, nullptr);
    ASSERT_EQ(soundLoad(sound, path.c_str()), SOUND_OK);
    ASSERT_EQ(soundPlayHandle(sound), SOUND_OK);
    // Set before the callback is installed. Once play_serviced has run, the sound is gone and the
    // test looks at the counters alone.
    deleting_sound = sound;
    soundSetCallback(sound, delete_on_event, nullptr);
    Mix got;
    play_serviced(got, 4096);
    ASSERT_FALSE(events.empty()) << c.what;
    EXPECT_EQ(events[0], c.first_event) << c.what;
    // The callback's own delete and the library's automatic one must together give a single delete
    // callback.
    EXPECT_EQ(deletes, 1) << c.what;
    EXPECT_EQ(soundPlayingCount(), 0) << c.what;
  }
}

// The fade tick on the virtual clock: each 40 ms of the clock is one tick.
struct FadeRun {
  std::vector<int> volumes;  // after each tick
};
// Each delay lets one fade tick run, and the volume is read right after it. There is no service
// here, so a stop, pause or delete due at the end of a fade stays pending until the test calls
// soundContinueAll.
FadeRun run_fade(Sound* sound, int ticks) {
  FadeRun run;
  for (int i = 0; i < ticks; ++i) {
    host_delay(40);
    run.volumes.push_back(soundGetVolume(sound));
  }
  return run;
}
// Counts the ticks that moved the volume, starting from the volume before the fade. From 32767,
// the readings 32358, 31949, 31949 give 2.
int changes(const FadeRun& run, int before) {
  int n = 0;
  for (int v : run.volumes) {
    if (v != before) ++n;
    before = v;
  }
  return n;
}

TEST_F(SoundTest, FadeOf2000TakesEightyTicksAndStopsTheSound) {
  Sound* sound = load(kSoundInMemory | kSoundLoopForever, kSound16Bit,
                      write_pcm(dir_, "fade.raw", ramp(2000)));
  ASSERT_EQ(soundPlayHandle(sound), SOUND_OK);
  ASSERT_EQ(soundFade(sound, 2000, 0), SOUND_OK);
  EXPECT_TRUE(soundFading(sound));
  FadeRun run = run_fade(sound, 80);
  // Steps of (0 - 32767) x 1000 / (2000 x 40) = -409, one a tick.
  EXPECT_EQ(changes(run, 32767), 80);
  EXPECT_EQ(run.volumes[0], 32767 - 409);
  // 80 * 409 = 32720, which leaves 47, less than one step. That remainder is why the target takes
  // one more tick.
  EXPECT_EQ(run.volumes[79], 32767 - 80 * 409);
  EXPECT_TRUE(soundPlaying(sound));
  // The tick after reaches the target; the stop waits for the program.
  host_delay(40);
  EXPECT_TRUE(soundPlaying(sound));
  soundContinueAll();
  EXPECT_FALSE(soundPlaying(sound));
  EXPECT_FALSE(soundFading(sound));
  EXPECT_EQ(soundGetVolume(sound), 0);
}

TEST_F(SoundTest, FadeEdgeCases) {
  struct Case {
    const char* what;
    int length, target;
    bool pausing;
    int ticks;
    int want_volume;  // after the ticks and a service
    bool fading, playing, paused;
  } cases[] = {
      // Steps of 4000 x 1000 / (1000 x 40) = 100: it stops one step short,
      // 20000 itself is never applied.
      {"short of a target", 1000, 20000, false, 50, 19900, false, true, false},
      // 50 x 1000 is smaller than 2000 x 40: a step of 0 that never ends.
      {"a step of 0", 2000, 16050, false, 200, 16000, true, true, false},
      {"zero length", 0, 0, false, 1, 0, false, false, false},
      {"zero length to a volume", 0, 30000, false, 1, 30000, false, true, false},
      {"negative length", -5, 0, false, 1, 0, false, false, false},
      // A pausing fade to 0 pauses and restores the volume before it.
      {"pausing", 500, 0, true, 25, 16000, false, false, true},
  };
  for (const Case& c : cases) {
    Sound* sound = load(kSoundInMemory | kSoundLoopForever, kSound16Bit,
                        write_pcm(dir_, "edge.raw", ramp(2000)));
    // Set before the fade, because the steps are worked out from the current volume.
    soundSetVolume(sound, 16000);
    int error = c.pausing ? soundPauseFade(sound, c.length, c.target)
                          : soundFade(sound, c.length, c.target);
    ASSERT_EQ(error, SOUND_OK) << c.what;
    EXPECT_TRUE(soundPlaying(sound)) << c.what;  // a fade starts the sound
    // The pausing case takes steps of -16000 x 1000 / (500 x 40) = -800 and so needs 20 ticks to
    // get to 0; it is given 25.
    run_fade(sound, c.ticks);
    soundContinueAll();
    EXPECT_EQ(soundGetVolume(sound), c.want_volume) << c.what;
    EXPECT_EQ(soundFading(sound) != 0, c.fading) << c.what;
    EXPECT_EQ(soundPlaying(sound) != 0, c.playing) << c.what;
    EXPECT_EQ(soundPaused(sound) != 0, c.paused) << c.what;
    soundDeleteHandle(sound);
  }
}

TEST_F(SoundTest, FadeToZeroDeletesAnAutoDeletingSound) {
  Sound* sound = load(kSoundInMemory | kSoundAutoDelete | kSoundLoopForever, kSound16Bit,
                      write_pcm(dir_, "gone.raw", ramp(2000)));
  ASSERT_EQ(soundFade(sound, 100, 0), SOUND_OK);
  // The step is -32767 x 1000 / (100 x 40) = -8191. Four ticks leave a volume of 3 and the fifth
  // reaches 0.
  run_fade(sound, 5);
  EXPECT_EQ(deletes, 0);  // the delete waits for the program thread
  soundContinueAll();
  EXPECT_EQ(deletes, 1);
  EXPECT_EQ(events, std::vector<int>{kSoundEventFreed});
}

TEST_F(SoundTest, VolumesAsAttenuations) {
  struct Case {
    // Halving the volume takes off 1000, and -10000 is the floor. 33 is about 1/993 of 32767, just
    // under ten halvings, hence -9955; 31 is past ten and is cut off. Volumes outside 0 to 32767
    // count as full.
    int volume, attenuation;
  } cases[] = {
      {0, -10000},  {16383, -1000}, {32767, 0}, {8191, -2000}, {1, -10000},
      {31, -10000}, {33, -9955},    {-1, 0},    {40000, 0},    {32766, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(soundVolumeToAttenuation(c.volume), c.attenuation) << c.volume;
  }
  // The master volume scales every sound's attenuation and is checked.
  Sound* sound = load(kSoundInMemory, kSound16Bit, write_pcm(dir_, "vol.raw", ramp(100)));
  ASSERT_EQ(soundSetVolume(sound, 32767), SOUND_OK);
  ASSERT_EQ(soundSetMasterVolume(16383), SOUND_OK);
  // The master volume leaves the sound's own setting as it was; the two are combined on the way to
  // the mixer.
  EXPECT_EQ(soundGetVolume(sound), 32767);
  EXPECT_EQ(soundSetMasterVolume(32768), SOUND_ERROR);
  EXPECT_EQ(soundSetMasterVolume(-1), SOUND_ERROR);
  // The two refused values did not replace the 16383 set before.
  EXPECT_EQ(soundGetMasterVolume(), 16383);
  ASSERT_EQ(soundSetMasterVolume(0), SOUND_OK);
  // At a master volume of 0 the sound itself reports 0, whereas a master of 16383 left its 32767
  // alone.
  EXPECT_EQ(soundGetVolume(sound), 0);
}

TEST_F(SoundTest, ErrorsAndTheirTexts) {
  struct Text {
    int n;
    const char* text;
  } texts[] = {
      {0, "sound: No error"},         {8, "sound: SOS detection failure"},
      {21, "sound: not initialized"}, {31, "sound: no memory available"},
      {32, "sound: unknown error"},   {33, "sound: unknown error"},
      {40, "sound: unknown error"},   {-2, "sound: unknown error"},
  };
  for (const Text& t : texts) EXPECT_STREQ(soundError(t.n), t.text) << t.n;
  EXPECT_EQ(soundStopHandle(nullptr), SOUND_NO_SOUND);
  EXPECT_STREQ(soundError(-1), "sound: no sound");

  Sound* unloaded = soundAllocate(kSoundInMemory, 0);
  // Without loaded data, play and pause answer that there is no sound, but stop answers that it is
  // not playing.
  EXPECT_EQ(soundPlayHandle(unloaded), SOUND_NO_SOUND);
  EXPECT_EQ(soundStopHandle(unloaded), SOUND_NOT_PLAYING);
  EXPECT_EQ(soundPauseHandle(unloaded), SOUND_NO_SOUND);
  EXPECT_EQ(soundLoad(unloaded, (dir_.path() / "missing.raw").c_str()), SOUND_FILE_NOT_FOUND);
  EXPECT_EQ(soundLoad(unloaded, nullptr), SOUND_FILE_NOT_FOUND);

  // Files that cannot be sounds.
  write_file(dir_.path() / "empty.raw", "", 0);
  std::string huge = (dir_.path() / "huge.raw").string();
  {
    int fd = ::open(huge.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    // One byte over the limit for sounds in memory. Extending an empty file sets its size without
    // writing that much data.
    ASSERT_EQ(ftruncate(fd, kSoundMaxInMemoryBytes + 1), 0);  // sparse
    ::close(fd);
  }
  struct Load {
    int mode;
    std::string path;
    int error;
  } loads[] = {
      {kSoundStreamed, (dir_.path() / "empty.raw").string(), SOUND_ERROR},
      {kSoundInMemory, (dir_.path() / "empty.raw").string(), SOUND_ERROR},
      {kSoundStreamed | kSoundLoopForever, (dir_.path() / "empty.raw").string(), SOUND_ERROR},
      {kSoundInMemory, huge, SOUND_NO_MEMORY},
      {kSoundStreamed, huge, SOUND_OK},
  };
  for (const Load& l : loads) {
    Sound* sound = soundAllocate(l.mode, kSound16Bit);
    EXPECT_EQ(soundLoad(sound, l.path.c_str()), l.error) << l.mode << " " << l.path;
    // A sound whose load failed still exists and has to be deleted by its owner.
    EXPECT_EQ(soundDeleteHandle(sound), SOUND_OK);
  }

  Sound* sound = load(kSoundInMemory, kSound16Bit, write_pcm(dir_, "e.raw", ramp(100)));
  EXPECT_EQ(soundPauseHandle(sound), SOUND_NOT_PLAYING);
  EXPECT_EQ(soundResumeHandle(sound), SOUND_NOT_PAUSED);
  EXPECT_EQ(soundSetPan(sound, 0), SOUND_ERROR);  // no pan control
  EXPECT_EQ(soundSetPosition(sound, -1), SOUND_ERROR);

  // From here on the calls must check that the library is running before they look at the sound
  // they are given.
  soundClose();
  EXPECT_EQ(soundAllocate(kSoundInMemory, 0), nullptr);
  EXPECT_EQ(soundError(-1), std::string("sound: not initialized"));
  EXPECT_EQ(soundPlayHandle(sound), SOUND_NOT_INITIALIZED);
  EXPECT_EQ(soundFade(sound, 2000, 0), SOUND_NOT_INITIALIZED);
  EXPECT_EQ(soundPlaying(sound), 0);
  EXPECT_EQ(soundInit(0, 0, 0, kChunk, kRate), SOUND_ERROR);
  // The device is open, so these refusals are due to the arguments: no chunks, an odd chunk size
  // that would split a 16-bit sample, and a rate of 0.
  EXPECT_EQ(soundInit(0, kChunks, 0, 1000 + 1, kRate), SOUND_ERROR);
  EXPECT_EQ(soundInit(0, kChunks, 0, kChunk, 0), SOUND_ERROR);
}

TEST(SoundNoDevice, InitGivesDetectionFailureAndStaysOff) {
  // SoundTest opens the audio device for its whole process, so this test needs a process of its
  // own in which the device has not been opened.
  if (testsupport::ran_in_a_fresh_process()) return;
  ASSERT_FALSE(host_audio_device_open());
  EXPECT_EQ(soundInit(0, kChunks, 0, kChunk, kRate), SOUND_SOS_DETECTION_FAILURE);
  EXPECT_EQ(soundAllocate(kSoundInMemory, 0), nullptr);
  EXPECT_EQ(soundError(-1), std::string("sound: not initialized"));
}

// A file callback set over one block of memory, whose reads can fail.
struct FakeFile {
  // `data` is what can be read and `size` what the file claims; the two are set apart to imitate a
  // file shorter than it says.
  std::vector<uint8_t> data;
  long at = 0;
  long size = 0;      // what filesize reports
  int read_says = 0;  // 0: honest; -1: every read fails; 2: claims twice the bytes
} fake;
int fake_open(const char*, int) { return 7; }
int fake_close(int) { return 0; }
int fake_read(int, void* buffer, unsigned int bytes) {
  if (fake.read_says == -1) return -1;
  // Limits the copy to what is left. After a seek past the end that is negative and becomes 0.
  long n = std::min<long>(bytes, long(fake.data.size()) - fake.at);
  if (n < 0) n = 0;
  if (n > 0) std::memcpy(buffer, fake.data.data() + fake.at, size_t(n));
  fake.at += n;
  // The boastful answer is twice the number asked for, though at most `bytes` were copied. The
  // library must not advance by what it is told.
  return fake.read_says == 2 ? int(bytes) * 2 : int(n);
}
long fake_seek(int, long offset, int origin) {
  // Origins are 0 for the start, 1 for the current position and anything else for the end. The
  // result is not limited, so the caller has to keep it within the file.
  fake.at = origin == 0 ? offset : origin == 1 ? fake.at + offset : long(fake.data.size()) + offset;
  return fake.at;
}
long fake_tell(int) { return fake.at; }
long fake_size(int) { return fake.size; }

TEST_F(SoundTest, FailingAndBoastfulReadsGiveSilenceNotAHang) {
  struct Case {
    const char* what;
    int mode;
    int read_says;
    size_t data_bytes;
  } cases[] = {
      {"failing stream", kSoundStreamed, -1, 6000},
      {"failing endless loop", kSoundStreamed | kSoundLoopForever, -1, 6000},
      {"failing sound in memory", kSoundInMemory | kSoundLoopForever, -1, 6000},
      {"boastful stream", kSoundStreamed, 2, 6000},
      {"boastful endless loop", kSoundStreamed | kSoundLoopForever, 2, 6000},
      {"endless loop of a file shorter than it says", kSoundStreamed | kSoundLoopForever, 0, 0},
  };
  for (const Case& c : cases) {
    fake = FakeFile{};
    fake.read_says = c.read_says;
    // The data is all zeros, so any other sample in the mix must have come from memory that the
    // reads never filled.
    fake.data.assign(c.data_bytes, 0);
    fake.size = 6000;
    Sound* sound = soundAllocate(c.mode, kSound16Bit);
    soundSetFileIO(sound, fake_open, fake_close, fake_read, nullptr, fake_seek, fake_tell,
                   fake_size);
    ASSERT_EQ(soundLoad(sound, "fake"), SOUND_OK) << c.what;
    ASSERT_EQ(soundPlayHandle(sound), SOUND_OK) << c.what;
    Mix got;
    // 6000 frames are 12000 bytes, twice the claimed size, so the loops have to wrap as well.
    play_serviced(got, 6000);
    expect_silent_from(got, 0, c.what);
    soundDeleteHandle(sound);
  }
}

// An allocator that fails from its n-th call on.
int allocations_left = 0;
void* failing_malloc(size_t bytes) {
  // With 2 left, two calls succeed and the third fails. The count goes on below zero, so every
  // call after that fails too.
  if (allocations_left-- <= 0) return nullptr;
  return std::malloc(bytes);
}

TEST_F(SoundTest, FailedAllocationsGiveNoMemoryNeverACrash) {
  std::string path = write_pcm(dir_, "mem.raw", ramp(5000));
  soundSetMemoryProcs(failing_malloc, nullptr, nullptr);
  int mode_list[] = {kSoundInMemory, kSoundStreamed, kSoundStreamed | kSoundLoopForever};
  for (int mode : mode_list) {
    bool played = false;
    // Moves the point of failure one allocation further each round, until load, play and fade all
    // succeed. If that never happens within the ten rounds, `played` stays false and the check
    // after the loop fails.
    for (int n = 0; !played && n < 10; ++n) {
      allocations_left = n;
      Sound* sound = soundAllocate(mode, kSound16Bit);
      if (sound == nullptr) {
        EXPECT_STREQ(soundError(-1), "sound: no memory available") << n;
        continue;
      }
      int error = soundLoad(sound, path.c_str());
      if (error == SOUND_OK) {
        EXPECT_EQ(soundPlayHandle(sound), SOUND_OK);
        // The fade is part of the sweep because it can run out of memory too, after load and play
        // have gone well.
        error = soundFade(sound, 100, 0);
        played = error == SOUND_OK;
      }
      if (!played) {
        EXPECT_EQ(error, SOUND_NO_MEMORY) << mode << " " << n;
      }
      Mix got;
      // Mixes and services after a failure as well, to show that a sound left half set up does no
      // harm in the mixer.
      play_serviced(got, 2048);
      soundDeleteHandle(sound);
    }
    EXPECT_TRUE(played) << mode;
  }
}

// The fade timer on the wall clock: its ticks run on their own thread while
// the program thread services, sets volumes and deletes.
TEST(SoundWallClock, FadesRunBesideTheProgramThread) {
  // The clock and the device are shared by a whole process, and SoundTest puts them on virtual
  // time, so this test runs in one of its own.
  if (testsupport::ran_in_a_fresh_process()) return;
  host_set_clock_virtual(false);
  ASSERT_TRUE(host_audio_init());
  ASSERT_EQ(soundInit(0, kChunks, 0, kChunk, kRate), SOUND_OK);
  testsupport::TempDir dir;
  std::string path = write_pcm(dir, "wall.raw", ramp(20000));
  std::vector<Sound*> sounds;
  for (int i = 0; i < 4; ++i) {
    Sound* sound =
        soundAllocate(i % 2 ? kSoundStreamed | kSoundLoopForever : kSoundInMemory, kSound16Bit);
    ASSERT_EQ(soundLoad(sound, path.c_str()), SOUND_OK);
    // The lengths 100, 150, 200 and 250 make fades of about 4, 6, 8 and 10 ticks, so they end at
    // different times while the loop below is servicing. The fade also starts each sound.
    ASSERT_EQ(soundFade(sound, 100 + 50 * i, 0), SOUND_OK);
    sounds.push_back(sound);
  }
  // Limits the wait, so a fade that never ends fails the test instead of hanging it.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool fading = true;
  while (fading && std::chrono::steady_clock::now() < until) {
    soundContinueAll();
    // Sets the volume while the timer thread is fading the same sound; the fade must still come to
    // its end.
    soundSetVolume(sounds[0], 20000);
    fading = false;
    for (Sound* sound : sounds) fading = fading || soundFading(sound);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_FALSE(fading);
  for (Sound* sound : sounds) EXPECT_FALSE(soundPlaying(sound));
  // A length of 5000 is 200 ticks, about 8 seconds, so this fade is still under way when the
  // library is closed 100 ms later.
  ASSERT_EQ(soundFade(sounds[1], 5000, 0), SOUND_OK);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  soundClose();  // stops the running fade's timer
}

}  // namespace
