// Shared fixture of the game-core tests: a data folder with the sample
// game scripts, the test's own assembled probe script and the texts they
// use, the script manager started over it, and a probe opcode that records
// the context every procedure of the probe sees.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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
#include "tools/sample/game_scripts.h"
#include "tools/sample/sample.h"
#include "world/art.h"
#include "world/map.h"
#include "world/object.h"
#include "world/proto.h"
#include "world/tile.h"
#include "world/world_fixture.h"

namespace gamecore {

namespace fs = std::filesystem;

// What the probe saw when one of its procedures ran.
struct Seen {
  int sid;
  int proc;
  int fixed_param;
  Object* owner;
  Object* source;
  Object* target;
};

inline std::vector<Seen> seen;

// The probe's opcode: records the running script's context.
constexpr int kProbeOpcode = 0x80FF;
inline void probe_opcode(Program* program) {
  int sid = scr_find_sid_from_program(program);
  Script* script = nullptr;
  if (scr_ptr(sid, &script) == -1) return;
  seen.push_back(
      {sid, script->action, script->fixed_param, script->owner, script->source, script->target});
}

// The probe: every standard procedure but talk_p_proc, each recording what
// it sees; procedure 1 ("start") records too, so a procedure the probe lacks
// shows up as proc 11 run through it.
inline std::string probe_source() {
  std::string src = ".entry\n  push @init\n  jmp\n.code\n.proc no_p_proc body=probe\n";
  for (int proc = 1; proc < kScriptProcCount; ++proc) {
    std::string name = kScriptProcNames[proc];
    if (proc == kScriptProcTalk || name == "none_x_bad") continue;
    src += ".proc " + name + " body=probe\n";
  }
  src += "init:\n  set_global\n  push 0\n  stop\n";
  src += "probe:\n  push_base\n  op " + std::to_string(kProbeOpcode) +
         "\n  pop_to_base\n  pop_base\n  pop_return\n";
  return src;
}

inline std::vector<uint8_t> bytes_of(const fs::path& path) {
  std::string text = testsupport::read_file(path);
  return std::vector<uint8_t>(text.begin(), text.end());
}

inline void write_text(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// The world model as start-up brings it up (art, the hex grid, objects
// with the player, prototypes), then the script manager, with the sample's
// scripts and data files beside the world's own.
class GameCoreTest : public WorldTest {
 protected:
  void SetUp() override {
    seen.clear();
    fs::path data = dir_.path() / "data";
    fs::create_directories(data);
    for (const char* folder : {"scripts", "data"}) {
      fs::copy(fs::path(VL_SAMPLE_DIR) / folder, data / folder, fs::copy_options::recursive);
    }
    // The probe is listed after the sample scripts.
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(vlasm::assemble(probe_source(), bytes, error)) << error;
    sample::write_file(data / "scripts" / "probe.int", bytes);
    std::string lst;
    for (const auto& line : sample::sample_scripts_lst()) {
      lst += std::string(line.name) + ".int";
      if (line.local_vars > 0) lst += " # local_vars=" + std::to_string(line.local_vars);
      lst += "\n";
    }
    lst += "probe.int\n";
    write_text(data / "scripts" / "scripts.lst", lst);
    WorldTest::SetUp();
    if (HasFatalFailure()) return;
    write_text(data_ / "text" / "english" / "game" / "editor.msg", "{506}{}{July}\n");
    message_set_config(&game_config);
    queue_init();
    ASSERT_EQ(scr_init(), 0) << debug_.text();
    ASSERT_EQ(game_load_info(), 0);
    ASSERT_EQ(scr_game_init(), 0) << debug_.text();
    // The game's built-ins the sample scripts call, then the probe in its slot.
    intextra_init();
    interpRegisterOpcode(kProbeOpcode, probe_opcode);
    ASSERT_EQ(scr_enable(), 0);
    probe_index_ = scr_list_size() - 1;
  }

  void TearDown() override {
    scr_game_exit();
    scr_exit();
    queue_reset();
    game_unload_info();
    message_set_config(nullptr);
    map_script_id = -1;
    WorldTest::TearDown();
  }

  // A new record of a type running the list entry.
  int make_script(int type, int list_index, Object* owner = nullptr) {
    int sid = -1;
    EXPECT_EQ(scr_new(&sid, type), 0);
    Script* script = nullptr;
    EXPECT_EQ(scr_ptr(sid, &script), 0);
    script->list_index = list_index;
    script->owner = owner;
    if (owner != nullptr) owner->sid = sid;
    return sid;
  }

  // Global n of a record's loaded program.
  static int global(int sid, int n) {
    Script* script = nullptr;
    if (scr_ptr(sid, &script) == -1 || script->program == nullptr) return -999;
    Program* p = script->program;
    return static_cast<int>(interpReadLong(p->dataStack, size_t(p->globalsBase + 6 * n)));
  }

  static Object object_at(int tile, int elevation, int id) {
    Object o{};
    o.id = id;
    o.tile = tile;
    o.elevation = elevation;
    o.sid = -1;
    o.cid = -1;
    return o;
  }

  testsupport::DebugCapture debug_;
  int probe_index_ = -1;
};

}  // namespace gamecore
