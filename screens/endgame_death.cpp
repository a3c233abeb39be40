// The death endings: the weighted table read at start-up, the entries a
// death may choose from, the pick, and the narration's file name for the
// death screen.
#include <cstdio>

#include "game/game_input.h"
#include "game/roll.h"
#include "platform/debug.h"
#include "rules/stat.h"
#include "screens/endgame.h"
#include "screens/worldmap/worldmap.h"
#include "sound/gmovie.h"

namespace {

constexpr const char* kNarratorFolder = "narrator\\";
// The name before any death chose one, and the one without a table.
constexpr const char* kFirstDeathName = "narrator\\nar_5";
constexpr const char* kNoTableDeathName = "narrator\\nar_4";
constexpr const char* kNoTableError = "\nError: endgameSetupDeathEnding: No endgame death info!";

// The global variable that forces one entry at a normal death, and that
// entry (with fewer entries the weighted pick stands).
constexpr int kForcedEndingVar = 491;
constexpr size_t kForcedEnding = 12;

// The movie of the time-out ending: fade out before, in after, music paused.
constexpr int kTimeOutMovie = 8;
constexpr int kTimeOutMovieFlags = kGameMovieFadeOut | kGameMovieFadeIn | kGameMoviePauseMusic;

std::vector<DeathEnding> table;
std::string file_name = kFirstDeathName;

}  // namespace

std::vector<DeathEnding>& endgame_death_table() { return table; }

int endgameDeathEndingInit() {
  file_name = kFirstDeathName;
  return endgame_read_death_endings(kEndgameDeathFile, game_global_vars_count(), &table) == 0 ? 0
                                                                                              : -1;
}

void endgameDeathEndingExit() { table.clear(); }

int endgameDeathEndingCandidates(int* total) {
  int sum = 0;
  for (DeathEnding& entry : table) {
    entry.enabled = (entry.var == -1 || game_get_global_var(entry.var) < entry.limit) &&
                    (entry.known_area == -1 || wmAreaIsKnown(entry.known_area) != 0) &&
                    (entry.excluded_area == -1 || wmAreaIsKnown(entry.excluded_area) == 0) &&
                    stat_pc_get(kPcStatLevel) >= entry.min_level;
    if (entry.enabled) sum += entry.weight;
  }
  *total = sum;
  return int(table.size());
}

int endgame_death_pick(const std::vector<DeathEnding>& entries, int r) {
  int64_t sum = 0;
  for (size_t i = 0; i < entries.size(); i++) {
    if (!entries[i].enabled) continue;
    sum += entries[i].weight;
    if (sum >= r) return int(i);
  }
  return 0;
}

void endgameSetupDeathEnding(int reason) {
  if (table.empty()) {
    debug_printf("%s", kNoTableError);
    return;
  }
  int total = 0;
  endgameDeathEndingCandidates(&total);
  size_t chosen = 0;
  if (reason == kDeathEndingNormal && game_get_global_var(kForcedEndingVar) != 0 &&
      table.size() > kForcedEnding) {
    chosen = kForcedEnding;
  } else {
    if (reason == kDeathEndingTimeOut) gmovie_play(kTimeOutMovie, kTimeOutMovieFlags);
    chosen = size_t(endgame_death_pick(table, random_between(0, total)));
  }
  file_name = std::string(kNarratorFolder) + table[chosen].narrator;
  debug_printf("\nendgameSetupDeathEnding: Death Filename Picked: %s", file_name.c_str());
}

const char* endgameGetDeathEndingFileName() {
  if (table.empty()) {
    debug_printf("%s", kNoTableError);
    file_name = kNoTableDeathName;
  }
  debug_printf("\nendgameSetupDeathEnding: Death Filename: %s", file_name.c_str());
  return file_name.c_str();
}
