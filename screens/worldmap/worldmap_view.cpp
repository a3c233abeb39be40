/*
 * Paints the world map screen into one 640 by 480 window buffer and runs its scrolling, town list
 * and town maps. The shared View holds the map origin, the locked pictures and the list position,
 * and the drawing helpers read from it. wmInterfaceInit must succeed before anything is painted,
 * and wmInterfaceExit gives back what it took, also after a partial start. wmRefreshView paints
 * the map layers from the back forward and lays the panel over them, while wmRefreshInterface
 * repaints just the panel. wmTownMapRun borrows the same window and panel for its own input loop,
 * then puts the map view back.
 */
#include "screens/worldmap/worldmap_view.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "files/message.h"
#include "game/game_input.h"
#include "game/gametime.h"
#include "game/main.h"
#include "game/scripts.h"
#include "platform/button.h"
#include "platform/color.h"
#include "platform/debug.h"
#include "platform/grbuf.h"
#include "platform/input.h"
#include "platform/mouse.h"
#include "platform/text.h"
#include "platform/win.h"
#include "screens/worldmap/worldmap.h"
#include "screens/worldmap/worldmap_encounter.h"
#include "screens/worldmap/worldmap_state.h"
#include "screens/worldmap/worldmap_tables.h"
#include "sound/gsound.h"
#include "ui/gmouse.h"
#include "ui/intface.h"
#include "world/art.h"
#include "world/cycle.h"
#include "world/graphlib.h"
#include "world/map.h"
#include "world/map_file.h"

