/*
 * Loads, saves and changes maps, with the header of the current map in map_data and the variables,
 * squares, scripts and objects around it. map_load prefers a map's .SAV copy to its .MAP file and
 * hands the open stream to map_read, which first saves and leaves the current map, then fills the
 * world in the order in which map_write wrote it. An empty name in map_data means that there is no
 * map to save, so the name is emptied on leaving and on a failed read. A jump is first recorded by
 * map_request_jump and later carried out by map_process_jump; map_read looks at that record to
 * decide who redraws the view.
 */
#include "world/map_file.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "files/config.h"
#include "files/db.h"
#include "game/anim.h"
#include "game/anim_driver.h"
#include "game/game.h"
#include "game/game_input.h"
#include "game/gametime.h"
#include "game/main.h"
#include "game/queue.h"
#include "game/roll.h"
#include "game/scripts.h"
#include "platform/color.h"
#include "platform/debug.h"
#include "platform/dialog.h"
#include "platform/mem.h"
#include "platform/win.h"
#include "rules/combat.h"
#include "rules/critter.h"
#include "rules/item.h"
#include "rules/party_member.h"
#include "screens/worldmap/automap.h"
#include "screens/worldmap/worldmap.h"
#include "screens/worldmap/worldmap_encounter.h"
#include "sound/gmovie.h"
#include "sound/gsound.h"
#include "ui/gmouse.h"
#include "ui/intface.h"
#include "world/art.h"
#include "world/light.h"
#include "world/map.h"
#include "world/object.h"
#include "world/object_draw.h"
#include "world/object_file.h"
#include "world/object_query.h"
#include "world/proto.h"
#include "world/proto_cache.h"
#include "world/tile.h"
#include "world/tile_draw.h"

// The empty name matters at start-up: the first map_read calls map_save_in_game, which returns at
// once on it and so writes nothing.
MapHeader map_data = {kMapVersion, {}, kMapDefaultTile, 0, 0, 0, 0, 0, 0, 0, -1, 0, {}};

namespace {

// The failed step of the last map_read, for the report that names the file.
const char* read_error = nullptr;
constexpr const char* kMapFolder = "maps\\";
constexpr const char* kMapFolderOnDisk = "MAPS";
constexpr const char* kGlobalVarsMarker = "MAP_GLOBAL_VARS:";
// The music played while a map is read.
constexpr const char* kMapLoadMusic = "wind2";
// The map mouse keeps the busy cursor moving every this many bytes read.
constexpr int kLoadProgressChunk = 32768;
constexpr int kPathMax = 260;
constexpr int kAgingBonesPid = 0x5000004;
constexpr int kAgingRemainsFid = 0x500000B;
// Both limits are compared with "more than": after 144 hours nothing decays, after 145 dead bodies
// turn to bones, and after 337 older remains vanish as well.
constexpr int kAgingStage1Hours = 144;
constexpr int kAgingStage2Hours = 336;
constexpr uint32_t kUnjamTicks = 24u * kTicksPerHour;
// Maps whose jumps keep the player where the load put it.
constexpr int kJumpKeepsPlaceMaps[] = {19, 37};
// A file whose length is not known (a gzip stream) may hold at most this
// many variables of each kind.
constexpr int kVarsCeiling = 1 << 16;
// Critter prototype flags and kill types used by the aging.
constexpr int32_t kCritterNoDrop = 0x40;
// A dead critter whose prototype has this flag is left out of the decay, so its body stays however
// long the map was left.
constexpr int32_t kCritterNoCorpse = 0x100;
constexpr int32_t kCritterNoHeal = 0x200;
constexpr int kKillTypeNoAging = 10;
constexpr int kKillTypeSmallRemains[] = {7, 12};
// Cleared from living critters outside the party once at least one full hour has passed since the
// last visit.
constexpr int32_t kCombatStateFleeing = 0x4;

// Map 0 means no jump is waiting, a positive number is a map index, and -1 and -2 ask for the
// world map in its two forms.
MapJump pending_jump{0, 0, 0, 0};
bool map_loaded = false;

// Falls back to "DATA" when the setting is missing, so callers get a usable folder name in either
// case.
const char* master_patches() {
  char* patches = nullptr;
  if (config_get_string(&game_config, "system", "master_patches", &patches) != 1 ||
      patches == nullptr) {
    return "DATA";
  }
  return patches;
}

// A map name is one file name: no folders, nothing outside the field.
bool map_name_is_plain(const char* name) {
  // The length is measured with a bound because the name may fill its field without an end. A
  // result of kMapNameSize means no end was found, and such a name is refused.
  const size_t length = strnlen(name, kMapNameSize);
  if (length == 0 || length >= kMapNameSize) return false;
  if (strstr(name, "..") != nullptr) return false;
  return strpbrk(name, "\\/:") == nullptr;
}

// The data name under which a map is read: "maps\<name>", or for a name
// beginning with '\' the rest of it, which must stay inside the data and
// patch folders.
bool map_data_path(const char* name, char* out, size_t size) {
  // The leading '\' is only a mark and is dropped: "\dir\a.map" becomes "dir\a.map", while "a.map"
  // becomes "maps\a.map". On false, out must not be used.
  if (name[0] == '\\') {
    if (xfile_name_is_safe(name + 1) == 0) return false;
    snprintf(out, size, "%s", name + 1);
    return true;
  }
  if (!map_name_is_plain(name)) return false;
  snprintf(out, size, "%s%s", kMapFolder, name);
  return xfile_name_is_safe(out) != 0;
}

// The master patches folder as a name the search list does not redirect
// (saved maps are written there, whatever folder the list holds first).
std::string patches_path() {
  const char* patches = master_patches();
  // A plain folder such as "DATA" becomes ".\DATA"; a name that already starts with a separator or
  // a dot is left as it is.
  const bool rooted = patches[0] == '\\' || patches[0] == '/' || patches[0] == '.';
  return std::string(rooted ? "" : ".\\") + patches;
}

// Where a saved map is written: the master patches' MAPS folder.
std::string map_disk_path(const char* name) {
  return patches_path() + "\\" + kMapFolderOnDisk + "\\" + name;
}

// A name into the header's field, cut to fit with its end inside.
void copy_name(char* field, const char* name) {
  const size_t length = strnlen(name, kMapNameSize - 1);
  memcpy(field, name, length);
  field[length] = '\0';
}

// The name must lie in a buffer of kMapNameSize bytes, because the room for the new extension is
// worked out from that size: a dot at index 6 leaves kMapNameSize - 7 bytes. A name without a dot
// is left unchanged.
void set_extension(char* name, const char* extension) {
  char* dot = strrchr(name, '.');
  if (dot == nullptr) return;
  snprintf(dot + 1, static_cast<size_t>(kMapNameSize - (dot + 1 - name)), "%s", extension);
}

// The cast to unsigned char is needed because toupper is undefined for negative values, which
// characters above 127 have where char is signed.
void upper(char* text) {
  for (; *text != '\0'; ++text)
    *text = static_cast<char>(toupper(static_cast<unsigned char>(*text)));
}

// Bytes left in the stream, or -1 when its length is not known.
long bytes_left(XFile* stream) {
  const long length = db_filelength(stream);
  if (length <= 0) return -1;
  const long at = db_ftell(stream);
  // A position outside the file counts as nothing left, so that any count above zero is then
  // refused by counts_fit.
  return at < 0 || at > length ? 0 : length - at;
}

// Tells whether this many 4-byte variables can still be in the stream, so that a damaged count is
// caught before memory is taken for it. The product is made in 64 bits, since a count of
// 0x40000000 times 4 would overflow an int. Negative counts pass, so the caller sets them to 0
// first.
bool counts_fit(XFile* stream, int count) {
  const long left = bytes_left(stream);
  if (left == -1) return count <= kVarsCeiling;
  return static_cast<long long>(count) * 4 <= left;
}

// Builds the same upper-case name that map_save writes, so "abc.map" removes ABC.SAV from the MAPS
// folder.
void delete_saved_copy(const char* map_name) {
  char name[kMapNameSize];
  copy_name(name, map_name);
  upper(name);
  set_extension(name, "SAV");
  xfile_remove(map_disk_path(name).c_str());
}

bool is_in(int value, const int* list, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (list[i] == value) return true;
  }
  return false;
}

