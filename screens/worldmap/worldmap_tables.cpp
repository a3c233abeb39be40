/*
 * Turns the map, city and world text files into the vectors of one shared record, which other code
 * reaches through wm_tables(). Reading follows the order of dependence: maps, then areas, then
 * terrains with their random maps, encounter tables, and tiles last, because names are resolved to
 * indexes as soon as they are met. Encounter base types are loaded when a group first mentions
 * them. The parsers pass a cursor along the value's text and often lower-case or cut that text in
 * place. The walk masks stay on disk until a position on their tile is tested.
 */
#include "screens/worldmap/worldmap_tables.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files/config.h"
#include "files/db.h"
#include "game/game.h"
#include "game/scripts.h"
#include "game/strparse.h"
#include "platform/debug.h"
#include "platform/win.h"
#include "world/art.h"
#include "world/proto.h"

namespace {

constexpr const char* kMapsFile = "data\\maps.txt";
constexpr const char* kCityFile = "data\\city.txt";
constexpr const char* kWorldFile = "data\\worldmap.txt";

constexpr const char* kErrorMaps = "\nwmConfigInit::Error loading maps!";
constexpr const char* kErrorAreas = "\nwmConfigInit::Error loading areas!";
constexpr const char* kErrorCities = "\nwmAreaInit::Error loading Cities!";
constexpr const char* kErrorTileData = "\nwmConfigInit::Error loading tile data!";
constexpr const char* kErrorTiles = "\nwmConfigInit::Error loading tiles!";
constexpr const char* kErrorTooMany =
    "\nwmConfigInit::Error: Encounter Table: Too many table indexes!!";
constexpr const char* kErrorTable = "\nwmConfigInit::Error loading Encounter Table!";
constexpr const char* kErrorBaseType = "\nwmConfigInit::Error Reading EncBaseType!";

// Upper bounds for the section scans, which otherwise end at the first number that has no section.
constexpr int kMaxAreaSections = 5000;
constexpr int kMaxTileSections = 9999;
constexpr int kElevations = 3;

// In these lists a word's position is the number that gets stored, so the order is part of the
// data format: "yes" is 1, "uncommon" is 2, "ambush" is 1. New words can go only at the end.
const char* kStateWords[] = {"off", "on"};
const char* kYesNoWords[] = {"no", "yes"};
// These words are also the key names read_world looks up in the "data" section, one value for each
// frequency.
const char* kFrequencyWords[] = {"none", "rare", "uncommon", "common", "frequent", "forced"};
const char* kFillWords[] = {"no_fill", "fill_n",  "fill_s",  "fill_e", "fill_w",
                            "fill_nw", "fill_ne", "fill_sw", "fill_se"};
const char* kSceneryWords[] = {"none", "light", "normal", "heavy"};
const char* kSizeWords[] = {"small", "medium", "large"};
const char* kRelationWords[] = {"nothing", "ambush", "fighting", "and"};
const char* kFormationWords[] = {"surrounding", "straight_line", "double_line",
                                 "wedge",       "cone",          "huddle"};
constexpr int kScenery = 2;  // normal

// Taking the array by reference lets the length be deduced; a plain pointer would not compile
// here, so a wrong count cannot slip in.
template <size_t N>
constexpr int count_of(const char* (&)[N]) {
  return static_cast<int>(N);
}

// Records refer to each other by position in these vectors, so an element must not be removed or
// reordered once another record holds its index.
WmTables tables{};
// The world-map configuration being read, for base types read on first use.
Config* reading = nullptr;

// Copies a name into a name field, cut to its 40 characters with a debug
// line when longer.
void copy_name(char* field, const char* text, const char* what) {
  const size_t length = strlen(text);
  if (length > size_t(kWmNameLength)) {
    debug_printf("\nWorldMap: %s name cut to %d characters: %s", what, kWmNameLength, text);
  }
  // Passing the text as an argument to "%s" keeps a percent sign in the data from being read as a
  // format, and the result is terminated even when it is cut.
  snprintf(field, kWmNameSize, "%s", text);
}

// Names that become parts of file names: letters, digits, '_' and '-' only.
bool plain_name(const char* text) {
  // The loop below would accept an empty name, since it has no character to refuse.
  if (*text == '\0') return false;
  for (const char* p = text; *p != '\0'; ++p) {
    // isalnum is defined for unsigned char values; a plain char above 127 can be negative and
    // would be out of its range.
    const unsigned char c = static_cast<unsigned char>(*p);
    if (isalnum(c) == 0 && c != '_' && c != '-') return false;
  }
  return true;
}

// Stops at the terminator, so it may be called at the end of a text. It returns a pointer into the
// same buffer, and callers often use it just to peek without moving their cursor.
char* skip_blanks(char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  return text;
}

// Changes the caller's buffer itself, which for a config value means the text handed back by
// get_string.
void lower(char* text) {
  for (char* p = text; *p != '\0'; ++p)
    *p = static_cast<char>(tolower(static_cast<unsigned char>(*p)));
}

// A copy of a value with blanks trimmed at both ends.
void trimmed(const char* value, char* out, size_t size) {
  while (*value == ' ' || *value == '\t') ++value;
  // The copy is cut to the buffer first and its tail trimmed afterwards, so blanks exposed by the
  // cut go too. The carriage return is dropped for lines that end in CR LF.
  snprintf(out, size, "%s", value);
  size_t n = strlen(out);
  while (n > 0 && (out[n - 1] == ' ' || out[n - 1] == '\t' || out[n - 1] == '\r')) out[--n] = '\0';
}

// A true result means *value is not null and may be followed without a further test; after false
// it must not be used.
bool get_string(Config* config, const char* section, const char* key, char** value) {
  return config_get_string(config, section, key, value) == 1 && *value != nullptr;
}

bool file_exists(const char* name) {
  int size = 0;
  return db_dir_entry(name, &size) == 0;
}

// Stores the message constant's own pointer, which wmConfigInit later compares, and returns -1 so
// that callers can leave with a single return statement. A null `fatal` means the caller wants no
// message.
int fail(const char** fatal, const char* text) {
  if (fatal != nullptr) *fatal = text;
  return -1;
}

// Reads "<key>" of the map section as a yes/no word into `mask`; true when
// the key is absent or the word is one of the list.
bool read_flag(Config* config, const char* section, const char* key, int mask, MapInfo* map) {
  char* value = nullptr;
  // An absent key keeps the bit that wmMapInfoInit set from the default flags.
  if (!get_string(config, section, key, &value)) return true;
  int word = 0;
  if (strParseStrFromList(&value, &word, kYesNoWords, count_of(kYesNoWords)) == -1) return false;
  if (word == 1) {
    map->flags |= mask;
  } else {
    // "no" has to clear the bit and not just leave it, because the default flags may already
    // contain it.
    map->flags &= ~mask;
  }
  return true;
}

void read_ambient(char* value, MapInfo* map, int index) {
  char* cursor = value;
  while (*skip_blanks(cursor) != '\0') {
    // Tested before the next pair is parsed, so the array is not overrun. The surplus is dropped
    // with a debug line and the map itself is still accepted.
    if (map->ambient_count == kWmAmbientMax) {
      debug_printf("\n\nwmMapInit::Error reading ambient sfx.  Too many!  Str: %s, MapIdx: %d",
                   cursor, index);
      return;
    }
    char name[256] = {};
    int chance = 0;
    // A malformed pair ends the list, but the effects already stored stay.
    if (strParseAnyKeyInt(&cursor, name, sizeof(name), &chance, ":") == -1) return;
    char plain[256] = {};
    trimmed(name, plain, sizeof(plain));
    if (!plain_name(plain)) {
      debug_printf("\nwmMapInit: ambient sfx name refused: %s, MapIdx: %d", plain, index);
      // Skipping relies on the parse above having moved the cursor past the refused pair;
      // otherwise the loop would meet it again.
      continue;
    }
    WmAmbientSfx& sfx = map->ambient[map->ambient_count++];
    copy_name(sfx.name, plain, "ambient sfx");
    sfx.chance = chance;
  }
}

void read_start_points(Config* config, const char* section, MapInfo* map) {
  // Keys are tried from 0 upwards and the first gap ends the scan, so a point numbered after a gap
  // is not seen.
  for (int n = 0;; ++n) {
    char key[40];
    snprintf(key, sizeof(key), "random_start_point_%1d", n);
    char* value = nullptr;
    if (!get_string(config, section, key, &value)) return;
    char* cursor = value;
    while (*skip_blanks(cursor) != '\0') {
      // Both keys are optional, so neither parse has to move the cursor. Remembering the position
      // lets the loop notice a pass without progress and stop.
      const char* before = cursor;
      int elevation = 0;
      // Starts at -1 so that an elevation without a tile number fails the range test below and
      // adds no point.
      int tile = -1;
      strParseKeyInt(&cursor, "elev", &elevation, ":");
      strParseKeyInt(&cursor, "tile_num", &tile, ":");
      // A token that is neither key ends the value (nothing else moves on).
      if (cursor == before) break;
      if (tile < 0 || tile >= kWmHexTiles) {
        debug_printf("\nwmMapInit: start tile %d refused in %s", tile, section);
        continue;
      }
      // Points beyond the array's size are dropped silently while parsing goes on.
      if (map->start_count < kWmStartPointMax)
        map->starts[map->start_count++] = {elevation, tile, -1};
    }
  }
}

// One "Map %03d" section; -1 on a bad value, with *fatal only for the box.
int read_map(Config* config, const char* section, char* lookup, int index, const char** box) {
  // Filled locally and appended at the very end, so a section that fails leaves no partial map in
  // the table. As sections are read in sequence and a failure stops the reading, the section
  // number equals the map's position.
  MapInfo map;
  wmMapInfoInit(&map);
  char name[256];
  trimmed(lookup, name, sizeof(name));
  copy_name(map.lookup_name, name, "map lookup");

  char* value = nullptr;
  // A missing file name is the one case here that sets a message for the box; a refused name or a
  // bad yes/no word returns -1 without one.
  if (!get_string(config, section, "map_name", &value)) return fail(box, kErrorMaps);
  trimmed(value, name, sizeof(name));
  lower(name);
  if (!plain_name(name)) {
    debug_printf("\nwmMapInit: map name refused: %s, MapIdx: %d", name, index);
    return -1;
  }
  copy_name(map.map_name, name, "map");

  // Music is optional: a refused name leaves the field as initialised and does not reject the map.
  if (get_string(config, section, "music", &value)) {
    trimmed(value, name, sizeof(name));
    if (plain_name(name)) {
      copy_name(map.music, name, "music");
    } else if (name[0] != '\0') {
      debug_printf("\nwmMapInit: music name refused: %s, MapIdx: %d", name, index);
    }
  }
  if (get_string(config, section, "ambient_sfx", &value)) read_ambient(value, &map, index);

  if (!read_flag(config, section, "saved", kWmMapSaved, &map) ||
      !read_flag(config, section, "dead_bodies_age", kWmMapDeadBodiesAge, &map) ||
      !read_flag(config, section, "vexpad_active", kWmMapVexpadActive, &map)) {
    return -1;
  }
  if (get_string(config, section, "can_rest_here", &value)) {
    char* cursor = value;
    // One word per elevation, lowest first, each mapped to the next bit up from kWmMapCanRest0.
    // "yes,no,yes" sets bits 0 and 2 counted from there and clears bit 1, so the three flags must
    // stay adjacent.
    for (int e = 0; e < kElevations; ++e) {
      int word = 0;
      if (strParseStrFromList(&cursor, &word, kYesNoWords, count_of(kYesNoWords)) == -1) return -1;
      const int mask = kWmMapCanRest0 << e;
      map.flags = word == 1 ? map.flags | mask : map.flags & ~mask;
    }
  }
  read_start_points(config, section, &map);
  tables.maps.push_back(map);
  return 0;
}

// Reads the entrance "entrance_%d" value; -1 on a bad token.
int read_entrance(char* value, AreaEntrance* entrance) {
  // The fields have no keys and are known by order: state, x, y, map, elevation, tile,
  // orientation. The state word and the map name can reject the entrance. The map is found by its
  // lookup name, so the maps must have been read before.
  char* cursor = value;
  if (strParseStrFromList(&cursor, &entrance->state, kStateWords, count_of(kStateWords)) == -1)
    return -1;
  strParseInt(&cursor, &entrance->x);
  strParseInt(&cursor, &entrance->y);
  if (strParseStrFromFunc(&cursor, &entrance->map, wmFindMapByLookupName) == -1) return -1;
  strParseInt(&cursor, &entrance->elevation);
  strParseInt(&cursor, &entrance->tile);
  strParseInt(&cursor, &entrance->orientation);
  return 0;
}

// -1 stands for "no picture" and has to pass through unchanged; packed by art_id it would no
// longer compare equal to -1, which is how the travel code recognises an area without a town map.
int interface_fid(int index) { return index == -1 ? -1 : art_id(kArtInterface, index, 0, 0, 0); }

// One "Area %02d" section. -1 on a bad token; a missing key is fatal.
int read_area(Config* config, const char* section, char* townmap, int index, const char** fatal) {
  AreaInfo area;
  wmAreaInfoInit(&area);
  area.index = index;
  int art = 0;
  strParseInt(&townmap, &art);
  area.townmap_fid = interface_fid(art);
  char* value = nullptr;
  if (get_string(config, section, "townmap_label_art_idx", &value)) {
    strParseInt(&value, &art);
    area.label_fid = interface_fid(art);
  }
  if (!get_string(config, section, "area_name", &value)) return fail(fatal, kErrorAreas);
  char name[256];
  trimmed(value, name, sizeof(name));
  copy_name(area.name, name, "area");
  if (!get_string(config, section, "world_pos", &value)) return fail(fatal, kErrorAreas);
  strParseInt(&value, &area.x);
  strParseInt(&value, &area.y);
  if (!get_string(config, section, "start_state", &value)) return fail(fatal, kErrorAreas);
  if (strParseStrFromList(&value, &area.state, kStateWords, count_of(kStateWords)) == -1) return -1;
  // The lock state may be missing, in which case the initial value stays; a word that is present
  // but unknown still rejects the area.
  if (get_string(config, section, "lock_state", &value) &&
      strParseStrFromList(&value, &area.lock_state, kStateWords, count_of(kStateWords)) == -1) {
    return -1;
  }
  if (!get_string(config, section, "size", &value)) return fail(fatal, kErrorAreas);
  if (strParseStrFromList(&value, &area.size, kSizeWords, count_of(kSizeWords)) == -1) return -1;
  for (int e = 0; e < kWmEntranceMax; ++e) {
    char key[32];
    snprintf(key, sizeof(key), "entrance_%d", e);
    // Entrances must be numbered without gaps: with entrance_0, entrance_1 and entrance_3 present,
    // the count ends at 2.
    if (!get_string(config, section, key, &value)) break;
    if (read_entrance(value, &area.entrances[e]) == -1) return -1;
    area.entrance_count = e + 1;
  }
  tables.areas.push_back(area);
  return 0;
}

// Terrains ------------------------------------------------------------------------------------

int wmParseTerrainTypes(Config* config) {
  // A list of "name:difficulty" items. "Desert:1, Ocean" gives "desert" with difficulty 1 and
  // "ocean" with the difficulty it was initialised to, as it has no colon. A missing key leaves
  // the terrain table empty without an error.
  char* value = nullptr;
  if (!get_string(config, "data", "terrain_types", &value)) return 0;
  lower(value);
  char* item = value;
  while (*item != '\0') {
    char* end = strchr(item, ',');
    // Cutting at the comma isolates one item; `end` still remembers whether another follows. An
    // empty item, as between two commas, adds nothing.
    if (end != nullptr) *end = '\0';
    char text[256];
    trimmed(item, text, sizeof(text));
    if (text[0] != '\0') {
      TerrainType terrain{};
      char* colon = strchr(text, ':');
      if (colon != nullptr) {
        *colon = '\0';
        terrain.difficulty = atoi(colon + 1);
      }
      char name[256];
      trimmed(text, name, sizeof(name));
      copy_name(terrain.name, name, "terrain");
      tables.terrains.push_back(terrain);
    }
    if (end == nullptr) break;
    item = end + 1;
  }
  return 0;
}

// The random maps of one terrain; false when no more terrains are to be read.
bool wmReadRandomMaps(Config* config, TerrainType* terrain) {
  char section[80];
  snprintf(section, sizeof(section), "Random Maps: %s", terrain->name);
  for (int n = 0;; ++n) {
    char key[16];
    snprintf(key, sizeof(key), "map_%02d", n);
    char* value = nullptr;
    // The first missing number ends this terrain's list, and true lets the caller go on to the
    // next terrain.
    if (!get_string(config, section, key, &value)) return true;
    char* cursor = value;
    int map = -1;
    if (strParseStrFromFunc(&cursor, &map, wmFindMapByLookupName) == -1) return false;
    terrain->maps[terrain->map_count++] = map;
    if (terrain->map_count == kWmTerrainMapMax) return false;
  }
}

// Conditions ----------------------------------------------------------------------------------

bool starts_with(const char* text, const char* word) {
  // The comparison is case-sensitive, which is why the entry and critter parsers lower-case their
  // text before using it.
  return strncmp(text, word, strlen(word)) == 0;
}

// Moves past the next ')' (or to the end).
char* past_close(char* text) {
  // An unclosed parenthesis leads to the terminator, so the callers' loops run out of text and
  // stop.
  char* close = strchr(text, ')');
  return close != nullptr ? close + 1 : text + strlen(text);
}

// The text after a number (sign and digits).
char* past_number(char* text) {
  // Steps over what atoi would read, since atoi does not report where it stopped. Without digits
  // just blanks and a sign are passed.
  text = skip_blanks(text);
  if (*text == '-' || *text == '+') ++text;
  while (isdigit(static_cast<unsigned char>(*text)) != 0) ++text;
  return text;
}

}  // namespace

