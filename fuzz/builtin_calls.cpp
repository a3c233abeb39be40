// Fuzz target: random calls of the game's built-ins with random arguments
// (numbers, tiles, elevations, live, stale and forged object handles, texts
// and floats) from the script of a critter, against the sample's world.
// Every call must leave exactly its result on the stack or stop the
// script with its run-time error. A conversation runs meanwhile, so that
// the dialogue built-ins build replies and options and answer to a partner
// that other built-ins may destroy.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "files/config.h"
#include "files/db.h"
#include "files/message.h"
#include "game/anim.h"
#include "game/game.h"
#include "game/game_input.h"
#include "game/intextra_internal.h"
#include "game/main.h"
#include "game/queue.h"
#include "game/scripts.h"
#include "int/intrpret.h"
#include "platform/debug.h"
#include "rules/party_member.h"
#include "rules/perk.h"
#include "rules/stat.h"
#include "screens/worldmap/worldmap.h"
#include "tools/asm/asm.h"
#include "ui/gdialog.h"
#include "ui/gdialog_internal.h"
#include "world/art.h"
#include "world/map.h"
#include "world/object.h"
#include "world/object_query.h"
#include "world/proto.h"
#include "world/tile.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMiddle = 20100;
// Sample pids the world is kept stocked with: a critter, a crate, a door, an
// exit grid, a pistol and a coat.
constexpr int32_t kPids[] = {0x01000001, 0x00000006, 0x02000001,
                             0x05000010, 0x00000002, 0x00000004};
constexpr int kPidCount = int(std::size(kPids));
constexpr int kStock = 12;

std::vector<uint8_t> view(640 * 380);
std::vector<int32_t> squares(3 * kSquareGridSize, (1 << 16) | 1);
int32_t* square_rows[3];
Program* program = nullptr;
std::vector<int32_t> stale;

const fs::path& root() {
  static const fs::path path =
      fs::temp_directory_path() / ("fuzz_builtin_calls_" + std::to_string(getpid()));
  return path;
}

int count_objects() {
  int n = 0;
  for (Object* o = obj_find_first(); o != nullptr; o = obj_find_next()) ++n;
  return n;
}

void restock(int seed) {
  for (int n = count_objects(); n < kStock; ++n, ++seed) {
    Object* o = nullptr;
    if (obj_pid_new(&o, kPids[seed % kPidCount]) == -1) return;
    obj_move_to_tile(o, kMiddle + (seed % 40) - 20 + 200 * (seed % 7), seed % 3, nullptr);
  }
}

// The running script's record, owned by a live critter when there is one.
void attach() {
  if (scr_find_sid_from_program(program) != -1) return;
  Object* owner = nullptr;
  for (Object* o = obj_find_first(); o != nullptr && owner == nullptr; o = obj_find_next()) {
    if (o->pid == kPids[0]) owner = o;
  }
  int sid = -1;
  Script* script = nullptr;
  if (scr_new(&sid, kScriptCritter) == -1 || scr_ptr(sid, &script) == -1) return;
  script->program = program;
  script->flags |= kScriptLoaded;
  script->owner = owner;
  if (owner != nullptr) owner->sid = sid;
}

// The record's target (what picking up, dropping and using act for): the
// n-th live object, or none.
void aim(uint8_t byte) {
  Script* script = nullptr;
  if (scr_ptr(scr_find_sid_from_program(program), &script) == -1) return;
  int n = byte % (kStock + 1);
  Object* o = nullptr;
  if (n < kStock) {
    o = obj_find_first();
    for (; o != nullptr && n > 0; --n) o = obj_find_next();
  }
  script->target = o;
}

bool set_up_steps();
bool set_up() {
  const bool ok = set_up_steps();
  if (!ok) std::fprintf(stderr, "fuzz_builtin_calls: set-up failed\n");
  return ok;
}
bool set_up_steps() {
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(root(), ec);
  });
  const fs::path data = root() / "data";
  // A folder left by an earlier run that ended without its exit handler.
  std::error_code ec;
  fs::remove_all(root(), ec);
  fs::create_directories(data);
  for (const char* part : {"proto", "text", "art", "scripts", "data"}) {
    const fs::path from = fs::path(VL_SAMPLE_DIR) / part;
    if (fs::exists(from)) fs::copy(from, data / part, fs::copy_options::recursive);
  }
  // The working folder stays as it is: the corpus folders named on the
  // command line may be relative to it.
  if (config_init(&game_config) != 1) return false;
  config_set_string(&game_config, "system", "language", "english");
  config_set_string(&game_config, "system", "master_patches", data.c_str());
  config_set_value(&game_config, "preferences", "language_filter", 0);
  message_set_config(&game_config);
  if (db_init(data.c_str(), nullptr, nullptr, 0) != 0 || art_init() != 0) return false;
  for (int e = 0; e < 3; ++e) square_rows[e] = squares.data() + e * kSquareGridSize;
  tile_init(square_rows, 100, 100, 200, 200, view.data(), 640, 380, 640, nullptr);
  if (obj_init(view.data(), 640, 380, 640) != 0 || stat_init() != 0 || perk_init() != 0 ||
      proto_init() != 0)
    return false;
  obj_move_to_tile(obj_dude, kMiddle, 0, nullptr);
  queue_init();
  if (anim_init() != 0) return false;
  if (scr_init() != 0 || game_load_info() != 0 || scr_game_init() != 0) return false;
  intextra_init();
  gdialog_init();
  // The world map's tables and start state ("worldmap.dat" goes to the
  // folder above), which the multiplexed built-ins query and change.
  if (wmWorldMap_init() != 0) return false;
  map_alloc_global_vars(16);
  std::vector<uint8_t> bytes;
  std::string error;
  if (!vlasm::assemble(".proc start\nstart:\n  stop\n", bytes, error)) return false;
  program = programLoadImage("fuzz.int", bytes.data(), bytes.size());
  return program != nullptr;
}

