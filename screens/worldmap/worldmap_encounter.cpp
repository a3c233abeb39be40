/*
 * Decides when a travelling party meets a random encounter, and fills the encounter's map with
 * critters once it is loaded. During travel, a check paced by the clock rolls against the
 * terrain's chance, picks a table entry whose conditions hold, blinks the marker and lets a good
 * scout turn the meeting into a yes/no question. The pick lives in the shared world map state as
 * table, entry and map indexes, and the set-up later reads them back, so it must run after the
 * pick and with that same map current. Set-up walks the entry's groups, places each group's
 * critters along a formation kept in one file-wide variable, and requests fights between
 * neighbouring groups.
 */
#include "screens/worldmap/worldmap_encounter.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "files/config.h"
#include "files/message.h"
#include "files/textfmt.h"
#include "game/game.h"
#include "game/game_input.h"
#include "game/gametime.h"
#include "game/roll.h"
#include "game/scripts.h"
#include "platform/color.h"
#include "platform/debug.h"
#include "platform/input.h"
#include "rules/combat.h"
#include "rules/combat_ai.h"
#include "rules/critter.h"
#include "rules/item.h"
#include "rules/party_member.h"
#include "rules/perk.h"
#include "rules/protinst.h"
#include "rules/skill.h"
#include "rules/stat.h"
#include "screens/worldmap/worldmap.h"
#include "screens/worldmap/worldmap_state.h"
#include "screens/worldmap/worldmap_tables.h"
#include "screens/worldmap/worldmap_view.h"
#include "ui/dbox.h"
#include "ui/inven.h"
#include "ui/monitor.h"
#include "world/map.h"
#include "world/map_file.h"
#include "world/object.h"
#include "world/proto.h"
#include "world/tile.h"

