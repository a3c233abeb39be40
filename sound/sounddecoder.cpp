#include "sound/sounddecoder.h"

#include <array>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t kMagic = 0x032897;
constexpr uint32_t kVersion = 1;
constexpr unsigned kInputSize = 512;
// Each filter pass covers about this many values.
constexpr int kPassValues = 2048;
// The amplitude area: 65536 entries centred on index 0.
constexpr int kAmplitudeEntries = 65536;
constexpr int kAmplitudeCentre = 32768;

}  // namespace

struct SoundDecoderStream {
  // Bit reader.
  SoundDecoderReadFunc read;
  int handle;
  uint8_t input[kInputSize];
  const uint8_t* next;  // next byte of input
  unsigned left;        // bytes left in input
  uint32_t bits;        // bit buffer, next bit lowest
  int bit_count;        // valid bits in it

  int levels;         // L
  int columns;        // C = 2^L
  int rows;           // R
  int block_samples;  // C x R
  int pass_rows;      // S
  int pass_values;    // C x S
  // Filter state: C/2 pairs for the first stage, then C/4, C/8 .. 1 pairs
  // for the further stages.
  int16_t* first_state;
  int32_t* state;
  int32_t* block;  // C x R values, row by row

  int channels;
  int sample_rate;
  int remaining;  // samples still to make available
  int cursor;     // next value of block
  int available;  // values of block left to deliver
};

namespace {

int g_open_streams = 0;
// The amplitude area, shared by every open stream; g_amp points at entry 0.
int16_t* g_amp_area = nullptr;
int16_t* g_amp = nullptr;

// Bit reader -------------------------------------------------------------------

void refill(SoundDecoderStream* s) {
  const int got = s->read(s->handle, s->input, kInputSize);
  if (got <= 0) {
    // Past the end of the input the stream reads as zero bits for ever.
    std::memset(s->input, 0, kInputSize);
    s->left = kInputSize;
  } else {
    s->left = unsigned(got) < kInputSize ? unsigned(got) : kInputSize;
  }
  s->next = s->input;
}

// The next n bits (1..24), least significant first.
inline uint32_t get_bits(SoundDecoderStream* s, int n) {
  while (s->bit_count < n) {
    if (s->left == 0) refill(s);
    s->bits |= uint32_t(*s->next++) << s->bit_count;
    s->left--;
    s->bit_count += 8;
  }
  const uint32_t value = s->bits & ((uint32_t{1} << n) - 1);
  s->bits >>= n;
  s->bit_count -= n;
  return value;
}

inline uint32_t get_bit(SoundDecoderStream* s) { return get_bits(s, 1); }

// Packed-mode tables: the digits of each packed value, in base 3, 5 and 11.
template <int Base, int Digits, int Count>
constexpr std::array<std::array<int8_t, Digits>, Count> packed_table() {
  std::array<std::array<int8_t, Digits>, Count> table{};
  for (int v = 0; v < Count; v++) {
    int rest = v;
    for (int d = 0; d < Digits; d++) {
      table[v][d] = int8_t(rest % Base);
      rest /= Base;
    }
  }
  return table;
}

constexpr auto kPacked3 = packed_table<3, 3, 27>();
constexpr auto kPacked5 = packed_table<5, 3, 125>();
constexpr auto kPacked11 = packed_table<11, 2, 121>();

// Column fillers ---------------------------------------------------------------

// Writes the values of one column, row by row.
struct Column {
  int32_t* at;
  int stride;
  int rows;
  int row = 0;

