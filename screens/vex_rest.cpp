// The wrist computer's rests (timed, until healed), their healing, the time
// until an hour, and the idle animation over the panel.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/game_input.h"
#include "game/gametime.h"
#include "game/main.h"
#include "game/queue.h"
#include "game/roll.h"
#include "platform/debug.h"
#include "platform/grbuf.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "platform/mouse.h"
#include "platform/win.h"
#include "rules/critter.h"
#include "rules/party_member.h"
#include "rules/stat.h"
#include "screens/vex.h"
#include "screens/vex_internal.h"
#include "ui/gmouse.h"
#include "world/object.h"

using vex_detail::kPanelHeight;
using vex_detail::kPanelWidth;
using vex_detail::kPanelX;
using vex_detail::kPanelY;
using vex_detail::kScreenWidth;

namespace {

constexpr int kHealMinutes = 180;
// The same interval as kHealMinutes, in hours, and the amount partyMemberHealAll is given for one
// heal; the two have to change together.
constexpr int kHealHours = 3;
constexpr int kFramesPerShare = 20;
constexpr uint32_t kRestFrameMs = 50;
constexpr int kMaxBlockHours = 24;
// Rests of 3 hours in a row that may leave the shortfall as it was before
// resting until healed gives up (one of them may fall short of the 180
// minutes a heal needs).
constexpr int kFruitlessRests = 2;

// Minutes rested since the last heal. The count carries over from one rest to the next until a
// heal or vex_rest_heal_reset clears it.
int heal_minutes = 0;

// Runs the events due up to `until`; true when one asked to stop.
bool run_due_events(GameTime until) {
  while (true) {
    const GameTime next = queue_next_time();
    if (next == 0 || next > until) return false;
    // The clock goes one tick past the event before the queue runs, so an event due exactly at
    // `until` leaves the clock at until + 1.
    game_time_set(next + 1);
    if (queue_process() != 0) {
      debug_printf("VEXPAD: Returning from Queue trigger...\n");
      vex_detail::request_close();
      return true;
    }
  }
}

// Plays one part of a timed rest: `frames` frames over `ticks` from the
// current time, healing `per_frame` minutes each frame. True when stopped.
bool rest_part(GameTime ticks, int frames, int per_frame) {
  const GameTime start = game_time_ticks();
  for (int n = 1; n <= frames; ++n) {
    const uint32_t frame_start = get_time();
    // Each frame's time is worked out from the start, so rounding does not add up over the frames.
    const GameTime at = start + GameTime(uint64_t(ticks) * uint64_t(n) / uint64_t(frames));
    if (run_due_events(at)) return true;
    // A due event may have left the clock past this frame's time, and it is not turned back here.
    if (game_time_ticks() < at) game_time_set(at);
    const int key = get_input();
    if (key == kKeyEsc || game_quit_state != 0) return true;
    if (per_frame > 0) vex_rest_heal_tick(per_frame);
    vex_draw_date();
    input_finish_pass(frame_start, kRestFrameMs);
  }
  // Ends on the exact length. A part can have 0 frames, like the one minute in a rest of 5 hours 1
  // minute, and then this line alone moves the clock.
  game_time_set(start + ticks);
  return false;
}

// The largest shortfall of hit points that resting until healed looks at.
int shortfall(int mode) {
  if (obj_dude == nullptr) return 0;
  int missing = stat_get_value(obj_dude, kStatMaxHitPoints) - critter_get_hit_points(obj_dude);
  if (mode == kVexRestUntilPartyHealed)
    missing = std::max(missing, partyMemberMostHitPointsMissing());
  return std::max(0, missing);
}

// Plays the minutes part, then the hours part. The minutes count towards healing in one sum once
// their part is over, the hours frame by frame, so a rest stopped among its hours keeps the
// healing counted so far.
int timed_rest(int hours, int minutes) {
  const VexRestFrames frames = vex_rest_frames(hours, minutes);
  if (minutes > 0) {
    if (rest_part(GameTime(minutes) * kGameTimeTicksPerMinute, frames.minute_frames, 0)) return 1;
    vex_rest_heal_tick(minutes);
  }
  if (hours > 0) {
    // Whole minutes, the fraction dropped: 3 hours have 13 frames, 180 / 13 gives 13 minutes each,
    // and the rest counts 169 minutes.
    const int per_frame = frames.hour_frames > 0 ? hours * 60 / frames.hour_frames : 0;
    if (rest_part(GameTime(hours) * kGameTimeTicksPerHour, frames.hour_frames, per_frame)) return 1;
    if (frames.hour_frames == 0) vex_rest_heal_tick(hours * 60);
  }
  return 0;
}

int rest_until_healed(int mode) {
  if (obj_dude == nullptr) return 0;
  const int missing =
      stat_get_value(obj_dude, kStatMaxHitPoints) - critter_get_hit_points(obj_dude);
  // With the player at full hit points there is nothing to do, unless the mode covers the party
  // and a member needs healing.
  if (missing <= 0 && (mode == kVexRestUntilHealed || partyMemberNeedsHealing() == 0)) return 0;
  const int rate = stat_get_value(obj_dude, kStatHealingRate);
  if (rate >= 1 && missing > 0) {
    // An estimate from the player's own rate, one heal per 3 hours: 40 missing points at rate 2
    // give 60 hours, played as blocks of 24, 24 and 12. The check for a rate of at least 1 also
    // keeps the division from meeting 0.
    int hours = int(double(missing) / double(rate) * kHealHours);
    while (hours > 0) {
      const int block = std::min(hours, kMaxBlockHours);
      if (timed_rest(block, 0) != 0) return 1;
      hours -= block;
    }
  }
  int fruitless = 0;
  // Tops up what the estimate left, 3 hours at a time. Such a rest counts 169 minutes, so from a
  // count of 0 it brings no heal, while the next one reaches 182 in its first frame. That is why a
  // single rest without gain does not end the loop.
  for (int before = shortfall(mode); before > 0; before = shortfall(mode)) {
    if (timed_rest(kHealHours, 0) != 0) return 1;
    if (shortfall(mode) < before) {
      fruitless = 0;
    } else if (++fruitless >= kFruitlessRests) {
      debug_printf("\nVEXPAD: resting does not heal, stopped\n");
      break;
    }
  }
  return 0;
}

}  // namespace

