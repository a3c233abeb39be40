// Numbered sample art kept in the file of the screen that shows it: each
// file registers its table with SAMPLE_ART_TABLE, and the art lists place
// every entry on its line of the type's list. Two entries on one line, or
// two with one file name, stop the generator: one screen's art never
// silently replaces another's.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/sample/art.h"

namespace sample {

struct ListedArt {
  int index;                       // line of the type's list
  std::string name;                // file name in art\<type>
  std::function<FrmImage()> make;  // the image
};

using ArtTableFn = std::vector<ListedArt> (*)();

bool register_art_table(const char* type, const char* owner, ArtTableFn fn);

// Every registered entry of a type, in registration order.
struct OwnedArt {
  const char* owner;
  ListedArt art;
};
std::vector<OwnedArt> registered_art(const std::string& type);

// Places the registered entries of type into lines (grown as needed).
// False, with both owners on standard error, when a line or a file name is
// taken twice (also by a line already in lines).
bool place_registered_art(const std::string& type, std::vector<std::string>& lines);

// The registered image of type/file; empty when none is registered.
FrmImage registered_art_image(const std::string& type, const std::string& file);

}  // namespace sample

// SAMPLE_ART_TABLE(owner, "intrface") { return {{119, "a.frm", make_a}, ...}; }
#define SAMPLE_ART_TABLE(owner, type)                                                      \
  static std::vector<::sample::ListedArt> SAMPLE_CONCAT(sample_art_table_, owner)();       \
  [[maybe_unused]] static const bool SAMPLE_CONCAT(sample_art_registered_, owner) =        \
      ::sample::register_art_table(type, #owner, SAMPLE_CONCAT(sample_art_table_, owner)); \
  static std::vector<::sample::ListedArt> SAMPLE_CONCAT(sample_art_table_, owner)()
