// The timed-event queue as it grows: queue_add with 100, 1,000 and 16,000
// events queued, for events due after every queued one (timers, the map
// update, the midnight event) and for events due somewhere among them.
#include "game/queue.h"

#include <benchmark/benchmark.h>

#include <cstdint>

#include "world/object.h"

namespace {

constexpr int kBatch = 1000;

// The queue holds `queued` events one tick apart from now on; each pass
// adds a batch of events, of `marker`, and takes them out again untimed.
template <typename Delay>
void add_events(benchmark::State& state, Delay delay) {
  const int queued = int(state.range(0));
  queue_init();
  Object others{};
  for (int i = 0; i < queued; ++i) queue_add(GameTime(i), &others, nullptr, kQueueMidnight);
  Object marker{};
  uint32_t seed = 12345;
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) {
      seed = seed * 1664525u + 1013904223u;
      queue_add(delay(queued, seed), &marker, nullptr, kQueueMidnight);
    }
    state.PauseTiming();
    queue_remove_object(&marker);
    state.ResumeTiming();
  }
  state.counters["s/add"] =
      benchmark::Counter(double(state.iterations()) * kBatch,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  queue_reset();
}

void BM_QueueAddAfterAll(benchmark::State& state) {
  add_events(state, [](int queued, uint32_t) { return GameTime(queued); });
}
BENCHMARK(BM_QueueAddAfterAll)->Arg(100)->Arg(1000)->Arg(16000);

void BM_QueueAddAmongThem(benchmark::State& state) {
  add_events(state,
             [](int queued, uint32_t seed) { return GameTime((seed >> 8) % uint32_t(queued)); });
}
BENCHMARK(BM_QueueAddAmongThem)->Arg(100)->Arg(1000)->Arg(16000);

}  // namespace
