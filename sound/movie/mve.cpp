/*
 * Plays the opcode stream of an .mve file, with its state in the one object g_player. PrepMovie
 * checks the file header and loads the first chunk; StepMovie then carries out opcodes until one
 * shows a frame, and RunMovie repeats that with the control function asked between frames. The
 * buffer holds one chunk and the header of the next, so the file is read straight through without
 * seeking. Video opcodes decode into a pair of surfaces, and the current one goes to the show
 * callback. An error ends the movie, but buffer and surfaces stay until ReleaseMovie.
 */
#include "sound/movie/mve.h"

#include <algorithm>
#include <cstring>

#include "sound/movie/mve_internal.h"
#include "sound/movie/mvedecode.h"

namespace {

MoviePlayer g_player;

constexpr char kSignature[20] = "Quillmark MVE File\x1A";  // and its 0 byte
constexpr int kHeaderSize = 26;
constexpr int kVersion = 0x0100;
constexpr int kCheckSum = 0x1233;
// An opcode starts with a 16-bit body length, its type and its version. A chunk header has the
// same size, with the body length in front.
constexpr int kOpHeader = 4;
// Counted in the capacity, so a chunk up to 100 bytes longer than the one the buffer was made for
// still fits.
constexpr int kReadSlack = 100;
constexpr int kPaletteEntries = 256;
// Palette parts have six bits.
constexpr int kMostComponent = 63;

// Opcode types.
enum Op {
  kOpEndStream = 0,
  kOpEndChunk = 1,
  kOpTimer = 2,
  kOpAudioSetup = 3,
  kOpFrameSync = 4,
  kOpVideoSetup = 5,
  kOpMapFrame = 6,
  kOpShowFrame = 7,
  kOpAudioData = 8,
  kOpAudioSilence = 9,
  kOpVideoMode = 10,
  kOpGradient = 11,
  kOpPalette = 12,
  kOpPackedPalette = 13,
  kOpChangeMask = 14,
  kOpDecodingMap = 15,
  kOpMaskedFrame = 16,
  kOpBlockFrame = 17,
};

// Audio set-up flags.
constexpr int kAudioStereo = 1;
constexpr int kAudio16 = 2;
constexpr int kAudioCompressed = 4;

// Video data opcodes: the rectangle and flags ahead of the data.
constexpr size_t kVideoFields = 14;

// Low byte first, put together from bytes, so the address needs no alignment: 0x34 0x12 is 0x1234.
uint16_t u16(const uint8_t* b) { return uint16_t(b[0] | b[1] << 8); }
uint32_t u32(const uint8_t* b) { return uint32_t(u16(b)) | uint32_t(u16(b + 2)) << 16; }

// Defaults in place of null callbacks, which spare a check before each call.
void noop_show(MovieSurface*, int, int, int, int, int, int, int, int) {}
void noop_palette(const uint8_t*, int, int) {}
int go_on() { return 0; }

// Replaces the buffer when it is too small and does not copy it, so the old contents are lost.
bool ensure_buffer(size_t n) {
  MoviePlayer& p = g_player;
  if (p.capacity >= n && p.buffer != nullptr) return true;
  if (p.alloc == nullptr) return false;
  // Blocks that were not allocated here are not freed.
  if (p.owned && p.buffer != nullptr && p.free != nullptr) p.free(p.buffer);
  p.buffer = nullptr;
  p.capacity = 0;
  p.owned = false;
  // Both point into the buffer that has just been given up.
  p.mask = p.map = nullptr;
  uint8_t* block = static_cast<uint8_t*>(p.alloc(n + kReadSlack));
  if (block == nullptr) return false;
  p.buffer = block;
  p.capacity = n + kReadSlack;
  p.owned = true;
  return true;
}

bool read_bytes(size_t n) {
  MoviePlayer& p = g_player;
  if (!ensure_buffer(n) || p.read == nullptr) return false;
  return p.read(p.file, p.buffer, uint32_t(n)) != 0;
}

// Reads the chunk the saved header announces, and the header after it.
bool read_chunk() {
  MoviePlayer& p = g_player;
  // With a body of 500 bytes, 504 are read and bytes 500..503 become the next header. The last
  // chunk therefore needs four bytes after it too.
  const size_t body = u16(p.next_header);
  // A mask or map belongs to its own chunk: the read below overwrites the bytes these point to.
  p.mask = p.map = nullptr;
  p.mask_size = p.map_size = 0;
  // Stays 0 if the read fails, so no old opcodes can be run.
  p.chunk_size = 0;
  if (!read_bytes(body + kOpHeader)) return false;
  std::memcpy(p.next_header, p.buffer + body, kOpHeader);
  p.chunk_size = body;
  p.next_op = 0;
  return true;
}

// After this StepMovie answers kMovieNotPrepared until another PrepMovie.
int fail(int code) {
  EndMovie();
  return code;
}

void release_surfaces() {
  MoviePlayer& p = g_player;
  // Must go through the table that created the surfaces, which is why SetMovieDirectDraw calls
  // this before it changes tables.
  if (p.direct_draw != nullptr) {
    if (p.current != nullptr) p.direct_draw->release(p.current);
    if (p.previous != nullptr) p.direct_draw->release(p.previous);
  }
  p.current = p.previous = nullptr;
  p.current_pixels = p.previous_pixels = nullptr;
}

// Locks both surfaces or neither: if the second lock fails, the first is undone.
bool lock_buffers() {
  MoviePlayer& p = g_player;
  if (p.current == nullptr || p.previous == nullptr) return false;
  p.current_pixels = p.direct_draw->lock(p.current);
  if (p.current_pixels == nullptr) return false;
  p.previous_pixels = p.direct_draw->lock(p.previous);
  if (p.previous_pixels == nullptr) {
    p.direct_draw->unlock(p.current);
    p.current_pixels = nullptr;
    return false;
  }
  return true;
}

void unlock_buffers() {
  MoviePlayer& p = g_player;
  p.direct_draw->unlock(p.current);
  p.direct_draw->unlock(p.previous);
  p.current_pixels = p.previous_pixels = nullptr;
}

// The width a frame needs on the screen, in pixels.
long needed_width(long row_bytes, bool true_colour) {
  // Rounded down to a multiple of 16 after scaling. A 480-byte row at scale 3 needs 640, and a
  // 648-byte row at scale 4 also counts as 640. True colour halves the bytes to get pixels.
  long w = (row_bytes * 4 / g_player.scale) / 16 * 16;
  return true_colour ? w / 2 : w;
}

// The video set-up opcode: 0, or the result code.
int video_setup(int width, int height, int multiplicity, int true_colour) {
  MoviePlayer& p = g_player;
  if (width == 0 || height == 0 || multiplicity == 0) return kMovieInvalid;
  // The fit comes first, so that no set-up allocates more than a screen.
  const long row_bytes = long(width) * 8 * (true_colour ? 2 : 1);
  // Sizes come in blocks of 8 x 8: 80 by 60 with multiplicity 1 is 640 x 480. A non-zero mode
  // halves the lines.
  long lines = long(height) * 8 * multiplicity;
  if (p.mode != 0) lines /= 2;
  if (true_colour && p.hicolour == 0) return kMovieScreenTooSmall;
  // A negative position asks for centring in show_picture and counts as 0 in this check.
  if (std::max(p.x, 0) + needed_width(row_bytes, true_colour != 0) > p.screen_width ||
      std::max(p.y, 0) + lines > p.screen_height) {
    return kMovieScreenTooSmall;
  }
  // After the checks, so a refused set-up leaves the old surfaces in place.
  release_surfaces();
  const int bpp = true_colour ? 2 : 1;
  p.current = p.direct_draw->create(width * 8, int(lines), bpp);
  // Both have the same size, because video_data swaps them.
  p.previous = p.direct_draw->create(width * 8, int(lines), bpp);
  if (p.current == nullptr || p.previous == nullptr) {
    // One of the two may have been created; this gives it back.
    release_surfaces();
    return kMovieVideoError;
  }
  p.width_blocks = width;
  p.height_blocks = height;
  p.multiplicity = multiplicity;
  p.true_colour = true_colour ? 1 : 0;
  p.row_bytes = int(row_bytes);
  p.lines = int(lines);
  p.changed_x = p.changed_y = p.changed_width = p.changed_height = 0;
  return 0;
}

// For use between lock_buffers and unlock_buffers, as the pixel pointers are null outside them.
MveFrame frame_of_buffers() {
  const MoviePlayer& p = g_player;
  MveFrame f;
  f.current = p.current_pixels;
  f.previous = p.previous_pixels;
  f.bytes_per_pixel = p.true_colour ? 2 : 1;
  f.row_bytes = p.row_bytes;
  f.multiplicity = p.multiplicity;
  f.lines = p.lines;
  return f;
}

// A video data opcode of type `type` over its body: 0, or the result code.
int video_data(int type, int version, const uint8_t* body, size_t len) {
  MoviePlayer& p = g_player;
  if (len < kVideoFields || p.current == nullptr) return kMovieInvalid;
  if (type == kOpBlockFrame && version < 3) return kMovieInvalid;
  // Position and size in blocks, not pixels.
  const MveBlocks rect{u16(body + 4), u16(body + 6), u16(body + 8), u16(body + 10)};
  const int flags = u16(body + 12);
  const uint8_t* data = body + kVideoFields;
  const size_t size = len - kVideoFields;
  bool half = false;
  if (type == kOpBlockFrame) {
    if (p.true_colour && p.mode != 0) return kMovieInvalid;
    // Modes with 1 or 2 in their low two bits decode 8-bit block frames at half height.
    half = !p.true_colour && ((p.mode & 3) == 1 || (p.mode & 3) == 2);
  }
  // Makes the frame shown last the previous one, to predict from. Without the flag the new data is
  // decoded over the current frame.
  if (flags & 1) std::swap(p.current, p.previous);
  if (!lock_buffers()) return kMovieSurfaceLost;
  const MveFrame f = frame_of_buffers();
  int r = 0;
  if (type == kOpMapFrame) {
    r = mveDecodeMapFrame(f, data, size, rect);
  } else if (type == kOpMaskedFrame) {
    // Mask and map come from earlier opcodes of the same chunk, and are null with size 0 if there
    // were none.
    r = mveDecodeMaskedFrame(f, p.mask, p.mask_size, p.map, p.map_size, data, size, rect);
  } else if (p.true_colour) {
    r = mveDecodeFrame16(f, p.map, p.map_size, data, size, rect);
  } else if (half) {
    r = mveDecodeFrameHalf(f, p.map, p.map_size, data, size, rect);
  } else {
    r = mveDecodeFrame8(f, p.map, p.map_size, data, size, rect);
  }
  // Ahead of the result check, so that bad data does not leave the surfaces locked.
  unlock_buffers();
  if (r != 0) return kMovieInvalid;
  const int bpp = p.true_colour ? 2 : 1;
  const int block_lines = 8 * p.multiplicity;
  p.changed_x = rect.x * 8 * bpp;
  p.changed_y = rect.y * block_lines;
  p.changed_width = rect.width * 8 * bpp;
  p.changed_height = rect.height * block_lines;
  if (half) {
    p.changed_y /= 2;
    p.changed_height /= 2;
  }
  return 0;
}

// Larger values are cut off, not scaled down: 70 becomes 63.
uint8_t component(uint8_t v) { return std::min<uint8_t>(v, kMostComponent); }

void set_entry(int index, uint8_t r, uint8_t g, uint8_t b) {
  // A gradient can run past the end of the palette; such entries are dropped.
  if (index < 0 || index >= kPaletteEntries) return;
  uint8_t* e = g_player.palette + index * 3;
  e[0] = component(r);
  e[1] = component(g);
  e[2] = component(b);
}

// One part of a gradient: rows x columns entries from `first`.
void gradient_part(int first, int rows, int columns, bool red) {
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < columns; ++j) {
      // One row or one column has no step: its part of the colour is 0.
      const int level = rows > 1 ? 63 * i / (rows - 1) : 0;
      // Blue rises along the row to at most 63 * 5 / 8 = 39. With 8 columns the second has 9 * 5 /
      // 8 = 5.
      const int blue = columns > 1 ? (63 * j / (columns - 1)) * 5 / 8 : 0;
      set_entry(first + i * columns + j, uint8_t(red ? level : 0), uint8_t(red ? 0 : level),
                uint8_t(blue));
    }
  }
}

