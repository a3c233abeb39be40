/*
 * Writes and reads the saved games of the slots and keeps a header and a state for each slot in
 * memory. A save file is a header followed by the data of the kRows handlers, which SaveSlot and
 * LoadSlot run in the same order, so a row must read exactly the bytes it wrote. SaveSlot backs up
 * the old files first, then commits the new ones or restores the old. LoadSlot reads the header
 * before the rows, because the first and last rows take values from it through active_slot. A load
 * that fails after the file is open ends in a game reset.
 */
#include "game/loadsave.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "files/config.h"
#include "files/db.h"
#include "files/message.h"
#include "files/xfile.h"
#include "game/game.h"
#include "game/gametime.h"
#include "game/loadsave_files.h"
#include "game/loadsave_screen.h"
#include "game/queue.h"
#include "game/roll.h"
#include "game/scripts.h"
#include "platform/debug.h"
#include "rules/combat.h"
#include "rules/combat_ai.h"
#include "rules/critter.h"
#include "rules/item.h"
#include "rules/party_member.h"
#include "rules/perk.h"
#include "rules/skill.h"
#include "rules/stat.h"
#include "rules/trait.h"
#include "screens/charedit.h"
#include "screens/options.h"
#include "screens/vex.h"
#include "screens/worldmap/automap.h"
#include "screens/worldmap/worldmap.h"
#include "sound/gmovie.h"
#include "sound/gsound.h"
#include "ui/gmouse.h"
#include "ui/intface.h"
#include "ui/monitor.h"
#include "world/map.h"
#include "world/object.h"
#include "world/object_file.h"
#include "world/proto.h"
#include "world/tile.h"

