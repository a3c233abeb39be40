/*
 * Measures how often the background loop runs by timing blocks of calls. Starting it stores the
 * receiver and registers the tick, which reads the clock only when its call count wraps to zero.
 */
#include "game/counter.h"

#include <cstdint>
#include <ctime>

#include "platform/debug.h"
#include "platform/input.h"

namespace {

bool counter_announced = false;
uint8_t counter_calls = 0;
long counter_last = 0;
CounterReportFunc counter_func = nullptr;

// The standard library clock in hundredths of a second.
long clock_hundredths() { return static_cast<long>(clock() * 100 / CLOCKS_PER_SEC); }

}  // namespace

void counter_on(CounterReportFunc func) {
  if (!counter_announced) {
    debug_printf("Turning on counter...\n");
    counter_announced = true;
  }
  counter_func = func;
  add_bk_process(counter_tick);
  counter_last = clock_hundredths();
}

void counter_off() { remove_bk_process(counter_tick); }

void counter_tick() {
  counter_calls++;
  if (counter_calls != 0) return;
  long now = clock_hundredths();
  long elapsed = now - counter_last;
  // A block that took 400 hundredths reports 256 / 4.0 = 64; zero elapsed would divide by zero.
  if (counter_func != nullptr && elapsed > 0)
    counter_func(256.0 / (static_cast<double>(elapsed) * 0.01));
  counter_last = now;
}
