// The sample art: the eleven art lists and a small set of FRM images drawn
// from shapes and shading in the sample palette. The FRM writer here is the
// generator's own (not the engine's), public so that tests can build images
// and damage them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/sample/sample.h"

namespace sample {

struct FrmFrame {
  int width = 0;
  int height = 0;
  int x = 0;  // the frame's own offset
  int y = 0;
  std::vector<uint8_t> pixels;  // width x height, row by row
};

struct FrmImage {
  int version = 4;
  int fps = 10;
  int action_frame = 0;
  int shift_x[6] = {0, 0, 0, 0, 0, 0};
  int shift_y[6] = {0, 0, 0, 0, 0, 0};
  // One list of frames per direction with frames of its own: one list means
  // every direction shares direction 0's frames.
  std::vector<std::vector<FrmFrame>> directions;
};

// Header field offsets of the file, for tests that patch them.
constexpr size_t kFrmFileHeader = 62;
constexpr size_t kFrmFileFrameCount = 8;
constexpr size_t kFrmFileDataOffsets = 34;
constexpr size_t kFrmFileDataSize = 58;

// The file bytes, big-endian.
std::vector<uint8_t> frm_file_bytes(const FrmImage& image);

// The gzip form of data (as a plain file in a patch folder holds it).
std::vector<uint8_t> gzip_bytes(const std::vector<uint8_t>& data);

// Palette index of a shade of the sample palette's colour cube: r, g, b in
// 0..1, scaled by light; entries 229 and above are never chosen.
uint8_t sample_shade(double r, double g, double b, double light);

// A list entry with the file it names, as the sample set writes them.
struct SampleArt {
  std::string type;  // folder under "art\"
  std::string file;  // file name inside it
};

// Every FRM file the sample set writes, in list order per type.
std::vector<SampleArt> sample_art_files();

// The critters written with full animations (name suffixes such as
// "aa.frm", "ba.fr0"): the people of the maps and the field bot of the
// critter prototypes; and the head's base name.
constexpr const char* kSampleCritter = "hmwarr";
constexpr const char* kSampleBotCritter = "vlbot";
constexpr const char* kSampleHead = "hdsage";
// The scenery entry kept only in the patch folder, as a gzip file.
constexpr const char* kSampleGzipScenery = "bush01.frm";
// The scenery art line of the mark that scripted damage leaves, and the
// misc art lines of the projectiles.
constexpr int kSceneryDamageMark = 501;
constexpr int kSampleDartArt = 3;
constexpr int kSampleRocketArt = 4;

// The image written for a sample file (by type folder and file name); an
// empty image (no directions) for a name the set does not hold.
FrmImage sample_art_image(const std::string& type, const std::string& file);

}  // namespace sample