// The stored numbers are those wmCompareOp takes. When nothing matches, the operator is 0 and the
// cursor has still moved past the blanks, so a caller that ignores the -1 can go on to read the
// number.
int wmParseCompareOp(char** cursor, int* op) {
  char* text = skip_blanks(*cursor);
  static const struct {
    const char* word;
    int op;
  } kOps[] = {{"==", 1}, {"!=", 2}, {"<", 3}, {">", 4}, {"_", 0}};
  for (const auto& o : kOps) {
    if (starts_with(text, o.word)) {
      *op = o.op;
      *cursor = skip_blanks(text + strlen(o.word));
      return 0;
    }
  }
  *op = 0;
  *cursor = text;
  return -1;
}

namespace {

// The operator and value of a comparing term.
void compare_part(char** cursor, EncTerm* term) {
  // From " > 15)" this gives operator 4 and value 15 and leaves the cursor on the parenthesis that
  // closes the term.
  wmParseCompareOp(cursor, &term->op);
  term->value = atoi(*cursor);
  *cursor = past_number(*cursor);
}

}  // namespace

// Expects the cursor just inside the term's opening parenthesis and leaves it before the closing
// one, which the caller skips. "global(12) == 1)" gives parameter 12, operator 1, value 1 and
// stops at the last ')'. An unknown term keeps the type kWmTermNone with the cursor still on its
// text, so the caller's skip passes over it.
int wmParseConditionTerm(char** cursor, EncTerm* term) {
  char* text = skip_blanks(*cursor);
  *term = EncTerm{kWmTermNone, 0, 0, 0};
  if (starts_with(text, "rand(")) {
    term->type = kWmTermRandom;
    term->param = atoi(text + 5);
    // This passes the parenthesis that belongs to rand itself; for "rand(30))" the outer one
    // remains for the caller.
    text = past_close(text + 5);
  } else if (starts_with(text, "global(")) {
    term->type = kWmTermGlobal;
    term->param = atoi(text + 7);
    text = past_close(text + 7);
    compare_part(&text, term);
  } else if (starts_with(text, "player(level)")) {
    term->type = kWmTermLevel;
    text += strlen("player(level)");
    compare_part(&text, term);
  } else if (starts_with(text, "days_played")) {
    term->type = kWmTermDays;
    text += strlen("days_played");
    compare_part(&text, term);
  } else if (starts_with(text, "time_of_day")) {
    term->type = kWmTermTimeOfDay;
    text += strlen("time_of_day");
    compare_part(&text, term);
  } else if (starts_with(text, "enctr(num_critters)")) {
    term->type = kWmTermCritters;
    text += strlen("enctr(num_critters)");
    compare_part(&text, term);
  }
  *cursor = text;
  return 0;
}

