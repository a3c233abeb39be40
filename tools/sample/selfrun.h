// The sample self-running demo: "selfrun\\vldemo.sdf" naming its input
// recording "selfrun\\vldemo.vcr" and the map it plays on. The recording is
// written with the generator's own writer of the recorder's file format
// (events one after another, every number big-endian); tests make their own
// recordings and damaged ones from the public pieces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/sample/sample.h"

namespace sample {

// One recorded event. Init events carry the mouse position and the keyboard
// layout, mouse events the motion and the raw buttons (1 left, 2 right), key
// events the scan code byte (bit 7 set for a release, 224 before an
// extended key).
struct VcrRecord {
  enum Type { kInit = 1, kKey = 2, kMouse = 3 };
  int type;
  uint32_t time;  // ms since the recording started
  uint32_t step;  // input step number
  int32_t a = 0;  // mouse x, or dx
  int32_t b = 0;  // mouse y, or dy
  int32_t c = 0;  // layout, or buttons
  uint16_t code = 0;
};

// The file form of a recording: 24 bytes an init or mouse event, 14 a key
// event.
std::vector<uint8_t> vcr_file_bytes(const std::vector<VcrRecord>& events);

// The 30-byte .sdf file: the recording's and the map's file names, each in
// a zero-padded 13-byte field (longer names are cut), and the stop key as a
// big-endian int32.
std::vector<uint8_t> sdf_file_bytes(const std::string& recording, const std::string& map,
                                    int32_t stop_key);

// The sample demo: its files under "selfrun\\" and the map it plays on.
constexpr const char* kSampleDemoSdf = "vldemo.sdf";
constexpr const char* kSampleDemoVcr = "vldemo.vcr";
constexpr const char* kSampleDemoMap = "vltower.map";
constexpr int32_t kSampleDemoStopKey = 18;  // Ctrl-R

// The sample demo's input: the cursor set down in the middle of the view,
// moved over a few steps to a hex some way off and clicked there, so that
// the player walks to it; a last small motion after the walk ends the
// recording.
std::vector<VcrRecord> sample_demo_events();

}  // namespace sample
