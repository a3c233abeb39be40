/*
 * Plays a cutscene in a full-screen window and afterwards puts back the text settings, the cursor
 * and paused music. gmovie_play checks the number and marks the time of playing; play finds the
 * file for the configured language, sets up subtitles and polls input until the movie ends, the
 * game quits, or a key or click stops it. A table of movies already played is kept alongside, and
 * that is what gmovie_save and gmovie_load carry. gmovie_init comes first, as it gives the movie
 * library its volume and subtitle lookup.
 */
#include "sound/gmovie.h"

#include <strings.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "files/config.h"
#include "files/db.h"
#include "game/game.h"
#include "game/main.h"
#include "int/wintext.h"
#include "platform/color.h"
#include "platform/debug.h"
#include "platform/host/host.h"
#include "platform/input.h"
#include "platform/mouse.h"
#include "platform/svga.h"
#include "platform/text.h"
#include "platform/win.h"
#include "sound/gsound.h"
#include "sound/movie.h"
#include "sound/moviefx.h"
#include "ui/gmouse.h"
#include "world/cycle.h"
#include "world/palette.h"

namespace {

struct GameMovieFile {
  const char* file;
  const char* subtitle_palette;  // null: the default
};

// The position is the movie's number and also its index in the saved played table, so reordering
// or inserting entries changes what callers and existing saves mean.
constexpr GameMovieFile kMovies[kGameMovieCount] = {
    {"qmlogo.mve", nullptr},
    {"intro.mve", "art\\cuts\\introsub.pal"},
    {"elder.mve", "art\\cuts\\eldersub.pal"},
    {"vsuit.mve", nullptr},
    {"vfailed.mve", "art\\cuts\\vltmrsub.pal"},
    {"vdestroy.mve", nullptr},
    {"car.mve", nullptr},
    {"carsales.mve", nullptr},
    {"timeout.mve", "art\\cuts\\vltmrsub.pal"},
    {"tanker.mve", nullptr},
    {"citadel.mve", nullptr},
    {"derrick.mve", nullptr},
    {"vltimer1.mve", "art\\cuts\\vltmrsub.pal"},
    {"vltimer2.mve", "art\\cuts\\vltmrsub.pal"},
    {"vltimer3.mve", "art\\cuts\\vltmrsub.pal"},
    {"vltimer4.mve", "art\\cuts\\vltmrsub.pal"},
    {"credits.mve", "art\\cuts\\crdtssub.pal"},
};
constexpr const char* kDefaultSubtitlePalette = "art\\cuts\\subtitle.pal";
constexpr const char* kGamePalette = "color.pal";
constexpr int kSubtitleFont = 101;
constexpr int kWindowModal = 0x10;
// Movie layer flags: centred direct output, and with subtitles.
constexpr int kLayerFlags = kMovieSetCentred;
constexpr int kLayerFlagsSubtitled = kMovieSetCentred | kMovieSetSubtitles;
constexpr int kPathSize = 260;

uint8_t played[kGameMovieCount];
bool playing = false;
// Set while a fade-out has not been undone; kGameMovieFadeIn or gmovie_unfade_palette clears it.
bool faded = false;
char subtitle_path[kPathSize];

bool exists(const char* path) {
  XFile* f = db_fopen(path, "rb");
  if (f == nullptr) return false;
  db_fclose(f);
  return true;
}

// Null when the setting is missing: find_movie then gives up, while gmovie_subtitle_path falls
// back to English.
const char* language() {
  char* value = nullptr;
  if (!config_get_string(&game_config, "system", "language", &value)) return nullptr;
  return value;
}

// The movie's file for the current language into path: false when it is
// missing (a message was logged).
bool find_movie(int movie, char* path, size_t size) {
  const char* lang = language();
  if (lang == nullptr) {
    debug_printf("\ngmovie_play() - Error: Unable to determine language!\n");
    return false;
  }
  const char* file = kMovies[movie].file;
  // Another language tries its own folder first: "german" and movie 1 look for
  // art\german\cuts\intro.mve, then art\cuts\intro.mve. A path cut short by the buffer is not
  // tried.
  if (strcasecmp(lang, "english") != 0) {
    const int n = std::snprintf(path, size, "art\\%s\\cuts\\%s", lang, file);
    if (n > 0 && size_t(n) < size && exists(path)) return true;
  }
  std::snprintf(path, size, "art\\cuts\\%s", file);
  if (exists(path)) return true;
  debug_printf("\ngmovie_play() - Error: Unable to open %s\n", path);
  return false;
}

// Holds the program until no mouse button is down.
void wait_for_release() {
  for (;;) {
    int x, y, buttons = 0;
    mouse_get_raw_state(&x, &y, &buttons);
    if ((buttons & 3) == 0) return;
    host_delay(1);
  }
}

// The window library hands out the colour as an index but takes it as three fractions. The index
// becomes 5 bits each of red, green and blue, so 0x7c00 gives 1, 0, 0.
void restore_text_colour(int index) {
  const int rgb = color_to_rgb555(index);
  windowSetTextColor(float((rgb >> 10) & 31) / 31.0f, float((rgb >> 5) & 31) / 31.0f,
                     float(rgb & 31) / 31.0f);
}

int play(int movie, int flags) {
  debug_printf("\nPlaying movie: %s\n", kMovies[movie].file);
  char path[kPathSize];
  // Comes before anything is changed, so a missing movie leaves screen and music as they were.
  if (!find_movie(movie, path, sizeof path)) return -1;
  if (flags & kGameMovieFadeOut) {
    palette_fade_to(black_palette);
    faded = true;
  }
  const int window = win_add(0, 0, 640, 480, 0, kWindowModal);
  if (window == -1) return -1;
  // Stop wins when both music flags are given; the end of this function tests the same way, so
  // stopped music is not unpaused.
  if (flags & kGameMovieStopMusic) {
    gsound_background_stop();
  } else if (flags & kGameMoviePauseMusic) {
    gsound_background_pause();
  }
  win_show(window);

  int subtitles_on = 0;
  config_get_value(&game_config, "preferences", "subtitles", &subtitles_on);
  // Needs both the preference at exactly 1 and a subtitle file that exists; otherwise palette,
  // font and text colour are left alone.
  const bool subtitles = subtitles_on == 1 && exists(gmovie_subtitle_path(path));
  movieSetFlags(subtitles ? kLayerFlagsSubtitled : kLayerFlags);
  // The window library's font and the font text is drawn in now: they can
  // differ (start-up selects the game's font directly), and the screens after
  // the movie draw in the second.
  int old_colour = 0, old_font = 0, old_text_font = 0;
  if (subtitles) {
    const char* pal = kMovies[movie].subtitle_palette;
    color_load_table(pal != nullptr ? pal : kDefaultSubtitlePalette);
    old_colour = windowGetTextColor();
    old_font = windowGetFont();
    old_text_font = text_get_font();
    windowSetTextColor(1.0f, 1.0f, 1.0f);
    windowSetFont(kSubtitleFont);
  }

  const bool cursor_shown = mouse_hidden() == 0;
  // A hidden mouse is shown with the empty cursor, so the mouse_hide below has a matching
  // mouse_show in either case.
  if (!cursor_shown) {
    gmouse_set_cursor(kMouseCursorNone);
    mouse_show();
  }
  // A click that started the movie may still be held. Without this wait the loop below would take
  // its release as a click to skip.
  wait_for_release();
  mouse_hide();

  cycle_disable();
  moviefx_start(path);
  svga_clear_screen();
  moviePlay(window, path);

  bool pressed = false;
  while (moviePlaying() && game_quit_state == 0) {
    const int key = get_input();
    // Mouse events are passed over here because the buttons are followed separately below.
    if (key != -1 && key != kKeyMouse) break;
    int x, y, buttons = 0;
    mouse_get_raw_state(&x, &y, &buttons);
    // A click counts on release, so the button is already up when the next screen takes over.
    if (buttons & 3) {
      pressed = true;
    } else if (pressed) {
      break;
    }
  }

  movieStop();
  moviefx_stop();
  movieUpdate();
  // Goes black before the colour table and window change, and stays black on return unless
  // kGameMovieFadeIn is given.
  palette_set(black_palette);
  // Set for a movie that was skipped too, but not when the file or window failed.
  played[movie] = 1;
  cycle_enable();
  gmouse_set_cursor(kMouseCursorArrow);
  if (cursor_shown) mouse_show();

  bool game_palette = false;
  if (subtitles) {
    color_load_table(kGamePalette);
    game_palette = true;
    windowSetFont(old_font);
    text_set_font(old_text_font);
    restore_text_colour(old_colour);
  }
  win_delete(window);
  if ((flags & kGameMoviePauseMusic) && !(flags & kGameMovieStopMusic)) {
    gsound_background_unpause();
  }
  if (flags & kGameMovieFadeIn) {
    // Subtitles have already brought the game's table back above, so it is loaded here only
    // without them. It must be in place before the fade towards color_palette.
    if (!game_palette) color_load_table(kGamePalette);
    palette_fade_to(color_palette);
    faded = false;
  }
  return 0;
}

}  // namespace