namespace {

// Pacing of the check.
constexpr uint32_t kCheckIntervalMs = 1500;
// Measured per axis from the place of the last encounter, in world pixels.
constexpr int kMoveMin = 3;
// The one-time encounter on a map of its own, after this many whole days.
constexpr int kForcedMap = 149;
// Compared with "greater than", so the encounter first becomes due when 36 whole days have passed.
constexpr int kForcedAfterDays = 35;
// Ten ticks a second over 86400 seconds.
constexpr int kTicksPerDay = 864000;
// The blinking marker: so many changes of look, each shown this long.
constexpr int kBlinkCount = 7;
constexpr uint32_t kBlinkMs = 200;
constexpr int kLookSpecial = 2;
// Avoidance.
constexpr int kMotionSensorPid = 59;
constexpr int kMotionSensorBonus = 20;
constexpr int kAvoidCap = 95;
constexpr int kExperienceMessage = 8500;
constexpr size_t kExperienceTextMax = 110;
// The question.
constexpr int kMessageTitle = 2999;
constexpr int kMessageEncounterFirst = 3000;
// Spacing of the text blocks: an entry index of 50 or more would read the texts of the next table.
constexpr int kMessagesPerTable = 50;
constexpr int kMessageEncountered = 2998;
constexpr int kBoxX = 169;
constexpr int kBoxY = 116;
// The pick.
constexpr int kPerkLuckBig = 41;
constexpr int kPerkLuckSmall = 47;
constexpr int kPerkScout = 45;
constexpr int kDifficultyShift = 5;
// The groups.
constexpr int kSceneryMax = 3;
constexpr int kPartyCrowd = 2;
constexpr int kCrowdBonus = 2;
constexpr int kDifficultyCount = 2;
constexpr int kMoneyPid = 41;
constexpr int kPerkFortune = 20;
constexpr int kPerkSharpEye = 80;
constexpr int kSharpEyeBonus = 3;
constexpr int kCritterScriptType = 4;
constexpr int kRightHand = 1;
constexpr int kRelationAmbush = 1;
constexpr int kRelationFighting = 2;
constexpr int kMaxDamage = 500;
// Formations.
constexpr int kTileTries = 26;
constexpr int kFormationReach = 25;

enum Difficulty { kEasy, kNormal, kHard };

// The order matters: these values index both a sub-tile's frequency words and kCarReduction.
enum Period { kMorning, kAfternoon, kNight };

// The car takes so many points off the chance by period.
constexpr int kCarReduction[] = {40, 30, 0};

// One arm of a formation. The direction is a hex direction 0 to 5, and turn is added to it modulo
// 6, so 1 turns one way and 5 turns one step the other way.
struct FormationSide {
  int direction;
  int tile;
  int turn;
};

// Progress of the formation being laid out: both arms, the number of candidates tried so far
// (blocked ones included), the arm that moves next, and the start tile from which the reach is
// measured.
struct Formation {
  FormationSide sides[2];
  int placed;
  int side;
  int centre;
};

// wmFormationStart resets this and wmSetupRndNextTileNum advances it. It carries over from one
// critter type to the next within a group, so later types continue the shape instead of starting
// on top of the earlier ones.
Formation formation;

// Read from the preferences on every call, so a changed setting takes effect at the next check or
// set-up. A missing value counts as normal.
int difficulty() {
  int value = kNormal;
  if (config_get_value(&game_config, "preferences", "game_difficulty", &value) != 1) {
    value = kNormal;
  }
  return value;
}

// The bounds are clock readings as hhmm: 0601 to 1159 is morning and 1200 to 1759 afternoon.
// Exactly 0600 still counts as night, and so does 1800.
int period_of_day() {
  const int hhmm = game_time_hhmm();
  if (hhmm >= 601 && hhmm <= 1199) return kMorning;
  if (hhmm >= 1200 && hhmm <= 1799) return kAfternoon;
  return kNight;
}

// The division drops the started day: 3000000 ticks / 864000 gives 3.
int whole_days() { return static_cast<int>(game_time_ticks() / kTicksPerDay); }

// The world tile under a world position, null outside the world.
WorldTile* tile_at(int x, int y) {
  WmTables& t = wm_tables();
  if (x < 0 || y < 0 || x >= wm_world_width() || y >= wm_world_height()) return nullptr;
  // Tiles are stored row by row. With 4 tiles to a row, a position in column 2 of row 1 gives
  // index 1 * 4 + 2 = 6.
  const int n = t.num_horizontal_tiles;
  const size_t index = size_t(y / kWmTileHeight * n + x / kWmTileWidth % n);
  return index < t.tiles.size() ? &t.tiles[index] : nullptr;
}

const EncounterTable* table_at(int table) {
  const auto& tables = wm_tables().tables;
  return table >= 0 && size_t(table) < tables.size() ? &tables[size_t(table)] : nullptr;
}

// The entry chosen by the last pick, found again from the indexes in the state. It is null when
// nothing is picked (-1) or an index does not fit the tables, so callers test it before use.
const EncounterEntry* rolled_entry() {
  const WmState& s = wm_state();
  const EncounterTable* table = table_at(s.encounter_table);
  if (table == nullptr || s.encounter_entry < 0 || s.encounter_entry >= table->entry_count) {
    return nullptr;
  }
  return &table->entries[s.encounter_entry];
}

EncBaseType* base_at(int base) {
  auto& bases = wm_tables().base_types;
  return base >= 0 && size_t(base) < bases.size() ? &bases[size_t(base)] : nullptr;
}

// Drops the pick and hides the marker. The place of the last encounter and the entry's spent
// counter stay as they are, so a declined encounter still holds off the next one and still uses up
// one of its limited occurrences.
void forget_encounter() {
  WmState& s = wm_state();
  s.marker_shown = 0;
  s.encounter_map = -1;
  s.encounter_table = -1;
  s.encounter_entry = -1;
}

// Table 2, entry 7 gives message 3000 + 50 * 2 + 7 = 3107. It needs a valid pick, since both
// indexes go into the number unchecked.
const char* encounter_text() {
  const WmState& s = wm_state();
  return wmMessageText(kMessageEncounterFirst + kMessagesPerTable * s.encounter_table +
                       s.encounter_entry);
}

// The motion sensor counts only carried loose, not packed in a container.
bool carries_motion_sensor() {
  if (obj_dude == nullptr) return false;
  for (int i = 0; i < obj_dude->inventory_count; ++i) {
    const Object* item = obj_dude->inventory[i].item;
    if (item != nullptr && item->pid == kMotionSensorPid) return true;
  }
  return false;
}

// Catching sight of the encounter first gives experience, the better the
// scouting the less.
void give_avoidance_experience(int amount) {
  MessageListItem item{};
  const char* format = getmsg(&game_misc_messages, &item, kExperienceMessage);
  const std::string text = text_format(format, {text_arg(amount)});
  // The length is tested before printing; a text of 110 characters or more is only logged, while
  // the experience is given either way.
  if (text.size() < kExperienceTextMax) {
    monitor_print(text.c_str());
  } else {
    debug_printf("WorldMap: Error: Rnd Encounter string too long!");
  }
  debug_printf("WorldMap: Giving Player [%d] Experience For Catching Rnd Enc", amount);
  stat_pc_add_experience(amount);
}

// 1 when the encounter may be avoided: the party's best scout saw it first.
bool avoided() {
  int s = partyMemberHighestSkillLevel(kSkillTravel);
  if (carries_motion_sensor()) s += kMotionSensorBonus;
  // The cap comes before the terrain's modifier, so the modifier can still lift the total above
  // 95. Skill 60 with a sensor gives 80, and with modifier 0 a roll of 1 to 79 succeeds and earns
  // 100 - 80 = 20 points.
  s = std::min(s, kAvoidCap);
  const WorldTile* tile = tile_at(wm_state().x, wm_state().y);
  const int mod = tile != nullptr ? tile->encounter_difficulty : 0;
  s += mod;
  debug_printf("\nEncounter Difficulty Mod: %d", mod);
  if (random_between(1, 100) >= s) return false;
  // A total of 100 or more beats every roll from 1 to 100, and it earns nothing, because the award
  // would be zero or negative.
  if (s < 100) give_avoidance_experience(100 - s);
  return true;
}

// The special entry's place: its area's circle moves to the party.
void place_special_area() {
  const WmState& s = wm_state();
  int area = 0;
  // The search gives area 0 when no area has an entrance to the map, and area 0 never moves.
  wmAreaOfMap(s.encounter_map, &area);
  int marker_w = 0, marker_h = 0, circle_w = 0, circle_h = 0;
  wmMarkerSize(&marker_w, &marker_h);
  wmAreaCircleSize(area, &circle_w, &circle_h);
  wmAreaSetPosition(area, s.x + marker_w / 2 + circle_w / 2, s.y + marker_h / 2 + circle_h / 2);
  const auto& areas = wm_tables().areas;
  // A locked area keeps its present visibility; the call passes no force either.
  if (size_t(area) < areas.size() && areas[size_t(area)].lock_state != 1) {
    wmAreaSetVisible(area, 1, 0);
  }
}

// The marker changes its look seven times; -1 when a redraw failed.
int blink_marker(bool special) {
  WmState& s = wm_state();
  for (int i = 0; i < kBlinkCount; ++i) {
    // A special encounter swaps looks 2 and 1, an ordinary one 0 and 1. The caller sets the first
    // look, and the starting value must match the kind: 3 - 0 would give look 3. After seven
    // changes both kinds rest on look 1.
    s.blink = special ? 3 - s.blink : 1 - s.blink;
    if (wmRefreshView() == -1) return -1;
    input_hold_ms(get_time(), kBlinkMs);
  }
  return 0;
}

// The yes/no question of an encounter that may be avoided: 1 to enter it.
int ask_to_enter() {
  const int color = color_table[color_rgb555(31, 18, 8)];
  const char* title = wmMessageText(kMessageTitle);
  const char* line = encounter_text();
  const char* body[] = {line != nullptr ? line : ""};
  // Only the answer 1 enters. Any other result counts as a refusal and drops the pick, so the
  // journey goes on without a marker.
  if (dialog_out(title != nullptr ? title : "", body, 1, kBoxX, kBoxY, color, nullptr, color,
                 kDialogYesNo | kDialogBigFrame) == 1) {
    return 1;
  }
  forget_encounter();
  return 0;
}

int forced_encounter() {
  WmState& s = wm_state();
  // Marked as done before the map is loaded, so a failed load is not tried again at the next
  // check.
  s.forced_done = 1;
  // With no encounter map set, wmSetupRandomEncounter adds no critters to this map.
  s.encounter_map = -1;
  // The car is left at the area of the forced map, as the party enters that map from it.
  if (s.in_car != 0) wmAreaOfMap(kForcedMap, &s.car_area);
  if (map_load_by_index(kForcedMap) == -1) {
    debug_printf("\nWorldMap: Error: the map %d could not be loaded", kForcedMap);
    return 0;
  }
  return 1;
}

}  // namespace

