/*
 * Maps art ids to file names under the art folder and hands out the images through one cache.
 * art_init must run first: it sets up the cache, reads a name list per art type, then the extra
 * fields of critters and heads. When the cache lacks an image it uses art_data_size and
 * art_data_load, which both build the name with art_get_name and try the language folder before
 * the normal one. The frame functions then read the locked image by frame and direction. Two memos
 * of absent and present files save repeated searches and are dropped when the file search version
 * changes.
 */
#include "world/art.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "files/config.h"
#include "files/db.h"
#include "files/xfile.h"
#include "game/game.h"
#include "platform/debug.h"
#include "platform/grbuf.h"
#include "platform/mem.h"

// These indices are found by name in find_named_critters; one stays 0, the first critter, when its
// name is not in the list.
int art_male_base = 0;
int art_female_base = 0;
int art_male_jumpsuit = 0;
int art_female_jumpsuit = 0;
int art_player_base = 0;
char art_language[32] = "";
Cache art_cache;

namespace {

constexpr int kArtHidden = 0x01;

// The images found missing while the file layer's search stayed the same:
// a missing file is not looked for again on every lock. Forgotten when the
// search changes, the art lists or language are read, or the cache is
// flushed.
std::unordered_set<int> missing_art;
// The search version both memos belong to; a different current version makes them stale.
uint32_t missing_art_search = 0;
// Whether an image's file is there, remembered on the same terms (and
// forgotten whole when it grows past a bound).
std::unordered_map<int, bool> art_file_there;
constexpr size_t kArtFileThereMax = 4096;

void forget_missing_art() {
  missing_art.clear();
  art_file_there.clear();
  missing_art_search = xfile_search_version();
}
constexpr int kListLineSize = 200;
constexpr int kDefaultCacheMegabytes = 8;
// The image's accounted size in the cache: its frame data and a little more.
constexpr int kArtSizeExtra = 74;
constexpr int kDefaultFps = 10;
constexpr int kAnimLetters = 26;

struct ArtTypeInfo {
  int flags;
  char name[16];
  char* names;  // count entries of kArtNameSize bytes
  int count;
};

// The position is the type number held in an id from bit 24 up; the name serves as both folder and
// list file.
ArtTypeInfo art_types[kArtTypeCount] = {
    {0, "items", nullptr, 0},    {0, "critters", nullptr, 0}, {0, "scenery", nullptr, 0},
    {0, "walls", nullptr, 0},    {0, "tiles", nullptr, 0},    {0, "misc", nullptr, 0},
    {0, "intrface", nullptr, 0}, {0, "inven", nullptr, 0},    {0, "heads", nullptr, 0},
    {0, "backgrnd", nullptr, 0}, {0, "skilldex", nullptr, 0},
};

// Both critter tables have one entry per line of the critter list, so that type's count bounds
// them.
int* anon_alias = nullptr;
int* artCritterFidShouldRunData = nullptr;
// Good, neutral and bad fidget counts of each head.
struct HeadInfo {
  int good;
  int neutral;
  int bad;
};
HeadInfo* head_info = nullptr;

// Mood and kind letters of the head expression codes 0..11.
constexpr char kHeadMoods[] = "gggnnnbbbgnb";
// Read in step with kHeadMoods: code 1 is g and f, 4 is n and f, 7 is b and f, the three fidget
// codes counted in art_head_fidgets.
constexpr char kHeadKinds[] = "vfngfbnfvppp";
constexpr int kHeadExpressions = 12;
constexpr char kFidgetKind = 'f';

// Animation codes of critters that borrow their alias critter's art.
constexpr int kAliasAnims[] = {27, 29, 30, 33, 55, 57, 58, 64};

// Shared by every art_get_name call: the next call overwrites it, so callers that keep a name copy
// it.
char art_name[kArtPathSize];

bool valid_type(int type) { return type >= 0 && type < kArtTypeCount; }

const char* list_entry(int type, int index) { return art_types[type].names + index * kArtNameSize; }

// A decimal number with leading blanks skipped, ending at the first
// non-digit.
int read_number(const char* text) { return int(std::strtol(text, nullptr, 10)); }

// Pointers and counts are cleared with the memory, so later lookups find empty types and null
// tables instead of freed ones.
void free_tables() {
  for (ArtTypeInfo& t : art_types) {
    internal_free(t.names);
    t.names = nullptr;
    t.count = 0;
  }
  internal_free(anon_alias);
  anon_alias = nullptr;
  internal_free(artCritterFidShouldRunData);
  artCritterFidShouldRunData = nullptr;
  internal_free(head_info);
  head_info = nullptr;
}

int fail_init(const char* message) {
  debug_printf("%s", message);
  cache_exit(&art_cache);
  free_tables();
  return -1;
}

void list_path(int type, char* out, size_t size) {
  // For critters this gives art\critters\critters.lst.
  snprintf(out, size, "%s%s%s\\%s.lst", "", "art\\", art_types[type].name, art_types[type].name);
}

void find_named_critters() {
  const ArtTypeInfo& critters = art_types[kArtCritters];
  for (int i = 0; i < critters.count; i++) {
    const char* name = list_entry(kArtCritters, i);
    if (strcasecmp(name, "hmjmps") == 0) {
      art_male_jumpsuit = i;
    } else if (strcasecmp(name, "hfjmps") == 0) {
      art_female_jumpsuit = i;
    }
    if (strcasecmp(name, "hmwarr") == 0) {
      art_male_base = i;
      art_player_base = i;
    } else if (strcasecmp(name, "hfprim") == 0) {
      art_female_base = i;
    }
  }
}

// Alias index and run flag of each critter from the list's comma fields.
void read_critter_fields(XFile* stream) {
  char line[kListLineSize];
  for (int i = 0; i < art_types[kArtCritters].count; i++) {
    if (db_fgets(line, sizeof(line), stream) == nullptr) break;
    const char* first = strchr(line, ',');
    if (first == nullptr) {
      // A line without fields borrows from the player's base critter and gets run flag 1; a line
      // with an alias but no second field gets run flag 0.
      anon_alias[i] = art_player_base;
      artCritterFidShouldRunData[i] = 1;
      continue;
    }
    anon_alias[i] = read_number(first + 1);
    // name,11,1 gives alias 11 and run flag 1.
    const char* second = strchr(first + 1, ',');
    artCritterFidShouldRunData[i] = second != nullptr ? read_number(second + 1) : 0;
  }
}

// The field after the one starting at field: after its comma, or one
// character on when it has none.
const char* next_field(const char* field) {
  // Stops at the terminator instead of passing it, so a line short of fields is not read beyond
  // its end.
  const char* comma = strchr(field, ',');
  return comma != nullptr ? comma + 1 : (*field != '\0' ? field + 1 : field);
}

void read_head_fields(XFile* stream) {
  char line[kListLineSize];
  for (int i = 0; i < art_types[kArtHeads].count; i++) {
    if (db_fgets(line, sizeof(line), stream) == nullptr) break;
    // name,3,2,1 gives good 3, neutral 2 and bad 1.
    const char* good = next_field(line);
    const char* neutral = next_field(good);
    const char* bad = next_field(neutral);
    head_info[i] = {read_number(good), read_number(neutral), read_number(bad)};
  }
}

// The name under the language folder: "art\<language>\" and the name from
// its first separator on.
bool override_name(const char* name, char* out, size_t size) {
  if (art_language[0] == '\0') return false;
  const char* rest = strchr(name, '\\');
  if (rest == nullptr) return false;
  snprintf(out, size, "art\\%s\\%s", art_language, rest);
  return true;
}

}  // namespace

