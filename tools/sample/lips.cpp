/*
 * Turns a lip-sync record into bytes in memory: a header whose layout depends on the version, then
 * the phonemes and markers in the same form for both.
 */
#include "tools/sample/lips.h"

#include "tools/sample/sample.h"

namespace sample::lips {

namespace {

// A name or extension field: the text cut or padded with zeros to `size`.
void put_text(std::vector<uint8_t>& out, const std::string& text, size_t size) {
  // Text that fills the field gets no closing zero: an 8-character name in 8 bytes has none, "ACM"
  // in 4 has one.
  for (size_t i = 0; i < size; i++) out.push_back(i < text.size() ? uint8_t(text[i]) : 0);
}

}  // namespace

std::vector<uint8_t> encode(const File& file) {
  std::vector<uint8_t> out;
  // A count set by the caller changes only the header; the vectors are still written whole, so the
  // two can disagree.
  const int phonemes =
      file.phoneme_count != File::kVectorSize ? file.phoneme_count : int(file.phonemes.size());
  const int markers =
      file.marker_count != File::kVectorSize ? file.marker_count : int(file.markers.size());
  auto be = [&out](int v) { put_be32(out, uint32_t(v)); };
  // Any version other than 1 takes the short layout, with its number written as given.
  if (file.version == 1) {
    be(1);
    be(file.sample_rate);
    be(file.flags);
    be(0x1234);  // a pointer of the writer's record
    be(0);
    be(0);
    be(0);
    be(file.sound_size);
    be(file.start_offset);
    be(phonemes);
    be(0);
    be(markers);
    be(0);
    // Thirteen words precede these seven: 80 bytes, then 20 of short text fields and 260 of path
    // make 360.
    for (int i = 0; i < 7; i++) be(0);
    put_text(out, file.base_name, 8);
    put_text(out, "ACM", 4);
    put_text(out, "TXT", 4);
    put_text(out, "LIP", 4);
    put_text(out, "c:\\speech\\" + file.base_name + ".lip", 260);
  } else {
    be(file.version);
    be(file.sample_rate);
    be(file.flags);
    be(0);
    be(file.sound_size);
    be(phonemes);
    be(0);
    be(markers);
    put_text(out, file.base_name, 8);
    put_text(out, "ACM", 4);
  }
  out.insert(out.end(), file.phonemes.begin(), file.phonemes.end());
  for (const Marker& m : file.markers) {
    be(m.type);
    be(m.position);
  }
  return out;
}

}  // namespace sample::lips