// Gives 1 when the party is to enter a map, 0 when travel goes on and -1 when a redraw failed. For
// an ordinary encounter the map to enter is left in encounter_map and is not loaded here; for the
// forced one encounter_map is -1 and the map has already been loaded.
int wmRandomEncounterCheck() {
  WmState& s = wm_state();
  const uint32_t now = get_time();
  if (now - s.last_check < kCheckIntervalMs) return 0;
  // Noted before the other tests, so a check that ends early also waits a full 1.5 seconds for the
  // next.
  s.last_check = now;
  if (std::abs(s.x - s.last_encounter_x) < kMoveMin ||
      std::abs(s.y - s.last_encounter_y) < kMoveMin) {
    return 0;
  }
  int area = -1;
  // Inside an area's circle nothing happens, not even the forced encounter, which is tested after
  // this.
  if (wmAreaAtPosition(s.x, s.y, &area) == 0 && area != -1) return 0;
  if (s.forced_done == 0 && whole_days() > kForcedAfterDays) return forced_encounter();
  SubTile* sub = nullptr;
  if (wmSubTileAt(s.x, s.y, &sub) == -1) return 0;
  const int period = period_of_day();
  const WmTables& t = wm_tables();
  const int word = sub->frequency[period];
  // The sub-tile holds an index into the table of frequencies, not a percentage. An index outside
  // that table means no encounters.
  int chance = word >= 0 && word < kWmFrequencyCount ? t.frequency[word] : 0;
  if (chance > 0 && chance < 100) {
    const int level = difficulty();
    // Whole-number division: a chance of 40 shifts by 2, to 38 on easy and 42 on hard, and a
    // chance below 15 does not shift. Chances of 0 and 100 are left alone by the test above, so
    // difficulty cannot change them.
    if (level == kEasy) chance -= chance / 15;
    if (level == kHard) chance += chance / 15;
  }
  const int roll = random_between(0, 100);
  // The roll is kept, because the question of avoiding the encounter compares the reduced chance
  // with this same number.
  if (roll >= chance) return 0;
  wmPickEncounter();
  const EncounterEntry* entry = rolled_entry();
  if (entry == nullptr || s.encounter_map == -1) {
    forget_encounter();
    return 0;
  }
  s.marker_shown = 1;
  s.blink = 0;
  const bool special = (entry->flags & kWmEntrySpecial) != 0;
  if (special) {
    s.blink = kLookSpecial;
    place_special_area();
  }
  if (blink_marker(special) == -1) return -1;
  // Lowering the chance after the encounter has happened does not cancel it, but makes it easier
  // to refuse. With chance 50 and roll 20 in the morning, the car leaves 10, which is not above
  // 20, so the player is asked without a scouting roll and without experience. On foot the chance
  // is still above the roll, so scouting decides.
  if (s.in_car != 0) chance -= kCarReduction[period];
  const bool optional = chance > roll ? avoided() : true;
  // Noted whether or not the party enters, so a refused encounter also keeps the next one at a
  // distance.
  s.last_encounter_x = s.x;
  s.last_encounter_y = s.y;
  if (!optional) return 1;
  return ask_to_enter();
}

