// The script library's mouse cursor manager: cursors loaded from files, a
// cache of them, and animated cursors stepped once per frame.
//
// A cursor is set by the name of an image file, of a ".mou" image (a static
// cursor with its hot spot at 0, 0) or of a cursor-definition file. A
// definition file is plain text; its first line decides:
//   "anim <frames> <seconds>"  then one line per frame: "<image> <hot x> <hot y>"
//   "<image> <hot x> <hot y>"   a static cursor
// Up to 32 loaded cursors stay cached under their file name (and the
// definition file's name as an alias), each with the palette its images
// came with; the images shown are copies remapped to the current palette.
// An animated cursor turns toward a target frame, the shorter way around
// its ring of frames, one frame per (cycle time / frames).
#pragma once

#include <cstdint>

constexpr int kMouseStatic = 1;    // one image
constexpr int kMouseAnimated = 2;  // timed frames
constexpr int kMouseCacheSize = 32;
constexpr int kMouseNameMax = 31;     // characters of a cursor name that count
constexpr int kMouseLineMax = 80;     // a definition file's line, with its end
constexpr int kMouseFramesMax = 255;  // frames of an animated cursor

using MouseNameMangler = const char* (*)(const char* name);
using MouseTimeFunc = uint32_t (*)();
using MouseUnitsFunc = int (*)();

// Start-up (the platform mouse's sensitivity to 1.0) and shutdown (the
// platform's arrow again, every cached cursor freed).
void mouseManagerInit();
void mouseManagerExit();
// The hook every file name goes through before it is opened; null restores
// the identity.
void mouseSetNameMangler(MouseNameMangler func);
// The clock of the animations and its units per second; null restores the
// default (get_time, 1000).
void mouseSetTimeFunctions(MouseUnitsFunc units, MouseTimeFunc time);

// A static cursor from an image file with that hot spot (the backend of the
// mouseshape opcode); a name cached as an animation makes that animation
// current. 1, or 0 when the image cannot be loaded.
int mouseSetStaticShape(const char* file, int hot_x, int hot_y);
// A cursor by name: a cached one, a ".mou" image or a definition file.
// 1, or 0 when it cannot be read.
int mouseSetCursorFile(const char* name);
// An animated cursor (loaded from its definition file when not cached) that
// turns toward the frame. 1, or 0 when it cannot be read.
int mouseSetFrame(const char* name, int frame);
// The per-frame step of the current animation.
void mouseManagerAnimate();
// Remaps the current cursor's images to the current palette and shows it.
void mouseRemapCurrent();
// Remaps every cached animation, then the current cursor when it is static.
void mouseRemapAll();
// Forwards to the platform mouse.
int mouseSetShapeRaw(uint8_t* pixels, int width, int height, int pitch, int hot_x, int hot_y,
                     int trans);
void mouseHide();
void mouseShow();
