#include "rules/critter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "files/db.h"
#include "game/queue.h"
#include "platform/debug.h"
#include "rules/stat.h"
#include "world/art.h"
#include "world/object.h"
#include "world/proto.h"
#include "world/proto_cache.h"

// interim: the module has no tables yet, so there is nothing to load.
int critter_init() { return 0; }

// interim: the module keeps no game state yet.
void critter_reset() {}

// interim: the module holds nothing to free yet.
void critter_exit() {}

namespace {
char player_name[32] = "None";
}  // namespace

// interim: the player's name, one neutral name for the others, until the
// critter names are built.
const char* critter_name(Object* critter) {
  if (critter != nullptr && critter == obj_dude) return player_name;
  return "None";
}

// interim: no character file is read until the critter module is built.
int critter_read_player_file(const char* path) {
  (void)path;
  return 0;
}

namespace {

constexpr int kLevelMax = 2000;

bool is_critter(const Object* object) {
  return object != nullptr && proto_type(object->pid) == kObjTypeCritter;
}

int add_capped(int32_t* word, int64_t delta, int64_t maximum) {
  *word = int32_t(std::clamp<int64_t>(int64_t(*word) + delta, 0, std::max<int64_t>(maximum, 0)));
  return 0;
}

int sneak_succeeded = 0;

}  // namespace

// interim: hit points between 0 and the maximum; death comes with the critter module.
int critter_adjust_hit_points(Object* critter, int delta) {
  if (!is_critter(critter)) return -1;
  return add_capped(&critter->data.critter.hp, delta, stat_get_value(critter, kStatMaxHitPoints));
}

// interim: the object's words until the critter module is built.
int critter_get_hits(Object* critter) { return is_critter(critter) ? critter->data.critter.hp : 0; }
int critter_get_poison(Object* critter) {
  return is_critter(critter) ? critter->data.critter.poison : 0;
}
int critter_get_rads(Object* critter) {
  return is_critter(critter) ? critter->data.critter.radiation : 0;
}

// interim: no resistance and no effects until the critter module is built.
int critter_adjust_poison(Object* critter, int amount) {
  if (!is_critter(critter)) return -1;
  return add_capped(&critter->data.critter.poison, amount, kLevelMax);
}
int critter_adjust_radiation(Object* critter, int amount) {
  if (!is_critter(critter)) return -1;
  return add_capped(&critter->data.critter.radiation, amount, kLevelMax);
}

// interim: sneak checks are not made until the critter module is built.
int critter_sneak_succeeded() { return sneak_succeeded; }
void critter_set_sneak_succeeded(int succeeded) { sneak_succeeded = succeeded != 0 ? 1 : 0; }

namespace {

// interim: what the stand-ins below give for a saved event of the rules'
// rows: its data words are not known here, so the event is refused, never
// read or written as if it had none. -1.
int refuse_saved_event(const char* what, int type) {
  debug_printf("\nQUEUE: cannot %s a saved event of type %d: its data is not handled yet\n", what,
               type);
  return -1;
}

}  // namespace

// interim: a critter can act unless its combat results say dead or knocked out.
int critter_is_active(Object* critter) {
  if (critter == nullptr || (critter->pid >> 24) != 1) return 0;
  return (critter->data.critter.combat.results & (kCombatResultDead | kCombatResultKnockedOut)) ==
         0;
}
// interim: critters are not knocked out yet.
int critter_wake_up_event(Object* /*object*/, void* /*data*/) { return 0; }
// interim: every knock-out event goes with the map.
int critter_wake_up_filter(Object* /*object*/, void* /*data*/) { return 1; }
// interim: poison has no effect yet.
int critter_poison_event(Object* /*object*/, void* /*data*/) { return 0; }
// interim: radiation has no effect yet.
int critter_radiation_event(Object* /*object*/, void* /*data*/) { return 0; }
// interim: refused until radiation is built.
int critter_radiation_read(XFile* /*stream*/, void** data) {
  *data = nullptr;
  return refuse_saved_event("read", kQueueRadiation);
}
// interim: refused as on reading.
int critter_radiation_write(XFile* /*stream*/, void* /*data*/) {
  return refuse_saved_event("write", kQueueRadiation);
}
// interim: sneaking is not checked yet.
int critter_sneak_event(Object* /*object*/, void* /*data*/) { return 0; }
// interim: every sneak event goes with the map.
int critter_sneak_filter(Object* /*object*/, void* /*data*/) { return 1; }
// interim: no radiation is counted yet.
int critter_daily_radiation_check(Object* /*critter*/) { return 0; }

