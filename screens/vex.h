// The Vexpad wrist-computer screen: a full-screen modal screen of four pages
// (status with the quests and the found datadisks, the stored automaps, the
// archive of movies already seen, the alarm clock with its rests), the game
// date and time, greetings on special days and an idle animation after two
// minutes without input. It exists once the game movie that brings it has
// been played.
#pragma once

#include <vector>

struct XFile;

// One line of "data\\quests.txt": shown once its global variable reaches
// the display threshold, done once it reaches the completion threshold.
struct VexQuest {
  int location;     // message of "map.msg"
  int description;  // message of "quests.msg"
  int gvar;
  int display;
  int completion;
};

// One line of "data\\datadisk.txt": listed while its global variable is
// not 0; its name and the first message of its text are in "vexpad.msg".
struct VexDatadisk {
  int gvar;
  int name;
  int text;
};

// Start-up and new-game step; does nothing. 0.
int vex_init();
// Saved-game row (save and load): the screen keeps nothing. 0.
int vex_save_load(XFile* stream);

// Runs the screen; mode 1 opens the alarm clock at once. 0, or -1 when
// building the screen failed.
int vex_run(int mode);
// Builds the screen; the mode it runs in (1 only in a safe area), or -1.
int vex_window_init(int mode);
// Runs the map-update procedures and takes the screen down.
void vex_window_exit();

// Drawing into the open screen (nothing without one).
void vex_draw_number(int value, int digits, int x, int y);
void vex_draw_date();
// vex_print_line flags.
constexpr int kVexLineCentred = 0x02;
constexpr int kVexLineSecondColumn = 0x04;
constexpr int kVexLineUnderlined = 0x08;
constexpr int kVexLineRight102 = 0x10;
constexpr int kVexLineRight260 = 0x20;
constexpr int kVexLineStruck = 0x40;
constexpr int kVexLineNarrowMargin = 0x80;
void vex_print_line(const char* text, int flags, int color);
void vex_print_bottom_line(int color);
void vex_draw_hit_points();

// Page keys besides the 1-based entry numbers.
constexpr int kVexPageOpen = 1024;
constexpr int kVexPageBottom = 1025;
constexpr int kVexPageDown = 1026;
constexpr int kVexPageUp = 1027;
int vex_status_page(int key);
int vex_automaps_page(int key);
int vex_archives_page(int key);
int vex_alarm_page(int key);

// Page parts.
void vex_status_locations();
void vex_datadisk_list();
void vex_datadisk_text(int disk, int page);
void vex_automap_cities();
void vex_automap_levels(int city, int highlighted);
void vex_movie_list(int highlighted);
void vex_draw_alarm_menu(int highlighted);
void vex_make_line_buttons(int first_line, int count, int bottom_button);
void vex_free_line_buttons();
// Removes the line buttons and restores the panel's background.
void vex_clear_page();
// One healing step of the whole party; 1 when the player is then at full
// hit points.
int vex_heal_step();

// Rest modes of vex_rest besides 0 (a timed rest).
constexpr int kVexRestUntilHealed = 12;
constexpr int kVexRestUntilPartyHealed = 13;
// Rests; 1 when the rest was cut short (Esc, the game ending, or a due event
// asking to stop), else 0.
int vex_rest(int hours, int minutes, int mode);
// Adds rested minutes; every 180 the party heals once and the count starts
// over (the minutes beyond 180 are dropped).
void vex_rest_heal_tick(int minutes);
// Starts the healing count over (a new rest from the alarm page keeps it).
void vex_rest_heal_reset();
// The time from the clock to the next `hour` o'clock (24 hours when it is
// that hour exactly).
void vex_hours_until(int* hours, int* minutes, int hour);

// How a timed rest of `hours` and `minutes` is played: frames of the
// minutes part and of the hours part.
struct VexRestFrames {
  int minute_frames;
  int hour_frames;
};
VexRestFrames vex_rest_frames(int hours, int minutes);

// The idle animation over the panel until a key or the mouse moves.
void vex_screensaver();

// The tables. 0, or -1 when a file cannot be read or memory runs out.
int vex_load_quests();
int vex_load_datadisks();
void vex_free_quests();
void vex_free_datadisks();
// The tables as loaded (quests sorted by location, datadisks in file order).
const std::vector<VexQuest>& vex_quests();
const std::vector<VexDatadisk>& vex_datadisks();

// The "vexpad.msg" greeting of a special day, -1 for another day.
int vex_special_day_message(int month, int day);
