// Exported variables and procedures: two open-addressed tables of 1013
// slots through which programs share data and code by name. Names compare
// ignoring ASCII case and are kept to 31 characters.
#pragma once

#include <cstdint>

#include "files/xfile.h"
#include "int/intrpret.h"

constexpr int kExportSlots = 1013;
constexpr int kExportNameSize = 32;

struct ExportProcEntry {
  char name[kExportNameSize];  // empty: a free slot
  Program* program;
  int32_t argCount;
  int32_t body;
};

struct ExportVarEntry {
  char name[kExportNameSize];  // empty: a free slot
  char* owner;
  ValueType tag;  // a string is always VT_HEAP_STRING, its text in `text`
  uint32_t value;
  char* text;
};

uint32_t exportHash(const char* name);

void exportInit();
void exportClose();

int exportDeclareProcedure(Program* program, const char* name, int32_t body, int32_t argCount);
Program* exportFindProcedure(const char* name, int32_t* body, int32_t* argCount);
void exportDropProgram(Program* program);

int exportDeclareVariable(const char* owner, const char* name);
int exportDeclareVariableOf(Program* program, const char* name);
int exportSetVariable(Program* program, const char* name, ValueType tag, uint32_t value);
int exportGetVariable(Program* program, const char* name, ValueType* tag, uint32_t* value);
// Host forms: a string is a host text.
int exportSetVariableText(const char* name, ValueType tag, uint32_t value, const char* text);
int exportSetVariableString(const char* name, const char* text);
// 1 when found: the stored tag and value, or the stored text for a string.
int exportGetVariableRaw(const char* name, ValueType* tag, uint32_t* value, const char** text);
void exportClearVariables();
char** exportListVariables(int* count);
void exportFreeList(char** list, int count);

// Every exported variable to a stream and back, in the machine's own byte
// order. The reader refuses (-1) a stream whose counts or lengths are out of
// range; 0 on success.
int exportSaveVariables(XFile* stream);
int exportLoadVariables(XFile* stream);

// Read-only views for tests and tools.
const ExportProcEntry* exportProcedureSlot(int slot);
const ExportVarEntry* exportVariableSlot(int slot);
