// The conversation's talking head: idle fidgets, mood transitions,
// reactions, lip-synced speech, and the head ticker that animates it and
// performs the panel changes asked for.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "game/roll.h"
#include "platform/color.h"
#include "platform/debug.h"
#include "platform/grbuf.h"
#include "platform/input.h"
#include "platform/mouse.h"
#include "platform/win.h"
#include "sound/gsound.h"
#include "sound/lips.h"
#include "sound/sound.h"
#include "ui/gdialog.h"
#include "ui/gdialog_internal.h"
#include "world/art.h"
#include "world/map.h"
#include "world/tile.h"

using gdialog::state;

namespace {

// The head area of the background window.
constexpr int kHeadX = 126;
constexpr int kHeadY = 14;
constexpr int kHeadWidth = 388;
constexpr int kHeadHeight = 200;
constexpr int kPitch = gdialog::kScreenWidth;
// Where the map view shows through without a head.
constexpr int kMapX = 126;
constexpr int kMapY = 74;

// The highlights and their blend colours.
constexpr int kArtUpperLight = 115;
constexpr int kArtLowerLight = 116;
constexpr int kUpperX = 426;
constexpr int kUpperY = 15;
constexpr int kLowerX = 129;
// The lower light is placed by its bottom edge: y is this value less the art's height, so a light
// 60 rows high starts at row 152.
constexpr int kLowerBottom = 212;

// Animation codes of heads art.
constexpr int kTransGoodSaidGood = 0;
constexpr int kTransGoodToNeutral = 2;
constexpr int kTransNeutralToGood = 3;
constexpr int kTransNeutralToBad = 5;
constexpr int kTransBadToNeutral = 6;
constexpr int kTransBadSaidBad = 8;
constexpr int kLipsGood = 9;
constexpr int kLipsNeutral = 10;
constexpr int kLipsBad = 11;

constexpr int kFirstFidgetDelay = 10000;
constexpr int kPhonemes = 42;

// Indexed by phoneme code and gives the frame of the lips art to show. Read it through
// gdialog_phoneme_frame, which checks the range.
constexpr uint8_t kPhonemeFrame[kPhonemes] = {
    0, 3, 1, 1, 3, 1, 1, 1, 7, 8, 7, 3, 1, 8, 1, 7, 7, 6, 6, 2, 2,
    2, 2, 4, 4, 5, 5, 2, 2, 2, 2, 2, 6, 2, 2, 5, 8, 2, 2, 2, 2, 8,
};

// An art together with the cache lock that keeps it in memory. A non-null handle means one unlock
// is still owed, and copying the struct takes no second lock, so only one copy may be released.
struct Held {
  Art* art = nullptr;
  CacheEntry* handle = nullptr;
  int fid = -1;
};

void release(Held& held) {
  if (held.handle != nullptr) art_unlock(held.handle);
  held = Held{};
}

// Overwrites whatever was held without unlocking it, so the caller must release first. On failure
// the struct is left empty, and a null art then reliably means that nothing is locked.
bool hold(Held& held, int fid) {
  held.fid = fid;
  held.art = art_lock(fid, &held.handle);
  if (held.art == nullptr) {
    held = Held{};
    return false;
  }
  return true;
}

// All state of the head between ticks. The ticker, the reactions and the speech functions all work
// on the single instance below.
struct Head {
  int head_fid = -1;
  Held fidget;
  // The next frame to draw, not the one on screen; it equals the frame count once the last frame
  // has been drawn.
  int frame = 0;
  int frame_delay = 0;
  uint32_t last_frame = 0;
  int mood = -1;
  // Half of this is added to the fidget roll, so a head left alone for longer leans towards the
  // higher-numbered fidgets.
  int idle = 0;  // seconds
  // Nonzero during the pause between two fidgets, when the ticker only watches the clock.
  int fidget_wait = 0;
  // Length of that pause in milliseconds. The ticker picks a new one after each pause: a roll of 2
  // gives (2 + 4) * 1000 = 6000.
  int fidget_delay = kFirstFidgetDelay;
  Held lips;
  // The kLips code of the lips art now locked, -1 for none. It is compared with the code a new
  // mood needs, to tell whether the art must be swapped.
  int lips_set = -1;
  int speech_playing = 0;
  // Running sum of the x offsets of the frames drawn so far. Each frame stores its offset relative
  // to the previous one, so an animation has to be drawn in order, starting at frame 0.
  int offset_x = 0;
  uint8_t* area = nullptr;  // the background window's buffer
  bool first_headless_draw = true;
  uint8_t* upper_table = nullptr;
  uint8_t* lower_table = nullptr;
  int upper_color = 0;
  int lower_color = 0;
  gdialog::HeldArt upper;
  gdialog::HeldArt lower;
};

Head head;

// The panel window stands for "the screen is up" in the head's drawing.
bool panel_up() { return state().panel_window != -1; }

// x and y are relative to the head area and may be negative. With x = -10 and w = 400, the first
// 10 source columns are skipped, w becomes 390 and is then cut to 388. The copy function decides
// whether the source is opaque or transparent.
void copy_clipped_into_area(const uint8_t* src, int w, int h, int pitch, int x, int y,
                            BufBlitFunc copy) {
  // Clip to the head area.
  int sx = 0;
  int sy = 0;
  if (x < 0) {
    sx = -x;
    w += x;
    x = 0;
  }
  if (y < 0) {
    sy = -y;
    h += y;
    y = 0;
  }
  w = std::min(w, kHeadWidth - x);
  h = std::min(h, kHeadHeight - y);
  if (w <= 0 || h <= 0) return;
  copy(src + sy * pitch + sx, w, h, pitch, head.area + (kHeadY + y) * kPitch + kHeadX + x, kPitch);
}

// Blends a light into the pixels already in the buffer, so it must run once per freshly drawn
// picture; a second pass over the same pixels would shade them again.
void shade_blit(const gdialog::HeldArt& light, const uint8_t* table, int x, int y) {
  if (light.pixels == nullptr || table == nullptr) return;
  for (int row = 0; row < light.height; ++row) {
    const int dy = y + row;
    if (dy < 0 || dy >= gdialog::kScreenHeight) continue;
    for (int col = 0; col < light.width; ++col) {
      const int dx = x + col;
      if (dx < 0 || dx >= gdialog::kScreenWidth) continue;
      const int p = light.pixels[row * light.width + col];
      // Maps a light pixel to one of the table's 256-byte rows, lower values giving higher rows:
      // 16 gives 240 >> 4 = 15 and 240 gives 1. Zero is handled apart because 256 >> 4 would
      // select row 16.
      const int shade = p != 0 ? (256 - p) >> 4 : 0;
      uint8_t& dst = head.area[dy * kPitch + dx];
      dst = table[shade * 256 + dst];
    }
  }
}

void draw_map_behind() {
  // The map window's buffer is the source of the copy below, so it is refreshed once before the
  // first use; later draws reuse it as it is.
  if (head.first_headless_draw) {
    tile_refresh_display();
    head.first_headless_draw = false;
  }
  const int view = map_view_window();
  uint8_t* map = view != -1 ? win_get_buf(view) : nullptr;
  if (map == nullptr) return;
  const int width = win_width(view);
  const int height = win_height(view);
  // Limits the copy to what the map window holds from the start point on: a window 200 rows high
  // leaves 200 - 74 = 126 rows.
  const int w = std::min(kHeadWidth, width - kMapX);
  const int h = std::min(kHeadHeight, height - kMapY);
  if (w <= 0 || h <= 0) return;
  buf_to_buf(map + kMapY * width + kMapX, w, h, width, head.area + kHeadY * kPitch + kHeadX,
             kPitch);
}

// Locks the art for this one draw and unlocks it once the pixels are copied. A failure is only
// logged, and the head is then drawn over whatever the buffer held.
void draw_background() {
  CacheEntry* handle = nullptr;
  Art* art = art_lock(art_id(kArtBackgrounds, gdialog_background(), 0, 0, 0), &handle);
  if (art == nullptr) {
    debug_printf("\tError locking background in display...");
    return;
  }
  const uint8_t* pixels = art_frame_data(art, 0, 0);
  if (pixels == nullptr) {
    debug_printf("\tError getting background data in display...\n");
  } else {
    int w = 0;
    int h = 0;
    art_frame_width_height(art, 0, 0, &w, &h);
    copy_clipped_into_area(pixels, w, h, w, 0, 0, buf_to_buf);
  }
  art_unlock(handle);
}

}  // namespace

