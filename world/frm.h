// FRM images: frames of 8-bit palette pixels for up to six directions, with
// the timing and placement animation needs. Files are big-endian; the
// in-memory image (Art) has the same layout in host byte order: the 62-byte
// header, then the frame records at the same offsets.
//
// Header: version (i32), frames per second (u16, 0 means 10), action frame
// (u16), frames per direction (u16), shift x of directions 0..5 (6 x i16),
// shift y (6 x i16), data offset of each direction counted from the end of
// the header (6 x i32), frame data size (i32). Frame record: width (u16),
// height (u16), pixel count (i32), x offset (i16), y offset (i16), then the
// pixels row by row. A direction whose data offset equals direction 0's
// shares direction 0's frames.
//
// Images sit at any byte offset (the art cache's heap packs blocks without
// alignment), so every field is read and written through byte copies.
#pragma once

#include <cstdint>
#include <cstring>

// An in-memory FRM image and one of its frame records; reached only through
// the accessors below and in world/art.h.
struct Art;
struct ArtFrame;

constexpr int kFrmDirections = 6;
constexpr int kFrmHeaderSize = 62;
constexpr int kFrmFrameHeaderSize = 12;

// Header field offsets.
constexpr int kFrmVersion = 0;
constexpr int kFrmFps = 4;
constexpr int kFrmActionFrame = 6;
constexpr int kFrmFrameCount = 8;
constexpr int kFrmShiftX = 10;
constexpr int kFrmShiftY = 22;
constexpr int kFrmDataOffset = 34;
constexpr int kFrmDataSize = 58;

// Frame record field offsets.
constexpr int kFrmFrameWidth = 0;
constexpr int kFrmFrameHeight = 2;
constexpr int kFrmFramePixelCount = 4;
constexpr int kFrmFrameX = 8;
constexpr int kFrmFrameY = 10;

// Result codes of frm_read and frm_load.
constexpr int kFrmOk = 0;
constexpr int kFrmNoMemory = -1;
constexpr int kFrmNotFound = -2;
constexpr int kFrmBadHeader = -3;
constexpr int kFrmBadFrame = -5;

template <typename T>
T frm_get(const void* base, int offset) {
  T v;
  std::memcpy(&v, static_cast<const uint8_t*>(base) + offset, sizeof(T));
  return v;
}

template <typename T>
void frm_put(void* base, int offset, T v) {
  std::memcpy(static_cast<uint8_t*>(base) + offset, &v, sizeof(T));
}

inline int frm_frame_count(const Art* art) { return frm_get<uint16_t>(art, kFrmFrameCount); }
inline int frm_data_offset(const Art* art, int direction) {
  return frm_get<int32_t>(art, kFrmDataOffset + direction * 4);
}
inline int frm_data_size(const Art* art) { return frm_get<int32_t>(art, kFrmDataSize); }
inline int frm_frame_width(const ArtFrame* f) { return frm_get<uint16_t>(f, kFrmFrameWidth); }
inline int frm_frame_height(const ArtFrame* f) { return frm_get<uint16_t>(f, kFrmFrameHeight); }
inline int frm_frame_pixel_count(const ArtFrame* f) {
  return frm_get<int32_t>(f, kFrmFramePixelCount);
}
inline int frm_frame_x(const ArtFrame* f) { return frm_get<int16_t>(f, kFrmFrameX); }
inline int frm_frame_y(const ArtFrame* f) { return frm_get<int16_t>(f, kFrmFrameY); }
inline uint8_t* frm_frame_pixels(ArtFrame* f) {
  return reinterpret_cast<uint8_t*>(f) + kFrmFrameHeaderSize;
}
// The record that follows f in its direction.
inline ArtFrame* frm_next_frame(ArtFrame* f) {
  return reinterpret_cast<ArtFrame*>(frm_frame_pixels(f) + frm_frame_pixel_count(f));
}
// The first frame record of a direction.
inline ArtFrame* frm_first_frame(Art* art, int direction) {
  return reinterpret_cast<ArtFrame*>(reinterpret_cast<uint8_t*>(art) + kFrmHeaderSize +
                                     frm_data_offset(art, direction));
}

// Reads the file into image, which holds size bytes. Every count, size and
// offset is checked against the data read and the buffer: a file that does
// not hold together is refused with a debug line. 0, -2 when the file cannot
// be opened, -3 for a short or bad header, -5 for a short or bad frame.
int frm_read(const char* name, Art* image, int size);
// As frm_read into a new image (internal_malloc) of the file's size.
// 0, -2 not found, -1 no memory, -3 or -5.
int frm_load(const char* name, Art** image, int* size);
// Writes an image read by frm_read. 0, or -1.
int frm_write(const char* name, const Art* image);
// The bytes an image of the named file needs: its unpacked length (a gzip
// file is read through to find it). 0, or -1 when not found.
int frm_file_size(const char* name, int* size);
// 1 when every direction's frame records lie inside size bytes with pixel
// counts that cover width x height.
int frm_check_image(const Art* image, int size);

// The header and frame steps of frm_read and frm_write.
struct XFile;
int frm_read_header(XFile* stream, Art* image);
int frm_read_frames(XFile* stream, Art* image, int size);
int frm_write_header(XFile* stream, const Art* image);
int frm_write_frames(XFile* stream, const Art* image);
