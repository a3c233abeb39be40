// Fuzz target: the saved-game slot reader. The input is a slot's SAVE.DAT:
// the slot list reads its header, then the header and the rows that need no
// map objects are read in order as a load reads them (the game variables,
// the slot files block with its map copies, the second copy of the
// variables, the module blocks, the queue).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "files/config.h"
#include "files/db.h"
#include "game/game.h"
#include "game/game_input.h"
#include "game/loadsave.h"
#include "game/queue.h"
#include "rules/party_member.h"
#include "rules/perk.h"

namespace {

namespace fs = std::filesystem;

// Rows that need the objects of a map (the player's combat id and object)
// or reset the whole game (the first and the last) are left to the tests.
constexpr int kSkippedRows[] = {0, 1, 5, 26};

const fs::path& root() {
  static const fs::path path =
      fs::temp_directory_path() / ("fuzz_loadsave_slot_" + std::to_string(getpid()));
  return path;
}

bool skipped(int row) {
  for (int s : kSkippedRows) {
    if (s == row) return true;
  }
  return false;
}

bool set_up() {
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(root(), ec);
  });
  const fs::path slot = root() / "data" / "SAVEGAME" / "SLOT01";
  fs::create_directories(slot);
  for (const char* name : {"SAMPLE.SAV", "OTHER.SAV", "AUTOMAP.SAV"}) {
    std::ofstream(slot / name) << "a saved copy\n";
  }
  // The game's variables are "data\bastion13.gam" of the data folder.
  const fs::path data = root() / "data";
  fs::create_directories(data / "data");
  std::ofstream(data / "data" / "bastion13.gam")
      << "GAME_GLOBAL_VARS:\nA := 1;\nB := 2;\nC := 3;\nD := 4;\n";
  // The working folder stays as it is: the corpus folders named on the
  // command line may be relative to it.
  if (config_init(&game_config) != 1) return false;
  config_set_string(&game_config, "system", "master_patches", data.c_str());
  if (db_init(data.c_str(), nullptr, nullptr, 0) != 0) return false;
  if (game_load_info() != 0) return false;
  // The perk rows, one per party-member type (here the player's alone).
  partyMember_init();
  perk_init();
  queue_init();
  return InitLoadSave() == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = set_up();
  if (!ready) return 0;
  {
    std::ofstream out(root() / "data" / "SAVEGAME" / "SLOT01" / "SAVE.DAT", std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  GetSlotList();
  XFile* in =
      db_fopen_trusted((root() / "data" / "SAVEGAME" / "SLOT01" / "SAVE.DAT").c_str(), "rb");
  if (in == nullptr) return 0;
  if (SaveHeaderRead(0, in) == 0) {
    for (int row = 0; row < kSaveHandlerCount; row++) {
      if (skipped(row)) continue;
      if (loadsave_load_handler(row)(in) == -1) break;
    }
  }
  db_fclose(in);
  queue_reset();
  return 0;
}
