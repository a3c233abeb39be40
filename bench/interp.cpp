// Opcodes per second of the script machine: a tight arithmetic loop, script
// procedure calls, and host calls with arguments.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "int/export.h"
#include "int/intrpret.h"
#include "tools/asm/asm.h"

namespace {

// Assembles small scripts from text, loads them as programs and times them, either in fixed slices
// of opcodes or by calling one procedure from the host. An Interp object brackets each benchmark:
// it must exist before a program is built and outlive its last use, since its destructor frees the
// programs. The script clock is a constant, so time stands still for the scripts.
uint32_t benchTime() { return 1000; }

// Returns null when the source doesn't assemble; the error text is dropped and callers skip the
// benchmark.
Program* build(const std::string& source) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!vlasm::assemble(source, bytes, error)) return nullptr;
  return programLoadImage("bench.int", bytes.data(), bytes.size());
}

struct Interp {
  Interp() {
    interpSetTimeFunc(benchTime, 1000);
    interpInit();
  }
  // Programs are freed before the interpreter closes, on early returns too, so the benchmarks
  // never free theirs.
  ~Interp() {
    interpFreeAllPrograms();
    interpClose();
  }
};

// i = i + 1 (mod 1000) for ever: 12 opcodes a pass.
const char* kArithmetic = R"(
.proc start
start:
  set_global
  push 0
loop:
  push 0
  fetch_global
  push 3
  mul
  push 1000
  mod
  push 1
  add
  push 0
  store_global
  push @loop
  jmp
)";

// A script call of a two-argument function and its return: 22 opcodes a pass.
const char* kCalls = R"(
.proc start
.proc add2 args=2
start:
  set_global
  push 0
loop:
  push @back
  d_to_a
  push 1
  push 2
  push 2
  push &add2
  call
back:
  pop
  push @loop
  jmp
add2:
  push_base
  push 0
  fetch
  push 1
  fetch
  add
  d_to_a
  pop_to_base
  swapa
  pop_base
  a_to_d
  pop_return
)";

// The source must loop for ever, because every slice is counted as a full kSlice opcodes. The loop
// resumes the same program each time, so the script's opening set_global runs just once.
void runOpcodes(benchmark::State& state, const char* source) {
  Interp interp;
  Program* p = build(source);
  if (p == nullptr) {
    state.SkipWithError("assembly failed");
    return;
  }
  programAddToRunList(p);
  const int kSlice = 10000;
  for (auto _ : state) {
    programExecute(p, kSlice);
    if (p->flags & kProgError) {
      state.SkipWithError("script error");
      return;
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kSlice);
  state.counters["opcodes/s"] =
      benchmark::Counter(double(state.iterations()) * kSlice, benchmark::Counter::kIsRate);
}

// Each pass turns the global g into g * 3 % 1000 + 1, so it goes 0, 1, 4, 13 and stays at 1000 or
// below.
void BM_ArithmeticLoop(benchmark::State& state) { runOpcodes(state, kArithmetic); }
BENCHMARK(BM_ArithmeticLoop);

void BM_ScriptCalls(benchmark::State& state) {
  runOpcodes(state, kCalls);
  // 10000 must match kSlice in runOpcodes and 22 the pass length of kCalls: about 454.5 calls a
  // slice.
  state.counters["calls/s"] =
      benchmark::Counter(double(state.iterations()) * 10000.0 / 22.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScriptCalls);

// The host calls a one-argument procedure and takes its result.
void BM_HostCallWithArgs(benchmark::State& state) {
  Interp interp;
  std::string src =
      std::string(
          ".proc start\n.proc twice args=1\nstart:\n  stop\ntwice:\n  push_base\n  push 0\n"
          "  fetch\n  push 2\n  mul\n") +
      "  d_to_a\n  pop_to_base\n  swapa\n  pop_base\n  a_to_d\n  pop_return\n";
  Program* p = build(src);
  if (p == nullptr) {
    state.SkipWithError("assembly failed");
    return;
  }
  programAddToRunList(p);
  // Runs start up to its stop before any host call is timed.
  programExecute(p, -1);
  ProcArg arg{};
  arg.kind = kArgInt;
  arg.intValue = 21;
  ProcArg result{};
  for (auto _ : state) {
    // Procedure 1 is twice, declared after start; given 21, it yields 42.
    programCallWithArgs(p, 1, &result, &arg, 1);
    benchmark::DoNotOptimize(result.intValue);
  }
  state.counters["calls/s"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HostCallWithArgs);

}  // namespace
