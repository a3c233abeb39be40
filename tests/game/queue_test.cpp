// Game time, the calendar and the timed-event queue.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "game/main.h"
#include "gamecore_fixture.h"
#include "platform/mem.h"
#include "tools/sample/protos.h"

using namespace gamecore;

namespace {

// Saves the queue into a file of the folder and returns its bytes.
std::vector<uint8_t> saved_queue(const fs::path& dir, const char* name) {
  std::string path = (dir / name).string();
  XFile* out = db_fopen_trusted(path.c_str(), "wb");
  EXPECT_NE(out, nullptr);
  EXPECT_EQ(queue_save(out), 0);
  db_fclose(out);
  return bytes_of(path);
}

int load_queue(const fs::path& path) {
  XFile* in = db_fopen_trusted(path.string().c_str(), "rb");
  EXPECT_NE(in, nullptr);
  int result = queue_load(in);
  db_fclose(in);
  return result;
}

void* timer_data(int sid, int param) {
  auto* data = static_cast<int32_t*>(internal_malloc(8));
  data[0] = sid;
  data[1] = param;
  return data;
}

}  // namespace

// Worked by hand: days = ticks / 864000 + 24 from 1 July 2241 (d counts
// from 1 July), months from July, no leap years.
TEST(GameTime, DateAndTimeOfDay) {
  struct Case {
    GameTime ticks;
    int month, day, year;
    const char* hhmm;
  };
  const Case cases[] = {
      {kGameTimeStart, 7, 25, 2241, "8:24"},              // a new game
      {1, 7, 25, 2241, "0:00"},                           // the clock's first tick
      {6 * 864000, 7, 31, 2241, "0:00"},                  // the last of July
      {7 * 864000, 8, 1, 2241, "0:00"},                   // into August
      {864000 + 1727400 - 864000, 7, 26, 2241, "23:59"},  // day 1, 23:59
      {435000, 7, 25, 2241, "12:05"},
      {160 * 864000, 1, 1, 2242, "0:00"},  // December into January
      {340 * 864000, 6, 30, 2242, "0:00"},
      {341 * 864000, 7, 1, 2242, "0:00"},
  };
  for (const Case& c : cases) {
    game_time_set(c.ticks);
    int month = 0, day = 0, year = 0;
    game_time_date(&month, &day, &year);
    EXPECT_EQ(month, c.month) << c.ticks;
    EXPECT_EQ(day, c.day) << c.ticks;
    EXPECT_EQ(year, c.year) << c.ticks;
    EXPECT_STREQ(game_time_hhmm_str(), c.hhmm) << c.ticks;
  }
  game_time_date(nullptr, nullptr, nullptr);  // every pointer may be null
  game_time_set(0);
  EXPECT_EQ(game_time_ticks(), 1u);
  game_time_set_seconds(0);
  EXPECT_EQ(game_time_ticks(), 1u);
  game_time_set_seconds(30);
  EXPECT_EQ(game_time_ticks(), 300u);
  game_time_set(kGameTimeStart);
  EXPECT_EQ(game_time_hhmm(), 824);
}

// Thirteen years end the game; the death screen follows, with the
// time-out's ending.
TEST(GameTime, ThirteenYearsEndTheGame) {
  game_quit_state = kGameQuitPlaying;
  main_death_pending = 0;
  game_time_set(kGameTimeTicksPerYear * 13 - 2);
  game_time_add_ticks(1);
  EXPECT_EQ(game_quit_state, kGameQuitPlaying);
  EXPECT_EQ(main_death_pending, 0);
  game_time_add_seconds(1);
  EXPECT_EQ(game_quit_state, kGameQuitOver);
  EXPECT_EQ(main_death_pending, 1);
  game_quit_state = kGameQuitPlaying;
  main_death_pending = 0;
  game_time_set(kGameTimeStart);
}