// The object must be a critter, as the critter part of the prototype is taken without a check. The
// result points into the prototype itself, and it is null when there is none, which callers must
// test.
CritterProtoData* critter_data(Object* o) {
  Proto* proto = nullptr;
  if (proto_ptr(o->pid, &proto) == -1 || proto == nullptr) return nullptr;
  return &proto->critter.data;
}

// Reads the critter part of the object's data, so the object's type must be checked before this is
// called.
bool is_dead(const Object* o) { return (o->data.critter.combat.results & kCombatResultDead) != 0; }

}  // namespace

int map_file_version() { return map_data.version; }
int map_file_flags() { return map_data.flags; }
// Changes the header in memory; a file sees it with the next map_write, which also recomputes the
// empty-elevation flags.
void map_set_file_header(int version, int flags) {
  map_data.version = version;
  map_data.flags = flags;
}
int map_is_loaded() { return map_loaded ? 1 : 0; }
int map_is_saved_copy() { return (map_data.flags & kMapSavedCopy) != 0 ? 1 : 0; }
uint32_t map_time_mark() { return map_data.last_visit_time; }
// map_load_saved measures the time away from this mark. A mark later than the game clock switches
// off both the unjamming of locks and the aging.
void map_set_time_mark(uint32_t ticks) { map_data.last_visit_time = ticks; }

// Returns 0 whatever happens; a folder that could not be made shows itself when map_save cannot
// open its file.
int map_make_folders() {
  const std::string patches = patches_path();
  xfile_make_dirs(patches.c_str());
  xfile_make_dirs((patches + "\\" + kMapFolderOnDisk).c_str());
  return 0;
}

// Loading -------------------------------------------------------------------------------

