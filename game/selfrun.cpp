/*
 * Plays back and records demos: a fresh game on one map whose input is read from or written to a
 * recording, described by a small file that holds the recording's name, the map and the stop key.
 * A prep function checks its arguments and moves the shared state from idle to playback or
 * recording; the matching play or record function does nothing in another state and ends back at
 * idle. The main_selfrun functions join the two steps, with run_demo taking down the main menu and
 * setting up the game between them.
 */
#include "game/selfrun.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "files/db.h"
#include "files/xfile.h"
#include "game/game.h"
#include "game/game_input.h"
#include "game/main.h"
#include "game/roll.h"
#include "platform/debug.h"
#include "platform/dialog.h"
#include "platform/input.h"
#include "platform/mouse.h"
#include "platform/vcr.h"
#include "screens/mainmenu.h"
#include "sound/gmovie.h"
#include "sound/gsound.h"
#include "world/map.h"
#include "world/object.h"
#include "world/palette.h"
#include "world/proto.h"

namespace {

constexpr char kFolder[] = "selfrun\\";
constexpr char kDemoCharacter[] = "premade\\combat.gcd";
constexpr int kIntroMovie = 1;
constexpr int kPlaybackStopFlags = VCR_STOP_ON_KEY | VCR_STOP_ON_MOUSE_BUTTON;
constexpr int kMapListColor = 0x10104;

int state = SELFRUN_IDLE;
// Whose turn it is in main_selfrun_play: 0 for a demo, 1 for the movie.
int alternate = 0;
// Set when the recording's stop key came, in whichever loop or wait read it.
bool stop_pressed = false;

// Called when playback ends. The idle state is what ends the loop in selfrun_play, and the quit
// state makes the game's other loops leave too.
void playback_done(int /*reason*/) {
  game_quit_state = 2;
  state = SELFRUN_IDLE;
}

// The recording's stop key, answered by the input layer wherever input is
// read (a combat's turns and the screens run loops of their own): the
// recording ends and so does the game, which every loop leaves.
void stop_recording() {
  vcr_stop();
  game_quit_state = 2;
  stop_pressed = true;
}

void wait_for_buttons_up() {
  while (mouse_get_buttons() != 0) get_input();
}

// Runs a whole game on the demo's map around a playback or a recording.
void run_demo(SelfrunData* data, void (*run)(SelfrunData*)) {
  main_menu_hide(1);
  main_menu_destroy();
  gsound_background_stop();
  // Playback and recording both come through here and start from the same seed, so that the
  // recorded input meets the same random numbers.
  random_reseed(int(kSelfrunSeed));
  game_reset();
  proto_dude_init(kDemoCharacter);
  main_load_new_map(data->map);
  run(data);
  palette_fade_to(white_palette);
  obj_hide(obj_dude, nullptr);
  map_exit();
  game_reset();
  main_menu_create();
}

// A name field of the record: at most 12 characters.
bool fits(const char* text) { return std::strlen(text) < size_t(kSelfrunNameSize); }

}  // namespace

int selfrun_state() { return state; }

// A failed listing counts as an empty one, so the result is 0 with a count of 0. The names are
// given back through selfrun_free_list.
int selfrun_get_list(char*** names, int* count) {
  if (names == nullptr || count == nullptr) return -1;
  std::string pattern = std::string(kFolder) + "*.sdf";
  *count = db_get_file_list(pattern.c_str(), names, nullptr, 0);
  if (*count < 0) *count = 0;
  return 0;
}

int selfrun_free_list(char*** names) {
  if (names == nullptr) return -1;
  db_free_file_list(names, nullptr);
  return 0;
}

int selfrun_load_data(const char* path, SelfrunData* data) {
  XFile* stream = db_fopen(path, "rb");
  if (stream == nullptr) return -1;
  int rc = db_fread_byte_count(stream, reinterpret_cast<uint8_t*>(data->recording),
                               kSelfrunNameSize) == 0 &&
                   db_fread_byte_count(stream, reinterpret_cast<uint8_t*>(data->map),
                                       kSelfrunNameSize) == 0 &&
                   db_fread_int(stream, &data->stop_key) == 0
               ? 0
               : -1;
  db_fclose(stream);
  // The names are used as file names: they end inside their fields.
  data->recording[kSelfrunNameSize - 1] = '\0';
  data->map[kSelfrunNameSize - 1] = '\0';
  return rc;
}

int selfrun_save_data(const char* path, const SelfrunData* data) {
  // The folder lands under the patch folder, the save root.
  xfile_make_dirs(kFolder);
  XFile* stream = db_fopen(path, "wb");
  if (stream == nullptr) return -1;
  int rc = db_fwrite_byte_count(stream, reinterpret_cast<const uint8_t*>(data->recording),
                                kSelfrunNameSize) == 0 &&
                   db_fwrite_byte_count(stream, reinterpret_cast<const uint8_t*>(data->map),
                                        kSelfrunNameSize) == 0 &&
                   db_fwrite_int(stream, data->stop_key) == 0
               ? 0
               : -1;
  // Buffered data may reach the disk only on closing, so a failed close counts as a failed save.
  if (db_fclose(stream) != 0) rc = -1;
  return rc;
}