namespace {

// Interface art of the screen.
enum WmArt : int {
  kArtScreen = 136,
  kArtCircleSmall = 336,
  kArtCircleMedium = 337,
  kArtCircleLarge = 338,
  kArtMarker = 168,
  kArtMarkerPressed = 223,
  kArtMarkerTravel = 138,
  kArtDestination = 139,
  kArtEncounter0 = 154,
  kArtEncounter1 = 155,
  kArtEncounter2 = 438,
  kArtEncounter3 = 439,
  kArtListStrip = 364,
  kArtListFrame = 367,
  kArtDial = 365,
  kArtCarPanel = 363,
  kArtPanel = 366,
  kArtCar = 433,
  kArtButtonUp = 8,
  kArtButtonDown = 9,
  kArtListUpUp = 200,
  kArtListUpDown = 199,
  kArtListDownUp = 182,
  kArtListDownDown = 181,
  kArtDigits = 82,
  kArtMonths = 129,
};

// Indexed by the result of wmEncounterMarkerLook; draw_markers checks the range 0 to 3 first.
constexpr int kEncounterArt[4] = {kArtEncounter0, kArtEncounter1, kArtEncounter2, kArtEncounter3};
// Indexed by AreaInfo::size, which has to be checked for 0 to 2 before use.
constexpr int kCircleArt[3] = {kArtCircleSmall, kArtCircleMedium, kArtCircleLarge};

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kViewRight = kWmViewX + kWmViewWidth;    // 472
constexpr int kViewBottom = kWmViewY + kWmViewHeight;  // 464
constexpr int kWindowFlags = kWinOnTop;
constexpr int kFont = 0;

// Keys of the buttons.
constexpr int kKeyTownMap = 'T';
constexpr int kKeyListFirst = 350;
constexpr int kKeyListUp = 397;
constexpr int kKeyListDown = 401;
constexpr int kKeyEntranceFirst = '1';
constexpr int kKeyEntranceExit = 2069;

// Places on the panel.
constexpr int kTownMapButtonX = 519;
constexpr int kTownMapButtonY = 439;
constexpr int kListButtonX = 508;
constexpr int kListY = 138;
constexpr int kListStep = 27;
constexpr int kListRows = 7;
constexpr int kListArrowX = 480;
constexpr int kListUpY = 137;
constexpr int kListDownY = 152;
constexpr int kListStripX = 501;
constexpr int kListStripY = 135;
constexpr int kListStripWidth = 119;
constexpr int kListStripHeight = 178;
constexpr int kListLabelX = 530;
constexpr int kListLastShorter = 5;
// The list stops scrolling when this many pixels remain below the offset. Twelve towns are 12 * 27
// = 324 pixels high, so the largest offset is 324 - 230 = 94.
constexpr int kListSlack = 230;
constexpr int kListScrollStep = 7;
constexpr int kListGrow = 10;
constexpr int kDialX = 532;
constexpr int kDialY = 47;
constexpr int kPanelX = 495;
constexpr int kPanelY = 330;
constexpr int kCarPanelX = 499;
constexpr int kCarPanelY = 330;
constexpr int kCarX = 514;
constexpr int kCarY = 336;
constexpr int kFuelX = 500;
constexpr int kFuelY = 339;
constexpr int kFuelHeight = 70;
constexpr int kFuelEmptyColor = 14;
constexpr int kFuelColor = 196;
constexpr int kDateY = 12;
constexpr int kDayX = 487;
constexpr int kMonthX = 513;
constexpr int kMonthY = 13;
constexpr int kMonthRows = 15;
// One row less than kMonthRows, so the last row of each month's band in the picture is not copied.
constexpr int kMonthDrawn = 14;
constexpr int kYearEndX = 585;
constexpr int kClockEndX = 630;
constexpr int kDigitWidth = 9;
constexpr int kNameMessageUnknown = 1004;
constexpr int kTownLabelMessageBase = 200;
constexpr int kFogLevel = 75;
constexpr int kFogDark = 0;
constexpr int kFogSeen = 1;
// Edge scrolling.
constexpr uint32_t kEdgeScrollMs = 50;
constexpr int kEdgeScrollStep = 20;
// wmCenterView puts the party this far from the view's corner.
constexpr int kCenterX = 203;
constexpr int kCenterY = 200;

// One lock on a picture. Copying the struct copies the pointers but takes no second lock, so just
// one of the copies may be passed to release.
struct LockedArt {
  CacheEntry* handle = nullptr;
  Art* art = nullptr;
  uint8_t* pixels = nullptr;  // frame 0
  int width = 0;
  int height = 0;
  int frames = 0;
};

// On false the entry may still hold a handle, for instance when the picture has no size, so the
// caller must still pass it to release.
bool lock(LockedArt& a, int fid) {
  // Overwrites the old handle without unlocking it; an entry in use has to be released first.
  a = LockedArt{};
  a.art = art_lock(fid, &a.handle);
  if (a.art == nullptr) return false;
  a.frames = art_frame_count(a.art);
  a.pixels = art_frame_data(a.art, 0, 0);
  art_frame_width_height(a.art, 0, 0, &a.width, &a.height);
  return a.pixels != nullptr && a.width > 0 && a.height > 0;
}

// Clearing the entry makes a second call do nothing, which lets the cleanup paths overlap.
void release(LockedArt& a) {
  if (a.handle != nullptr) art_unlock(a.handle);
  a = LockedArt{};
}

int interface_fid(int index) { return art_id(kArtInterface, index, 0, 0, 0); }

// One frame of a locked picture, with its size; null when it has no such frame.
uint8_t* frame_of(const LockedArt& a, int frame, int* w, int* h) {
  // On this path w and h keep the values the caller gave them, so callers test the pointer before
  // using the size.
  if (a.art == nullptr || frame < 0 || frame >= a.frames) return nullptr;
  if (art_frame_width_height(a.art, frame, 0, w, h) == -1) return nullptr;
  return art_frame_data(a.art, frame, 0);
}

// The pictures the screen keeps locked while it is open.
constexpr int kPanelArts[] = {
    kArtScreen,        kArtCircleSmall,  kArtCircleMedium, kArtCircleLarge, kArtMarker,
    kArtMarkerPressed, kArtMarkerTravel, kArtDestination,  kArtEncounter0,  kArtEncounter1,
    kArtEncounter2,    kArtEncounter3,   kArtListStrip,    kArtListFrame,   kArtDial,
    kArtCarPanel,      kArtPanel,        kArtButtonUp,     kArtButtonDown,  kArtListUpUp,
    kArtListUpDown,    kArtListDownUp,   kArtListDownDown, kArtDigits,      kArtMonths,
};
constexpr int kPanelArtCount = int(sizeof(kPanelArts) / sizeof(kPanelArts[0]));

struct View {
  bool open = false;  // from wmInterfaceInit to wmInterfaceExit
  // World position shown at the view's top left corner. wmSetViewOrigin and wmScrollView keep it
  // between 0 and the limits below.
  int origin_x = 0;
  int origin_y = 0;
  int limit_x = 0;
  int limit_y = 0;
  // Set late in wmInterfaceInit; until then wmRefreshView returns without drawing.
  bool ready = false;
  uint32_t last_edge = 0;
  // Result of the last edge scroll. It chooses between the plain and the blocked cursor while the
  // mouse stays at the edge.
  int can_scroll = 1;
  // Last shape passed to gmouse_set_cursor by set_cursor; -1 makes the next set_cursor call go
  // through.
  int cursor = -1;
  int window = -1;
  // The window's own pixels, kScreenWidth to a row; set to null once the window is deleted.
  uint8_t* buf = nullptr;
  int font = 0;
  bool world_was_on = false;
  // Entry i belongs to kPanelArts[i]; art_of relies on this.
  LockedArt arts[kPanelArtCount];
  // Locked only if the party is in the car when the screen opens.
  LockedArt car;
  int car_frame = 0;
  // Frame last drawn; wmDrawDayNightDial compares against it to avoid needless repainting.
  int dial_frame = -1;
  std::vector<int> buttons;
  int list_buttons[kListRows] = {-1, -1, -1, -1, -1, -1, -1};
  // The town list: known areas with a label, by name.
  std::vector<int> towns;
  // Runs parallel to towns. A town whose label failed to load keeps an empty entry here so the
  // indexes still match.
  std::vector<LockedArt> labels;
  // In pixels, not in rows.
  int list_offset = 0;
  int list_target = 0;
  // Signed pixels moved by each wmTownListStep; 0 means the list is at rest.
  int list_velocity = 0;
  bool edge_registered = false;
  // Taken and freed by wm_circle_blend_take and wm_circle_blend_free, apart from opening and
  // closing the screen. While it is null the circles are not drawn, but their names are.
  uint8_t* circle_blend = nullptr;
  // Picture sizes by tile index, filled in when tile_art locks the picture.
  std::vector<std::pair<int, int>> tile_sizes;
};

View view;

// Gives a shared empty entry for an index that is not in kPanelArts, so callers test pixels
// instead of a null result.
LockedArt& art_of(int index) {
  for (int i = 0; i < kPanelArtCount; ++i) {
    if (kPanelArts[i] == index) return view.arts[i];
  }
  static LockedArt none;
  return none;
}

int black() { return color_table[color_rgb555(0, 0, 0)]; }
int circle_color() { return color_table[color_rgb555(0, 31, 0)]; }

void blit_trans(const LockedArt& a, int x, int y) {
  if (a.pixels == nullptr || view.buf == nullptr) return;
  blit_clipped(a.pixels, a.width, a.height, a.width, view.buf, kScreenWidth, kScreenHeight, x, y,
               trans_buf_to_buf);
}

void blit_plain(const uint8_t* src, int w, int h, int pitch, int x, int y) {
  if (src == nullptr || view.buf == nullptr) return;
  blit_clipped(src, w, h, pitch, view.buf, kScreenWidth, kScreenHeight, x, y);
}

WmState& st() { return wm_state(); }

// A tile's picture, locked on first use and kept until the screen closes.
bool tile_art(size_t index, int* w, int* h) {
  WorldTile& tile = wm_tables().tiles[index];
  if (view.tile_sizes.size() <= index) view.tile_sizes.resize(index + 1, {0, 0});
  if (tile.art == nullptr) {
    CacheEntry* handle = nullptr;
    int tw = 0, th = 0;
    tile.art = art_lock_frame_data_size(tile.fid, &handle, &tw, &th);
    if (tile.art == nullptr || tw <= 0 || th <= 0) {
      // Nothing stays locked after a failure, and art stays null, so the next draw tries the tile
      // again.
      if (handle != nullptr) art_unlock(handle);
      tile.art = nullptr;
      debug_printf("\nWorldMap Error: Couldn't load a world tile's picture!");
      return false;
    }
    tile.art_handle = handle;
    view.tile_sizes[index] = {tw, th};
  }
  *w = view.tile_sizes[index].first;
  *h = view.tile_sizes[index].second;
  return true;
}

// Puts each tile back to its unloaded state, mask included. The entries in tile_sizes may stay,
// because tile_art writes them anew when it locks the picture again.
void release_tiles() {
  for (WorldTile& tile : wm_tables().tiles) {
    if (tile.art_handle != nullptr) art_unlock(static_cast<CacheEntry*>(tile.art_handle));
    tile.art_handle = nullptr;
    tile.art = nullptr;
    tile.mask.clear();
    tile.mask_tried = false;
  }
}

// Tiles: the 450 x 443 view from the tile under the origin on.
bool draw_tiles() {
  WmTables& t = wm_tables();
  const int n = t.num_horizontal_tiles;
  if (n <= 0 || t.tiles.empty()) return false;
  const int rows = int(t.tiles.size()) / n;
  int y = 0;
  int world_y = view.origin_y;
  while (y < kWmViewHeight) {
    const int tile_row = world_y / kWmTileHeight;
    const int in_y = world_y % kWmTileHeight;
    // The first band is the rest of the tile under the origin, later ones are whole tiles and the
    // last is cut at the view. If tiles were 300 rows high and origin_y 250, the bands would be
    // 50, 300 and 93 rows, together 443.
    const int h = std::min(kWmTileHeight - in_y, kWmViewHeight - y);
    int x = 0;
    int world_x = view.origin_x;
    while (x < kWmViewWidth) {
      const int tile_column = world_x / kWmTileWidth;
      const int in_x = world_x % kWmTileWidth;
      const int w = std::min(kWmTileWidth - in_x, kWmViewWidth - x);
      // Places beyond the tile grid are not painted and keep what the buffer held.
      if (tile_row < rows && tile_column < n) {
        const size_t index = size_t(tile_row * n + tile_column);
        WorldTile& tile = t.tiles[index];
        int tw = 0, th = 0;
        // One tile that cannot be loaded ends the whole drawing; wmRefreshView then closes the
        // screen.
        if (!tile_art(index, &tw, &th)) return false;
        // Limits the copy to the picture's real size, since one smaller than a tile would
        // otherwise be read past its end.
        const int cw = std::max(0, std::min(w, tw - in_x));
        const int ch = std::max(0, std::min(h, th - in_y));
        if (cw > 0 && ch > 0) {
          buf_to_buf(tile.art + in_y * tw + in_x, cw, ch, tw,
                     view.buf + (kWmViewY + y) * kScreenWidth + kWmViewX + x, kScreenWidth);
        }
      }
      x += w;
      world_x += w;
    }
    y += h;
    world_y += h;
  }
  return true;
}

const char* area_label(int area) {
  // Shared between calls, so a returned name has to be used before area_label is called again.
  static char name[kWmNameSize];
  if (wmAreaIsKnown(area) != 0 && wmAreaName(area, name) == 0) return name;
  const char* unknown = wmMessageText(kNameMessageUnknown);
  return unknown != nullptr ? unknown : "";
}

void draw_circles() {
  const auto& areas = wm_tables().areas;
  const int color = circle_color();
  for (size_t i = 0; i < areas.size(); ++i) {
    const AreaInfo& a = areas[i];
    if (a.state != 1 || a.size < 0 || a.size > 2) continue;
    const LockedArt& circle = art_of(kCircleArt[a.size]);
    if (circle.pixels == nullptr) continue;
    // The view's offset is not added, because area positions already contain it. With origin_x
    // 100, an area at x 322 lands in buffer column 222, where map position 300 is shown;
    // wmAreaAtPosition makes the same match by adding 22 to 300.
    const int x = a.x - view.origin_x;
    const int y = a.y - view.origin_y;
    // The blend below does not clip, so a circle that would not fit whole is left out together
    // with its name.
    if (wm_circle_fits(x, y, circle.width, circle.height) == 0) continue;
    if (view.circle_blend != nullptr) {
      graphlib_translucent_blit(circle.pixels, circle.width, circle.height, circle.width,
                                view.buf + y * kScreenWidth + x, kScreenWidth, view.circle_blend);
    }
    const char* name = area_label(int(i));
    const int th = text_height();
    int ty = y + circle.height + 1;
    // A name too low for the view is dropped, though its circle stays.
    if (ty >= kViewBottom - th) continue;
    const int tw = text_width(name);
    int tx = x + circle.width / 2 - tw / 2;
    // Names are held within the window, not the view, so they can reach beyond the map; the panel
    // is drawn afterwards.
    if (tx < 0) tx = 0;
    if (tx + tw > kScreenWidth) continue;
    text_to_buf(view.buf + ty * kScreenWidth + tx, name, kScreenWidth - tx, kScreenWidth, color);
  }
}

void draw_fog() {
  WmTables& t = wm_tables();
  const int n = t.num_horizontal_tiles;
  if (n <= 0) return;
  const int first_column = view.origin_x / kWmSubTileSize;
  const int first_row = view.origin_y / kWmSubTileSize;
  // The - 1 gives the last visible column itself, so a square starting just right of the view is
  // not visited. With squares 50 wide and origin_x 30, the columns run from 0 to 479 / 50 = 9.
  const int last_column = (view.origin_x + kWmViewWidth - 1) / kWmSubTileSize;
  const int last_row = (view.origin_y + kWmViewHeight - 1) / kWmSubTileSize;
  for (int r = first_row; r <= last_row; ++r) {
    for (int c = first_column; c <= last_column; ++c) {
      SubTile* sub = nullptr;
      // Squares outside the world have no fog state and are passed over.
      if (wmSubTileAt(c * kWmSubTileSize, r * kWmSubTileSize, &sub) == -1) continue;
      wm_fog_square(view.buf, kScreenWidth, c * kWmSubTileSize - view.origin_x + kWmViewX,
                    r * kWmSubTileSize - view.origin_y + kWmViewY, sub->fog);
    }
  }
}

bool point_in_view(int x, int y) {
  return x >= view.origin_x && y >= view.origin_y && x < view.origin_x + kWmViewWidth &&
         y < view.origin_y + kWmViewHeight;
}

void draw_marker(int index, int x, int y) {
  const LockedArt& a = art_of(index);
  // Only the centre point is tested, so a marker near the border is drawn whole and may stick out
  // of the view.
  if (a.pixels == nullptr || !point_in_view(x, y)) return;
  blit_trans(a, x - view.origin_x - a.width / 2 + kWmViewX,
             y - view.origin_y - a.height / 2 + kWmViewY);
}

void draw_markers() {
  const WmState& s = st();
  const int look = wmEncounterMarkerLook();
  // A look outside 0 to 3 means no encounter marker, and the party's usual one is used.
  const int encounter = look >= 0 && look < 4 ? kEncounterArt[look] : -1;
  // A destination of (0, 0) stands for none, so the party counts as resting.
  if (s.destination_x > 0 || s.destination_y > 0) {
    draw_marker(encounter != -1 ? encounter : kArtMarkerTravel, s.x, s.y);
    draw_marker(kArtDestination, s.destination_x, s.destination_y);
  } else {
    const int party = encounter != -1         ? encounter
                      : s.marker_pressed != 0 ? kArtMarkerPressed
                                              : kArtMarker;
    draw_marker(party, s.x, s.y);
  }
}

void draw_digits(int value, int digits, int x) {
  const LockedArt& strip = art_of(kArtDigits);
  if (strip.pixels == nullptr) return;
  // Works from the last digit to the first, which pads with zeros and drops digits that don't fit.
  // The value 7 with two digits puts 7 at x + 9 and then 0 at x, showing 07.
  for (int i = digits - 1; i >= 0; --i) {
    const int d = value % 10;
    value /= 10;
    blit_plain(strip.pixels + d * kDigitWidth, kDigitWidth, strip.height, strip.width,
               x + i * kDigitWidth, kDateY);
  }
}

void draw_date_time() {
  int month = 1, day = 1, year = 0;
  game_time_date(&month, &day, &year);
  draw_digits(day, 2, kDayX);
  const LockedArt& months = art_of(kArtMonths);
  // The picture holds the months one below another in bands of 15 rows, so March starts at row 30.
  // The height test keeps a short picture from being read past its end.
  if (months.pixels != nullptr && month >= 1 && month <= 12 &&
      month * kMonthRows <= months.height) {
    blit_plain(months.pixels + (month - 1) * kMonthRows * months.width, months.width, kMonthDrawn,
               months.width, kMonthX, kMonthY);
  }
  draw_digits(year, 4, kYearEndX - 4 * kDigitWidth);
  draw_digits(game_time_hhmm(), 4, kClockEndX - 4 * kDigitWidth);
}

int dial_frame_now() {
  const LockedArt& dial = art_of(kArtDial);
  if (dial.frames <= 0) return 0;
  // Dividing the hhmm time by 100 leaves the hour, and adding 12 makes the count start at noon.
  // With 24 frames, 15:30 gives (15 + 12) % 24 = frame 3 and midnight gives frame 12.
  return (game_time_hhmm() / 100 + 12) % dial.frames;
}

void draw_dial() {
  const LockedArt& dial = art_of(kArtDial);
  view.dial_frame = dial_frame_now();
  int w = 0, h = 0;
  const uint8_t* pixels = frame_of(dial, view.dial_frame, &w, &h);
  if (pixels != nullptr) {
    blit_clipped(pixels, w, h, w, view.buf, kScreenWidth, kScreenHeight, kDialX, kDialY,
                 trans_buf_to_buf);
  }
}

void draw_fuel() {
  // Multiplied in 64 bits so that a large fuel value cannot overflow before the division.
  int level = int(int64_t{wmFuelLevel()} * kFuelHeight / kWorldMapFuelMax);
  // The filled part is written in pairs of rows, so an odd level would run one row past the gauge.
  // A half full tank gives 35, lowered to 34: 36 empty rows, then 17 pairs, 70 rows in all.
  if ((level & 1) != 0) --level;
  level = std::clamp(level, 0, kFuelHeight);
  uint8_t* p = view.buf + kFuelY * kScreenWidth + kFuelX;
  for (int i = 0; i < kFuelHeight - level; ++i, p += kScreenWidth) *p = kFuelEmptyColor;
  for (int i = 0; i < level; i += 2) {
    *p = kFuelColor;
    p += kScreenWidth;
    *p = kFuelEmptyColor;
    p += kScreenWidth;
  }
}

void draw_town_list() {
  const LockedArt& strip = art_of(kArtListStrip);
  if (strip.pixels != nullptr) {
    for (int r = 0; r < kListStripHeight; ++r) {
      // The background moves with the list and wraps around at the strip's height, so a strip of
      // limited height serves a list of any length.
      const int from = (view.list_offset + r) % strip.height;
      blit_plain(strip.pixels + from * strip.width, std::min(strip.width, kListStripWidth), 1,
                 strip.width, kListStripX, kListStripY + r);
    }
  }
  const int first = view.list_offset / kListStep;
  // Part of the first label already scrolled away. At offset 40, first is 1 and skip is 13: the
  // top row shows label 1 from its row 13 at y 138, and the next label starts at 138 + 27 - 13 =
  // 152.
  const int skip = view.list_offset % kListStep;
  for (int row = 0; row < kListRows; ++row) {
    const size_t entry = size_t(first + row);
    if (entry >= view.labels.size()) break;
    const LockedArt& label = view.labels[entry];
    if (label.pixels == nullptr) continue;
    const int from = row == 0 ? skip : 0;
    // A label taller than its row is cut there, not drawn over the next.
    int rows = std::min(label.height, kListStep) - from;
    // The bottom label shows at most 27 - 5 = 22 rows.
    if (row == kListRows - 1) rows = std::min(rows, kListStep - kListLastShorter);
    const int y = kListY + row * kListStep - (row == 0 ? 0 : skip);
    if (rows > 0) {
      blit_clipped(label.pixels + from * label.width, label.width, rows, label.width, view.buf,
                   kScreenWidth, kScreenHeight, kListLabelX, y, trans_buf_to_buf);
    }
  }
  // Comes last so that the frame's solid pixels cover label parts that run under it.
  blit_trans(art_of(kArtListFrame), kListStripX, kListStripY);
}

void draw_panel() {
  // Drawn with transparency because the map view is already in the buffer; the solid pixels cover
  // names and markers that stuck out of the view.
  blit_trans(art_of(kArtScreen), 0, 0);
  draw_town_list();
  draw_dial();
  if (st().in_car == 0) {
    blit_trans(art_of(kArtPanel), kPanelX, kPanelY);
  } else {
    int w = 0, h = 0;
    // The car goes under its panel and the fuel gauge over it, so these three steps must keep
    // their order.
    const uint8_t* car = frame_of(view.car, view.car_frame, &w, &h);
    if (car != nullptr) {
      blit_clipped(car, w, h, w, view.buf, kScreenWidth, kScreenHeight, kCarX, kCarY,
                   trans_buf_to_buf);
    }
    blit_trans(art_of(kArtCarPanel), kCarPanelX, kCarPanelY);
    draw_fuel();
  }
  draw_date_time();
}

// The town list: known areas that have a label picture, by name.
void build_town_list() {
  // Gives back the old labels first, so a rebuild does not leave them locked.
  for (LockedArt& label : view.labels) release(label);
  view.labels.clear();
  view.towns.clear();
  const auto& areas = wm_tables().areas;
  std::vector<std::pair<std::string, int>> named;
  for (size_t a = 0; a < areas.size(); ++a) {
    if (wmAreaIsKnown(int(a)) == 0 || areas[a].label_fid == -1) continue;
    char name[kWmNameSize];
    // An area whose name can't be read is still listed; its empty name sorts to the front.
    if (wmAreaName(int(a), name) == -1) name[0] = '\0';
    named.emplace_back(name, int(a));
  }
  // Case is ignored, and areas with equal names keep their order in the table.
  std::stable_sort(named.begin(), named.end(), [](const auto& l, const auto& r) {
    return strcasecmp(l.first.c_str(), r.first.c_str()) < 0;
  });
  // Rounds up to the next ten above the count: 12 names reserve 20 places.
  view.towns.reserve((named.size() / kListGrow + 1) * kListGrow);
  for (const auto& [name, area] : named) {
    LockedArt label;
    if (!lock(label, areas[size_t(area)].label_fid)) {
      release(label);
      debug_printf("\nWorldMap Error: Couldn't load a town's label!");
    }
    view.towns.push_back(area);
    // The copy in the vector now stands for the lock, so the local label is not released. After a
    // failed load the entry is empty: the row shows no label, but its button still finds the town.
    view.labels.push_back(label);
  }
}

void free_town_list() {
  for (LockedArt& label : view.labels) release(label);
  view.labels.clear();
  view.towns.clear();
  // Reset here and not in build_town_list, so a rebuild alone would keep the scroll position.
  view.list_offset = view.list_target = view.list_velocity = 0;
}

// Affects the seven town buttons and not the two arrows. They are off while the list moves, since
// the town behind a button depends on list_offset.
void list_buttons_enabled(bool on) {
  for (int id : view.list_buttons) {
    if (id == -1) continue;
    if (on) {
      win_enable_button(id);
    } else {
      win_disable_button(id);
    }
  }
}

// up and down are art indexes that must be in kPanelArts, because the pictures come from art_of.
// The button is given pointers to those pixels, which stay locked until after the window is
// deleted.
int add_button(int x, int y, int up, int down, int key) {
  const LockedArt& u = art_of(up);
  const LockedArt& d = art_of(down);
  if (u.pixels == nullptr || d.pixels == nullptr) return -1;
  const int id = win_register_button(view.window, x, y, u.width, u.height, -1, -1, -1, key,
                                     u.pixels, d.pixels, nullptr, kButtonTransparent);
  if (id != -1) {
    win_register_button_sound_func(id, gsound_ib1_press, gsound_ib1_release);
    view.buttons.push_back(id);
  }
  return id;
}

void set_cursor(int cursor) {
  if (cursor == view.cursor) return;
  view.cursor = cursor;
  gmouse_set_cursor(cursor);
}

void edge_scroll() {
  int mx = 0, my = 0;
  mouse_get_position(&mx, &my);
  // Only the outermost pixel column or row counts as the edge; a corner sets both directions.
  const int dx = mx <= 0 ? -1 : (mx >= kScreenWidth - 1 ? 1 : 0);
  const int dy = my <= 0 ? -1 : (my >= kScreenHeight - 1 ? 1 : 0);
  if (dx == 0 && dy == 0) {
    set_cursor(kMouseCursorArrow);
    return;
  }
  const int cursor = wm_edge_cursor(dx, dy);
  const uint32_t now = get_bk_time();
  // Limits scrolling to one step per interval, however often this process runs. Between steps
  // can_scroll keeps its last value, so the cursor does not flicker.
  if (elapsed_between(now, view.last_edge) > kEdgeScrollMs) {
    view.last_edge = now;
    wmScrollView(kEdgeScrollStep, kEdgeScrollStep, dx, dy, &view.can_scroll, 1);
  }
  set_cursor(view.can_scroll == 0 ? cursor + kMouseCursorBlockedShift : cursor);
}

// The flag pairs each add with one remove, so repeated calls do no harm. Scrolling is off during a
// town map, because each step would paint the world map over it.
void edge_scroll_on() {
  if (view.edge_registered) return;
  add_bk_process(edge_scroll);
  view.edge_registered = true;
}

void edge_scroll_off() {
  if (!view.edge_registered) return;
  remove_bk_process(edge_scroll);
  view.edge_registered = false;
}

// The size of one of the screen's pictures: the locked one while the screen
// is open, else read from the art (none before the art is set up).
bool picture_size(int index, int* w, int* h) {
  const LockedArt& held = art_of(index);
  if (held.pixels != nullptr) {
    *w = held.width;
    *h = held.height;
    return true;
  }
  if (art_cache.read_fn == nullptr) return false;
  CacheEntry* handle = nullptr;
  // The picture is wanted only for its size: it is unlocked at once, and the pointer is compared
  // with null but never read.
  const uint8_t* pixels = art_lock_frame_data_size(interface_fid(index), &handle, w, h);
  if (handle != nullptr) art_unlock(handle);
  return pixels != nullptr;
}

void release_panel_art() {
  for (LockedArt& a : view.arts) release(a);
  release(view.car);
}

}  // namespace

