// Lip sync on the steppable mixer: the phoneme follows the speech's
// position past the markers of a file of either version, the changed flag
// rises only on a change, the speech ends at the last marker; few markers;
// damaged, missing and foreign files.
#include "sound/lips.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "files/db.h"
#include "platform/host/host.h"
#include "sound/audio.h"
#include "sound/sound.h"
#include "support/support.h"
#include "tools/sample/acm.h"
#include "tools/sample/lips.h"
#include "tools/sample/sample.h"

namespace {

namespace fs = std::filesystem;

// The same rate goes to soundInit and into each encoded speech, so at 22050 a step of kFrameStep
// covers about 4.5 ms of sound.
constexpr int kRate = 22050;
// Frames mixed between two frames of the conversation screen.
constexpr int kFrameStep = 100;

// Handed to AudioInit in SetUp. speech() writes nothing but ACM-encoded sound, so one constant
// answer fits whatever name is asked about.
int all_compressed(char*, size_t) { return 1; }

// A sawtooth that stays within -4500 to 4499: frame 0 gives -4500, frame 1 gives -4403, and frame
// 93 wraps (9021 % 9000 = 21) to -4479.
std::vector<int16_t> speech_pcm(int frames) {
  std::vector<int16_t> pcm(static_cast<size_t>(frames));
  for (int i = 0; i < frames; i++) pcm[size_t(i)] = int16_t((i * 97) % 9000 - 4500);
  return pcm;
}

// Phonemes and positions are taken as given and may differ in length, which the tests of unusable
// lip data rely on. The two count fields are left alone here, so a test can set them to lie about
// the contents.
sample::lips::File lip_file(int version, const std::vector<uint8_t>& phonemes,
                            const std::vector<int>& positions, const std::string& base) {
  sample::lips::File f;
  f.version = version;
  f.base_name = base;
  f.phonemes = phonemes;
  // Marker types alternate 0, 1, 0, 1 by index; VersionOneHeaderLoads checks that marker 1 comes
  // back with type 1.
  for (size_t i = 0; i < positions.size(); i++) f.markers.push_back({int(i % 2), positions[i]});
  f.sound_size = 8000;
  return f;
}

// Each test gets its own folder, file database and sound set-up, while the host's audio device is
// opened once for the suite. Sound moves on through frame(), so a test decides how far the speech
// has got at each lips_update().
class LipsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    host_set_clock_virtual(true);
    ASSERT_TRUE(host_audio_init()) << host_last_error();
    ASSERT_TRUE(host_audio_device_open());
  }
  void SetUp() override {
    // The default file calls belong to the whole process, so they are saved before AudioInit runs
    // and put back in TearDown.
    saved_io_ = soundGetDefaultFileIO();
    old_cwd_ = fs::current_path();
    fs::current_path(tmp_.path());
    ASSERT_EQ(soundInit(0, 4, 0, 1024, kRate), SOUND_OK);
    ASSERT_EQ(db_init(tmp_.str().c_str(), nullptr, nullptr, 0), 0);
    AudioInit(all_compressed);
    // 4000 mono 16-bit frames make 8000 bytes, the sound_size that lip_file() writes.
    speech("REPLY", 4000);
  }
  // Undoes SetUp roughly in reverse: the speech goes while the audio layer and the sound system
  // are still up, and the saved file calls return once both are closed.
  void TearDown() override {
    lips_free_speech();
    AudioExit();
    soundClose();
    soundSetDefaultFileIO(saved_io_.open, saved_io_.close, saved_io_.read, saved_io_.write,
                          saved_io_.seek, saved_io_.tell, saved_io_.filesize);
    // The device stays open from test to test, so one long step of 4096 stereo frames (8192
    // samples) is mixed and thrown away after the sound system closes.
    std::vector<int16_t> drain(8192);
    host_audio_step(drain.data(), 4096);
    db_exit();
    xfile_forget_names();
    // Leaves the temporary folder before tmp_ is destroyed with the fixture, since some platforms
    // cannot remove a process's current folder.
    fs::current_path(old_cwd_);
  }
  // A failed ASSERT in this helper returns from the helper alone; the test that called it carries
  // on and fails later at the load.
  void speech(const std::string& name, int frames) {
    ASSERT_TRUE(sample::write_file(
        tmp_.path() / "SOUND" / "SPEECH" / "HEAD" / (name + ".ACM"),
        sample::acm::encode(sample::acm::from_pcm(speech_pcm(frames), 1, kRate, 128))));
    xfile_forget_names();
  }
  // Takes raw bytes so that tests can write files that encode() would not produce, such as ones
  // cut short.
  void lip(const std::string& name, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(
        sample::write_file(tmp_.path() / "SOUND" / "SPEECH" / "HEAD" / (name + ".LIP"), bytes));
    xfile_forget_names();
  }
  void lip(const std::string& name, const sample::lips::File& f) {
    lip(name, sample::lips::encode(f));
  }
  // One frame of the screen: mixes a stretch, then the step; the position
  // the step saw.
  int frame() {
    // Two samples for each frame: the mixer's output is stereo, though the speech is mono.
    std::vector<int16_t> out(size_t(kFrameStep) * 2);
    EXPECT_EQ(host_audio_step(out.data(), kFrameStep), size_t(kFrameStep));
    // Read between the mixing and the update: nothing is mixed in between, so this is the position
    // lips_update() works from. Read afterwards, it could belong to a speech the update has
    // already stopped.
    const int p = soundGetPosition(lips_speech());
    lips_update();
    return p;
  }

  testsupport::TempDir tmp_;
  fs::path old_cwd_;
  SoundFileIO saved_io_{};
};

