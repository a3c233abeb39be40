// The script list "scripts.lst", the script section of map files and the
// game global variables in saved games.
#include <strings.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files/db.h"
#include "game/game_input.h"
#include "game/scripts.h"
#include "game/scripts_internal.h"
#include "platform/debug.h"
#include "platform/mem.h"
#include "world/map.h"

using namespace scripts_detail;

namespace {

// The name is stored in lower case and without ".int"; the extra byte holds the terminator of a
// 13-character name.
struct ScriptsLstEntry {
  char name[kScriptNameMax + 1];
  int local_vars;
};

std::vector<ScriptsLstEntry> scripts_lst;
// Newlines in the file plus one, as set by scr_list_count; scr_list_append uses it as the number
// of the line it is about to write.
int scripts_lst_lines = 0;

constexpr const char* kScriptsLstPath = "scripts\\scripts.lst";
constexpr int kScriptsLstLineMax = 260;
constexpr const char* kLocalVarsKey = "local_vars=";

// The words of a record entry, by the record's own sid.
void entry_fields(Script* script, std::vector<int32_t*>& fields) {
  // The sid must be set before the call, since its type picks the list: 6 words for a spatial sid,
  // 5 for a timer, 4 otherwise. The program word and the 11 tail words bring these to 18, 17 and
  // 16.
  fields.clear();
  fields.push_back(&script->sid);
  fields.push_back(&script->link);
  int type = sid_type(script->sid);
  if (type == kScriptSpatial) {
    fields.push_back(&script->area);
    fields.push_back(&script->radius);
  } else if (type == kScriptTime) {
    fields.push_back(&script->area);
  }
  fields.push_back(&script->flags);
  fields.push_back(&script->list_index);
}

// After the program word: the rest of an entry.
std::array<int32_t*, 11> tail_fields(Script* script) {
  // The order here is the file order for writing and reading alike, so moving a field changes the
  // format. The object pointers and the procedure table are left out, as they mean nothing outside
  // the running game.
  return {&script->owner_id,
          &script->local_vars_offset,
          &script->local_vars_count,
          &script->return_value,
          &script->action,
          &script->fixed_param,
          &script->action_being_used,
          &script->override,
          &script->word18,
          &script->how_much,
          &script->word20};
}

int write_entry(XFile* stream, Script* script) {
  std::vector<int32_t*> head;
  entry_fields(script, head);
  for (int32_t* field : head) {
    if (db_fwrite_int(stream, *field) == -1) return -1;
  }
  // The program word carries no meaning in a file.
  if (db_fwrite_int(stream, 0) == -1) return -1;
  for (int32_t* field : tail_fields(script)) {
    if (db_fwrite_int(stream, *field) == -1) return -1;
  }
  return 0;
}

int read_entry(XFile* stream, Script* script) {
  *script = Script{};
  // The sid is read on its own because entry_fields needs its type to know which words follow; the
  // loop below therefore starts at 1.
  if (db_fread_int(stream, &script->sid) == -1) return -1;
  std::vector<int32_t*> head;
  entry_fields(script, head);
  for (size_t i = 1; i < head.size(); ++i) {
    if (db_fread_int(stream, head[i]) == -1) return -1;
  }
  // Read only to move the stream past the word; the value is dropped.
  int program = 0;
  if (db_fread_int(stream, &program) == -1) return -1;
  for (int32_t* field : tail_fields(script)) {
    if (db_fread_int(stream, field) == -1) return -1;
  }
  // Links and pointers from an earlier run are void. With kScriptLoaded cleared, the program is
  // loaded again on first use.
  script->link = -1;
  script->program = nullptr;
  script->owner = nullptr;
  script->source = nullptr;
  script->target = nullptr;
  script->flags &= ~kScriptLoaded;
  return 0;
}

// Saved records first: each unsaved one changes place with the last saved
// one behind it. The number of saved records.
int pack_saved(int type) {
  // Two ends close in on each other. With A, X, B, Y, where X and Y are unsaved, i stops at X, the
  // inner loop steps over Y, and X and B change places: A, B, X, Y, with 2 saved. Records are
  // swapped in place, so a Script pointer held across a save may then refer to another record.
  int count = scr_type_count(type);
  int saved_end = count;
  for (int i = 0; i < saved_end; ++i) {
    Script* script = scr_at(type, i);
    if ((script->flags & kScriptNoSave) == 0) continue;
    while (saved_end > i + 1 && (scr_at(type, saved_end - 1)->flags & kScriptNoSave) != 0) {
      --saved_end;
    }
    --saved_end;
    if (saved_end > i) {
      Script swap = *script;
      *script = *scr_at(type, saved_end);
      *scr_at(type, saved_end) = swap;
    }
  }
  // Records have changed slots, so lookups must not rely on the old positions.
  forget_record_index(type);
  int saved = 0;
  for (int i = 0; i < count; ++i) {
    if ((scr_at(type, i)->flags & kScriptNoSave) == 0) ++saved;
  }
  return saved;
}

int save_list(XFile* stream, int type) {
  // Packing reorders the live list, not a copy, so that the saved records fill the first blocks
  // without gaps.
  int saved = pack_saved(type);
  if (db_fwrite_int(stream, saved) == -1) return -1;
  // Rounds up: 17 saved records need 2 blocks, and 0 need none, which leaves just the count in the
  // file.
  int blocks = (saved + kScriptBlockSize - 1) / kScriptBlockSize;
  ScriptBlock* block = script_lists[type].head;
  for (int n = 0; n < blocks; ++n, block = block->next) {
    // The slots past the saved records may hold the unsaved ones packed
    // behind them: they are written as blank entries of the type.
    for (int slot = 0; slot < kScriptBlockSize; ++slot) {
      // The blank's sid carries the list's type because read_entry takes the entry's length from
      // it; another type could make the reader lose its place in the stream.
      Script blank{};
      blank.sid = type << 24;
      blank.link = -1;
      blank.list_index = -1;
      blank.local_vars_offset = -1;
      Script* script = n * kScriptBlockSize + slot < saved ? &block->records[slot] : &blank;
      if (write_entry(stream, script) == -1) return -1;
    }
    // The last block counts just its saved records: with 20 saved, block 1 writes 4. Earlier
    // blocks are full, and load_list accepts nothing but 16 for them.
    int count = n == blocks - 1 ? saved - n * kScriptBlockSize : block->count;
    if (db_fwrite_int(stream, count) == -1) return -1;
    // 1 when another block follows. load_list reads past this word and works out the number of
    // blocks from the record count.
    if (db_fwrite_int(stream, n < blocks - 1 ? 1 : 0) == -1) return -1;
  }
  return 0;
}

// Reads the blocks of one type into a fresh chain. 0, or -1 with the chain
// freed.
int load_list(XFile* stream, int type, ScriptList* loaded) {
  *loaded = ScriptList{};
  int records = 0;
  if (db_fread_int(stream, &records) == -1) return -1;
  if (records < 0) {
    debug_printf("\nError: scr_load: bad script count %d\n", records);
    return -1;
  }
  // Dividing first avoids the overflow that adding 15 to a huge count from the file could cause.
  int blocks = records / kScriptBlockSize + (records % kScriptBlockSize != 0 ? 1 : 0);
  bool saved_copy = map_is_saved_copy() != 0;
  int total = 0;
  for (int n = 0; n < blocks; ++n) {
    auto* block = static_cast<ScriptBlock*>(internal_malloc(sizeof(ScriptBlock)));
    if (block == nullptr) {
      free_blocks(loaded);
      return -1;
    }
    // Zeroing also sets next to null, which ends the chain until another block is linked.
    memset(block, 0, sizeof(ScriptBlock));
    if (loaded->head == nullptr) {
      loaded->head = block;
    } else {
      loaded->tail->next = block;
    }
    // The block joins the chain before its records are read, so free_blocks on a failure below
    // releases it too.
    loaded->tail = block;
    ++loaded->blocks;
    for (Script& script : block->records) {
      if (read_entry(stream, &script) == -1) {
        free_blocks(loaded);
        return -1;
      }
      // The stored count is kept only for a saved copy of the map; otherwise each script starts
      // with no local variables.
      if (!saved_copy) script.local_vars_count = 0;
    }
    int link = 0;
    if (db_fread_int(stream, &block->count) == -1 || db_fread_int(stream, &link) == -1) {
      free_blocks(loaded);
      return -1;
    }
    // For 20 records, block 0 must hold 16 and block 1 must hold 4; any other count rejects the
    // whole section.
    int expected = n < blocks - 1 ? kScriptBlockSize : records - n * kScriptBlockSize;
    if (block->count < 0 || block->count > kScriptBlockSize || block->count != expected) {
      debug_printf("\nError: scr_load: block %d of type %d holds %d scripts\n", n, type,
                   block->count);
      free_blocks(loaded);
      return -1;
    }
    // Only used slots are checked; the blank entries behind them are ignored.
    for (int i = 0; i < block->count; ++i) {
      if (sid_type(block->records[i].sid) != type) {
        debug_printf("\nError: scr_load: script id %x in the list of type %d\n",
                     static_cast<unsigned>(block->records[i].sid), type);
        free_blocks(loaded);
        return -1;
      }
    }
    total += block->count;
  }
  return total == records ? 0 : -1;
}

// Puts a loaded chain in place of a list; the records that the list kept
// through scr_remove_all (the player's) go after the loaded ones.
void install_list(int type, ScriptList* loaded) {
  ScriptList& list = script_lists[type];
  // The records are copied by value because free_blocks releases the blocks they live in. Script
  // pointers taken before a load are invalid after it.
  std::vector<Script> kept;
  for (ScriptBlock* block = list.head; block != nullptr; block = block->next) {
    for (int i = 0; i < block->count; ++i) kept.push_back(block->records[i]);
  }
  int next_number = list.next_number;
  free_blocks(&list);
  // The blocks now belong to the list, so the caller must not free the loaded chain after this.
  list.head = loaded->head;
  list.tail = loaded->tail;
  list.blocks = loaded->blocks;
  // The type's own counter stays in force, not that of the loaded chain.
  list.next_number = next_number;
  for (const Script& script : kept) {
    // scr_new serves only to get a slot at this point; the copy then overwrites the whole record,
    // bringing back its old sid. A record that gets no slot is dropped.
    int sid = -1;
    if (scr_new(&sid, type) == -1) continue;
    *find_record(sid) = script;
  }
  // The kept sids were written in place, so lookups must start afresh.
  forget_record_index(type);
}

}  // namespace

