// Rectangles with inclusive corners, and lists of them for clipping.
#pragma once

#include <cstdint>

struct Rect {
  int32_t ulx;
  int32_t uly;
  int32_t lrx;
  int32_t lry;
};

struct RectNode {
  Rect rect;
  RectNode* next;
};

void rect_union(const Rect* a, const Rect* b, Rect* out);
// out = a clipped to b; -1 (out = a) when they do not overlap.
int rect_intersect(const Rect* a, const Rect* b, Rect* out);
