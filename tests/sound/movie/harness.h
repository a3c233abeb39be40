// The movie player under test: hooks that read a movie from memory, keep
// every shown frame and every palette call, and a small writer of movie
// bytes for hand-made cases.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "platform/host/host.h"
#include "sound/movie/mve.h"

namespace mvetest {

using Bytes = std::vector<uint8_t>;

inline void le16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
inline void le32(Bytes& b, uint32_t v) {
  le16(b, v & 0xFFFF);
  le16(b, v >> 16);
}

// A movie written by hand: opcodes go into the open chunk.
struct Writer {
  Bytes out;
  Bytes chunk;
  Writer() {
    const char sig[] = "Quillmark MVE File\x1A";
    out.assign(sig, sig + 20);
    le16(out, 26);
    le16(out, 0x0100);
    le16(out, 0x1133);
  }
  Writer& op(int type, int version, const Bytes& body) {
    le16(chunk, uint32_t(body.size()));
    chunk.push_back(uint8_t(type));
    chunk.push_back(uint8_t(version));
    chunk.insert(chunk.end(), body.begin(), body.end());
    return *this;
  }
  // Closes the chunk with an end-of-chunk opcode (or without one).
  Writer& end_chunk(bool with_op = true) {
    if (with_op) op(1, 0, {});
    le16(out, uint32_t(chunk.size()));
    le16(out, 0);
    out.insert(out.end(), chunk.begin(), chunk.end());
    chunk.clear();
    return *this;
  }
  // The end-of-stream chunk and the empty header behind it.
  Bytes finish() {
    op(0, 0, {});
    end_chunk(false);
    le32(out, 0);
    return out;
  }
};

inline Bytes words(std::initializer_list<int> ws) {
  Bytes b;
  for (int w : ws) le16(b, uint32_t(w));
  return b;
}
inline Bytes cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// Body of a video set-up (version 2) and of a video data opcode.
inline Bytes video_setup(int w, int h, int mult = 1, int true_colour = 0) {
  return words({w, h, mult, true_colour});
}
inline Bytes video_data(int x, int y, int w, int h, int flags, const Bytes& data) {
  return cat(words({0, 0, x, y, w, h, flags}), data);
}

struct Frame {
  std::vector<uint8_t> pixels;  // the whole current buffer
  int buffer_width, buffer_height;
  int sx, sy, sw, sh, dx, dy;
};

struct PaletteCall {
  bool black;  // all of the range black
  int first, count;
  std::vector<uint8_t> palette;
};

struct State {
  Bytes file;
  size_t at = 0;
  std::vector<Frame> frames;
  std::vector<PaletteCall> palette_calls;
};
inline State g_state;

inline int read_hook(void*, void* buffer, uint32_t count) {
  if (g_state.file.size() - g_state.at < count) return 0;
  std::memcpy(buffer, g_state.file.data() + g_state.at, count);
  g_state.at += count;
  return 1;
}
inline void show_hook(MovieSurface* s, int bw, int bh, int sx, int sy, int sw, int sh, int dx,
                      int dy) {
  const MovieDirectDraw* dd = movieMemorySurfaces();
  uint8_t* px = dd->lock(s);
  Frame f{std::vector<uint8_t>(px, px + size_t(bw) * size_t(bh)), bw, bh, sx, sy, sw, sh, dx, dy};
  dd->unlock(s);
  g_state.frames.push_back(std::move(f));
}
inline void palette_hook(const uint8_t* palette, int first, int count) {
  bool black = true;
  for (int i = first * 3; i < (first + count) * 3; ++i) black = black && palette[i] == 0;
  g_state.palette_calls.push_back({black, first, count, Bytes(palette, palette + 768)});
}

// Installs the hooks as the movie layer does (640 x 480, 8-bit screen),
// silent, on the virtual clock (frames wait for their times without taking
// them).
inline void install(int hicolour = 0, int mode = 0) {
  ReleaseMovie();
  host_set_clock_virtual(true);
  SetMovieDirectSound(nullptr);
  SetMovieMemory(std::malloc, std::free);
  SetMovieReader(read_hook);
  SetMovieDirectDraw(movieMemorySurfaces());
  SetMoviePaletteSetter(palette_hook);
  SetMovieScreenParams(640, 480, 480, 0, nullptr, 0, 0, nullptr, hicolour);
  SetMovieShowFrame(show_hook);
  SetMovieScale(4);
  SetMovieModeFlags(mode);
}

// Prepares `file`: the PrepMovie result.
inline int prep(const Bytes& file, int x = -1, int y = -1, int track = 0) {
  g_state = State{};
  g_state.file = file;
  return PrepMovie(nullptr, x, y, track);
}

// Plays `file` to its end: the first non-zero StepMovie result (or the
// PrepMovie failure); the movie is ended.
inline int play(const Bytes& file, int x = -1, int y = -1, int track = 0) {
  int r = prep(file, x, y, track);
  if (r != 0) return r;
  for (int guard = 0; guard < 100000 && r == 0; ++guard) r = StepMovie();
  EndMovie();
  return r;
}

}  // namespace mvetest
