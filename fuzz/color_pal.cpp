// Loads arbitrary bytes as a colour-table file, then uses the tables: loads
// of short, long and damaged files must stay inside their buffers. The file
// is read from memory through the colour module's file hooks, which are set
// once.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/color.h"

namespace {

const uint8_t* input = nullptr;
size_t input_size = 0;
size_t input_at = 0;
bool input_open = false;

intptr_t open_file(const char*, int) {
  if (input_open) return -1;
  input_open = true;
  input_at = 0;
  return 1;
}
intptr_t read_file(intptr_t, void* buffer, size_t size) {
  size_t n = std::min(size, input_size - input_at);
  if (n > 0) std::memcpy(buffer, input + input_at, n);
  input_at += n;
  return intptr_t(n);
}
int close_file(intptr_t) {
  input_open = false;
  return 0;
}

bool setup() {
  color_set_file_hooks(open_file, read_file, close_file);
  color_get_blend_table(3);  // rebuilt by every load
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = setup();
  (void)ready;
  input = data;
  input_size = size;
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