// Takes "if (term) and (term) or ..." from the first "if" found after the cursor, and leaves the
// cursor alone when there is none. "if (rand(30)) and (player(level) > 5)" yields two terms and
// connectors[0] = 1. The text must be in lower case.
int wmParseConditions(char** cursor, EncCondition* condition) {
  char* text = strstr(*cursor, "if");
  if (text == nullptr) return 0;
  text += 2;
  while (condition->count < kWmTermMax) {
    text = skip_blanks(text);
    if (*text != '(') break;
    ++text;
    wmParseConditionTerm(&text, &condition->terms[condition->count]);
    // The term's own closing parenthesis.
    text = past_close(text);
    ++condition->count;
    // Leaving before a connector is looked for means that none is stored after the last term that
    // fits.
    if (condition->count == kWmTermMax) break;
    char* with_and = strstr(text, "and");
    char* with_or = strstr(text, "or");
    if (with_and == nullptr && with_or == nullptr) break;
    // Both searches run over the whole rest of the text, so the nearer word is the one that
    // follows this term. connectors[i] joins term i to term i + 1: 1 for "and", 2 for "or".
    const bool is_and = with_or == nullptr || (with_and != nullptr && with_and < with_or);
    condition->connectors[condition->count - 1] = is_and ? 1 : 2;
    text = is_and ? with_and + 3 : with_or + 2;
  }
  *cursor = text;
  return 0;
}

