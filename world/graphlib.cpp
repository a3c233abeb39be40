#include "world/graphlib.h"

#include <algorithm>
#include <cstring>

#include "files/db.h"
#include "platform/color.h"
#include "platform/debug.h"
#include "platform/mem.h"

uint8_t grey_table[256];

namespace {

constexpr int kNoNode = kLzssRingSize;
constexpr int kTreeRoots = 256;
constexpr int kRingMask = kLzssRingSize - 1;
constexpr int kGroupItems = 8;
// A flag byte and eight references.
constexpr int kGroupMaxBytes = 1 + kGroupItems * 2;

// The encoder's work data. The ring is followed by a copy of its first 17
// bytes, so that comparisons may run past its end. Each position is a node
// of the binary tree of the strings starting at it, under one root per first
// byte (right[kLzssRingSize + 1 + byte]); kNoNode is a link to no node, and
// its own slot in left and parent takes the writes that the tree code makes
// through such a link.
struct LzssTree {
  uint8_t ring[kLzssRingSize + kLzssMaxMatch - 1];
  int left[kLzssRingSize + 1];
  int right[kLzssRingSize + 1 + kTreeRoots];
  int parent[kLzssRingSize + 1];
  int match_position;
  int match_length;
};

void tree_init(LzssTree* t) {
  memset(t, 0, sizeof(*t));
  for (int i = kLzssRingSize + 1; i <= kLzssRingSize + kTreeRoots; i++) t->right[i] = kNoNode;
  for (int i = 0; i < kLzssRingSize; i++) t->parent[i] = kNoNode;
  // The ring starts as blanks, and the copy of its start with it.
  memset(t->ring, kLzssBlank, kLzssFirstWrite);
  memset(t->ring + kLzssRingSize, kLzssBlank, kLzssMaxMatch - 1);
}

// Puts the string at r into the tree and finds its longest match: the first
// node on the search path to reach the longest length. A string equal for
// all 18 bytes takes the old node's place.
void tree_insert(LzssTree* t, int r) {
  const uint8_t* key = &t->ring[r];
  int p = kLzssRingSize + 1 + key[0];
  int cmp = 1;
  t->right[r] = t->left[r] = kNoNode;
  t->match_length = 0;
  for (;;) {
    if (cmp >= 0) {
      if (t->right[p] == kNoNode) {
        t->right[p] = r;
        t->parent[r] = p;
        return;
      }
      p = t->right[p];
    } else {
      if (t->left[p] == kNoNode) {
        t->left[p] = r;
        t->parent[r] = p;
        return;
      }
      p = t->left[p];
    }
    int i = 1;
    for (; i < kLzssMaxMatch; i++) {
      cmp = key[i] - t->ring[p + i];
      if (cmp != 0) break;
    }
    if (i > t->match_length) {
      t->match_position = p;
      t->match_length = i;
      if (i >= kLzssMaxMatch) break;
    }
  }
  t->parent[r] = t->parent[p];
  t->left[r] = t->left[p];
  t->right[r] = t->right[p];
  t->parent[t->left[p]] = r;
  t->parent[t->right[p]] = r;
  if (t->right[t->parent[p]] == p) {
    t->right[t->parent[p]] = r;
  } else {
    t->left[t->parent[p]] = r;
  }
  t->parent[p] = kNoNode;
}

// Takes the string at p out of the tree; a node with two children gives its
// place to its in-order predecessor.
void tree_delete(LzssTree* t, int p) {
  if (t->parent[p] == kNoNode) return;
  int q;
  if (t->right[p] == kNoNode) {
    q = t->left[p];
  } else if (t->left[p] == kNoNode) {
    q = t->right[p];
  } else {
    q = t->left[p];
    if (t->right[q] != kNoNode) {
      do {
        q = t->right[q];
      } while (t->right[q] != kNoNode);
      t->right[t->parent[q]] = t->left[q];
      t->parent[t->left[q]] = t->parent[q];
      t->left[q] = t->left[p];
      t->parent[t->left[p]] = q;
    }
    t->right[q] = t->right[p];
    t->parent[t->right[p]] = q;
  }
  t->parent[q] = t->parent[p];
  if (t->right[t->parent[p]] == p) {
    t->right[t->parent[p]] = q;
  } else {
    t->left[t->parent[p]] = q;
  }
  t->parent[p] = kNoNode;
}

// The group being made: its flag byte first, then its items.
struct LzssGroup {
  uint8_t bytes[kGroupMaxBytes];
  int size;
  uint8_t mask;
};

// Appends the group to the output unless it would pass `limit`.
bool flush_group(LzssGroup* g, uint8_t* out, int* written, int limit) {
  if (g->size > limit - *written) return false;
  memcpy(out + *written, g->bytes, size_t(g->size));
  *written += g->size;
  g->bytes[0] = 0;
  g->size = 1;
  g->mask = 1;
  return true;
}

int encode(LzssTree* t, const uint8_t* source, uint8_t* out, int length) {
  int read = 0;
  int s = 0;
  int r = kLzssFirstWrite;
  int ahead = std::min(length, kLzssMaxMatch);
  if (ahead > 0) memcpy(t->ring + r, source, size_t(ahead));
  read = ahead;
  for (int i = 1; i <= kLzssMaxMatch; i++) tree_insert(t, r - i);
  tree_insert(t, r);

  LzssGroup group = {{0}, 1, 1};
  int written = 0;
  while (ahead > 0) {
    if (t->match_length > ahead) t->match_length = ahead;
    if (t->match_length <= kLzssThreshold) {
      t->match_length = 1;
      group.bytes[0] |= group.mask;
      group.bytes[group.size++] = t->ring[r];
    } else {
      group.bytes[group.size++] = static_cast<uint8_t>(t->match_position & 0xFF);
      group.bytes[group.size++] = static_cast<uint8_t>(((t->match_position >> 4) & 0xF0) |
                                                       (t->match_length - (kLzssThreshold + 1)));
    }
    group.mask = static_cast<uint8_t>(group.mask << 1);
    if (group.mask == 0 && !flush_group(&group, out, &written, length)) return -1;

    const int matched = t->match_length;
    int i = 0;
    for (; i < matched && read < length; i++) {
      tree_delete(t, s);
      const uint8_t c = source[read++];
      t->ring[s] = c;
      if (s < kLzssMaxMatch - 1) t->ring[s + kLzssRingSize] = c;
      s = (s + 1) & kRingMask;
      r = (r + 1) & kRingMask;
      tree_insert(t, r);
    }
    for (; i < matched; i++) {
      tree_delete(t, s);
      s = (s + 1) & kRingMask;
      r = (r + 1) & kRingMask;
      if (--ahead > 0) tree_insert(t, r);
    }
  }
  if (group.size > 1 && !flush_group(&group, out, &written, length)) return -1;
  return written;
}

}  // namespace

