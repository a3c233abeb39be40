// The game sound layer over the steppable mixer and a copy of the sample's
// sounds: the configuration, music with its two folders, muting, speech,
// effects and their limit, the aliases of critters' effects, the names the
// builders make, the distance volume and the file callbacks.
#include "sound/gsound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "files/config.h"
#include "game/game.h"
#include "platform/host/host.h"
#include "rules/stat.h"
#include "sound/movie.h"
#include "sound/sfxcache.h"
#include "sound/sound.h"
#include "support/support.h"
#include "tools/sample/protos.h"
#include "world/art.h"
#include "world/object.h"
#include "world/tile.h"
#include "world/world_fixture.h"

namespace {

namespace fs = std::filesystem;

int ends = 0;
void count_end() { ++ends; }

// Mixes `ms` of sound with a service of every sound every 10 ms.
void play_for(int ms) {
  std::vector<int16_t> out(size_t(kHostMixRate / 100) * 2);
  for (int t = 0; t < ms; t += 10) {
    host_audio_step(out.data(), kHostMixRate / 100);
    gsound_bkg_update();
  }
}

SoundFileIO library_files;

class GsoundTest : public WorldTest {
 protected:
  static void SetUpTestSuite() {
    host_set_clock_virtual(true);
    ASSERT_TRUE(host_audio_init()) << host_last_error();
    library_files = soundGetDefaultFileIO();
  }

  void SetUp() override {
    WorldTest::SetUp();
    if (HasFatalFailure()) return;
    fs::create_directories(dir_.path() / "sound");
    for (const char* folder : {"music", "music2", "sfx", "speech"}) {
      fs::copy(fs::path(VL_SAMPLE_DIR) / "sound" / folder, dir_.path() / "sound" / folder,
               fs::copy_options::recursive);
    }
    set("music_path2", "sound\\music2\\");
    ends = 0;
  }

  void TearDown() override {
    gsound_exit();
    // The sound library as the layer found it, for the library's own tests.
    const SoundFileIO& f = library_files;
    soundSetDefaultFileIO(f.open, f.close, f.read, f.write, f.seek, f.tell, f.filesize);
    soundSetMemoryProcs(std::malloc, std::realloc, std::free);
    soundSetNameHook(nullptr);
    gsound_background_callback_set(nullptr);
    gsound_speech_callback_set(nullptr);
    WorldTest::TearDown();
  }

  static void set(const char* key, const char* value) {
    config_set_string(&game_config, kGameConfigSound, key, value);
  }
  static void set(const char* key, int value) {
    config_set_value(&game_config, kGameConfigSound, key, value);
  }
  std::string music(const char* folder, const char* file) const {
    return (dir_.path() / "sound" / folder / file).string();
  }

