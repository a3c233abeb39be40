// The game sound layer: what the rest of the game calls to make sound. One
// background music track, one speech sound and at most four sound effects at
// a time, set up from the "sound" section of the configuration; the master,
// music, speech and effect volumes and their switches; music found in two
// folders (a streamed track is copied from the second into the first); the
// names of effect files built from objects and actions; the volume of a sound
// by its distance from the player; the ambient effects of the map from the
// event queue; and the click sounds of window buttons.
//
// Volumes run 0..32767. Music plays at the music volume x 0.94, speech at the
// speech volume x 0.69. Music is on only while its switch is on and neither
// the master nor the music volume is 0; the movie volume follows the music.
// Names given by scripts and data are plain file names inside their folders
// (speech names may hold sub-folders); any other name is refused.
#pragma once

#include <cstddef>

struct Object;
struct Sound;

// The three code arguments of music and speech requests.
enum GsoundPlayCodes {
  kGsoundLoadOnly = 10,        // load, play later with the play-preloaded operation
  kGsoundLoadLimitFirst = 11,  // play; the read limit is set before loading
  kGsoundLoadPlay = 12,        // play; the read limit is set after loading
  kGsoundInMemory = 13,        // whole file in memory
  kGsoundStreamed = 14,        // streamed
  kGsoundPlayOnce = 15,        // the sound deletes itself when it ends
  kGsoundLoop = 16,            // loops (65535 times)
};

// The most effects that play at a time.
constexpr int kGsoundMaxEffects = 4;

// --- Life cycle ---------------------------------------------------------------

// Start-up step: 0 on success, also when the configuration turns sound off
// ("initialize" 0); -1 when the layer cannot start (the game then runs
// silent).
int gsound_init();
// New game: speech and music stopped, every sound deleted.
void gsound_reset();
// Shutdown: every sound gone, the copied music track deleted.
void gsound_exit();
// The background process of the input pump: services every playing sound.
void gsound_bkg_update();

// --- Volumes and switches -------------------------------------------------------
// Setters return 0, or -1 when out of range or the layer is not started.

int gsound_set_master_volume(int volume);
int gsound_get_master_volume();
int gsound_background_volume_set(int volume);
int gsound_background_volume_get();
// Sets the music volume; the previous value.
int gsound_background_volume_get_set(int volume);
int gsound_speech_volume_set(int volume);
int gsound_speech_volume_get();
int gsound_speech_volume_get_set(int volume);
int gsound_set_sfx_volume(int volume);
int gsound_get_sfx_volume();

void gsound_background_enable();
void gsound_background_disable();
// Non-zero while background music is on.
int gsound_background_is_enabled();
void gsound_speech_enable();
// Also deletes the current speech.
void gsound_speech_disable();
// Non-zero while speech is on.
int gsound_speech_is_enabled();
void gsound_sfx_enable();
void gsound_sfx_disable();
int gsound_sfx_is_enabled();

// The music fade setting: music starts and stops with a fade of 2000 while it
// is non-zero (the game leaves it 0).
void gsound_background_fade_set(int fade);
int gsound_background_fade_get();
int gsound_background_fade_get_set(int fade);

// The functions called when the music track or the speech ends (or is
// stopped).
using GsoundEndFunc = void (*)();
void gsound_background_callback_set(GsoundEndFunc callback);
GsoundEndFunc gsound_background_callback_get();
GsoundEndFunc gsound_background_callback_get_set(GsoundEndFunc callback);
void gsound_speech_callback_set(GsoundEndFunc callback);
GsoundEndFunc gsound_speech_callback_get();
GsoundEndFunc gsound_speech_callback_get_set(GsoundEndFunc callback);

// --- Music ----------------------------------------------------------------------

// Plays name.ACM as the background music (see GsoundPlayCodes); 0 or -1. The
// request is remembered, also while music is off, and replayed when music
// comes back on.
int gsound_background_play(const char* name, int load_mode, int storage, int repeat);
// The same streamed and looping (the main menu uses "07desert" with 11).
int gsound_background_play_music(const char* name, int load_mode);
// Starts a track loaded with kGsoundLoadOnly.
void gsound_background_play_preloaded();
// Stops and deletes the background music.
void gsound_background_stop();
// Replays the last request with the load mode; 0 or -1.
int gsound_background_restart_last(int load_mode);
// Pauses and resumes the background music (around a save).
void gsound_background_pause();
void gsound_background_unpause();
// The track's length in seconds.
int gsound_background_length_get();

