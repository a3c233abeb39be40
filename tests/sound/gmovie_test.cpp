// Game movies without a screen: the subtitle file of a movie path, the
// refused numbers and files, and the played flags through a saved block.
#include "sound/gmovie.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/config.h"
#include "files/db.h"
#include "game/game.h"
#include "support/support.h"
#include "tools/sample/sample.h"

namespace {

// Checks the movie layer through its return values, its debug output and the files it writes, so
// no movie is ever shown. Each test starts with a fresh configuration set to English, a data root
// in an empty temporary folder and cleared played flags. Files a test writes into that folder can
// then be opened by bare name through the db calls, and saved blocks can be read back from disk.
class GmovieTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(config_init(&game_config), 1);
    config_set_string(&game_config, "system", "language", "english");
    ASSERT_EQ(db_init(dir_.str().c_str(), nullptr, nullptr, 0), 0);
    gmovie_reset();
  }
  void TearDown() override {
    db_exit();
    config_exit(&game_config);
  }
  testsupport::TempDir dir_;
  testsupport::DebugCapture debug_;
};

TEST_F(GmovieTest, SubtitleFileOfAMoviePath) {
  struct Case {
    const char* language;
    const char* movie;
    const char* subtitles;
  };
  const Case cases[] = {
      {"english", "art\\cuts\\intro.mve", "text\\english\\cuts\\intro.SVE"},
      {"german", "art\\german\\cuts\\credits.mve", "text\\german\\cuts\\credits.SVE"},
      {"english", "intro", "text\\english\\cuts\\intro.SVE"},
      {"english", "art\\cuts.old\\intro", "text\\english\\cuts\\intro.SVE"},
  };
  // The folder comes from the language setting and the name from the last path part. In the fourth
  // case the only dot is in a folder name, so it must not be cut as an extension.
  for (const Case& c : cases) {
    config_set_string(&game_config, "system", "language", c.language);
    EXPECT_STREQ(gmovie_subtitle_path(c.movie), c.subtitles) << c.movie;
  }
  // A path that does not fit names no file.
  const std::string long_name = std::string(300, 'n') + ".mve";
  EXPECT_STREQ(gmovie_subtitle_path(long_name.c_str()), "");
}

TEST_F(GmovieTest, RefusedMoviesReturnAtOnceAndEndPlaying) {
  // The values just below the table, just past its end and far beyond it.
  for (int movie : {-1, kGameMovieCount, 1 << 30}) {
    EXPECT_EQ(gmovie_play(movie, 0), -1) << movie;
    EXPECT_EQ(gmovie_is_playing(), 0) << movie;
    EXPECT_EQ(gmovie_played(movie), 0) << movie;
  }
  // No file in any folder: -1, nothing marked played.
  config_set_string(&game_config, "system", "language", "french");
  EXPECT_EQ(gmovie_play(2, kGameMovieFadeOut), -1);
  EXPECT_NE(debug_.text().find("Unable to open art\\cuts\\elder.mve"), std::string::npos);
  EXPECT_EQ(gmovie_is_playing(), 0);
  EXPECT_EQ(gmovie_played(2), 0);
  // No language setting at all.
  config_exit(&game_config);
  ASSERT_EQ(config_init(&game_config), 1);
  EXPECT_EQ(gmovie_play(1, 0), -1);
  EXPECT_NE(debug_.text().find("Unable to determine language!"), std::string::npos);
  EXPECT_EQ(gmovie_is_playing(), 0);
}

TEST_F(GmovieTest, PlayedFlagsThroughTheSavedBlock) {
  std::vector<uint8_t> block(kGameMovieCount, 0);
  block[3] = 1;
  block[12] = 1;
  ASSERT_TRUE(sample::write_file(dir_.path() / "in.sav", block));
  XFile* in = db_fopen("in.sav", "rb");
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(gmovie_load(in), 0);
  db_fclose(in);
  // One byte per movie, in index order: bytes 3 and 12 must set those two flags and no others.
  for (int m = 0; m < kGameMovieCount; ++m) EXPECT_EQ(gmovie_played(m), m == 3 || m == 12) << m;
  XFile* out = db_fopen("out.sav", "wb");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(gmovie_save(out), 0);
  // Closed before the comparison, so that buffered bytes reach the disk.
  db_fclose(out);
  EXPECT_EQ(testsupport::read_file(dir_.path() / "out.sav"),
            std::string(block.begin(), block.end()));
  // A block cut short fails; a new game forgets the flags.
  ASSERT_TRUE(sample::write_file(dir_.path() / "short.sav",
                                 std::vector<uint8_t>(block.begin(), block.begin() + 9)));
  // Nine bytes cover movies 0 to 8, so flag 3 is in the part that can be read; the reset must
  // leave it clear whatever the failed load did.
  XFile* cut = db_fopen("short.sav", "rb");
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(gmovie_load(cut), -1);
  db_fclose(cut);
  gmovie_reset();
  EXPECT_EQ(gmovie_played(3), 0);
}

}  // namespace
