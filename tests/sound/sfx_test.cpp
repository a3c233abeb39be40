// The effect list and the effect cache: the list built from the effects
// folder, written and read back; damaged lists rebuilt; lookups and tags;
// cached effects read, sought and played through the sound library on the
// steppable mixer; files that no longer match their list refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "files/db.h"
#include "platform/host/host.h"
#include "platform/mem.h"
#include "sound/sfxcache.h"
#include "sound/sfxlist.h"
#include "sound/sound.h"
#include "support/support.h"
#include "tools/sample/acm.h"
#include "tools/sample/art.h"
#include "tools/sample/sample.h"

namespace {

namespace fs = std::filesystem;

// The path ends in its separator; LookupsIgnoreLetterCaseAndStayInTheFolder also starts the list
// without it.
constexpr char kFolder[] = "sound\\sfx\\";
// 0x40000 bytes is the smallest cache size accepted: CachedEffectsReadSeekAndEnd asks for one byte
// less and gets -1.
constexpr int kBudget = 0x40000;

// A short effect: a ramp of `frames` samples from a seed.
struct Effect {
  std::vector<uint8_t> file;
  std::vector<int16_t> pcm;
};
Effect make_effect(int frames, int seed) {
  std::vector<int16_t> pcm(static_cast<size_t>(frames));
  // Values run from -8000 to 7999. The seed shifts the ramp, so effects differ from their first
  // sample on: seed 1 starts at 977 - 8000 = -7023, seed 2 at -6046. A mixed-up effect therefore
  // shows at once.
  for (int i = 0; i < frames; i++) pcm[size_t(i)] = int16_t((i * 53 + seed * 977) % 16000 - 8000);
  Effect e;
  // The reads are compared with pcm byte for byte, so the encoding has to give back exactly these
  // samples. The rate of 22050 is also the one CachedEffectPlaysThroughTheSoundLibrary opens the
  // sound library with.
  e.file = sample::acm::encode(sample::acm::from_pcm(pcm, 1, 22050, 64));
  e.pcm = pcm;
  return e;
}

// Builds the bytes a decoded read should give, low byte first whatever the byte order of the
// machine. 700 samples become 1400 bytes.
std::vector<uint8_t> le_bytes(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> out;
  for (int16_t s : samples) sample::put_le16(out, uint16_t(s));
  return out;
}

// Gives each test its own folder with three effects and an open file database, but starts neither
// the list nor the cache, so a test can first damage or replace files. Sorted without regard to
// case, alpha, Bravo and CHARLIE get the tags 2, 4 and 6.
class SfxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_cwd_ = fs::current_path();
    fs::current_path(tmp_.path());
    // Listed in the folder out of order and in mixed case.
    add("Bravo.ACM", make_effect(700, 2));
    add("alpha.ACM", make_effect(300, 1));
    add("CHARLIE.ACM", make_effect(1500, 3));
    ASSERT_EQ(db_init(tmp_.str().c_str(), nullptr, nullptr, 0), 0);
  }
  void TearDown() override {
    // Cache, list and database go down in the reverse of the order they build on each other. Some
    // tests never start the cache or the list, so both exits must accept being called when nothing
    // is running.
    sfxc_exit();
    sfxl_exit();
    db_exit();
    xfile_forget_names();
    // The process leaves the folder here because tmp_ is destroyed after TearDown, and it must not
    // be standing in a folder that is going away.
    fs::current_path(old_cwd_);
  }
  // A failed write returns from this helper alone, not from the calling test. The effect is then
  // missing from effects_, and effect() aborts when asked for it.
  void add(const std::string& name, const Effect& e) {
    ASSERT_TRUE(sample::write_file(tmp_.path() / "sound" / "sfx" / name, e.file));
    effects_.push_back({name, e});
  }
  // Matches the exact spelling given to add(). The reference points into effects_, so a later
  // add() may leave it dangling. An unknown name aborts, since there is no effect to refer to.
  const Effect& effect(const std::string& name) const {
    for (const auto& [n, e] : effects_) {
      if (n == name) return e;
    }
    std::abort();
  }
  fs::path list_file() const { return tmp_.path() / "sound" / "sfx" / "SNDLIST.LST"; }
  // The list file a build writes for the fixture's effects, sorted.
  std::string expected_list() const {
    // The first line is the count, followed by four lines an entry: name, decoded bytes, bytes in
    // the file, and 0. The entry of alpha.ACM, with 300 samples, starts with its name and 600.
    std::string text = "3\n";
    for (const char* name : {"alpha.ACM", "Bravo.ACM", "CHARLIE.ACM"}) {
      const Effect& e = effect(name);
      text += std::string(name) + "\n" + std::to_string(e.pcm.size() * 2) + "\n" +
              std::to_string(e.file.size()) + "\n0\n";
    }
    return text;
  }
  // Folds every failure into -1, which no valid tag can be, so a test can compare a single number.
  int tag_of(const char* path) {
    int tag = -1;
    return sfxl_name_to_tag(path, &tag) == 0 ? tag : -1;
  }

  testsupport::TempDir tmp_;
  fs::path old_cwd_;
  // Holds the samples and encoded bytes as they were made, in the order of adding, which is not
  // the order of the list.
  std::vector<std::pair<std::string, Effect>> effects_;
};

