// Handles for host records that scripts hold as 32-bit values (programs,
// wait callbacks, later game objects). A handle is checked on every use: a
// forged or stale value finds nothing, never a dangling record. Handles are
// 40000 or above, since scripts treat smaller numbers as tile numbers, and
// are not reused while the table lives.
#pragma once

#include <cstdint>

enum IntHandleKind : int {
  kHandleProgram = 1,
  kHandleWaitFunc = 2,
  kHandleFirstUser = 16,  // later modules take kinds from here up
};

constexpr int32_t kIntHandleBase = 40000;

// A new handle for record of the given kind.
int32_t intHandleAdd(int kind, void* record);
// The record, or null when the handle is unknown, gone or of another kind.
void* intHandleGet(int kind, int32_t handle);
// The existing handle of a record, or 0.
int32_t intHandleFind(int kind, const void* record);
void intHandleRemove(int32_t handle);
int intHandleCount();
