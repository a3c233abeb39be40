// The PCX reader and the image loader: the generator's pictures decode to
// their known pixels and palettes, damaged files are refused, the loader's
// dispatch by extension, the remap, whole-file reads and the trim.
#include "int/pcx.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "files/db.h"
#include "int/datafile.h"
#include "int/memdbg.h"
#include "platform/color.h"
#include "tests/support/support.h"
#include "tools/sample/palette.h"
#include "tools/sample/pcx.h"
#include "tools/sample/sample.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr const char* kTest = "pcx_test.cpp";

struct Image {
  Bytes pixels;
  int width = 0;
  int height = 0;
  bool loaded = false;
};

Image take(uint8_t* pixels, int width, int height) {
  Image image;
  if (pixels == nullptr) return image;
  image.loaded = true;
  image.width = width;
  image.height = height;
  image.pixels.assign(pixels, pixels + size_t(width) * height);
  intmemFree(pixels, kTest, __LINE__);
  return image;
}

// Loaders fill the size through pointers, read only after the call.
template <typename Load>
Image load(Load load_fn) {
  int w = -1, h = -1;
  uint8_t* pixels = load_fn(&w, &h);
  return take(pixels, w, h);
}

Image load_raw(const char* name) {
  return load([&](int* w, int* h) { return datafileLoadImageRaw(name, w, h); });
}

Image decode(const Bytes& file, uint8_t* palette) {
  int w = -1, h = -1;
  uint8_t* pixels = pcxDecode(file.data(), file.size(), &w, &h, palette);
  return take(pixels, w, h);
}

// A palette that no picture uses, to see whether a load replaced it.
Bytes marker_palette() { return Bytes(kPcxPaletteSize, 0x5A); }

class PcxFiles : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(db_init(dir_.str().c_str(), nullptr, nullptr, 0), 0); }
  void TearDown() override {
    db_exit();
    datafileSetNameMangler(nullptr);
    datafileSetLoader(nullptr);
  }
  void write(const std::string& name, const Bytes& bytes) {
    ASSERT_TRUE(sample::write_file(dir_.path() / name, bytes));
  }
  testsupport::TempDir dir_;
};

// Every sample picture as the generator wrote it into the sample data set.
TEST(PcxSample, GeneratorPicturesDecodeToTheirPixelsAndPalettes) {
  ASSERT_EQ(db_init(VL_SAMPLE_DIR "/art/pictures", nullptr, nullptr, 0), 0);
  for (const sample::NamedPcx& named : sample::sample_pcx_pictures()) {
    SCOPED_TRACE(named.name);
    const sample::PcxPicture& p = named.picture;
    Bytes palette = marker_palette();
    Image image =
        load([&](int* w, int* h) { return pcxLoad(named.name.c_str(), w, h, palette.data()); });
    ASSERT_TRUE(image.loaded);
    EXPECT_EQ(image.width, p.width);
    EXPECT_EQ(image.height, p.height);
    EXPECT_EQ(image.pixels, p.pixels);
    EXPECT_EQ(palette, p.palette.empty() ? marker_palette() : p.palette);
  }
  db_exit();
}

// Worked by hand: width 3 in lines of 4, with a run of 5 that crosses the
// first line's end and the padding byte of each line dropped.
TEST(PcxDecode, RunsCrossLineEndsAndPaddingIsDropped) {
  sample::PcxPicture p;
  p.width = 3;
  p.height = 2;
  p.bytes_per_line = 4;
  p.palette = sample::pcx_ramp_palette(3);
  Bytes file = sample::pcx_header(p);
  // Line 0: 7, then a run of five 9s: 7 9 9 | 9 on line 0, 9 9 on line 1,
  // then 4 | 6.
  file.insert(file.end(), {7, 0xC5, 9, 4, 6, 12});
  file.insert(file.end(), p.palette.begin(), p.palette.end());
  Bytes palette = marker_palette();
  Image image = decode(file, palette.data());
  ASSERT_TRUE(image.loaded);
  EXPECT_EQ(image.width, 3);
  EXPECT_EQ(image.height, 2);
  EXPECT_EQ(image.pixels, (Bytes{7, 9, 9, 9, 9, 4}));
  EXPECT_EQ(palette, p.palette);
}

