// Floating texts: the short texts that rise over objects on the map view.
#pragma once

#include <cstdint>

// interim: start-up of the floating texts with the view buffer and size; 0, or -1.
int text_object_init(uint8_t* buffer, int width, int height);
// interim: removes every floating text.
void text_object_reset();
// interim: shutdown of the floating texts.
void text_object_exit();
