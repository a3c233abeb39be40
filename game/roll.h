// Random numbers: one Park-Miller minimal standard generator with a 32-entry
// shuffle table serves all of the game's randomness. On top of it sit a
// uniform integer in a range and the percentile roll with critical results
// that skills and combat use.
#pragma once

#include <cstdint>

// Results of a roll.
enum RollResult {
  ROLL_CRITICAL_FAILURE = 0,
  ROLL_FAILURE = 1,
  ROLL_SUCCESS = 2,
  ROLL_CRITICAL_SUCCESS = 3,
};

// Start-up step: seeds from the clock (or the fixed seed) and runs the self-test. Returns 0.
int random_init();
// New-game and exit step (and the saved-game row of this module): does
// nothing and returns 0.
int random_reset();
// A value in 0..range - 1 (range above 0; 0 for a range of 0 or less).
int random_next(int range);
// A value in min..max. With min above max the result is min (and a line is
// logged). Works over the whole int range, reaching all of it.
int random_between(int min, int max);
// Percentile roll: roll = random_between(1, 100), margin = chance - roll;
// the result comes from random_roll_classify. The margin is stored when
// `margin` is not null.
int random_roll_check(int chance, int critical_modifier, int* margin);
// The roll result for a margin: success at 0 or above, failure below, and
// critical results only after the first game day.
int random_roll_classify(int margin, int critical_modifier);
// Fills the shuffle table from `seed` (values of 0 or less act as 1).
// Returns the table's first entry.
int random_seed(int seed);
// As random_seed; -1 takes a fresh seed from the standard library's
// generator.
int random_reseed(int seed);
// A 27-bit seed from the standard library's generator.
int random_seed_from_rand();
// Seeds the standard library's generator from the clock (or the fixed
// seed), then reseeds.
int random_reseed_clock();
// The millisecond clock.
uint32_t random_clock();
// What the standard library's generator is seeded with: the fixed seed of a
// recorded run (host_fixed_random_seed), else the clock.
uint32_t random_start_value();
// Logs a chi-squared test of 100000 draws in 25 bins.
void random_self_test();

// Tests watch the order of the draws: while set, every random_between call
// reports its range and result (null stops it).
using RandomDrawLog = void (*)(int min, int max, int value);
void random_set_draw_log(RandomDrawLog log);

// The generator's state, for tests and the self-running demos.
struct RandomState {
  int32_t seed;
  int32_t table[32];
  int32_t last;
};
void random_get_state(RandomState* out);