int wmEncounterMarkerLook() {
  const WmState& s = wm_state();
  return s.marker_shown != 0 ? s.blink : -1;
}

// Chooses an entry from the table of the party's sub-tile and leaves table, entry and map in the
// state. All three are cleared first, so an early return reads as no pick. The map may stay -1
// even with an entry chosen, so the caller tests both.
void wmPickEncounter() {
  WmState& s = wm_state();
  s.encounter_table = -1;
  s.encounter_entry = -1;
  s.encounter_map = -1;
  SubTile* sub = nullptr;
  if (wmSubTileAt(s.x, s.y, &sub) == -1) return;
  WmTables& t = wm_tables();
  if (sub->table < 0 || size_t(sub->table) >= t.tables.size()) return;
  EncounterTable& table = t.tables[size_t(sub->table)];
  int candidates[kWmEntryMax];
  int count = 0;
  int total = 0;
  for (int e = 0; e < table.entry_count; ++e) {
    const EncounterEntry& entry = table.entries[e];
    // A condition on the number of critters passes here, as no group exists yet (-1). A counter of
    // 0 is used up; a negative one is never lowered, so such an entry has no limit.
    if (wmEvalConditions(&entry.condition, -1) != 0 && entry.counter != 0) {
      candidates[count++] = e;
      total += entry.chance;
    }
  }
  if (count == 0) {
    debug_printf("\nWorldMap: no encounter of table %d can happen here", sub->table);
    return;
  }
  // A weighted pick, with the roll then shifted by luck and perks. Higher rolls reach entries
  // later in the table, so the order of the entries matters as well as their chances.
  int roll = random_between(0, total);
  if (obj_dude != nullptr) {
    roll += stat_get_value(obj_dude, kStatLuck) - 5;
    if (perk_level(obj_dude, kPerkLuckBig) != 0) roll += 2;
    if (perk_level(obj_dude, kPerkLuckSmall) != 0) roll += 1;
    if (perk_level(obj_dude, kPerkScout) != 0) roll += 1;
  }
  const int level = difficulty();
  // Easy moves the roll up but not past the total; hard moves it down but not below 0.
  if (level == kEasy) roll = std::min(roll + kDifficultyShift, total);
  if (level == kHard) roll = std::max(roll - kDifficultyShift, 0);
  // The last candidate catches a roll at or above the sum of the chances, which luck can cause.
  // With chances 30, 20 and 50, a roll of 45 fails against 30, leaves 15 and picks the second; a
  // roll of 103 leaves 53 and falls through to the last. A negative roll takes the first.
  int chosen = candidates[count - 1];
  for (int i = 0; i < count; ++i) {
    const int chance = table.entries[candidates[i]].chance;
    if (roll < chance) {
      chosen = candidates[i];
      break;
    }
    roll -= chance;
  }
  EncounterEntry& entry = table.entries[chosen];
  if (entry.counter > 0) --entry.counter;
  s.encounter_table = sub->table;
  s.encounter_entry = chosen;
  // The most specific source wins: the entry's own map, then a random one of the table's, then a
  // random one of the terrain's.
  if (entry.map != -1) {
    s.encounter_map = entry.map;
  } else if (table.map_count > 0) {
    s.encounter_map = table.maps[random_between(0, table.map_count - 1)];
  } else if (sub->terrain >= 0 && size_t(sub->terrain) < t.terrains.size() &&
             t.terrains[size_t(sub->terrain)].map_count > 0) {
    const TerrainType& terrain = t.terrains[size_t(sub->terrain)];
    s.encounter_map = terrain.maps[random_between(0, terrain.map_count - 1)];
  } else {
    debug_printf("\nWorldMap: no map for the encounter %d of table %d", chosen, sub->table);
  }
}

