// Rectangle operations and the clipping lists.
#include "platform/rect.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/mem.h"

namespace {

bool operator==(const Rect& a, const Rect& b) {
  return a.ulx == b.ulx && a.uly == b.uly && a.lrx == b.lrx && a.lry == b.lry;
}

std::vector<Rect> to_vector(RectNode* list) {
  std::vector<Rect> out;
  for (RectNode* n = list; n != nullptr; n = n->next) out.push_back(n->rect);
  return out;
}

RectNode* make_list(const std::vector<Rect>& rects) {
  RectNode* head = nullptr;
  RectNode** tail = &head;
  for (const Rect& r : rects) {
    RectNode* n = rect_malloc();
    n->rect = r;
    n->next = nullptr;
    *tail = n;
    tail = &n->next;
  }
  return head;
}

// Counts the pixels of a list, and fails when two nodes overlap.
long area_checked(const std::vector<Rect>& rects) {
  long area = 0;
  for (size_t i = 0; i < rects.size(); ++i) {
    const Rect& a = rects[i];
    area += static_cast<long>(a.lrx - a.ulx + 1) * (a.lry - a.uly + 1);
    for (size_t j = i + 1; j < rects.size(); ++j) {
      Rect out;
      EXPECT_NE(rect_intersect(&a, &rects[j], &out), 0) << "nodes " << i << " and " << j;
    }
  }
  return area;
}

}  // namespace

TEST(RectTest, UnionAndIntersect) {
  const Rect a = {0, 0, 9, 9};
  const Rect b = {9, 5, 20, 30};
  Rect out;
  rect_union(&a, &b, &out);
  EXPECT_TRUE(out == (Rect{0, 0, 20, 30}));
  // Sharing one edge column is an overlap one pixel wide.
  ASSERT_EQ(rect_intersect(&a, &b, &out), 0);
  EXPECT_TRUE(out == (Rect{9, 5, 9, 9}));
  const Rect c = {10, 0, 12, 3};
  out = {1, 2, 3, 4};
  EXPECT_EQ(rect_intersect(&a, &c, &out), -1);
  EXPECT_TRUE(out == a);
}

TEST(RectTest, ClipCases) {
  struct Case {
    Rect a, b;
    std::vector<Rect> pieces;
  };
  const std::vector<Case> cases = {
      // A hole in the middle: top, left, right, bottom.
      {{0, 0, 9, 9}, {3, 3, 5, 5}, {{0, 0, 9, 2}, {0, 3, 2, 5}, {6, 3, 9, 5}, {0, 6, 9, 9}}},
      // No overlap: a itself.
      {{0, 0, 9, 9}, {10, 0, 20, 9}, {{0, 0, 9, 9}}},
      // b covers a: nothing left.
      {{2, 2, 5, 5}, {0, 0, 9, 9}, {}},
      // b over the top-left corner: right and bottom pieces only.
      {{0, 0, 9, 9}, {-5, -5, 4, 4}, {{5, 0, 9, 4}, {0, 5, 9, 9}}},
      // b across the middle rows: top and bottom.
      {{0, 0, 9, 9}, {-1, 4, 10, 5}, {{0, 0, 9, 3}, {0, 6, 9, 9}}},
      // b a column on the right edge.
      {{0, 0, 9, 9}, {9, 0, 9, 9}, {{0, 0, 8, 9}}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    RectNode* list = rect_clip(&cases[i].a, &cases[i].b);
    const std::vector<Rect> got = to_vector(list);
    ASSERT_EQ(got.size(), cases[i].pieces.size()) << "case " << i;
    for (size_t k = 0; k < got.size(); ++k)
      EXPECT_TRUE(got[k] == cases[i].pieces[k]) << i << "/" << k;
    rect_free_all(list);
  }
}

TEST(RectTest, ClipListReplacesInPlace) {
  // Three nodes; the middle one is cut by r, the others do not touch it.
  RectNode* list = make_list({{0, 0, 9, 9}, {20, 0, 39, 19}, {50, 50, 60, 60}});
  const Rect r = {25, 5, 29, 9};
  rect_clip_list(&list, &r);
  const std::vector<Rect> got = to_vector(list);
  const std::vector<Rect> want = {{0, 0, 9, 9},   {20, 0, 39, 4}, {20, 10, 39, 19},
                                  {20, 5, 24, 9}, {30, 5, 39, 9}, {50, 50, 60, 60}};
  ASSERT_EQ(got.size(), want.size());
  for (size_t k = 0; k < got.size(); ++k) EXPECT_TRUE(got[k] == want[k]) << k;
  rect_free_all(list);
}

TEST(RectTest, ClipListRemovesCoveredNodesAndKeepsArea) {
  RectNode* list = make_list({{0, 0, 99, 99}});
  // Cut a series of overlapping rectangles; the pieces must never overlap and
  // their area must be what is left.
  const std::vector<Rect> cuts = {
      {10, 10, 29, 29}, {20, 20, 59, 39}, {-5, 90, 200, 200}, {0, 0, 4, 4}, {50, 0, 50, 99}};
  std::vector<uint8_t> covered(100 * 100, 0);
  for (const Rect& c : cuts) {
    rect_clip_list(&list, &c);
    for (int y = std::max(c.uly, 0); y <= std::min(c.lry, 99); ++y)
      for (int x = std::max(c.ulx, 0); x <= std::min(c.lrx, 99); ++x) covered[y * 100 + x] = 1;
  }
  long left = 0;
  for (uint8_t v : covered) left += v == 0;
  const std::vector<Rect> got = to_vector(list);
  EXPECT_EQ(area_checked(got), left);
  for (const Rect& r : got)
    for (int y = r.uly; y <= r.lry; ++y)
      for (int x = r.ulx; x <= r.lrx; ++x) EXPECT_EQ(covered[y * 100 + x], 0);
  rect_free_all(list);

  // A node wholly inside the cut disappears.
  list = make_list({{5, 5, 6, 6}});
  const Rect all = {0, 0, 10, 10};
  rect_clip_list(&list, &all);
  EXPECT_EQ(list, nullptr);
}

TEST(RectTest, NodesComeFromTheFreeListInBlocksOfTen) {
  rect_free_list_clear();
  const MemStats before = mem_get_stats();
  RectNode* n = rect_malloc();
  ASSERT_NE(n, nullptr);
  // One refill made ten nodes: this one and nine in the free list.
  EXPECT_EQ(rect_free_list_count(), 9);
  EXPECT_EQ(mem_get_stats().blocks - before.blocks, 10);
  rect_free(n);
  EXPECT_EQ(rect_free_list_count(), 10);
  RectNode* again = rect_malloc();
  EXPECT_EQ(again, n);  // reused, not allocated
  EXPECT_EQ(mem_get_stats().blocks - before.blocks, 10);
  rect_free(again);
  rect_free_list_clear();
  EXPECT_EQ(rect_free_list_count(), 0);
  EXPECT_EQ(mem_get_stats().blocks, before.blocks);
}
