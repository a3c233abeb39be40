// Named polygon regions of the managed windows, and the once-per-frame
// mouse dispatch to them: enter, leave, press, hold and release, for the
// left and the right button, to their procedures and host callbacks.
#pragma once

#include "int/region.h"

struct ManagedWindow;

// The default delay of the hold event, in ms.
constexpr unsigned kRegionHoldDelay = 250;

// Regions of the current managed window (0 when none is current).
int windowStartRegion(int n);
int windowAddRegionPoint(int x, int y, int scale);
int windowAddRegionRect(int x1, int y1, int x2, int y2, int scale);
// The index of the region just finished, or -1 when none was being built.
int windowEndRegion();
int windowNameRegion(const char* name);
int windowRegionExists(const char* name);
int windowSetRegionProcs(const char* name, Program* program, int enter, int leave, int press,
                         int release);
int windowSetRegionRightProcs(const char* name, Program* program, int rightPress, int rightRelease);
int windowSetRegionFlag(const char* name, int bits);
// Deletes that region, or every region with a null name.
int windowRemoveRegion(const char* name);
// Delivers an event (0..4 left side, 5 and 6 right press and release) as
// if the mouse had produced it.
int windowActivateRegion(const char* name, int event);
int windowGetRegionUserData(const char* name);
int windowSetRegionUserData(const char* name, int value);
int windowSetRegionCallback(const char* name, RegionCallback func, int data);
int windowSetRegionRightCallback(const char* name, RegionCallback func, int data);

// Mouse dispatch: 1 when a region took the mouse.
int windowCheckMouse();
int windowRefreshMouse();
void windowEnableMouseDispatch();
void windowDisableMouseDispatch();
void windowSetHoldDelay(unsigned ms);
// Forgets the window last found under the mouse, and resets the switch
// and the hold delay (window system start-up).
void windowResetMouseDispatch();

// Frees every region of a window and its array.
void windowFreeRegions(ManagedWindow* window);
// Scales every region's points from the old size to the new one.
void windowRescaleRegions(ManagedWindow* window, int newWidth, int newHeight);
