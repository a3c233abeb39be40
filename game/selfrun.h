// Self-running demos: recorded input under "selfrun\\" played back over a
// map, and the recorder that makes them.
#pragma once

// The demo files: a list of names and its count. 0 on success, -1 when
// listing failed.
// interim: no demos are listed until the demo module is built.
int selfrun_get_list(char*** names, int* count);
// Frees a list from selfrun_get_list. 0.
// interim: the list is always empty until the demo module is built.
int selfrun_free_list(char*** names);
// Plays the next demo of the main routine's list; returns which of demo and
// intro movie the next idle time-out shows.
// interim: no demos can be played until the demo module is built.
int main_selfrun_play();
// Records a demo from the main menu; returns the result of listing the
// demos again.
// interim: no demos can be recorded until the demo module is built.
int main_selfrun_record();