// --- Speech -----------------------------------------------------------------------

// Loads sound\speech\name.ACM through the data files; 0 or -1.
int gsound_speech_play(const char* name, int load_mode, int storage, int repeat);
// Starts speech loaded with kGsoundLoadOnly: 0, or -1 when there is none to
// start.
int gsound_speech_play_preloaded();
void gsound_speech_stop();
void gsound_speech_pause();
void gsound_speech_unpause();
int gsound_speech_length_get();

// --- Effects ------------------------------------------------------------------------

// A loaded effect, not yet playing, of sound\sfx\name.ACM (a critter's
// missing effect is looked for under its aliases); null when effects are off,
// four are active, or it cannot be loaded. It counts as active until it ends
// or is deleted.
Sound* gsound_load_sound(const char* name, Object* object);
// The same at volume x the effect volume / 32767.
Sound* gsound_load_sound_volume(const char* name, Object* object, int volume);
// Plays a loaded effect: 0, or -1 when effects are off or there is none (an
// effect that cannot play is deleted).
int gsound_play_sfx(Sound* sound);
// The same as an animation step's callback (sound, object); always 0.
int gsound_play_sfx_callback(void* sound, void* object);
// Deletes an effect that has not started playing.
void gsound_delete_sfx(Sound* sound);
// Loads and plays an effect at once; 0 or -1.
int gsound_play_sfx_file(const char* name);
int gsound_play_sfx_file_volume(const char* name, int volume);
// The volume 0..32767 of a sound the object makes, by its distance from the
// player.
int gsound_compute_relative_volume(Object* object);
// The number of effects active now.
int gsound_active_effect_count();
// Logs a warning when the count of active effects is outside 0..4.
void gsound_active_effect_count_check();

// The ambient effects of the map: the event of queue type 13 (data: the index
// of the ambient sound to play, or null for a random pick) plays one and
// queues the next; 0, or -1 when the next cannot be queued.
int gsound_ambient_sfx_event(Object* object, void* data);
// The same at map load without data.
int gsound_play_ambient_sfx();

// --- Effect names -------------------------------------------------------------------
// Each is built upper-cased in one buffer, valid until the next build; null
// when there is no such name (codes out of range, a missing art or object).

// A critter's animation: its art's base name and the animation's two letters.
const char* gsound_build_char_sfx_name(Object* critter, int anim, int extra);
// "A" + the name right-aligned in 6 + "1".
const char* gsound_build_ambient_sfx_name(const char* name);
// "N" + the name right-aligned in 6 + "1" (interface and item sounds).
const char* gsound_build_interface_sfx_name(const char* name);
// A weapon's action 0..9 against a target (or none).
const char* gsound_build_weapon_sfx_name(int action, Object* weapon, int hit_mode, Object* target);
// Scenery: kind 0 (A) or other (P), action 0..4, the name in 4.
const char* gsound_build_scenery_sfx_name(int kind, int action, const char* name);
// A door (scenery) or a container opened, closed, ... (action 0..4).
const char* gsound_build_open_sfx_name(Object* object, int action);

// --- Button sounds --------------------------------------------------------------
// Press and release sounds of window buttons (button, key).

void gsound_ib1_press(int button, int key);
void gsound_ib1_release(int button, int key);
void gsound_ib2_press(int button, int key);
void gsound_ib2_release(int button, int key);
void gsound_ib3_press(int button, int key);
void gsound_ib3_release(int button, int key);
void gsound_toggle(int button, int key);

// --- File callbacks -----------------------------------------------------------------
// The sound library's default file set: files read raw through the data files.
// A handle is -1 for none.

int gsound_db_open(const char* name, int flags);
int gsound_db_close(int handle);
int gsound_db_read(int handle, void* buffer, unsigned int bytes);
int gsound_db_write(int handle, const void* buffer, unsigned int bytes);
long gsound_db_seek(int handle, long offset, int origin);
long gsound_db_tell(int handle);
long gsound_db_filesize(int handle);
// The name hook of both sound file stream layers: every file is compressed.
int gsound_query_compressed(char* name, size_t size);
