// Named buttons of the managed windows: each wraps a platform button and
// adds a name, its images, and the procedures of a program that its press,
// release, enter and leave (and right press and release) run.
#pragma once

#include <cstdint>

struct Program;
struct ManagedWindow;

// ManagedButton state bits.
constexpr int kManagedButtonMade = 0x01;
constexpr int kManagedButtonDisabled = 0x02;
// Creation flag: the images start zeroed and the up image is the hit mask.
constexpr int kManagedButtonTransparent = 0x20;

using ManagedButtonCallback = void (*)(int userData, int event);
// A button sound function, as the platform button calls it.
using ManagedButtonSound = void (*)(int button, int key);

struct ManagedButton {
  int button;  // platform button id
  int width;
  int height;
  int x;
  int y;
  int state;
  int flags;
  char name[32];
  Program* program;
  uint8_t* downImage;
  uint8_t* upImage;
  uint8_t* hoverImage;
  uint8_t* spareImage;
  uint8_t* mask;
  int press;  // procedure indexes, in event order
  int release;
  int enter;
  int leave;
  int rightPress;
  int rightRelease;
  ManagedButtonCallback callback;
  ManagedButtonCallback rightCallback;
  int callbackData;
  int rightCallbackData;
};

// Buttons of the current managed window (0 when none is current).
// 1, or 0 when the button would not fit in its window.
int windowAddButton(const char* name, int x, int y, int width, int height, int flags);
// 1 when deleted (or nothing to delete), 0 when no button has that name; a
// null name deletes all.
int windowDeleteButton(const char* name);
int windowSetButtonFlag(const char* name, int bits);
int windowSetButtonGraphics(const char* name, const char* downFile, const char* upFile,
                            const char* hoverFile);
int windowSetButtonText(const char* name, const char* text);
int windowSetButtonProcs(const char* name, Program* program, int enter, int leave, int press,
                         int release);
int windowSetButtonRightProcs(const char* name, Program* program, int rightPress, int rightRelease);
int windowEnableButton(const char* name, int on);
int windowGetButtonHandle(const char* name);
void windowSetButtonSounds(ManagedButtonSound press, ManagedButtonSound release,
                           ManagedButtonSound disabled);
int windowSetButtonMask(const char* name, const uint8_t* mask);
int windowSetButtonImages(const char* name, const uint8_t* down, const uint8_t* up,
                          const uint8_t* hover, int width, int height, int pitch);
int windowSetButtonCallback(const char* name, ManagedButtonCallback func, int data);
int windowSetButtonRightCallback(const char* name, ManagedButtonCallback func, int data);
int windowRefreshButtonImages(ManagedButton* button);

// Fills a width x height buffer with a generated bevel image, raised or sunken.
void windowMakeBevelImage(uint8_t* pixels, int width, int height, bool raised);
// Frees a button's images and mask (each when present).
void windowFreeButtonImages(ManagedButton* button);
// After a window was rebuilt at a new size: every button scaled from the old
// size to the new one, with generated images, registered in the new platform window.
void windowRescaleButtons(ManagedWindow* window, int newWindow, int newWidth, int newHeight);