// Turns a scroll direction into a cursor number, so (1, -1), the north-east corner, gives 6.
// Directions outside -1 to 1 give the arrow.
int wm_edge_cursor(int dx, int dy) {
  // By (dx, dy) from the north-west corner clockwise.
  static const int kCursor[3][3] = {
      {4, 11, 10},  // dx -1: dy -1, 0, 1
      {5, 1, 9},    // dx 0
      {6, 7, 8},    // dx 1
  };
  if (dx < -1 || dx > 1 || dy < -1 || dy > 1) return kMouseCursorArrow;
  return kCursor[dx + 1][dy + 1];
}

void wm_fog_square(uint8_t* buf, int pitch, int x, int y, int fog) {
  // Other fog values leave the square as drawn.
  if (fog != kFogDark && fog != kFogSeen) return;
  // x and y are buffer positions and may lie partly outside the view, as when the origin falls
  // inside a square; the square is cut to the view on all four sides.
  const int x0 = std::max(x, kWmViewX);
  const int y0 = std::max(y, kWmViewY);
  const int x1 = std::min(x + kWmSubTileSize, kViewRight);
  const int y1 = std::min(y + kWmSubTileSize, kViewBottom);
  if (x0 >= x1 || y0 >= y1) return;
  const uint8_t dark = uint8_t(black());
  for (int row = y0; row < y1; ++row) {
    uint8_t* p = buf + row * pitch + x0;
    if (fog == kFogDark) {
      std::fill(p, p + (x1 - x0), dark);
    } else {
      // The table is indexed by colour times 256 plus a brightness level. It works on the pixels
      // already there, so a second pass without fresh tiles would change them again.
      for (int i = 0; i < x1 - x0; ++i) p[i] = intensity_table[(p[i] << 8) | kFogLevel];
    }
  }
}

