/*
 * Keeps a database file of the walls and scenery the player has seen on each map level, and runs
 * the automap window. Saving packs the current level into a grid of two-bit cells, compresses it
 * and appends or replaces the level's entry. Reading checks the header and the entry before
 * unpacking into one shared grid, from which the wrist computer's small map is drawn. The automap
 * window does not use the database: it draws the level's live objects, following a flag word that
 * also goes into the saved game.
 */
#include "screens/worldmap/automap.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "files/config.h"
#include "files/db.h"
#include "files/message.h"
#include "files/xfile.h"
#include "game/game.h"
#include "game/game_input.h"
#include "game/main.h"
#include "platform/button.h"
#include "platform/color.h"
#include "platform/debug.h"
#include "platform/grbuf.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "platform/text.h"
#include "platform/win.h"
#include "rules/critter.h"
#include "rules/item.h"
#include "sound/gsound.h"
#include "ui/dbox.h"
#include "ui/gmouse.h"
#include "ui/inven.h"
#include "world/art.h"
#include "world/graphlib.h"
#include "world/map.h"
#include "world/map_file.h"
#include "world/object.h"
#include "world/object_query.h"
#include "world/proto.h"

namespace {

// ---------------------------------------------------------------------------
// The database

constexpr uint8_t kDatabaseVersion = 1;
// Version byte, data size and one offset for each level of each map. It is also the data size of a
// database without entries.
constexpr int kHeaderSize = 1 + 4 + kAutomapEntries * 4;  // 1925
constexpr int kEntryHeadSize = 4 + 1;                     // length, compressed flag
constexpr int kFlagRaw = 0;
constexpr int kFlagCompressed = 1;
// An offset of -1 marks a level that is never kept, 0 one that is kept but not saved yet, and a
// larger value is the position of its entry in the file.
constexpr int32_t kNeverKept = -1;
constexpr int kFirstKeptMap = 3;
constexpr int kCopyPiece = 65535;

constexpr char kMapsFolder[] = "MAPS";
constexpr char kDatabaseName[] = "AUTOMAP.DB";
constexpr char kTempName[] = "AUTOMAP.TMP";

// Maps 0, 1 and 2 are never kept; every level of the others is.
int32_t keep_value(int map, int elevation) {
  // A map or level out of range counts as never kept. automap_vex_save and AM_ReadEntry rely on
  // this check before they index the offsets.
  if (map < 0 || map >= kAutomapMaps || elevation < 0 || elevation >= kAutomapElevations) {
    return kNeverKept;
  }
  return map < kFirstKeptMap ? kNeverKept : 0;
}

// The maps the wrist computer's list may show: runs of first..last.
struct MapRun {
  int first;
  int last;
};
// Both ends of a run are included, so map 52, between 51 and 54, is not listed.
constexpr MapRun kListedMaps[] = {{3, 51},    {54, 58},   {61, 67},   {78, 79},  {92, 93},
                                  {109, 109}, {126, 126}, {128, 140}, {147, 148}};

// The packed grid: 200 rows of 200 hexes at two bits each.
constexpr int kGridSide = 200;
constexpr int kRowBytes = kGridSide / 4;
constexpr int kGridBytes = kGridSide * kRowBytes;  // 10000
constexpr uint8_t kCellWall = 1;
constexpr uint8_t kCellScenery = 2;

// The level read last. AM_ReadEntry fills it and automap_draw_vex and automap_grid read it, so
// each new read replaces what the earlier caller saw.
std::array<uint8_t, kGridBytes> grid_buffer;
// The header as last saved or listed. ReadAMList hands out a pointer to it, so its contents change
// with the next successful save or list.
AutomapHeader header_record;
// The kFlag bits. They outlast the window and are written to the saved game as one integer.
int automap_flags = 0;

// Scenery with a look of its own on the map: the one the window shows in
// the warm colour, and the one neither drawn nor stored.
constexpr int32_t kMarkedSceneryPid = (kObjTypeScenery << 24) | 49;
constexpr int32_t kUnmappedSceneryPid = (kObjTypeScenery << 24) | 344;

// The folder the database lives in, under the patch folder.
std::string maps_folder() {
  char* patches = nullptr;
  // Without the setting the folder falls back to DATA.
  if (config_get_string(&game_config, "system", "master_patches", &patches) != 1 ||
      patches == nullptr) {
    patches = const_cast<char*>("DATA");
  }
  std::string root = patches;
  bool rooted = !root.empty() && (root[0] == '\\' || root[0] == '/' || root[0] == '.');
  // A root that begins with a slash or a dot is used as it is; any other is taken from the current
  // folder, so DATA gives .\DATA\MAPS as the result.
  return (rooted ? "" : ".\\") + root + "\\" + kMapsFolder;
}

std::string database_path() { return maps_folder() + "\\" + kDatabaseName; }
std::string temp_path() { return maps_folder() + "\\" + kTempName; }

void log_open_error(const char* caller, const std::string& path) {
  debug_printf("\nAUTOMAP: Error opening automap database file!\n");
  debug_printf("Error continued: %s: path: %s", caller, path.c_str());
}

// Seeks to the start itself, so it can be called after entries were written. The order of the
// fields has to match read_header.
int write_header(XFile* stream, const AutomapHeader& header) {
  if (db_fseek(stream, 0, SEEK_SET) != 0 || db_fwrite_byte(stream, header.version) != 0 ||
      db_fwrite_int(stream, header.data_size) != 0 ||
      db_fwrite_int_count(stream, header.offsets, kAutomapEntries) != 0) {
    debug_printf("\nAUTOMAP: Error writing automap database header!\n");
    return -1;
  }
  return 0;
}

// Reads and checks the header: version 1, the size the file really has,
// and every entry offset -1, 0, or one whose entry head lies after the
// header and inside the file.
int read_header(XFile* stream, AutomapHeader* header) {
  if (db_fseek(stream, 0, SEEK_SET) != 0 || db_fread_byte(stream, &header->version) != 0) {
    debug_printf("\nAUTOMAP: Error reading automap database file header!\n");
    return -1;
  }
  if (header->version != kDatabaseVersion || db_fread_int(stream, &header->data_size) != 0) {
    debug_printf("\nAUTOMAP: Error reading automap database header!\n");
    return -1;
  }
  if (db_fread_int_count(stream, header->offsets, kAutomapEntries) != 0) {
    debug_printf("\nAUTOMAP: Error reading automap database header pt2!\n");
    return -1;
  }
  // The size in the header must equal the real length. An append that wrote its entry but not the
  // new header leaves the two different, and the file is then refused.
  const long length = db_filelength(stream);
  bool ok = header->data_size >= kHeaderSize && length == header->data_size;
  for (int i = 0; i < kAutomapEntries && ok; i++) {
    const int32_t offset = header->offsets[i];
    // The sum is taken in 64 bits, so an offset near the 32-bit limit cannot wrap round and pass.
    ok = offset == kNeverKept || offset == 0 ||
         (offset >= kHeaderSize && int64_t{offset} + kEntryHeadSize <= header->data_size);
  }
  if (!ok) {
    debug_printf("\nAUTOMAP: Error reading automap database header!\n");
    return -1;
  }
  return 0;
}

// The entry head at the stream's position: its data length and flag, the
// data checked to lie inside the file and to fit the grid.
int read_entry_head(XFile* stream, int32_t offset, const AutomapHeader& header, int* length,
                    uint8_t* flag) {
  if (db_fseek(stream, offset, SEEK_SET) != 0 || db_fread_int(stream, length) != 0 ||
      db_fread_byte(stream, flag) != 0) {
    debug_printf("\nAUTOMAP: Error reading automap database entry data!\n");
    return -1;
  }
  // Taken in 64 bits for the same reason as in read_header.
  const bool fits = int64_t{offset} + kEntryHeadSize + *length <= header.data_size;
  // A raw entry is exactly one grid of 10000 bytes and a compressed one has 1 to 10000. This
  // bounds the buffer AM_ReadEntry allocates and makes its copy of a raw entry fit the grid.
  const bool sized = *flag == kFlagRaw
                         ? *length == kGridBytes
                         : *flag == kFlagCompressed && *length >= 1 && *length <= kGridBytes;
  if (!fits || !sized) {
    debug_printf("\nAUTOMAP: Error reading automap database entry data!\n");
    return -1;
  }
  return 0;
}

// Writes at the stream's present position and leaves it just behind the entry, where
// write_replaced goes on with the rest of the file.
int write_entry(XFile* stream, const uint8_t* data, int length, uint8_t flag) {
  if (db_fwrite_int(stream, length) != 0 || db_fwrite_byte(stream, flag) != 0 ||
      db_fwrite(data, 1, size_t(length), stream) != size_t(length)) {
    debug_printf("\nAUTOMAP: Error writing automap database entry data!\n");
    return -1;
  }
  return 0;
}

// Copies `count` bytes from one stream's position to the other's.
int copy_bytes(XFile* from, XFile* to, long count) {
  // The extra byte keeps the buffer from being empty when count is 0.
  std::vector<uint8_t> piece(size_t(std::min<long>(count, kCopyPiece)) + 1);
  while (count > 0) {
    const size_t n = size_t(std::min<long>(count, kCopyPiece));
    if (db_fread(piece.data(), 1, n, from) != n) {
      debug_printf("\nAUTOMAP: Error reading database #1!\n");
      return -1;
    }
    if (db_fwrite(piece.data(), 1, n, to) != n) {
      debug_printf("\nAUTOMAP: Error writing temp data!\n");
      return -1;
    }
    count -= long(n);
  }
  return 0;
}

// Makes a database without entries: the header alone, with each offset set to -1 or 0 by
// keep_value. The old file and the levels saved in it are gone even if creating the new one fails.
int create_database() {
  map_make_folders();
  const std::string path = database_path();
  // A fresh file, never one that keeps an old file's packing.
  xfile_remove(path.c_str());
  XFile* stream = db_fopen_trusted(path.c_str(), "wb");
  if (stream == nullptr) {
    debug_printf("\nAUTOMAP: Error creating automap database file!\n");
    return -1;
  }
  AutomapHeader header{};
  header.version = kDatabaseVersion;
  header.data_size = kHeaderSize;
  for (int i = 0; i < kAutomapEntries; i++) {
    // The inverse of index = map * kAutomapElevations + elevation, which saving and reading use.
    header.offsets[i] = keep_value(i / kAutomapElevations, i % kAutomapElevations);
  }
  const bool ok = write_header(stream, header) == 0;
  // The stream is closed even when the header failed, and a failed close counts as an error too,
  // since buffered data may be written only then.
  if (db_fclose(stream) != 0 || !ok) {
    debug_printf("\nAUTOMAP: Error creating automap database file!\n");
    return -1;
  }
  return 0;
}

// Sets hex (row, column)'s two bits of the grid.
void grid_set(uint8_t* grid, int row, int column, uint8_t value) {
  // Columns are stored mirrored, the highest first and in the top bits of its byte. Column 199
  // goes to byte 0 of the row with shift 6, column 198 to byte 0 with shift 4, and column 0 to
  // byte 49 with shift 0.
  const int from_left = kGridSide - 1 - column;
  uint8_t& byte = grid[row * kRowBytes + from_left / 4];
  const int shift = 2 * (3 - from_left % 4);
  // The old two bits are cleared first, so a second object on the same hex replaces the value
  // instead of mixing with it.
  byte = uint8_t((byte & ~(3 << shift)) | (value << shift));
}

// Hex k of a row from the left (column 199 - k).
uint8_t grid_get(const uint8_t* grid, int row, int from_left) {
  // Must mirror the byte and shift of grid_set.
  const int shift = 2 * (3 - from_left % 4);
  return uint8_t((grid[row * kRowBytes + from_left / 4] >> shift) & 3);
}

// Tiles 0 to 39999 lie on the grid; an object with any other tile has no place on the map and
// would index outside it.
bool on_grid(const Object* object) {
  return object->tile >= 0 && object->tile < kGridSide * kGridSide;
}

// Builds the grid of one level from its live objects: seen walls become 1, seen scenery 2, and
// everything else stays 0. Where a wall and scenery share a hex, the one met last decides the
// cell.
void pack_map(int elevation, uint8_t* grid) {
  std::memset(grid, 0, kGridBytes);
  // Has to come before the loop, which goes by the kObjectSeen flags.
  obj_process_seen();
  for (Object* o = obj_find_first_at(elevation); o != nullptr; o = obj_find_next_at()) {
    if (!on_grid(o) || (o->flags & kObjectSeen) == 0) continue;
    const int type = art_fid_type(o->fid);
    uint8_t value = 0;
    if (type == kArtWalls) {
      value = kCellWall;
    } else if (type == kArtScenery && o->pid != kUnmappedSceneryPid) {
      value = kCellScenery;
    } else {
      continue;
    }
    // Tile 10005 is row 50, column 5.
    grid_set(grid, o->tile / kGridSide, o->tile % kGridSide, value);
  }
}

// Writes the database with the entry at `offset` replaced to the temporary
// file, the header updated for the change in length. 0 when the temporary
// file is whole; otherwise it is gone.
int write_replaced(XFile* db, AutomapHeader* header, int32_t offset, const uint8_t* data,
                   int length, uint8_t flag) {
  int old_length = 0;
  uint8_t old_flag = 0;
  // The old entry's length is needed to find where the rest of the file begins. A failure here
  // returns before the temporary file is touched.
  if (read_entry_head(db, offset, *header, &old_length, &old_flag) != 0) return -1;
  const std::string temp = temp_path();
  xfile_remove(temp.c_str());
  XFile* out = db_fopen_trusted(temp.c_str(), "wb");
  if (out == nullptr) {
    debug_printf("\nAUTOMAP: Error creating temp file!\n");
    return -1;
  }
  // The new file is made of three pieces: the bytes before the entry, the new entry, and the bytes
  // from here to the end.
  const int64_t rest_from = int64_t{offset} + kEntryHeadSize + old_length;
  // The first piece takes the old header along; it is overwritten below once the new offsets are
  // known.
  bool ok = db_fseek(db, 0, SEEK_SET) == 0 && copy_bytes(db, out, offset) == 0;
  if (!ok) debug_printf("\nAUTOMAP: Error copying file data!\n");
  ok = ok && write_entry(out, data, length, flag) == 0;
  // There is nothing left to copy when the entry was the last in the file.
  if (ok && rest_from < header->data_size) {
    ok = db_fseek(db, long(rest_from), SEEK_SET) == 0;
    if (!ok) debug_printf("\nAUTOMAP: Error reading database #2!\n");
    ok = ok && copy_bytes(db, out, long(header->data_size - rest_from)) == 0;
  }
  AutomapHeader updated = *header;
  // If an entry at 1925 grows from 1200 to 1500 bytes, delta is 300: its own offset stays, and the
  // next entry moves from 3130 to 3430. Offsets of -1 and 0 are never greater than `offset`, so
  // those marks survive.
  const int delta = length - old_length;
  for (int32_t& o : updated.offsets) {
    if (o > offset) o += delta;
  }
  updated.data_size += delta;
  ok = ok && write_header(out, updated) == 0;
  // The close is checked because it can be the point where buffered data fails to reach the disk.
  if (db_fclose(out) != 0 && ok) {
    debug_printf("\nAUTOMAP: Error writing temp data!\n");
    ok = false;
  }
  if (!ok) {
    xfile_remove(temp.c_str());
    return -1;
  }
  *header = updated;
  return 0;
}

// The temporary file takes the database's name in one step: a rewrite that
// failed before this leaves the database as it was.
int replace_database() {
  const std::string temp = temp_path();
  // Both files must be closed by now; automap_vex_save closes the database just before calling
  // this.
  if (xfile_rename(temp.c_str(), database_path().c_str()) != 0) {
    debug_printf("\nAUTOMAP: Error renaming database!\n");
    xfile_remove(temp.c_str());
    return -1;
  }
  return 0;
}

int append_entry(XFile* db, AutomapHeader* header, int index, const uint8_t* data, int length,
                 uint8_t flag) {
  // The new entry is recorded at data_size, so the file has to end exactly there.
  if (db_fseek(db, 0, SEEK_END) != 0 || db_ftell(db) != header->data_size) {
    debug_printf("\nAUTOMAP: Error reading automap database header!\n");
    return -1;
  }
  if (write_entry(db, data, length, flag) != 0) return -1;
  // The entry goes in first and the header after it, so the header never names an entry that was
  // not written. The offset takes the old size before the size grows by the entry and its head.
  header->offsets[index] = header->data_size;
  header->data_size += length + kEntryHeadSize;
  return write_header(db, *header);
}

// ---------------------------------------------------------------------------
// The window

constexpr int kFlagInGame = 0x01;
// The only flag that survives from one opening of the window to the next.
constexpr int kFlagHighDetail = 0x02;
constexpr int kFlagScanner = 0x04;

constexpr int kWindowX = 75;
constexpr int kWindowY = 0;
constexpr int kWindowWidth = 519;
constexpr int kWindowHeight = 480;
constexpr int kWindowFlags = kWinOnTop | kWinModal;
constexpr int kFont = 101;

// The view's hex (row, column) at (kViewRight - 2 * column, kViewTop + 2 * row).
constexpr int kViewRight = 449;
constexpr int kViewTop = 8;
constexpr int kNameX = 150;
constexpr int kCityY = 380;
constexpr int kLevelY = 396;
constexpr int kNameWidth = 240;

// Interface art, in the order it is locked.
constexpr int kArtNumbers[] = {171, 8, 9, 172, 173};
// Indexes both kArtNumbers and AutomapWindow::arts, so the order has to match the numbers above.
enum WindowArt { kBackground, kButtonUp, kButtonDown, kSwitchUp, kSwitchDown, kArtCount };

struct ButtonPlace {
  int x;
  int y;
  int width;
  int height;
};
constexpr ButtonPlace kScanButton = {111, 454, 15, 16};
constexpr ButtonPlace kCloseButton = {277, 454, 15, 16};
constexpr ButtonPlace kDetailSwitch = {457, 340, 42, 74};
constexpr int kSwitchFlags = kButtonToggle | kButtonTransparent;

constexpr int kKeyScanLower = 's';
constexpr int kKeyScanUpper = 'S';
constexpr int kKeyLowLower = 'l';
constexpr int kKeyLowUpper = 'L';
constexpr int kKeyHighLower = 'h';
constexpr int kKeyHighUpper = 'H';
constexpr int kKeyCtrlQ = 17;

constexpr int kInGameColor = color_rgb555(8, 8, 8);
constexpr int kOutOfGameColor = color_rgb555(21, 16, 9);
constexpr int kRed = color_rgb555(31, 0, 0);
constexpr int kWarm = color_rgb555(31, 18, 8);
constexpr int kGreen = color_rgb555(0, 31, 0);
constexpr int kDarkGreen = color_rgb555(0, 15, 0);
constexpr int kPlainNameColor = color_rgb555(12, 8, 2);

constexpr int kDialogX = 165;
constexpr int kDialogY = 140;
constexpr int kMsgNoCharge = 18;
constexpr int kMsgNoSensor = 17;
constexpr char kRefusalSound[] = "iisxxxx1";

// Art held in the cache. The handle is what art_unlock needs, and the pixels may be used only
// until then.
struct LockedArt {
  CacheEntry* handle = nullptr;
  uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
};

// All that one opening of the window holds. release gives it back, and also copes with one that
// was only partly built.
struct AutomapWindow {
  int window = -1;
  int color = 0;
  LockedArt arts[kArtCount];
  // Button images sized to their buttons.
  std::vector<std::vector<uint8_t>> images;
};

// Window pixel (x, y) in the colour, inside the window only.
void plot(uint8_t* buf, int width, int height, int x, int y, uint8_t color) {
  if (x >= 0 && y >= 0 && x < width && y < height)
    buf[size_t(y) * size_t(width) + size_t(x)] = color;
}

// Outside the window the answer is 0, to go with plot, which draws nothing there.
uint8_t pixel_at(const uint8_t* buf, int width, int height, int x, int y) {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  return buf[size_t(y) * size_t(width) + size_t(x)];
}

// The colour of an object in the game view, or -1 when it is not drawn.
int in_game_color(Object* o, int flags) {
  // The order of the tests matters. With the scanner on, living critters that are not hidden show
  // even if unseen; everything after that must have been seen. The marked scenery is tested before
  // ordinary scenery, so it shows in low detail too.
  const int type = art_fid_type(o->fid);
  if (type == kArtCritters && (o->flags & kObjectHidden) == 0 && critter_is_dead(o) == 0 &&
      (flags & kFlagScanner) != 0) {
    return kRed;
  }
  if ((o->flags & kObjectSeen) == 0) return -1;
  if (o->pid == kMarkedSceneryPid) return kWarm;
  if (type == kArtWalls) return kGreen;
  if (type == kArtScenery && (flags & kFlagHighDetail) != 0 && o->pid != kUnmappedSceneryPid) {
    return kDarkGreen;
  }
  // Reached by the player when the scanner is off; other critters then get no colour.
  if (o == obj_dude) return kRed;
  return -1;
}

// Goes by the kind of object alone, so this view shows unseen objects as well. Kinds not listed
// are not drawn.
int out_of_game_color(const Object* o) {
  switch (art_fid_type(o->fid)) {
    case kArtItems:
      return color_rgb555(6, 11, 17);
    case kArtCritters:
      return color_rgb555(28, 0, 0);
    case kArtScenery:
      return color_rgb555(0, 14, 0);
    case kArtWalls:
      return color_rgb555(12, 8, 2);
    case kArtMisc:
      return color_rgb555(30, 29, 2);
    default:
      return -1;
  }
}

void release(AutomapWindow& w) {
  // The window goes before the images its buttons were given and before the art is unlocked. Each
  // field is reset, so a second call finds nothing to free.
  if (w.window != -1) win_delete(w.window);
  w.window = -1;
  w.images.clear();
  for (LockedArt& art : w.arts) {
    if (art.handle != nullptr) art_unlock(art.handle);
    art = LockedArt{};
  }
}

// Stops at the first picture that cannot be locked. Those locked before it stay in w, and the
// caller has to call release on failure too.
bool lock_art(AutomapWindow& w) {
  for (int i = 0; i < kArtCount; i++) {
    LockedArt& art = w.arts[i];
    art.pixels = art_lock_frame_data_size(art_id(kArtInterface, kArtNumbers[i], 0, 0, 0),
                                          &art.handle, &art.width, &art.height);
    if (art.pixels == nullptr || art.width <= 0 || art.height <= 0) return false;
  }
  return true;
}

uint8_t* image_of(AutomapWindow& w, const LockedArt& art, int width, int height) {
  // Starts out filled with 0, which remains wherever the art is smaller than the button.
  w.images.emplace_back(size_t(width) * size_t(height), uint8_t{0});
  uint8_t* image = w.images.back().data();
  blit_clipped(art.pixels, art.width, art.height, art.width, image, width, height, 0, 0);
  return image;
}

int add_button(AutomapWindow& w, const ButtonPlace& place, WindowArt up, WindowArt down,
               int press_key, int release_key, int flags) {
  uint8_t* up_image = image_of(w, w.arts[up], place.width, place.height);
  uint8_t* down_image = image_of(w, w.arts[down], place.width, place.height);
  return win_register_button(w.window, place.x, place.y, place.width, place.height, -1, -1,
                             press_key, release_key, up_image, down_image, nullptr, flags);
}

// The player's motion sensor, in the right hand or else in the left.
Object* held_sensor() {
  if (obj_dude == nullptr) return nullptr;
  Object* item = inven_item_in_right_hand(obj_dude);
  if (item != nullptr && item->pid == kPidScanner) return item;
  item = inven_item_in_left_hand(obj_dude);
  if (item != nullptr && item->pid == kPidScanner) return item;
  return nullptr;
}

void refuse_scanner(int message) {
  // The sound plays even when the message cannot be found.
  gsound_play_sfx_file(kRefusalSound);
  MessageListItem item;
  item.num = message;
  if (message_search(&game_misc_messages, &item) != 1) return;
  const int color = color_table[kWarm];
  dialog_out(item.text, nullptr, 0, kDialogX, kDialogY, color, nullptr, color, 0);
}

// 's': the scanner comes on for one charge of the held sensor; true when it
// came on now.
bool turn_scanner_on() {
  // A scanner already on costs no further charge and asks for no redraw.
  if ((automap_flags & kFlagScanner) != 0) return false;
  Object* sensor = held_sensor();
  if (sensor == nullptr) {
    refuse_scanner(kMsgNoSensor);
    return false;
  }
  // Checked before anything changes, so a refused try leaves both the flag and the sensor as they
  // were.
  if (item_charges_left(sensor) <= 0) {
    refuse_scanner(kMsgNoCharge);
    return false;
  }
  automap_flags |= kFlagScanner;
  item_use_charge(sensor);
  return true;
}

void draw_name(uint8_t* buf, int y, const char* text, int color) {
  // A line that would reach below the window is left out whole, since text_to_buf is given the
  // width but not the height.
  if (text == nullptr || int64_t{y} + text_height() > kWindowHeight) return;
  text_to_buf(buf + size_t(y) * kWindowWidth + kNameX, text, kNameWidth, kWindowWidth, color);
}

// The palette index of the window's fill. automap_run sets it before it adds the window, and
// automap_draw fills with it on each redraw.
int window_color = 0;

}  // namespace

