// Shared fixture of the built-in tests: the world model over a copy of the
// sample data (prototypes, art, texts, scripts and the game's variables),
// the script manager and game time started, the game's built-ins
// registered, and assembled test scripts that run as the script of a
// record owned by an object of the sample.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/config.h"
#include "files/db.h"
#include "files/message.h"
#include "files/xfile.h"
#include "game/game.h"
#include "game/game_input.h"
#include "game/gametime.h"
#include "game/intextra.h"
#include "game/queue.h"
#include "game/scripts.h"
#include "int/intrpret.h"
#include "support/support.h"
#include "tools/asm/asm.h"
#include "tools/sample/protos.h"
#include "world/art.h"
#include "world/map.h"
#include "world/object.h"
#include "world/proto.h"
#include "world/tile.h"

namespace builtintest {

namespace fs = std::filesystem;

// A centre of the sample's 200 x 200 grid with room on every side.
constexpr int kMiddle = 20100;

class BuiltinTest : public ::testing::Test {
 protected:
  static constexpr int kViewWidth = 640;
  static constexpr int kViewHeight = 380;

  void SetUp() override {
    old_cwd_ = fs::current_path();
    const fs::path data = dir_.path() / "data";
    fs::create_directories(data);
    for (const char* part : {"proto", "text", "art", "scripts", "data", "maps"}) {
      const fs::path from = fs::path(VL_SAMPLE_DIR) / part;
      if (fs::exists(from)) fs::copy(from, data / part, fs::copy_options::recursive);
    }
    fs::current_path(dir_.path());
    ASSERT_EQ(config_init(&game_config), 1);
    config_set_string(&game_config, "system", "language", "english");
    config_set_string(&game_config, "system", "master_patches", "data");
    config_set_value(&game_config, "preferences", "language_filter", 0);
    message_set_config(&game_config);
    ASSERT_EQ(db_init("data", nullptr, nullptr, 0), 0);
    ASSERT_EQ(art_init(), 0);
    squares_.assign(3 * kSquareGridSize, (1 << 16) | 1);
    for (int e = 0; e < 3; ++e) square_rows_[e] = squares_.data() + e * kSquareGridSize;
    buffer_.assign(kViewWidth * kViewHeight, 0);
    map_elevation = 0;
    tile_init(square_rows_, 100, 100, 200, 200, buffer_.data(), kViewWidth, kViewHeight, kViewWidth,
              nullptr);
    ASSERT_EQ(obj_init(buffer_.data(), kViewWidth, kViewHeight, kViewWidth), 0);
    ASSERT_EQ(proto_init(), 0);
    obj_move_to_tile(obj_dude, kMiddle, 0, nullptr);
    tile_set_center(kMiddle, kTileCenterIgnoreLimits);
    queue_init();
    ASSERT_EQ(scr_init(), 0) << debug_.text();
    ASSERT_EQ(game_load_info(), 0);
    ASSERT_EQ(scr_game_init(), 0) << debug_.text();
    intextra_init();
    intextra_reset_state();
    map_alloc_global_vars(8);
    critter_ = put(sample::kSampleBot, kMiddle + 3);
  }

  void TearDown() override {
    for (Program* p : programs_) programFree(p);
    scr_game_exit();
    scr_exit();
    queue_reset();
    game_unload_info();
    map_alloc_global_vars(0);
    obj_exit();
    proto_exit();
    art_exit();
    db_exit();
    xfile_forget_names();
    message_set_config(nullptr);
    config_exit(&game_config);
    fs::current_path(old_cwd_);
  }

  Object* put(int pid, int tile, int elevation = 0) {
    Object* o = nullptr;
    EXPECT_EQ(obj_pid_new(&o, pid), 0) << std::hex << pid;
    EXPECT_EQ(obj_move_to_tile(o, tile, elevation, nullptr), 0);
    return o;
  }

  // A critter script record owned by the object, running the program.
  int attach(Program* p, Object* owner) {
    int sid = -1;
    EXPECT_EQ(scr_new(&sid, kScriptCritter), 0);
    Script* script = nullptr;
    EXPECT_EQ(scr_ptr(sid, &script), 0);
    script->program = p;
    script->flags |= kScriptLoaded;
    script->owner = owner;
    if (owner != nullptr) owner->sid = sid;
    return sid;
  }

  // Assembles the body (run from the entry to "stop"), attached to a record
  // owned by the sample critter unless `record` is false.
  Program* script(const std::string& body, bool record = true) {
    std::vector<uint8_t> bytes;
    std::string error;
    const std::string src = ".proc start\n.string \"pad\"\nstart:\n" + body + "  stop\n";
    EXPECT_TRUE(vlasm::assemble(src, bytes, error)) << error << "\n" << src;
    Program* p = programLoadImage("test.int", bytes.data(), bytes.size());
    EXPECT_NE(p, nullptr);
    if (p == nullptr) return nullptr;
    programs_.push_back(p);
    if (record) attach(p, critter_);
    return p;
  }

  // Runs a body and gives its program.
  Program* run(const std::string& body, bool record = true) {
    Program* p = script(body, record);
    if (p != nullptr) programExecute(p, -1);
    return p;
  }

  static ScriptValue top(Program* p) {
    return {interpReadLong(p->dataStack, size_t(p->dataPos - 6)),
            interpReadShort(p->dataStack, size_t(p->dataPos - 2))};
  }
  static std::string text(Program* p, ScriptValue v) {
    const char* t = programGetString(p, v.tag, v.value);
    return t != nullptr ? t : "<null>";
  }

  // "push <handle>" of an object.
  static std::string push(Object* o) { return "  push " + std::to_string(obj_to_handle(o)) + "\n"; }
  static std::string push(int v) { return "  push " + std::to_string(v) + "\n"; }
  static std::string op(int opcode) { return "  op " + std::to_string(opcode) + "\n"; }

  testsupport::TempDir dir_;
  testsupport::DebugCapture debug_;
  fs::path old_cwd_;
  std::vector<int32_t> squares_;
  int32_t* square_rows_[3] = {};
  std::vector<uint8_t> buffer_;
  std::vector<Program*> programs_;
  Object* critter_ = nullptr;
};

}  // namespace builtintest