  bool done() const { return row >= rows; }
  void put(int32_t value) {
    at[row * stride] = value;
    row++;
  }
  // Two values, of which only the first when one row is left.
  void put_two(int32_t a, int32_t b) {
    put(a);
    if (!done()) put(b);
  }
};

using Filler = bool (*)(SoundDecoderStream* s, Column& col, int mode);

bool fill_invalid(SoundDecoderStream*, Column&, int) { return false; }

bool fill_zero(SoundDecoderStream*, Column& col, int) {
  while (!col.done()) col.put(0);
  return true;
}

bool fill_linear(SoundDecoderStream* s, Column& col, int mode) {
  const int bias = 1 << (mode - 1);
  while (!col.done()) col.put(g_amp[int(get_bits(s, mode)) - bias]);
  return true;
}

// 17: 0 two zeros; 1,0 one zero; 1,1,s +-1.
bool fill_17(SoundDecoderStream* s, Column& col, int) {
  while (!col.done()) {
    if (get_bit(s) == 0) {
      col.put_two(0, 0);
    } else if (get_bit(s) == 0) {
      col.put(0);
    } else {
      col.put(g_amp[get_bit(s) ? 1 : -1]);
    }
  }
  return true;
}

// 18: 0 one zero; 1,s +-1.
bool fill_18(SoundDecoderStream* s, Column& col, int) {
  while (!col.done()) {
    if (get_bit(s) == 0) {
      col.put(0);
    } else {
      col.put(g_amp[get_bit(s) ? 1 : -1]);
    }
  }
  return true;
}

constexpr int kTwo[4] = {-2, -1, 1, 2};
constexpr int kThree[4] = {-3, -2, 2, 3};
constexpr int kFour[8] = {-4, -3, -2, -1, 1, 2, 3, 4};

// 20: 0 two zeros; 1,0 one zero; 1,1,t(2) -2 -1 1 2.
bool fill_20(SoundDecoderStream* s, Column& col, int) {
  while (!col.done()) {
    if (get_bit(s) == 0) {
      col.put_two(0, 0);
    } else if (get_bit(s) == 0) {
      col.put(0);
    } else {
      col.put(g_amp[kTwo[get_bits(s, 2)]]);
    }
  }
  return true;
}

// 21: 0 one zero; 1,t(2) -2 -1 1 2.
bool fill_21(SoundDecoderStream* s, Column& col, int) {
  while (!col.done()) {
    if (get_bit(s) == 0) {
      col.put(0);
    } else {
      col.put(g_amp[kTwo[get_bits(s, 2)]]);
    }
  }
  return true;
}

// 23: 0 two zeros; 1,0 one zero; 1,1,0,s +-1; 1,1,1,t(2) -3 -2 2 3.
bool fill_23(SoundDecoderStream* s, Column& col, int) {
  while (!col.done()) {
    if (get_bit(s) == 0) {
      col.put_two(0, 0);
    } else if (get_bit(s) == 0) {
      col.put(0);
    } else if (get_bit(s) == 0) {
      col.put(g_amp[get_bit(s) ? 1 : -1]);
    } else {
      col.put(g_amp[kThree[get_bits(s, 2)]]);
    }
  }
  return true;
}

// 24: 0 one zero; 1,0,s +-1; 1,1,t(2) -3 -2 2 3.
bool fill_24(SoundDecoderStream* s, Column& col, int) {
  while (!col.done()) {
    if (get_bit(s) == 0) {
      col.put(0);
    } else if (get_bit(s) == 0) {
      col.put(g_amp[get_bit(s) ? 1 : -1]);
    } else {
      col.put(g_amp[kThree[get_bits(s, 2)]]);
    }
  }
  return true;
}

// 26: 0 two zeros; 1,0 one zero; 1,1,t(3) -4..-1 1..4.
bool fill_26(SoundDecoderStream* s, Column& col, int) {
  while (!col.done()) {
    if (get_bit(s) == 0) {
      col.put_two(0, 0);
    } else if (get_bit(s) == 0) {
      col.put(0);
    } else {
      col.put(g_amp[kFour[get_bits(s, 3)]]);
    }
  }
  return true;
}

// 27: 0 one zero; 1,t(3) -4..-1 1..4.
bool fill_27(SoundDecoderStream* s, Column& col, int) {
  while (!col.done()) {
    if (get_bit(s) == 0) {
      col.put(0);
    } else {
      col.put(g_amp[kFour[get_bits(s, 3)]]);
    }
  }
  return true;
}

// Packed groups: a value past the table decodes as all digits 0.
template <size_t Digits, size_t Count>
void put_packed(Column& col, const std::array<std::array<int8_t, Digits>, Count>& table, uint32_t v,
                int offset) {
  static const std::array<int8_t, Digits> kZeros{};
  const std::array<int8_t, Digits>& digits = v < Count ? table[v] : kZeros;
  for (size_t d = 0; d < Digits && !col.done(); d++) col.put(g_amp[digits[d] - offset]);
}

bool fill_19(SoundDecoderStream* s, Column& col, int) {
  while (!col.done()) put_packed(col, kPacked3, get_bits(s, 5), 1);
  return true;
}

bool fill_22(SoundDecoderStream* s, Column& col, int) {
  while (!col.done()) put_packed(col, kPacked5, get_bits(s, 7), 2);
  return true;
}

bool fill_29(SoundDecoderStream* s, Column& col, int) {
  while (!col.done()) put_packed(col, kPacked11, get_bits(s, 7), 5);
  return true;
}

constexpr Filler kFillers[32] = {
    fill_zero,    fill_invalid, fill_invalid, fill_linear,  fill_linear,  fill_linear, fill_linear,
    fill_linear,  fill_linear,  fill_linear,  fill_linear,  fill_linear,  fill_linear, fill_linear,
    fill_linear,  fill_linear,  fill_linear,  fill_17,      fill_18,      fill_19,     fill_20,
    fill_21,      fill_22,      fill_23,      fill_24,      fill_invalid, fill_26,     fill_27,
    fill_invalid, fill_29,      fill_invalid, fill_invalid,
};

// Unpacks the next block into the block buffer: false on an invalid mode.
bool unpack_block(SoundDecoderStream* s) {
  const int exponent = int(get_bits(s, 4));
  const int step = int16_t(get_bits(s, 16));
  for (int k = -(1 << exponent); k < (1 << exponent); k++) g_amp[k] = int16_t(k * step);
  for (int c = 0; c < s->columns; c++) {
    const int mode = int(get_bits(s, 5));
    Column col{s->block + c, s->columns, s->rows};
    if (!kFillers[mode](s, col, mode)) return false;
  }
  return true;
}

// Inverse filter -----------------------------------------------------------------

// Runs the recurrence down each of `width` columns of `height` values (rows
// `width` apart), state pairs in prev[0..2 width).
template <typename State>
void run_stage(int32_t* values, int width, int height, State* prev) {
  for (int c = 0; c < width; c++) {
    int32_t x2 = prev[2 * c];
    int32_t x1 = prev[2 * c + 1];
    int32_t* at = values + c;
    for (int k = 0; k + 1 < height; k += 2) {
      const int32_t a = at[0];
      const int32_t b = at[width];
      // 32-bit sums, wrapping as the format's arithmetic does.
      at[0] = int32_t(uint32_t(x2) + 2 * uint32_t(x1) + uint32_t(a));
      at[width] = int32_t(2 * uint32_t(a) - uint32_t(x1) - uint32_t(b));
      x2 = a;
      x1 = b;
      at += 2 * width;
    }
    // Heights are always even (2m, 4m, ...): no odd tail.
    prev[2 * c] = State(x2);
    prev[2 * c + 1] = State(x1);
  }
}

void filter_slice(SoundDecoderStream* s, int32_t* values, int m) {
  const int half = s->columns / 2;
  run_stage(values, half, 2 * m, s->first_state);
  for (int r = 0; r < 2 * m; r++) values[r * half] = int32_t(uint32_t(values[r * half]) + 1);
  int32_t* state = s->state;
  for (int width = half / 2, height = 4 * m; width >= 1; width /= 2, height *= 2) {
    run_stage(values, width, height, state);
    state += 2 * width;
  }
}

void filter_block(SoundDecoderStream* s) {
  for (int row = 0; row < s->rows; row += s->pass_rows) {
    const int m = s->rows - row < s->pass_rows ? s->rows - row : s->pass_rows;
    filter_slice(s, s->block + row * s->columns, m);
  }
}

bool next_block(SoundDecoderStream* s) {
  if (!unpack_block(s)) return false;
  if (s->levels > 0) filter_block(s);
  s->cursor = 0;
  s->available = s->block_samples < s->remaining ? s->block_samples : s->remaining;
  s->remaining -= s->available;
  return true;
}

void zero_outputs(int* channels, int* sample_rate, int* total_samples) {
  if (channels != nullptr) *channels = 0;
  if (sample_rate != nullptr) *sample_rate = 0;
  if (total_samples != nullptr) *total_samples = 0;
}

}  // namespace