// Reads the file twice, once to count lines and once to copy names. The outputs are set only on
// success, and the block then belongs to the caller, to be freed with internal_free.
int art_read_lst(const char* path, char** names, int* count) {
  XFile* stream = db_fopen(path, "rt");
  if (stream == nullptr) return -1;
  char line[kListLineSize];
  int lines = 0;
  while (db_fgets(line, sizeof(line), stream) != nullptr) lines++;
  db_fseek(stream, 0, SEEK_SET);
  // An empty list still gets one entry's room, so that null means out of memory alone.
  char* list = static_cast<char*>(internal_malloc(size_t(lines > 0 ? lines : 1) * kArtNameSize));
  if (list == nullptr) {
    db_fclose(stream);
    return -1;
  }
  for (int i = 0; i < lines; i++) {
    char* entry = list + i * kArtNameSize;
    if (db_fgets(line, sizeof(line), stream) == nullptr) line[0] = '\0';
    // Cuts off the comma fields and the line end, leaving the bare name; read_critter_fields and
    // read_head_fields go through their files again for the rest.
    line[strcspn(line, " ,;\r\t\n")] = '\0';
    // Longer names are cut to kArtNameSize - 1, and zeroing the entry first supplies the
    // terminator.
    size_t length = std::min(strlen(line), size_t(kArtNameSize - 1));
    memset(entry, 0, kArtNameSize);
    memcpy(entry, line, length);
  }
  db_fclose(stream);
  *names = list;
  *count = lines;
  return 0;
}