// Every input starts from the same world, so that an input that fails fails
// alone: no sequences or requests, no party, nothing carried, only the
// player and the see-through object on the map, no handles kept from before,
// the game going on (a built-in may end it).
void reset_world() {
  game_quit_state = 0;
  anim_reset();
  scripts_clear_requests();
  partyMemberRemoveAll();
  for (Object* keep : {obj_dude, obj_see_through}) {
    obj_inventory_free(keep);
    keep->flags |= kObjectNoRemove | kObjectNoSave;
  }
  obj_remove_all();
  for (Object* keep : {obj_dude, obj_see_through}) {
    if (obj_move_to_tile(keep, kMiddle, 0, nullptr) != 0) obj_connect(keep, kMiddle, 0, nullptr);
  }
  stale.clear();
  wmWorldMap_reset();
  // A conversation runs with a critter of the map (no screen: no windows
  // here), its exchange empty; the dialogue built-ins build on it.
  gdialogBeginExchange(nullptr);
  gdialogSetReply(nullptr, -1, -1);
  gdialog_talker() = DialogTalker{};
  gdialog::state() = gdialog::State{};
  gdialog::state().active = 1;
  game_request_mode(kGameModeDialogDone);
  game_settle_mode();
}

// The conversation's partner: the first critter once the map is stocked.
void talk_to_a_critter() {
  if (gdialog::state().partner != nullptr) return;
  for (Object* o = obj_find_first(); o != nullptr; o = obj_find_next()) {
    if (o->pid == kPids[0]) {
      gdialog::state().partner = o;
      gdialog_talker().partner = o;
      return;
    }
  }
}

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t byte() { return at < size ? data[at++] : 0; }
  int32_t word() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | byte();
    return int32_t(v);
  }
  bool done() const { return at >= size; }
};

// One argument of the letter's kind, or now and then of another.
void push_arg(Reader& in, char letter) {
  const uint8_t kind = in.byte();
  switch (kind % 10) {
    case 0:
      programPushInt(program, in.byte() - 8);
      break;
    case 1:
      programPushInt(program, kMiddle + int8_t(in.byte()));
      break;
    case 2:
      programPushInt(program, in.word());
      break;
    case 3: {
      // A live object, the n-th on the map.
      int n = in.byte() % kStock;
      Object* o = obj_find_first();
      for (; o != nullptr && n > 0; --n) o = obj_find_next();
      programPushInt(program, obj_to_handle(o != nullptr ? o : obj_dude));
      break;
    }
    case 4:
      programPushInt(program, stale.empty() ? 0 : stale[in.byte() % stale.size()]);
      break;
    case 5:
      programPushInt(program, obj_to_handle(obj_dude));
      break;
    case 6:
      programPushString(program, in.byte() % 2 ? "sample" : "");
      break;
    case 7:
      programPushFloat(program, 1.5f);
      break;
    default:
      if (letter == 's') {
        programPushString(program, "text");
      } else {
        programPushInt(program, in.byte());
      }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = set_up();
  if (!ready) return 0;
  reset_world();
  Reader in{data, size};
  for (int calls = 0; calls < 48 && !in.done(); ++calls) {
    restock(int(in.at));
    talk_to_a_critter();
    attach();
    aim(in.byte());
    const uint16_t opcode = uint16_t(kIntextraFirstOpcode + in.byte() % kIntextraOpcodeCount);
    const intextra::Builtin* row = intextra::builtin_of(opcode);
    // Handles of objects that may go: remembered to come back as stale.
    for (Object* o = obj_find_first(); o != nullptr; o = obj_find_next()) {
      if (stale.size() < 64) stale.push_back(obj_to_handle(o));
    }
    program->dataPos = 0;
    program->flags = 0;
    program->opcode = opcode;
    for (const char* a = row->args; *a != '\0'; ++a) push_arg(in, *a);
    bool stopped = false;
    try {
      interpGetOpcode(opcode)(program);
    } catch (const ScriptRuntimeError&) {
      stopped = true;
    }
    if (!stopped && program->dataPos != (row->result == 'n' ? 0 : 6)) std::abort();
    if ((program->flags & kProgBlocked) != 0) std::abort();
  }
  programCollectStrings(program);
  return 0;
}
