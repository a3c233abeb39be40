// The IFF picture reader: a picture's BMHD, CMAP and BODY chunks (plain or
// run-length packed) as a texture of palette indices.
#pragma once

#include "platform/win.h"

// An IFF picture as a texture, or null. The texture comes from
// internal_malloc.
WinTexture* load_iff_texture(const char* file_name);