  testsupport::DebugCapture debug_;
};

TEST_F(GsoundTest, StartsFromTheConfigurationAndTheLibrarysDefaults) {
  set("music_path1", "sound\\tracks");
  set("master_volume", 30000);
  set("music_volume", 50);
  set("sndfx_volume", 1000);
  set("speech_volume", 2000);
  ASSERT_EQ(gsound_init(), 0);
  EXPECT_EQ(soundIsInitialized(), 1);  // the script library's sounds play
  EXPECT_EQ(soundGetDefaultFileIO().open, gsound_db_open);
  // The trailing backslash is added, written back, and the folder made.
  char* path = nullptr;
  ASSERT_EQ(config_get_string(&game_config, kGameConfigSound, "music_path1", &path), 1);
  EXPECT_STREQ(path, "sound\\tracks\\");
  EXPECT_TRUE(fs::is_directory(dir_.path() / "sound" / "tracks"));
  EXPECT_EQ(gsound_get_master_volume(), 30000);
  EXPECT_EQ(gsound_background_volume_get(), 50);
  EXPECT_EQ(gsound_get_sfx_volume(), 1000);
  EXPECT_EQ(gsound_speech_volume_get(), 2000);
  // The movie volume follows the music at x 0.94 in single precision (47,
  // where double precision gives 46).
  EXPECT_EQ(movieGetVolume(), 47);
  EXPECT_EQ(gsound_background_is_enabled(), 1);
  EXPECT_EQ(gsound_speech_is_enabled(), 1);
  EXPECT_EQ(gsound_sfx_is_enabled(), 1);
  // Out of range changes nothing; a second start fails.
  EXPECT_EQ(gsound_set_master_volume(32768), -1);
  EXPECT_EQ(gsound_background_volume_set(-1), -1);
  EXPECT_EQ(gsound_get_master_volume(), 30000);
  EXPECT_EQ(gsound_init(), -1);
  // Without debug 1 the layer logs nothing.
  EXPECT_EQ(debug_.text().find("Initializing sound system"), std::string::npos);
  EXPECT_EQ(debug_.text().find("twice"), std::string::npos);
}

TEST_F(GsoundTest, StartUpFailuresAndTheSwitchesOff) {
  struct Case {
    const char* key;
    std::string value;
    const char* restore;
    int result;
    const char* log;
  };
  // A path of 247 characters is taken; with its added backslash it is one
  // too long.
  const Case cases[] = {
      {"music_path1", std::string(248, 'm'), "sound\\music\\", -1, "Music paths way too long.\n"},
      {"music_path2", std::string(247, 'm'), "sound\\music2\\", -1, "Music paths way too long.\n"},
      {"cache_size", "262144", "448", -1,
       "cache_size to the new default, which is expressed in K.\n"},
      {"cache_size", "262143", "448", 0, "Speech is on.\n"},
      {"initialize", "0", "1", 0, nullptr},
  };
  set("debug", 1);
  for (const Case& c : cases) {
    set(c.key, c.value.c_str());
    debug_.clear();
    EXPECT_EQ(gsound_init(), c.result) << c.key;
    if (c.log != nullptr) {
      EXPECT_NE(debug_.text().find(c.log), std::string::npos) << debug_.text();
    }
    if (c.result != 0 || c.log == nullptr) {
      // The layer stays off: its operations fail or do nothing.
      EXPECT_EQ(gsound_set_master_volume(100), -1) << c.key;
      EXPECT_EQ(gsound_play_sfx_file("ib1p1xx1"), -1);
      EXPECT_EQ(gsound_background_play_music("07desert", kGsoundLoadPlay), -1);
      EXPECT_EQ(gsound_background_is_enabled(), 0);
    }
    gsound_exit();
    set(c.key, c.restore);
  }
  // Switched off in the configuration.
  set("music", 0);
  set("sounds", 0);
  debug_.clear();
  ASSERT_EQ(gsound_init(), 0);
  EXPECT_NE(debug_.text().find("Sounds are not on.\nMusic is not on.\nSpeech is on.\n"),
            std::string::npos)
      << debug_.text();
  EXPECT_EQ(gsound_play_sfx_file("ib1p1xx1"), -1);
}

TEST_F(GsoundTest, MutingStopsTheMusicAndANewVolumeRestartsIt) {
  ASSERT_EQ(gsound_init(), 0);
  gsound_background_callback_set(count_end);
  ASSERT_EQ(gsound_background_play_music("07desert", kGsoundLoadLimitFirst), 0);
  play_for(300);
  EXPECT_EQ(gsound_background_length_get(), 2);  // 1.5 s, rounded up
  // Master volume 0: the music stops (its end function runs), movies fall
  // silent, and the music switch is off.
  ASSERT_EQ(gsound_set_master_volume(0), 0);
  EXPECT_EQ(gsound_background_is_enabled(), 0);
  EXPECT_EQ(gsound_background_length_get(), 0);
  EXPECT_EQ(movieGetVolume(), 0);
  EXPECT_EQ(ends, 1);
  // A new game while muted keeps the music off.
  gsound_reset();
  EXPECT_EQ(gsound_background_is_enabled(), 0);
  EXPECT_EQ(movieGetVolume(), 0);
  // Enabling the music while the master volume is 0 leaves it off too.
  gsound_background_enable();
  EXPECT_EQ(gsound_background_is_enabled(), 0);
  // A non-zero master volume restarts the same track.
  ASSERT_EQ(gsound_set_master_volume(10000), 0);
  EXPECT_EQ(gsound_background_is_enabled(), 1);
  EXPECT_EQ(gsound_background_length_get(), 2);
  EXPECT_EQ(movieGetVolume(), int(float(gsound_background_volume_get()) * 0.94f));
  // The music volume mutes and restarts alike.
  ASSERT_EQ(gsound_background_volume_set(0), 0);
  EXPECT_EQ(gsound_background_is_enabled(), 0);
  EXPECT_EQ(movieGetVolume(), 0);
  ASSERT_EQ(gsound_background_volume_set(32767), 0);
  EXPECT_EQ(gsound_background_is_enabled(), 1);
  EXPECT_EQ(movieGetVolume(), 30800);
  EXPECT_EQ(gsound_background_length_get(), 2);
  // Switched off by the player, a volume change does not bring it back.
  gsound_background_disable();
  ASSERT_EQ(gsound_set_master_volume(0), 0);
  ASSERT_EQ(gsound_set_master_volume(5000), 0);
  EXPECT_EQ(gsound_background_is_enabled(), 0);
  EXPECT_EQ(gsound_background_length_get(), 0);
}

TEST_F(GsoundTest, MusicRequestedWhileOffStartsWhenSwitchedOn) {
  ASSERT_EQ(gsound_init(), 0);
  gsound_background_disable();
  EXPECT_EQ(movieGetVolume(), 0);
  EXPECT_EQ(gsound_background_play("wind2", kGsoundLoadPlay, kGsoundInMemory, kGsoundLoop), -1);
  EXPECT_EQ(gsound_background_length_get(), 0);
  gsound_background_enable();
  EXPECT_EQ(gsound_background_is_enabled(), 1);
  EXPECT_EQ(gsound_background_length_get(), 1);  // wind2: one second, in memory
  play_for(1500);                                // it loops
  EXPECT_EQ(gsound_background_length_get(), 1);
  // A name from data that is not a plain name is refused (the track plays
  // on) and not kept for a restart.
  EXPECT_EQ(gsound_background_play("..\\wind2", kGsoundLoadPlay, kGsoundInMemory, kGsoundLoop), -1);
  EXPECT_EQ(gsound_background_length_get(), 1);
  gsound_background_disable();
  gsound_background_enable();
  EXPECT_EQ(gsound_background_length_get(), 0);
}

TEST_F(GsoundTest, AStreamedTrackOfTheSecondFolderIsCopiedAndTheOldCopyDeleted) {
  fs::copy_file(music("music2", "05GROVE.ACM"), music("music2", "06DUNE.ACM"));
  ASSERT_EQ(gsound_init(), 0);
  // In memory it plays from the second folder, without a copy.
  ASSERT_EQ(gsound_background_play("05grove", kGsoundLoadPlay, kGsoundInMemory, kGsoundLoop), 0);
  EXPECT_FALSE(fs::exists(music("music", "05grove.ACM")));
  // Streamed it is copied into the first, whole, and played from there.
  ASSERT_EQ(gsound_background_play_music("05grove", kGsoundLoadPlay), 0);
  ASSERT_TRUE(fs::exists(music("music", "05grove.ACM")));
  EXPECT_EQ(testsupport::read_file(music("music", "05grove.ACM")),
            testsupport::read_file(music("music2", "05GROVE.ACM")));
  play_for(200);
  // The next copy deletes the previous one first.
  ASSERT_EQ(gsound_background_play_music("06dune", kGsoundLoadPlay), 0);
  EXPECT_FALSE(fs::exists(music("music", "05grove.ACM")));
  EXPECT_TRUE(fs::exists(music("music", "06dune.ACM")));
  // A track already in the first folder is not copied.
  ASSERT_EQ(gsound_background_play_music("07desert", kGsoundLoadPlay), 0);
  EXPECT_TRUE(fs::exists(music("music", "06dune.ACM")));
  // A name with a folder in it makes no file anywhere.
  EXPECT_EQ(gsound_background_play_music("..\\..\\06dune", kGsoundLoadPlay), -1);
  EXPECT_EQ(gsound_background_play_music("nowhere", kGsoundLoadPlay), -1);
  // At exit the copied track goes; only the sample's tracks stay.
  gsound_exit();
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir_.path() / "sound" / "music")) {
    left.push_back(entry.path().filename().string());
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"07DESERT.ACM", "WIND2.ACM"}));
}

