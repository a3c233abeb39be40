// The sample's own writer of the game's compressed sound files (.ACM).
//
// A file is a header and blocks; a block gives, for each column, a packing
// mode and the amplitude index of each of its rows (the value is index x
// step). The writer packs given blocks bit for bit, and works out forwards
// what a decoder must deliver for them. At zero levels with a step of 1 the
// indices are the samples themselves, so any PCM is coded exactly.
#pragma once

#include <cstdint>
#include <vector>

namespace sample::acm {

struct Block {
  int exponent = 0;          // E, 0..15
  int step = 1;              // s, a signed 16-bit value
  std::vector<int> modes;    // one per column
  std::vector<int> indices;  // rows x columns, row by row
};

struct Stream {
  int levels = 0;  // L, 0..15: 2^L columns
  int rows = 0;    // R per block, 0..4095
  int channels = 1;
  int rate = 22050;
  uint32_t total_samples = 0;  // all channels together
  std::vector<Block> blocks;
};

// The file's bytes, or empty when a block cannot be coded as given (an
// index its column's mode cannot carry, or outside the block's exponent).
std::vector<uint8_t> encode(const Stream& stream);

// The samples a decoder delivers for the stream, computed forwards from the
// blocks (total_samples of them).
std::vector<int16_t> expected(const Stream& stream);

// PCM as a stream of zero levels and step 1, each block in the cheapest
// mode that carries it exactly.
Stream from_pcm(const std::vector<int16_t>& pcm, int channels, int rate, int rows);

// A stream of `count` blocks of patterned indices from a seed, the blocks
// of one stream cycling through every valid mode.
Stream patterned(int levels, int rows, int count, uint32_t seed);

// The modes a column may have.
const std::vector<int>& valid_modes();

}  // namespace sample::acm