// The phoneme of the last marker a position is beyond (the first before
// any).
int expected_phoneme(const std::vector<uint8_t>& phonemes, const std::vector<int>& positions,
                     int p) {
  // Needs at least one phoneme, as many phonemes as positions, and positions in rising order.
  int phoneme = phonemes[0];
  for (size_t i = 0; i < positions.size(); i++) {
    // Strictly beyond: with markers at 0, 1000 and 2000, position 1000 still gives phonemes[0] and
    // 1200 gives phonemes[1].
    if (p > positions[i]) phoneme = phonemes[i];
  }
  return phoneme;
}

TEST_F(LipsTest, PhonemesFollowTheSpeechToItsEndInBothVersions) {
  const std::vector<uint8_t> phonemes = {3, 3, 7, 9, 9, 1, 2};
  const std::vector<int> positions = {0, 1000, 2000, 3000, 4000, 5000, 6000};
  for (int version : {1, 2}) {
    SCOPED_TRACE(version);
    lip("REPLY", lip_file(version, phonemes, positions, "REPLY"));
    // The name carries an extension that the load has to drop to find REPLY.LIP.
    ASSERT_EQ(lips_load_file("REPLY.TXT", "HEAD"), 0);
    // Starts both versions from the same state. With 0 as the last phoneme, matching `reported`
    // below, the opening phoneme 3 counts as the first change.
    lips_state().last_phoneme = 0;
    lips_clear_changed();
    EXPECT_EQ(lips_phoneme(), 3);
    ASSERT_EQ(lips_play_speech(), 0);
    EXPECT_NE(lips_state().flags & kLipsFlagPlaying, 0);

    int reported = 0;
    int changes = 0;
    int frames = 0;
    // The bound of 200 steps is 20000 frames, five times the speech, so a speech that fails to
    // stop ends the loop instead of hanging the test.
    while ((lips_state().flags & kLipsFlagPlaying) != 0 && frames++ < 200) {
      const int p = frame();
      // Checked before the phoneme: the update that passes the last marker also puts the mouth
      // back to the first phoneme, while expected_phoneme() would say 2 there.
      if ((lips_state().flags & kLipsFlagPlaying) == 0) {
        // Past the last marker, without the loop flag.
        EXPECT_GT(p, positions.back());
        break;
      }
      ASSERT_EQ(lips_phoneme(), expected_phoneme(phonemes, positions, p)) << "at " << p;
      // Compared with the phoneme of the previous step, and the flag is cleared at the end of each
      // turn, so a flag left over from an earlier change cannot pass for a new one.
      const bool change = lips_phoneme() != reported;
      ASSERT_EQ(lips_phoneme_changed(), change ? 1 : 0) << "at " << p;
      if (change) changes++;
      reported = lips_phoneme();
      lips_clear_changed();
    }
    // 3, 7, 9, 1: the repeated phonemes raise nothing, and the last marker
    // ends the speech.
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(lips_state().flags & (kLipsFlagPlaying | kLipsFlagLoop), 0);
    EXPECT_EQ(soundPlaying(lips_speech()), 0);
    EXPECT_EQ(lips_phoneme(), 3);
    EXPECT_EQ(lips_state().marker_index, 0);
    EXPECT_EQ(lips_phoneme_changed(), 1);  // from 1 back to the first
    lips_free_speech();
    EXPECT_EQ(lips_speech(), nullptr);
  }
}

