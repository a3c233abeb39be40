// The real program on the sample data, run headless: the start-up log, the
// main menu's exit, the written configuration, the single-instance guards
// and the start-up failures.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "platform/host/host.h"
#include "support/support.h"
#include "tools/sample/dat.h"
#include "tools/sample/sample.h"

namespace fs = std::filesystem;
using testsupport::TempDir;

namespace {

// SDL scan codes of the keys the tests press.
constexpr int kScanE = 8;  // 'e': exit on the main menu

constexpr const char* kStartupLog =
    ">partyMember_init\t>gsound_init\t>initMovie\t\t>gmovie_init\t>moviefx_init\t>iso_init\t\t"
    ">gmouse_init\t>proto_init\t\t>anim_init\t\t>scr_init\t\t>game_load_info\t>scr_game_init\t"
    ">wmWorldMap_init\t>CharEditInit\t>vex_init\t\t>InitLoadSave\t>gdialog_init\t>combat_init\t"
    ">automap_init\t>message_init\t>message_load\t>scr_disable\t>init_options_menu\n"
    ">endgameDeathEndingInit\n";

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A copy of the sample set with the program beside it, so that the program
// reads and writes its configuration there.
struct GameDir {
  TempDir temp;
  fs::path game;
  fs::path runtime;

  GameDir() {
    game = temp.path() / "game";
    runtime = temp.path() / "run";
    fs::create_directories(runtime);
    fs::copy(VL_SAMPLE_DIR, game, fs::copy_options::recursive);
    fs::copy_file(VL_EXE_PATH, game / "vorlane2");
    fs::permissions(game / "vorlane2", fs::perms::owner_all, fs::perm_options::add);
  }

  // A key press and release at `ms`, written as an event script.
  fs::path events(const std::string& name, const std::string& lines) const {
    fs::path path = temp.path() / name;
    sample::write_file(path, std::string_view(lines));
    return path;
  }

  std::string command(const std::string& args, const fs::path& events, const std::string& tag,
                      const std::string& env = "") const {
    std::string cmd = "cd '" + game.string() +
                      "' && env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy VL_WINDOWED=1 " +
                      "DEBUGACTIVE=screen XDG_RUNTIME_DIR='" + runtime.string() + "' " + env;
    if (!events.empty()) cmd += " VL_HOST_EVENTS='" + events.string() + "'";
    cmd += " timeout 30 ./vorlane2 " + args + " > '" + (temp.path() / (tag + ".out")).string() +
           "' 2> '" + (temp.path() / (tag + ".err")).string() + "'";
    return cmd;
  }

  struct Result {
    int code;
    std::string out;
    std::string err;
    double seconds;
  };

  Result run(const std::string& args, const fs::path& events, const std::string& tag = "run",
             const std::string& env = "") const {
    auto start = std::chrono::steady_clock::now();
    int status = std::system(command(args, events, tag, env).c_str());
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(temp.path() / (tag + ".out")),
            read_file(temp.path() / (tag + ".err")), seconds};
  }
};

// Presses of the menu's exit key from `ms` on. The menu clears the keyboard
// whenever it comes up, so later presses stand in for one that came too
// early on a busy machine; once the program has ended they do nothing.
std::string exit_on_menu(int ms) {
  std::string script;
  for (int delay : {0, 500, 1200, 2500, 5000, 9000, 15000}) {
    int at = ms + delay;
    script += std::to_string(at) + " key " + std::to_string(kScanE) + " down\n";
    script += std::to_string(at + 50) + " key " + std::to_string(kScanE) + " up\n";
  }
  return script;
}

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
  GameDir dir;
  sample::write_file(dir.game / "vorlane2.cfg",
                     std::string_view("[preferences]\nviolence_level=2\ncombat_difficulty=2\n"
                                      "[sound]\nmusic_volume=1000\n[custom]\nfoo=bar\n"));
  auto result = dir.run("'[preferences]violence_level=0' '[debug]show_tile_num=1'",
                        dir.events("ev", exit_on_menu(300)));
  EXPECT_EQ(result.code, 0) << result.err;
  size_t log = result.out.find(kStartupLog);
  ASSERT_NE(log, std::string::npos) << result.out;
  // The random numbers' self-test comes first, the exit line last.
  EXPECT_LT(result.out.find("Chi squared is "), log);
  EXPECT_NE(result.out.find("\nGame Exit\n", log), std::string::npos);

  // Defaults, then the file, then the command line.
  auto cfg = parse_cfg(read_file(dir.game / "vorlane2.cfg"));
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
}

TEST(Startup, SecondCopyEndsAtOnce) {
  GameDir dir;
  auto events = dir.events("ev", exit_on_menu(2500));
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int status = std::system(dir.command("", events, "first").c_str());
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 99);
  }
  // Wait until the first copy stands on its main menu.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (read_file(dir.temp.path() / "first.out").find(">endgameDeathEndingInit") ==
             std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Should the second copy get past the guards, it still leaves its menu.
  auto second = dir.run("", dir.events("ev2", exit_on_menu(300)), "second");
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(read_file(dir.temp.path() / "first.out").find(kStartupLog), std::string::npos);

  // The second copy: with the first on its menu, the platform's guard is
  // open and the game's guard refuses it (1), at once and before any
  // start-up step.
  EXPECT_EQ(second.code, 1);
  EXPECT_LT(second.seconds, 3.5);
  EXPECT_EQ(second.out.find(">partyMember_init"), std::string::npos) << second.out;
  EXPECT_EQ(second.out.find("Game Exit"), std::string::npos);
}