TEST_F(GameCoreTest, EventsFireInTimeOrderAndInTheOrderAdded) {
  Object owner = object_at(20100, 0, 1);
  int sid = make_script(kScriptCritter, probe_index_, &owner);
  GameTime start = game_time_ticks();
  ASSERT_EQ(scr_add_timer_event(sid, 10, 1), 0);
  ASSERT_EQ(scr_add_timer_event(sid, 5, 2), 0);
  ASSERT_EQ(scr_add_timer_event(sid, 10, 3), 0);
  ASSERT_EQ(scr_add_timer_event(sid, 11, 4), 0);
  EXPECT_NE(owner.flags & 0x2000, 0);  // has queued events
  EXPECT_EQ(queue_next_time(), start + 5);
  EXPECT_EQ(queue_find(&owner, kQueueScriptTimer), 1);

  game_time_set(start + 10);
  EXPECT_EQ(queue_process(), 0);
  std::vector<int> order;
  for (const Seen& s : seen) order.push_back(s.fixed_param);
  EXPECT_EQ(order, (std::vector<int>{2, 1, 3}));
  for (const Seen& s : seen) EXPECT_EQ(s.proc, kScriptProcTimedEvent);
  EXPECT_EQ(queue_count(), 1);
  EXPECT_EQ(queue_next_time(), start + 11);
}

TEST_F(GameCoreTest, ProcessStopsAfterAHandlerThatReturnsNonZero) {
  // The destroyed object must be a real one: its event disposes of it.
  Object* bomb = put(sample::kSampleTrinket, 20100);
  Object owner = object_at(20200, 0, 2);
  int sid = make_script(kScriptCritter, probe_index_, &owner);
  ASSERT_EQ(queue_add(0, bomb, nullptr, kQueueDestroyObject), 0);
  ASSERT_EQ(scr_add_timer_event(sid, 0, 1), 0);
  ASSERT_EQ(scr_add_timer_event(sid, 0, 2), 0);
  EXPECT_EQ(queue_process(), 1);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(queue_count(), 2);
  EXPECT_EQ(queue_process(), 0);
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(queue_is_empty(), 1);
  EXPECT_EQ(queue_next_time(), 0u);
}

TEST_F(GameCoreTest, LeavingTheMapKeepsOnlyPoisonAndRadiation) {
  // Real objects: the events that go off on leaving dispose of theirs.
  std::vector<Object*> objects;
  for (int type = 0; type < kQueueTypeCount; ++type) {
    objects.push_back(put(sample::kSampleTrinket, 20100 + type));
  }
  Object* poisoned = objects[kQueuePoison];
  Object* irradiated = objects[kQueueRadiation];
  const int timed_id = objects[kQueueScriptTimer]->id;
  const int bomb_ids[] = {objects[kQueueExplosion]->id, objects[kQueuePrematureExplosion]->id,
                          objects[kQueueDestroyObject]->id};
  for (int type = 0; type < kQueueTypeCount; ++type) {
    // Zeros enough for the largest record of a row.
    void* data = queue_type(type).free != nullptr ? internal_malloc(32) : nullptr;
    if (data != nullptr) memset(data, 0, 32);
    ASSERT_EQ(queue_add(100, objects[size_t(type)], data, type), 0);
  }
  queue_leave_map();
  EXPECT_EQ(queue_count(), 2);
  EXPECT_EQ(queue_find(poisoned, kQueuePoison), 1);
  EXPECT_EQ(queue_find(irradiated, kQueueRadiation), 1);
  // The armed explosives went off at once, without waiting for their time,
  // and took their objects with them, as the burning-out one did.
  for (int id : bomb_ids) EXPECT_EQ(obj_find_by_id(id), nullptr) << id;
  EXPECT_NE(obj_find_by_id(timed_id), nullptr);
}

namespace {

Object* victim = nullptr;
Object* spawner = nullptr;
int filter_calls = 0;

// Keeps the first object's events; on its first call it releases the
// victim's events and queues one more for the spawner.
int busy_filter(Object* object, void* /*data*/) {
  ++filter_calls;
  if (filter_calls == 1) {
    queue_remove_object(victim);
    queue_add(1, spawner, nullptr, kQueueSneak);
    return 0;
  }
  return object == spawner ? 0 : 1;
}

}  // namespace

