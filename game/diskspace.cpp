#include "game/diskspace.h"

#include <climits>
#include <cstdint>

#include "files/config.h"
#include "game/game.h"
#include "platform/host/host.h"

int diskspace_free_kb(int* kilobytes) {
  // The file system of the configured patch folder; the current folder when
  // none is set.
  char* patches = nullptr;
  const char* path = ".";
  if (config_get_string(&game_config, "system", "patches", &patches) == 1 && patches != nullptr &&
      patches[0] != '\0') {
    path = patches;
  }
  int64_t bytes = host_free_disk_space(path);
  if (bytes < 0) return -1;
  int64_t kb = bytes / 1024;
  *kilobytes = kb > INT_MAX ? INT_MAX : static_cast<int>(kb);
  return 0;
}
