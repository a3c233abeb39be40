/*
 * Collects art tables that other files register during static initialization, then serves them as
 * names on numbered list lines and as images drawn on request. Tables are kept as function
 * pointers in one process-wide list, so each lookup runs the functions of the matching type anew.
 * Placing reports clashes and carries on, so a false result can leave the lines partly filled.
 */
#include "tools/sample/art_table.h"

#include <cstdio>

namespace sample {
namespace {

struct Table {
  std::string type;
  const char* owner;
  ArtTableFn fn;
};

std::vector<Table>& tables() {
  // Built on first use, because registrations run from static initializers in other files, whose
  // order is not fixed.
  static std::vector<Table> all;
  return all;
}

// Strips a list line to its file name (fields after a comma, comments
// after a semicolon and blanks go).
std::string file_of(const std::string& line) {
  size_t end = line.find_first_of(",; \t");
  return line.substr(0, end == std::string::npos ? line.size() : end);
}

}  // namespace

bool register_art_table(const char* type, const char* owner, ArtTableFn fn) {
  tables().push_back({type, owner, fn});
  return true;
}

std::vector<OwnedArt> registered_art(const std::string& type) {
  std::vector<OwnedArt> all;
  for (const Table& t : tables()) {
    if (t.type != type) continue;
    for (ListedArt& art : t.fn()) all.push_back({t.owner, std::move(art)});
  }
  return all;
}

bool place_registered_art(const std::string& type, std::vector<std::string>& lines) {
  std::vector<const char*> owners(lines.size(), "the list itself");
  bool ok = true;
  for (const OwnedArt& entry : registered_art(type)) {
    const ListedArt& art = entry.art;
    if (art.index < 0) {
      std::fprintf(stderr, "sample art %s/%s of %s: negative line %d\n", type.c_str(),
                   art.name.c_str(), entry.owner, art.index);
      ok = false;
      continue;
    }
    const size_t at = size_t(art.index);
    if (lines.size() <= at) {
      lines.resize(at + 1);
      owners.resize(at + 1, nullptr);
    }
    // A repeated name only clears ok; the entry still reaches the line check below and is placed
    // if its line is free.
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i != at && !lines[i].empty() && file_of(lines[i]) == art.name) {
        std::fprintf(stderr, "sample art %s/%s of %s: file already on line %zu (%s)\n",
                     type.c_str(), art.name.c_str(), entry.owner, i,
                     owners[i] ? owners[i] : "the list itself");
        ok = false;
      }
    }
    if (!lines[at].empty()) {
      std::fprintf(stderr, "sample art %s line %d: %s of %s, but %s of %s is there\n", type.c_str(),
                   art.index, art.name.c_str(), entry.owner, lines[at].c_str(),
                   owners[at] ? owners[at] : "the list itself");
      ok = false;
      continue;
    }
    lines[at] = art.name;
    owners[at] = entry.owner;
  }
  return ok;
}

FrmImage registered_art_image(const std::string& type, const std::string& file) {
  for (const OwnedArt& entry : registered_art(type)) {
    // The first match in registration order wins, and only its image is drawn.
    if (entry.art.name == file) return entry.art.make();
  }
  return FrmImage{};
}

}  // namespace sample
