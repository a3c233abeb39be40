#include "game/autorun.h"

#include "platform/debug.h"
#include "platform/host/host.h"

namespace {
constexpr const char* kAutorunMutexName = "QuillmarkGenericAutorunMutex";
int autorun_handle = 0;
}  // namespace

int autorun_mutex_create() {
  if (autorun_handle > 0) return 1;
  int handle = host_lock_acquire(kAutorunMutexName);
  if (handle == 0) return 0;
  if (handle < 0) {
    // As a named mutex that cannot be made: nothing guards, the copy runs.
    debug_printf("\nautorun_mutex_create: could not make the guard\n");
    return 1;
  }
  autorun_handle = handle;
  return 1;
}

void autorun_mutex_close() {
  if (autorun_handle > 0) {
    host_lock_release(autorun_handle);
    autorun_handle = 0;
  }
}
