// Reading archives: every entry of a 20 MB archive of compressible data
// through db_fread, against zlib's own uncompress of the same entries (read
// from the same file); and name lookups among 10,000 entries.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "files/db.h"
#include "files/dfile.h"
#include "tools/sample/dat.h"

namespace {

namespace fs = std::filesystem;

// The archive shared by the two benchmarks that read every entry. The records let the zlib one
// find each packed stream by offset, and unpacked is the number of bytes one pass over all entries
// yields.
struct BigArchive {
  std::string path;
  std::vector<sample::DatRecord> records;
  size_t unpacked = 0;
};

// Text-like data: words from a small vocabulary with numbers, which
// deflates to about a third.
std::vector<uint8_t> text_like(uint32_t seed, size_t size) {
  static const char* words[] = {"the",  "river", "water",    "stone",  "rider", "marsh",
                                "town", "wagon", "merchant", "salt",   "heron", "goat",
                                "door", "key",   "map",      "script", "level", "stat"};
  std::vector<uint8_t> out;
  // The loop can overshoot: from size - 1 bytes, a last round adds at most 8 letters, 4 digits and
  // a separator, ending at size + 12. The spare 16 bytes keep that from reallocating, and the
  // resize below trims it.
  out.reserve(size + 16);
  uint32_t x = seed * 2654435761u + 1;
  while (out.size() < size) {
    // One generator step feeds every choice of the round through different shifts, so a seed fully
    // determines the text and entry i has the same contents in every run.
    x = x * 1103515245u + 12345u;
    const char* w = words[(x >> 16) % 18];
    while (*w != '\0') out.push_back(uint8_t(*w++));
    // About one word in five gets a number of up to four digits joined straight to it, such as
    // salt42.
    if ((x >> 8) % 5 == 0) {
      std::string n = std::to_string((x >> 4) % 10000);
      out.insert(out.end(), n.begin(), n.end());
    }
    out.push_back((x >> 12) % 9 == 0 ? '\n' : ' ');
  }
  out.resize(size);
  return out;
}

const BigArchive& big_archive() {
  static BigArchive archive = [] {
    BigArchive a;
    a.path = (fs::temp_directory_path() / ("bench_dat_read_" + std::to_string(getpid()) + ".dat"))
                 .string();
    std::vector<sample::DatMember> members;
    size_t packed = 0;
    // The packed sizes decide when to stop, so the number of entries depends on how well the text
    // deflates. The compressed bytes made here are only counted, and the last entry may carry the
    // sum past 20 MB.
    for (int i = 0; packed < 20u * 1024 * 1024; i++) {
      sample::DatMember m{"data\\entry" + std::to_string(i) + ".txt",
                          text_like(uint32_t(i), 256 * 1024), true};
      packed += sample::zlib_compress(m.data).size();
      a.unpacked += m.data.size();
      // The move gives up m.data, so both sizes have to be taken before it.
      members.push_back(std::move(m));
    }
    sample::write_file(a.path, sample::build_dat(members, false, &a.records));
    std::atexit([] { std::remove(big_archive().path.c_str()); });
    return a;
  }();
  return archive;
}

void BM_DbFreadAllEntries(benchmark::State& state) {
  const BigArchive& a = big_archive();
  db_init(a.path.c_str(), nullptr, nullptr, 0);
  // Entries are 256 KiB unpacked, so this holds any one of them whole.
  std::vector<uint8_t> buffer(256 * 1024);
  for (auto _ : state) {
    for (const sample::DatRecord& r : a.records) {
      // Opening and closing are timed along with the read, as the zlib benchmark times its own
      // fopen, seeks and fclose.
      XFile* s = db_fopen(r.name.c_str(), "rb");
      size_t got = db_fread(buffer.data(), 1, r.length, s);
      db_fclose(s);
      if (got != r.length) state.SkipWithError("short read");
      benchmark::DoNotOptimize(buffer.data());
    }
  }
  // One iteration is a full pass, so the rate counts unpacked bytes; the zlib benchmark uses the
  // same figure, which makes the two comparable.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(a.unpacked));
  db_exit();
}
BENCHMARK(BM_DbFreadAllEntries)->Unit(benchmark::kMillisecond);

void BM_ZlibUncompressAllEntries(benchmark::State& state) {
  const BigArchive& a = big_archive();
  std::vector<uint8_t> buffer(256 * 1024);
  std::vector<uint8_t> packed;
  for (auto _ : state) {
    FILE* f = std::fopen(a.path.c_str(), "rb");
    for (const sample::DatRecord& r : a.records) {
      // The vector keeps its capacity when it shrinks, so once the largest entry has been met
      // these resizes no longer allocate.
      packed.resize(r.packed_length);
      std::fseek(f, long(r.offset), SEEK_SET);
      if (std::fread(packed.data(), 1, packed.size(), f) != packed.size())
        state.SkipWithError("short read");
      // uncompress reads size as the room in the buffer and overwrites it with the length
      // produced, so it must be set again for each entry.
      uLongf size = uLongf(buffer.size());
      if (uncompress(buffer.data(), &size, packed.data(), uLong(packed.size())) != Z_OK ||
          size != r.length) {
        state.SkipWithError("uncompress failed");
      }
      benchmark::DoNotOptimize(buffer.data());
    }
    std::fclose(f);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(a.unpacked));
}
BENCHMARK(BM_ZlibUncompressAllEntries)->Unit(benchmark::kMillisecond);

struct ManyEntries {
  std::string path;
  std::vector<std::string> names;
};

const ManyEntries& many_entries() {
  static ManyEntries many = [] {
    ManyEntries m;
    m.path = (fs::temp_directory_path() / ("bench_dat_lookup_" + std::to_string(getpid()) + ".dat"))
                 .string();
    std::vector<sample::DatMember> members;
    for (int i = 0; i < 10000; i++) {
      // 10007 is prime and i stays below it, so the 10,000 names are all different yet out of
      // numeric order: i = 1 gives CRIT7919, i = 2 gives CRIT5831.
      std::string name = "art\\critters\\CRIT" + std::to_string(i * 7919 % 10007) + ".FRM";
      members.push_back({name, {uint8_t(i)}, false});
      m.names.push_back(name);
    }
    sample::write_file(m.path, sample::build_dat(members));
    std::atexit([] { std::remove(many_entries().path.c_str()); });
    return m;
  }();
  return many;
}

void BM_FindEntryAmong10000(benchmark::State& state) {
  const ManyEntries& m = many_entries();
  DatArchive* archive = dfile_open_archive(m.path.c_str());
  size_t i = 0;
  for (auto _ : state) {
    // Times the name lookup alone, with the archive opened before the loop and no stream made. The
    // index wraps, so long runs go through all the names again.
    benchmark::DoNotOptimize(dfile_find_entry(archive, m.names[i].c_str()));
    i = (i + 1) % m.names.size();
  }
  dfile_close_archive(archive);
}
BENCHMARK(BM_FindEntryAmong10000);

// The same names as in the lookup benchmark, but through the db layer and with a stream opened and
// closed each time.
void BM_DbFopenAmong10000(benchmark::State& state) {
  const ManyEntries& m = many_entries();
  db_init(m.path.c_str(), nullptr, nullptr, 0);
  size_t i = 0;
  for (auto _ : state) {
    XFile* s = db_fopen(m.names[i].c_str(), "rb");
    if (s == nullptr) state.SkipWithError("not found");
    db_fclose(s);
    i = (i + 1) % m.names.size();
  }
  db_exit();
}
BENCHMARK(BM_DbFopenAmong10000);

// The game's order: a patch folder holding some of the art is searched
// before the archive, so most lookups miss in the folder first.
void BM_DbFopenThroughPatchFolder(benchmark::State& state) {
  const ManyEntries& m = many_entries();
  fs::path patch = fs::temp_directory_path() / ("bench_dat_patch_" + std::to_string(getpid()));
  fs::create_directories(patch / "ART" / "Critters");
  // None of these 300 names is among the CRIT names looked up, so the entries found come from the
  // archive.
  for (int i = 0; i < 300; i++)
    sample::write_file(patch / "ART" / "Critters" / ("PATCH" + std::to_string(i) + ".FRM"), "x");
  db_init(m.path.c_str(), nullptr, patch.c_str(), 0);
  size_t i = 0;
  for (auto _ : state) {
    XFile* s = db_fopen(m.names[i].c_str(), "rb");
    if (s == nullptr) state.SkipWithError("not found");
    db_fclose(s);
    i = (i + 1) % m.names.size();
  }
  db_exit();
  // The folder goes only after db_exit has ended its use; a repeated call of this function creates
  // it anew.
  fs::remove_all(patch);
}
BENCHMARK(BM_DbFopenThroughPatchFolder);

void BM_OpenArchiveOf10000(benchmark::State& state) {
  const ManyEntries& m = many_entries();
  // Closing is part of the measured time, and each iteration opens the archive afresh.
  for (auto _ : state) dfile_close_archive(dfile_open_archive(m.path.c_str()));
}
BENCHMARK(BM_OpenArchiveOf10000)->Unit(benchmark::kMicrosecond);

}  // namespace
