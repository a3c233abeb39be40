// The headless window system over the sample data with a patch folder in
// front of it: its art, fonts and texts open, and interface art patched in
// by a test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "files/config.h"
#include "files/db.h"
#include "files/xfile.h"
#include "game/game.h"
#include "platform/fontmgr.h"
#include "platform/text.h"
#include "platform/win_fixture.h"
#include "tools/sample/art.h"
#include "world/art.h"

namespace uitest {

class SampleUiFixture : public wintest::WinFixture {
 protected:
  void SetUp() override {
    WinFixture::SetUp();
    std::filesystem::create_directories(dir_.path() / "patch" / "art" / "intrface");
    ASSERT_EQ(config_init(&game_config), 1);
    config_set_string(&game_config, "system", "language", "english");
    config_set_value(&game_config, "system", "art_cache_size", 1);
    const std::string patch = (dir_.path() / "patch").string();
    ASSERT_EQ(db_init(VL_SAMPLE_DIR, nullptr, patch.c_str(), 0), 0);
    ASSERT_EQ(art_init(), 0);
    ASSERT_EQ(fontmgr_init(), 0);
    ASSERT_EQ(text_add_manager(&aaf_font_manager), 0);
    text_set_font(0);
  }

  void TearDown() override {
    art_exit();
    fontmgr_exit();
    db_exit();
    xfile_forget_names();
    config_exit(&game_config);
    WinFixture::TearDown();
  }

  // A patched interface art: one frame of w x h pixels of `color`.
  void patch_art(const char* file, int w, int h, uint8_t color) {
    sample::FrmImage image;
    image.directions.push_back(
        {sample::FrmFrame{w, h, 0, 0, std::vector<uint8_t>(size_t(w) * size_t(h), color)}});
    ASSERT_TRUE(sample::write_file(dir_.path() / "patch" / "art" / "intrface" / file,
                                   sample::frm_file_bytes(image)));
    art_flush();
  }
};

}  // namespace uitest
