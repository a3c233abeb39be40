// The real program on the sample data, run headless: the start-up log, the
// main menu's exit, the written configuration, the single-instance guards
// and the start-up failures.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "platform/host/host.h"
#include "support/support.h"
#include "tools/sample/dat.h"
#include "tools/sample/sample.h"

namespace fs = std::filesystem;
using testsupport::GameRun;
using testsupport::read_file;

namespace {

// These runs leave the opening movies out: their keys are for the main
// menu, which then stands as soon as start-up ends.
constexpr GameRun::Movies kNoMovies = GameRun::Movies::kLeftOut;

// The sound library's own line, as the sound layer starts it.
#define VL_SOUND_INIT_LINE \
  "soundInit: Primary buffer settings set to: 16 bit, 2 channels, 22050 rate\n"
// The AI packets' lines: the sample's table has two hurt words that are none of its words.
#define VL_AI_TABLE_LINES "Unrecognized flag: blind \nUnrecognized flag: blindd\n"

constexpr const char* kStartupLog =
    ">partyMember_init\t" VL_AI_TABLE_LINES VL_SOUND_INIT_LINE
    ">gsound_init\t>initMovie\t\t>gmovie_init\t>moviefx_init\t"
    ">art_init\t\t>tile_init\t\t>obj_init\t\t>cycle_init\t\t>intface_init\t>iso_init\t\t"
    ">gmouse_init\t>proto_init\t\t>anim_init\t\t>scr_init\t\t>game_load_info\t>scr_game_init\t"
    ">wmWorldMap_init\t>CharEditInit\t>vex_init\t\t>InitLoadSave\t>gdialog_init\t>combat_init\t"
    ">automap_init\t>message_init\t>message_load\t>scr_disable\t>init_options_menu\n"
    ">endgameDeathEndingInit\n";

// Takes out the effect list's line, which a run logs when it reads the list
// an earlier run in the same folder wrote.
void without_list_line(std::string& out) {
  const size_t at = out.find("Reading SNDLIST.LST Sound FX Count: ");
  if (at != std::string::npos) out.erase(at, out.find('\n', at) + 1 - at);
}

// A run with the debug output on the screen stream, where the start-up log
// goes.
GameRun::Result run_logged(const GameRun& dir, const std::string& args, const std::string& events,
                           const std::string& env = "", const std::string& tag = "run") {
  return dir.run(args, events, "DEBUGACTIVE=screen " + env, tag);
}

// Presses of the menu's exit key at `ms`.
std::string exit_on_menu(int ms) { return testsupport::key_press(ms, "E"); }

// The keys of a configuration file, as "section.key" -> value.
std::map<std::string, std::string> parse_cfg(const std::string& text) {
  std::map<std::string, std::string> out;
  std::string section;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 1 && line[0] == '[') {
      section = line.substr(1, line.find(']') - 1);
      continue;
    }
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    out[section + "." + line.substr(0, eq)] = line.substr(eq + 1);
  }
  return out;
}

}  // namespace

