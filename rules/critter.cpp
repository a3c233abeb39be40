/*
 * Runs the rules of critters: names, hit points, poison, radiation, death, kill counts, sneaking
 * and the files that hold player data. State sits in three places: the object's combat data, the
 * prototype shared by its pid, and a few variables here for the player's name, kill counts and
 * last sneak roll. Changes in hit points lead to critter_kill, which sets the dead flag and ends
 * the game for the player. Poison, radiation and sneaking go on through the event queue, where a
 * handler often queues its own successor. critter_init must run before names can come from the
 * message file.
 */
#include "rules/critter.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "files/db.h"
#include "files/message.h"
#include "files/textfmt.h"
#include "files/xfile.h"
#include "game/anim_driver.h"
#include "game/game.h"
#include "game/main.h"
#include "game/queue.h"
#include "game/roll.h"
#include "game/scripts.h"
#include "platform/debug.h"
#include "platform/mem.h"
#include "platform/rect.h"
#include "rules/combat.h"
#include "rules/item.h"
#include "rules/party_member.h"
#include "rules/skill.h"
#include "rules/stat.h"
#include "rules/trait.h"
#include "screens/charedit.h"
#include "screens/endgame.h"
#include "screens/worldmap/worldmap.h"
#include "ui/intface.h"
#include "ui/inven.h"
#include "ui/monitor.h"
#include "world/art.h"
#include "world/object.h"
#include "world/object_draw.h"
#include "world/proto.h"
#include "world/proto_cache.h"
#include "world/tile.h"

// The block is copied to and from files as raw 32-bit words, so a field added to the struct
// without changing kCritterDataBytes has to stop the build.
static_assert(sizeof(CritterProtoData) == kCritterDataBytes);
static_assert(sizeof(RadiationEvent) == 2 * sizeof(int32_t));

namespace {

constexpr char kNameFile[] = "game\\scrname.msg";
constexpr char kNoName[] = "None";
// Message number of script list index 0, so index 4 is looked up as message 105.
constexpr int kNameMessageBase = 101;
constexpr int kDataWords = kCritterDataBytes / int(sizeof(int32_t));
constexpr int kTagCount = 4;
constexpr int kTraitSlots = 2;
// Upper limit of both the poison and the radiation level.
constexpr int kLevelMax = 2000;

// Result flags of the combat words the rules read.
constexpr int32_t kResultLeftLeg = 0x04;
constexpr int32_t kResultRightLeg = 0x08;
// Contains both leg bits, so a leg that raises the movement cost also makes critter_is_crippled
// answer 1.
constexpr int32_t kResultCrippled = 0x04 | 0x08 | 0x10 | 0x20 | 0x40;
constexpr int32_t kResultLosesTurn = 0x8000;
constexpr int32_t kCombatStatusBit04 = 0x04;
constexpr int32_t kCombatStatusKnockedDown = 0x01;

// "misc.msg" texts.
constexpr int kMsgRadiationLevel = 999;  // + effect level 1..6
constexpr int kMsgRadiationDeath = 1006;
constexpr int kMsgRadiationBig = 1007;
constexpr int kMsgCounterLow = 1008;
constexpr int kMsgCounterHigh = 1009;
constexpr int kMsgPoisoned = 3000;
constexpr int kMsgPoisonTick = 3001;
constexpr int kMsgPoisonLess = 3002;
constexpr int kMsgPoisonCured = 3003;

// "proto.msg" texts of the kill types.
constexpr int kMsgKillTypeName = 1450;
constexpr int kMsgKillTypeDescription = 1469;

// Animations of dying and getting up.
constexpr int kAnimStand = 0;
constexpr int kAnimFallBack = 20;
constexpr int kAnimFallFront = 21;
constexpr int kAnimFallenBack = 48;
constexpr int kAnimFallenFront = 49;
constexpr int kAnimDeadSpare = 62;
constexpr int kAnimDeadDefault = 63;

constexpr int kSkillSneak = 8;

// Ticks.
constexpr GameTime kTicksPerHour = 36000;
// 7 * 24 hours * 36000 ticks = 6048000.
constexpr GameTime kRadiationUndoDelay = 6048000;  // 7 days
constexpr GameTime kSneakSuccessDelay = 600;
// Delay to the next poison tick is 5050 - 50 * level: 4550 ticks at level 10, and 0 from level 101
// on.
constexpr int kPoisonDelayBase = 5050;
constexpr int kPoisonDelayPerLevel = 50;
constexpr int kRestHealPerThreeHours = 14;

// Radiation bands: the level below which a band starts, and the endurance
// roll modifiers of the bands.
constexpr int kRadiationBandTops[] = {100, 200, 400, 600, 1000};
// Needs one entry more than kRadiationBandTops, because levels of 1000 and above form a sixth
// band.
constexpr int kRadiationBandModifiers[] = {2, 0, -2, -4, -6, -8};

// Changes of the effect levels 1..6: ST PE EN CH IN AG, current hit points,
// healing rate.
constexpr int kRadiationEffects[6][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},           {-1, 0, 0, 0, 0, 0, 0, 0},
    {-1, 0, 0, 0, 0, -1, 0, -3},        {-2, 0, -1, 0, 0, -2, -5, -5},
    {-4, -3, -3, -3, -1, -5, -15, -10}, {-6, -5, -5, -5, -3, -6, -20, -10},
};
// Must keep the order of the first six columns of kRadiationEffects, since both are walked with
// the same index.
constexpr int kPrimaryForRadiation[] = {kStatStrength, kStatPerception,   kStatEndurance,
                                        kStatCharisma, kStatIntelligence, kStatAgility};