int map_load(const char* requested) {
  char name[kPathMax];
  snprintf(name, sizeof(name), "%s", requested);
  // Upper case lets the search for ".MAP" below match any spelling, and it is also how map_save
  // names its files.
  upper(name);
  char path[kPathMax];
  char* map_ext = strstr(name, ".MAP");
  if (map_ext != nullptr) {
    char saved[kPathMax];
    snprintf(saved, sizeof(saved), "%s", name);
    // Both extensions have four characters, so the end of the string stays in place. The saved
    // name no longer holds ".MAP", which is what stops map_load_saved and map_load from calling
    // each other without end.
    memcpy(saved + (map_ext - name), ".SAV", 4);
    if (map_data_path(saved, path, sizeof(path))) {
      // Opened just to learn whether a saved copy exists; map_load_saved opens it again for the
      // reading.
      XFile* copy = db_fopen(path, "rb");
      if (copy != nullptr) {
        db_fclose(copy);
        const int result = map_load_saved(saved);
        if (result != -1) {
          wmMapMusicStart();
          return result;
        }
        debug_printf("\nMAP: Loading the saved copy %s failed; loading %s instead.", saved, name);
      }
    }
  }
  if (!map_data_path(name, path, sizeof(path))) {
    debug_printf("\nMAP: refused the map name %s.", name);
    return -1;
  }
  XFile* stream = db_fopen(path, "rb");
  if (stream == nullptr) {
    debug_report("\nMAP: %s cannot be opened; no map is loaded.", path);
    return -1;
  }
  read_error = nullptr;
  // map_read saves and leaves the current map before it looks at the stream, so the name and the
  // opening are checked first, while a refusal still costs nothing.
  const int result = map_read(stream);
  db_fclose(stream);
  if (result != 0) {
    debug_report("\nMAP: %s cannot be loaded (%s); no map is loaded.", path,
                 read_error != nullptr ? read_error : "a failed step");
  }
  if (result == 0) {
    // The name stored in the file gives way to the one the map was opened under, since later saves
    // build their file name from this field.
    copy_name(map_data.name, name);
    // The player outlives the change of map, so this pointer could still lead to a critter that
    // was removed with the old one.
    if (obj_dude != nullptr) obj_dude->data.critter.combat.who_hit_me = nullptr;
  }
  return result;
}

// An index without a file name fails before anything is changed. The music is started after a
// failed load too.
int map_load_by_index(int map) {
  char name[kPathMax];
  if (wmMapFileName(map, name, sizeof(name)) == -1) return -1;
  map_data.map_index = map;
  const int result = map_load(name);
  wmMapMusicStart();
  return result;
}

// Puts ".sav" in place of the extension and loads that file, then lets the time since the last
// visit take effect. Called through map_load, a result of -1 makes it fall back to the .MAP file.
int map_load_saved(const char* name) {
  debug_printf("\nMAP: Loading SAVED map.");
  char saved[kPathMax];
  snprintf(saved, sizeof(saved), "%s", name);
  char* dot = strrchr(saved, '.');
  if (dot != nullptr) snprintf(dot, sizeof(saved) - static_cast<size_t>(dot - saved), ".sav");
  int result = map_load(saved);
  const uint32_t now = game_time_ticks();
  // The times are unsigned, so without this test a mark later than the clock would give a huge
  // difference and age the map by years.
  if (result == 0 && now >= map_data.last_visit_time) {
    if (now - map_data.last_visit_time >= kUnjamTicks) obj_unjam_all_locks();
    if (map_age_critters() == -1) {
      debug_printf("\nError: Critter aging failed on map load!");
      result = -1;
    }
  }
  // A map that is not to be kept loses its copy as soon as it has been read, so that the next
  // visit starts from the .MAP file.
  if (wmCurrentMapIsSaved() == 0) {
    debug_printf("\nDestroying RANDOM encounter map.");
    delete_saved_copy(map_data.name);
  }
  return result;
}

namespace {

// The misc art of the map script's hidden holder, and the holder's flags:
// hidden, not saved, light passes through.
constexpr int kMapScriptHolderArt = (5 << 24) | 12;
constexpr int32_t kMapScriptHolderFlags = kObjectLightThru | kObjectNoSave | kObjectHidden;
constexpr int kMapScriptHolderTile = 1;

// The map script of the header and its hidden holder object; with `enter`
// and spatial triggers off, its map_enter_p_proc runs. 0, or -1 when it
// cannot be made.
int map_make_script(bool enter) {
  int sid = -1;
  if (scr_new(&sid, kScriptSystem) == -1) return -1;
  Object* holder = nullptr;
  if (obj_new(&holder, kMapScriptHolderArt, -1) == -1) {
    // Without its holder the script would be left with no owner, so it is taken back before
    // failing.
    scr_remove(sid);
    return -1;
  }
  holder->flags |= kMapScriptHolderFlags;
  obj_move_to_tile(holder, kMapScriptHolderTile, 0, nullptr);
  holder->sid = sid;
  Script* script = nullptr;
  scr_ptr(sid, &script);
  // The script gets 1 on a map read from its original file and 0 on one read from a saved copy,
  // which lets it tell a first visit from a return.
  scr_set_fixed_param(sid, map_is_saved_copy() ? 0 : 1);
  // The header counts scripts from 1 to keep 0 free for "none": header value 5 is list index 4.
  // Callers therefore check that the field is above 0.
  script->list_index = map_data.script_index - 1;
  // The script is made anew from the header at each load; if it were saved as well, the map would
  // have two of them after a return.
  script->flags |= kScriptNoSave;
  holder->id = new_obj_id();
  script->owner_id = holder->id;
  script->owner = holder;
  // Set before the enter procedure runs, so that code reached from it already finds the map
  // script.
  map_script_id = sid;
  if (enter) {
    // Its enter procedure runs with the spatial triggers off, as the
    // other scripts' enter procedures do.
    const int spatials = scr_spatials_enabled();
    scr_spatials_disable();
    exec_script_proc(sid, kScriptProcMapEnter);
    if (spatials) scr_spatials_enable();
  }
  return 0;
}

}  // namespace

