/*
 * Keeps the player's travelling party: which objects belong to it, what each listed prototype can
 * be told to do, and how far each type has levelled. The type list comes from a config file, and a
 * type's index ties together its settings, level state, messages and saved values, while the party
 * list holds live objects with the player in front. A map change moves scripts and their map-local
 * variables out with partyMemberPrepLoad and rebuilds them with partyMemberRecoverLoad. A map save
 * is bracketed by partyMemberSuspendForSave and partyMemberResumeAfterSave instead, which only
 * switch flags. In both windows a shared flag turns away new members and removals.
 */
#include "rules/party_member.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "files/config.h"
#include "files/db.h"
#include "files/message.h"
#include "files/textfmt.h"
#include "files/xfile.h"
#include "game/anim_driver.h"
#include "game/game.h"
#include "game/loadsave.h"
#include "game/loadsave_files.h"
#include "game/queue.h"
#include "game/roll.h"
#include "game/scripts.h"
#include "game/strparse.h"
#include "platform/color.h"
#include "platform/debug.h"
#include "rules/combat_ai.h"
#include "rules/critter.h"
#include "rules/drug.h"
#include "rules/item.h"
#include "rules/protinst.h"
#include "rules/skill.h"
#include "rules/stat.h"
#include "ui/gdialog.h"
#include "ui/intface.h"
#include "ui/inven.h"
#include "ui/monitor.h"
#include "world/map.h"
#include "world/object.h"
#include "world/object_query.h"
#include "world/proto.h"
#include "world/proto_cache.h"
#include "world/text_object.h"
#include "world/tile.h"

namespace {

constexpr char kPartyFile[] = "data\\party.txt";
constexpr char kSectionFormat[] = "Party Member %d";

// The pid and config are fixed once partyMember_init has read them. The level part changes during
// play, is cleared by partyMember_reset and goes into saved games.
struct PartyMemberType {
  int32_t pid;
  PartyMemberConfig config;
  PartyMemberLevelState level;
};

// The index is the type number. Saved level states are written in this order without a pid, so
// moving a section in the party list gives old saves' levels to another type.
std::vector<PartyMemberType> types;

// Every flag and the level interval stay 0 here, so this type supports no setting and never
// levels.
PartyMemberType player_type() {
  PartyMemberType type{};
  type.pid = kDudePid;
  type.config.level_pids[0] = -1;
  return type;
}

// The words of a comma list set the flags at their positions in the list.
void read_flags(Config* config, const char* section, const char* key, const char** words, int count,
                int32_t* flags) {
  char* value = nullptr;
  // A missing key leaves the flags as they are, which is all 0 for a type just created.
  if (config_get_string(config, section, key, &value) != 1 || value == nullptr) return;
  std::string text(value);
  // The parser moves through a private copy, so the string held by the config is not touched.
  char* cursor = text.data();
  while (*cursor != '\0') {
    char* before = cursor;
    int index = -1;
    // A word that isn't in the list sets nothing, and the words after it are still read.
    if (strParseStrFromList(&cursor, &index, words, count) == 0 && index >= 0 && index < count)
      flags[index] = 1;
    // If the parser did not move, another pass would see the same text, and the loop would never
    // end.
    if (cursor == before) break;
  }
}

// The interval decides everything: without "level_up_every" the type keeps an interval of 0, which
// partyMemberIncLevels skips, and the other two keys are not even read.
void read_levels(Config* config, const char* section, PartyMemberConfig& c) {
  c.level_pids[0] = -1;
  int every = 0;
  if (config_get_value(config, section, "level_up_every", &every) != 1) return;
  c.level_up_every = every;
  int minimum = 0;
  if (config_get_value(config, section, "level_minimum", &minimum) == 1) c.level_minimum = minimum;
  char* value = nullptr;
  // An interval is no use without prototypes to level into, so a missing list also takes back the
  // minimum and interval read above.
  if (config_get_string(config, section, "level_pids", &value) != 1 || value == nullptr) {
    debug_printf("\nERROR:partyMember_init: Failed to load level information properly!\n");
    c.level_minimum = 0;
    c.level_up_every = 0;
    return;
  }
  std::string text(value);
  char* cursor = text.data();
  // Pids beyond the array's size are ignored. Each pass fills one slot, so the loop ends even if
  // the parser stops moving.
  while (*cursor != '\0' && c.level_pid_count < kPartyMemberLevelPidsMax) {
    // A slot the parser does not fill stays -1, which partyMemberChangeLevel refuses.
    int pid = -1;
    strParseInt(&cursor, &pid);
    c.level_pids[c.level_pid_count++] = pid;
  }
}

}  // namespace

// Rebuilds the type list from the numbered sections. It fails only when the config object can't be
// set up; the list then stays empty and the type getters fall back on the player.
int partyMember_init() {
  types.clear();
  Config config;
  if (config_init(&config) != 1) return -1;
  // The result is not checked: if nothing was loaded, the first lookup below fails and only the
  // player's type is made.
  config_load(&config, kPartyFile, 1);
  for (int number = 0;; ++number) {
    char section[32];
    std::snprintf(section, sizeof(section), kSectionFormat, number);
    int pid = 0;
    // The first number without a pid ends the list, so sections 0, 1 and 3 give two types and
    // section 3 is never read.
    if (config_get_value(&config, section, "party_member_pid", &pid) != 1) break;
    // A fresh, zeroed type for each section keeps flags of the previous one from leaking in.
    PartyMemberType type{};
    type.pid = pid;
    PartyMemberConfig& c = type.config;
    read_flags(&config, section, "area_attack_mode", kAiAreaAttackModeWords, kAiAreaAttackModeCount,
               c.area_attack_mode);
    read_flags(&config, section, "run_away_mode", kAiRunAwayModeWords, kAiRunAwayModeCount,
               c.run_away_mode);
    read_flags(&config, section, "best_weapon", kAiBestWeaponWords, kAiBestWeaponCount,
               c.best_weapon);
    read_flags(&config, section, "distance", kAiDistanceWords, kAiDistanceCount, c.distance);
    read_flags(&config, section, "attack_who", kAiAttackWhoWords, kAiAttackWhoCount, c.attack_who);
    read_flags(&config, section, "chem_use", kAiChemUseWords, kAiChemUseCount, c.chem_use);
    read_flags(&config, section, "disposition", kAiDispositionWords, kAiDispositionCount,
               c.disposition);
    read_levels(&config, section, c);
    types.push_back(type);
  }
  config_exit(&config);
  // Type 0 is the player's, whatever the file says.
  if (types.empty()) types.push_back(player_type());
  return 0;
}