// Sneak re-check delays after a failed roll by skill level.
struct SneakDelay {
  // The row applies to skill levels strictly greater than this.
  int above;
  int ticks;
};
// Sorted from the highest threshold down, because the search stops at the first match. Skill 180
// passes 250 and 200, then takes 150 ticks from the 170 row.
constexpr SneakDelay kSneakDelays[] = {{250, 100}, {200, 120}, {170, 150},
                                       {135, 200}, {100, 300}, {80, 400}};
constexpr int kSneakDelayDefault = 600;

char player_name[kCritterNameSize] = "None";
// Result of the last sneak roll, 0 or 1. It keeps its value when sneaking ends, so read it through
// critter_sneak_succeeded, which also tests the flag.
int sneak_succeeded = 0;
int32_t kill_counts[kKillTypeCount] = {};
MessageList names;
// Kept apart from names_loaded: the list can be initialized, and so need message_exit, although
// loading the file failed.
bool names_made = false;
bool names_loaded = false;

// Returns a pointer into the prototype, not a copy made here, so a write through it affects
// whatever shares the pid. Null for -1, for pids of other types and when the prototype can't be
// had.
CritterProtoData* data_of_pid(int pid) {
  if (pid == -1 || proto_type(pid) != kObjTypeCritter) return nullptr;
  Proto* proto = nullptr;
  if (proto_ptr(pid, &proto) == -1 || proto == nullptr) return nullptr;
  return &proto->critter.data;
}

CritterProtoData* player_data() { return data_of_pid(kDudePid); }

// Shows a "misc.msg" text in the monitor when the list has it.
void show_misc(int number) {
  MessageListItem item;
  item.num = number;
  if (message_search(&game_misc_messages, &item) != 1) return;
  monitor_print(text_format(item.text, {}).c_str());
}

bool read_words(XFile* stream, int32_t* words, int count) {
  return db_fread_int_count(stream, reinterpret_cast<int*>(words), count) == 0;
}

bool write_words(XFile* stream, const int32_t* words, int count) {
  return db_fwrite_int_count(stream, reinterpret_cast<const int*>(words), count) == 0;
}

void refresh_indicators() { intface_refresh_indicators(); }

// A radiation counter switched on in either of the critter's hands.
bool counter_on(Object* critter) {
  // Either hand will do, and both counter pids are accepted. The pid alone doesn't decide it: the
  // item must also report that it is switched on.
  for (Object* item : {inven_item_in_left_hand(critter), inven_item_in_right_hand(critter)}) {
    if (item == nullptr) continue;
    if (item->pid != kPidRadiationCounter && item->pid != kPidRadiationCounterOn) continue;
    if (item_charged_is_on(item) == 1) return true;
  }
  return false;
}

// Gives 0 to 5, a valid index into kRadiationBandModifiers. A level equal to a top belongs to the
// next band: 99 gives 0, 100 gives 1, 450 gives 3 and 1000 gives 5.
int band_of(int level) {
  int band = 0;
  while (band < int(std::size(kRadiationBandTops)) && level >= kRadiationBandTops[band]) ++band;
  return band;
}

// The event comes from internal_malloc, so whoever gives it up must use internal_free.
RadiationEvent* new_radiation_event(int level, int undo) {
  auto* event = static_cast<RadiationEvent*>(internal_malloc(sizeof(RadiationEvent)));
  if (event == nullptr) return nullptr;
  event->level = level;
  event->undo = undo;
  return event;
}

void queue_radiation(GameTime delay, Object* critter, int level, int undo) {
  RadiationEvent* event = new_radiation_event(level, undo);
  if (event == nullptr) return;
  // The queue holds the event once it is added. If adding fails, nobody else has the pointer and
  // it is freed here.
  if (queue_add(delay, critter, event, kQueueRadiation) == -1) internal_free(event);
}

// A critter that dies clears every who_hit_me naming it.
void forget_attacker(Object* object, void* gone) {
  if (critter_is_critter(object) && object->data.critter.combat.who_hit_me == gone)
    object->data.critter.combat.who_hit_me = nullptr;
}

// who_hit_me is a plain pointer, so every object visited is checked before this one goes away.
// Otherwise a later read of who_hit_me would reach a destroyed object.
void on_destroy(Object* object) {
  if (!critter_is_critter(object)) return;
  obj_for_each(forget_attacker, object);
}

// Stays true after critter_exit, so running critter_init again doesn't register on_destroy twice.
bool listener_added = false;

// A name of a file the user may write: no drive, no root, no "..".
bool safe_file_name(const char* path) {
  if (path == nullptr || path[0] == '\0') return false;
  if (path[0] == '\\' || path[0] == '/' || std::strchr(path, ':') != nullptr) return false;
  const char* part = path;
  while (true) {
    // Cuts the path at both kinds of slash and compares whole parts, so "a\..\b" is refused while
    // "a..b" passes.
    const size_t n = std::strcspn(part, "\\/");
    if (n == 2 && part[0] == '.' && part[1] == '.') return false;
    if (part[n] == '\0') return true;
    part += n + 1;
  }
}

}  // namespace

// Start-up and saved games -------------------------------------------------------

int critter_init() {
  critter_reset();
  if (!listener_added) {
    if (obj_add_destroy_listener(on_destroy) == -1) return -1;
    listener_added = true;
  }
  if (!names_made) {
    if (message_init(&names) != 1) {
      debug_printf("\nError: Initing critter name message file!");
      return -1;
    }
    names_made = true;
  }
  // A failed load isn't fatal: names_loaded stays false and critter_name falls back to the
  // prototype's name.
  names_loaded = message_load(&names, kNameFile) == 1;
  if (!names_loaded) debug_printf("\nError: Loading critter name message file!");
  return 0;
}

// Resets only the variables of this module. The player's prototype data, flags included, is left
// alone.
void critter_reset() {
  critter_reset_player_name();
  critter_kill_counts_clear();
  sneak_succeeded = 0;
}

void critter_exit() {
  // The names_made guard makes a second call harmless and lets critter_init build the list again
  // afterwards.
  if (names_made) message_exit(&names);
  names_made = false;
  names_loaded = false;
}

