/*
 * Moves a saved game between the working folders under the save root and a slot folder, and keeps
 * the slot's previous save restorable until the new one is complete. A save goes through
 * SaveBackup, then GameMap2Slot while SAVE.DAT is written, then SaveCommit, or RestoreSave when
 * something failed; SlotMap2Game reads the same block back on loading. The state of a save lives
 * in the slot itself: RecoverSlot judges an interrupted one by which of SAVE.DAT, SAVE.BAK and the
 * other .BAK files exist, so the order of renames and removals matters. RestoreSave also relies on
 * counters SaveBackup left in memory.
 */
#include "game/loadsave_files.h"

#include <strings.h>
#include <zlib.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "files/db.h"
#include "files/xfile.h"
#include "game/loadsave.h"
#include "platform/debug.h"
#include "rules/party_member.h"
#include "world/map.h"
#include "world/object.h"
#include "world/proto.h"

namespace {

constexpr char kSaveGameFolder[] = "SAVEGAME";
constexpr char kSlotPrefix[] = "SLOT";
constexpr char kMapsFolder[] = "MAPS";
constexpr char kAutomapFile[] = "AUTOMAP.DB";
constexpr char kAutomapSaved[] = "AUTOMAP.SAV";
constexpr char kAutomapBackup[] = "AUTOMAP.BAK";
constexpr char kSaveFile[] = "SAVE.DAT";
// SAVE.DAT without SAVE.BAK means the last save ended; a SAVE.BAK means it did not, and the slot's
// old game is still the valid one.
constexpr char kSaveBackupFile[] = "SAVE.BAK";
constexpr int kCopyChunk = 65535;
// The least a map name of the slot files block takes: a character and the
// zero byte.
constexpr long kSlotMapEntryBytesMin = 2;
// The folders of the party members' prototypes in a slot.
constexpr const char* kSlotProtoFolders[] = {"proto", "proto\\critters", "proto\\items"};
// The test hook's setting (see loadsave_test_step).
constexpr char kTestStopSetting[] = "VL_TEST_SAVE_STOP_AT";

// What the backup of the slot being saved left.
int backed_up_maps = 0;
bool automap_backed_up = false;
// The steps of the save under way, and the step the test hook stops at.
int test_steps = 0;
// Zero or less leaves the hook off.
int test_stop_at = 0;

// A name under the save root.
std::string under_root(const std::string& name) {
  return std::string(loadsave_root()) + "\\" + name;
}

// The name may hold a subfolder or a pattern, or be empty for the slot folder itself with its
// trailing backslash. Slot 0 with SAVE.DAT gives SAVEGAME\SLOT01\SAVE.DAT under the save root.
std::string slot_path(int slot, const char* name) {
  char folder[64];
  slot_folder(slot, folder, sizeof(folder));
  return under_root(std::string(folder) + name);
}

// The name on disk of a file-layer name.
std::string disk_name(const std::string& name) {
  char out[1024];
  // When no name on disk is found the name is used as given, which lets the callers create new
  // files through it.
  if (xfile_resolve_case(name.c_str(), out, sizeof(out)) == -1) return name;
  return out;
}

// The files matching a pattern, names only; false when listing failed.
bool list_files(const std::string& pattern, std::vector<std::string>* names) {
  char** list = nullptr;
  int count = db_get_file_list(pattern.c_str(), &list, nullptr, 0);
  if (count < 0) return false;
  // Appends without clearing the vector; SaveCommit counts on this to gather several listings into
  // one.
  for (int i = 0; i < count; i++) names->emplace_back(list[i]);
  db_free_file_list(&list, nullptr);
  return true;
}

bool exists(const std::string& name) {
  int size = 0;
  return db_dir_entry(name.c_str(), &size) == 0;
}

// Cuts at the last dot of the whole path, so X.SAV becomes X.BAK. A name without a dot must not
// sit below a folder with one, or the folder's name would be cut.
std::string with_extension(const std::string& name, const char* extension) {
  size_t dot = name.rfind('.');
  return (dot == std::string::npos ? name : name.substr(0, dot)) + "." + extension;
}

// Tests for the two gzip signature bytes; a file shorter than two bytes counts as plain. The
// rewind lets gzcopy_compress go on reading from the first byte.
bool starts_with_gzip(FILE* file) {
  uint8_t sig[2] = {};
  bool gz = std::fread(sig, 1, 2, file) == 2 && sig[0] == 0x1F && sig[1] == 0x8B;
  std::rewind(file);
  return gz;
}

// Copies the bytes of one open file to another; false on any failed read or
// write.
bool copy_stream(FILE* from, FILE* to, size_t chunk) {
  std::vector<char> buffer(chunk);
  size_t n = 0;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), from)) > 0) {
    if (std::fwrite(buffer.data(), 1, n, to) != n) return false;
  }
  // A read of zero bytes ends the loop at the end of the file and on an error alike; only ferror
  // tells the two apart.
  return std::ferror(from) == 0;
}