namespace {

constexpr char kSignature[] = "VORLANE SAVE FILE";
// The text has 17 characters, so 18 compares its closing zero as well, and a longer signature that
// merely begins the same way is refused.
constexpr int kSignatureCompared = 18;
constexpr int kVersionMajor = 1;
constexpr int kVersionMinor = 2;
constexpr char kRelease = 'R';
constexpr char kDefaultRoot[] = "\\VORLANE\\CD\\DATA\\SAVEGAME";
constexpr char kSaveFileName[] = "SAVE.DAT";
constexpr char kMessageFile[] = "game\\lsgame.msg";
constexpr int kMessageSaved = 140;
constexpr int kMessageLoaded = 141;
// The combat results that end the game for the player at once.
constexpr int32_t kPlayerDownResults = kCombatResultDead | kCombatResultKnockedOut;

// Empty means not read yet; loadsave_root then reads the setting on first use.
char save_root[260] = "";
int current_slot = 0;
int loading = 0;
char description[kSaveDescriptionSize + 1] = "";
uint8_t thumbnail[kSaveThumbSize];
SaveSlotHeader headers[kSaveSlotCount];
int states[kSaveSlotCount];
MessageList messages;
bool messages_loaded = false;

// A null entry means that the handler in kRows is used.
SaveHandler save_overrides[kSaveHandlerCount];
SaveHandler load_overrides[kSaveHandlerCount];

// The slot whose file is being read or written: the load rows take the
// header read by SaveHeaderRead from here.
int active_slot = 0;

// Stands in rows that have nothing to store, since SaveSlot and LoadSlot call a handler for each
// row without testing it for null.
int LoadSaveNoop(XFile* /*stream*/) { return 0; }

int SaveObjDudeCid(XFile* stream) { return db_fwrite_int(stream, obj_dude->cid); }

int LoadObjDudeCid(XFile* stream) {
  // Read into a local first, so a failed read leaves the player's cid unchanged.
  int cid = 0;
  if (db_fread_int(stream, &cid) == -1) return -1;
  obj_dude->cid = cid;
  return 0;
}

// Serves for both saving and loading, and adds no bytes to the file.
int SaveRandomReset(XFile* /*stream*/) {
  random_reset();
  return 0;
}

// The first load row: it clears the running game before the later rows fill it. The header must
// already be in headers[active_slot], and the time is set after game_reset so that the reset
// cannot replace it.
int PrepLoad(XFile* /*stream*/) {
  game_reset();
  gmouse_set_cursor(kMouseCursorWait);
  map_set_name("");
  game_time_set(headers[active_slot].game_time);
  return 0;
}

// The last load row: it reads nothing and needs the results of all the others, as the combat test
// and the redraws work on the loaded game.
int EndLoad(XFile* /*stream*/) {
  wmMapMusicStart();
  critter_set_player_name(headers[active_slot].character_name);
  intface_redraw();
  intface_refresh_indicators();
  tile_refresh_display();
  // A game saved in combat goes on fighting after the load.
  if (isInCombat()) scripts_request_combat(nullptr);
  return 0;
}

struct HandlerRow {
  SaveHandler save;
  SaveHandler load;
};

// The order of the rows is the layout of the file, so adding, removing or swapping one makes
// existing saves unreadable. The script globals are stored twice, in rows 2 and 4. Loading takes
// the first copy and skips the second, which still has to be read past to reach the player's data.
const HandlerRow kRows[kSaveHandlerCount] = {
    {LoadSaveNoop, PrepLoad},
    {SaveObjDudeCid, LoadObjDudeCid},
    {scr_save_global_vars, scr_load_global_vars},
    {GameMap2Slot, SlotMap2Game},
    {scr_save_global_vars, scr_skip_global_vars},
    {obj_save_dude, obj_load_dude},
    {critter_save, critter_load},
    {critter_save_kill_counts, critter_load_kill_counts},
    {skill_save_tags, skill_load_tags},
    {SaveRandomReset, SaveRandomReset},
    {perk_save, perk_load},
    {combat_save, combat_load},
    {combat_ai_save, combat_ai_load},
    {stat_save, stat_load},
    {item_save_load, item_save_load},
    {trait_save, trait_load},
    {automap_save, automap_load},
    {options_save, options_load},
    {CharEditSave, CharEditLoad},
    {wmWorldMap_save, wmWorldMap_load},
    {vex_save_load, vex_save_load},
    {gmovie_save, gmovie_load},
    {skill_save_use_times, skill_load_use_times},
    {partyMemberWriteSave, partyMemberReadSave},
    {queue_save, queue_load},
    {intface_save, intface_load},
    {LoadSaveNoop, EndLoad},
};

void show_message(int number) {
  MessageListItem item;
  item.num = number;
  // A message that is missing, or a message file that did not load, costs only a debug line; the
  // save or load itself still counts as done.
  if (messages_loaded && message_search(&messages, &item) == 1) {
    monitor_print(item.text);
  } else {
    debug_printf("\nError: Couldn't find LoadSave Message!");
  }
}

}  // namespace

void loadsave_read_root() {
  char* root = nullptr;
  if (config_get_string(&game_config, "system", "master_patches", &root) != 1 || root == nullptr) {
    debug_printf("\nLOADSAVE: Error reading patches config variable! Using default.\n");
    std::snprintf(save_root, sizeof(save_root), "%s", kDefaultRoot);
    return;
  }
  std::snprintf(save_root, sizeof(save_root), "%s", root);
}

