// Configuration files: line parsing, typed access, command-line overrides
// and writing back.
#include "files/config.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "files/db.h"
#include "platform/mem.h"
#include "support/support.h"

namespace {

namespace fs = std::filesystem;

// Gives each configuration test a newly initialised Config and its own temporary folder. A test
// writes text through file() and loads it, or stores settings directly, then reads them back
// through get(), which turns a failed lookup into a marker string. Saving is checked on the text
// that reaches the disk.
class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The current section is not part of config_: the call takes no Config. Without this reset, a
    // section left by an earlier test in the same process would receive settings that stand before
    // any header.
    config_reset_current_section();
    ASSERT_EQ(config_init(&config_), 1);
  }
  void TearDown() override { config_exit(&config_); }

  // Parent folders are made first, so a name such as "data/Data/AI.TXT" works. Binary mode keeps
  // "\r\n" exactly as given. The temporary stream closes at the end of its statement, before the
  // path is returned for loading.
  std::string file(const std::string& name, const std::string& text) {
    fs::path p = dir_.path() / name;
    fs::create_directories(p.parent_path());
    EXPECT_TRUE(std::ofstream(p, std::ios::binary) << text);
    return p.string();
  }
  // The marker keeps an absent key apart from an empty value: "empty=" gives "", while "noequals"
  // gives "<missing>".
  std::string get(const char* section, const char* key) {
    char* value = nullptr;
    if (!config_get_string(&config_, section, key, &value)) return "<missing>";
    return value;
  }

  testsupport::TempDir dir_;
  Config config_;
};

