// Hostile data in the real program on recorded input: a map script whose
// enter procedure never returns, a critter script whose per-frame procedure
// never returns, a map script that fades out over 2,000,000,000 ms, and a
// damaged demo recording. None holds the game up: the debug output
// names the fault, the game goes on and its screen shows it, and a close
// request ends the program as it ends a quiet game; a single stop signal
// ends it in the middle of a wait.
#include "tools/sample/hostile.h"

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

#include "e2e/golden.h"
#include "support/support.h"

namespace {

namespace fs = std::filesystem;

// A script of timed steps: a key pressed, a screen dump into `dump`, and
// the close request.
// A new game ('N') takes the first premade, its later steps moved as the
// e2e tests' are.
std::string press_dump_quit(int key_at, const char* key, int dump_at, const fs::path& dump,
                            int quit_at) {
  const std::string events = testsupport::key_press(key_at, key) + std::to_string(dump_at) +
                             " dump " + dump.string() + "\n" + std::to_string(quit_at) + " quit\n";
  return std::string(key) == "N" ? e2e::taking_first_premade(events) : events;
}

}  // namespace

// Each hostile input, put in place by the sample generator's own writer,
// and what it shows. N starts a new game on the temple, whose map script
// runs on entry and its guard's script at every frame: a looping script
// ends at its budget and the map shows as it does with the sample's
// scripts. The fade ends after 10 s, and with it the temple's guard, who
// greets the player on entry, steps aside once its timer runs out, as it
// does 11 s into a new game. D on the main menu plays the demo: it ends at
// the damaged event and the menu is back.
TEST(Hostile, TheGameGoesOnAndACloseRequestEndsIt) {
  const struct {
    const char* name;
    bool (*write)(const fs::path& game);
    const char* key;
    int dump_at;
    const char* golden;  // its pixels, whatever the cycled palette
    const char* fault;   // in the debug output
  } kCases[] = {
      {"looping map script", sample::write_looping_map_script, "N", 8500, "first_map",
       "\nError during execution: More than 20000000 opcodes in one call: runaway procedure "
       "map_enter_p_proc\n"},
      {"looping critter script", sample::write_looping_critter_script, "N", 8500, "first_map",
       "\nError during execution: More than 20000000 opcodes in one call: runaway procedure "
       "critter_p_proc\n"},
      {"huge fade", sample::write_huge_fade_map_script, "N", 22000, "temple_guard_moved",
       "\nfadeout: a fade of 2000000000 ms is too long; it takes 10000 ms\n"},
      {"damaged demo", sample::write_damaged_demo, "D", 9000, "main_menu",
       "\nvcr: damaged recording: an event at 8323472 ms follows one at 0 ms; playback ends\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    testsupport::GameRun game;
    ASSERT_TRUE(c.write(game.game()));
    const fs::path dump = game.dir() / "running";
    auto result = game.run("", press_dump_quit(3000, c.key, c.dump_at, dump, c.dump_at + 1000),
                           "DEBUGACTIVE=screen");
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.err.find("ended by signal"), std::string::npos) << result.err;
    EXPECT_NE(result.out.find(c.fault), std::string::npos) << result.out;
    e2e::expect_pixels(c.golden, testsupport::read_file(dump));
  }
}

// A single SIGTERM, as `timeout` or a desktop sends it, ends the program at
// once in the middle of a wait on the wall clock: the script's fade (its
// debug line comes as it begins) and the demo's wait of minutes for a step
// (a dump 4 s after D, taken by the pump, comes in the wait).
TEST(Hostile, AStopSignalEndsTheProgramInTheMiddleOfAWait) {
  const struct {
    const char* name;
    bool (*write)(const fs::path& game);
    const char* key;
    const char* waiting;  // in the output once the wait began; else the dump
  } kCases[] = {
      {"huge fade", sample::write_huge_fade_map_script, "N",
       "\nfadeout: a fade of 2000000000 ms is too long"},
      {"late demo event",
       [](const fs::path& game) { return sample::write_late_demo(game, 540000); }, "D", nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // On the wall clock start-up takes what the machine gives it: without the
    // opening movies the menu stands well before the key at 3000 ms.
    testsupport::GameRun game(testsupport::GameRun::Movies::kLeftOut);
    ASSERT_TRUE(c.write(game.game()));
    const fs::path dump = game.dir() / "waiting";
    const int pid = game.start("", press_dump_quit(3000, c.key, 7000, dump, 900000),
                               "DEBUGACTIVE=screen VL_HOST_CLOCK=wall");
    ASSERT_GT(pid, 0);
    bool waiting = false;
    for (int i = 0; i < 6000 && !waiting; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      waiting = c.waiting != nullptr ? game.output().find(c.waiting) != std::string::npos
                                     : fs::exists(dump);
    }
    EXPECT_TRUE(waiting) << game.output();
    kill(pid, SIGTERM);
    // Within a second; more is allowed for a loaded machine.
    EXPECT_EQ(testsupport::GameRun::wait_for(pid, 5), 128 + SIGTERM);
    EXPECT_NE(testsupport::read_file(game.dir() / "run.err").find("host: ended by signal 15"),
              std::string::npos);
  }
}
