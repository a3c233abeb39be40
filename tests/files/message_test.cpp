// Message lists: the .msg parser and its error texts, lookups, the language
// folder and the bad-word filter; the sample data through the archives.
#include "files/message.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "files/db.h"
#include "platform/mem.h"
#include "support/support.h"
#include "tools/sample/sample.h"

namespace {

namespace fs = std::filesystem;

// Writes .msg files into a temporary data folder, loads them through the file layer and compares
// the list, the lookups and the debug output with what the text should give. The message code
// reads the language and the filter switch from a config it is pointed to, so the config is set
// before a load and detached before it is freed. Relative paths depend on the current folder,
// which moves into the temporary one and back. One list goes from load through filtering or saving
// to exit, and the last test repeats the lookups on the sample archives.
const char kSymbols[] = "!@#$%&*@#*!&$%#&%#*%!$&%@*$@&";

class MessageTest : public ::testing::Test {
 protected:
  // The folder change comes first because db_init is given the relative path \"data\". The filter
  // starts switched off, so loaded texts stay as written until a test turns it on.
  void SetUp() override {
    old_cwd_ = fs::current_path();
    fs::current_path(dir_.path());
    ASSERT_EQ(config_init(&config_), 1);
    config_set_string(&config_, "system", "language", "english");
    config_set_value(&config_, "preferences", "language_filter", 0);
    message_set_config(&config_);
    ASSERT_EQ(db_init("data", nullptr, nullptr, 0), 0);
    message_init(&list_);
  }
  void TearDown() override {
    message_exit(&list_);
    badwords_exit();
    // The message code keeps the pointer it was given, so it is detached before config_exit
    // releases the contents. The current folder is restored last, ahead of dir_ being destroyed,
    // as some systems refuse to remove a folder in use.
    message_set_config(nullptr);
    config_exit(&config_);
    db_exit();
    xfile_forget_names();
    fs::current_path(old_cwd_);
  }
  // A failed ASSERT leaves just this helper, not the calling test, which then runs on without the
  // file.
  void put(const std::string& rel, const std::string& text) {
    ASSERT_TRUE(sample::write_file(dir_.path() / rel, text));
  }
  // The name is taken by value because its backslashes are turned into slashes for the host path,
  // while tests pass the same name with backslashes to message_load.
  void put_msg(std::string name, const std::string& text) {
    for (char& c : name) {
      if (c == '\\') c = '/';
    }
    put("data/text/english/" + name, text);
  }
  // Returns a copy, so the result stays usable after the list is changed, filtered or freed. An
  // unknown number gives \"Error\" and a debug line.
  std::string text_of(int n) {
    MessageListItem item;
    return getmsg(&list_, &item, n);
  }

