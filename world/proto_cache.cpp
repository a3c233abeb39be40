/*
 * Keeps loaded prototype records in memory, apart for each object type, in a linked list of
 * fixed-size blocks that grows at its end and is trimmed from its front. A lookup tries a table
 * indexed by list line, then walks the blocks, and loads the record as the last resort, dropping
 * the oldest block when the type holds too many. Every block but the last is full; the record
 * count and the removal code both rest on that. A pointer to a cached record lasts only until that
 * record is freed, which a later miss on its type can do.
 */
#include "world/proto_cache.h"

#include <algorithm>
#include <cstring>

#include "platform/debug.h"
#include "platform/mem.h"
#include "world/proto.h"

namespace {

struct ProtoBlock {
  Proto* slots[kProtoBlockSlots];
  int used;
  ProtoBlock* next;
};

struct ProtoCache {
  ProtoBlock* first;
  ProtoBlock* last;
  int blocks;
  int entries;
  // The cached record of each list line found before, or null: a shortcut
  // past the walk over the blocks, forgotten whenever a record is freed.
  Proto** by_line;
  int by_line_size;
};

ProtoCache caches[kObjTypeCount];

bool type_valid(int type) { return type >= 0 && type < kObjTypeCount; }

int cached(const ProtoCache& c) {
  // Since only the last block may be part full, the count needs no walk: 3 blocks with 5 used in
  // the last give 3 * 16 - (16 - 5) = 37.
  if (c.last == nullptr) return 0;
  return c.blocks * kProtoBlockSlots - (kProtoBlockSlots - c.last->used);
}

void free_block(ProtoBlock* block) {
  for (int i = 0; i < block->used; ++i) internal_free(block->slots[i]);
  internal_free(block);
}

Proto* remembered(const ProtoCache& c, int pid) {
  const int line = pid & kPidLineMask;
  if (line >= c.by_line_size) return nullptr;
  Proto* proto = c.by_line[line];
  // The table index drops the bits above the line, so the whole pid is compared before the record
  // is handed out.
  return proto != nullptr && proto->any.pid == pid ? proto : nullptr;
}

void remember(ProtoCache& c, int pid, Proto* proto) {
  const int line = pid & kPidLineMask;
  if (line >= c.by_line_size) {
    // At least line + 1 so the write below fits, and the whole list's length when that is larger,
    // so that later lines seldom grow the table again.
    const int size = std::max(line + 1, c.entries);
    void* grown = internal_realloc(c.by_line, sizeof(Proto*) * size_t(size));
    // The old table stays in use when it can't grow; the record is then found by the walk over the
    // blocks.
    if (grown == nullptr) return;
    c.by_line = static_cast<Proto**>(grown);
    // The new tail must be null, because remembered() takes any other value for a live record.
    std::fill(c.by_line + c.by_line_size, c.by_line + size, nullptr);
    c.by_line_size = size;
  }
  c.by_line[line] = proto;
}

void forget_lines(ProtoCache& c) {
  if (c.by_line != nullptr) std::fill(c.by_line, c.by_line + c.by_line_size, nullptr);
}

// The block and slot of a cached pid, with the block before it.
bool find_slot(int pid, ProtoBlock** block, int* slot, ProtoBlock** before) {
  ProtoCache& c = caches[proto_type(pid)];
  ProtoBlock* prev = nullptr;
  for (ProtoBlock* b = c.first; b != nullptr; prev = b, b = b->next) {
    for (int i = 0; i < b->used; ++i) {
      if (b->slots[i]->any.pid == pid) {
        *block = b;
        *slot = i;
        *before = prev;
        return true;
      }
    }
  }
  return false;
}

ProtoBlock* block_before(const ProtoCache& c, const ProtoBlock* block) {
  ProtoBlock* prev = nullptr;
  for (ProtoBlock* b = c.first; b != nullptr && b != block; b = b->next) prev = b;
  return prev;
}

// Drops the emptied last block of a type.
void drop_empty_last(ProtoCache& c) {
  // A last block left empty would break the count in cached() for a type with no records, and
  // would stay in the list for nothing.
  if (c.last == nullptr || c.last->used != 0) return;
  ProtoBlock* prev = block_before(c, c.last);
  internal_free(c.last);
  --c.blocks;
  c.last = prev;
  if (prev == nullptr) {
    c.first = nullptr;
  } else {
    prev->next = nullptr;
  }
}

}  // namespace

namespace {

// The walk over the blocks, and loading on a miss.
[[gnu::noinline]] int find_or_load(int pid, Proto** proto) {
  const int type = proto_type(pid);
  ProtoCache& c = caches[type];
  for (ProtoBlock* b = c.first; b != nullptr; b = b->next) {
    for (int i = 0; i < b->used; ++i) {
      if (b->slots[i]->any.pid == pid) {
        *proto = b->slots[i];
        remember(c, pid, *proto);
        return 0;
      }
    }
  }
  const int line = pid & kPidLineMask;
  if (line < 1 || line >= c.entries) {
    char folder[64];
    if (proto_make_path(folder, sizeof(folder), pid) == -1) folder[0] = '\0';
    debug_report("\nPROTO: pid 0x%08X is past the end of the prototype list of %s (line %d of %d).",
                 unsigned(pid), folder, line, c.entries - 1);
    return -1;
  }
  // Room is made before the load: 512 cached records still pass, while 513 lose the 16 of the
  // first block and drop to 497.
  if (c.first != nullptr && cached(c) > kProtoCacheLimit) {
    debug_printf("^");
    proto_free_oldest_block(type);
  }
  if (proto_load(pid, proto) == -1) return -1;
  remember(c, pid, *proto);
  return 0;
}

}  // namespace