// Only the progress is cleared. The types, their settings and the current party members stay.
void partyMember_reset() {
  for (PartyMemberType& type : types) type.level = PartyMemberLevelState{};
}

void partyMember_exit() {
  types.clear();
  types.shrink_to_fit();
}

// With no list loaded the player still counts as one type, which keeps capacity() at 1 + 20 = 21
// entries.
int partyMemberTypeCount() { return types.empty() ? 1 : int(types.size()); }

int partyMemberTypePid(int type) {
  if (types.empty()) return type == 0 ? kDudePid : -1;
  return type >= 0 && type < int(types.size()) ? types[size_t(type)].pid : -1;
}

// The pointer leads into the type list, so it holds only until the next partyMember_init or
// partyMember_exit. Unlike the pid getter, it gives null for type 0 while the list is empty.
const PartyMemberConfig* partyMemberTypeConfig(int type) {
  return type >= 0 && type < int(types.size()) ? &types[size_t(type)].config : nullptr;
}

// The caller gets the live state, not a copy: writes through it change what is saved. It has the
// same lifetime as the config pointer.
PartyMemberLevelState* partyMemberTypeLevelState(int type) {
  return type >= 0 && type < int(types.size()) ? &types[size_t(type)].level : nullptr;
}

// The party -------------------------------------------------------------------