// The state changes only after the file was loaded, so a failure leaves it idle and a later
// attempt is possible.
int selfrun_prep_playback(const char* file_name, SelfrunData* data) {
  if (file_name == nullptr || data == nullptr) return -1;
  if (vcr_status() != VCR_STATE_IDLE || state != SELFRUN_IDLE) return -1;
  std::string path = std::string(kFolder) + file_name;
  if (selfrun_load_data(path.c_str(), data) != 0) return -1;
  state = SELFRUN_PLAYBACK;
  return 0;
}

void selfrun_play(SelfrunData* data) {
  if (state != SELFRUN_PLAYBACK) return;
  std::string path = std::string(kFolder) + data->recording;
  // Here 0 means that playback did not start; the state must go back to idle or later preparations
  // would be refused.
  if (vcr_play(path.c_str(), kPlaybackStopFlags, playback_done) == 0) {
    state = SELFRUN_IDLE;
    return;
  }
  bool hidden = mouse_hidden() != 0;
  if (hidden) mouse_show();
  while (state == SELFRUN_PLAYBACK) {
    int key = get_input();
    // The stop key ended the recording and was no command to the game, so it is not passed on in
    // playback either.
    if (key != data->stop_key) game_handle_input(key, 0);
  }
  // A mouse button can end playback; waiting for its release keeps that press from carrying over
  // into the menu.
  wait_for_buttons_up();
  if (hidden) mouse_hide();
}

int selfrun_prep_recording(const char* name, const char* map, SelfrunData* data) {
  if (name == nullptr || map == nullptr || data == nullptr) return -1;
  if (vcr_status() != VCR_STATE_IDLE || state != SELFRUN_IDLE) return -1;
  // The recording's name with ".vcr" must fit its 13-byte field, and the
  // map's name its own.
  if (name[0] == '\0' || std::strlen(name) > size_t(kSelfrunRecordingNameMax) || !fits(map) ||
      std::strpbrk(name, "\\/:.") != nullptr) {
    return -1;
  }
  // The name fields are saved at full width, so the bytes after each name must be zero.
  std::memset(data, 0, sizeof(*data));
  std::snprintf(data->recording, sizeof(data->recording), "%s.vcr", name);
  std::snprintf(data->map, sizeof(data->map), "%s", map);
  data->stop_key = kSelfrunStopKey;
  std::string path = std::string(kFolder) + name + ".sdf";
  if (selfrun_save_data(path.c_str(), data) != 0) return -1;
  state = SELFRUN_RECORDING;
  return 0;
}

void selfrun_record(SelfrunData* data) {
  if (state != SELFRUN_RECORDING) return;
  std::string path = std::string(kFolder) + data->recording;
  if (vcr_record(path.c_str()) != 0) {
    bool hidden = mouse_hidden() != 0;
    if (hidden) mouse_show();
    stop_pressed = false;
    // The key is watched only while recording; it is unregistered after the loop, or it would go
    // on ending games.
    register_stop_key(data->stop_key, stop_recording);
    for (;;) {
      int key = get_input();
      // The stop handler runs inside get_input, so the flag is tested straight after it and the
      // last key is not handed to the game.
      if (stop_pressed) break;
      game_handle_input(key, 0);
    }
    register_stop_key(-1, nullptr);
    if (hidden) mouse_hide();
  }
  state = SELFRUN_IDLE;
}

// Demos and the movie take turns: with two demos the calls give demo 0, movie, demo 1, movie, demo
// 0. Without demos the movie plays each time. The position moves on even if a demo fails to load,
// so a bad file does not block the rest.
int main_selfrun_play() {
  if (alternate == 1 || main_selfrun_count <= 0) {
    main_menu_hide(1);
    gmovie_play(kIntroMovie, kGameMoviePauseMusic);
  } else {
    SelfrunData data = {};
    if (selfrun_prep_playback(main_selfrun_list[main_selfrun_position], &data) == 0) {
      run_demo(&data, selfrun_play);
    }
    main_selfrun_position = (main_selfrun_position + 1) % main_selfrun_count;
  }
  alternate = 1 - alternate;
  return alternate;
}

int main_selfrun_record() {
  char** maps = nullptr;
  int count = db_get_file_list("maps\\*.map", &maps, nullptr, 0);
  if (count <= 0) return 0;
  int chosen = win_list_select("Select Map", maps, count, nullptr, 80, 80, kMapListColor);
  bool armed = false;
  SelfrunData data = {};
  if (chosen != -1) {
    char name[kSelfrunNameSize] = "";
    if (win_get_str(name, kSelfrunRecordingNameMax,
                    "Enter name for recording (8 characters max, no extension):", 100, 100) == 0) {
      armed = selfrun_prep_recording(name, maps[chosen], &data) == 0;
    }
  }
  // The list can go now, because the preparation copied the chosen map's name into the record.
  db_free_file_list(&maps, nullptr);
  if (!armed) return 0;
  run_demo(&data, selfrun_record);
  return main_selfrun_list_rebuild();
}