int critter_save(XFile* stream) {
  CritterProtoData* data = player_data();
  if (data == nullptr) return -1;
  // The sneak result goes before the data block, and critter_load reads them in the same order.
  if (db_fwrite_int(stream, sneak_succeeded) == -1) return -1;
  return critter_write_data(stream, data);
}

int critter_load(XFile* stream) {
  CritterProtoData* data = player_data();
  if (data == nullptr) return -1;
  int32_t state = 0;
  if (db_fread_int(stream, &state) == -1) return -1;
  // The whole block, its damage type included.
  int32_t words[kDataWords];
  // Reads into a local buffer first, so a stream that ends early leaves the player's data and
  // sneak state as they were.
  if (!read_words(stream, words, kDataWords)) return -1;
  std::memcpy(data, words, sizeof(words));
  sneak_succeeded = state != 0 ? 1 : 0;
  return 0;
}

int critter_save_kill_counts(XFile* stream) {
  return write_words(stream, kill_counts, kKillTypeCount) ? 0 : -1;
}

int critter_load_kill_counts(XFile* stream) {
  // Filled completely before the live counts are replaced, so a failed read changes nothing.
  int32_t counts[kKillTypeCount];
  if (!read_words(stream, counts, kKillTypeCount)) return -1;
  std::copy(std::begin(counts), std::end(counts), kill_counts);
  return 0;
}

int critter_read_data(XFile* stream, CritterProtoData* data) {
  if (stream == nullptr || data == nullptr) return -1;
  int32_t words[kDataWords];
  if (!read_words(stream, words, kDataWords - 1)) return -1;
  int last = 0;
  // The last word is optional: when it can't be read it becomes 0 and the call still succeeds.
  // Failing to read an earlier word is an error, and then the caller's data stays untouched.
  words[kDataWords - 1] = db_fread_int(stream, &last) == 0 ? last : 0;
  std::memcpy(data, words, sizeof(words));
  return 0;
}

int critter_write_data(XFile* stream, const CritterProtoData* data) {
  if (stream == nullptr || data == nullptr) return -1;
  return write_words(stream, reinterpret_cast<const int32_t*>(data), kDataWords) ? 0 : -1;
}

void critter_copy_data(CritterProtoData* destination, const CritterProtoData* source) {
  // Copying a block onto itself is skipped because memcpy does not allow overlapping ranges.
  if (destination != nullptr && source != nullptr && destination != source)
    std::memcpy(destination, source, sizeof(CritterProtoData));
}

int critter_read_data_file(CritterProtoData* data, const char* path) {
  XFile* stream = db_fopen(path, "rb");
  if (stream == nullptr) return -1;
  const int result = critter_read_data(stream, data);
  db_fclose(stream);
  return result;
}

int critter_write_data_file(const CritterProtoData* data, const char* path) {
  if (!safe_file_name(path)) return -1;
  XFileSave save;
  XFile* stream = xfile_save_open(path, "wb", &save);
  if (stream == nullptr) return -1;
  // The outcome is handed to xfile_save_finish rather than returned at once, so the opened save is
  // finished after a failed write too.
  const bool written = critter_write_data(stream, data) == 0;
  return xfile_save_finish(stream, save, written) == 1 ? 0 : -1;
}

int critter_read_player_file(const char* path) {
  CritterProtoData* target = player_data();
  if (target == nullptr || path == nullptr) return -1;
  XFile* stream = db_fopen(path, "rb");
  if (stream == nullptr) return -1;
  // Everything is read into locals and checked before the player is touched. A damaged file or one
  // with unknown values therefore leaves the current character whole.
  CritterProtoData data;
  char name[kCritterNameSize];
  int32_t tags[kTagCount];
  int32_t traits[kTraitSlots];
  int32_t points = 0;
  // The order must match critter_write_player_file: data block, name, tags, traits, points. The &&
  // chain stops at the first part that can't be read.
  bool ok = critter_read_data(stream, &data) == 0 &&
            db_fread(name, 1, sizeof(name), stream) == sizeof(name) &&
            read_words(stream, tags, kTagCount) && read_words(stream, traits, kTraitSlots) &&
            db_fread_int(stream, &points) == 0;
  db_fclose(stream);
  if (!ok) {
    debug_printf("\nError: character file %s is damaged\n", path);
    return -1;
  }
  for (int32_t tag : tags) {
    // -1 is accepted as an empty slot. Other values must be valid skill numbers, since they go on
    // to skill_set_tags.
    if (tag != -1 && (tag < 0 || tag >= kSkillCount)) ok = false;
  }
  for (int32_t trait : traits) {
    if (trait != -1 && (trait < 0 || trait >= kTraitCount)) ok = false;
  }
  if (!ok) {
    debug_printf("\nError: character file %s names an unknown skill or trait\n", path);
    return -1;
  }
  // The name may fill its field: it is read up to the field's end.
  name[kCritterNameSize - 1] = '\0';
  // These four fields get fixed values for the player, whatever the file holds. It must happen
  // before the copy into the prototype.
  data.base_stats[kStatDamageResistance + 5] = 100;
  data.body_type = 0;
  data.experience = 0;
  data.kill_type = 0;
  critter_copy_data(target, &data);
  std::memcpy(player_name, name, sizeof(player_name));
  skill_set_tags(tags, kTagCount);
  trait_set(traits[0], traits[1]);
  CharEditSetCharacterPoints(points);
  return 0;
}

