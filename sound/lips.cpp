/*
 * Turns the play position of a speech sound into the mouth phoneme to show, using phonemes and
 * markers read from a LIP file. All of it works on one shared state plus the head name of the last
 * load. Loading reads the LIP file first, because its header supplies the base name the sound's
 * path is built from. After that comes play, then an update each frame that moves the marker
 * index, then stop or free; a new load frees the previous speech itself. A phoneme change raises a
 * flag that stays up until the caller clears it.
 */
#include "sound/lips.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files/db.h"
#include "platform/debug.h"
#include "sound/audio.h"
#include "sound/gsound.h"
#include "sound/sfxlist.h"
#include "sound/sound.h"

namespace {

constexpr char kSpeechFolder[] = "SOUND\\SPEECH\\";
// The speech plays at this share of the speech volume.
constexpr float kSpeechVolumeFactor = 0.69f;
// With more markers than this the end test looks at marker 3, else at 0.
constexpr int kLipsFewMarkers = 5;
// Index 3 exists whenever it is used, since it is chosen only with more than 5 markers.
constexpr int kLipsEndMarker = 3;

// Starts zeroed as a static object, so before the first load there is no speech and an update only
// services the other sounds.
LipsState state;
// The head name of the last load, for the speech's path.
char head_copy[256];

// The phoneme of an index; 0 past the phonemes (markers may outnumber
// them, and a speech without lip data has none).
uint8_t phoneme_at(int index) {
  if (index < 0 || index >= state.phoneme_count || state.phonemes == nullptr) return 0;
  return state.phonemes[index];
}

// Text that is too long is cut to size - 1 characters and still ends with a zero.
void set_text(char* out, size_t size, const char* text) { std::snprintf(out, size, "%s", text); }

// A name of a file in a folder: not empty, no separators or drive, not
// "." or "..".
bool plain(const char* name) { return sfxl_name_is_plain(name) != 0; }

// The first `size` bytes of a name field as text, cut at its first zero.
void field_text(char* out, size_t out_size, const char* field, size_t size) {
  // A field may fill its bytes with no zero at the end, so both sizes bound the scan. An 8-byte
  // name with no zero gives n = 8, which just fits base_name's 9 bytes with the terminator.
  size_t n = 0;
  while (n < size && n + 1 < out_size && field[n] != '\0') n++;
  std::memcpy(out, field, n);
  out[n] = '\0';
}

int read_int(XFile* stream, int* value) { return db_fread_int(stream, value); }

// The version-2 header after the version: seven ints, the name and the
// extension.
int read_new_header(XFile* stream) {
  char name[kLipsNameLength];
  char ext[kLipsExtensionLength];
  // The || chain reads in file order and stops at the first short read. Fields already read stay
  // in the state, so after -1 the counts may describe arrays that were never loaded;
  // lips_load_file then clears them through free_arrays.
  if (read_int(stream, &state.sample_rate) != 0 || read_int(stream, &state.flags) != 0 ||
      read_int(stream, &state.header_value) != 0 || read_int(stream, &state.sound_size) != 0 ||
      read_int(stream, &state.phoneme_count) != 0 || read_int(stream, &state.other_value) != 0 ||
      read_int(stream, &state.marker_count) != 0 ||
      db_fread(name, 1, sizeof(name), stream) != sizeof(name) ||
      db_fread(ext, 1, sizeof(ext), stream) != sizeof(ext)) {
    return -1;
  }
  // The extension is read only to move the stream past it to the phonemes.
  field_text(state.base_name, sizeof(state.base_name), name, sizeof(name));
  return 0;
}

// Pointers and counts are cleared together, so phoneme_at gives 0 and lips_update finds no markers
// to follow. Freeing twice does no harm, as free ignores null.
void free_arrays() {
  std::free(state.phonemes);
  std::free(state.markers);
  state.phonemes = nullptr;
  state.markers = nullptr;
  state.phoneme_count = 0;
  state.marker_count = 0;
}

// The phonemes and markers of the counts in the state, each count checked
// against what is left of the file: 0, or -1.
int read_lip_data(XFile* stream) {
  // The count comes from the file, so it is checked before the loop trusts it; a negative one is
  // refused first.
  if (state.phoneme_count < 0 || !db_count_fits(stream, state.phoneme_count, 1)) {
    debug_printf("lips_load_file: %d phonemes do not fit the file.\n", state.phoneme_count);
    return -1;
  }
  std::vector<uint8_t> phonemes;
  for (int i = 0; i < state.phoneme_count; i++) {
    uint8_t value = 0;
    if (lips_read_uchar(stream, &value) != 0) {
      debug_printf("lips_load_file: Error reading phoneme type.\n");
      return -1;
    }
    if (value >= kLipsPhonemeCount)
      debug_printf("\nLoad error: Speech phoneme %d is invalid (%d)!", i, value);
    phonemes.push_back(value);
  }
  // A marker is two 4-byte ints, hence 8: three markers need 24 bytes left in the file.
  if (state.marker_count < 0 || !db_count_fits(stream, state.marker_count, 8)) {
    debug_printf("lips_load_file: %d markers do not fit the file.\n", state.marker_count);
    return -1;
  }
  std::vector<LipsMarker> markers;
  for (int i = 0; i < state.marker_count; i++) {
    LipsMarker m{};
    if (lips_read_marker(stream, &m) != 0) {
      debug_printf("lips_load_file: Error reading marker type.\n");
      return -1;
    }
    // Odd types and positions are only logged, and the marker is kept; only a count that does not
    // fit or a short read fails the load.
    if (m.type != 0 && m.type != 1)
      debug_printf("\nLoad error: Speech marker %d is invalid (%d)!", i, m.type);
    if (i == 0 && m.position != 0)
      debug_printf("\nLoad error: Speech marker 0 has invalid position(%d)!", m.position);
    // The marker is appended after this check, so back() is still the previous one.
    if (i > 0 && m.position < markers.back().position)
      debug_printf("\nLoad error: Speech marker %d has invalid position(%d)!", i, m.position);
    markers.push_back(m);
  }
  // The state's arrays are allocated only after both lists were read in full. They come from
  // malloc because free_arrays releases them with free; an empty list leaves its pointer null.
  if (!phonemes.empty()) {
    state.phonemes = static_cast<uint8_t*>(std::malloc(phonemes.size()));
    if (state.phonemes == nullptr) {
      debug_printf("Out of memory in lips_load_file.\n");
      return -1;
    }
    std::memcpy(state.phonemes, phonemes.data(), phonemes.size());
  }
  if (!markers.empty()) {
    state.markers = static_cast<LipsMarker*>(std::malloc(markers.size() * sizeof(LipsMarker)));
    if (state.markers == nullptr) {
      debug_printf("Out of memory in lips_load_file.\n");
      return -1;
    }
    std::memcpy(state.markers, markers.data(), markers.size() * sizeof(LipsMarker));
  }
  return 0;
}

// Reads the lip-sync file: 1 with its lip data, 0 when it is missing or of
// another version (no lip data), -1 when it is damaged.
int read_lip_file(const char* path) {
  XFile* stream = db_fopen(path, "rb");
  if (stream == nullptr) {
    debug_printf("\nlips_load_file: no lip-sync file %s", path);
    return 0;
  }
  // Starting at -1 makes a file too short to hold even its version count as damaged.
  int rc = -1;
  int version = 0;
  if (read_int(stream, &version) == 0) {
    state.version = version;
    if (version == 1) {
      debug_printf("\nLoading old save-file version (1)");
      // The old header has the version as its first int and reads it again, so the stream goes
      // back to the start.
      rc = db_fseek(stream, 0, 0) == 0 && lips_read_old_header(stream, &state) == 0 ? 1 : -1;
    } else if (version == 2) {
      debug_printf("\nLoading current save-file version (2)");
      rc = read_new_header(stream) == 0 ? 1 : -1;
    } else {
      debug_printf("\nError: Lips file WRONG version: %s!", path);
      state.phoneme_count = 0;
      state.marker_count = 0;
      rc = 0;
    }
  }
  if (rc == 1) {
    // The base name from the file becomes part of the speech path, so it must pass the same test
    // as the caller's names.
    if (!plain(state.base_name)) {
      debug_printf("\nlips_load_file: %s names no speech file", path);
      rc = -1;
    } else if (read_lip_data(stream) != 0) {
      rc = -1;
    }
  }
  db_fclose(stream);
  return rc;
}

}  // namespace

