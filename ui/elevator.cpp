#include "ui/elevator.h"

// interim: the panel is not built yet; it counts as cancelled.
int elevator_choose_level(int /*kind*/, int* /*map*/, int* /*elevation*/, int* /*tile*/) {
  return -1;
}