namespace {

// Members' object flags: never removed with the map, not saved with it.
constexpr int32_t kMemberObjectFlags = kObjectNoRemove | kObjectNoSave;
// Members' and kept item scripts' flags: not saved with the map, kept by
// the script reset.
constexpr int32_t kMemberScriptFlags = kScriptNoSave | kScriptKeep;
// Members' object ids are this plus their prototype's number.
constexpr int32_t kMemberIdBase = 18000;
// Carried items get new ids from here; kept item scripts are numbered from
// here. The item-id counter is not saved: every start begins here again.
constexpr int32_t kItemCounterStart = 20000;
// Entries beyond the number of types.
constexpr int kEntrySpare = 20;
// Never levels up and has no hit points to miss.
constexpr int kKillTypeNoHealing = 10;
// Hours that bring one healing rate of hit points; partyMemberHealAll counts whole steps of this.
constexpr int kHealHours = 3;
// The level message: the monitor line, the float's base (+ 10 x type +
// level - 1) and the float's font.
constexpr int kMsgLevelUp = 9000;
constexpr int kLevelFloatFont = 101;
// Number of base and of bonus stats copied from a level prototype by partyMemberChangeLevel.
constexpr int kLevelStatCount = 32;
constexpr int kLevelFloatColor = color_rgb555(31, 31, 11);
// Reaction bands and levels.
constexpr int kReactionBad = 0;
constexpr int kReactionNeutral = 1;
constexpr int kReactionGood = 2;

// One party slot. The object is not owned: forget_destroyed drops the slot when the object is
// destroyed.
struct Entry {
  Object* object = nullptr;
  // Kept while the party is suspended for a map change.
  std::optional<Script> script;
  // Values copied out of the old map's variable array, because the script record itself holds only
  // an offset and a count into it.
  std::vector<int32_t> vars;
};

// The script of one carried item, held from save_item_scripts until recover_item builds a new
// record from it. The item pointer must stay valid in between, which forget_destroyed sees to.
struct KeptItemScript {
  Object* item;
  Script script;
  std::vector<int32_t> vars;
};

// Slot 0 is the player's, and loops that start at 1 rely on that. The order of the others can
// change, as partyMemberRemove fills a gap with the last entry.
std::vector<Entry> entries;
std::vector<KeptItemScript> kept_items;
// True from partyMemberPrepLoad to partyMemberRecoverLoad, and from partyMemberSuspendForSave to
// partyMemberResumeAfterSave.
bool suspended = false;
// Number for the next recovered item script. Unlike the item-id counter it is stored in saved
// games, so numbering goes on from there after a load.
int32_t item_script_counter = kItemCounterStart;
int32_t item_id_counter = kItemCounterStart;
bool listener_added = false;

// The limit includes the player: a list of 5 types allows 25 entries.
int capacity() { return partyMemberTypeCount() + kEntrySpare; }

bool is_critter(const Object* object) {
  return object != nullptr && proto_type(object->pid) == kObjTypeCritter;
}

// Never gives null, since the result goes straight into "%s" formats.
const char* label(Object* object) {
  if (object == nullptr) return "";
  const char* name = is_critter(object) ? critter_name(object) : item_name(object);
  return name != nullptr ? name : "";
}

// A fault of a map change: shown on the monitor and logged; the change goes
// on without the script.
void report(const char* text) {
  // The log gets the text as written; the monitor gets it without the leading newline and blanks,
  // so "\n  Error!" is shown from "Error!" on.
  debug_printf("%s", text);
  monitor_print(text + std::strspn(text, "\n "));
}

// The type of a pid from type 1 on, or -1.
int type_of_pid(int pid) {
  // Type 0 is passed over on purpose: the player has no type here and so gets no settings and no
  // levels from this list.
  for (int type = 1; type < int(types.size()); ++type) {
    if (types[size_t(type)].pid == pid) return type;
  }
  return -1;
}

int type_of(Object* critter) { return critter != nullptr ? type_of_pid(critter->pid) : -1; }

void forget_destroyed(Object* object) {
  // The player goes only when the world does: the party goes with it.
  if (!entries.empty() && entries[0].object == object) {
    entries.clear();
    kept_items.clear();
    suspended = false;
    return;
  }
  // One object can fill only one slot, because partyMemberAdd refuses a second, so the search
  // stops at the first match.
  for (size_t i = 1; i < entries.size(); ++i) {
    if (entries[i].object == object) {
      entries.erase(entries.begin() + std::ptrdiff_t(i));
      break;
    }
  }
  // A kept script whose item is gone must go too, or recover_item would later write through a dead
  // pointer.
  std::erase_if(kept_items, [object](const KeptItemScript& kept) { return kept.item == object; });
}

// Registers the listener once for the life of the program. If that fails the flag stays false, and
// the next call tries again.
void ensure_listener() {
  if (listener_added) return;
  if (obj_add_destroy_listener(forget_destroyed) == 0) listener_added = true;
}

// Does nothing until the player's object exists, so it can be called at any time before the party
// is read.
void ensure_player_entry() {
  if (entries.empty() && obj_dude != nullptr) entries.push_back(Entry{obj_dude, {}, {}});
}

void set_script_flags(Object* object, int32_t set, int32_t clear) {
  Script* script = nullptr;
  if (object == nullptr || scr_ptr(object->sid, &script) == -1) return;
  // Bits are set first and cleared after, so a bit named in both arguments ends up clear.
  script->flags = (script->flags | set) & ~clear;
}

// The map-local variables of a script; the part beyond the map's variables
// reads as 0.
std::vector<int32_t> copy_vars(const Script& script) {
  // A negative count is treated as none, since it would otherwise turn into a huge size.
  std::vector<int32_t> vars(size_t(std::max(0, script.local_vars_count)), 0);
  const int64_t offset = script.local_vars_offset;
  for (size_t i = 0; i < vars.size(); ++i) {
    const int64_t at = offset + int64_t(i);
    // With 100 map variables, a script of 4 at offset 98 gets two real values and two zeros. A
    // negative offset gives only zeros. The 64-bit sum can't overflow near the top of the range.
    if (offset >= 0 && map_local_vars != nullptr && at < num_map_local_vars)
      vars[i] = map_local_vars[at];
  }
  return vars;
}

// Gives a script its kept map-local variables on the new map.
void restore_vars(Script* script, const std::vector<int32_t>& vars) {
  // The copied offset belongs to the old map's array, so it is dropped before anything else can go
  // wrong.
  script->local_vars_offset = -1;
  if (vars.empty()) return;
  const int first = map_alloc_local_vars(int(vars.size()));
  // Without room on the new map the count must become 0 too, or the script would claim variables
  // that have no place.
  if (first == -1) {
    debug_printf("\n  Error!: partyMemberRecoverLoad: Out of memory!");
    script->local_vars_count = 0;
    return;
  }
  std::copy(vars.begin(), vars.end(), map_local_vars + first);
  script->local_vars_offset = first;
  script->local_vars_count = int32_t(vars.size());
}

// The record of a script as it comes back: not loaded, no objects of the
// old map.
void prepare_copy(Script* script, int32_t sid, Object* owner) {
  script->sid = sid;
  // Told about every sid that is written into a record by hand, here as in partyMemberAdd.
  scr_sid_written(sid);
  // The copied record still holds the pointers of the old map's script, so each is cleared or
  // replaced.
  script->program = nullptr;
  script->owner = owner;
  script->source = nullptr;
  script->target = nullptr;
}

// Goes into containers at any depth, so an item in a bag inside a pack counts as well.
bool id_in_use(Object* object, int32_t id) {
  if (object->id == id) return true;
  for (int i = 0; i < object->inventory_count; ++i) {
    if (id_in_use(object->inventory[i].item, id)) return true;
  }
  return false;
}

struct IdSearch {
  int32_t id;
  bool found;
};

bool map_has_id(int32_t id) {
  IdSearch search{id, false};
  obj_for_each(
      [](Object* object, void* context) {
        // The callback returns nothing that could end the walk, so once an id is found the
        // remaining calls just skip their search.
        auto* s = static_cast<IdSearch*>(context);
        if (!s->found && id_in_use(object, s->id)) s->found = true;
      },
      &search);
  return search.found;
}

// Copies the scripts of everything the owner carries into kept_items. The owner's own script is
// not included. A script that can't be found is reported, and the walk goes on.
void save_item_scripts(Object* owner) {
  for (int i = 0; i < owner->inventory_count; ++i) {
    Object* item = owner->inventory[i].item;
    if (item == nullptr) continue;
    if (item->sid != -1) {
      Script* script = nullptr;
      if (scr_ptr(item->sid, &script) == -1) {
        report("\n  Error!: partyMemberItemSave: Can't find script!");
      } else {
        // Items numbered below 20000 get a new unique id first. The script's owner id is changed
        // before the copy is taken, so the kept record already names the new id.
        if (item->id < kItemCounterStart) {
          item->id = partyMemberNextItemId();
          script->owner_id = item->id;
        }
        kept_items.push_back(KeptItemScript{item, *script, copy_vars(*script)});
      }
    }
    // Outside the script test, so that a container without a script still has its contents
    // searched.
    save_item_scripts(item);
  }
}

// Marks the scripts in place and copies nothing; this serves a map save, while save_item_scripts
// serves a map change.
void flag_item_scripts(Object* owner) {
  for (int i = 0; i < owner->inventory_count; ++i) {
    Object* item = owner->inventory[i].item;
    if (item == nullptr) continue;
    if (item->sid != -1) {
      Script* script = nullptr;
      if (scr_ptr(item->sid, &script) == -1) {
        report("\n  Error!: partyMemberPrepItemSaveAll: Can't find script!");
      } else {
        script->flags |= kMemberScriptFlags;
      }
    }
    flag_item_scripts(item);
  }
}

void prep_load_instance(Entry& entry) {
  Object* object = entry.object;
  if (object == nullptr) {
    debug_printf("\n  Error!: partyMemberPrepLoadInstance: No Critter Object!");
    return;
  }
  // The last attacker may be an object of the map being left, so the pointer must not travel
  // along.
  if (is_critter(object)) object->data.critter.combat.who_hit_me = nullptr;
  Script* script = nullptr;
  if (scr_ptr(object->sid, &script) == -1) {
    debug_printf("\n  Error!: partyMemberPrepLoadInstance: Can't find script!");
    debug_printf("\n          partyMemberPrepLoadInstance: script was: (%s)", label(object));
    return;
  }
  // The copy must be taken before scr_remove below, as the live record goes with it.
  entry.script = *script;
  entry.vars.clear();
  if (script->local_vars_count > 0) {
    // Only a warning: copy_vars then fills the variables with zeros and the member keeps its
    // script.
    if (map_local_vars == nullptr || num_map_local_vars == 0) {
      debug_printf(
          "\nWarning: partyMemberPrepLoadInstance: No map_local_vars found, but script "
          "references them!");
    }
    entry.vars = copy_vars(*script);
  }
  save_item_scripts(object);
  // Only the live record loses these flags. The copy was taken before, and recover_load_instance
  // sets them again on the new record.
  script->flags &= ~kMemberScriptFlags;
  scr_remove(object->sid);
  if (is_critter(object)) anim_set_object_frame(object, object->rotation, object->fid);
}

// Builds a new script record for one entry from its kept copy. An entry without a copy is logged
// and left without a script.
void recover_load_instance(int index, Entry& entry) {
  Object* object = entry.object;
  debug_printf("\n[Party Member %d]: %s\n", index, label(object));
  if (!entry.script.has_value()) {
    debug_printf("\n  Error!: partyMemberRecoverLoadInstance: No script!");
    return;
  }
  int sid = -1;
  Script* script = nullptr;
  if (scr_new(&sid, is_critter(object) ? kScriptCritter : kScriptItem) == -1) {
    report("\n  Error!: partyMemberRecoverLoad: Can't create script!");
  } else if (scr_ptr(sid, &script) == -1) {
    report("\n  Error!: partyMemberRecoverLoad: Can't find script!");
  } else {
    *script = *entry.script;
    // The new record takes over the sid the object already has, not the one scr_new handed out, so
    // the object itself needs no change.
    prepare_copy(script, object->sid, object);
    // The program pointer was just cleared, so the record must not claim to be loaded or to have
    // run.
    script->flags = (script->flags & ~(kScriptLoaded | kScriptRan)) | kMemberScriptFlags;
    restore_vars(script, entry.vars);
  }
  // The copy is dropped even when no script could be made, so a later map change can't bring back
  // stale values.
  entry.script.reset();
  entry.vars.clear();
}

void recover_item(KeptItemScript& kept) {
  Object* item = kept.item;
  // The record the old map kept for it goes first; its variables were the
  // old map's, so none of the new map's go with it.
  Script* old = nullptr;
  if (item->sid != -1 && scr_ptr(item->sid, &old) == 0) {
    old->local_vars_offset = -1;
    old->local_vars_count = 0;
    scr_remove_ignore(item->sid);
  }
  int sid = -1;
  Script* script = nullptr;
  // On failure the item's sid becomes -1, because the record it named has already been removed
  // above.
  if (scr_new(&sid, kScriptItem) == -1) {
    report("\n  Error!: partyMemberItemRecover: Can't create script!");
    item->sid = -1;
    return;
  }
  if (scr_ptr(sid, &script) == -1) {
    report("\n  Error!: partyMemberItemRecover: Can't find script!");
    item->sid = -1;
    return;
  }
  *script = kept.script;
  // The type goes into the top byte and the running number into the lower 24 bits; the first
  // recovered script of a new game gets number 20000.
  prepare_copy(script, (kScriptItem << 24) | item_script_counter++, item);
  script->owner_id = item->id;
  // The member flags are cleared here, unlike on members' own scripts.
  // partyMemberPrepItemScriptsForSave sets them again when needed.
  script->flags &= ~(kScriptLoaded | kScriptRan | kMemberScriptFlags);
  restore_vars(script, kept.vars);
  // Here the item follows the script's new sid, the reverse of what recover_load_instance does for
  // members.
  item->sid = script->sid;
}

// Leaving the party: the member flags go, the script's too, and its
// timers.
void release(Object* object) {
  object->flags &= ~kMemberObjectFlags;
  set_script_flags(object, 0, kMemberScriptFlags);
  queue_remove_object_type(object, kQueueScriptTimer);
}

// Null for anything that is not a critter, and for the player, whose type is never looked up.
const PartyMemberConfig* config_of(Object* critter) {
  if (!is_critter(critter)) return nullptr;
  const int type = type_of(critter);
  return type != -1 ? &types[size_t(type)].config : nullptr;
}

// Shared by the partyMemberSupports functions. The member pointer picks the flag array and N is
// its length, so the range check always fits the array. The shift serves settings whose values
// start at -1: with a shift of 1, value -1 reads position 0. Positions outside the array count as
// unsupported.
template <size_t N>
int supports(Object* critter, int value, const int32_t (PartyMemberConfig::*flags)[N], int shift) {
  const PartyMemberConfig* config = config_of(critter);
  if (config == nullptr) return 0;
  const int64_t position = int64_t(value) + shift;
  if (position < 0 || position >= int64_t(N)) return 0;
  return (config->*flags)[position] != 0 ? 1 : 0;
}

bool visible_critter(Object* object) {
  return is_critter(object) && (object->flags & kObjectHidden) == 0;
}

// A living, visible member other than the player who may heal.
int hit_points_missing(Object* object) {
  if (object == obj_dude || !visible_critter(object) || critter_is_dead(object) != 0) return 0;
  if (critter_kill_type(object) == kKillTypeNoHealing) return 0;
  // Hit points above the maximum don't count as negative: a maximum of 40 with 45 left gives 0.
  return std::max(0, stat_get_value(object, kStatMaxHitPoints) - critter_get_hit_points(object));
}

void show_level_up(Object* member, int type, int gained) {
  const char* name = label(member);
  MessageListItem item;
  item.num = kMsgLevelUp;
  if (message_search(&game_misc_messages, &item) == 1)
    monitor_print(text_format(item.text, {text_arg(name)}).c_str());
  // Each type has a block of ten numbers and gained counts from 1, so type 2 reaching its third
  // level uses 9000 + 20 + 3 - 1 = 9022.
  item.num = kMsgLevelUp + 10 * type + gained - 1;
  if (message_search(&game_misc_messages, &item) == 1) {
    const std::string text = text_format(item.text, {text_arg(name)});
    Rect rect;
    if (text_object_create(member, text.c_str(), kLevelFloatFont, color_index_of(kLevelFloatColor),
                           color_index_of(0), &rect) == 0) {
      tile_refresh_rect(&rect, member->elevation);
    }
  }
}

}  // namespace