TEST_F(GsoundTest, ACopyCutShortLeavesNoTrackBehind) {
  ASSERT_EQ(gsound_init(), 0);
  {
    testsupport::WriteLimit limit(4096);
    EXPECT_EQ(gsound_background_play_music("05grove", kGsoundLoadPlay), -1);
  }
  for (const auto& entry : fs::directory_iterator(dir_.path() / "sound" / "music")) {
    EXPECT_EQ(entry.path().filename().string().find("05"), std::string::npos) << entry.path();
  }
  // The next start copies it whole.
  EXPECT_EQ(gsound_background_play_music("05grove", kGsoundLoadPlay), 0);
  EXPECT_EQ(testsupport::read_file(music("music", "05grove.ACM")),
            testsupport::read_file(music("music2", "05GROVE.ACM")));
}

TEST_F(GsoundTest, SpeechPlaysThroughTheDataFilesAndEnds) {
  ASSERT_EQ(gsound_init(), 0);
  gsound_speech_callback_set(count_end);
  ASSERT_EQ(
      gsound_speech_play("narrator\\ending", kGsoundLoadOnly, kGsoundStreamed, kGsoundPlayOnce), 0);
  EXPECT_EQ(gsound_speech_length_get(), 3);
  ASSERT_EQ(gsound_speech_play_preloaded(), 0);
  EXPECT_EQ(gsound_speech_play_preloaded(), -1);  // already playing
  play_for(2900);
  EXPECT_EQ(ends, 0);
  play_for(600);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(gsound_speech_length_get(), 0);  // it deleted itself
  // Names that leave the speech folder are refused; speech off refuses all.
  EXPECT_EQ(
      gsound_speech_play("..\\music\\wind2", kGsoundLoadPlay, kGsoundStreamed, kGsoundPlayOnce),
      -1);
  EXPECT_EQ(
      gsound_speech_play("\\narrator\\ending", kGsoundLoadPlay, kGsoundStreamed, kGsoundPlayOnce),
      -1);
  gsound_speech_disable();
  EXPECT_EQ(
      gsound_speech_play("narrator\\ending", kGsoundLoadPlay, kGsoundStreamed, kGsoundPlayOnce),
      -1);
}

