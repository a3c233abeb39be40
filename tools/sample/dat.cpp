// The sample archives "master.dat" and "critter.dat", and the archive writer.
#include "tools/sample/dat.h"

#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace sample {

namespace {

// Folds ASCII capitals only and ignores the locale, so bytes from 0x80 up keep their value and
// sort after all ASCII.
int fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// Binary mode keeps CR LF pairs as they are on disk. A file that cannot be opened gives an empty
// vector.
std::vector<uint8_t> read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string archive_name(const fs::path& relative) {
  std::string name = relative.generic_string();
  std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

// Entries worth deflating are; small or incompressible ones are stored.
DatMember member_of(const std::string& name, std::vector<uint8_t> data) {
  // The size test comes first, so data under 64 bytes is never packed on trial. The trial result
  // is dropped and only the choice is kept; build_dat packs the data again.
  bool compress = data.size() >= 64 && zlib_compress(data).size() < data.size();
  return DatMember{name, std::move(data), compress};
}

}  // namespace

// The first differing folded byte decides, and a name that is a prefix of another comes first.
// Folding to small letters puts '_' (0x5F) before the letters, where folding to capitals would put
// it after them. Names that differ only in case are equal here.
bool dat_name_less(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; i++) {
    int x = fold(uint8_t(a[i]));
    int y = fold(uint8_t(b[i]));
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

std::vector<uint8_t> zlib_compress(const std::vector<uint8_t>& data) {
  // size holds the worst-case capacity going in and the real length coming out, so the buffer is
  // cut down afterwards. Even empty input packs to a few bytes, so an empty result can only mean
  // failure.
  uLongf size = compressBound(uLong(data.size()));
  std::vector<uint8_t> out(size);
  if (compress2(out.data(), &size, data.data(), uLong(data.size()), 9) != Z_OK) return {};
  out.resize(size);
  return out;
}

std::vector<uint8_t> dat_directory(const std::vector<DatRecord>& records) {
  std::vector<uint8_t> dir;
  put_le32(dir, uint32_t(records.size()));
  for (const DatRecord& r : records) {
    // The name goes in by its length, with no terminator. A record takes 17 bytes plus its name,
    // so a directory with the single name "x" is 4 + 18 = 22 bytes.
    put_le32(dir, uint32_t(r.name.size()));
    dir.insert(dir.end(), r.name.begin(), r.name.end());
    dir.push_back(r.flags);
    put_le32(dir, r.length);
    put_le32(dir, r.packed_length);
    put_le32(dir, r.offset);
  }
  return dir;
}

std::vector<uint8_t> dat_assemble(const std::vector<uint8_t>& data,
                                  const std::vector<DatRecord>& records, int64_t archive_size) {
  std::vector<uint8_t> out = data;
  std::vector<uint8_t> dir = dat_directory(records);
  out.insert(out.end(), dir.begin(), dir.end());
  put_le32(out, uint32_t(dir.size()));
  // The archive size counts its own four bytes, which are not in out yet, hence the + 4. With 1
  // data byte and a 22-byte directory, out stands at 27 here and the field holds 31.
  put_le32(out, archive_size < 0 ? uint32_t(out.size() + 4) : uint32_t(archive_size));
  return out;
}

std::vector<uint8_t> build_dat(std::vector<DatMember> members, bool keep_order,
                               std::vector<DatRecord>* records_out) {
  if (!keep_order) {
    // A stable sort keeps members whose names differ only in case in the order they were given.
    std::stable_sort(members.begin(), members.end(), [](const DatMember& a, const DatMember& b) {
      return dat_name_less(a.name, b.name);
    });
  }
  std::vector<uint8_t> data;
  std::vector<DatRecord> records;
  for (const DatMember& m : members) {
    // The offset is taken before the member's bytes are appended, so it counts from the start of
    // the archive, where the data begins. The packed length starts out equal to the length, which
    // is already right for a stored member.
    DatRecord r{m.name, 0, uint32_t(m.data.size()), uint32_t(m.data.size()), uint32_t(data.size())};
    if (m.compress) {
      std::vector<uint8_t> packed = zlib_compress(m.data);
      r.flags = 1;
      r.packed_length = uint32_t(packed.size());
      data.insert(data.end(), packed.begin(), packed.end());
    } else {
      data.insert(data.end(), m.data.begin(), m.data.end());
    }
    records.push_back(r);
  }
  // The copy is in written order, so a caller can alter the records and pass them to dat_assemble.
  if (records_out != nullptr) *records_out = records;
  return dat_assemble(data, records);
}

bool write_dat(const fs::path& path, const std::vector<DatMember>& members) {
  return write_file(path, build_dat(members));
}

}  // namespace sample

// master.dat holds every loose file of the sample set except the archives,
// the configuration, the fuzz seeds and the patch folder's overrides (the
// sub-folders of "data"; the data tables directly in "data" are packed as
// "data\\<name>"). critter.dat holds the critter art. The loose files stay
// where they are, for the tests that read them directly.
SAMPLE_WRITER(dat_archives, sample::kRankArchive) {
  using namespace sample;
  std::vector<DatMember> master;
  std::vector<DatMember> critter;
  std::error_code ec;
  std::vector<fs::path> files;
  for (auto it = fs::recursive_directory_iterator(root, ec);
       it != fs::recursive_directory_iterator(); ++it) {
    if (it->is_regular_file()) files.push_back(it->path());
  }
  // Directory iteration has no fixed order; sorting makes the result independent of the file
  // system.
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    fs::path rel = fs::relative(file, root, ec);
    std::string first = rel.begin()->string();
    std::string ext = rel.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    // Skipping ".dat" in any case also keeps archives left by an earlier run from being packed
    // into the new ones.
    if (first == "seeds" || ext == ".dat" || rel == "vorlane2.cfg" ||
        rel.filename().string()[0] == '.')
      continue;
    // The count includes the file name: data/a.txt has two parts and stays, data/sub/a.txt has
    // three and is left out.
    if (first == "data" && std::distance(rel.begin(), rel.end()) > 2) continue;
    std::string name = archive_name(rel);
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    // rfind from position 0 is a prefix test. The lowered copy serves this test only; the archive
    // keeps the name's own case.
    if (lower.rfind("art\\critters\\", 0) == 0) {
      critter.push_back(member_of(name, read_all(file)));
    } else {
      master.push_back(member_of(name, read_all(file)));
    }
  }
  // A small text entry, so that the critter archive is never empty.
  std::string note = "Vorlane II critter archive\r\n";
  critter.push_back(
      DatMember{"critter.txt", std::vector<uint8_t>(note.begin(), note.end()), false});
  return write_dat(root / "master.dat", master) && write_dat(root / "critter.dat", critter);
}