SoundDecoderStream* soundDecoderOpen(SoundDecoderReadFunc read, int handle, int* channels,
                                     int* sample_rate, int* total_samples) {
  zero_outputs(channels, sample_rate, total_samples);
  if (read == nullptr) return nullptr;
  auto* s = static_cast<SoundDecoderStream*>(std::calloc(1, sizeof(SoundDecoderStream)));
  if (s == nullptr) return nullptr;
  g_open_streams++;
  s->read = read;
  s->handle = handle;
  s->next = s->input;

  const bool header_ok = [&] {
    if (get_bits(s, 24) != kMagic || get_bits(s, 8) != kVersion) return false;
    const uint32_t low = get_bits(s, 16);
    const int64_t total = int64_t(low | get_bits(s, 16) << 16);
    s->channels = int(get_bits(s, 16));
    s->sample_rate = int(get_bits(s, 16));
    s->levels = int(get_bits(s, 4));
    s->rows = int(get_bits(s, 12));
    s->columns = 1 << s->levels;
    const int64_t block = int64_t(s->columns) * s->rows;
    // Empty blocks would never deliver a sample; past the limits the
    // sizes do not fit the decoded byte counts or a sane block.
    if (total > kSoundDecoderMaxSamples || block > kSoundDecoderMaxBlockValues) return false;
    if (block == 0 && total > 0) return false;
    s->remaining = int(total);
    s->block_samples = int(block);
    s->pass_rows = kPassValues / s->columns - 2;
    if (s->pass_rows < 1) s->pass_rows = 1;
    s->pass_values = s->columns * s->pass_rows;
    return true;
  }();
  bool ok = header_ok;
  if (ok && s->levels > 0) {
    s->first_state = static_cast<int16_t*>(std::calloc(size_t(s->columns), sizeof(int16_t)));
    s->state = static_cast<int32_t*>(std::calloc(size_t(s->columns), sizeof(int32_t)));
    ok = s->first_state != nullptr && s->state != nullptr;
  }
  if (ok) {
    s->block = static_cast<int32_t*>(
        std::calloc(size_t(s->block_samples > 0 ? s->block_samples : 1), sizeof(int32_t)));
    ok = s->block != nullptr;
  }
  if (ok && g_amp_area == nullptr) {
    g_amp_area = static_cast<int16_t*>(std::calloc(kAmplitudeEntries, sizeof(int16_t)));
    g_amp = g_amp_area == nullptr ? nullptr : g_amp_area + kAmplitudeCentre;
    ok = g_amp_area != nullptr;
  }
  if (!ok) {
    soundDecoderClose(s);
    return nullptr;
  }
  const int total = s->remaining;
  if (channels != nullptr) *channels = s->channels;
  if (sample_rate != nullptr) *sample_rate = s->sample_rate;
  if (total_samples != nullptr) *total_samples = total;
  return s;
}

