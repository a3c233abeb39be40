// Loads arbitrary bytes as a colour-table file, then uses the tables: loads
// of short, long and damaged files must stay inside their buffers.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/color.h"

namespace {

std::string folder;

intptr_t open_file(const char* name, int) {
  FILE* f = std::fopen((folder + "/" + name).c_str(), "rb");
  return f != nullptr ? reinterpret_cast<intptr_t>(f) : -1;
}
intptr_t read_file(intptr_t file, void* buffer, size_t size) {
  return intptr_t(std::fread(buffer, 1, size, reinterpret_cast<FILE*>(file)));
}
int close_file(intptr_t file) { return std::fclose(reinterpret_cast<FILE*>(file)); }

bool setup() {
  char dir[] = "/tmp/vl-fuzz-color-XXXXXX";
  if (mkdtemp(dir) == nullptr) std::abort();
  folder = dir;
  color_set_file_hooks(open_file, read_file, close_file);
  color_get_blend_table(3);  // rebuilt by every load
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = setup();
  (void)ready;
  FILE* f = std::fopen((folder + "/color.pal").c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  if (color_load_table("color.pal") != 1) return 0;
  volatile int sum = 0;
  for (int c = 0; c < 256; c += 17) {
    sum = sum + color_intensity(c * 0x201, c) + color_mix_add(c, 255 - c) + color_mix_mul(c, c) +
          color_to_rgb555(c) + color_index_of(c * 129);
  }
  const int color = int(size & 0xFF);
  const uint8_t* blend = color_get_blend_table(color);
  if (blend != nullptr) sum = sum + blend[15 * 256 + 255];
  color_free_blend_table(color);
  color_set_system_palette(color_get_palette());
  return 0;
}