namespace {

// The kill type and body type words of the critter's prototype data, or
// the fallback.
int critter_proto_word(Object* critter, int CritterProtoData::*word, int fallback) {
  if (critter == nullptr || proto_type(critter->pid) != kObjTypeCritter) return fallback;
  Proto* proto = nullptr;
  if (proto_ptr(critter->pid, &proto) == -1 || proto == nullptr) return fallback;
  return proto->critter.data.*word;
}

int player_flags = 0;

}  // namespace

// interim: the kill type of the prototype until the critter module is built.
int critter_kill_type(Object* critter) {
  return critter_proto_word(critter, &CritterProtoData::kill_type, -1);
}

// interim: the body type of the prototype until the critter module is built.
int critter_body_type(Object* critter) {
  return critter_proto_word(critter, &CritterProtoData::body_type, 0);
}

// interim: knocked out or down by the combat results, or a fall or death animation.
int critter_is_prone(Object* object) {
  if (object == nullptr || (object->pid >> 24) != kObjTypeCritter) return 0;
  const int anim = art_fid_anim(object->fid);
  if ((object->data.critter.combat.results &
       (kCombatResultKnockedOut | kCombatResultKnockedDown)) != 0)
    return 1;
  return (anim >= 20 && anim <= 35) || (anim >= 48 && anim <= 63) ? 1 : 0;
}

// interim: the dead flag of the combat results until hit points are built.
// interim: no hit points and the dead flag; the rest of a death comes with
// the critter module.
void critter_kill(Object* critter, int /*death_animation*/, int /*redraw*/) {
  if (critter == nullptr || (critter->pid >> 24) != kObjTypeCritter) return;
  critter->data.critter.hp = 0;
  critter->data.critter.combat.results |= kCombatResultDead;
}

int critter_is_dead(Object* object) {
  if (object == nullptr || (object->pid >> 24) != kObjTypeCritter) return 0;
  return (object->data.critter.combat.results & kCombatResultDead) != 0 ? 1 : 0;
}

// interim: nobody is overloaded until item weights are built.
int critter_is_overloaded(Object* /*critter*/) { return 0; }

// interim: one action point a hex until crippled legs are counted.
int critter_movement_cost(Object* /*critter*/, int hexes) { return hexes; }

// interim: the player flags kept here until the critter module is built.
int critter_player_flag_test(int flag) {
  return flag >= 0 && flag < 32 && (player_flags & (1 << flag)) != 0 ? 1 : 0;
}
void critter_player_flag_clear(int flag) {
  if (flag >= 0 && flag < 32) player_flags &= ~(1 << flag);
}
void critter_player_flag_set(int flag) {
  if (flag >= 0 && flag < 32) player_flags |= 1 << flag;
}

namespace {
int32_t critter_kill_count_save_words[19];
}  // namespace

// interim: the kill counters are held as they were read until the module is built.
int critter_kill_count_save(XFile* stream) {
  return db_fwrite_int_count(stream, critter_kill_count_save_words, 19);
}

// interim: the kill counters are held as they were read until the module is built.
int critter_kill_count_load(XFile* stream) {
  return db_fread_int_count(stream, critter_kill_count_save_words, 19);
}

namespace {
int32_t critter_saved_word = 0;
constexpr int kCritterDataWords = int(sizeof(CritterProtoData) / sizeof(int32_t));

// The player's prototype data, or null when it cannot be had.
CritterProtoData* player_data() {
  Proto* proto = nullptr;
  if (obj_dude == nullptr || proto_load(obj_dude->pid, &proto) == -1 || proto == nullptr) {
    return nullptr;
  }
  return &proto->critter.data;
}
}  // namespace

// interim: the module's word and the player's prototype data as they stand.
int critter_save(XFile* stream) {
  if (db_fwrite_int(stream, critter_saved_word) == -1) return -1;
  int32_t zero[kCritterDataWords] = {};
  CritterProtoData* data = player_data();
  const int32_t* words = data != nullptr ? reinterpret_cast<const int32_t*>(data) : zero;
  return db_fwrite_int_count(stream, words, kCritterDataWords);
}

// interim: the module's word and the player's prototype data as they stand.
int critter_load(XFile* stream) {
  if (db_fread_int(stream, &critter_saved_word) == -1) return -1;
  int32_t words[kCritterDataWords];
  if (db_fread_int_count(stream, words, kCritterDataWords) == -1) return -1;
  CritterProtoData* data = player_data();
  if (data != nullptr) std::memcpy(data, words, sizeof(words));
  return 0;
}

// interim: kept until the critter names are built.
void critter_set_player_name(const char* name) {
  std::snprintf(player_name, sizeof(player_name), "%s", name);
}

// interim: no healing rules until the critter module is built.
void critter_rest_heal(Object* /*critter*/, int /*hours*/) {}
