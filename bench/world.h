// The small world the rules, inventory, animation and AI benchmarks share: a folder made the
// current one, the configuration and file layer over it, the art, and the hex grid and the
// objects over a 640 x 380 view of their own; with floors, every square holds one floor and one
// roof.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "files/config.h"
#include "files/db.h"
#include "game/game.h"
#include "sample_folder.h"
#include "world/art.h"
#include "world/object.h"
#include "world/tile.h"

// A scratch folder with the sample's art, prototypes and texts.
inline std::filesystem::path bench_world_folder(const char* name) {
  return bench_sample_folder(name, {"art", "protos", "messages", "rules_texts"});
}

struct BenchWorld {
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 380;
  enum class Floors { kNone, kEverywhere };

  std::vector<uint8_t> view = std::vector<uint8_t>(kWidth * kHeight);
  std::vector<int32_t> squares = std::vector<int32_t>(3 * kSquareGridSize, (1 << 16) | 1);

  BenchWorld(const std::filesystem::path& root, Floors floors) {
    std::filesystem::current_path(root);
    config_init(&game_config);
    config_set_string(&game_config, "system", "master_patches", "data");
    config_set_string(&game_config, "system", "language", "english");
    db_init(".", nullptr, nullptr, 0);
    art_init();
    int32_t* rows[3] = {squares.data(), squares.data() + kSquareGridSize,
                        squares.data() + 2 * kSquareGridSize};
    tile_init(floors == Floors::kEverywhere ? rows : nullptr, 100, 100, 200, 200, view.data(),
              kWidth, kHeight, kWidth, nullptr);
    obj_init(view.data(), kWidth, kHeight, kWidth);
  }
};
