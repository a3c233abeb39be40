/*
 * Moves FRM images between files and one block of memory, checking on the way in that the frame
 * records stay inside that block. Loading finds the unpacked length, allocates it, reads the
 * header, places the records by the frame count and offsets now in the image, then walks the
 * finished image once more. Writing relies on an image that already holds together. The stream is
 * not repositioned, so records pass through it in direction order and the offsets decide only
 * where they lie in memory.
 */
#include "world/frm.h"

#include <climits>

#include "files/db.h"
#include "platform/debug.h"
#include "platform/mem.h"

namespace {

// Direction 0 is excluded because its offset equals itself: without that test the reader and the
// writer would skip its frames too.
bool shares_direction0(const Art* image, int direction) {
  return direction > 0 && frm_data_offset(image, direction) == frm_data_offset(image, 0);
}

// True when a record of count pixels covers width x height.
bool covers(int width, int height, int count) {
  // The product needs 64 bits: 65535 x 65535 is 4294836225, more than an int holds. Spare pixels
  // are accepted, so a 10 x 4 frame passes with a count of 40 or 50 but not 39.
  return count >= 0 && int64_t(count) >= int64_t(width) * height;
}

int refuse(const char* name, const char* what, int code) {
  debug_report("FRM: %s: %s\n", name, what);
  return code;
}

}  // namespace

// Everything is read into locals first, so a short file leaves the image untouched. The image must
// have room for the 62 header bytes; the values are stored unchecked and judged by the later
// steps.
int frm_read_header(XFile* stream, Art* image) {
  int version = 0;
  uint16_t shorts[3];
  uint16_t shifts[2 * kFrmDirections];
  int offsets[kFrmDirections];
  int data_size = 0;
  if (db_fread_int(stream, &version) != 0 || db_fread_short(stream, &shorts[0]) != 0 ||
      db_fread_short(stream, &shorts[1]) != 0 || db_fread_short(stream, &shorts[2]) != 0 ||
      db_fread_short_count(stream, shifts, kFrmDirections) != 0 ||
      db_fread_short_count(stream, shifts + kFrmDirections, kFrmDirections) != 0 ||
      db_fread_int_count(stream, offsets, kFrmDirections) != 0 ||
      db_fread_int(stream, &data_size) != 0) {
    return -1;
  }
  frm_put<int32_t>(image, kFrmVersion, version);
  frm_put<uint16_t>(image, kFrmFps, shorts[0]);
  frm_put<uint16_t>(image, kFrmActionFrame, shorts[1]);
  frm_put<uint16_t>(image, kFrmFrameCount, shorts[2]);
  // The file lists six x shifts, then six y shifts: direction 2 takes shifts[2] and shifts[8],
  // stored at offsets 14 and 26.
  for (int d = 0; d < kFrmDirections; d++) {
    frm_put<uint16_t>(image, kFrmShiftX + d * 2, shifts[d]);
    frm_put<uint16_t>(image, kFrmShiftY + d * 2, shifts[kFrmDirections + d]);
    frm_put<int32_t>(image, kFrmDataOffset + d * 4, offsets[d]);
  }
  frm_put<int32_t>(image, kFrmDataSize, data_size);
  return 0;
}

