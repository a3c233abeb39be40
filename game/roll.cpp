#include "game/roll.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "game/gametime.h"
#include "platform/debug.h"
#include "platform/host/host.h"
#include "platform/input.h"

namespace {

constexpr int32_t kModulus = 2147483647;  // 2^31 - 1
constexpr int32_t kMultiplier = 16807;
constexpr int32_t kQuotient = 127773;  // kModulus / kMultiplier
constexpr int32_t kRemainder = 2836;   // kModulus % kMultiplier
constexpr int kTableSize = 32;
constexpr int kWarmUp = 8;

int32_t rng_seed = 1;
int32_t rng_table[kTableSize];
int32_t rng_last = 0;

// One step of the generator by Schrage's method (no 32-bit overflow).
int32_t step(int32_t s) {
  int32_t next = kMultiplier * (s % kQuotient) - kRemainder * (s / kQuotient);
  if (next < 0) next += kModulus;
  if (next < 0) next += kModulus;
  return next;
}

// The next raw draw, 1..2^31-2, through the shuffle table.
int32_t draw() {
  rng_seed = step(rng_seed);
  int index = rng_last & (kTableSize - 1);
  int32_t out = rng_table[index];
  rng_table[index] = rng_seed;
  rng_last = out;
  return out;
}

}  // namespace

int random_init() {
  srand(random_start_value());
  random_seed(random_seed_from_rand());
  random_self_test();
  random_reset();
  return 0;
}

int random_reset() { return 0; }

int random_next(int range) {
  int32_t out = draw();
  if (range <= 0) return 0;
  return out % range;
}

namespace {
RandomDrawLog draw_log = nullptr;
}  // namespace

void random_set_draw_log(RandomDrawLog log) { draw_log = log; }

int random_between(int min, int max) {
  // The span is computed in 64 bits, so that min..max may cover the whole
  // int range. One draw (below 2^31 - 1) serves every span up to INT_MAX;
  // a wider one takes two draws, so that its upper half is reached too.
  int64_t low = min <= max ? min : max;
  int64_t high = min <= max ? max : min;
  int64_t span = high - low + 1;
  int64_t offset = draw();
  if (span > INT_MAX) offset = offset << 31 | draw();
  int64_t value = low + offset % span;
  if (value < min || value > max) {
    debug_printf("Random number %d is not in range %d to %d", static_cast<int>(value), min, max);
    value = min;
  }
  if (draw_log != nullptr) draw_log(min, max, static_cast<int>(value));
  return static_cast<int>(value);
}

int random_roll_check(int chance, int critical_modifier, int* margin) {
  int roll = random_between(1, 100);
  // Held to the int range, so that any chance a script passes is safe.
  int64_t wide = static_cast<int64_t>(chance) - roll;
  int delta = wide < INT_MIN ? INT_MIN : static_cast<int>(wide);
  int result = random_roll_classify(delta, critical_modifier);
  if (margin != nullptr) *margin = delta;
  return result;
}

int random_roll_classify(int margin, int critical_modifier) {
  bool after_first_day = game_time_ticks() / kGameTimeTicksPerDay >= 1;
  if (margin >= 0) {
    if (after_first_day &&
        random_between(1, 100) <= static_cast<int64_t>(margin) / 10 + critical_modifier) {
      return ROLL_CRITICAL_SUCCESS;
    }
    return ROLL_SUCCESS;
  }
  if (after_first_day && random_between(1, 100) <= -(static_cast<int64_t>(margin) / 10)) {
    return ROLL_CRITICAL_FAILURE;
  }
  return ROLL_FAILURE;
}

int random_seed(int seed) {
  // The modulus itself would step to 0 and stay there; it acts as 1, as do
  // values of 0 and below.
  int32_t s = seed > 0 && seed < kModulus ? seed : 1;
  for (int i = 0; i < kWarmUp + kTableSize; ++i) {
    s = kMultiplier * (s % kQuotient) - kRemainder * (s / kQuotient);
    if (s < 0) s += kModulus;
    if (i >= kWarmUp) rng_table[kTableSize - 1 - (i - kWarmUp)] = s;
  }
  rng_last = rng_table[0];
  rng_seed = s;
  return rng_table[0];
}

int random_reseed(int seed) {
  if (seed == -1) seed = random_seed_from_rand();
  return random_seed(seed);
}

int random_seed_from_rand() {
  // A 27-bit value, as the game has always taken it.
  unsigned high = static_cast<unsigned>(rand());
  unsigned low = static_cast<unsigned>(rand());
  return static_cast<int>(((high << 16) + low) & 0x7FFFFFF);
}

int random_reseed_clock() {
  srand(random_start_value());
  return random_reseed(-1);
}

uint32_t random_clock() { return get_time(); }

uint32_t random_start_value() {
  uint32_t seed = 0;
  return host_fixed_random_seed(&seed) ? seed : random_clock();
}

void random_self_test() {
  constexpr int kDraws = 100000;
  constexpr int kBins = 25;
  int counts[kBins] = {};
  for (int i = 0; i < kDraws; ++i) {
    int bin = random_between(1, kBins) - 1;
    if (bin < 0) {
      debug_printf("I made a negative number %d\n", bin);
      continue;
    }
    if (bin < kBins) counts[bin]++;
  }
  double expected = static_cast<double>(kDraws) / kBins;
  double chi = 0.0;
  for (int count : counts) {
    double d = count - expected;
    chi += d * d / expected;
  }
  debug_printf("Chi squared is %lf, P = %lf at 0.05\n", chi, 36.42);
  if (chi > 36.42) {
    debug_printf("Warning! Sequence is not random, 95%% confidence.\n");
  } else {
    debug_printf("Sequence is random, 95%% confidence.\n");
  }
}

void random_get_state(RandomState* out) {
  out->seed = rng_seed;
  memcpy(out->table, rng_table, sizeof(rng_table));
  out->last = rng_last;
}
