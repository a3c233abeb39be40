// The prototype caches: per object type, the prototypes loaded from their
// files, kept until the player leaves the map, a new game starts or the
// program ends; and the list counts that bound the valid pids.
#pragma once

union Proto;

// Blocks of this many slots; a type keeps at most kProtoCacheLimit
// prototypes before its oldest block is freed on the next miss.
constexpr int kProtoBlockSlots = 16;
constexpr int kProtoCacheLimit = 512;

// 0 with the prototype of pid, or -1 with null (pid -1, a pid of no known
// type, a line beyond the type's list, a missing or bad file).
int proto_ptr(int pid, Proto** proto);
int proto_new_slot(int type, Proto** proto);
void proto_free_oldest_block(int type);
void proto_clear_type_cache(int type);
void proto_clear_all_caches();
int proto_remove(int pid);
int proto_max_entries(int type);
// Sets the type's entry count (one more than its list's lines).
void proto_set_max_entries(int type, int count);
int proto_next_index(int type);
int proto_prev_index(int type);
int proto_find_art_match(int fid);
// The number of prototypes of a type in the cache, and of its blocks.
int proto_cached_count(int type);
int proto_block_count(int type);
