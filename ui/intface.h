// The interface bar at the bottom of the map screen, with the message
// monitor and the indicator boxes.
#pragma once

// Appends a message to the monitor of the interface bar.
// interim: the message goes to the debug output until the interface bar is built.
void monitor_print(const char* text);