// ---------------------------------------------------------------------------

int automap_init() {
  automap_flags = 0;
  // The result is not passed on: without a database the game still starts, and later saves and
  // reads return -1.
  create_database();
  return 0;
}

int automap_reset() {
  automap_flags = 0;
  // A new game must not show the levels saved in the one before, so the database is made afresh.
  create_database();
  return 0;
}

int automap_exit() {
  xfile_remove(database_path().c_str());
  return 0;
}

// Only the flag word goes into the stream, not the database; automap_load reads back the same
// single integer.
int automap_save(XFile* stream) { return db_fwrite_int(stream, automap_flags) == 0 ? 0 : -1; }

int automap_load(XFile* stream) { return db_fread_int(stream, &automap_flags) == 0 ? 0 : -1; }

int automap_flags_word() { return automap_flags; }

int automap_is_kept(int map, int elevation) { return keep_value(map, elevation) >= 0 ? 1 : 0; }

// Returns 0 for a listed map and -1 for any other, so the result cannot be used as a truth value.
int automap_map_listed(int map) {
  for (const MapRun& run : kListedMaps) {
    if (map >= run.first && map <= run.last) return 0;
  }
  return -1;
}

// Saves the current level. Returns 1 when it was stored, 0 when the level is not one that is kept,
// and -1 on failure.
int automap_vex_save() {
  const int map = map_get_index();
  const int elevation = map_elevation;
  if (automap_is_kept(map, elevation) == 0) return 0;
  const int index = map * kAutomapElevations + elevation;
  std::vector<uint8_t> grid(kGridBytes);
  std::vector<uint8_t> packed(kGridBytes);
  const std::string path = database_path();
  XFile* db = db_fopen_trusted(path.c_str(), "r+b");
  if (db == nullptr) {
    log_open_error("automap_vex_save", path);
    return -1;
  }
  AutomapHeader header{};
  if (read_header(db, &header) != 0) {
    db_fclose(db);
    return -1;
  }
  if (header.offsets[index] < 0) {
    db_fclose(db);
    return 0;
  }
  debug_printf("\nAUTOMAP: Saving AutoMap DB index %d, level %d\n", map, elevation);
  pack_map(elevation, grid.data());
  int length = graphlib_compress(grid.data(), packed.data(), kGridBytes);
  uint8_t flag = kFlagCompressed;
  const uint8_t* data = packed.data();
  // A result of 0 or less from the compressor means there is no packed form to use, so the grid is
  // stored raw with its own flag.
  if (length <= 0) {
    length = kGridBytes;
    flag = kFlagRaw;
    data = grid.data();
  }
  const int32_t offset = header.offsets[index];
  int rc = 0;
  // A level's first save is appended to the open database. A later one may differ in length, so
  // the file is rewritten through the temporary copy.
  if (offset == 0) {
    rc = append_entry(db, &header, index, data, length, flag);
    if (db_fclose(db) != 0) rc = -1;
  } else {
    rc = write_replaced(db, &header, offset, data, length, flag);
    // The database was only read in this branch, so its close cannot lose data, but it has to come
    // before the rename.
    db_fclose(db);
    if (rc == 0) rc = replace_database();
  }
  if (rc != 0) return -1;
  // Copied only after the file was changed successfully, so a failed save leaves the last good
  // header here.
  header_record = header;
  return 1;
}

