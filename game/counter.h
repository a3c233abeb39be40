// A frame-rate counter: a background process that reports how often it is
// called, every 256th call.
#pragma once

using CounterReportFunc = void (*)(double calls_per_second);

// Registers the counter with its report function.
void counter_on(CounterReportFunc func);
// Unregisters it.
void counter_off();
// The background process itself.
void counter_tick();