namespace {

// The slot's SAVE.DAT under the root.
void save_file_name(int slot, char* out, size_t size) {
  char folder[64];
  slot_folder(slot, folder, sizeof(folder));
  // No separator stands between the last two parts, so slot_folder has to end its text with one.
  std::snprintf(out, size, "%s\\%s%s", save_root, folder, kSaveFileName);
}

int write_text(XFile* stream, const char* text, int size) {
  // The field goes out at its full size, padded with zeros. This buffer must be at least as large
  // as the largest size passed in, since strncpy fills size bytes. A text that fills the field has
  // no closing zero; read_text adds one.
  char field[kSaveSignatureSize + kSaveNameSize] = {};
  std::strncpy(field, text, size_t(size));
  return db_fwrite_byte_count(stream, reinterpret_cast<const uint8_t*>(field), size);
}

// Reads a zero-padded field of size bytes; the copy ends in a zero byte
// even when the file's does not.
int read_text(XFile* stream, char* out, int size) {
  // The caller's array needs room for size + 1 bytes because of the zero added below.
  if (db_fread_byte_count(stream, reinterpret_cast<uint8_t*>(out), size) == -1) return -1;
  out[size] = '\0';
  return 0;
}

int write_short(XFile* stream, int value) { return db_fwrite_short(stream, uint16_t(value)); }

// Reverses write_short: -1 goes out as 65535 and comes back as -1 through the signed cast.
int read_short(XFile* stream, int16_t* value) {
  uint16_t word = 0;
  if (db_fread_short(stream, &word) == -1) return -1;
  *value = int16_t(word);
  return 0;
}

// The current map's name with the extension "sav".
void saved_map_name(char* out, size_t size) {
  char name[260] = "";
  map_get_name(name);
  // Only what follows the last dot is replaced, so "a.b.map" becomes "a.b.sav".
  char* dot = std::strrchr(name, '.');
  if (dot != nullptr) *dot = '\0';
  std::snprintf(out, size, "%s.sav", name);
  // Without a current map the result is empty rather than a bare ".sav".
  if (name[0] == '\0') out[0] = '\0';
}

// The end of a load that failed: the file closed, the game reset. -1.
int load_failed(XFile* stream) {
  db_fclose(stream);
  game_reset();
  // Cleared only after the reset, so LoadGameInProgress still answers 1 while game_reset runs.
  loading = 0;
  return -1;
}

// Clearing the caller's pointer makes a second call harmless.
void close_stream(XFile** stream) {
  if (*stream != nullptr) db_fclose(*stream);
  *stream = nullptr;
}

}  // namespace

// The slot of the latest save or load whose header went through; loadsave_slot gives the one
// chosen for the next save.
int loadsave_active_slot() { return active_slot; }

// Start-up and reset ---------------------------------------------------------

int InitLoadSave() {
  current_slot = 0;
  loadsave_forget_quick_slot();
  loadsave_read_root();
  if (!messages_loaded) {
    // The flag is set only when both calls succeed, so after a failure the next InitLoadSave tries
    // again.
    messages_loaded = message_init(&messages) == 1 && message_load(&messages, kMessageFile) == 1;
  }
  return ResetLoadSave();
}

// Deletes the working map saves and the critter and item prototypes from the patches folder, so
// that nothing of one game turns up in the next. Failures to delete are not reported.
int ResetLoadSave() {
  DeleteMapSaves();
  DeletePatchFiles("PROTO\\CRITTERS\\", "PRO");
  DeletePatchFiles("PROTO\\ITEMS\\", "PRO");
  return 0;
}

int DeleteMapSaves() { return DeletePatchFiles("MAPS\\", "SAV"); }

const char* loadsave_root() {
  if (save_root[0] == '\0') loadsave_read_root();
  return save_root;
}

int loadsave_slot() { return current_slot; }

void loadsave_set_slot(int slot) {
  // A number outside the slots is ignored and the earlier choice stays.
  if (slot >= 0 && slot < kSaveSlotCount) current_slot = slot;
}

void loadsave_set_description(const char* text) {
  // Longer texts are cut to kSaveDescriptionSize characters. The text is kept for later saves
  // until another is set.
  std::snprintf(description, sizeof(description), "%s", text);
}

void loadsave_set_thumbnail(const uint8_t* pixels) {
  if (pixels == nullptr) {
    std::memset(thumbnail, 0, sizeof(thumbnail));
  } else {
    // The caller must supply kSaveThumbSize bytes; no length is passed to check it.
    std::memcpy(thumbnail, pixels, sizeof(thumbnail));
  }
}

int loadsave_slot_state(int slot) {
  return slot >= 0 && slot < kSaveSlotCount ? states[slot] : SAVE_SLOT_EMPTY;
}

