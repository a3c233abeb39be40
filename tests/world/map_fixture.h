// The world model with the sample maps and the sample palette's colour
// tables: maps load from "maps\\" of the data folder, saved copies land in
// "data\\MAPS".
#pragma once

#include <filesystem>
#include <string>

#include "platform/color.h"
#include "platform/debug.h"
#include "support/support.h"
#include "tools/sample/maps.h"
#include "tools/sample/palette.h"
#include "world/map.h"
#include "world/object_draw.h"
#include "world_fixture.h"

class MapTest : public WorldTest {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    WorldTest::SetUp();
    fs::copy(fs::path(VL_SAMPLE_DIR) / "maps", data_ / "maps", fs::copy_options::recursive);
    testsupport::use_file_layer_for_colors();
    ASSERT_TRUE(sample::write_file(data_ / "color.pal",
                                   sample::color_file_bytes(sample::sample_palette(), false)));
    ASSERT_EQ(color_load_table("color.pal"), 1);
    // The drawing tables again, now over the sample palette.
    obj_draw_exit();
    ASSERT_EQ(obj_draw_init(), 0);
    map_make_folders();
    if (getenv("VL_TEST_DEBUG") != nullptr) debug_register_screen();
  }
  void TearDown() override {
    map_reset();
    map_free_global_vars();
    map_free_local_vars();
    color_exit();
    WorldTest::TearDown();
  }
  // The bytes of a saved map: the maps folder of the data folder is "maps"
  // here, which the saves' "MAPS" finds without regard to case.
  std::string saved_file(const std::string& name) {
    return testsupport::read_file(data_ / "maps" / name);
  }
  bool saved_exists(const std::string& name) {
    return std::filesystem::exists(data_ / "maps" / name);
  }
  // Writes a map file of the sample's own writer under "data\\maps".
  void put_map(const std::string& name, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(sample::write_file(data_ / "maps" / name, bytes));
    xfile_forget_names();
  }
};

constexpr int32_t square_word_of(int floor, int roof) { return (roof << 16) | floor; }
