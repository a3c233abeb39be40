// Movies in the real program on recorded input: the opening movies at
// start-up, centred on the screen, with a subtitle when subtitles are on and
// the intro's fade in from black; a key that ends a movie, a held button
// that holds the next movie back and a click that ends one at its release;
// a script's movie, the screen it leaves faded brought back by the map load,
// and its played flag through a saved game.
//
// Start-up and the logo's fade to black end at about 2485 ms of the virtual
// clock; the movies then show a frame every 33 ms, and the main menu stands
// at about 2960 ms, before the first key of the recorded runs at 3000 ms.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/golden.h"
#include "game/loadsave.h"
#include "support/screen.h"
#include "support/support.h"

namespace {

namespace fs = std::filesystem;
using testsupport::GameRun;

// The frames of the sample's start-up movies (tools/sample/movies.cpp).
constexpr int kLogoFrames = 2;
constexpr int kIntroFrames = 4;
constexpr int kCreditsFrames = 2;

// The logo's first frame, the intro's second (two thirds faded in), and the
// menu.
constexpr int kLogoShown = 2530;
constexpr int kIntroFading = 2700;
constexpr int kMenuStands = 2960;

std::string dump_line(int ms, const fs::path& file) {
  return std::to_string(ms) + " dump " + file.string() + "\n";
}

// The "Frames N, dropped M" counts of the movies played, in order.
std::vector<int> frame_counts(const std::string& out) {
  std::vector<int> counts;
  const std::string mark = "Frames ";
  for (size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + 1)) {
    counts.push_back(std::stoi(out.substr(at + mark.size())));
  }
  return counts;
}

// Runs the program on `events` followed by the menu's exit key; the output.
std::string run(const GameRun& game, const std::string& events, int exit_at = 3500) {
  auto result = game.run("", events + testsupport::key_press(exit_at, "E"), "DEBUGACTIVE=screen");
  EXPECT_EQ(result.code, 0) << result.err;
  return game.output();
}

// The size of each saved row of a save, from its log lines.
size_t row_offset(const std::string& out, int row, size_t from = 0) {
  size_t at = kSaveHeaderSize;
  for (int r = 0; r < row; ++r) {
    const std::string line = "Save function #" + std::to_string(r) + " data size written: ";
    const size_t found = out.find(line, from);
    if (found == std::string::npos) return std::string::npos;
    at += std::stoul(out.substr(found + line.size()));
  }
  return at;
}

}  // namespace

TEST(Movies, StartUpPlaysTheLogoTheIntroAndTheCredits) {
  GameRun game;
  const fs::path logo = game.dir() / "logo", fading = game.dir() / "fading",
                 menu = game.dir() / "menu";
  const std::string out = run(game, dump_line(kLogoShown, logo) + dump_line(kIntroFading, fading) +
                                        dump_line(kMenuStands, menu));
  const size_t first = out.find("Playing movie: qmlogo.mve");
  const size_t second = out.find("Playing movie: intro.mve");
  const size_t third = out.find("Playing movie: credits.mve");
  ASSERT_NE(first, std::string::npos) << out;
  EXPECT_LT(first, second);
  EXPECT_LT(second, third);
  EXPECT_NE(third, std::string::npos);
  EXPECT_EQ(frame_counts(out), (std::vector<int>{kLogoFrames, kIntroFrames, kCreditsFrames}));
  EXPECT_EQ(out.find("Opening subtitle file"), std::string::npos) << "subtitles are off";
  // The ring in the middle of the screen; the intro's picture at two thirds
  // of its colours; then the menu.
  e2e::expect_screen("movie_logo", testsupport::read_file(logo));
  e2e::expect_screen("movie_intro_fading", testsupport::read_file(fading));
  e2e::expect_pixels("main_menu", testsupport::read_file(menu));
}

TEST(Movies, TheIntroShowsItsSubtitleWhenSubtitlesAreOn) {
  GameRun game;
  ASSERT_TRUE(game.change_config("subtitles=0", "subtitles=1"));
  const fs::path shot = game.dir() / "subtitle";
  const std::string out = run(game, dump_line(kIntroFading, shot));
  EXPECT_NE(out.find("Opening subtitle file text\\english\\cuts\\intro.SVE"), std::string::npos)
      << out;
  EXPECT_NE(out.find("Read 2 subtitles"), std::string::npos);
  e2e::expect_screen("movie_intro_subtitle", testsupport::read_file(shot));
}

TEST(Movies, AKeyEndsAMovie) {
  // Space, pressed while the logo's fade runs, ends the logo at its first
  // step; the intro and the credits play on.
  GameRun game;
  const std::vector<int> counts = frame_counts(run(game, testsupport::key_press(2000, "Space")));
  ASSERT_EQ(counts.size(), 3u) << game.output();
  EXPECT_EQ(counts[0], 1);
  EXPECT_EQ(counts[1], kIntroFrames);
  EXPECT_EQ(counts[2], kCreditsFrames);
}

