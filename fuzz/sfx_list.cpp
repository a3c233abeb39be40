// Fuzz target: the effect list (sound\sfx\SNDLIST.LST) read, or built from
// the folder when it is unusable, and the effect cache over it. The input is
// the list file, then after a separator the bytes of the one effect file of
// the folder. Every listed name is looked up, and the effect opened, read
// and sought through the cache.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files/db.h"
#include "platform/mem.h"
#include "scratch.h"
#include "sound/sfxcache.h"
#include "sound/sfxlist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzzscratch::files_ready()) return 0;
  const std::vector<std::string> parts = fuzzscratch::parts(data, size, 2);
  if (!fuzzscratch::put("sound/sfx/SNDLIST.LST", parts[0]) ||
      !fuzzscratch::put("sound/sfx/FX.ACM", parts[1])) {
    return 0;
  }
  xfile_forget_names();
  if (sfxc_init(kSfxcMinBytes, "sound\\sfx\\") == 0) {
    const int count = sfxl_count();
    if (count < 1 || count > kSfxListMaxCount) std::abort();
    for (int i = 0; i < count; i++) {
      const SfxListEntry* e = sfxl_entry(i);
      if (e == nullptr || !sfxl_name_is_plain(e->name)) std::abort();
      int tag = 0;
      const std::string path = std::string("sound\\sfx\\") + e->name;
      if (sfxl_name_to_tag(path.c_str(), &tag) != 0 || !sfxl_tag_is_valid(tag)) std::abort();
      char* name = nullptr;
      if (sfxl_name(tag, &name) != 0) std::abort();
      internal_free(name);
    }
    const int h = sfxc_cached_open("sound\\sfx\\fx.acm", 0);
    if (h >= 0) {
      std::vector<uint8_t> buffer(4096);
      (void)sfxc_cached_read(h, buffer.data(), unsigned(buffer.size()));
      // A read decodes from the start: a seek into a long effect costs its
      // decoding up to there, so the target stays near the start.
      (void)sfxc_cached_seek(h, -7, 1);
      (void)sfxc_cached_seek(h, 9000, 1);
      (void)sfxc_cached_read(h, buffer.data(), unsigned(buffer.size()));
      sfxc_cached_close(h);
    }
    sfxc_exit();
  }
  return 0;
}
