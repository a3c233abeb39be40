#include "game/queue.h"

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

struct QueueEvent {
  GameTime time;
  int type;
  Object* object;
  void* data;
  QueueEvent* next;
  // Tells a live event from a freed one whose memory came back.
  uint32_t serial;
};

// A reference to an event that may have been released in the meantime.
struct EventRef {
  QueueEvent* event;
  uint32_t serial;
};

QueueEvent* queue = nullptr;
// The last event of the queue, null when it is empty: most events go after
// every queued one, and are linked there without a walk.
QueueEvent* queue_tail = nullptr;
uint32_t next_serial = 1;
EventRef find_cursor = {nullptr, 0};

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

void release(QueueEvent* event) {
  release_data(event->type, event->data);
  internal_free(event);
}

// Links an event after every event of the same or an earlier time.
void insert_in_order(QueueEvent* event) {
  if (queue_tail != nullptr && queue_tail->time <= event->time) {
    event->next = nullptr;
    queue_tail->next = event;
    queue_tail = event;
    return;
  }
  QueueEvent** link = &queue;
  while (*link != nullptr && (*link)->time <= event->time) link = &(*link)->next;
  event->next = *link;
  *link = event;
  if (event->next == nullptr) queue_tail = event;
}

bool is_queued(EventRef ref) {
  for (QueueEvent* event = queue; event != nullptr; event = event->next) {
    if (event == ref.event) return event->serial == ref.serial;
  }
  return false;
}

// Unlinks an event known to be queued.
void unlink(QueueEvent* target) {
  QueueEvent* before = nullptr;
  for (QueueEvent** link = &queue; *link != nullptr; link = &(*link)->next) {
    if (*link == target) {
      *link = target->next;
      target->next = nullptr;
      if (queue_tail == target) queue_tail = before;
      return;
    }
    before = *link;
  }
}

// Removes every event for which `match` holds.
template <typename Match>
void remove_matching(Match match) {
  QueueEvent** link = &queue;
  QueueEvent* kept = nullptr;
  while (*link != nullptr) {
    QueueEvent* event = *link;
    if (match(event)) {
      *link = event->next;
      release(event);
    } else {
      kept = event;
      link = &event->next;
    }
  }
  queue_tail = kept;
}