// Builds the picture in layers: backdrop or map, head, lights, then the window frame. The order
// matters, since the lights blend with what lies beneath them and the frame must cover the edges
// of both. Nothing is drawn while there is no panel window or no buffer.
void gdialogDrawHead(Art* art, int frame) {
  if (!panel_up() || head.area == nullptr) return;
  if (art != nullptr) {
    if (frame == 0) head.offset_x = 0;
    // The head is copied with transparency, so without a new backdrop the previous frame would
    // show around it.
    draw_background();
    const uint8_t* pixels = art_frame_data(art, frame, 0);
    if (pixels == nullptr) {
      debug_printf("\tError getting head data in display...\n");
    } else {
      int w = 0;
      int h = 0;
      art_frame_width_height(art, frame, 0, &w, &h);
      int frame_x = 0;
      int frame_y = 0;
      art_frame_offset(art, frame, 0, &frame_x, &frame_y);
      head.offset_x += frame_x;
      int shift_x = 0;
      int shift_y = 0;
      art_direction_shift(art, 0, &shift_x, &shift_y);
      // Centres the frame, then applies the accumulated and the art's own shift: a frame 300 wide
      // starts at 44 before the shifts.
      const int x = (kHeadWidth - w) / 2 + head.offset_x + shift_x;
      int y = kHeadHeight - h;
      // The head stands on the bottom edge, and the art's vertical shift counts only if the top
      // stays below row 0. For a height of 180, y is 20: a shift of -5 gives 15, while -30 is
      // ignored and y stays 20.
      if (y + shift_y > 0) y += shift_y;
      copy_clipped_into_area(pixels, w, h, w, x, y, trans_buf_to_buf);
    }
  } else {
    draw_map_behind();
  }
  shade_blit(head.upper, head.upper_table, kUpperX, kUpperY);
  shade_blit(head.lower, head.lower_table, kLowerX, kLowerBottom - head.lower.height);
  for (int i = 0; i < 8; ++i) {
    Rect r;
    const uint8_t* piece = gdialog_frame_piece(i, &r);
    if (piece == nullptr) continue;
    trans_buf_to_buf(piece, r.lrx - r.ulx, r.lry - r.uly, r.lrx - r.ulx,
                     head.area + r.uly * kPitch + r.ulx, kPitch);
  }
  const Rect whole = {kHeadX, kHeadY, kHeadX + kHeadWidth, kHeadY + kHeadHeight};
  win_draw_rect(state().background_window, &whole);
}

