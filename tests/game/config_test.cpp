// The game configuration, the data files with their patch archives, the
// keyboard layout and the splash picture, run inside the test process.
#include "files/config.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "files/db.h"
#include "game/game.h"
#include "platform/color.h"
#include "platform/host/host.h"
#include "platform/kb.h"
#include "platform/svga.h"
#include "platform/winmain.h"
#include "support/support.h"
#include "tools/sample/dat.h"
#include "tools/sample/sample.h"

namespace fs = std::filesystem;
using testsupport::TempDir;

namespace {

// Gives "<missing>" for an absent key, so a test can compare the result in a single expectation
// and still tell a missing key from a stored text. The value comes back as a copy, which stays
// usable after the configuration changes or is closed.
std::string get_text(const char* section, const char* key) {
  char* value = nullptr;
  if (config_get_string(&game_config, section, key, &value) != 1 || value == nullptr)
    return "<missing>";
  return value;
}

// The result of the lookup is ignored. The starting value -12345 is one that no test expects, so a
// lookup that leaves the variable untouched fails the comparison instead of passing by accident.
int get_int(const char* section, const char* key) {
  int value = -12345;
  config_get_value(&game_config, section, key, &value);
  return value;
}

// Runs a block in a folder, coming back afterwards.
class InFolder {
 public:
  // The old folder is stored in the initializer list, before the body switches to the new one.
  explicit InFolder(const fs::path& path) : old_(fs::current_path()) { fs::current_path(path); }
  // Runs on an early return from a failed ASSERT as well. In the tests the object is declared
  // after the temporary folder's owner, so it is destroyed first and the process has left that
  // folder before it is removed.
  ~InFolder() { fs::current_path(old_); }