int art_init() {
  forget_missing_art();
  int megabytes = kDefaultCacheMegabytes;
  if (!config_get_value(&game_config, "system", "art_cache_size", &megabytes)) {
    megabytes = kDefaultCacheMegabytes;
  }
  // A size beyond what the heap can hold leaves the budget 0, which the
  // cache refuses.
  uint64_t budget = megabytes > 0 ? uint64_t(megabytes) << 20 : 0;
  // 2047 MB is 2146435072 bytes and passes; 2048 MB is 2147483648, one over INT32_MAX, and becomes
  // 0.
  if (budget > uint64_t(INT32_MAX)) budget = 0;
  if (!cache_init(&art_cache, art_data_size, art_data_load, art_data_free, uint32_t(budget))) {
    debug_printf("cache_init failed in art_init\n");
    return -1;
  }
  // Art is locked and unlocked many times a frame: blocks stay locked
  // between uses until the heap has other work.
  cache_hold_blocks(&art_cache, true);
  char* language = nullptr;
  art_language[0] = '\0';
  if (config_get_string(&game_config, "system", "language", &language) &&
      strcasecmp(language, "english") != 0) {
    snprintf(art_language, sizeof(art_language), "%s", language);
  }
  char path[kArtPathSize];
  for (int type = 0; type < kArtTypeCount; type++) {
    art_types[type].flags = 0;
    list_path(type, path, sizeof(path));
    if (art_read_lst(path, &art_types[type].names, &art_types[type].count) != 0) {
      return fail_init("art_read_lst failed in art_init\n");
    }
  }
  size_t critters = size_t(art_types[kArtCritters].count > 0 ? art_types[kArtCritters].count : 1);
  anon_alias = static_cast<int*>(internal_malloc(sizeof(int) * critters));
  if (anon_alias == nullptr) {
    art_types[kArtCritters].count = 0;
    return fail_init("Out of memory for anon_alias in art_init\n");
  }
  artCritterFidShouldRunData = static_cast<int*>(internal_malloc(sizeof(int) * critters));
  if (artCritterFidShouldRunData == nullptr) {
    art_types[kArtCritters].count = 0;
    return fail_init("Out of memory for artCritterFidShouldRunData in art_init\n");
  }
  memset(anon_alias, 0, sizeof(int) * critters);
  memset(artCritterFidShouldRunData, 0, sizeof(int) * critters);
  list_path(kArtCritters, path, sizeof(path));
  XFile* stream = db_fopen(path, "rt");
  if (stream == nullptr) {
    debug_printf("Unable to open %s in art_init\n", path);
    return fail_init("");
  }
  art_male_base = art_female_base = art_male_jumpsuit = art_female_jumpsuit = 0;
  art_player_base = 0;
  // Must come before read_critter_fields, which gives art_player_base to critters without an alias
  // field.
  find_named_critters();
  read_critter_fields(stream);
  db_fclose(stream);

  size_t heads = size_t(art_types[kArtHeads].count > 0 ? art_types[kArtHeads].count : 1);
  head_info = static_cast<HeadInfo*>(internal_malloc(sizeof(HeadInfo) * heads));
  if (head_info == nullptr) {
    art_types[kArtHeads].count = 0;
    return fail_init("Out of memory for head_info in art_init\n");
  }
  memset(head_info, 0, sizeof(HeadInfo) * heads);
  list_path(kArtHeads, path, sizeof(path));
  stream = db_fopen(path, "rt");
  if (stream == nullptr) {
    debug_printf("Unable to open %s in art_init\n", path);
    return fail_init("");
  }
  read_head_fields(stream);
  db_fclose(stream);
  return 0;
}

