// The world-map screen: one 640 x 480 window with a 450 x 443 view of the
// world tiles under the fog, the area circles and the markers, the panel
// (date, day/night dial, car and fuel, the list of known towns), scrolling
// at the screen's edges, and the town maps with their entrances.
#pragma once

#include <cstdint>

// The view's place in the window and its size.
constexpr int kWmViewX = 22;
constexpr int kWmViewY = 21;
constexpr int kWmViewWidth = 450;
constexpr int kWmViewHeight = 443;

// Builds the screen: the current map saved and left, the world-map music,
// the world's background work stopped, the pictures locked, the buttons, the
// edge scrolling, the town list; then scripts are stopped and every script
// not kept removed. 0, or -1 when a picture or the window failed.
int wmInterfaceInit();
// Tears the screen down and puts back what wmInterfaceInit changed.
void wmInterfaceExit();
// Redraws the view, its markers and the panel; nothing unless the screen is
// built. -1 when a tile's picture cannot be had (the screen is torn down).
int wmRefreshView();
// Redraws the panel, and shows the window when `show` is 1.
int wmRefreshInterface(int show);
// The date and time, and the day/night dial; shown when `show` is 1.
void wmDrawDateTime(int show);
void wmDrawDayNightDial(int show);
// Moves the view by whole steps of (step_x, step_y) in the signs of dx and
// dy, kept within the scroll limits; *can_scroll (when not null) becomes 0
// when a direction asked for was at its limit. Redraws when redraw is 1.
int wmScrollView(int step_x, int step_y, int dx, int dy, int* can_scroll, int redraw);
// Centres the view on the party and redraws.
void wmCenterView();
// 1 when the party lies in the visible part of the world.
int wmPositionInView();
// The view's origin in world pixels (0, 0 until the game moves it).
void wmViewOrigin(int* x, int* y);
void wmSetViewOrigin(int x, int y);
// The scroll limits, set at start-up from the world's size.
void wmSetScrollLimits(int across, int down);
// The first switched-on area whose circle holds (x + 22, y + 21); 0 and the
// area, or -1 and -1 when none does.
int wmAreaAtPosition(int x, int y, int* area);
// The size of an area's circle picture (by its size); 0, or -1 (0 x 0) for
// a bad area or a missing picture.
int wmAreaCircleSize(int area, int* width, int* height);
// The party marker's size (art 168), 0 x 0 when it is missing.
void wmMarkerSize(int* width, int* height);
// Starts a smooth scroll of the town list by 7 * step pixels; each pass of
// the loops then advances it (wmTownListStep).
void wmTownListScroll(int step);
void wmTownListStep();
// The town list entry at a list button (0..6): its area, or -1.
int wmTownListEntry(int button);
// The current area's town map: *map the map of the entrance chosen (its
// place set for the map loader), or -1 back to the world map. 0, or -1 when
// the town map could not be built.
int wmTownMapRun(int* map);

// The window of the screen, -1 while it is closed.
int wm_view_window();
// The edge-scroll cursor for a direction (-1, 0, 1 each; 1 the arrow at
// rest); the blocked form is kMouseCursorBlockedShift further.
int wm_edge_cursor(int dx, int dy);
// The blend table of the circles' colour, taken at start-up and freed at
// shutdown; 0, or -1 when it cannot be made.
int wm_circle_blend_take();
void wm_circle_blend_free();
// The car picture's next frame (wrapping after the last).
void wm_car_frame_advance();
// The town list's scroll offset in pixels.
int wm_town_list_offset();
// The fog over one sub-tile's 50 x 50 square at window position (x, y) of
// a window buffer, clipped to the view: state 0 black, 1 each pixel at a
// quarter of its light (level 75 of the intensity table), 2 and others
// untouched.
void wm_fog_square(uint8_t* buf, int pitch, int x, int y, int fog);
// 1 when an area circle of that size at window position (x, y) lies wholly
// inside the view's frame (x 0..472 - width, y 0..465 - height): only then
// is it drawn.
int wm_circle_fits(int x, int y, int width, int height);