LipsState& lips_state() { return state; }

// The buffer is overwritten by the next call, so a caller that keeps the text must copy it. A null
// name or a negative n gives an empty string.
const char* lips_name_copy(const char* name, int n) {
  static char copy[256];
  if (name == nullptr || n < 0) n = 0;
  if (n > int(sizeof(copy)) - 1) n = int(sizeof(copy)) - 1;
  int i = 0;
  while (i < n && name[i] != '\0') {
    copy[i] = name[i];
    i++;
  }
  copy[i] = '\0';
  return copy;
}

int lips_read_uchar(XFile* stream, uint8_t* value) { return db_fread_byte(stream, value); }

int lips_read_marker(XFile* stream, LipsMarker* marker) {
  if (read_int(stream, &marker->type) != 0 || read_int(stream, &marker->position) != 0) return -1;
  return 0;
}

// Reads the whole header, 80 + 8 + 12 + 260 = 360 bytes, before storing anything, so a short read
// leaves the state untouched. Ints with no counterpart in the state are dropped.
int lips_read_old_header(XFile* stream, LipsState* s) {
  int ints[20];
  for (int& v : ints) {
    if (read_int(stream, &v) != 0) return -1;
  }
  char name[kLipsNameLength];
  char exts[3 * kLipsExtensionLength];
  char old_path[kLipsOldPathLength];
  if (db_fread(name, 1, sizeof(name), stream) != sizeof(name) ||
      db_fread(exts, 1, sizeof(exts), stream) != sizeof(exts) ||
      db_fread(old_path, 1, sizeof(old_path), stream) != sizeof(old_path)) {
    return -1;
  }
  s->version = ints[0];
  s->flags = ints[2];
  s->header_value = ints[4];
  s->sound_size = ints[7];
  s->start_offset = ints[8];
  s->phoneme_count = ints[9];
  s->other_value = ints[10];
  s->marker_count = ints[11];
  field_text(s->base_name, sizeof(s->base_name), name, sizeof(name));
  return 0;
}

