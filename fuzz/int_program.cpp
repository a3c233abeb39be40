// Loads a compiled program from the input and runs it for a bounded number
// of opcodes: updates, timed and conditional triggers, and host calls of its
// procedures.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "files/db.h"
#include "int/export.h"
#include "int/inthandle.h"
#include "int/intrpret.h"
#include "platform/host/host.h"
#include "scratch.h"

namespace {

uint32_t g_now = 0;
OpcodeHandler g_real[kOpcodeSlots];
int g_budget = 0;

// The clock stands still during a run, so a wait inside a host call would
// poll for ever: each look at the clock from a running script costs budget.
uint32_t fuzzTime() {
  if (interpCurrentProgram() != nullptr && --g_budget < 0) interpFail("opcode budget spent");
  return g_now;
}
uint32_t g_host_now = 0;
uint32_t hostTime() { return g_host_now += 100; }

// Every program a script starts (callstart, spawn, fork) is the input itself,
// so that children, forks and programs that start themselves are explored.
const char* selfFile(const char*) { return "self.int"; }
std::string g_selfPath;

// Every handler goes through here, so an endless loop (also in a critical
// section or a condition) ends as a run-time error of its program.
void counted(Program* p) {
  if (--g_budget < 0) interpFail("opcode budget spent");
  g_real[p->opcode & 0x3FF](p);
}

bool setUp() {
  // Fades and other waits of the script library watch the program's clock:
  // here it moves on 100 ms at every look, so they end without wall time.
  host_set_tick_func(hostTime);
  interpSetTimeFunc(fuzzTime, 1000);
  g_selfPath = fuzzscratch::file("self.int");
  db_init(fuzzscratch::folder().c_str(), nullptr, nullptr, 0);
  interpSetFileNameFunc(selfFile);
  interpInit();
  for (int slot = 0; slot < kOpcodeSlots; ++slot) {
    g_real[slot] = interpGetOpcode(uint16_t(0x8000 | slot));
    if (g_real[slot] != nullptr) interpRegisterOpcode(uint16_t(0x8000 | slot), counted);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = setUp();
  (void)ready;
  g_now = 1000;
  g_budget = 5000;
  if (FILE* f = std::fopen(g_selfPath.c_str(), "wb")) {
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  Program* p = programLoadImage("fuzz.int", data, size);
  if (p == nullptr) return 0;
  programAddToRunList(p);
  int32_t handle = p->handle;
  for (int i = 0; i < 40 && g_budget > 0; ++i) {
    g_now += 150;
    interpUpdate();
  }
  // Host calls of the first procedures, as the game's script manager makes them.
  // An update frees a program that ended itself: look it up by its handle.
  for (uint32_t i = 0; i < 4 && g_budget > 0; ++i) {
    p = static_cast<Program*>(intHandleGet(kHandleProgram, handle));
    if (p == nullptr || p->deleted || i >= p->procCount) break;
    ProcArg arg{};
    arg.kind = kArgString;
    arg.text = "fuzz";
    ProcArg result{};
    programCallWithArgs(p, int(i), &result, &arg, 1);
    programRunProcedure(p, int(i));
  }
  interpFreeAllPrograms();
  exportClearVariables();
  return 0;
}