// The left and top bounds are those of the window, not of the view, while the right bound is the
// view's. A circle 50 wide fits up to x 472 - 50 = 422.
int wm_circle_fits(int x, int y, int width, int height) {
  return x >= 0 && y >= 0 && x <= kViewRight - width && y <= kViewBottom + 1 - height ? 1 : 0;
}

void wmSetScrollLimits(int across, int down) {
  // Never below 0, which keeps the range valid for std::clamp. The present origin is not adjusted
  // until it is next set or scrolled.
  view.limit_x = std::max(0, across);
  view.limit_y = std::max(0, down);
}

void wmViewOrigin(int* x, int* y) {
  *x = view.origin_x;
  *y = view.origin_y;
}

// Changes the origin without repainting; the caller refreshes the view.
void wmSetViewOrigin(int x, int y) {
  view.origin_x = std::clamp(x, 0, view.limit_x);
  view.origin_y = std::clamp(y, 0, view.limit_y);
}

// Repeated calls keep the one table already held, so a single wm_circle_blend_free is enough. The
// table stays held when the screen closes.
int wm_circle_blend_take() {
  if (view.circle_blend == nullptr) view.circle_blend = color_get_blend_table(circle_color());
  return view.circle_blend != nullptr ? 0 : -1;
}

void wm_circle_blend_free() {
  if (view.circle_blend != nullptr) color_free_blend_table(circle_color());
  view.circle_blend = nullptr;
}

