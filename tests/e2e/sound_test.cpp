// What a person hears: the real program, headless on the virtual clock, its
// mix captured and compared sample for sample with reviewed spans kept in
// tests/e2e/golden/.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "e2e/golden.h"
#include "support/support.h"

namespace {

namespace fs = std::filesystem;

std::string capture_env(const fs::path& wav) {
  return "VL_HOST_AUDIO_CAPTURE='" + wav.string() + "'";
}

}  // namespace

// The main menu plays its track, streamed from the first music folder and
// looping: silent through start-up and the logo's fade, then the opening
// movies' tones (from about 2480 ms), then the track from the menu's
// showing (about 2960 ms) until the exit key, across the track's end (1.5 s,
// a chord swelling and fading) where it loops.
TEST(Sound, TheMainMenuTrackAsAPersonHearsIt) {
  testsupport::GameRun game;
  const fs::path wav = game.dir() / "menu.wav";
  auto result = game.run("", testsupport::key_press(5000, "E"), capture_env(wav));
  ASSERT_EQ(result.code, 0) << result.err;
  const std::string sound = testsupport::read_file(wav);
  EXPECT_GE(e2e::sound_ms(sound), 5000);
  EXPECT_EQ(e2e::sound_levels(sound, 0, 2450).sounding, 0u);
  EXPECT_GT(e2e::sound_levels(sound, 2450, 2950).peak, 50) << "the movies' sound";
  for (int from = 3000; from < 5000; from += 250) {
    const e2e::SoundLevels levels = e2e::sound_levels(sound, from, from + 250);
    EXPECT_GT(levels.peak, 50) << from;
    EXPECT_GT(levels.sounding, levels.ms * 2 * 22.05 * 0.9) << from;  // both sides
  }
  e2e::expect_sound("main_menu_track", sound, 3000, 3500);
}

// A new game reads its first map under the map loader's track, which loops
// on (the map has no music of its own yet); a clicking hot key (Ctrl-V)
// plays its click over it: the same run without the key hears the same
// until the click.
TEST(Sound, TheMapLoadersTrackWithAClickOverIt) {
  constexpr int kClickAt = 8620;
  testsupport::GameRun plain;
  const fs::path plain_wav = plain.dir() / "plain.wav";
  e2e::new_game_screens(plain, {{8500, "dump"}, {kClickAt + 500, "dump"}}, capture_env(plain_wav));
  testsupport::GameRun game;
  const fs::path wav = game.dir() / "click.wav";
  e2e::new_game_screens(game,
                        {{8500, "dump"},
                         {8600, "key 224 down"},
                         {kClickAt, "V"},
                         {kClickAt + 100, "key 224 up"},
                         {kClickAt + 500, "dump"}},
                        capture_env(wav));
  const std::string with_click = testsupport::read_file(wav);
  const std::string without = testsupport::read_file(plain_wav);
  // The captures run on the program's clock: the steps are timed as e2e
  // steps are (see golden.h).
  constexpr int kMoved = e2e::kPremadeDelayMs;
  constexpr int kClickHeard = kClickAt + kMoved;
  // The track sounds on the map before the click.
  const e2e::SoundLevels track = e2e::sound_levels(with_click, 8000 + kMoved, 8500 + kMoved);
  EXPECT_GT(track.peak, 1000);
  EXPECT_GT(track.sounding, track.ms * 22.05);
  // Alike up to the click, different just after it.
  const e2e::SoundLevels before = e2e::sound_levels(with_click, 8000 + kMoved, kClickHeard);
  ASSERT_GT(before.ms, 0);
  const size_t before_bytes = 44 + size_t(kClickHeard * 22.05) * 4;
  ASSERT_GE(without.size(), before_bytes);
  ASSERT_GE(with_click.size(), before_bytes);
  // (The headers hold the lengths of the runs, which end as the menu's fade
  // lets the exit key in.)
  constexpr size_t kHeader = 44;
  EXPECT_TRUE(with_click.compare(kHeader, before_bytes - kHeader, without, kHeader,
                                 before_bytes - kHeader) == 0);
  EXPECT_FALSE(with_click.compare(before_bytes, 22050, without, before_bytes, 22050) == 0);
  e2e::expect_sound("map_loader_track_click", with_click, kClickHeard - 100, kClickHeard + 300);
}