TEST_F(SfxTest, BuiltListIsSortedWrittenAndReadBack) {
  testsupport::DebugCapture log;
  ASSERT_EQ(sfxl_init(kFolder, kSfxListCompressed, 1), 0);
  EXPECT_EQ(testsupport::read_file(list_file()), expected_list());
  // No list file existed yet, so this start must have built the list and not read one.
  EXPECT_EQ(log.text().find("Reading SNDLIST.LST"), std::string::npos);
  ASSERT_EQ(sfxl_count(), 3);
  EXPECT_STREQ(sfxl_entry(0)->name, "alpha.ACM");
  EXPECT_STREQ(sfxl_entry(2)->name, "CHARLIE.ACM");
  sfxl_exit();

  // The second start reads the file: an effect gone from the folder since
  // is still listed, and nothing is written.
  fs::remove(tmp_.path() / "sound" / "sfx" / "Bravo.ACM");
  // Taken after the first start wrote the file and before the second one, so an equal time
  // afterwards shows that the file was left alone.
  const auto written = fs::last_write_time(list_file());
  log.clear();
  ASSERT_EQ(sfxl_init(kFolder, kSfxListCompressed, 1), 0);
  EXPECT_NE(log.text().find("Reading SNDLIST.LST Sound FX Count: 3\n"), std::string::npos);
  ASSERT_EQ(sfxl_count(), 3);
  EXPECT_EQ(fs::last_write_time(list_file()), written);
  int full = 0, cached = 0;
  // Tag 4 is Bravo.ACM, whose file is gone by now; its 1400 decoded bytes can come from nowhere
  // but the list.
  ASSERT_EQ(sfxl_size_full(4, &full), 0);
  ASSERT_EQ(sfxl_size_cached(4, &cached), 0);
  EXPECT_EQ(full, int(effect("Bravo.ACM").pcm.size() * 2));
  EXPECT_EQ(cached, int(effect("Bravo.ACM").file.size()));
}