// Reads one saved level into grid_buffer. Only a return of 0 means that the buffer holds the level
// asked for.
int AM_ReadEntry(int map, int elevation) {
  if (automap_is_kept(map, elevation) == 0) return -1;
  const std::string path = database_path();
  XFile* db = db_fopen_trusted(path.c_str(), "rb");
  if (db == nullptr) {
    log_open_error("AM_ReadEntry", path);
    return -1;
  }
  AutomapHeader header{};
  int rc = read_header(db, &header);
  const int32_t offset = header.offsets[map * kAutomapElevations + elevation];
  int length = 0;
  uint8_t flag = 0;
  // Offsets -1 and 0 have no entry behind them, so a level not yet saved ends here with -1.
  if (rc == 0 && offset < 1) rc = -1;
  if (rc == 0) rc = read_entry_head(db, offset, header, &length, &flag);
  if (rc == 0) {
    std::vector<uint8_t> data(static_cast<size_t>(length));
    if (db_fread(data.data(), 1, data.size(), db) != data.size()) {
      debug_printf("\nAUTOMAP: Error reading automap database entry data!\n");
      rc = -1;
    } else if (flag == kFlagRaw) {
      std::memcpy(grid_buffer.data(), data.data(), kGridBytes);
    } else if (graphlib_decompress(data.data(), length, grid_buffer.data(), kGridBytes) != 0) {
      debug_printf("\nAUTOMAP: Error decompressing DB entry!\n");
      rc = -1;
    }
  }
  db_fclose(db);
  return rc;
}