TEST_F(GameCoreTest, ClearTypeSurvivesFiltersThatAddAndRemoveEvents) {
  Object first = object_at(20100, 0, 1);
  Object middle = object_at(20101, 0, 2);
  Object last = object_at(20102, 0, 3);
  Object spawned = object_at(20103, 0, 4);
  victim = &last;
  spawner = &spawned;
  filter_calls = 0;
  ASSERT_EQ(queue_add(5, &first, nullptr, kQueueSneak), 0);
  ASSERT_EQ(queue_add(6, &middle, nullptr, kQueueSneak), 0);
  ASSERT_EQ(queue_add(7, &last, nullptr, kQueueSneak), 0);
  ASSERT_EQ(queue_add(8, &middle, nullptr, kQueueMidnight), 0);
  queue_clear_type(kQueueSneak, busy_filter);
  // first (kept), middle (filtered out), last (released by the filter, so
  // not filtered again); the event added meanwhile was not part of the walk.
  EXPECT_EQ(filter_calls, 2);
  EXPECT_EQ(queue_find(&first, kQueueSneak), 1);
  EXPECT_EQ(queue_find(&middle, kQueueSneak), 0);
  EXPECT_EQ(queue_find(&last, kQueueSneak), 0);
  EXPECT_EQ(queue_find(&spawned, kQueueSneak), 1);
  EXPECT_EQ(queue_find(&middle, kQueueMidnight), 1);
  EXPECT_EQ(queue_count(), 3);
  // The kept event stayed first, in time order.
  EXPECT_EQ(queue_next_time(), game_time_ticks() + 1);

  // Without a filter every event of the type goes.
  queue_clear_type(kQueueSneak, nullptr);
  EXPECT_EQ(queue_count(), 1);
}

TEST_F(GameCoreTest, TimerFilterRemovesOneObjectsEventsOfOneParameter) {
  Object a = object_at(20100, 0, 1);
  Object b = object_at(20101, 0, 2);
  int sid_a = make_script(kScriptCritter, probe_index_, &a);
  int sid_b = make_script(kScriptCritter, probe_index_, &b);
  ASSERT_EQ(scr_add_timer_event(sid_a, 5, 7), 0);
  ASSERT_EQ(scr_add_timer_event(sid_a, 5, 8), 0);
  ASSERT_EQ(scr_add_timer_event(sid_b, 5, 7), 0);
  scr_timer_filter_set(&a, 7);
  queue_clear_type(kQueueScriptTimer, scr_timer_filter);
  EXPECT_EQ(queue_count(), 2);
  auto* data = static_cast<int32_t*>(queue_find_first(&a, kQueueScriptTimer));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data[1], 8);
  EXPECT_EQ(queue_find_next(&a, kQueueScriptTimer), nullptr);
  // A removed script's timers go with it.
  EXPECT_EQ(scr_remove(sid_a), 0);
  EXPECT_EQ(queue_find(&a, kQueueScriptTimer), 0);
  EXPECT_EQ(queue_count(), 1);
}

namespace {

// The queue as a plain list in time order, each event inserted after every
// event of the same or an earlier time: what the queue must match.
struct PlainEvent {
  GameTime time;
  int owner;
  int param;
};
struct PlainQueue {
  std::vector<PlainEvent> events;