TEST_F(GsoundTest, AtMostFourEffectsAndADeleteCountsOnce) {
  ASSERT_EQ(gsound_init(), 0);
  set("debug", 1);
  gsound_exit();
  ASSERT_EQ(gsound_init(), 0);
  Sound* sounds[kGsoundMaxEffects] = {};
  for (Sound*& s : sounds) {
    s = gsound_load_sound("ib1p1xx1", nullptr);
    ASSERT_NE(s, nullptr);
  }
  EXPECT_EQ(gsound_active_effect_count(), 4);
  debug_.clear();
  EXPECT_EQ(gsound_load_sound("ib2p1xx1", nullptr), nullptr);
  EXPECT_NE(debug_.text().find("failed because there are already 4 active effects.\n"),
            std::string::npos);
  // Deleting one frees exactly one place.
  gsound_delete_sfx(sounds[0]);
  EXPECT_EQ(gsound_active_effect_count(), 3);
  sounds[0] = gsound_load_sound("ib2p1xx1", nullptr);
  ASSERT_NE(sounds[0], nullptr);
  EXPECT_EQ(gsound_load_sound("ib2p1xx1", nullptr), nullptr);
  // A playing effect is not deleted by hand; ended, it frees its place.
  ASSERT_EQ(gsound_play_sfx(sounds[1]), 0);
  gsound_delete_sfx(sounds[1]);
  EXPECT_NE(debug_.text().find("Trying to manually delete a sound effect after it has started"),
            std::string::npos);
  EXPECT_EQ(gsound_active_effect_count(), 4);
  play_for(200);
  EXPECT_EQ(gsound_active_effect_count(), 3);
  // A missing effect and a name with a folder take no place.
  EXPECT_EQ(gsound_load_sound("nothere", nullptr), nullptr);
  EXPECT_EQ(gsound_load_sound("..\\music\\wind2", nullptr), nullptr);
  EXPECT_EQ(gsound_active_effect_count(), 3);
  for (int i : {0, 2, 3}) gsound_delete_sfx(sounds[i]);
  EXPECT_EQ(gsound_active_effect_count(), 0);
  // With effects off nothing loads or plays.
  gsound_sfx_disable();
  EXPECT_EQ(gsound_play_sfx_file("ib1p1xx1"), -1);
  EXPECT_EQ(gsound_load_sound("ib1p1xx1", nullptr), nullptr);
  gsound_sfx_enable();
  EXPECT_EQ(gsound_play_sfx_file_volume("ib1p1xx1", 16000), 0);
}