const uint8_t* automap_grid() { return grid_buffer.data(); }

int ReadAMList(AutomapHeader** out) {
  const std::string path = database_path();
  XFile* db = db_fopen_trusted(path.c_str(), "rb");
  if (db == nullptr) {
    debug_printf("\nAUTOMAP: Error opening database file for reading!\n");
    debug_printf("Error continued: ReadAMList: path: %s", path.c_str());
    return -1;
  }
  AutomapHeader header{};
  const int rc = read_header(db, &header);
  db_fclose(db);
  if (rc != 0) return -1;
  header_record = header;
  // The pointer is to the shared record, which the caller must not free.
  if (out != nullptr) *out = &header_record;
  return 0;
}

// Draws one pixel per hex into the window's buffer. Empty cells leave the background as it is, and
// putting the buffer on the screen is left to the caller.
int automap_draw_vex(int window, int map, int elevation) {
  if (AM_ReadEntry(map, elevation) != 0) return -1;
  uint8_t* buf = win_get_buf(window);
  const int width = win_width(window);
  const int height = win_height(window);
  if (buf == nullptr || width <= 0 || height <= 0) return -1;
  const uint8_t wall = color_table[kGreen];
  const uint8_t scenery = color_table[kDarkGreen];
  for (int row = 0; row < kGridSide; row++) {
    for (int k = 0; k < kGridSide; k++) {
      const uint8_t value = grid_get(grid_buffer.data(), row, k);
      if (value == kCellWall) {
        plot(buf, width, height, kAutomapVexX + k, kAutomapVexY + row, wall);
      } else if (value == kCellScenery) {
        plot(buf, width, height, kAutomapVexX + k, kAutomapVexY + row, scenery);
      }
    }
  }
  return 0;
}