  void insert(PlainEvent e) {
    auto at = std::upper_bound(events.begin(), events.end(), e.time,
                               [](GameTime t, const PlainEvent& x) { return t < x.time; });
    events.insert(at, e);
  }
  int find(int param) const {
    for (size_t i = 0; i < events.size(); ++i) {
      if (events[i].param == param) return int(i);
    }
    return -1;
  }
  template <typename Match>
  void remove_if(Match match) {
    events.erase(std::remove_if(events.begin(), events.end(), match), events.end());
  }
};

// The filter of the order test: by its parameter it removes the event, keeps
// it, queues a new one or drops every event of the last owner, the same on
// the queue and on the plain list.
struct FilterWorld {
  PlainQueue* plain = nullptr;
  std::vector<Object>* owners = nullptr;
  std::vector<int> sids;
  bool mirror = false;   // acting on the plain list rather than on the queue
  int spawned = 100000;  // the parameter of the next event a filter queues
};
FilterWorld filter_world;

int action_of(int param) { return int((uint32_t(param) * 2654435761u) >> 28); }

int order_filter(Object* /*object*/, void* data) {
  const int param = static_cast<int32_t*>(data)[1];
  const int action = action_of(param);
  if (action % 4 == 1 && param < 100000) {
    const GameTime delay = GameTime(action % 5);
    const int spawned = filter_world.spawned++;
    if (filter_world.mirror) {
      filter_world.plain->insert({game_time_ticks() + delay, 0, spawned});
    } else {
      scr_add_timer_event(filter_world.sids[0], delay, spawned);
    }
  }
  if (action == 7) {
    const int last = int(filter_world.owners->size()) - 1;
    if (filter_world.mirror) {
      filter_world.plain->remove_if([last](const PlainEvent& e) { return e.owner == last; });
    } else {
      queue_remove_object(&(*filter_world.owners)[size_t(last)]);
    }
  }
  return action % 3 == 0 ? 1 : 0;
}

// The plain list's clear of a type through a filter: each event found taken
// out, filtered, and put back before its old successor when that keeps the
// time order, else after every event of its time.
void plain_clear(PlainQueue* plain) {
  std::vector<int> found;
  for (const PlainEvent& e : plain->events) found.push_back(e.param);
  filter_world.mirror = true;
  for (int param : found) {
    int at = plain->find(param);
    if (at < 0) continue;
    const int successor =
        size_t(at) + 1 < plain->events.size() ? plain->events[size_t(at) + 1].param : -1;
    PlainEvent e = plain->events[size_t(at)];
    plain->events.erase(plain->events.begin() + at);
    int32_t data[2] = {0, param};
    if (order_filter(nullptr, data) == 1) continue;
    int next = successor != -1 ? plain->find(successor) : -1;
    if (next >= 0 && plain->events[size_t(next)].time >= e.time &&
        (next == 0 || plain->events[size_t(next) - 1].time <= e.time)) {
      plain->events.insert(plain->events.begin() + next, e);
    } else {
      plain->insert(e);
    }
  }
  filter_world.mirror = false;
}

// The events in the order the queue saves them: (time, parameter).
std::vector<std::pair<GameTime, int>> saved_order(const std::vector<uint8_t>& bytes) {
  auto word = [&bytes](size_t at) {
    return int32_t(uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 |
                   uint32_t(bytes[at + 2]) << 8 | uint32_t(bytes[at + 3]));
  };
  std::vector<std::pair<GameTime, int>> order;
  const int count = word(0);
  for (int n = 0; n < count; ++n)
    order.emplace_back(GameTime(word(4 + 20 * size_t(n))), word(20 + 20 * size_t(n)));
  return order;
}

std::vector<std::pair<GameTime, int>> plain_order(const PlainQueue& plain) {
  std::vector<std::pair<GameTime, int>> order;
  for (const PlainEvent& e : plain.events) order.emplace_back(e.time, e.param);
  return order;
}

}  // namespace

// Random adds (many of one time), removals, clears through filters that add
// and remove events, saves and loads, and processing: the queue keeps the
// order of the plain list throughout.
TEST_F(GameCoreTest, QueueKeepsThePlainListsOrderThroughRandomChanges) {
  std::vector<Object> owners;
  for (int i = 0; i < 4; ++i) owners.push_back(object_at(20100 + i, 0, 1 + i));
  std::vector<int> sids;
  for (Object& owner : owners) sids.push_back(make_script(kScriptCritter, probe_index_, &owner));
  PlainQueue plain;
  filter_world = {&plain, &owners, sids, false};
  game_time_set(kGameTimeStart);
  uint32_t seed = 2024;
  auto next_random = [&seed](uint32_t range) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % range;
  };
  int param = 0;
  int saves = 0;
  int most = 0;
  for (int step = 0; step < 3000; ++step) {
    const uint32_t what = next_random(100);
    if (what < 75) {
      const int owner = int(next_random(uint32_t(owners.size())));
      const GameTime delay = GameTime(next_random(what < 35 ? 4 : 400));
      ASSERT_EQ(scr_add_timer_event(sids[size_t(owner)], delay, ++param), 0);
      plain.insert({game_time_ticks() + delay, owner, param});
    } else if (what < 77) {
      const int owner = int(next_random(uint32_t(owners.size())));
      queue_remove_object(&owners[size_t(owner)]);
      plain.remove_if([owner](const PlainEvent& e) { return e.owner == owner; });
    } else if (what < 83) {
      const int spawned = filter_world.spawned;
      queue_clear_type(kQueueScriptTimer, order_filter);
      const int spawned_after = filter_world.spawned;
      filter_world.spawned = spawned;
      plain_clear(&plain);
      ASSERT_EQ(filter_world.spawned, spawned_after);
    } else if (what < 86) {
      // Saved, loaded back, and an event queued meanwhile goes after those
      // of its time.
      std::vector<uint8_t> bytes = saved_queue(dir_.path(), "order");
      ASSERT_EQ(saved_order(bytes), plain_order(plain)) << "step " << step;
      queue_reset();
      ASSERT_EQ(scr_add_timer_event(sids[1], 2, ++param), 0);
      ASSERT_EQ(load_queue(dir_.path() / "order"), 0);
      for (size_t i = 0; i < plain.events.size(); ++i) {
        // The saved ids name no object here: the events come back without.
        plain.events[i].owner = -1;
      }
      plain.insert({game_time_ticks() + 2, 1, param});
      ++saves;
    } else {
      seen.clear();
      game_time_set(game_time_ticks() + next_random(4));
      ASSERT_EQ(queue_process(), 0);
      std::vector<int> ran;
      for (const Seen& s : seen) ran.push_back(s.fixed_param);
      std::vector<int> due;
      while (!plain.events.empty() && plain.events.front().time <= game_time_ticks()) {
        due.push_back(plain.events.front().param);
        plain.events.erase(plain.events.begin());
      }
      ASSERT_EQ(ran, due) << "step " << step;
    }
    ASSERT_EQ(queue_count(), int(plain.events.size())) << "step " << step;
    most = std::max(most, queue_count());
  }
  EXPECT_GT(saves, 10);
  EXPECT_GT(most, 200);  // many events, far more than a few of one time
  EXPECT_EQ(saved_order(saved_queue(dir_.path(), "order")), plain_order(plain));
  queue_reset();
}