// Success is also returned when the object, or another one with the same pid, is already in the
// party. One member per prototype is a rule the rest relies on, as ids and partyMemberFindByPid
// are based on the pid.
int partyMemberAdd(Object* critter) {
  // Any map object may travel with the party (a container too), but not the
  // engine's own see-through object, which belongs to no map.
  if (critter == nullptr || critter == obj_see_through) return -1;
  // Comes before any object is stored, so its destruction can't go unnoticed.
  ensure_listener();
  for (const Entry& entry : entries) {
    if (entry.object == critter || (entry.object != nullptr && entry.object->pid == critter->pid))
      return 0;
  }
  if (int(entries.size()) >= capacity()) return -1;
  if (suspended) {
    debug_printf("\npartyMemberAdd DENIED: %s\n", label(critter));
    return -1;
  }
  entries.push_back(Entry{critter, {}, {}});
  critter->flags |= kMemberObjectFlags;
  // The type byte of the pid is masked off: prototype number 16 gives id 18016. The id is thus the
  // same on every map and in every save.
  critter->id = kMemberIdBase + (critter->pid & 0xFFFFFF);
  Script* script = nullptr;
  if (critter->sid != -1 && scr_ptr(critter->sid, &script) == 0) {
    // The sid keeps its type byte and takes the object id as its number. Object and record must
    // carry the same sid, or later lookups through the object fail.
    critter->sid = (sid_type(critter->sid) << 24) | critter->id;
    script->sid = critter->sid;
    scr_sid_written(script->sid);
    script->owner_id = critter->id;
    script->flags |= kMemberScriptFlags;
  }
  combat_ai_set_team(critter, 0);
  queue_remove_object_type(critter, kQueueScriptTimer);
  if (gdialogActive() != 0) gdialogPartyChanged();
  return 0;
}