TEST_F(LipsTest, VersionOneHeaderLoads) {
  // The lip file is saved as OLD but names REPLY as its base. There is no OLD.ACM, so the load
  // succeeds only by taking the speech from the base name.
  sample::lips::File f = lip_file(1, {4, 8, 41, 42}, {0, 10, 20, 30}, "REPLY");
  f.sample_rate = 11025;
  f.flags = 1;
  f.sound_size = 7777;
  f.start_offset = 400;
  lip("OLD", f);
  testsupport::DebugCapture log;
  ASSERT_EQ(lips_load_file("OLD", "HEAD"), 0);
  const LipsState& s = lips_state();
  EXPECT_EQ(s.version, 1);
  // The file says 11025 and a start offset of 400, yet the old version's fixed rate and 0 come
  // back; flags and sound size are kept as written.
  EXPECT_EQ(s.sample_rate, kLipsOldSampleRate);
  EXPECT_EQ(s.flags, 1);
  EXPECT_EQ(s.sound_size, 7777);
  EXPECT_EQ(s.start_offset, 0);
  EXPECT_STREQ(s.base_name, "REPLY");
  EXPECT_STREQ(s.ext_sound, "ACM");
  EXPECT_STREQ(s.ext_text, "TXT");
  EXPECT_STREQ(s.ext_lips, "LIP");
  ASSERT_EQ(s.phoneme_count, 4);
  ASSERT_EQ(s.marker_count, 4);
  EXPECT_EQ(s.phonemes[2], 41);
  EXPECT_EQ(s.phonemes[3], 42);  // logged and kept
  EXPECT_EQ(s.markers[3].position, 30);
  EXPECT_EQ(s.markers[1].type, 1);
  EXPECT_NE(log.text().find("Loading old save-file version (1)"), std::string::npos);
  EXPECT_NE(log.text().find("Speech phoneme 3 is invalid (42)!"), std::string::npos);
}

// With five markers or fewer the end test looks at marker 0, which the
// speech is never before: it logs and leaves the end to the last marker.
TEST_F(LipsTest, FiveMarkersOrFewerLogAndEndAtTheLastMarker) {
  const std::vector<uint8_t> phonemes = {4, 5, 6, 7, 8};
  const std::vector<int> positions = {0, 1000, 2000, 3000, 4000};
  lip("REPLY", lip_file(2, phonemes, positions, "REPLY"));
  ASSERT_EQ(lips_load_file("REPLY", "HEAD"), 0);
  lips_play_speech();
  // Capturing starts after the speech does, so the searches below see only messages from the
  // steps.
  testsupport::DebugCapture log;
  int p = 0;
  while (p <= 2000) p = frame();
  EXPECT_EQ(log.text().find("Too few markers"), std::string::npos);
  while (p <= 3000) p = frame();
  // A step has to be shorter than the gap between markers, so that p lands past 3000 but not past
  // 4000, with only the last marker still ahead.
  ASSERT_LE(p, 4000);
  EXPECT_NE(log.text().find("Error: Too few markers to stop speech!"), std::string::npos);
  EXPECT_NE(lips_state().flags & kLipsFlagPlaying, 0);
  EXPECT_EQ(lips_phoneme(), 7);
  while (p <= 4000) p = frame();
  EXPECT_EQ(lips_state().flags & kLipsFlagPlaying, 0);
  EXPECT_EQ(lips_phoneme(), 4);
}

// With more than five, a speech found before marker 3 while at the last
// marker has come round: it stops and the mouth goes back to the first.
TEST_F(LipsTest, SpeechComingRoundAtTheLastMarkerStops) {
  const std::vector<uint8_t> phonemes = {1, 2, 3, 4, 5, 6, 7};
  const std::vector<int> positions = {0, 500, 1000, 1500, 2000, 2500, 3000};
  lip("REPLY", lip_file(2, phonemes, positions, "REPLY"));
  ASSERT_EQ(lips_load_file("REPLY", "HEAD"), 0);
  lips_play_speech();
  int p = 0;
  while (p <= 2500) p = frame();
  EXPECT_EQ(lips_phoneme(), 6);
  // The index names the marker still to be passed, one ahead of the phoneme: past 2500 the phoneme
  // is phonemes[5] and the index is 6, the last marker.
  EXPECT_EQ(lips_state().marker_index, 6);
  // 1200 lies before marker 3 at 1500. lips_update() is called directly, as frame() would mix
  // first and move the position on.
  ASSERT_EQ(soundSetPosition(lips_speech(), 1200), SOUND_OK);
  lips_update();
  EXPECT_EQ(lips_phoneme(), 1);
  EXPECT_EQ(lips_state().marker_index, 0);
  EXPECT_EQ(lips_state().flags & kLipsFlagPlaying, 0);
  EXPECT_EQ(soundPlaying(lips_speech()), 0);
}

