// The timed-event queue: events that fire when the game time reaches them.
#pragma once

// Start-up step: an empty queue. 0.
int queue_init();
// New-game and shutdown step: every event freed. 0.
int queue_reset();