// Only the pointer is kept, so the buffer must outlive the drawing. Passing null turns drawing
// off.
void gdialog_set_head_area(uint8_t* background) { head.area = background; }

void gdialog_mark_first_head_draw() { head.first_headless_draw = true; }

// The colours are kept because the blend tables are freed by colour, not by pointer. A light that
// cannot be locked is not an error: shade_blit skips it.
int gdialog_build_lighting() {
  head.upper_color = color_table[color_rgb555(17, 17, 17)];
  head.lower_color = color_table[color_rgb555(21, 21, 11)];
  head.upper_table = color_get_blend_table(head.upper_color);
  head.lower_table = color_get_blend_table(head.lower_color);
  for (auto [light, number] :
       {std::pair{&head.upper, kArtUpperLight}, std::pair{&head.lower, kArtLowerLight}}) {
    gdialog::lock_art(*light, number);
  }
  return 0;
}

void gdialog_free_lighting() {
  if (head.upper_table != nullptr) color_free_blend_table(head.upper_color);
  if (head.lower_table != nullptr) color_free_blend_table(head.lower_color);
  head.upper_table = nullptr;
  head.lower_table = nullptr;
  gdialog::release_art(head.upper);
  gdialog::release_art(head.lower);
}

// Unlocks the fidget and lips art and forgets the head, without redrawing. Speech and the idle
// timing are left as they are.
void gdialog_release_head() {
  release(head.fidget);
  if (head.lips.handle != nullptr && art_unlock(head.lips.handle) == -1) {
    debug_printf("Failure unlocking lips frame!\n");
  }
  head.lips = Held{};
  head.lips_set = -1;
  head.head_fid = -1;
  head.mood = -1;
}