TEST_F(ConfigTest, LineForms) {
  // The order of the lines matters, since a header decides where later settings go. "link=x[y]z"
  // stores no value but makes "y" current, so "after" lands there; the last line opens a section
  // and its tail is dropped.
  std::string path = file("a.cfg",
                          "first=before any header\n"
                          "[ spaced ]\n"
                          "  key one  =  value one  ; comment\r\n"
                          "semi=a;b\n"
                          "empty=\n"
                          "noequals\n"
                          "; only a comment\n"
                          "\n"
                          "eq=a=b\n"
                          "link=x[y]z\n"
                          "after=in y\n"
                          "[Other]\n"
                          "KEY=1\n"
                          "key=2\n"
                          "[ignored rest] tail=1\n");
  ASSERT_EQ(config_load(&config_, path.c_str(), 0), 1);
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  };
  const Case cases[] = {
      {"unknown", "first", "before any header"},
      {"spaced", "key one", "value one"},  // header and setting trimmed, comment dropped
      {"SPACED", "KEY ONE", "value one"},  // names ignore case
      {"spaced", "semi", "a"},             // a ';' cuts the value
      {"spaced", "empty", ""},
      {"spaced", "noequals", "<missing>"},
      {"spaced", "eq", "a=b"},          // split at the first '='
      {"spaced", "link", "<missing>"},  // '[' ... ']' in a value is a section header
      {"y", "after", "in y"},
      {"other", "key", "2"},  // the last value wins, one entry
      {"ignored rest", "tail", "<missing>"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(get(c.section, c.key), c.value) << c.section << "." << c.key;
  // get() shows only the value that won, so the entries are counted directly. A section's datum is
  // itself an AssocArray of keys; "KEY=1" and "key=2" must share one entry in it.
  AssocArray* other =
      static_cast<AssocArray*>(config_.entries[assoc_search(&config_, "other")].datum);
  EXPECT_EQ(other->count, 1);

  // The current section carries over into the next file.
  std::string second = file("b.cfg", "carried=yes\n");
  ASSERT_EQ(config_load(&config_, second.c_str(), 0), 1);
  EXPECT_EQ(get("ignored rest", "carried"), "yes");
  EXPECT_STREQ(config_current_section(), "ignored rest");
  // A missing file is not an error and changes nothing.
  EXPECT_EQ(config_load(&config_, (dir_.path() / "none.cfg").c_str(), 0), 1);
}

TEST_F(ConfigTest, LongLinesAreReadInPieces) {
  // The line has 302 characters before its newline. Of the first 255, "k=" takes 2 and leaves 253
  // for the value. The remaining 47 hold no '=', so they neither extend the value nor replace it.
  std::string line = "k=" + std::string(300, 'v') + "\n";
  std::string path = file("long.cfg", "[s]\n" + line);
  ASSERT_EQ(config_load(&config_, path.c_str(), 0), 1);
  EXPECT_EQ(get("s", "k"), std::string(253, 'v'));  // the first 255 characters form the line
}

TEST_F(ConfigTest, TypedValues) {
  ASSERT_EQ(config_set_string(&config_, "s", "digits", "  -42abc"), 1);
  ASSERT_EQ(config_set_string(&config_, "s", "letters", "abc"), 1);
  ASSERT_EQ(config_set_string(&config_, "s", "two", "5,6"), 1);
  ASSERT_EQ(config_set_string(&config_, "s", "four", "1, 2,3,4"), 1);
  ASSERT_EQ(config_set_string(&config_, "s", "one", "9"), 1);
  // Starting from 7 shows whether v was written. Text without digits counts as success and stores
  // 0, while a missing key or section returns 0 and leaves v alone, so only the result tells the
  // two apart.
  int v = 7;
  EXPECT_EQ(config_get_value(&config_, "s", "digits", &v), 1);
  EXPECT_EQ(v, -42);
  EXPECT_EQ(config_get_value(&config_, "s", "letters", &v), 1);
  EXPECT_EQ(v, 0);
  v = 7;
  EXPECT_EQ(config_get_value(&config_, "s", "missing", &v), 0);
  EXPECT_EQ(config_get_value(&config_, "nosection", "digits", &v), 0);
  EXPECT_EQ(v, 7);

  // Asking for three numbers from "5,6" fails, yet 5 and 6 are already stored. A caller must not
  // take the array as unchanged after a result of 0.
  int arr[4] = {-1, -1, -1, -1};
  EXPECT_EQ(config_get_values(&config_, "s", "two", arr, 3), 0);  // fails after storing both
  EXPECT_EQ(arr[0], 5);
  EXPECT_EQ(arr[1], 6);
  EXPECT_EQ(arr[2], -1);
  // Surplus numbers are no error: the first three of "1, 2,3,4" are stored, the space is skipped,
  // and the fourth slot keeps -1 to show that nothing is written past n.
  int three[4] = {-1, -1, -1, -1};
  EXPECT_EQ(config_get_values(&config_, "s", "four", three, 3), 1);
  EXPECT_EQ(three[0], 1);
  EXPECT_EQ(three[1], 2);
  EXPECT_EQ(three[2], 3);
  EXPECT_EQ(three[3], -1);
  EXPECT_EQ(config_get_values(&config_, "s", "one", arr, 2), 0);
  EXPECT_EQ(config_get_values(&config_, "s", "four", arr, 1), 0);  // n below 2

  const int out[3] = {-1, 0, 12};
  ASSERT_EQ(config_set_values(&config_, "s", "list", out, 3), 1);
  EXPECT_EQ(get("s", "list"), "-1,0,12");
  ASSERT_EQ(config_set_value(&config_, "s", "int", -5), 1);
  EXPECT_EQ(get("s", "int"), "-5");
  // A double is kept as text with six decimals and parsed again on reading.
  ASSERT_EQ(config_set_double(&config_, "s", "d", 1.5), 1);
  EXPECT_EQ(get("s", "d"), "1.500000");
  double d = 0;
  EXPECT_EQ(config_get_double(&config_, "s", "d", &d), 1);
  EXPECT_DOUBLE_EQ(d, 1.5);
  // A null result pointer and a null section are refused with 0.
  EXPECT_EQ(config_get_string(&config_, "s", "d", nullptr), 0);
  EXPECT_EQ(config_set_string(&config_, nullptr, "k", "v"), 0);
}

TEST_F(ConfigTest, CommandLineOverrides) {
  // Stored first, so that the command line is seen to replace an existing value, 3 by 0.
  ASSERT_EQ(config_set_string(&config_, "preferences", "violence_level", "3"), 1);
  // The words are writable arrays because argv takes char*. The words without a section or without
  // '=' do not end the parse: a5 stands after both and still takes effect.
  char a0[] = "vorlane2";
  char a1[] = "[preferences]violence_level=0";
  char a2[] = "[ sound ] music_volume = 100 ";
  char a3[] = "plainword";
  char a4[] = "[system]noequals";
  char a5[] = "[system]language=german";
  char* argv[] = {a0, a1, a2, a3, a4, a5};
  ASSERT_EQ(config_cmd_line_parse(&config_, 6, argv), 1);
  EXPECT_EQ(get("preferences", "violence_level"), "0");
  EXPECT_EQ(get(" sound ", "music_volume"), "100");  // the section is not trimmed
  EXPECT_EQ(get("sound", "music_volume"), "<missing>");
  EXPECT_EQ(get("system", "language"), "german");
  EXPECT_STREQ(a1, "[preferences]violence_level=0");  // the words are left as they were
}

TEST_F(ConfigTest, WriteAndReadBack) {
  ASSERT_EQ(config_set_string(&config_, "system", "master_dat", "master.dat"), 1);
  ASSERT_EQ(config_set_string(&config_, "system", "art_cache_size", "8"), 1);
  ASSERT_EQ(config_set_string(&config_, "debug", "mode", "environment"), 1);
  std::string path = (dir_.path() / "out.cfg").string();
  ASSERT_EQ(config_save(&config_, path.c_str(), 0), 1);
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Sections and keys come out in alphabetical order, not in the order stored: "debug" was stored
  // last and is written first. An empty line follows each section, the last one included.
  EXPECT_EQ(text,
            "[debug]\nmode=environment\n\n[system]\nart_cache_size=8\nmaster_dat=master.dat\n\n");
  // Loading the saved file and saving it again must give identical text. The fixture does not know
  // this second Config, so it is released by hand below.
  Config again;
  ASSERT_EQ(config_init(&again), 1);
  ASSERT_EQ(config_load(&again, path.c_str(), 0), 1);
  char* v;
  ASSERT_EQ(config_get_string(&again, "system", "master_dat", &v), 1);
  EXPECT_STREQ(v, "master.dat");
  std::string path2 = (dir_.path() / "again.cfg").string();
  ASSERT_EQ(config_save(&again, path2.c_str(), 0), 1);
  std::ifstream in2(path2);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in2)), std::istreambuf_iterator<char>()),
            text);
  config_exit(&again);
  // Saving does not create missing folders; it fails instead.
  EXPECT_EQ(config_save(&config_, (dir_.path() / "no/such/folder.cfg").c_str(), 0), 0);
}