// Lip data that is missing, foreign or short of phonemes: the speech plays
// and the mouth stays within the phonemes there are.
TEST_F(LipsTest, SpeechWithoutUsableLipDataPlays) {
  sample::lips::File wrong = lip_file(2, {5, 6}, {0, 100}, "REPLY");
  wrong.version = 3;
  struct Row {
    const char* what;
    bool write;
    sample::lips::File file;
    // The count expected after the load; 0 also means that the mouth must stay at phoneme 0.
    int phoneme_count;
  } const rows[] = {
      {"missing", false, {}, 0},
      {"another version", true, wrong, 0},
      {"no phonemes", true, lip_file(2, {}, {0, 1000, 2000}, "REPLY"), 0},
      {"fewer phonemes than markers", true,
       lip_file(2, {9, 9}, {0, 500, 1000, 1500, 2000, 2500, 3000}, "REPLY"), 2},
      {"no markers", true, lip_file(2, {9}, {}, "REPLY"), 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // Removes the previous row's lip file, and the names are forgotten again below because a row
    // that writes nothing would otherwise skip that.
    fs::remove(tmp_.path() / "SOUND" / "SPEECH" / "HEAD" / "REPLY.LIP");
    if (r.write) lip("REPLY", r.file);
    xfile_forget_names();
    ASSERT_EQ(lips_load_file("REPLY", "HEAD"), 0);
    EXPECT_EQ(lips_state().phoneme_count, r.phoneme_count);
    ASSERT_NE(lips_speech(), nullptr);
    lips_play_speech();
    EXPECT_NE(soundPlaying(lips_speech()), 0);
    // 60 steps are 6000 frames, longer than the 4000 of the speech, so a row whose markers do not
    // end it still finishes.
    for (int i = 0; i < 60 && (lips_state().flags & kLipsFlagPlaying) != 0; i++) {
      frame();
      // 9 is the phoneme of the rows that load; the 5 and 6 of the refused version must not show.
      ASSERT_TRUE(lips_phoneme() == 0 || lips_phoneme() == 9) << lips_phoneme();
    }
    if (r.phoneme_count == 0) {
      EXPECT_EQ(lips_phoneme(), 0);
    }
    lips_free_speech();
  }
}

// Markers all before the start (damaged positions, logged) are passed at
// the start: the lip data starts over rather than past its end.
TEST_F(LipsTest, MarkersAllBeforeTheStartStartOver) {
  lip("REPLY", lip_file(2, {6, 7, 8}, {-30, -20, -10}, "REPLY"));
  testsupport::DebugCapture log;
  ASSERT_EQ(lips_load_file("REPLY", "HEAD"), 0);
  EXPECT_NE(log.text().find("Speech marker 0 has invalid position(-30)!"), std::string::npos);
  // Position 0 is already beyond -30, -20 and -10, so starting runs through all three markers at
  // once and has to come back to index 0.
  lips_play_speech();
  EXPECT_EQ(lips_state().marker_index, 0);
  EXPECT_EQ(lips_phoneme(), 6);
  for (int i = 0; i < 10; i++) {
    frame();
    ASSERT_GE(lips_state().marker_index, 0);
    ASSERT_LT(lips_state().marker_index, 3);
  }
}

TEST_F(LipsTest, DamagedFilesAndNamesFailTheLoad) {
  // Eight characters, matching what is left of LONGNAMEXYZ once its base name is cut to the
  // field's width.
  speech("LONGNAME", 500);
  auto bytes = [](const sample::lips::File& f) { return sample::lips::encode(f); };
  const sample::lips::File good = lip_file(2, {1, 2, 3}, {0, 10, 20}, "REPLY");
  std::vector<uint8_t> cut_header = bytes(good);
  cut_header.resize(30);
  std::vector<uint8_t> cut_old = bytes(lip_file(1, {1}, {0}, "REPLY"));
  cut_old.resize(200);
  std::vector<uint8_t> cut_markers = bytes(good);
  cut_markers.resize(cut_markers.size() - 3);
  sample::lips::File many = good;
  // Only the count in the header changes; the data behind it stays three phonemes long. The same
  // goes for the two marker counts below.
  many.phoneme_count = 0x7fffffff;
  sample::lips::File negative = good;
  negative.marker_count = -2;
  sample::lips::File markers_past = good;
  markers_past.marker_count = 1000000;
  sample::lips::File climbing = good;
  climbing.base_name = "..";
  sample::lips::File folder = good;
  folder.base_name = "A\\REPLY";
  sample::lips::File empty_name = good;
  empty_name.base_name = "";
  sample::lips::File no_speech = good;
  no_speech.base_name = "NOSUCH";
  sample::lips::File full_name = good;
  full_name.base_name = "LONGNAMEXYZ";  // eight characters written, no end

  struct Row {
    const char* what;
    std::vector<uint8_t> file;
    const char* speech_name;
    const char* head;
    int result;
  } const rows[] = {
      {"good", bytes(good), "REPLY", "HEAD", 0},
      {"header cut short", cut_header, "REPLY", "HEAD", -1},
      {"old header cut short", cut_old, "REPLY", "HEAD", -1},
      {"markers cut short", cut_markers, "REPLY", "HEAD", -1},
      {"phonemes past the file", bytes(many), "REPLY", "HEAD", -1},
      {"negative marker count", bytes(negative), "REPLY", "HEAD", -1},
      {"markers past the file", bytes(markers_past), "REPLY", "HEAD", -1},
      {"base name climbing", bytes(climbing), "REPLY", "HEAD", -1},
      {"base name with a folder", bytes(folder), "REPLY", "HEAD", -1},
      {"empty base name", bytes(empty_name), "REPLY", "HEAD", -1},
      {"speech missing", bytes(no_speech), "REPLY", "HEAD", -1},
      {"base name of eight characters", bytes(full_name), "REPLY", "HEAD", 0},
      {"speech name cut at eight", bytes(good), "REPLYXXXXX.TXT", "HEAD", 0},
      {"head name climbing", bytes(good), "REPLY", "..", -1},
      {"head name with a folder", bytes(good), "REPLY", "A\\HEAD", -1},
      {"speech name with a folder", bytes(good), "X\\REPLY", "HEAD", -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    lip("REPLY", r.file);
    // REPLYXXXXX.TXT is cut to REPLYXXX, so each row's file is written under that name too.
    lip("REPLYXXX", r.file);
    EXPECT_EQ(lips_load_file(r.speech_name, r.head), r.result);
    // Nothing is freed between rows, so a failing load must also clear what the row before it
    // left: the first row leaves three phonemes, and the next expects none.
    if (r.result != 0) {
      EXPECT_EQ(lips_speech(), nullptr);
      EXPECT_EQ(lips_state().phoneme_count, 0);
      EXPECT_EQ(lips_state().marker_count, 0);
    } else {
      EXPECT_NE(lips_speech(), nullptr);
      EXPECT_EQ(lips_state().phoneme_count, 3);
    }
  }
  EXPECT_STREQ(lips_name_copy("ABCDEFGHIJ", 8), "ABCDEFGH");
  EXPECT_STREQ(lips_name_copy("AB", 8), "AB");
}

// The sample set's replies, one of each version, play to their end with
// their mouths moving.
TEST_F(LipsTest, SampleRepliesPlayWithMovingLips) {
  // The fixture's database on the temporary folder is closed first; TearDown closes the one opened
  // here.
  db_exit();
  xfile_forget_names();
  fs::current_path(VL_SAMPLE_DIR);
  ASSERT_EQ(db_init(VL_SAMPLE_DIR, nullptr, nullptr, 0), 0);
  struct Row {
    const char* name;
    int version;
  } const rows[] = {{"GREET1", 2}, {"FAREWL1", 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_EQ(lips_load_file(r.name, "hdsage"), 0);
    EXPECT_EQ(lips_state().version, r.version);
    EXPECT_GT(lips_state().marker_count, 3);
    lips_play_speech();
    int changes = 0;
    for (int i = 0; i < 400 && (lips_state().flags & kLipsFlagPlaying) != 0; i++) {
      frame();
      // The flag reads 0 or 1 and is cleared each turn, so the sum counts the steps on which the
      // phoneme changed.
      changes += lips_phoneme_changed();
      lips_clear_changed();
    }
    EXPECT_EQ(lips_state().flags & kLipsFlagPlaying, 0);
    EXPECT_GE(changes, 3);
    lips_free_speech();
  }
}

}  // namespace