TEST_F(SfxTest, LookupsIgnoreLetterCaseAndStayInTheFolder) {
  ASSERT_EQ(sfxl_init(kFolder, kSfxListCompressed, 1), 0);
  EXPECT_EQ(tag_of("sound\\sfx\\alpha.ACM"), 2);
  EXPECT_EQ(tag_of("SOUND\\SFX\\BRAVO.acm"), 4);
  EXPECT_EQ(tag_of("Sound/Sfx/charlie.Acm"), 6);
  EXPECT_EQ(tag_of("sound\\sfx\\delta.ACM"), -1);
  EXPECT_EQ(tag_of("sound\\music\\alpha.ACM"), -1);
  // This path leads to a listed file, yet it is refused: what must match is the text of the
  // folder, not the place it resolves to.
  EXPECT_EQ(tag_of("sound\\sfx\\..\\sfx\\alpha.ACM"), -1);
  // Shorter than the folder itself, so the comparison must not run past the end of the path.
  EXPECT_EQ(tag_of("sound\\sf"), -1);
  EXPECT_EQ(tag_of("alpha.ACM"), -1);

  char* path = nullptr;
  // The caller owns the string and gives it back with internal_free. The name has the spelling of
  // the list, whatever case was used in lookups.
  ASSERT_EQ(sfxl_name(6, &path), 0);
  EXPECT_STREQ(path, "sound\\sfx\\CHARLIE.ACM");
  internal_free(path);

  // A folder given without its trailing separator names the same files.
  sfxl_exit();
  ASSERT_EQ(sfxl_init("sound\\sfx", kSfxListCompressed, 1), 0);
  EXPECT_EQ(tag_of("sound\\sfx\\bravo.acm"), 4);
  // With the folder given as "sound\\sfx", a bare prefix comparison would leave "bravo.acm" here
  // and find it. The separator has to be there too.
  EXPECT_EQ(tag_of("sound\\sfxbravo.acm"), -1);
  ASSERT_EQ(sfxl_name(2, &path), 0);
  EXPECT_STREQ(path, "sound\\sfx\\alpha.ACM");
  internal_free(path);
}

TEST_F(SfxTest, TagsAreEvenFromTwoWithinTheList) {
  ASSERT_EQ(sfxl_init(kFolder, kSfxListCompressed, 1), 0);
  struct Row {
    int tag;
    // A tag is index * 2 + 2: index 0 gives 2 and index 2 gives 6. With three entries, 8 is the
    // first even tag past the end.
    int index;  // -1: invalid
  } const rows[] = {{2, 0}, {4, 1}, {6, 2}, {0, -1}, {1, -1}, {3, -1}, {8, -1}, {-2, -1}};
  for (const Row& r : rows) {
    int index = -1;
    EXPECT_EQ(sfxl_tag_is_valid(r.tag), r.index >= 0 ? 1 : 0) << r.tag;
    // A bad tag is answered with 2, while sfxl_index_to_tag answers a bad index with 1.
    EXPECT_EQ(sfxl_tag_to_index(r.tag, &index), r.index >= 0 ? 0 : 2) << r.tag;
    if (r.index >= 0) {
      EXPECT_EQ(index, r.index) << r.tag;
    }
    int bytes = 0;
    EXPECT_EQ(sfxl_size_full(r.tag, &bytes) == 0, r.index >= 0) << r.tag;
  }
  int tag = 0;
  EXPECT_EQ(sfxl_index_to_tag(2, &tag), 0);
  EXPECT_EQ(tag, 6);
  EXPECT_EQ(sfxl_index_to_tag(3, &tag), 1);
  EXPECT_EQ(sfxl_index_to_tag(-1, &tag), 1);
}

// A list whose lines end in CR LF, read packed (gzip) from the patch folder
// as the file layer hands it over, bytes unchanged; one written out of
// order; one without its last line end.
TEST_F(SfxTest, ListsWithCrLfAndOutOfOrderAreRead) {
  struct Row {
    const char* what;
    std::string text;
  } const rows[] = {
      {"CR LF", "2\r\nalpha.ACM\r\n600\r\n99\r\n0\r\nBravo.ACM\r\n1400\r\n77\r\n0\r\n"},
      {"out of order", "2\nBravo.ACM\n1400\n77\n0\nalpha.ACM\n600\n99\n5\n"},
      {"no last line end", "2\nalpha.ACM\n600\n99\n0\nBravo.ACM\n1400\n77\n0"},
  };
  for (const Row& r : rows) {
    // The sizes 99 and 77 are not those of the real files, so finding them later shows that they
    // came from this text.
    ASSERT_TRUE(sample::write_file(
        list_file(), sample::gzip_bytes(std::vector<uint8_t>(r.text.begin(), r.text.end()))));
    ASSERT_EQ(sfxl_init(kFolder, kSfxListCompressed, 1), 0) << r.what;
    // The folder holds three effects. A count of 2 proves the list was read, as a rebuilt one
    // would have 3.
    ASSERT_EQ(sfxl_count(), 2) << r.what;
    EXPECT_EQ(tag_of("sound\\sfx\\ALPHA.acm"), 2) << r.what;
    EXPECT_EQ(tag_of("sound\\sfx\\bravo.ACM"), 4) << r.what;
    int bytes = 0;
    EXPECT_EQ(sfxl_size_cached(2, &bytes), 0);
    // 99 belongs to alpha.ACM. It must stand at tag 2 even where the text names Bravo.ACM first,
    // so entries are sorted after reading with their sizes kept beside their names.
    EXPECT_EQ(bytes, 99) << r.what;
    sfxl_exit();
  }
}

