// The sample self-running demo and its recording, in the recorder's own
// file format.
#include "tools/sample/selfrun.h"

namespace sample {

namespace {

// The demo's input, taken at 50 input steps a second: playback spreads the
// time between two events over the steps between them, so that the events
// come at their recorded times on any machine that takes steps as fast.
constexpr int kStartX = 320;
constexpr int kStartY = 240;
constexpr uint32_t kMoveAt = 400;    // the cursor sets out
constexpr int kMoveSteps = 10;       // ... and arrives in this many motions
constexpr uint32_t kMoveEvery = 20;  // ms apart
constexpr int kMoveDx = 8;           // each this far
constexpr int kMoveDy = -6;
constexpr uint32_t kClickAfter = 300;  // after the last motion the button goes down
constexpr uint32_t kClickHold = 60;    // ... and up again
constexpr uint32_t kEndAt = 6000;      // the last motion, long after the walk
constexpr uint32_t kMsPerStep = 20;

uint32_t step_at(uint32_t ms) { return ms / kMsPerStep; }

}  // namespace

std::vector<uint8_t> vcr_file_bytes(const std::vector<VcrRecord>& events) {
  std::vector<uint8_t> out;
  for (const VcrRecord& e : events) {
    put_be32(out, uint32_t(e.type));
    put_be32(out, e.time);
    put_be32(out, e.step);
    if (e.type == VcrRecord::kKey) {
      put_be16(out, e.code);
    } else {
      put_be32(out, uint32_t(e.a));
      put_be32(out, uint32_t(e.b));
      put_be32(out, uint32_t(e.c));
    }
  }
  return out;
}

std::vector<uint8_t> sdf_file_bytes(const std::string& recording, const std::string& map,
                                    int32_t stop_key) {
  constexpr size_t kField = 13;
  std::vector<uint8_t> out;
  for (const std::string& name : {recording, map}) {
    std::string field = name.substr(0, kField - 1);
    field.resize(kField, '\0');
    out.insert(out.end(), field.begin(), field.end());
  }
  put_be32(out, uint32_t(stop_key));
  return out;
}

std::vector<VcrRecord> sample_demo_events() {
  std::vector<VcrRecord> events;
  events.push_back({VcrRecord::kInit, 0, 0, kStartX, kStartY, 0});
  uint32_t at = kMoveAt;
  for (int i = 0; i < kMoveSteps; ++i, at += kMoveEvery) {
    events.push_back({VcrRecord::kMouse, at, step_at(at), kMoveDx, kMoveDy, 0});
  }
  at += kClickAfter;
  events.push_back({VcrRecord::kMouse, at, step_at(at), 0, 0, 1});
  at += kClickHold;
  events.push_back({VcrRecord::kMouse, at, step_at(at), 0, 0, 0});
  events.push_back({VcrRecord::kMouse, kEndAt, step_at(kEndAt), 1, 0, 0});
  return events;
}

}  // namespace sample

// "selfrun\\vldemo.sdf" and its recording; seeds of the recorder's file
// reader: the demo, a recording with keys (an extended one with its
// prefix), one cut short and one with an unknown type.
SAMPLE_WRITER(selfrun_demo, sample::kRankLoose) {
  using namespace sample;
  fs::path folder = root / "selfrun";
  std::vector<uint8_t> demo = vcr_file_bytes(sample_demo_events());
  if (!write_file(folder / kSampleDemoSdf,
                  sdf_file_bytes(kSampleDemoVcr, kSampleDemoMap, kSampleDemoStopKey)) ||
      !write_file(folder / kSampleDemoVcr, demo)) {
    return false;
  }
  fs::path seeds = seed_dir(root, "vcr_read");
  std::vector<uint8_t> keys = vcr_file_bytes({{VcrRecord::kInit, 0, 0, 10, 20, 1},
                                              {VcrRecord::kKey, 5, 1, 0, 0, 0, 30},
                                              {VcrRecord::kKey, 9, 2, 0, 0, 0, 30 | 0x80},
                                              {VcrRecord::kKey, 12, 3, 0, 0, 0, 224},
                                              {VcrRecord::kKey, 12, 3, 0, 0, 0, 72}});
  std::vector<uint8_t> cut(demo.begin(), demo.begin() + 30);
  std::vector<uint8_t> unknown = vcr_file_bytes({{VcrRecord::kInit, 0, 0, 1, 1, 0}});
  unknown.insert(unknown.end(), {0, 0, 0, 7, 0, 0, 0, 1, 0, 0, 0, 1});
  return write_file(seeds / "demo.vcr", demo) && write_file(seeds / "keys.vcr", keys) &&
         write_file(seeds / "cut.vcr", cut) && write_file(seeds / "unknown.vcr", unknown);
}
