// PCX pictures for the sample data set and the tests: a 128-byte header,
// run-length encoded lines and, in version 5, the 256-colour palette at the
// end. The pieces are public so that tests can build damaged files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sample {

struct PcxPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;   // width x height palette indices
  std::vector<uint8_t> palette;  // 768 bytes of 8-bit components; empty: none stored
  int version = 5;
  int planes = 1;
  int bytes_per_line = 0;          // per plane; 0: the width rounded up to even
  bool runs_across_lines = false;  // encode all lines as one stream
};

// The stored line of a plane: bytes_per_line bytes, plane 0 the pixels and
// the padding 0, further planes the pixels' complement.
std::vector<uint8_t> pcx_plane_line(const PcxPicture& picture, int y, int plane);
// Run-length encodes bytes: runs of up to 63 equal bytes as 0xC0 | count and
// the value; a single byte below 0xC0 stands for itself.
std::vector<uint8_t> pcx_encode(const std::vector<uint8_t>& bytes);
// The 128-byte header.
std::vector<uint8_t> pcx_header(const PcxPicture& picture);
// The whole file.
std::vector<uint8_t> pcx_file_bytes(const PcxPicture& picture);

struct NamedPcx {
  std::string name;
  PcxPicture picture;
};

// The sample pictures, written to "art/pictures" and as seeds of the PCX
// fuzz target.
std::vector<NamedPcx> sample_pcx_pictures();

// A palette of 8-bit components: entry i is (i, 255 - i, (i * 7) & 255)
// shifted by `shift` in the first component.
std::vector<uint8_t> pcx_ramp_palette(int shift);

}  // namespace sample
