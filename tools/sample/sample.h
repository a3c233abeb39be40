// The sample data set: a small, valid set of game data written from
// nothing, for running the game and for test fixtures.
//
// Each area of the data has a writer in its own file in this folder. A
// writer registers itself with SAMPLE_WRITER and is run by
// sample_write_all in order of its rank (lower first): loose files first,
// archives that pack them later.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace sample {

namespace fs = std::filesystem;

using WriterFn = bool (*)(const fs::path& root);

// Ranks for the common stages.
constexpr int kRankLoose = 100;    // loose files: palette, fonts, texts ...
constexpr int kRankArchive = 800;  // archives built from loose files
constexpr int kRankLast = 900;     // configuration and fuzz seeds

bool register_writer(const char* name, int rank, WriterFn fn);

// Runs every writer into root (made when missing; emptied first when it
// holds an earlier set). Returns false and prints the writer's name when
// one fails.
bool write_all(const fs::path& root);

// Runs only the named writer (for tests that want one piece).
bool write_one(const fs::path& root, std::string_view name);

// Small helpers for writers.
bool write_file(const fs::path& path, const void* data, size_t size);
bool write_file(const fs::path& path, std::string_view text);
bool write_file(const fs::path& path, const std::vector<uint8_t>& bytes);

// Big-endian appenders for the game's own formats.
void put_be16(std::vector<uint8_t>& out, uint32_t v);
void put_be32(std::vector<uint8_t>& out, uint32_t v);
void put_le16(std::vector<uint8_t>& out, uint32_t v);
void put_le32(std::vector<uint8_t>& out, uint32_t v);

// Assembles a sample script; false, with its name and the assembler's
// message on standard error, when the text is wrong.
bool assemble_script(const char* name, const std::string& source, std::vector<uint8_t>& bytes);

// The seed folder of fuzz target <name>: root/seeds/<name>, made on call.
fs::path seed_dir(const fs::path& root, std::string_view name);

}  // namespace sample

#define SAMPLE_CONCAT2(a, b) a##b
#define SAMPLE_CONCAT(a, b) SAMPLE_CONCAT2(a, b)
// SAMPLE_WRITER(name, rank) { ... return true; }  with `root` in scope.
#define SAMPLE_WRITER(name, rank)                                                  \
  static bool SAMPLE_CONCAT(sample_writer_, name)(const ::sample::fs::path& root); \
  [[maybe_unused]] static const bool SAMPLE_CONCAT(sample_registered_, name) =     \
      ::sample::register_writer(#name, rank, SAMPLE_CONCAT(sample_writer_, name)); \
  static bool SAMPLE_CONCAT(sample_writer_, name)(const ::sample::fs::path& root)
