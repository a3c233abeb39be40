#include "game/queue.h"

#include <iterator>
#include <map>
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
#include "world/map.h"
#include "world/object.h"
#include "world/object_query.h"

namespace {

// The least a saved event takes: its time, type and object id.
constexpr long kSavedEventBytesMin = 12;

// The queue's storage comes from the game's allocator like every other block.
template <typename T>
struct QueueAllocator {
  using value_type = T;
  QueueAllocator() = default;
  template <typename U>
  QueueAllocator(const QueueAllocator<U>& /*other*/) {}
  T* allocate(size_t n) {
    void* block = internal_malloc(n * sizeof(T));
    if (block == nullptr) throw std::bad_alloc();
    return static_cast<T*>(block);
  }
  void deallocate(T* block, size_t /*n*/) { internal_free(block); }
  template <typename U>
  bool operator==(const QueueAllocator<U>& /*other*/) const {
    return true;
  }
};

struct QueueEvent {
  int type;
  Object* object;
  void* data;
  // Tells an event from one released since, which may have had the same
  // time and place.
  uint64_t serial;
};

// The queue in time order; among events of one time, in the order they
// were linked. Being ordered by time, an insertion anywhere costs about as
// little as one at the end.
using EventList = std::multimap<GameTime, QueueEvent, std::less<GameTime>,
                                QueueAllocator<std::pair<const GameTime, QueueEvent>>>;
using EventPos = EventList::iterator;

// A reference to an event that may have been released in the meantime.
struct EventRef {
  GameTime time;
  uint64_t serial;  // 0: none
};

EventList queue;
uint64_t next_serial = 1;
// The last match of queue_find_first/next.
EventRef find_cursor = {0, 0};

void release_data(int type, void* data);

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

void release(const QueueEvent& event) { release_data(event.type, event.data); }

// Links an event at `hint`, which must keep the time order (an event of
// another time at hint's place and none later before it), or else after
// every event of the same or an earlier time.
EventPos link_event(EventList::node_type node, EventPos hint) {
  if (hint == queue.end() && !queue.empty() && std::prev(queue.end())->first > node.key()) {
    return queue.insert(std::move(node));
  }
  return queue.insert(hint, std::move(node));
}

void insert_in_order(EventList::node_type node) { link_event(std::move(node), queue.end()); }

EventRef ref_of(EventPos pos) {
  return pos != queue.end() ? EventRef{pos->first, pos->second.serial} : EventRef{0, 0};
}

// Where the event is queued, or the end when it is not.
EventPos find_ref(EventRef ref) {
  if (ref.serial == 0) return queue.end();
  auto [first, last] = queue.equal_range(ref.time);
  for (EventPos it = first; it != last; ++it) {
    if (it->second.serial == ref.serial) return it;
  }
  return queue.end();
}

// Removes every event for which `match` holds.
template <typename Match>
void remove_matching(Match match) {
  for (EventPos it = queue.begin(); it != queue.end();) {
    if (match(it->second)) {
      release(it->second);
      it = queue.erase(it);
    } else {
      ++it;
    }
  }
}

void* find_from(EventPos start, Object* object, int type) {
  for (EventPos it = start; it != queue.end(); ++it) {
    if (it->second.object == object && it->second.type == type) {
      find_cursor = ref_of(it);
      return it->second.data;
    }
  }
  find_cursor = {0, 0};
  return nullptr;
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

// Releases every event of a list taken out of the queue.
void release_all(EventList* events) {
  for (auto& [time, event] : *events) release(event);
  events->clear();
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
  queue.clear();
  find_cursor = {0, 0};
  return 0;
}

int queue_reset() {
  EventList events;
  events.swap(queue);
  find_cursor = {0, 0};
  release_all(&events);
  return 0;
}

int queue_add(GameTime delay, Object* object, void* data, int type) {
  if (type < 0 || type >= kQueueTypeCount) return -1;
  const GameTime time = game_time_ticks() + delay;
  const QueueEvent event = {type, object, data, next_serial++};
  try {
    if (!queue.empty() && std::prev(queue.end())->first > time) {
      queue.emplace(time, event);
    } else {
      queue.emplace_hint(queue.end(), time, event);
    }
  } catch (const std::bad_alloc&) {
    return -1;
  }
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
  for (const auto& [time, event] : queue) {
    if (event.object == object && event.type == type) return 1;
  }
  return 0;
}

void* queue_find_first(Object* object, int type) { return find_from(queue.begin(), object, type); }

void* queue_find_next(Object* object, int type) {
  // The last match may have been released since: then the search is over.
  EventPos last = find_ref(find_cursor);
  if (last == queue.end()) {
    find_cursor = {0, 0};
    return nullptr;
  }
  return find_from(std::next(last), object, type);
}

int queue_process() {
  GameTime now = game_time_ticks();
  int result = 0;
  while (!queue.empty() && queue.begin()->first <= now && result == 0) {
    EventList::node_type node = queue.extract(queue.begin());
    const QueueEvent& event = node.mapped();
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
  for (EventPos it = queue.begin(); it != queue.end(); ++it) {
    if (it->second.type == type) found.push_back(ref_of(it));
  }
  for (EventRef ref : found) {
    EventPos at = find_ref(ref);
    if (at == queue.end()) continue;
    if (filter == nullptr) {
      release(at->second);
      queue.erase(at);
      continue;
    }
    // Out of the queue while its filter runs, so that nothing the filter
    // does can release it; put back before its old successor when it stays.
    const EventRef successor = ref_of(std::next(at));
    EventList::node_type node = queue.extract(at);
    const GameTime time = node.key();
    if (filter(node.mapped().object, node.mapped().data) == 1) {
      release(node.mapped());
      continue;
    }
    EventPos next = find_ref(successor);
    // Only when that keeps the queue in time order.
    if (next != queue.end() && next->first >= time &&
        (next == queue.begin() || std::prev(next)->first <= time)) {
      link_event(std::move(node), next);
    } else {
      insert_in_order(std::move(node));
    }
  }
  return 0;
}

int queue_leave_map() {
  for (int type = 0; type < kQueueTypeCount; ++type) {
    if (kQueueTypes[type].remove_on_map_exit) queue_clear_type(type, kQueueTypes[type].filter);
  }
  return 0;
}

GameTime queue_next_time() { return !queue.empty() ? queue.begin()->first : 0; }

int queue_is_empty() { return queue.empty() ? 1 : 0; }

int queue_count() { return int(queue.size()); }

int queue_save(XFile* stream) {
  if (db_fwrite_int(stream, queue_count()) == -1) return -1;
  for (const auto& [time, event] : queue) {
    int id = event.object != nullptr ? event.object->id : kQueueNoObjectId;
    if (db_fwrite_int(stream, static_cast<int>(time)) == -1 ||
        db_fwrite_int(stream, event.type) == -1 || db_fwrite_int(stream, id) == -1) {
      return -1;
    }
    QueueWriteFunc write = kQueueTypes[event.type].write;
    if (write != nullptr && write(stream, event.data) == -1) return -1;
  }
  return 0;
}

int queue_load(XFile* stream) {
  // The events queued while the load runs are taken aside.
  EventList meanwhile;
  meanwhile.swap(queue);
  find_cursor = {0, 0};

  // Put in time order as read (a file out of order is sorted; an ordered one
  // stays as read).
  EventList read_events;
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
    try {
      read_events.emplace(static_cast<GameTime>(time),
                          QueueEvent{type, find_object_by_id(id), data, next_serial++});
    } catch (const std::bad_alloc&) {
      release_data(type, data);
      failed = true;
      break;
    }
  }

  if (failed) release_all(&read_events);
  while (!read_events.empty()) insert_in_order(read_events.extract(read_events.begin()));
  while (!meanwhile.empty()) insert_in_order(meanwhile.extract(meanwhile.begin()));
  return failed ? -1 : 0;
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