int partyMemberRemove(Object* critter) {
  if (critter == nullptr) return -1;
  // Index 0 doubles as "not found", so the player can never be removed.
  size_t index = 0;
  for (size_t i = 1; i < entries.size(); ++i) {
    if (entries[i].object == critter) index = i;
  }
  if (index == 0) return -1;
  if (suspended) {
    debug_printf("\npartyMemberRemove DENIED: %s\n", label(critter));
    return -1;
  }
  // The last entry fills the gap, which avoids shifting the rest but changes the order of the
  // members.
  entries[index] = std::move(entries.back());
  entries.pop_back();
  release(critter);
  if (gdialogActive() != 0) gdialogPartyChanged();
  return 0;
}

void partyMemberRemoveAll() {
  // Ends an open suspension first, so that the members are released from their normal state.
  if (suspended) partyMemberResumeAfterSave();
  while (entries.size() > 1) {
    Object* member = entries.back().object;
    entries.pop_back();
    if (member != nullptr) release(member);
  }
  // Runs after the releases, which have already cleared the flag that keeps members' scripts
  // through a script reset.
  scr_remove_all();
  kept_items.clear();
  item_script_counter = kItemCounterStart;
  suspended = false;
}

int partyMemberIsInParty(Object* object) {
  // Members get ids from 18000 up, so a lower id is turned away without a search. This holds for
  // the player's object as well.
  if (object == nullptr || object->id < kMemberIdBase) return 0;
  for (const Entry& entry : entries) {
    if (entry.object == object) return 1;
  }
  return 0;
}

// The player's entry is searched too. At most one member can match, since partyMemberAdd refuses a
// second of the same pid.
Object* partyMemberFindByPid(int pid) {
  for (const Entry& entry : entries) {
    if (entry.object != nullptr && entry.object->pid == pid) return entry.object;
  }
  return nullptr;
}

Object* partyMemberFindObjectById(int id) {
  for (const Entry& entry : entries) {
    if (entry.object != nullptr && entry.object->id == id) return entry.object;
  }
  return nullptr;
}

// Asks whether the prototype is in the type list, not whether the critter has joined. Type 0 is
// included here, unlike in type_of.
int partyMemberIsPartyType(Object* critter) {
  if (critter == nullptr) return 0;
  for (const PartyMemberType& type : types) {
    if (type.pid == critter->pid) return 1;
  }
  return 0;
}

// With a null config this only tells whether the critter has a type. On -1 the caller's config is
// left untouched.
int partyMemberFindConfig(Object* critter, PartyMemberConfig* config) {
  const int type = type_of(critter);
  if (type == -1) return -1;
  if (config != nullptr) *config = types[size_t(type)].config;
  return 0;
}

// Progress belongs to the type, not the object, so a member that leaves and rejoins goes on where
// it stopped.
PartyMemberLevelState* partyMemberLevelState(Object* critter) {
  const int type = type_of(critter);
  return type != -1 ? &types[size_t(type)].level : nullptr;
}

int partyMemberClearLevelState(Object* critter) {
  PartyMemberLevelState* state = partyMemberLevelState(critter);
  if (state == nullptr) return -1;
  *state = PartyMemberLevelState{};
  return 0;
}

int partyMemberSupportsAreaAttackMode(Object* critter, int value) {
  return supports(critter, value, &PartyMemberConfig::area_attack_mode, 0);
}
// Values of this setting start at -1, hence the shift: -1 reads the first word's flag and 0 the
// second's.
int partyMemberSupportsRunAwayMode(Object* critter, int value) {
  return supports(critter, value, &PartyMemberConfig::run_away_mode, 1);
}
int partyMemberSupportsBestWeapon(Object* critter, int value) {
  return supports(critter, value, &PartyMemberConfig::best_weapon, 0);
}
int partyMemberSupportsDistance(Object* critter, int value) {
  return supports(critter, value, &PartyMemberConfig::distance, 0);
}
int partyMemberSupportsAttackWho(Object* critter, int value) {
  return supports(critter, value, &PartyMemberConfig::attack_who, 0);
}
int partyMemberSupportsChemUse(Object* critter, int value) {
  return supports(critter, value, &PartyMemberConfig::chem_use, 0);
}
int partyMemberSupportsDisposition(Object* critter, int value) {
  // With the shift, -1 would read the first word's flag; it is always reported as unsupported
  // instead.
  if (value == -1) return 0;
  return supports(critter, value, &PartyMemberConfig::disposition, 1);
}

int partyMemberCount() {
  ensure_player_entry();
  return int(entries.size());
}

Object* partyMemberAt(int index) {
  ensure_player_entry();
  return index >= 0 && index < int(entries.size()) ? entries[size_t(index)].object : nullptr;
}