// The playing time grows with the rest: 24 hours give k = 3.75, which is 75 frames. It is divided
// in proportion to the minutes and the hours, and each part is cut to whole frames: 3 hours 30
// minutes give 2 and 13.
VexRestFrames vex_rest_frames(int hours, int minutes) {
  const int total = hours * 60 + minutes;
  if (total <= 0) return {0, 0};
  const double k = 3.5 * total / 1440.0 + 0.25;
  const double minute_share = k * minutes / total;
  return {int(minute_share * kFramesPerShare), int((k - minute_share) * kFramesPerShare)};
}

// One call heals at most once, however many minutes it adds.
void vex_rest_heal_tick(int minutes) {
  heal_minutes += minutes;
  if (heal_minutes < kHealMinutes) return;
  debug_printf("\n health added!\n");
  heal_minutes = 0;
  partyMemberHealAll(kHealHours);
  vex_draw_hit_points();
}

void vex_rest_heal_reset() { heal_minutes = 0; }

int vex_rest(int hours, int minutes, int mode) {
  const int old_cursor = gmouse_get_cursor();
  gmouse_set_cursor(kMouseCursorCombatWait);
  int stopped = 0;
  if (mode == kVexRestUntilHealed || mode == kVexRestUntilPartyHealed) {
    stopped = rest_until_healed(mode);
  } else {
    stopped = timed_rest(std::max(0, hours), std::max(0, minutes));
  }
  // Runs events that the clock passed without a frame to run them, as in a part with 0 frames.
  const GameTime next = queue_next_time();
  if (next != 0 && next <= game_time_ticks() && queue_process() != 0) {
    vex_detail::request_close();
  }
  vex_draw_date();
  gmouse_set_cursor(old_cursor);
  return stopped;
}

void vex_hours_until(int* hours, int* minutes, int hour) {
  const int hhmm = game_time_hhmm();
  const int h = hhmm / 100, m = hhmm % 100;
  int out_h = 0, out_m = 0;
  if (h == hour && m == 0) {
    out_h = 24;
  } else {
    // From 22:30 to 8, d is -14 and the result 9 hours 30 minutes; from 6:00 it is 2 hours; from
    // 8:30, d is 0 and the time wraps to 23 hours 30 minutes.
    const int d = hour - h;
    if (d < 0) {
      out_h = m > 0 ? d + 23 : d + 24;
      out_m = m > 0 ? 60 - m : 0;
    } else {
      out_h = m > 0 ? (d - 1 < 0 ? 23 : d - 1) : d;
      out_m = m > 0 ? 60 - m : 0;
    }
  }
  if (hours != nullptr) *hours = out_h;
  if (minutes != nullptr) *minutes = out_m;
}

// The idle animation ----------------------------------------------------------------------------