int critter_write_player_file(const char* path) {
  CritterProtoData* data = player_data();
  if (data == nullptr || !safe_file_name(path)) return -1;
  XFileSave save;
  XFile* stream = xfile_save_open(path, "wb", &save);
  if (stream == nullptr) return -1;
  // The name is written at its full field width. Zeroing the buffer first keeps stray stack bytes
  // after the terminator out of the file.
  char name[kCritterNameSize] = {};
  std::snprintf(name, sizeof(name), "%s", player_name);
  int32_t tags[kTagCount];
  skill_get_tags(reinterpret_cast<int*>(tags), kTagCount);
  // trait_get fills plain ints, which are then copied into the 32-bit array that write_words
  // takes.
  int traits_read[kTraitSlots];
  trait_get(&traits_read[0], &traits_read[1]);
  const int32_t traits[kTraitSlots] = {traits_read[0], traits_read[1]};
  const bool written = critter_write_data(stream, data) == 0 &&
                       db_fwrite(name, 1, sizeof(name), stream) == sizeof(name) &&
                       write_words(stream, tags, kTagCount) &&
                       write_words(stream, traits, kTraitSlots) &&
                       db_fwrite_int(stream, CharEditCharacterPoints()) == 0;
  return xfile_save_finish(stream, save, written) == 1 ? 0 : -1;
}

// Names ------------------------------------------------------------------------------

const char* critter_name(Object* critter) {
  // Tries the player's own name, then the message of the critter's script, then the prototype's
  // name. The text belongs to those stores: callers must not free it, and the player's name
  // changes in place under a kept pointer.
  if (critter == nullptr) return kNoName;
  if (critter == obj_dude) return player_name;
  // The script's list index is looked up once and stored in the object. critter_kill removes the
  // script, but an index stored before then still finds the name of the corpse.
  if (critter->script_index == -1 && critter->sid != -1) {
    Script* script = nullptr;
    if (scr_ptr(critter->sid, &script) != -1 && script != nullptr)
      critter->script_index = script->list_index;
  }
  if (critter->script_index != -1 && names_loaded) {
    MessageListItem item;
    // Added in 64 bits and clamped, because an index near INT32_MAX plus 101 would overflow an
    // int.
    item.num = int(std::clamp<int64_t>(int64_t(critter->script_index) + kNameMessageBase, INT32_MIN,
                                       INT32_MAX));
    if (message_search(&names, &item) == 1 && item.text != nullptr && item.text[0] != '\0')
      return item.text;
  }
  return proto_get_name(critter->pid);
}

int critter_set_player_name(const char* name) {
  // A name that doesn't fit with its terminator is refused, not cut short, and the old name stays.
  if (name == nullptr || std::strlen(name) > kCritterNameSize - 1) return -1;
  std::snprintf(player_name, sizeof(player_name), "%s", name);
  return 0;
}

void critter_reset_player_name() { std::snprintf(player_name, sizeof(player_name), "%s", kNoName); }

// Hit points, poison, radiation -------------------------------------------------------

int critter_get_hit_points(Object* critter) {
  return critter_is_critter(critter) ? critter->data.critter.hp : 0;
}
int critter_get_poison(Object* critter) {
  return critter_is_critter(critter) ? critter->data.critter.poison : 0;
}
int critter_get_radiation(Object* critter) {
  return critter_is_critter(critter) ? critter->data.critter.radiation : 0;
}

int critter_adjust_hit_points(Object* critter, int delta) {
  if (!critter_is_critter(critter)) return 0;
  const int maximum = stat_get_value(critter, kStatMaxHitPoints);
  int64_t hp = int64_t(critter->data.critter.hp) + delta;
  // Capped only at the top: hp 28 of 30 plus 5 gives 30. A result of 0 or less is dealt with by
  // the kill below, which sets hp to 0.
  hp = std::min<int64_t>(hp, maximum);
  critter->data.critter.hp = stat_clamp_int(hp);
  // The dead flag is tested so that further damage to a corpse doesn't run critter_kill a second
  // time.
  if (critter->data.critter.hp <= 0 &&
      (critter->data.critter.combat.results & kCombatResultDead) == 0)
    critter_kill(critter, -1, 1);
  return 0;
}

int critter_adjust_poison(Object* critter, int delta) {
  // Poison is tracked for the player only. Others get -1 and don't change.
  if (critter != obj_dude || critter == nullptr) return -1;
  int64_t change = delta;
  if (change > 0) {
    // Resistance weakens new poison but not a cure. With 25 percent, a delta of 10 becomes 10 -
    // 250 / 100 = 8, as the division drops the fraction.
    change -= change * stat_get_value(critter, kStatPoisonResistance) / 100;
  } else if (critter->data.critter.poison <= 0) {
    return 0;
  }
  const int64_t level =
      std::clamp<int64_t>(int64_t(critter->data.critter.poison) + change, INT32_MIN, kLevelMax);
  if (level > 0) {
    critter->data.critter.poison = int(level);
    // The old tick is removed before a new one is queued. Otherwise each dose would start another
    // chain and the damage would come several times over.
    queue_remove_object_type(critter, kQueuePoison);
    const int64_t delay =
        std::max<int64_t>(0, kPoisonDelayBase - int64_t(kPoisonDelayPerLevel) * level);
    queue_add(GameTime(delay), critter, nullptr, kQueuePoison);
    show_misc(change >= 0 ? kMsgPoisoned : kMsgPoisonLess);
  } else {
    critter->data.critter.poison = 0;
    show_misc(kMsgPoisonCured);
  }
  refresh_indicators();
  return 0;
}

int critter_adjust_radiation(Object* critter, int delta) {
  if (critter != obj_dude || critter == nullptr) return -1;
  int64_t change = delta;
  if (change > 0) {
    change -= change * stat_get_value(critter, kStatRadiationResistance) / 100;
    // Marks the player for critter_daily_radiation_check, which does nothing without this flag. A
    // dose fully resisted doesn't set it.
    if (change > 0) critter_player_flag_set(kPlayerFlagIrradiated);
  }
  // Messages go by the dose left after resistance: a switched-on counter reports 1 to 5 as low and
  // more as high. From 10 on the second message comes with or without a counter.
  if (change > 0 && counter_on(critter)) show_misc(change > 5 ? kMsgCounterHigh : kMsgCounterLow);
  if (change >= 10) show_misc(kMsgRadiationBig);
  critter->data.critter.radiation =
      int(std::clamp<int64_t>(int64_t(critter->data.critter.radiation) + change, 0, kLevelMax));
  refresh_indicators();
  return 0;
}

