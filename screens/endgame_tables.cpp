// The end game's text files: the slide table, the death-ending table and
// the subtitles of a narration.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "files/db.h"
#include "platform/debug.h"
#include "screens/endgame.h"

namespace {

// A line of the tables holds at most this many characters.
constexpr int kLineSize = 256;
// A slide line needs this many tokens (the direction after them is
// optional); a death-ending line all of its seven.
constexpr size_t kSlideTokens = 4;
// Six numbers and, last, the narrator's name.
constexpr size_t kDeathTokens = 7;

// The line's tokens, split by blanks, tabs and commas (and the line end).
std::vector<std::string> tokens_of(const char* line) {
  std::vector<std::string> out;
  std::string token;
  // A run of separators gives no empty tokens: "5, 1,,327 nar_1" yields "5", "1", "327" and
  // "nar_1". A column left empty therefore shifts the later ones to the left instead of reading as
  // 0.
  for (const char* p = line;; p++) {
    const char c = *p;
    // The terminator counts as a separator too, so the last token is stored before the break even
    // when no line end follows it.
    if (c == '\0' || c == ' ' || c == '\t' || c == ',' || c == '\n' || c == '\r') {
      if (!token.empty()) out.push_back(token);
      token.clear();
      if (c == '\0') break;
    } else {
      token += c;
    }
  }
  return out;
}

// A whole token as a number.
bool number_of(const std::string& token, int* value) {
  // strtol sets errno on overflow but does not clear it on success, so an old value would make a
  // good number look bad.
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(token.c_str(), &end, 10);
  // Refuses "x" (nothing read), "12x" (a rest left over) and numbers out of range. The explicit
  // limits matter where long has 64 bits: 3000000000 fits it but not an int.
  if (end == token.c_str() || *end != '\0' || errno != 0 || v < INT32_MIN || v > INT32_MAX) {
    return false;
  }
  *value = int(v);
  return true;
}

// The caller must have made sure of at least `count` tokens. On false, the values before the bad
// token are already written.
bool numbers_of(const std::vector<std::string>& tokens, size_t count, int* values) {
  for (size_t i = 0; i < count; i++) {
    if (!number_of(tokens[i], &values[i])) return false;
  }
  return true;
}

// The name cut to its most characters, the last dropped when it is blank.
std::string narrator_of(const std::string& token, int most) {
  std::string name = token.substr(0, size_t(most));
  if (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

bool skipped_line(const char* line) {
  while (*line == ' ' || *line == '\t') line++;
  return *line == '#';
}

// Calls take(tokens, line number) for each line that is not a comment; -1
// when the file cannot be opened.
template <typename Take>
int read_lines(const char* path, Take take) {
  XFile* stream = db_fopen(path, "rt");
  if (stream == nullptr) return -1;
  char line[kLineSize + 1];
  int number = 0;
  while (db_fgets(line, sizeof(line), stream) != nullptr) {
    // Counted before the comment test, so the number in a debug line includes comments and blank
    // lines.
    number++;
    if (skipped_line(line)) continue;
    const std::vector<std::string> tokens = tokens_of(line);
    if (!tokens.empty()) take(tokens, number);
  }
  db_fclose(stream);
  return 0;
}

bool valid_var(int var, int globals, bool none_allowed) {
  return (none_allowed && var == -1) || (var >= 0 && var < globals);
}

}  // namespace

// With no dot, slash or backslash let through, a name stays a single path component wherever it is
// put between a folder and an extension.
bool endgame_plain_name(const std::string& name) {
  if (name.empty()) return false;
  for (const char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

int endgame_read_slides(const char* path, int globals, std::vector<EndgameSlide>* out) {
  // Cleared before the file is opened, so a missing file leaves an empty list, not the old one.
  out->clear();
  return read_lines(path, [&](const std::vector<std::string>& tokens, int number) {
    // Has to come before tokens[3] and the first three numbers are read.
    if (tokens.size() < kSlideTokens) return;
    int v[3] = {0, 0, 0};
    EndgameSlide slide;
    slide.narrator = narrator_of(tokens[3], kEndgameSlideNarratorMax);
    // Without a fifth token the direction keeps its default of 1; a fifth token that is no number
    // drops the whole line.
    if (!numbers_of(tokens, 3, v) ||
        (tokens.size() > kSlideTokens && !number_of(tokens[4], &slide.direction))) {
      debug_printf("\nendgame: %s line %d: not a number, skipped", path, number);
      return;
    }
    if (!valid_var(v[0], globals, false)) {
      debug_printf("\nendgame: %s line %d: no global variable %d, skipped", path, number, v[0]);
      return;
    }
    if (!endgame_plain_name(slide.narrator)) {
      debug_printf("\nendgame: %s line %d: bad narrator name, skipped", path, number);
      return;
    }
    slide.var = v[0];
    slide.value = v[1];
    slide.art = v[2];
    out->push_back(slide);
  });
}

int endgame_read_death_endings(const char* path, int globals, std::vector<DeathEnding>* out) {
  out->clear();
  return read_lines(path, [&](const std::vector<std::string>& tokens, int number) {
    if (tokens.size() < kDeathTokens) return;
    int v[6] = {0, 0, 0, 0, 0, 0};
    if (!numbers_of(tokens, 6, v)) {
      debug_printf("\nendgame: %s line %d: not a number, skipped", path, number);
      return;
    }
    // Here -1 passes: endgameDeathEndingCandidates takes it as an entry with no condition on a
    // global.
    if (!valid_var(v[0], globals, true)) {
      debug_printf("\nendgame: %s line %d: no global variable %d, skipped", path, number, v[0]);
      return;
    }
    DeathEnding entry;
    entry.narrator = narrator_of(tokens[6], kEndgameDeathNarratorMax);
    if (!endgame_plain_name(entry.narrator)) {
      debug_printf("\nendgame: %s line %d: bad narrator name, skipped", path, number);
      return;
    }
    entry.var = v[0];
    entry.limit = v[1];
    entry.known_area = v[2];
    entry.excluded_area = v[3];
    entry.min_level = v[4];
    entry.weight = v[5];
    out->push_back(entry);
  });
}

int endgame_read_subtitles(const char* path, EndgameSubtitles* out) {
  *out = EndgameSubtitles{};
  XFile* stream = db_fopen(path, "rt");
  if (stream == nullptr) return -1;
  char line[kLineSize + 1];
  // The count is tested first, so nothing more is read once 50 lines are kept. Lines without a ':'
  // do not count towards it.
  while (int(out->lines.size()) < kEndgameMaxSubtitles &&
         db_fgets(line, sizeof(line), stream) != nullptr) {
    // The line end must go, or it would count as characters and lengthen the line's time.
    line[std::strcspn(line, "\r\n")] = '\0';
    const char* colon = std::strchr(line, ':');
    if (colon == nullptr) continue;
    // Later colons stay in the text: "1:Wait: stop" keeps "Wait: stop", 10 characters.
    out->lines.emplace_back(colon + 1);
    out->characters += int(out->lines.back().size());
  }
  db_fclose(stream);
  if (out->characters == 0) out->lines.clear();
  return 0;
}

void endgame_time_subtitles(EndgameSubtitles* subtitles, double seconds_per_character) {
  subtitles->end_ms.clear();
  int64_t characters = 0;
  for (const std::string& line : subtitles->lines) {
    characters += int64_t(line.size());
    // Worked out from the running total, so rounding down does not add up from line to line. At
    // 0.25 s per character, lines of 4 and 10 characters end at 1000 and 3500 ms. The cap avoids
    // converting a double that does not fit uint32_t.
    const double ms = 1000.0 * seconds_per_character * double(characters);
    subtitles->end_ms.push_back(ms >= double(UINT32_MAX) ? UINT32_MAX : uint32_t(ms));
  }
}
