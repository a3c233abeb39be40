#include "world/text_object.h"

// interim: no floating texts are kept until the map view builds them.
int text_object_init(uint8_t* buffer, int width, int height) {
  (void)buffer;
  (void)width;
  (void)height;
  return 0;
}

// interim: there are no floating texts to remove yet.
void text_object_reset() {}

// interim: there are no floating texts to free yet.
void text_object_exit() {}