TEST(Startup, LogInOrderThenExitFromTheMenu) {
  GameRun dir(kNoMovies);
  sample::write_file(dir.game() / "vorlane2.cfg",
                     std::string_view("[preferences]\nviolence_level=2\ncombat_difficulty=2\n"
                                      "[sound]\nmusic_volume=1000\n[custom]\nfoo=bar\n"));
  auto result = run_logged(dir, "'[preferences]violence_level=0' '[debug]show_tile_num=1'",
                           exit_on_menu(300));
  EXPECT_EQ(result.code, 0) << result.err;
  size_t log = result.out.find(kStartupLog);
  ASSERT_NE(log, std::string::npos) << result.out;
  // The random numbers' self-test comes first, the exit line last.
  EXPECT_LT(result.out.find("Chi squared is "), log);
  EXPECT_NE(result.out.find("\nGame Exit\n", log), std::string::npos);

  // Defaults, then the file, then the command line.
  auto cfg = parse_cfg(read_file(dir.game() / "vorlane2.cfg"));
  EXPECT_EQ(cfg["preferences.violence_level"], "0");
  EXPECT_EQ(cfg["debug.show_tile_num"], "1");
  EXPECT_EQ(cfg["preferences.combat_difficulty"], "2");
  EXPECT_EQ(cfg["sound.music_volume"], "1000");
  EXPECT_EQ(cfg["custom.foo"], "bar");
  EXPECT_EQ(cfg["preferences.game_difficulty"], "1");
  EXPECT_EQ(cfg["preferences.text_line_delay"], "1.399994");
  EXPECT_EQ(cfg["system.master_dat"], "master.dat");
  EXPECT_EQ(cfg["sound.music_path2"], "sound\\music\\");
  EXPECT_EQ(cfg.count("mapper.librarian"), 0u);
  // The sample set has a splash picture 0: the next start shows picture 1.
  EXPECT_EQ(cfg["system.splash"], "1");
  // The folders start-up makes are in the patch folder itself.
  EXPECT_TRUE(fs::is_directory(dir.game() / "data" / "proto" / "critters"));
  EXPECT_TRUE(fs::is_directory(dir.game() / "data" / "proto" / "items"));
  EXPECT_TRUE(fs::is_directory(dir.game() / "data" / "MAPS"));
  EXPECT_FALSE(fs::exists(dir.game() / "data" / "data"));
}

TEST(Startup, SecondCopyEndsBeforeAnyStep) {
  GameRun dir(kNoMovies);
  // The first copy stays on its menu long enough that even a slow second
  // start on a busy machine still finds it running.
  auto events = exit_on_menu(15000);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int status = std::system(
        dir.command("", events, "DEBUGACTIVE=screen VL_HOST_CLOCK=real", "first").c_str());
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 99);
  }
  // Wait until the first copy stands on its main menu (on the wall clock,
  // so that it stays there while the second starts).
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (read_file(dir.dir() / "first.out").find(">endgameDeathEndingInit") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Should the second copy get past the guards, it still leaves its menu.
  auto second = run_logged(dir, "", exit_on_menu(300), "", "second");
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(read_file(dir.dir() / "first.out").find(kStartupLog), std::string::npos);

  // The second copy: with the first on its menu, the platform's guard is
  // open and the game's guard refuses it (1) before any start-up step.
  EXPECT_EQ(second.code, 1);
  EXPECT_NE(second.err.find("Another copy of the game is running"), std::string::npos)
      << second.err;
  EXPECT_EQ(second.out.find(">partyMember_init"), std::string::npos) << second.out;
  EXPECT_EQ(second.out.find("Game Exit"), std::string::npos);
}

TEST(Startup, HeldGuardsEndTheProgramAtOnce) {
  // Another copy holds a guard: the platform's own while it starts up (that
  // copy ends silently with 0), or the game's once it runs (1, said on
  // standard error).
  struct Case {
    const char* guard;
    int code;
    const char* said;
  };
  const Case cases[] = {{"YRN57DISDK", 0, ""},
                        {"QuillmarkGenericAutorunMutex", 1, "Another copy of the game is running"}};
  for (const Case& c : cases) {
    GameRun dir(kNoMovies);
    std::string cfg_before = read_file(dir.game() / "vorlane2.cfg");
    setenv("XDG_RUNTIME_DIR", dir.runtime().c_str(), 1);
    int held = host_lock_acquire(c.guard);
    ASSERT_GT(held, 0) << c.guard;
    auto result = run_logged(dir, "", exit_on_menu(300));
    host_lock_release(held);
    EXPECT_EQ(result.code, c.code) << c.guard;
    if (*c.said == 0) {
      EXPECT_EQ(result.err, "") << c.guard;
    } else {
      EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
    }
    EXPECT_EQ(result.out.find(">partyMember_init"), std::string::npos) << c.guard;
    EXPECT_EQ(result.out.find("Game Exit"), std::string::npos) << c.guard;
    EXPECT_EQ(read_file(dir.game() / "vorlane2.cfg"), cfg_before) << c.guard;
    unsetenv("XDG_RUNTIME_DIR");
  }
}

