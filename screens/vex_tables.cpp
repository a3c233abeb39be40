// The wrist computer's tables: the quests of "data\\quests.txt" with their
// descriptions in "quests.msg", the datadisks of "data\\datadisk.txt", and
// the special days' greetings.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "files/db.h"
#include "files/message.h"
#include "game/game_input.h"
#include "platform/debug.h"
#include "screens/vex.h"
#include "screens/vex_internal.h"

namespace {

constexpr char kQuestsFile[] = "data\\quests.txt";
constexpr char kDatadisksFile[] = "data\\datadisk.txt";
constexpr char kQuestTexts[] = "game\\quests.msg";
constexpr int kQuestFields = 5;
constexpr int kDatadiskFields = 3;
constexpr int kMaxFields = 5;
// Longer lines are no records: the rest of such a line is skipped.
constexpr int kLineMax = 256;

std::vector<VexQuest> quests;
std::vector<VexDatadisk> datadisks;
MessageList quest_texts{};
bool quest_texts_loaded = false;

struct SpecialDay {
  int month;
  int day;
  int message;
};
constexpr SpecialDay kSpecialDays[] = {
    {1, 1, 100},  {2, 14, 101},  {4, 1, 102},   {7, 4, 104},
    {10, 6, 103}, {10, 31, 105}, {11, 28, 106}, {12, 25, 107},
};

bool is_separator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n'; }

// The integers of a line into out (at most kMaxFields); -1 for a comment,
// a line with another token or more numbers than that.
int parse_line(char* line, int* out) {
  char* p = line;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '#') return -1;
  int count = 0;
  while (true) {
    while (*p != '\0' && is_separator(*p)) ++p;
    if (*p == '\0') break;
    char* start = p;
    while (*p != '\0' && !is_separator(*p)) ++p;
    const char saved = *p;
    *p = '\0';
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(start, &end, 10);
    const bool number = end != start && *end == '\0' && errno == 0 && value >= -2147483647L - 1 &&
                        value <= 2147483647L;
    *p = saved;
    if (!number || count == kMaxFields) return -1;
    out[count++] = static_cast<int>(value);
  }
  return count;
}

// Reads one line; false at the end. A line longer than the buffer comes
// back as an empty one with the rest of it skipped.
bool read_line(XFile* stream, char* line) {
  if (db_fgets(line, kLineMax, stream) == nullptr) return false;
  const size_t length = std::strlen(line);
  if (length == size_t(kLineMax) - 1 && line[length - 1] != '\n') {
    int c;
    while ((c = db_fgetc(stream)) != -1 && c != '\n') {
    }
    line[0] = '\0';
  }
  return true;
}

bool gvar_valid(int gvar, const char* file, int line_number) {
  if (gvar >= 0 && gvar < game_global_vars_count()) return true;
  debug_printf("\nVEXPAD: %s line %d: no global variable %d, line skipped\n", file, line_number,
               gvar);
  return false;
}

// Calls add(values) for every record line of a table file whose global
// variable (field gvar_field) exists. -1 when the
// file cannot be opened or memory runs out.
template <typename Add>
int read_table(const char* file, int fields, int gvar_field, Add add) {
  XFile* stream = db_fopen(file, "rt");
  if (stream == nullptr) {
    debug_printf("\nVEXPAD: cannot open %s\n", file);
    return -1;
  }
  char line[kLineMax];
  int line_number = 0;
  int result = 0;
  try {
    while (read_line(stream, line)) {
      ++line_number;
      int values[kMaxFields];
      if (parse_line(line, values) != fields) continue;
      if (!gvar_valid(values[gvar_field], file, line_number)) continue;
      add(values);
    }
  } catch (const std::bad_alloc&) {
    result = -1;
  }
  db_fclose(stream);
  return result;
}

}  // namespace

namespace vex_detail {

const char* quest_text(int number) {
  static MessageListItem item;
  if (!quest_texts_loaded) return "";
  return getmsg(&quest_texts, &item, number);
}

}  // namespace vex_detail

int vex_load_quests() {
  vex_free_quests();
  if (message_init(&quest_texts) != 1) return -1;
  quest_texts_loaded = true;
  if (message_load(&quest_texts, kQuestTexts) != 1) {
    debug_printf("\nVEXPAD: cannot load %s\n", kQuestTexts);
    vex_free_quests();
    return -1;
  }
  const int result = read_table(kQuestsFile, kQuestFields, 2, [](const int* v) {
    quests.push_back(VexQuest{v[0], v[1], v[2], v[3], v[4]});
  });
  if (result != 0) {
    vex_free_quests();
    return -1;
  }
  std::stable_sort(quests.begin(), quests.end(),
                   [](const VexQuest& a, const VexQuest& b) { return a.location < b.location; });
  return 0;
}

int vex_load_datadisks() {
  vex_free_datadisks();
  const int result = read_table(kDatadisksFile, kDatadiskFields, 0, [](const int* v) {
    datadisks.push_back(VexDatadisk{v[0], v[1], v[2]});
  });
  if (result != 0) vex_free_datadisks();
  return result;
}

void vex_free_quests() {
  std::vector<VexQuest>().swap(quests);
  if (quest_texts_loaded) message_exit(&quest_texts);
  quest_texts_loaded = false;
}

void vex_free_datadisks() { std::vector<VexDatadisk>().swap(datadisks); }

const std::vector<VexQuest>& vex_quests() { return quests; }
const std::vector<VexDatadisk>& vex_datadisks() { return datadisks; }

int vex_special_day_message(int month, int day) {
  for (const SpecialDay& d : kSpecialDays) {
    if (d.month == month && d.day == day) return d.message;
  }
  return -1;
}