void automap_draw(int window, int elevation, const uint8_t* background, int flags) {
  uint8_t* buf = win_get_buf(window);
  if (buf == nullptr) return;
  // The plain fill and border are what remains visible when there is no background picture.
  win_fill(window, 0, 0, kWindowWidth, kWindowHeight, window_color);
  win_border(window);
  if (background != nullptr)
    buf_to_buf(background, kWindowWidth, kWindowHeight, kWindowWidth, buf, kWindowWidth);
  const bool in_game = (flags & kFlagInGame) != 0;
  const uint8_t green = color_table[kGreen];
  for (Object* o = obj_find_first_at(elevation); o != nullptr; o = obj_find_next_at()) {
    if (!on_grid(o)) continue;
    // Both functions return an RGB555 value, which is looked up in color_table before drawing; a
    // negative one means the object is skipped.
    const int rgb = in_game ? in_game_color(o, flags) : out_of_game_color(o);
    if (rgb < 0) continue;
    const uint8_t color = color_table[rgb];
    // Columns run from right to left and each hex takes two pixels each way: tile 20100 is row
    // 100, column 100, and lands at 249, 208.
    const int x = kViewRight - 2 * (o->tile % kGridSide);
    const int y = kViewTop + 2 * (o->tile / kGridSide);
    if (!in_game) {
      // A diamond of eight pixels.
      for (int dx = 0; dx <= 1; dx++) plot(buf, kWindowWidth, kWindowHeight, x + dx, y, color);
      for (int dx = -1; dx <= 2; dx++) plot(buf, kWindowWidth, kWindowHeight, x + dx, y + 1, color);
      for (int dx = 0; dx <= 1; dx++) plot(buf, kWindowWidth, kWindowHeight, x + dx, y + 2, color);
      continue;
    }
    if (rgb == kDarkGreen) {
      // Scenery leaves the walls' green alone.
      for (int dx = 0; dx <= 1; dx++) {
        // Walls met later in the loop simply draw over the scenery, so a wall shows whichever of
        // the two comes first.
        if (pixel_at(buf, kWindowWidth, kWindowHeight, x + dx, y) != green) {
          plot(buf, kWindowWidth, kWindowHeight, x + dx, y, color);
        }
      }
      continue;
    }
    plot(buf, kWindowWidth, kWindowHeight, x, y, color);
    plot(buf, kWindowWidth, kWindowHeight, x + 1, y, color);
    // Two pixels are the usual mark; the player gets three more around them and so appears as a
    // small cross.
    if (o == obj_dude) {
      plot(buf, kWindowWidth, kWindowHeight, x - 1, y, color);
      plot(buf, kWindowWidth, kWindowHeight, x, y - 1, color);
      plot(buf, kWindowWidth, kWindowHeight, x, y + 1, color);
    }
  }
  // A negative index means there is no map to name.
  const int map = map_get_index_number();
  if (map >= 0) {
    const int color = color_table[in_game ? kGreen : kPlainNameColor];
    draw_name(buf, kCityY, map_get_city_name(map), color);
    draw_name(buf, kLevelY, map_get_elevation_name(map, elevation), color);
  }
  win_draw(window);
}

