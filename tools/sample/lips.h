// The sample's own writer of lip-sync files (.LIP): big-endian, version 1
// (a 360-byte header record) or version 2 (a 44-byte header), then the
// phonemes, one byte each, and the markers, type and byte position.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sample::lips {

struct Marker {
  int type = 0;      // 0 or 1
  int position = 0;  // in decoded bytes of the speech
};

struct File {
  int version = 2;
  int sample_rate = 22050;
  int flags = 0;          // bit 0: loop the lip data
  int sound_size = 0;     // decoded bytes of the speech
  int start_offset = 0;   // version 1 only
  std::string base_name;  // the speech file's name, at most 8 characters written
  std::vector<uint8_t> phonemes;
  std::vector<Marker> markers;
  // The counts written, when not the sizes of the vectors.
  static constexpr int kVectorSize = INT32_MIN;
  int phoneme_count = kVectorSize;
  int marker_count = kVectorSize;
};

std::vector<uint8_t> encode(const File& file);

}  // namespace sample::lips