const SaveSlotHeader* loadsave_slot_header(int slot) {
  // The pointer leads into the shared table, so what it shows changes when the slot is next read
  // or written.
  return slot >= 0 && slot < kSaveSlotCount ? &headers[slot] : nullptr;
}

int LoadGameInProgress() { return loading; }

int LoadSaveGameReset() { return 0; }

void GetRealDate(int* day, int* month, int* year, int* clock_sum) {
  std::time_t now = std::time(nullptr);
  std::tm local = {};
  localtime_r(&now, &local);
  *day = local.tm_mday;
  *month = local.tm_mon + 1;
  *year = local.tm_year + 1900;
  *clock_sum = local.tm_hour + local.tm_min;
}

SaveHandler loadsave_save_handler(int row) {
  if (row < 0 || row >= kSaveHandlerCount) return nullptr;
  // An override wins over the table. SaveSlot and LoadSlot fetch their handlers this way, so a
  // change takes effect from the next row run.
  return save_overrides[row] != nullptr ? save_overrides[row] : kRows[row].save;
}

SaveHandler loadsave_load_handler(int row) {
  if (row < 0 || row >= kSaveHandlerCount) return nullptr;
  return load_overrides[row] != nullptr ? load_overrides[row] : kRows[row].load;
}

void loadsave_override_handler(int row, SaveHandler save, SaveHandler load) {
  if (row < 0 || row >= kSaveHandlerCount) return;
  // Passing null brings back the built-in handler for that side. An override that changes the
  // bytes of a row needs a matching one for the other side.
  save_overrides[row] = save;
  load_overrides[row] = load;
}

// The header -------------------------------------------------------------------

int SaveHeaderWrite(int slot, XFile* stream) {
  SaveSlotHeader* h = &headers[slot];
  std::memset(h, 0, sizeof(*h));
  std::snprintf(h->signature, sizeof(h->signature), "%s", kSignature);
  h->version_major = kVersionMajor;
  h->version_minor = kVersionMinor;
  h->release = kRelease;
  std::snprintf(h->character_name, sizeof(h->character_name), "%s", critter_name(obj_dude));
  std::snprintf(h->description, sizeof(h->description), "%s", description);
  int day = 0, month = 0, year = 0, clock_sum = 0;
  GetRealDate(&day, &month, &year, &clock_sum);
  h->real_day = int16_t(day);
  h->real_month = int16_t(month);
  h->real_year = int16_t(year);
  h->real_clock = clock_sum;
  int game_month = 0, game_day = 0, game_year = 0;
  game_time_date(&game_month, &game_day, &game_year);
  h->game_month = int16_t(game_month);
  h->game_day = int16_t(game_day);
  h->game_year = int16_t(game_year);
  h->game_time = game_time_ticks();
  h->elevation = int16_t(map_elevation);
  h->map_index = int16_t(map_get_index());
  saved_map_name(h->map_name, sizeof(h->map_name));

  static const uint8_t kPad[kSaveHeaderPadSize] = {};
  if (write_text(stream, h->signature, kSaveSignatureSize) == -1) return -1;
  if (write_short(stream, h->version_major) == -1) return -1;
  if (write_short(stream, h->version_minor) == -1) return -1;
  if (db_fwrite_byte(stream, uint8_t(h->release)) == -1) return -1;
  if (write_text(stream, h->character_name, kSaveNameSize) == -1) return -1;
  if (write_text(stream, h->description, kSaveDescriptionSize) == -1) return -1;
  if (write_short(stream, h->real_day) == -1) return -1;
  if (write_short(stream, h->real_month) == -1) return -1;
  if (write_short(stream, h->real_year) == -1) return -1;
  if (db_fwrite_int(stream, h->real_clock) == -1) return -1;
  if (write_short(stream, h->game_month) == -1) return -1;
  if (write_short(stream, h->game_day) == -1) return -1;
  if (write_short(stream, h->game_year) == -1) return -1;
  // The unsigned ticks are written as a signed number and cast back on reading, so large values
  // keep their bits.
  if (db_fwrite_int(stream, int(h->game_time)) == -1) return -1;
  if (write_short(stream, h->elevation) == -1) return -1;
  if (write_short(stream, h->map_index) == -1) return -1;
  if (write_text(stream, h->map_name, kSaveMapNameSize) == -1) return -1;
  if (db_fwrite_byte_count(stream, thumbnail, kSaveThumbSize) == -1) return -1;
  return db_fwrite_byte_count(stream, kPad, kSaveHeaderPadSize);
}

