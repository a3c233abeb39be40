/*
 * Gives out integer handles for host records and turns them back into pointers, checking the kind
 * as it does so. One map leads from handle to record and a second from kind and record to handle;
 * adding and removing keep the two in step. The records themselves are never freed here.
 */
#include "int/inthandle.h"

#include <climits>
#include <map>
#include <unordered_map>
#include <utility>

namespace {

struct HandleSlot {
  int kind;
  void* record;
};

struct HandleTable {
  std::unordered_map<int32_t, HandleSlot> slots;
  std::map<std::pair<int, uintptr_t>, int32_t> byRecord;
  int32_t next = kIntHandleBase;
};

HandleTable& table() {
  static HandleTable t;
  return t;
}

std::pair<int, uintptr_t> reverseKey(int kind, const void* record) {
  return {kind, reinterpret_cast<uintptr_t>(record)};
}

}  // namespace

int32_t intHandleAdd(int kind, void* record) {
  HandleTable& t = table();
  for (;;) {
    int32_t h = t.next;
    // After INT_MAX the count starts again at 40000, and the loop then skips handles still in use.
    t.next = (t.next == INT_MAX) ? kIntHandleBase : t.next + 1;
    if (t.slots.count(h) == 0) {
      t.slots.emplace(h, HandleSlot{kind, record});
      t.byRecord[reverseKey(kind, record)] = h;
      return h;
    }
  }
}

void* intHandleGet(int kind, int32_t handle) {
  if (handle < kIntHandleBase) return nullptr;
  HandleTable& t = table();
  auto it = t.slots.find(handle);
  if (it == t.slots.end() || it->second.kind != kind) return nullptr;
  return it->second.record;
}

int32_t intHandleFind(int kind, const void* record) {
  HandleTable& t = table();
  auto it = t.byRecord.find(reverseKey(kind, record));
  return it == t.byRecord.end() ? 0 : it->second;
}

void intHandleRemove(int32_t handle) {
  HandleTable& t = table();
  auto it = t.slots.find(handle);
  if (it == t.slots.end()) return;
  auto rev = t.byRecord.find(reverseKey(it->second.kind, it->second.record));
  // A record added twice has two handles, say 40000 and 40001, and the reverse map names the later
  // one. Removing 40000 must leave that entry alone.
  if (rev != t.byRecord.end() && rev->second == handle) t.byRecord.erase(rev);
  t.slots.erase(it);
}

int intHandleCount() { return static_cast<int>(table().slots.size()); }