int gmovie_init() {
  movieSetVolume(gsound_background_is_enabled() != 0 ? gsound_background_volume_get() : 0);
  // The same function play uses to test for subtitles, so both look for the same file.
  movieSetSubtitleFunc(gmovie_subtitle_path);
  gmovie_reset();
  return 0;
}

void gmovie_reset() {
  std::memset(played, 0, sizeof played);
  playing = false;
  faded = false;
}

void gmovie_exit() {}

// The range check guards both tables indexed by the number. The playing mark is cleared on failure
// as well.
int gmovie_play(int movie, int flags) {
  if (movie < 0 || movie >= kGameMovieCount) return -1;
  playing = true;
  const int r = play(movie, flags);
  playing = false;
  return r;
}

int gmovie_played(int movie) {
  if (movie < 0 || movie >= kGameMovieCount) return 0;
  // Loaded bytes are not checked, so any value other than 1 reads as not played.
  return played[movie] == 1 ? 1 : 0;
}

int gmovie_is_playing() { return playing ? 1 : 0; }

void gmovie_unfade_palette() {
  if (!faded) return;
  palette_fade_to(color_palette);
  faded = false;
}

// Keeps only the bare name: with "english", art\cuts\intro.mve gives text\english\cuts\intro.SVE.
// The result is one shared buffer that the next call overwrites.
const char* gmovie_subtitle_path(const char* movie_path) {
  const char* lang = language();
  if (lang == nullptr) lang = "english";
  const char* name = movie_path != nullptr ? movie_path : "";
  const char* slash = std::strrchr(name, '\\');
  if (slash != nullptr) name = slash + 1;
  char file[kPathSize];
  std::snprintf(file, sizeof file, "%s", name);
  char* dot = std::strrchr(file, '.');
  if (dot != nullptr) *dot = '\0';
  const int n =
      std::snprintf(subtitle_path, sizeof subtitle_path, "text\\%s\\cuts\\%s.SVE", lang, file);
  // A path that does not fit names no file.
  if (n < 0 || size_t(n) >= sizeof subtitle_path) subtitle_path[0] = '\0';
  return subtitle_path;
}

// Writes one byte per movie with no count in front, so a change of kGameMovieCount shifts whatever
// follows in the stream.
int gmovie_save(XFile* stream) { return db_fwrite_byte_count(stream, played, kGameMovieCount); }

int gmovie_load(XFile* stream) { return db_fread_byte_count(stream, played, kGameMovieCount); }