int SaveHeaderRead(int slot, XFile* stream) {
  SaveSlotHeader* h = &headers[slot];
  // Clearing first keeps values of an earlier read from showing through when the file ends early.
  std::memset(h, 0, sizeof(*h));
  if (read_text(stream, h->signature, kSaveSignatureSize) == -1) return -1;
  if (std::memcmp(h->signature, kSignature, kSignatureCompared) != 0) {
    debug_printf("\nLOADSAVE: ** Invalid save file on load! **\n");
    // Only a wrong signature or version sets the state here. Other failed reads just return -1,
    // and GetSlotList then marks the slot as corrupt.
    states[slot] = SAVE_SLOT_CORRUPT;
    return -1;
  }
  uint8_t release = 0;
  if (read_short(stream, &h->version_major) == -1 || read_short(stream, &h->version_minor) == -1 ||
      db_fread_byte(stream, &release) == -1) {
    return -1;
  }
  h->release = char(release);
  // All three parts must be equal, so a higher version is refused and marked SAVE_SLOT_OLDER just
  // as a lower one is.
  if (h->version_major != kVersionMajor || h->version_minor != kVersionMinor ||
      h->release != kRelease) {
    states[slot] = SAVE_SLOT_OLDER;
    debug_printf("\nLOADSAVE: Load slot #%d Version: %d.%d%c\n", slot, h->version_major,
                 h->version_minor, h->release);
    return -1;
  }
  int32_t game_time = 0;
  if (read_text(stream, h->character_name, kSaveNameSize) == -1) return -1;
  if (read_text(stream, h->description, kSaveDescriptionSize) == -1) return -1;
  if (read_short(stream, &h->real_day) == -1 || read_short(stream, &h->real_month) == -1 ||
      read_short(stream, &h->real_year) == -1 || db_fread_int(stream, &h->real_clock) == -1) {
    return -1;
  }
  if (read_short(stream, &h->game_month) == -1 || read_short(stream, &h->game_day) == -1 ||
      read_short(stream, &h->game_year) == -1 || db_fread_int(stream, &game_time) == -1) {
    return -1;
  }
  h->game_time = uint32_t(game_time);
  if (read_short(stream, &h->elevation) == -1 || read_short(stream, &h->map_index) == -1) {
    return -1;
  }
  if (read_text(stream, h->map_name, kSaveMapNameSize) == -1) return -1;
  // The thumbnail and the padding: skipped by reading, so that a short file
  // fails here also through a gzip stream.
  static uint8_t skipped[kSaveThumbSize + kSaveHeaderPadSize];
  return db_fread_byte_count(stream, skipped, int(sizeof(skipped)));
}

int loadsave_read_thumbnail(int slot, uint8_t* pixels) {
  char name[400];
  save_file_name(slot, name, sizeof(name));
  debug_printf(" Filename %s\n", name);
  XFile* stream = db_fopen_trusted(name, "rb");
  // Names the step that failed in the debug line: A for opening, B for seeking, C for reading. A
  // zero character means success.
  char step = 'A';
  if (stream != nullptr) {
    step = 'B';
    // The thumbnail lies just before the padding at the header's end, so its place is counted back
    // from kSaveHeaderSize. That constant must equal the bytes SaveHeaderWrite puts out.
    if (db_fseek(stream, kSaveHeaderSize - kSaveHeaderPadSize - kSaveThumbSize, SEEK_SET) == 0) {
      step = db_fread_byte_count(stream, pixels, kSaveThumbSize) == 0 ? '\0' : 'C';
    }
    db_fclose(stream);
  }
  if (step == '\0') return 0;
  debug_printf("\nLOADSAVE: ** (%c) Error reading thumbnail #%d! **\n", step, slot);
  return -1;
}