TEST(Startup, HeldGuardsEndTheProgramAtOnce) {
  // Another copy holds a guard: the platform's own while it starts up (that
  // copy ends silently with 0), or the game's once it runs (1).
  struct Case {
    const char* guard;
    int code;
  };
  const Case cases[] = {{"YRN57DISDK", 0}, {"QuillmarkGenericAutorunMutex", 1}};
  for (const Case& c : cases) {
    GameDir dir;
    std::string cfg_before = read_file(dir.game / "vorlane2.cfg");
    setenv("XDG_RUNTIME_DIR", dir.runtime.c_str(), 1);
    int held = host_lock_acquire(c.guard);
    ASSERT_GT(held, 0) << c.guard;
    auto result = dir.run("", dir.events("ev", exit_on_menu(300)));
    host_lock_release(held);
    EXPECT_EQ(result.code, c.code) << c.guard;
    EXPECT_LT(result.seconds, 3.5) << c.guard;
    EXPECT_EQ(result.out.find(">partyMember_init"), std::string::npos) << c.guard;
    EXPECT_EQ(result.out.find("Game Exit"), std::string::npos) << c.guard;
    EXPECT_EQ(read_file(dir.game / "vorlane2.cfg"), cfg_before) << c.guard;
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
    GameDir dir;
    if (!c.damaged_msg.empty()) {
      fs::path msg = dir.game / "data" / "text" / "english" / "game" / "misc.msg";
      fs::create_directories(msg.parent_path());
      sample::write_file(msg, std::string_view(c.damaged_msg));
    }
    std::string cfg_before = read_file(dir.game / "vorlane2.cfg");
    auto result = dir.run(c.args, dir.events("ev", exit_on_menu(300)));
    EXPECT_EQ(result.code, 1) << c.name;
    size_t reached = result.out.find(">automap_init\t>message_init\t");
    ASSERT_NE(reached, std::string::npos) << c.name << "\n" << result.out;
    EXPECT_NE(result.out.find("Failed on message_load\n", reached), std::string::npos) << c.name;
    EXPECT_EQ(result.out.find(">message_load"), std::string::npos) << c.name;
    // Nothing after the failed step, no shutdown log, no configuration
    // written.
    EXPECT_EQ(result.out.find(">scr_disable"), std::string::npos) << c.name;
    EXPECT_EQ(result.out.find("Game Exit"), std::string::npos) << c.name;
    EXPECT_EQ(read_file(dir.game / "vorlane2.cfg"), cfg_before) << c.name;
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
    GameDir dir;
    // Damaged: neither an archive nor a folder that could be made.
    fs::remove(dir.game / c.file);
    sample::write_file(dir.game / c.file, std::string_view("this is no archive"));
    std::string cfg_before = read_file(dir.game / "vorlane2.cfg");
    auto result = dir.run("", dir.events("ev", exit_on_menu(300)));
    EXPECT_EQ(result.code, 1) << c.file;
    EXPECT_NE(result.err.find(c.text), std::string::npos) << c.file << "\n" << result.err;
    EXPECT_EQ(result.out.find(">partyMember_init"), std::string::npos) << c.file;
    EXPECT_EQ(read_file(dir.game / "vorlane2.cfg"), cfg_before) << c.file;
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
    GameDir dir;
    fs::remove(dir.game / "vorlane2.cfg");
    if (!c.contents.empty())
      sample::write_file(dir.game / "vorlane2.cfg", std::string_view(c.contents));
    auto result = dir.run("", dir.events("ev", exit_on_menu(300)));
    EXPECT_EQ(result.code, 0) << c.name << "\n" << result.err;
    EXPECT_NE(result.out.find(kStartupLog), std::string::npos) << c.name;
    auto cfg = parse_cfg(read_file(dir.game / "vorlane2.cfg"));
    EXPECT_EQ(cfg["system.master_dat"], "master.dat") << c.name;
    EXPECT_EQ(cfg["preferences.violence_level"], "3") << c.name;
    EXPECT_EQ(cfg["sound.music_volume"], "22281") << c.name;
  }
}

TEST(Startup, NewGameThenExit) {
  GameDir dir;
  // n (17) on the menu, Escape (41) in the game, then the menu's exit key.
  std::string script = "700 key 17 down\n730 key 17 up\n1000 key 41 down\n1030 key 41 up\n";
  auto result = dir.run("", dir.events("ev", script + exit_on_menu(1400)));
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
  GameDir dir;
  auto events = dir.events("ev", exit_on_menu(300));
  std::string log = kStartupLog;
  for (const char* step : required) {
    auto result = dir.run("", events, "run", std::string("VL_FAIL_STEP=") + step);
    EXPECT_EQ(result.code, 1) << step;
    // The log up to the step, then its failure text, then nothing more.
    std::string expected = log.substr(0, log.find(std::string(">") + step)) + "Failed on " + step;
    if (std::string(step) != "endgameDeathEndingInit") expected += "\n";
    size_t at = result.out.find(expected);
    ASSERT_NE(at, std::string::npos) << step << "\n" << result.out;
    EXPECT_EQ(result.out.size(), at + expected.size()) << step << "\n" << result.out;
  }
  // The sound start is not required: it logs and start-up goes on.
  auto sound = dir.run("", events, "run", "VL_FAIL_STEP=gsound_init");
  EXPECT_EQ(sound.code, 0);
  EXPECT_NE(sound.out.find(
                ">partyMember_init\tSound initialization failed.\n>gsound_init\t>initMovie\t\t"),
            std::string::npos)
      << sound.out;
  EXPECT_NE(sound.out.find(">endgameDeathEndingInit\n"), std::string::npos);
}
