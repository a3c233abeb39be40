// The FRM reader and writer against the generator's own writer: every
// sample image read back frame by frame, the round trip, the damaged and
// hostile files of the edge cases, and gzip files in a patch folder.
#include "world/frm.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "art_fixture.h"
#include "platform/mem.h"
#include "tools/sample/art.h"
#include "world/art.h"

namespace {

namespace fs = std::filesystem;

// A file that can't be opened gives an empty vector, so a comparison with expected bytes fails
// instead of stopping the test.
std::vector<uint8_t> slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string art_path(const sample::SampleArt& a) { return "art\\" + a.type + "\\" + a.file; }

// Overwrites four bytes in place, high byte first, the order the file stores its integers in.
// Nothing is inserted or bounds-checked, so at + 3 must lie inside the vector.
void patch_be32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v >> 24);
  b[at + 1] = uint8_t(v >> 16);
  b[at + 2] = uint8_t(v >> 8);
  b[at + 3] = uint8_t(v);
}

// Only the low 16 bits of v are stored; 65535 becomes FF FF.
void patch_be16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v >> 8);
  b[at + 1] = uint8_t(v);
}

// Two frames of 3 x 2 with their own offsets, sharing one direction.
sample::FrmImage small_image() {
  // The two frames hold the same six values in opposite order, so a reader that mixes them up
  // shows at the first pixel: 1 in frame 0, 6 in frame 1. Negative shifts and offsets check that
  // signs survive.
  sample::FrmImage image;
  image.fps = 8;
  image.action_frame = 1;
  for (int d = 0; d < 6; d++) {
    image.shift_x[d] = d - 3;
    image.shift_y[d] = 2 * d;
  }
  image.directions = {{{3, 2, -1, 4, {1, 2, 3, 4, 5, 6}}, {3, 2, 5, -7, {6, 5, 4, 3, 2, 1}}}};
  return image;
}

using FrmTest = ArtFixture;

// Each image is generated again in memory and compared with what frm_load makes of the file,
// through the accessors alone.
TEST_F(FrmTest, EverySampleImageReadsBackFrameByFrame) {
  int checked = 0;
  for (const sample::SampleArt& a : sample::sample_art_files()) {
    sample::FrmImage want = sample::sample_art_image(a.type, a.file);
    Art* art = nullptr;
    int size = 0;
    ASSERT_EQ(frm_load(art_path(a).c_str(), &art, &size), kFrmOk) << a.file;
    EXPECT_EQ(size, int(sample::frm_file_bytes(want).size())) << a.file;
    EXPECT_EQ(art_frame_fps(art), want.fps);
    EXPECT_EQ(art_frame_action_frame(art), want.action_frame);
    ASSERT_EQ(art_frame_count(art), int(want.directions[0].size())) << a.file;
    // All six directions are asked for even when the image has one list of frames; that list then
    // has to answer for each of them.
    for (int d = 0; d < 6; d++) {
      const std::vector<sample::FrmFrame>& frames =
          want.directions[want.directions.size() == 1 ? 0 : size_t(d)];
      int sx = 0, sy = 0;
      ASSERT_EQ(art_direction_shift(art, d, &sx, &sy), 0);
      EXPECT_EQ(sx, want.shift_x[d]);
      EXPECT_EQ(sy, want.shift_y[d]);
      for (size_t f = 0; f < frames.size(); f++) {
        int n = int(f);
        int x = 0, y = 0;
        EXPECT_EQ(art_frame_width(art, n, d), frames[f].width);
        EXPECT_EQ(art_frame_height(art, n, d), frames[f].height);
        ASSERT_EQ(art_frame_offset(art, n, d, &x, &y), 0);
        EXPECT_EQ(x, frames[f].x);
        EXPECT_EQ(y, frames[f].y);
        const uint8_t* pixels = art_frame_data(art, n, d);
        ASSERT_NE(pixels, nullptr);
        EXPECT_TRUE(std::equal(frames[f].pixels.begin(), frames[f].pixels.end(), pixels))
            << a.file << " frame " << f << " direction " << d;
      }
    }
    // frm_load allocates the image and the caller releases it.
    internal_free(art);
    checked++;
  }
  // Keeps the test from passing on an empty or shortened list of samples.
  EXPECT_GT(checked, 40);
}