void art_reset() {}

void art_exit() {
  forget_missing_art();
  cache_exit(&art_cache);
  free_tables();
}

const char* art_get_type_name(int type) {
  return valid_type(type) ? art_types[type].name : nullptr;
}

int art_type_is_hidden(int type) {
  return valid_type(type) && (art_types[type].flags & kArtHidden) != 0 ? 1 : 0;
}

void art_toggle_type_hidden(int type) {
  if (valid_type(type)) art_types[type].flags ^= kArtHidden;
}

int art_get_count(int type) { return valid_type(type) ? art_types[type].count : 0; }

int art_get_base_name(int type, int index, char* out) {
  if (!valid_type(type) || index < 0 || index >= art_types[type].count || out == nullptr) return -1;
  // Copies a whole fixed-size entry, so out needs kArtNameSize bytes however short the name is.
  memcpy(out, list_entry(type, index), kArtNameSize);
  return 0;
}

// Chooses the two letters that follow the critter's name in its file name, or gives -1 where no
// such file can exist. The order of the branches matters: 36, 37 and 64 would otherwise fall into
// the ranges from 20 and from 48 and get b or r as first letter.
int art_get_anim_letters(int anim, int weapon, char* weapon_letter, char* action_letter) {
  if (weapon < 0 || weapon > 10 || anim < 0) return -1;
  // Weapon 1 gives d, 10 gives m.
  char armed = char('c' + weapon);
  char w = 'a';
  char a = 'a';
  if (anim >= 38 && anim <= 47) {
    // Animations 38 to 47 exist per weapon, so empty hands have none. Weapon 1 with animation 39
    // gives d and d.
    if (weapon == 0) return -1;
    w = armed;
    a = char('c' + (anim - 38));
  } else if (anim == 36) {
    w = 'c';
    a = 'h';
  } else if (anim == 37) {
    w = 'c';
    a = 'j';
  } else if (anim == 64) {
    w = 'n';
    a = 'a';
  } else if (anim >= 48) {
    // Past 'z' there is no letter, so no file.
    if (anim - 48 >= kAnimLetters) return -1;
    // 48 gives ra, and 73, the last allowed, gives rz.
    w = 'r';
    a = char('a' + (anim - 48));
  } else if (anim >= 20) {
    w = 'b';
    a = char('a' + (anim - 20));
  } else if (anim == 18) {
    // Weapon 1 gives dm, weapon 4 gives gm, any other gives as.
    w = weapon == 1 ? 'd' : weapon == 4 ? 'g' : 'a';
    a = weapon == 1 || weapon == 4 ? 'm' : 's';
  } else if (anim == 13) {
    w = weapon > 0 ? armed : 'a';
    a = weapon > 0 ? 'e' : 'n';
  } else if (anim == 0 || anim == 1) {
    w = weapon > 0 ? armed : 'a';
    a = char('a' + anim);
  } else {
    // The weapon plays no part here: 19 is at whatever is in the hand.
    w = 'a';
    a = char('a' + anim);
  }
  if (weapon_letter != nullptr) *weapon_letter = w;
  if (action_letter != nullptr) *action_letter = a;
  return 0;
}

// Gives the id of the borrowed art, or -1 when the animation is not in kAliasAnims or the critter
// is outside the list.
int art_alias_fid(int fid) {
  if (art_fid_type(fid) != kArtCritters) return -1;
  int anim = art_fid_anim(fid);
  bool borrows = false;
  for (int a : kAliasAnims) borrows = borrows || a == anim;
  // The alias table holds one entry per critter of the list; an index past
  // it has no alias.
  int index = art_fid_index(fid);
  if (!borrows || anon_alias == nullptr || index >= art_types[kArtCritters].count) return -1;
  // Keeps the rotation and weapon bits and swaps the list index: with alias 11, 0x111B2005
  // (rotation 1, type 1, animation 27, weapon 2, index 5) becomes 0x111B200B.
  return (fid & 0x7000FFFF & ~0xFFF) | (anon_alias[index] & 0xFFF) | (kArtCritters << 24) |
         (anim << 16);
}

