/*
 * Keeps a fixed table of named events and separates signalling them from running their handlers.
 * nevs_signal only counts a hit; nevs_update later runs at most one hit per event, in slot order,
 * while nevs_callevent runs a script procedure at once. nevs_initonce must create the table first,
 * because looking up or adding an event without it ends the process. A callback clears the events
 * of a deleted program.
 */
#include "int/nevs.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "int/intlib.h"
#include "int/memdbg.h"
#include "platform/debug.h"

namespace {

NamedEvent* g_events = nullptr;
// Lets nevs_update return early when nothing is pending. Clearing an event does not lower it; the
// next update recounts.
uint32_t g_anyhits = 0;

// A script binding needs both a program and a nonzero procedure; a host function is enough alone.
bool bound(const NamedEvent* e) {
  return (e->program != nullptr && e->procedure != 0) || e->func != nullptr;
}

// Names longer than 31 characters are cut, both when bound and when looked
// up, so that the same long name always names the same event.
void cutName(const char* name, char out[32]) { std::snprintf(out, 32, "%s", name); }

}  // namespace

void nevs_initonce() {
  intlibAddProgramDeletedCallback(nevs_dropprogram);
  if (g_events != nullptr) return;
  g_events = static_cast<NamedEvent*>(std::calloc(kNamedEventSlots, sizeof(NamedEvent)));
  if (g_events == nullptr) {
    debug_printf("nevs_initonce(): out of memory");
    std::exit(99);
  }
}

void nevs_close() {
  intlibRemoveProgramDeletedCallback(nevs_dropprogram);
  std::free(g_events);
  g_events = nullptr;
  g_anyhits = 0;
}

uint32_t nevs_anyhits() { return g_anyhits; }

NamedEvent* nevs_find(const char* name) {
  if (g_events == nullptr) {
    debug_printf("nevs_find(): nevs_initonce() not called!");
    std::exit(99);
  }
  char key[32];
  cutName(name, key);
  for (int i = 0; i < kNamedEventSlots; ++i) {
    if (g_events[i].used && strcasecmp(g_events[i].name, key) == 0) return &g_events[i];
  }
  return nullptr;
}

// The slot comes back zeroed but not marked used, so the caller must set used before the next
// call. Null when all 40 are taken.
NamedEvent* nevs_alloc() {
  if (g_events == nullptr) {
    debug_printf("nevs_alloc(): nevs_initonce() not called!");
    std::exit(99);
  }
  for (int i = 0; i < kNamedEventSlots; ++i) {
    if (!g_events[i].used) {
      g_events[i] = NamedEvent{};
      return &g_events[i];
    }
  }
  return nullptr;
}

namespace {

// Binding a name again reuses its slot and keeps its hits, so pending signals go to the new
// handler.
int addEvent(const char* name, Program* program, int procedure, NamedEventFunc func, int keep) {
  NamedEvent* e = nevs_find(name);
  if (e == nullptr) e = nevs_alloc();
  if (e == nullptr) return 1;
  e->used = 1;
  cutName(name, e->name);
  e->func = func;
  e->program = program;
  e->procedure = procedure;
  e->keep = keep;
  return 0;
}

}  // namespace

int nevs_addevent(const char* name, Program* program, int procedure, int keep) {
  return addEvent(name, program, procedure, nullptr, keep);
}

int nevs_addCevent(const char* name, NamedEventFunc func, int keep) {
  debug_printf("nevs_addCevent( '%s', %p);\n", name, reinterpret_cast<void*>(func));
  return addEvent(name, nullptr, 0, func, keep);
}

int nevs_clearevent(const char* name) {
  debug_printf("nevs_clearevent( '%s');\n", name);
  NamedEvent* e = nevs_find(name);
  if (e == nullptr) return 1;
  *e = NamedEvent{};
  return 0;
}

int nevs_signal(const char* name) {
  debug_printf("nevs_signal( '%s');\n", name);
  NamedEvent* e = nevs_find(name);
  if (e == nullptr) return 1;
  debug_printf("nep: %p,  used = %u, prog = %p, proc = %d\n", static_cast<void*>(e),
               unsigned(e->used), static_cast<void*>(e->program), e->procedure);
  // Signals to an event that is running are refused, not queued.
  if (!e->used || !bound(e) || e->busy) return 1;
  ++e->hits;
  ++g_anyhits;
  return 0;
}

void nevs_update() {
  if (g_anyhits == 0 || g_events == nullptr) return;
  debug_printf("nevs_update(): we have anyhits = %u\n", g_anyhits);
  // Counted anew: an event with 3 hits runs once and adds 2. Handlers may signal too: a later slot
  // can still run in this pass, an earlier one waits for the next update.
  g_anyhits = 0;
  for (int i = 0; i < kNamedEventSlots; ++i) {
    NamedEvent* e = &g_events[i];
    if (!e->used || !bound(e) || e->busy || e->hits <= 0) continue;
    // Keeps a nested nevs_update from running this event again.
    e->busy = 1;
    --e->hits;
    g_anyhits += uint32_t(e->hits);
    if (e->func != nullptr) {
      e->func(e->name);
    } else {
      programRunEvent(e->program, e->procedure);
    }
    // The run may have dropped the program's events (its slot is then free).
    e->busy = 0;
    // A one-shot event loses its remaining hits here.
    if (e->keep == 0) *e = NamedEvent{};
  }
}

// Bypasses the hit count and the busy flag; an event bound to a host function gives 1.
int nevs_callevent(const char* name, ProcArg* result, const ProcArg* args, int count) {
  NamedEvent* e = nevs_find(name);
  if (e == nullptr || e->program == nullptr || e->procedure == 0) return 1;
  programCallWithArgs(e->program, e->procedure, result, args, count);
  if (e->keep == 0) *e = NamedEvent{};
  return 0;
}

void nevs_dropprogram(Program* program) {
  if (g_events == nullptr) return;
  for (int i = 0; i < kNamedEventSlots; ++i) {
    if (g_events[i].used && g_events[i].program == program) g_events[i] = NamedEvent{};
  }
}