// A failure after the open check leaves the window, pictures and disabled systems as they are, and
// wmInterfaceExit has to undo them. If the first refresh fails, the screen has already closed
// itself, and a further wmInterfaceExit returns at once.
int wmInterfaceInit() {
  WmState& s = st();
  if (view.open) return -1;
  // Set before anything is taken, so that wmInterfaceExit will clean up after an early failure.
  view.open = true;
  view.font = text_get_font();
  text_set_font(kFont);
  if (map_save_in_game(1) == -1) debug_printf("\nWorldMap Error: Couldn't save the map left!");
  gsound_background_play_music(s.in_car != 0 ? "20car" : "23world", 12);
  intface_indicators_hide();
  // Remembered so that closing turns world processing back on only if it was on before.
  view.world_was_on = map_disable_world_processing() != 0;
  cycle_disable();
  view.cursor = -1;
  set_cursor(kMouseCursorArrow);
  view.window = win_add(0, 0, kScreenWidth, kScreenHeight, black(), kWindowFlags);
  if (view.window == -1) return -1;
  view.buf = win_get_buf(view.window);
  bool ok = true;
  for (int i = 0; i < kPanelArtCount; ++i) {
    // The loop goes on after a failure, so one attempt logs each picture that is missing.
    if (!lock(view.arts[i], interface_fid(kPanelArts[i]))) {
      debug_printf("\nWorldMap Error: Couldn't load interface picture %d!", kPanelArts[i]);
      ok = false;
    }
  }
  if (s.in_car != 0 && !lock(view.car, interface_fid(kArtCar))) ok = false;
  if (!ok) return -1;
  const LockedArt& screen = art_of(kArtScreen);
  blit_plain(screen.pixels, screen.width, screen.height, screen.width, 0, 0);
  if (add_button(kTownMapButtonX, kTownMapButtonY, kArtButtonUp, kArtButtonDown, kKeyTownMap) ==
      -1) {
    return -1;
  }
  for (int i = 0; i < kListRows; ++i) {
    // Row i sends key 350 + i, from which wmTownMapRun gets the row back by subtracting
    // kKeyListFirst.
    view.list_buttons[i] = add_button(kListButtonX, kListY + kListStep * i, kArtButtonUp,
                                      kArtButtonDown, kKeyListFirst + i);
    if (view.list_buttons[i] == -1) return -1;
  }
  if (add_button(kListArrowX, kListUpY, kArtListUpUp, kArtListUpDown, kKeyListUp) == -1 ||
      add_button(kListArrowX, kListDownY, kArtListDownUp, kArtListDownDown, kKeyListDown) == -1) {
    return -1;
  }
  view.can_scroll = 1;
  view.last_edge = 0;
  edge_scroll_on();
  build_town_list();
  // Must come before the refresh, which would otherwise return success without drawing.
  view.ready = true;
  if (wmRefreshView() == -1) return -1;
  win_draw(view.window);
  scr_disable();
  scr_remove_all();
  return 0;
}

