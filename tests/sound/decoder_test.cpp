// The compressed-audio decoder: hand-worked answers for each packing mode
// and the filter, the header's limits, damaged and short streams, two
// streams sharing the amplitude area, and the sample writer's files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "sound/sounddecoder.h"
#include "tools/sample/acm.h"

namespace {

// Byte sources the decoder reads through, by handle.
struct Source {
  std::vector<uint8_t> bytes;
  // The read position stays between 0 and the size of the bytes, which keeps the subtraction in
  // read_source from wrapping.
  size_t at = 0;
};
// A handle is an index into this list, and entries are not removed, so a handle stays valid for
// the whole run. Adding may move the entries, which is harmless because each read looks its source
// up again.
std::vector<Source> g_sources;

int read_source(int handle, void* buffer, unsigned int bytes) {
  Source& s = g_sources.at(size_t(handle));
  // A request past the end gives the bytes that are left, then 0; this is how the short-stream
  // cases reach the end of their input.
  const size_t n = std::min(size_t(bytes), s.bytes.size() - s.at);
  if (n > 0) std::memcpy(buffer, s.bytes.data() + s.at, n);
  s.at += n;
  return int(n);
}

int add_source(std::vector<uint8_t> bytes) {
  g_sources.push_back({std::move(bytes), 0});
  return int(g_sources.size()) - 1;
}

// Fields packed least significant bit first, as the format stores them.
class Bits {
 public:
  // The lowest bit of the value goes into the lowest free bit of the last byte. After f(5, 3) and
  // f(1, 2) the byte is 0x0D: 101 in the low three bits, then 01 above. A count may be 32 at most,
  // as the value is shifted by it.
  Bits& f(uint32_t value, int count) {
    for (int i = 0; i < count; i++) {
      if (n_ % 8 == 0) bytes_.push_back(0);
      bytes_.back() = uint8_t(bytes_.back() | (((value >> i) & 1) << (n_ % 8)));
      n_++;
    }
    return *this;
  }
  // Single bits in reading order.
  Bits& b(std::initializer_list<int> bits) {
    for (int bit : bits) f(uint32_t(bit), 1);
    return *this;
  }
  // The fields take 112 bits, so a header is 14 bytes and the first block starts on a byte
  // boundary. Levels and rows share the last two bytes: no levels and 3 rows give 30 00.
  Bits& header(int levels, int rows, uint32_t total, int channels = 1, int rate = 22050) {
    return f(0x032897, 24)
        .f(1, 8)
        .f(total, 32)
        .f(uint32_t(channels), 16)
        .f(uint32_t(rate), 16)
        .f(uint32_t(levels), 4)
        .f(uint32_t(rows), 12);
  }
  // A block fills the amplitude entries from -2^exponent to 2^exponent - 1 with index times step.
  // The mask lets a negative step be written: -2 is stored as FFFE.
  Bits& block(int exponent, int step) {
    return f(uint32_t(exponent), 4).f(uint32_t(step) & 0xffff, 16);
  }
  // Each column has its own mode, followed by the codes of all its rows; a block has 2^levels
  // columns.
  Bits& mode(int m) { return f(uint32_t(m), 5); }
  std::vector<uint8_t> bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  int n_ = 0;
};

std::vector<uint8_t> hex(std::initializer_list<int> values) {
  return std::vector<uint8_t>(values.begin(), values.end());
}

// Every sample of a stream, read in one request for more than it holds.
std::vector<int16_t> decode_all(const std::vector<uint8_t>& bytes, int* total = nullptr) {
  int channels = 0, rate = 0, samples = 0;
  SoundDecoderStream* s =
      soundDecoderOpen(read_source, add_source(bytes), &channels, &rate, &samples);
  // A refused stream gives one odd value, so it cannot pass for a stream that opened and held no
  // samples.
  if (s == nullptr) return {-12345};
  if (total != nullptr) *total = samples;
  std::vector<int16_t> out(size_t(samples) + 64);
  // The decoder counts in bytes, hence the factor of two here and the halving below. The 64 spare
  // samples make the request larger than the stream, so a decoder that ignored the total would
  // give a longer result.
  const int got = soundDecoderRead(s, out.data(), int(out.size() * 2));
  soundDecoderClose(s);
  out.resize(size_t(got / 2));
  return out;
}

// An odd last byte is dropped by the division.
std::vector<int16_t> le_samples(const std::string& bytes) {
  std::vector<int16_t> out(bytes.size() / 2);
  for (size_t i = 0; i < out.size(); i++) {
    out[i] = int16_t(uint8_t(bytes[2 * i]) | uint8_t(bytes[2 * i + 1]) << 8);
  }
  return out;
}

struct KnownAnswer {
  const char* what;
  // In modes 3 to 16 a code has as many bits as the mode number and stands for the entry code -
  // 2^(mode - 1). With mode 3 and step 5, the codes 7, 0 and 4 are the entries 3, -4 and 0, which
  // gives 15, -20 and 0.
  std::vector<uint8_t> bytes;
  std::vector<int16_t> samples;
};

// Modes 19, 22 and 29 pack several rows into one number, lowest digit first, in base 3, 5 and 11,
// and the middle digit means 0. In mode 19, 11 = 2 + 0 * 3 + 1 * 9 gives the entries 1, -1 and 0;
// in mode 22, 54 = 4 + 0 * 5 + 2 * 25 gives 2, -2 and 0. Numbers past the last group, 26, 124 and
// 120, decode as if all digits were 0.
TEST(SoundDecoder, KnownAnswers) {
  // The other modes use prefix codes, and their small numbers skip the zero entry: the two bits in
  // modes 20 and 21 mean -2, -1, 1, 2, in mode 23 -3, -2, 2, 3, and the three bits in mode 26 mean
  // -4 to -1, then 1 to 4. In modes 17, 20 and 23 a single 0 bit stands for two zero rows and the
  // bits 1 0 for one.
  const std::vector<KnownAnswer> cases = {
      {"zero levels, mode 3, codes 7 0 4",
       hex({0x97, 0x28, 0x03, 0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x22, 0x56, 0x30, 0x00,
            0x52, 0x00, 0x30, 0x0E, 0x02}),
       {15, -20, 0}},
      {"one level, values 3 1 -2 -4",
       hex({0x97, 0x28, 0x03, 0x01, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00,
            0x22, 0x56, 0x21, 0x00, 0x12, 0x00, 0x30, 0xAE, 0x51, 0x00}),
       {2, 3, 2, 0}},
      {"the same values split over two blocks: the filter state carries",
       Bits()
           .header(1, 1, 4)
           .block(2, 1)
           .mode(3)
           .f(7, 3)
           .mode(3)
           .f(5, 3)
           .block(2, 1)
           .mode(3)
           .f(2, 3)
           .mode(3)
           .f(0, 3)
           .bytes(),
       {2, 3, 2, 0}},
      {"mode 0", Bits().header(0, 3, 3).block(0, 7).mode(0).bytes(), {0, 0, 0}},
      {"mode 17: -1, two zeros, +1",
       Bits().header(0, 4, 4).block(1, 3).mode(17).b({1, 1, 0}).b({0}).b({1, 1, 1}).bytes(),
       {-3, 0, 0, 3}},
      {"mode 17: code 0 on the last row writes one zero, the next block follows",
       Bits()
           .header(0, 3, 4)
           .block(1, 3)
           .mode(17)
           .b({1, 1, 1})
           .b({1, 0})
           .b({0})
           .block(2, 1)
           .mode(3)
           .f(5, 3)
           .f(4, 3)
           .f(4, 3)
           .bytes(),
       {3, 0, 0, 1}},
      {"mode 18",
       Bits().header(0, 3, 3).block(1, -2).mode(18).b({1, 1}).b({0}).b({1, 0}).bytes(),
       {-2, 0, 2}},
      {"mode 19: digits 2 0 1",
       Bits().header(0, 3, 3).block(1, 4).mode(19).f(11, 5).bytes(),
       {4, -4, 0}},
      {"mode 19: 30 is past the table",
       Bits().header(0, 3, 3).block(1, 4).mode(19).f(30, 5).bytes(),
       {-4, -4, -4}},
      {"mode 19: a group cut by the column's end",
       Bits().header(0, 4, 4).block(1, 4).mode(19).f(11, 5).f(2, 5).bytes(),
       {4, -4, 0, 4}},
      {"mode 20",
       Bits()
           .header(0, 5, 5)
           .block(2, 1)
           .mode(20)
           .b({0})
           .b({1, 1})
           .f(3, 2)
           .b({1, 0})
           .b({1, 1})
           .f(1, 2)
           .bytes(),
       {0, 0, 2, 0, -1}},
      {"mode 21",
       Bits().header(0, 3, 3).block(2, 2).mode(21).b({0}).b({1}).f(0, 2).b({1}).f(2, 2).bytes(),
       {0, -4, 2}},
      {"mode 22: digits 4 0 2",
       Bits().header(0, 3, 3).block(2, 3).mode(22).f(54, 7).bytes(),
       {6, -6, 0}},
      {"mode 22: 126 is past the table",
       Bits().header(0, 3, 3).block(2, 3).mode(22).f(126, 7).bytes(),
       {-6, -6, -6}},
      {"mode 23",
       Bits()
           .header(0, 6, 6)
           .block(2, 1)
           .mode(23)
           .b({1, 1, 0, 1})
           .b({1, 1, 1})
           .f(0, 2)
           .b({1, 1, 1})
           .f(3, 2)
           .b({1, 0})
           .b({0})
           .bytes(),
       {1, -3, 3, 0, 0, 0}},
      {"mode 24",
       Bits().header(0, 3, 3).block(2, 1).mode(24).b({1, 0, 0}).b({1, 1}).f(1, 2).b({0}).bytes(),
       {-1, -2, 0}},
      {"mode 26",
       Bits()
           .header(0, 3, 3)
           .block(3, 1)
           .mode(26)
           .b({1, 1})
           .f(7, 3)
           .b({1, 1})
           .f(0, 3)
           .b({1, 0})
           .bytes(),
       {4, -4, 0}},
      {"mode 27",
       Bits().header(0, 2, 2).block(3, -1).mode(27).b({1}).f(3, 3).b({0}).bytes(),
       {1, 0}},
      {"mode 29: digits 10 0",
       Bits().header(0, 2, 2).block(3, 2).mode(29).f(10, 7).bytes(),
       {10, -10}},
      {"mode 29: 121 is past the table",
       Bits().header(0, 2, 2).block(3, 2).mode(29).f(121, 7).bytes(),
       {-10, -10}},
      {"exponent 15, mode 16: the extremes",
       Bits().header(0, 2, 2).block(15, 1).mode(16).f(0, 16).f(65535, 16).bytes(),
       {-32768, 32767}},
      {"entries wrap to 16 bits",
       Bits().header(0, 3, 3).block(2, 20000).mode(4).f(9, 4).f(10, 4).f(6, 4).bytes(),
       {20000, -25536, 25536}},
      {"exponent 0 fills -1 and 0",
       Bits().header(0, 2, 2).block(0, 5).mode(3).f(3, 3).f(4, 3).bytes(),
       {-5, 0}},
      {"an entry outside the block's exponent keeps its older value",
       Bits().header(0, 1, 2).block(1, 7).mode(3).f(5, 3).block(0, 5).mode(3).f(5, 3).bytes(),
       {7, 7}},
      {"the amplitude area starts zeroed",
       Bits().header(0, 1, 1).block(0, 5).mode(3).f(5, 3).bytes(),
       {0}},
      {"two levels, one row: both stages and the rounding step",
       Bits()
           .header(2, 1, 4)
           .block(3, 10)
           .mode(4)
           .f(9, 4)
           .mode(4)
           .f(10, 4)
           .mode(4)
           .f(11, 4)
           .mode(4)
           .f(12, 4)
           .bytes(),
       {2, 0, 10, -10}},
      {"fewer samples than one block",
       Bits().header(0, 4, 2).block(2, 1).mode(3).f(5, 3).f(6, 3).f(7, 3).f(0, 3).bytes(),
       {1, 2}},
      {"a stream cut after its header reads zero bits", Bits().header(0, 3, 3).bytes(), {0, 0, 0}},
      {"no samples and no rows", Bits().header(3, 0, 0).bytes(), {}},
  };
  // The order of the cases matters for the amplitude area: the case before the zeroed one leaves 7
  // in entry 1, and the next stream must read 0 from it.
  for (const KnownAnswer& c : cases) {
    EXPECT_EQ(decode_all(c.bytes), c.samples) << c.what;
  }
}

TEST(SoundDecoder, RefusesBadHeaders) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // The first two cases differ from a good header in one field; their 0x30 is no levels and 3
  // rows. 0x40000000 samples make 2^31 bytes, one more than an int holds. 15 levels and 33 rows
  // make 32768 * 33 = 1081344 values a block, over the limit.
  const std::vector<Case> cases = {
      {"wrong magic",
       Bits().f(0x032896, 24).f(1, 8).f(3, 32).f(1, 16).f(22050, 16).f(0x30, 16).bytes()},
      {"version 2",
       Bits().f(0x032897, 24).f(2, 8).f(3, 32).f(1, 16).f(22050, 16).f(0x30, 16).bytes()},
      {"no rows with samples to deliver", Bits().header(0, 0, 1).bytes()},
      {"decoded size past the int range", Bits().header(0, 16, 0x40000000u).bytes()},
      {"a block past the limit", Bits().header(15, 33, 100).bytes()},
      {"a cut magic", hex({0x97, 0x28})},
      {"empty", {}},
  };
  for (const Case& c : cases) {
    // The outputs start at -1 so that a refusal which leaves them alone is noticed.
    int channels = -1, rate = -1, total = -1;
    SoundDecoderStream* s =
        soundDecoderOpen(read_source, add_source(c.bytes), &channels, &rate, &total);
    EXPECT_EQ(s, nullptr) << c.what;
    // The combined value is 0 only when all three outputs are 0.
    EXPECT_EQ(channels | rate | total, 0) << c.what;
    // The pointer is null here: closing it must be harmless and must not lower the count checked
    // after the loop.
    soundDecoderClose(s);
  }
  EXPECT_EQ(soundDecoderOpenCount(), 0);
  // At the limits the stream opens.
  int total = 0;
  // The largest accepted values: 32 rows, and 0x3fffffff samples, which are 0x7ffffffe bytes. Null
  // may be passed for outputs the caller does not want.
  SoundDecoderStream* s = soundDecoderOpen(
      read_source, add_source(Bits().header(15, 32, 0x3fffffff).bytes()), nullptr, nullptr, &total);
  EXPECT_NE(s, nullptr);
  EXPECT_EQ(total, 0x3fffffff);
  soundDecoderClose(s);
}

