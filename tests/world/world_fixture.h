// A world model over a copy of the sample data: the file layer on a
// temporary folder holding the sample's prototypes, texts and art, the
// configuration the prototype module reads, the hex grid of the 640 x 380
// view, the objects and the prototypes started, the world map's tables read.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "files/config.h"
#include "files/db.h"
#include "files/message.h"
#include "files/xfile.h"
#include "game/game.h"
#include "rules/perk.h"
#include "rules/stat.h"
#include "screens/worldmap/worldmap_tables.h"
#include "support/support.h"
#include "world/art.h"
#include "world/map.h"
#include "world/object.h"
#include "world/proto.h"
#include "world/tile.h"

class WorldTest : public ::testing::Test {
 protected:
  static constexpr int kViewWidth = 640;
  static constexpr int kViewHeight = 380;

  void SetUp() override {
    namespace fs = std::filesystem;
    old_cwd_ = fs::current_path();
    data_ = dir_.path() / "data";
    fs::create_directories(data_);
    for (const char* part : {"proto", "text", "art"}) {
      const fs::path from = fs::path(VL_SAMPLE_DIR) / part;
      if (fs::exists(from)) fs::copy(from, data_ / part, fs::copy_options::recursive);
    }
    fs::current_path(dir_.path());
    ASSERT_EQ(config_init(&game_config), 1);
    config_set_string(&game_config, "system", "language", "english");
    config_set_string(&game_config, "system", "master_patches", "data");
    config_set_value(&game_config, "preferences", "language_filter", 0);
    read_world_tables();
    ASSERT_EQ(db_init("data", nullptr, nullptr, 0), 0);
    ASSERT_EQ(art_init(), 0);
    squares_.assign(3 * kSquareGridSize, (1 << 16) | 1);
    for (int e = 0; e < 3; ++e) square_rows_[e] = squares_.data() + e * kSquareGridSize;
    buffer_.assign(kViewWidth * kViewHeight, 0);
    map_elevation = 0;
    tile_init(square_rows_, 100, 100, 200, 200, buffer_.data(), kViewWidth, kViewHeight, kViewWidth,
              nullptr);
    ASSERT_EQ(obj_init(buffer_.data(), kViewWidth, kViewHeight, kViewWidth), 0);
    // The prototypes check the stat and perk names.
    ASSERT_EQ(stat_init(), 0);
    ASSERT_EQ(perk_init(), 0);
    ASSERT_EQ(proto_init(), 0);
  }

  void TearDown() override {
    wm_tables_free();
    obj_exit();
    proto_exit();
    perk_exit();
    stat_exit();
    art_exit();
    db_exit();
    xfile_forget_names();
    config_exit(&game_config);
    std::filesystem::current_path(old_cwd_);
  }

  // The world map's tables, which give every map its index: read from the
  // sample set itself, before the file layer opens the test's folder.
  static void read_world_tables() {
    ASSERT_EQ(db_init(VL_SAMPLE_DIR, nullptr, nullptr, 0), 0);
    ASSERT_EQ(wm_config_read(nullptr), 0);
    db_exit();
    xfile_forget_names();
  }

  // A new object of a sample prototype, and one placed on a hex.
  Object* make(int pid) {
    Object* o = nullptr;
    EXPECT_EQ(obj_pid_new(&o, pid), 0) << std::hex << pid;
    return o;
  }
  Object* put(int pid, int tile, int elevation = 0) {
    Object* o = make(pid);
    EXPECT_EQ(obj_move_to_tile(o, tile, elevation, nullptr), 0);
    return o;
  }

  testsupport::TempDir dir_;
  std::filesystem::path old_cwd_;
  std::filesystem::path data_;
  std::vector<int32_t> squares_;
  int32_t* square_rows_[3] = {};
  std::vector<uint8_t> buffer_;
};
