// The timed-event queue: events that fire when the game time reaches them.
#pragma once

// Start-up step: an empty queue. 0.
// interim: no events are queued until the queue is built.
int queue_init();
// New-game and shutdown step: every event freed. 0.
// interim: no events are queued until the queue is built.
int queue_reset();
