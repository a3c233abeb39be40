// The sound file streams over data files and over plain files: handles,
// decoded reads and seeks of compressed files, raw files through the
// built-in name hook, long names, and refusals.
#include "sound/audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "files/db.h"
#include "platform/host/host.h"
#include "sound/audiof.h"
#include "sound/sound.h"
#include "support/support.h"
#include "tools/sample/acm.h"
#include "tools/sample/sample.h"

namespace {

namespace fs = std::filesystem;

// One module's seven operations and set-up.
struct Streams {
  // The name also becomes the suffix of the parameterised tests, so it has to stay alphanumeric
  // and differ between modules.
  const char* name;
  void (*init)(AudioQueryCompressedFunc);
  void (*exit)();
  int (*open)(const char*, int);
  int (*close)(int);
  int (*read)(int, void*, unsigned int);
  int (*write)(int, const void*, unsigned int);
  long (*seek)(int, long, int);
  long (*tell)(int);
  long (*size)(int);
};

// Both modules offer the same signatures, so one set of tests can run over either through these
// pointers. The tests also compare the address of this object to choose the log text they expect.
const Streams kAudio = {"audio",   AudioInit,  AudioExit, AudioOpen, AudioClose,
                        AudioRead, AudioWrite, AudioSeek, AudioTell, AudioFileSize};
const Streams kAudiof = {"audiof",   AudiofInit,  AudiofExit, AudiofOpen, AudiofClose,
                         AudiofRead, AudiofWrite, AudiofSeek, AudiofTell, AudiofFileSize};

// A name hook that calls every file compressed and leaves the name as it is, so each open goes
// through the decoder.
int all_compressed(char*, size_t) { return 1; }

// Puts the sound library's default file set back as it was (the stream
// modules' set-up replaces it).
class KeepDefaultFileIO {
 public:
  // The set is saved on construction, so the object has to exist before a module's init call
  // replaces it.
  KeepDefaultFileIO() : saved_(soundGetDefaultFileIO()) {}
  ~KeepDefaultFileIO() {
    soundSetDefaultFileIO(saved_.open, saved_.close, saved_.read, saved_.write, saved_.seek,
                          saved_.tell, saved_.filesize);
  }

 private:
  SoundFileIO saved_;
};

// The low byte comes first: {1, -2} becomes 01 00 FE FF. Reads deliver bytes, so the expected
// samples are compared in this form.
std::vector<uint8_t> le_bytes(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> out;
  for (int16_t s : samples) sample::put_le16(out, uint16_t(s));
  return out;
}

class AudioStreams : public ::testing::TestWithParam<const Streams*> {
 protected:
  void SetUp() override {
    old_cwd_ = fs::current_path();
    // The sample files below are written under relative names, so the temporary folder has to be
    // current first.
    fs::current_path(tmp_.path());
    // A compressed track of three levels, and what it decodes to.
    track_ = sample::acm::patterned(3, 5, 40, 31);
    // Two channels are declared so that the size test can show that the channel count does not
    // enter the result.
    track_.channels = 2;
    pcm_ = le_bytes(sample::acm::expected(track_));
    // The name is stored in mixed case, while the tests open it as track.acm and TRACK.acm: the
    // lookup must ignore case.
    ASSERT_TRUE(sample::write_file("sound/Track.ACM", sample::acm::encode(track_)));
    raw_ = le_bytes({1, -2, 3, -4, 5, -6, 7, -8});
    ASSERT_TRUE(sample::write_file("sound/clip.raw", raw_));
    ASSERT_TRUE(sample::write_file("sound/noise.acm", std::string("not a sound")));
    // The data files are served from a plain folder here; the archive test below gives an archive
    // file instead.
    ASSERT_EQ(db_init(tmp_.str().c_str(), nullptr, nullptr, 0), 0);
    s_ = GetParam();
  }
  void TearDown() override {
    // The streams go before the data files they read from, and the old folder is current again
    // before tmp_ is destroyed, which happens after this method.
    s_->exit();
    db_exit();
    xfile_forget_names();
    fs::current_path(old_cwd_);
  }
  std::vector<uint8_t> read(int handle, int bytes) {
    // The 16 spare bytes let a read that delivers slightly too much show up as a longer result
    // instead of running over the buffer. A failed read gives an empty vector, the same as the end
    // of the file, so tests that need the difference call the operation directly.
    std::vector<uint8_t> out(size_t(bytes) + 16);
    const int got = s_->read(handle, out.data(), unsigned(bytes));
    out.resize(got < 0 ? 0 : size_t(got));
    return out;
  }
  // The caller keeps at + bytes within the decoded data; there is no check here.
  std::vector<uint8_t> pcm_at(size_t at, size_t bytes) const {
    return std::vector<uint8_t>(pcm_.begin() + long(at), pcm_.begin() + long(at + bytes));
  }

