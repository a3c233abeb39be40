// Shared fixture of the built-in tests: the world model of the world tests
// with the sample's scripts and game variables beside it,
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
#include "world/world_fixture.h"

namespace builtintest {

namespace fs = std::filesystem;

// A centre of the sample's 200 x 200 grid with room on every side.
constexpr int kMiddle = 20100;
// The map variables of the test map.
constexpr int kMapVars = 8;

class BuiltinTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    if (HasFatalFailure()) return;
    for (const char* part : {"scripts", "data"}) {
      fs::copy(fs::path(VL_SAMPLE_DIR) / part, data_ / part, fs::copy_options::recursive);
    }
    message_set_config(&game_config);
    obj_move_to_tile(obj_dude, kMiddle, 0, nullptr);
    tile_set_center(kMiddle, kTileCenterIgnoreLimits);
    queue_init();
    ASSERT_EQ(scr_init(), 0) << debug_.text();
    ASSERT_EQ(game_load_info(), 0);
    ASSERT_EQ(scr_game_init(), 0) << debug_.text();
    intextra_init();
    intextra_reset_state();
    map_alloc_global_vars(kMapVars);
    for (int i = 0; i < kMapVars; ++i) map_set_global_var(i, 0);
    critter_ = put(sample::kSampleBot, kMiddle + 3);
  }

  void TearDown() override {
    for (Program* p : programs_) programFree(p);
    scr_game_exit();
    scr_exit();
    queue_reset();
    game_unload_info();
    map_alloc_global_vars(0);
    message_set_config(nullptr);
    WorldTest::TearDown();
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

  testsupport::DebugCapture debug_;
  std::vector<Program*> programs_;
  Object* critter_ = nullptr;
};

}  // namespace builtintest