// Loads, writes and compares whole files, so header fields and offsets must match as well as
// pixels. bush01.frm is packed in the patch folder, yet its copy must equal the plain bytes.
TEST_F(FrmTest, WriterGivesBackTheGeneratorsBytes) {
  for (const char* name : {"art\\critters\\hmwarrab.frm", "art\\intrface\\button.frm",
                           "art\\scenery\\bush01.frm", "art\\critters\\hmwarrba.fr4"}) {
    Art* art = nullptr;
    ASSERT_EQ(frm_load(name, &art, nullptr), kFrmOk) << name;
    ASSERT_EQ(frm_write("copy.frm", art), 0);
    internal_free(art);
    std::string file = name;
    // Takes the folder between the first two backslashes: for art\critters\hmwarrab.frm the second
    // is at 12, so 12 - 4 = 8 characters from position 4 give "critters".
    std::string type = file.substr(4, file.find('\\', 4) - 4);
    std::string base = file.substr(file.rfind('\\') + 1);
    EXPECT_EQ(slurp(game_ / "data" / "copy.frm"),
              sample::frm_file_bytes(sample::sample_art_image(type, base)))
        << name;
  }
  EXPECT_EQ(frm_write("copy.frm", nullptr), -1);
}

// Damaged and hostile files: what frm_read makes of each.
TEST_F(FrmTest, DamagedFilesAreRefusedWithTheirCodes) {
  const std::vector<uint8_t> good = sample::frm_file_bytes(small_image());
  // The first record takes 12 bytes of fields and 3 x 2 = 6 pixels. From the start of a record,
  // width is at 0, height at 2 and the pixel count at 4, which the cases below patch.
  const size_t frame1 = sample::kFrmFileHeader + 12 + 6;  // second record
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    int code;
  };
  // Each case damages one thing. A short header or an impossible data size gives kFrmBadHeader; a
  // bad offset, frame count or frame record gives kFrmBadFrame.
  const Case cases[] = {
      {"intact", [](std::vector<uint8_t>&) {}, kFrmOk},
      {"fps 0 reads as is", [](std::vector<uint8_t>& b) { patch_be16(b, 4, 0); }, kFrmOk},
      {"header only, no frames",
       [](std::vector<uint8_t>& b) {
         // The frame count and data size go to 0 along with the cut, since a data size larger than
         // what is left in the file is refused as a bad header.
         b.resize(sample::kFrmFileHeader);
         patch_be16(b, sample::kFrmFileFrameCount, 0);
         patch_be32(b, sample::kFrmFileDataSize, 0);
       },
       kFrmOk},
      {"short header", [](std::vector<uint8_t>& b) { b.resize(40); }, kFrmBadHeader},
      {"ends inside the last frame's pixels", [](std::vector<uint8_t>& b) { b.pop_back(); },
       kFrmBadFrame},
      {"pixel count below width x height",
       [&](std::vector<uint8_t>& b) { patch_be32(b, frame1 + 4, 5); }, kFrmBadFrame},
      {"negative pixel count",
       [&](std::vector<uint8_t>& b) { patch_be32(b, frame1 + 4, 0xFFFFFFFF); }, kFrmBadFrame},
      {"width x height past 32 bits",
       [&](std::vector<uint8_t>& b) {
         // 65535 x 65535 is 4294836225, beyond a signed 32-bit integer, where it would wrap to
         // -131071. Against that a pixel count of 1 would look large enough, so the product has to
         // be compared in a wider type.
         patch_be16(b, frame1, 65535);
         patch_be16(b, frame1 + 2, 65535);
         patch_be32(b, frame1 + 4, 1);
       },
       kFrmBadFrame},
      {"pixel count past the file",
       [&](std::vector<uint8_t>& b) { patch_be32(b, frame1 + 4, 100000); }, kFrmBadFrame},
      {"frame count past the file",
       [](std::vector<uint8_t>& b) { patch_be16(b, sample::kFrmFileFrameCount, 3); }, kFrmBadFrame},
      {"direction offset past the file",
       [](std::vector<uint8_t>& b) { patch_be32(b, sample::kFrmFileDataOffsets + 4, 5000); },
       kFrmBadFrame},
      {"negative direction offset",
       [](std::vector<uint8_t>& b) { patch_be32(b, sample::kFrmFileDataOffsets + 8, 0xFFFFFFF0); },
       kFrmBadFrame},
      {"frame data size past the file",
       [](std::vector<uint8_t>& b) { patch_be32(b, sample::kFrmFileDataSize, 1000); },
       kFrmBadHeader},
      {"negative frame data size",
       [](std::vector<uint8_t>& b) { patch_be32(b, sample::kFrmFileDataSize, 0xFFFFFFFF); },
       kFrmBadHeader},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so that damage doesn't add up.
    std::vector<uint8_t> bytes = good;
    c.damage(bytes);
    ASSERT_TRUE(sample::write_file(game_ / "data" / "bad.frm", bytes));
    // frm_read is told the file's length, not the buffer's; the 16 bytes more are slack it doesn't
    // know of.
    std::vector<uint8_t> buffer(bytes.size() + 16);
    testsupport::DebugCapture log;
    EXPECT_EQ(frm_read("bad.frm", reinterpret_cast<Art*>(buffer.data()), int(bytes.size())), c.code)
        << c.what;
    // Each refusal must leave a message in the debug log, and each accepted file must leave none.
    EXPECT_EQ(log.text().empty(), c.code == kFrmOk) << c.what << ": " << log.text();
  }
  // The null buffer of size 0 shows that a missing file is reported by its own code before the
  // buffer matters.
  EXPECT_EQ(frm_read("missing.frm", nullptr, 0), kFrmNotFound);
  Art* art = nullptr;
  EXPECT_EQ(frm_load("missing.frm", &art, nullptr), kFrmNotFound);
}

