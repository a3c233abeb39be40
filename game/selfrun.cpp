#include "game/selfrun.h"

// interim: no demos are listed until the demo module is built.
int selfrun_get_list(char*** names, int* count) {
  *names = nullptr;
  *count = 0;
  return 0;
}

// interim: the list is always empty until the demo module is built.
int selfrun_free_list(char*** names) {
  *names = nullptr;
  return 0;
}

// interim: no demos can be played until the demo module is built.
int main_selfrun_play() { return 0; }

// interim: no demos can be recorded until the demo module is built.
int main_selfrun_record() { return 0; }