// The compressed palette over its body: false when the body runs out.
bool packed_palette(const uint8_t* body, size_t len) {
  size_t at = 0;
  // The palette comes as 32 groups of 8: a mask byte, then three bytes for each set bit. In group
  // 2 a mask of 0x05 sets entries 16 and 18 and takes six bytes. Entries set before the data runs
  // out stay changed.
  for (int g = 0; g < 32; ++g) {
    if (at >= len) return false;
    const uint8_t mask = body[at++];
    for (int k = 0; k < 8; ++k) {
      if (!(mask & (1 << k))) continue;
      if (len - at < 3) return false;
      set_entry(8 * g + k, body[at], body[at + 1], body[at + 2]);
      at += 3;
    }
  }
  return true;
}

void show_picture(int flags) {
  MoviePlayer& p = g_player;
  // The direct-screen path is not configured here: such frames show nothing,
  // nor do frames before any video set-up.
  if (flags != 0 || p.current == nullptr) return;
  const int w = p.row_bytes * 4 / p.scale;
  // The shown width ends 12 bytes past a multiple of 16; a row narrower
  // than that is shown whole.
  const int shown_width = w >= 12 ? (w - 12) / 16 * 16 + 12 : w;
  int x = p.x, y = p.y;
  if (x < 0) {
    // Centred in pixels; true colour then doubles x to bytes.
    x = p.true_colour ? (p.screen_width - shown_width / 2) / 2 : (p.screen_width - shown_width) / 2;
  }
  if (p.true_colour) x *= 2;
  if (y < 0) y = (p.screen_height - p.lines) / 2;
  // Down to a multiple of 4: a shown width of 300 on a 640 screen gives 170, which becomes 168.
  x &= ~3;
  // Unstretched frames pass just the changed rectangle. A stretched one passes its full width from
  // 0, and the changed part limits the lines alone.
  if (p.scale == 4) {
    p.show(p.current, p.row_bytes, p.lines, p.changed_x, p.changed_y, p.changed_width,
           p.changed_height, x, y);
  } else {
    p.show(p.current, p.row_bytes, p.lines, 0, p.changed_y, shown_width, p.changed_height, x, y);
  }
}