// Starts from the whole party and takes away followers that are dead, hidden or no critters. The
// player always counts: with one follower alive, one dead and one hidden, 4 entries give 2.
int partyMemberActiveCount() {
  int count = int(entries.size());
  for (size_t i = 1; i < entries.size(); ++i) {
    Object* member = entries[i].object;
    if (!is_critter(member) || critter_is_dead(member) != 0 || (member->flags & kObjectHidden) != 0)
      --count;
  }
  return count;
}

int partyMemberBestSkill(Object* critter) {
  if (!is_critter(critter)) return 0;
  int best = 0;
  int best_level = skill_level(critter, 0);
  for (int skill = 1; skill < kSkillTotal; ++skill) {
    const int level = skill_level(critter, skill);
    // Only a higher level replaces the best, so on a tie the lower skill number wins.
    if (level > best_level) {
      best = skill;
      best_level = level;
    }
  }
  return best;
}

Object* partyMemberBestAtSkill(int skill) {
  Object* best = nullptr;
  int best_level = 0;
  // partyMemberCount also makes sure of the player's entry, so the player takes part and, coming
  // first, wins ties.
  for (int index = 0; index < partyMemberCount(); ++index) {
    Object* member = entries[size_t(index)].object;
    if (!visible_critter(member)) continue;
    const int level = skill_level(member, skill);
    // The best level starts at 0, so null is returned when no visible critter has more than that.
    if (level > best_level) {
      best = member;
      best_level = level;
    }
  }
  return best;
}

int partyMemberHighestSkillLevel(int skill) {
  Object* best = partyMemberBestAtSkill(skill);
  return best != nullptr ? skill_level(best, skill) : 0;
}

int partyMemberNeedsHealing() {
  for (const Entry& entry : entries) {
    if (hit_points_missing(entry.object) > 0) return 1;
  }
  return 0;
}

int partyMemberMostHitPointsMissing() {
  int most = 0;
  for (const Entry& entry : entries) most = std::max(most, hit_points_missing(entry.object));
  return most;
}

// Only whole steps of three hours count: 7 hours with a healing rate of 4 give 2 x 4 = 8 points.
// Below three hours nobody is healed and 0 is returned. The player is healed too.
int partyMemberHealAll(int hours) {
  if (hours < kHealHours) return 0;
  for (const Entry& entry : entries) {
    Object* member = entry.object;
    if (!is_critter(member)) continue;
    // Computed in 64 bits and then clamped, so a huge number of hours can't overflow into damage.
    const int64_t amount = int64_t(hours / kHealHours) * stat_get_value(member, kStatHealingRate);
    critter_adjust_hit_points(member, int(std::clamp<int64_t>(amount, INT32_MIN, INT32_MAX)));
  }
  return 1;
}

void partyMemberPlaceNearPlayer() {
  if (obj_dude == nullptr || obj_dude->tile == -1) return;
  const int rotation = obj_dude->rotation;
  int k = 0;
  for (size_t i = 1; i < entries.size(); ++i) {
    Object* member = entries[i].object;
    if (!visible_critter(member)) continue;
    // Members alternate between two directions relative to the player's facing, and the distance
    // grows after each pair: k of 0 and 1 stand one tile away, 2 and 3 two tiles.
    const int direction = (rotation + (k % 2 == 0 ? 4 : 2)) % kRotationCount;
    const int tile = tile_in_direction(obj_dude->tile, direction, k / 2 + 1);
    // Placed again on the same entry, a member on its place would stand in
    // the way of the path to it and be sent further off: it stays.
    if (member->tile != tile || member->elevation != obj_dude->elevation)
      obj_place_near_reachable(member, tile, obj_dude->elevation);
    // Counts only members that were given a place, so hidden ones leave no gap in the formation.
    ++k;
  }
}

// Each call counts one step for every eligible type. In each interval of level_up_every steps a
// type gains one level: by chance early, or for certain on the last step.
void partyMemberIncLevels() {
  for (size_t i = 1; i < entries.size(); ++i) {
    Object* member = entries[i].object;
    const int type = type_of(member);
    if (type == -1) break;
    if (!is_critter(member)) continue;
    debug_printf("\npartyMemberIncLevels: %s", label(member));
    const PartyMemberConfig& config = types[size_t(type)].config;
    PartyMemberLevelState& state = types[size_t(type)].level;
    // An interval of 0 or below would divide by it: such a type never levels.
    if (config.level_up_every <= 0) continue;
    // A type still below the minimum, or out of level prototypes, doesn't advance its step counter
    // either.
    if (stat_pc_get(kPcStatLevel) < config.level_minimum) continue;
    if (state.levels_gained >= config.level_pid_count) continue;
    state.level_ups += 1;
    const int mod = state.level_ups % config.level_up_every;
    debug_printf("\npm: levelMod: %d, Lvl: %d, Early: %d, Every: %d", mod, state.levels_gained,
                 state.early, config.level_up_every);
    // A level gained early uses up the whole interval. The step that ends the interval only clears
    // the mark, so it brings no second level.
    if (state.early != 0) {
      if (mod == 0) state.early = 0;
      continue;
    }
    bool level = mod == 0;
    // The chance rises through the interval: with an interval of 5, the third step compares the
    // roll with 3 * 100 / 5 = 60.
    if (!level && random_between(0, 100) <= mod * 100 / config.level_up_every) {
      level = true;
      state.early = 1;
    }
    if (!level) continue;
    state.levels_gained += 1;
    // The gained count was just raised and starts at 1, so the first level uses list position 0.
    if (partyMemberChangeLevel(member, config.level_pids[state.levels_gained - 1]) == -1) break;
    show_level_up(member, type, state.levels_gained);
  }
}

