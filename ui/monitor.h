// The message monitor: the small green text screen inside the interface bar
// where the game reports what happens. It keeps the last lines in a ring,
// wraps each message to its width with a bullet before the first line, shows
// the newest lines at the bottom and scrolls back and forward by clicks on
// its upper and lower half.
#pragma once

// The ring and its lines.
constexpr int kMonitorLines = 100;
constexpr int kMonitorLineBytes = 80;  // 79 characters and the terminator
// The first line of every message begins with this character.
constexpr char kMonitorBullet = static_cast<char>(149);
// The monitor's rectangle inside the bar window.
constexpr int kMonitorX = 23;
constexpr int kMonitorY = 24;
constexpr int kMonitorWidth = 167;
constexpr int kMonitorHeight = 60;

// Start-up inside the bar's window: 0 (also when already done), or -1 when
// the background or the bar art cannot be had.
int monitor_init();
// Empties every line, both indices back to 0, and redraws.
void monitor_reset();
void monitor_clear();
// Frees the saved background; printing does nothing afterwards.
void monitor_exit();
// Appends a message, wrapped, and shows the newest lines. Nothing before
// monitor_init.
void monitor_print(const char* text);
// Repaints the monitor area of the bar window.
void monitor_redraw();
// One line towards older and towards newer messages.
void monitor_scroll_back();
void monitor_scroll_forward();
// The two scroll buttons off and on.
void monitor_disable();
void monitor_enable();

// For tests: ring line `index` (0..99), the write and view indices, the
// visible row count and the monitor sounds made since start-up.
const char* monitor_line(int index);
int monitor_write_index();
int monitor_view_index();
int monitor_visible_lines();
int monitor_sound_count();