// A list that cannot be trusted is built again from the folder and
// rewritten.
TEST_F(SfxTest, UnusableListsAreRebuilt) {
  // Each text breaks one rule. "An entry cut short" lacks the whole fourth line, unlike the
  // accepted list above that lacks just its last line end. 4294967296 is 2 to the 32nd and would
  // wrap to 0 in a 32-bit int.
  struct Row {
    const char* what;
    std::string text;
  } const rows[] = {
      {"empty", ""},
      {"count 0", "0\n"},
      {"count past the most", "10001\nalpha.ACM\n600\n99\n0\n"},
      {"count not a number", "two\nalpha.ACM\n600\n99\n0\n"},
      {"negative count", "-1\n"},
      {"an entry missing", "2\nalpha.ACM\n600\n99\n0\n"},
      {"an entry cut short", "1\nalpha.ACM\n600\n99\n"},
      {"a folder in a name", "1\n..\\alpha.ACM\n600\n99\n0\n"},
      {"a name climbing", "1\n..\n600\n99\n0\n"},
      {"an empty name", "1\n\n600\n99\n0\n"},
      {"a size not a number", "1\nalpha.ACM\n6x0\n99\n0\n"},
      {"a negative size", "1\nalpha.ACM\n600\n-99\n0\n"},
      {"a size past an int", "1\nalpha.ACM\n600\n4294967296\n0\n"},
  };
  for (const Row& r : rows) {
    ASSERT_TRUE(sample::write_file(list_file(), r.text));
    ASSERT_EQ(sfxl_init(kFolder, kSfxListCompressed, 1), 0) << r.what;
    EXPECT_EQ(sfxl_count(), 3) << r.what;
    // The bad text must be replaced on disk as well, or the next start would meet it again.
    EXPECT_EQ(testsupport::read_file(list_file()), expected_list()) << r.what;
    sfxl_exit();
  }
}

TEST_F(SfxTest, BuildsThatFail) {
  // An empty effect fails the whole build.
  ASSERT_TRUE(sample::write_file(tmp_.path() / "sound" / "sfx" / "EMPTY.ACM", std::string()));
  EXPECT_NE(sfxl_init(kFolder, kSfxListCompressed, 1), 0);
  EXPECT_EQ(sfxl_is_initialized(), 0);
  // A failed build leaves no file behind, so a later start cannot take a partial list for a whole
  // one.
  EXPECT_FALSE(fs::exists(list_file()));
  // The cache needs the list, so its start fails too, with 1 here as against -1 for a budget that
  // is too small.
  EXPECT_EQ(sfxc_init(kBudget, kFolder), 1);
  EXPECT_EQ(sfxc_is_initialized(), 0);
  // A folder without effects.
  EXPECT_NE(sfxl_init("sound\\none\\", kSfxListCompressed, 1), 0);
}

