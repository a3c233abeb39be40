#include "int/intlib.h"

#include "int/memdbg.h"
#include "int/nevs.h"

namespace {

const char kModule[] = "intlib.cpp";

ProgramDeletedFunc* g_deleted = nullptr;
int g_deletedCount = 0;

}  // namespace

void intlibInit() {
  // interim: the key handler, the library opcodes 0x804C.. and the game's
  // built-ins are registered here once their modules exist.
  nevs_initonce();
}

void intlibUpdate() {
  nevs_update();
  // interim: the game's update hook runs here once the game registers it.
}

void intlibClose() {
  // interim: dialogue, the game's built-ins and the script sounds close here.
  nevs_close();
  if (g_deleted != nullptr) intmemFree(g_deleted, kModule, __LINE__);
  g_deleted = nullptr;
  g_deletedCount = 0;
}

void intlibNotifyProgramDeleted(Program* program) {
  // interim: key bindings of the program are cleared here with the key table.
  for (int i = 0; i < g_deletedCount; ++i) {
    if (g_deleted[i] != nullptr) g_deleted[i](program);
  }
}

void intlibAddProgramDeletedCallback(ProgramDeletedFunc func) {
  for (int i = 0; i < g_deletedCount; ++i) {
    if (g_deleted[i] == nullptr) {
      g_deleted[i] = func;
      return;
    }
  }
  g_deleted = static_cast<ProgramDeletedFunc*>(intmemRealloc(
      g_deleted, sizeof(ProgramDeletedFunc) * size_t(g_deletedCount + 1), kModule, __LINE__));
  g_deleted[g_deletedCount++] = func;
}

void intlibRemoveProgramDeletedCallback(ProgramDeletedFunc func) {
  for (int i = 0; i < g_deletedCount; ++i) {
    if (g_deleted[i] == func) {
      g_deleted[i] = nullptr;
      return;
    }
  }
}