TEST_F(ConfigTest, LoadsThroughTheFileLayer) {
  // The search path "data" is relative, so the temporary folder becomes the current one. That
  // setting belongs to the whole process and is put back at the end.
  fs::path old = fs::current_path();
  fs::current_path(dir_.path());
  file("data/Data/AI.TXT", "[packet]\nvalue=3\n");
  ASSERT_EQ(db_init("data", nullptr, nullptr, 0), 0);
  // The last argument sends the name through the search list, where "data\ai.txt" finds
  // data/Data/AI.TXT whatever the letter case. The save below reuses the folder's spelling in the
  // same way.
  ASSERT_EQ(config_load(&config_, "data\\ai.txt", 1), 1);
  EXPECT_EQ(get("packet", "value"), "3");
  ASSERT_EQ(config_save(&config_, "data\\out.txt", 1), 1);
  EXPECT_TRUE(fs::exists(dir_.path() / "data/Data/out.txt"));
  db_exit();
  fs::current_path(old);
}

// A key stored again in another letter case takes the new spelling and the
// new value: one line of it is written.
TEST_F(ConfigTest, AKeyStoredAgainTakesTheCallersSpelling) {
  ASSERT_EQ(config_set_string(&config_, "s", "dup", "1"), 1);
  ASSERT_EQ(config_set_string(&config_, "s", "DUP", "2"), 1);
  EXPECT_EQ(get("s", "dup"), "2");
  std::string path = (dir_.path() / "out.cfg").string();
  ASSERT_EQ(config_save(&config_, path.c_str(), 0), 1);
  EXPECT_EQ(testsupport::read_file(path), "[s]\nDUP=2\n\n");
}

