// Object drawing: the object passes of a map view redraw (flat objects of
// the whole area first, then the upright ones, in depth order, darkened by
// the light of their hex), translucent tints, walls drawn see-through around
// the player, outlines, off-map objects on top, the violence fix of death
// animations, names of objects and the art preload of a new map.
#pragma once

#include <cstdint>

#include "platform/rect.h"

struct Object;

// The most objects outlined by one redraw.
constexpr int kOutlineListMax = 100;
// Palette indexes from here on cycle and are never darkened.
constexpr int kFirstCycledColor = 229;
// The tints, in the order of their blend tables.
enum ObjectTint : int {
  kTintWall = 0,    // (24, 26, 31)
  kTintGlass = 1,   // (9, 31, 31)
  kTintSteam = 2,   // (31, 31, 31)
  kTintEnergy = 3,  // (29, 31, 1)
  kTintRed = 4,     // (31, 0, 0)
  kTintCount = 5,
};

// Start-up and shutdown of the drawing tables (weights and blends).
int obj_draw_init();
void obj_draw_exit();
const uint8_t* obj_tint_blend(int tint);
const uint8_t* obj_tint_weight_a();
const uint8_t* obj_tint_weight_b();

void obj_render_objects(const Rect* rect, int elevation);
void obj_render_overlays(const Rect* rect, int elevation);
void obj_render_object(Object* object, const Rect* rect, int light);
void obj_render_outline(Object* object, const Rect* rect);
void obj_render_art(int fid, int frame, int rotation, int x, int y, const Rect* rect, int light);

// The lit colour of each palette index under a light (cycled colours kept
// as they are): 256 entries, valid until the colour tables change.
const uint8_t* obj_lit_row(int light);

// Pixel routines: a source of width x height with its pitch onto a
// destination; source 0 is transparent. Each one with a vector form falls
// back to its plain loop at grbuf's plain vector level.
void obj_blit_lit(const uint8_t* src, int width, int height, int src_pitch, uint8_t* dst,
                  int dst_pitch, int light);
// The non-zero pixels of an image to (x, y) of a destination through the
// light table of a level 0..65536, the cycled colours unchanged.
void lit_trans_buf_to_buf(const uint8_t* src, int width, int height, int src_pitch, uint8_t* dst,
                          int x, int y, int dst_pitch, int light);
void obj_blit_tinted(const uint8_t* src, int width, int height, int src_pitch, uint8_t* dst,
                     int dst_pitch, int light, const uint8_t* blend, const uint8_t* weight);
void obj_blit_see_through(const uint8_t* src, int width, int height, int src_pitch, uint8_t* dst,
                          int dst_pitch, int light, const uint8_t* mask, int mask_pitch);
void obj_blit_blend(const uint8_t* src, int width, int height, int src_pitch, uint8_t* dst,
                    int dst_pitch, const uint8_t* blend, const uint8_t* weight);
void obj_blit_checker(const uint8_t* src, int width, int height, int src_pitch, uint8_t* dst,
                      int dst_pitch);

// A frame (its pixels and pitch, its whole screen area) drawn lit in the
// clipped part of it.
void obj_draw_lit_part(const uint8_t* pixels, int pitch, const Rect& frame, const Rect& clip,
                       int light);
// The screen area of the see-through mask, false when none can be drawn.
bool obj_see_through_area(Rect* area);
// The same with the part under the see-through object drawn through its
// mask; false (nothing drawn) when they do not overlap or the mask cannot
// be locked.
bool obj_draw_see_through(const uint8_t* pixels, int pitch, const Rect& frame, const Rect& clip,
                          int light);

// Replaces a violent death animation in a critter fid by the violence
// setting.
void obj_fix_violence(int* fid);
const char* obj_get_name(Object* object);
const char* obj_get_description(Object* object);
// Loads the art of a freshly read map into the art cache, each fid once.
void obj_preload_art(int header_flags);