// A plain byte copy, overwriting; -1 when anything fails (a copy that fails
// must fail the save or load that made it).
int copy_plain(const std::string& from, const std::string& to, size_t chunk = 16384) {
  FILE* in = std::fopen(disk_name(from).c_str(), "rb");
  if (in == nullptr) return -1;
  FILE* out = std::fopen(disk_name(to).c_str(), "wb");
  if (out == nullptr) {
    std::fclose(in);
    return -1;
  }
  bool ok = copy_stream(in, out, chunk);
  std::fclose(in);
  // Buffered bytes may reach the disk only at the close, so a full disk can show up here first.
  if (std::fclose(out) != 0) ok = false;
  xfile_forget_names();
  return ok ? 0 : -1;
}

// Creates missing parent folders too. An error is not reported here; it surfaces when a copy into
// the folder cannot open its target.
void make_folder(const std::string& name) {
  std::error_code error;
  std::filesystem::create_directories(disk_name(name), error);
  xfile_forget_names();
}

int move_file(const std::string& from, const std::string& to) {
  return xfile_rename(from.c_str(), to.c_str()) == 0 ? 0 : -1;
}

// Ignores case, so save.bak counts as well.
bool is_save_backup(const std::string& name) {
  return strcasecmp(name.c_str(), kSaveBackupFile) == 0;
}

// A folder's list of names on the disk (its trailing backslash dropped); a
// file system that cannot do this for folders only logs it.
void sync_folder(std::string folder) {
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  if (xfile_sync(folder.c_str()) == -1) {
    debug_printf("LOADSAVE: could not write the folder %s out to the disk\n", folder.c_str());
  }
}

}  // namespace

void slot_folder(int slot, char* out, size_t size) {
  std::snprintf(out, size, "%s\\%s%.2d\\", kSaveGameFolder, kSlotPrefix, slot + 1);
}

void make_slot_folders(int slot) {
  char folder[64];
  slot_folder(slot, folder, sizeof(folder));
  for (const char* sub : {"", "proto", "proto\\critters", "proto\\items"}) {
    std::string path = under_root(std::string(folder) + sub);
    make_folder(path);
  }
}

// A slot whose save stopped after SAVE.DAT was moved to SAVE.BAK reads as absent until RecoverSlot
// has put it back.
bool loadsave_slot_present(int slot) { return exists(slot_path(slot, kSaveFile)); }

// Accepts only a name that stays in the folder it is appended to: not empty, no slash, backslash
// or colon, and no two dots in a row anywhere, so A..B is refused too. Names read from a save pass
// through this before they become part of a path.
bool loadsave_bare_name(const char* name) {
  if (name[0] == '\0') return false;
  if (std::strpbrk(name, "/\\:") != nullptr) return false;
  return std::strstr(name, "..") == nullptr;
}

// A listing that fails is taken as nothing to delete, and a file that cannot be removed is
// skipped.
int DeletePatchFiles(const char* folder, const char* extension) {
  std::vector<std::string> names;
  if (!list_files(under_root(std::string(folder) + "*." + extension), &names)) return 0;
  for (const std::string& name : names) DeletePatchFile(folder, name.c_str());
  return 0;
}

int DeletePatchFile(const char* folder, const char* name) {
  return xfile_remove(under_root(std::string(folder) + name).c_str()) == 0 ? 0 : -1;
}