int graphlib_compress(const uint8_t* source, uint8_t* destination, int length) {
  if (length < 0) return -1;
  auto* tree = static_cast<LzssTree*>(internal_malloc(sizeof(LzssTree)));
  if (tree == nullptr) {
    debug_printf("\nGRAPHLIB: Error allocating compression buffers!\n");
    return -1;
  }
  tree_init(tree);
  const int written = encode(tree, source, destination, length);
  internal_free(tree);
  return written;
}

int graphlib_decompress(const uint8_t* source, int source_size, uint8_t* destination, int length) {
  if (length < 0 || source_size < 0) return -1;
  auto* ring = static_cast<uint8_t*>(internal_malloc(kLzssRingSize));
  if (ring == nullptr) {
    debug_printf("\nGRAPHLIB: Error allocating decompression buffer!\n");
    return -1;
  }
  memset(ring, kLzssBlank, kLzssFirstWrite);
  memset(ring + kLzssFirstWrite, 0, kLzssRingSize - kLzssFirstWrite);

  int in = 0;
  int produced = 0;
  int r = kLzssFirstWrite;
  unsigned flags = 0;  // the flag bits left, above a marker bit in bit 8
  auto put = [&](uint8_t c) {
    destination[produced++] = c;
    ring[r] = c;
    r = (r + 1) & kRingMask;
  };
  while (produced < length) {
    flags >>= 1;
    if ((flags & 0x100) == 0) {
      if (in >= source_size) break;
      flags = source[in++] | 0xFF00u;
    }
    if (flags & 1) {
      if (in >= source_size) break;
      put(source[in++]);
      continue;
    }
    if (source_size - in < 2) break;
    const int a = source[in++];
    const int b = source[in++];
    const int position = a | ((b & 0xF0) << 4);
    const int count = (b & 0x0F) + kLzssThreshold + 1;
    for (int k = 0; k < count && produced < length; k++) put(ring[(position + k) & kRingMask]);
  }
  internal_free(ring);
  if (produced < length) {
    debug_printf("\nGRAPHLIB: Compressed data ends after %d of %d bytes!\n", produced, length);
    return -1;
  }
  return 0;
}

int graphlib_color_max(int index) {
  const int rgb = color_to_rgb555(index);
  return std::max({(rgb >> 10) & 31, (rgb >> 5) & 31, rgb & 31});
}

void graphlib_make_grey_table(int first, int last) {
  if (first < 0 || last > 255 || first > last) return;
  for (int i = first; i <= last; i++) {
    const int rgb = color_to_rgb555(i);
    const int r = (rgb >> 10) & 31, g = (rgb >> 5) & 31, b = rgb & 31;
    const int high = std::max({r, g, b});
    const int low = std::min({r, g, b});
    const int level = static_cast<int>((high + low) * 240 * (1.0 / 510));
    grey_table[i] = static_cast<uint8_t>(color_index_of(level | level << 5 | level << 10));
  }
}

void graphlib_remap_rect(uint8_t* buffer, int width, int height, int pitch) {
  for (int y = 0; y < height; y++) {
    uint8_t* row = buffer + static_cast<ptrdiff_t>(y) * pitch;
    for (int x = 0; x < width; x++) row[x] = grey_table[row[x]];
  }
}