TEST(SoundDecoder, AnInvalidModeEndsOnlyTheCurrentRead) {
  // These are the mode numbers without a packing of their own.
  for (int mode : {1, 2, 25, 28, 30, 31}) {
    // The damaged block takes 4 + 16 + 5 bits; the next block starts there.
    const std::vector<uint8_t> bytes =
        Bits().header(0, 1, 2).block(0, 0).mode(mode).block(2, 1).mode(3).f(6, 3).bytes();
    SoundDecoderStream* s =
        soundDecoderOpen(read_source, add_source(bytes), nullptr, nullptr, nullptr);
    ASSERT_NE(s, nullptr);
    int16_t out[4] = {};
    // One row and no levels make a block of a single sample, so the bad block leaves this read
    // with nothing to deliver. The stream stays usable, and the next read starts at the following
    // block.
    EXPECT_EQ(soundDecoderRead(s, out, sizeof(out)), 0) << mode;
    // Then the good block, and one of zero bits past the end of the input.
    EXPECT_EQ(soundDecoderRead(s, out, sizeof(out)), 4) << mode;
    EXPECT_EQ(out[0], 2) << mode;
    EXPECT_EQ(out[1], 0) << mode;
    soundDecoderClose(s);
  }
}

// Streams from the generator's writer, against its forward computation.
TEST(SoundDecoder, MatchesTheWriterAtEveryLevel) {
  struct Case {
    int levels, rows, blocks;
    uint32_t seed;
  };
  // Many rows at two levels and ten (more rows than one filter pass), and
  // more columns than a pass's values at eleven.
  for (const Case& c : std::vector<Case>{{1, 4, 20, 7},
                                         {2, 513, 2, 8},
                                         {3, 1, 40, 9},
                                         {4, 11, 3, 10},
                                         {5, 70, 2, 11},
                                         {10, 3, 2, 12},
                                         {11, 2, 2, 13}}) {
    sample::acm::Stream st = sample::acm::patterned(c.levels, c.rows, c.blocks, c.seed);
    // The total ends one sample short of a full block, so the decoder has to stop inside its last
    // block.
    st.total_samples -= 1;
    const std::vector<uint8_t> bytes = sample::acm::encode(st);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(decode_all(bytes), sample::acm::expected(st)) << "levels " << c.levels;
  }
}