TEST(Startup, RequiredStepFailureEndsWithOne) {
  struct Case {
    const char* name;
    std::string args;
    std::string damaged_msg;  // written into the patch folder, overriding the archive
  };
  const Case cases[] = {
      {"missing misc.msg", "'[system]language=klingon'", ""},
      {"damaged misc.msg", "", "{3}{}{Screenshot saved.}\n{8}{}{unterminated"},
  };
  for (const Case& c : cases) {
    GameRun dir(kNoMovies);
    if (!c.damaged_msg.empty()) {
      fs::path msg = dir.game() / "data" / "text" / "english" / "game" / "misc.msg";
      fs::create_directories(msg.parent_path());
      sample::write_file(msg, std::string_view(c.damaged_msg));
    }
    if (c.args.find("klingon") != std::string::npos) {
      // The prototype and rules texts, read earlier in start-up, are there in that language.
      fs::path from = dir.game() / "text" / "english" / "game";
      fs::path to = dir.game() / "data" / "text" / "klingon" / "game";
      fs::create_directories(to);
      for (const char* name : {"pro_item.msg", "pro_crit.msg", "pro_scen.msg", "pro_wall.msg",
                               "pro_tile.msg", "pro_misc.msg", "proto.msg", "stat.msg", "skill.msg",
                               "trait.msg", "perk.msg", "combat.msg", "intrface.msg"}) {
        fs::copy_file(from / name, to / name);
      }
    }
    std::string cfg_before = read_file(dir.game() / "vorlane2.cfg");
    auto result = run_logged(dir, c.args, exit_on_menu(300));
    EXPECT_EQ(result.code, 1) << c.name;
    size_t reached = result.out.find(">automap_init\t>message_init\t");
    ASSERT_NE(reached, std::string::npos) << c.name << "\n" << result.out;
    EXPECT_NE(result.out.find("Failed on message_load\n", reached), std::string::npos) << c.name;
    EXPECT_EQ(result.out.find(">message_load"), std::string::npos) << c.name;
    // Nothing after the failed step, no shutdown log, no configuration
    // written.
    EXPECT_EQ(result.out.find(">scr_disable"), std::string::npos) << c.name;
    EXPECT_EQ(result.out.find("Game Exit"), std::string::npos) << c.name;
    EXPECT_EQ(read_file(dir.game() / "vorlane2.cfg"), cfg_before) << c.name;
  }
}

TEST(Startup, MissingDataSetShowsItsBoxAndEndsWithOne) {
  struct Case {
    const char* file;
    const char* text;
  };
  const Case cases[] = {
      {"master.dat",
       "Could not find the master datafile. Please make sure the VORLANE CD is in the drive and "
       "that you are running VORLANE from the directory you installed it to."},
      {"critter.dat",
       "Could not find the critter datafile. Please make sure the VORLANE CD is in the drive and "
       "that you are running VORLANE from the directory you installed it to."},
  };
  for (const Case& c : cases) {
    GameRun dir(kNoMovies);
    // Damaged: neither an archive nor a folder that could be made.
    fs::remove(dir.game() / c.file);
    sample::write_file(dir.game() / c.file, std::string_view("this is no archive"));
    std::string cfg_before = read_file(dir.game() / "vorlane2.cfg");
    auto result = run_logged(dir, "", exit_on_menu(300));
    EXPECT_EQ(result.code, 1) << c.file;
    EXPECT_NE(result.err.find(c.text), std::string::npos) << c.file << "\n" << result.err;
    EXPECT_EQ(result.out.find(">partyMember_init"), std::string::npos) << c.file;
    EXPECT_EQ(read_file(dir.game() / "vorlane2.cfg"), cfg_before) << c.file;
  }
}

