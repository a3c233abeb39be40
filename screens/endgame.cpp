// The end-game slides and the finale: each slide a still picture or the
// panning one, under its own palette, with its narration and subtitles; then
// the finale's music, the credits and the closing question.
#include "screens/endgame.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "files/config.h"
#include "files/message.h"
#include "game/game.h"
#include "game/game_input.h"
#include "game/main.h"
#include "int/windowpix.h"
#include "platform/color.h"
#include "platform/debug.h"
#include "platform/grbuf.h"
#include "platform/input.h"
#include "platform/mouse.h"
#include "platform/text.h"
#include "platform/win.h"
#include "screens/credits.h"
#include "sound/gsound.h"
#include "ui/dbox.h"
#include "ui/gmouse.h"
#include "world/art.h"
#include "world/cycle.h"
#include "world/map.h"
#include "world/palette.h"

namespace {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
// The pan moves the view across one screen width.
constexpr int kPanEnd = kScreenWidth;
constexpr int kPanMinWidth = 2 * kScreenWidth;
constexpr uint32_t kPanPixelMs = 16;

constexpr int kSlideFont = 101;
constexpr uint32_t kSilentSlideMs = 3000;
constexpr uint32_t kSlidePauseMs = 500;
// A pass of the slides' loops lasts at least this long.
constexpr uint32_t kSlidePassMs = 16;

constexpr int kSubtitleWidth = 540;
constexpr int kSubtitleColor = color_rgb555(31, 31, 31);
constexpr int kMaxSubtitleRows = 64;
// Seconds a subtitle character lasts when the narration did not load.
constexpr double kSilentCharacterSeconds = 0.08;

constexpr const char* kNarratorFolder = "narrator\\";
constexpr const char* kSlidePaletteFolder = "art\\intrface";
constexpr size_t kSlidePaletteNameMax = 8;
constexpr const char* kGamePalette = "color.pal";

// The finale's music: the first track, then the one that loops after it.
constexpr const char* kFinaleMusic = "akiss";
constexpr const char* kFinaleLoopMusic = "10labone";
constexpr uint32_t kFinaleWaitMs = 3000;
constexpr const char* kCreditsFile = "credits.txt";

constexpr int kFinalMessage = 30;
constexpr int kFinalBoxX = 169;
constexpr int kFinalBoxY = 117;
constexpr int kFinalBoxColor = color_rgb555(31, 18, 8);

// State shared by the slide functions and the speech callback. endgameSlideshowInit records the
// font, mouse and world settings here and endgameSlideshowExit puts them back; the narration and
// subtitle fields start afresh with each slide's narration.
struct Slideshow {
  std::vector<EndgameSlide> slides;
  int window = -1;
  int old_font = 0;
  bool mouse_was_hidden = false;
  bool world_was_on = false;
  bool subtitles_on = false;
  std::string subtitle_folder;
  // The narration prepared or playing.
  bool narration_loaded = false;
  bool narration_playing = false;
  uint32_t narration_ms = 0;
  uint32_t narration_start = 0;
  bool speech_ended = false;
  EndgameSubtitles subtitles;
  size_t subtitle_line = 0;
  bool subtitles_done = false;
};

Slideshow show;
bool music_ended = false;

// The slides and the finale are screens of their own: without the window
// system (a program without a screen) there is nothing to show them on.
bool no_screen(const char* what) {
  if (win_active() != 0) return false;
  debug_printf("\nendgame: no screen for the %s", what);
  return true;
}

// Keeps taking input until the buttons are up, so a click that ended one slide is not still held
// when the next one starts.
void wait_for_buttons_up() {
  while (mouse_get_buttons() != 0) get_input();
}

bool subtitles_prepared() { return show.subtitles_on && !show.subtitles.lines.empty(); }

void endgameSpeechEnded() { show.speech_ended = true; }

void endgameMusicEnded() { music_ended = true; }

// Polls the flag that endgameMusicEnded sets, so the second track is started from a background
// process and not inside the sound callback. It then clears the callback and removes itself, since
// the looping track needs no successor.
void endgameMusicTicker() {
  if (!music_ended) return;
  music_ended = false;
  gsound_background_play(kFinaleLoopMusic, kGsoundLoadLimitFirst, kGsoundStreamed, kGsoundLoop);
  gsound_background_callback_set(nullptr);
  remove_bk_process(endgameMusicTicker);
}

void endgameFreeSubtitles() {
  show.subtitles = EndgameSubtitles{};
  show.subtitle_line = 0;
  show.subtitles_done = false;
}

void endgameFreeSlides() { show.slides.clear(); }

void endgameLoadSlides() {
  if (endgame_read_slides(kEndgameSlidesFile, game_global_vars_count(), &show.slides) != 0) {
    debug_printf("\nendgame: no %s, no slides", kEndgameSlidesFile);
  }
}

void endgameLoadSubtitles(const char* path) {
  if (endgame_read_subtitles(path, &show.subtitles) != 0) endgameFreeSubtitles();
}

void endgameNarrationStop() {
  gsound_speech_stop();
  show.narration_playing = false;
  show.narration_loaded = false;
}

// Prepares a slide's narration and subtitles without starting them; endgameNarrationBegin does
// that later. The old narration is stopped before speech_ended is cleared, so an end reported
// during the stop is not taken for the end of the new one.
void endgameNarratorStart(const std::string& name) {
  endgameNarrationStop();
  endgameFreeSubtitles();
  show.speech_ended = false;
  show.narration_ms = 0;
  const std::string speech = kNarratorFolder + name;
  show.narration_loaded =
      gsound_speech_play(speech.c_str(), kGsoundLoadOnly, kGsoundStreamed, kGsoundPlayOnce) == 0;
  const int seconds = show.narration_loaded ? gsound_speech_length_get() : 0;
  show.narration_ms = uint32_t(std::max(seconds, 0)) * 1000u;
  if (!show.subtitles_on) return;
  const std::string path = show.subtitle_folder + name + ".txt";
  endgameLoadSubtitles(path.c_str());
  if (show.subtitles.lines.empty()) return;
  // The speech time is spread evenly over the text: 12 seconds for 240 characters give 0.05
  // seconds each.
  const double per_character = show.narration_loaded
                                   ? double(seconds) / double(show.subtitles.characters)
                                   : kSilentCharacterSeconds;
  endgame_time_subtitles(&show.subtitles, per_character);
}

// Starts the subtitle clock even when no speech was loaded, so that subtitles can run on their
// own. The slide functions call it some time after endgameNarratorStart, which is why the clock is
// not set there.
void endgameNarrationBegin() {
  show.narration_start = get_time();
  show.subtitle_line = 0;
  show.subtitles_done = false;
  if (show.narration_loaded) show.narration_playing = gsound_speech_play_preloaded() == 0;
}

// The current subtitle line, wrapped to 540 pixels, bottom-aligned at the
// picture's foot, each row centred on a black box of its width.
void endgameDrawSubtitle(uint8_t* picture) {
  if (!subtitles_prepared() || show.subtitles_done) return;
  const uint32_t elapsed = elapsed_time(show.narration_start);
  // A line stays up to and including its end time: one that ends at 3000 ms goes at 3001. Passing
  // the last line sets subtitles_done, which also ends a still slide.
  if (show.subtitle_line < show.subtitles.lines.size() &&
      elapsed > show.subtitles.end_ms[show.subtitle_line]) {
    show.subtitle_line++;
  }
  if (show.subtitle_line >= show.subtitles.lines.size()) {
    show.subtitles_done = true;
    return;
  }
  const std::string& text = show.subtitles.lines[show.subtitle_line];
  uint16_t starts[kMaxSubtitleRows + 1];
  // Goes in as the room in starts and comes back as the number of offsets, one more than the rows:
  // three offsets bound two rows.
  uint16_t count = kMaxSubtitleRows + 1;
  if (windowWordWrap(text.c_str(), kSubtitleWidth, starts, &count) == -1 || count < 2) return;
  const int rows = count - 1;
  const int h = text_height();
  // Looked up at each draw because a slide can load a colour table of its own.
  const int color = color_table[kSubtitleColor];
  int y = kScreenHeight - rows * h;
  for (int i = 0; i < rows; i++, y += h) {
    std::string row = text.substr(starts[i], size_t(starts[i + 1] - starts[i]));
    while (!row.empty() && (row.back() == ' ' || row.back() == '\n')) row.pop_back();
    row.erase(0, row.find_first_not_of(' ') == std::string::npos ? row.size()
                                                                 : row.find_first_not_of(' '));
    const int w = std::min(text_width(row.c_str()), kScreenWidth);
    // An empty row has no width and draws nothing, yet y still moves on, so it leaves a gap. A row
    // that starts above the picture is skipped, as its offset would lie before the buffer.
    if (y < 0 || w <= 0) continue;
    const int x = (kScreenWidth - w) / 2;
    buf_fill(picture + size_t(y) * kScreenWidth + size_t(x), w, h, kScreenWidth, color_table[0]);
    text_to_buf(picture + size_t(y) * kScreenWidth + size_t(x), row.c_str(), w, kScreenWidth,
                color);
  }
}

// The slide picture's palette: art\intrface\<name>.pal after the art
// list's base name without its extension; nothing for a longer name.
void endgameLoadSlidePalette(int type, int index) {
  char base[kArtNameSize];
  if (art_get_base_name(type, index, base) == -1) return;
  std::string name = base;
  const size_t dot = name.find('.');
  if (dot != std::string::npos) name.resize(dot);
  if (name.size() > kSlidePaletteNameMax) return;
  char path[64];
  std::snprintf(path, sizeof(path), "%s\\%s.pal", kSlidePaletteFolder, name.c_str());
  color_load_table(path);
}

// Takes over the screen, sound and mouse for the slides. The fade to black comes before the window
// is added, so that the first slide can come up from a dark screen under its own palette.
// endgameSlideshowExit must follow even when win_add fails, because the world, font and mouse have
// been changed by then.
void endgameSlideshowInit() {
  endgameLoadSlides();
  gsound_background_stop();
  show.world_was_on = map_disable_world_processing() != 0;
  gmouse_set_cursor(kMouseCursorNone);
  show.mouse_was_hidden = mouse_hidden() != 0;
  if (show.mouse_was_hidden) mouse_show();
  show.old_font = text_get_font();
  text_set_font(kSlideFont);
  palette_fade_to(black_palette);
  show.window = win_add(0, 0, kScreenWidth, kScreenHeight, color_table[0], kWinOnTop);
  gsound_speech_callback_set(endgameSpeechEnded);
  int subtitles = 0;
  config_get_value(&game_config, "preferences", "subtitles", &subtitles);
  show.subtitles_on = subtitles != 0;
  if (show.subtitles_on) {
    char* language = nullptr;
    if (config_get_string(&game_config, "system", "language", &language) != 1 ||
        language == nullptr) {
      // Without a language setting the folder is text\english\cuts\, to which endgameNarratorStart
      // adds the narrator's name and .txt.
      language = const_cast<char*>("english");
    }
    char folder[128];
    std::snprintf(folder, sizeof(folder), "text\\%s\\cuts\\", language);
    show.subtitle_folder = folder;
  }
}

void endgameSlideshowExit() {
  endgameNarrationStop();
  endgameFreeSubtitles();
  endgameFreeSlides();
  text_set_font(show.old_font);
  gsound_speech_callback_set(nullptr);
  // The window goes while the palette is still black, so the last slide is not seen in the game's
  // colours.
  if (show.window != -1) win_delete(show.window);
  show.window = -1;
  if (show.mouse_was_hidden) mouse_hide();
  gmouse_set_cursor(kMouseCursorArrow);
  color_load_table(kGamePalette);
  palette_fade_to(color_get_palette());
  cycle_enable();
  if (show.world_was_on) map_enable_world_processing();
}

// Shows one picture until a key, the end of the speech, the end of the subtitles or the silent
// time limit. A picture that is missing or smaller than the screen is passed over without
// narration. The picture is drawn before its palette fades in, so the screen has to be black on
// entry; the closing fade leaves it so for the next slide.
void endgameStillSlide(int fid, const std::string& narrator) {
  CacheEntry* handle = nullptr;
  int width = 0, height = 0;
  const uint8_t* art = art_lock_frame_data_size(fid, &handle, &width, &height);
  if (art == nullptr) return;
  if (width < kScreenWidth || height < kScreenHeight) {
    debug_printf("\nendgame: slide picture %d is %dx%d, skipped", art_fid_index(fid), width,
                 height);
    art_unlock(handle);
    return;
  }
  uint8_t* screen = win_get_buf(show.window);
  buf_to_buf(art, kScreenWidth, kScreenHeight, width, screen, kScreenWidth);
  win_draw(show.window);
  endgameLoadSlidePalette(art_fid_type(fid), art_fid_index(fid));

  endgameNarratorStart(narrator);
  palette_fade_to(color_get_palette());
  pause_for_ms(kSlidePauseMs);
  endgameNarrationBegin();
  // Without a narration that plays or subtitles that end, the slide stands
  // for a while; a narration that loaded but would not start counts as none
  // (nothing would end the slide).
  const bool timed = !show.narration_playing && !subtitles_prepared();

  const uint32_t start = get_time();
  bool keyed = false;
  for (;;) {
    const uint32_t pass = get_time();
    if (get_input() != -1) {
      keyed = true;
      break;
    }
    if (show.speech_ended || show.subtitles_done) break;
    if (timed && elapsed_time(start) >= kSilentSlideMs) break;
    // The last pass drew its subtitle into this buffer, so the clean picture is copied in again;
    // art therefore stays locked until the loop ends.
    buf_to_buf(art, kScreenWidth, kScreenHeight, width, screen, kScreenWidth);
    endgameDrawSubtitle(screen);
    win_draw(show.window);
    input_finish_pass(pass, kSlidePassMs);
  }
  art_unlock(handle);

  endgameNarrationStop();
  if (!keyed) pause_for_ms(kSlidePauseMs);
  palette_fade_to(black_palette);
  wait_for_buttons_up();
}

// Moves a screen-wide view over a wide picture, brightening at the start and darkening towards the
// end. A direction of -1 runs from right to left, any other value from left to right. The end of
// the speech does not stop it; a key or the last step does.
void endgamePanSlide(int direction, const std::string& narrator) {
  const int fid = art_id(kArtInterface, kEndgamePanArt, 0, 0, 0);
  CacheEntry* handle = nullptr;
  int width = 0, height = 0;
  const uint8_t* art = art_lock_frame_data_size(fid, &handle, &width, &height);
  if (art == nullptr) return;
  if (width < kPanMinWidth || height < kScreenHeight) {
    debug_printf("\nendgame: pan picture is %dx%d, skipped", width, height);
    art_unlock(handle);
    return;
  }
  endgameLoadSlidePalette(kArtInterface, kEndgamePanArt);
  // Each scaled palette is worked out from this full-brightness copy, so rounding losses do not
  // add up from step to step.
  uint8_t kept[768];
  std::memcpy(kept, color_get_palette(), sizeof(kept));
  palette_set(black_palette);
  endgameNarratorStart(narrator);

  // A picture 1280 wide gives d = 640 and f = 160: the view brightens over the first 160 positions
  // and darkens over the last 160.
  const int d = width - kScreenWidth;
  const int f = d / 4;
  const uint32_t step_ms = endgame_pan_step_ms(
      d, show.narration_playing || show.narration_loaded ? show.narration_ms : 0);
  const int dir = direction == -1 ? -1 : 1;
  // Step s shows position s (from the left) or 640 - s (from the right);
  // the steps that fell due since the last pass are taken together and the
  // last of them shown, so that the pan keeps its pace however long a pass
  // (or a palette change, which waits for the display) takes.
  constexpr int kSteps = kPanEnd + 1;
  bool narrating = false;
  uint8_t* screen = win_get_buf(show.window);
  uint8_t scaled[768];
  int last_scale = -1;
  int steps = 0;
  const uint32_t start = get_time();
  while (steps < kSteps) {
    const uint32_t pass = get_time();
    if (get_input() != -1) break;
    // With 16 ms steps, 100 ms give 100 / 16 + 1 = 7, which shows position 6 from the left or 634
    // from the right. The cap at kSteps keeps a late pass from moving the view beyond its last
    // position.
    const int due = int(std::min<int64_t>(kSteps, int64_t(elapsed_time(start)) / step_ms + 1));
    if (due > steps) {
      steps = due;
      const int position = dir == 1 ? steps - 1 : kPanEnd - (steps - 1);
      // The narration starts once the pan has moved F pixels.
      if (!narrating && steps >= f) {
        endgameNarrationBegin();
        narrating = true;
      }
      buf_to_buf(art + position, kScreenWidth, kScreenHeight, width, screen, kScreenWidth);
      if (narrating) endgameDrawSubtitle(screen);
      win_draw(show.window);
      // Repeats the scale rule of endgame_pan_palette to tell whether the palette would change, so
      // the two must agree. With f = 160, positions 160 to 480 share one scale and need a single
      // palette change.
      const int scale = position < f ? position : (position > kPanEnd - f ? kPanEnd - position : f);
      if (scale != last_scale) {
        endgame_pan_palette(kept, position, f, scaled);
        palette_set(scaled);
        last_scale = scale;
      }
    } else if (narrating) {
      // No new step is due, but the subtitle may have changed, so the same position is drawn
      // again.
      buf_to_buf(art + (dir == 1 ? steps - 1 : kPanEnd - (steps - 1)), kScreenWidth, kScreenHeight,
                 width, screen, kScreenWidth);
      endgameDrawSubtitle(screen);
      win_draw(show.window);
    }
    input_finish_pass(pass, std::min(step_ms, kSlidePassMs));
  }
  art_unlock(handle);
  endgameNarrationStop();
  palette_fade_to(black_palette);
  buf_fill(screen, kScreenWidth, kScreenHeight, kScreenWidth, color_table[0]);
  win_draw(show.window);
  wait_for_buttons_up();
}

}  // namespace