int map_set_script(int list_index) {
  // The header is changed first because map_make_script takes the number from there. When making
  // the script fails, map_script_id stays -1.
  map_data.script_index = list_index < 0 ? 0 : list_index;
  if (map_script_id != -1) {
    scr_remove(map_script_id);
    map_script_id = -1;
  }
  if (map_data.script_index > 0 && map_make_script(false) == -1) return -1;
  return 0;
}

int map_read(XFile* stream) {
  // Must come before the header is read, which overwrites the name, flags and counts that the save
  // of the old map needs.
  map_save_in_game(1);
  gsound_background_play(kMapLoadMusic, kGsoundLoadPlay, kGsoundInMemory, kGsoundLoop);
  map_disable_world_processing();
  partyMemberPrepLoad();
  gmouse_disable_scrolling();
  const int old_cursor = gmouse_get_cursor();
  gmouse_set_cursor(kMouseCursorWait);
  // Reading runs without returning to the main loop, so this callback is what keeps the busy
  // cursor alive; it is taken off again once the player is placed.
  db_register_callback(gmouse_handle_hover, kLoadProgressChunk);
  tile_disable_refresh();
  const int window = map_view_window();
  if (window != -1) {
    win_fill(window, 0, 0, win_width(window), win_height(window), color_table[0]);
    win_show(window);
  }
  anim_stop_all();
  scr_disable();
  map_script_id = -1;
  map_loaded = false;

  // Once this is set, the remaining loading steps are skipped, but the second half of the function
  // still runs, so that cursor, palette and background work come back after a failure too.
  const char* error = nullptr;
  if (stream == nullptr) {
    error = "Invalid file handle";
  } else if (map_read_header(&map_data, stream) == -1) {
    error = "Error reading header";
  } else if (map_data.version != kMapVersion && map_data.version != kMapVersionOld) {
    error = "Invalid map version";
  }
  if (error == nullptr) {
    // An entrance chosen beforehand wins over the one in the header. One field other than -1 is
    // enough to keep all three.
    if (map_entrance.elevation == -1 && map_entrance.tile == -1 && map_entrance.rotation == -1) {
      map_entrance = MapEntrance{map_data.entrance_elevation, map_data.entrance_tile,
                                 map_data.entrance_rotation};
    }
    obj_remove_all();
    if (map_data.global_count < 0) map_data.global_count = 0;
    if (map_data.local_count < 0) map_data.local_count = 0;
    // The order of these steps is the layout of the file: global variables, local variables,
    // squares, scripts, objects. map_write must keep the same order.
    if (!counts_fit(stream, map_data.global_count) ||
        map_alloc_global_vars(map_data.global_count) == -1) {
      error = "Error allocating global vars";
    } else if (map_data.global_count > 0 &&
               db_fread_int_count(stream, map_global_vars, map_data.global_count) == -1) {
      error = "Error loading global vars";
    } else if (!counts_fit(stream, map_data.local_count) ||
               map_alloc_local_vars_array(map_data.local_count) == -1) {
      error = "Error allocating local vars";
    } else if (map_data.local_count > 0 &&
               db_fread_int_count(stream, map_local_vars, map_data.local_count) == -1) {
      error = "Error loading local vars";
    } else if (map_read_squares(stream, map_data.flags) == -1) {
      error = "Error reading squares";
    } else if (scr_load(stream) == -1) {
      error = "Error reading scripts";
    } else if (obj_load_all(stream) == -1) {
      error = "Error reading objects";
    }
  }
  if (error == nullptr) {
    if (!map_is_saved_copy()) map_fix_who_hit_me();
    if (map_set_elevation(map_entrance.elevation) == -1) {
      error = "Error setting map elevation";
    } else if (tile_set_center(map_entrance.tile, kTileCenterIgnoreLimits) == -1) {
      error = "Error setting tile center";
    }
  }
  if (error == nullptr) {
    light_set_ambient(kLightMax, 0);
    if (obj_dude != nullptr) {
      // Takes the tile and elevation from the view, so the elevation and the centre have to be set
      // before this.
      obj_move_to_tile(obj_dude, tile_center(), map_elevation, nullptr);
      obj_set_rotation(obj_dude, map_entrance.rotation, nullptr);
    }
    // Looked up again from the name, which replaces the index stored in the file.
    map_data.map_index = wmMapIndexByFileName(map_data.name);
    // A map from its original file takes its variables from maps\<name>.GAM, and keeps those read
    // from the stream if that cannot be loaded. A saved copy skips this, as it would undo the
    // changes made during play.
    if (!map_is_saved_copy()) {
      char gam[kPathMax];
      char base[kMapNameSize];
      snprintf(base, sizeof(base), "%s", map_data.name);
      char* dot = strrchr(base, '.');
      if (dot != nullptr && strcasecmp(dot, ".map") == 0) *dot = '\0';
      snprintf(gam, sizeof(gam), "%s%s.GAM", kMapFolder, base);
      int count = 0;
      int32_t* vars = nullptr;
      if (map_name_is_plain(base) &&
          game_load_global_vars(gam, kGlobalVarsMarker, &count, &vars) == 0) {
        // The old array is freed before the new one takes its place; the new array then belongs to
        // map_global_vars. The header's count follows, so that it agrees with the array.
        map_free_global_vars();
        map_global_vars = vars;
        num_map_global_vars = count;
        map_data.global_count = count;
      }
    }
    scr_enable();
    // The random encounter is set up only on a map that has a script and whose script could be
    // made.
    if (map_data.script_index > 0) {
      if (map_make_script(true) == -1) {
        error = "Error creating new map script";
      } else if (wmSetupRandomEncounter() == -1) {
        // The critters placed so far stay; the world map is asked for again.
        debug_printf("Error Setting up random encounter while loading map.");
      }
    }
  }
  if (error != nullptr) {
    debug_printf("%s while loading map.", error);
    read_error = error;
    // Leaves an empty map in place of a half-read one and drops any waiting jump, so the display
    // is refreshed further down.
    map_reset();
  } else {
    map_loaded = true;
    obj_preload_art(map_data.flags);
  }
  partyMemberRecoverLoad();
  intface_show();
  proto_dude_update_art();
  map_place_dude();
  db_register_callback(nullptr, 0);
  map_enable_world_processing();
  gmouse_disable_scrolling();
  gmouse_set_cursor(kMouseCursorWait);
  if (scr_load_all_scripts() == -1) debug_printf("\n   Error: scr_load_all_scripts failed!");
  // These enter procedures come after that of the map script and after the player is placed, so
  // they can count on both.
  scr_map_enter_scripts();
  scr_map_update_scripts();
  tile_enable_refresh();
  // During a jump the redraw is left to map_process_jump, which still has to move the player and
  // centre the view. A negative rotation keeps the direction given by the entrance.
  if (pending_jump.map > 0) {
    if (pending_jump.rotation >= 0 && obj_dude != nullptr) {
      obj_set_rotation(obj_dude, pending_jump.rotation, nullptr);
    }
  } else {
    tile_refresh_display();
  }
  if (gsound_play_ambient_sfx() == -1 && error == nullptr) {
    error = "Error starting the ambient sounds";
    read_error = error;
  }
  // The world map learns of the visit and of the entrance taken.
  wmMapMarkVisited(map_data.map_index);
  wmMapSetEntranceState(map_data.map_index, map_elevation, 1);
  wmSwapArea45For46();
  db_register_callback(nullptr, 0);
  // Scrolling was switched off for the load and comes back only if the game's interface is not
  // disabled at this moment.
  if (game_ui_is_disabled() == 0) gmouse_enable_scrolling();
  gmouse_set_cursor(old_cursor);
  // The entrance serves one load; the next one uses its header again unless a new entrance is set.
  map_clear_entrance();
  gmovie_unfade_palette();
  // A map read in the old version is from now on treated, and saved, as one in the current
  // version.
  map_data.version = kMapVersion;
  return error != nullptr ? -1 : 0;
}