// Unlike DeletePatchFiles, a failed listing is an error here; a single file that cannot be removed
// still is not.
int DeleteSlotFiles(int slot, const char* extension) {
  std::vector<std::string> names;
  if (!list_files(slot_path(slot, "*.") + extension, &names)) return -1;
  for (const std::string& name : names) xfile_remove(slot_path(slot, name.c_str()).c_str());
  return 0;
}

// Gzip copies ------------------------------------------------------------------

int gzcopy_compress(const char* from, const char* to) {
  FILE* in = std::fopen(disk_name(from).c_str(), "rb");
  if (in == nullptr) return -1;
  // A source that is already gzip is copied byte for byte, since compressing it again would leave
  // a gzip file inside another after one decompression.
  if (starts_with_gzip(in)) {
    std::fclose(in);
    return copy_plain(from, to);
  }
  gzFile out = gzopen(disk_name(to).c_str(), "wb");
  if (out == nullptr) {
    std::fclose(in);
    return -1;
  }
  bool ok = true;
  char buffer[16384];
  size_t n = 0;
  while (ok && (n = std::fread(buffer, 1, sizeof(buffer), in)) > 0) {
    ok = gzwrite(out, buffer, unsigned(n)) == int(n);
  }
  if (std::ferror(in) != 0) ok = false;
  std::fclose(in);
  // gzclose writes the last compressed data and the gzip trailer, so its result decides whether
  // the copy is whole.
  if (gzclose(out) != Z_OK) ok = false;
  xfile_forget_names();
  return ok ? 0 : -1;
}

int gzcopy_decompress(const char* from, const char* to) {
  FILE* in = std::fopen(disk_name(from).c_str(), "rb");
  if (in == nullptr) return -1;
  bool gz = starts_with_gzip(in);
  std::fclose(in);
  // A plain source needs no unpacking and is copied as it is, so the target is uncompressed either
  // way.
  if (!gz) return copy_plain(from, to);
  gzFile source = gzopen(disk_name(from).c_str(), "rb");
  if (source == nullptr) return -1;
  FILE* out = std::fopen(disk_name(to).c_str(), "wb");
  if (out == nullptr) {
    gzclose(source);
    return -1;
  }
  bool ok = true;
  char buffer[16384];
  int n = 0;
  while (ok && (n = gzread(source, buffer, sizeof(buffer))) > 0) {
    ok = std::fwrite(buffer, 1, size_t(n), out) == size_t(n);
  }
  // gzread returns 0 at the end of the data and a negative number on an error; both leave the
  // loop.
  if (n < 0) ok = false;
  gzclose(source);
  if (std::fclose(out) != 0) ok = false;
  xfile_forget_names();
  return ok ? 0 : -1;
}

// A gzip source is kept as it is; the gzip reader passes other files through
// unchanged, so both come down to a byte copy.
int gzcopy_keep(const char* from, const char* to) { return copy_plain(from, to); }

// Copies through one buffer of kCopyChunk bytes.
int CopyFileChunked(const char* from, const char* to) { return copy_plain(from, to, kCopyChunk); }

// Backup ----------------------------------------------------------------------

int SaveBackup(int slot) {
  debug_printf("\nLOADSAVE: Backing up save slot files..\n");
  // Both are reset first and raised only after a successful step, so they describe just this
  // backup, even one that stopped halfway.
  backed_up_maps = 0;
  automap_backed_up = false;
  std::string save = slot_path(slot, kSaveFile);
  if (exists(save)) {
    // SAVE.DAT must move before any map. If the save stopped with maps renamed but SAVE.DAT still
    // in place, RecoverSlot would find SAVE.DAT without SAVE.BAK, take the map backups for
    // leftovers and delete them.
    if (move_file(save, slot_path(slot, kSaveBackupFile)) == -1) return -1;
    loadsave_test_step("SAVE.DAT backed up");
  }
  std::vector<std::string> maps;
  // The pattern takes in AUTOMAP.SAV as well, so when the slot has one it is renamed and counted
  // along with the maps.
  if (!list_files(slot_path(slot, "*.SAV"), &maps)) return -1;
  for (const std::string& name : maps) {
    std::string from = slot_path(slot, name.c_str());
    if (move_file(from, with_extension(from, "BAK")) == -1) return -1;
    backed_up_maps++;
    loadsave_test_step("map backed up");
  }
  debug_printf("\nLOADSAVE: %d map files backed up.\n", backed_up_maps);
  std::string automap = slot_path(slot, kAutomapSaved);
  if (exists(automap)) {
    if (CopyFileChunked(automap.c_str(), slot_path(slot, kAutomapBackup).c_str()) == -1) return -1;
    automap_backed_up = true;
    loadsave_test_step("automap backed up");
  }
  // The moves are on the disk before anything new is written.
  sync_folder(slot_path(slot, ""));
  return 0;
}

