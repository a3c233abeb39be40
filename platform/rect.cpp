#include "platform/rect.h"

#include <algorithm>

void rect_union(const Rect* a, const Rect* b, Rect* out) {
  Rect r;
  r.ulx = std::min(a->ulx, b->ulx);
  r.uly = std::min(a->uly, b->uly);
  r.lrx = std::max(a->lrx, b->lrx);
  r.lry = std::max(a->lry, b->lry);
  *out = r;
}

int rect_intersect(const Rect* a, const Rect* b, Rect* out) {
  Rect r = *a;
  if (b->lrx < a->ulx || a->lrx < b->ulx || b->lry < a->uly || a->lry < b->uly) {
    *out = r;
    return -1;
  }
  r.ulx = std::max(r.ulx, b->ulx);
  r.uly = std::max(r.uly, b->uly);
  r.lrx = std::min(r.lrx, b->lrx);
  r.lry = std::min(r.lry, b->lry);
  *out = r;
  return 0;
}