int lips_load_file(const char* speech_name, const char* head_name) {
  if (speech_name == nullptr || head_name == nullptr) return -1;
  set_text(head_copy, sizeof(head_copy), head_name);
  // The speech name up to its first '.'.
  std::string base(speech_name);
  // Without a dot, find returns npos and substr keeps the whole name. With one, "abcdefghij.txt"
  // becomes "abcdefghij" here and "abcdefgh" after the cut to 8.
  base = base.substr(0, base.find('.'));
  const std::string name = lips_name_copy(base.c_str(), kLipsNameLength);
  // The old speech goes before the names are checked, so a refused name also leaves nothing
  // loaded; only null arguments return earlier and keep it.
  lips_free_speech();
  // The length test looks at the original head name, because head_copy may hold a shortened one
  // that would name another folder.
  if (!plain(head_copy) || std::strlen(head_name) >= sizeof(head_copy) || !plain(name.c_str())) {
    debug_printf("\nlips_load_file: %s of %s is not a plain speech name", speech_name, head_name);
    return -1;
  }
  const std::string path = std::string(kSpeechFolder) + head_copy + "\\" + name + ".LIP";

  state.flags = 0;
  state.phoneme_count = 0;
  state.marker_count = 0;
  set_text(state.base_name, sizeof(state.base_name), name.c_str());
  const int read = read_lip_file(path.c_str());
  if (read < 0) {
    free_arrays();
    return -1;
  }
  if (read == 0) {
    // No lip data: the speech alone, the mouth at rest.
    free_arrays();
    state.flags = 0;
    set_text(state.base_name, sizeof(state.base_name), name.c_str());
  }
  // Replaces the offset a version-1 header may have set, so speech starts at its beginning.
  state.start_offset = 0;
  if (state.version == 1) state.sample_rate = kLipsOldSampleRate;
  set_text(state.ext_sound, sizeof(state.ext_sound), "ACM");
  set_text(state.ext_text, sizeof(state.ext_text), "TXT");
  set_text(state.ext_lips, sizeof(state.ext_lips), "LIP");
  if (lips_make_speech() != 0) {
    free_arrays();
    return -1;
  }
  state.phoneme = phoneme_at(0);
  state.marker_index = 0;
  return 0;
}

int lips_make_speech() {
  std::free(state.aux);
  state.aux = nullptr;
  if (state.speech != nullptr) {
    soundDeleteHandle(state.speech);
    state.speech = nullptr;
  }
  // The longest path fits: 13 for the folder, 255 for the head, 1 for the separator, 8 for the
  // name, 4 for ".ACM" and the final zero make 282.
  char path[300];
  std::snprintf(path, sizeof(path), "%s%s\\%s.%s", kSpeechFolder, head_copy, state.base_name,
                "ACM");
  state.speech = soundAllocate(kSoundInMemory, kSound16Bit);
  if (state.speech == nullptr) {
    debug_printf("\nsoundAllocate falied in lips_make_speech!");
    return -1;
  }
  // The callbacks must be set before soundLoad, which opens and reads the file through them.
  // Writing and telling the position have none.
  if (soundSetFileIO(state.speech, AudioOpen, AudioClose, AudioRead, nullptr, AudioSeek, nullptr,
                     AudioFileSize) != SOUND_OK) {
    debug_printf("Ack!");
    debug_printf("Error!");
  }
  if (soundLoad(state.speech, path) != SOUND_OK) {
    // The pointer is cleared with the handle, since a null speech is how the other functions know
    // that nothing is loaded.
    soundDeleteHandle(state.speech);
    state.speech = nullptr;
    debug_printf("lips_make_speech: soundLoad failed with path ");
    debug_printf("%s -- file probably doesn't exist.\n", path);
    return -1;
  }
  return 0;
}