// Leaves the .BAK files alone, which is why RestoreSave can begin with it and still find
// everything it needs.
int EraseSave(int slot) {
  debug_printf("\nLOADSAVE: Erasing save(bad) slot...\n");
  xfile_remove(slot_path(slot, kSaveFile).c_str());
  DeleteSlotFiles(slot, "SAV");
  xfile_remove(slot_path(slot, kAutomapSaved).c_str());
  return 0;
}

// SAVE.BAK goes back last: until it has, the slot still reads as one whose
// save did not end, and RecoverSlot finishes the restore.
int RestoreSave(int slot) {
  debug_printf("\nLOADSAVE: Restoring save file backup...\n");
  EraseSave(slot);
  std::vector<std::string> names;
  if (!list_files(slot_path(slot, "*.BAK"), &names)) {
    EraseSave(slot);
    return -1;
  }
  // SAVE.BAK is not part of the count SaveBackup kept. With three maps backed up the listing holds
  // four names, and three remain to compare.
  std::erase_if(names, is_save_backup);
  // A different number means a backup is missing or a stray one lies in the slot; the slot is then
  // erased rather than restored as a mix.
  if (int(names.size()) != backed_up_maps) {
    EraseSave(slot);
    return -1;
  }
  for (const std::string& name : names) {
    std::string from = slot_path(slot, name.c_str());
    std::string to = with_extension(from, "SAV");
    xfile_remove(to.c_str());
    if (move_file(from, to) == -1) {
      EraseSave(slot);
      return -1;
    }
  }
  if (automap_backed_up) {
    std::string automap = slot_path(slot, kAutomapSaved);
    xfile_remove(automap.c_str());
    if (move_file(slot_path(slot, kAutomapBackup), automap) == -1) {
      EraseSave(slot);
      return -1;
    }
  }
  std::string backup = slot_path(slot, kSaveBackupFile);
  // There is no SAVE.BAK when the slot was empty before the save; the slot then simply ends up
  // without a SAVE.DAT.
  if (exists(backup) && move_file(backup, slot_path(slot, kSaveFile)) == -1) {
    EraseSave(slot);
    return -1;
  }
  sync_folder(slot_path(slot, ""));
  return 0;
}

// Makes the new save final in three stages: its files and folders are written out to the disk,
// SAVE.BAK is removed, then the other backups go. Removing SAVE.BAK is the turning point: a stop
// before it brings the old game back through RecoverSlot, a stop after it keeps the new one. A -1
// from the first stage leaves the backups in place.
int SaveCommit(int slot) {
  std::vector<std::string> written = {kSaveFile};
  bool listed = list_files(slot_path(slot, "*.SAV"), &written);
  for (const char* folder : kSlotProtoFolders) {
    std::vector<std::string> names;
    listed = list_files(slot_path(slot, folder) + "\\*", &names) && listed;
    for (const std::string& name : names) written.push_back(std::string(folder) + "\\" + name);
  }
  if (!listed) return -1;
  for (const std::string& name : written) {
    // Every file of the new save has to be on the disk before SAVE.BAK goes; otherwise a power cut
    // could leave neither game whole.
    if (xfile_sync(slot_path(slot, name.c_str()).c_str()) == -1) {
      debug_printf("\nLOADSAVE: ** Error writing %s of the slot out to the disk! **\n",
                   name.c_str());
      return -1;
    }
  }
  for (const char* folder : kSlotProtoFolders) sync_folder(slot_path(slot, folder));
  sync_folder(slot_path(slot, ""));
  loadsave_test_step("slot written out");

  std::string backup = slot_path(slot, kSaveBackupFile);
  if (exists(backup)) {
    if (xfile_remove(backup.c_str()) != 0) return -1;
    // Puts the removal of SAVE.BAK on the disk before the map backups are deleted. If it came back
    // after a power cut while they were gone, RecoverSlot would restore an old game without its
    // maps.
    sync_folder(slot_path(slot, ""));
    loadsave_test_step("SAVE.BAK removed");
  }
  std::vector<std::string> backups;
  // The new save already stands, so failures from here on are ignored; RecoverSlot removes what
  // remains.
  if (list_files(slot_path(slot, "*.BAK"), &backups)) {
    for (const std::string& name : backups) {
      xfile_remove(slot_path(slot, name.c_str()).c_str());
      loadsave_test_step("backup removed");
    }
  }
  return 0;
}

