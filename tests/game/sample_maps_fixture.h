// The game-core tests that load the sample's maps: the maps in the data
// folder, with what loading and leaving them needs (the colour table read
// through the file layer, the objects' drawing, the map folders and the
// party).
#pragma once

#include "game/gamecore_fixture.h"
#include "platform/color.h"
#include "rules/party_member.h"
#include "tools/sample/palette.h"
#include "world/map_file.h"
#include "world/object_draw.h"

namespace gamecore {

class SampleMapsTest : public GameCoreTest {
 protected:
  void SetUp() override {
    GameCoreTest::SetUp();
    if (HasFatalFailure()) return;
    fs::copy(fs::path(VL_SAMPLE_DIR) / "maps", data_ / "maps", fs::copy_options::recursive);
    testsupport::use_file_layer_for_colors();
    ASSERT_TRUE(sample::write_file(data_ / "color.pal",
                                   sample::color_file_bytes(sample::sample_palette(), false)));
    ASSERT_EQ(color_load_table("color.pal"), 1);
    obj_draw_exit();
    ASSERT_EQ(obj_draw_init(), 0);
    map_make_folders();
    ASSERT_EQ(partyMember_init(), 0);
  }

  void TearDown() override {
    map_reset();
    map_free_global_vars();
    map_free_local_vars();
    color_exit();
    partyMember_exit();
    GameCoreTest::TearDown();
  }
};

}  // namespace gamecore
