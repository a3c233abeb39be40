// A game folder in a temp folder over the sample archives: the current
// folder for the test, with its own patch folder "data" (a copy of the
// sample's) searched before each archive, as the game's search list has it.
// The configuration holds the art keys.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "files/config.h"
#include "files/db.h"
#include "files/xfile.h"
#include "game/game.h"
#include "support/support.h"

class ArtFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    game_ = tmp_.path() / "game";
    fs::create_directories(game_);
    fs::copy(fs::path(VL_SAMPLE_DIR) / "data", game_ / "data", fs::copy_options::recursive);
    old_cwd_ = fs::current_path();
    fs::current_path(game_);
    std::string master = (fs::path(VL_SAMPLE_DIR) / "master.dat").string();
    std::string critter = (fs::path(VL_SAMPLE_DIR) / "critter.dat").string();
    ASSERT_EQ(db_init(master.c_str(), nullptr, "data", 1), 0);
    ASSERT_EQ(db_init(critter.c_str(), nullptr, "data", 1), 0);
    config_init(&game_config);
    config_set_value(&game_config, "system", "art_cache_size", 1);
    config_set_string(&game_config, "system", "language", "english");
  }
  void TearDown() override {
    config_exit(&game_config);
    db_exit();
    xfile_forget_names();
    std::filesystem::current_path(old_cwd_);
  }
  testsupport::TempDir tmp_;
  std::filesystem::path game_;
  std::filesystem::path old_cwd_;
};
