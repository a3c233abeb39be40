// The game's sample scripts: "scripts.lst", assembled map, critter and
// trigger scripts, their texts, the game global variables and the pieces of
// the script section of map files and of the saved timed-event queue, with
// public low-level writers for damaged fixtures.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/sample/sample.h"

namespace sample {

// One record entry of a map file's script section, in file order. The
// fields after the sid that an entry of its type carries: area and radius
// for spatial sids (type 1), the time for timer sids (type 2).
struct ScriptEntry {
  int32_t sid;
  int32_t area;
  int32_t radius;
  int32_t flags;
  int32_t list_index;
  int32_t owner_id;
  int32_t local_vars_offset;
  int32_t local_vars_count;
  int32_t return_value;
  int32_t action;
  int32_t fixed_param;
  int32_t action_being_used;
  int32_t override_flag;
  int32_t word18;
  int32_t how_much;
  int32_t word20;
};

// Appends one record entry (link -1, program 0).
void put_script_entry(std::vector<uint8_t>& out, const ScriptEntry& entry);
// Appends one type's list: N, then ceil(N / 16) blocks of 16 entries (the
// slots past N repeat a blank entry of the type), each with its count and
// link word.
void put_script_list(std::vector<uint8_t>& out, int type, const std::vector<ScriptEntry>& records);
// The whole section for the five types.
std::vector<uint8_t> script_section(const std::vector<ScriptEntry> (&lists)[5]);

// The temple map script's text that gives the player the starting kit (a
// loaded dart pistol in the hand, a padded coat worn) when map variable 1
// is still 0, and sets it: a piece of an enter procedure, for the map
// script's variants too.
extern const char* const kStartingKitCode;

// The temple's lesson stone, a hex of open grass east of where a new game
// starts, off every path the map's people take: the player's own script
// gives the player experience for the third level the first time the
// player stands there (game global kLessonGlobal marks it given), so that
// the character editor then grants two levels and offers a perk.
constexpr int kLessonTile = 98 * 200 + 93;  // elevation 0
constexpr int kLessonGlobal = 62;
constexpr int kLessonExperience = 3000;

// The names of "scripts.lst" in order, with their local-variable counts.
struct ScriptsLstLine {
  const char* name;
  int local_vars;
};
const std::vector<ScriptsLstLine>& sample_scripts_lst();
// The list index of a sample script by name, -1 when not listed.
int sample_script_index(const char* name);
// False, with both lines on standard error, when a name is listed twice: the index of a name
// finds its first line, so a second script of that name would never run.
bool script_names_unique(const std::vector<ScriptsLstLine>& lines);

// One saved event of the timed-event queue: time, type, object id, and the
// words its type writes after them.
struct QueueEntry {
  int32_t time;
  int32_t type;
  int32_t object_id;
  std::vector<int32_t> data;
};
std::vector<uint8_t> queue_section(const std::vector<QueueEntry>& events);

}  // namespace sample