// The set-up ------------------------------------------------------------------------------

namespace {

void start_fight(Object* attacker, Object* target) {
  CombatStartInfo attack{};
  attack.attacker = attacker;
  attack.target = target;
  attack.min_damage = 0;
  attack.max_damage = kMaxDamage;
  scripts_request_combat_locked(&attack);
}

bool is_critter(const Object* object) {
  return object != nullptr && (object->pid >> 24) == kObjTypeCritter;
}

// Equips one critter with one item line; -1 when the item cannot be made
// or carried.
int give_item(Object* critter, const EncItem& line) {
  const int quantity = line.min == line.max ? line.max : random_between(line.min, line.max);
  // A rolled quantity of 0 is a success: the critter simply goes without this item.
  if (quantity == 0) return 0;
  Object* item = nullptr;
  if (obj_pid_new(&item, line.pid) == -1) return -1;
  int amount = quantity;
  if (line.pid == kMoneyPid && obj_dude != nullptr && perk_level(obj_dude, kPerkFortune) != 0) {
    // Doubled in 64 bits and then capped, so a large amount cannot turn negative.
    amount = static_cast<int>(std::min<int64_t>(int64_t(amount) * 2, INT32_MAX));
  }
  if (item_add(critter, item, amount) == -1) {
    obj_destroy(item, nullptr);
    return -1;
  }
  if (obj_disconnect(item, nullptr) == -1) return -1;
  // A failed wield is only logged, since the critter already carries the item by then.
  if (line.wielded != 0 && inven_wield_animated(critter, item, kRightHand) == -1) {
    debug_printf("\nERROR: wmSetupCritterObjs: Inven Wield Failed: %d on %s: Critter Fid: %d",
                 item->pid, critter_name(critter), critter->fid);
  }
  return 0;
}

// One critter of a critter type; -1 when an object cannot be made.
int place_critter(int formation_kind, const EncCritterType& type, int tile, Object** first) {
  Object* critter = nullptr;
  if (obj_pid_new(&critter, type.pid) == -1) return -1;
  if (*first == nullptr && is_critter(critter)) *first = critter;
  if (type.team != -1 && is_critter(critter)) critter->data.critter.combat.team = type.team;
  // A script named by the type replaces the one the new object came with, which is removed first
  // so that only one stays attached. The table's script numbers are one higher than the index
  // passed on.
  if (type.script != -1) {
    if (critter->sid != -1) {
      scr_remove(critter->sid);
      critter->sid = -1;
    }
    obj_attach_script(critter, kCritterScriptType, type.script - 1);
  }
  // Scattered critters may settle near the tile, while the other formations need the exact tile to
  // keep their shape.
  if (formation_kind == kWmFormationSurrounding) {
    obj_place_near(critter, tile, 0, 0);
  } else {
    obj_move_to_tile(critter, tile, map_elevation, nullptr);
  }
  if (obj_dude != nullptr) {
    obj_set_rotation(critter, tile_direction(critter->tile, obj_dude->tile), nullptr);
  }
  for (int i = 0; i < type.item_count; ++i) {
    if (give_item(critter, type.items[i]) == -1) return -1;
  }
  if ((type.flags & kWmCritterDead) != 0 && is_critter(critter)) critter_kill(critter, -1, 0);
  return 0;
}

// The formation's next candidate for one critter type.
int next_candidate(const EncBaseType& base, const EncCritterType& type) {
  Formation& f = formation;
  FormationSide& side = f.sides[f.side];
  const bool first = f.placed == 0;
  switch (base.formation) {
    case kWmFormationSurrounding: {
      int d = type.distance;
      // Without a set distance the critters appear about as far off as the player can perceive:
      // Perception 6 gives 4 to 8 hexes, or 7 to 11 with the perk.
      if (d == 0 && obj_dude != nullptr) {
        d = stat_get_value(obj_dude, kStatPerception) + random_between(-2, 2);
        if (perk_level(obj_dude, kPerkSharpEye) != 0) d += kSharpEyeBonus;
        d = std::max(d, 0);
      }
      FormationSide& lead = f.sides[0];
      const int from = obj_dude != nullptr ? obj_dude->tile : lead.tile;
      const int base_tile =
          type.tile != -1 ? type.tile : tile_in_direction(from, lead.direction, d);
      // Turned once for each candidate, so successive critters come from different sides of the
      // player.
      lead.direction = (lead.direction + 1) % 6;
      // Scatters the tile by up to half the distance in a random direction: with 8 hexes, by 0 to
      // 4.
      const int count = random_between(0, d / 2);
      const int direction = (lead.direction + random_between(0, 5)) % 6;
      return tile_in_direction(base_tile, direction, count);
    }
    case kWmFormationStraightLine:
    case kWmFormationDoubleLine: {
      if (first) return side.tile;
      // Two legs, one and two turns away from the facing, add up to a step square across it.
      // Facing 0, one arm goes in directions 1 and 2 and the other in 5 and 4, so the line grows
      // on both sides in turn.
      const int one = (side.direction + side.turn) % 6;
      const int step = tile_in_direction(side.tile, one, base.spacing);
      side.tile = tile_in_direction(step, (one + side.turn) % 6, base.spacing);
      f.side = 1 - f.side;
      return side.tile;
    }
    case kWmFormationWedge:
    case kWmFormationCone: {
      if (first) return side.tile;
      // The arms start one turn either side of the facing: directions 1 and 5 for facing 0, so a
      // wedge reaches towards the player. Adding 3 reverses them to 4 and 2, and a cone opens away
      // from the player.
      const int extra = base.formation == kWmFormationCone ? 3 : 0;
      side.tile =
          tile_in_direction(side.tile, (side.direction + side.turn + extra) % 6, base.spacing);
      f.side = 1 - f.side;
      return side.tile;
    }
    case kWmFormationHuddle:
    default: {
      FormationSide& lead = f.sides[0];
      if (first) return lead.tile;
      // Turning once before each step walks a hexagon around the group, closing on the start tile
      // after six steps on open ground.
      lead.direction = (lead.direction + 1) % 6;
      lead.tile = tile_in_direction(lead.tile, lead.direction, base.spacing);
      return lead.tile;
    }
  }
}

}  // namespace

