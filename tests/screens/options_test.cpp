// The preferences inside the test process, on a started game over a copy of
// the sample set: values from the configuration brought into range, the
// brightness keys at their limits, the saved block and damaged ones, and the
// dialog's knobs, switches, slider scale and Cancel.
#include "screens/options.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "files/config.h"
#include "files/db.h"
#include "game/game.h"
#include "game/main.h"
#include "platform/color.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "platform/mouse.h"
#include "platform/winmain.h"
#include "support/started_game.h"
#include "support/support.h"
#include "world/text_object.h"

namespace fs = std::filesystem;

namespace {

class OptionsGame : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { game_.start(); }
  static void TearDownTestSuite() { game_.stop(); }
  void SetUp() override {
    ASSERT_TRUE(game_.ok());
    preferences_set_defaults(0);
    preferences_write_config(0);
    preferences_apply();
  }

  static fs::path config_file() { return game_.dir() / "vorlane2.cfg"; }

  static std::string config_text(const char* section, const char* key) {
    char* text = nullptr;
    if (config_get_string(&game_config, section, key, &text) != 1 || text == nullptr) return "";
    return text;
  }

  static testsupport::StartedGame game_;
};

testsupport::StartedGame OptionsGame::game_;

}  // namespace

// Each value read from the configuration lands in its range (a double that
// is not a number takes its default), and the configuration is given the
// value the game uses.
TEST_F(OptionsGame, ConfigurationValuesComeIntoRange) {
  struct Case {
    const char* section;
    const char* key;
    const char* text;
    double expected;
    const char* stored;
  };
  const Case cases[] = {
      {"preferences", "violence_level", "7", 3, "3"},
      {"preferences", "combat_speed", "-5", 0, "0"},
      {"preferences", "combat_speed", "50", 50, "50"},
      {"preferences", "mouse_sensitivity", "9.0", 2.5, "2.500000"},
      {"preferences", "brightness", "0.5", 1.0, "1.000000"},
      {"preferences", "brightness", "1.3", kBrightnessMax, "1.179993"},
      {"preferences", "brightness", "nan", 1.0, "1.000000"},
      {"preferences", "text_base_delay", "nan", 3.5, "3.500000"},
      {"preferences", "text_base_delay", "0.25", 1.0, "1.000000"},
      {"sound", "master_volume", "40000", 32767, "32767"},
      {"sound", "speech_volume", "-1", 0, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.text);
    ASSERT_EQ(config_set_string(&game_config, c.section, c.key, c.text), 1);
    preferences_read_config();
    const std::string key = c.key;
    double got = key == "violence_level"      ? preferences.violence_level
                 : key == "combat_speed"      ? preferences.combat_speed
                 : key == "mouse_sensitivity" ? preferences.mouse_sensitivity
                 : key == "brightness"        ? preferences.brightness
                 : key == "text_base_delay"   ? preferences.text_base_delay
                 : key == "master_volume"     ? preferences.master_volume
                                              : preferences.speech_volume;
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(config_text(c.section, c.key), c.stored);
    preferences_set_defaults(0);
    preferences_write_config(0);
  }
}

// Reading applies: the gamma, the mouse's speed and the text delays reach
// their modules.
TEST_F(OptionsGame, ReadingAppliesTheValues) {
  config_set_string(&game_config, "preferences", "brightness", "1.1");
  config_set_string(&game_config, "preferences", "mouse_sensitivity", "1.5");
  config_set_string(&game_config, "preferences", "text_base_delay", "6.0");
  preferences_read_config();
  EXPECT_EQ(color_get_gamma(), 1.1);
  EXPECT_EQ(mouse_get_sensitivity(), 1.5);
  EXPECT_EQ(text_object_get_base_delay(), 6);
  EXPECT_EQ(config_text("preferences", "text_base_delay"), "6.0");
  preferences_write_config(0);
  // The line delay follows the base delay: (6 - 1) x 0.4, kept within 2.
  EXPECT_EQ(config_text("preferences", "text_line_delay"), "2.000000");
}

