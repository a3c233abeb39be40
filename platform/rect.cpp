/*
 * Does the rectangle arithmetic for clipping and cuts rectangles into the pieces that lie outside
 * another one. Corners are inclusive, so neighbouring pieces differ by one in their coordinates.
 * The list functions draw their nodes from a shared free list through rect_malloc and give them
 * back through rect_free. Whoever receives a list owns its nodes and returns them with
 * rect_free_all.
 */
#include "platform/rect.h"

#include <algorithm>

#include "platform/mem.h"

namespace {

constexpr int kNodesPerBlock = 10;

RectNode* free_list = nullptr;
int free_count = 0;

// A rectangle with lrx equal to ulx is still one pixel wide, hence the strict comparison.
bool empty(const Rect& r) { return r.lrx < r.ulx || r.lry < r.uly; }

bool overlaps(const Rect& a, const Rect& b) {
  return !(b.lrx < a.ulx || a.lrx < b.ulx || b.lry < a.uly || a.lry < b.uly);
}

}  // namespace

void rect_union(const Rect* a, const Rect* b, Rect* out) {
  // Built in a local copy, so out may be the same rectangle as a or b.
  Rect r;
  r.ulx = std::min(a->ulx, b->ulx);
  r.uly = std::min(a->uly, b->uly);
  r.lrx = std::max(a->lrx, b->lrx);
  r.lry = std::max(a->lry, b->lry);
  *out = r;
}

int rect_intersect(const Rect* a, const Rect* b, Rect* out) {
  Rect r = *a;
  if (!overlaps(*a, *b)) {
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

RectNode* rect_malloc() {
  if (free_list == nullptr) {
    for (int i = 0; i < kNodesPerBlock; ++i) {
      auto* node = static_cast<RectNode*>(internal_malloc(sizeof(RectNode)));
      // A partly filled block is good enough; the call fails only if not even one node was
      // obtained.
      if (node == nullptr) break;
      node->next = free_list;
      free_list = node;
      ++free_count;
    }
    if (free_list == nullptr) return nullptr;
  }
  RectNode* node = free_list;
  free_list = node->next;
  --free_count;
  node->next = nullptr;
  return node;
}

void rect_free(RectNode* node) {
  if (node == nullptr) return;
  node->next = free_list;
  free_list = node;
  ++free_count;
}

void rect_free_all(RectNode* list) {
  while (list != nullptr) {
    RectNode* next = list->next;
    rect_free(list);
    list = next;
  }
}

// Frees only nodes that are in the free list, so lists still in use must be returned first.
void rect_free_list_clear() {
  while (free_list != nullptr) {
    RectNode* next = free_list->next;
    internal_free(free_list);
    free_list = next;
  }
  free_count = 0;
}

int rect_free_list_count() { return free_count; }

RectNode* rect_clip(const Rect* a, const Rect* b) {
  RectNode* head = nullptr;
  RectNode** tail = &head;
  auto append = [&](const Rect& r) -> bool {
    if (empty(r)) return true;
    RectNode* node = rect_malloc();
    if (node == nullptr) return false;
    node->rect = r;
    node->next = nullptr;
    *tail = node;
    tail = &node->next;
    return true;
  };

  if (!overlaps(*a, *b)) {
    append(*a);
    return head;
  }
  Rect in;
  rect_intersect(b, a, &in);
  // The top and bottom strips take a's full width, the side pieces only the rows of the overlap,
  // so no two pieces overlap. For a = 0..9 both ways and b = 3..5 both ways, the top covers rows
  // 0..2, left columns 0..2 of rows 3..5, right columns 6..9, and the bottom rows 6..9. Strips
  // without area are dropped by append.
  const Rect pieces[4] = {
      {a->ulx, a->uly, a->lrx, in.uly - 1},
      {a->ulx, in.uly, in.ulx - 1, in.lry},
      {in.lrx + 1, in.uly, a->lrx, in.lry},
      {a->ulx, in.lry + 1, a->lrx, a->lry},
  };
  for (const Rect& piece : pieces) {
    if (!append(piece)) break;
  }
  return head;
}

void rect_clip_list(RectNode** list, const Rect* r) {
  // Points at the link that leads to the current node, so the head and inner nodes are replaced in
  // the same way.
  RectNode** link = list;
  while (*link != nullptr) {
    RectNode* node = *link;
    if (!overlaps(node->rect, *r)) {
      link = &node->next;
      continue;
    }
    Rect n = node->rect;
    Rect pieces[4];
    int count = 0;
    // Each cut also shrinks n, so the left and right pieces span only the rows still left. A node
    // wholly inside r yields no pieces and simply drops out.
    if (n.uly < r->uly) {
      pieces[count++] = {n.ulx, n.uly, n.lrx, r->uly - 1};
      n.uly = r->uly;
    }
    if (n.lry > r->lry) {
      pieces[count++] = {n.ulx, r->lry + 1, n.lrx, n.lry};
      n.lry = r->lry;
    }
    if (n.ulx < r->ulx) pieces[count++] = {n.ulx, n.uly, r->ulx - 1, n.lry};
    if (n.lrx > r->lrx) pieces[count++] = {r->lrx + 1, n.uly, n.lrx, n.lry};

    // Get every node first, so that a shortage leaves the list intact.
    RectNode* made[4] = {};
    for (int i = 0; i < count; ++i) {
      made[i] = rect_malloc();
      if (made[i] == nullptr) {
        for (int j = 0; j < i; ++j) rect_free(made[j]);
        return;
      }
    }
    // Must be read before rect_free, which reuses the node's next field for the free list.
    RectNode* after = node->next;
    rect_free(node);
    for (int i = 0; i < count; ++i) {
      made[i]->rect = pieces[i];
      *link = made[i];
      link = &made[i]->next;
    }
    *link = after;
  }
}
