// The IFF picture reader: the background texture of the window system.
#include "platform/iff.h"

#include "files/db.h"
#include "platform/color.h"
#include "platform/mem.h"

namespace {

// Scans byte by byte for a four-letter tag; true when found.
bool find_tag(XFile* f, const char* tag) {
  int matched = 0;
  while (matched < 4) {
    const int c = db_fgetc(f);
    if (c == -1) return false;
    if (c == static_cast<unsigned char>(tag[matched])) {
      ++matched;
    } else {
      // The byte that breaks a match may itself begin the tag: in "BBMHD" the second B sets the
      // count back to 1, not 0. No tag searched here repeats its first letter, so this is enough.
      matched = (c == static_cast<unsigned char>(tag[0])) ? 1 : 0;
    }
  }
  return true;
}

bool skip(XFile* f, int n) {
  for (int i = 0; i < n; ++i) {
    if (db_fgetc(f) == -1) return false;
  }
  return true;
}

// High byte first, so 0x01 0x40 gives 320; *out is left alone when the file ends early.
bool read_u16_be(XFile* f, int* out) {
  const int hi = db_fgetc(f);
  const int lo = db_fgetc(f);
  if (hi == -1 || lo == -1) return false;
  *out = hi << 8 | lo;
  return true;
}

}  // namespace

WinTexture* load_iff_texture(const char* file_name) {
  if (file_name == nullptr) return nullptr;
  XFile* f = db_fopen(file_name, "rb");
  if (f == nullptr) return nullptr;
  WinTexture* tex = nullptr;
  uint8_t map[256];
  int width = 0;
  int height = 0;
  int compression = 0;
  // Each search goes on from where the last read stopped, so the chunks must come in the order
  // BMHD, CMAP, BODY. The four bytes skipped after a tag are its chunk length.
  bool ok = find_tag(f, "BMHD") && skip(f, 4) && read_u16_be(f, &width) && read_u16_be(f, &height);
  // An empty picture cannot be tiled.
  if (ok) ok = width > 0 && height > 0 && skip(f, 6);
  if (ok) {
    compression = db_fgetc(f);
    ok = compression != -1;
  }
  size_t count = 0;
  if (ok) {
    count = static_cast<size_t>(width) * height;
    // The size comes from the file: a picture the file cannot hold (one
    // byte a pixel plain, at most 64 pixels a byte packed) is refused before
    // anything is allocated for it.
    const long length = db_filelength(f);
    if (length > 0) {
      // A packed repeat spends two bytes on at most 128 pixels, hence 64 a byte: a file of 1000
      // bytes may hold 64000 packed pixels.
      const size_t most = static_cast<size_t>(length) * (compression == 0 ? 1 : 64);
      if (count > most) ok = false;
    }
  }
  if (ok) {
    tex = static_cast<WinTexture*>(internal_malloc(count + 4));
    ok = tex != nullptr;
  }
  if (ok) {
    tex->width = static_cast<uint16_t>(width);
    tex->height = static_cast<uint16_t>(height);
  }
  if (ok) ok = find_tag(f, "CMAP") && skip(f, 4);
  for (int i = 0; ok && i < 256; ++i) {
    const int r = db_fgetc(f);
    const int g = db_fgetc(f);
    const int b = db_fgetc(f);
    if (r == -1 || g == -1 || b == -1) {
      ok = false;
      break;
    }
    // Each component keeps its top five bits, so 255, 0, 0 becomes 31 << 10, or 31744. The map
    // then turns file indices into palette indices.
    map[i] = static_cast<uint8_t>(color_index_of((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3)));
  }
  if (ok) ok = find_tag(f, "BODY") && skip(f, 4);
  if (ok) {
    uint8_t* out = tex->pixels;
    size_t filled = 0;
    if (compression == 0) {
      while (filled < count) {
        const int c = db_fgetc(f);
        if (c == -1) {
          ok = false;
          break;
        }
        out[filled++] = map[c];
      }
    } else {
      while (filled < count) {
        const int n = db_fgetc(f);
        if (n == -1) {
          ok = false;
          break;
        }
        // A control byte n below 128 brings n + 1 literal bytes; one above 128 repeats the next
        // byte 257 - n times, so 254 gives three copies. 128 itself does nothing.
        if (n < 128) {
          for (int i = 0; i <= n; ++i) {
            const int c = db_fgetc(f);
            if (c == -1) {
              ok = false;
              break;
            }
            // A run longer than the picture is read to its end, but the surplus is dropped.
            if (filled < count) out[filled++] = map[c];
          }
          if (!ok) break;
        } else if (n > 128) {
          const int c = db_fgetc(f);
          if (c == -1) {
            ok = false;
            break;
          }
          for (int i = 0; i < 257 - n; ++i) {
            if (filled < count) out[filled++] = map[c];
          }
        }
      }
    }
  }
  db_fclose(f);
  // Failure at any step gives up the partly filled texture, so the caller owns a whole picture or
  // gets null.
  if (!ok) {
    internal_free(tex);
    return nullptr;
  }
  return tex;
}
