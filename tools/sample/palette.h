// The sample colour-table file "color.pal": a made-up 256-colour palette and
// the tables the game reads with it. The writer functions are public so that
// tests can make variants (the palette-only form, damaged files).
#pragma once

#include <cstdint>
#include <vector>

namespace sample {

// The entries the game's colour cycling rotates (229-254).
constexpr int kCycledFirst = 229;
constexpr int kCycledCount = 26;

// 768 bytes: 256 {r, g, b} of 6-bit components. Entry 0 is black, 1-31 a
// grey ramp, 32-228 the first 197 entries of a 6 x 6 x 6 colour cube (red
// slowest, blue fastest), 229-254 the cycled colours of water, lights, fire,
// slow fire and shore with the pulse, 255 a warm accent colour.
std::vector<uint8_t> sample_palette();

// The colour table for a palette: for each 15-bit colour, the index of the
// nearest palette entry (entries with a component above 63 are never
// chosen; on a tie the lower index wins).
std::vector<uint8_t> nearest_color_table(const std::vector<uint8_t>& palette);

// The three derived tables (intensity, additive mix, multiplicative mix,
// 65536 bytes each, in that order) of a palette and its colour table, as the
// game builds them.
std::vector<uint8_t> derived_color_tables(const std::vector<uint8_t>& palette,
                                          const std::vector<uint8_t>& table);

// A whole "color.pal": the palette, its colour table, and with `tagged` the
// tag "CWEN" and the three derived tables.
std::vector<uint8_t> color_file_bytes(const std::vector<uint8_t>& palette, bool tagged);

}  // namespace sample