void gdialog_fidget_wait_off() { head.fidget_wait = 0; }

int gdialog_head_mood() { return head.mood; }

int gdialog_fidget_delay() { return head.fidget_delay; }

int gdialog_phoneme_frame(int phoneme) {
  return phoneme >= 0 && phoneme < kPhonemes ? kPhonemeFrame[phoneme] : 0;
}

// Selects and locks the next fidget for a mood. With a head it draws nothing itself; the ticker
// shows the frames later. With -1 it drops all head art and draws the map view at once.
void gdialogChooseFidget(int head_fid, int mood) {
  head.frame = 0;
  head.head_fid = head_fid;
  if (head_fid == -1) {
    release(head.fidget);
    head.mood = -1;
    head.frame_delay = 0;
    head.last_frame = 0;
    gdialogDrawHead(nullptr, 0);
    release(head.lips);
    head.lips_set = -1;
    return;
  }
  const int lips_set = mood == kHeadMoodGood  ? kLipsGood
                       : mood == kHeadMoodBad ? kLipsBad
                                              : kLipsNeutral;
  // The lips art stays locked from one fidget to the next and is swapped only when the mood calls
  // for another set.
  if (head.lips.art != nullptr && head.lips_set != lips_set) {
    if (art_unlock(head.lips.handle) == -1) debug_printf("failure unlocking lips frame!\n");
    head.lips = Held{};
    head.lips_set = -1;
  }
  if (head.lips.art == nullptr) {
    const int index = art_fid_index(head_fid);
    if (hold(head.lips, art_id(kArtHeads, index, lips_set, 0, 0))) {
      head.lips_set = lips_set;
    } else {
      debug_printf("failure!\n");
    }
  }
  const int index = art_fid_index(head_fid);
  const int fidgets = art_head_fidgets(art_id(kArtHeads, index, mood, 0, 0));
  // Returning here leaves the previous fidget and mood in place, as the old art is released only
  // after a new fidget has been picked.
  if (fidgets == 0) {
    debug_printf("\tError - No available fidgets for given frame id\n");
    return;
  }
  // With three fidgets, a roll of 45 picks the first, but after 20 idle seconds it counts as 55
  // and picks the second.
  const int r = random_between(1, 100) + head.idle / 2;
  int fidget = 1;
  if (fidgets == 2) {
    fidget = r < 68 ? 1 : 2;
  } else if (fidgets >= 3) {
    if (fidgets == 3) head.idle = 0;
    fidget = r < 52 ? 1 : r < 77 ? 2 : 3;
  }
  debug_printf("Choosing fidget %d out of %d\n", fidget, fidgets);
  release(head.fidget);
  if (hold(head.fidget, art_id(kArtHeads, index, mood, fidget, 0))) {
    // The minimum of 1 prevents a division by zero; 10 frames per second give a delay of 100 ms.
    const int fps = std::max(1, art_frame_fps(head.fidget.art));
    head.frame_delay = 1000 / fps;
  }
  head.last_frame = 0;
  head.mood = mood;
}

