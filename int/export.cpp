/*
 * Keeps two fixed hash tables, one of procedures and one of variables, that programs and the host
 * reach by name. A name is cut to its stored length, hashed and probed before its entry is read or
 * written. Variables must be declared before they can be set, and their strings are the table's
 * own heap copies, so they outlive the program that set them. Procedures point at their program
 * and are dropped by a callback when it is deleted. Loading replays saved variables through the
 * declare and set calls.
 */
#include "int/export.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "files/db.h"
#include "int/intlib.h"
#include "int/memdbg.h"
#include "platform/debug.h"
#include "platform/input.h"

namespace {

const char kModule[] = "export.cpp";

ExportProcEntry g_procs[kExportSlots];
ExportVarEntry g_vars[kExportSlots];

// Names are kept to 31 characters; queries are cut the same way so that a
// long name finds what was stored for it.
void cutName(const char* name, char out[kExportNameSize]) {
  std::snprintf(out, kExportNameSize, "%s", name);
}

// The step of 7 shares no factor with 1013, so 1013 steps visit each slot once and a search misses
// none. From slot 1010 the next is 1017 - 1013 = 4.
int nextSlot(int slot) {
  slot += 7;
  if (slot >= kExportSlots) slot -= kExportSlots;
  return slot;
}

// Looks past free slots, unlike findVarSlot: exportDropProgram can empty a slot in the middle of a
// probe sequence, and names stored beyond it must still be found. A miss costs all 1013 probes.
int findProcSlot(const char* name) {
  int slot = int(exportHash(name));
  for (int i = 0; i < kExportSlots; ++i, slot = nextSlot(slot)) {
    if (g_procs[slot].name[0] != '\0' && strcasecmp(g_procs[slot].name, name) == 0) return slot;
  }
  return -1;
}

// The first free slot on a name's probe sequence in either table, or -1.
template <typename Entry>
int freeSlot(const Entry (&table)[kExportSlots], const char* name) {
  int slot = int(exportHash(name));
  for (int i = 0; i < kExportSlots; ++i, slot = nextSlot(slot)) {
    if (table[slot].name[0] == '\0') return slot;
  }
  return -1;
}

// Variables are never freed one by one: a lookup stops at the first free slot.
int findVarSlot(const char* name) {
  int slot = int(exportHash(name));
  for (int i = 0; i < kExportSlots; ++i, slot = nextSlot(slot)) {
    if (g_vars[slot].name[0] == '\0') return -1;
    if (strcasecmp(g_vars[slot].name, name) == 0) return slot;
  }
  return -1;
}

void freeVarText(ExportVarEntry* v) {
  if (v->text != nullptr) intmemFree(v->text, kModule, __LINE__);
  v->text = nullptr;
}

// A string of any kind becomes VT_HEAP_STRING with value 0 and a fresh copy of its text, null
// counting as empty. For other kinds text stays null, so no stale string is left behind.
void storeHostValue(ExportVarEntry* v, ValueType tag, uint32_t value, const char* text) {
  freeVarText(v);
  if (valueKind(tag) == VT_STRING) {
    v->tag = VT_HEAP_STRING;
    v->value = 0;
    v->text = intmemStrdup(text != nullptr ? text : "", kModule, __LINE__);
  } else {
    v->tag = tag;
    v->value = value;
  }
}

}  // namespace

// Capitals are folded to agree with the strcasecmp lookups; otherwise "AB" and "ab" could start at
// different slots. Both give 97, then 9 * 97 + 98 = 971, which is below 1013 and so is the slot.
uint32_t exportHash(const char* name) {
  uint32_t h = 0;
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(name); *c != 0; ++c) {
    uint32_t ch = *c;
    if (ch >= 'A' && ch <= 'Z') ch += 'a' - 'A';
    h = 9u * h + ch + (h >> 29);
  }
  return h % uint32_t(kExportSlots);
}

void exportInit() { intlibAddProgramDeletedCallback(exportDropProgram); }

void exportClose() {
  intlibRemoveProgramDeletedCallback(exportDropProgram);
  exportClearVariables();
  for (ExportProcEntry& e : g_procs) e = ExportProcEntry{};
}

// Returns 1 for an empty name, a full table or a name that another program holds. The same program
// may declare a name again, which replaces its body and argument count in place.
int exportDeclareProcedure(Program* program, const char* name, int32_t body, int32_t argCount) {
  char key[kExportNameSize];
  cutName(name, key);
  // An empty name marks a free slot, so an entry stored under one would be lost.
  if (key[0] == '\0') return 1;
  int slot = findProcSlot(key);
  if (slot >= 0) {
    if (g_procs[slot].program != program) return 1;
  } else {
    slot = freeSlot(g_procs, key);
    if (slot < 0) return 1;
    std::memcpy(g_procs[slot].name, key, sizeof(key));
  }
  g_procs[slot].program = program;
  g_procs[slot].argCount = argCount;
  g_procs[slot].body = body;
  return 0;
}