  testsupport::TempDir dir_;
  fs::path old_cwd_;
  Config config_;
  MessageList list_;
};

TEST_F(MessageTest, LoadsRecordsWithCommentsAndJoinedLines) {
  put_msg("game\\misc.msg",
          "# a comment line\n"
          "{100}{speech1}{First}\r\n"
          "between records\n"
          "{+101}{}{Two\nlines}\n"
          "{-5}{}{A { brace}\n"
          "{100}{}{Replaced}\n"
          "{0}{}{}\n");
  ASSERT_EQ(message_load(&list_, "game\\misc.msg"), 1);
  // Five records leave four entries because the second {100} replaces the first. A sign is
  // accepted in the number, a line feed inside a field is dropped, and a '{' inside a field is
  // plain text.
  EXPECT_EQ(list_.count, 4);
  EXPECT_EQ(list_.items[0].num, -5);  // sorted by number
  EXPECT_EQ(text_of(100), "Replaced");
  EXPECT_EQ(text_of(101), "Twolines");
  EXPECT_EQ(text_of(-5), "A { brace");
  EXPECT_EQ(text_of(0), "");
  MessageListItem item;
  item.num = 100;
  ASSERT_EQ(message_search(&list_, &item), 1);
  // The replacement takes over the whole record: its empty audio field displaces \"speech1\".
  EXPECT_STREQ(item.audio, "");
  testsupport::DebugCapture capture;
  EXPECT_EQ(text_of(7), "Error");
  EXPECT_EQ(capture.text(), "\n ** String not found @ getmsg(), MESSAGE **\n");
}

TEST_F(MessageTest, EveryErrorTextFromADamagedFile) {
  struct Case {
    const char* what;
    std::string text;
    const char* error;
    // Records read before the bad one stay in the list although the load returns 0, so a caller
    // cannot take a failed load for an empty list.
    int kept;
  };
  const Case cases[] = {
      {"blank in the number", "{1}{}{a}\n{1 2}{}{b}\n", "\nError parsing number.\n", 1},
      {"letters in the number", "{x}{}{b}\n", "\nError parsing number.\n", 0},
      {"'}' between records", "{1}{}{a}\n}\n{2}{}{b}\n",
       "\nError reading message file - mismatched delimiters.\n", 1},
      {"end inside a field", "{1}{}{a}\n{2}{}{never closed",
       "\nError reading message file - EOF reached.\n", 1},
      {"field too long", "{1}{}{" + std::string(1025, 'x') + "}\n",
       "\nError reading message file - text exceeds limit.\n", 0},
      {"audio field missing", "{1}{}{a}\n{2}", "\nError loading audio field.\n", 1},
      {"text field missing", "{1}{}{a}\n{2}{}", "\nError loading text field.\n", 1},
      {"text field damaged", "{1}{}{a}\n{2}{} }",
       "\nError reading message file - mismatched delimiters.\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put_msg("bad.msg", c.text);
    MessageList list;
    message_init(&list);
    testsupport::DebugCapture capture;
    EXPECT_EQ(message_load(&list, "bad.msg"), 0);
    EXPECT_NE(capture.text().find(c.error), std::string::npos) << capture.text();
    EXPECT_NE(capture.text().find("\nError loading message file text\\english\\bad.msg at offset "),
              std::string::npos);
    EXPECT_EQ(list.count, c.kept);
    message_exit(&list);
  }
  // The text field's own error is logged before "Error loading text field".
  put_msg("bad.msg", "{2}{}{never");
  testsupport::DebugCapture capture;
  EXPECT_EQ(message_load(&list_, "bad.msg"), 0);
  EXPECT_LT(capture.text().find("EOF reached"), capture.text().find("Error loading text field"));
  // A record that cannot be stored.
  put_msg("good.msg", "{1}{}{a}\n");
  testsupport::DebugCapture no_memory;
  // An allocator that has no memory to give makes the adding of the record fail, after the file
  // itself was parsed.
  mem_register_func([](size_t) -> void* { return nullptr; }, mem_debug_realloc, mem_debug_free);
  int rc = message_load(&list_, "good.msg");
  // The normal allocator returns before the checks, with the result held in rc, so that a failing
  // check or the teardown does not run on the broken one.
  mem_register_func(mem_debug_malloc, mem_debug_realloc, mem_debug_free);
  EXPECT_EQ(rc, 0);
  EXPECT_NE(no_memory.text().find("\nError adding message.\n"), std::string::npos);
  EXPECT_NE(no_memory.text().find("Error loading message file"), std::string::npos);
}

TEST_F(MessageTest, FieldLimitIs1024Characters) {
  std::string text(1024, 'y');
  // Record 2 has 600 + 424 = 1024 letters around a line feed, 1025 characters in the file. It
  // loads because the dropped line feed is not counted; 1025 letters fail, as the error table
  // shows.
  put_msg("limit.msg", "{1}{}{" + text + "}\n{2}{}{" + std::string(600, 'a') + "\n" +
                           std::string(424, 'b') + "}\n");
  ASSERT_EQ(message_load(&list_, "limit.msg"), 1);
  EXPECT_EQ(text_of(1), text);
  EXPECT_EQ(text_of(2).size(), 1024u);  // line feeds do not count
  EXPECT_EQ(message_load(&list_, "missing.msg"), 0);
  EXPECT_EQ(message_load(nullptr, "limit.msg"), 0);
}

TEST_F(MessageTest, LanguageFolder) {
  char path[64];
  ASSERT_EQ(message_make_path(path, sizeof(path), "game\\quests.msg"), 1);
  EXPECT_STREQ(path, "text\\english\\game\\quests.msg");
  // The full path has 28 characters and does not fit into 10; the call reports 0 and gives no
  // shortened path as a success.
  EXPECT_EQ(message_make_path(path, 10, "game\\quests.msg"), 0);
  // The change is made in the config already handed over, and the next load follows it without a
  // new message_set_config call.
  config_set_string(&config_, "system", "language", "german");
  put("data/text/german/game/x.msg", "{1}{}{Hallo}");
  ASSERT_EQ(message_load(&list_, "game\\x.msg"), 1);
  EXPECT_EQ(text_of(1), "Hallo");
  Config empty;
  config_init(&empty);
  message_set_config(&empty);
  EXPECT_EQ(message_make_path(path, sizeof(path), "x"), 0);
  EXPECT_EQ(message_load(&list_, "game\\x.msg"), 0);
  // Points back to the fixture's config before the empty one is released, so no freed config stays
  // attached.
  message_set_config(&config_);
  config_exit(&empty);
}

TEST_F(MessageTest, AddDeleteAndSave) {
  char audio[] = "snd";
  char text[] = "hello";
  // The fields are number, flags, audio and text. Number 3 is added after 5 but lands at index 0,
  // since adding keeps the list sorted.
  MessageListItem item = {5, 0, audio, text};
  ASSERT_EQ(message_add(&list_, &item), 1);
  item.num = 3;
  ASSERT_EQ(message_add(&list_, &item), 1);
  EXPECT_EQ(list_.items[0].num, 3);
  EXPECT_NE(list_.items[0].text, text);             // copies
  EXPECT_EQ(message_save(&list_, "saved.msg"), 0);  // no language folder to write into
  fs::create_directories(dir_.path() / "data/text/english");
  ASSERT_EQ(message_save(&list_, "saved.msg"), 1);
  MessageList back;
  message_init(&back);
  ASSERT_EQ(message_load(&back, "saved.msg"), 1);
  ASSERT_EQ(back.count, 2);
  EXPECT_STREQ(back.items[1].audio, "snd");
  message_exit(&back);
  // A save that fails part way (a full disk) leaves the saved list as it was.
  const fs::path saved = dir_.path() / "data/text/english/saved.msg";
  const std::string before = testsupport::read_file(saved);
  // Fifty more records of at least 16 characters come to over 800, far past the write limit of 128
  // below, so the save breaks off in the middle. The limit has its own block and is lifted before
  // the file is read back.
  for (int num = 10; num < 60; ++num) {
    item.num = num;
    ASSERT_EQ(message_add(&list_, &item), 1);
  }
  {
    testsupport::WriteLimit limit(128);
    EXPECT_EQ(message_save(&list_, "saved.msg"), 0);
  }
  EXPECT_EQ(testsupport::read_file(saved), before);
  // A failed save must also clear away its temporary file, not just spare the old one.
  EXPECT_FALSE(fs::exists(saved.string() + ".tmp"));
  for (int num = 10; num < 60; ++num) ASSERT_EQ(message_delete(&list_, num), 1);
  EXPECT_EQ(message_delete(&list_, 4), 0);
  EXPECT_EQ(message_delete(&list_, 3), 1);
  EXPECT_EQ(message_delete(&list_, 5), 1);
  EXPECT_EQ(list_.count, 0);
  // Deleting the last record releases the array as well, so an empty list holds no memory.
  EXPECT_EQ(list_.items, nullptr);
}

TEST_F(MessageTest, BadWordFilter) {
  put("data/badwords.txt", "darn\nHeck\n\n");
  ASSERT_EQ(badwords_init(), 0);
  put_msg("f.msg",
          "{1}{}{Darnation is fine}\n"
          "{2}{}{Oh darn. Heck, darn!}\n"
          "{3}{}{darn}\n"
          "{4}{}{x2darn3y}\n");
  ASSERT_EQ(message_load(&list_, "f.msg"), 1);

  // Off (any value but 1): nothing changes.
  config_set_value(&config_, "preferences", "language_filter", 2);
  EXPECT_EQ(message_filter(&list_), 1);
  EXPECT_EQ(text_of(2), "Oh darn. Heck, darn!");
  EXPECT_EQ(list_.items[1].flags, 0);

  config_set_value(&config_, "preferences", "language_filter", 1);
  EXPECT_EQ(message_filter(&list_), 1);
  // Only whole words are censored: \"Darn\" is followed by another letter here, so the text and
  // its flags stay untouched.
  EXPECT_EQ(text_of(1), "Darnation is fine");
  EXPECT_EQ(list_.items[0].flags, 0);
  std::string two = text_of(2);
  // One symbol replaces one letter, so the length and the punctuation keep their places. The words
  // stand at 3 to 6, 9 to 12 and 15 to 18.
  ASSERT_EQ(two.size(), std::strlen("Oh darn. Heck, darn!"));
  EXPECT_EQ(two.substr(0, 3), "Oh ");
  EXPECT_EQ(two.substr(7, 2), ". ");
  EXPECT_EQ(two.substr(13, 2), ", ");
  EXPECT_EQ(two.back(), '!');
  // Symbols run on from word to word: "darn", "darn", then "Heck" in list order.
  std::string symbols = two.substr(3, 4) + two.substr(15, 4) + two.substr(9, 4);
  // The symbols are used as a ring. A run of 12 that starts near the end goes on at the beginning,
  // and the doubled string holds such a run in one piece.
  std::string ring = std::string(kSymbols) + kSymbols;
  EXPECT_NE(ring.find(symbols), std::string::npos) << symbols;
  EXPECT_EQ(list_.items[1].flags & kMessageCensored, kMessageCensored);
  EXPECT_EQ(text_of(3).find_first_of("darn"), std::string::npos);
  EXPECT_EQ(text_of(4).substr(0, 2), "x2");  // digits delimit a word
  EXPECT_EQ(text_of(4).substr(6), "3y");
  EXPECT_EQ(message_filter(nullptr), 0);
}

namespace {
int drawn_min = 0, drawn_max = 0;
// Keeps the range it was asked for in the two variables above, since the random source is a plain
// function with no state of its own.
int fixed_five(int min, int max) {
  drawn_min = min;
  drawn_max = max;
  return 5;
}
}  // namespace

// The filter draws where it is told to (the game sets its own random
// numbers): one number from 1 to 29 a list, the first symbol's place.
TEST_F(MessageTest, BadWordFilterDrawsFromTheRandomSourceItIsGiven) {
  put("data/badwords.txt", "darn\n");
  ASSERT_EQ(badwords_init(), 0);
  put_msg("f.msg", "{1}{}{darn it}\n");
  ASSERT_EQ(message_load(&list_, "f.msg"), 1);
  config_set_value(&config_, "preferences", "language_filter", 1);
  message_set_random(fixed_five);
  EXPECT_EQ(message_filter(&list_), 1);
  // Takes the fixed source away again, so that it does not carry over into later tests.
  message_set_random(nullptr);
  EXPECT_EQ(drawn_min, 1);
  EXPECT_EQ(drawn_max, 29);
  // The draw counts from 1: 5 means index 4, and the four letters of \"darn\" become the symbols
  // at 4 to 7, \"%&*@\".
  EXPECT_EQ(text_of(1), std::string(kSymbols + 4, 4) + " it");
}

TEST_F(MessageTest, BadWordFileMissingOrEmpty) {
  // The fixture writes no word file, so this first call meets a missing one; an empty file is
  // treated the same way.
  EXPECT_EQ(badwords_init(), -1);
  put("data/badwords.txt", "");
  EXPECT_EQ(badwords_init(), -1);
  put("data/badwords.txt", std::string(100, 'w') + "\n");  // a long line counts as two words
  EXPECT_EQ(badwords_init(), 0);
}

// The sample data set: the patch folder's copy of a message file wins over
// the master archive's, and the bad words load from the archive.
TEST(MessageSample, ThroughTheArchives) {
  testsupport::TempDir dir;
  ASSERT_TRUE(sample::write_all(dir.path()));
  fs::path old = fs::current_path();
  fs::current_path(dir.path());
  Config config;
  config_init(&config);
  config_load(&config, "vorlane2.cfg", 0);
  message_set_config(&config);
  // Both strings belong to the config and are not freed here. master is used again for the second
  // db_init, so the config has to outlive it.
  char* master;
  char* patches;
  ASSERT_EQ(config_get_string(&config, "system", "master_dat", &master), 1);
  ASSERT_EQ(config_get_string(&config, "system", "master_patches", &patches), 1);
  ASSERT_EQ(db_init(master, nullptr, patches, 1), 0);
  fs::rename(dir.path() / "text",
             dir.path() / "loose-text");  // only the archive and the patch folder remain
  MessageList list;
  message_init(&list);
  ASSERT_EQ(message_load(&list, "game\\files.msg"), 1);
  MessageListItem item;
  EXPECT_STREQ(getmsg(&list, &item, 100), "From the patch folder.");
  EXPECT_STREQ(getmsg(&list, &item, 101), "Error");
  message_exit(&list);
  message_init(&list);
  ASSERT_EQ(message_load(&list, "game\\misc.msg"), 1);
  EXPECT_GT(list.count, 0);
  message_exit(&list);
  fs::rename(dir.path() / "data", dir.path() / "loose-data");
  xfile_forget_names();
  db_exit();
  // With no patch folder given, the same message file now has to come from the archive, and number
  // 100 shows which copy was read.
  ASSERT_EQ(db_init(master, nullptr, nullptr, 1), 0);
  EXPECT_EQ(badwords_init(), 0);  // "data\\badwords.txt" from master.dat
  message_init(&list);
  ASSERT_EQ(message_load(&list, "game\\files.msg"), 1);
  EXPECT_STREQ(getmsg(&list, &item, 100), "From the master archive.");
  message_exit(&list);
  badwords_exit();
  db_exit();
  message_set_config(nullptr);
  config_exit(&config);
  // Leaves the temporary folder before dir goes out of scope and removes it.
  fs::current_path(old);
}

}  // namespace