namespace {

// Items --------------------------------------------------------------------------------------

// "(min-max)" or "(n)" at the cursor, moved past it.
void wmParseItemAmount(char** cursor, int* min, int* max) {
  // Steps over the '(' that the callers have already tested for. "(2-5)" gives 2 and 5, "(3)"
  // gives 3 for both. Encounter groups use the same form for their counts.
  char* text = *cursor + 1;
  *min = atoi(text);
  *max = *min;
  char* close = strchr(text, ')');
  char* dash = strchr(text, '-');
  // A dash counts just when it comes before the closing parenthesis; otherwise one further along
  // the text would be taken for this range.
  if (dash != nullptr && (close == nullptr || dash < close)) *max = atoi(dash + 1);
  *cursor = close != nullptr ? close + 1 : text + strlen(text);
}

// One "item:" part at the cursor; the cursor moves past its comma.
void wmParseItem(char** cursor, EncItem* item) {
  // Five characters are the length of "item:", which the caller has checked.
  // "item:(2-4)40{wielded}, item:7" gives first an amount of 2 to 4 of pid 40, wielded, and on the
  // next call a single item of pid 7.
  char* text = skip_blanks(*cursor) + 5;
  *item = EncItem{-1, 1, 1, 0};
  text = skip_blanks(text);
  if (*text == '(') wmParseItemAmount(&text, &item->min, &item->max);
  item->pid = atoi(text);
  text = skip_blanks(past_number(text));
  // Worn and wielded share one flag, and either kind of bracket is accepted.
  for (const char* mark : {"{wielded}", "(wielded)", "{worn}", "(worn)"}) {
    if (starts_with(text, mark)) {
      item->wielded = 1;
      text += strlen(mark);
      break;
    }
  }
  // Whatever else stands before the comma is skipped, so an unknown mark does not stop the next
  // item from being read.
  char* comma = strchr(text, ',');
  *cursor = comma != nullptr ? comma + 1 : text + strlen(text);
}

}  // namespace