Program* exportFindProcedure(const char* name, int32_t* body, int32_t* argCount) {
  char key[kExportNameSize];
  cutName(name, key);
  int slot = findProcSlot(key);
  if (slot < 0) return nullptr;
  if (body != nullptr) *body = g_procs[slot].body;
  if (argCount != nullptr) *argCount = g_procs[slot].argCount;
  return g_procs[slot].program;
}

void exportDropProgram(Program* program) {
  for (ExportProcEntry& e : g_procs) {
    if (e.name[0] != '\0' && e.program == program) e = ExportProcEntry{};
  }
}

// Declaring a name again under the same owner resets it to integer 0 and frees its text. Under
// another owner it returns 1 and the stored value stays.
int exportDeclareVariable(const char* owner, const char* name) {
  char key[kExportNameSize];
  cutName(name, key);
  if (key[0] == '\0') return 1;
  int slot = findVarSlot(key);
  if (slot >= 0) {
    ExportVarEntry& v = g_vars[slot];
    if (strcasecmp(v.owner, owner) != 0) return 1;
    freeVarText(&v);
    v.tag = VT_INT;
    v.value = 0;
    return 0;
  }
  slot = freeSlot(g_vars, key);
  if (slot < 0) return 1;
  ExportVarEntry& v = g_vars[slot];
  std::memcpy(v.name, key, sizeof(key));
  v.owner = intmemStrdup(owner, kModule, __LINE__);
  v.tag = VT_INT;
  v.value = 0;
  v.text = nullptr;
  return 0;
}

int exportDeclareVariableOf(Program* program, const char* name) {
  return exportDeclareVariable(program->name, name);
}

// The owner is not checked: any program may set a declared variable. A string value has meaning
// only within its program, so the text is fetched here and copied into the table.
int exportSetVariable(Program* program, const char* name, ValueType tag, uint32_t value) {
  char key[kExportNameSize];
  cutName(name, key);
  int slot = findVarSlot(key);
  if (slot < 0) return 1;
  const char* text = valueKind(tag) == VT_STRING ? programGetString(program, tag, value) : nullptr;
  storeHostValue(&g_vars[slot], tag, value, text);
  return 0;
}

// A string is added to the calling program's own strings, so the value returned for it is good in
// that program only. On a miss neither output is written.
int exportGetVariable(Program* program, const char* name, ValueType* tag, uint32_t* value) {
  char key[kExportNameSize];
  cutName(name, key);
  int slot = findVarSlot(key);
  if (slot < 0) return 1;
  ExportVarEntry& v = g_vars[slot];
  *tag = v.tag;
  if (v.tag == VT_HEAP_STRING) {
    *value = programAddString(program, v.text != nullptr ? v.text : "");
  } else {
    *value = v.value;
  }
  return 0;
}

int exportSetVariableText(const char* name, ValueType tag, uint32_t value, const char* text) {
  char key[kExportNameSize];
  cutName(name, key);
  int slot = findVarSlot(key);
  if (slot < 0) return 1;
  storeHostValue(&g_vars[slot], tag, value, text);
  return 0;
}

int exportSetVariableString(const char* name, const char* text) {
  return exportSetVariableText(name, VT_HEAP_STRING, 0, text);
}

// Returns 1 for found and 0 for missing, the reverse of exportGetVariable. The text still belongs
// to the table and lasts until the variable is next set, declared again or cleared.
int exportGetVariableRaw(const char* name, ValueType* tag, uint32_t* value, const char** text) {
  char key[kExportNameSize];
  cutName(name, key);
  int slot = findVarSlot(key);
  if (slot < 0) {
    *tag = 0;
    *value = 0;
    if (text != nullptr) *text = nullptr;
    return 0;
  }
  *tag = g_vars[slot].tag;
  *value = g_vars[slot].value;
  if (text != nullptr) *text = g_vars[slot].text;
  return 1;
}

void exportClearVariables() {
  for (ExportVarEntry& v : g_vars) {
    if (v.owner != nullptr) intmemFree(v.owner, kModule, __LINE__);
    freeVarText(&v);
    v = ExportVarEntry{};
  }
}

// Builds one heap line per variable in slot order, such as score:INT:-3 or title:STR:'hello'. The
// caller gives the array and its lines back through exportFreeList with the same count.
char** exportListVariables(int* count) {
  int n = 0;
  for (const ExportVarEntry& v : g_vars) n += v.name[0] != '\0';
  char** list =
      static_cast<char**>(intmemMalloc(sizeof(char*) * size_t(n > 0 ? n : 1), kModule, __LINE__));
  int i = 0;
  for (const ExportVarEntry& v : g_vars) {
    if (v.name[0] == '\0') continue;
    std::string line = std::string(v.name) + ":";
    char number[64];
    switch (v.tag) {
      case VT_HEAP_STRING:
        line += "STR:'" + std::string(v.text != nullptr ? v.text : "") + "'";
        break;
      case VT_FLOAT: {
        float f;
        // The value holds the float's bits, so they are copied, not converted. The longest result
        // is a sign, 39 digits, a point and 6 decimals: 47 characters, which fit.
        std::memcpy(&f, &v.value, 4);
        std::snprintf(number, sizeof(number), "%f", double(f));
        line += std::string("FLOAT:") + number;
        break;
      }
      case VT_INT:
        std::snprintf(number, sizeof(number), "%d", int32_t(v.value));
        line += std::string("INT:") + number;
        break;
      default:
        std::snprintf(number, sizeof(number), "Unkn(%u):%d", unsigned(v.tag), int32_t(v.value));
        line += number;
        break;
    }
    list[i++] = intmemStrdup(line.c_str(), kModule, __LINE__);
  }
  *count = n;
  return list;
}