int show_frame(int version, const uint8_t* body, size_t len) {
  MoviePlayer& p = g_player;
  if (len < size_t(version >= 1 ? 6 : 4)) return kMovieInvalid;
  // Held inside the 256 entries: first 250 with count 10 sets 6.
  const int first = std::min<int>(u16(body), kPaletteEntries);
  const int count = std::min<int>(u16(body + 2), kPaletteEntries - first);
  const int flags = version >= 1 ? u16(body + 4) : 0;
  // Dropped and masked frames count too, so subtitle frame numbers keep in step with the stream.
  p.shown++;
  // When colours change, the palette goes black before the picture is drawn and gets its real
  // values after, so the new picture does not appear in the old colours.
  const bool blank = count != 0 && p.mask == nullptr && p.hicolour == 0;
  if (!p.true_colour) p.palette_setter(blank ? p.black : p.palette, first, count);
  if (p.mask == nullptr) {
    // A frame that brings new colours is shown even when a drop is due.
    if (p.drop_next && count == 0) {
      p.dropped_last = true;
      p.dropped++;
    } else {
      show_picture(flags);
    }
  }
  if (blank && !p.true_colour) p.palette_setter(p.palette, first, count);
  return 0;
}

// The length an audio frame of `length` output bytes takes in its body, or
// -1 when the frame is not whole samples of the format.
long audio_bytes(int flags, long length) {
  const long channels = (flags & kAudioStereo) ? 2 : 1;
  const long sample = (flags & (kAudio16 | kAudioCompressed)) ? 2 : 1;
  // Stereo 16-bit sound needs a multiple of 4 bytes.
  if (length % (channels * sample) != 0) return -1;
  if (!(flags & kAudioCompressed) || length == 0) return length;
  // Compressed sound holds the first sample of each channel whole and a byte for each one after.
  // Stereo of 4096 output bytes takes 4 + 4092 / 2 = 2050.
  return 2 * channels + (length - 2 * channels) / 2;
}

