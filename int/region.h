// Polygon regions of the script windows: a closed polygon with its bounds
// and centre, its own point-in-polygon rule, a name, the procedures of a
// program it is bound to, host callbacks and its mouse state.
#pragma once

#include <cstdint>

struct Program;
struct Region;

// Event numbers of regions, managed buttons and their callbacks.
enum RegionEvent : int {
  kRegionPress = 0,
  kRegionRelease = 1,
  kRegionEnter = 2,
  kRegionLeave = 3,
  kRegionHold = 4,
};

using RegionCallback = void (*)(Region* region, int userData, int event);

struct RegionPoint {
  int x;
  int y;
};

struct Region {
  char name[32];
  RegionPoint* points;  // count + 1 in use: the last repeats the first
  int minX;
  int minY;
  int maxX;
  int maxY;
  int centreX;
  int centreY;
  int count;
  int capacity;
  Program* program;
  int press;  // procedure indexes, in event order
  int release;
  int enter;
  int leave;
  int rightPress;
  int rightRelease;
  uint32_t holdTime;
  int inside;
  int buttons;
  int enterPending;
  int suppressed;
  int flags;
  RegionCallback callback;
  RegionCallback rightCallback;
  int callbackData;
  int rightCallbackData;
  int userData;
};

// A zeroed region with room for n points and the closing one, bounds
// covering everything until computed.
Region* regionCreate(int n);
void regionAddPoint(Region* region, int x, int y);
void regionComputeBounds(Region* region);
int regionContainsPoint(const Region* region, int x, int y);
void regionDelete(Region* region);
void regionAddName(Region* region, const char* name);
const char* regionGetName(const Region* region);
int regionGetUserData(const Region* region);
void regionSetUserData(Region* region, int value);
void regionAddFlag(Region* region, int bits);
int regionGetFlags(const Region* region);