TEST(Movies, AHeldButtonHoldsTheMovieBackAndAClickEndsOneAtItsRelease) {
  // The button goes down while the logo's fade runs and up at 2600: the
  // logo waits on a black screen, then plays whole. A click in the intro
  // (down at 2800, up at 2840) ends it at the release.
  GameRun game;
  const fs::path waiting = game.dir() / "waiting";
  const std::string out =
      run(game, "100 move 320 240\n2000 button 1 down\n" + dump_line(2590, waiting) +
                    "2600 button 1 up\n2800 button 1 down\n2840 button 1 up\n");
  const std::vector<int> counts = frame_counts(out);
  ASSERT_EQ(counts.size(), 3u) << out;
  EXPECT_EQ(counts[0], kLogoFrames);
  EXPECT_GT(counts[1], 0);
  EXPECT_LT(counts[1], kIntroFrames);
  EXPECT_EQ(counts[2], kCreditsFrames);
  const std::string dump = testsupport::read_file(waiting);
  ASSERT_EQ(dump.size(), testsupport::kDumpSize);
  EXPECT_EQ(dump.substr(testsupport::kDumpHeader, testsupport::kPaletteBytes),
            std::string(testsupport::kPaletteBytes, '\0'))
      << "the palette is not all black";
}

// The temple's map script plays movie 11 (the sample's timer movie under
// that name) on entering, which leaves the screen faded (no fade in after);
// the map load then fades the game's palette back in (from black: later by
// as much as a map jumped to, see e2e::new_game_screens). It also asks for a
// movie number that does not exist. The save after it keeps the played
// flag, and a save of the loaded game has the same block.
TEST(Movies, AScriptsMovieLeavesTheScreenFadedUntilTheMapIsInAndStaysPlayed) {
  GameRun game;
  const fs::path cuts = game.game() / "data" / "art" / "cuts";
  fs::create_directories(cuts);
  fs::copy_file(fs::path(VL_SAMPLE_DIR) / "art" / "cuts" / "vltimer1.mve", cuts / "derrick.mve");
  e2e::patch_temple_map_script(game, "  push 11\n  op 0x8115\n  push 17\n  op 0x8115\n");
  auto screens = e2e::new_game_screens(
      game, {{8000, "dump"}, {20500, "F4"}, {21500, "Return"}, {22000, "A"}, {23200, "Return"}},
      "DEBUGACTIVE=screen", 2 * e2e::kLaterForTheGameClockMs);
  const std::string out = game.output();
  EXPECT_NE(out.find("Playing movie: derrick.mve"), std::string::npos) << out;
  EXPECT_NE(out.find("op_play_gmovie: follows\nno game movie of that number"), std::string::npos)
      << out;
  EXPECT_EQ(out.find("Error playing movie"), std::string::npos);
  ASSERT_EQ(screens.size(), 1u);
  e2e::expect_screen("movie_map_after", screens[0]);

  // Row 21 of the save: the played flags, movie 11's set, and those of the
  // opening movies, played at start-up.
  const fs::path slot = game.game() / "data" / "SAVEGAME" / "SLOT01" / "SAVE.DAT";
  const std::string saved = testsupport::read_file(slot);
  const size_t at = row_offset(out, 21);
  ASSERT_NE(at, std::string::npos) << out;
  ASSERT_GE(saved.size(), at + 17);
  std::string flags(17, '\0');
  flags[0] = flags[1] = flags[11] = flags[16] = 1;
  EXPECT_EQ(saved.substr(at, 17), flags);

  // The game loaded from the menu (its map script as the sample has it) and
  // saved again into the second slot: the same block.
  fs::remove(game.game() / "data" / "scripts" / "vlmap.int");
  auto result =
      game.run("",
               testsupport::key_press(3000, "L") + testsupport::key_press(4000, "Return") +
                   testsupport::key_press(10000, "F4") + testsupport::key_press(11000, "Down") +
                   testsupport::key_press(11500, "Return") + testsupport::key_press(12000, "B") +
                   testsupport::key_press(13000, "Return") + testsupport::key_press(14000, "F10") +
                   testsupport::key_press(14200, "Return") + testsupport::key_press(14700, "E"),
               "DEBUGACTIVE=screen", "again");
  EXPECT_EQ(result.code, 0) << result.err;
  const std::string again_out = game.output("again");
  const std::string again =
      testsupport::read_file(game.game() / "data" / "SAVEGAME" / "SLOT02" / "SAVE.DAT");
  const size_t again_at = row_offset(again_out, 21);
  ASSERT_NE(again_at, std::string::npos) << again_out;
  ASSERT_GE(again.size(), again_at + 17);
  EXPECT_EQ(again.substr(again_at, 17), flags);
}