// Names longer than 8.3 are listed and read back; a file in a patch folder
// that is packed (gzip) is listed with the size it reads as, and plays.
TEST_F(SfxTest, LongNamesAndPackedFilesAreListedAsRead) {
  // Not passed to add(), because the bytes on disk are the gzip form and not packed.file.
  const Effect packed = make_effect(900, 4);
  const std::vector<uint8_t> gz = sample::gzip_bytes(packed.file);
  ASSERT_FALSE(gz.empty());
  // With equal sizes, the check of the cached size below could not tell packed from unpacked
  // bytes.
  ASSERT_NE(gz.size(), packed.file.size());
  ASSERT_TRUE(sample::write_file(tmp_.path() / "sound" / "sfx" / "PACKED.ACM", gz));
  add("a_long_name_well_past_eight_characters.ACM", make_effect(100, 5));
  xfile_forget_names();

  // Starting the cache also starts the list, which is why tag_of works without a call to
  // sfxl_init.
  ASSERT_EQ(sfxc_init(kBudget, kFolder), 0);
  const int tag = tag_of("sound\\sfx\\packed.acm");
  ASSERT_GT(tag, 0);
  int cached = 0;
  ASSERT_EQ(sfxl_size_cached(tag, &cached), 0);
  EXPECT_EQ(cached, int(packed.file.size()));
  const int h = sfxc_cached_open("sound\\sfx\\PACKED.ACM", kSoundOpenBinary);
  ASSERT_GE(h, 0);
  std::vector<uint8_t> got(packed.pcm.size() * 2);
  EXPECT_EQ(sfxc_cached_read(h, got.data(), unsigned(got.size())), int(got.size()));
  EXPECT_EQ(got, le_bytes(packed.pcm));
  sfxc_exit();

  ASSERT_EQ(sfxl_init(kFolder, kSfxListCompressed, 1), 0);
  // The three of the fixture, the packed one and the long-named one, this time read from the list
  // file written by the first start.
  EXPECT_EQ(sfxl_count(), 5);
  EXPECT_GT(tag_of("sound\\sfx\\A_LONG_NAME_WELL_PAST_EIGHT_CHARACTERS.acm"), 0);
}

TEST_F(SfxTest, CachedEffectsReadSeekAndEnd) {
  // The refused start must leave nothing behind that stops the next line from succeeding.
  EXPECT_EQ(sfxc_init(kBudget - 1, kFolder), -1);
  ASSERT_EQ(sfxc_init(kBudget, kFolder), 0);
  EXPECT_EQ(sfxc_is_initialized(), 1);
  const std::vector<uint8_t> want = le_bytes(effect("CHARLIE.ACM").pcm);
  const int h = sfxc_cached_open("SOUND\\SFX\\charlie.acm", kSoundOpenBinary);
  ASSERT_GE(h, 0);
  EXPECT_EQ(sfxc_cached_file_size(h), long(want.size()));

  // In uneven pieces: each read decodes from the start and goes on from
  // the position.
  std::vector<uint8_t> got;
  // CHARLIE.ACM decodes to 3000 bytes. The first three pieces take 1040, so the request for 5000
  // is cut to the remaining 1960.
  for (unsigned piece : {6u, 1000u, 34u, 5000u}) {
    std::vector<uint8_t> buf(piece);
    const int n = sfxc_cached_read(h, buf.data(), piece);
    ASSERT_GT(n, 0);
    got.insert(got.end(), buf.begin(), buf.begin() + n);
  }
  EXPECT_EQ(got, want);
  EXPECT_EQ(sfxc_cached_tell(h), long(want.size()));
  uint8_t spare[8];
  // Reading at the end gives 0, not the -1 of a closed handle.
  EXPECT_EQ(sfxc_cached_read(h, spare, sizeof(spare)), 0);

  EXPECT_EQ(sfxc_cached_seek(h, 0, 0), 0);
  EXPECT_EQ(sfxc_cached_seek(h, 100, 1), 100);
  EXPECT_EQ(sfxc_cached_seek(h, -40, 1), 60);
  // From 60, a step of -61 would land at -1. It is refused and the position stays at 60.
  EXPECT_EQ(sfxc_cached_seek(h, -61, 1), -1);
  EXPECT_EQ(sfxc_cached_tell(h), 60);
  // A seek past the end stops at the size, 3000. The shift needs a long of more than 40 bits.
  EXPECT_EQ(sfxc_cached_seek(h, 1L << 40, 1), long(want.size()));
  EXPECT_EQ(sfxc_cached_seek(h, -10, 2), long(want.size()) - 10);
  std::vector<uint8_t> tail(64);
  EXPECT_EQ(sfxc_cached_read(h, tail.data(), 64), 10);
  EXPECT_TRUE(std::equal(tail.begin(), tail.begin() + 10, want.end() - 10));

  EXPECT_EQ(sfxc_cached_write(h, spare, 1), -1);
  EXPECT_EQ(sfxc_cached_close(h), 0);
  // After the close the handle is dead: read and tell give -1, but the size is reported as 0.
  EXPECT_EQ(sfxc_cached_close(h), -1);
  EXPECT_EQ(sfxc_cached_read(h, spare, 2), -1);
  EXPECT_EQ(sfxc_cached_tell(h), -1);
  EXPECT_EQ(sfxc_cached_file_size(h), 0);
}

