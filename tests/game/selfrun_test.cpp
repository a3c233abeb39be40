// Self-running demos: the .sdf files of "selfrun\\" listed, read and
// written, and the arming of a recording with its names kept to their
// 13-byte fields.
#include "game/selfrun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "files/config.h"
#include "files/db.h"
#include "files/xfile.h"
#include "game/game.h"
#include "support/support.h"

namespace {

namespace fs = std::filesystem;

// Each test runs inside its own temporary folder, with the configuration and file database opened
// on the relative name "data", so the working folder must change before db_init.
class SelfrunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_cwd_ = fs::current_path();
    fs::create_directories(dir_.path() / "data");
    fs::current_path(dir_.path());
    ASSERT_EQ(config_init(&game_config), 1);
    config_set_string(&game_config, "system", "master_patches", "data");
    ASSERT_EQ(db_init("data", nullptr, nullptr, 0), 0);
  }
  void TearDown() override {
    // The database closes and the old working folder is restored before dir_ is destroyed, so
    // nothing still stands in the folder being removed.
    db_exit();
    xfile_forget_names();
    config_exit(&game_config);
    fs::current_path(old_cwd_);
  }
  void write(const std::string& name, const std::string& bytes) {
    fs::create_directories(dir_.path() / "data" / "selfrun");
    std::ofstream(dir_.path() / "data" / "selfrun" / name, std::ios::binary) << bytes;
  }

  testsupport::TempDir dir_;
  fs::path old_cwd_;
};

TEST_F(SelfrunTest, DemoFilesAreListedAndRead) {
  // A record is 30 bytes: two 13-byte names and a big-endian stop key, here 0x12, read back as 18.
  // The explicit lengths keep the zero bytes that a plain C string would drop.
  write("second.sdf", std::string("b.vcr\0\0\0\0\0\0\0\0", 13) +
                          std::string("b.map\0\0\0\0\0\0\0\0", 13) + std::string("\0\0\0\x12", 4));
  // Names that fill their fields without a zero byte are cut to 12.
  write("first.sdf", std::string(13, 'r') + std::string(13, 'm') + std::string("\0\0\0\x05", 4));
  // Six bytes cannot fill a record, yet the file counts in the list of three: listing does not
  // check contents, and only playback refuses it.
  write("short.sdf", std::string("c.vcr\0", 6));
  char** names = nullptr;
  int count = 0;
  ASSERT_EQ(selfrun_get_list(&names, &count), 0);
  ASSERT_EQ(count, 3);
  // The names come back sorted, since second.sdf was written first.
  EXPECT_STREQ(names[0], "first.sdf");
  EXPECT_STREQ(names[1], "second.sdf");
  selfrun_free_list(&names);
  EXPECT_EQ(selfrun_get_list(nullptr, &count), -1);

  SelfrunData data = {};
  ASSERT_EQ(selfrun_load_data("selfrun\\second.sdf", &data), 0);
  EXPECT_STREQ(data.recording, "b.vcr");
  EXPECT_STREQ(data.map, "b.map");
  EXPECT_EQ(data.stop_key, 18);
  ASSERT_EQ(selfrun_load_data("selfrun\\first.sdf", &data), 0);
  EXPECT_EQ(std::string(data.recording), std::string(12, 'r'));
  EXPECT_EQ(std::string(data.map), std::string(12, 'm'));
  EXPECT_EQ(selfrun_prep_playback("short.sdf", &data), -1);
  EXPECT_EQ(selfrun_prep_playback("missing.sdf", &data), -1);
  EXPECT_EQ(selfrun_state(), SELFRUN_IDLE);
}

TEST_F(SelfrunTest, ARecordingIsArmedWithItsNamesInTheirFields) {
  SelfrunData data = {};
  // "ninechars" plus ".vcr" is 13 characters, which leaves no room for the closing zero. Empty
  // names, dots and path separators are refused too.
  for (const char* bad : {"ninechars", "", "a.b", "..\\up", "dir/x"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(selfrun_prep_recording(bad, "sample.map", &data), -1);
  }
  EXPECT_EQ(selfrun_prep_recording("walk", "a_long_name.map", &data), -1);  // 15 characters
  EXPECT_EQ(selfrun_state(), SELFRUN_IDLE);

  // The longest name that fits: 8 characters, ".vcr" and the zero make exactly 13. No test step
  // made the selfrun folder, so arming has to create it.
  ASSERT_EQ(selfrun_prep_recording("eightchr", "sample.map", &data), 0);
  EXPECT_EQ(selfrun_state(), SELFRUN_RECORDING);
  const std::string file =
      testsupport::read_file(dir_.path() / "data" / "selfrun" / "eightchr.sdf");
  EXPECT_EQ(file, std::string("eightchr.vcr\0", 13) + std::string("sample.map\0\0\0", 13) +
                      std::string("\0\0\0\x12", 4));
  // Armed: neither another recording nor a playback starts.
  EXPECT_EQ(selfrun_prep_recording("other", "sample.map", &data), -1);
  // The file just written is a complete record, so the refusal comes from the armed state and not
  // from its contents.
  EXPECT_EQ(selfrun_prep_playback("eightchr.sdf", &data), -1);
}

}  // namespace