// Effects come through the effect cache, which lists the folder at start-up;
// a cache that cannot start leaves them to be read from their files.
TEST_F(GsoundTest, EffectsComeThroughTheCacheOrStraightFromTheirFiles) {
  set("debug", 1);
  ASSERT_EQ(gsound_init(), 0);
  EXPECT_EQ(sfxc_is_initialized(), 1);
  fs::copy_file(dir_.path() / "sound" / "sfx" / "TOGGLE.ACM",
                dir_.path() / "sound" / "sfx" / "LATE.ACM");
  EXPECT_EQ(gsound_play_sfx_file("toggle"), 0);
  EXPECT_EQ(gsound_play_sfx_file("late"), -1);  // not in the list
  gsound_reset();
  EXPECT_EQ(gsound_active_effect_count(), 0);
  EXPECT_EQ(gsound_play_sfx_file("toggle"), 0);
  gsound_exit();
  EXPECT_EQ(sfxc_is_initialized(), 0);
  set("cache_size", 100);  // below the cache's least
  debug_.clear();
  ASSERT_EQ(gsound_init(), 0);
  EXPECT_NE(debug_.text().find("Unable to initialize sound effects cache.\n"), std::string::npos);
  EXPECT_EQ(sfxc_is_initialized(), 0);
  EXPECT_EQ(gsound_play_sfx_file("late"), 0);
}