void wmInterfaceExit() {
  WmState& s = st();
  if (!view.open) return;
  // Cleared first, so a second call finds nothing to do.
  view.open = false;
  // The scroll process draws into the window, so it has to stop before the window goes.
  edge_scroll_off();
  if (view.window != -1) win_delete(view.window);
  view.window = -1;
  view.buf = nullptr;
  view.buttons.clear();
  for (int& id : view.list_buttons) id = -1;
  // Follows win_delete because the window's buttons were registered with pixels from these
  // pictures.
  release_panel_art();
  release_tiles();
  s.marker_shown = 0;
  s.blink = 0;
  s.encounter_map = -1;
  s.encounter_table = -1;
  s.encounter_entry = -1;
  intface_indicators_show();
  if (view.world_was_on) map_enable_world_processing();
  view.world_was_on = false;
  cycle_enable();
  text_set_font(view.font);
  free_town_list();
  view.ready = false;
  view.cursor = -1;
  // Goes past set_cursor, leaving view.cursor at -1 for the next opening.
  gmouse_set_cursor(kMouseCursorArrow);
  scr_enable();
}

int wm_view_window() { return view.window; }

// Returns 0 without drawing while the screen is not ready. On -1 the screen has been closed, so
// the caller must not go on using the window.
int wmRefreshView() {
  if (!view.ready || view.buf == nullptr) return 0;
  if (!draw_tiles()) {
    wmInterfaceExit();
    return -1;
  }
  // The order matters: fog covers the circles and names of dark squares, and the markers come
  // after it so that fog never hides the party.
  draw_circles();
  draw_fog();
  draw_markers();
  return wmRefreshInterface(1);
}

