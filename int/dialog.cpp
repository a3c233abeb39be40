#include "int/dialog.h"

namespace {

constexpr int kModeAtStart = 2;
int mode_flags = kModeAtStart;

}  // namespace

// interim: the dialogue is not built yet; the mode word starts again.
void dialogInit() { mode_flags = kModeAtStart; }

// interim: the dialogue is not built yet; nothing to free.
void dialogClose() {}

// interim: only the mode word is kept until the dialogue is built.
int dialogToggleModeFlags(int bits) {
  mode_flags ^= bits;
  return mode_flags;
}

// interim: only the mode word is kept until the dialogue is built.
int dialogGetModeFlags() { return mode_flags; }

// interim: no dialogue can be open until the dialogue is built.
int dialogGetLevel() { return -1; }