TEST_F(GsoundTest, CrittersEffectsFallBackToTheirAliases) {
  set("debug", 1);
  ASSERT_EQ(gsound_init(), 0);
  Object* bot = make(sample::kSampleBot);
  ASSERT_EQ(stat_get_value(bot, kStatGender), 0);
  ASSERT_EQ(stat_set_base(obj_dude, kStatGender, 1), 0);
  Object* crate = make(sample::kSampleCrate);
  struct Case {
    const char* name;
    Object* object;
    const char* tried;  // the last alias tried, or null for none
    const char* log;    // the end of the load's log line
  };
  const Case cases[] = {
      {"HMWARRAA", bot, nullptr, "succeeded.\n"},  // its own
      {"HFPRIMAA", bot, "HFXXXXAA", "succeeded (with alias).\n"},
      {"HFPRIMAB", bot, "HMXXXXAB", "succeeded (with male alias).\n"},
      {"NFPRIMAB", bot, "HMXXXXAB", "succeeded (with male alias).\n"},
      {"HAPRIMAB", bot, "HMXXXXAB", "succeeded (with alias).\n"},       // the bot is male
      {"HAWARRAA", obj_dude, "HFXXXXAA", "succeeded (with alias).\n"},  // the player female
      {"HAWARRAA", bot, "HMXXXXAA", "failed.\n"},                       // no male HMXXXXAA
      {"HMPRIMAA", bot, "HMXXXXAA", "failed.\n"},
      {"HFPRIMAA", crate, nullptr, "failed.\n"},    // no critter
      {"HFPRIMAA", nullptr, nullptr, "failed.\n"},  // no object
      {"HFXXX", bot, nullptr, "failed.\n"},         // too short for an alias
      {"HFPRIM", bot, nullptr, "failed.\n"},
  };
  for (const Case& c : cases) {
    debug_.clear();
    Sound* sound = gsound_load_sound(c.name, c.object);
    const std::string& log = debug_.text();
    EXPECT_EQ(sound != nullptr, std::string(c.log) != "failed.\n") << c.name;
    EXPECT_EQ(log.substr(log.size() - std::min(log.size(), std::strlen(c.log))), c.log)
        << c.name << ": " << log;
    if (c.tried != nullptr) {
      EXPECT_NE(log.find(std::string("tyring ") + c.tried + " "), std::string::npos)
          << c.name << ": " << log;
    } else {
      EXPECT_EQ(log.find("tyring"), std::string::npos) << c.name << ": " << log;
    }
    gsound_delete_sfx(sound);
    EXPECT_EQ(gsound_active_effect_count(), 0) << c.name;
  }
}

