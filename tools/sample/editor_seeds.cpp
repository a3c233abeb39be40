// Seeds of the character editor's saved-block fuzz target: a block as the
// game writes it, one whose level and free-perk byte are out of range, and
// one cut short.
#include <vector>

#include "tools/sample/sample.h"

SAMPLE_WRITER(editor_seeds, sample::kRankLast) {
  const sample::fs::path blocks = sample::seed_dir(root, "editor_block");
  std::vector<uint8_t> block;
  sample::put_be32(block, 4);
  block.push_back(1);
  if (!sample::write_file(blocks / "saved.bin", block)) return false;
  std::vector<uint8_t> damaged;
  sample::put_be32(damaged, 0xfffffff0u);
  damaged.push_back(9);
  if (!sample::write_file(blocks / "damaged.bin", damaged)) return false;
  return sample::write_file(blocks / "short.bin", std::vector<uint8_t>{0, 0, 1});
}
