// Draws of the game's random-number generator.
#include "game/roll.h"

#include <benchmark/benchmark.h>

#include <climits>

// Each benchmark function sets the seed to 12345 before its loop, so repeated runs start from the
// same state, and the drawn values go to DoNotOptimize so that the compiler cannot discard them.
static void BM_RandomBetween(benchmark::State& state) {
  random_seed(12345);
  for (auto _ : state) benchmark::DoNotOptimize(random_between(1, 100));
}
BENCHMARK(BM_RandomBetween);

static void BM_RandomBetweenWholeRange(benchmark::State& state) {
  random_seed(12345);
  // INT_MIN to INT_MAX spans 2^32 values, one more than a 32-bit unsigned count can hold.
  for (auto _ : state) benchmark::DoNotOptimize(random_between(INT_MIN, INT_MAX));
}
BENCHMARK(BM_RandomBetweenWholeRange);

static void BM_RollCheck(benchmark::State& state) {
  random_seed(12345);
  int margin = 0;
  for (auto _ : state) benchmark::DoNotOptimize(random_roll_check(60, 5, &margin));
}
BENCHMARK(BM_RollCheck);

static void BM_SelfTest(benchmark::State& state) {
  random_seed(12345);
  for (auto _ : state) random_self_test();
}
BENCHMARK(BM_SelfTest)->Unit(benchmark::kMillisecond);