// The player stands on the map with the party's id for it, so that saved
// events find it again.
void place_player() {
  obj_dude->id = kObjectIdPlayer;
  ASSERT_EQ(obj_move_to_tile(obj_dude, 20100, 0, nullptr), 0);
}

TEST_F(GameCoreTest, QueueSavedAndLoadedIdentical) {
  place_player();
  game_time_set(kGameTimeStart);
  ASSERT_EQ(queue_add(50, obj_dude, timer_data(0x4000003, 9), kQueueScriptTimer), 0);
  ASSERT_EQ(game_time_schedule_events(), 0);  // midnight
  ASSERT_EQ(queue_add(20, nullptr, internal_malloc(16), kQueueAmbientSound), 0);
  ASSERT_EQ(queue_add(20, obj_dude, nullptr, kQueuePoison), 0);
  // The midnight event comes at midnight exactly.
  GameTime midnight = kGameTimeTicksPerDay;
  std::vector<uint8_t> first = saved_queue(dir_.path(), "q1");
  // 4 events: count, then 3 words each, and the timer's two words.
  EXPECT_EQ(first.size(), 4u + 4 * 12 + 8);

  queue_reset();
  ASSERT_EQ(load_queue(dir_.path() / "q1"), 0);
  EXPECT_EQ(queue_count(), 4);
  EXPECT_EQ(saved_queue(dir_.path(), "q2"), first);
  // The ambient sound came back without data; the timer with its own.
  EXPECT_EQ(queue_find_first(nullptr, kQueueAmbientSound), nullptr);
  EXPECT_EQ(queue_find(nullptr, kQueueAmbientSound), 1);
  auto* timer = static_cast<int32_t*>(queue_find_first(obj_dude, kQueueScriptTimer));
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer[0], 0x4000003);
  EXPECT_EQ(timer[1], 9);
  queue_reset();
  ASSERT_EQ(load_queue(dir_.path() / "q1"), 0);
  game_time_set(midnight - 1);
  queue_clear_type(kQueueScriptTimer, nullptr);
  queue_clear_type(kQueuePoison, nullptr);
  queue_clear_type(kQueueAmbientSound, nullptr);
  EXPECT_EQ(queue_next_time(), midnight);
}

