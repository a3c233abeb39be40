#include "game/queue.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "files/db.h"
#include "game/game.h"
#include "game/scripts.h"
#include "platform/debug.h"
#include "platform/mem.h"
#include "rules/actions.h"
#include "rules/critter.h"
#include "rules/drug.h"
#include "rules/item.h"
#include "rules/perk.h"
#include "rules/protinst.h"
#include "sound/gsound.h"
#include "ui/intface.h"
#include "ui/inven.h"
#include "ui/monitor.h"
#include "world/map.h"
#include "world/object.h"
#include "world/object_query.h"

namespace {

// The least a saved event takes: its time, type and object id.
constexpr long kSavedEventBytesMin = 12;

struct QueueEvent {
  GameTime time;
  int type;
  Object* object;
  void* data;
  // Tells an event from one released since, which may have had the same
  // time and place.
  uint64_t serial;
};

// The queue is a sequence of blocks of events, each block in time order and
// every block's events due no later than the next block's: an insertion
// finds its block by the blocks' last times and moves at most one block's
// events, however long the queue.
constexpr int kBlockEvents = 32;
struct EventBlock {
  int count;
  QueueEvent events[kBlockEvents];
};

struct EventBlocks {
  std::vector<EventBlock*> blocks;
  // The time of each block's last event.
  std::vector<GameTime> last;
  int count = 0;
};

// A place in the queue: the end when `block` is past the last block.
struct EventPos {
  size_t block;
  int index;
};

// A reference to an event that may have been released in the meantime.
struct EventRef {
  GameTime time;
  uint64_t serial;  // 0: none
};

// Never destroyed: events still queued when the program ends stay reachable
// through it, as the game's other blocks do.
EventBlocks& queue = *new EventBlocks;
uint64_t next_serial = 1;
// The last match of queue_find_first/next.
EventRef find_cursor = {0, 0};

bool at_end(EventPos pos) { return pos.block >= queue.blocks.size(); }

QueueEvent& event_at(EventPos pos) { return queue.blocks[pos.block]->events[pos.index]; }

EventPos end_pos() { return {queue.blocks.size(), 0}; }

EventPos next_pos(EventPos pos) {
  if (++pos.index == queue.blocks[pos.block]->count) return {pos.block + 1, 0};
  return pos;
}

// The event before a place that is not the first.
EventPos prev_pos(EventPos pos) {
  if (pos.index > 0) return {pos.block, pos.index - 1};
  return {pos.block - 1, queue.blocks[pos.block - 1]->count - 1};
}

// The first place whose event is due after `time` (`after`), or at or after.
EventPos bound(GameTime time, bool after) {
  const std::vector<GameTime>& last = queue.last;
  auto block = after ? std::upper_bound(last.begin(), last.end(), time)
                     : std::lower_bound(last.begin(), last.end(), time);
  if (block == last.end()) return end_pos();
  const size_t b = size_t(block - last.begin());
  const EventBlock* events = queue.blocks[b];
  int index = 0;
  while (after ? events->events[index].time <= time : events->events[index].time < time) ++index;
  return {b, index};
}

EventBlock* block_new() {
  auto* block = static_cast<EventBlock*>(internal_malloc(sizeof(EventBlock)));
  if (block != nullptr) block->count = 0;
  return block;
}

// Puts an event in before `pos` (the end appends), which the caller has
// found to keep the time order. False when out of memory.
bool insert_at(EventPos pos, const QueueEvent& event) {
  std::vector<EventBlock*>& blocks = queue.blocks;
  try {
    if (blocks.empty()) {
      EventBlock* first = block_new();
      if (first == nullptr) return false;
      blocks.push_back(first);
      queue.last.push_back(event.time);
      pos = {0, 0};
    } else if (at_end(pos)) {
      pos = {blocks.size() - 1, blocks.back()->count};
    }
    EventBlock* block = blocks[pos.block];
    if (block->count == kBlockEvents) {
      EventBlock* more = block_new();
      if (more == nullptr) return false;
      blocks.insert(blocks.begin() + std::ptrdiff_t(pos.block) + 1, more);
      queue.last.insert(queue.last.begin() + std::ptrdiff_t(pos.block) + 1, 0);
      // Appending at the end starts a new block; elsewhere the full block
      // is split in two halves.
      const int keep = pos.block + 2 == blocks.size() && pos.index == kBlockEvents
                           ? kBlockEvents
                           : kBlockEvents / 2;
      more->count = kBlockEvents - keep;
      memcpy(more->events, block->events + keep, sizeof(QueueEvent) * size_t(more->count));
      block->count = keep;
      if (more->count > 0) queue.last[pos.block + 1] = more->events[more->count - 1].time;
      queue.last[pos.block] = block->events[keep - 1].time;
      if (pos.index >= keep) {
        pos = {pos.block + 1, pos.index - keep};
        block = more;
      }
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  EventBlock* block = blocks[pos.block];
  memmove(block->events + pos.index + 1, block->events + pos.index,
          sizeof(QueueEvent) * size_t(block->count - pos.index));
  block->events[pos.index] = event;
  ++block->count;
  queue.last[pos.block] = block->events[block->count - 1].time;
  ++queue.count;
  return true;
}

// Links an event after every event of the same or an earlier time.
bool insert_in_order(const QueueEvent& event) {
  if (queue.last.empty() || queue.last.back() <= event.time) return insert_at(end_pos(), event);
  return insert_at(bound(event.time, true), event);
}

// Takes out the event at a place; the event is the caller's from then on.
QueueEvent take_at(EventPos pos) {
  EventBlock* block = queue.blocks[pos.block];
  const QueueEvent event = block->events[pos.index];
  --block->count;
  memmove(block->events + pos.index, block->events + pos.index + 1,
          sizeof(QueueEvent) * size_t(block->count - pos.index));
  if (block->count == 0) {
    internal_free(block);
    queue.blocks.erase(queue.blocks.begin() + std::ptrdiff_t(pos.block));
    queue.last.erase(queue.last.begin() + std::ptrdiff_t(pos.block));
  } else {
    queue.last[pos.block] = block->events[block->count - 1].time;
  }
  --queue.count;
  return event;
}

EventRef ref_of(EventPos pos) {
  if (at_end(pos)) return {0, 0};
  const QueueEvent& event = event_at(pos);
  return {event.time, event.serial};
}

// Where the event is queued, or the end when it is not.
EventPos find_ref(EventRef ref) {
  if (ref.serial == 0) return end_pos();
  for (EventPos pos = bound(ref.time, false); !at_end(pos); pos = next_pos(pos)) {
    const QueueEvent& event = event_at(pos);
    if (event.time != ref.time) break;
    if (event.serial == ref.serial) return pos;
  }
  return end_pos();
}

void release_data(int type, void* data);

void release(const QueueEvent& event) { release_data(event.type, event.data); }

// Removes every event for which `match` holds.
template <typename Match>
void remove_matching(Match match) {
  size_t kept_blocks = 0;
  for (EventBlock* block : queue.blocks) {
    int kept = 0;
    for (int i = 0; i < block->count; ++i) {
      if (match(block->events[i])) {
        release(block->events[i]);
        --queue.count;
      } else {
        block->events[kept++] = block->events[i];
      }
    }
    block->count = kept;
    if (kept == 0) {
      internal_free(block);
      continue;
    }
    queue.last[kept_blocks] = block->events[kept - 1].time;
    queue.blocks[kept_blocks++] = block;
  }
  queue.blocks.resize(kept_blocks);
  queue.last.resize(kept_blocks);
}

void* find_from(EventPos start, Object* object, int type) {
  for (EventPos pos = start; !at_end(pos); pos = next_pos(pos)) {
    const QueueEvent& event = event_at(pos);
    if (event.object == object && event.type == type) {
      find_cursor = ref_of(pos);
      return event.data;
    }
  }
  find_cursor = {0, 0};
  return nullptr;
}

// Calls `fn` on every queued event in order.
template <typename Fn>
void for_each_event(Fn fn) {
  for (EventBlock* block : queue.blocks) {
    for (int i = 0; i < block->count; ++i) fn(block->events[i]);
  }
}

// Takes every event out of the queue, in order.
std::vector<QueueEvent> take_all() {
  std::vector<QueueEvent> events;
  events.reserve(size_t(queue.count));
  for_each_event([&events](const QueueEvent& event) { events.push_back(event); });
  for (EventBlock* block : queue.blocks) internal_free(block);
  queue = EventBlocks{};
  find_cursor = {0, 0};
  return events;
}

const QueueType kQueueTypes[kQueueTypeCount] = {
    {drug_effect_event, internal_free, drug_effect_event_read, drug_effect_event_write, true,
     drug_effect_map_change},
    {critter_knockout_wake, nullptr, nullptr, nullptr, true, critter_knockout_map_change},
    {drug_withdrawal_event, internal_free, drug_withdrawal_event_read, drug_withdrawal_event_write,
     true, drug_withdrawal_map_change},
    {scr_timer_event_process, internal_free, scr_timer_event_read, scr_timer_event_write, true,
     nullptr},
    {game_time_midnight_event, nullptr, nullptr, nullptr, true, nullptr},
    {critter_poison_event, nullptr, nullptr, nullptr, false, nullptr},
    {critter_radiation_event, internal_free, critter_radiation_event_read,
     critter_radiation_event_write, false, nullptr},
    {queue_destroy_event, nullptr, nullptr, nullptr, true, queue_destroy_event},
    {queue_explosion_event, nullptr, nullptr, nullptr, true, queue_explosion_filter},
    {item_charge_drain_event, nullptr, nullptr, nullptr, true, item_charge_drain_map_change},
    {critter_sneak_check, nullptr, nullptr, nullptr, true, critter_sneak_map_change},
    {queue_premature_explosion_event, nullptr, nullptr, nullptr, true, queue_explosion_filter},
    {scr_map_update_event, nullptr, nullptr, nullptr, true, nullptr},
    {gsound_ambient_sfx_event, internal_free, nullptr, nullptr, true, nullptr},
};

void release_data(int type, void* data) {
  QueueFreeFunc free_fn = kQueueTypes[type].free;
  if (free_fn != nullptr && data != nullptr) free_fn(data);
}

// The object of a saved id: among the map's objects and their inventories.
Object* find_object_by_id(int id) {
  if (id == kQueueNoObjectId) return nullptr;
  for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next()) {
    if (object->id == id) return object;
    Object* carried = inven_find_id(object, id);
    if (carried != nullptr) return carried;
  }
  return nullptr;
}

// Explosion damage and the pids of the small charges.
constexpr int kExplosionMin = 40;
constexpr int kExplosionMax = 80;
constexpr int kSmallChargeMin = 30;
constexpr int kSmallChargeMax = 50;
constexpr int kSmallChargePid1 = 51;
constexpr int kSmallChargePid2 = 206;
constexpr int kDemolitionPerk = 82;
constexpr int kDemolitionBonus = 10;
constexpr GameTime kExplosionRetryDelay = 50;
constexpr int kPrematureExplosionMessage = 4000;

}  // namespace

const QueueType& queue_type(int type) { return kQueueTypes[type]; }

int queue_init() {
  for (EventBlock* block : queue.blocks) internal_free(block);
  queue = EventBlocks{};
  find_cursor = {0, 0};
  return 0;
}

int queue_reset() {
  for (const QueueEvent& event : take_all()) release(event);
  return 0;
}

int queue_add(GameTime delay, Object* object, void* data, int type) {
  if (type < 0 || type >= kQueueTypeCount) return -1;
  if (!insert_in_order({game_time_ticks() + delay, type, object, data, next_serial++})) return -1;
  if (object != nullptr) object->flags |= kObjectQueued;
  return 0;
}

int queue_remove_object(Object* object) {
  remove_matching([object](const QueueEvent& event) { return event.object == object; });
  return 0;
}

int queue_remove_object_type(Object* object, int type) {
  remove_matching([object, type](const QueueEvent& event) {
    return event.object == object && event.type == type;
  });
  return 0;
}

int queue_find(Object* object, int type) {
  int found = 0;
  for_each_event([&found, object, type](const QueueEvent& event) {
    if (event.object == object && event.type == type) found = 1;
  });
  return found;
}

void* queue_find_first(Object* object, int type) { return find_from({0, 0}, object, type); }

void* queue_find_next(Object* object, int type) {
  // The last match may have been released since: then the search is over.
  EventPos last = find_ref(find_cursor);
  if (at_end(last)) {
    find_cursor = {0, 0};
    return nullptr;
  }
  return find_from(next_pos(last), object, type);
}

int queue_process() {
  GameTime now = game_time_ticks();
  int result = 0;
  while (queue.count > 0 && event_at({0, 0}).time <= now && result == 0) {
    const QueueEvent event = take_at({0, 0});
    result = kQueueTypes[event.type].process(event.object, event.data);
    release(event);
  }
  return result;
}

int queue_clear_type(int type, QueueFilterFunc filter) {
  if (type < 0 || type >= kQueueTypeCount) return 0;
  // The events of the type as they stand now; a filter may add or release
  // events, so each is looked up again before it is touched.
  std::vector<EventRef> found;
  for_each_event([&found, type](const QueueEvent& event) {
    if (event.type == type) found.push_back({event.time, event.serial});
  });
  for (EventRef ref : found) {
    EventPos at = find_ref(ref);
    if (at_end(at)) continue;
    if (filter == nullptr) {
      release(take_at(at));
      continue;
    }
    // Out of the queue while its filter runs, so that nothing the filter
    // does can release it; put back before its old successor when it stays.
    const EventRef successor = ref_of(next_pos(at));
    const QueueEvent event = take_at(at);
    if (filter(event.object, event.data) == 1) {
      release(event);
      continue;
    }
    EventPos next = find_ref(successor);
    // Only when that keeps the queue in time order.
    bool linked = false;
    if (!at_end(next) && event_at(next).time >= event.time &&
        ((next.block == 0 && next.index == 0) || event_at(prev_pos(next)).time <= event.time)) {
      linked = insert_at(next, event);
    } else {
      linked = insert_in_order(event);
    }
    if (!linked) release(event);
  }
  return 0;
}

int queue_leave_map() {
  for (int type = 0; type < kQueueTypeCount; ++type) {
    if (kQueueTypes[type].remove_on_map_exit) queue_clear_type(type, kQueueTypes[type].filter);
  }
  return 0;
}

GameTime queue_next_time() { return queue.count > 0 ? event_at({0, 0}).time : 0; }

int queue_is_empty() { return queue.count == 0 ? 1 : 0; }

int queue_count() { return queue.count; }

int queue_save(XFile* stream) {
  if (db_fwrite_int(stream, queue_count()) == -1) return -1;
  for (const EventBlock* block : queue.blocks) {
    for (int i = 0; i < block->count; ++i) {
      const QueueEvent& event = block->events[i];
      int id = event.object != nullptr ? event.object->id : kQueueNoObjectId;
      if (db_fwrite_int(stream, static_cast<int>(event.time)) == -1 ||
          db_fwrite_int(stream, event.type) == -1 || db_fwrite_int(stream, id) == -1) {
        return -1;
      }
      QueueWriteFunc write = kQueueTypes[event.type].write;
      if (write != nullptr && write(stream, event.data) == -1) return -1;
    }
  }
  return 0;
}

int queue_load(XFile* stream) {
  // The events queued while the load runs are taken aside.
  std::vector<QueueEvent> meanwhile = take_all();

  std::vector<QueueEvent> read_events;
  bool failed = false;
  int count = 0;
  if (db_fread_int(stream, &count) == -1 || !db_count_fits(stream, count, kSavedEventBytesMin)) {
    debug_printf("\nQUEUE: bad event count in the saved queue\n");
    failed = true;
  }
  for (int n = 0; !failed && n < count; ++n) {
    int time = 0;
    int type = 0;
    int id = 0;
    if (db_fread_int(stream, &time) == -1 || db_fread_int(stream, &type) == -1 ||
        db_fread_int(stream, &id) == -1) {
      failed = true;
      break;
    }
    if (type < 0 || type >= kQueueTypeCount) {
      debug_printf("\nQUEUE: saved event of unknown type %d\n", type);
      failed = true;
      break;
    }
    void* data = nullptr;
    QueueReadFunc read = kQueueTypes[type].read;
    if (read != nullptr && read(stream, &data) == -1) {
      failed = true;
      break;
    }
    // A record its reader could not take (out of range) drops the event.
    if (read != nullptr && data == nullptr) continue;
    read_events.push_back(
        {static_cast<GameTime>(time), type, find_object_by_id(id), data, next_serial++});
  }

  if (failed) {
    for (const QueueEvent& event : read_events) release(event);
    read_events.clear();
  }
  // A file out of time order is put in order; an ordered one stays as read.
  bool linked = true;
  for (const std::vector<QueueEvent>* events : {&read_events, &meanwhile}) {
    for (const QueueEvent& event : *events) {
      if (!insert_in_order(event)) {
        release(event);
        linked = false;
      }
    }
  }
  return failed || !linked ? -1 : 0;
}

// Explosive items -----------------------------------------------------------

int queue_destroy_event(Object* object, void* /*data*/) {
  // An event read back from a file whose object is gone has nothing to do.
  if (object != nullptr) obj_dispose(object);
  return 1;
}

int queue_do_explosion(Object* object, int animate) {
  // An explosive read back from a file without its object has gone.
  if (object == nullptr) return 1;
  Object* top = obj_get_top_owner(object);
  Object* place = top != nullptr ? top : object;
  int minimum = kExplosionMin;
  int maximum = kExplosionMax;
  if (object->pid == kSmallChargePid1 || object->pid == kSmallChargePid2) {
    minimum = kSmallChargeMin;
    maximum = kSmallChargeMax;
  }
  if (perk_level(obj_dude, kDemolitionPerk) != 0) {
    minimum += kDemolitionBonus;
    maximum += kDemolitionBonus;
  }
  if (action_explode(place->tile, place->elevation, minimum, maximum, obj_dude, animate) == -2) {
    queue_add(kExplosionRetryDelay, object, nullptr, kQueueExplosion);
  } else {
    obj_dispose(object);
  }
  return 1;
}

int queue_explosion_event(Object* object, void* /*data*/) { return queue_do_explosion(object, 1); }

int queue_explosion_filter(Object* object, void* /*data*/) {
  queue_do_explosion(object, 0);
  return 1;
}

int queue_premature_explosion_event(Object* object, void* /*data*/) {
  MessageListItem item;
  item.num = kPrematureExplosionMessage;
  if (message_search(&game_misc_messages, &item) == 1) monitor_print(item.text);
  return queue_do_explosion(object, 1);
}

// Map update ----------------------------------------------------------------

int scr_map_update_event(Object* /*object*/, void* /*data*/) {
  scr_exec_map_update_scripts(kScriptProcMapUpdate);
  queue_clear_type(kQueueMapUpdate, nullptr);
  if (map_is_loaded() &&
      queue_add(kGameTimeTicksPerMinute, nullptr, nullptr, kQueueMapUpdate) == -1) {
    return -1;
  }
  return 0;
}