TEST(SoundDecoder, ZeroLevelFilesDecodeToTheirPcm) {
  // The seed is fixed, so each run tests the same samples.
  std::mt19937 random(5);
  std::vector<int16_t> pcm = {-32768, 32767, 0, -1, 1};
  for (int i = 0; i < 3000; i++) {
    // Quiet and loud stretches, so that blocks take different modes.
    const int spread = (i / 300) % 2 ? 40 : 30000;
    // The remainder is 0 to 2 * spread, shifted to -spread to spread. It is made an int before the
    // subtraction, which would otherwise wrap as unsigned.
    pcm.push_back(int16_t(int(random() % uint32_t(2 * spread + 1)) - spread));
  }
  pcm.insert(pcm.end(), 50, 0);
  // One row gives blocks of a single sample, 7 and 256 leave a partly used last block, and 4095,
  // the most that the 12-bit field holds, puts all 3055 samples into one block.
  for (int rows : {1, 7, 256, 4095}) {
    EXPECT_EQ(decode_all(sample::acm::encode(sample::acm::from_pcm(pcm, 1, 22050, rows))), pcm)
        << rows << " rows";
  }
}

// Requests of different sizes give the same samples as one whole read.
TEST(SoundDecoder, ChunkedReadsAndTwoStreamsInTurn) {
  // The streams differ in levels and rows, so state of one that leaked into the other would spoil
  // its samples.
  sample::acm::Stream a = sample::acm::patterned(2, 9, 12, 21);
  sample::acm::Stream b = sample::acm::patterned(3, 5, 10, 22);
  const std::vector<int16_t> want_a = sample::acm::expected(a);
  const std::vector<int16_t> want_b = sample::acm::expected(b);
  SoundDecoderStream* sa =
      soundDecoderOpen(read_source, add_source(sample::acm::encode(a)), nullptr, nullptr, nullptr);
  SoundDecoderStream* sb =
      soundDecoderOpen(read_source, add_source(sample::acm::encode(b)), nullptr, nullptr, nullptr);
  ASSERT_TRUE(sa != nullptr && sb != nullptr);
  EXPECT_EQ(soundDecoderOpenCount(), 2);
  std::vector<int16_t> got_a, got_b;
  // The sizes are even because samples take two bytes, and they do not line up with the blocks, so
  // reads end inside a block and the rest must be kept for the next one.
  const int sizes[] = {2, 6, 40, 14, 100};
  for (int turn = 0; got_a.size() < want_a.size() || got_b.size() < want_b.size(); turn++) {
    int16_t buffer[64];
    const int size = sizes[turn % 5];
    // Both streams are read in every turn, so each block of one is decoded after the other has
    // used the shared amplitude area.
    const int na = soundDecoderRead(sa, buffer, std::min(size, 128));
    got_a.insert(got_a.end(), buffer, buffer + na / 2);
    const int nb = soundDecoderRead(sb, buffer, std::min(size + 2, 128));
    got_b.insert(got_b.end(), buffer, buffer + nb / 2);
    ASSERT_LT(turn, 10000);
    // If both streams stop early the loop ends here, and the comparisons below report the missing
    // samples.
    if (na == 0 && nb == 0) break;
  }
  EXPECT_EQ(got_a, want_a);
  EXPECT_EQ(got_b, want_b);
  int16_t more[4];
  // A finished stream goes on answering 0; it does not start over or fail.
  EXPECT_EQ(soundDecoderRead(sa, more, sizeof(more)), 0);
  soundDecoderClose(sa);
  soundDecoderClose(sb);
  EXPECT_EQ(soundDecoderOpenCount(), 0);
}

TEST(SoundDecoder, SampleFilesDecodeToTheirPcm) {
  const std::filesystem::path test = std::filesystem::path(VL_SAMPLE_DIR) / "sound" / "test";
  for (int level = 0; level <= 4; level++) {
    const std::string name = "LEVEL" + std::to_string(level);
    auto slurp = [](const std::filesystem::path& p) {
      // A file that cannot be opened reads as an empty string, which the check below turns into a
      // clear failure for the compressed one.
      std::ifstream in(p, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string acm = slurp(test / (name + ".ACM"));
    ASSERT_FALSE(acm.empty()) << name;
    EXPECT_EQ(decode_all(std::vector<uint8_t>(acm.begin(), acm.end())),
              le_samples(slurp(test / (name + ".PCM"))))
        << name;
  }
}

}  // namespace