TEST(Startup, DamagedOrMissingConfigurationStartsWithDefaults) {
  struct Case {
    const char* name;
    std::string contents;  // empty: the file is removed
  };
  std::string garbage;
  for (int i = 0; i < 3000; ++i) garbage += static_cast<char>((i * 37 + 11) & 0xFF);
  const Case cases[] = {{"missing", ""}, {"damaged", garbage}};
  for (const Case& c : cases) {
    GameRun dir(kNoMovies);
    fs::remove(dir.game() / "vorlane2.cfg");
    if (!c.contents.empty())
      sample::write_file(dir.game() / "vorlane2.cfg", std::string_view(c.contents));
    auto result = run_logged(dir, "", exit_on_menu(300));
    EXPECT_EQ(result.code, 0) << c.name << "\n" << result.err;
    EXPECT_NE(result.out.find(kStartupLog), std::string::npos) << c.name;
    auto cfg = parse_cfg(read_file(dir.game() / "vorlane2.cfg"));
    EXPECT_EQ(cfg["system.master_dat"], "master.dat") << c.name;
    EXPECT_EQ(cfg["preferences.violence_level"], "3") << c.name;
    EXPECT_EQ(cfg["sound.music_volume"], "22281") << c.name;
  }
}

TEST(Startup, NewGameThenExit) {
  GameRun dir(kNoMovies);
  // n on the menu, t to take the first premade character, F10 and Enter for
  // the quit box in the game, then the menu's exit key (each after the fades
  // before it).
  std::string script = testsupport::key_press(2200, "N") + testsupport::key_press(2300, "T") +
                       testsupport::key_press(5600, "F10") + testsupport::key_press(5800, "Return");
  auto result = run_logged(dir, "", script + exit_on_menu(7000));
  EXPECT_EQ(result.code, 0) << result.err;
  EXPECT_NE(result.out.find(kStartupLog), std::string::npos);
  // One shutdown at the very end.
  size_t exit_line = result.out.find("\nGame Exit\n");
  ASSERT_NE(exit_line, std::string::npos);
  EXPECT_EQ(result.out.find("\nGame Exit\n", exit_line + 1), std::string::npos);
}

TEST(Startup, EveryRequiredStepEndsStartUpWhenItFails) {
  const char* required[] = {"partyMember_init", "gmovie_init",       "moviefx_init",
                            "iso_init",         "gmouse_init",       "proto_init",
                            "scr_init",         "game_load_info",    "scr_game_init",
                            "wmWorldMap_init",  "gdialog_init",      "combat_init",
                            "automap_init",     "message_init",      "message_load",
                            "scr_disable",      "init_options_menu", "endgameDeathEndingInit"};
  GameRun dir(kNoMovies);
  auto events = exit_on_menu(300);
  std::string log = kStartupLog;
  for (const char* step : required) {
    auto result = run_logged(dir, "", events, std::string("VL_FAIL_STEP=") + step);
    without_list_line(result.out);
    EXPECT_EQ(result.code, 1) << step;
    // The log up to the step, then its failure text, then nothing more.
    std::string expected = log.substr(0, log.find(std::string(">") + step)) + "Failed on " + step;
    if (std::string(step) != "endgameDeathEndingInit") expected += "\n";
    size_t at = result.out.find(expected);
    ASSERT_NE(at, std::string::npos) << step << "\n" << result.out;
    EXPECT_EQ(result.out.size(), at + expected.size()) << step << "\n" << result.out;
  }
  // The sound start is not required: it logs and start-up goes on.
  auto sound = run_logged(dir, "", events, "VL_FAIL_STEP=gsound_init");
  without_list_line(sound.out);
  EXPECT_EQ(sound.code, 0);
  EXPECT_NE(sound.out.find(">partyMember_init\t" VL_AI_TABLE_LINES VL_SOUND_INIT_LINE
                           "Sound initialization failed.\n>gsound_init\t>initMovie\t\t"),
            std::string::npos)
      << sound.out;
  EXPECT_NE(sound.out.find(">endgameDeathEndingInit\n"), std::string::npos);
}

