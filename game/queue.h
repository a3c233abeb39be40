// The timed-event queue: one list of events in time order that fire when
// the game time reaches them. Each kind of event is one row of a table of
// functions (process, free, read, write, filter), so the queue itself knows
// nothing of the kinds.
//
// Saved form (big-endian int32): the number of events, then per event in
// queue order its time, its type, the id of its object (-2 for none) and
// what the type's write function writes.
#pragma once

#include <cstdint>

#include "files/xfile.h"
#include "game/gametime.h"

struct Object;

enum QueueEventType : int {
  kQueueDrug = 0,
  kQueueKnockout = 1,
  kQueueWithdrawal = 2,
  kQueueScriptTimer = 3,
  kQueueMidnight = 4,
  kQueuePoison = 5,
  kQueueRadiation = 6,
  kQueueDestroyObject = 7,
  kQueueExplosion = 8,
  kQueueChargeDrain = 9,
  kQueueSneak = 10,
  kQueuePrematureExplosion = 11,
  kQueueMapUpdate = 12,
  kQueueAmbientSound = 13,
  kQueueTypeCount = 14,
};

// The object id saved for an event without an object.
constexpr int kQueueNoObjectId = -2;

// A process function's non-zero result stops queue_process.
using QueueProcessFunc = int (*)(Object* object, void* data);
using QueueFreeFunc = void (*)(void* data);
// 0, or -1.
using QueueReadFunc = int (*)(XFile* stream, void** data);
using QueueWriteFunc = int (*)(XFile* stream, void* data);
// 1 removes the event (it may act first).
using QueueFilterFunc = int (*)(Object* object, void* data);

// One row of the type table.
struct QueueType {
  QueueProcessFunc process;
  QueueFreeFunc free;
  QueueReadFunc read;
  QueueWriteFunc write;
  bool remove_on_map_exit;
  QueueFilterFunc filter;
};

// The row of a type (0..13).
const QueueType& queue_type(int type);

// Start-up: an empty queue. 0.
int queue_init();
// New game and shutdown: every event freed with its data. 0.
int queue_reset();
// Queues an event `delay` ticks from now; an object gets the has-queued-
// events flag. Among events of one time the one added first comes first.
// The queue owns `data` from then on. 0, or -1 when out of memory (nothing
// queued, `data` still the caller's).
int queue_add(GameTime delay, Object* object, void* data, int type);
// Removes and releases every event of the object (of one type).
int queue_remove_object(Object* object);
int queue_remove_object_type(Object* object, int type);
// 1 when an event of the object and type is queued.
int queue_find(Object* object, int type);
// The data of the matching events in turn, null at the end.
void* queue_find_first(Object* object, int type);
void* queue_find_next(Object* object, int type);
// Runs every event due at the time of the call, in time order, until a
// process function returns non-zero. The last process result, 0 when none
// ran.
int queue_process();
// Removes the events of a type: all of them without a filter, else those
// for which the filter returns 1 (the others stay in place). Filters may add
// and remove events. 0.
int queue_clear_type(int type, QueueFilterFunc filter);
// Removes the events of the types flagged for a map change, through their
// filters. 0.
int queue_leave_map();
// The time of the first event, 0 when empty.
GameTime queue_next_time();
int queue_is_empty();
// Number of queued events.
int queue_count();
// 0, or -1. A load that fails leaves only the events queued meanwhile; an
// event type outside 0..13 refuses the load. A type's reader that gives no
// data for a record it cannot take drops that event.
int queue_save(XFile* stream);
int queue_load(XFile* stream);

// Handlers of the explosive items and the map update.
int queue_destroy_event(Object* object, void* data);
int queue_do_explosion(Object* object, int animate);
int queue_explosion_event(Object* object, void* data);
int queue_explosion_filter(Object* object, void* data);
int queue_premature_explosion_event(Object* object, void* data);
int scr_map_update_event(Object* object, void* data);
