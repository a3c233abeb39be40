// Fuzz target: the art lists read at start-up with the critter list's alias
// and run fields and the head list's fidget counts. The input is the
// critter list and the head list, cut at the part separator; the other
// lists hold one entry. Then every critter's alias and run flag, its art
// names with and without the alias, and every head's fidget counts and
// names are asked for.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "art_lists.h"
#include "files/config.h"
#include "files/db.h"
#include "game/game.h"
#include "scratch.h"
#include "world/art.h"

namespace {

// The entries asked for: more than any list a small input makes.
constexpr int kAskedMax = 64;
constexpr int kAliasAnims[] = {27, 29, 30, 33, 55, 57, 58, 64};
constexpr int kHeadAnims[] = {0, 1, 4, 7, 10};

bool set_up() {
  const std::string& dir = fuzzscratch::folder();
  if (!fuzz_write_art_lists(dir)) return false;
  if (config_init(&game_config) != 1) return false;
  config_set_value(&game_config, "system", "art_cache_size", 1);
  return db_init(dir.c_str(), nullptr, nullptr, 0) == 0;
}

void check_name(int fid) {
  const char* name = art_get_name(fid);
  if (name != nullptr && std::strlen(name) >= kArtPathSize) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = set_up();
  if (!ready) return 0;
  const std::vector<std::string> lists = fuzzscratch::parts(data, size, 2);
  if (!fuzzscratch::put("art/critters/critters.lst", lists[0]) ||
      !fuzzscratch::put("art/heads/heads.lst", lists[1])) {
    return 0;
  }
  if (art_init() != 0) return 0;
  const int critters = art_get_count(kArtCritters);
  for (int i = 0; i < critters && i < kAskedMax; ++i) {
    (void)art_alias_num(i);
    for (int anim : kAliasAnims) {
      const int fid = art_id(kArtCritters, i, anim, i % 11, i % 6);
      check_name(fid);
      const int alias = art_alias_fid(fid);
      if (alias != -1) check_name(alias);
      (void)art_critter_fid_should_run(fid);
    }
  }
  (void)art_alias_num(critters);
  const int heads = art_get_count(kArtHeads);
  for (int i = 0; i < heads && i < kAskedMax; ++i) {
    for (int anim : kHeadAnims) {
      const int fid = art_id(kArtHeads, i, anim, 0, 0);
      (void)art_head_fidgets(fid);
      check_name(fid);
    }
  }
  art_exit();
  return 0;
}
