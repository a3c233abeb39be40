#include "game/queue.h"

// interim: no events are queued until the queue is built.
int queue_init() { return 0; }

// interim: no events are queued until the queue is built.
int queue_reset() { return 0; }