// A save that fails part way (a full disk) leaves the previous file as it
// was, says so, and leaves no temporary file behind; for a name as given
// and for a data name alike.
TEST_F(ConfigTest, AFailedSaveLeavesThePreviousFileIntact) {
  fs::path old = fs::current_path();
  fs::current_path(dir_.path());
  file("data/keep.cfg", "");
  ASSERT_EQ(db_init("data", nullptr, nullptr, 0), 0);
  ASSERT_EQ(config_set_string(&config_, "s", "k", "old"), 1);
  // The same settings are saved to two places, keep.cfg in the temporary folder and data/keep.cfg
  // through the search list, so one copy of the text serves for both comparisons.
  const std::string plain = (dir_.path() / "keep.cfg").string();
  ASSERT_EQ(config_save(&config_, plain.c_str(), 0), 1);
  ASSERT_EQ(config_save(&config_, "keep.cfg", 1), 1);
  const std::string before = testsupport::read_file(plain);
  ASSERT_EQ(testsupport::read_file(dir_.path() / "data/keep.cfg"), before);
  // Each line takes 20 or 21 bytes, such as "key0=a longer value" with its newline. A hundred of
  // them make about 2,090 bytes, far beyond the limit of 256 set below.
  for (int i = 0; i < 100; ++i) {
    config_set_string(&config_, "s", ("key" + std::to_string(i)).c_str(), "a longer value");
  }
  {
    // The inner block ends the limit before the files are examined and the last save is made.
    testsupport::WriteLimit limit(256);
    EXPECT_EQ(config_save(&config_, plain.c_str(), 0), 0);
    EXPECT_EQ(config_save(&config_, "keep.cfg", 1), 0);
  }
  EXPECT_EQ(testsupport::read_file(plain), before);
  EXPECT_EQ(testsupport::read_file(dir_.path() / "data/keep.cfg"), before);
  EXPECT_FALSE(fs::exists(plain + ".tmp"));
  EXPECT_FALSE(fs::exists(dir_.path() / "data/keep.cfg.tmp"));
  // Without the limit the same save goes through.
  EXPECT_EQ(config_save(&config_, "keep.cfg", 1), 1);
  EXPECT_NE(testsupport::read_file(dir_.path() / "data/keep.cfg"), before);
  db_exit();
  fs::current_path(old);
}

// A configuration that is not a regular file (one linked to an endless
// device) is not read: loading ends at once with a debug line.
TEST_F(ConfigTest, ANonRegularFileIsNotRead) {
  fs::path link = dir_.path() / "endless.cfg";
  // /dev/zero never reports an end, so reading it to the end would not finish.
  fs::create_symlink("/dev/zero", link);
  testsupport::DebugCapture capture;
  // The result is 1, as for a missing file; only the debug line tells the caller's user that
  // nothing was loaded.
  EXPECT_EQ(config_load(&config_, link.c_str(), 0), 1);
  EXPECT_EQ(config_.count, 0);
  EXPECT_NE(capture.text().find("is not a regular file"), std::string::npos);
}

void* failing_malloc(size_t) { return nullptr; }

TEST_F(ConfigTest, FailedStoreKeepsTheOldValue) {
  ASSERT_EQ(config_set_string(&config_, "s", "k", "old"), 1);
  // Only allocation is made to fail. Realloc and free stay the debug versions, which match the
  // blocks already handed out by the debug allocator.
  mem_register_func(failing_malloc, mem_debug_realloc, mem_debug_free);
  int rc = config_set_string(&config_, "s", "k", "new");
  // The working allocator returns before the checks, so a failed check cannot leave TearDown or
  // later tests without memory.
  mem_register_func(mem_debug_malloc, mem_debug_realloc, mem_debug_free);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(get("s", "k"), "old");
}

}  // namespace
