#include "ui/elevator.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/main.h"
#include "game/scripts.h"
#include "platform/button.h"
#include "platform/debug.h"
#include "platform/grbuf.h"
#include "platform/input.h"
#include "platform/win.h"
#include "sound/gsound.h"
#include "ui/gmouse.h"
#include "world/art.h"
#include "world/cycle.h"
#include "world/map.h"

namespace {

constexpr ElevatorDestination kNone = {0, 0, -1};

// Every elevator there is. The destinations of all kinds, four per kind in
// kind order (empty slots included), also form one list that the start
// level reads across the end of a kind's own four.
constexpr ElevatorKindInfo kKinds[kElevatorKinds] = {
    {143, -1, 4, "1234", {{14, 0, 18940}, {14, 1, 18936}, {15, 0, 21340}, {15, 1, 21340}}},
    {143, 150, 2, "G1", {{23, 0, 18557}, {24, 0, 18158}, kNone, kNone}},
    {144, -1, 3, "123", {{26, 0, 18702}, {48, 0, 18702}, {48, 1, 18702}, kNone}},
    {144, 145, 2, "34", {{24, 0, 24092}, {25, 0, 24092}, kNone, kNone}},
    {146, -1, 3, "123", {{34, 1, 15310}, {34, 2, 15310}, {35, 0, 17496}, kNone}},
    {146, 147, 2, "34", {{43, 0, 22090}, {43, 1, 24878}, kNone, kNone}},
    {146, -1, 3, "123", {{42, 0, 22526}, {42, 1, 22526}, {42, 2, 22526}, kNone}},
    {146, 151, 3, "346", {{42, 2, 14086}, {43, 0, 14086}, {43, 2, 14086}, kNone}},
    {148, -1, 3, "123", {{40, 0, 14104}, {40, 1, 22504}, {40, 2, 17312}, kNone}},
    {146, -1, 3, "123", {{9, 0, 13704}, {9, 1, 23302}, {9, 2, 17308}, kNone}},
    {146, -1, 3, "123", {{28, 0, 19300}, {28, 1, 19300}, {28, 2, 20110}, kNone}},
    {146, 147, 2, "34", {{48, 1, 19672}, {48, 2, 19672}, kNone, kNone}},
    {388, -1, 4, "1234", {{28, 0, 20122}, {28, 1, 20124}, {28, 2, 20940}, {29, 0, 22540}}},
    {143, 150, 2, "12", {{15, 1, 10100}, {15, 2, 10100}, kNone, kNone}},
    {148, -1, 3, "123", {{6, 0, 14104}, {6, 1, 22504}, {6, 2, 17312}, kNone}},
    {148, -1, 3, "123", {{30, 0, 14104}, {30, 1, 22504}, {30, 2, 17312}, kNone}},
    {148, -1, 3, "123", {{36, 0, 13704}, {36, 1, 23302}, {36, 2, 17308}, kNone}},
    {143, 150, 2, "12", {{39, 0, 17285}, {36, 0, 19472}, kNone, kNone}},
    {143, 150, 2, "12", {{109, 2, 10701}, {109, 1, 10705}, kNone, kNone}},
    {143, 150, 2, "12", {{109, 2, 14697}, {109, 1, 15099}, kNone, kNone}},
    {143, 150, 2, "12", {{109, 2, 23877}, {109, 1, 25481}, kNone, kNone}},
    {143, 150, 2, "12", {{109, 2, 26130}, {109, 1, 24721}, kNone, kNone}},
    {143, 150, 2, "12", {{137, 0, 23953}, {148, 1, 16526}, kNone, kNone}},
    {143, 150, 2, "12", {{62, 0, 13901}, {63, 1, 17923}, kNone, kNone}},
};
constexpr int kDestinationCount = kElevatorKinds * kElevatorLevelsMax;

// Entry i of the list of all destinations.
const ElevatorDestination& destination_at(int i) {
  return kKinds[i / kElevatorLevelsMax].destinations[i % kElevatorLevelsMax];
}

// The kinds whose level numbers the start level shifts.
constexpr int kKindShiftedByTwo = 5;
constexpr int kKindShiftedByTwoOrThree = 11;
constexpr int kKindFourIsTwo = 4;

// The ride sounds by the kind's level count (2..4) and levels travelled.
constexpr const char* kRideSounds[3][3] = {
    {"ELV1_1", nullptr, nullptr},
    {"ELV1_2", "ELV1_1", nullptr},
    {"ELV1_3", "ELV2_3", "ELV1_1"},
};

// Interface art every kind uses.
constexpr int kArtButtonDown = 141;
constexpr int kArtButtonUp = 142;
constexpr int kArtIndicator = 149;

// Panel geometry, in window coordinates.
constexpr int kScreenWidth = 640;
constexpr int kMapHeight = 379;  // the map area above the interface bar
constexpr int kButtonX = 13;
constexpr int kButtonY = 40;
constexpr int kButtonStep = 60;
constexpr int kIndicatorX = 121;
constexpr int kIndicatorY = 41;
constexpr int kWindowFlags = kWinDontRaise | kWinModal;
constexpr int kCodeFirstLevel = 500;
constexpr int kKeyCodeLast = 499;

// The indicator moves in twelfths of an image: a level spans 144 / (count -
// 1) of them, and a frame moves it count - 1 of them, of kFrameMsPerLevel x
// (count - 1) ms each; an image of travel takes about 277 ms whatever the
// count.
constexpr int kTwelfths = 12;
constexpr int kStripTwelfths = (kElevatorImages - 1) * kTwelfths;
constexpr uint32_t kFrameMsPerLevel = 23;
constexpr uint32_t kAfterChoiceMs = 200;

struct LockedArt {
  CacheEntry* handle = nullptr;
  uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
};

bool lock(LockedArt& art, int number) {
  art = LockedArt{};
  art.pixels = art_lock_frame_data_size(art_id(kArtInterface, number, 0, 0, 0), &art.handle,
                                        &art.width, &art.height);
  return art.pixels != nullptr && art.width > 0 && art.height > 0;
}

void release(LockedArt& art) {
  if (art.handle != nullptr) art_unlock(art.handle);
  art = LockedArt{};
}

// What the panel holds while it is open.
struct Panel {
  bool open = false;
  int window = -1;
  int width = 0;
  int height = 0;
  uint8_t* buf = nullptr;
  LockedArt down;
  LockedArt up;
  LockedArt indicator;
  LockedArt background;
  LockedArt face;  // the kind's panel art
  // The level buttons' images at the size of art 141.
  std::vector<uint8_t> up_image;
  std::vector<uint8_t> down_image;
  bool world_was_on = false;
};

Panel panel;

// A private copy of an art at w x h, what the art lacks left 0.
std::vector<uint8_t> image_of(const LockedArt& art, int w, int h) {
  std::vector<uint8_t> image(size_t(w) * size_t(h), 0);
  blit_clipped(art.pixels, art.width, art.height, art.width, image.data(), w, h, 0, 0);
  return image;
}

void release_arts() {
  release(panel.background);
  release(panel.face);
  release(panel.down);
  release(panel.up);
  release(panel.indicator);
}

void restore_world() {
  if (panel.world_was_on) map_enable_world_processing();
  cycle_enable();
  scr_enable();
  gmouse_set_cursor(kMouseCursorArrow);
}

// Image `image` of the indicator strip at its place, and the window shown.
void draw_indicator(int image) {
  const LockedArt& strip = panel.indicator;
  const int h = strip.height / kElevatorImages;
  const int64_t from = int64_t{image} * (int64_t{strip.width} * strip.height / kElevatorImages);
  blit_clipped(strip.pixels + from, strip.width, h, strip.width, panel.buf, panel.width,
               panel.height, kIndicatorX, kIndicatorY);
  win_draw(panel.window);
}

// The indicator slid from one level to another, a frame at a time.
void ride(int levels, int from, int to) {
  const int frames = elevator_ride_frames(levels, from, to);
  if (frames == 0) return;
  const char* sound = elevator_ride_sound(levels, std::abs(to - from));
  if (sound != nullptr) gsound_play_sfx_file(sound);
  const int per_level = kStripTwelfths / (levels - 1);
  const int step = to > from ? levels - 1 : -(levels - 1);
  const uint32_t delay = uint32_t(elevator_frame_ms(levels));
  int at = from * per_level;
  for (int frame = 0; frame < frames; ++frame) {
    const uint32_t start = get_time();
    at += step;
    draw_indicator(std::clamp(at / kTwelfths, 0, kElevatorImages - 1));
    input_hold_ms(start, delay);
  }
}

}  // namespace