void graphlib_bitmap_to_buf(int x0, int y0, int x1, int y1, uint8_t* dest, int dest_y,
                            const uint8_t* bitmap, int dest_x, int bitmap_width, int dest_pitch,
                            uint8_t colour) {
  const int row_bytes = bitmap_width / 8;
  for (int y = y0; y <= y1; y++) {
    const uint8_t* bits = bitmap + static_cast<ptrdiff_t>(y) * row_bytes;
    uint8_t* out = dest + static_cast<ptrdiff_t>(dest_y + y - y0) * dest_pitch + dest_x - x0;
    for (int x = x0; x <= x1; x++) {
      if (bits[x >> 3] & (0x80 >> (x & 7))) out[x] = colour;
    }
  }
}

void graphlib_translucent_blit(const uint8_t* src, int width, int height, int src_pitch,
                               uint8_t* dest, int dest_pitch, const uint8_t* table) {
  for (int y = 0; y < height; y++) {
    const uint8_t* s = src + static_cast<ptrdiff_t>(y) * src_pitch;
    uint8_t* d = dest + static_cast<ptrdiff_t>(y) * dest_pitch;
    for (int x = 0; x < width; x++) d[x] = table[(s[x] & 0x0F) * 256 + d[x]];
  }
}

void graphlib_mask_blit(const uint8_t* src, int width, int height, int src_pitch, uint8_t* dest,
                        int dest_pitch, uint8_t colour) {
  for (int y = 0; y < height; y++) {
    const uint8_t* s = src + static_cast<ptrdiff_t>(y) * src_pitch;
    uint8_t* d = dest + static_cast<ptrdiff_t>(y) * dest_pitch;
    for (int x = 0; x < width; x++) {
      if (s[x] != 0) d[x] = colour;
    }
  }
}

namespace {

// Reads up to the end of the chunk name (four characters); false at the end
// of the file.
bool find_chunk(XFile* f, const char* name) {
  uint32_t window = 0;
  const uint32_t want = uint32_t(uint8_t(name[0])) << 24 | uint32_t(uint8_t(name[1])) << 16 |
                        uint32_t(uint8_t(name[2])) << 8 | uint32_t(uint8_t(name[3]));
  int seen = 0;
  for (;;) {
    const int c = db_fgetc(f);
    if (c == -1) return false;
    window = window << 8 | uint32_t(c);
    if (++seen >= 4 && window == want) return true;
  }
}

bool skip_length(XFile* f) {
  for (int i = 0; i < 4; i++) {
    if (db_fgetc(f) == -1) return false;
  }
  return true;
}

// Places unpacked pixels: only those inside the window are written.
struct IffPlacer {
  uint8_t* out;
  int width;
  int x0, y0, x1, y1;
  int64_t index;
  const uint8_t* map;
  void put(uint8_t v) {
    const int64_t x = index % width;
    const int64_t y = index / width;
    index++;
    if (x < x0 || x > x1 || y < y0 || y > y1) return;
    *out++ = v == 0 ? 0 : map[v];
  }
};

void read_iff(XFile* f, uint8_t* out, int x0, int y0, int x1, int y1, int* width) {
  if (!find_chunk(f, "BMHD") || !skip_length(f)) return;
  const int hi = db_fgetc(f);
  const int lo = db_fgetc(f);
  if (hi == -1 || lo == -1) return;
  *width = hi << 8 | lo;

  uint8_t map[256] = {};
  if (!find_chunk(f, "CMAP") || !skip_length(f)) return;
  for (int i = 0; i < 256; i++) {
    uint8_t rgb[3];
    if (db_fread(rgb, 1, 3, f) != 3) return;
    map[i] = static_cast<uint8_t>(
        color_index_of((rgb[0] >> 3) << 10 | (rgb[1] >> 3) << 5 | (rgb[2] >> 3)));
  }

  // A picture without width has no place for its pixels.
  if (*width == 0 || !find_chunk(f, "BODY") || !skip_length(f)) return;
  IffPlacer placer = {out, *width, x0, y0, x1, y1, 0, map};
  for (;;) {
    const int c = db_fgetc(f);
    if (c == -1) return;
    if (c >= 128) {
      const int v = db_fgetc(f);
      if (v == -1) return;
      for (int n = 257 - c; n > 0; n--) placer.put(uint8_t(v));
    } else {
      for (int n = c + 1; n > 0; n--) {
        const int v = db_fgetc(f);
        if (v == -1) return;
        placer.put(uint8_t(v));
      }
    }
  }
}

}  // namespace

int graphlib_load_iff(const char* name, uint8_t* out, int, int x0, int y0, int x1, int y1) {
  XFile* f = db_fopen(name, "rb");
  if (f == nullptr) return -1;
  int width = 0;
  read_iff(f, out, x0, y0, x1, y1, &width);
  db_fclose(f);
  return width;
}