// Works from the files alone, so it can finish a save cut off in an earlier run. No backups means
// nothing to do, backups beside a SAVE.DAT without SAVE.BAK are leftovers of a finished save, and
// any other mix is put back to the old game.
int RecoverSlot(int slot) {
  std::vector<std::string> backups;
  if (!list_files(slot_path(slot, "*.BAK"), &backups) || backups.empty()) return 0;
  if (exists(slot_path(slot, kSaveFile)) && !exists(slot_path(slot, kSaveBackupFile))) {
    debug_printf("\nLOADSAVE: Removing the backups left by the last save of slot #%d.\n", slot);
    for (const std::string& name : backups) xfile_remove(slot_path(slot, name.c_str()).c_str());
    return 0;
  }
  debug_printf("\nLOADSAVE: The last save of slot #%d did not end: restoring its backup...\n",
               slot);
  // Once the new SAVE.DAT is begun, every map copy in the slot is the new
  // game's; before, the copies not moved to backups yet are the old game's.
  const std::string save = slot_path(slot, kSaveFile);
  if (exists(save)) {
    xfile_remove(save.c_str());
    DeleteSlotFiles(slot, "SAV");
  }
  // SAVE.BAK last, as in RestoreSave.
  std::stable_partition(backups.begin(), backups.end(),
                        [](const std::string& name) { return !is_save_backup(name); });
  for (const std::string& name : backups) {
    std::string from = slot_path(slot, name.c_str());
    std::string to =
        is_save_backup(name) ? slot_path(slot, kSaveFile) : with_extension(from, "SAV");
    // As SAVE.BAK moves last, a failure on an earlier file leaves it in place, and the next call
    // takes the slot for unfinished again.
    if (move_file(from, to) == -1) {
      debug_printf("\nLOADSAVE: ** Error restoring %s of slot #%d! **\n", name.c_str(), slot);
      return -1;
    }
  }
  sync_folder(slot_path(slot, ""));
  return 0;
}

// Starts the count over, so that a stop number refers to steps of one save. A setting that is
// missing or not a number gives 0, which turns the hook off.
void loadsave_test_steps_restart() {
  test_steps = 0;
  const char* setting = std::getenv(kTestStopSetting);
  test_stop_at = setting != nullptr ? std::atoi(setting) : 0;
}

void loadsave_test_step(const char* what) {
  ++test_steps;
  if (test_stop_at <= 0 || test_steps != test_stop_at) return;
  std::fprintf(stderr, "LOADSAVE: test stop at step %d: %s\n", test_steps, what);
  std::fflush(stderr);
  // SIGKILL cannot be caught, so no destructor or cleanup runs and the slot stays exactly as a
  // crash at this step would leave it.
  std::raise(SIGKILL);
}