TEST_F(GsoundTest, EffectNamesOfCrittersWeaponsDoorsAndScenery) {
  Object* bot = make(sample::kSampleBot);
  Object* spanner = make(sample::kSampleSpanner);
  Object* pistol = make(sample::kSamplePistol);
  Object* charge = make(sample::kSampleBlastCharge);
  Object* wall = make(sample::kSampleWallEw);
  Object* door = make(sample::kSampleDoor);
  Object* crate = make(sample::kSampleCrate);
  Object* tree = make(sample::kSampleTree);
  auto str = [](const char* name) { return std::string(name != nullptr ? name : "(none)"); };
  // Each builder's result is copied at once: they share one buffer.
  std::vector<std::pair<std::string, std::string>> cases = {
      // Every action letter; the digit 1 for actions 0 and 2 and hit modes
      // 0, 2 and 4; a hit on a wall of material 3, on a critter, and by an
      // explosive weapon, which takes no material.
      {str(gsound_build_weapon_sfx_name(4, pistol, 0, wall)), "WHD1WXX1"},
      {str(gsound_build_weapon_sfx_name(4, spanner, 1, bot)), "WHS2FXX1"},
      {str(gsound_build_weapon_sfx_name(4, charge, 0, wall)), "WHB1XXX1"},
      {str(gsound_build_weapon_sfx_name(4, spanner, 0, nullptr)), "WHS1XXX1"},
      {str(gsound_build_weapon_sfx_name(4, spanner, 0, tree)), "WHS1MXX1"},
      {str(gsound_build_weapon_sfx_name(0, spanner, 3, nullptr)), "WRS1XXX1"},
      {str(gsound_build_weapon_sfx_name(1, spanner, 3, wall)), "WAS2XXX1"},
      {str(gsound_build_weapon_sfx_name(2, spanner, 3, nullptr)), "WOS1XXX1"},
      {str(gsound_build_weapon_sfx_name(3, spanner, 2, nullptr)), "WFS1XXX1"},
      {str(gsound_build_weapon_sfx_name(5, spanner, 4, nullptr)), "WOS1XXX1"},
      {str(gsound_build_weapon_sfx_name(6, spanner, 5, nullptr)), "WCS2XXX1"},
      {str(gsound_build_weapon_sfx_name(7, spanner, 1, nullptr)), "WLS2XXX1"},
      {str(gsound_build_weapon_sfx_name(8, spanner, 1, nullptr)), "WNS2XXX1"},
      {str(gsound_build_weapon_sfx_name(9, spanner, 1, nullptr)), "WUS2XXX1"},
      // Codes out of range, no weapon, or one that is not a weapon item.
      {str(gsound_build_weapon_sfx_name(10, spanner, 0, nullptr)), "(none)"},
      {str(gsound_build_weapon_sfx_name(-1, spanner, 0, nullptr)), "(none)"},
      {str(gsound_build_weapon_sfx_name(1, nullptr, 0, nullptr)), "(none)"},
      {str(gsound_build_weapon_sfx_name(1, bot, 0, nullptr)), "(none)"},
      {str(gsound_build_weapon_sfx_name(1, crate, 0, nullptr)), "(none)"},
      // Critters: the base name and the animation's letters, Y and Z for
      // the kinds of hits and falls, the weapon code of animation 38.
      {str(gsound_build_char_sfx_name(bot, 0, 0)), "VLBOTAA"},
      {str(gsound_build_char_sfx_name(bot, 20, 2)), "VLBOTYA"},
      {str(gsound_build_char_sfx_name(bot, 21, 3)), "VLBOTZB"},
      {str(gsound_build_char_sfx_name(bot, 20, 1)), "VLBOTBA"},
      {str(gsound_build_char_sfx_name(bot, 38, 4)), "VLBOTGC"},
      {str(gsound_build_char_sfx_name(bot, 38, 0)), "(none)"},
      {str(gsound_build_char_sfx_name(bot, 38, 11)), "(none)"},
      {str(gsound_build_char_sfx_name(bot, -1, 0)), "(none)"},
      {str(gsound_build_char_sfx_name(bot, 1000, 0)), "(none)"},
      {str(gsound_build_char_sfx_name(door, 0, 0)), "(none)"},
      {str(gsound_build_char_sfx_name(nullptr, 0, 0)), "(none)"},
      // Doors and containers.
      {str(gsound_build_open_sfx_name(door, 0)), "SODOORSA"},
      {str(gsound_build_open_sfx_name(door, 1)), "SCDOORSA"},
      {str(gsound_build_open_sfx_name(crate, 0)), "IOCNTNR0"},
      {str(gsound_build_open_sfx_name(crate, 4)), "IUCNTNR0"},
      {str(gsound_build_open_sfx_name(crate, 5)), "(none)"},
      {str(gsound_build_open_sfx_name(nullptr, 0)), "(none)"},
      // Scenery, ambient and interface names, right-aligned; a name too
      // long for the buffer gives none.
      {str(gsound_build_scenery_sfx_name(0, 0, "tree")), "SAOTREE1"},
      {str(gsound_build_scenery_sfx_name(2, 3, "ab")), "SPN  AB1"},
      {str(gsound_build_scenery_sfx_name(0, 5, "tree")), "(none)"},
      {str(gsound_build_ambient_sfx_name("wind")), "A  WIND1"},
      {str(gsound_build_ambient_sfx_name("longer wind")), "ALONGER WIND1"},
      {str(gsound_build_interface_sfx_name("satchl")), "NSATCHL1"},
      {str(gsound_build_interface_sfx_name(std::string(70, 'x').c_str())), "(none)"},
  };
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].first, cases[i].second) << i;
  // Names the sample's effects folder holds play.
  ASSERT_EQ(gsound_init(), 0);
  for (const char* name : {"WHD1WXX1", "SODOORSA", "IOCNTNR0", "SAOTREE1", "VLBOTAA"}) {
    Sound* sound = gsound_load_sound(name, bot);
    EXPECT_NE(sound, nullptr) << name;
    gsound_delete_sfx(sound);
  }
}

