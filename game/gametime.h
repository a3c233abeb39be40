// Game time: the game's own clock in tenths of a second (600 a minute,
// 36000 an hour, 864000 a day, 315360000 a 365-day year), the calendar
// over it, the midnight event and the deadline movies.
//
// A new game starts at 302400 (08:24 on day 0). Day 0 is 25 July 2241; the
// calendar has no leap years. The clock is never 0.
#pragma once

#include <cstdint>

using GameTime = uint32_t;

constexpr GameTime kGameTimeStart = 302400;
constexpr GameTime kGameTimeTicksPerSecond = 10;
constexpr GameTime kGameTimeTicksPerMinute = 600;
constexpr GameTime kGameTimeTicksPerHour = 36000;
constexpr GameTime kGameTimeTicksPerDay = 864000;
constexpr GameTime kGameTimeTicksPerYear = 315360000;
// The game ends with the time-out death ending once this many years passed.
constexpr GameTime kGameTimeYearLimit = 13;
constexpr int kGameTimeFirstYear = 2241;

// The current game time.
// interim: the clock only holds its value until the game-time module lands.
GameTime game_time_ticks();
// The date: month 1..12, day 1..31 and year; any pointer may be null.
void game_time_date(int* month, int* day, int* year);
// Hours * 100 + minutes.
int game_time_hhmm();
// "%d:%02d" (hours, minutes) in a static buffer, valid until the next call.
const char* game_time_hhmm_str();
// Sets the time; 0 becomes 1.
// interim: the clock only holds its value until the game-time module lands.
void game_time_set(GameTime ticks);
// Sets the time to seconds * 10; 0 becomes 1.
void game_time_set_seconds(GameTime seconds);
// Advances the clock; at 13 years the game ends with the time-out death
// ending.
void game_time_add_ticks(GameTime ticks);
void game_time_add_seconds(GameTime seconds);
// Queues the next midnight event and, with a map loaded, a map update 600
// ticks ahead. 0, or -1 when queueing failed.
int game_time_schedule_events();
// Plays the deadline movie due at the current day, if any. The movie's
// number (-1 for none) goes to *movie when it is not null; `window` (-1 for
// none) is hidden while the movie plays. 0.
int game_time_check_deadline(int* movie, int window);
// The midnight event (queue type 4): the daily checks and the next midnight.
int game_time_midnight_event(struct Object* object, void* data);