namespace {

constexpr int kMaxSprites = 16;
// Compared with a draw from 0 to 32767, so about 9 frames in 100 start a sprite while there is
// room.
constexpr double kStartChance = 3047.331;
constexpr int kSilentFrames = 50;
constexpr uint32_t kIdleFrameMs = 50;
// Right and bottom are exclusive. The area is smaller than the panel, whose last pixel is at 627,
// 455.
constexpr int kClipLeft = 254, kClipTop = 46, kClipRight = 603, kClipBottom = 451;

struct Sprite {
  int x;
  int y;
  double speed;
  // The fraction of a pixel carried over to the next frame.
  double step;
};

void draw_sprites(const std::vector<Sprite>& sprites, const uint8_t* saved, const uint8_t* art,
                  int width, int height) {
  uint8_t* buf = vex_detail::buffer();
  if (buf == nullptr) return;
  // Putting the saved panel back first wipes the sprites of the frame before; colour 0 in the art
  // is then left transparent.
  buf_to_buf(saved, kPanelWidth, kPanelHeight, kPanelWidth, buf + kPanelY * kScreenWidth + kPanelX,
             kScreenWidth);
  for (const Sprite& sp : sprites) {
    for (int row = 0; row < height; ++row) {
      const int y = sp.y + row;
      if (y < kClipTop || y >= kClipBottom) continue;
      for (int col = 0; col < width; ++col) {
        const int x = sp.x + col;
        if (x < kClipLeft || x >= kClipRight) continue;
        const uint8_t c = art[row * width + col];
        if (c != 0) buf[y * kScreenWidth + x] = c;
      }
    }
  }
  Rect rect{kPanelX, kPanelY, kPanelX + kPanelWidth - 1, kPanelY + kPanelHeight - 1};
  win_draw_rect(vex_detail::window(), &rect);
}

}  // namespace

void vex_screensaver() {
  uint8_t* buf = vex_detail::buffer();
  int width = 0, height = 0;
  const uint8_t* art = vex_detail::sprite(&width, &height);
  if (buf == nullptr || art == nullptr) return;
  std::vector<uint8_t> saved(size_t(kPanelWidth) * kPanelHeight);
  buf_to_buf(buf + kPanelY * kScreenWidth + kPanelX, kPanelWidth, kPanelHeight, kScreenWidth,
             saved.data(), kPanelWidth);
  gmouse_disable(0);
  int start_x = 0, start_y = 0;
  mouse_get_position(&start_x, &start_y);
  std::vector<Sprite> sprites;
  // Starting points lie on one path down the right edge and then along the top. For a sprite of 40
  // by 40 the length is 736: offset 100 starts at 602, 148 and offset 500 at 364, 8.
  const int length = 756 - width / 4 - height / 4;
  for (int frame = 0;; ++frame) {
    const uint32_t frame_start = get_time();
    const int key = get_input();
    int x = 0, y = 0;
    mouse_get_position(&x, &y);
    if (key != -1 || x != start_x || y != start_y || game_quit_state != 0) break;
    if (int(sprites.size()) < kMaxSprites && random_between(0, 32767) < kStartChance) {
      const int offset = int(random_between(0, 32767) / 32768.0 * length);
      Sprite sp{};
      if (offset <= 410 - height / 4) {
        sp.x = 602;
        sp.y = 48 + offset;
      } else {
        sp.x = width / 4 + offset + height / 4 - 156;
        sp.y = 48 - height;
      }
      // From 0.15 to about 2.9 pixels a frame, both left and down.
      sp.speed = 0.15 + random_between(0, 32767) * 0.0000839259;
      sprites.push_back(sp);
    }
    for (Sprite& sp : sprites) {
      sp.step += sp.speed;
      const int whole = int(sp.step);
      sp.step -= whole;
      sp.x -= whole;
      sp.y += whole;
    }
    // Sprites move only left and down, so these two edges are the only ones they can leave by.
    sprites.erase(std::remove_if(sprites.begin(), sprites.end(),
                                 [&](const Sprite& sp) {
                                   return sp.x + width <= kClipLeft || sp.y >= kClipBottom;
                                 }),
                  sprites.end());
    // The first 50 frames move the sprites without drawing or waiting, so that some are already
    // under way when the animation appears.
    if (frame < kSilentFrames) continue;
    draw_sprites(sprites, saved.data(), art, width, height);
    input_finish_pass(frame_start, kIdleFrameMs);
  }
  buf_to_buf(saved.data(), kPanelWidth, kPanelHeight, kPanelWidth,
             buf + kPanelY * kScreenWidth + kPanelX, kScreenWidth);
  Rect rect{kPanelX, kPanelY, kPanelX + kPanelWidth - 1, kPanelY + kPanelHeight - 1};
  win_draw_rect(vex_detail::window(), &rect);
  gmouse_enable();
}