// The brightness keys step within 1.0 and the upper limit: sixteen steps
// reach the limit exactly, and a key at a limit changes nothing and saves
// nothing.
TEST_F(OptionsGame, BrightnessKeysStopAtTheirLimits) {
  for (int i = 0; i < 20; ++i) brightness_increase();
  EXPECT_EQ(color_get_gamma(), kBrightnessMax);
  EXPECT_EQ(preferences.brightness, kBrightnessMax);
  EXPECT_EQ(config_text("preferences", "brightness"), "1.179993");
  fs::remove(config_file());
  brightness_increase();
  EXPECT_FALSE(fs::exists(config_file())) << "saved at the limit";
  EXPECT_EQ(color_get_gamma(), kBrightnessMax);

  brightness_decrease();
  EXPECT_TRUE(fs::exists(config_file()));
  EXPECT_LT(color_get_gamma(), kBrightnessMax);
  for (int i = 0; i < 20; ++i) brightness_decrease();
  EXPECT_EQ(color_get_gamma(), 1.0);
  fs::remove(config_file());
  brightness_decrease();
  EXPECT_FALSE(fs::exists(config_file())) << "saved at 1.0";
  EXPECT_EQ(preferences.brightness, 1.0);
}

namespace {

std::string save_block(const fs::path& path) { return testsupport::save_row(path, options_save); }

int load_block(const fs::path& path, const std::string& bytes) {
  return testsupport::load_row(path, bytes, options_load);
}

void put_be32(std::string& block, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) block[at + i] = char(v >> (24 - 8 * i));
}

uint32_t float_bits(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof(bits));
  return bits;
}

}  // namespace

// Row 17: 80 bytes that load and save again byte for byte, the limits kept
// exactly through their single-precision form; the configuration holds what
// was loaded.
TEST_F(OptionsGame, TheSavedBlockRoundTrips) {
  preferences.game_difficulty = 2;
  preferences.violence_level = 0;
  preferences.combat_speed = 37;
  preferences.player_speedup = 1;
  preferences.text_base_delay = 6.0;
  preferences.music_volume = 1;
  preferences.brightness = kBrightnessMax;
  preferences.mouse_sensitivity = 2.5;
  const fs::path file = game_.dir() / "options.blk";
  const std::string first = save_block(file);
  ASSERT_EQ(first.size(), size_t(kOptionsBlockSize));
  EXPECT_EQ(first.substr(44, 4), std::string("\0\0\0\x25", 4));  // combat speed 37

  preferences_set_defaults(0);
  ASSERT_EQ(load_block(file, first), 0);
  EXPECT_EQ(preferences.brightness, kBrightnessMax);
  EXPECT_EQ(preferences.text_base_delay, 6.0);
  EXPECT_EQ(preferences.combat_speed, 37);
  EXPECT_EQ(config_text("preferences", "combat_speed"), "37");
  EXPECT_EQ(config_text("sound", "music_volume"), "1");
  EXPECT_EQ(save_block(file), first);
}

// Damaged blocks: one cut short loads the defaults and fails; values out of
// range and floats that are no numbers are brought into range.
TEST_F(OptionsGame, DamagedBlocks) {
  preferences.combat_speed = 12;
  const fs::path file = game_.dir() / "options.blk";
  const std::string good = save_block(file);
  ASSERT_EQ(good.size(), size_t(kOptionsBlockSize));

  preferences.combat_speed = 12;
  EXPECT_EQ(load_block(file, good.substr(0, 79)), -1);
  EXPECT_EQ(preferences.combat_speed, 0);
  EXPECT_EQ(config_text("preferences", "combat_speed"), "0");
  EXPECT_EQ(load_block(file, ""), -1);

  std::string odd = good;
  put_be32(odd, 8, 7);                           // violence 7
  put_be32(odd, 56, uint32_t(-1));               // master volume -1
  put_be32(odd, 52, float_bits(std::nanf("")));  // text delay
  put_be32(odd, 72, float_bits(-INFINITY));      // brightness
  put_be32(odd, 76, float_bits(INFINITY));       // mouse
  EXPECT_EQ(load_block(file, odd), 0);
  EXPECT_EQ(preferences.violence_level, 3);
  EXPECT_EQ(preferences.master_volume, 0);
  EXPECT_EQ(preferences.text_base_delay, 3.5);
  EXPECT_EQ(preferences.brightness, 1.0);
  EXPECT_EQ(preferences.mouse_sensitivity, 2.5);
  EXPECT_EQ(preferences.combat_speed, 12);
}

