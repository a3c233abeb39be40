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
  static const char* kNames[] = {"start",
                                 "spatial_p_proc",
                                 "description_p_proc",
                                 "pickup_p_proc",
                                 "drop_p_proc",
                                 "use_p_proc",
                                 "use_obj_on_p_proc",
                                 "use_skill_on_p_proc",
                                 "critter_p_proc",
                                 "combat_p_proc",
                                 "damage_p_proc",
                                 "map_enter_p_proc",
                                 "map_exit_p_proc",
                                 "create_p_proc",
                                 "destroy_p_proc",
                                 "look_at_p_proc",
                                 "timed_event_p_proc",
                                 "map_update_p_proc",
                                 "push_p_proc",
                                 "is_dropping_p_proc",
                                 "combat_is_starting_p_proc",
                                 "combat_is_over_p_proc"};
  std::string src = ".entry\n  push @init\n  jmp\n.code\n.proc no_p_proc body=probe\n";
  for (const char* name : kNames) src += std::string(".proc ") + name + " body=probe\n";
  src += "init:\n  set_global\n  push 0\n  stop\n";
  src += "probe:\n  push_base\n  op " + std::to_string(kProbeOpcode) +
         "\n  pop_to_base\n  pop_base\n  pop_return\n";
  return src;
}

inline void write_text(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << text;
}

class GameCoreTest : public ::testing::Test {
 protected:
  static constexpr int kViewWidth = 640;
  static constexpr int kViewHeight = 380;

  // The world model as start-up brings it up (art, the hex grid, objects
  // with the player, prototypes), then the script manager, over a copy of
  // the sample's prototypes, art, texts, scripts and data files.
  void SetUp() override {
    seen.clear();
    old_cwd_ = fs::current_path();
    data_ = dir_.path() / "data";
    fs::create_directories(data_);
    for (const char* folder : {"proto", "text", "art", "scripts", "data"}) {
      fs::path from = fs::path(VL_SAMPLE_DIR) / folder;
      if (fs::exists(from)) fs::copy(from, data_ / folder, fs::copy_options::recursive);
    }
    // The probe is listed after the sample scripts.
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(vlasm::assemble(probe_source(), bytes, error)) << error;
    sample::write_file(data_ / "scripts" / "probe.int", bytes);
    std::string lst;
    for (const auto& line : sample::sample_scripts_lst()) {
      lst += std::string(line.name) + ".int";
      if (line.local_vars > 0) lst += " # local_vars=" + std::to_string(line.local_vars);
      lst += "\n";
    }
    lst += "probe.int\n";
    write_text(data_ / "scripts" / "scripts.lst", lst);
    write_text(data_ / "text" / "english" / "game" / "editor.msg", "{506}{}{July}\n");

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
    queue_init();
    ASSERT_EQ(scr_init(), 0) << debug_.text();
    ASSERT_EQ(game_load_info(), 0);
    ASSERT_EQ(scr_game_init(), 0) << debug_.text();
    interpRegisterOpcode(kProbeOpcode, probe_opcode);
    ASSERT_EQ(scr_enable(), 0);
    probe_index_ = scr_list_size() - 1;
  }

  void TearDown() override {
    scr_game_exit();
    scr_exit();
    queue_reset();
    game_unload_info();
    obj_exit();
    proto_exit();
    art_exit();
    db_exit();
    xfile_forget_names();
    message_set_config(nullptr);
    config_exit(&game_config);
    map_script_id = -1;
    fs::current_path(old_cwd_);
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

  testsupport::TempDir dir_;
  testsupport::DebugCapture debug_;
  fs::path old_cwd_;
  fs::path data_;
  std::vector<int32_t> squares_;
  int32_t* square_rows_[3] = {};
  std::vector<uint8_t> buffer_;
  int probe_index_ = -1;
};

}  // namespace gamecore