const char* art_get_name(int fid) {
  int type = art_fid_type(fid);
  // The list index is checked before the alias table is read.
  if (!valid_type(type) || art_fid_index(fid) >= art_types[type].count) return nullptr;
  int rotation = art_fid_rotation(fid);
  int alias = art_alias_fid(fid);
  if (alias != -1) fid = alias;
  int index = art_fid_index(fid);
  // Checked again because the alias is a number from the list file and may lie past the list's
  // end.
  if (index >= art_types[type].count) return nullptr;
  const char* entry = list_entry(type, index);
  if (type == kArtCritters) {
    char w;
    char a;
    if (art_get_anim_letters(art_fid_anim(fid), art_fid_weapon(fid), &w, &a) != 0) return nullptr;
    // Rotation 0 names the .frm file, which is not tied to one direction; 1 to 6 name one
    // direction each, .fr0 to .fr5.
    if (rotation != 0) {
      if (rotation > kFrmDirections) return nullptr;
      snprintf(art_name, sizeof(art_name), "%s%s%s\\%s%c%c.fr%c", "", "art\\", "critters", entry, w,
               a, char('0' + rotation - 1));
    } else {
      snprintf(art_name, sizeof(art_name), "%s%s%s\\%s%c%c.frm", "", "art\\", "critters", entry, w,
               a);
    }
  } else if (type == kArtHeads) {
    int expression = art_fid_anim(fid);
    if (expression >= kHeadExpressions) return nullptr;
    char mood = kHeadMoods[expression];
    char kind = kHeadKinds[expression];
    if (kind == kFidgetKind) {
      // For a fidget the weapon field carries the fidget's number: expression 1 with 2 there ends
      // in gf2.frm.
      snprintf(art_name, sizeof(art_name), "%s%s%s\\%s%c%c%d.frm", "", "art\\", "heads", entry,
               mood, kind, art_fid_weapon(fid));
    } else {
      snprintf(art_name, sizeof(art_name), "%s%s%s\\%s%c%c.frm", "", "art\\", "heads", entry, mood,
               kind);
    }
  } else {
    // The list entry is the complete file name, so animation, weapon and rotation are ignored.
    snprintf(art_name, sizeof(art_name), "%s%s%s\\%s", "", "art\\", art_types[type].name, entry);
  }
  return art_name;
}

int art_exists(int fid) {
  if (missing_art_search != xfile_search_version()) forget_missing_art();
  const auto known = art_file_there.find(fid);
  if (known != art_file_there.end()) return known->second ? 1 : 0;
  const char* name = art_get_name(fid);
  int size = 0;
  const bool there = name != nullptr && db_dir_entry(name, &size) == 0;
  if (art_file_there.size() >= kArtFileThereMax) art_file_there.clear();
  art_file_there.emplace(fid, there);
  return there ? 1 : 0;
}

int art_fid_valid(int fid) { return art_exists(fid); }

// Packs the index in bits 0 to 11, weapon in 12 to 15, animation in 16 to 23, type from 24 and
// rotation in 28 to 30. For critter animations with a file per direction the result depends on
// which files exist, so the lists must be loaded first.
int art_id(int type, int index, int anim, int weapon, int rotation) {
  int base = (type << 24) | ((anim & 0xFF) << 16) | ((weapon & 0xF) << 12) | (index & 0xFFF);
  if (type != kArtCritters || anim == 33 || anim < 20 || anim > 35) return base;
  int field = rotation & 0x7;
  int with = base | (field << 28);
  // Rotation 3 tries .fr2, then .fr0, and settles for .frm without testing that it exists.
  if (art_exists(with)) return with;
  if (field != 1) {
    int first = base | (1 << 28);
    if (art_exists(first)) return first;
  }
  return base;
}

int art_alias_num(int index) {
  if (anon_alias == nullptr || index < 0 || index >= art_types[kArtCritters].count) return -1;
  return anon_alias[index];
}

