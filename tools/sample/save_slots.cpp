// Seeds of the saved-game slot reader, written from the slot format: the
// 30051-byte header of SAVE.DAT (signature, version 1.2 'R', names, dates,
// map, thumbnail, padding) followed by the row blocks the reader takes in
// turn: the game variables, the slot files block, the second copy of the
// variables, and the blocks of the other modules.
#include <string>
#include <vector>

#include "tools/sample/sample.h"

namespace {

void put_text(std::vector<uint8_t>& out, const std::string& text, size_t size) {
  std::string field = text.substr(0, size);
  field.resize(size, '\0');
  out.insert(out.end(), field.begin(), field.end());
}

std::vector<uint8_t> header(int major, int minor) {
  std::vector<uint8_t> out;
  put_text(out, "VORLANE SAVE FILE", 24);
  sample::put_be16(out, uint32_t(major));
  sample::put_be16(out, uint32_t(minor));
  out.push_back('R');
  put_text(out, "Sample Walker", 32);
  put_text(out, "at the sample well", 30);
  for (uint32_t v : {5u, 6u, 2026u}) sample::put_be16(out, v);
  sample::put_be32(out, 14 + 30);  // the hour plus the minute
  for (uint32_t v : {3u, 9u, 2161u}) sample::put_be16(out, v);
  sample::put_be32(out, 302400 + 600);
  sample::put_be16(out, 0);  // elevation
  sample::put_be16(out, 2);  // map index
  put_text(out, "sample.sav", 16);
  for (int y = 0; y < 133; y++) {
    for (int x = 0; x < 224; x++) out.push_back(uint8_t((x + y) % 200));
  }
  out.insert(out.end(), 128, 0);
  return out;
}

// The rows after the header, as the reader meets them.
std::vector<uint8_t> rows(int variables) {
  std::vector<uint8_t> out;
  for (int i = 0; i < variables; i++) sample::put_be32(out, uint32_t(i * 3));
  sample::put_be32(out, 2);  // two saved maps
  for (const char* name : {"SAMPLE.SAV", "OTHER.SAV"}) {
    out.insert(out.end(), name, name + std::string(name).size() + 1);
  }
  sample::put_be32(out, 64);  // length of the automap database
  for (int i = 0; i < variables; i++) sample::put_be32(out, uint32_t(i * 5));
  // The module blocks of fixed size (critter word and data, kills, skills,
  // perks, player statistics, traits, automap, movies, skill uses, queue,
  // bar).
  for (int words : {1 + 93, 19, 4, 119, 5, 2, 1}) out.insert(out.end(), size_t(words) * 4, 0);
  // The world map: no encounter done, no current area, the party's place,
  // no marker or encounter, out of the car with a full tank; no areas,
  // tiles or counters.
  for (int32_t v : {0, -1, 173, 122, 0, -1, -1, -1, 0, -1, 80000, 0, 0, 0, 0}) {
    sample::put_be32(out, uint32_t(v));
  }
  out.insert(out.end(), 17, 1);
  out.insert(out.end(), 54 * 4, 0);
  sample::put_be32(out, 0);  // no events queued
  out.insert(out.end(), 4 * 4, 0);
  return out;
}

}  // namespace

SAMPLE_WRITER(save_slot_seeds, sample::kRankLast) {
  const sample::fs::path dir = sample::seed_dir(root, "loadsave_slot");
  std::vector<uint8_t> valid = header(1, 2);
  std::vector<uint8_t> body = rows(4);
  valid.insert(valid.end(), body.begin(), body.end());
  std::vector<uint8_t> older = header(1, 1);
  std::vector<uint8_t> cut(valid.begin(), valid.begin() + 30051 + 20);
  return sample::write_file(dir / "valid.dat", valid) &&
         sample::write_file(dir / "older.dat", older) && sample::write_file(dir / "cut.dat", cut);
}