int critter_daily_radiation_check(Object* critter) {
  if (critter == nullptr || critter != obj_dude) return 0;
  if (critter_player_flag_test(kPlayerFlagIrradiated) == 0) return 0;
  int pending = 0;
  auto* event = static_cast<RadiationEvent*>(queue_find_first(critter, kQueueRadiation));
  // Level of the first radiation event already queued, 0 if there is none. Only a stronger effect
  // is queued on top of it.
  if (event != nullptr) pending = event->level;
  const int band = band_of(critter_get_radiation(critter));
  int effect = 0;
  // A failed endurance roll gives an effect one above the band. Radiation 450 is band 3, rolls at
  // -4 and on failure yields effect 4.
  if (stat_roll(critter, kStatEndurance, kRadiationBandModifiers[band], nullptr) < ROLL_SUCCESS)
    effect = band + 1;
  if (effect > pending) {
    const int hours = random_between(4, 18);
    queue_radiation(GameTime(hours) * kTicksPerHour, critter, effect, 0);
  }
  // Cleared whatever the roll gave, so the next check waits for new exposure even if the level is
  // still high.
  critter_player_flag_clear(kPlayerFlagIrradiated);
  return 0;
}

void critter_apply_radiation_effect(Object* critter, int level, int undo) {
  // Levels run from 1 to 6 and index the table as level - 1. Anything else is ignored.
  if (!critter_is_critter(critter) || level <= 0 || level > 6) return;
  if (critter == obj_dude) show_misc(kMsgRadiationLevel + level);
  const int* row = kRadiationEffects[level - 1];
  // Undoing adds back what the row took away. Level 4 lowers strength by 2 and hit points by 5;
  // its undo raises both by the same amounts.
  const int sign = undo != 0 ? -1 : 1;
  for (int i = 0; i < 6; ++i) {
    if (row[i] == 0) continue;
    const int stat = kPrimaryForRadiation[i];
    stat_set_bonus(critter, stat,
                   stat_clamp_int(int64_t(stat_get_bonus(critter, stat)) + sign * row[i]));
  }
  if (row[6] != 0) critter_adjust_hit_points(critter, sign * row[6]);
  if (row[7] != 0)
    stat_set_bonus(
        critter, kStatHealingRate,
        stat_clamp_int(int64_t(stat_get_bonus(critter, kStatHealingRate)) + sign * row[7]));
  // The hit point loss above may already have killed the critter, and critter_kill must not run
  // twice. If it lives, a primary stat whose base plus bonus is 0 or less kills it.
  if (critter_is_dead(critter) == 0) {
    for (int stat : kPrimaryForRadiation) {
      if (int64_t(stat_get_base(critter, stat)) + stat_get_bonus(critter, stat) <= 0) {
        critter_kill(critter, -1, 1);
        break;
      }
    }
  }
  if (critter_is_dead(critter) != 0 && critter == obj_dude) show_misc(kMsgRadiationDeath);
}

// Kills ------------------------------------------------------------------------------

void critter_kill(Object* critter, int death_animation, int redraw) {
  if (!critter_is_critter(critter)) return;
  const int elevation = critter->elevation;
  partyMemberRemove(critter);

  Rect area;
  Rect changed;
  // The bounds are taken before the art changes, so the redraw also covers where the living figure
  // stood. Each later change is merged into the same rectangle.
  obj_bound(critter, &area);
  const int fid = critter->fid;
  const int index = art_fid_index(fid);
  const int rotation = critter->rotation;
  const int anim = art_fid_anim(fid);
  // -1 means keep the present art. That is the result for a critter already prone in an animation
  // other than the two falls.
  int new_fid = -1;
  if (critter_is_prone(critter) != 0) {
    if (anim == kAnimFallBack) {
      new_fid = art_id(kArtCritters, index, kAnimFallenBack, 0, rotation);
    } else if (anim == kAnimFallFront) {
      new_fid = art_id(kArtCritters, index, kAnimFallenFront, 0, rotation);
      // Not every critter has art for lying on its front, so the back version stands in for it.
      if (art_exists(new_fid) == 0)
        new_fid = art_id(kArtCritters, index, kAnimFallenBack, 0, rotation);
    }
  } else {
    // -1 asks for the default death, animation 63. Values outside the range are logged and
    // replaced by the same default.
    int chosen = death_animation == -1 ? kAnimDeadDefault : death_animation;
    if (chosen < -1 || chosen > kAnimDeadDefault) {
      debug_printf("\nError: Critter Kill: death_frame out of range!");
      chosen = kAnimDeadDefault;
    }
    new_fid = art_id(kArtCritters, index, chosen, 0, rotation);
    // May change the chosen art id, so the check that the art exists has to come after it.
    obj_fix_violence(&new_fid);
    if (art_exists(new_fid) == 0) {
      debug_printf("\nError: Critter Kill: Can't match fid!");
      new_fid = art_id(kArtCritters, index, kAnimDeadSpare, 0, rotation);
      obj_fix_violence(&new_fid);
    }
  }
  if (new_fid != -1) {
    obj_change_fid(critter, new_fid, &changed);
    rect_union(&area, &changed, &area);
    obj_set_frame(critter, 0, &changed);
    rect_union(&area, &changed, &area);
  }

  // A corpse stops blocking and is drawn flat unless its prototype carries the corpse-blocks flag.
  if (critter_proto_flag_test(critter->pid, kCritterFlagCorpseBlocks) == 0)
    critter->flags |= kObjectNoBlock | kObjectFlat;
  obj_turn_off_light(critter, &changed);
  rect_union(&area, &changed, &area);
  // Hit points and flag are set together: critter_is_dead accepts either, but critter_is_active
  // looks at the flag alone.
  critter->data.critter.hp = 0;
  critter->data.critter.combat.results |= kCombatResultDead;

  if (critter->sid != -1) {
    scr_remove(critter->sid);
    // -1 stands for no script, so later code such as critter_name doesn't look up the removed one.
    critter->sid = -1;
  }
  // Only drug events are taken out here. Other handlers may still fire for the corpse, which is
  // why critter_knockout_wake tests for death.
  queue_remove_object_type(critter, kQueueDrug);
  item_destroy_hidden(critter);

  if (redraw != 0) tile_refresh_rect(&area, elevation);
  if (critter == obj_dude) {
    // The player's death only sets up the ending and marks the game as over. The function then
    // returns normally to its caller.
    endgameSetupDeathEnding(kDeathEndingNormal);
    main_death_pending = 1;
    game_quit_state = kGameQuitOver;
  }
}

