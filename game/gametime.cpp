/*
 * Keeps the game clock as one unsigned tick counter and derives the date and the time of day from
 * it by integer division. The add functions test the year limit after advancing the clock; the set
 * functions do not. An entry in the event queue drives the daily work: its handler runs the
 * deadline and radiation checks and then queues the next midnight, so the chain lasts only while
 * the handler reaches that step. The game is ended by setting game_quit_state.
 */
#include "game/gametime.h"

#include <cstdio>

#include "game/game.h"
#include "game/main.h"
#include "game/queue.h"
#include "platform/debug.h"
#include "platform/win.h"
#include "rules/critter.h"
#include "rules/protinst.h"
#include "screens/endgame.h"
#include "screens/worldmap/worldmap.h"
#include "sound/gmovie.h"
#include "ui/gdialog.h"
#include "world/map.h"
#include "world/object.h"
#include "world/tile.h"

namespace {

GameTime game_time = kGameTimeStart;

// Month lengths from January; the calendar starts in July.
constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr int kFirstMonth = 6;  // July, zero-based
constexpr int kFirstDayOfYear = 24;
constexpr int kDaysPerYear = 365;

// Game global variables read by the deadline check.
constexpr int kGlobalGameFailed = 7;
constexpr int kGlobalWaterThief = 494;
constexpr int kGlobalPopulation = 47;
constexpr int kPopulationLossPerWarning = 15;

// Deadline movies and their play flags.
constexpr int kMovieFailed = 4;
constexpr int kMovieFailedFlags = 5;
constexpr int kMovieLastWarning = 15;
constexpr int kMovieFirstWarning = 12;
constexpr int kMovieWarningFlags = 11;

// The world map areas switched by the last warning.
constexpr int kAreaStart = 0;
constexpr int kAreaHidden = 22;

// Counts whole years only. Thirteen years are 4099680000 ticks, which still fits the 32-bit clock
// and leaves about 226 days before it would wrap.
void apply_year_limit() {
  if (game_time / kGameTimeTicksPerYear >= kGameTimeYearLimit) {
    endgameSetupDeathEnding(kDeathEndingTimeOut);
    // The ending chosen is the death screen's to show, as for a death.
    main_death_pending = 1;
    game_quit_state = kGameQuitOver;
  }
}

}  // namespace

GameTime game_time_ticks() { return game_time; }

// Splits the day count into 365-day years that begin on 1 July, then walks the months; passing
// December moves on to the next calendar year. Day 160 gives 184 days, exactly the length of July
// to December, so the result is 1 January 2242.
void game_time_date(int* month, int* day, int* year) {
  int days = static_cast<int>(game_time / kGameTimeTicksPerDay) + kFirstDayOfYear;
  int y = days / kDaysPerYear + kGameTimeFirstYear;
  int d = days % kDaysPerYear;
  int m = kFirstMonth;
  while (d >= kMonthDays[m]) {
    d -= kMonthDays[m];
    if (++m == 12) {
      m = 0;
      ++y;
    }
  }
  if (month != nullptr) *month = m + 1;
  if (day != nullptr) *day = d + 1;
  if (year != nullptr) *year = y;
}

int game_time_hhmm() {
  int hours = static_cast<int>(game_time / kGameTimeTicksPerHour % 24);
  int minutes = static_cast<int>(game_time / kGameTimeTicksPerMinute % 60);
  return hours * 100 + minutes;
}

const char* game_time_hhmm_str() {
  static char text[16];
  int hhmm = game_time_hhmm();
  snprintf(text, sizeof(text), "%d:%02d", hhmm / 100, hhmm % 100);
  return text;
}

void game_time_set(GameTime ticks) { game_time = ticks == 0 ? 1 : ticks; }

void game_time_set_seconds(GameTime seconds) { game_time_set(seconds * kGameTimeTicksPerSecond); }

void game_time_add_ticks(GameTime ticks) {
  game_time += ticks;
  apply_year_limit();
}

void game_time_add_seconds(GameTime seconds) {
  game_time_add_ticks(seconds * kGameTimeTicksPerSecond);
}

// The delay is a day less the hours and minutes gone: at 08:24 it is 864000 - 14400 - 288000 =
// 561600 ticks, or 15 hours 36 minutes. Seconds are not subtracted, so the event can fall up to
// 599 ticks past midnight.
int game_time_schedule_events() {
  int hhmm = game_time_hhmm();
  GameTime delay = kGameTimeTicksPerDay -
                   static_cast<GameTime>(hhmm % 100) * kGameTimeTicksPerMinute -
                   static_cast<GameTime>(hhmm / 100) * kGameTimeTicksPerHour;
  if (queue_add(delay, nullptr, nullptr, kQueueMidnight) == -1) return -1;
  if (map_is_loaded() &&
      queue_add(kGameTimeTicksPerMinute, nullptr, nullptr, kQueueMapUpdate) == -1) {
    return -1;
  }
  return 0;
}

// Picks at most one movie per call, testing from the latest stage down: a first check on day 200
// picks 13 and passes over 12.
int game_time_check_deadline(int* movie, int window) {
  int days = static_cast<int>(game_time / kGameTimeTicksPerDay);
  int chosen = -1;
  int flags = kMovieWarningFlags;
  bool failed = false;
  if (game_get_global_var(kGlobalGameFailed) != 0) {
    chosen = kMovieFailed;
    flags = kMovieFailedFlags;
    failed = true;
  } else if (days >= 360 || game_get_global_var(kGlobalWaterThief) >= 3) {
    chosen = kMovieLastWarning;
    // The areas are switched only while the movie still counts as unplayed, so this has to come
    // before gmovie_play.
    if (gmovie_played(kMovieLastWarning) == 0) {
      wmAreaSetVisible(kAreaStart, 0, 1);
      wmAreaSetVisible(kAreaHidden, 1, 1);
      wmAreaSetKnownState(kAreaHidden, 2);
    }
  } else if (days >= 270 && game_get_global_var(kGlobalWaterThief) != 3) {
    chosen = 14;
  } else if (days >= 180) {
    chosen = 13;
  } else if (days >= 90) {
    chosen = kMovieFirstWarning;
  }

  if (chosen != -1 && gmovie_played(chosen) == 0) {
    if (window != -1) win_hide(window);
    gmovie_play(chosen, flags);
    if (window != -1) win_show(window);
    if (chosen >= kMovieFirstWarning && chosen <= kMovieLastWarning) {
      game_set_global_var(kGlobalPopulation,
                          game_get_global_var(kGlobalPopulation) - kPopulationLossPerWarning);
    }
  } else {
    // A movie played earlier counts as none, so *movie names only one shown by this call.
    chosen = -1;
  }

  if (failed) {
    game_quit_state = kGameQuitOver;
  } else {
    tile_refresh_display();
  }
  if (movie != nullptr) *movie = chosen;
  return 0;
}

int game_time_midnight_event(Object* /*object*/, void* /*data*/) {
  debug_printf("\nQUEUE PROCESS: Midnight!");
  // A movie plays: the next midnight is not queued (kept as it always was).
  if (gmovie_is_playing() != 0) return 0;
  obj_unjam_all_locks();
  int movie = -1;
  if (gdialogActive() == 0) game_time_check_deadline(&movie, -1);
  int result = critter_daily_radiation_check(obj_dude);
  // Removes any midnight entry still waiting, so that scheduling leaves just one.
  queue_clear_type(kQueueMidnight, nullptr);
  game_time_schedule_events();
  return movie != -1 ? 1 : result;
}