// What a person meets on a damaged sample set: the real program, headless,
// says on standard error what is missing or damaged and ends with its code;
// a missing archive is never made a folder.
TEST(Startup, DamagedSampleSetsSayWhatIsWrong) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& game)> damage;
    std::string args;
    int code;
    const char* said;       // on standard error
    const char* no_folder;  // a name that must not become a folder
  };
  // The sample's master.dat holds a copy of every loose file: a file is
  // missing only once the archive goes without it too (the loose files
  // serve the rest), and a damaged one in the patch folder comes first.
  auto without = [](const fs::path& g, const fs::path& file) {
    fs::remove(g / file);
    ASSERT_TRUE(sample::write_dat(g / "master.dat", {{"readme.txt", {'x'}, false}}));
  };
  const Case cases[] = {
      {"missing color.pal", [&](const fs::path& g) { without(g, "color.pal"); }, "", 0,
       "color: color.pal is missing", nullptr},
      {"damaged color.pal",
       [](const fs::path& g) {
         sample::write_file(g / "data" / "color.pal", std::string(1000, '\x01'));
       },
       "", 0, "color: color.pal is damaged: 1000 of its 33536 bytes", nullptr},
      {"missing misc.msg",
       [&](const fs::path& g) { without(g, fs::path("text") / "english" / "game" / "misc.msg"); },
       "", 1, "Failed on message_load: cannot read text\\english\\game\\misc.msg", nullptr},
      {"a language without its folder", [](const fs::path&) {}, "'[system]language=klingon'", 1,
       "Failed on iso_init: cannot read text\\klingon\\game\\intrface.msg", nullptr},
      {"missing master.dat", [](const fs::path& g) { fs::remove(g / "master.dat"); }, "", 1,
       "Could not find the master datafile.", "master.dat"},
      {"missing critter.dat", [](const fs::path& g) { fs::remove(g / "critter.dat"); }, "", 1,
       "Could not find the critter datafile.", "critter.dat"},
      {"misspelt master_dat", [](const fs::path&) {}, "'[system]master_dat=mastr.dat'", 1,
       "Could not find the master datafile.", "mastr.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameRun dir(kNoMovies);
    c.damage(dir.game());
    auto result = dir.run(c.args, exit_on_menu(300));
    EXPECT_EQ(result.code, c.code) << result.err;
    EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
    if (c.no_folder != nullptr) {
      EXPECT_FALSE(fs::is_directory(dir.game() / c.no_folder));
    }
  }
}

// A configuration save that fails part way (a full disk: the file-size
// limit of the shell) leaves the previous file as it was and is said.
TEST(Startup, AFailedConfigurationSaveKeepsThePreviousFile) {
  GameRun dir(kNoMovies);
  const std::string before = read_file(dir.game() / "vorlane2.cfg");
  ASSERT_GT(before.size(), 1024u);
  std::string cmd = "trap '' XFSZ; ulimit -f 1; " + dir.command("", exit_on_menu(300));
  int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(read_file(dir.game() / "vorlane2.cfg"), before);
  EXPECT_FALSE(fs::exists(dir.game() / "vorlane2.cfg.tmp"));
  std::string err = read_file(dir.dir() / "run.err");
  EXPECT_NE(err.find("cannot save the configuration"), std::string::npos) << err;
}

// A configuration that is not a regular file (linked to an endless device)
// is not read: the game starts on its defaults, and its save at the end
// puts a regular file in the link's place.
TEST(Startup, AConfigurationLinkedToADeviceIsNotRead) {
  GameRun dir(kNoMovies);
  fs::remove(dir.game() / "vorlane2.cfg");
  fs::create_symlink("/dev/zero", dir.game() / "vorlane2.cfg");
  auto result = run_logged(dir, "", exit_on_menu(300));
  EXPECT_EQ(result.code, 0) << result.err;
  EXPECT_NE(result.out.find("is not a regular file"), std::string::npos);
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.game() / "vorlane2.cfg")));
  EXPECT_EQ(parse_cfg(read_file(dir.game() / "vorlane2.cfg"))["system.master_dat"], "master.dat");
}
