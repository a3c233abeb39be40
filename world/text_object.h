// Floating texts: short texts over the map view, above the object that says
// them or over the view's centre. Each is drawn once into its own buffer,
// anchored to a hex, kept inside the view, drawn after the objects in every
// redraw, and goes by itself after a time that grows with its lines.
#pragma once

#include <cstdint>

#include "platform/rect.h"

struct Object;

// At most this many texts live at once.
constexpr int kTextObjectMax = 19;
// Texts are wrapped to this many pixels.
constexpr int kTextObjectWrapWidth = 200;

// Start-up: the view buffer (its width is also its pitch) and size; adds the
// expiry process and reads the delays of section "preferences". 0, or -1
// when already started.
int text_object_init(uint8_t* buffer, int width, int height);
// The view's buffer where it lies after a move of its start (its size unchanged).
void text_object_set_view(uint8_t* buffer);
// Every text goes. 0, or -1 when not started.
int text_object_reset();
// Shutdown: every text and the expiry process go.
void text_object_exit();

// Expiry pauses while disabled; the texts stay on screen.
void text_object_disable();
void text_object_enable();
int text_object_is_enabled();

// The delays in seconds: the base delay at least 1, the line delay at least
// 0; both kept in whole milliseconds. The getters give whole seconds.
void text_object_set_base_delay(double seconds);
void text_object_set_line_delay(double seconds);
int text_object_get_base_delay();
int text_object_get_line_delay();

// A text in a font and colour, with an outline in `outline` (-1 for none),
// over `owner`'s hex, or over the view's centre without one. A newer text of
// the same owner replaces the older at the next expiry pass. The screen area
// it covers goes to `rect` when given. 0, or -1.
int text_object_create(Object* owner, const char* text, int font, int colour, int outline,
                       Rect* rect);
// Draws every text that overlaps `rect` into the view buffer.
void text_object_draw(Rect* rect);
int text_object_count();
// Every text of the owner expires at the next pass; a null owner means every
// text over the view's centre.
void text_object_remove_for(Object* owner);

// The background process: removes the texts that expired and redraws where
// they were.
void text_object_tick();