int GetSlotList() {
  for (int slot = 0; slot < kSaveSlotCount; slot++) {
    // Has to come before the file is looked for, as it may put back a save that was cut short.
    RecoverSlot(slot);
    char name[400];
    save_file_name(slot, name, sizeof(name));
    int size = 0;
    if (db_dir_entry(name, &size) == -1) {
      states[slot] = SAVE_SLOT_EMPTY;
      std::memset(&headers[slot], 0, sizeof(headers[slot]));
      continue;
    }
    XFile* stream = db_fopen_trusted(name, "rb");
    if (stream == nullptr) {
      debug_printf("\nLOADSAVE: ** Error opening save game for reading! **\n");
      // A file that is there but cannot be opened ends the whole listing, and the slots after it
      // keep their earlier states.
      return -1;
    }
    // Assumed valid beforehand, because SaveHeaderRead changes the state only when it refuses a
    // file.
    states[slot] = SAVE_SLOT_VALID;
    if (SaveHeaderRead(slot, stream) == -1) {
      if (states[slot] == SAVE_SLOT_OLDER) {
        debug_printf("LOADSAVE: ** save file #%d is an older version! **\n", slot);
      } else {
        states[slot] = SAVE_SLOT_CORRUPT;
        debug_printf("\nLOADSAVE: ** Save file #%d corrupt! **\n", slot);
      }
    }
    db_fclose(stream);
  }
  return kSaveSlotCount;
}

// Save and load ----------------------------------------------------------------

int SaveSlot() {
  int slot = current_slot;
  gmouse_set_cursor(kMouseCursorWait);
  gsound_background_pause();
  loadsave_test_steps_restart();
  make_slot_folders(slot);
  // What a save cut short left is put back first, so that the backup below
  // is of the game saved before.
  RecoverSlot(slot);
  // A failed backup is only a warning; the save goes on without it.
  if (SaveBackup(slot) == -1) debug_printf("\nLOADSAVE: Warning, can't backup save file!\n");

  char name[400];
  save_file_name(slot, name, sizeof(name));
  debug_printf("\nLOADSAVE: Save name: %s\n", name);
  // Opening for writing empties the old file at once, so the backup has to be made before this
  // line.
  XFile* stream = db_fopen_trusted(name, "wb");
  bool failed = false;
  if (stream == nullptr) {
    debug_printf("\nLOADSAVE: ** Error opening save game for writing! **\n");
    failed = true;
  } else if (SaveHeaderWrite(slot, stream) == -1) {
    debug_printf("\nLOADSAVE: ** Error writing save game header! **\n");
    failed = true;
  } else {
    loadsave_test_step("header written");
    long total = db_ftell(stream);
    debug_printf("LOADSAVE: Save file header size written: %ld bytes.\n", total);
    active_slot = slot;
    // The first row that fails ends the loop, since a file with a gap could not be read back in
    // step.
    for (int row = 0; row < kSaveHandlerCount && !failed; row++) {
      long before = db_ftell(stream);
      if (loadsave_save_handler(row)(stream) == -1) {
        debug_printf("\nLOADSAVE: ** Error writing save function #%d data! **\n", row);
        failed = true;
      } else {
        debug_printf("LOADSAVE: Save function #%d data size written: %ld bytes.\n", row,
                     db_ftell(stream) - before);
        loadsave_test_step("row written");
      }
    }
    if (!failed) debug_printf("LOADSAVE: Total save data written: %ld bytes.\n", db_ftell(stream));
  }
  if (!failed) {
    // A file whose last bytes could not be written out fails the save too.
    failed = db_fclose(stream) != 0;
    // Cleared whatever db_fclose returned, so that the failure path below does not close the
    // stream a second time.
    stream = nullptr;
    if (!failed) loadsave_test_step("SAVE.DAT closed");
  }
  // The new files become the slot's only once they are all on the disk.
  if (!failed && SaveCommit(slot) == -1) {
    debug_printf("\nLOADSAVE: ** Error writing the save out to the disk! **\n");
    failed = true;
  }
  if (failed) {
    close_stream(&stream);
    // The old game is put back before the slot's BAK files are deleted.
    RestoreSave(slot);
    DeleteSlotFiles(slot, "BAK");
    partyMemberResumeAfterSave();
    gsound_background_unpause();
    // The slot keeps its state if a game is still there after the restore; otherwise it counts as
    // empty.
    states[slot] = loadsave_slot_present(slot) ? states[slot] : SAVE_SLOT_EMPTY;
    return -1;
  }
  states[slot] = SAVE_SLOT_VALID;
  show_message(kMessageSaved);
  gsound_background_unpause();
  return 0;
}