int map_read_header(MapHeader* header, XFile* stream) {
  if (db_fread_int(stream, &header->version) == -1) return -1;
  if (db_fread_byte_count(stream, reinterpret_cast<uint8_t*>(header->name), kMapNameSize) == -1) {
    return -1;
  }
  // The name is used as a string: it ends inside its field.
  header->name[kMapNameSize - 1] = '\0';
  // These fields follow the name in exactly this order, four bytes each. map_write_header lists
  // them in the same order, and the two must be changed together.
  int32_t* words[] = {
      &header->entrance_tile,     &header->entrance_elevation,
      &header->entrance_rotation, &header->local_count,
      &header->script_index,      &header->flags,
      &header->darkness,          &header->global_count,
      &header->map_index,         reinterpret_cast<int32_t*>(&header->last_visit_time)};
  for (int32_t* word : words) {
    if (db_fread_int(stream, word) == -1) return -1;
  }
  return db_fread_int_count(stream, header->reserved, kMapReservedWords);
}

int map_write_header(const MapHeader* header, XFile* stream) {
  if (db_fwrite_int(stream, header->version) == -1) return -1;
  if (db_fwrite_byte_count(stream, reinterpret_cast<const uint8_t*>(header->name), kMapNameSize) ==
      -1) {
    return -1;
  }
  const int32_t words[] = {
      header->entrance_tile,     header->entrance_elevation,
      header->entrance_rotation, header->local_count,
      header->script_index,      header->flags,
      header->darkness,          header->global_count,
      header->map_index,         static_cast<int32_t>(header->last_visit_time)};
  for (int32_t word : words) {
    if (db_fwrite_int(stream, word) == -1) return -1;
  }
  // The reserved words are written back as they were read, so a load and a save do not lose them.
  return db_fwrite_int_count(stream, header->reserved, kMapReservedWords);
}

int map_read_squares(XFile* stream, int flags) {
  map_reset_squares();
  for (int e = 0; e < kElevationCount; ++e) {
    // An elevation flagged empty has no squares in the file. Reading some for it would shift
    // everything that follows, so it keeps the empty squares of the reset.
    if ((flags & map_elevation_empty_flag(e)) != 0) continue;
    int32_t* squares = map_squares(e);
    if (db_fread_int_count(stream, squares, kSquareGridSize) == -1) return -1;
    // A hidden roof is a state of the moment, not part of the map, so every roof starts out
    // visible.
    for (int s = 0; s < kSquareGridSize; ++s) squares[s] &= ~kSquareRoofHidden;
  }
  return 0;
}