int critter_kill_count_add(int kill_type) {
  if (kill_type < 0 || kill_type >= kKillTypeCount) return -1;
  // Stops at INT32_MAX, as one more would overflow and turn the count negative.
  if (kill_counts[kill_type] < INT32_MAX) ++kill_counts[kill_type];
  return 0;
}

int critter_kill_count(int kill_type) {
  if (kill_type < 0 || kill_type >= kKillTypeCount) return 0;
  return kill_counts[kill_type];
}

void critter_kill_counts_clear() { std::fill(std::begin(kill_counts), std::end(kill_counts), 0); }

int critter_kill_type(Object* critter) {
  if (!critter_is_critter(critter)) return -1;
  // The player's kill type follows gender, not the prototype: 1 when the gender stat is 1,
  // otherwise 0.
  if (critter == obj_dude) return stat_get_value(critter, kStatGender) == 1 ? 1 : 0;
  CritterProtoData* data = critter_proto_data(critter);
  return data != nullptr ? data->kill_type : -1;
}

namespace {
// Gives an empty string instead of null for a bad type or absent text, so callers can print the
// result directly. Names and descriptions lie 19 numbers apart: type 3 uses 1453 and 1472.
const char* kill_type_text(int base, int kill_type) {
  if (kill_type < 0 || kill_type >= kKillTypeCount) return "";
  MessageListItem item;
  item.num = base + kill_type;
  if (message_search(proto_message_list(), &item) != 1 || item.text == nullptr) return "";
  return item.text;
}
}  // namespace

const char* critter_kill_type_name(int kill_type) {
  return kill_type_text(kMsgKillTypeName, kill_type);
}
const char* critter_kill_type_description(int kill_type) {
  return kill_type_text(kMsgKillTypeDescription, kill_type);
}

int critter_experience_value(Object* critter) {
  CritterProtoData* data = critter_proto_data(critter);
  return data != nullptr ? data->experience : 0;
}

int critter_damage_type(Object* critter) {
  CritterProtoData* data = critter_proto_data(critter);
  return data != nullptr ? data->damage_type : 0;
}

int critter_body_type(Object* critter) {
  if (critter == nullptr) {
    debug_printf("\nError: critter_body_type: pobj was NULL!");
    return 0;
  }
  CritterProtoData* data = critter_proto_data(critter);
  return data != nullptr ? data->body_type : 0;
}

// State tests --------------------------------------------------------------------------

int critter_is_active(Object* critter) {
  if (!critter_is_critter(critter)) return 0;
  return (critter->data.critter.combat.results &
          (kCombatResultKnockedOut | kCombatResultDead | kResultLosesTurn)) == 0
             ? 1
             : 0;
}

int critter_is_dead(Object* critter) {
  if (!critter_is_critter(critter)) return 0;
  // Either sign is enough, so a critter at 0 hit points counts as dead even before critter_kill
  // has set the flag.
  if (critter->data.critter.hp <= 0) return 1;
  return (critter->data.critter.combat.results & kCombatResultDead) != 0 ? 1 : 0;
}

int critter_is_crippled(Object* critter) {
  if (!critter_is_critter(critter)) return 0;
  return (critter->data.critter.combat.results & kResultCrippled) != 0 ? 1 : 0;
}

int critter_is_prone(Object* critter) {
  if (!critter_is_critter(critter)) return 0;
  if ((critter->data.critter.combat.results &
       (kCombatResultKnockedOut | kCombatResultKnockedDown)) != 0)
    return 1;
  const int anim = art_fid_anim(critter->fid);
  // The flags may be gone while the figure still lies there, so the animation counts too. The
  // ranges include the falls 20 and 21, the lying poses 48 and 49 and the death poses 62 and 63.
  return (anim >= 20 && anim <= 35) || (anim >= 48 && anim <= 63) ? 1 : 0;
}

int critter_combat_status_04(Object* critter) {
  if (!critter_is_critter(critter)) return 0;
  return (critter->data.critter.combat.combat_state & kCombatStatusBit04) != 0 ? 1 : 0;
}

int critter_is_overloaded(Object* critter) {
  if (!critter_is_critter(critter)) return 0;
  // Carrying exactly the limit is still allowed.
  return item_total_weight(critter) > stat_get_value(critter, kStatCarryWeight) ? 1 : 0;
}

int critter_movement_cost(Object* critter, int hexes) {
  if (!critter_is_critter(critter)) return 0;
  const int32_t results = critter->data.critter.combat.results;
  const bool left = (results & kResultLeftLeg) != 0;
  const bool right = (results & kResultRightLeg) != 0;
  // One crippled leg makes each hex cost 4 and two make it cost 8, so 3 hexes cost 3, 12 or 24.
  const int64_t factor = left && right ? 8 : (left || right ? 4 : 1);
  return stat_clamp_int(int64_t(hexes) * factor);
}