int wmRefreshInterface(int show) {
  if (view.buf == nullptr) return 0;
  draw_panel();
  if (show == 1) win_draw(view.window);
  return 0;
}

void wmDrawDateTime(int show) {
  if (view.buf == nullptr) return;
  // The digits and the month are copied over the old ones, so the panel behind them need not be
  // repainted.
  draw_date_time();
  if (show == 1) {
    const Rect r{kDayX, kDateY, kClockEndX, kDateY + art_of(kArtDigits).height};
    win_draw_rect(view.window, &r);
  }
}

void wmDrawDayNightDial(int show) {
  if (view.buf == nullptr) return;
  // The frame changes with the hour at most, so most calls end here.
  if (dial_frame_now() == view.dial_frame) return;
  draw_dial();
  if (show == 1) {
    const LockedArt& dial = art_of(kArtDial);
    const Rect r{kDialX, kDialY, kDialX + dial.width - 1, kDialY + dial.height - 1};
    win_draw_rect(view.window, &r);
  }
}

// Only moves the frame on; the car changes on screen with the next panel drawing.
void wm_car_frame_advance() {
  if (view.car.frames <= 0) return;
  view.car_frame = (view.car_frame + 1) % view.car.frames;
}

int wmScrollView(int step_x, int step_y, int dx, int dy, int* can_scroll, int redraw) {
  int ok = 1;
  int x = view.origin_x;
  int y = view.origin_y;
  if (dx != 0) {
    // can_scroll becomes 0 when a requested direction is already at its limit, even if the other
    // axis still moves. From origin_x 10 a 20 pixel step left stops at 0 and counts as a scroll;
    // the next one reports 0.
    if ((dx < 0 && x <= 0) || (dx > 0 && x >= view.limit_x)) ok = 0;
    x = std::clamp(x + (dx < 0 ? -step_x : step_x), 0, view.limit_x);
  }
  if (dy != 0) {
    if ((dy < 0 && y <= 0) || (dy > 0 && y >= view.limit_y)) ok = 0;
    y = std::clamp(y + (dy < 0 ? -step_y : step_y), 0, view.limit_y);
  }
  view.origin_x = x;
  view.origin_y = y;
  if (can_scroll != nullptr) *can_scroll = ok;
  if (redraw == 1) return wmRefreshView();
  return 0;
}

void wmCenterView() {
  const WmState& s = st();
  // Near the world's border the origin is clamped and the party sits off centre: s.x 100 gives 100
  // - 203 = -103, which becomes 0.
  wmSetViewOrigin(s.x - kCenterX, s.y - kCenterY);
  wmRefreshView();
}

int wmPositionInView() {
  const WmState& s = st();
  return s.x >= view.origin_x && s.y >= view.origin_y && s.x < view.origin_x + kWmViewWidth &&
                 s.y < view.origin_y + kWmViewHeight
             ? 1
             : 0;
}

int wmAreaCircleSize(int area, int* width, int* height) {
  *width = 0;
  *height = 0;
  const auto& areas = wm_tables().areas;
  if (area < 0 || size_t(area) >= areas.size()) return -1;
  const int size = areas[size_t(area)].size;
  if (size < 0 || size > 2) return -1;
  // Works with the screen closed too, as picture_size then reads the art itself.
  return picture_size(kCircleArt[size], width, height) ? 0 : -1;
}

void wmMarkerSize(int* width, int* height) {
  if (!picture_size(kArtMarker, width, height)) {
    *width = 0;
    *height = 0;
  }
}

// Takes a map position and tests the circle's bounding box, not its round shape. Where boxes
// overlap, the area with the lowest index wins; area is -1 when none matches.
int wmAreaAtPosition(int x, int y, int* area) {
  *area = -1;
  const auto& areas = wm_tables().areas;
  const int px = x + kWmViewX;
  const int py = y + kWmViewY;
  for (size_t i = 0; i < areas.size(); ++i) {
    const AreaInfo& a = areas[i];
    if (a.state != 1) continue;
    int w = 0, h = 0;
    if (wmAreaCircleSize(int(i), &w, &h) == -1) continue;
    if (px >= a.x && py >= a.y && px < a.x + w && py < a.y + h) {
      *area = int(i);
      return 0;
    }
  }
  return -1;
}

// Only sets the goal; wmTownListStep does the moving. A step of 27 aims 7 * 27 = 189 pixels
// further, seven towns, cut at the end of the list. With twelve towns, scrolling down from 0 aims
// at 94.
void wmTownListScroll(int step) {
  const int height = int(view.towns.size()) * kListStep;
  list_buttons_enabled(false);
  bool started = false;
  if (step < 0 && view.list_offset > 0) {
    view.list_target = std::max(view.list_offset + kListScrollStep * step, 0);
    started = true;
  } else if (step > 0 && view.list_offset < height - kListSlack) {
    view.list_target = std::min(view.list_offset + kListScrollStep * step, height - kListSlack);
    started = true;
  }
  if (started) {
    view.list_velocity = step;
  } else {
    list_buttons_enabled(true);
  }
}

// Has to be called once per input pass while the list is moving.
void wmTownListStep() {
  if (view.list_velocity == 0) return;
  view.list_offset += view.list_velocity;
  // The last step may pass the goal and is pulled back to it. Towards 94 in steps of 27 the offset
  // goes 27, 54, 81, then 108, which becomes 94.
  if ((view.list_velocity > 0 && view.list_offset >= view.list_target) ||
      (view.list_velocity < 0 && view.list_offset <= view.list_target)) {
    view.list_offset = view.list_target;
    view.list_velocity = 0;
    list_buttons_enabled(true);
  }
  wmRefreshInterface(1);
}