// Carries out one opcode. Returns 1 to go on, 0 after a shown frame, -1 at
// the end of the stream, or an error code (the movie still prepared).
int run_op(int type, int version, const uint8_t* body, size_t len) {
  MoviePlayer& p = g_player;
  switch (type) {
    case kOpEndStream:
      return kMovieEnd;
    case kOpEndChunk:
      // Overwrites the buffer that `body` points into, so `body` must not be used after this call.
      return read_chunk() ? 1 : kMovieIoError;
    case kOpTimer:
      if (len < 6) return kMovieInvalid;
      mveSetTimer(u32(body), u16(body + 4));
      return 1;
    case kOpAudioSetup: {
      if (len < size_t(version >= 1 ? 10 : 8)) return kMovieInvalid;
      // Unknown bits are dropped, and version 0 has no compressed sound.
      int flags = u16(body + 2) & (kAudioStereo | kAudio16 | kAudioCompressed);
      if (version < 1) flags &= ~kAudioCompressed;
      // Compressed audio decodes to 16-bit samples only.
      if ((flags & kAudioCompressed) && !(flags & kAudio16)) return kMovieSoundError;
      const uint32_t length = version >= 1 ? u32(body + 6) : u16(body + 6);
      p.audio_flags = flags;
      return mveAudioInit(flags, u16(body + 4), length) ? 1 : kMovieSoundError;
    }
    case kOpFrameSync:
      mveFrameSync();
      return 1;
    case kOpVideoSetup: {
      if (len < size_t(version >= 2 ? 8 : version >= 1 ? 6 : 4)) return kMovieInvalid;
      // Older versions lack the later fields and get multiplicity 1 and 8-bit colour.
      const int r = video_setup(u16(body), u16(body + 2), version >= 1 ? u16(body + 4) : 1,
                                version >= 2 ? u16(body + 6) : 0);
      return r == 0 ? 1 : r;
    }
    case kOpMapFrame:
    case kOpMaskedFrame:
    case kOpBlockFrame: {
      const int r = video_data(type, version, body, len);
      return r == 0 ? 1 : r;
    }
    case kOpShowFrame: {
      const int r = show_frame(version, body, len);
      return r == 0 ? 0 : r;
    }
    case kOpAudioData:
    case kOpAudioSilence: {
      if (len < 6) return kMovieInvalid;
      const int length = u16(body + 4);
      if (type == kOpAudioData) {
        // The length field counts decoded bytes, so the space needed in the body is worked out
        // before the decoder gets it. Silence carries no data and needs no such check.
        const long need = audio_bytes(p.audio_flags, length);
        if (need < 0 || size_t(need) > len - 6) return kMovieInvalid;
      }
      // One bit for each sound track; data for tracks other than the chosen one is passed over.
      if (u16(body + 2) & p.track_bit) {
        mveAudioData(type == kOpAudioData ? body + 6 : nullptr, length);
      }
      return 1;
    }
    case kOpVideoMode:
      if (len < 6) return kMovieInvalid;
      if (!p.screen_set && u16(body + 4) != 0) return kMovieModeError;
      return 1;
    case kOpGradient:
      if (len < 6) return kMovieInvalid;
      gradient_part(body[0], body[1], body[2], true);
      gradient_part(body[3], body[4], body[5], false);
      return 1;
    case kOpPalette: {
      if (len < 4) return kMovieInvalid;
      const int first = u16(body), count = u16(body + 2);
      // The body must hold the whole count, even where entries past 255 are then ignored.
      if (size_t(count) * 3 > len - 4) return kMovieInvalid;
      for (int i = 0; i < count && first + i < kPaletteEntries; ++i) {
        const uint8_t* rgb = body + 4 + i * 3;
        set_entry(first + i, rgb[0], rgb[1], rgb[2]);
      }
      return 1;
    }
    case kOpPackedPalette:
      return packed_palette(body, len) ? 1 : kMovieInvalid;
    case kOpChangeMask:
      // Points into the chunk buffer without copying, so it holds until the next read_chunk.
      p.mask = body;
      p.mask_size = len;
      return 1;
    case kOpDecodingMap:
      p.map = body;
      p.map_size = len;
      return 1;
    // Unknown opcodes are skipped; StepMovie has already moved past their body.
    default:
      return 1;
  }
}

}  // namespace