// scripts.lst -------------------------------------------------------------------

int scr_list_count() {
  scripts_lst_lines = 0;
  XFile* stream = db_fopen(kScriptsLstPath, "rt");
  if (stream != nullptr) {
    int c;
    while ((c = db_fgetc(stream)) != -1) {
      if (c == '\n') ++scripts_lst_lines;
    }
    db_fclose(stream);
  }
  // A file of 3 lines, each ended by a newline, gives 4, the number of the next line to be added.
  // A file that cannot be opened gives 1.
  ++scripts_lst_lines;
  // Counting also empties the script lists and restarts their numbering, so live records do not
  // survive this call.
  for (ScriptList& list : script_lists) {
    free_blocks(&list);
    list.next_number = 0;
  }
  return 0;
}

int scr_list_load() {
  // An entry's index is its position among the lines that contain ".int"; other lines are skipped
  // and use up no index. "Door01.int ; text # local_vars=3" becomes "door01" with 3 local
  // variables.
  scripts_lst.clear();
  XFile* stream = db_fopen(kScriptsLstPath, "rt");
  if (stream == nullptr) return -1;
  char line[kScriptsLstLineMax];
  int result = 0;
  while (db_fgets(line, sizeof(line), stream) != nullptr) {
    for (char* c = line; *c != '\0'; ++c)
      *c = static_cast<char>(tolower(static_cast<unsigned char>(*c)));
    char* ext = strstr(line, ".int");
    if (ext == nullptr) continue;
    size_t length = static_cast<size_t>(ext - line);
    if (length > kScriptNameMax) {
      debug_printf("\nError: scripts.lst: name too long: %.*s\n", static_cast<int>(length), line);
      result = -1;
      break;
    }
    ScriptsLstEntry entry{};
    memcpy(entry.name, line, length);
    entry.name[length] = '\0';
    // The key counts only behind a '#'. Without it the count stays 0.
    const char* hash = strchr(line, '#');
    if (hash != nullptr) {
      const char* key = strstr(hash, kLocalVarsKey);
      if (key != nullptr) entry.local_vars = atoi(key + strlen(kLocalVarsKey));
    }
    scripts_lst.push_back(entry);
  }
  db_fclose(stream);
  // No partial list is left behind: one name that is too long empties it all.
  if (result == -1) scripts_lst.clear();
  return result;
}