int art_critter_fid_should_run(int fid) {
  int index = art_fid_index(fid);
  if (art_fid_type(fid) != kArtCritters || artCritterFidShouldRunData == nullptr ||
      index >= art_types[kArtCritters].count) {
    return 0;
  }
  return artCritterFidShouldRunData[index];
}

int art_head_fidgets(int fid) {
  int index = art_fid_index(fid);
  if (art_fid_type(fid) != kArtHeads || head_info == nullptr ||
      index >= art_types[kArtHeads].count) {
    return 0;
  }
  switch (art_fid_anim(fid)) {
    case 1:
      return head_info[index].good;
    case 4:
      return head_info[index].neutral;
    case 7:
      return head_info[index].bad;
    default:
      return 0;
  }
}

// The pixels stay valid while the handle is locked. Null can also come from an art that did lock
// but lacks the frame, and the caller then still has to unlock it.
uint8_t* art_lock_frame_data(int fid, int frame, int direction, CacheEntry** handle) {
  Art* art = art_lock(fid, handle);
  return art != nullptr ? art_frame_data(art, frame, direction) : nullptr;
}

uint8_t* art_lock_frame_data_size(int fid, CacheEntry** handle, int* width, int* height) {
  // A null return after a successful lock leaves the art locked, so callers decide on unlocking by
  // testing the handle.
  Art* art = art_lock(fid, handle);
  if (art == nullptr || width == nullptr || height == nullptr) return nullptr;
  *width = art_frame_width(art, 0, 0);
  if (*width == -1) return nullptr;
  *height = art_frame_height(art, 0, 0);
  if (*height == -1) return nullptr;
  return art_frame_data(art, 0, 0);
}

int art_flush() {
  forget_missing_art();
  return cache_flush(&art_cache) ? 0 : -1;
}

int art_discard(int fid) { return cache_discard(&art_cache, fid) ? 0 : -1; }

int art_frame_fps(const Art* art) {
  if (art == nullptr) return kDefaultFps;
  int fps = frm_get<uint16_t>(art, kFrmFps);
  return fps == 0 ? kDefaultFps : fps;
}

int art_frame_action_frame(const Art* art) {
  return art != nullptr ? frm_get<uint16_t>(art, kFrmActionFrame) : -1;
}

int art_frame_count(const Art* art) { return art != nullptr ? frm_frame_count(art) : -1; }

ArtFrame* art_frame_ptr(const Art* art, int frame, int direction) {
  if (art == nullptr || direction < 0 || direction >= kFrmDirections || frame < 0 ||
      frame >= frm_frame_count(art)) {
    return nullptr;
  }
  // The image is the caller's to write; only the lookup treats it as read.
  ArtFrame* f = frm_first_frame(const_cast<Art*>(art), direction);
  // Frames follow one another at varying sizes, so one is reached by stepping from the first of
  // its direction, and high frame numbers cost more.
  for (int i = 0; i < frame; i++) f = frm_next_frame(f);
  return f;
}

int art_frame_width(const Art* art, int frame, int direction) {
  const ArtFrame* f = art_frame_ptr(art, frame, direction);
  return f != nullptr ? frm_frame_width(f) : -1;
}

int art_frame_height(const Art* art, int frame, int direction) {
  const ArtFrame* f = art_frame_ptr(art, frame, direction);
  return f != nullptr ? frm_frame_height(f) : -1;
}

int art_frame_width_height(const Art* art, int frame, int direction, int* width, int* height) {
  const ArtFrame* f = art_frame_ptr(art, frame, direction);
  // A missing frame counts as 0 x 0 here, while the single getters give -1.
  int w = f != nullptr ? frm_frame_width(f) : 0;
  int h = f != nullptr ? frm_frame_height(f) : 0;
  if (width != nullptr) *width = w;
  if (height != nullptr) *height = h;
  return f != nullptr ? 0 : -1;
}

int art_frame_offset(const Art* art, int frame, int direction, int* x, int* y) {
  const ArtFrame* f = art_frame_ptr(art, frame, direction);
  if (f == nullptr || x == nullptr || y == nullptr) return -1;
  *x = frm_frame_x(f);
  *y = frm_frame_y(f);
  return 0;
}

