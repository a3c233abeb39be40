// Reviewed screens kept in tests/e2e/golden/: a screen dump (header, palette
// and 640x480 pixels) compared exactly with its picture.
//
// To accept a changed picture after reviewing it, run the test with
// VL_UPDATE_GOLDEN=1: the picture is written anew, together with a PPM copy
// beside the build's test folder to look at.
#pragma once

#include <string>

namespace e2e {

// Expects `dump` to be the reviewed picture `name` (or writes it anew).
void expect_screen(const char* name, const std::string& dump);

}  // namespace e2e