// With a stored rate of 0, art_frame_fps answers 10, while frm_read accepts such a file without
// complaint.
TEST_F(FrmTest, SharedAndOwnDirectionsAndTheDefaultRate) {
  sample::FrmImage image = small_image();
  image.fps = 0;
  ASSERT_TRUE(sample::write_file(game_ / "data" / "shared.frm", sample::frm_file_bytes(image)));
  Art* art = nullptr;
  ASSERT_EQ(frm_load("shared.frm", &art, nullptr), kFrmOk);
  EXPECT_EQ(art_frame_fps(art), 10);
  // Equal pointers, not just equal pixels: the six directions share one copy of the frame.
  for (int d = 0; d < 6; d++) EXPECT_EQ(art_frame_data(art, 1, d), art_frame_data(art, 1, 0));
  EXPECT_EQ(art_frame_data(art, 1, 0)[0], 6);
  int x = 0, y = 0;
  ASSERT_EQ(art_frame_offset(art, 1, 3, &x, &y), 0);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, -7);
  // The accessors' failure values.
  EXPECT_EQ(art_frame_data(art, 2, 0), nullptr);
  // Valid directions are 0 to 5 and this image's frames are 0 and 1, so 6 here and frame 2 above
  // are the first values out of range.
  EXPECT_EQ(art_frame_data(art, 0, 6), nullptr);
  EXPECT_EQ(art_frame_width(art, -1, 0), -1);
  EXPECT_EQ(art_frame_height(nullptr, 0, 0), -1);
  // Starting from 9 proves that the zeros are written by the failing call and not left over.
  int w = 9, h = 9;
  EXPECT_EQ(art_frame_width_height(art, 5, 0, &w, &h), -1);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(art_frame_ptr(art, 0, -1), nullptr);
  EXPECT_EQ(art_direction_shift(art, 6, &x, &y), -1);
  // A null image gives the default rate, unlike the count and action frame below, which give -1.
  EXPECT_EQ(art_frame_fps(nullptr), 10);
  EXPECT_EQ(art_frame_count(nullptr), -1);
  EXPECT_EQ(art_frame_action_frame(nullptr), -1);
  internal_free(art);
}

// The directory entry gives the packed length, too small for a buffer; frm_file_size gives the
// unpacked one, which is what frm_read needs room for.
TEST_F(FrmTest, GzipFileInThePatchFolderIsSizedUnpacked) {
  const std::vector<uint8_t> plain =
      sample::frm_file_bytes(sample::sample_art_image("scenery", sample::kSampleGzipScenery));
  int listed = 0;
  ASSERT_EQ(db_dir_entry("art\\scenery\\bush01.frm", &listed), 0);
  EXPECT_LT(listed, int(plain.size()));  // the packed length
  int size = 0;
  ASSERT_EQ(frm_file_size("art\\scenery\\bush01.frm", &size), 0);
  EXPECT_EQ(size, int(plain.size()));
  std::vector<uint8_t> buffer(static_cast<size_t>(size));
  EXPECT_EQ(frm_read("art\\scenery\\bush01.frm", reinterpret_cast<Art*>(buffer.data()), size),
            kFrmOk);
  EXPECT_EQ(frm_file_size("art\\scenery\\none.frm", &size), -1);
}

TEST_F(FrmTest, ABufferSmallerThanTheFileIsNeverOverrun) {
  const std::vector<uint8_t> bytes = sample::frm_file_bytes(small_image());
  ASSERT_TRUE(sample::write_file(game_ / "data" / "small.frm", bytes));
  // Cuts from deep inside the file to a single byte short of it. Each buffer is exactly as long as
  // the size passed, so a memory checker can catch a write beyond it.
  for (size_t cut : {size_t(10), size_t(62), bytes.size() - 1}) {
    std::vector<uint8_t> buffer(cut);
    EXPECT_NE(frm_read("small.frm", reinterpret_cast<Art*>(buffer.data()), int(cut)), kFrmOk)
        << cut;
  }
}

}  // namespace