namespace {

// A press of a row's button with the pointer at (x, y), as the dialog's
// loop hands it on.
void press_row(int code, int x, int y) {
  mouse_set_position(x, y);
  enqueue_input(code);
  ASSERT_EQ(get_input(), code);
  preferences_handle_row(code);
}

}  // namespace

// The knobs swing back and forth, their labels set a value at once; the
// combat messages' switch is drawn and labelled the other way round.
TEST_F(OptionsGame, KnobsAndSwitches) {
  ASSERT_EQ(init_options_menu(), 0);
  ASSERT_EQ(preferences_dialog_init(), 0);
  preferences.game_difficulty = 0;
  std::vector<int> seen;
  for (int i = 0; i < 4; ++i) {
    press_row(505, 99, 92);  // the knob's middle
    seen.push_back(preferences.game_difficulty);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 1, 0}));
  // The violence knob's fourth label (below right) sets 3 at once.
  preferences.violence_level = 0;
  press_row(507, 126, 262);
  EXPECT_EQ(preferences.violence_level, 3);
  // The combat messages' left label sets 1, the lever's middle flips it.
  preferences.combat_messages = 0;
  press_row(510, 296, 72);
  EXPECT_EQ(preferences.combat_messages, 1);
  press_row(510, 310, 86);
  EXPECT_EQ(preferences.combat_messages, 0);
  // The checkbox's code flips the speed-up.
  preferences_handle_row(524);
  EXPECT_EQ(preferences.player_speedup, 1);
  preferences_dialog_exit();
  // The changes went to the configuration.
  EXPECT_EQ(config_text("preferences", "violence_level"), "3");
  EXPECT_EQ(config_text("preferences", "player_speedup"), "1");
}

// The sliders' scale: the ends of each range at 384 and 603, the text delay
// the other way round.
TEST_F(OptionsGame, SliderEnds) {
  struct Case {
    int row;
    double Preferences::*dvalue;
    int Preferences::*ivalue;
    double value;
    int x;
  };
  const Case cases[] = {
      {12, &Preferences::text_base_delay, nullptr, 6.0, 384},
      {12, &Preferences::text_base_delay, nullptr, 1.0, 603},
      {17, &Preferences::brightness, nullptr, 1.0, 384},
      {17, &Preferences::brightness, nullptr, kBrightnessMax, 603},
      {18, &Preferences::mouse_sensitivity, nullptr, 2.5, 603},
      {13, nullptr, &Preferences::master_volume, 32767, 603},
      {11, nullptr, &Preferences::combat_speed, 0, 384},
      {11, nullptr, &Preferences::combat_speed, 60, 603},  // kept within the range
      {18, &Preferences::mouse_sensitivity, nullptr, NAN, 384},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.row << " value " << c.value);
    if (c.dvalue != nullptr) preferences.*c.dvalue = c.value;
    if (c.ivalue != nullptr) preferences.*c.ivalue = int(c.value);
    EXPECT_EQ(preferences_slider_position(c.row), c.x);
  }
}

// Cancel gives back the values the dialog opened with and applies them; a
// row was pressed, so the configuration file is written again.
TEST_F(OptionsGame, CancelRestoresAndWrites) {
  ASSERT_EQ(init_options_menu(), 0);
  preferences.game_difficulty = 1;
  fs::remove(config_file());
  mouse_set_position(99, 92);
  enqueue_input(505);
  enqueue_input(kKeyEsc);
  EXPECT_EQ(preferences_dialog_run(), 0);
  EXPECT_EQ(preferences.game_difficulty, 1);
  EXPECT_TRUE(fs::exists(config_file()));
  EXPECT_EQ(config_text("preferences", "game_difficulty"), "1");

  // Without a press nothing is written.
  fs::remove(config_file());
  enqueue_input(kKeyEsc);
  EXPECT_EQ(preferences_dialog_run(), 0);
  EXPECT_FALSE(fs::exists(config_file()));
}