namespace {

// Blocks until the running fidget has shown its remaining frames, so that a transition does not
// cut in halfway. The sound system is serviced inside the loop because the caller does not return
// in the meantime.
void wait_fidget() {
  if (head.fidget.art == nullptr || !panel_up()) return;
  debug_printf("Waiting for fidget to complete...\n");
  const int count = art_frame_count(head.fidget.art);
  while (head.frame < count) {
    if (elapsed_time(head.last_frame) >= uint32_t(head.frame_delay)) {
      gdialogDrawHead(head.fidget.art, head.frame);
      head.last_frame = get_time();
      ++head.frame;
    }
    soundContinueAll();
  }
  head.frame = 0;
}

// Plays a whole transition before returning. It leaves no fidget locked, even when the transition
// art is missing, so the caller must choose a new one afterwards or the ticker has nothing to
// animate.
void play_transition(int code) {
  if (head.fidget.art == nullptr || !panel_up()) return;
  mouse_hide();
  debug_printf("Starting transition...\n");
  wait_fidget();
  if (head.fidget.handle != nullptr && art_unlock(head.fidget.handle) == -1) {
    debug_printf("\tError unlocking fidget in transition func...");
  }
  head.fidget = Held{};
  Held transition;
  if (!hold(transition, art_id(kArtHeads, art_fid_index(head.head_fid), code, 0, 0))) {
    debug_printf("\tError locking transition...\n");
  } else {
    const int delay = 1000 / std::max(1, art_frame_fps(transition.art));
    const int count = art_frame_count(transition.art);
    uint32_t last = 0;
    for (int frame = 0; frame < count;) {
      if (elapsed_time(last) >= uint32_t(delay)) {
        gdialogDrawHead(transition.art, frame);
        last = get_time();
        ++frame;
      }
      soundContinueAll();
    }
    if (art_unlock(transition.handle) == -1) debug_printf("\tError unlocking transition...\n");
  }
  debug_printf("Finished transition...\n");
  mouse_show();
}

// Performs the panel change asked for.
void perform_request() {
  gdialog::State& s = state();
  switch (s.request) {
    case gdialog::kRequestBarter:
      // The running value is set before the panel opens, so a later tick does not open it again.
      // If opening fails, a talk request is stored instead and the next tick brings the talk panel
      // back.
      s.request = gdialog::kRequestBarterRunning;
      gdialogTalkClose();
      if (gdialogBarterOpen() == -1) {
        s.request = gdialog::kRequestTalk;
        s.panel_state = gdialog::kPanelTalk;
      }
      break;
    case gdialog::kRequestTalk:
      s.request = gdialog::kRequestNone;
      gdialogTalkOpen();
      gdialogShowTextWindows();
      break;
    case gdialog::kRequestControl:
      s.request = gdialog::kRequestControlRunning;
      gdialogTalkClose();
      if (gdialogControlOpen() == -1) {
        s.request = gdialog::kRequestTalk;
        s.panel_state = gdialog::kPanelTalk;
      }
      break;
    case gdialog::kRequestCustom:
      s.request = gdialog::kRequestCustomRunning;
      gdialogTalkClose();
      if (gdialogCustomOpen() == -1) {
        // A failed custom panel falls back to the control panel, which the next tick opens.
        s.request = gdialog::kRequestControl;
        s.panel_state = gdialog::kPanelControl;
      }
      break;
    default:
      break;
  }
}

}  // namespace

