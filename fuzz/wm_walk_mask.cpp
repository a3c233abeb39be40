// Fuzz target: a world tile's walk mask "data\\vlcliffs.msk", read on first
// use by the blocking query, over the sample's tables.
#include "wm_tables.h"

namespace {

bool set_up() {
  static const std::string maps = wmfuzz::sample_table("maps.txt");
  static const std::string city = wmfuzz::sample_table("city.txt");
  static const std::string world = wmfuzz::sample_table("worldmap.txt");
  if (!fuzzscratch::files_ready() || !fuzzscratch::put("data/maps.txt", maps) ||
      !fuzzscratch::put("data/city.txt", city) || !fuzzscratch::put("data/worldmap.txt", world)) {
    return false;
  }
  xfile_forget_names();
  return wm_config_read(nullptr) == 0 && !wm_tables().tiles.empty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = set_up();
  if (!ready) return 0;
  if (!fuzzscratch::put("data/vlcliffs.msk", data, size)) return 0;
  xfile_forget_names();
  for (WorldTile& tile : wm_tables().tiles) {
    tile.mask.clear();
    tile.mask_tried = false;
  }
  int blocked = 0;
  const int w = wm_world_width();
  const int h = wm_world_height();
  for (int y = -1; y <= h; y += 7) {
    for (int x = -1; x <= w; x += 5) blocked += wmIsBlocked(x, y);
  }
  // A mask of any size but the one is never used.
  if (size != static_cast<size_t>(kWmMaskSize) && blocked != 0) __builtin_trap();
  return 0;
}