// The palette is read only from version 5 with the marker 769 bytes before
// the end.
TEST(PcxDecode, PaletteOnlyFromVersionFiveWithItsMarker) {
  sample::PcxPicture p;
  p.width = 2;
  p.height = 1;
  p.pixels = {1, 2};
  p.palette = sample::pcx_ramp_palette(9);
  struct Case {
    const char* what;
    int version;
    uint8_t marker;
    bool read;
  } cases[] = {{"version 5 with marker", 5, 12, true},
               {"version 5 without marker", 5, 11, false},
               {"version 3 with marker", 3, 12, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    p.version = c.version;
    Bytes file = sample::pcx_file_bytes(p);
    file[file.size() - 769] = c.marker;
    Bytes palette = marker_palette();
    ASSERT_TRUE(decode(file, palette.data()).loaded);
    EXPECT_EQ(palette, c.read ? p.palette : marker_palette());
  }
}

TEST(PcxDecode, DamagedFilesAreRefused) {
  sample::PcxPicture good;
  good.width = 5;
  good.height = 4;
  for (int i = 0; i < 20; i++) good.pixels.push_back(uint8_t(i * 13));
  good.palette.clear();
  const Bytes file = sample::pcx_file_bytes(good);
  auto with_le16 = [&](int at, int value) {
    Bytes b = file;
    b[size_t(at)] = uint8_t(value);
    b[size_t(at) + 1] = uint8_t(value >> 8);
    return b;
  };
  Bytes planes_zero = file;
  planes_zero[65] = 0;
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"shorter than the header", Bytes(file.begin(), file.begin() + 127)},
      {"header only", Bytes(file.begin(), file.begin() + 128)},
      {"xmax below xmin", with_le16(4, 10)},
      {"ymax below ymin", with_le16(6, 10)},
      {"lines shorter than the width", with_le16(66, 4)},
      {"no planes", planes_zero},
      {"huge picture from a small file",
       [&] {
         Bytes b = with_le16(8, 999);  // 1000 wide
         b[66] = 0xE8;                 // 1000 bytes a line
         b[67] = 0x03;
         b[10] = 0x60;  // 60001 lines
         b[11] = 0xEA;
         return b;
       }()},
      {"data end inside the last line", Bytes(file.begin(), file.end() - 1)},
      {"run without its value",
       [&] {
         Bytes b(file.begin(), file.begin() + 128);
         b.push_back(0xC3);
         return b;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes palette = marker_palette();
    EXPECT_FALSE(decode(c.bytes, palette.data()).loaded);
    EXPECT_EQ(palette, marker_palette());
  }
  Bytes palette = marker_palette();
  Image image = decode(file, palette.data());
  ASSERT_TRUE(image.loaded);
  EXPECT_EQ(image.pixels, good.pixels);
}

// Every cut of a file is refused or decoded whole, never read past.
TEST(PcxDecode, EveryTruncationIsRefused) {
  const sample::NamedPcx named = sample::sample_pcx_pictures()[3];  // runs across lines
  const Bytes file = sample::pcx_file_bytes(named.picture);
  const size_t data_end = file.size() - 769;
  for (size_t n = 0; n < data_end; n++) {
    const Bytes cut(file.begin(), file.begin() + long(n));
    Bytes palette = marker_palette();
    EXPECT_FALSE(decode(cut, palette.data()).loaded) << n;
  }
}

TEST_F(PcxFiles, LoaderDispatchesByExtension) {
  sample::PcxPicture p;
  p.width = 2;
  p.height = 2;
  p.pixels = {3, 4, 5, 6};
  p.palette = sample::pcx_ramp_palette(1);
  write("pic.pcx", sample::pcx_file_bytes(p));
  write("PIC2.PCX", sample::pcx_file_bytes(p));
  write("pic.bmp", sample::pcx_file_bytes(p));
  Image image = load_raw("PIC2.PCX");
  ASSERT_TRUE(image.loaded);
  EXPECT_EQ(image.pixels, p.pixels);
  EXPECT_EQ(Bytes(datafileGetPalette(), datafileGetPalette() + 768), p.palette);
  // Another extension without a loader: nothing.
  EXPECT_FALSE(load_raw("pic.bmp").loaded);
  EXPECT_FALSE(load_raw("missing.pcx").loaded);
  // The name goes through the mangler first.
  datafileSetNameMangler([](const char* name) -> const char* {
    return std::strcmp(name, "alias") == 0 ? "pic.pcx" : name;
  });
  EXPECT_TRUE(load_raw("alias").loaded);
  // A host's loader reads every other format.
  static std::string asked;
  datafileSetLoader([](const char* name, uint8_t* palette, int* width, int* height) -> uint8_t* {
    asked = name;
    std::memset(palette, 7, 768);
    *width = 1;
    *height = 1;
    uint8_t* px = static_cast<uint8_t*>(intmemMalloc(1, kTest, __LINE__));
    px[0] = 42;
    return px;
  });
  image = load_raw("pic.bmp");
  EXPECT_EQ(asked, "pic.bmp");
  EXPECT_EQ(image.pixels, Bytes{42});
  EXPECT_EQ(datafileGetPalette()[767], 7);
  // The palette alone.
  EXPECT_EQ(datafileLoadPalette("pic.pcx"), datafileGetPalette());
  EXPECT_EQ(Bytes(datafileGetPalette(), datafileGetPalette() + 768), p.palette);
  EXPECT_EQ(datafileLoadPalette("missing.pcx"), nullptr);
}

// Remapping sends each entry to the current palette's entry of the same
// colour, and leaves index 0 alone even where another entry is black.
TEST_F(PcxFiles, RemapToTheCurrentPaletteKeepsIndexZero) {
  Bytes current = sample::sample_palette();  // 6-bit
  for (uint8_t& c : current) c = uint8_t(c * 4);
  ASSERT_EQ(color_build_table(current.data(), nullptr), 0);
  // The image's palette: entry i has the colour of current entry 255 - i,
  // and entry 0 is white.
  Bytes image_palette(768, 0);
  for (int i = 0; i < 256; i++) {
    for (int k = 0; k < 3; k++) image_palette[size_t(i) * 3 + k] = current[size_t(255 - i) * 3 + k];
  }
  image_palette[0] = image_palette[1] = image_palette[2] = 252;
  // Entries 252 and 253 share one 15-bit colour: the lower is found.
  Bytes pixels = {0, 1, 2, 100, 222, 224, 255};
  datafileRemapImage(pixels.data(), image_palette.data(), 7, 1);
  EXPECT_EQ(pixels, (Bytes{0, 254, 252, 155, 33, 31, 0}));
  // The same through a 6-bit palette.
  Bytes six = image_palette;
  for (uint8_t& c : six) c = uint8_t(c / 4);
  pixels = {0, 1, 2, 100, 222, 224, 255};
  datafileRemapImage6(pixels.data(), six.data(), 7, 1);
  EXPECT_EQ(pixels, (Bytes{0, 254, 252, 155, 33, 31, 0}));
  // And a load remapped.
  sample::PcxPicture p;
  p.width = 3;
  p.height = 1;
  p.pixels = {0, 1, 224};
  p.palette = image_palette;
  write("remap.pcx", sample::pcx_file_bytes(p));
  EXPECT_EQ(load([](int* w, int* h) { return datafileLoadImage("remap.pcx", w, h); }).pixels,
            (Bytes{0, 254, 31}));
}

TEST_F(PcxFiles, WholeFileReadsPlainAndGzipFiles) {
  Bytes data;
  for (int i = 0; i < 200000; i++) data.push_back(uint8_t(i * 31 + i / 256));
  write("plain.bin", data);
  gzFile gz = gzopen((dir_.path() / "packed.bin").c_str(), "wb");
  ASSERT_NE(gz, nullptr);
  gzwrite(gz, data.data(), unsigned(data.size()));
  gzclose(gz);
  write("empty.bin", Bytes{});
  for (const char* name : {"plain.bin", "packed.bin"}) {
    SCOPED_TRACE(name);
    size_t size = 0;
    uint8_t* got = datafileReadFile(name, &size);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(Bytes(got, got + size), data);
    intmemFree(got, kTest, __LINE__);
  }
  size_t size = 1;
  uint8_t* got = datafileReadFile("empty.bin", &size);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(size, 0u);
  intmemFree(got, kTest, __LINE__);
  EXPECT_EQ(datafileReadFile("missing.bin", &size), nullptr);
}

TEST(DatafileTrim, CutsToTheBlockAtTheTopLeft) {
  struct Case {
    const char* what;
    int width, height;
    Bytes pixels;
    int new_width, new_height;
    Bytes packed;
  } cases[] = {
      {"a 2 x 2 block in 4 x 3", 4, 3, {1, 2, 0, 5, 3, 4, 0, 6, 0, 7, 8, 9}, 2, 2, {1, 2, 3, 4}},
      {"rows of different lengths", 3, 3, {1, 2, 3, 4, 0, 0, 5, 6, 0}, 2, 3, {1, 2, 3, 4, 5, 6}},
      {"nothing at the corner", 2, 2, {0, 1, 1, 1}, 0, 0, {}},
      {"all set", 2, 2, {1, 2, 3, 4}, 2, 2, {1, 2, 3, 4}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    int w = c.width, h = c.height;
    datafileTrim(c.pixels.data(), &w, &h);
    EXPECT_EQ(w, c.new_width);
    EXPECT_EQ(h, c.new_height);
    EXPECT_EQ(Bytes(c.pixels.begin(), c.pixels.begin() + long(c.packed.size())), c.packed);
  }
}

}  // namespace