void exportFreeList(char** list, int count) {
  for (int i = 0; i < count; ++i) intmemFree(list[i], kModule, __LINE__);
  intmemFree(list, kModule, __LINE__);
}

const ExportProcEntry* exportProcedureSlot(int slot) {
  return slot >= 0 && slot < kExportSlots ? &g_procs[slot] : nullptr;
}
const ExportVarEntry* exportVariableSlot(int slot) {
  return slot >= 0 && slot < kExportSlots ? &g_vars[slot] : nullptr;
}

namespace {

bool writeInt(XFile* stream, int32_t v) { return db_fwrite(&v, sizeof(v), 1, stream) == 1; }
// The stored length counts the NUL: "abc" goes out as 4 and then four bytes, an empty text as 1
// and one byte.
bool writeText(XFile* stream, const char* text) {
  int32_t length = int32_t(std::strlen(text) + 1);
  return writeInt(stream, length) && db_fwrite(text, 1, size_t(length), stream) == size_t(length);
}
bool readInt(XFile* stream, int32_t* v) { return db_fread(v, sizeof(*v), 1, stream) == 1; }

// A text of at most `limit` bytes with its NUL, as the writer stored it.
bool readText(XFile* stream, std::string* out, int32_t limit) {
  // The length is checked before the resize, so a damaged stream cannot ask for a huge buffer.
  // "abc" is read into 4 bytes, then cut to 3 to leave the NUL out.
  int32_t length = 0;
  if (!readInt(stream, &length) || length < 1 || length > limit) return false;
  out->resize(size_t(length));
  if (db_fread(out->data(), 1, size_t(length), stream) != size_t(length)) return false;
  if ((*out)[size_t(length) - 1] != '\0') return false;
  out->resize(std::strlen(out->c_str()));
  return true;
}

constexpr int32_t kMaxSavedText = 65536;

}  // namespace

// Writes the count, then for each variable its slot, 16-bit tag, value or text, name and owner;
// the reader relies on this order. A failed write returns -1 and leaves the stream partly written.
int exportSaveVariables(XFile* stream) {
  int32_t count = 0;
  for (const ExportVarEntry& v : g_vars) count += v.name[0] != '\0';
  if (!writeInt(stream, count)) return -1;
  for (int slot = 0; slot < kExportSlots; ++slot) {
    const ExportVarEntry& v = g_vars[slot];
    if (v.name[0] == '\0') continue;
    int16_t tag = int16_t(v.tag);
    if (!writeInt(stream, slot) || db_fwrite(&tag, sizeof(tag), 1, stream) != 1) return -1;
    bool ok = v.tag == VT_HEAP_STRING ? writeText(stream, v.text != nullptr ? v.text : "")
                                      : writeInt(stream, int32_t(v.value));
    if (!ok || !writeText(stream, v.name) || !writeText(stream, v.owner != nullptr ? v.owner : ""))
      return -1;
  }
  return 0;
}

// The table is not cleared first, and when a record fails, the variables read before it stay
// loaded.
int exportLoadVariables(XFile* stream) {
  int32_t count = 0;
  if (!readInt(stream, &count) || count < 0 || count > kExportSlots) {
    debug_printf("exportLoadVariables: bad variable count\n");
    return -1;
  }
  for (int32_t i = 0; i < count; ++i) {
    int32_t slot = 0, value = 0;
    int16_t tag = 0;
    std::string text, name, owner;
    if (!readInt(stream, &slot) || db_fread(&tag, sizeof(tag), 1, stream) != 1) return -1;
    bool isString = ValueType(tag) == VT_HEAP_STRING;
    bool ok = isString ? readText(stream, &text, kMaxSavedText) : readInt(stream, &value);
    if (!ok || !readText(stream, &name, kMaxSavedText) ||
        !readText(stream, &owner, kMaxSavedText)) {
      debug_printf("exportLoadVariables: variable %d is cut short\n", int(i));
      return -1;
    }
    // The saved slot is not used, since declaring hashes the name afresh. Declaring must come
    // first because the set refuses unknown names.
    exportDeclareVariable(owner.c_str(), name.c_str());
    exportSetVariableText(name.c_str(), ValueType(tag), uint32_t(value), text.c_str());
    process_input();
  }
  return 0;
}