// Does one step per call and never waits for a frame. A panel change comes first, then speech,
// then the pause between fidgets, then the fidget itself; speech and the pause each return early,
// so a fidget never draws over them.
void gdialogHeadTicker() {
  perform_request();
  // Placed after the panel request, so that panels still change in a conversation without a head.
  if (head.fidget.art == nullptr) return;
  if (head.speech_playing != 0) {
    lips_update();
    if (lips_phoneme_changed() != 0) {
      gdialogDrawHead(head.lips.art, gdialog_phoneme_frame(lips_phoneme()));
      lips_clear_changed();
    }
    Sound* speech = lips_speech();
    // The speech has ended: free it, show lips frame 0 and enter the pause, so that the head rests
    // before it fidgets again.
    if (speech == nullptr || soundPlaying(speech) == 0) {
      gdialogStopSpeech();
      gdialogDrawHead(head.lips.art, 0);
      head.fidget_wait = 1;
      head.idle = 3;
      head.frame = 0;
    }
    return;
  }
  if (head.fidget_wait != 0) {
    if (elapsed_time(head.last_frame) >= uint32_t(head.fidget_delay)) {
      head.fidget_wait = 0;
      head.idle += head.fidget_delay / 1000;
      head.fidget_delay = (random_between(0, 3) + 4) * 1000;
      // Rewinds the frame counter and picks a fidget for the same mood; its first frame is drawn
      // on a later tick.
      gdialogChooseFidget(head.head_fid, head.mood);
    }
    return;
  }
  if (elapsed_time(head.last_frame) >= uint32_t(head.frame_delay)) {
    const int count = art_frame_count(head.fidget.art);
    if (head.frame < count) {
      gdialogDrawHead(head.fidget.art, head.frame);
      head.last_frame = get_time();
      ++head.frame;
    }
    // Runs in the same tick as the last frame. Drawing frame 0 returns the head to its starting
    // pose and clears the summed x offset, and the pause is timed from the last frame's draw.
    if (head.frame >= count) {
      gdialogDrawHead(head.fidget.art, 0);
      head.fidget_wait = 1;
      head.frame = 0;
    }
  }
}

void gdialogAddHeadTicker() { add_bk_process(gdialogHeadTicker); }

void gdialogRemoveHeadTicker() { remove_bk_process(gdialogHeadTicker); }

// Takes -1 for good, 0 for neutral and 1 for bad, and moves the mood by one step at most: a head
// in a bad mood needs two good reactions to reach good. At either end of the scale a matching
// reaction plays its own animation and keeps the mood.
void gdialogReaction(int reaction) {
  debug_printf("Dialogue Reaction: ");
  if (reaction >= -1 && reaction <= 1) {
    static const char* const kNames[] = {"Said Good", "Said Neutral", "Said Bad"};
    debug_printf("%s\n", kNames[reaction + 1]);
  }
  head.idle = 0;
  int transition = -1;
  int mood = -1;
  if (reaction == -1) {
    switch (head.mood) {
      case kHeadMoodGood:
        transition = kTransGoodSaidGood;
        mood = kHeadMoodGood;
        break;
      case kHeadMoodNeutral:
        transition = kTransNeutralToGood;
        mood = kHeadMoodGood;
        break;
      case kHeadMoodBad:
        transition = kTransBadToNeutral;
        mood = kHeadMoodNeutral;
        break;
      default:
        break;
    }
  } else if (reaction == 1) {
    switch (head.mood) {
      case kHeadMoodGood:
        transition = kTransGoodToNeutral;
        mood = kHeadMoodNeutral;
        break;
      case kHeadMoodNeutral:
        transition = kTransNeutralToBad;
        mood = kHeadMoodBad;
        break;
      case kHeadMoodBad:
        transition = kTransBadSaidBad;
        mood = kHeadMoodBad;
        break;
      default:
        break;
    }
  }
  // A neutral reaction, or a head without a mood, ends here with only the idle time reset.
  if (transition == -1) return;
  play_transition(transition);
  gdialogChooseFidget(head.head_fid, mood);
}

// A null name plays a sound effect instead of speech. Otherwise the flag is set only once the lip
// data has loaded, so after a failure the ticker carries on with the fidgets.
void gdialogPlaySpeech(const char* name) {
  if (name == nullptr) {
    debug_printf("\nGDialog: Bleep!");
    gsound_play_sfx_file("censor");
    return;
  }
  if (head.head_fid == -1) return;
  char base[16] = {};
  if (art_get_base_name(kArtHeads, art_fid_index(head.head_fid), base) == -1) return;
  if (lips_load_file(name, base) == -1) return;
  head.speech_playing = 1;
  lips_play_speech();
  debug_printf("Starting lipsynch speech");
}

void gdialogStopSpeech() {
  // Makes repeated calls harmless: the speech is freed once for each start.
  if (head.speech_playing == 0) return;
  debug_printf("Ending lipsynch system");
  head.speech_playing = 0;
  lips_free_speech();
}

int gdialog_head_fid() { return head.head_fid; }