// Slows the pan to make room for a long speech. For d = 640 the limit is 8 * 640 = 5120 ms, where
// the formula also gives 16, so the pace does not jump. A speech of 10000 ms gives (10000 + 16 *
// 320) / 640 = 23 ms: the 641 steps take 14743 ms, and a speech begun at step 160 has about 11
// seconds left.
uint32_t endgame_pan_step_ms(int d, uint32_t narration_ms) {
  if (d <= 0) return kPanPixelMs;
  if (int64_t(narration_ms) > 8 * int64_t(d)) {
    return uint32_t((int64_t(narration_ms) + int64_t(kPanPixelMs) * (d / 2)) / d);
  }
  return kPanPixelMs;
}

// Brightness follows the distance from the nearer end, up to f. With f = 160, positions 40 and 600
// both give scale 40, so a component of 60 becomes 60 * 40 / 160 = 15. An f of 0 or less copies
// the palette unchanged, which also avoids a division by zero.
void endgame_pan_palette(const uint8_t* kept, int position, int f, uint8_t* out) {
  int scale = f;
  if (f > 0 && position < f) scale = std::max(position, 0);
  if (f > 0 && position > kPanEnd - f) scale = std::max(kPanEnd - position, 0);
  for (int i = 0; i < 768; i++) out[i] = f > 0 ? uint8_t(kept[i] * scale / f) : kept[i];
}

