// Fuzz target: the .dat directory reader and the entry streams (stored and
// deflated, binary and text mode, seeks, push-back, entry searches).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "files/dfile.h"
#include "scratch.h"

namespace {

const std::string& scratch_path() {
  static const std::string path = fuzzscratch::file("archive.dat");
  return path;
}

void exercise(DatArchive* archive, const DatEntry& entry, const char* mode) {
  DFileStream* s = dfile_open(archive, entry.name, mode);
  if (s == nullptr) return;
  uint8_t buffer[4096];
  // The total is checked before each read, so full 4096-byte reads stop after 16 of them, at 65536
  // bytes, however much the entry inflates to.
  size_t total = 0;
  size_t n;
  while (total < (1u << 16) && (n = dfile_read(buffer, 1, sizeof(buffer), s)) > 0) total += n;
  dfile_rewind(s);
  char line[64];
  for (int i = 0; i < 4 && dfile_gets(line, sizeof(line), s) != nullptr; i++) {
  }
  dfile_getc(s);
  dfile_ungetc('x', s);
  dfile_getc(s);
  long length = dfile_length(s);
  // Empty and very long entries skip the seeks. With a length of 1, the first seek goes to 0, the
  // second to the very end and the third back to 0.
  if (length > 0 && length < (1 << 20)) {
    dfile_seek(s, length / 2, SEEK_SET);
    dfile_getc(s);
    dfile_seek(s, 1, SEEK_SET);
    dfile_getc(s);
    dfile_seek(s, -1, SEEK_END);
    // Asks for 4 bytes with one left before the end, so the read has to stop short in the middle
    // of an item.
    dfile_read(buffer, 2, 2, s);
    dfile_seek(s, 0, SEEK_CUR);
  }
  dfile_tell(s);
  dfile_eof(s);
  dfile_close(s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(scratch_path().c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  DatArchive* archive = dfile_open_archive(scratch_path().c_str());
  if (archive == nullptr) return 0;
  for (int i = 0; i < archive->count && i < 32; i++) {
    exercise(archive, archive->entries[i], "rb");
    exercise(archive, archive->entries[i], "rt");
    dfile_find_entry(archive, archive->entries[i].name);
  }
  // Streams left open are closed with the archive.
  if (archive->count > 0) dfile_open(archive, archive->entries[0].name, "rb");
  // The search runs while the stream opened above is still open, and stops after 64 matches.
  DFileFind find;
  int found = 0;
  for (int ok = dfile_find_first(archive, &find, "*.*"); ok && found < 64;
       ok = dfile_find_next(archive, &find))
    found++;
  // Reached also when the first search finds nothing, and always before the archive itself is
  // closed.
  dfile_find_close(archive, &find);
  dfile_close_archive(archive);
  return 0;
}