// Must run before wmSetupRndNextTileNum for each group, or the new group would continue the old
// one's shape. A surrounding formation centres on the player; the others begin at a random start
// point of the current map, or at the player's tile when the map has none, and face the player.
int wmFormationStart(int base_index) {
  const EncBaseType* base = base_at(base_index);
  if (base == nullptr) return -1;
  Formation& f = formation;
  // Both arms begin alike and differ only in turn: 1 for one, 5 (one step back modulo 6) for the
  // other.
  f = Formation{{{0, -1, 1}, {0, -1, 5}}, 0, 0, -1};
  const int dude_tile = obj_dude != nullptr ? obj_dude->tile : -1;
  if (base->formation == kWmFormationSurrounding) {
    f.sides[0].tile = dude_tile;
    f.sides[0].direction = random_between(0, 5);
  } else {
    int start = dude_tile;
    const auto& maps = wm_tables().maps;
    const int map = map_get_index();
    if (map >= 0 && size_t(map) < maps.size() && maps[size_t(map)].start_count > 0) {
      const MapInfo& info = maps[size_t(map)];
      start = info.starts[random_between(0, info.start_count - 1)].tile;
    }
    for (FormationSide& side : f.sides) {
      side.tile = start;
      side.direction = tile_direction(start, dude_tile);
    }
  }
  f.centre = f.sides[0].tile;
  if (base->formation < kWmFormationSurrounding || base->formation > kWmFormationHuddle) {
    debug_printf("\nERROR: wmSetupCritterObjs: invalid Formation Type!");
    return -1;
  }
  return 0;
}