void map_reset_squares() {
  // A square packs roof and floor into two halves of 16 bits. The top four bits of each half are
  // kept and the rest is replaced: 0x20053007 first becomes 0x20003000, then gets the empty tile
  // index in both halves.
  constexpr int32_t kFlagNibbles = static_cast<int32_t>(0xF000F000u);
  constexpr int32_t kEmpty = (kEmptyTileIndex << kSquareRoofShift) | kEmptyTileIndex;
  for (int e = 0; e < kElevationCount; ++e) {
    int32_t* squares = map_squares(e);
    for (int s = 0; s < kSquareGridSize; ++s) squares[s] = (squares[s] & kFlagNibbles) | kEmpty;
  }
}

void map_place_dude() {
  obj_clear_seen_tiles();
  if (obj_dude != nullptr) {
    // A player caught in the middle of some animation goes back to animation 0, with the same
    // weapon and direction.
    if (art_fid_anim(obj_dude->fid) != 0) {
      obj_set_frame(obj_dude, 0, nullptr);
      obj_change_fid(obj_dude,
                     art_id(kArtCritters, art_fid_index(obj_dude->fid), 0,
                            art_fid_weapon(obj_dude->fid), obj_dude->rotation),
                     nullptr);
    }
    // Tile -1 means the player is not on the map, so the centre of the view has to serve as the
    // place.
    if (obj_dude->tile == -1) {
      obj_move_to_tile(obj_dude, tile_center(), map_elevation, nullptr);
      obj_set_rotation(obj_dude, map_data.entrance_rotation, nullptr);
    }
    obj_set_light(obj_dude, 4, kLightMax, nullptr);
    // Keeps the player out of the saved map, and also lets map_write treat an elevation with
    // nobody else on it as empty.
    obj_dude->flags |= kObjectNoSave;
    anim_set_object_frame(obj_dude, obj_dude->rotation, obj_dude->fid);
    partyMemberPlaceNearPlayer();
  }
  gmouse_reset_hex_cursor();
  gmouse_show_hex_cursor();
}

void map_fix_who_hit_me() {
  for (Object* o = obj_find_first(); o != nullptr; o = obj_find_next()) {
    if (proto_type(o->pid) != kObjTypeCritter) continue;
    // Map files may hold -1 here for "nobody". As a pointer it would pass a test against null and
    // then crash on use.
    if (o->data.critter.combat.who_hit_me == reinterpret_cast<Object*>(-1)) {
      o->data.critter.combat.who_hit_me = nullptr;
    }
  }
}

int map_age_critters() {
  const uint32_t now = game_time_ticks();
  if (wmCurrentMapDeadBodiesAge() == 0 || now < map_data.last_visit_time) return 0;
  // Whole hours only: 90 minutes count as 1 hour, and 59 minutes change nothing at all.
  const uint32_t hours = (now - map_data.last_visit_time) / kTicksPerHour;
  if (hours == 0) return 0;
  for (Object* o = obj_find_first(); o != nullptr; o = obj_find_next()) {
    if (o == obj_dude || proto_type(o->pid) != kObjTypeCritter || is_dead(o) ||
        partyMemberIsInParty(o) != 0) {
      continue;
    }
    o->data.critter.combat.combat_state &= ~kCombatStateFleeing;
    const CritterProtoData* data = critter_data(o);
    if (data != nullptr && data->kill_type != kKillTypeNoAging &&
        (data->flags & kCritterNoHeal) == 0) {
      critter_rest_heal(o, static_cast<int>(hours));
    }
  }
  int stage;
  if (hours > kAgingStage2Hours) {
    stage = 2;
  } else if (hours > kAgingStage1Hours) {
    stage = 1;
  } else {
    return 0;
  }
  // The bodies are gathered first and changed afterwards, because creating and destroying objects
  // during the walk would disturb it.
  std::vector<Object*> collected;
  try {
    collected.reserve(100);
    for (Object* o = obj_find_first(); o != nullptr; o = obj_find_next()) {
      if (o != obj_dude && proto_type(o->pid) == kObjTypeCritter && is_dead(o)) {
        const CritterProtoData* data = critter_data(o);
        if (data != nullptr && data->kill_type != kKillTypeNoAging &&
            (data->flags & kCritterNoCorpse) == 0) {
          collected.push_back(o);
        }
      } else if (stage == 2 && o->fid == kAgingRemainsFid) {
        collected.push_back(o);
      }
    }
  } catch (const std::bad_alloc&) {
    // Nothing has been destroyed at this point, so the bodies are all still there.
    debug_printf("\nError: Out of Memory!");
    return -1;
  }
  int result = 0;
  size_t made = 0;
  for (; made < collected.size(); ++made) {
    Object* o = collected[made];
    if (proto_type(o->pid) != kObjTypeCritter) continue;
    const CritterProtoData* data = critter_data(o);
    // Dropped on the body's tile before the body is destroyed, so that its items stay on the map.
    if (data != nullptr && (data->flags & kCritterNoDrop) == 0) item_drop_all(o, o->tile);
    Object* bones = nullptr;
    if (obj_pid_new(&bones, kAgingBonesPid) == -1) {
      result = -1;
      break;
    }
    obj_move_to_tile(bones, o->tile, o->elevation, nullptr);
    const int r = random_between(0, 3);
    // The frame picks the look of the bones by size. With r = 2 a critter of several hexes gets
    // frame 8, a small kill type frame 2 and any other frame 5; the size in hexes is tested first
    // and wins.
    int frame = r + 3;
    if ((o->flags & kObjectMultiHex) != 0) {
      frame = r + 6;
    } else if (data != nullptr && is_in(data->kill_type, kKillTypeSmallRemains, 2)) {
      frame = r;
    }
    bones->frame = frame;
  }
  for (Object* o : collected) {
    // Animations of the object are ended first, so that none goes on using it after it is
    // destroyed.
    anim_clear_object(o);
    obj_destroy(o, nullptr);
  }
  return result;
}