// The header must already be in the image, and size counts the whole block, header included. A
// failure leaves the records read so far in place.
int frm_read_frames(XFile* stream, Art* image, int size) {
  uint8_t* base = reinterpret_cast<uint8_t*>(image);
  int frames = frm_frame_count(image);
  for (int d = 0; d < kFrmDirections; d++) {
    // A sharing direction has no records of its own in the stream; reading here would swallow
    // those of the next direction.
    if (shares_direction0(image, d)) continue;
    int offset = frm_data_offset(image, d);
    if (offset < 0 || offset > size - kFrmHeaderSize) return -1;
    int64_t pos = int64_t(kFrmHeaderSize) + offset;
    for (int f = 0; f < frames; f++) {
      if (pos + kFrmFrameHeaderSize > size) return -1;
      uint16_t width = 0;
      uint16_t height = 0;
      int count = 0;
      uint16_t x = 0;
      uint16_t y = 0;
      if (db_fread_short(stream, &width) != 0 || db_fread_short(stream, &height) != 0 ||
          db_fread_int(stream, &count) != 0 || db_fread_short(stream, &x) != 0 ||
          db_fread_short(stream, &y) != 0) {
        return -1;
      }
      // Checked before the pixels are read, since count bounds that write. With size 100 and pos
      // 62, the record header ends at 74 and at most 26 pixels fit.
      if (!covers(width, height, count) || count > size - pos - kFrmFrameHeaderSize) return -1;
      uint8_t* record = base + pos;
      frm_put<uint16_t>(record, kFrmFrameWidth, width);
      frm_put<uint16_t>(record, kFrmFrameHeight, height);
      frm_put<int32_t>(record, kFrmFramePixelCount, count);
      frm_put<uint16_t>(record, kFrmFrameX, x);
      frm_put<uint16_t>(record, kFrmFrameY, y);
      if (db_fread(record + kFrmFrameHeaderSize, 1, size_t(count), stream) != size_t(count)) {
        return -1;
      }
      pos += kFrmFrameHeaderSize + count;
    }
  }
  return 0;
}

// Works from memory alone and walks sharing directions as well. With a frame count of 0 only the
// data size and the offsets are tested.
int frm_check_image(const Art* image, int size) {
  if (image == nullptr || size < kFrmHeaderSize) return 0;
  const uint8_t* base = reinterpret_cast<const uint8_t*>(image);
  int data_size = frm_data_size(image);
  if (data_size < 0 || data_size > size - kFrmHeaderSize) return 0;
  int frames = frm_frame_count(image);
  for (int d = 0; d < kFrmDirections; d++) {
    int offset = frm_data_offset(image, d);
    if (offset < 0 || offset > size - kFrmHeaderSize) return 0;
    int64_t pos = int64_t(kFrmHeaderSize) + offset;
    for (int f = 0; f < frames; f++) {
      if (pos + kFrmFrameHeaderSize > size) return 0;
      const uint8_t* record = base + pos;
      int count = frm_get<int32_t>(record, kFrmFramePixelCount);
      if (!covers(frm_get<uint16_t>(record, kFrmFrameWidth),
                  frm_get<uint16_t>(record, kFrmFrameHeight), count) ||
          count > size - pos - kFrmFrameHeaderSize) {
        return 0;
      }
      pos += kFrmFrameHeaderSize + count;
    }
  }
  return 1;
}

int frm_read(const char* name, Art* image, int size) {
  if (name == nullptr || image == nullptr) return kFrmNotFound;
  XFile* stream = db_fopen(name, "rb");
  if (stream == nullptr) return kFrmNotFound;
  int result = kFrmOk;
  // The size test comes first because reading the header writes 62 bytes into the image.
  if (size < kFrmHeaderSize || frm_read_header(stream, image) != 0) {
    result = refuse(name, "the header is short", kFrmBadHeader);
  } else if (frm_read_frames(stream, image, size) != 0) {
    result = refuse(name, "a frame is short or does not fit the file", kFrmBadFrame);
  } else if (frm_data_size(image) < 0 || frm_data_size(image) > size - kFrmHeaderSize) {
    result = refuse(name, "the frame data size does not match the file", kFrmBadHeader);
  } else if (!frm_check_image(image, size)) {
    // A direction read later may have overwritten an earlier one's records, so the counts checked
    // during reading need not be those now in memory.
    result = refuse(name, "the directions' frames overlap", kFrmBadFrame);
  }
  db_fclose(stream);
  return result;
}

int frm_file_size(const char* name, int* size) {
  if (name == nullptr || size == nullptr) return -1;
  XFile* stream = db_fopen(name, "rb");
  if (stream == nullptr) return -1;
  int64_t length = 0;
  if (stream->kind == XFILE_GZIP) {
    // The length of a gzip file's contents is only known by reading it.
    uint8_t chunk[4096];
    size_t got;
    // Stops once the total passes INT_MAX, as such a length is refused below anyway.
    while ((got = db_fread(chunk, 1, sizeof(chunk), stream)) > 0 && length <= INT_MAX) {
      length += int64_t(got);
    }
  } else {
    length = db_filelength(stream);
  }
  db_fclose(stream);
  if (length < 0 || length > INT_MAX) return -1;
  *size = int(length);
  return 0;
}