TEST_F(GsoundTest, TheVolumeOfASoundFallsWithItsDistanceFromThePlayer) {
  ASSERT_EQ(stat_set_base(obj_dude, kStatPerception, 6), 0);
  const int p = stat_get_value(obj_dude, kStatPerception);
  ASSERT_GT(p, 1);
  const int centre = 100 * 200 + 100;
  ASSERT_EQ(obj_move_to_tile(obj_dude, centre, 0, nullptr), 0);
  Object* bot = make(sample::kSampleBot);
  struct Case {
    int d;
    int volume;
  };
  const Case cases[] = {
      {0, 32767},
      {p, 32767},
      {p + 1, 32767 - 21844 / p},
      {p + p / 2, 32767 - (p / 2) * 21844 / p},
      {2 * p - 1, 32767 - (p - 1) * 21844 / p},
      {2 * p, 10922},
      {3 * p, 10922},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(obj_move_to_tile(bot, tile_in_direction(centre, 1, c.d), 0, nullptr), 0);
    ASSERT_EQ(tile_dist(bot->tile, centre), c.d);
    EXPECT_EQ(gsound_compute_relative_volume(bot), c.volume) << c.d;
  }
  // A carried item sounds from its owner; no object, or a wall, at full.
  Object* spanner = make(sample::kSampleSpanner);
  spanner->owner = bot;
  EXPECT_EQ(gsound_compute_relative_volume(spanner), 10922);
  spanner->owner = nullptr;
  EXPECT_EQ(gsound_compute_relative_volume(nullptr), 32767);
  EXPECT_EQ(gsound_compute_relative_volume(put(sample::kSampleWallEw, bot->tile)), 32767);
}

TEST_F(GsoundTest, TheFileCallbacksReadRawThroughTheDataFiles) {
  const std::string path = "sound\\sfx\\TOGGLE.ACM";
  const std::string bytes = testsupport::read_file(dir_.path() / "sound" / "sfx" / "TOGGLE.ACM");
  EXPECT_EQ(gsound_db_open(path.c_str(), kSoundOpenText), -1);
  const int handle = gsound_db_open(path.c_str(), kSoundOpenBinary);
  ASSERT_NE(handle, -1);
  EXPECT_EQ(gsound_db_filesize(handle), long(bytes.size()));
  char head[4];
  EXPECT_EQ(gsound_db_read(handle, head, 4), 4);
  EXPECT_EQ(std::string(head, 4), bytes.substr(0, 4));
  EXPECT_EQ(gsound_db_seek(handle, 2, 1), 6);
  EXPECT_EQ(gsound_db_tell(handle), 6);
  EXPECT_EQ(gsound_db_write(handle, head, 4), -1);
  EXPECT_EQ(gsound_db_close(handle), 0);
  for (int h : {-1, handle, 1000}) {
    EXPECT_EQ(gsound_db_read(h, head, 4), -1);
    EXPECT_EQ(gsound_db_seek(h, 0, 0), -1);
    EXPECT_EQ(gsound_db_tell(h), -1);
    EXPECT_EQ(gsound_db_filesize(h), -1);
    EXPECT_EQ(gsound_db_close(h), -1);
  }
  char name[16] = "x.acm";
  EXPECT_EQ(gsound_query_compressed(name, sizeof(name)), 1);
  EXPECT_STREQ(name, "x.acm");
}

// Ambient sounds: without a list of the map's (none yet) nothing plays and
// nothing is queued, with sound on or off; the load goes on.
TEST_F(GsoundTest, AmbientEffectsWithoutAListQueueNothing) {
  EXPECT_EQ(gsound_play_ambient_sfx(), 0);
  ASSERT_EQ(gsound_init(), 0);
  EXPECT_EQ(gsound_play_ambient_sfx(), 0);
  EXPECT_EQ(gsound_active_effect_count(), 0);
}

}  // namespace
