// Rectangles with inclusive corners, and lists of them for clipping.
//
// List nodes come from one free list, never from the allocator per node:
// when the list runs dry, up to ten nodes are allocated at once and pushed
// onto it.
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

// The parts of a that b does not cover, as a list of up to four nodes
// (top, left, right, bottom); a itself when b does not overlap it. When no
// node can be had, the list made so far is returned (possibly null).
RectNode* rect_clip(const Rect* a, const Rect* b);
// Replaces every node of *list that overlaps r, at its place, by the pieces
// of it outside r (top, bottom, left, right). Stops with the list as it is
// when no node can be had.
void rect_clip_list(RectNode** list, const Rect* r);

// A node from the free list, or null without memory. Its fields are not set.
RectNode* rect_malloc();
// Returns one node to the free list.
void rect_free(RectNode* node);
// Returns every node of a list to the free list.
void rect_free_all(RectNode* list);
// Gives the whole free list back to memory (at shut-down).
void rect_free_list_clear();

// Nodes in the free list and nodes allocated in all (for tests).
int rect_free_list_count();
