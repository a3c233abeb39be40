// The game sound layer: background music, speech, sound effects and ambient
// sounds over the sound library, set up from the "sound" section of the
// configuration.
#pragma once

// Start-up step: 0 on success. A failure leaves the game without sound.
// interim: the sound layer is not built yet; the game runs silent.
int gsound_init();
// New-game step: every sound and the music stopped.
// interim: nothing plays yet.
void gsound_reset();
// Shutdown step.
// interim: nothing plays yet.
void gsound_exit();

// Plays a named music track, streamed and looping (the main menu uses
// "07desert" with flags 11).
// interim: no music is played yet.
void gsound_background_play_music(const char* name, int flags);
// Stops and deletes the background music.
// interim: no music is played yet.
void gsound_background_stop();
// interim: non-zero while background music is on.
int gsound_background_is_enabled();
// interim: non-zero while speech is on.
int gsound_speech_is_enabled();

struct Object;
// interim: the ambient map sound as a timed event (queue type 13): plays a
// sound of the map and queues the next.
int gsound_ambient_sfx_event(Object* object, void* data);
// interim: plays a named sound effect once.
void gsound_play_sfx_file(const char* name);
// interim: the master volume 0..32767.
int gsound_get_master_volume();
void gsound_set_master_volume(int volume);
struct Sound;
// interim: the effect name of a critter's animation (valid until the next call).
const char* gsound_build_char_sfx_name(Object* critter, int anim, int extra);
// interim: the volume of a sound the object makes, by its distance to the player.
int gsound_compute_relative_volume(Object* object);
// interim: a loaded effect, or null; null until sound effects are built.
Sound* gsound_load_sound_volume(const char* name, Object* object, int volume);
// interim: plays a loaded effect (sound, object); 0.
int gsound_play_sfx_callback(void* sound, void* object);
// interim: deletes an effect that has not started playing.
void gsound_delete_sfx(Sound* sound);
// interim: pauses and resumes the background music around a save.
void gsound_background_pause();
void gsound_background_unpause();
// interim: the sounds of a screen button pressed and released (button, key); silent until sound
// effects are built.
void gsound_button_press_sound(int button, int key);
void gsound_button_release_sound(int button, int key);
// interim: speech: loads a narration (with its load arguments) and plays it,
// stops it, and the callback run when it ends. -1 until speech is built.
int gsound_speech_play(const char* name, int a, int b, int c);
int gsound_speech_play_preloaded();
void gsound_speech_stop();
void gsound_speech_callback_set(void (*callback)());