int soundDecoderRead(SoundDecoderStream* s, void* buffer, int bytes) {
  if (s == nullptr || buffer == nullptr || bytes <= 0) return 0;
  auto* out = static_cast<uint8_t*>(buffer);
  const int wanted = bytes / 2;
  int produced = 0;
  while (produced < wanted) {
    if (s->available == 0) {
      if (s->remaining == 0 || !next_block(s)) break;
      continue;
    }
    int n = wanted - produced < s->available ? wanted - produced : s->available;
    const int32_t* from = s->block + s->cursor;
    for (int i = 0; i < n; i++) {
      const auto sample = uint16_t(from[i] >> s->levels);
      out[2 * (produced + i)] = uint8_t(sample);
      out[2 * (produced + i) + 1] = uint8_t(sample >> 8);
    }
    s->cursor += n;
    s->available -= n;
    produced += n;
  }
  return produced * 2;
}

void soundDecoderClose(SoundDecoderStream* s) {
  if (s == nullptr) return;
  std::free(s->first_state);
  std::free(s->state);
  std::free(s->block);
  std::free(s);
  if (--g_open_streams == 0) {
    std::free(g_amp_area);
    g_amp_area = nullptr;
    g_amp = nullptr;
  }
}

int soundDecoderOpenCount() { return g_open_streams; }