TEST_F(GameCoreTest, QueueReaderRefusesBadFiles) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> good = sample::queue_section({{302400, 4, -2, {}}, {302410, 3, -2, {5, 6}}});
  std::vector<uint8_t> cut(good.begin(), good.end() - 4);
  const Case cases[] = {
      {"type 14", sample::queue_section({{302400, 4, -2, {}}, {302401, 14, -2, {}}})},
      {"type -1", sample::queue_section({{302400, -1, -2, {}}})},
      {"cut in the timer data", cut},
      {"negative count", sample::queue_section({})},
      {"count above the events", sample::queue_section({{302400, 4, -2, {}}})},
      // Records of the rules' rows cut short: refused, not read on into the
      // next event.
      {"a drug effect cut short",
       sample::queue_section({{302400, kQueueDrug, 18000, {1, 2, 3, 4, 5}}})},
      {"a withdrawal cut short",
       sample::queue_section({{302400, kQueueWithdrawal, 18000, {1, 2}}})},
      {"a radiation event cut short",
       sample::queue_section({{302400, kQueueRadiation, 18000, {3}}})},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = c.bytes;
    if (std::string(c.name) == "negative count") bytes = {0xFF, 0xFF, 0xFF, 0xFF};
    if (std::string(c.name) == "count above the events") bytes[3] = 9;
    fs::path path = dir_.path() / ("bad" + std::to_string(n++));
    sample::write_file(path, bytes);
    // An event queued while the load runs survives the failure.
    queue_reset();
    Object kept = object_at(20100, 0, 1);
    ASSERT_EQ(queue_add(3, &kept, nullptr, kQueueSneak), 0);
    EXPECT_EQ(load_queue(path), -1) << c.name;
    EXPECT_EQ(queue_count(), 1) << c.name;
    EXPECT_EQ(queue_find(&kept, kQueueSneak), 1) << c.name;
  }
  EXPECT_NE(debug_.text().find("saved event of unknown type 14"), std::string::npos);
  EXPECT_NE(debug_.text().find("saved event of unknown type -1"), std::string::npos);
  queue_reset();
}

TEST_F(GameCoreTest, ExplosivesWhoseObjectIsGoneDoNothing) {
  // Saved with objects that the map no longer holds.
  fs::path path = dir_.path() / "explosives";
  sample::write_file(path, sample::queue_section({{302400, kQueueDestroyObject, 555, {}},
                                                  {302400, kQueueExplosion, -2, {}},
                                                  {302400, kQueuePrematureExplosion, 556, {}},
                                                  {302400, kQueueExplosion, 557, {}}}));
  ASSERT_EQ(load_queue(path), 0);
  game_time_set(302400);
  EXPECT_EQ(queue_process(), 1);  // each stops the call it ran in
  EXPECT_EQ(queue_count(), 3);
  queue_leave_map();
  EXPECT_EQ(queue_is_empty(), 1);
}

TEST_F(GameCoreTest, QueueReadsTheSampleSeedAndMergesWhatWasQueued) {
  place_player();
  Object kept = object_at(20100, 0, 1);
  game_time_set(302405 - 3);
  ASSERT_EQ(queue_add(3, &kept, nullptr, kQueueSneak), 0);  // at 302405
  ASSERT_EQ(load_queue(fs::path(VL_SAMPLE_DIR) / "seeds" / "queue_load" / "events"), 0);
  EXPECT_EQ(queue_count(), 5);
  EXPECT_EQ(queue_next_time(), 302400u);
  // The player's id (18000) names the player's object.
  EXPECT_EQ(queue_find(obj_dude, kQueuePoison), 1);
  // The queued event went in after the first saved one.
  queue_clear_type(kQueueScriptTimer, nullptr);
  EXPECT_EQ(queue_next_time(), 302405u);
}

TEST_F(GameCoreTest, MidnightQueuesTheNextMidnight) {
  game_time_set(kGameTimeStart);
  ASSERT_EQ(game_time_schedule_events(), 0);
  EXPECT_EQ(queue_count(), 1);
  game_time_set(kGameTimeTicksPerDay);
  // Day 1: no deadline movie is due; the radiation check gives 0.
  EXPECT_EQ(queue_process(), 0);
  EXPECT_EQ(queue_count(), 1);
  EXPECT_EQ(queue_next_time(), 2 * kGameTimeTicksPerDay);
  EXPECT_NE(debug_.text().find("\nQUEUE PROCESS: Midnight!"), std::string::npos);

  // Day 90 plays the first warning movie: 1, and the population goes down.
  int population = game_get_global_var(47);
  game_time_set(90 * kGameTimeTicksPerDay);
  int movie = 0;
  game_time_check_deadline(&movie, -1);
  EXPECT_EQ(movie, 12);
  EXPECT_EQ(game_get_global_var(47), population - 15);
}