MoviePlayer& mvePlayer() { return g_player; }

// Change these while no buffer is held: a block is given back through whichever function is set at
// that time.
void SetMovieMemory(MovieAllocFn alloc, MovieFreeFn free) {
  g_player.alloc = alloc;
  g_player.free = free;
}
void SetMovieReader(MovieReadFn read) { g_player.read = read; }
void SetMovieDirectDraw(const MovieDirectDraw* direct_draw) {
  if (direct_draw != g_player.direct_draw) release_surfaces();
  g_player.direct_draw = direct_draw;
}

void SetMovieScreenParams(int screen_width, int screen_height, int pitch, int bank_window,
                          uint8_t* screen_buffer, int bank_size, int bank_granularity,
                          MovieBankSwitchFn bank_switch, int hicolour) {
  MoviePlayer& p = g_player;
  p.screen_width = screen_width;
  p.screen_height = screen_height;
  p.pitch = pitch;
  p.bank_window = bank_window;
  p.screen_buffer = screen_buffer;
  p.bank_size = bank_size;
  p.bank_granularity = bank_granularity;
  // A granularity of 0 means no banks and must not reach the division.
  p.bank_step = bank_granularity != 0 ? bank_size / bank_granularity : 1;
  p.bank_switch = bank_switch;
  p.hicolour = hicolour;
  // Without this a video mode opcode that asks for a mode ends in kMovieModeError.
  p.screen_set = true;
}