// Saving ----------------------------------------------------------------------------------

int map_write(XFile* stream) {
  if (stream == nullptr) return -1;
  scr_disable();
  const int empty_fid = art_id(kArtTiles, kEmptyTileIndex, 0, 0, 0);
  for (int e = 0; e < kElevationCount; ++e) {
    bool empty = true;
    const int32_t* squares = map_squares(e);
    for (int s = 0; s < kSquareGridSize && empty; ++s) {
      if (art_id(kArtTiles, square_floor_index(squares[s]), 0, 0, 0) != empty_fid ||
          art_id(kArtTiles, square_roof_index(squares[s]), 0, 0, 0) != empty_fid) {
        empty = false;
      }
    }
    // Bare squares are not enough: an object that will be saved also keeps the elevation. Objects
    // marked as not saved, such as the player and the script's holder, do not count.
    if (empty) {
      for (Object* o = obj_find_first_at(e); o != nullptr; o = obj_find_next_at()) {
        if ((o->flags & kObjectNoSave) == 0) {
          empty = false;
          break;
        }
      }
    }
    // The flags have to be settled before the header is written, because map_read_squares relies
    // on them to know which elevations follow.
    if (empty) {
      map_data.flags |= map_elevation_empty_flag(e);
    } else {
      map_data.flags &= ~map_elevation_empty_flag(e);
    }
  }
  // The header takes its counts from the arrays in memory, so that they match the number of values
  // written right after it.
  map_data.local_count = num_map_local_vars;
  map_data.global_count = num_map_global_vars;
  map_data.darkness = 1;
  int result = 0;
  if (map_write_header(&map_data, stream) == -1 ||
      (num_map_global_vars > 0 &&
       db_fwrite_int_count(stream, map_global_vars, num_map_global_vars) == -1) ||
      (num_map_local_vars > 0 &&
       db_fwrite_int_count(stream, map_local_vars, num_map_local_vars) == -1)) {
    result = -1;
  }
  for (int e = 0; e < kElevationCount && result == 0; ++e) {
    if ((map_data.flags & map_elevation_empty_flag(e)) != 0) continue;
    if (db_fwrite_int_count(stream, map_squares(e), kSquareGridSize) == -1) result = -1;
  }
  char text[80];
  const int red = color_table[31 << 10];
  if (result == 0 && scr_save(stream) == -1) {
    snprintf(text, sizeof(text), "Error saving scripts in %s", map_data.name);
    win_msg(text, 80, 80, red);
    result = -1;
  }
  if (result == 0 && obj_save_all(stream) == -1) {
    snprintf(text, sizeof(text), "Error saving objects in %s", map_data.name);
    win_msg(text, 80, 80, red);
    result = -1;
  }
  // Reached after a failed write as well, so scripts do not stay switched off.
  scr_enable();
  return result;
}

int map_save() {
  map_make_folders();
  // A map loaded under a name beginning with '\' is refused here too, since a saved map must be a
  // plain file in the MAPS folder.
  if (map_data.name[0] == '\0' || !map_name_is_plain(map_data.name)) {
    debug_printf("\nError: map_save: map header corrupt!");
    return -1;
  }
  // The map is written beside its place and renamed over it only when every
  // part was written, so that a failed save leaves the last good copy.
  // Saved maps are named in upper case, as loading names them.
  char file_name[kMapNameSize];
  copy_name(file_name, map_data.name);
  upper(file_name);
  const std::string target = map_disk_path(file_name);
  const std::string written = target + ".NEW";
  const char* path = target.c_str();
  const char* temporary = written.c_str();
  XFile* stream = db_fopen_trusted(temporary, "wb");
  if (stream == nullptr) {
    debug_printf("Unable to open %s to write!", map_data.name);
    return -1;
  }
  int result = map_write(stream);
  // Buffered data may reach the disk only on closing, so a failed close counts as a failed save.
  if (db_fclose(stream) != 0) result = -1;
  if (result == 0 && xfile_rename(temporary, path) != 0) result = -1;
  if (result != 0) {
    xfile_remove(temporary);
    debug_printf("\nError: %s could not be saved.", map_data.name);
    return -1;
  }
  xfile_forget_names();
  debug_printf("%s saved.", map_data.name);
  return 0;
}

int map_save_as() {
  char name[kMapNameSize] = {};
  // A result other than 0 means no name was given, and nothing is saved. The buffer below has four
  // more bytes, for ".map".
  if (win_get_str(name, 8, "Save file (no extension):", 80, 80) != 0) return -1;
  char full[kMapNameSize + 4];
  snprintf(full, sizeof(full), "%s.map", name);
  return map_save_named(full);
}

int map_save_named(const char* name) {
  // map_save takes the file name from the header, so the name must be set before it.
  map_set_name(name);
  return map_save();
}

