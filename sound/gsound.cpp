#include "sound/gsound.h"

// interim: the sound layer is not built yet; the game runs silent.
int gsound_init() { return 0; }

// interim: nothing plays yet.
void gsound_reset() {}

// interim: nothing plays yet.
void gsound_exit() {}

// interim: no music is played yet.
void gsound_background_play_music(const char* /*name*/, int /*flags*/) {}

// interim: no music is played yet.
void gsound_background_stop() {}

// interim: no music is played yet.
int gsound_background_is_enabled() { return 0; }

// interim: no speech is played yet.
int gsound_speech_is_enabled() { return 0; }
// interim: no ambient sounds yet.
int gsound_ambient_sfx_event(Object* /*object*/, void* /*data*/) { return 0; }
// interim: no sound effects yet.
void gsound_play_sfx_file(const char* /*name*/) {}
namespace {
int master_volume = 22281;
}
// interim: the volume is only kept until the sound layer is built.
int gsound_get_master_volume() { return master_volume; }
// interim: the volume is only kept; out of range is refused.
void gsound_set_master_volume(int volume) {
  if (volume >= 0 && volume <= 32767) master_volume = volume;
}
// interim: one neutral name until sound effects are built.
const char* gsound_build_char_sfx_name(Object* /*critter*/, int /*anim*/, int /*extra*/) {
  return "hmxxxxaa";
}

// interim: full volume until sound effects are built.
int gsound_compute_relative_volume(Object* /*object*/) { return 32767; }

// interim: no effect loads until sound effects are built.
Sound* gsound_load_sound_volume(const char* /*name*/, Object* /*object*/, int /*volume*/) {
  return nullptr;
}

// interim: nothing plays until sound effects are built.
int gsound_play_sfx_callback(void* /*sound*/, void* /*object*/) { return 0; }

// interim: no effect is ever loaded, so none is deleted.
void gsound_delete_sfx(Sound* /*sound*/) {}

// interim: no music is played yet.
void gsound_background_pause() {}

// interim: no music is played yet.
void gsound_background_unpause() {}

// interim: no sound effects play until the sound layer is built.
void gsound_button_press_sound(int /*button*/, int /*key*/) {}
void gsound_button_release_sound(int /*button*/, int /*key*/) {}

// interim: no speech plays until the sound layer is built.
int gsound_speech_play(const char* /*name*/, int /*a*/, int /*b*/, int /*c*/) { return -1; }

// interim: no speech plays until the sound layer is built.
int gsound_speech_play_preloaded() { return -1; }

// interim: no speech plays until the sound layer is built.
void gsound_speech_stop() {}

// interim: no speech ends, so the callback is never run.
void gsound_speech_callback_set(void (* /*callback*/)()) {}
