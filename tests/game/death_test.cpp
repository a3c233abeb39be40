// The death screen's subtitles: the text file of the narration in the
// language's cuts folder, and its split into lines with the speakers'
// colons blanked, over a font where every character is 3 pixels wide with
// 1 of spacing.
#include "game/death.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/config.h"
#include "files/db.h"
#include "files/xfile.h"
#include "game/game.h"
#include "platform/text.h"
#include "support/support.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFont = 251;
int char_width(int) { return 3; }
int text_width_of(const char* text) { return int(std::strlen(text)) * 4; }
int select_font(int) { return 1; }
void draw_text(uint8_t*, const char*, int, int, int) {}
int height() { return 8; }
int spacing() { return 1; }
int widest() { return 4; }

class DeathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const FontManager manager = {kFont,   kFont + 1,     select_font, draw_text,
                                 height,  text_width_of, char_width,  text_width_of,
                                 spacing, text_width_of, widest};
    // Registered once: the program has no other font to go back to.
    static const bool added = text_add_manager(&manager) == 0;
    ASSERT_TRUE(added);
    ASSERT_EQ(text_set_font(kFont), 1);
    old_cwd_ = fs::current_path();
    fs::current_path(dir_.path());
    ASSERT_EQ(config_init(&game_config), 1);
    config_set_string(&game_config, "system", "language", "english");
    ASSERT_EQ(db_init(".", nullptr, nullptr, 0), 0);
  }
  void TearDown() override {
    db_exit();
    xfile_forget_names();
    config_exit(&game_config);
    fs::current_path(old_cwd_);
  }
  void write_cut(const char* language, const char* name, const std::string& text) {
    fs::path path = dir_.path() / "text" / language / "cuts" / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  // The lines of a split.
  std::vector<std::string> lines(std::string text, int width) {
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    uint16_t offsets[kDeathMaxLines + 1];
    int count = 0;
    EXPECT_EQ(DeathSplitLines(buffer.data(), width, offsets, &count), 0);
    std::vector<std::string> out;
    for (int i = 0; i < count; i++) out.emplace_back(buffer.data() + offsets[i]);
    return out;
  }

  testsupport::TempDir dir_;
  fs::path old_cwd_;
};

TEST_F(DeathTest, SubtitlesComeFromTheLanguagesCutsFolder) {
  write_cut("english", "LASTWORD.TXT", "The end\ncame quietly.\n");
  write_cut("german", "LASTWORD.TXT", "Das Ende");
  write_cut("english", "LONG.TXT", std::string(600, 'x'));
  char text[kDeathSubtitleSize];
  ASSERT_EQ(DeathLoadSubtitles("narrate\\lastword", text), 0);
  EXPECT_STREQ(text, "The end came quietly. ");
  config_set_string(&game_config, "system", "language", "german");
  ASSERT_EQ(DeathLoadSubtitles("narrate\\lastword", text), 0);
  EXPECT_STREQ(text, "Das Ende");
  config_set_string(&game_config, "system", "language", "english");
  ASSERT_EQ(DeathLoadSubtitles("a\\b\\long", text), 0);
  EXPECT_EQ(std::string(text), std::string(511, 'x'));
  EXPECT_EQ(DeathLoadSubtitles("lastword", text), -1);  // no backslash
  EXPECT_EQ(DeathLoadSubtitles("narrate\\missing", text), -1);
}

TEST_F(DeathTest, LinesSplitAtBlanksWithTheSpeakersColonsBlanked) {
  // 4 pixels a character: 36 pixels hold 9 characters.
  EXPECT_EQ(lines("short", 36), std::vector<std::string>({"short"}));
  EXPECT_EQ(lines("one two three four", 36),
            std::vector<std::string>({"one two", "three", "four"}));
  // The colon and the letter before it become blanks.
  EXPECT_EQ(lines("Guard: halt", 80), std::vector<std::string>({"Guar   halt"}));
  EXPECT_EQ(lines(":at the start", 80), std::vector<std::string>({":at the start"}));
  // A font wider than the width cannot wrap.
  std::vector<char> text = {'a', 'b', '\0'};
  uint16_t offsets[kDeathMaxLines + 1];
  int count = 0;
  EXPECT_EQ(DeathSplitLines(text.data(), 3, offsets, &count), -1);
  // An empty text: what lies behind its end is left alone.
  std::vector<char> empty = {'\0', ':', 'x', '\0'};
  DeathSplitLines(empty.data(), 80, offsets, &count);
  EXPECT_EQ(empty, std::vector<char>({'\0', ':', 'x', '\0'}));
}

}  // namespace