// The parts are tried once each in a fixed order: ratio, dead, pid, distance, tilenum, items,
// script, condition. Each may be absent, but one written out of order is not picked up by its own
// step. The text is lower-cased in place.
int wmParseCritterType(char* text, EncCritterType* critter) {
  wmCritterTypeInit(critter);
  char* cursor = text;
  lower(cursor);
  // Giving a ratio is what turns the type from a single critter into a share of the group; without
  // it `single` stays 1 and the ratio 100.
  if (strParseKeyInt(&cursor, "ratio", &critter->ratio, ":") == 0) critter->single = 0;
  cursor = skip_blanks(cursor);
  if (starts_with(cursor, "dead,")) {
    critter->flags |= kWmCritterDead;
    cursor += 5;
  }
  // A pid of 0 is stored as -1, the value that elsewhere in the table means no object.
  if (strParseKeyInt(&cursor, "pid", &critter->pid, ":") == 0 && critter->pid == 0) {
    critter->pid = -1;
  }
  strParseKeyInt(&cursor, "distance", &critter->distance, ":");
  int tile = -1;
  if (strParseKeyInt(&cursor, "tilenum", &tile, ":") == 0) {
    if (tile >= 0 && tile < kWmHexTiles) {
      critter->tile = tile;
    } else {
      debug_printf("\nwmParseCritterType: tile %d refused", tile);
    }
  }
  // The count is tested first, so the slot taken by the increment below is within the array.
  while (critter->item_count < kWmItemMax && starts_with(skip_blanks(cursor), "item:")) {
    wmParseItem(&cursor, &critter->items[critter->item_count++]);
  }
  int script = -1;
  if (strParseKeyInt(&cursor, "script", &script, ":") == 0) {
    // Script numbers run from 1 to the length of the script list, and -1 means none. A number
    // outside that range leaves the field at -1.
    if (script == -1 || (script >= 1 && script <= scr_list_size())) {
      critter->script = script;
    } else {
      debug_printf("\nwmParseCritterType: script %d refused", script);
    }
  }
  return wmParseConditions(&cursor, &critter->condition);
}

namespace {

// Reads the base type section "Encounter: <name>" and appends it; -1 when
// it has no "type_00".
int wmLoadEncBaseType(Config* config, const char* name, int* index) {
  char section[96];
  snprintf(section, sizeof(section), "Encounter: %s", name);
  char* value = nullptr;
  // The presence of type_00 decides whether the section exists. The config is null when no world
  // file is being read, and then the lookup fails in the same way.
  if (config == nullptr || !get_string(config, section, "type_00", &value)) return -1;
  EncBaseType base;
  wmEncBaseTypeInit(&base);
  copy_name(base.name, name, "encounter type");
  for (int n = 0; n < kWmCritterTypeMax; ++n) {
    char key[16];
    snprintf(key, sizeof(key), "type_%02d", n);
    if (!get_string(config, section, key, &value)) break;
    wmParseCritterType(value, &base.critters[base.critter_count++]);
  }
  int team = -1;
  if (config_get_value(config, section, "team_num", &team) == 1) {
    for (int n = 0; n < base.critter_count; ++n) {
      EncCritterType& c = base.critters[n];
      // The top byte of a pid is its object type: 16777221 is 0x01000005, so the shift gives 1.
      // Types that are not critters keep team -1, as do entries without a pid.
      if (c.pid != -1 && (c.pid >> 24) == kObjTypeCritter) c.team = team;
    }
  }
  if (get_string(config, section, "position", &value)) {
    char* cursor = value;
    if (strParseStrFromList(&cursor, &base.formation, kFormationWords, count_of(kFormationWords)) ==
        -1) {
      // An unknown word falls back to 0, the surrounding formation, and does not reject the group.
      base.formation = 0;
    }
    strParseKeyInt(&cursor, "spacing", &base.spacing, ":");
    strParseKeyInt(&cursor, "distance", &base.distance, ":");
  }
  // Appending may move the vector's storage, so callers receive an index and must not hold a
  // pointer to a base type across a lookup.
  tables.base_types.push_back(base);
  *index = static_cast<int>(tables.base_types.size()) - 1;
  return 0;
}

// The groups part "Enc: ..." at the cursor, up to its comma. False when a
// base type could not be read.
bool wmParseEncounterGroups(char** cursor, EncounterEntry* entry) {
  char* text = skip_blanks(*cursor) + 4;
  // The comma ends the groups part. It is replaced by a terminator while the groups are read and
  // put back afterwards, which confines the inner parsers to this part.
  char* end = strchr(text, ',');
  char* stop = end != nullptr ? end : text + strlen(text);
  const char saved = *stop;
  *stop = '\0';
  bool read = true;
  // "(2-4) raiders ambush player" gives two groups: 2 to 4 of "raiders" with relation 1, then one
  // of the player's party with base type -1.
  while (*(text = skip_blanks(text)) != '\0') {
    if (entry->group_count == kWmGroupMax) {
      debug_printf("\nwmParseEncounterGroups: more than %d groups: %s", kWmGroupMax, text);
      break;
    }
    EncounterGroup group{1, 1, -1, 0};
    if (*text == '(') {
      wmParseItemAmount(&text, &group.min, &group.max);
      text = skip_blanks(text);
    }
    char* word_end = text;
    while (*word_end != '\0' && *word_end != ' ' && *word_end != '\t') ++word_end;
    // The name is terminated in place for the lookup, and the character is restored before the
    // scan moves on.
    const char held = *word_end;
    *word_end = '\0';
    // A count with no name after it ends the list without adding a group.
    if (*text == '\0') break;
    // A failed lookup does not stop the loop; the remaining groups are still read so that the
    // cursor ends in the right place for the parts that follow.
    if (wmLookupEncBaseType(text, &group.base_type) == -1) read = false;
    *word_end = held;
    text = skip_blanks(word_end);
    for (int r = 0; r < count_of(kRelationWords); ++r) {
      const size_t n = strlen(kRelationWords[r]);
      // The word must end here as well, so that a base type whose name merely begins with "and" is
      // not taken for the relation. An unmatched word is left in place and becomes the next
      // group's name.
      if (strncmp(text, kRelationWords[r], n) == 0 &&
          (text[n] == '\0' || text[n] == ' ' || text[n] == '\t')) {
        group.relation = r;
        text += n;
        break;
      }
    }
    entry->groups[entry->group_count++] = group;
  }
  *stop = saved;
  *cursor = end != nullptr ? end + 1 : stop;
  return read;
}

}  // namespace