void SetMovieShowFrame(MovieShowFn show) { g_player.show = show != nullptr ? show : noop_show; }
void SetMoviePaletteSetter(MoviePaletteFn setter) {
  g_player.palette_setter = setter != nullptr ? setter : noop_palette;
}
void SetMovieControl(MovieControlFn control) {
  g_player.control = control != nullptr ? control : go_on;
}
// Values other than 3 count as 4, so the scale is never a zero divisor after this call.
void SetMovieScale(int n) { g_player.scale = n == 3 ? 3 : 4; }
void SetMovieModeFlags(int mode) { g_player.mode = mode; }

int PrepMovie(void* file, int x, int y, int track) {
  MoviePlayer& p = g_player;
  if (p.show == nullptr) p.show = noop_show;
  if (p.palette_setter == nullptr) p.palette_setter = noop_palette;
  if (p.direct_draw == nullptr) return kMovieNoDirectDraw;
  p.x = x;
  p.y = y;
  // Track 0 is bit 0; the remainder keeps the shift within 32 bits.
  p.track_bit = 1u << (unsigned(track) % 32);
  p.file = file;
  p.mask = p.map = nullptr;
  p.chunk_size = 0;
  // Reads the 26 header bytes and the four of the first chunk header together. Version and check
  // field must add up to 0x1233 in 16 bits, so with version 0x0100 the field has to be 0x1133.
  if (!read_bytes(kHeaderSize + kOpHeader) ||
      std::memcmp(p.buffer, kSignature, sizeof kSignature) != 0 ||
      u16(p.buffer + 20) != kHeaderSize || u16(p.buffer + 22) != kVersion ||
      ((u16(p.buffer + 22) + u16(p.buffer + 24)) & 0xFFFF) != kCheckSum) {
    EndMovie();
    return kMovieInvalid;
  }
  std::memcpy(p.next_header, p.buffer + kHeaderSize, kOpHeader);
  if (!read_chunk()) {
    EndMovie();
    return kMovieIoError;
  }
  p.next_op = 0;
  // Set once the first chunk is in, so StepMovie refuses to run after a failed start.
  p.prepared = true;
  p.hold = false;
  // The counts stay readable after EndMovie and ReleaseMovie, until this reset.
  p.shown = p.dropped = 0;
  p.drop_next = p.dropped_last = false;
  return kMovieOk;
}

