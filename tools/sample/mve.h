// The sample's own writer of .mve movies: a header, then chunks of opcodes
// that set up the timer, the audio stream, the frame buffers and the
// palette, and carry audio frames and coded video frames.
//
// Frames are coded in 8 x 8 blocks against the writer's own model of the two
// frame buffers a player keeps: each frame swaps them, and each block takes
// one of the encodings that gives its pixels exactly (a copy from either
// buffer, a solid colour, a pattern of two or four colours, raw pixels ...).
// The writer works out forwards, from what it coded, the picture a player
// must show, at full height and at half height.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sample::mve {

// A frame: 8-bit palette indices, or 15-bit RGB555 colours.
struct Picture {
  int width = 0, height = 0;  // pixels
  std::vector<uint16_t> pixels;
  uint16_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
  bool operator==(const Picture&) const = default;
};

enum class Format { kBlocks, kMap, kMasked };

struct Options {
  int width_blocks = 0, height_blocks = 0;
  bool wide = false;  // 16-bit pixels
  Format format = Format::kBlocks;
  // Each block takes, in turn, another of the encodings that fit it (for
  // tests that want every encoding), not the shortest.
  bool vary = false;
};

struct AudioFormat {
  bool stereo = false;
  bool wide = true;  // 16-bit samples
  bool compressed = false;
  int rate = 22050;
};

// The block encodings of the block format and the forms of a pattern
// encoding: what a writer has used so far.
struct Usage {
  std::array<int, 16> codes{};
  std::array<int, 16> forms{};  // bit k: form k of that encoding was used
  int skip_runs = 0;
  int map_raw = 0, map_current = 0, map_previous = 0, masked_left = 0;
};

class Writer {
 public:
  explicit Writer(const Options& options);

  void timer(uint32_t rate, uint16_t subdivision);
  void audio_setup(const AudioFormat& format, uint32_t buffer_length);
  // One frame of PCM bytes in the set-up's format (not compressed).
  void audio(const std::vector<uint8_t>& pcm, uint16_t stream_mask = 1);
  // One compressed frame of 16-bit samples (interleaved for stereo); returns
  // the samples a player decodes from it.
  std::vector<int16_t> audio_delta(const std::vector<int16_t>& samples, uint16_t stream_mask = 1);
  void silence(int bytes, uint16_t stream_mask = 1);
  // Palette opcodes: entries as r, g, b triples of 0..63.
  void palette(int first, const std::vector<uint8_t>& rgb);
  // The compressed palette of the entries named (index, r, g, b).
  void packed_palette(const std::vector<std::array<uint8_t, 4>>& entries);
  void gradient(const std::array<uint8_t, 6>& b);
  // The palette as the opcodes so far leave it.
  const std::array<uint8_t, 768>& palette_now() const { return palette_; }

  // Codes the next frame and closes its chunk with a show-frame opcode for
  // the palette range given. Returns the picture a player then shows.
  Picture frame(const Picture& picture, int palette_first = 0, int palette_count = 0);
  // The picture the same movie shows when decoded at half height (8-bit
  // block format only), for the last frame.
  const Picture& half_picture() const { return half_; }

  // The movie's bytes; empty when a chunk or an opcode grew past 65535 bytes.
  std::vector<uint8_t> finish();
  const Usage& usage() const { return usage_; }

  // The decoding map and the data of one block-format frame (for
  // benchmarks that feed the decoder directly); also advances the model.
  void code_blocks(const Picture& picture, std::vector<uint8_t>& map, std::vector<uint8_t>& data);

 private:
  struct Model;
  void op(int type, int version, const std::vector<uint8_t>& body);
  void end_chunk();

  Options options_;
  std::vector<uint8_t> out_;
  std::vector<uint8_t> chunk_;
  bool too_long_ = false;
  AudioFormat audio_;
  std::array<uint8_t, 768> palette_{};
  Usage usage_;
  std::vector<uint16_t> cur_, prev_;            // the model buffers
  std::vector<uint16_t> half_cur_, half_prev_;  // the same at half height
  Picture half_;
  unsigned turn_ = 0;
};

// The 256 steps of compressed audio.
const std::array<int16_t, 256>& delta_table();

}  // namespace sample::mve
