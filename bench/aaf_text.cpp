// Anti-aliased text: measuring and drawing an 80-character line in the
// sample fonts (every pixel a blend-table lookup), against the bitmap-free
// baseline of filling the same rectangle.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "files/db.h"
#include "platform/color.h"
#include "platform/fontmgr.h"
#include "platform/grbuf.h"
#include "tools/sample/sample.h"

namespace {

const char kLine[] = "The caravan left at dawn; 42 mules, 7 guards and one very tired trader...!";

bool load_fonts() {
  static bool ready = [] {
    char dir[] = "/tmp/vl-bench-aaf-XXXXXX";
    if (mkdtemp(dir) == nullptr) return false;
    if (!sample::write_one(dir, "aaf_fonts")) return false;
    if (db_init(dir, nullptr, nullptr, 0) != 0) return false;
    uint8_t palette[768];
    for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>((i * 37) & 0xFF);
    color_build_table(palette, nullptr);
    return fontmgr_init() == 0;
  }();
  return ready;
}

// Selects font 100 + the benchmark's argument and gives a buffer the line
// fits in; empty (the run skipped) without fonts.
std::vector<uint8_t> line_buffer(benchmark::State& state, int* width, int* height) {
  if (!load_fonts()) {
    state.SkipWithError("no fonts");
    return {};
  }
  aaf_select(100 + static_cast<int>(state.range(0)));
  *width = aaf_width(kLine) + 2;
  *height = aaf_height() + 2;
  return std::vector<uint8_t>(static_cast<size_t>(*width) * *height, 40);
}

void BM_AafDrawLine(benchmark::State& state) {
  int width, height;
  std::vector<uint8_t> buf = line_buffer(state, &width, &height);
  if (buf.empty()) return;
  for (auto _ : state) {
    aaf_text_to_buf(buf.data(), kLine, width, width, 200);
    benchmark::DoNotOptimize(buf.data());
  }
  state.SetItemsProcessed(state.iterations() * (sizeof(kLine) - 1));
}
BENCHMARK(BM_AafDrawLine)->Arg(0)->Arg(4);

void BM_AafMeasureLine(benchmark::State& state) {
  if (!load_fonts()) {
    state.SkipWithError("no fonts");
    return;
  }
  aaf_select(100);
  for (auto _ : state) benchmark::DoNotOptimize(aaf_width(kLine));
}
BENCHMARK(BM_AafMeasureLine);

void BM_FillSameRectangle(benchmark::State& state) {
  int width, height;
  std::vector<uint8_t> buf = line_buffer(state, &width, &height);
  if (buf.empty()) return;
  for (auto _ : state) {
    buf_fill(buf.data(), width, height, width, 200);
    benchmark::DoNotOptimize(buf.data());
  }
}
BENCHMARK(BM_FillSameRectangle)->Arg(0)->Arg(4);

}  // namespace