const ElevatorKindInfo* elevator_kind_info(int kind) {
  return kind >= 0 && kind < kElevatorKinds ? &kKinds[kind] : nullptr;
}

int elevator_start_level(int kind, int map, int elevation) {
  const ElevatorKindInfo* info = elevator_kind_info(kind);
  if (info == nullptr) return -1;
  int64_t level = elevation;
  for (int b = 0; b < kElevatorLevelsMax; ++b) {
    if (info->destinations[b].map != map) continue;
    // The elevation counts on from the first level on this map; it may come
    // from a map file, so the entry is looked for within the list only.
    const int64_t entry = int64_t{kind} * kElevatorLevelsMax + b + elevation;
    if (entry >= 0 && entry < kDestinationCount && destination_at(int(entry)).tile != -1) {
      level = b + elevation;
    }
    break;
  }
  if (kind == kKindShiftedByTwoOrThree) {
    level = level <= 2 ? level - 2 : level - 3;
  } else if (kind == kKindShiftedByTwo) {
    if (level >= 2) level -= 2;
  } else if (kind == kKindFourIsTwo) {
    if (level == 4) level = 2;
  }
  if (level > 3) level -= 3;
  // What the rule gives outside the kind's levels counts as the nearest.
  return int(std::clamp<int64_t>(level, 0, info->levels - 1));
}