int lips_play_speech() {
  if (state.speech == nullptr) return 0;
  state.flags |= kLipsFlagPlaying;
  state.marker_index = 0;
  if (soundSetPosition(state.speech, state.start_offset) != SOUND_OK)
    debug_printf("Failed set of start_offset!\n");
  int i = 0;
  // Passes the markers that lie before the start, so the first update continues from the right
  // one. With an offset of 0 and positions from 0 up it passes none, and the phoneme set by the
  // load stays.
  while (i < state.marker_count && state.markers[i].position < state.start_offset) {
    state.phoneme = phoneme_at(i);
    i++;
  }
  // Every marker before the start (positions below 0 are damage, logged at
  // load): the lip data starts over, as at its end.
  if (i == state.marker_count && i > 0) {
    state.phoneme = phoneme_at(0);
    i = 0;
  }
  state.marker_index = i;
  // At full speech volume this is 32767 x 0.69, cut to 22609.
  const int volume = int(float(gsound_speech_volume_get()) * kSpeechVolumeFactor);
  soundSetVolume(state.speech, volume);
  if (soundPlayHandle(state.speech) != SOUND_OK) {
    debug_printf("Failed play!\n");
    soundStopHandle(state.speech);
    state.flags &= ~(kLipsFlagLoop | kLipsFlagPlaying);
  }
  return 0;
}

// Passes every marker the sound has gone beyond since the last frame, so a slow frame skips
// phonemes rather than lagging. With markers at 0, 1000 and 2500 and position 1200, it passes
// markers 0 and 1, shows phoneme 1 and leaves the index at 2.
void lips_update() {
  int i = state.marker_index;
  // Without markers there is nothing to follow: the mouth stays as it is.
  if ((state.flags & kLipsFlagPlaying) != 0 && state.speech != nullptr && state.marker_count > 0) {
    const int p = soundGetPosition(state.speech);
    const bool loop = (state.flags & kLipsFlagLoop) != 0;
    while (i < state.marker_count && p > state.markers[i].position) {
      state.phoneme = phoneme_at(i);
      i++;
      // Passing the last marker ends the lip data: the mouth returns to the first phoneme and,
      // unless the speech loops, the sound is stopped.
      if (i == state.marker_count) {
        state.phoneme = phoneme_at(0);
        i = 0;
        if (!loop) {
          soundStopHandle(state.speech);
          state.flags &= ~(kLipsFlagLoop | kLipsFlagPlaying);
        }
        break;
      }
    }
    // While the index waits at the last marker, the position should be past the early ones. One
    // below marker 3 means playback has gone back to the start, which counts as the end too.
    if (i >= state.marker_count - 1) {
      int k = kLipsEndMarker;
      if (state.marker_count <= kLipsFewMarkers) {
        k = 0;
        debug_printf("Error: Too few markers to stop speech!");
      }
      if (p < state.markers[k].position) {
        state.phoneme = phoneme_at(0);
        i = 0;
        if ((state.flags & kLipsFlagLoop) == 0) {
          soundStopHandle(state.speech);
          state.flags &= ~(kLipsFlagLoop | kLipsFlagPlaying);
        }
      }
    }
  }
  // The flag is only raised here, never lowered, so a change is not lost if the screen skips a
  // frame.
  if (state.phoneme != state.last_phoneme) {
    state.last_phoneme = state.phoneme;
    state.changed = 1;
  }
  state.marker_index = i;
  // Runs even with no speech loaded, because it services every sound and not just this one.
  soundContinueAll();
}

// Keeps the sound and the lip data, so lips_play_speech can start the same speech again.
void lips_stop_speech() {
  if (state.speech != nullptr) soundStopHandle(state.speech);
  state.flags &= ~(kLipsFlagLoop | kLipsFlagPlaying);
}

void lips_free_speech() {
  std::free(state.aux);
  state.aux = nullptr;
  // The sound is stopped before its handle is deleted, and the arrays are freed even when there is
  // no sound.
  if (state.speech != nullptr) {
    state.marker_index = 0;
    soundStopHandle(state.speech);
    state.flags &= ~(kLipsFlagLoop | kLipsFlagPlaying);
    soundDeleteHandle(state.speech);
    state.speech = nullptr;
  }
  free_arrays();
}

int lips_phoneme() { return state.phoneme; }
int lips_phoneme_changed() { return state.changed; }
void lips_clear_changed() { state.changed = 0; }
Sound* lips_speech() { return state.speech; }