// Steps the formation until it meets a tile the player can reach, and gives -1 when it runs too
// far or too long.
int wmSetupRndNextTileNum(int base_index, int critter, int* tile) {
  const EncBaseType* base = base_at(base_index);
  if (base == nullptr || critter < 0 || critter >= base->critter_count) return -1;
  const EncCritterType& type = base->critters[critter];
  for (int tries = 1;; ++tries) {
    const int candidate = next_candidate(*base, type);
    // Counts blocked candidates too, so a blocked start tile is not offered again as the first
    // place.
    ++formation.placed;
    if (wmTileReachable(candidate) != 0) {
      debug_printf("\nwmSetupRndNextTileNum:TileNum: %d", candidate);
      *tile = candidate;
      return 0;
    }
    debug_printf("\nWARNING: EVAL-TILE-NUM FAILED!");
    const int at = formation.sides[formation.side].tile;
    // Gives up beyond 25 hexes from the start or at the 26th failed try. The second limit is the
    // one that ends a surrounding formation, whose stored tile never leaves the centre.
    if (tile_dist(at, formation.centre) > kFormationReach || tries >= kTileTries) return -1;
  }
}

// Places one group of a base type, first being its first critter or null. Index -1 is the player's
// own party, for which nothing is made. A critter without a free tile is skipped, but an object
// that cannot be made ends the whole set-up with -1.
int wmSetupCritterObjs(int base_index, Object** first, int count) {
  *first = nullptr;
  if (base_index == -1) return 0;
  const EncBaseType* base = base_at(base_index);
  if (base == nullptr) return -1;
  static const char* const kFormationNames[] = {"surrounding", "straight_line", "double_line",
                                                "wedge",       "cone",          "huddle"};
  const bool known = base->formation >= 0 && base->formation <= kWmFormationHuddle;
  debug_printf("\nwmSetupCritterObjs: typeIdx: %d, Formation: %s", base_index,
               known ? kFormationNames[base->formation] : "?");
  if (wmFormationStart(base_index) == -1) return -1;
  for (int c = 0; c < base->critter_count; ++c) {
    const EncCritterType& type = base->critters[c];
    if (type.pid == -1 || wmEvalConditions(&type.condition, count) == 0) continue;
    // The ratio is a percentage of the group's size, rounded down but at least 1: of 6 critters,
    // 50 gives 3 and 30 gives 1, and of 2, a ratio of 10 still gives 1. The product is taken in 64
    // bits so that it cannot overflow.
    const int number = type.single != 0 ? 1
                                        : static_cast<int>(std::clamp<int64_t>(
                                              int64_t(count) * type.ratio / 100, 1, kWmHexTiles));
    for (int i = 0; i < number; ++i) {
      int tile = -1;
      if (wmSetupRndNextTileNum(base_index, c, &tile) == -1) {
        debug_printf("\nERROR: wmSetupCritterObjs: wmSetupRndNextTileNum:");
        continue;
      }
      if (place_critter(base->formation, type, tile, first) == -1) return -1;
    }
  }
  return 0;
}