TEST_F(SfxTest, FourSlotsAndRefusedOpens) {
  ASSERT_EQ(sfxc_init(kBudget, kFolder), 0);
  int handles[kSfxcSlots];
  for (int i = 0; i < kSfxcSlots; i++) {
    handles[i] = sfxc_cached_open("sound\\sfx\\alpha.ACM", kSoundOpenBinary);
    // Handles are slot numbers, given out from the lowest free one, and one effect may be open in
    // several slots at once.
    EXPECT_EQ(handles[i], i);
  }
  EXPECT_EQ(sfxc_cached_open("sound\\sfx\\Bravo.ACM", kSoundOpenBinary), -1);
  EXPECT_EQ(sfxc_cached_close(handles[2]), 0);
  EXPECT_EQ(sfxc_cached_open("sound\\sfx\\Bravo.ACM", kSoundOpenBinary), 2);
  for (int h = 0; h < kSfxcSlots; h++) sfxc_cached_close(h);

  EXPECT_EQ(sfxc_cached_open("sound\\sfx\\delta.ACM", kSoundOpenBinary), -1);
  EXPECT_EQ(sfxc_cached_open("sound\\music\\alpha.ACM", kSoundOpenBinary), -1);

  // A file changed since the list was written (longer or shorter than the
  // list says) is refused, not read past its block.
  sfxc_flush();
  std::vector<uint8_t> longer = effect("Bravo.ACM").file;
  longer.resize(longer.size() + 4096, 0x5a);
  ASSERT_TRUE(sample::write_file(tmp_.path() / "sound" / "sfx" / "Bravo.ACM", longer));
  std::vector<uint8_t> shorter = effect("alpha.ACM").file;
  shorter.resize(shorter.size() - 1);
  ASSERT_TRUE(sample::write_file(tmp_.path() / "sound" / "sfx" / "alpha.ACM", shorter));
  testsupport::DebugCapture log;
  EXPECT_EQ(sfxc_cached_open("sound\\sfx\\Bravo.ACM", kSoundOpenBinary), -1);
  EXPECT_EQ(sfxc_cached_open("sound\\sfx\\alpha.ACM", kSoundOpenBinary), -1);
  EXPECT_NE(log.text().find("Bravo.ACM does not hold the"), std::string::npos) << log.text();
  // Getting slot 0 shows that the two refused opens did not keep a slot.
  EXPECT_EQ(sfxc_cached_open("sound\\sfx\\CHARLIE.ACM", kSoundOpenBinary), 0);

  EXPECT_EQ(sfxc_mode_is_valid(kSoundOpenBinary), 1);
  EXPECT_EQ(sfxc_mode_is_valid(kSoundOpenText), 0);
  EXPECT_EQ(sfxc_mode_is_valid(kSoundOpenWrite), 0);
}