// Copies stats and skills from the level prototype into the member's own. The change thus lives in
// the prototype, which partyMemberSaveProtos writes out.
int partyMemberChangeLevel(Object* critter, int level_pid) {
  if (!is_critter(critter) || level_pid == -1) return -1;
  Proto* own = nullptr;
  Proto* level = nullptr;
  // Both prototypes are fetched before anything changes, so a failure leaves the critter as it
  // was.
  if (proto_ptr(critter->pid, &own) == -1 || proto_ptr(level_pid, &level) == -1) return -1;
  Object* weapon = inven_item_in_right_hand(critter);
  if (weapon != nullptr) weapon->flags &= ~kObjectInRightHand;
  // The armour is taken off but stays in the pack: put back, it could stack
  // with a like piece and be merged into it.
  Object* armor = inven_worn_armor(critter);
  if (armor != nullptr) {
    inven_apply_armor_change(critter, armor, nullptr);
    armor->flags &= ~kObjectWorn;
  }
  critter_adjust_hit_points(critter, stat_get_value(critter, kStatMaxHitPoints));
  CritterProtoData& to = own->critter.data;
  const CritterProtoData& from = level->critter.data;
  std::copy_n(from.base_stats, kLevelStatCount, to.base_stats);
  std::copy_n(from.bonus_stats, kLevelStatCount, to.bonus_stats);
  std::copy_n(from.skills, kSkillCount, to.skills);
  // Read after the copy, so the member ends up at the full hit points of its new level, reckoned
  // without the armour.
  critter->data.critter.hp = stat_get_value(critter, kStatMaxHitPoints);
  // The armour is applied again only now, because the copy has overwritten the bonus stats.
  if (armor != nullptr) {
    armor->flags |= kObjectWorn;
    inven_apply_armor_change(critter, nullptr, armor);
  }
  if (weapon != nullptr) weapon->flags |= kObjectInRightHand;
  return 0;
}

// Map changes -------------------------------------------------------------------

int partyMemberPrepLoad() {
  // A second call is refused: the scripts are already gone from the map, and their copies wait in
  // the entries.
  if (suspended) return -1;
  suspended = true;
  for (Entry& entry : entries) prep_load_instance(entry);
  return 0;
}

int partyMemberRecoverLoad() {
  if (!suspended) {
    debug_printf("\npartyMemberRecoverLoad DENIED");
    return -1;
  }
  for (size_t i = 0; i < entries.size(); ++i) recover_load_instance(int(i), entries[i]);
  partyMemberItemRecoverAll();
  suspended = false;
  // While a game is being loaded this is left out, as partyMemberReadSave does it after it has
  // rebuilt the party.
  if (LoadGameInProgress() == 0) partyMemberFixDoubles();
  return 0;
}

int partyMemberItemSaveAll(Object* critter) {
  if (critter == nullptr) return -1;
  save_item_scripts(critter);
  return 0;
}

int partyMemberItemRecoverAll() {
  for (KeptItemScript& kept : kept_items) recover_item(kept);
  // Emptied so that each kept script is restored only once.
  kept_items.clear();
  return 0;
}

// Destroys map objects of a party type that duplicate a member or have no script. One that has a
// script and no member of the same pid is left alone.
int partyMemberFixDoubles() {
  debug_printf("\n\n\n[Party Members]:");
  int critters = 0;
  // Objects whose destruction failed are passed over on later scans.
  std::vector<Object*> spared;
  bool again = true;
  while (again) {
    again = false;
    critters = 0;
    for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next()) {
      if (is_critter(object)) ++critters;
      if (type_of(object) == -1) continue;
      debug_printf("\n   PM: %s", label(object));
      Object* member = partyMemberFindByPid(object->pid);
      bool suspect = object->sid == -1;
      if (member != nullptr && member != object) {
        suspect = true;
        // The double names the member's own script. Clearing its sid first keeps the removal below
        // from deleting the script the member still needs.
        if (member->sid == object->sid) object->sid = -1;
      }
      if (!suspect) continue;
      // A member without a script is suspect as well, but must never be destroyed, so it is only
      // logged.
      if (member == object || std::find(spared.begin(), spared.end(), object) != spared.end()) {
        debug_printf("\nError: Attempting to destroy evil critter doppleganger FAILED!");
        continue;
      }
      debug_printf("\nDestroying evil critter doppleganger!");
      if (object->sid != -1) {
        scr_remove(object->sid);
        object->sid = -1;
      } else if (queue_remove_object_type(object, kQueueScriptTimer) == -1) {
        debug_printf("\nERROR Removing Timed Events on FIX remove!!\n");
      }
      if (obj_destroy(object, nullptr) == -1) {
        debug_printf("\nError: Attempting to destroy evil critter doppleganger FAILED!");
        spared.push_back(object);
        continue;
      }
      // Destroying an object changes the list being walked, so the scan starts over from the first
      // object.
      again = true;
      break;
    }
  }
  for (const Entry& entry : entries) {
    Script* script = nullptr;
    if (entry.object == nullptr || scr_ptr(entry.object->sid, &script) == -1) {
      debug_printf("\nError: Failed to fix party member critter scripts!");
      continue;
    }
    // Ties each script back to the object in the party, as the record may still name one of the
    // doubles.
    script->owner = entry.object;
  }
  debug_printf("\nTotal Critter Count: %d\n\n", critters);
  return 0;
}

void partyMemberPrepItemScriptsForSave() {
  for (const Entry& entry : entries) {
    if (entry.object != nullptr) flag_item_scripts(entry.object);
  }
}

void partyMemberSaveProtos() {
  // Type 0 is left out. Members' prototypes change when they level, so they have to be written;
  // one that fails is logged and the rest still follow.
  for (int type = 1; type < int(types.size()); ++type) {
    const int pid = types[size_t(type)].pid;
    if (pid == -1) continue;
    // The list's file name must stay inside the prototype folder.
    char name[64];
    if (proto_get_file_name(pid, name, sizeof(name)) == -1 || !loadsave_bare_name(name)) {
      debug_printf("\nError: partyMemberSaveProtos: refused the prototype file of pid 0x%08X!",
                   unsigned(pid));
      continue;
    }
    if (proto_save(pid) == -1) {
      debug_printf("\nError: partyMemberSaveProtos: can't write prototype %s!", name);
    }
  }
}

// From 20000 with nothing in use, the inner loop stops at 20001, one more step gives 20002, and
// that is returned; the next call gives 20004.
int partyMemberNextItemId() {
  // Past the first free value, and once more; the value given must be free
  // as well.
  do {
    do {
      ++item_id_counter;
    } while (map_has_id(item_id_counter));
    ++item_id_counter;
  } while (map_has_id(item_id_counter));
  return item_id_counter;
}

int partyMemberItemScriptCounter() { return item_script_counter; }