void scr_list_free() {
  scripts_lst.clear();
  // clear alone keeps the memory; this asks for it to be released.
  scripts_lst.shrink_to_fit();
}

int scr_list_size() { return static_cast<int>(scripts_lst.size()); }

int scr_list_local_vars(int index) {
  // A bad index gives the same 0 as a script without local variables.
  if (index < 0 || index >= scr_list_size()) return 0;
  return scripts_lst[static_cast<size_t>(index)].local_vars;
}

const char* scr_list_name(int index) {
  if (index < 0 || index >= scr_list_size()) return nullptr;
  // The pointer leads into the list itself and is good only until the list is loaded again or
  // freed.
  return scripts_lst[static_cast<size_t>(index)].name;
}

int scr_list_find(const char* name) {
  if (name == nullptr) return -1;
  // With duplicate names, the lowest index wins.
  for (int index = 0; index < scr_list_size(); ++index) {
    if (strcasecmp(scr_list_name(index), name) == 0) return index;
  }
  return -1;
}

int scr_index_to_name(int index, char* out) {
  const char* name = scr_list_name(index);
  if (name == nullptr) {
    debug_printf("\nError: script index %d is not in scripts.lst (%d entries)", index,
                 scr_list_size());
    out[0] = '\0';
    return -1;
  }
  // 18 bytes hold the longest case exactly: 13 characters, ".int" and the terminator.
  snprintf(out, kScriptNameMax + 5, "%s.int", name);
  return 0;
}