 private:
  fs::path old_;
};

// A configuration made from a program path in `dir`, without command line.
void init_config(const fs::path& dir, int mapper = 0, std::vector<std::string> args = {}) {
  std::string program = (dir / "vorlane2").string();
  // argv holds pointers into program and args, not copies. Both strings belong to this call and
  // are not changed after their pointers are taken, so the pointers are good until the function
  // returns but not beyond it.
  std::vector<char*> argv{program.data()};
  for (std::string& a : args) argv.push_back(a.data());
  // An ASSERT in a helper leaves the helper alone: the test is marked as failed, but its body
  // carries on after the call. The expected 1 also requires that no configuration is loaded yet,
  // so a test that calls this twice needs game_config_exit in between.
  ASSERT_EQ(game_config_init(mapper, static_cast<int>(argv.size()), argv.data()), 1);
}

std::vector<uint8_t> text_bytes(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace

TEST(GameConfig, PathIsBesideTheProgram) {
  struct Case {
    const char* program;
    const char* expected;
  };
  // The folder runs up to the last separator of either kind: in the mixed path that is the
  // backslash before the program name, although slashes come earlier. The program's own name and
  // extension are dropped, and a null program gives the bare file name.
  const Case cases[] = {
      {"/opt/vorlane/vorlane2", "/opt/vorlane/vorlane2.cfg"},
      {"C:\\GAMES\\VORLANE\\VORLANE2.EXE", "C:\\GAMES\\VORLANE\\vorlane2.cfg"},
      {"/mixed\\folder/sub\\vorlane2", "/mixed\\folder/sub\\vorlane2.cfg"},
      {"vorlane2", "vorlane2.cfg"},
      {"/vorlane2", "/vorlane2.cfg"},
      {nullptr, "vorlane2.cfg"},
  };
  for (const Case& c : cases) {
    char out[256];
    game_config_make_path(c.program, out, sizeof(out));
    EXPECT_STREQ(out, c.expected) << (c.program != nullptr ? c.program : "null");
  }
  // A folder that does not fit leaves the name alone.
  std::string longpath = "/" + std::string(300, 'x') + "/vorlane2";
  // The folder part is 302 characters, a slash on both sides of 300 letters, against 64 bytes of
  // room. The result is the bare file name, not a path cut off in the middle.
  char out[64];
  game_config_make_path(longpath.c_str(), out, sizeof(out));
  EXPECT_STREQ(out, "vorlane2.cfg");
}

TEST(GameConfig, DefaultsThenFileThenCommandLine) {
  TempDir dir;
  sample::write_file(dir.path() / "vorlane2.cfg",
                     std::string_view("[preferences]\nviolence_level=2\ncombat_difficulty=2\n"
                                      "[system]\nlanguage=German\n[custom]\nfoo=bar\n"));
  // The two bracketed arguments override their keys. "plain" has neither a section nor an equals
  // sign, and start-up still has to succeed with it on the command line.
  init_config(dir.path(), 0,
              {"[preferences]violence_level=0", "[sound]music_volume=1000", "plain"});
  EXPECT_EQ(game_config_path(), (dir.path() / "vorlane2.cfg").string());
  EXPECT_EQ(get_int("preferences", "violence_level"), 0);     // command line over file and default
  EXPECT_EQ(get_int("preferences", "combat_difficulty"), 2);  // file over default
  EXPECT_EQ(get_int("sound", "music_volume"), 1000);          // command line over default
  EXPECT_EQ(get_int("preferences", "game_difficulty"), 1);    // default
  EXPECT_EQ(get_text("system", "language"), "German");
  EXPECT_EQ(get_text("custom", "foo"), "bar");
  EXPECT_EQ(get_text("system", "executable"), "game");
  EXPECT_EQ(get_text("mapper", "librarian"), "<missing>");
  // Loaded once only.
  char* argv[] = {nullptr};
  EXPECT_EQ(game_config_init(0, 0, argv), 0);

  // The argument decides whether the configuration is written back: 1 saves it here, while the
  // tests that pass 0 leave no file behind. Once it is closed, a second exit and a save both
  // report 0.
  ASSERT_EQ(game_config_exit(1), 1);
  EXPECT_EQ(game_config_exit(1), 0);
  EXPECT_EQ(game_config_save(), 0);

  // Written back: reload it as a plain configuration.
  Config written;
  // A separate Config is used because game_config is closed by now, and because reading the file
  // through game_config_init would fill in the defaults and hide keys that were not written.
  ASSERT_EQ(config_init(&written), 1);
  ASSERT_EQ(config_load(&written, (dir.path() / "vorlane2.cfg").c_str(), 0), 1);
  int value = -1;
  ASSERT_EQ(config_get_value(&written, "preferences", "violence_level", &value), 1);
  EXPECT_EQ(value, 0);
  ASSERT_EQ(config_get_value(&written, "sound", "cache_size", &value), 1);
  // The file made at the top of the test has no cache_size, so finding 448 here shows that
  // defaults are saved along with the keys that were read.
  EXPECT_EQ(value, 448);
  char* text = nullptr;
  ASSERT_EQ(config_get_string(&written, "preferences", "text_line_delay", &text), 1);
  // Doubles are stored as text with six decimals, so 1.399993896484375 is written as 1.399994.
  EXPECT_STREQ(text, "1.399994");
  ASSERT_EQ(config_get_string(&written, "sound", "music_path1", &text), 1);
  EXPECT_STREQ(text, "sound\\music\\");
  config_exit(&written);
}

TEST(GameConfig, DefaultsAreExact) {
  TempDir dir;
  init_config(dir.path());
  double delay = 0;
  ASSERT_EQ(config_get_double(&game_config, "preferences", "text_line_delay", &delay), 1);
  // The value passes through its six-decimal text, which moves it by about 0.0000001. The
  // tolerance of 0.000001 allows for that rounding but not for a plain 1.4, which is about
  // 0.000006 away.
  EXPECT_NEAR(delay, 1.399993896484375, 1e-6);
  struct Case {
    const char* section;
    const char* key;
    const char* text;
  };
  const Case cases[] = {
      {"system", "master_dat", "master.dat"},    {"system", "critter_patches", "data"},
      {"system", "free_space", "20480"},         {"system", "art_cache_size", "8"},
      {"preferences", "violence_level", "3"},    {"preferences", "text_base_delay", "3.500000"},
      {"preferences", "brightness", "1.000000"}, {"sound", "device", "-1"},
      {"sound", "master_volume", "22281"},       {"debug", "mode", "environment"},
      {"debug", "output_map_data_info", "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(get_text(c.section, c.key), c.text) << c.key;
  EXPECT_EQ(game_config_exit(0), 1);
  // Nothing was written.
  EXPECT_FALSE(fs::exists(dir.path() / "vorlane2.cfg"));
}

TEST(GameConfig, MapperFlagAddsTheEditorKeys) {
  TempDir dir;
  init_config(dir.path(), 1);
  EXPECT_EQ(get_text("system", "executable"), "mapper");
  EXPECT_EQ(get_int("mapper", "default_f8_as_game"), 1);
  EXPECT_EQ(get_int("mapper", "sort_script_list"), 0);
  EXPECT_EQ(get_int("mapper", "override_librarian"), 0);
  game_config_exit(0);
}

TEST(GameConfig, MissingOrDamagedFileKeepsTheDefaults) {
  struct Case {
    const char* name;
    std::string contents;  // empty: no file
  };
  std::string garbage(4096, '\0');
  // A fixed pattern, so a failure can be repeated. As 131 is odd, the low byte takes all 256
  // values in each run of 256, which puts zero bytes, line ends, brackets and equals signs into
  // the file.
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>((i * 131) ^ 0x5A);
  const Case cases[] = {
      {"missing", ""},
      {"binary", garbage},
      {"no equals", "[preferences]\nviolence_level\n[[[\n=\n"},
      {"long line", "[preferences]\nviolence_level=" + std::string(5000, '9') + "\n"},
  };
  for (const Case& c : cases) {
    // A new folder for each case keeps one case's file from being read by the next. The exit at
    // the end of the loop is needed too, since a second init on a loaded configuration returns 0.
    TempDir dir;
    if (!c.contents.empty())
      sample::write_file(dir.path() / "vorlane2.cfg", std::string_view(c.contents));
    init_config(dir.path());
    EXPECT_EQ(get_text("system", "master_dat"), "master.dat") << c.name;
    EXPECT_EQ(get_int("sound", "music_volume"), 22281) << c.name;
    // The long line does set violence_level, to 5000 nines, so what the key holds afterwards is
    // left open. That case checks just that the other sections keep their defaults.
    if (std::string(c.name) != "long line") {
      EXPECT_EQ(get_int("preferences", "violence_level"), 3) << c.name;
    }
    game_config_exit(0);
  }
}

TEST(GameConfig, KeyboardLayoutFromLanguage) {
  struct Case {
    const char* language;
    int layout;
  };
  // The whole name has to match, in any mix of cases: "germans" falls back to English although it
  // begins with a known language, and so does an unknown one.
  const Case cases[] = {{"German", kKbGerman},   {"GERMAN", kKbGerman},   {"gErMaN", kKbGerman},
                        {"french", kKbFrench},   {"Italian", kKbItalian}, {"SPANISH", kKbSpanish},
                        {"english", kKbEnglish}, {"klingon", kKbEnglish}, {"germans", kKbEnglish}};
  TempDir dir;
  init_config(dir.path());
  for (const Case& c : cases) {
    // Without this reset the layout chosen for "German" would still be set when "GERMAN" is tried,
    // and that case would pass even if nothing had been selected.
    kb_set_layout(kKbEnglish);
    config_set_string(&game_config, "system", "language", c.language);
    game_select_keyboard_layout();
    EXPECT_EQ(kb_get_layout(), c.layout) << c.language;
  }
  game_config_exit(0);
}

// The data files: master and critter sets, then the first even-numbered
// patch archive that opens. A folder with both archives and a configuration
// made there.
struct DataFolder {
  DataFolder() {
    sample::write_dat(dir_.path() / "master.dat", {{"which.txt", text_bytes("master"), false},
                                                   {"only_master.txt", text_bytes("m"), false}});
    sample::write_dat(dir_.path() / "critter.dat", {{"critter.txt", text_bytes("critter"), false}});
    init_config(dir_.path());
  }
  // The body runs before dir_ is destroyed, so the data files and the configuration are shut down
  // while their folder still exists.
  ~DataFolder() {
    db_exit();
    game_config_exit(0);
  }
  void patch(int n, bool valid = true) {
    char name[32];
    // The number is padded to three digits, so 2 gives patch002.dat. A valid archive stores this
    // same name as the text of which.txt, and that is how read_which tells which archive answered.
    snprintf(name, sizeof(name), "patch%03d.dat", n);
    if (valid) {
      sample::write_dat(dir_.path() / name, {{"which.txt", text_bytes(name), true}});
    } else {
      sample::write_file(dir_.path() / name, std::string_view("not an archive at all"));
    }
  }
  std::string read_which() {
    XFile* f = db_fopen("which.txt", "rb");
    if (f == nullptr) return "<none>";
    // The buffer starts zeroed and the read stops one byte short of its end, so the text is
    // terminated whatever the length of the member.
    char buffer[64] = {};
    db_fread(buffer, 1, sizeof(buffer) - 1, f);
    db_fclose(f);
    return buffer;
  }
  TempDir dir_;
};

// The test framework builds a new object for each test, so DataFolder's constructor and destructor
// do the work of SetUp and TearDown. PatchProbing creates DataFolder itself instead, because it
// needs a fresh folder for each case rather than for each test.
class DataFiles : public ::testing::Test, protected DataFolder {};

TEST(PatchProbing, EvenOnlyAndTheFirstThatOpens) {
  struct Case {
    const char* name;
    std::vector<int> valid;    // patch archives present
    std::vector<int> damaged;  // files of that name that are no archive
    int opened;
    const char* which;
  };
  // With 1, 2 and 3 present, 1 is skipped as odd and 2 is opened. With 0 and 2 damaged, the search
  // goes on to 4. With 1 and 999 nothing is opened, the number is -1 and which.txt comes from the
  // master archive.
  const Case cases[] = {
      {"odd ones never tried", {1, 2, 3}, {}, 2, "patch002.dat"},
      {"the first that opens", {0, 2}, {}, 0, "patch000.dat"},
      {"only odd ones", {1, 999}, {}, -1, "master"},
      {"a damaged one is passed over", {4}, {0, 2}, 4, "patch004.dat"},
  };
  for (const Case& c : cases) {
    DataFolder probe;
    for (int n : c.valid) probe.patch(n);
    for (int n : c.damaged) probe.patch(n, false);
    // The configuration names its archives by relative names such as master.dat, so they are found
    // when the current folder is the one that holds them.
    InFolder here(probe.dir_.path());
    ASSERT_EQ(game_open_data_files(), 0) << c.name;
    EXPECT_EQ(game_patch_number(), c.opened) << c.name;
    EXPECT_EQ(probe.read_which(), c.which) << c.name;
  }
}

TEST_F(DataFiles, SearchOrderAfterStartUp) {
  // Five places, each holding the names of the places below it: the patch
  // archive, the critter patch folder, the critter archive, the master patch
  // folder, the master archive.
  const char* names[] = {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"};
  // A place filled from index n holds the names n to 4, so a higher place has fewer of them. The
  // master archive has all five names and the patch archive has e.txt alone.
  auto members = [&](int from, const char* who) {
    std::vector<sample::DatMember> out;
    for (int i = from; i < 5; ++i) out.push_back({names[i], text_bytes(who), false});
    return out;
  };
  auto folder = [&](const char* dir_name, int from, const char* who) {
    fs::create_directories(dir_.path() / dir_name);
    for (int i = from; i < 5; ++i)
      sample::write_file(dir_.path() / dir_name / names[i], std::string_view(who));
  };
  sample::write_dat(dir_.path() / "patch000.dat", members(4, "patch"));
  folder("cpatch", 3, "critter patches");
  // Replaces the archive that the fixture wrote, as the master one below does. This has to happen
  // before game_open_data_files opens them.
  sample::write_dat(dir_.path() / "critter.dat", members(2, "critter"));
  folder("mpatch", 1, "master patches");
  sample::write_dat(dir_.path() / "master.dat", members(0, "master"));
  config_set_string(&game_config, "system", "master_patches", "mpatch");
  config_set_string(&game_config, "system", "critter_patches", "cpatch");
  InFolder here(dir_.path());
  ASSERT_EQ(game_open_data_files(), 0);
  // Name i is found in i + 1 places and has to come from the highest of them. c.txt is in the
  // master archive, its patch folder and the critter archive, and reads "critter"; e.txt is in all
  // five and reads "patch".
  const char* expected[] = {"master", "master patches", "critter", "critter patches", "patch"};
  for (int i = 0; i < 5; ++i) {
    XFile* f = db_fopen(names[i], "rb");
    ASSERT_NE(f, nullptr) << names[i];
    char buffer[32] = {};
    db_fread(buffer, 1, sizeof(buffer) - 1, f);
    db_fclose(f);
    EXPECT_STREQ(buffer, expected[i]) << names[i];
  }
}

TEST_F(DataFiles, EmptyArchiveNameLeavesThePatchFolderAlone) {
  // No archive named: the set is its patch folder only, and that is no
  // error.
  fs::create_directories(dir_.path() / "data");
  sample::write_file(dir_.path() / "data" / "loose.txt", std::string_view("loose"));
  config_set_string(&game_config, "system", "master_dat", "");
  InFolder here(dir_.path());
  testing::internal::CaptureStderr();
  ASSERT_EQ(game_open_data_files(), 0);
  // The error boxes come out on stderr in this process, as the next test relies on, so empty
  // output means that no box was shown.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  XFile* f = db_fopen("loose.txt", "rb");
  EXPECT_NE(f, nullptr);
  if (f != nullptr) db_fclose(f);
  // The master archive was not opened; the critter archive was.
  EXPECT_EQ(db_fopen("only_master.txt", "rb"), nullptr);
  f = db_fopen("critter.txt", "rb");
  EXPECT_NE(f, nullptr);
  if (f != nullptr) db_fclose(f);
}

TEST_F(DataFiles, MissingDataSetsShowTheirBoxes) {
  struct Case {
    const char* key;
    const char* text;
  };
  const Case cases[] = {
      {"master_dat",
       "Could not find the master datafile. Please make sure the VORLANE CD is in the drive and "
       "that you "
       "are running VORLANE from the directory you installed it to."},
      {"critter_dat",
       "Could not find the critter datafile. Please make sure the VORLANE CD is in the drive and "
       "that you "
       "are running VORLANE from the directory you installed it to."},
  };
  InFolder here(dir_.path());
  // A file that is not an archive cannot become a folder either.
  sample::write_file(dir_.path() / "broken.dat", std::string_view("garbage"));
  for (const Case& c : cases) {
    // Put back at the end of the round. Otherwise the master set would still be broken in the
    // second round, and its box would appear instead of the critter one.
    std::string saved = get_text("system", c.key);
    config_set_string(&game_config, "system", c.key, "broken.dat");
    testing::internal::CaptureStderr();
    EXPECT_EQ(game_open_data_files(), -1) << c.key;
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.text), std::string::npos) << err;
    config_set_string(&game_config, "system", c.key, saved.c_str());
    // In the critter round the master set has already been opened when the call fails, so the file
    // system is shut down before anything else is tried.
    db_exit();
  }
}

// The splash picture: shown on the screen with its palette, and the next
// number stored.
TEST(Splash, ShowsThePictureAndCountsOn) {
  TempDir dir;
  std::vector<uint8_t> file(10, 0xEE);  // header, skipped
  // Colour i is stored as red, green and blue in 6 bits. Colour 200 becomes 200 % 64 = 8, 50 and
  // 63 - 8 = 55.
  for (int i = 0; i < 256; ++i) {
    file.push_back(uint8_t(i % 64));
    file.push_back(uint8_t((i / 4) % 64));
    file.push_back(uint8_t(63 - i % 64));
  }
  file[10] = 0xFF;  // out of the 6-bit range: taken as its low 6 bits
  std::vector<uint8_t> pixels(640 * 480);
  for (int y = 0; y < 480; ++y) {
    // The value changes along the row and from row to row, so shifted or swapped lines show up in
    // the comparison. At x = 16, y = 100 it is 2 + 300 = 302, which is kept as 46.
    for (int x = 0; x < 640; ++x) pixels[y * 640 + x] = uint8_t((x / 8 + y * 3) & 0xFF);
  }
  file.insert(file.end(), pixels.begin(), pixels.end());
  fs::create_directories(dir.path() / "art" / "splash");
  sample::write_file(dir.path() / "art" / "splash" / "splash9.rix", file);
  sample::write_file(dir.path() / "art" / "splash" / "splash0.rix", file);

  setenv("VL_WINDOWED", "1", 1);
  ASSERT_TRUE(host_video_init());
  ASSERT_EQ(init_mode_640_480(), 0);
  program_active = 1;  // the screen blits draw only for the active program
  // A gamma of 1.0 leaves the colours unchanged, so the palette read back below can be compared
  // with the entries of the file.
  color_set_gamma(1.0);
  init_config(dir.path());
  ASSERT_EQ(db_init(dir.path().c_str(), nullptr, nullptr, 1), 0);

  config_set_value(&game_config, "system", "splash", 9);
  game_splash();
  // The key holds the number to show next, so showing picture 9 stores 10.
  EXPECT_EQ(get_int("system", "splash"), 10);
  std::vector<uint8_t> screen(640 * 480);
  ASSERT_TRUE(host_screen_read(screen.data(), screen.size()));
  EXPECT_EQ(screen, pixels);
  uint8_t rgb[768];
  host_palette_get(0, 256, rgb);
  // The 6-bit entries of the file, as the display takes them (8-bit).
  EXPECT_EQ(rgb[3 * 5] >> 2, 5);
  // The first red byte in the file was set to 0xFF, whose low 6 bits are 63. The shift by 2 brings
  // the display's 8-bit value back to the 6-bit range.
  EXPECT_EQ(rgb[0] >> 2, 63);
  EXPECT_EQ(rgb[3 * 200 + 2] >> 2, 63 - 200 % 64);

  // 10 does not exist: 0 is next, and the key becomes 1.
  game_splash();
  EXPECT_EQ(get_int("system", "splash"), 1);

  // A number far out of range, the largest int among them, wraps to 0 too.
  config_set_value(&game_config, "system", "splash", std::numeric_limits<int>::max());
  game_splash();
  EXPECT_EQ(get_int("system", "splash"), 1);

  // No picture at all: nothing shown, the key stays.
  fs::remove(dir.path() / "art" / "splash" / "splash0.rix");
  fs::remove(dir.path() / "art" / "splash" / "splash9.rix");
  game_splash();
  EXPECT_EQ(get_int("system", "splash"), 1);

  // Another language has a folder of its own; English, in any case, the
  // common one.
  fs::create_directories(dir.path() / "art" / "german" / "splash");
  sample::write_file(dir.path() / "art" / "german" / "splash" / "splash1.rix", file);
  config_set_string(&game_config, "system", "language", "German");
  game_splash();
  EXPECT_EQ(get_int("system", "splash"), 2);
  config_set_value(&game_config, "system", "splash", 1);
  config_set_string(&game_config, "system", "language", "ENGLISH");
  game_splash();
  // The common folder has been empty of pictures since the removal above, so the key stays at 1.
  // Had "ENGLISH" led to the german folder, its splash1 would have been shown and the key would be
  // 2.
  EXPECT_EQ(get_int("system", "splash"), 1);

  // Shut down in the reverse of the order in which things were started: data files, configuration,
  // screen mode, then the host.
  db_exit();
  game_config_exit(0);
  svga_exit();
  host_shutdown();
}