int elevator_indicator_image(int levels, int level) {
  if (levels < 2) return 0;
  return std::clamp(level * (kElevatorImages - 1) / (levels - 1), 0, kElevatorImages - 1);
}

const char* elevator_ride_sound(int levels, int distance) {
  if (levels < 2 || levels > kElevatorLevelsMax || distance <= 0) return nullptr;
  return kRideSounds[levels - 2][std::min(distance, levels - 1) - 1];
}

int elevator_ride_frames(int levels, int from, int to) {
  if (levels < 2) return 0;
  const int per_level = kStripTwelfths / (levels - 1);
  return std::abs(to - from) * per_level / (levels - 1);
}

int elevator_frame_ms(int levels) { return int(kFrameMsPerLevel) * std::max(0, levels - 1); }

int elevator_level_for_key(int kind, int code) {
  const ElevatorKindInfo* info = elevator_kind_info(kind);
  if (info == nullptr) return 0;
  if (code >= 'a' && code <= 'z') code -= 'a' - 'A';
  const char c = char(code & 0xFF);
  for (int i = 0; i < kElevatorLevelsMax && info->keys[i] != '\0'; ++i) {
    if (info->keys[i] == c) return i + 1;
  }
  return 0;
}

int elevator_open(int kind) {
  const ElevatorKindInfo* info = elevator_kind_info(kind);
  if (info == nullptr || panel.open) return -1;
  panel.world_was_on = map_disable_world_processing() != 0;
  cycle_disable();
  gmouse_set_cursor(kMouseCursorArrow);
  gmouse_hide_hex_cursor();
  gmouse_set_cursor(kMouseCursorArrow);
  scr_disable();

  bool ok = lock(panel.down, kArtButtonDown) && lock(panel.up, kArtButtonUp) &&
            lock(panel.indicator, kArtIndicator) && lock(panel.background, info->background) &&
            (info->panel == -1 || lock(panel.face, info->panel));
  if (ok) {
    const LockedArt& bg = panel.background;
    panel.window = win_add((kScreenWidth - bg.width) / 2, (kMapHeight - bg.height) / 2, bg.width,
                           bg.height, kColorBackground, kWindowFlags);
    ok = panel.window != -1;
  }
  if (!ok) {
    release_arts();
    restore_world();
    return -1;
  }
  panel.width = panel.background.width;
  panel.height = panel.background.height;
  panel.buf = win_get_buf(panel.window);
  blit_clipped(panel.background.pixels, panel.width, panel.height, panel.width, panel.buf,
               panel.width, panel.height, 0, 0);
  if (panel.face.pixels != nullptr) {
    blit_clipped(panel.face.pixels, panel.face.width, panel.face.height, panel.face.width,
                 panel.buf, panel.width, panel.height, 0, panel.height - panel.face.height);
  }
  const int bw = panel.down.width;
  const int bh = panel.down.height;
  panel.up_image = image_of(panel.up, bw, bh);
  panel.down_image = image_of(panel.down, bw, bh);
  for (int i = 0; i < info->levels; ++i) {
    const int id = win_register_button(panel.window, kButtonX, kButtonY + kButtonStep * i, bw, bh,
                                       -1, -1, -1, kCodeFirstLevel + i, panel.up_image.data(),
                                       panel.down_image.data(), nullptr, kButtonTransparent);
    if (id != -1) win_register_button_sound_func(id, gsound_ib1_press, nullptr);
  }
  panel.open = true;
  return 0;
}

void elevator_close(int /*kind*/) {
  if (!panel.open) return;
  win_delete(panel.window);
  panel.window = -1;
  panel.buf = nullptr;
  panel.up_image.clear();
  panel.down_image.clear();
  release_arts();
  panel.open = false;
  restore_world();
}

int elevator_choose_level(int kind, int* map, int* elevation, int* tile) {
  const ElevatorKindInfo* info = elevator_kind_info(kind);
  if (info == nullptr || map == nullptr || elevation == nullptr || tile == nullptr) return -1;
  if (elevator_open(kind) == -1) return -1;
  const int start = elevator_start_level(kind, *map, *elevation);
  debug_printf("\n the start elev level %d\n", start);
  draw_indicator(elevator_indicator_image(info->levels, start));

  int chosen = -1;
  while (chosen == -1) {
    const uint32_t pass = get_time();
    const int code = get_input();
    // The panel has no cancel; only the game's quit state closes it.
    if (game_quit_state != 0) {
      elevator_close(kind);
      return -1;
    }
    if (code >= kCodeFirstLevel && code < kCodeFirstLevel + info->levels) {
      chosen = code - kCodeFirstLevel;
    } else if (code >= 1 && code <= kKeyCodeLast) {
      chosen = elevator_level_for_key(kind, code) - 1;
    }
    if (chosen == -1) input_finish_pass(pass, kInputPassMs);
  }

  ride(info->levels, start, chosen);
  pause_for_ms(kAfterChoiceMs);
  elevator_close(kind);
  const ElevatorDestination& to = info->destinations[chosen];
  *map = to.map;
  *elevation = to.elevation;
  *tile = to.tile;
  return 0;
}