namespace {
// Context that critter_area_is_safe passes through obj_for_each. safe starts true and can only
// turn false.
struct SafetyWalk {
  int elevation;
  bool rest_allowed;
  bool safe;
};

void check_safety(Object* object, void* context) {
  auto* walk = static_cast<SafetyWalk*>(context);
  if (!walk->safe || object == obj_dude || !critter_is_critter(object)) return;
  // Only living critters on the player's elevation count.
  if (object->elevation != walk->elevation || critter_is_dead(object) != 0) return;
  if (object->data.critter.combat.who_hit_me == obj_dude) walk->safe = false;
  // Where the map doesn't allow rest, a living critter of another team is enough to fail, even if
  // the player never hit it.
  if (!walk->rest_allowed && object->data.critter.combat.team != obj_dude->data.critter.combat.team)
    walk->safe = false;
}
}  // namespace

int critter_area_is_safe() {
  if (obj_dude == nullptr) return 1;
  SafetyWalk walk{obj_dude->elevation, wmCurrentMapCanRest(obj_dude->elevation) != 0, true};
  obj_for_each(check_safety, &walk);
  return walk.safe ? 1 : 0;
}

int critter_proto_flag_test(int pid, int mask) {
  CritterProtoData* data = data_of_pid(pid);
  // Returns the masked bits themselves, not 0 or 1. These three functions take a mask, while the
  // player flag functions take a bit number from 0 to 31 in the same flags word.
  return data != nullptr ? data->flags & mask : 0;
}

void critter_proto_flag_set(int pid, int mask) {
  if (CritterProtoData* data = data_of_pid(pid); data != nullptr) data->flags |= mask;
}

void critter_proto_flag_clear(int pid, int mask) {
  if (CritterProtoData* data = data_of_pid(pid); data != nullptr) data->flags &= ~mask;
}

// Player flags and sneaking ----------------------------------------------------------------

void critter_player_flag_set(int flag) {
  CritterProtoData* data = player_data();
  if (data == nullptr || flag < 0 || flag >= 32) return;
  // Done in unsigned arithmetic so that bit 31 can be set without shifting into the sign of an
  // int.
  data->flags = int32_t(uint32_t(data->flags) | (1u << flag));
  if (flag == kPlayerFlagSneak && obj_dude != nullptr) {
    // One chain of checks at a time.
    queue_remove_object_type(obj_dude, kQueueSneak);
    // Rolls at once, so the sneak result is fresh as soon as the flag is on. This call also queues
    // the next check.
    critter_sneak_check(obj_dude, nullptr);
  }
  refresh_indicators();
}

void critter_player_flag_clear(int flag) {
  CritterProtoData* data = player_data();
  if (data == nullptr || flag < 0 || flag >= 32) return;
  // Clearing the sneak flag must also remove the queued check: critter_sneak_check doesn't test
  // the flag and would keep queueing itself.
  data->flags = int32_t(uint32_t(data->flags) & ~(1u << flag));
  if (flag == kPlayerFlagSneak && obj_dude != nullptr)
    queue_remove_object_type(obj_dude, kQueueSneak);
  refresh_indicators();
}

void critter_player_flag_toggle(int flag) {
  if (critter_player_flag_test(flag) != 0) {
    critter_player_flag_clear(flag);
  } else {
    critter_player_flag_set(flag);
  }
}

int critter_player_flag_test(int flag) {
  CritterProtoData* data = player_data();
  if (data == nullptr || flag < 0 || flag >= 32) return 0;
  return (uint32_t(data->flags) & (1u << flag)) != 0 ? 1 : 0;
}

int critter_sneak_succeeded() {
  return critter_player_flag_test(kPlayerFlagSneak) != 0 ? sneak_succeeded : 0;
}

void critter_set_sneak_succeeded(int succeeded) { sneak_succeeded = succeeded != 0 ? 1 : 0; }

int critter_sneak_check(Object* /*critter*/, void* /*data*/) {
  if (obj_dude == nullptr) return 0;
  GameTime delay = kSneakSuccessDelay;
  // A success holds for 600 ticks. After a failure the next try comes sooner the higher the skill:
  // 100 ticks above 250, but 600 at 80 or less.
  if (skill_roll(obj_dude, kSkillSneak, 0, nullptr) >= ROLL_SUCCESS) {
    sneak_succeeded = 1;
  } else {
    sneak_succeeded = 0;
    const int level = skill_level(obj_dude, kSkillSneak);
    delay = kSneakDelayDefault;
    for (const SneakDelay& row : kSneakDelays) {
      if (level > row.above) {
        delay = row.ticks;
        break;
      }
    }
  }
  queue_add(delay, obj_dude, nullptr, kQueueSneak);
  return 0;
}

int critter_sneak_map_change(Object* /*critter*/, void* /*data*/) {
  // Goes through the flag function, so the chain of queued checks ends together with the flag.
  critter_player_flag_clear(kPlayerFlagSneak);
  return 1;
}

// Others -----------------------------------------------------------------------------------

int critter_set_who_hit_me(Object* critter, Object* attacker) {
  if (critter == nullptr) return -1;
  // The attacker's combat data is read below, so an object whose art isn't a critter's is refused.
  if (attacker != nullptr && art_fid_type(attacker->fid) != kArtCritters) return -1;
  if (!critter_is_critter(critter)) return 0;
  if (attacker == nullptr) {
    critter->data.critter.combat.who_hit_me = nullptr;
    return 0;
  }
  if (attacker->data.critter.combat.team == critter->data.critter.combat.team) {
    // A hit from the critter's own team is overlooked on a successful intelligence roll at -1. If
    // the roll fails, two party members still don't turn on each other.
    if (stat_roll(critter, kStatIntelligence, -1, nullptr) >= ROLL_SUCCESS) return 0;
    if (partyMemberIsInParty(critter) != 0 && partyMemberIsInParty(attacker) != 0) return 0;
  }
  critter->data.critter.combat.who_hit_me = attacker;
  if (attacker == obj_dude) reaction_set(critter, -3);
  return 0;
}