int wmParseEncounterEntry(char* text, EncounterEntry* entry) {
  wmEncounterEntryInit(entry);
  lower(text);
  char* cursor = text;
  // A failed group does not reject the table: the entry keeps its slot, so the numbers of the
  // entries after it still match their positions.
  bool usable = true;
  while (*skip_blanks(cursor) != '\0') {
    const char* before = cursor;
    strParseKeyInt(&cursor, "chance", &entry->chance, ":");
    strParseKeyInt(&cursor, "counter", &entry->counter, ":");
    if (strstr(cursor, "special") != nullptr) {
      entry->flags |= kWmEntrySpecial;
      const size_t left = strlen(cursor);
      // Eight characters are the word and its comma; taking the smaller count keeps the cursor
      // from passing the terminator when less is left.
      cursor += left < 8 ? left : 8;
    }
    if (char* map = strstr(cursor, "map:"); map != nullptr) {
      // Anything between the cursor and "map:" is passed over. Without the key the map stays -1.
      cursor = map + 4;
      strParseStrFromFunc(&cursor, &entry->map, wmFindMapByLookupName);
    }
    // The groups are required to go further; an entry without them ends here with what it has
    // read.
    if (strncmp(skip_blanks(cursor), "enc:", 4) != 0) break;
    if (!wmParseEncounterGroups(&cursor, entry)) usable = false;
    if (char* scenery = strstr(cursor, "scenery:"); scenery != nullptr) {
      cursor = scenery + 8;
      if (strParseStrFromList(&cursor, &entry->scenery, kSceneryWords, count_of(kSceneryWords)) ==
          -1) {
        entry->scenery = kScenery;
      }
    }
    wmParseConditions(&cursor, &entry->condition);
    // Guards against an endless loop on text that none of the parsers consumes.
    if (cursor == before) break;
  }
  if (!usable) {
    // A group of a base type that could not be read: the entry never runs.
    debug_printf("%s", kErrorBaseType);
    entry->counter = 0;
  }
  return 0;
}

