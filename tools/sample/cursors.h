// Sample mouse cursors in "art/cursors": a static pointer with its
// definition file, and an animated cursor of eight frames with its own.
// The pieces are public so that tests can build variants.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/sample/pcx.h"

namespace sample {

constexpr int kCursorFrames = 8;
constexpr int kCursorSize = 8;

// The cursor images' palette (8-bit components): entry 0 black and entries
// 1 .. 8 the colours of eight entries of the sample palette's colour cube,
// listed in kCursorColorIndex.
std::vector<uint8_t> cursor_palette();
// The sample palette entries that cursor palette entries 1 .. 8 match.
extern const uint8_t kCursorColorIndex[kCursorFrames];

// Frame k of the animation: 8 x 8, a ring of colour k + 1 around a
// transparent middle (index 0).
PcxPicture cursor_frame(int k);
// The static pointer: 8 x 8, a triangle of colour 1 edged with colour 2.
PcxPicture cursor_pointer();
// The definition files' texts.
std::string cursor_pointer_definition();  // "pointer.pcx 3 4"
std::string cursor_spinner_definition();  // "anim 8 1.0" and the frames, hot spot (k, 7 - k)

}  // namespace sample