// A list claiming more decoded bytes than an effect in memory may hold
// (a file's header can claim that much silence) is refused at open, before
// any read decodes it.
TEST_F(SfxTest, EffectsDecodingPastTheMemoryLimitAreRefused) {
  const Effect& e = effect("alpha.ACM");
  // Two bytes past the limit is one whole 16-bit sample too many. The file size is the true one,
  // so the decoded size is the sole ground for refusal.
  ASSERT_TRUE(sample::write_file(list_file(), "1\nalpha.ACM\n" +
                                                  std::to_string(kSoundMaxInMemoryBytes + 2) +
                                                  "\n" + std::to_string(e.file.size()) + "\n0\n"));
  // The list itself is accepted; the limit is checked when the effect is opened.
  ASSERT_EQ(sfxc_init(kBudget, kFolder), 0);
  EXPECT_EQ(sfxc_cached_open("sound\\sfx\\alpha.ACM", kSoundOpenBinary), -1);
}

// A cached effect as the game plays one: in memory through the cache's
// callbacks, mixed sample for sample.
TEST_F(SfxTest, CachedEffectPlaysThroughTheSoundLibrary) {
  host_set_clock_virtual(true);
  ASSERT_TRUE(host_audio_init()) << host_last_error();
  ASSERT_TRUE(host_audio_device_open());
  // The rate equals that of the effect, so no resampling changes the samples and they can be
  // compared exactly.
  ASSERT_EQ(soundInit(0, 4, 0, 1024, 22050), SOUND_OK);
  ASSERT_EQ(sfxc_init(kBudget, kFolder), 0);
  Sound* sound = soundAllocate(kSoundInMemory, kSound16Bit);
  ASSERT_NE(sound, nullptr);
  const SoundFileIO io = sfxc_file_io();
  // Set before soundLoad, which opens the file through these callbacks.
  ASSERT_EQ(
      soundSetFileIO(sound, io.open, io.close, io.read, io.write, io.seek, io.tell, io.filesize),
      SOUND_OK);
  ASSERT_EQ(soundLoad(sound, "sound\\sfx\\bravo.acm"), SOUND_OK) << soundError(-1);
  ASSERT_EQ(soundPlayHandle(sound), SOUND_OK);
  const std::vector<int16_t>& want = effect("Bravo.ACM").pcm;
  // Room for 700 + 100 stereo frames, 1600 samples. The extra 100 frames must come out silent.
  std::vector<int16_t> out((want.size() + 100) * 2);
  ASSERT_EQ(host_audio_step(out.data(), want.size() + 100), want.size() + 100);
  for (size_t i = 0; i < want.size(); i++) {
    ASSERT_EQ(out[i * 2], want[i]) << i;
    ASSERT_EQ(out[i * 2 + 1], want[i]) << i;
  }
  for (size_t i = want.size() * 2; i < out.size(); i++) ASSERT_EQ(out[i], 0) << i;
  soundDeleteHandle(sound);
  soundClose();
}

TEST(SortedFileList, NamesSortWithLetterCase) {
  testsupport::TempDir tmp;
  const fs::path old_cwd = fs::current_path();
  fs::current_path(tmp.path());
  for (const char* name : {"b.txt", "A.txt", "c.txt", "D.txt"})
    ASSERT_TRUE(sample::write_file(tmp.path() / "lists" / name, std::string("x")));
  ASSERT_EQ(db_init(tmp.str().c_str(), nullptr, nullptr, 0), 0);
  int count = -1;
  char** names = get_sorted_file_list("lists\\*.txt", &count);
  ASSERT_NE(names, nullptr);
  ASSERT_EQ(count, 4);
  // Capital letters sort before small ones here, unlike in the effect list, where alpha.ACM comes
  // before Bravo.ACM.
  EXPECT_STREQ(names[0], "A.txt");
  EXPECT_STREQ(names[1], "D.txt");
  EXPECT_STREQ(names[2], "b.txt");
  EXPECT_STREQ(names[3], "c.txt");
  free_sorted_file_list(names, count);
  // No match gives a null list and sets the count to 0, so there is nothing to free.
  EXPECT_EQ(get_sorted_file_list("lists\\*.none", &count), nullptr);
  EXPECT_EQ(count, 0);
  db_exit();
  xfile_forget_names();
  fs::current_path(old_cwd);
}

}  // namespace
