// Memory traps: areas filled with a known pattern that are checked for
// overwrites, to catch code that writes past its own memory. Three kinds:
// static traps (areas the caller owns), heap traps (areas allocated here,
// by number) and duplicate traps (a copy of a block compared with the
// block). A check that finds a difference reports it and ends the program.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kTrapWords = 512;  // 2048 bytes an area
constexpr int kTrapBytes = kTrapWords * 4;
constexpr int kTrapMaxStatic = 16;
constexpr int kTrapMaxHeap = 16;
constexpr int kTrapMaxDuplicate = 16;

// Start-up and shutdown step: does nothing.
void trap_init();
// Fills an area of kTrapWords words with the pattern.
void trap_fill(int32_t* area);

// A static trap over the caller's area, filled here. Its slot, or -1 when
// every slot is taken.
int trap_add_static(int32_t* area, const char* name);
void trap_remove_static(int32_t* area);
// A heap trap: a filled area of its own. Its number, or -1.
int trap_add_heap();
void trap_remove_heap(int number);
// A duplicate trap: keeps a copy of `size` bytes of `source` in `copy`
// (which holds at least that many) to be compared later. Its number, or -1.
int trap_add_duplicate(void* copy, const void* source, size_t size, const char* name);
void trap_remove_duplicate(int number);
// Frees every heap trap and forgets every trap.
void trap_clear_all();

// Checks every trap; on the first difference it logs where, shows
// "STOMPED!" in the error box and ends the program with exit code 1.
void trap_check_all(int line, const char* module);
// Checks one kind.
void trap_check_static(int line, const char* module);
void trap_check_heap(int line, const char* module);
void trap_check_duplicates(int line, const char* module);
// The area of a heap trap, or null (for tests).
int32_t* trap_heap_area(int number);
