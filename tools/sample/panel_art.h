// The sample interface art of the skilldex and the elevator panel, by
// interface art number: the list lines they take and their images.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/sample/art.h"

namespace sample {

// The interface list's line numbers and file names of the panels' art.
std::vector<std::pair<int, std::string>> panel_art_lines();
// The image of one of those files (by file name); empty for another name.
FrmImage panel_art_image(const std::string& file);

}  // namespace sample
