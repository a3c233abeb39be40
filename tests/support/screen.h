// The screens of the tests: a screen dump as the program writes it (a
// header, the palette, then the 640x480 pixels), the host's screen as it
// stands, and reviewed pictures kept gzipped beside the tests.
//
// To accept a changed picture after looking at it, run the test with
// VL_UPDATE_GOLDEN=1: the picture is written anew, with a PNG copy to look
// at. A picture that differs is written as a PNG too (NAME.got.png).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace testsupport {

constexpr int kScreenW = 640;
constexpr int kScreenH = 480;
constexpr size_t kDumpHeader = 16;     // a dump's own header comes first
constexpr size_t kPaletteBytes = 768;  // then 256 colours, 3 bytes each
constexpr size_t kPixelsAt = kDumpHeader + kPaletteBytes;
constexpr size_t kDumpSize = kPixelsAt + size_t(kScreenW) * kScreenH;

// The pixels of a screen dump, row by row ("" when it is no whole dump).
std::string_view dump_pixels(std::string_view dump);
// The pixel at (x, y) of a whole screen dump.
uint8_t dump_pixel(std::string_view dump, int x, int y);
// Two whole dumps with the same pixels, whatever their palettes.
bool same_pixels(std::string_view a, std::string_view b);

// The host's screen now: its palette, then its pixels (a dump less its
// header).
std::string screen_with_palette();

std::string read_gzip(const std::filesystem::path& path);
bool write_gzip(const std::filesystem::path& path, std::string_view bytes);
// A palette followed by its pixels as an RGB PNG.
void write_png(const std::filesystem::path& path, std::string_view palette_and_pixels);

// What a reviewed picture holds: a whole dump, or a palette with the pixels.
enum class Picture { kDump, kPaletteAndPixels };
// What is compared: all its bytes, or only the pixels (the colour cycling
// goes on with the clock).
enum class Compare { kAll, kPixels };

// Expects `got` to be the reviewed picture `folder`/`name`.screen.gz (or
// writes it anew); the PNGs to look at go to `look`.
void expect_picture(const std::filesystem::path& folder, const std::string& name,
                    std::string_view got, Picture kind, Compare what,
                    const std::filesystem::path& look);

}  // namespace testsupport
