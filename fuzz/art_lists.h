// Art lists of one entry each under <data>/art, naming no file: every art
// lock fails, as it may for a map's objects. For the world model's fuzz
// targets.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

inline bool fuzz_write_art_lists(const std::filesystem::path& data) {
  for (const char* folder : {"items", "critters", "scenery", "walls", "tiles", "misc", "intrface",
                             "inven", "heads", "backgrnd", "skilldex"}) {
    const std::filesystem::path dir = data / "art" / folder;
    std::filesystem::create_directories(dir);
    FILE* list = std::fopen((dir / (std::string(folder) + ".lst")).c_str(), "wb");
    if (list == nullptr) return false;
    std::fputs("none.frm\n", list);
    std::fclose(list);
  }
  return true;
}
