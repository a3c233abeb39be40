// Lip sync: a spoken reply with the phonemes the talking head's mouth shows
// as it plays. A lip-sync file (.LIP, big-endian, version 1 or 2) lists the
// phonemes and the markers, each the byte position in the decoded speech at
// which the next phoneme starts. One speech at a time, in one shared state.
//
// The conversation screen loads a reply (lips_load_file), starts it, calls
// lips_update every frame, draws the mouth frame of the current phoneme when
// the changed flag is up (and clears it), and frees the speech when the
// sound has stopped.
#pragma once

#include <cstdint>

#include "files/xfile.h"

struct Sound;

// Phonemes run 0..41; a file's phoneme of 42 or more is logged and kept.
constexpr int kLipsPhonemeCount = 42;
constexpr int kLipsFlagLoop = 0x1;
constexpr int kLipsFlagPlaying = 0x2;
// The decoded bytes a version-1 file's sample rate stands for.
constexpr int kLipsOldSampleRate = 22528;
// Name fields of the file.
constexpr int kLipsNameLength = 8;
constexpr int kLipsExtensionLength = 4;
constexpr int kLipsOldPathLength = 260;

struct LipsMarker {
  int type;      // 0 or 1
  int position;  // in decoded bytes, ascending
};

struct LipsState {
  uint8_t phoneme;       // the mouth shape to show
  uint8_t last_phoneme;  // the last one reported through the changed flag
  int marker_index;      // the next marker to pass
  int changed;           // set by lips_update; cleared by the screen
  int version;
  int sample_rate;
  int flags;  // kLipsFlag...
  Sound* speech;
  int header_value;
  void* aux;
  uint8_t* phonemes;
  int phoneme_count;
  int sound_size;
  int start_offset;
  int other_value;
  int marker_count;
  LipsMarker* markers;
  char base_name[kLipsNameLength + 1];
  char ext_sound[kLipsExtensionLength + 1];
  char ext_text[kLipsExtensionLength + 1];
  char ext_lips[kLipsExtensionLength + 1];
};

// The one state (read by the conversation screen).
LipsState& lips_state();

// Loads "SOUND\SPEECH\<head>\<speech name up to its first '.', at most 8
// characters>.LIP" and the speech it names: 0, or -1 when the names are not
// plain file names, the lip-sync file is damaged or the speech cannot be
// loaded. A missing lip-sync file or one of another version loads the
// speech named by the speech name without lip data: the mouth stays on
// phoneme 0. The previous speech is freed first.
int lips_load_file(const char* speech_name, const char* head_name);
// Starts the loaded speech; 0.
int lips_play_speech();
// The per-frame step: the phoneme the speech has reached; services every
// sound.
void lips_update();
// Stops and deletes the speech and frees the lip data.
void lips_free_speech();
// Stops the speech.
void lips_stop_speech();
// Makes the speech sound of the loaded state: 0, or -1.
int lips_make_speech();

// The readers of loading: 0, or -1 on a short read.
int lips_read_old_header(XFile* stream, LipsState* state);
int lips_read_marker(XFile* stream, LipsMarker* marker);
int lips_read_uchar(XFile* stream, uint8_t* value);
// At most n characters of name in a static buffer (n at most 255).
const char* lips_name_copy(const char* name, int n);

// The conversation screen's readers.
int lips_phoneme();
int lips_phoneme_changed();
void lips_clear_changed();
Sound* lips_speech();
