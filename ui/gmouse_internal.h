// The map mouse's state, shared by its modules: the pointer and cursor in
// ui/gmouse.cpp, the canvases, clicks and the action menu in
// ui/gmouse_menu.cpp.
#pragma once

#include <cstdint>

#include "platform/rect.h"
#include "ui/gmouse.h"
#include "world/art.h"

// Interface art the map mouse names.
constexpr int kArtMarkerBlank = 0;
constexpr int kArtMoveCostCanvas = 1;
constexpr int kArtModeMove = 249;
constexpr int kArtModeCommand = 250;  // also the arrow of the composed images
constexpr int kArtModeCrosshair = 251;
constexpr int kArtModeUseOn = 293;
constexpr int kArtActionCanvas = 282;
constexpr int kArtMenuCanvas = 283;
constexpr int kArtToHitCanvas = 284;
constexpr int kArtMirroredArrow = 285;

// A critter kind whose dead are looked at, not looted.
constexpr int kCritterFlagNoLoot = 0x20;

// The pointer rests this long before the mode's rest action runs.
constexpr uint32_t kMouseRestMs = 250;

// An art locked for the program's life and drawn into in place: frame 0 of
// direction 0.
struct CursorCanvas {
  CacheEntry* handle = nullptr;
  Art* art = nullptr;
  int width = 0;
  int height = 0;
  int size = 0;
  uint8_t* pixels = nullptr;
};

// The canvases in their lock order.
enum CanvasSlot {
  kCanvasMenu = 0,    // art 283
  kCanvasAction = 1,  // art 282
  kCanvasToHit = 2,   // art 284
  kCanvasBlank = 3,   // art 0
  kCanvasMoveCost = 4,
  kCanvasCount = 5,
};

struct MapMouseState {
  bool initialised = false;
  bool enabled = false;
  bool scrolling = true;
  bool click_to_scroll = false;
  bool editor = false;
  int cursor = 0;
  CacheEntry* cursor_handle = nullptr;
  int anim_frame = 0;
  uint32_t anim_time = 0;
  int restore_cursor = -1;
  int mode = kMouseModeMove;
  bool mode_changes = true;
  int last_x = -1;
  int last_y = -1;
  bool rest_done = false;
  uint32_t moved_at = 0;
  int item_highlight = 1;
  Object* highlighted = nullptr;
  Object* looked_at = nullptr;
  bool objects_made = false;
  int menu_actions[kMouseMenuMax] = {};
  int menu_count = 0;
  int menu_row = 0;
  int menu_icons_x = 0;  // where the column of icons starts in the canvas
  int menu_row_h = 0;
  Object* menu_target = nullptr;  // the object of the open menu
  int icon_x = 0;
  int icon_y = 0;
  int menu_x = 0;
  int menu_y = 0;
  CursorCanvas canvases[kCanvasCount];
};

extern MapMouseState gmouse_state;

inline int gmouse_interface_fid(int index) { return art_id(kArtInterface, index, 0, 0, 0); }
// The art of a mode's hex cursor.
int gmouse_mode_art(int mode);
bool gmouse_objects_shown();

// Internal operations of the modules.
int gmouse_cursor_objects_init();
void gmouse_cursor_objects_exit();
int gmouse_load_menu_art();
void gmouse_free_menu_art();
int gmouse_place_cursor_objects(int x, int y, int elevation, Rect* rect);
int gmouse_restore_mode_art(Rect* rect);
int gmouse_edge_scroll(int x, int y);
int gmouse_draw_move_cost(const char* text, int color);
int gmouse_draw_to_hit(const char* text, int color);
// The action menu of a held left button in command mode.
void gmouse_run_action_menu(int x, int y);
// The entries of an object's action menu, cancel last (at most
// kMouseMenuMax); 0 for an object without a menu.
int gmouse_menu_actions(Object* object, int* out);
// Redraws a rectangle of the view on the map's elevation.
void gmouse_refresh(Rect* rect);