  testsupport::TempDir tmp_;
  fs::path old_cwd_;
  sample::acm::Stream track_;
  std::vector<uint8_t> pcm_;
  std::vector<uint8_t> raw_;
  const Streams* s_ = nullptr;
  // As a member it is built before SetUp runs and destroyed after TearDown, so it brackets every
  // init call in the tests.
  KeepDefaultFileIO keep_;
};

TEST_P(AudioStreams, HandlesAreReused) {
  s_->init(all_compressed);
  // The module's operations are the sound library's default set now.
  const SoundFileIO set = soundGetDefaultFileIO();
  EXPECT_TRUE(set.open == s_->open && set.close == s_->close && set.read == s_->read &&
              set.write == s_->write && set.seek == s_->seek && set.tell == s_->tell &&
              set.filesize == s_->size);
  const char* name = "sound\\track.acm";
  // Handles count from 1, and an open takes the lowest free entry: after 2 is closed, the next
  // open gets 2 and the one after it 4.
  EXPECT_EQ(s_->open(name, kAudioOpenBinary), 1);
  EXPECT_EQ(s_->open(name, kAudioOpenBinary), 2);
  EXPECT_EQ(s_->open(name, kAudioOpenBinary), 3);
  EXPECT_EQ(s_->close(2), 0);
  // A second close of the same handle is refused, not counted as a success.
  EXPECT_EQ(s_->close(2), -1);
  EXPECT_EQ(s_->open(name, kAudioOpenBinary), 2);
  // The reused entry starts afresh.
  EXPECT_EQ(s_->tell(2), 0);
  EXPECT_EQ(read(2, 12), pcm_at(0, 12));
  EXPECT_EQ(s_->open(name, kAudioOpenBinary), 4);
  // With 1 to 4 open, these are the values just outside the table on both sides, and a negative
  // one.
  for (int h : {0, -1, 5}) EXPECT_EQ(s_->close(h), -1) << h;
}

TEST_P(AudioStreams, CompressedFilesReadAndSeekDecodedBytes) {
  s_->init(all_compressed);
  const int h = s_->open("sound\\TRACK.acm", kAudioOpenBinary);
  ASSERT_GT(h, 0);
  const long size = long(pcm_.size());
  // Twice the total samples, whatever the channel count.
  EXPECT_EQ(s_->size(h), long(track_.total_samples) * 2);
  // This leaves the position at 10, so the first row of the table is a real step forward.
  EXPECT_EQ(read(h, 10), pcm_at(0, 10));
  struct Seek {
    const char* what;
    long offset;
    int origin;
    long expect;
  };
  // The rows depend on their order, since each one reads up to 8 bytes after its seek. After the
  // seek to 20 the position is 28, which the third row confirms; then 28 + 8 + 2000 = 2036, and
  // 2036 + 8 - 2000 = 44.
  const std::vector<Seek> seeks = {
      {"forward", 1000, SEEK_SET, 1000},
      {"back", 20, SEEK_SET, 20},
      {"to the same place", 0, SEEK_CUR, 28},
      {"forward from here", 2000, SEEK_CUR, 2036},
      {"back from here", -2000, SEEK_CUR, 44},
      {"from the end", -4, SEEK_END, size - 4},
      {"to the start", 0, SEEK_SET, 0},
      {"past the end stops there", size + 100, SEEK_SET, size},
      {"back from the end", -size, SEEK_END, 0},
  };
  for (const Seek& sk : seeks) {
    EXPECT_EQ(s_->seek(h, sk.offset, sk.origin), sk.expect) << sk.what;
    EXPECT_EQ(s_->tell(h), sk.expect) << sk.what;
    // Close to the end fewer than 8 bytes remain: 4 after the seek to size - 4, and none at size
    // itself.
    const size_t want = std::min<size_t>(8, pcm_.size() - size_t(sk.expect));
    EXPECT_EQ(read(h, 8), pcm_at(size_t(sk.expect), want)) << sk.what;
    EXPECT_EQ(s_->tell(h), sk.expect + long(want)) << sk.what;
  }
  // Refused targets leave the position where it was.
  EXPECT_EQ(s_->seek(h, -2, SEEK_SET), -1);
  // 7 is none of the three seek origins.
  EXPECT_EQ(s_->seek(h, 0, 7), -1);
  // The last row of the table went to 0 and read 8 bytes, so 8 is the position that both refusals
  // must keep.
  EXPECT_EQ(s_->tell(h), 8);
  // A read past the end delivers what is left.
  EXPECT_EQ(s_->seek(h, -6, SEEK_END), size - 6);
  EXPECT_EQ(read(h, 100), pcm_at(size_t(size - 6), 6));
  EXPECT_EQ(read(h, 100).size(), 0u);
  EXPECT_EQ(s_->close(h), 0);
}

TEST_P(AudioStreams, TheBuiltInHookOpensTheRawFile) {
  s_->init(nullptr);
  // The folder holds clip.raw and no clip.ACM, so the open can succeed only if the hook changes
  // the extension.
  const int h = s_->open("sound\\clip.ACM", kAudioOpenBinary);
  ASSERT_GT(h, 0);
  EXPECT_EQ(s_->size(h), long(raw_.size()));
  EXPECT_EQ(read(h, 4), std::vector<uint8_t>(raw_.begin(), raw_.begin() + 4));
  // A seek of a raw file gives its new position, and tell follows it.
  EXPECT_EQ(s_->seek(h, 6, SEEK_SET), 6);
  EXPECT_EQ(s_->tell(h), 6);
  EXPECT_EQ(read(h, 4), std::vector<uint8_t>(raw_.begin() + 6, raw_.begin() + 10));
  // The read before it ended at 10, so two back is 8.
  EXPECT_EQ(s_->seek(h, -2, SEEK_CUR), 8);
  EXPECT_EQ(s_->seek(h, 0, SEEK_END), long(raw_.size()));
  EXPECT_EQ(s_->tell(h), long(raw_.size()));
  // Unlike a target past the end of a compressed file, one before the start is refused, and the
  // position stays at 16.
  EXPECT_EQ(s_->seek(h, -100, SEEK_SET), -1);
  EXPECT_EQ(s_->tell(h), long(raw_.size()));

  char name[80] = "music\\a.b.ACM";
  // The hook returns 0 for a file that is not compressed and rewrites the name in place. The text
  // after the last dot is replaced, so the earlier dot in a.b stays.
  EXPECT_EQ(AudioDefaultQueryCompressed(name, sizeof(name)), 0);
  EXPECT_STREQ(name, "music\\a.b.raw");
  // No room for the longer extension: the name stays.
  char tight[5] = "a.b";
  // The result a.raw would need six bytes with its terminator, and the array has five.
  AudiofDefaultQueryCompressed(tight, sizeof(tight));
  EXPECT_STREQ(tight, "a.b");
}

TEST_P(AudioStreams, NamesLongerThanEightyCharactersOpen) {
  // A music folder of 240 characters and a name (the configuration allows
  // 247 for the folder).
  const std::string folder(240, 'm');
  ASSERT_TRUE(sample::write_file(fs::path(folder) / "clip.raw", raw_));
  ASSERT_TRUE(sample::write_file(fs::path(folder) / "track.ACM", sample::acm::encode(track_)));
  s_->init(nullptr);
  const int raw = s_->open((folder + "\\clip.ACM").c_str(), kAudioOpenBinary);
  ASSERT_GT(raw, 0);
  EXPECT_EQ(s_->size(raw), long(raw_.size()));
  // A second set-up swaps the hook: the first one turned .ACM names into raw files, this one sends
  // them to the decoder.
  s_->init(all_compressed);
  const int h = s_->open((folder + "\\TRACK.ACM").c_str(), kAudioOpenBinary);
  ASSERT_GT(h, 0);
  EXPECT_EQ(s_->size(h), long(pcm_.size()));
}

TEST_P(AudioStreams, Refusals) {
  // The capture is made before the first call so that the messages of all the refusals are in it.
  testsupport::DebugCapture log;
  s_->init(all_compressed);
  // A file that does not decode gives no handle.
  EXPECT_EQ(s_->open("sound\\noise.acm", kAudioOpenBinary), -1);
  EXPECT_EQ(s_->open("sound\\missing.acm", kAudioOpenBinary), -1);
  EXPECT_EQ(s_->open("..\\..\\elsewhere\\track.acm", kAudioOpenBinary), -1);
  // The text is checked for one module alone; for the other the test asks just for the refusal.
  if (s_ == &kAudio) {
    EXPECT_NE(log.text().find("AudioOpen: Couldn't open sound\\missing.acm for read\n"),
              std::string::npos);
  }
  // The table is still empty: the next file takes handle 1.
  EXPECT_EQ(s_->open("sound\\track.acm", kAudioOpenBinary), 1);
  // Writing reports 0 bytes, not -1, even on a valid handle, and leaves a message in the log.
  EXPECT_EQ(s_->write(1, "x", 1), 0);
  EXPECT_NE(log.text().find(std::string(s_ == &kAudio ? "AudioWrite" : "AudiofWrite") +
                            " shouldn't be ever called\n"),
            std::string::npos);
  // Handle 1 is open at this point, so these are the value below it, the first free one and a
  // negative one.
  for (int h : {0, 2, -1}) {
    char buffer[4];
    EXPECT_EQ(s_->read(h, buffer, sizeof(buffer)), -1);
    EXPECT_EQ(s_->seek(h, 0, SEEK_SET), -1);
    EXPECT_EQ(s_->tell(h), -1);
    EXPECT_EQ(s_->size(h), -1);
  }
}

// The label gives names such as BothLayers/AudioStreams.Refusals/audiof, so a failure tells which
// module broke.
INSTANTIATE_TEST_SUITE_P(BothLayers, AudioStreams, ::testing::Values(&kAudio, &kAudiof),
                         [](const auto& info) { return std::string(info.param->name); });

// Data files also come from the archives.
TEST(AudioArchive, ReadsTheSampleEffectsFromTheArchive) {
  const fs::path sample(VL_SAMPLE_DIR);
  testsupport::TempDir tmp;
  // The test works on a copy, so the shared sample folder is left alone.
  fs::copy_file(sample / "master.dat", tmp.path() / "master.dat");
  ASSERT_EQ(db_init((tmp.path() / "master.dat").c_str(), nullptr, nullptr, 0), 0);
  KeepDefaultFileIO keep;
  AudioInit(all_compressed);
  for (const char* name :
       {"sound\\sfx\\IB1P1XX1.ACM", "sound\\sfx\\iisxxxx1.acm", "sound\\music\\07desert.acm"}) {
    const int h = AudioOpen(name, kAudioOpenBinary);
    ASSERT_GT(h, 0) << name;
    EXPECT_GT(AudioFileSize(h), 1000) << name;
    // The request is 8 bytes larger than the file, so the equal count below shows that the read
    // stops at the end.
    std::vector<char> all(size_t(AudioFileSize(h)) + 8);
    EXPECT_EQ(AudioRead(h, all.data(), unsigned(all.size())), AudioFileSize(h)) << name;
    AudioClose(h);
  }
  AudioExit();
  db_exit();
}

// A compressed track streamed by the sound library through the data-file
// streams: the decoded samples stand in the mix exactly, through a ring far
// shorter than the track.
TEST(AudioInTheSoundLibrary, AStreamedCompressedTrackMixesExactly) {
  testsupport::TempDir tmp;
  sample::acm::Stream track = sample::acm::patterned(4, 6, 120, 41);
  const std::vector<int16_t> want = sample::acm::expected(track);
  ASSERT_TRUE(sample::write_file(tmp.path() / "sound" / "TRACK.ACM", sample::acm::encode(track)));
  ASSERT_EQ(db_init(tmp.str().c_str(), nullptr, nullptr, 0), 0);
  host_set_clock_virtual(true);
  ASSERT_TRUE(host_audio_init()) << host_last_error();
  ASSERT_TRUE(host_audio_device_open());
  ASSERT_EQ(soundInit(0, 4, 0, 1024, 22050), SOUND_OK);
  // It is made after soundInit and before AudioInit, so it keeps the set that was in force just
  // before the streams replaced it.
  KeepDefaultFileIO keep;
  AudioInit(all_compressed);

  Sound* sound = soundAllocate(kSoundStreamed, kSound16Bit);
  ASSERT_NE(sound, nullptr);
  ASSERT_EQ(soundLoad(sound, "sound\\track.acm"), SOUND_OK) << soundError(-1);
  ASSERT_EQ(soundPlayHandle(sound), SOUND_OK);
  std::vector<int16_t> left;
  std::vector<int16_t> frames(2 * 256);
  // The loop runs at least 512 samples past the track, so that the silence after it can be checked
  // as well.
  while (left.size() < want.size() + 512) {
    ASSERT_EQ(host_audio_step(frames.data(), 256), 256u);
    for (size_t i = 0; i < 256; i++) {
      ASSERT_EQ(frames[2 * i], frames[2 * i + 1]) << "a mono sound plays on both sides";
      left.push_back(frames[2 * i]);
    }
    // The streamed sound gets its turn to go on after every 256 frames, between two steps of the
    // device.
    soundContinueAll();
  }
  EXPECT_EQ(std::vector<int16_t>(left.begin(), left.begin() + long(want.size())), want);
  // The count is exact, so the tail has to be silent and precisely 512 long. With steps of 256
  // this holds only while the track's length is a multiple of 256; keep that in mind when changing
  // the pattern.
  EXPECT_EQ(std::count(left.begin() + long(want.size()), left.end(), 0), 512);

  // The sound goes first, while the library and the file streams it plays through are still up.
  soundDeleteHandle(sound);
  soundClose();
  AudioExit();
  db_exit();
  std::vector<int16_t> drain(2 * 4096);
  host_audio_step(drain.data(), 4096);
}

}  // namespace