int wmSetupRandomEncounter() {
  const WmState& s = wm_state();
  // Acts only on the map the pick chose, so calling it on any other map does nothing.
  if (s.encounter_map == -1 || s.encounter_map != map_get_index()) return 0;
  const EncounterEntry* entry = rolled_entry();
  if (entry == nullptr) return 0;
  if (const char* text = wmMessageText(kMessageEncountered); text != nullptr) monitor_print(text);
  if (const char* text = encounter_text(); text != nullptr) monitor_print(text);
  static const char* const kSceneryNames[] = {"none", "light", "normal", "heavy"};
  if (entry->scenery < 0 || entry->scenery > kSceneryMax) {
    debug_printf("\nERROR: wmSetupRandomEncounter: invalid Scenery Type!");
    return -1;
  }
  debug_printf("\nwmSetupRandomEncounter: Scenery Type: %s", kSceneryNames[entry->scenery]);
  const int level = difficulty();
  Object* previous = nullptr;
  int previous_relation = 0;
  for (int g = 0; g < entry->group_count; ++g) {
    const EncounterGroup& group = entry->groups[g];
    int64_t counted = random_between(group.min, group.max);
    // With limits 2 to 5 and a roll of 3, easy gives 2, held at the minimum, and hard gives 5. The
    // hard and party bonuses may exceed the group's maximum: with more than two active members,
    // hard gives 7.
    if (level == kEasy) counted = std::max<int64_t>(counted - kDifficultyCount, group.min);
    if (level == kHard) counted += kDifficultyCount;
    if (partyMemberActiveCount() > kPartyCrowd) counted += kCrowdBonus;
    // No map holds more critters than it has hexes.
    const int count = static_cast<int>(std::clamp<int64_t>(counted, INT32_MIN, kWmHexTiles));
    if (count == 0) continue;
    Object* first = nullptr;
    if (wmSetupCritterObjs(group.base_type, &first, count) == -1) {
      scripts_request_worldmap(nullptr);
      return -1;
    }
    // The party's own group stands for the player: an ambush of it falls
    // on the player.
    if (group.base_type == -1) first = obj_dude;
    // A group's relation describes its dealings with the group after it, so a fight is set up only
    // once the second one exists. Empty groups leave previous unchanged, and the relation then
    // applies to the next group that has someone.
    if (previous != nullptr && first != nullptr && previous != first && isInCombat() == 0) {
      // An ambush aims at the player whichever group comes next; only the fighting relation sets
      // the two groups on each other.
      if (previous_relation == kRelationAmbush) {
        previous->data.critter.combat.who_hit_me = obj_dude;
        combat_ai_begin_team_fight(obj_dude, previous);
        start_fight(previous, obj_dude);
      } else if (previous_relation == kRelationFighting) {
        previous->data.critter.combat.who_hit_me = first;
        first->data.critter.combat.who_hit_me = previous;
        combat_ai_begin_team_fight(first, previous);
        start_fight(previous, first);
      }
    }
    if (first != nullptr) {
      previous = first;
      previous_relation = group.relation;
    }
  }
  return 0;
}

// An operator outside 1 to 4 makes the comparison false, so a term with such an operator does not
// hold.
int wmCompareOp(int a, int op, int b) {
  switch (op) {
    case 1:
      return a == b ? 1 : 0;
    case 2:
      return a != b ? 1 : 0;
    case 3:
      return a < b ? 1 : 0;
    case 4:
      return a > b ? 1 : 0;
    default:
      return 0;
  }
}

namespace {

constexpr int kConnectorAnd = 1;

int eval_term(const EncTerm& term, int count) {
  switch (term.type) {
    case kWmTermNone:
      return 1;
    case kWmTermGlobal:
      return wmCompareOp(game_get_global_var(term.param), term.op, term.value);
    case kWmTermCritters:
      // Without a group (the pick) the number of critters restricts nothing.
      return count < 0 ? 1 : wmCompareOp(count, term.op, term.value);
    case kWmTermRandom:
      // The roll has 101 outcomes, 0 to 100, and equality counts: a parameter of 30 holds for 31
      // of them.
      return random_between(0, 100) <= term.param ? 1 : 0;
    case kWmTermLevel:
      return wmCompareOp(stat_pc_get(kPcStatLevel), term.op, term.value);
    case kWmTermDays:
      return wmCompareOp(whole_days(), term.op, term.value);
    case kWmTermTimeOfDay:
      // Compares whole hours: 1430 becomes 14, so the minutes play no part.
      return wmCompareOp(game_time_hhmm() / 100, term.op, term.value);
    default:
      return 0;
  }
}

}  // namespace

// No condition, or one without terms, holds. A count below 0 means that the group's size is not
// known yet.
int wmEvalConditions(const EncCondition* condition, int count) {
  if (condition == nullptr) return 1;
  int result = 1;
  const int terms = std::clamp(condition->count, 0, kWmTermMax);
  for (int i = 0; i < terms; ++i) {
    result = eval_term(condition->terms[i], count);
    // A failed term joined to the next by "and" settles the result, so the terms after it are not
    // evaluated.
    if (result == 0 && i + 1 < terms && condition->connectors[i] == kConnectorAnd) return 0;
  }
  return result;
}
