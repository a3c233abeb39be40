// The game's main routine: the single-instance guard, start-up, the opening
// movies, the main menu and its choices, and the in-game frame loop.
#pragma once

// game_quit_state: the frame loop runs while it is 0.
constexpr int kGameQuitPlaying = 0;
constexpr int kGameQuitCombat = 1;   // only while combat runs: end it for a request
constexpr int kGameQuitOver = 2;     // the game is over; the main menu returns
constexpr int kGameQuitProgram = 3;  // the program is to end: the main menu gives exit

extern int game_quit_state;
// Set by the frame loop when the player died; the dispatch shows the death
// screen after the game was torn down.
extern int main_death_pending;

// The self-running demo list: names, count and the next position.
extern char** main_selfrun_list;
extern int main_selfrun_count;
extern int main_selfrun_position;

// The first map of a new game.
constexpr const char* kMainNewGameMap = "vltemple.map";

// The main routine's start-up: game_init, then the demo list built afresh.
// 1 on success, 0 when game_init failed.
int main_init(int argc, char** argv);
// game_reset; returns 1.
int main_reset();
// Stops the music, frees the demo list and shuts the game down.
void main_exit();

// The main routine, called by the program entry with the split command
// line. 0 after a normal end, 1 when another copy runs or start-up failed.
int main_entry(int argc, char** argv);
// Carries out one main-menu choice (with the language filter setting, which
// decides the quotes). 1 when the player leaves the menu, else 0.
int main_menu_dispatch(int choice, int language_filter);
// Readies the player and opens the view on a freshly loaded map. 0.
int main_load_new_map(const char* name);
// The in-game frame loop; returns when game_quit_state is non-zero.
void main_game_loop();
// Readies the player and the view without loading a map. 0.
int main_prepare_game();
// Hides the player and closes the map view.
void main_unload();
// Frees the demo list; count and position become 0.
void main_selfrun_list_free();
// Lists the demos again: 1, or 0 when listing failed.
int main_selfrun_list_rebuild();
