// Self-running demos: recorded input under "selfrun\\" played back over a
// map, and the recorder that makes them. Each demo is a small .sdf file
// naming its recording and its map.
#pragma once

#include <cstdint>

// The size of each name field of a .sdf file (with its zero byte).
constexpr int kSelfrunNameSize = 13;
// The longest recording name given to selfrun_prep_recording: with ".vcr"
// and the zero byte it fills the field.
constexpr int kSelfrunRecordingNameMax = 8;
// The key that stops a recording (Ctrl-R).
constexpr int kSelfrunStopKey = 18;
// The seed of the random numbers before every demo.
constexpr uint32_t kSelfrunSeed = 0xBEEFFEED;

// The .sdf file, 30 bytes, big-endian.
struct SelfrunData {
  char recording[kSelfrunNameSize];  // the input recording, with ".vcr"
  char map[kSelfrunNameSize];        // the map to play on, in "maps\\"
  int32_t stop_key;
};

// Demo states.
enum SelfrunState {
  SELFRUN_IDLE = 0,
  SELFRUN_PLAYBACK = 1,
  SELFRUN_RECORDING = 2,
};

// The names of the "selfrun\\*.sdf" files, sorted, and their count. 0, or
// -1 for missing arguments.
int selfrun_get_list(char*** names, int* count);
// Frees a list from selfrun_get_list. 0.
int selfrun_free_list(char*** names);
// Arms the playback of a .sdf file: 0, or -1 unless the recorder and the
// demos are idle and the file reads.
int selfrun_prep_playback(const char* file_name, SelfrunData* data);
// Runs an armed demo to its end.
void selfrun_play(SelfrunData* data);
// Arms a recording: name at most 8 characters without extension; writes the
// .sdf file. 0, or -1.
int selfrun_prep_recording(const char* name, const char* map, SelfrunData* data);
// Records an armed demo until the stop key.
void selfrun_record(SelfrunData* data);
// Read and write a .sdf file. 0, or -1.
int selfrun_load_data(const char* path, SelfrunData* data);
int selfrun_save_data(const char* path, const SelfrunData* data);
// The demo state.
int selfrun_state();
// Plays the next demo of the main routine's list or, every second time, the
// intro movie; returns the new alternate flag.
int main_selfrun_play();
// Records a demo from the main menu; returns the result of listing the
// demos again.
int main_selfrun_record();