// Runs the window until it is closed or the game ends. in_game picks the view of seen objects over
// the plain view by kind; scanner opens it with the scanner on, without taking a charge here.
void automap_run(int in_game, int scanner) {
  AutomapWindow w;
  if (!lock_art(w)) {
    release(w);
    return;
  }
  if (in_game != 0) {
    window_color = color_table[kInGameColor];
    // Only the in-game view looks at the seen flags, so only it needs this step.
    obj_process_seen();
  } else {
    window_color = color_table[kOutOfGameColor];
  }
  // The font is changed for the names and put back on both ways out that follow.
  const int old_font = text_get_font();
  text_set_font(kFont);
  w.window = win_add(kWindowX, kWindowY, kWindowWidth, kWindowHeight, window_color, kWindowFlags);
  if (w.window == -1) {
    text_set_font(old_font);
    release(w);
    return;
  }
  // Three buttons with two images each, so the outer vector need not grow while they are added.
  w.images.reserve(6);
  int id =
      add_button(w, kScanButton, kButtonUp, kButtonDown, -1, kKeyScanLower, kButtonTransparent);
  if (id != -1) win_register_button_sound_func(id, gsound_ib1_press, gsound_ib1_release);
  id = add_button(w, kCloseButton, kButtonUp, kButtonDown, -1, kKeyEsc, kButtonTransparent);
  if (id != -1) win_register_button_sound_func(id, gsound_ib1_press, gsound_ib1_release);
  const int detail = add_button(w, kDetailSwitch, kSwitchUp, kSwitchDown, kKeyLowLower,
                                kKeyHighLower, kSwitchFlags);
  if (detail != -1) {
    win_register_button_sound_func(detail, gsound_toggle, nullptr);
    // The pressed position of the switch stands for low detail: pressing it sends 'l' and
    // releasing it 'h'.
    if ((automap_flags & kFlagHighDetail) == 0) {
      win_set_button_state(detail, 1, kButtonStateNoRedraw);
    }
  }

  // Drops the scanner and view bits of the last opening, then sets them from the arguments. The
  // scanner therefore has to be turned on again each time.
  automap_flags &= kFlagHighDetail;
  if (in_game != 0) automap_flags |= kFlagInGame;
  if (scanner != 0) automap_flags |= kFlagScanner;

  // automap_draw copies a full window from this picture, so smaller art would be read past its end
  // and is not used.
  const uint8_t* background =
      w.arts[kBackground].width >= kWindowWidth && w.arts[kBackground].height >= kWindowHeight
          ? w.arts[kBackground].pixels
          : nullptr;
  const int elevation = map_elevation;
  automap_draw(w.window, elevation, background, automap_flags);
  // The world stands still while the window is open. Whether it was running is remembered, so that
  // a caller who had already stopped it finds it still stopped.
  const bool world_was_on = map_disable_world_processing() != 0;
  gmouse_set_cursor(kMouseCursorArrow);

  bool done = false;
  while (!done) {
    const uint32_t start = get_time();
    const int key = get_input();
    bool redraw = false;
    switch (key) {
      case kKeyTab:
      case kKeyEsc:
      case 'A':
      case 'a':
        done = true;
        break;
      case kKeyCtrlQ:
      case kKeyAltX:
      case kKeyF10:
        game_quit_with_confirm();
        break;
      case kKeyHighLower:
      case kKeyHighUpper:
        // Redraws only when the detail really changes; pressing the same key again does nothing.
        redraw = (automap_flags & kFlagHighDetail) == 0;
        automap_flags |= kFlagHighDetail;
        break;
      case kKeyLowLower:
      case kKeyLowUpper:
        redraw = (automap_flags & kFlagHighDetail) != 0;
        automap_flags &= ~kFlagHighDetail;
        break;
      case kKeyF12:
        dump_screen();
        break;
      case kKeyScanLower:
      case kKeyScanUpper:
        redraw = turn_scanner_on();
        break;
      default:
        break;
    }
    if (redraw) {
      // The switch follows the detail keys too.
      if (detail != -1) {
        // The state is 1 for low detail, as when the window was opened.
        win_set_button_state(detail, (automap_flags & kFlagHighDetail) == 0 ? 1 : 0, 0);
      }
      automap_draw(w.window, elevation, background, automap_flags);
    }
    // Also ends the loop after a confirmed quit, whose key cases do not set done themselves.
    if (game_quit_state != 0) done = true;
    if (!done) input_finish_pass(start, kInputPassMs);
  }

  if (world_was_on) map_enable_world_processing();
  release(w);
  text_set_font(old_font);
}