int frm_load(const char* name, Art** image, int* size) {
  if (image == nullptr) return kFrmNotFound;
  *image = nullptr;
  int length = 0;
  if (frm_file_size(name, &length) != 0) return kFrmNotFound;
  // An empty file still gets one byte, so a null result can only mean no memory; frm_read is given
  // the true length 0 and refuses it as a bad header.
  Art* art = static_cast<Art*>(internal_malloc(size_t(length > 0 ? length : 1)));
  if (art == nullptr) return kFrmNoMemory;
  int result = frm_read(name, art, length);
  if (result != kFrmOk) {
    // The caller receives a block, to be freed with internal_free, only on success; otherwise
    // *image stays null and *size is not set.
    internal_free(art);
    return result;
  }
  *image = art;
  if (size != nullptr) *size = length;
  return kFrmOk;
}

int frm_write_header(XFile* stream, const Art* image) {
  uint16_t shifts[2 * kFrmDirections];
  int offsets[kFrmDirections];
  for (int d = 0; d < kFrmDirections; d++) {
    shifts[d] = frm_get<uint16_t>(image, kFrmShiftX + d * 2);
    shifts[kFrmDirections + d] = frm_get<uint16_t>(image, kFrmShiftY + d * 2);
    offsets[d] = frm_data_offset(image, d);
  }
  if (db_fwrite_int(stream, frm_get<int32_t>(image, kFrmVersion)) != 0 ||
      db_fwrite_short(stream, frm_get<uint16_t>(image, kFrmFps)) != 0 ||
      db_fwrite_short(stream, frm_get<uint16_t>(image, kFrmActionFrame)) != 0 ||
      db_fwrite_short(stream, frm_get<uint16_t>(image, kFrmFrameCount)) != 0 ||
      db_fwrite_short_count(stream, shifts, kFrmDirections) != 0 ||
      db_fwrite_short_count(stream, shifts + kFrmDirections, kFrmDirections) != 0 ||
      db_fwrite_int_count(stream, offsets, kFrmDirections) != 0 ||
      db_fwrite_int(stream, frm_data_size(image)) != 0) {
    return -1;
  }
  return 0;
}

// Offsets and pixel counts are followed without bounds checks, so the image must have passed
// frm_check_image or come from frm_read.
int frm_write_frames(XFile* stream, const Art* image) {
  // The frame accessors take non-const pointers; nothing is written through this one.
  Art* art = const_cast<Art*>(image);
  int frames = frm_frame_count(image);
  for (int d = 0; d < kFrmDirections; d++) {
    // Must skip the same directions as frm_read_frames, or the file would hold records the reader
    // does not expect.
    if (shares_direction0(image, d)) continue;
    ArtFrame* f = frm_first_frame(art, d);
    for (int n = 0; n < frames; n++, f = frm_next_frame(f)) {
      int count = frm_frame_pixel_count(f);
      if (db_fwrite_short(stream, uint16_t(frm_frame_width(f))) != 0 ||
          db_fwrite_short(stream, uint16_t(frm_frame_height(f))) != 0 ||
          db_fwrite_int(stream, count) != 0 ||
          db_fwrite_short(stream, frm_get<uint16_t>(f, kFrmFrameX)) != 0 ||
          db_fwrite_short(stream, frm_get<uint16_t>(f, kFrmFrameY)) != 0 ||
          db_fwrite(frm_frame_pixels(f), 1, size_t(count), stream) != size_t(count)) {
        return -1;
      }
    }
  }
  return 0;
}

int frm_write(const char* name, const Art* image) {
  if (name == nullptr || image == nullptr) return -1;
  XFile* stream = db_fopen(name, "wb");
  if (stream == nullptr) return -1;
  // The frames are not attempted after a failed header, and the stream is closed either way.
  int result =
      frm_write_header(stream, image) == 0 && frm_write_frames(stream, image) == 0 ? 0 : -1;
  db_fclose(stream);
  return result;
}