int wm_town_list_offset() { return view.list_offset; }

int wmTownListEntry(int button) {
  if (button < 0 || button >= kListRows) return -1;
  // Matches the first row in draw_town_list: at offset 94 the top row is entry 94 / 27 = 3, so
  // button 2 stands for entry 5.
  const size_t entry = size_t(button + view.list_offset / kListStep);
  return entry < view.towns.size() ? view.towns[entry] : -1;
}

// Town maps --------------------------------------------------------------------------------

namespace {

// The town map now open, with area at -1 when there is none. buttons and entrances are filled
// together, one entry each per button.
struct TownMap {
  int area = -1;
  LockedArt picture;
  std::vector<int> buttons;
  std::vector<int> entrances;  // the entrance of each button
};

TownMap town;

void town_map_refresh() {
  const AreaInfo& a = wm_tables().areas[size_t(town.area)];
  const LockedArt& pic = town.picture;
  const int w = std::min(pic.width, kWmViewWidth);
  const int h = std::min(pic.height, kWmViewHeight);
  blit_plain(pic.pixels, w, h, pic.width, kWmViewX, kWmViewY);
  // The town picture takes the place of the map view, so the panel goes over it just as it does
  // over the map.
  draw_panel();
  int mw = 0, mh = 0;
  wmMarkerSize(&mw, &mh);
  for (int e : town.entrances) {
    // Each area has ten message numbers: entrance 2 of area 3 uses 200 + 30 + 2 = 232.
    const char* text = wmMessageText(kTownLabelMessageBase + town.area * 10 + e);
    if (text == nullptr) continue;
    const AreaEntrance& in = a.entrances[e];
    // Centres the text under the marker, whose top left corner is at the entrance's window
    // position.
    const int x = in.x + mw / 2 - text_width(text) / 2;
    const int y = in.y + mh + 2;
    win_print(view.window, text, 0, x, y, circle_color() | kTextShadow | kTextNoFill);
  }
  win_draw(view.window);
}

// Also the cleanup after town_map_init fails, so it copes with a map that is only partly set up.
void town_map_exit() {
  release(town.picture);
  for (int id : town.buttons) win_delete_button(id);
  town.buttons.clear();
  town.entrances.clear();
  town.area = -1;
  if (view.ready) wmRefreshView();
  edge_scroll_on();
}

int town_map_init() {
  const WmState& s = st();
  const auto& areas = wm_tables().areas;
  if (s.current_area < 0 || size_t(s.current_area) >= areas.size()) return -1;
  const AreaInfo& a = areas[size_t(s.current_area)];
  town.area = s.current_area;
  if (a.townmap_fid == -1 || !lock(town.picture, a.townmap_fid)) {
    debug_printf("\nWorldMap Error: Couldn't load the town map!");
    return -1;
  }
  const LockedArt& up = art_of(kArtMarker);
  const LockedArt& down = art_of(kArtMarkerPressed);
  if (up.pixels == nullptr || down.pixels == nullptr) return -1;
  for (int e = 0; e < a.entrance_count; ++e) {
    const AreaEntrance& in = a.entrances[e];
    // Entrances that are not in state 1 or have no place on the picture get no button.
    if (in.state != 1 || in.x == -1 || in.y == -1) continue;
    // The key is made from the entrance's own index, not from the count of buttons, so entrance 2
    // sends '3' even if entrance 1 was left out.
    const int id = win_register_button(view.window, in.x, in.y, up.width, up.height, -1,
                                       kKeyEntranceExit, -1, kKeyEntranceFirst + e, up.pixels,
                                       down.pixels, nullptr, kButtonTransparent);
    if (id == -1) return -1;
    town.buttons.push_back(id);
    town.entrances.push_back(e);
  }
  // Stopped only once setup has succeeded; town_map_exit starts it again.
  edge_scroll_off();
  set_cursor(kMouseCursorArrow);
  town_map_refresh();
  return 0;
}

}  // namespace

// Returns 0 with map at -1 when the player leaves without choosing an entrance, and -1 only when
// the town map could not be opened.
int wmTownMapRun(int* map) {
  *map = -1;
  if (town_map_init() == -1) {
    town_map_exit();
    return -1;
  }
  const AreaInfo& a = wm_tables().areas[size_t(town.area)];
  bool done = false;
  while (!done) {
    const uint32_t pass = get_time();
    const int key = get_input();
    if (key == 17 || key == 24 || key == 324) game_quit_with_confirm();
    // Leaves the loop but not the function, so town_map_exit still runs.
    if (game_quit_state != 0) break;
    // Moves a scrolling list by one step per pass, which sets its speed.
    wmTownListStep();
    if (key == 27 || key == 'T' || key == 't' || key == 'W' || key == 'w') {
      done = true;
    } else if (key >= kKeyEntranceFirst && key < kKeyEntranceFirst + a.entrance_count) {
      const AreaEntrance& in = a.entrances[key - kKeyEntranceFirst];
      *map = in.map;
      // The caller receives just the map number, so the place and facing on that map are handed
      // over here.
      map_set_entrance(in.elevation, in.tile, in.orientation);
      done = true;
    } else if (key == kKeyListUp) {
      wmTownListScroll(-kListStep);
    } else if (key == kKeyListDown) {
      wmTownListScroll(kListStep);
    } else if (key == kKeyEntranceExit) {
      // Sent by an entrance button through a different key slot from its choosing key; the whole
      // picture and its labels are repainted.
      town_map_refresh();
    } else if (key >= kKeyListFirst && key < kKeyListFirst + kListRows) {
      const int area = wmTownListEntry(key - kKeyListFirst);
      // Empty rows and the town already shown are ignored and the map stays open.
      if (area != -1 && area != town.area) {
        if (wmAreaIsKnown(area) != 0) {
          const AreaInfo& to = wm_tables().areas[size_t(area)];
          // Choosing another town sets it as the travel destination and closes this map, with map
          // still -1.
          wmSetDestination(to.x, to.y);
          st().marker_pressed = 0;
        }
        done = true;
      }
    }
    if (!done) input_finish_pass(pass, kInputPassMs);
  }
  town_map_exit();
  return 0;
}