// Goes through the slides in list order and shows each one whose game variable equals its value,
// so several can follow one another, or none. The exit runs without a window too, to undo what the
// init changed.
void endgamePlaySlideshow() {
  if (no_screen("slides")) return;
  endgameSlideshowInit();
  if (show.window != -1) {
    for (const EndgameSlide& slide : show.slides) {
      if (game_get_global_var(slide.var) != slide.value) continue;
      if (slide.art == kEndgamePanArt) {
        endgamePanSlide(slide.direction, slide.narrator);
      } else {
        endgameStillSlide(art_id(kArtInterface, slide.art, 0, 0, 0), slide.narrator);
      }
    }
  }
  endgameSlideshowExit();
}

// Plays the music, waits, rolls the credits, brings the game's palette back and then asks the
// closing question. The world is resumed before endgameFinalMessage, which pauses it again by
// itself.
void endgamePlayFinale() {
  if (no_screen("finale")) return;
  gsound_background_stop();
  const bool world_was_on = map_disable_world_processing() != 0;
  palette_fade_to(black_palette);
  music_ended = false;
  add_bk_process(endgameMusicTicker);
  // Set before the track starts, so that its end cannot come before there is a callback to report
  // it.
  gsound_background_callback_set(endgameMusicEnded);
  gsound_background_play(kFinaleMusic, kGsoundLoadPlay, kGsoundStreamed, kGsoundPlayOnce);
  const uint32_t start = get_time();
  while (elapsed_time(start) < kFinaleWaitMs) {
    const uint32_t pass = get_time();
    // The result is dropped, so a key does not shorten the 3000 ms wait.
    get_input();
    input_finish_pass(pass, kInputPassMs);
  }
  credits_run(kCreditsFile, -1, 0);
  gsound_background_stop();
  // With the callback and the ticker gone, the end of the first track can no longer start the
  // looping one.
  gsound_background_callback_set(nullptr);
  remove_bk_process(endgameMusicTicker);
  gsound_background_stop();
  color_load_table(kGamePalette);
  palette_fade_to(color_get_palette());
  if (world_was_on) map_enable_world_processing();
  endgameFinalMessage();
}

int endgameFinalMessage() {
  // Each setting is read before it is changed and put back below in reverse order, so a mouse that
  // was hidden or a world that was paused is so again after the question.
  const bool world_was_on = map_disable_world_processing() != 0;
  const bool hex_shown = gmouse_hex_cursor_visible() != 0;
  if (hex_shown) gmouse_hide_hex_cursor();
  const bool mouse_was_hidden = mouse_hidden() != 0;
  if (mouse_was_hidden) mouse_show();
  const int old_cursor = gmouse_get_cursor();
  gmouse_set_cursor(kMouseCursorArrow);

  MessageListItem item;
  const char* text = getmsg(&game_misc_messages, &item, kFinalMessage);
  const int color = color_table[kFinalBoxColor];
  const int result =
      dialog_out(text, nullptr, 0, kFinalBoxX, kFinalBoxY, color, nullptr, color, kDialogYesNo);
  // Any other result leaves game_quit_state alone; the caller gets the result either way.
  if (result == 0) game_quit_state = kGameQuitOver;

  gmouse_set_cursor(old_cursor);
  if (mouse_was_hidden) mouse_hide();
  if (hex_shown) gmouse_show_hex_cursor();
  if (world_was_on) map_enable_world_processing();
  return result;
}
