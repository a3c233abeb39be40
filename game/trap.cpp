/*
 * Keeps three fixed tables of watched memory and compares each entry with what it should still
 * contain. Static and heap traps are compared with a repeating text pattern, duplicate traps with
 * the block they were copied from. Adding a trap takes the first free slot, and the checks skip
 * free slots. A mismatch is reported in pieces through the debug output and ends the program, so a
 * check that returns has found no difference.
 */
#include "game/trap.h"

#include <cstdlib>
#include <cstring>

#include "platform/debug.h"
#include "platform/mem.h"
#include "platform/win.h"

namespace {

constexpr char kPattern[] = "TrapArea";  // 8 bytes, repeated
// Leaves out the terminating zero, so the pattern repeats every 8 bytes and fills a 2048-byte area
// exactly 256 times. Byte 10, for example, must equal pattern character 2.
constexpr size_t kPatternLength = sizeof(kPattern) - 1;

struct StaticTrap {
  int32_t* area;
  const char* name;
  bool in_use;
};

// Both blocks belong to the caller and must stay readable until the trap is removed. A null copy
// marks a free slot.
struct DuplicateTrap {
  void* copy;
  const void* source;
  size_t size;
  const char* name;
};

// These tables start zeroed, which means every slot is free before any call is made.
StaticTrap static_traps[kTrapMaxStatic];
int32_t* heap_traps[kTrapMaxHeap];
DuplicateTrap duplicate_traps[kTrapMaxDuplicate];

// The offset of the first byte that differs from the pattern, or -1.
int first_stomp(const int32_t* area) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(area);
  for (int i = 0; i < kTrapBytes; ++i) {
    if (bytes[i] != static_cast<uint8_t>(kPattern[i % kPatternLength])) return i;
  }
  return -1;
}

// Begins a report. The caller then prints which trap was hit without ending the line, and
// report_end finishes that sentence with the offset.
void report_start(int line, const char* module) {
  debug_printf("TRAPPED A STOMP ERROR:\n");
  debug_printf("Stomp caught by check on line %d", line);
  debug_printf(" of module %s.\n", module != nullptr ? module : "");
}

// The report's end: where in the trap, its size and the address; then the
// program ends.
[[noreturn]] void report_end(int offset, int size, const void* address) {
  debug_printf(" at an internal offset of %d.\n", offset);
  debug_printf("Trap size is %d.\n", size);
  debug_printf(" at address %p.\n", address);
  debug_printf("Look for code that writes past the end of its memory near that address.\n");
  win_error_box("STOMPED!");
  exit(1);
}

}  // namespace

void trap_init() {}

void trap_fill(int32_t* area) {
  auto* bytes = reinterpret_cast<uint8_t*>(area);
  for (int i = 0; i < kTrapBytes; ++i)
    bytes[i] = static_cast<uint8_t>(kPattern[i % kPatternLength]);
}

int trap_add_static(int32_t* area, const char* name) {
  for (int i = 0; i < kTrapMaxStatic; ++i) {
    if (!static_traps[i].in_use) {
      static_traps[i] = {area, name, true};
      trap_fill(area);
      return i;
    }
  }
  return -1;
}

// Clears every slot that holds this area, so one call undoes repeated registrations. Call it
// before the area's memory goes away, since the checks read through the stored pointer.
void trap_remove_static(int32_t* area) {
  for (StaticTrap& trap : static_traps) {
    if (trap.in_use && trap.area == area) trap = {};
  }
}

int trap_add_heap() {
  for (int i = 0; i < kTrapMaxHeap; ++i) {
    if (heap_traps[i] == nullptr) {
      auto* area = static_cast<int32_t*>(internal_malloc(kTrapBytes));
      if (area == nullptr) return -1;
      trap_fill(area);
      // The slot is taken only once the block exists and is filled, so a failed allocation leaves
      // it free.
      heap_traps[i] = area;
      return i;
    }
  }
  return -1;
}

void trap_remove_heap(int number) {
  if (number < 0 || number >= kTrapMaxHeap || heap_traps[number] == nullptr) return;
  internal_free(heap_traps[number]);
  heap_traps[number] = nullptr;
}

int32_t* trap_heap_area(int number) {
  if (number < 0 || number >= kTrapMaxHeap) return nullptr;
  return heap_traps[number];
}

int trap_add_duplicate(void* copy, const void* source, size_t size, const char* name) {
  for (int i = 0; i < kTrapMaxDuplicate; ++i) {
    if (duplicate_traps[i].copy == nullptr) {
      memcpy(copy, source, size);
      duplicate_traps[i] = {copy, source, size, name};
      return i;
    }
  }
  return -1;
}

void trap_remove_duplicate(int number) {
  if (number < 0 || number >= kTrapMaxDuplicate) return;
  // Only the slot is cleared; the copy buffer remains the caller's to release.
  duplicate_traps[number] = {};
}

void trap_clear_all() {
  for (StaticTrap& trap : static_traps) trap = {};
  // Heap traps own their blocks and must be freed one by one, while the other two tables point at
  // caller memory and are simply reset.
  for (int i = 0; i < kTrapMaxHeap; ++i) trap_remove_heap(i);
  for (DuplicateTrap& trap : duplicate_traps) trap = {};
}

void trap_check_static(int line, const char* module) {
  for (const StaticTrap& trap : static_traps) {
    if (!trap.in_use) continue;
    int offset = first_stomp(trap.area);
    if (offset < 0) continue;
    report_start(line, module);
    debug_printf("Data stomped was in trap %s", trap.name != nullptr ? trap.name : "");
    // The address given is that of the first damaged byte, not the start of the area.
    report_end(offset, kTrapBytes, reinterpret_cast<const uint8_t*>(trap.area) + offset);
  }
}

void trap_check_heap(int line, const char* module) {
  for (int i = 0; i < kTrapMaxHeap; ++i) {
    if (heap_traps[i] == nullptr) continue;
    int offset = first_stomp(heap_traps[i]);
    if (offset < 0) continue;
    report_start(line, module);
    debug_printf("Data stomped was in heap trap number %d", i);
    report_end(offset, kTrapBytes, reinterpret_cast<const uint8_t*>(heap_traps[i]) + offset);
  }
}

// A change on either side counts as a difference, including an intended write to the source, so
// remove the trap before changing the block. The reported address always lies in the source, even
// if the copy was the side that changed.
void trap_check_duplicates(int line, const char* module) {
  for (int i = 0; i < kTrapMaxDuplicate; ++i) {
    const DuplicateTrap& trap = duplicate_traps[i];
    if (trap.copy == nullptr) continue;
    const auto* copy = static_cast<const uint8_t*>(trap.copy);
    const auto* source = static_cast<const uint8_t*>(trap.source);
    for (size_t offset = 0; offset < trap.size; ++offset) {
      if (copy[offset] == source[offset]) continue;
      report_start(line, module);
      debug_printf("This is duplicate trap number %d", i);
      report_end(static_cast<int>(offset), static_cast<int>(trap.size), source + offset);
    }
  }
}

// Since a report does not return, damage in a static trap hides any in the heap or duplicate
// traps.
void trap_check_all(int line, const char* module) {
  trap_check_static(line, module);
  trap_check_heap(line, module);
  trap_check_duplicates(line, module);
}