int StepMovie() {
  MoviePlayer& p = g_player;
  if (!p.prepared) return kMovieNotPrepared;
  p.hold = false;
  for (;;) {
    // Every opcode lies in its chunk, its body too.
    const size_t at = p.next_op;
    // Compared by subtraction after the range test, so the unsigned sizes cannot wrap round.
    if (at > p.chunk_size || p.chunk_size - at < kOpHeader) return fail(kMovieInvalid);
    const uint8_t* head = p.buffer + at;
    const size_t len = u16(head);
    if (p.chunk_size - at - kOpHeader < len) return fail(kMovieInvalid);
    // Set before the opcode runs: at the end of a chunk read_chunk puts it back to 0, and setting
    // it later would undo that.
    p.next_op = at + kOpHeader + len;
    const int r = run_op(head[2], head[3], head + kOpHeader, len);
    if (r == 1) continue;
    // The end of the stream leaves the movie prepared, so the caller still has to call EndMovie.
    if (r == kMovieEnd || r == 0) return r;
    return fail(r);
  }
}

// Stops timer and sound but keeps buffer and surfaces, so the last frame can still be copied. A
// second call does nothing.
void EndMovie() {
  MoviePlayer& p = g_player;
  if (!p.prepared) return;
  mveWaitDeadline();
  mveTimerOff();
  mveAudioRelease();
  p.prepared = false;
}

// Ends the movie first if that has not been done. The file stays open and belongs to the caller.
void ReleaseMovie() {
  MoviePlayer& p = g_player;
  EndMovie();
  if (p.owned && p.buffer != nullptr && p.free != nullptr) p.free(p.buffer);
  p.buffer = nullptr;
  p.capacity = 0;
  p.owned = false;
  p.mask = p.map = nullptr;
  p.chunk_size = 0;
  release_surfaces();
}

void GetMovieFrameCounts(int* shown, int* dropped) {
  if (shown != nullptr) *shown = g_player.shown;
  if (dropped != nullptr) *dropped = g_player.dropped;
}

namespace {

int run(void* file, int x, int y, int track) {
  MoviePlayer& p = g_player;
  if (p.control == nullptr) p.control = go_on;
  int r = PrepMovie(file, x, y, track);
  if (r != 0) return r;
  for (;;) {
    r = StepMovie();
    // A normal end is turned into 0, and errors pass through as they are.
    if (r != 0) return r == kMovieEnd ? 0 : r;
    int c = p.control();
    // -1 from the control function means pause: no step is made, and it is asked again until it
    // answers something else.
    while (c == -1) {
      mvePauseStep();
      c = p.control();
    }
    // Another non-zero answer stops the movie and becomes the result.
    if (c != 0) return c;
  }
}

}  // namespace

int RunMovie(void* file, int x, int y, int track) {
  const int r = run(file, x, y, track);
  EndMovie();
  return r;
}

// Skips EndMovie, so when the control function stopped the run the caller can go on with
// StepMovie. EndMovie is then left to the caller.
int RunMovieKeepOpen(void* file, int x, int y, int track) { return run(file, x, y, track); }

const char* MovieErrorText(int code) {
  // Codes 1 down to -12, in that order.
  static const char* const kTexts[] = {
      "Movie aborted",
      "Movie completed normally",
      "Movie completed normally",
      "File I/O error or Unable to allocate I/O buffers",
      "Unable to create timer",
      "Unable to allocate sound buffers",
      "Unable to allocate video buffers",
      "Insufficient screen resolution for movie",
      "Unable to setup graphics mode used by movie",
      "Invalid movie file",
      "Incorrect screen color mode",
      "StepMovie() without PrepMovie()",
      "Unable to initialize DirectDraw",
      "DirectDraw Surface Lost",
  };
  if (code >= 2) return "Movie aborted with special code";
  if (code <= -13) return "Unknown movie error code";
  // Code 1 is entry 0, 0 is entry 1 and -12 is entry 13, the last; the two tests above keep other
  // codes out of the table.
  return kTexts[1 - code];
}