// Small archives for the fuzz target of the archive reader: stored and
// deflated entries, text with CR LF, folders in names.
SAMPLE_WRITER(dat_seeds, sample::kRankLast) {
  using namespace sample;
  auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  std::string lines;
  for (int i = 0; i < 40; i++) lines += "line " + std::to_string(i) + " of the text\r\n";
  fs::path seeds = seed_dir(root, "dat_archive");
  // The flags are set by hand, past member_of, so the 28-byte misc.msg is deflated although it is
  // under 64 bytes. write_dat reorders the list to lines.txt, maps, Stored.TXT, text; without
  // folding, the capital S would come first.
  std::vector<DatMember> mixed = {
      {"maps\\a.map", bytes("MAPDATA0123456789"), false},
      {"text\\english\\game\\misc.msg", bytes("{1}{}{Hello}\r\n{2}{}{World}\r\n"), true},
      {"lines.txt", bytes(lines), true},
      {"Stored.TXT", bytes("A\r\nB\rC\n"), false},
  };
  if (!write_dat(seeds / "mixed.dat", mixed)) return false;
  if (!write_dat(seeds / "one.dat", {{"x", bytes("x"), false}})) return false;
  // With no members the file is just a zero count and the trailer, 12 bytes in all.
  return write_dat(seeds / "empty.dat", {});
}