namespace {

// The prototypes of the party members after the player travel with the
// slot: from the save root's PROTO folder into the slot's proto folder when
// saving (and back with copy_slot_protos when loading). 0, or -1 when a
// copy failed.
int copy_party_protos(int slot, bool into_slot) {
  for (int i = 1; i < partyMemberCount(); i++) {
    Object* member = partyMemberAt(i);
    if (member == nullptr) continue;
    char name[64];
    // A member without a prototype file name is skipped and does not fail the copy.
    if (proto_get_file_name(member->pid, name, sizeof(name)) == -1) continue;
    if (!loadsave_bare_name(name)) {
      debug_printf("\nLOADSAVE: ** Refused prototype file name %s! **\n", name);
      return -1;
    }
    bool critter = proto_type(member->pid) == kObjTypeCritter;
    std::string game =
        under_root(std::string(critter ? "PROTO\\CRITTERS" : "PROTO\\ITEMS") + "\\" + name);
    std::string saved = slot_path(
        slot, (std::string(critter ? "proto\\critters" : "proto\\items") + "\\" + name).c_str());
    if (!into_slot) make_folder(game.substr(0, game.rfind('\\')));
    int rc = into_slot ? gzcopy_compress(game.c_str(), saved.c_str())
                       : gzcopy_keep(saved.c_str(), game.c_str());
    if (rc == -1) {
      debug_printf("\nLOADSAVE: ** Error copying prototype %s! **\n", name);
      return -1;
    }
  }
  return 0;
}

// Loading: every prototype the slot holds goes back to the save root's
// PROTO folder; the slot's party is not known yet when this row is read.
// 0, or -1 when a copy failed.
int copy_slot_protos(int slot) {
  for (const char* kind : {"critters", "items"}) {
    const std::string saved_folder = std::string("proto\\") + kind;
    const std::string game_folder =
        under_root(std::string("PROTO\\") + (kind[0] == 'c' ? "CRITTERS" : "ITEMS"));
    std::vector<std::string> names;
    // A folder that cannot be listed is treated as one without prototypes.
    if (!list_files(slot_path(slot, (saved_folder + "\\*.pro").c_str()), &names)) continue;
    if (!names.empty()) make_folder(game_folder);
    for (const std::string& name : names) {
      if (!loadsave_bare_name(name.c_str())) {
        debug_printf("\nLOADSAVE: ** Refused prototype file name %s! **\n", name.c_str());
        return -1;
      }
      const std::string saved = slot_path(slot, (saved_folder + "\\" + name).c_str());
      // The files stay compressed in the save root; the copy does not unpack them.
      if (gzcopy_keep(saved.c_str(), (game_folder + "\\" + name).c_str()) == -1) {
        debug_printf("\nLOADSAVE: ** Error copying prototype %s! **\n", name.c_str());
        return -1;
      }
    }
  }
  return 0;
}

}  // namespace

// The slot files block -----------------------------------------------------------

int GameMap2Slot(XFile* stream) {
  if (partyMemberSuspendForSave() == -1) return -1;
  // Has to come before the listing of the MAPS folder, so that a .SAV file it writes there is
  // counted and copied too.
  if (map_save_in_game(0) == -1) return -1;
  int slot = loadsave_slot();
  if (copy_party_protos(slot, true) == -1) return -1;
  std::vector<std::string> maps;
  if (!list_files(under_root(std::string(kMapsFolder) + "\\*.SAV"), &maps)) return -1;
  if (db_fwrite_int(stream, int(maps.size())) == -1) return -1;
  // A save without maps fails at once, because SlotMap2Game refuses a count of zero.
  if (maps.empty()) return -1;
  // Clears the slot first, so that no map of another game stays beside the ones copied now.
  if (DeleteSlotFiles(slot, "SAV") == -1) return -1;
  xfile_remove(slot_path(slot, kAutomapSaved).c_str());
  loadsave_test_step("slot maps removed");
  for (const std::string& name : maps) {
    // The zero byte is written too, as SlotMapReadName reads up to it: a name of 12 characters
    // takes 13 bytes.
    if (db_fwrite_byte_count(stream, reinterpret_cast<const uint8_t*>(name.c_str()),
                             int(name.size()) + 1) == -1) {
      return -1;
    }
    std::string from = under_root(std::string(kMapsFolder) + "\\" + name);
    if (gzcopy_compress(from.c_str(), slot_path(slot, name.c_str()).c_str()) == -1) {
      debug_printf("\nLOADSAVE: ** Error copying map %s into the slot! **\n", name.c_str());
      return -1;
    }
    loadsave_test_step("map copied");
  }
  std::string automap = under_root(std::string(kMapsFolder) + "\\" + kAutomapFile);
  if (gzcopy_compress(automap.c_str(), slot_path(slot, kAutomapSaved).c_str()) == -1) {
    debug_printf("\nLOADSAVE: ** Error copying the automap into the slot! **\n");
    return -1;
  }
  loadsave_test_step("automap copied");
  XFile* db = db_fopen_trusted(automap.c_str(), "rb");
  if (db == nullptr) return -1;
  // This is the length of the working AUTOMAP.DB, not of the compressed copy in the slot.
  int length = int(db_filelength(db));
  db_fclose(db);
  if (db_fwrite_int(stream, length) == -1) return -1;
  partyMemberResumeAfterSave();
  return 0;
}

