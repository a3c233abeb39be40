// Named events: a script binds a name to one of its procedures (or a host
// binds a function); signalling the name counts a pending hit, and each
// library update runs one pending hit per event. 40 slots; names compare
// ignoring ASCII case and keep at most 31 characters.
#pragma once

#include <cstdint>

#include "int/intrpret.h"

constexpr int kNamedEventSlots = 40;

using NamedEventFunc = void (*)(const char* name);

struct NamedEvent {
  int32_t used;
  char name[32];
  Program* program;
  int32_t procedure;  // 0: no procedure
  int32_t keep;       // 0: one-shot
  int32_t hits;
  int32_t busy;
  NamedEventFunc func;
};

void nevs_initonce();
void nevs_close();
NamedEvent* nevs_find(const char* name);
NamedEvent* nevs_alloc();
int nevs_addevent(const char* name, Program* program, int procedure, int keep);
int nevs_addCevent(const char* name, NamedEventFunc func, int keep);
int nevs_clearevent(const char* name);
int nevs_signal(const char* name);
void nevs_update();
int nevs_callevent(const char* name, ProcArg* result, const ProcArg* args, int count);
void nevs_dropprogram(Program* program);
// The global count of pending hits.
uint32_t nevs_anyhits();