int LoadSlot(int slot) {
  if (slot < 0 || slot >= kSaveSlotCount) return -1;
  // Set before combat is ended and cleared on every way out, so built-ins that test
  // LoadGameInProgress refuse their work for the whole load.
  loading = 1;
  if (isInCombat()) {
    intface_hide_combat_panel(0);
    combat_end_forced();
    gmouse_set_cursor(kMouseCursorWait);
  }
  char name[400];
  save_file_name(slot, name, sizeof(name));
  XFile* stream = db_fopen_trusted(name, "rb");
  debug_printf("\nLOADSAVE: Load name: %s\n", name);
  if (stream == nullptr) {
    debug_printf("\nLOADSAVE: ** Error opening load game file for reading! **\n");
    // No row has run yet, so the flag is cleared and the game is not reset. From the header on,
    // failures go through load_failed.
    loading = 0;
    return -1;
  }
  if (SaveHeaderRead(slot, stream) == -1) {
    debug_printf("\nLOADSAVE: ** Error reading save game header! **\n");
    return load_failed(stream);
  }
  debug_printf("LOADSAVE: Load file header size read: %ld bytes.\n", db_ftell(stream));
  // Must be set before the first row runs, because PrepLoad takes the game time from this slot's
  // header.
  active_slot = slot;
  for (int row = 0; row < kSaveHandlerCount; row++) {
    long before = db_ftell(stream);
    if (loadsave_load_handler(row)(stream) == -1) {
      debug_printf("\nLOADSAVE: ** Error reading load function #%d data! **\n", row);
      debug_printf("LOADSAVE: Load function #%d data size read: %ld bytes.\n", row,
                   db_ftell(stream) - before);
      return load_failed(stream);
    }
    debug_printf("LOADSAVE: Load function #%d data size read: %ld bytes.\n", row,
                 db_ftell(stream) - before);
  }
  debug_printf("LOADSAVE: Total load data read: %ld bytes.\n", db_ftell(stream));
  // Rows that carry no count of their own (the perk rows sized by the
  // party-member types) show data changed since the save here: the last row
  // must end where the file does.
  if (db_ftell(stream) != db_filelength(stream)) {
    debug_printf("\nLOADSAVE: ** The rows end at %ld of %ld bytes! **\n", db_ftell(stream),
                 db_filelength(stream));
    return load_failed(stream);
  }
  // The game ends as soon as the player dies or falls unconscious, before
  // any other save: a slot whose player comes back so is a damaged one.
  if ((obj_dude->data.critter.combat.results & kPlayerDownResults) != 0) {
    debug_printf("\nLOADSAVE: ** The saved player is down: damaged save file! **\n");
    return load_failed(stream);
  }
  db_fclose(stream);
  // Done only after a load that passed all the checks; the failure paths leave these files alone.
  DeletePatchFiles("MAPS\\", "BAK");
  proto_dude_update_art();
  show_message(kMessageLoaded);
  // Cleared last, so the flag still covers the player's art update and the message.
  loading = 0;
  return 0;
}
