// Seeds for the fuzz targets of the sample's own text lists and small
// files: the files as the other writers left them, and a few hand-made
// damaged ones. A target that reads several files takes them in one input,
// cut at the ASCII record separator.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/sample/sample.h"

namespace {

using sample::fs::path;

constexpr char kPartSeparator = '\x1e';

std::string read(const path& file) {
  std::string bytes;
  FILE* f = std::fopen(file.c_str(), "rb");
  if (f == nullptr) return bytes;
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) bytes.append(buffer, n);
  std::fclose(f);
  return bytes;
}

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += kPartSeparator;
    out += parts[i];
  }
  return out;
}

// A small IFF picture: a width, a grey ramp for a palette and a body of
// runs and literal bytes.
std::string small_iff(int width) {
  std::string out = "FORM\0\0\0\0PBM BMHD";
  out.append("\0\0\0\x14", 4);
  out += char(width >> 8);
  out += char(width & 0xFF);
  out.append(18, '\0');
  out += "CMAP";
  out.append("\0\0\x03\0", 4);
  for (int i = 0; i < 256; ++i) out.append(3, char(i));
  out += "BODY";
  out.append("\0\0\0\x10", 4);
  out += char(0xFD);  // four of the next byte
  out += char(7);
  out += char(3);  // four bytes as they stand
  out.append("\x01\x02\x03\x04", 4);
  out += char(0x81);  // 128 of the next byte
  out += char(9);
  return out;
}

bool put(const path& root, const char* target, const char* name, const std::string& bytes) {
  return sample::write_file(sample::seed_dir(root, target) / name, bytes);
}

}  // namespace

SAMPLE_WRITER(list_seeds, sample::kRankLast) {
  const std::string pcx = read(root / "art" / "cursors" / "pointer.pcx");
  const std::string critters = read(root / "art" / "critters" / "critters.lst");
  const std::string heads = read(root / "art" / "heads" / "heads.lst");
  if (pcx.empty() || critters.empty() || heads.empty()) return false;
  return put(root, "gam_vars", "game.gam", read(root / "data" / "bastion13.gam")) &&
         put(root, "gam_vars", "map.gam", read(root / "maps" / "vltemple.gam")) &&
         put(root, "gam_vars", "odd.gam",
             "// no marker\nA:=1;\n\nB :=  -2 ; note\nC\nGAME_GLOBAL_VARS:\nD:=99999999999;\n") &&
         put(root, "scripts_lst", "scripts.lst", read(root / "scripts" / "scripts.lst")) &&
         put(root, "scripts_lst", "odd.lst",
             "A.INT#local_vars=7\nnoext\n.int\nverylongscriptname.int\nb.int # local_vars=-3\n") &&
         put(root, "art_init", "lists", joined({critters, heads})) &&
         put(root, "art_init", "odd",
             joined({"a,9999\nb,-1,7\nc,\n,,\n", "h\nh,1\nh,1,2,3,4\n"})) &&
         put(root, "proto_lists", "lists",
             joined({read(root / "proto" / "items" / "items.lst"),
                     read(root / "proto" / "critters" / "critters.lst"),
                     read(root / "proto" / "scenery" / "scenery.lst")})) &&
         put(root, "proto_lists", "odd",
             joined({"..\\..\\x.pro\n\n 00000001.pro\n", "a\tb\n", ""})) &&
         put(root, "mouse_cursor", "static", joined({"a.pcx 3 4\n", pcx})) &&
         put(root, "mouse_cursor", "anim",
             joined({"anim 3 0.5\na.pcx 0 7\na.pcx 1 6\na.pcx 2 5\n", pcx})) &&
         put(root, "mouse_cursor", "short", joined({"anim 4 1\na.pcx 0 0\n", pcx})) &&
         put(root, "selfrun_sdf", "vldemo.sdf", read(root / "selfrun" / "vldemo.sdf")) &&
         put(root, "vcr_play", "vldemo.vcr", read(root / "selfrun" / "vldemo.vcr")) &&
         put(root, "win_scheme", "scheme",
             "tex.iff\n50 50 50\n0 0 0\n100 100 100\n25 50 75\n-5 200 30\n10 10 10\n") &&
         put(root, "death_subtitles", "ending.txt",
             read(root / "text" / "english" / "cuts" / "ending.txt")) &&
         put(root, "death_subtitles", "speakers.txt",
             "A: one two three\nB: four five six seven eight nine ten eleven twelve thirteen") &&
         put(root, "datafile_read", "text", "some bytes of a file\n") &&
         put(root, "datafile_read", "gzip", std::string("\x1f\x8b\x08\0\0\0\0\0\0\x03", 10)) &&
         put(root, "graphlib_iff", "small.rix", small_iff(16)) &&
         put(root, "graphlib_iff", "wide.rix", small_iff(700));
}
