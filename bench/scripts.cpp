// The script manager on maps of growing size: one frame of the script
// callback with 100, 400 and 1,600 scripted critters (the interpreter's
// slice, one critter's per-frame procedure and the clock), and a map script
// that creates 3,000 or 15,000 scripted critters in one procedure. Both
// report the time per critter, which stays flat when the cost is linear.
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
#include "game/intextra.h"
#include "game/queue.h"
#include "int/intrpret.h"
#include "rules/perk.h"
#include "rules/stat.h"
#include "tools/asm/asm.h"
#include "tools/sample/game_scripts.h"
#include "tools/sample/protos.h"
#include "tools/sample/sample.h"
#include "world/art.h"
#include "world/object.h"
#include "world/proto.h"
#include "world/tile.h"

namespace {

namespace fs = std::filesystem;

// The sample data, written once for the whole program.
const fs::path& sample_root() {
  static const fs::path root = [] {
    fs::path r = fs::temp_directory_path() / ("bench_scripts_" + std::to_string(getpid()));
    sample::write_all(r);
    // Registered before root is fully constructed, so at exit root is destroyed before this
    // handler runs. The handler therefore builds the path again from the process id, and the
    // error_code overload keeps a failed removal from throwing.
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(fs::temp_directory_path() / ("bench_scripts_" + std::to_string(getpid())), ec);
    });
    return r;
  }();
  return root;
}

// Brings up the global game state in the constructor and takes it down in the destructor, so only
// one may exist at a time. The destructor runs in full even when setup stopped early; callers must
// test ok before using the map.
struct ScriptedMap {
  explicit ScriptedMap(int critter_count) {
    const fs::path& root = sample_root();
    old_cwd = fs::current_path();
    fs::current_path(root);
    config_init(&game_config);
    config_set_string(&game_config, "system", "language", "english");
    config_set_string(&game_config, "system", "master_patches", "data");
    message_set_config(&game_config);
    // The world model as start-up brings it up, for the player's object.
    squares.assign(3 * kSquareGridSize, (1 << 16) | 1);
    // The three rows point into the single squares allocation, so squares must not be resized
    // after this.
    for (int e = 0; e < 3; ++e) square_rows[e] = squares.data() + e * kSquareGridSize;
    view.assign(kViewWidth * kViewHeight, 0);
    ok = db_init(root.c_str(), nullptr, nullptr, 0) == 0 && art_init() == 0;
    if (ok) {
      tile_init(square_rows, 100, 100, 200, 200, view.data(), kViewWidth, kViewHeight, kViewWidth,
                nullptr);
    }
    // The && chain keeps the start-up order and stops at the first failure, leaving ok false and
    // the later systems uninitialised.
    ok = ok && obj_init(view.data(), kViewWidth, kViewHeight, kViewWidth) == 0 &&
         stat_init() == 0 && perk_init() == 0 && proto_init() == 0 && queue_init() == 0 &&
         scr_init() == 0 && game_load_info() == 0 && scr_game_init() == 0 && scr_enable() == 0;
    if (ok) {
      intextra_init();
      intextra_reset_state();
    }
    // Sized once before the loop because each script keeps a pointer to its critter; growing the
    // vector later would leave those owners dangling.
    critters.resize(size_t(critter_count));
    const int guard = sample::sample_script_index("vlguard");
    for (int i = 0; ok && i < critter_count; ++i) {
      Object& critter = critters[size_t(i)];
      critter.id = i + 1;
      critter.tile = 2000 + i;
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
  }
  // A copy would hold row pointers into the other object's squares and shut the global systems
  // down a second time.
  ScriptedMap(const ScriptedMap&) = delete;
  ScriptedMap& operator=(const ScriptedMap&) = delete;
  static constexpr int kViewWidth = 640;
  static constexpr int kViewHeight = 380;
  fs::path old_cwd;
  std::vector<int32_t> squares;
  int32_t* square_rows[3] = {};
  std::vector<uint8_t> view;
  std::vector<Object> critters;
  bool ok = false;
};

void BM_ScriptFrame(benchmark::State& state) {
  const int critters = int(state.range(0));
  ScriptedMap map(critters);
  if (!map.ok) {
    state.SkipWithError("the scripted map could not be set up");
    return;
  }
  for (auto _ : state) scr_frame_callback();
  // An inverted rate gives seconds per critter: 400 critters over 1,000 frames in 2 s is 200,000 a
  // second, shown as 5 microseconds.
  state.counters["s/critter"] =
      benchmark::Counter(double(critters) * double(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScriptFrame)->Arg(100)->Arg(400)->Arg(1600);

// A map-script procedure that creates `count` scripted critters, one to a
// hex along the map, and ends.
std::string creation_script(int count) {
  // The script passes the index plus one to the creating opcode, whereas ScriptedMap stores the
  // plain index in list_index.
  const int guard = sample::sample_script_index("vlguard") + 1;
  const std::string n = std::to_string(count);
  // Global 0 counts the critters, starting from the 0 pushed after set_global, and each hex is 2 *
  // counter + 1000. For a count of 3 the hexes are 1000, 1002 and 1004; then 3 < 3 fails and
  // control goes to done. The test comes after the creation, so a count of 0 would still create
  // one.
  return ".proc start\nstart:\n  set_global\n  push 0\nloop:\n"
         "  push " +
         std::to_string(sample::kSampleBot) +
         "\n  push 0\n  fetch_global\n  push 2\n  mul\n  push 1000\n  add\n"
         "  push 0\n  push " +
         std::to_string(guard) +
         "\n  op 0x80B7\n  pop\n"
         "  push 0\n  fetch_global\n  push 1\n  add\n  push 0\n  store_global\n"
         "  push @done\n  push 0\n  fetch_global\n  push " +
         n + "\n  less\n  if\n  push @loop\n  jmp\ndone:\n  stop\n";
}

void BM_CreateObjectsFromScript(benchmark::State& state) {
  const int count = int(state.range(0));
  std::vector<uint8_t> bytes;
  std::string error;
  // Assembled once before the loop, since every pass can load the same bytes.
  if (!vlasm::assemble(creation_script(count), bytes, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    {
      // Each pass gets a fresh world with no critters of its own. The enclosing block ends before
      // timing resumes, so the teardown is not measured either.
      ScriptedMap map(0);
      // As while a map loads: nothing is drawn (the drawing is measured on
      // its own in map_view).
      tile_disable_refresh();
      Program* p = map.ok ? programLoadImage("create.int", bytes.data(), bytes.size()) : nullptr;
      if (p == nullptr) {
        state.SkipWithError("the map could not be set up");
        return;
      }
      // Counted after setup, so the check below sees only what this program adds.
      const int before = scr_type_count(kScriptCritter);
      state.ResumeTiming();
      programExecute(p, -1);
      state.PauseTiming();
      // A script that stopped early would otherwise report a falsely low time per object.
      if (scr_type_count(kScriptCritter) != before + count) {
        state.SkipWithError("the script did not create every critter");
        programFree(p);
        return;
      }
      // Freed while the map is still alive, before its destructor closes the script system.
      programFree(p);
    }
    state.ResumeTiming();
  }
  state.counters["s/object"] =
      benchmark::Counter(double(count) * double(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// One fixed iteration keeps the library from repeating the long untimed setup to reach its minimum
// measuring time.
BENCHMARK(BM_CreateObjectsFromScript)
    ->Arg(3000)
    ->Arg(15000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
