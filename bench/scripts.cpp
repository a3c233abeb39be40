// One frame of the script callback on a map with 100 scripted critters:
// the interpreter's slice, one critter's per-frame procedure and the clock.
#include "game/scripts.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/config.h"
#include "files/db.h"
#include "files/message.h"
#include "game/game.h"
#include "game/game_input.h"
#include "game/queue.h"
#include "rules/perk.h"
#include "rules/stat.h"
#include "tools/sample/game_scripts.h"
#include "tools/sample/sample.h"
#include "world/art.h"
#include "world/object.h"
#include "world/proto.h"
#include "world/tile.h"

namespace {

namespace fs = std::filesystem;

constexpr int kCritters = 100;

struct ScriptedMap {
  ScriptedMap() {
    root = fs::temp_directory_path() / ("bench_scripts_" + std::to_string(getpid()));
    old_cwd = fs::current_path();
    ok = sample::write_all(root);
    fs::current_path(root);
    config_init(&game_config);
    config_set_string(&game_config, "system", "language", "english");
    config_set_string(&game_config, "system", "master_patches", "data");
    message_set_config(&game_config);
    // The world model as start-up brings it up, for the player's object.
    squares.assign(3 * kSquareGridSize, (1 << 16) | 1);
    for (int e = 0; e < 3; ++e) square_rows[e] = squares.data() + e * kSquareGridSize;
    view.assign(kViewWidth * kViewHeight, 0);
    ok = ok && db_init(root.c_str(), nullptr, nullptr, 0) == 0 && art_init() == 0;
    if (ok) {
      tile_init(square_rows, 100, 100, 200, 200, view.data(), kViewWidth, kViewHeight, kViewWidth,
                nullptr);
    }
    ok = ok && obj_init(view.data(), kViewWidth, kViewHeight, kViewWidth) == 0 &&
         stat_init() == 0 && perk_init() == 0 && proto_init() == 0 && queue_init() == 0 &&
         scr_init() == 0 && game_load_info() == 0 && scr_game_init() == 0 && scr_enable() == 0;
    critters.resize(kCritters);
    int guard = sample::sample_script_index("vlguard");
    for (int i = 0; ok && i < kCritters; ++i) {
      Object& critter = critters[size_t(i)];
      critter.id = i + 1;
      critter.tile = 20000 + i;
      int sid = -1;
      Script* script = nullptr;
      ok = scr_new(&sid, kScriptCritter) == 0 && scr_ptr(sid, &script) == 0;
      if (!ok) break;
      script->list_index = guard;
      script->owner = &critter;
      critter.sid = sid;
      exec_script_proc(sid, kScriptProcStart);  // loads every program up front
    }
  }
  ~ScriptedMap() {
    scr_game_exit();
    scr_exit();
    queue_reset();
    game_unload_info();
    obj_exit();
    proto_exit();
    art_exit();
    db_exit();
    message_set_config(nullptr);
    config_exit(&game_config);
    fs::current_path(old_cwd);
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  static constexpr int kViewWidth = 640;
  static constexpr int kViewHeight = 380;
  fs::path root;
  fs::path old_cwd;
  std::vector<int32_t> squares;
  int32_t* square_rows[3] = {};
  std::vector<uint8_t> view;
  std::vector<Object> critters;
  bool ok = false;
};

void BM_ScriptFrameWith100Critters(benchmark::State& state) {
  ScriptedMap map;
  if (!map.ok) {
    state.SkipWithError("the scripted map could not be set up");
    return;
  }
  for (auto _ : state) scr_frame_callback();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScriptFrameWith100Critters);

}  // namespace
