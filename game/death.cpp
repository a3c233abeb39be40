/*
 * Runs the death screen as one blocking call. ShowDeath copies the picture into its own window,
 * lays the wrapped subtitle text over it, fades in, then polls input until the speech callback
 * sets the shared flag, the player reacts or the silent timeout passes. Colour cycling and the
 * game cursor are switched off first and restored on every path, even when the window or picture
 * could not be had.
 */
#include "game/death.h"

#include <cstdio>
#include <cstring>

#include "files/config.h"
#include "files/db.h"
#include "game/game.h"
#include "int/windowpix.h"
#include "platform/color.h"
#include "platform/debug.h"
#include "platform/grbuf.h"
#include "platform/input.h"
#include "platform/kb.h"
#include "platform/mouse.h"
#include "platform/text.h"
#include "platform/win.h"
#include "screens/endgame.h"
#include "sound/gsound.h"
#include "ui/gmouse.h"
#include "world/art.h"
#include "world/cycle.h"
#include "world/palette.h"

namespace {

constexpr int kDeathArt = 309;
constexpr char kDeathPalette[] = "art\\intrface\\death.pal";
constexpr char kGamePalette[] = "color.pal";
constexpr unsigned kNoNarrationMs = 3000;
constexpr unsigned kAfterNarrationMs = 500;
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kSubtitleBoxX = 38;
constexpr int kSubtitleBoxWidth = 564;
constexpr int kSubtitleBottom = 471;

bool speech_done = false;

void wait_for_buttons_up() {
  while (mouse_get_buttons() != 0) get_input();
}

// The subtitle box at the bottom of the picture.
void draw_subtitles(int window, char* text) {
  uint16_t offsets[kDeathMaxLines + 1];
  int count = 0;
  if (DeathSplitLines(text, kDeathSubtitleWidth, offsets, &count) == -1) return;
  uint8_t* buffer = win_get_buf(window);
  int h = text_height();
  // The box grows upward from a fixed bottom: three lines of height 10 put its top at 471 - 30 =
  // 441.
  int top = kSubtitleBottom - count * h;
  win_fill(window, kSubtitleBoxX, top, kSubtitleBoxWidth, count * h + 2, 0);
  int color = win_resolve_color(kColorSchemeText);
  for (int i = 0; i < count; i++) {
    // Text starts two pixels inside the box, so a full 560-pixel line spans 40 to 600 within the
    // box's 38 to 602.
    uint8_t* at = buffer + (top + 1 + i * h) * kScreenWidth + kSubtitleBoxX + 2;
    text_to_buf(at, text + offsets[i], kDeathSubtitleWidth, kScreenWidth, color);
  }
}

}  // namespace

void DeathSpeechDone() { speech_done = true; }

int DeathLoadSubtitles(const char* narration, char* text) {
  const char* slash = std::strrchr(narration, '\\');
  if (slash == nullptr) return -1;
  char* language = nullptr;
  if (config_get_string(&game_config, "system", "language", &language) != 1 ||
      language == nullptr) {
    debug_printf("MAIN: Error grabing language for ending. Defaulting to english.\n");
    language = const_cast<char*>("english");
  }
  char path[512];
  std::snprintf(path, sizeof(path), "text\\%s\\cuts\\%s%s", language, slash + 1, ".TXT");
  XFile* stream = db_fopen(path, "rt");
  if (stream == nullptr) return -1;
  int n = 0;
  int c = 0;
  while (n < kDeathSubtitleSize - 1 && (c = db_fgetc(stream)) != -1) {
    text[n++] = c == '\n' ? ' ' : char(c);
  }
  text[n] = '\0';
  db_fclose(stream);
  return 0;
}

int DeathSplitLines(char* text, int width, uint16_t* offsets, int* count) {
  // An empty text ends at its first byte: nothing after it is looked at.
  for (char* p = text[0] != '\0' ? text + 1 : text; *p != '\0'; p++) {
    // The scan starts at the second byte, so the byte before a colon is always inside the text.
    // Both are blanked: "1: Hi" becomes three blanks and "Hi".
    if (*p == ':') {
      *p = ' ';
      p[-1] = ' ';
    }
  }
  uint16_t starts[kDeathMaxLines + 1];
  uint16_t n = kDeathMaxLines + 1;
  if (windowWordWrap(text, width, starts, &n) == -1 || n == 0) return -1;
  // The wrap's count has one entry more than there are lines, which is why the array holds
  // kDeathMaxLines + 1.
  n--;
  for (int i = 0; i < n; i++) {
    int start = starts[i];
    if (i > 0) {
      // The line begins after the blank before it, which ends the line above.
      int blank = start;
      while (blank > starts[i - 1] && text[blank] != ' ') blank--;
      // For "ab cd" with a second start of 3, the walk back finds the blank at 2, ends the first
      // line there and keeps 3 as the start.
      if (text[blank] == ' ') {
        text[blank] = '\0';
        start = blank + 1;
      }
    }
    offsets[i] = uint16_t(start);
  }
  *count = n;
  return 0;
}

void ShowDeath() {
  art_flush();
  cycle_disable();
  gmouse_set_cursor(kMouseCursorNone);
  bool was_hidden = mouse_hidden() != 0;
  if (was_hidden) mouse_show();

  int window = win_add(0, 0, kScreenWidth, kScreenHeight, 0, kWinOnTop);
  if (window != -1) {
    CacheEntry* handle = nullptr;
    int width = 0, height = 0;
    uint8_t* art = art_lock_frame_data_size(art_id(kArtInterface, kDeathArt, 0, 0, 0), &handle,
                                            &width, &height);
    if (art != nullptr) {
      wait_for_buttons_up();
      kb_clear();
      flush_input_buffer();
      buf_to_buf(art, width, height, width, win_get_buf(window), kScreenWidth);
      // The picture is already copied into the window's buffer, so the cache lock need not last
      // through the narration.
      art_unlock(handle);

      const char* narration = endgameGetDeathEndingFileName();
      int subtitles = 0;
      config_get_value(&game_config, "preferences", "subtitles", &subtitles);
      char text[kDeathSubtitleSize];
      if (subtitles != 0 && DeathLoadSubtitles(narration, text) == 0) {
        debug_printf("\n((ShowDeath)): %s\n", text);
        draw_subtitles(window, text);
      }
      win_draw(window);
      if (color_load_table(kDeathPalette) == 1) palette_fade_to(color_get_palette());

      // Must be cleared before the callback is set and speech starts; a flag left from an earlier
      // death would end the wait at once.
      speech_done = false;
      gsound_speech_callback_set(DeathSpeechDone);
      bool speaking =
          gsound_speech_play(narration, 10, 14, 15) != -1 && gsound_speech_play_preloaded() != -1;
      uint32_t start = get_time();
      bool event = false;
      while (!speech_done && !event) {
        event = get_input() != -1;
        // The timeout applies only when speech failed to start; running narration may take as long
        // as it needs.
        if (!speaking && elapsed_time(start) >= kNoNarrationMs) break;
      }
      gsound_speech_callback_set(nullptr);
      gsound_speech_stop();
      // Waits for release so that the click that closed the screen is not still held when the game
      // resumes.
      wait_for_buttons_up();
      // Only an ending without input gets the extra pause; a key or click closes at once.
      if (!event) pause_for_ms(kAfterNarrationMs);
      palette_fade_to(black_palette);
      color_load_table(kGamePalette);
    }
    win_delete(window);
  }
  if (was_hidden) mouse_hide();
  gmouse_set_cursor(kMouseCursorArrow);
  cycle_enable();
}
