#include "screens/worldmap/worldmap_view.h"

// interim: the screen is declared ahead of its drawing.
int wmInterfaceInit() { return -1; }
void wmInterfaceExit() {}
int wmRefreshView() { return 0; }
int wmRefreshInterface(int) { return 0; }
void wmDrawDateTime(int) {}
void wmDrawDayNightDial(int) {}
int wmScrollView(int, int, int, int, int* can_scroll, int) {
  if (can_scroll != nullptr) *can_scroll = 1;
  return 0;
}
void wmCenterView() {}
int wmPositionInView() { return 1; }
void wmViewOrigin(int* x, int* y) { *x = *y = 0; }
void wmSetViewOrigin(int, int) {}
void wmSetScrollLimits(int, int) {}
int wmAreaAtPosition(int, int, int* area) {
  *area = -1;
  return -1;
}
int wmAreaCircleSize(int, int* width, int* height) {
  *width = *height = 0;
  return -1;
}
void wmMarkerSize(int* width, int* height) { *width = *height = 0; }
void wmTownListScroll(int) {}
void wmTownListStep() {}
int wmTownListEntry(int) { return -1; }
int wmTownMapRun(int* map) {
  *map = -1;
  return -1;
}