// Bit 0 of flags means the map is being left: its exit scripts run and it is cleared from memory
// after the save. Without that bit the copy is written and play goes on. With no map loaded it
// does nothing and returns 0.
int map_save_in_game(int flags) {
  if (map_data.name[0] == '\0') return 0;
  anim_stop_all();
  partyMemberSaveProtos();
  const bool leaving = (flags & 1) != 0;
  if (leaving) {
    queue_leave_map();
    partyMemberPrepLoad();
    partyMemberPrepItemScriptsForSave();
    // The exit scripts run before the time is marked and the map written, so what they change is
    // part of the saved copy.
    scr_map_exit_scripts();
    game_time_schedule_events();
    obj_show_player_roof();
  }
  // On the next load this flag keeps the saved variables from being replaced by those of the .GAM
  // file.
  map_data.flags |= kMapSavedCopy;
  map_data.last_visit_time = game_time_ticks();
  // Applies to leaving only: a save during play writes even a map that is not to be kept.
  if (leaving && wmCurrentMapIsSaved() == 0) {
    debug_printf("\nNot saving RANDOM encounter map.");
    delete_saved_copy(map_data.name);
  } else {
    debug_printf("\n Saving \".SAV\" map.");
    char kept[kMapNameSize];
    snprintf(kept, sizeof(kept), "%s", map_data.name);
    // The name carries the .SAV extension just for the write, which also puts it into the file's
    // header, and is then restored whether or not the save worked.
    set_extension(map_data.name, "SAV");
    const int result = map_save();
    copy_name(map_data.name, kept);
    // Returns before the clearing below, so a map that could not be saved is still in memory.
    if (result == -1) return -1;
    automap_vex_save();
  }
  if (leaving) {
    // With the name empty, a second call finds no map and cannot write the cleared world over the
    // saved copy.
    map_data.name[0] = '\0';
    map_loaded = false;
    obj_remove_all();
    proto_clear_all_caches();
    map_reset_squares();
    game_time_schedule_events();
  }
  return 0;
}

// Puts an empty map in place of the current one without saving it. The entrance fields are set
// before map_place_dude, which may take the player's direction from them.
void map_reset() {
  map_set_elevation(0);
  tile_set_center(kMapDefaultTile, kTileCenterIgnoreLimits);
  pending_jump = MapJump{0, 0, 0, 0};
  map_data.version = kMapVersion;
  map_data.name[0] = '\0';
  map_data.entrance_tile = kMapDefaultTile;
  map_data.entrance_elevation = 0;
  map_data.entrance_rotation = 0;
  map_data.local_count = 0;
  map_loaded = false;
  obj_remove_all();
  anim_stop_all();
  map_free_global_vars();
  map_free_local_vars();
  map_reset_squares();
  map_place_dude();
  tile_refresh_display();
}

// Map jumps -----------------------------------------------------------------------------

int map_request_jump(const MapJump* jump) {
  if (jump == nullptr) return -1;
  pending_jump = *jump;
  // A request for map 0 would look like no request at all, so it becomes -2, the world map.
  if (pending_jump.map == 0) pending_jump.map = -2;
  // Combat has to end before the jump can happen; map_process_jump leaves the request waiting
  // until then.
  if (isInCombat() != 0) game_quit_state = kGameQuitCombat;
  return 0;
}

// The reference is to the live record, so it changes with the next request or when the jump is
// done.
const MapJump& map_pending_jump() { return pending_jump; }

int map_process_jump() {
  if (pending_jump.map == 0) return 0;
  if (isInCombat() != 0) return 0;
  if (pending_jump.map == -1 || pending_jump.map == -2) {
    anim_stop_all();
    // Cleared first: a map entered from the world map may ask for a jump
    // of its own while it loads, and that one is carried out next.
    const int mode = pending_jump.map;
    pending_jump = MapJump{0, 0, 0, 0};
    if (mode == -1) {
      wmWorldMapMode1();
    } else {
      wmWorldMap();
    }
    return 0;
  }
  // Copied because a failed load goes through map_reset, which clears the record while the target
  // is still needed here.
  const MapJump jump = pending_jump;
  // A jump to another elevation of the same map only moves the player, while one to the current
  // elevation loads the map again. On map 5, elevation 0, a jump to 5/1 moves and a jump to 5/0
  // reloads.
  if (jump.map != map_data.map_index || jump.elevation == map_elevation) {
    map_load_by_index(jump.map);
  }
  // Tile -1 or 0, or an elevation out of range, leaves the player where the load or the present
  // map has it.
  if (jump.tile != -1 && jump.tile != 0 && !is_in(map_data.map_index, kJumpKeepsPlaceMaps, 2) &&
      jump.elevation >= 0 && jump.elevation < kElevationCount && obj_dude != nullptr) {
    obj_move_to_tile(obj_dude, jump.tile, jump.elevation, nullptr);
    map_set_elevation(jump.elevation);
    obj_set_rotation(obj_dude, jump.rotation, nullptr);
  }
  // Draws the view that map_read left undrawn, now centred on the player's final tile.
  if (obj_dude == nullptr || tile_set_center(obj_dude->tile, kTileCenterRedraw) == -1) {
    debug_printf("\nError: map: attempt to center out-of-bounds!");
  }
  // Cleared only now, because map_read must see the jump during the load to leave rotation and
  // redraw to it.
  pending_jump = MapJump{0, 0, 0, 0};
  int area = 0;
  wmAreaOfMap(map_data.map_index, &area);
  if (wmSetCurrentArea(area) == -1) {
    debug_printf("\nError: couldn't make jump on worldmap for map jump!");
  }
  return 0;
}