int partyMemberFlushDrugEffects(Object* critter) {
  if (critter == nullptr) return 0;
  // Copies first: applying an effect may kill the critter, and a death
  // changes the queue.
  std::vector<DrugEffectEvent> pending;
  for (void* data = queue_find_first(critter, kQueueDrug); data != nullptr;
       data = queue_find_next(critter, kQueueDrug)) {
    pending.push_back(*static_cast<const DrugEffectEvent*>(data));
  }
  if (pending.empty()) return 0;
  // The events leave the queue before they are applied, so none can take effect a second time
  // later.
  queue_remove_object_type(critter, kQueueDrug);
  for (DrugEffectEvent& event : pending) {
    // A nonzero result ends the flush, and the effects still pending are dropped with the copies.
    if (drug_effect_event(critter, &event) != 0) return 1;
  }
  return 0;
}

// Saved games -------------------------------------------------------------------

int partyMemberWriteSave(XFile* stream) {
  // The layout is the party size with the player, the script counter, one id per follower, then
  // three numbers for each type from 1 on. A player with 2 followers and 3 types gives 2 + 2 + 6 =
  // 10 numbers. The number of types is not stored, so reading needs the same list.
  ensure_player_entry();
  if (db_fwrite_int(stream, int(entries.size())) == -1) return -1;
  if (db_fwrite_int(stream, item_script_counter) == -1) return -1;
  for (size_t i = 1; i < entries.size(); ++i) {
    if (db_fwrite_int(stream, entries[i].object != nullptr ? entries[i].object->id : -1) == -1)
      return -1;
  }
  for (size_t type = 1; type < types.size(); ++type) {
    const PartyMemberLevelState& state = types[type].level;
    if (db_fwrite_int(stream, state.levels_gained) == -1 ||
        db_fwrite_int(stream, state.level_ups) == -1 || db_fwrite_int(stream, state.early) == -1)
      return -1;
  }
  return 0;
}

int partyMemberReadSave(XFile* stream) {
  int count = 0;
  int counter = 0;
  if (db_fread_int(stream, &count) == -1 || db_fread_int(stream, &counter) == -1) return -1;
  // The size counts the player, so it is at least 1. The check also bounds the id list allocated
  // below.
  if (count < 1 || count > capacity()) {
    debug_printf("\nError: partyMemberReadSave: bad party size %d!", count);
    return -1;
  }
  std::vector<int> ids(size_t(count - 1));
  for (int& id : ids) {
    if (db_fread_int(stream, &id) == -1) return -1;
  }
  // Levels are read into a separate list, so a short or bad file returns before the party or its
  // progress has changed.
  std::vector<PartyMemberLevelState> states(types.size());
  for (size_t type = 1; type < types.size(); ++type) {
    PartyMemberLevelState& state = states[type];
    if (db_fread_int(stream, &state.levels_gained) == -1 ||
        db_fread_int(stream, &state.level_ups) == -1 || db_fread_int(stream, &state.early) == -1)
      return -1;
    // The levels gained index the type's level prototypes.
    if (state.levels_gained < 0 || state.levels_gained > types[type].config.level_pid_count) {
      debug_printf("\nError: partyMemberReadSave: bad levels gained %d!", state.levels_gained);
      return -1;
    }
  }
  ensure_listener();
  entries.clear();
  ensure_player_entry();
  item_script_counter = counter;
  for (int id : ids) {
    // Members are found by id among the objects present, so the map must be loaded before this
    // runs. One that can't be found, or is listed twice, is skipped.
    Object* member = obj_find_by_id(id);
    if (member == nullptr || member == obj_dude || partyMemberIsInParty(member) != 0) {
      debug_printf("Couldn't find party member on map...trying to load anyway.\n");
      continue;
    }
    entries.push_back(Entry{member, {}, {}});
  }
  // The members were saved without their member flags, so these are set again here.
  partyMemberResumeAfterSave();
  partyMemberFixDoubles();
  for (size_t type = 1; type < types.size(); ++type) types[type].level = states[type];
  return 0;
}

// The player's object is never saved with the map, so neither is its
// script: only the members (entries 1 and up) go into the map file.
int partyMemberSuspendForSave() {
  // Unlike a map change, this leaves the scripts where they are. With the flags off, the members
  // and their scripts are written with the map.
  suspended = true;
  for (size_t i = 1; i < entries.size(); ++i) {
    Object* object = entries[i].object;
    if (object == nullptr) continue;
    object->flags &= ~kMemberObjectFlags;
    set_script_flags(object, 0, kMemberScriptFlags);
  }
  return 0;
}

// Setting flags that are already set changes nothing, so partyMemberReadSave can call this without
// a suspension before it.
int partyMemberResumeAfterSave() {
  for (size_t i = 1; i < entries.size(); ++i) {
    Object* object = entries[i].object;
    if (object == nullptr) continue;
    object->flags |= kMemberObjectFlags;
    set_script_flags(object, kMemberScriptFlags, 0);
  }
  suspended = false;
  return 0;
}

// Reaction ------------------------------------------------------------------------

int reaction_get(Object* critter) {
  // The reaction is the script's local variable 0, so a critter without a script has none and
  // gives -1. A stored value of -1 looks the same to the caller.
  if (critter == nullptr || critter->sid == -1) return -1;
  int value = 0;
  if (scr_get_local_var(critter->sid, 0, &value) == -1) return -1;
  return value;
}

// Returns 0 even when there is no script to store the value in.
int reaction_set(Object* critter, int value) {
  if (critter != nullptr && critter->sid != -1) scr_set_local_var(critter->sid, 0, value);
  return 0;
}

// The bounds belong to the lower band: -10 is bad, -9 to 10 neutral, 11 and up good.
int reaction_band(int value) {
  if (value <= -10) return kReactionBad;
  if (value <= 10) return kReactionNeutral;
  return kReactionGood;
}

// Stores a level from -4 to 4 in local variable 1 but returns the coarser band. A value of 30
// first fits under 50 at index 6, so level 2 is stored and the good band returned.
int reaction_set_level(int sid, int value) {
  static constexpr int kBounds[] = {-75, -50, -25, -10, 10, 25, 50, 75};
  // Used when the value is above the last bound of 75, where the loop finds no match.
  int level = 4;
  for (int i = 0; i < 8; ++i) {
    if (value <= kBounds[i]) {
      level = i - 4;
      break;
    }
  }
  scr_set_local_var(sid, 1, level);
  return reaction_band(value);
}

int reaction_influence_stub(int /*a*/, int /*b*/, int /*c*/) { return 0; }
