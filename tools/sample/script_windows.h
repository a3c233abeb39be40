// Pictures of the script windows for the sample data set and the tests: a
// background and the up, down and hover pictures of a button, each a PCX
// file with its own palette.
#pragma once

#include <vector>

#include "tools/sample/pcx.h"

namespace sample {

// Written to "art/pictures": "panel_back.pcx" (160 x 120), "button_up.pcx",
// "button_down.pcx" and "button_hover.pcx" (40 x 15).
std::vector<NamedPcx> script_window_pictures();

}  // namespace sample