int art_direction_shift(const Art* art, int direction, int* x, int* y) {
  // Directions outside 0..5 would read past the header's tables.
  if (art == nullptr || x == nullptr || y == nullptr || direction < 0 ||
      direction >= kFrmDirections) {
    return -1;
  }
  *x = frm_get<int16_t>(art, kFrmShiftX + direction * 2);
  *y = frm_get<int16_t>(art, kFrmShiftY + direction * 2);
  return 0;
}

uint8_t* art_frame_data(const Art* art, int frame, int direction) {
  ArtFrame* f = art_frame_ptr(art, frame, direction);
  return f != nullptr ? frm_frame_pixels(f) : nullptr;
}

// Draws the first frame centred, shrinking it in proportion when it does not fit. -1 means no art
// was asked for, 0 that it could not be locked or unlocked, 1 the rest, even if there was nothing
// to draw.
int art_draw_fitted(int fid, uint8_t* buffer, int width, int height, int pitch) {
  if (fid == -1) return -1;
  CacheEntry* handle = nullptr;
  Art* art = art_lock(fid, &handle);
  if (art == nullptr) return 0;
  int fw = 0;
  int fh = 0;
  uint8_t* pixels = art_frame_data(art, 0, 0);
  if (pixels != nullptr && art_frame_width_height(art, 0, 0, &fw, &fh) == 0 && fw > 0 && fh > 0 &&
      buffer != nullptr) {
    if (fw <= width && fh <= height) {
      // A 40 x 20 image in 100 x 60 lands 20 rows down and 30 columns in.
      trans_buf_to_buf(pixels, fw, fh, fw, buffer + pitch * ((height - fh) / 2) + (width - fw) / 2,
                       pitch);
    } else if (int64_t(fw) * height < int64_t(fh) * width) {
      // The height limits here. 100 x 200 into 50 x 50 compares 5000 with 10000 and gives a width
      // of 100 * 50 / 200 = 25, starting at column 12. The products are 64-bit so that large sizes
      // do not overflow.
      int scaled = int(int64_t(fw) * height / fh);
      trans_buf_scale(pixels, fw, fh, fw, buffer + (width - scaled) / 2, scaled, height, pitch);
    } else {
      // The width limits here: 200 x 100 into 50 x 50 gives 25 rows, starting at row 12.
      int scaled = int(int64_t(fh) * width / fw);
      trans_buf_scale(pixels, fw, fh, fw, buffer + pitch * ((height - scaled) / 2), width, scaled,
                      pitch);
    }
  }
  return art_unlock(handle) == 0 ? 1 : 0;
}

int art_data_size(int fid, int* size) {
  if (missing_art_search != xfile_search_version()) forget_missing_art();
  if (missing_art.count(fid) != 0) return -1;
  const char* name = art_get_name(fid);
  if (name == nullptr || size == nullptr) return -1;
  char normal[kArtPathSize];
  // Copied out because art_name is shared and the next art_get_name call would change it.
  snprintf(normal, sizeof(normal), "%s", name);
  char local[kArtPathSize];
  // The language file wins and the normal one is the fallback, in the same order as in
  // art_data_load.
  if (override_name(normal, local, sizeof(local)) && frm_file_size(local, size) == 0) return 0;
  if (frm_file_size(normal, size) == 0) return 0;
  // Only a failed search is remembered; an id without a name or a null size is turned away above
  // without an entry.
  missing_art.insert(fid);
  return -1;
}

int art_data_load(int fid, int* size, uint8_t* data) {
  const char* name = art_get_name(fid);
  if (name == nullptr || size == nullptr || data == nullptr) return -1;
  char normal[kArtPathSize];
  snprintf(normal, sizeof(normal), "%s", name);
  Art* art = reinterpret_cast<Art*>(data);
  char local[kArtPathSize];
  // The size passed in goes to both reads and is replaced by the accounted size only after one of
  // them has succeeded.
  bool read = override_name(normal, local, sizeof(local)) && frm_read(local, art, *size) == kFrmOk;
  if (!read && frm_read(normal, art, *size) != kFrmOk) return -1;
  *size = frm_data_size(art) + kArtSizeExtra;
  return 0;
}

void art_data_free(void* data) { internal_free(data); }