int critter_rest_heal(Object* critter, int hours) {
  if (!critter_is_critter(critter)) return -1;
  // Whole blocks of three hours count: 8 hours give 8 / 3 = 2 blocks and 28 points, 2 hours give
  // none. critter_adjust_hit_points caps the result at the maximum.
  if (critter->data.critter.hp < stat_get_value(critter, kStatMaxHitPoints) && hours > 0)
    critter_adjust_hit_points(critter,
                              stat_clamp_int(int64_t(kRestHealPerThreeHours) * (hours / 3)));
  critter->data.critter.combat.combat_state &= ~kCombatStatusBit04;
  return 0;
}

// Timed events -----------------------------------------------------------------------------

int critter_knockout_wake(Object* critter, void* /*data*/) {
  if (!critter_is_critter(critter) || critter_is_dead(critter) != 0) return 0;
  CombatData& combat = critter->data.critter.combat;
  // Both bits are cleared and knocked down is set again, so the critter is awake but still on the
  // ground.
  combat.results &= ~(kCombatResultKnockedOut | kCombatResultKnockedDown);
  combat.results |= kCombatResultKnockedDown;
  if (isInCombat() != 0) {
    // In combat the critter is only marked as knocked down. Outside combat it gets up at once.
    combat.combat_state |= kCombatStatusKnockedDown;
  } else {
    anim_get_up(critter);
  }
  return 0;
}

int critter_knockout_map_change(Object* critter, void* /*data*/) {
  if (!critter_is_critter(critter)) return 1;
  critter->data.critter.combat.results &= ~(kCombatResultKnockedOut | kCombatResultKnockedDown);
  const int fid = critter->fid;
  // Puts the critter straight into the standing pose without playing an animation. Art type,
  // index, weapon and rotation are carried over from the old id.
  obj_change_fid(critter,
                 art_id(art_fid_type(fid), art_fid_index(fid), kAnimStand, art_fid_weapon(fid),
                        art_fid_rotation(fid)),
                 nullptr);
  return 1;
}

int critter_poison_event(Object* critter, void* /*data*/) {
  if (critter == nullptr || critter != obj_dude) return 0;
  // This also queues the next tick while poison remains. Starting at 5 the level goes 3, 1, cured,
  // so three ticks cost 3 hit points.
  critter_adjust_poison(critter, -2);
  critter_adjust_hit_points(critter, -1);
  intface_update_hit_points(0);
  show_misc(kMsgPoisonTick);
  // Answers 1 once the player is down to 5 hit points or fewer.
  return critter_get_hit_points(critter) <= 5 ? 1 : 0;
}

int critter_radiation_event(Object* critter, void* data) {
  auto* event = static_cast<RadiationEvent*>(data);
  if (event == nullptr) return 0;
  if (event->undo == 0) {
    // The pending effects go before the new one: undo events undo at once.
    int undo_levels[16];
    // Levels are copied out first, because the removal below takes the queued events away before
    // their effects are undone.
    int count = 0;
    for (auto* other = static_cast<RadiationEvent*>(queue_find_first(critter, kQueueRadiation));
         other != nullptr;
         other = static_cast<RadiationEvent*>(queue_find_next(critter, kQueueRadiation))) {
      if (other->undo != 0 && count < int(std::size(undo_levels)))
        undo_levels[count++] = other->level;
    }
    // Also drops new effects still waiting in the queue. The event being handled is read after
    // this, so it must no longer be in the queue itself.
    queue_remove_object_type(critter, kQueueRadiation);
    for (int i = 0; i < count; ++i) critter_apply_radiation_effect(critter, undo_levels[i], 1);
    // The undo event carries the same level, so after 7 days exactly this row of the table is
    // reversed.
    queue_radiation(kRadiationUndoDelay, critter, event->level, 1);
  }
  critter_apply_radiation_effect(critter, event->level, event->undo);
  return 1;
}

int critter_radiation_event_read(XFile* stream, void** data) {
  *data = nullptr;
  int32_t words[2];
  if (!read_words(stream, words, 2)) return -1;
  // Values out of range are dropped with a null event and a result of 0, so loading can go on;
  // critter_radiation_event ignores a null event. Only a failed read or allocation gives -1.
  if (words[0] < 0 || words[0] > 6 || (words[1] != 0 && words[1] != 1)) {
    debug_printf("\nQUEUE: radiation event {%d, %d} dropped: out of range\n", int(words[0]),
                 int(words[1]));
    return 0;
  }
  RadiationEvent* event = new_radiation_event(words[0], words[1]);
  if (event == nullptr) return -1;
  *data = event;
  return 0;
}

int critter_radiation_event_write(XFile* stream, void* data) {
  auto* event = static_cast<RadiationEvent*>(data);
  if (event == nullptr) return -1;
  const int32_t words[2] = {event->level, event->undo};
  return write_words(stream, words, 2) ? 0 : -1;
}

// Decides by the type in the pid, not by the art, and accepts null. Other functions here rely on
// it as their null check before they touch data.critter.
bool critter_is_critter(const Object* object) {
  return object != nullptr && proto_type(object->pid) == kObjTypeCritter;
}

// Like data_of_pid, but starts from an object. The block is the shared prototype's, not the
// critter's own hit points or combat state, which are in the object.
CritterProtoData* critter_proto_data(Object* critter) {
  if (!critter_is_critter(critter)) return nullptr;
  Proto* proto = nullptr;
  if (proto_ptr(critter->pid, &proto) == -1 || proto == nullptr) return nullptr;
  return &proto->critter.data;
}
