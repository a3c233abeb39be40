// The compressed sound writer: a bit writer, the packing of each mode, and
// the forward computation of what a decoder delivers.
#include "tools/sample/acm.h"

#include <algorithm>
#include <array>
#include <climits>

namespace sample::acm {

namespace {

// Bits go out least significant first, each byte filled from its low end.
class BitWriter {
 public:
  // Writes the low count bits of value and ignores the rest. After put(5, 3) the byte is 0x05;
  // put(1, 2) then fills bits 3 and 4 and makes it 0x0D.
  void put(uint32_t value, int count) {
    for (int i = 0; i < count; i++) {
      if (used_ == 0) bytes_.push_back(0);
      if ((value >> i) & 1) bytes_.back() = uint8_t(bytes_.back() | (1 << used_));
      used_ = (used_ + 1) % 8;
    }
  }
  void bit(int b) { put(uint32_t(b), 1); }
  // Takes the unused top of the last byte off: after three bits there is one byte, and 8 - 5 gives
  // 3.
  size_t bits() const { return bytes_.size() * 8 - (used_ == 0 ? 0 : 8 - used_); }
  // Empties the writer without resetting used_, so it must be the last call.
  std::vector<uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
  int used_ = 0;  // bits used in the last byte; 0 when it is full
};

constexpr std::array<int, 4> kPairTwo = {-2, -1, 1, 2};
// Leaves out -1 and 1, which modes 23 and 24 write with a shorter code of their own.
constexpr std::array<int, 4> kPairThree = {-3, -2, 2, 3};
constexpr std::array<int, 8> kEight = {-4, -3, -2, -1, 1, 2, 3, 4};

// The position in the set is the code written, so the order of the tables is part of the format.
// -1 means the mode cannot carry k.
template <size_t N>
int position_in(const std::array<int, N>& set, int k) {
  for (size_t i = 0; i < N; i++) {
    if (set[i] == k) return int(i);
  }
  return -1;
}

// One column's codes. false when an index does not fit the mode.
bool put_column(BitWriter& w, int mode, const std::vector<int>& col) {
  const int rows = int(col.size());
  // A zero in the last row counts as a pair, so r may step one past the end. The end test comes
  // first and keeps col[r + 1] in range.
  auto zero_run = [&](int r) { return col[r] == 0 && (r + 1 == rows || col[r + 1] == 0); };
  int r = 0;
  switch (mode) {
    case 0:
      // Mode 0 writes no bits, so it can carry only a column of zeros.
      return std::all_of(col.begin(), col.end(), [](int k) { return k == 0; });
    case 17:
    case 20:
    case 26:
      // 0: two zeros; 1,0: one zero; 1,1,...: a value.
      while (r < rows) {
        // In mode 17 the column 0, 0, 1, 0, -1 becomes 0, then 1 1 1, then 1 0, then 1 1 0: nine
        // bits in all.
        if (zero_run(r)) {
          w.bit(0);
          r += 2;
          continue;
        }
        w.bit(1);
        if (col[r] == 0) {
          w.bit(0);
          r++;
          continue;
        }
        w.bit(1);
        const int k = col[r++];
        if (mode == 17) {
          if (k != 1 && k != -1) return false;
          w.bit(k > 0);
        } else if (mode == 20) {
          const int t = position_in(kPairTwo, k);
          if (t < 0) return false;
          w.put(uint32_t(t), 2);
        } else {
          const int t = position_in(kEight, k);
          if (t < 0) return false;
          w.put(uint32_t(t), 3);
        }
      }
      return true;
    case 23:
      while (r < rows) {
        if (zero_run(r)) {
          w.bit(0);
          r += 2;
          continue;
        }
        w.bit(1);
        if (col[r] == 0) {
          w.bit(0);
          r++;
          continue;
        }
        w.bit(1);
        const int k = col[r++];
        // Small values are cheaper: 1 and -1 take four bits with the prefix, while 2 and 3 of
        // either sign take five.
        if (k == 1 || k == -1) {
          w.bit(0);
          w.bit(k > 0);
        } else {
          const int t = position_in(kPairThree, k);
          if (t < 0) return false;
          w.bit(1);
          w.put(uint32_t(t), 2);
        }
      }
      return true;
    case 18:
    case 21:
    case 24:
    case 27:
      // 0: one zero; 1,...: a value.
      for (; r < rows; r++) {
        const int k = col[r];
        if (k == 0) {
          w.bit(0);
          continue;
        }
        w.bit(1);
        if (mode == 18) {
          if (k != 1 && k != -1) return false;
          w.bit(k > 0);
        } else if (mode == 21) {
          const int t = position_in(kPairTwo, k);
          if (t < 0) return false;
          w.put(uint32_t(t), 2);
        } else if (mode == 24) {
          if (k == 1 || k == -1) {
            w.bit(0);
            w.bit(k > 0);
          } else {
            const int t = position_in(kPairThree, k);
            if (t < 0) return false;
            w.bit(1);
            w.put(uint32_t(t), 2);
          }
        } else {
          const int t = position_in(kEight, k);
          if (t < 0) return false;
          w.put(uint32_t(t), 3);
        }
      }
      return true;
    case 19:
    case 22:
    case 29: {
      // Groups of digits in one number; rows past the end count as digit 0.
      const int base = mode == 19 ? 3 : mode == 22 ? 5 : 11;
      const int digits = mode == 29 ? 2 : 3;
      const int offset = base / 2;
      const int width = mode == 19 ? 5 : 7;
      for (; r < rows; r += digits) {
        uint32_t v = 0;
        uint32_t scale = 1;
        for (int d = 0; d < digits; d++) {
          // Missing rows use -offset, which the shift below turns into digit 0. In mode 22 the
          // rows 1, -2, 2 become digits 3, 0, 4 and the number 3 + 0 * 5 + 4 * 25 = 103.
          const int k = r + d < rows ? col[r + d] : -offset;
          if (k < -offset || k > offset) return false;
          v += uint32_t(k + offset) * scale;
          scale *= uint32_t(base);
        }
        w.put(v, width);
      }
      return true;
    }
    default:
      // From 3 to 16 the mode is the bit width, and values are shifted up by half the range: mode
      // 3 carries -4 to 3 as 0 to 7.
      if (mode < 3 || mode > 16) return false;
      for (int k : col) {
        const int half = 1 << (mode - 1);
        if (k < -half || k >= half) return false;
        w.put(uint32_t(k + half), mode);
      }
      return true;
  }
}

bool index_fits(int k, int exponent) { return k >= -(1 << exponent) && k < (1 << exponent); }

// Writes the 4-bit exponent and 16-bit step, then for each column a 5-bit mode and its codes.
// Indices are stored row by row but written column by column.
bool put_block(BitWriter& w, const Stream& st, const Block& b) {
  const int columns = 1 << st.levels;
  if (int(b.modes.size()) != columns || int(b.indices.size()) != columns * st.rows) return false;
  if (b.exponent < 0 || b.exponent > 15 || b.step < -32768 || b.step > 32767) return false;
  w.put(uint32_t(b.exponent), 4);
  // The mask keeps a negative step in two's complement: -1 is written as 0xffff.
  w.put(uint32_t(b.step) & 0xffff, 16);
  for (int c = 0; c < columns; c++) {
    std::vector<int> col(size_t(st.rows));
    for (int r = 0; r < st.rows; r++) {
      col[r] = b.indices[size_t(r) * columns + c];
      if (b.modes[c] != 0 && !index_fits(col[r], b.exponent)) return false;
    }
    w.put(uint32_t(b.modes[c]), 5);
    if (!put_column(w, b.modes[c], col)) return false;
  }
  return true;
}

// The synthesis recurrence down one sequence, with its two earlier inputs.
template <typename Keep>
void recur(std::vector<int64_t>& seq, Keep& older, Keep& old) {
  int64_t before2 = older;
  int64_t before1 = old;
  for (size_t k = 0; k < seq.size(); k++) {
    const int64_t x = seq[k];
    const int64_t y = (k % 2 == 0) ? before2 + 2 * before1 + x : 2 * before1 - before2 - x;
    seq[k] = int32_t(uint32_t(uint64_t(y)));  // 32-bit sums wrap
    before2 = before1;
    before1 = x;
  }
  // Storing as Keep narrows the state, so with 16-bit pairs the next slice may start from a
  // wrapped value.
  older = Keep(before2);
  old = Keep(before1);
}

}  // namespace

// These are the modes put_column accepts. Their order matters: from_pcm keeps the first of equally
// cheap ones, and patterned walks the list by position.
const std::vector<int>& valid_modes() {
  static const std::vector<int> modes = {0,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                                         15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 26, 27, 29};
  return modes;
}

std::vector<uint8_t> encode(const Stream& st) {
  // The limits are those of the 4-bit and 12-bit header fields. An empty result means failure,
  // here or in a block.
  if (st.levels < 0 || st.levels > 15 || st.rows < 0 || st.rows > 4095) return {};
  BitWriter w;
  w.put(0x97, 8);
  w.put(0x28, 8);
  w.put(0x03, 8);
  w.put(1, 8);
  w.put(st.total_samples & 0xffff, 16);
  w.put(st.total_samples >> 16, 16);
  w.put(uint32_t(st.channels), 16);
  w.put(uint32_t(st.rate), 16);
  w.put(uint32_t(st.levels), 4);
  w.put(uint32_t(st.rows), 12);
  for (const Block& b : st.blocks) {
    if (!put_block(w, st, b)) return {};
  }
  return w.take();
}

std::vector<int16_t> expected(const Stream& st) {
  const int columns = 1 << st.levels;
  const int half = columns / 2;
  // Slices affect the result, because recur restarts its alternation and narrows its state at each
  // one. Eight columns give 254 rows; from 1024 columns up the formula drops below 1 and single
  // rows are used.
  const int slice_rows = std::max(1, 2048 / columns - 2);
  // State pairs per stage and column: stage 1 keeps 16 bits.
  std::vector<int16_t> first(size_t(columns), 0);
  std::vector<std::vector<int32_t>> further;
  // further[0] belongs to stage 2, and the widths halve just as columns >> stage does below.
  for (int width = half / 2; width >= 1; width /= 2) further.emplace_back(size_t(2 * width), 0);

  std::vector<int16_t> out;
  for (const Block& b : st.blocks) {
    if (out.size() >= st.total_samples) break;
    std::vector<int64_t> v(b.indices.size());
    // The product wraps to 16 bits: 300 * 200 = 60000 becomes -5536.
    for (size_t i = 0; i < v.size(); i++) v[i] = int16_t(uint16_t(b.indices[i] * b.step));
    for (int top = 0; st.levels > 0 && top < st.rows; top += slice_rows) {
      const int m = std::min(slice_rows, st.rows - top);
      const size_t base = size_t(top) * columns;
      const size_t count = size_t(m) * columns;
      // Stage s runs down each of columns >> s columns of the slice.
      for (int stage = 1; stage <= st.levels; stage++) {
        const int width = columns >> stage;
        for (int c = 0; c < width; c++) {
          std::vector<int64_t> seq;
          // A stride of width rather than columns lets the sequence run through several values of
          // a row. With four columns, stage 1 takes every second value and stage 2 takes them all.
          for (size_t i = size_t(c); i < count; i += size_t(width)) seq.push_back(v[base + i]);
          if (stage == 1) {
            recur(seq, first[2 * c], first[2 * c + 1]);
          } else {
            recur(seq, further[stage - 2][2 * c], further[stage - 2][2 * c + 1]);
          }
          size_t n = 0;
          for (size_t i = size_t(c); i < count; i += size_t(width)) v[base + i] = seq[n++];
        }
        if (stage == 1) {
          // Adds one to the first of the stage's columns. It must come after stage 1 has finished
          // there and before stage 2 reads the values.
          for (size_t i = 0; i < count; i += size_t(width)) {
            v[base + i] = int32_t(uint32_t(uint64_t(v[base + i] + 1)));
          }
        }
      }
    }
    for (size_t i = 0; i < v.size() && out.size() < st.total_samples; i++) {
      out.push_back(int16_t(uint16_t(uint32_t(int32_t(v[i]) >> st.levels))));
    }
  }
  return out;
}

// With one column, no stages and a step of 1, the indices are the samples themselves, so nothing
// is lost. rows must be at least 1, since it is the loop's stride, and encode accepts up to 4095.
Stream from_pcm(const std::vector<int16_t>& pcm, int channels, int rate, int rows) {
  Stream st;
  st.levels = 0;
  st.rows = rows;
  st.channels = channels;
  st.rate = rate;
  st.total_samples = uint32_t(pcm.size());
  for (size_t at = 0; at < pcm.size(); at += size_t(rows)) {
    Block b;
    b.step = 1;
    // A short last block is padded with zeros; total_samples keeps them out of the decoded sound.
    b.indices.assign(size_t(rows), 0);
    for (int r = 0; r < rows && at + r < pcm.size(); r++) b.indices[r] = pcm[at + r];
    const auto [lo, hi] = std::minmax_element(b.indices.begin(), b.indices.end());
    while (!index_fits(*lo, b.exponent) || !index_fits(*hi, b.exponent)) b.exponent++;
    // The cheapest mode that carries the block.
    size_t best_bits = SIZE_MAX;
    // Mode 16 carries every 16-bit sample, so some mode always succeeds. A silent block costs no
    // bits in mode 0.
    for (int mode : valid_modes()) {
      BitWriter trial;
      if (!put_column(trial, mode, b.indices)) continue;
      if (trial.bits() < best_bits) {
        best_bits = trial.bits();
        b.modes = {mode};
      }
    }
    st.blocks.push_back(std::move(b));
  }
  return st;
}

Stream patterned(int levels, int rows, int count, uint32_t seed) {
  Stream st;
  st.levels = levels;
  st.rows = rows;
  const int columns = 1 << levels;
  // The + 1 makes seed 0 start at 1; a state of 0 would stay 0 through the shifts and XORs below.
  uint32_t state = seed * 2654435761u + 1;
  auto next = [&state](uint32_t bound) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return bound == 0 ? 0 : state % bound;
  };
  const std::vector<int>& modes = valid_modes();
  // turn runs on across columns and blocks, so as many columns in a row as there are modes use
  // each of them once.
  size_t turn = seed % modes.size();
  for (int n = 0; n < count; n++) {
    Block b;
    // The exponent is 3 to 15. Even 3 allows -8 to 7, so the small ranges of modes 17 to 29 need
    // no clipping.
    b.exponent = 3 + int(next(13));
    b.step = int(next(601)) - 300;
    b.modes.resize(size_t(columns));
    b.indices.assign(size_t(columns) * rows, 0);
    for (int c = 0; c < columns; c++) {
      const int mode = modes[turn++ % modes.size()];
      b.modes[c] = mode;
      // The indices the mode carries within the block's exponent.
      int lo = 0;
      int hi = 0;
      if (mode >= 3 && mode <= 16) {
        // Both limits apply: mode 10 with exponent 5 is cut from -512..511 to -32..31.
        lo = std::max(-(1 << (mode - 1)), -(1 << b.exponent));
        hi = std::min((1 << (mode - 1)) - 1, (1 << b.exponent) - 1);
      } else if (mode != 0) {
        // The bounds mirror the value sets of put_column: 1 for modes 17 to 19, 2 up to 22, 3 up
        // to 24, 4 up to 27 and 5 for 29.
        hi = mode <= 19 ? 1 : mode <= 22 ? 2 : mode <= 24 ? 3 : mode <= 27 ? 4 : 5;
        lo = -hi;
      }
      for (int r = 0; r < rows; r++) {
        int k = lo + int(next(uint32_t(hi - lo + 1)));
        // About a third of the values are forced to zero, so the codes for single zeros and zero
        // pairs get used.
        if (next(3) == 0) k = 0;
        b.indices[size_t(r) * columns + c] = k;
      }
    }
    st.blocks.push_back(std::move(b));
  }
  st.total_samples = uint32_t(count) * uint32_t(columns) * uint32_t(rows);
  return st;
}

}  // namespace sample::acm
