/*
 * Builds a polygon one vertex at a time and tests points against it. regionAddPoint keeps a copy
 * of the first vertex after the last, and regionContainsPoint walks up to that copy to include the
 * closing edge. The bounds start wide open and serve the test as a quick reject, so
 * regionComputeBounds has to run again when a vertex is added outside bounds already computed. The
 * other functions keep a name, a number and flag bits with the region.
 */
#include "int/region.h"

#include <climits>
#include <cstring>

#include "int/memdbg.h"
#include "platform/debug.h"

namespace {

const char kModule[] = "region.cpp";
constexpr int kUnbounded = 2147483647;

// The quadrant of a vertex around the point.
int quadrant(const RegionPoint& v, int x, int y) {
  // Strict comparisons give each vertex exactly one quadrant, ties going to the lower side. Around
  // (5,5), the vertex (8,8) is in 0, (5,8) in 1, (5,5) in 2 and (8,5) in 3.
  if (v.y > y) return v.x > x ? 0 : 1;
  return v.x > x ? 3 : 2;
}

}  // namespace

Region* regionCreate(int n) {
  auto* r = static_cast<Region*>(intmemCalloc(1, sizeof(Region), kModule, __LINE__));
  if (n > 0) {
    r->points = static_cast<RegionPoint*>(
        intmemCalloc(size_t(n) + 1, sizeof(RegionPoint), kModule, __LINE__));
    r->capacity = n + 1;
  }
  r->minX = -kUnbounded;
  r->minY = -kUnbounded;
  r->maxX = kUnbounded;
  r->maxY = kUnbounded;
  return r;
}

void regionAddPoint(Region* r, int x, int y) {
  if (r == nullptr) {
    debug_printf("regionAddPoint(): null region ptr\n");
    return;
  }
  if (r->points == nullptr) {
    r->points = static_cast<RegionPoint*>(intmemCalloc(2, sizeof(RegionPoint), kModule, __LINE__));
    r->capacity = 2;
    r->count = 0;
  } else if (r->capacity == r->count + 1) {
    // Room is needed for the new vertex and the closing copy. After regionCreate(4) the capacity
    // is 5; a fifth vertex finds count 4 and grows it to 6.
    r->points = static_cast<RegionPoint*>(
        intmemRealloc(r->points, sizeof(RegionPoint) * size_t(r->capacity + 1), kModule, __LINE__));
    r->capacity += 1;
  }
  r->points[r->count] = {x, y};
  r->count += 1;
  r->points[r->count] = r->points[0];
}

void regionComputeBounds(Region* r) {
  if (r == nullptr || r->count == 0) return;
  int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
  long long sumX = 0, sumY = 0;
  for (int i = 0; i < r->count; ++i) {
    const RegionPoint& p = r->points[i];
    if (p.x < minX) minX = p.x;
    if (p.x > maxX) maxX = p.x;
    if (p.y < minY) minY = p.y;
    if (p.y > maxY) maxY = p.y;
    sumX += p.x;
    sumY += p.y;
  }
  r->minX = minX;
  r->minY = minY;
  r->maxX = maxX;
  r->maxY = maxY;
  // The centre is the mean of the vertices without the closing copy, rounded toward zero, not the
  // centre of the area.
  r->centreX = int(sumX / r->count);
  r->centreY = int(sumY / r->count);
}

// The winding sum of the polygon around the point in quarter turns.
int regionContainsPoint(const Region* r, int x, int y) {
  if (r == nullptr || r->points == nullptr) return 0;
  if (x < r->minX || x > r->maxX || y < r->minY || y > r->maxY) return 0;
  int sum = 0;
  int previous = quadrant(r->points[0], x, y);
  for (int i = 1; i <= r->count; ++i) {
    const RegionPoint& a = r->points[i - 1];
    const RegionPoint& b = r->points[i];
    const int q = quadrant(b, x, y);
    const int d = q - previous;
    switch (d) {
      // Quadrants 3 and 0 are neighbours, so 0 to 3 is one quarter turn back, and 3 to 0 one
      // forward.
      case 3:
        sum -= 1;
        break;
      case -3:
        sum += 1;
        break;
      case 2:
      case -2: {
        // Opposite quadrants: which side of the point the edge crosses.
        // Quadrants 0/2 and 1/3 differ in y, so a.y != b.y here.
        const double xi = double(b.x) - double(a.x - b.x) / double(a.y - b.y) * double(b.y - y);
        // An edge from quadrant 0 to 2 that passes left of the point goes through 1 and adds 2; on
        // the right it goes through 3 and subtracts 2.
        sum += double(x) >= xi ? d : -d;
        break;
      }
      default:
        sum += d;
        break;
    }
    previous = q;
  }
  // One full turn in either direction means inside, so the vertex order doesn't matter.
  return sum == 4 || sum == -4 ? 1 : 0;
}

void regionDelete(Region* r) {
  if (r == nullptr) {
    debug_printf("regionDelete(): null region ptr\n");
    return;
  }
  if (r->points != nullptr) intmemFree(r->points, kModule, __LINE__);
  intmemFree(r, kModule, __LINE__);
}

void regionAddName(Region* r, const char* name) {
  if (r == nullptr) {
    debug_printf("regionAddName(): null region ptr\n");
    return;
  }
  if (name == nullptr) {
    r->name[0] = '\0';
    return;
  }
  // Names are cut to 31 characters plus the terminator.
  strncpy(r->name, name, sizeof(r->name) - 1);
  r->name[sizeof(r->name) - 1] = '\0';
}

const char* regionGetName(const Region* r) {
  if (r == nullptr) {
    debug_printf("regionGetName(): null region ptr\n");
    return "<null>";
  }
  return r->name;
}

int regionGetUserData(const Region* r) {
  if (r == nullptr) {
    debug_printf("regionGetUserData(): null region ptr\n");
    return 0;
  }
  return r->userData;
}

void regionSetUserData(Region* r, int value) {
  if (r == nullptr) {
    debug_printf("regionSetUserData(): null region ptr\n");
    return;
  }
  r->userData = value;
}

void regionAddFlag(Region* r, int bits) {
  if (r != nullptr) r->flags |= bits;
}

int regionGetFlags(const Region* r) { return r != nullptr ? r->flags : 0; }