int scr_list_index_of(const char* name) {
  if (name == nullptr) return 0;
  // The comparison is between whole upper-case words such as "DOOR01.INT", so a longer name that
  // merely starts the same does not match. Reading the file also finds names appended since the
  // list was loaded.
  std::string wanted = std::string(name) + ".int";
  for (char& c : wanted) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  XFile* stream = db_fopen(kScriptsLstPath, "rt");
  if (stream == nullptr) return 0;
  char line[kScriptsLstLineMax];
  int found = 0;
  while (found == 0 && db_fgets(line, sizeof(line), stream) != nullptr) {
    // The name is the line up to its first blank or ';'.
    size_t length = strcspn(line, " \t\r\n;");
    line[length] = '\0';
    for (char* c = line; *c != '\0'; ++c)
      *c = static_cast<char>(toupper(static_cast<unsigned char>(*c)));
    if (wanted == line) found = -1;
  }
  db_fclose(stream);
  return found;
}

int scr_list_append(const char* name) {
  // A name the reader could not take back (too long, or cut short by a
  // blank, a ';', a '.' or a '#') would spoil the whole list.
  if (name == nullptr || name[0] == '\0' || strlen(name) > kScriptNameMax) return -1;
  for (const char* c = name; *c != '\0'; ++c) {
    if (isspace(static_cast<unsigned char>(*c)) || iscntrl(static_cast<unsigned char>(*c)) ||
        strchr(".;#", *c) != nullptr) {
      return -1;
    }
  }
  char written[kScriptNameMax + 1];
  if (scr_list_index_of(name) == -1) {
    // With a line count of 57 the entry becomes "00000057.int".
    snprintf(written, sizeof(written), "%08d", scripts_lst_lines);
  } else {
    snprintf(written, sizeof(written), "%s", name);
  }
  XFile* stream = db_fopen(kScriptsLstPath, "at");
  if (stream == nullptr) return -1;
  const int result = db_fprintf(stream, "%s.int\n", written) < 0 ? -1 : 0;
  // The close comes first in the test so that the stream is closed even after a failed write, and
  // a failed close counts as failure.
  if (db_fclose(stream) != 0 || result == -1) return -1;
  // Counted only after success, to keep in step with the file. The list in memory is unchanged:
  // the new name has no index until scr_list_load runs again.
  ++scripts_lst_lines;
  return 0;
}

// Map files ------------------------------------------------------------------------

int scr_save(XFile* stream) {
  // The sections carry no type mark, so scr_load must read them in this same order.
  for (int type = 0; type < kScriptTypeCount; ++type) {
    if (save_list(stream, type) == -1) return -1;
  }
  return 0;
}

int scr_load(XFile* stream) {
  // All types are read before one is installed, so a bad file leaves the live lists as they were.
  ScriptList loaded[kScriptTypeCount] = {};
  for (int type = 0; type < kScriptTypeCount; ++type) {
    if (load_list(stream, type, &loaded[type]) == -1) {
      // This also passes over chains that load_list already freed or that were not reached, so
      // free_blocks has to accept an empty list.
      for (ScriptList& list : loaded) free_blocks(&list);
      return -1;
    }
  }
  for (int type = 0; type < kScriptTypeCount; ++type) install_list(type, &loaded[type]);
  return 0;
}

// Saved games -------------------------------------------------------------------------

int scr_save_global_vars(XFile* stream) {
  return db_fwrite_int_count(stream, game_global_vars_data(), game_global_vars_count());
}

int scr_load_global_vars(XFile* stream) {
  // The number of values is the game's current count, so it must match the count at the time of
  // saving.
  return db_fread_int_count(stream, game_global_vars_data(), game_global_vars_count());
}

int scr_skip_global_vars(XFile* stream) {
  // The values go into a scratch buffer: the stream advances as in a real load while the game's
  // variables keep their values.
  std::vector<int> skipped(static_cast<size_t>(game_global_vars_count()));
  return db_fread_int_count(stream, skipped.data(), game_global_vars_count());
}