namespace {

int wmReadEncounterTable(Config* config, const char* section, char* lookup, int index,
                         const char** fatal) {
  EncounterTable table{};
  char name[256];
  trimmed(lookup, name, sizeof(name));
  lower(name);
  copy_name(table.lookup_name, name, "encounter table");
  table.index = index;
  char* value = nullptr;
  if (get_string(config, section, "maps", &value)) {
    char* cursor = value;
    // A name that matches no map is left out and the rest of the list is still read, up to the
    // array's size.
    while (*skip_blanks(cursor) != '\0' && table.map_count < kWmTableMapMax) {
      int map = -1;
      if (strParseStrFromFunc(&cursor, &map, wmFindMapByLookupName) == 0) {
        table.maps[table.map_count++] = map;
      }
    }
  }
  for (int n = 0;; ++n) {
    char key[16];
    snprintf(key, sizeof(key), "enc_%02d", n);
    if (!get_string(config, section, key, &value)) break;
    // Checked before entries[n] is touched. One entry too many is fatal, in contrast to surplus
    // maps, which are ignored.
    if (n == kWmEntryMax) return fail(fatal, kErrorTooMany);
    if (wmParseEncounterEntry(value, &table.entries[n]) == -1) return fail(fatal, kErrorTable);
    table.entry_count = n + 1;
  }
  tables.tables.push_back(table);
  return 0;
}

// The order is terrain, fill, the frequencies, then the encounter table's name; for example "rare"
// is stored as 1 and "common" as 3. Terrains and encounter tables must be read before, since both
// are looked up by name here.
int wmParseSubTile(char* value, SubTile* sub) {
  char* cursor = value;
  if (strParseStrFromFunc(&cursor, &sub->terrain, wmFindTerrainType) == -1) return -1;
  if (strParseStrFromList(&cursor, &sub->fill, kFillWords, count_of(kFillWords)) == -1) return -1;
  for (int& frequency : sub->frequency) {
    if (strParseStrFromList(&cursor, &frequency, kFrequencyWords, count_of(kFrequencyWords)) == -1)
      return -1;
  }
  if (strParseStrFromFunc(&cursor, &sub->table, wmFindEncounterTable) == -1) return -1;
  sub->fog = 0;
  return 0;
}

int read_tile(Config* config, const char* section, char* art, const char** fatal) {
  WorldTile tile{};
  int index = 0;
  strParseInt(&art, &index);
  tile.fid = art_id(kArtInterface, index, 0, 0, 0);
  config_get_value(config, section, "encounter_difficulty", &tile.encounter_difficulty);
  char* value = nullptr;
  // The mask is optional. Without a usable name none is loaded and wmIsBlocked reports the whole
  // tile as open.
  if (get_string(config, section, "walk_mask_name", &value)) {
    char name[256];
    trimmed(value, name, sizeof(name));
    if (plain_name(name)) {
      copy_name(tile.mask_name, name, "walk mask");
    } else if (name[0] != '\0') {
      debug_printf("\nwmConfigInit: walk mask name refused: %s", name);
    }
  }
  for (int row = 0; row < kWmSubTileRows; ++row) {
    for (int column = 0; column < kWmSubTileColumns; ++column) {
      char key[16];
      // The key has the column first while the array has the row first: "3_1" fills
      // subtiles[1][3].
      snprintf(key, sizeof(key), "%d_%d", column, row);
      // A tile must define its full grid; one missing or bad sub-tile makes the configuration
      // fail.
      if (!get_string(config, section, key, &value)) return fail(fatal, kErrorTiles);
      if (wmParseSubTile(value, &tile.subtiles[row][column]) == -1) return fail(fatal, kErrorTiles);
    }
  }
  tables.tiles.push_back(std::move(tile));
  return 0;
}

int read_world(Config* config, const char** fatal) {
  for (int f = 0; f < kWmFrequencyCount; ++f) {
    // A missing frequency ends the loop, so the ones after it keep the zero or other value they
    // already had.
    if (config_get_value(config, "data", kFrequencyWords[f], &tables.frequency[f]) != 1) break;
  }
  wmParseTerrainTypes(config);
  for (TerrainType& terrain : tables.terrains) {
    if (!wmReadRandomMaps(config, &terrain)) break;
  }
  for (int n = 0;; ++n) {
    char section[48];
    snprintf(section, sizeof(section), "Encounter Table %d", n);
    char* lookup = nullptr;
    if (!get_string(config, section, "lookup_name", &lookup)) break;
    if (wmReadEncounterTable(config, section, lookup, n, fatal) == -1) return -1;
  }
  int across = 0;
  // Zero is refused as well as a missing key, because the number is a divisor below and in the
  // world's height.
  if (config_get_value(config, "Tile Data", "num_horizontal_tiles", &across) != 1 || across <= 0) {
    return fail(fatal, kErrorTileData);
  }
  tables.num_horizontal_tiles = across;
  for (int n = 0; n < kMaxTileSections; ++n) {
    char section[32];
    snprintf(section, sizeof(section), "Tile %d", n);
    char* art = nullptr;
    if (!get_string(config, section, "art_idx", &art)) break;
    if (read_tile(config, section, art, fatal) == -1) return -1;
  }
  // The tiles must form whole rows. With 4 across, 20 tiles make 5 rows, while 22 leave a
  // remainder of 2 and fail.
  if (tables.tiles.size() % size_t(across) != 0) return fail(fatal, kErrorTileData);
  return 0;
}

// Finds the index of the first record whose name field equals the text.
template <typename Record, size_t N>
int find_by_name(const std::vector<Record>& records, char (Record::*field)[N], const char* name) {
  // The wanted name is trimmed and compared without regard to case. With duplicate names the first
  // record wins.
  char wanted[256];
  trimmed(name, wanted, sizeof(wanted));
  for (size_t i = 0; i < records.size(); ++i) {
    if (strcasecmp(records[i].*field, wanted) == 0) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

// The reference stays valid throughout, but pointers to elements inside the vectors do not survive
// wm_config_read, which clears and refills them.
WmTables& wm_tables() { return tables; }

void wm_tables_free() { tables = WmTables{}; }

void wmMapInfoInit(MapInfo* map) {
  *map = MapInfo{};
  map->unused[0] = -1;
  map->unused[1] = -1;
  map->flags = kWmMapFlagsDefault;
  // A tile of -1 marks a start point slot as unused.
  for (WmStartPoint& p : map->starts) p = {0, -1, -1};
}

void wmConditionInit(EncCondition* condition) { *condition = EncCondition{}; }

// The two picture ids need -1 explicitly: after the reset they would otherwise look like real ids
// when the city file gives none.
void wmAreaInfoInit(AreaInfo* area) {
  *area = AreaInfo{};
  area->size = kWmAreaLarge;
  area->townmap_fid = -1;
  area->label_fid = -1;
}

void wmEncounterEntryInit(EncounterEntry* entry) {
  *entry = EncounterEntry{};
  entry->map = -1;
  entry->scenery = kScenery;
  entry->counter = -1;
  for (EncounterGroup& g : entry->groups) g = {1, 1, -1, 0};
}

void wmEncBaseTypeInit(EncBaseType* base) {
  *base = EncBaseType{};
  base->spacing = 1;
  base->distance = -1;
}

void wmCritterTypeInit(EncCritterType* critter) {
  *critter = EncCritterType{};
  critter->unused = -1;
  critter->single = 1;
  critter->ratio = 100;
  critter->pid = -1;
  critter->tile = -1;
  critter->team = -1;
  critter->script = -1;
}

// This lookup and its siblings share one signature so that strParseStrFromFunc can call them on a
// name inside a list. On a miss the index is -1 and the result -1.
int wmFindMapByLookupName(const char* name, int* map) {
  *map = find_by_name(tables.maps, &MapInfo::lookup_name, name);
  if (*map != -1) return 0;
  debug_printf("\nWorldMap Error: Couldn't find match for Map Index!");
  return -1;
}

int wmFindEncounterTable(const char* name, int* table) {
  *table = find_by_name(tables.tables, &EncounterTable::lookup_name, name);
  if (*table != -1) return 0;
  debug_printf("\nWorldMap Error: Couldn't find match for Encounter Type!");
  return -1;
}

int wmFindTerrainType(const char* name, int* terrain) {
  *terrain = find_by_name(tables.terrains, &TerrainType::name, name);
  if (*terrain != -1) return 0;
  debug_printf("\nWorldMap Error: Couldn't find match for Terrain Type!");
  return -1;
}

// A miss is not reported here, because for a name met for the first time it is the normal case and
// loading follows.
int wmFindEncBaseType(const char* name, int* base) {
  *base = find_by_name(tables.base_types, &EncBaseType::name, name);
  return *base != -1 ? 0 : -1;
}

// The player's party and a failed lookup both store -1; the return value is what tells them apart.
int wmLookupEncBaseType(const char* name, int* base) {
  if (strcasecmp(name, "player") == 0) {
    *base = -1;
    return 0;
  }
  // Searching before loading keeps a base type used by several entries from being appended twice.
  if (wmFindEncBaseType(name, base) == 0) return 0;
  if (wmLoadEncBaseType(reading, name, base) == 0) return 0;
  *base = -1;
  return -1;
}

int wmMapInit(const char** box) {
  tables.maps.clear();
  Config config;
  if (config_init(&config) != 1) return -1;
  int result = 0;
  // Without the maps file the table stays empty and the result is still 0.
  if (file_exists(kMapsFile)) {
    config_load(&config, kMapsFile, 1);
    for (int n = 0;; ++n) {
      char section[16];
      snprintf(section, sizeof(section), "Map %03d", n);
      char* lookup = nullptr;
      if (!get_string(&config, section, "lookup_name", &lookup)) break;
      if (read_map(&config, section, lookup, n, box) == -1) {
        // Leaves the loop and not the function, so that the config is released on the failing path
        // too.
        result = -1;
        break;
      }
    }
  }
  config_exit(&config);
  return result;
}

int wmAreaInit(const char** fatal) {
  tables.areas.clear();
  // Maps come first because an area's entrances name them.
  if (wmMapInit(fatal) == -1) return -1;
  Config config;
  if (config_init(&config) != 1) return -1;
  config_load(&config, kCityFile, 1);
  int result = 0;
  for (int n = 0; n < kMaxAreaSections; ++n) {
    char section[16];
    snprintf(section, sizeof(section), "Area %02d", n);
    char* townmap = nullptr;
    if (!get_string(&config, section, "townmap_art_idx", &townmap)) break;
    if (read_area(&config, section, townmap, n, fatal) == -1) {
      result = -1;
      break;
    }
  }
  config_exit(&config);
  // The number of areas must match exactly, since areas are addressed by fixed numbers such as the
  // car's; too few or too many are fatal.
  if (result == 0 && tables.areas.size() != size_t(kWmAreaCount)) return fail(fatal, kErrorCities);
  return result;
}

int wm_config_read(const char** fatal) {
  wm_tables_free();
  if (fatal != nullptr) *fatal = nullptr;
  if (wmAreaInit(fatal) == -1) return -1;
  // Without the world file the maps and areas are kept and the call succeeds; with no tiles the
  // world has zero size.
  if (!file_exists(kWorldFile)) return 0;
  Config config;
  if (config_init(&config) != 1) return -1;
  config_load(&config, kWorldFile, 1);
  // Lets wmLookupEncBaseType load base types while tables are parsed. It points at a local object,
  // so it must be null again before that object is released.
  reading = &config;
  const int result = read_world(&config, fatal);
  reading = nullptr;
  config_exit(&config);
  if (result == -1) {
    // Nothing half read stays: without whole tiles the world map does not open.
    tables.terrains.clear();
    // Maps and areas are left in place, as they were read completely before this stage.
    tables.tables.clear();
    tables.base_types.clear();
    tables.tiles.clear();
    tables.num_horizontal_tiles = 0;
  }
  return result;
}

int wmConfigInit() {
  const char* fatal = nullptr;
  const int result = wm_config_read(&fatal);
  // This compares pointers, not text, and works because fail stores the constant itself. A result
  // of -1 with no message set goes back to the caller without a box.
  if (fatal == kErrorMaps) {
    // A map without its file name stops start-up, not the program.
    debug_printf("%s", fatal);
    win_error_box(fatal);
  } else if (fatal != nullptr) {
    game_fatal_error("%s", fatal);
  }
  return result;
}

int wm_world_width() { return tables.num_horizontal_tiles * kWmTileWidth; }

int wm_world_height() {
  if (tables.num_horizontal_tiles <= 0) return 0;
  // Evaluated from the left: 20 tiles at 4 across give 5 rows, which are then multiplied by the
  // tile height.
  return static_cast<int>(tables.tiles.size()) / tables.num_horizontal_tiles * kWmTileHeight;
}

int wmLoadWalkMask(WorldTile* tile) {
  if (!tile->mask.empty()) return 0;
  // A tile without a mask name, or whose file has already failed, returns at once, so repeated
  // position tests do not go back to the disk.
  if (tile->mask_name[0] == '\0' || tile->mask_tried) return -1;
  // Set before the attempt, so that each of the failures below counts as tried.
  tile->mask_tried = true;
  char name[80];
  snprintf(name, sizeof(name), "data\\%s.msk", tile->mask_name);
  int size = 0;
  // The exact size is required because wmIsBlocked computes a byte position from the pixel without
  // checking it against the length.
  if (db_dir_entry(name, &size) != 0 || size != kWmMaskSize) {
    debug_printf("\nwmLoadWalkMask: %s missing or not %d bytes", name, kWmMaskSize);
    return -1;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(kWmMaskSize));
  if (db_read_to_buf(name, bytes.data(), bytes.size()) != 0) {
    debug_printf("\nwmLoadWalkMask: %s could not be read", name);
    return -1;
  }
  // Handed over after a complete read, so a tile's mask is either empty or whole.
  tile->mask = std::move(bytes);
  return 0;
}

int wmIsBlocked(int x, int y) {
  // Positions outside the world count as open. The test also keeps the tile index below within the
  // vector and rules out a division by zero, as an empty world has no width.
  if (x < 0 || y < 0 || x >= wm_world_width() || y >= wm_world_height()) return 0;
  const int n = tables.num_horizontal_tiles;
  // The index is tile row times tiles across plus tile column: with 4 across, row 1 and column 2
  // give tile 6.
  WorldTile& tile = tables.tiles[size_t(y / kWmTileHeight * n + x / kWmTileWidth % n)];
  if (wmLoadWalkMask(&tile) == -1) return 0;
  const int px = x % kWmTileWidth;
  const int py = y % kWmTileHeight;
  // One bit per pixel with the lowest bit leftmost: pixel 10 of a row is bit 2 of that row's byte
  // 1. A set bit means blocked.
  return (tile.mask[size_t(py * kWmMaskRowBytes + px / 8)] >> (px % 8)) & 1;
}
