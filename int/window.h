// Managed windows of the script library: up to 16 named windows, each a
// platform window plus what the scripts keep with it (its named buttons and
// polygon regions, a text cursor, a colour, flags and a scale), the current
// window and the select stack, the key read of every script loop, and the
// start-up and shutdown of the whole window system.
#pragma once

#include <cstdint>

#include "platform/rect.h"

struct Program;
struct Region;
struct ManagedButton;

// Video-mode index of windowInit: 640 x 480.
constexpr int kWindowMode640x480 = 1;

constexpr int kManagedWindowMax = 16;
// Names of windows, buttons and regions keep at most this many characters.
constexpr int kManagedNameMax = 31;
// Platform flags every managed window gets on top of its own.
constexpr int kManagedWindowFlags = 0x101;

struct ManagedWindow {
  char name[kManagedNameMax + 1];  // empty in a free slot
  int window;                      // platform window id; -1 marks the slot free
  int width;
  int height;
  Region** regions;  // null when none; entries may be null
  int regionBeingBuilt;
  int regionCount;
  int regionGeneration;  // grows whenever regions are deleted
  ManagedButton* buttons;
  int buttonCount;
  int textX;
  int textY;
  int colour;
  int flags;
  float xScale;
  float yScale;
};

using WindowCreatedHook = void (*)(int index, ManagedWindow* window, int* flags);
using WindowSelectedHook = void (*)(int index, ManagedWindow* window);
using WindowDeletedHook = void (*)(int index, const char* name);
using WindowDisplayHook = void (*)(int index, ManagedWindow* window, uint8_t* pixels, int width,
                                   int height);
using WindowKeyHandler = int (*)(int key);

// Starts the window system in a video mode with the platform's window
// flags. On failure it shows the reason in the error box and ends the
// program with exit code 1.
void windowInit(int mode, int flags);
// Deletes every window and shuts the window system down, the file layer with it.
void windowExit();
// Unbinds every button and region from a program that goes away.
void windowProgramDeleted(Program* program);
// Installs the hooks; a null argument leaves that hook as it is.
void windowSetHooks(WindowCreatedHook created, WindowSelectedHook selected,
                    WindowDeletedHook deleted, WindowDisplayHook display);
WindowDisplayHook windowGetDisplayHook();

// Size of the mode chosen at windowInit.
int windowGetScreenWidth();
int windowGetScreenHeight();

// Windows, by name (compared without regard to ASCII case).
// The slot index, or -1 when the table is full or the platform refused the window.
int windowCreate(const char* name, int x, int y, int width, int height, int colour, int flags);
// 1, or 0 when no window has that name.
int windowDelete(const char* name);
// Rebuilds the window at a new place and size, its contents, buttons and
// regions scaled along. 0, or -1 when no window has that name or a size is
// not positive.
int windowResize(const char* name, int x, int y, int width, int height);
// As windowResize, with the scales kept relative to the design size.
int windowScale(const char* name, int x, int y, int width, int height);
int windowExists(const char* name);

// Selection.
int windowSelectIndex(int index);
int windowSelectByName(const char* name);
// Selects by name and pushes the previous selection: the index, or -1.
int windowSelect(const char* name);
// Pops the select stack and selects that window: the index, or -1.
int windowSelectPrevious();

// The current window.
uint8_t* windowGetBuffer();
const char* windowGetName();
int windowGetWidth();
int windowGetHeight();
int windowGetXPos();
int windowGetYPos();
int windowGetRect(Rect* rect);
int windowCheckPoint(int x, int y);
int windowGetCurrentIndex();
int windowGetCurrentHandle();
int windowGetHandle(int index);
int windowHide();
int windowShow();
int windowDraw();
int windowDrawRect(int ulx, int uly, int lrx, int lry);
int windowDrawRectIndex(int index, int ulx, int uly, int lrx, int lry);

// The slot at an index (used or free), or null outside 0..15.
ManagedWindow* windowSlot(int index);
// The current window's slot, or null when none is current or its slot is free.
ManagedWindow* windowCurrent();
// The used slot whose platform window is `window`, or -1.
int windowIndexOfPlatform(int window);
// Copies a name, cut to 31 characters; and the case-blind name compare.
void windowCopyName(char* out, const char* name);
bool windowNameEquals(const char* a, const char* b);

// Keys.
// Appends a handler; the new handler count.
int windowAddKeyHandler(WindowKeyHandler func);
// Takes a handler out again (the script library does at its close, so that
// starting it anew does not add it twice); the list is freed once empty.
void windowRemoveKeyHandler(WindowKeyHandler func);
// One event of the input pump after the quit keys and the key handlers: its
// key code, -1 when a handler took it (or none came), -2 for a mouse event;
// while the game is quitting, -1 and 27 by turns.
int windowGetKey();