int proto_ptr(int pid, Proto** proto) {
  *proto = nullptr;
  if (pid == -1) return -1;
  // The player's record is a fixed object outside the caches, so it is answered before the type is
  // looked at and no eviction frees it.
  if (pid == kDudePid) {
    *proto = &proto_player;
    return 0;
  }
  const int type = proto_type(pid);
  if (!type_valid(type)) return -1;
  if (Proto* known = remembered(caches[type], pid); known != nullptr) {
    *proto = known;
    return 0;
  }
  return find_or_load(pid, proto);
}

int proto_new_slot(int type, Proto** proto) {
  *proto = nullptr;
  if (!type_valid(type)) return -1;
  // Every slot has room for any type's record.
  Proto* record = static_cast<Proto*>(internal_malloc(sizeof(Proto)));
  if (record == nullptr) return -1;
  memset(record, 0, sizeof(Proto));
  ProtoCache& c = caches[type];
  if (c.last == nullptr || c.last->used == kProtoBlockSlots) {
    ProtoBlock* block = static_cast<ProtoBlock*>(internal_malloc(sizeof(ProtoBlock)));
    if (block == nullptr) {
      // The record is allocated before the block, so a failure here leaves the list untouched,
      // with no empty block at its end.
      internal_free(record);
      return -1;
    }
    memset(block, 0, sizeof(ProtoBlock));
    if (c.last == nullptr) {
      c.first = block;
    } else {
      c.last->next = block;
    }
    c.last = block;
    ++c.blocks;
  }
  // Appending keeps the blocks in order of age, which is what makes the first one the oldest.
  c.last->slots[c.last->used++] = record;
  *proto = record;
  return 0;
}

void proto_free_oldest_block(int type) {
  if (!type_valid(type)) return;
  ProtoCache& c = caches[type];
  ProtoBlock* block = c.first;
  if (block == nullptr) return;
  c.first = block->next;
  if (c.first == nullptr) c.last = nullptr;
  --c.blocks;
  // The line table may point into the block about to be freed, so it is wiped first. It is wiped
  // whole, and later lookups fill it again.
  forget_lines(c);
  free_block(block);
}

void proto_clear_type_cache(int type) {
  if (!type_valid(type)) return;
  ProtoCache& c = caches[type];
  ProtoBlock* block = c.first;
  while (block != nullptr) {
    ProtoBlock* next = block->next;
    free_block(block);
    block = next;
  }
  c.first = nullptr;
  c.last = nullptr;
  c.blocks = 0;
  internal_free(c.by_line);
  c.by_line = nullptr;
  // The size goes to 0 with the table, as remembered() checks only the size before it indexes. The
  // entry count is kept, so pids stay valid and load again.
  c.by_line_size = 0;
}

void proto_clear_all_caches() {
  for (int type = 0; type < kObjTypeCount; ++type) proto_clear_type_cache(type);
}

int proto_remove(int pid) {
  if (pid == -1 || pid == kDudePid || !type_valid(proto_type(pid))) return -1;
  ProtoBlock* block;
  ProtoBlock* before;
  int slot;
  if (!find_slot(pid, &block, &slot, &before)) return -1;
  ProtoCache& c = caches[proto_type(pid)];
  forget_lines(c);
  internal_free(block->slots[slot]);
  // Only the slot's pointer moves, not the record, so pointers held to other prototypes stay good.
  // With 5 used in the last block, its slot 4 goes into the hole and 4 remain.
  ProtoBlock* last = c.last;
  // The last prototype of the last block fills the hole.
  if (block != last || slot != last->used - 1) block->slots[slot] = last->slots[last->used - 1];
  last->slots[--last->used] = nullptr;
  drop_empty_last(c);
  return 0;
}

int proto_max_entries(int type) { return type_valid(type) ? caches[type].entries : 0; }

void proto_set_max_entries(int type, int count) {
  if (type_valid(type)) caches[type].entries = count;
}

int proto_next_index(int type) {
  if (!type_valid(type)) return -1;
  return caches[type].entries++;
}

int proto_prev_index(int type) {
  if (!type_valid(type)) return -1;
  return caches[type].entries--;
}

int proto_find_art_match(int fid) {
  if (fid == -1) return -1;
  const int type = (fid >> 24) & 0xF;
  if (!type_valid(type) || caches[type].entries <= 1) return -1;
  int found = -1;
  for (int line = 1; line < caches[type].entries; ++line) {
    const int pid = (type << 24) | line;
    Proto* proto;
    if (proto_ptr(pid, &proto) == -1) {
      debug_printf("\nError: proto_find_art_match: proto_ptr failed!");
      // One prototype that can't be had ends the search with -1, even after a match was found.
      return -1;
    }
    if (proto->any.fid != fid) continue;
    if (found == -1) {
      // The pid is kept, not the record, since a later proto_ptr in this loop may free it. The
      // loop runs on after a match only to report duplicates.
      found = pid;
    } else {
      debug_printf("\nError: Found duplicate fid in second prototype!");
    }
  }
  return found;
}

int proto_cached_count(int type) { return type_valid(type) ? cached(caches[type]) : 0; }
int proto_block_count(int type) { return type_valid(type) ? caches[type].blocks : 0; }
