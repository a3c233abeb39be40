// What a person sees: the real program, run headless on the sample data and
// driven by a recorded event script, with its 8-bit screen compared exactly
// against reviewed pictures kept in tests/e2e/golden/.
//
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "e2e/golden.h"
#include "support/screen.h"
#include "support/support.h"
#include "tools/sample/maps.h"

namespace {

namespace fs = std::filesystem;

constexpr int kDumpEvery = 250;
constexpr int kDumps = 20;

// The sound a run tagged `tag` captured (VL_HOST_AUDIO_CAPTURE).
fs::path capture_of(const testsupport::GameRun& game, const std::string& tag) {
  return game.dir() / (tag + ".wav");
}

// Runs the program with an event script that dumps the screen every
// kDumpEvery ms and presses the menu's exit key once at `key_at`, capturing
// its sound. Returns the dumps made, in order.
std::vector<std::string> run_and_dump(const testsupport::GameRun& game, int key_at,
                                      const std::string& tag = "run") {
  std::string events;
  for (int i = 1; i <= kDumps; ++i) {
    int at = i * kDumpEvery;
    if (at > key_at && at - kDumpEvery <= key_at) events += testsupport::key_press(key_at, "E");
    events +=
        std::to_string(at) + " dump " + (game.dir() / (tag + std::to_string(i))).string() + "\n";
  }
  auto result =
      game.run("", events, "VL_HOST_AUDIO_CAPTURE='" + capture_of(game, tag).string() + "'", tag);
  EXPECT_EQ(result.code, 0) << result.err;
  std::vector<std::string> dumps;
  for (int i = 1; i <= kDumps; ++i) {
    fs::path p = game.dir() / (tag + std::to_string(i));
    if (fs::exists(p)) dumps.push_back(testsupport::read_file(p));
  }
  return dumps;
}

}  // namespace

TEST(Screens, MainMenuAsAPersonSeesIt) {
  testsupport::GameRun game;
  // The exit key goes at 3000 ms, after the opening movies; the dump made
  // then shows the menu (the later ones its fade to black).
  auto dumps = run_and_dump(game, 3000);
  ASSERT_GT(dumps.size(), size_t(3000 / kDumpEvery));
  e2e::expect_screen("main_menu", dumps[3000 / kDumpEvery - 1]);
}

// The same script gives the same screens, however busy the machine: once
// as it is, once with every core kept busy.
TEST(Screens, RecordedRunRepeatsExactlyOnALoadedMachine) {
  testsupport::GameRun game;
  auto quiet = run_and_dump(game, 4000, "quiet");
  std::atomic<bool> stop{false};
  std::vector<std::thread> load;
  unsigned cores = std::max(2u, std::thread::hardware_concurrency());
  for (unsigned i = 0; i < cores; ++i) {
    load.emplace_back([&stop] {
      volatile uint64_t spin = 0;
      while (!stop.load(std::memory_order_relaxed)) spin = spin + 1;
    });
  }
  auto busy = run_and_dump(game, 4000, "busy");
  stop = true;
  for (auto& t : load) t.join();
  ASSERT_EQ(quiet.size(), size_t(4000 / kDumpEvery));
  ASSERT_EQ(busy.size(), quiet.size());
  for (size_t i = 0; i < quiet.size(); ++i) EXPECT_TRUE(busy[i] == quiet[i]) << "screen " << i;
  // And the same sound: the menu's track.
  std::string quiet_sound = testsupport::read_file(capture_of(game, "quiet"));
  EXPECT_GT(quiet_sound.size(), 44u);
  EXPECT_TRUE(testsupport::read_file(capture_of(game, "busy")) == quiet_sound);
}

// The capture holds the sound of the whole run: from the device's opening,
// before the window, to the exit a little after the exit key.
TEST(Screens, TheSoundCaptureIsAsLongAsTheRun) {
  testsupport::GameRun game;
  auto dumps = run_and_dump(game, 3000, "sound");
  ASSERT_GT(dumps.size(), size_t(3000 / kDumpEvery));
  std::string wav = testsupport::read_file(capture_of(game, "sound"));
  ASSERT_GE(wav.size(), 44u);
  auto u32 = [&](size_t at) {
    return uint32_t(uint8_t(wav[at])) | uint32_t(uint8_t(wav[at + 1])) << 8 |
           uint32_t(uint8_t(wav[at + 2])) << 16 | uint32_t(uint8_t(wav[at + 3])) << 24;
  };
  const uint32_t data = u32(40);
  EXPECT_EQ(wav.size(), 44u + data);  // the sizes were completed at the exit
  EXPECT_EQ(u32(4), 36u + data);
  const double ms = data / 4.0 / 22.05;
  EXPECT_GE(ms, 3000);
  // After the key the menu fades out and the music stops: the exit comes
  // within a second and a half.
  EXPECT_LT(ms, 3000 + 1500);
  EXPECT_NE(wav.find_first_not_of('\0', 44), std::string::npos);  // the menu's track
}

// The first map of a new game, the temple from outside under its roof, then
// the view two steps to the right: only the strips that came in are drawn.
TEST(Screens, TheFirstMapAndAScrolledView) {
  testsupport::GameRun game;
  auto screens = e2e::new_game_screens(
      game, {{8500, "dump"}, {8600, "Right"}, {8800, "Right"}, {9000, "dump"}});
  ASSERT_EQ(screens.size(), 2u);
  e2e::expect_screen("first_map", screens[0]);
  e2e::expect_screen("first_map_scrolled", screens[1]);
  EXPECT_FALSE(screens[0] == screens[1]);
}

// The tower: its start places the player inside the hall on elevation 1,
// whose roof is hidden around the player; the courtyard below is not drawn.
TEST(Screens, TheTowersHallWithItsRoofHidden) {
  testsupport::GameRun game;
  fs::create_directories(game.game() / "data" / "maps");
  ASSERT_TRUE(sample::write_file(game.game() / "data" / "maps" / "vltemple.map",
                                 sample::map_file_bytes(sample::sample_tower())));
  auto screens = e2e::new_game_screens(game, {{8500, "dump"}});
  ASSERT_EQ(screens.size(), 1u);
  e2e::expect_screen("tower_hall", screens[0]);
}

// F1 on the map shows the help screen over the whole screen; a key takes the
// player back to the map as it was (its cycled colours moved on meanwhile).
TEST(Screens, HelpScreenOnF1) {
  testsupport::GameRun game;
  auto screens = e2e::new_game_screens(
      game, {{8500, "dump"}, {8600, "F1"}, {9200, "dump"}, {9400, "Escape"}, {10000, "dump"}});
  ASSERT_EQ(screens.size(), 3u);
  e2e::expect_screen("help_screen", screens[1]);
  EXPECT_FALSE(screens[1] == screens[0]);
  EXPECT_TRUE(testsupport::same_pixels(screens[2], screens[0]));
}