void* find_from(QueueEvent* start, Object* object, int type) {
  for (QueueEvent* event = start; event != nullptr; event = event->next) {
    if (event->object == object && event->type == type) {
      find_cursor = {event, event->serial};
      return event->data;
    }
  }
  find_cursor = {nullptr, 0};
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

void release_list(QueueEvent* head) {
  while (head != nullptr) {
    QueueEvent* next = head->next;
    release(head);
    head = next;
  }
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
  queue = nullptr;
  queue_tail = nullptr;
  find_cursor = {nullptr, 0};
  return 0;
}

int queue_reset() {
  QueueEvent* head = queue;
  queue = nullptr;
  queue_tail = nullptr;
  find_cursor = {nullptr, 0};
  release_list(head);
  return 0;
}

int queue_add(GameTime delay, Object* object, void* data, int type) {
  if (type < 0 || type >= kQueueTypeCount) return -1;
  auto* event = static_cast<QueueEvent*>(internal_malloc(sizeof(QueueEvent)));
  if (event == nullptr) return -1;
  *event = {game_time_ticks() + delay, type, object, data, nullptr, next_serial++};
  if (object != nullptr) object->flags |= kObjectQueued;
  insert_in_order(event);
  return 0;
}

int queue_remove_object(Object* object) {
  remove_matching([object](const QueueEvent* event) { return event->object == object; });
  return 0;
}

int queue_remove_object_type(Object* object, int type) {
  remove_matching([object, type](const QueueEvent* event) {
    return event->object == object && event->type == type;
  });
  return 0;
}

int queue_find(Object* object, int type) {
  for (QueueEvent* event = queue; event != nullptr; event = event->next) {
    if (event->object == object && event->type == type) return 1;
  }
  return 0;
}

void* queue_find_first(Object* object, int type) { return find_from(queue, object, type); }

void* queue_find_next(Object* object, int type) {
  // The last match may have been released since: then the search is over.
  if (find_cursor.event == nullptr || !is_queued(find_cursor)) {
    find_cursor = {nullptr, 0};
    return nullptr;
  }
  return find_from(find_cursor.event->next, object, type);
}

int queue_process() {
  GameTime now = game_time_ticks();
  int result = 0;
  while (queue != nullptr && queue->time <= now && result == 0) {
    QueueEvent* event = queue;
    queue = event->next;
    event->next = nullptr;
    if (queue == nullptr) queue_tail = nullptr;
    result = kQueueTypes[event->type].process(event->object, event->data);
    release(event);
  }
  return result;
}

int queue_clear_type(int type, QueueFilterFunc filter) {
  if (type < 0 || type >= kQueueTypeCount) return 0;
  // The events of the type as they stand now; a filter may add or release
  // events, so each is looked up again before it is touched.
  std::vector<EventRef> found;
  for (QueueEvent* event = queue; event != nullptr; event = event->next) {
    if (event->type == type) found.push_back({event, event->serial});
  }
  for (EventRef ref : found) {
    if (!is_queued(ref)) continue;
    QueueEvent* event = ref.event;
    if (filter == nullptr) {
      unlink(event);
      release(event);
      continue;
    }
    // Out of the queue while its filter runs, so that nothing the filter
    // does can release it; put back before its old successor when it stays.
    EventRef successor = {event->next, event->next != nullptr ? event->next->serial : 0};
    unlink(event);
    if (filter(event->object, event->data) == 1) {
      release(event);
      continue;
    }
    if (successor.event != nullptr && is_queued(successor) &&
        successor.event->time >= event->time) {
      QueueEvent** link = &queue;
      while (*link != successor.event) link = &(*link)->next;
      // Only when that keeps the queue in time order.
      bool ordered = link == &queue;
      if (!ordered) {
        QueueEvent* before = queue;
        while (before->next != successor.event) before = before->next;
        ordered = before->time <= event->time;
      }
      if (ordered) {
        event->next = successor.event;
        *link = event;
        continue;
      }
    }
    insert_in_order(event);
  }
  return 0;
}

int queue_leave_map() {
  for (int type = 0; type < kQueueTypeCount; ++type) {
    if (kQueueTypes[type].remove_on_map_exit) queue_clear_type(type, kQueueTypes[type].filter);
  }
  return 0;
}

GameTime queue_next_time() { return queue != nullptr ? queue->time : 0; }

int queue_is_empty() { return queue == nullptr ? 1 : 0; }

int queue_count() {
  int count = 0;
  for (QueueEvent* event = queue; event != nullptr; event = event->next) ++count;
  return count;
}

int queue_save(XFile* stream) {
  if (db_fwrite_int(stream, queue_count()) == -1) return -1;
  for (QueueEvent* event = queue; event != nullptr; event = event->next) {
    int id = event->object != nullptr ? event->object->id : kQueueNoObjectId;
    if (db_fwrite_int(stream, static_cast<int>(event->time)) == -1 ||
        db_fwrite_int(stream, event->type) == -1 || db_fwrite_int(stream, id) == -1) {
      return -1;
    }
    QueueWriteFunc write = kQueueTypes[event->type].write;
    if (write != nullptr && write(stream, event->data) == -1) return -1;
  }
  return 0;
}

int queue_load(XFile* stream) {
  // The events queued while the load runs are taken aside.
  QueueEvent* meanwhile = queue;
  queue = nullptr;
  queue_tail = nullptr;
  find_cursor = {nullptr, 0};

  QueueEvent* head = nullptr;
  QueueEvent** tail = &head;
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
    auto* event = static_cast<QueueEvent*>(internal_malloc(sizeof(QueueEvent)));
    if (event == nullptr) {
      release_data(type, data);
      failed = true;
      break;
    }
    *event = {
        static_cast<GameTime>(time), type, find_object_by_id(id), data, nullptr, next_serial++};
    *tail = event;
    tail = &event->next;
  }

  if (failed) {
    release_list(head);
    head = nullptr;
  }
  // A file out of time order is put in order; an ordered one stays as read.
  queue = nullptr;
  queue_tail = nullptr;
  while (head != nullptr) {
    QueueEvent* next = head->next;
    insert_in_order(head);
    head = next;
  }
  while (meanwhile != nullptr) {
    QueueEvent* next = meanwhile->next;
    insert_in_order(meanwhile);
    meanwhile = next;
  }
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