int SlotMapReadName(XFile* stream, char* name, size_t size) {
  size_t n = 0;
  for (;;) {
    uint8_t c = 0;
    if (db_fread_byte(stream, &c) == -1) return -1;
    if (c == 0) break;
    // Checked before storing, which keeps room for the zero byte. With a buffer of 13 bytes, 12
    // characters pass and a 13th fails.
    if (n >= size_t(kSaveMapNameMax) || n + 1 >= size) return -1;
    name[n++] = char(c);
  }
  name[n] = '\0';
  return loadsave_bare_name(name) ? 0 : -1;
}

namespace {
// The step number goes only to the log, to tell the failures apart; callers get -1 for each.
int slot_map_fail(int step) {
  debug_printf("LOADSAVE: returning %d\n", step);
  return -1;
}
}  // namespace

// Reads the block in the order GameMap2Slot wrote it: the map count, the names, the automap
// length. The slot's header must have been read before, since the map to enter comes from its
// map_name.
int SlotMap2Game(XFile* stream) {
  debug_printf("LOADSAVE: in SlotMap2Game\n");
  int slot = loadsave_active_slot();
  int count = 0;
  if (db_fread_int(stream, &count) == -1) return slot_map_fail(1);
  if (count <= 0) return slot_map_fail(2);
  // Each name takes at least two bytes, so a count of 100 needs 200 bytes. Checking this before
  // the deletions below means a damaged count does not cost the working copies.
  if (!db_count_fits(stream, count, kSlotMapEntryBytesMin)) {
    debug_printf("\nLOADSAVE: ** %d map names are more than the file holds! **\n", count);
    return slot_map_fail(2);
  }
  // Prototypes and maps of the game played so far must go first, or those the slot lacks would
  // leak into the loaded game.
  DeletePatchFiles("PROTO\\CRITTERS\\", "PRO");
  DeletePatchFiles("PROTO\\ITEMS\\", "PRO");
  DeletePatchFiles("MAPS\\", "SAV");
  std::string automap = under_root(std::string(kMapsFolder) + "\\" + kAutomapFile);
  xfile_remove(automap.c_str());
  make_folder(under_root(kMapsFolder));
  // Comes before map_load_saved at the end, so the slot's prototypes are in place when the map is
  // loaded.
  if (copy_slot_protos(slot) == -1) return slot_map_fail(6);
  for (int i = 0; i < count; i++) {
    char name[kSaveMapNameMax + 1];
    if (SlotMapReadName(stream, name, sizeof(name)) == -1) return slot_map_fail(7);
    std::string to = under_root(std::string(kMapsFolder) + "\\" + name);
    if (gzcopy_keep(slot_path(slot, name).c_str(), to.c_str()) == -1) {
      debug_printf("\nLOADSAVE: ** Error copying map %s from the slot! **\n", name);
      return slot_map_fail(7);
    }
  }
  // Unlike the maps, which are kept as stored, the automap is unpacked, as the game works on a
  // plain AUTOMAP.DB.
  if (gzcopy_decompress(slot_path(slot, kAutomapSaved).c_str(), automap.c_str()) == -1) {
    debug_printf("\nLOADSAVE: ** Error copying the automap from the slot! **\n");
    return slot_map_fail(8);
  }
  int length = 0;
  // The length is not used, but it has to be read to leave the stream at the start of the next
  // block.
  if (db_fread_int(stream, &length) == -1) return slot_map_fail(9);
  const char* map = loadsave_slot_header(slot)->map_name;
  // The name comes from the save's header, so it gets the same check as the names in the block.
  // This step is last because the map needs the files copied above.
  if (!loadsave_bare_name(map) || map_load_saved(map) == -1) return slot_map_fail(13);
  return 0;
}
