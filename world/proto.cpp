/*
 * Moves prototypes between .pro files and the cache, gives new prototypes and placed objects their
 * starting values, and answers questions about them. A pid holds its type in the top byte and, in
 * its low bits, a line number counted from 1 in the type's .lst file; that line names the record's
 * file. proto_load follows this from list to file to cache slot, and one set of span tables drives
 * both reading and writing, so the two keep the same layout. proto_init has to come first:
 * proto_critter_init and proto_instance_init refuse to work until it sets `started`, and texts
 * come from the message lists it loads last.
 */
#include "world/proto.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "files/config.h"
#include "files/db.h"
#include "files/message.h"
#include "game/game.h"
#include "platform/debug.h"
#include "rules/combat.h"
#include "rules/critter.h"
#include "rules/perk.h"
#include "rules/skill.h"
#include "rules/stat.h"
#include "rules/trait.h"
#include "screens/charedit.h"
#include "sound/gmovie.h"
#include "ui/inven.h"
#include "world/art.h"
#include "world/map.h"
#include "world/object.h"

Proto proto_player;
// The answer of proto_get_msg when there is no text. load_messages points it at message 10 of the
// main list, and free_messages puts the literal back before anyone can use a text of a released
// list.
const char* proto_missing_name = "";

namespace {

constexpr const char* kFolders[kObjTypeCount] = {"items", "critters", "scenery",
                                                 "walls", "tiles",    "misc"};
// Name buffers are four times this, 64 bytes with the terminator. proto_get_file_name fails on a
// name that does not fit instead of cutting it.
constexpr int kNameMax = 16;
constexpr int kPathMax = 260;
constexpr int kMissingNameMessage = 10;
// The player's default art and the movie after which the player wears a
// jumpsuit.
constexpr int kJumpsuitMovie = 3;
constexpr int kHitPointsFull = 10000;
constexpr int kStatLuckCap = 29;
constexpr int kStatLuckCapValue = 100;
// Ladders in map files before this version hold only their destination.
constexpr int kLadderMapVersion = 19;

bool started = false;
// False until the first proto_dude_init, which therefore frees no inventory. Later runs free the
// player's old one before they set the object up again.
bool dude_inventory_set = false;
MessageList type_messages[kObjTypeCount];
MessageList main_messages;
// Set once the type lists are initialised, which is before their texts are loaded, so it does not
// mean that load_messages succeeded.
bool messages_loaded = false;

// Guards the arrays indexed by type. proto_type can give anything from 0 to 255, so a pid from
// outside has to pass here before kFolders or type_messages is touched.
bool type_valid(int type) { return type >= 0 && type < kObjTypeCount; }

// Reads count big-endian words; 0, or -1.
int read_words(XFile* stream, int32_t* words, int count) {
  return db_fread_int_count(stream, reinterpret_cast<int*>(words), count);
}

int write_words(XFile* stream, const int32_t* words, int count) {
  return db_fwrite_int_count(stream, reinterpret_cast<const int*>(words), count);
}

int read_char(XFile* stream, char* value) {
  uint8_t byte;
  // On a failed read `value` keeps what it held.
  if (db_fread_byte(stream, &byte) == -1) return -1;
  *value = static_cast<char>(byte);
  return 0;
}

int write_char(XFile* stream, char value) {
  return db_fwrite_byte(stream, static_cast<uint8_t>(value));
}

// The 32-bit words of each item subtype's data in the file (the weapon's
// sound code follows as one byte).
constexpr int kItemDataWords[kItemTypeCount] = {18, 2, 17, 16, 6, 3, 1};
// Indexed by scenery type and counted from `first`: 2 covers first and second, 1 covers first
// alone.
constexpr int kSceneryDataWords[kSceneryTypeCount] = {2, 2, 2, 1, 1, 1};

// One run of a .pro file: `count` big-endian words, or one byte.
struct ProSpan {
  int32_t* words;
  int count;
  // Null for a run of words; transfer_span tells the two kinds apart by this. Both pointers lead
  // into the prototype itself, so a span is of use only while that record stays in place.
  char* byte;
};

// fixed_spans fills at most three entries and subtype_spans at most two. Both start at entry 0,
// because transfer_rest is done with the first set before it asks for the second.
constexpr int kSpansMax = 4;

ProSpan words_span(int32_t* words, int count) { return ProSpan{words, count, nullptr}; }
ProSpan byte_span(char* byte) { return ProSpan{nullptr, 0, byte}; }

// The runs after the first three words up to the subtype's data, in file
// order. The count, or -1 for a type without a record.
int fixed_spans(Proto* p, ProSpan* spans) {
  // A words_span takes neighbouring 32-bit fields starting at the one named, so adding or moving a
  // field inside such a run changes the file format. With the three leading words, a wall takes 3
  // + 6 words, 36 bytes, and a tile 3 + 4 words, 28 bytes.
  switch (proto_type(p->any.pid)) {
    case kObjTypeItem:
      spans[0] = words_span(&p->item.light_radius, 6);
      spans[1] = words_span(&p->item.material, 5);
      spans[2] = byte_span(&p->item.sound_id);
      return 3;
    case kObjTypeCritter:
      spans[0] = words_span(&p->critter.light_radius, 5);
      spans[1] = words_span(&p->critter.head_fid, 3);
      return 2;
    case kObjTypeScenery:
      spans[0] = words_span(&p->scenery.light_radius, 6);
      spans[1] = words_span(&p->scenery.material, 1);
      spans[2] = byte_span(&p->scenery.sound_id);
      return 3;
    case kObjTypeWall:
      spans[0] = words_span(&p->wall.light_radius, 6);
      return 1;
    case kObjTypeTile:
      // A tile has no light words, so its run starts at the flags.
      spans[0] = words_span(&p->tile.flags, 4);
      return 1;
    case kObjTypeMisc:
      spans[0] = words_span(&p->misc.light_radius, 4);
      return 1;
    default:
      return -1;
  }
}

// The runs of the data laid out by the subtype word (read by then): the
// item and scenery subtype data. The count, or -1 for an unknown subtype.
int subtype_spans(Proto* p, ProSpan* spans) {
  switch (proto_type(p->any.pid)) {
    case kObjTypeItem: {
      const int type = p->item.type;
      // The number may come straight from a file and is about to index kItemDataWords, so it is
      // checked first. The same check stops a record with a bad type from being written.
      if (type < 0 || type >= kItemTypeCount) {
        debug_printf("\nError: proto item %d has unknown item type %d", p->any.pid, type);
        return -1;
      }
      spans[0] = words_span(p->item.data.words, kItemDataWords[type]);
      if (type != kItemTypeWeapon) return 1;
      spans[1] = byte_span(&p->item.data.weapon.sound_code);
      return 2;
    }
    case kObjTypeScenery: {
      const int type = p->scenery.type;
      if (type < 0 || type >= kSceneryTypeCount) {
        debug_printf("\nError: proto scenery %d has unknown scenery type %d", p->any.pid, type);
        return -1;
      }
      spans[0] = words_span(&p->scenery.data.first, kSceneryDataWords[type]);
      return 1;
    }
    default:
      return 0;
  }
}

int transfer_span(const ProSpan& span, XFile* stream, bool write) {
  // The byte pointer is tested first, since a byte span has no words to follow.
  if (span.byte != nullptr)
    return write ? write_char(stream, *span.byte) : read_char(stream, span.byte);
  if (write) return write_words(stream, span.words, span.count);
  return read_words(stream, span.words, span.count);
}

// Reads or writes a whole record after its first three words.
int transfer_rest(Proto* proto, XFile* stream, bool write) {
  ProSpan spans[kSpansMax];
  int count = fixed_spans(proto, spans);
  // A pid whose top byte names no known type has no layout, so nothing is transferred.
  if (count == -1) return -1;
  for (int i = 0; i < count; ++i) {
    if (transfer_span(spans[i], stream, write) == -1) return -1;
  }
  // The critter block has its own reader (a block without its damage type
  // reads that word as 0).
  if (proto_type(proto->any.pid) == kObjTypeCritter) {
    return write ? critter_write_data(stream, &proto->critter.data)
                 : critter_read_data(stream, &proto->critter.data);
  }
  // This cannot move above the first loop: when reading, that loop fills in the type word which
  // selects the layout here.
  count = subtype_spans(proto, spans);
  if (count == -1) return -1;
  for (int i = 0; i < count; ++i) {
    if (transfer_span(spans[i], stream, write) == -1) return -1;
  }
  return 0;
}

int list_path(int type, char* path, int size) {
  // snprintf returns the length it wanted, so n >= size means the path was cut and counts as a
  // failure. Type 0 gives proto\items\items.lst.
  const int n = snprintf(path, size, "proto\\%s\\%s.lst", kFolders[type], kFolders[type]);
  return n > 0 && n < size ? 0 : -1;
}

void upper(char* text) {
  // toupper is undefined for negative values other than EOF, and a plain char above 127 may be
  // negative, hence the cast to unsigned char.
  for (; *text != '\0'; ++text)
    *text = static_cast<char>(toupper(static_cast<unsigned char>(*text)));
}

void strip_newline(char* line) {
  // Without a line end strcspn gives the full length, and the write falls on the terminator
  // already there.
  const size_t n = strcspn(line, "\r\n");
  line[n] = '\0';
}

// The art of a new prototype: the entry of its line when that art exists,
// else the type's first.
int default_fid(int type, int line) {
  const int fid = art_id(type, line - 1, 0, 0, 0);
  return art_exists(fid) != 0 ? fid : art_id(type, 0, 0, 0, 0);
}

void common_init(Proto* proto, int pid) {
  proto->any.pid = pid;
  proto->any.message_id = 100 * (pid & kPidLineMask);
  proto->any.fid = default_fid(proto_type(pid), pid & kPidLineMask);
}

void critter_defaults(Proto* proto, int pid) {
  // Clearing comes before common_init, which would otherwise lose the pid, message number and art
  // it has just stored. The other init functions keep the same order.
  memset(&proto->critter, 0, sizeof(proto->critter));
  common_init(proto, pid);
  ProtoCritter& c = proto->critter;
  c.light_radius = 0;
  c.light_intensity = 0;
  c.flags = 0x20000000;
  c.extended_flags = 0x6000;
  c.sid = -1;
  c.data.flags = 0;
  c.data.body_type = 0;
  c.data.experience = 60;
  c.data.kill_type = 0;
  c.data.damage_type = 0;
  c.head_fid = -1;
  c.ai_packet = 1;
  c.team = 1;
  stat_fill_defaults(&c.data);
  skill_clear_points(&c.data);
}

void player_defaults() {
  critter_defaults(&proto_player, kDudePid);
  proto_player.critter.fid = art_id(kArtCritters, 1, 0, 0, 0);
  // The record is complete at this point even when there is no player object yet; only the
  // object's own fields are skipped.
  if (obj_dude == nullptr) return;
  obj_dude->pid = kDudePid;
  obj_dude->sid = -1;
}

int load_messages() {
  // All type lists are initialised before the first is loaded, so a load that fails halfway still
  // leaves free_messages with type lists it can release.
  for (int type = 0; type < kObjTypeCount; ++type) {
    if (message_init(&type_messages[type]) != 1) {
      debug_printf("\nError: Initing proto message files!");
      return -1;
    }
  }
  messages_loaded = true;
  for (int type = 0; type < kObjTypeCount; ++type) {
    char name[kPathMax];
    // %.4s keeps four letters of the folder name: "critters" gives game\pro_crit.msg and "items"
    // gives game\pro_item.msg.
    snprintf(name, sizeof(name), "%spro_%.4s%s", "game\\", kFolders[type], ".msg");
    if (message_load(&type_messages[type], name) != 1) {
      debug_printf("\nError: Loading proto message files!");
      return -1;
    }
  }
  // The stat names, and the perk names after them, are only checked here, not stored. One missing
  // name makes the whole start-up fail.
  for (int stat = 0; stat < kStatCount; ++stat) {
    if (stat_name(stat) == nullptr) {
      debug_printf("\nError: Finding stat names!");
      return -1;
    }
  }
  for (int perk = 0; perk < kPerkCount; ++perk) {
    if (perk_name(perk) == nullptr) {
      debug_printf("\nError: Finding perk names!");
      return -1;
    }
  }
  if (message_init(&main_messages) != 1) {
    debug_printf("\nError: Initing main proto message file!");
    return -1;
  }
  char name[kPathMax];
  snprintf(name, sizeof(name), "%sproto.msg", "game\\");
  if (message_load(&main_messages, name) != 1) {
    debug_printf("\nError: Loading main proto message file!");
    return -1;
  }
  MessageListItem item;
  proto_missing_name = getmsg(&main_messages, &item, kMissingNameMessage);
  return 0;
}

void free_messages() {
  // A second call finds the flag cleared and does not release the lists again.
  if (!messages_loaded) return;
  for (MessageList& list : type_messages) message_exit(&list);
  message_exit(&main_messages);
  messages_loaded = false;
  proto_missing_name = "";
}

}  // namespace

// The mask undoes the sign: pid -1 gives 255, which type_valid refuses, and not -1. A pid of
// 0x01000005 gives type 1.
int proto_type(int pid) { return (pid >> 24) & 0xFF; }

int32_t proto_flags(const Proto* proto) {
  // The item view serves every type but the tile, because those records have their light words,
  // flags and extended flags in the same places. A tile lacks the light words, so its flags lie
  // elsewhere and need their own view.
  return proto_type(proto->any.pid) == kObjTypeTile ? proto->tile.flags : proto->item.flags;
}

int32_t proto_extended_flags(const Proto* proto) {
  return proto_type(proto->any.pid) == kObjTypeTile ? proto->tile.extended_flags
                                                    : proto->item.extended_flags;
}

int32_t proto_sid(const Proto* proto) {
  // A misc record ends with its extended flags and has no such word, so it gets a fixed -1 in
  // place of a read beyond its fields.
  switch (proto_type(proto->any.pid)) {
    case kObjTypeTile:
      return proto->tile.sid;
    case kObjTypeMisc:
      return -1;
    default:
      return proto->item.sid;
  }
}

int32_t proto_light_radius(const Proto* proto) {
  // Tiles store no light, and reading them through the item view would return an unrelated field.
  return proto_type(proto->any.pid) == kObjTypeTile ? 0 : proto->item.light_radius;
}

int32_t proto_light_intensity(const Proto* proto) {
  return proto_type(proto->any.pid) == kObjTypeTile ? 0 : proto->item.light_intensity;
}

int proto_started() { return started ? 1 : 0; }

// The size of the record in memory, not in the file; proto_copy copies this many bytes. An unknown
// type gives 0.
int proto_size(int type) {
  switch (type) {
    case kObjTypeItem:
      return sizeof(ProtoItem);
    case kObjTypeCritter:
      return sizeof(ProtoCritter);
    case kObjTypeScenery:
      return sizeof(ProtoScenery);
    case kObjTypeWall:
      return sizeof(ProtoWall);
    case kObjTypeTile:
      return sizeof(ProtoTile);
    case kObjTypeMisc:
      return sizeof(ProtoMisc);
    default:
      return 0;
  }
}

const char* proto_type_folder(int type) { return type_valid(type) ? kFolders[type] : nullptr; }

int proto_get_file_name(int pid, char* name, int size) {
  // A name is found by reading the list from its top on each call, so the cost grows with the line
  // number.
  if (pid == -1 || name == nullptr || size < 1) return -1;
  const int type = proto_type(pid);
  if (!type_valid(type)) return -1;
  char path[kPathMax];
  if (list_path(type, path, sizeof(path)) == -1) return -1;
  XFile* stream = db_fopen(path, "rt");
  if (stream == nullptr) return -1;
  const int line = pid & kPidLineMask;
  char text[kPathMax];
  int n = 0;
  bool found = false;
  while (db_fgets(text, sizeof(text), stream) != nullptr) {
    if (++n == line) {
      found = true;
      break;
    }
  }
  db_fclose(stream);
  if (!found || line < 1) return -1;
  // The name ends at the first blank, tab or line end; whatever follows it on the line is dropped.
  text[strcspn(text, " \t\r\n")] = '\0';
  // A length equal to `size` is refused as well, since the terminator needs the last byte.
  if (static_cast<int>(strlen(text)) >= size) return -1;
  strcpy(name, text);
  return 0;
}

int proto_make_path(char* path, int size, int pid) {
  const int type = proto_type(pid);
  if (path == nullptr || !type_valid(type)) return -1;
  // Gives the type's folder only; the caller adds the file name.
  const int n = snprintf(path, size, "proto\\%s", kFolders[type]);
  return n > 0 && n < size ? 0 : -1;
}

int proto_load(int pid, Proto** proto) {
  *proto = nullptr;
  // The cache is not consulted here: each call opens the file and takes a new slot. On any failure
  // the caller's pointer stays null.
  const int type = proto_type(pid);
  if (!type_valid(type)) return -1;
  char name[kNameMax * 4];
  char path[kPathMax];
  if (proto_get_file_name(pid, name, sizeof(name)) == -1) {
    // The list path is built only for the report, to show which list lacks the line.
    if (list_path(type, path, sizeof(path)) == -1) path[0] = '\0';
    debug_report("\nPROTO: %s names no file for pid 0x%08X (line %d).", path, unsigned(pid),
                 pid & kPidLineMask);
    return -1;
  }
  snprintf(path, sizeof(path), "proto\\%s\\%s", kFolders[type], name);
  XFile* stream = db_fopen(path, "rb");
  if (stream == nullptr) {
    debug_printf("\nError: Can't fopen proto!\n");
    debug_report("\nPROTO: %s (pid 0x%08X) cannot be opened.", path, unsigned(pid));
    return -1;
  }
  Proto* slot;
  // The slot is taken once the file is open, so a missing file uses up no slot.
  if (proto_new_slot(type, &slot) == -1) {
    db_fclose(stream);
    return -1;
  }
  // The read replaces the slot's pid with the one in the file. That is why the type is compared
  // afterwards, and why the requested pid is put back before proto_remove is called with it.
  const int result = proto_read(slot, stream);
  db_fclose(stream);
  // A file of another type than its list would be read by the wrong
  // record; a short file leaves a half-read record. Neither stays cached.
  if (result == -1 || proto_type(slot->any.pid) != type) {
    if (result == 0) {
      debug_printf("\nError: proto file %s holds pid %d of another type", path, slot->any.pid);
    } else {
      debug_report("\nPROTO: %s (pid 0x%08X) is damaged: it ends too soon.", path, unsigned(pid));
    }
    // The pid was not cached (this is a miss), so the slot is the one found.
    slot->any.pid = pid;
    proto_remove(pid);
    return -1;
  }
  *proto = slot;
  return 0;
}

int proto_read(Proto* proto, XFile* stream) {
  // The three words common to all records. The pid comes first and its type selects the layout of
  // everything after them.
  if (read_words(stream, &proto->any.pid, 3) == -1) return -1;
  // Compared as unsigned, so a negative pid such as -1 becomes 4294967295 and lies above the limit
  // too. Such a record ends after its three words and still counts as read; proto_write stops at
  // the same place.
  if (static_cast<uint32_t>(proto->any.pid) > static_cast<uint32_t>(kPidMax)) return 0;
  return transfer_rest(proto, stream, false);
}

int proto_write(const Proto* proto, XFile* stream) {
  if (write_words(stream, &proto->any.pid, 3) == -1) return -1;
  if (static_cast<uint32_t>(proto->any.pid) > static_cast<uint32_t>(kPidMax)) return 0;
  // The spans point into the record; writing leaves it as it is.
  return transfer_rest(const_cast<Proto*>(proto), stream, true);
}

int proto_save(int pid) {
  Proto* proto;
  if (proto_ptr(pid, &proto) == -1) return -1;
  char name[kNameMax * 4];
  // The file name comes from the list, so a new prototype can be saved only after its line has
  // been added there, as proto_list_append does.
  if (proto_get_file_name(pid, name, sizeof(name)) == -1) return -1;
  char path[kPathMax];
  snprintf(path, sizeof(path), "proto\\%s\\%s", kFolders[proto_type(pid)], name);
  XFile* stream = db_fopen(path, "wb");
  if (stream == nullptr) return -1;
  const int result = proto_write(proto, stream);
  // The stream is closed whether or not the write worked. A failing close also fails the save,
  // since buffered data may be lost at that moment.
  if (db_fclose(stream) != 0) return -1;
  return result;
}

void proto_count_lists() {
  for (int type = 0; type < kObjTypeCount; ++type) {
    // Starting at 1 makes the result one more than the number of lines. "a\nb\n" has two line ends
    // and gives 3; "a\nb" has one, and the check after the loop adds the unfinished line, again
    // giving 3. A list that cannot be opened gives 1.
    int count = 1;
    char path[kPathMax];
    list_path(type, path, sizeof(path));
    XFile* stream = db_fopen(path, "rb");
    if (stream != nullptr) {
      // Preset to a line end so that an empty file is not taken for one with an unfinished line.
      int last = '\n';
      int c;
      while ((c = db_fgetc(stream)) != -1) {
        if (c == '\n') ++count;
        last = c;
      }
      if (last != '\n') ++count;
      db_fclose(stream);
    }
    proto_set_max_entries(type, count);
  }
}

// The results are easy to misread: -1 means the name is in the list, 0 that it is not, and -2 that
// the list could not be searched. `count` receives the line number when found and -1 when not; on
// -2 it is left alone.
int proto_list_contains(int pid, const char* name, int* count) {
  const int type = proto_type(pid);
  if (!type_valid(type) || name == nullptr) return -2;
  char path[kPathMax];
  list_path(type, path, sizeof(path));
  XFile* stream = db_fopen(path, "rt");
  if (stream == nullptr) return -2;
  char wanted[kPathMax];
  // The extension is added here, so `name` comes without it. Both sides are put in capitals to
  // make the comparison ignore case, and the whole line has to match.
  snprintf(wanted, sizeof(wanted), "%s.PRO", name);
  upper(wanted);
  char line[kPathMax];
  int n = 0;
  int result = 0;
  while (db_fgets(line, sizeof(line), stream) != nullptr) {
    ++n;
    strip_newline(line);
    upper(line);
    if (strcmp(line, wanted) == 0) {
      result = -1;
      break;
    }
  }
  db_fclose(stream);
  if (count != nullptr) *count = result == -1 ? n : -1;
  return result;
}

int proto_list_append(int pid, char* name, int size) {
  const int type = proto_type(pid);
  if (!type_valid(type) || name == nullptr) return -1;
  int number = pid & kPidLineMask;
  int count;
  while (proto_list_contains(pid, name, &count) == -1) {
    ++number;
    snprintf(name, size, "%08d", number);
  }
  char path[kPathMax];
  list_path(type, path, sizeof(path));
  // Append mode with reading, because the last byte of the list has to be looked at before the new
  // line goes on its end.
  XFile* stream = db_fopen(path, "a+t");
  if (stream == nullptr) return -1;
  db_fseek(stream, 0, 2);
  const long end = db_ftell(stream);
  // If the last line lacks its line end, one is added first, or the new name would run on from the
  // old one. An empty list has no last byte to check.
  if (end > 0) {
    db_fseek(stream, end - 1, 0);
    if (db_fgetc(stream) != '\n') db_fputc('\n', stream);
  }
  db_fprintf(stream, "%s.pro\n", name);
  db_fclose(stream);
  return 0;
}

int proto_read_quad(int32_t* values, int size, XFile* stream) {
  // `size` is in bytes: exactly four 32-bit words are accepted, and any other size fails before
  // the stream is touched.
  if (size != 16) return -1;
  return read_words(stream, values, 4);
}

int proto_write_quad(const int32_t* values, int size, XFile* stream) {
  if (size != 16) return -1;
  return write_words(stream, values, 4);
}

void proto_item_subdata_init(Proto* proto, int type) {
  ProtoItemData& d = proto->item.data;
  // The subtypes share this memory, so data left from a former subtype would be read as fields of
  // the new one.
  memset(&d, 0, sizeof(d));
  switch (type) {
    case kItemTypeArmor:
      d.armor.perk = -1;
      d.armor.male_fid = -1;
      d.armor.female_fid = -1;
      break;
    case kItemTypeContainer:
      d.container.capacity = 250;
      // Flags are added to those already set, so the caller has to assign extended_flags before
      // this call, as proto_item_init does.
      proto->item.extended_flags |= kProtoCanUse;
      break;
    case kItemTypeDrug:
      // Only the second and third stat are set to -1; the first stays 0 from the clearing above.
      d.drug.stat[1] = -1;
      d.drug.stat[2] = -1;
      proto->item.extended_flags |= kProtoCanUseOn;
      break;
    case kItemTypeWeapon:
      d.weapon.projectile_pid = -1;
      d.weapon.perk = -1;
      d.weapon.ammo_pid = -1;
      break;
    case kItemTypeAmmo:
      d.ammo.quantity = 20;
      // Multiplier and divisor start as 1 / 1, in place of the zeros the clearing left.
      d.ammo.damage_multiplier = 1;
      d.ammo.damage_divisor = 1;
      break;
    case kItemTypeMisc:
      d.misc.power_type_pid = -1;
      d.misc.power_type = 20;
      break;
    case kItemTypeKey:
      d.key.key_code = -1;
      proto->item.extended_flags |= kProtoCanUseOn;
      break;
    default:
      break;
  }
}

void proto_scenery_subdata_init(Proto* proto, int type) {
  // Unlike the item version this clears nothing: the words a case does not assign keep their
  // value.
  ProtoSceneryData& d = proto->scenery.data;
  switch (type) {
    case kSceneryTypeDoor:
      d.first = 0;
      break;
    case kSceneryTypeStairs:
    case kSceneryTypeElevator:
      d.first = -1;
      d.second = -1;
      break;
    case kSceneryTypeLadderDown:
    case kSceneryTypeLadderUp:
      d.first = -1;
      break;
    default:
      // Returns instead of breaking, so that scenery without a use of its own does not get the
      // flag set below.
      return;
  }
  proto->scenery.extended_flags |= kProtoCanUse;
}

void proto_item_init(Proto* proto, int pid) {
  memset(&proto->item, 0, sizeof(proto->item));
  common_init(proto, pid);
  ProtoItem& p = proto->item;
  p.flags = static_cast<int32_t>(0xA0000008u);
  p.extended_flags = 0xA000;
  p.sid = -1;
  p.type = kItemTypeMisc;
  // Comes after extended_flags is assigned, because it may add bits to them.
  proto_item_subdata_init(proto, p.type);
  p.material = 1;
  p.size = 1;
  p.weight = 10;
  p.cost = 0;
  p.inventory_fid = -1;
  // The character '0', code 48, not a zero byte.
  p.sound_id = '0';
}

int proto_critter_init(Proto* proto, int pid) {
  // player_defaults calls critter_defaults directly and so does not depend on this check.
  if (!started) return -1;
  critter_defaults(proto, pid);
  return 0;
}

void proto_scenery_init(Proto* proto, int pid) {
  memset(&proto->scenery, 0, sizeof(proto->scenery));
  common_init(proto, pid);
  ProtoScenery& p = proto->scenery;
  p.extended_flags = 0x2000;
  p.sid = -1;
  // Generic scenery has no subtype values to set, so the cleared data stands and
  // proto_scenery_subdata_init is not needed.
  p.type = kSceneryTypeGeneric;
  p.material = 1;
  p.sound_id = '0';
}

void proto_wall_init(Proto* proto, int pid) {
  memset(&proto->wall, 0, sizeof(proto->wall));
  common_init(proto, pid);
  proto->wall.extended_flags = 0x2000;
  proto->wall.sid = -1;
  proto->wall.material = 1;
}

void proto_tile_init(Proto* proto, int pid) {
  memset(&proto->tile, 0, sizeof(proto->tile));
  common_init(proto, pid);
  proto->tile.sid = -1;
  proto->tile.material = 1;
}

void proto_misc_init(Proto* proto, int pid) {
  memset(&proto->misc, 0, sizeof(proto->misc));
  common_init(proto, pid);
}

int proto_new(int* pid, int type) {
  if (pid == nullptr || !type_valid(type)) return -1;
  Proto* proto;
  if (proto_new_slot(type, &proto) == -1) return -1;
  const int line = proto_next_index(type);
  const int new_pid = (type << 24) | line;
  switch (type) {
    case kObjTypeItem:
      proto_item_init(proto, new_pid);
      break;
    case kObjTypeCritter:
      if (proto_critter_init(proto, new_pid) == -1) {
        // The failed init has not written a pid into the slot, so it is stored here for
        // proto_remove to go by. proto_prev_index then takes back the step made by
        // proto_next_index. The caller's pid is left unchanged.
        proto->any.pid = new_pid;
        proto_remove(new_pid);
        proto_prev_index(type);
        return -1;
      }
      break;
    case kObjTypeScenery:
      proto_scenery_init(proto, new_pid);
      break;
    case kObjTypeWall:
      proto_wall_init(proto, new_pid);
      break;
    case kObjTypeTile:
      proto_tile_init(proto, new_pid);
      break;
    default:
      proto_misc_init(proto, new_pid);
      break;
  }
  *pid = new_pid;
  return 0;
}

int proto_copy(int source_pid, int target_pid) {
  if (proto_type(source_pid) != proto_type(target_pid)) return -1;
  Proto* source;
  Proto* target;
  if (proto_ptr(source_pid, &source) == -1 || proto_ptr(target_pid, &target) == -1) return -1;
  memcpy(target, source, proto_size(proto_type(source_pid)));
  // The copy brought the source's pid along, so the target's is restored. Message number and art
  // stay those of the source, so both prototypes show the same name and description.
  target->any.pid = target_pid;
  return 0;
}

const char* proto_get_msg(int pid, int offset) {
  Proto* proto;
  // A message number of -1 marks a prototype without texts. This and every failure below give the
  // fallback text.
  if (proto_ptr(pid, &proto) == -1 || proto->any.message_id == -1) return proto_missing_name;
  const int type = proto_type(pid);
  if (!type_valid(type) || !messages_loaded) return proto_missing_name;
  MessageListItem item;
  // With message number 700, offset 0 asks for message 700 and offset 1 for 701.
  item.num = proto->any.message_id + offset;
  if (message_search(&type_messages[type], &item) != 1) return proto_missing_name;
  return item.text;
}

const char* proto_get_name(int pid) {
  // The player's name belongs to the character, so it does not come from the message files.
  if (pid == kDudePid) return critter_name(obj_dude);
  return proto_get_msg(pid, 0);
}

const char* proto_get_description(int pid) { return proto_get_msg(pid, 1); }

int proto_action_can_use(int pid) {
  Proto* proto;
  if (proto_ptr(pid, &proto) == -1) return 0;
  if ((proto_extended_flags(proto) & kProtoCanUse) != 0) return 1;
  // A container can be used even when its record lacks the flag.
  return proto_type(pid) == kObjTypeItem && proto->item.type == kItemTypeContainer ? 1 : 0;
}

int proto_action_can_use_on(int pid) {
  Proto* proto;
  if (proto_ptr(pid, &proto) == -1) return 0;
  if ((proto_extended_flags(proto) & kProtoCanUseOn) != 0) return 1;
  // In the same way a drug can be used on something without the flag.
  return proto_type(pid) == kObjTypeItem && proto->item.type == kItemTypeDrug ? 1 : 0;
}

int proto_action_can_talk_to(int pid) {
  Proto* proto;
  if (proto_ptr(pid, &proto) == -1) return 0;
  // Critters need no flag; for other types the flag decides.
  if (proto_type(pid) == kObjTypeCritter) return 1;
  return (proto_extended_flags(proto) & kProtoCanTalk) != 0 ? 1 : 0;
}

int proto_action_can_pick_up(int pid) {
  Proto* proto;
  if (proto_ptr(pid, &proto) == -1) return 0;
  if (proto_type(pid) != kObjTypeItem) return 0;
  // Containers are the one item kind that needs the pick-up flag; all other items can be taken.
  if (proto->item.type == kItemTypeContainer) {
    return (proto->item.extended_flags & kProtoCanPickUp) != 0 ? 1 : 0;
  }
  return 1;
}

int proto_action_can_look_at(int pid) {
  (void)pid;
  // The pid is not looked up, so even an unknown one gives 1.
  return 1;
}

int proto_subtype_matches(const Proto* proto, int subtype) {
  // -1 stands for any subtype. Types other than items and scenery have no subtype and match
  // nothing else.
  if (subtype == -1) return 1;
  const int type = proto_type(proto->any.pid);
  if (type == kObjTypeItem) return proto->item.type == subtype ? 1 : 0;
  if (type == kObjTypeScenery) return proto->scenery.type == subtype ? 1 : 0;
  return 0;
}

// The return value tells the caller which field of `value` was filled: integer or text. Members 0
// to 3 mean the same for every type; from 4 on, the meaning depends on the type.
int proto_data_member(int pid, int member, ProtoDataValue* value) {
  // Cleared before the lookup, so a caller that ignores the -1 still finds a zero.
  value->integer = 0;
  Proto* proto;
  if (proto_ptr(pid, &proto) == -1) return -1;
  const int type = proto_type(pid);
  switch (member) {
    case 0:
      value->integer = proto->any.pid;
      return kProtoDataInt;
    case 1:
      value->text = proto_get_name(pid);
      return kProtoDataString;
    case 2:
      value->text = proto_get_description(pid);
      return kProtoDataString;
    case 3:
      value->integer = proto->any.fid;
      return kProtoDataInt;
    default:
      break;
  }
  int found = 1;
  switch (type) {
    case kObjTypeItem: {
      const ProtoItem& p = proto->item;
      // The order of this table is the member numbering: member 4 is entry 0, member 6 the flags
      // and member 9 the subtype. Inserting an entry would shift the numbers callers pass in.
      const int32_t words[] = {p.light_radius, p.light_intensity, p.flags, p.extended_flags, p.sid,
                               p.type};
      if (member >= 4 && member <= 9) {
        value->integer = words[member - 4];
      } else if (member == 11) {
        value->integer = p.material;
      } else if (member >= 12 && member <= 15) {
        const int32_t more[] = {p.size, p.weight, p.cost, p.inventory_fid};
        value->integer = more[member - 12];
      } else if (member == 555 && p.type == kItemTypeWeapon) {
        value->integer = p.data.weapon.max_range1;
      } else {
        found = 0;
      }
      break;
    }
    case kObjTypeCritter: {
      const ProtoCritter& p = proto->critter;
      const int32_t words[] = {p.light_radius, p.light_intensity, p.flags, p.extended_flags, p.sid};
      if (member >= 4 && member <= 8) {
        value->integer = words[member - 4];
      } else if (member == 10) {
        value->integer = p.head_fid;
      } else if (member == 11) {
        value->integer = p.data.body_type;
      } else {
        found = 0;
      }
      break;
    }
    case kObjTypeScenery: {
      const ProtoScenery& p = proto->scenery;
      const int32_t words[] = {p.light_radius, p.light_intensity, p.flags, p.extended_flags, p.sid,
                               p.type};
      if (member >= 4 && member <= 9) {
        value->integer = words[member - 4];
      } else if (member == 11) {
        value->integer = p.material;
      } else {
        found = 0;
      }
      break;
    }
    case kObjTypeWall: {
      const ProtoWall& p = proto->wall;
      // A wall has no subtype, so member 9 is its material, which items and scenery have at 11.
      const int32_t words[] = {p.light_radius, p.light_intensity, p.flags, p.extended_flags,
                               p.sid,          p.material};
      if (member >= 4 && member <= 9) {
        value->integer = words[member - 4];
      } else {
        found = 0;
      }
      break;
    }
    case kObjTypeMisc: {
      const ProtoMisc& p = proto->misc;
      // The misc record ends here, so its run stops at member 7.
      const int32_t words[] = {p.light_radius, p.light_intensity, p.flags, p.extended_flags};
      if (member >= 4 && member <= 7) {
        value->integer = words[member - 4];
      } else {
        found = 0;
      }
      break;
    }
    case kObjTypeTile:
      found = 0;
      break;
    default:
      value->integer = 0;
      return kProtoDataInt;
  }
  // A member the type does not have is logged and still returned as integer 0. Only a pid that
  // cannot be found gives -1.
  if (found == 0) {
    debug_printf("\n\tError: Unimp'd data member in proto_data_member!");
    value->integer = 0;
  }
  return kProtoDataInt;
}

// Instance data ------------------------------------------------------------

namespace {

bool is_exit_grid(int pid) { return pid >= kExitGridFirstPid && pid <= kExitGridLastPid; }

// The critter words in file order: damage last turn, combat state, action
// points, results, AI packet, team, who_hit_me (as a number).
int read_critter_pud(Object* object, XFile* stream) {
  CombatData& c = object->data.critter.combat;
  // The words go through a local array because the last one is a number while its field is a
  // pointer. Nothing in the object changes if the read fails.
  int32_t words[7];
  if (read_words(stream, words, 7) == -1) return -1;
  c.damage_last_turn = words[0];
  c.combat_state = words[1];
  c.ap = words[2];
  c.results = words[3];
  c.ai_packet = words[4];
  c.team = words[5];
  // The number stands in the pointer's place until the reader resolves it.
  c.who_hit_me = reinterpret_cast<Object*>(static_cast<intptr_t>(words[6]));
  // Takes hp and the two words after it in one run, so those three fields have to stay together
  // and in order.
  return read_words(stream, &object->data.critter.hp, 3);
}

int write_critter_pud(const Object* object, XFile* stream) {
  const CombatData& c = object->data.critter.combat;
  // The pointer is reduced to 32 bits, so who_hit_me has to hold a number, as read_critter_pud
  // leaves it, for the value to survive the round trip.
  const int32_t words[7] = {c.damage_last_turn,
                            c.combat_state,
                            c.ap,
                            c.results,
                            c.ai_packet,
                            c.team,
                            static_cast<int32_t>(reinterpret_cast<intptr_t>(c.who_hit_me))};
  if (write_words(stream, words, 7) == -1) return -1;
  return write_words(stream, &object->data.critter.hp, 3);
}

}  // namespace

int proto_read_pud(Object* object, XFile* stream) {
  int32_t array_word;
  if (db_fread_int(stream, &object->inventory_count) == -1) return -1;
  if (db_fread_int(stream, &object->inventory_capacity) == -1) return -1;
  // Read only to step over it; a stored address would mean nothing now. The count read above is
  // kept although the array is null, so the items themselves have still to be supplied.
  if (db_fread_int(stream, &array_word) == -1) return -1;
  object->inventory = nullptr;
  const int type = proto_type(object->pid);
  if (type == kObjTypeCritter) {
    // Critters keep this word as it is, while the other types have the unset mark replaced by 0.
    if (db_fread_int(stream, &object->updated_flags) == -1) return -1;
    return read_critter_pud(object, stream);
  }
  if (db_fread_int(stream, &object->updated_flags) == -1) return -1;
  if (object->updated_flags == kUnsetWord) {
    debug_printf("\nNote: Reading pud: updated_flags was un-Set!");
    object->updated_flags = 0;
  }
  if (static_cast<uint32_t>(object->pid) > static_cast<uint32_t>(kPidMax)) return 0;
  // Scenery goes through the item view as well: proto_instance_init fills data.scenery.first and
  // second, which share these places.
  int32_t* first = &object->data.item.first;
  int32_t* second = &object->data.item.second;
  switch (type) {
    case kObjTypeItem: {
      Proto* proto;
      // The number of words that follow depends on the prototype's subtype. Without the prototype
      // the reader could not tell where the next object starts, so this is a failure.
      if (proto_ptr(object->pid, &proto) == -1) return -1;
      switch (proto->item.type) {
        case kItemTypeWeapon:
          return read_words(stream, first, 2);
        case kItemTypeAmmo:
        case kItemTypeMisc:
        case kItemTypeKey:
          return db_fread_int(stream, first);
        default:
          // The remaining item kinds store nothing of their own, so the stream already stands at
          // the next data.
          return 0;
      }
    }
    case kObjTypeScenery: {
      Proto* proto;
      if (proto_ptr(object->pid, &proto) == -1) return -1;
      switch (proto->scenery.type) {
        case kSceneryTypeDoor:
          return db_fread_int(stream, first);
        case kSceneryTypeStairs:
          // File order: destination, then map.
          if (db_fread_int(stream, second) == -1) return -1;
          return db_fread_int(stream, first);
        case kSceneryTypeElevator:
          return read_words(stream, first, 2);
        case kSceneryTypeLadderDown:
        case kSceneryTypeLadderUp:
          // A map of exactly this version holds one word, the destination, which goes into
          // `second`; `first` keeps its value. Other versions hold both words.
          if (map_file_version() == kLadderMapVersion) return db_fread_int(stream, second);
          return read_words(stream, first, 2);
        default:
          return 0;
      }
    }
    case kObjTypeMisc:
      if (is_exit_grid(object->pid)) return read_words(stream, &object->data.exit_grid.map, 4);
      return 0;
    default:
      return 0;
  }
}

int proto_write_pud(const Object* object, XFile* stream) {
  // The order and number of words must match proto_read_pud branch by branch, since the stream has
  // no lengths or marks to recover by.
  if (db_fwrite_int(stream, object->inventory_count) == -1) return -1;
  if (db_fwrite_int(stream, object->inventory_capacity) == -1) return -1;
  // The array word is written as a number; readers ignore it.
  if (db_fwrite_int(stream, object->inventory != nullptr ? 1 : 0) == -1) return -1;
  if (db_fwrite_int(stream, object->updated_flags) == -1) return -1;
  const int type = proto_type(object->pid);
  if (type == kObjTypeCritter) return write_critter_pud(object, stream);
  if (static_cast<uint32_t>(object->pid) > static_cast<uint32_t>(kPidMax)) return 0;
  const int32_t* first = &object->data.item.first;
  const int32_t* second = &object->data.item.second;
  switch (type) {
    case kObjTypeItem: {
      Proto* proto;
      if (proto_ptr(object->pid, &proto) == -1) return -1;
      switch (proto->item.type) {
        case kItemTypeWeapon:
          return write_words(stream, first, 2);
        case kItemTypeAmmo:
        case kItemTypeMisc:
        case kItemTypeKey:
          return db_fwrite_int(stream, *first);
        default:
          return 0;
      }
    }
    case kObjTypeScenery: {
      Proto* proto;
      if (proto_ptr(object->pid, &proto) == -1) return -1;
      switch (proto->scenery.type) {
        case kSceneryTypeDoor:
          return db_fwrite_int(stream, *first);
        case kSceneryTypeStairs:
          // Destination before map, the reverse of the order in memory, because the reader takes
          // them that way.
          if (db_fwrite_int(stream, *second) == -1) return -1;
          return db_fwrite_int(stream, *first);
        case kSceneryTypeElevator:
        case kSceneryTypeLadderDown:
        case kSceneryTypeLadderUp:
          // Ladders are written with both words, whatever version the map was read from.
          return write_words(stream, first, 2);
        default:
          return 0;
      }
    }
    case kObjTypeMisc:
      if (is_exit_grid(object->pid)) return write_words(stream, &object->data.exit_grid.map, 4);
      return 0;
    default:
      return 0;
  }
}

void proto_instance_clear(Object* object) {
  if (object == nullptr) return;
  // Only the data block is cleared; flags and inventory are untouched.
  memset(&object->data, 0, sizeof(object->data));
}

int proto_instance_init(Object* object) {
  if (!started || object == nullptr || object->pid == -1) return -1;
  object->updated_flags = 0;
  // Cleared before the prototype is looked up, so an object whose prototype cannot be found ends
  // up with empty data.
  memset(&object->data, 0, sizeof(object->data));
  Proto* proto;
  if (proto_ptr(object->pid, &proto) == -1) return -1;
  switch (proto_type(object->pid)) {
    case kObjTypeCritter: {
      object->inventory_count = 0;
      object->inventory_capacity = 0;
      // The old array is dropped without being freed, so an object that owns one has to give it up
      // first, as proto_dude_init does.
      object->inventory = nullptr;
      combat_data_clear(object);
      // A new critter starts with full hit points and action points, taken from its stats and not
      // from a stored number.
      object->data.critter.hp = stat_get_value(object, kStatMaxHitPoints);
      object->data.critter.combat.ap = stat_get_value(object, kStatMaxActionPoints);
      stat_recalc_derived(object);
      object->data.critter.combat.who_hit_me = nullptr;
      object->data.critter.combat.ai_packet = proto->critter.ai_packet;
      object->data.critter.combat.team = proto->critter.team;
      break;
    }
    case kObjTypeItem: {
      const ProtoItemData& d = proto->item.data;
      switch (proto->item.type) {
        case kItemTypeContainer:
          object->updated_flags = 0;
          break;
        case kItemTypeWeapon:
          // A weapon starts fully loaded: `first` is the rounds it holds and `second` the
          // ammunition they are.
          object->data.item.first = d.weapon.max_ammo;
          object->data.item.second = d.weapon.ammo_pid;
          break;
        case kItemTypeAmmo:
          object->data.item.first = d.ammo.quantity;
          break;
        case kItemTypeMisc:
          object->data.item.first = d.misc.charges;
          break;
        case kItemTypeKey:
          object->data.item.first = d.key.key_code;
          break;
        default:
          break;
      }
      break;
    }
    case kObjTypeScenery: {
      const ProtoSceneryData& d = proto->scenery.data;
      switch (proto->scenery.type) {
        case kSceneryTypeDoor:
          object->data.scenery.first = d.first;
          break;
        case kSceneryTypeStairs:
          object->data.scenery.first = d.second;  // destination map
          object->data.scenery.second = d.first;  // destination
          break;
        case kSceneryTypeElevator:
          object->data.scenery.first = d.first;
          object->data.scenery.second = d.second;
          break;
        case kSceneryTypeLadderDown:
        case kSceneryTypeLadderUp:
          // The prototype has only a destination for a ladder, so the map word starts as 0 and the
          // destination goes into `second`, as with stairs.
          object->data.scenery.first = 0;
          object->data.scenery.second = d.first;
          break;
        default:
          break;
      }
      break;
    }
    case kObjTypeMisc:
      if (is_exit_grid(object->pid)) {
        // Map and tile start at -1, which the clearing above would have left as 0, a usable
        // number.
        object->data.exit_grid.map = -1;
        object->data.exit_grid.tile = -1;
        object->data.exit_grid.elevation = 0;
        object->data.exit_grid.rotation = 0;
      }
      break;
    default:
      break;
  }
  return 0;
}

// Module steps ------------------------------------------------------------

int proto_init() {
  char* patches = nullptr;
  if (config_get_string(&game_config, "system", "master_patches", &patches) != 1 ||
      patches == nullptr) {
    return -1;
  }
  // The folders go into the patch folder itself: a name that is not rooted
  // would be put under the search list's first folder (the patch folder
  // again), so it is taken from the current folder.
  const bool rooted = patches[0] == '\\' || patches[0] == '/' || patches[0] == '.';
  char path[kPathMax];
  // "patch" becomes ".\patch\proto", while "\patch" stays rooted and gives "\patch\proto".
  snprintf(path, sizeof(path), "%s%s\\proto", rooted ? "" : ".\\", patches);
  xfile_make_dirs(path);
  // Remembers where "\proto" ends, so each folder name overwrites the one before it and does not
  // pile up behind it.
  const size_t base = strlen(path);
  snprintf(path + base, sizeof(path) - base, "\\critters");
  xfile_make_dirs(path);
  snprintf(path + base, sizeof(path) - base, "\\items");
  xfile_make_dirs(path);
  // Has to be set before proto_dude_init, whose call of proto_instance_init does nothing until
  // then.
  started = true;
  player_defaults();
  proto_clear_all_caches();
  proto_count_lists();
  // The result is not looked at: a player file that fails to load does not stop the start-up, but
  // missing messages do.
  proto_dude_init("premade\\player.gcd");
  if (load_messages() == -1) return -1;
  return 0;
}

void proto_reset() {
  player_defaults();
  // The mask clears bits 14 to 19 (0x000FC000) and keeps all other flags.
  if (obj_dude != nullptr) obj_dude->flags &= static_cast<int32_t>(0xFFF03FFFu);
  proto_clear_all_caches();
  // The lists are counted again, so lines added since the start are included. The messages stay
  // loaded and need no step here.
  proto_count_lists();
  started = true;
  proto_dude_init("premade\\player.gcd");
}

void proto_exit() {
  proto_clear_all_caches();
  started = false;
  free_messages();
}

void proto_dude_reset() {
  stat_pc_reset();
  stat_fill_defaults(&proto_player.critter.data);
  critter_reset();
  CharEditResetPoints();
  skill_clear_points(&proto_player.critter.data);
  skill_reset();
  perk_reset();
  trait_reset();
  // Last, because derived values are worked out from the stats, skills, perks and traits reset
  // above.
  stat_recalc_derived(obj_dude);
}

int proto_dude_init(const char* path) {
  // Uses the art base as it stands now; proto_dude_update_art sets it again below, once the player
  // file has been read.
  proto_player.critter.fid = art_id(kArtCritters, art_player_base, 0, 0, 0);
  // The player's object comes from the object module's start-up.
  if (obj_dude == nullptr) {
    debug_printf("\n ** Error in proto_dude_init()! **\n");
    return -1;
  }
  // Must come before proto_instance_init, which sets the inventory pointer to null and would lose
  // the array.
  if (dude_inventory_set) obj_inventory_free(obj_dude);
  dude_inventory_set = true;
  Proto* proto;
  if (proto_ptr(kDudePid, &proto) == -1) return -1;
  proto_instance_init(obj_dude);
  // proto_instance_init has just copied both values from the prototype, where critter_defaults
  // puts 1, so the player's zeros have to follow it.
  obj_dude->data.critter.combat.ai_packet = 0;
  obj_dude->data.critter.combat.team = 0;
  proto_dude_reset();
  // From here on a failure is noted and not returned at once, so the player is still set up in
  // full before the -1.
  bool failed = false;
  if (critter_read_player_file(path) == -1) failed = true;
  CritterProtoData& data = proto_player.critter.data;
  // Written after the player file is read, so these values win over whatever the file held.
  data.base_stats[kStatLuckCap] = kStatLuckCapValue;
  data.body_type = 0;
  data.experience = 0;
  data.kill_type = 0;
  data.damage_type = 0;
  if (proto_dude_update_art() == -1) failed = true;
  inven_set_owner_to_player();
  // A toggle, so it is called only when the flag is set; otherwise it would make the player flat.
  if ((obj_dude->flags & kObjectFlat) != 0) obj_toggle_flat(obj_dude, nullptr);
  obj_dude->flags &= ~kObjectNoBlock;
  stat_recalc_derived(obj_dude);
  critter_adjust_hit_points(obj_dude, kHitPointsFull);
  if (failed) {
    debug_printf("\n ** Error in proto_dude_init()! **\n");
    return -1;
  }
  return 0;
}

int proto_dude_update_art() {
  if (obj_dude == nullptr) return -1;
  const bool male = stat_get_value(obj_dude, kStatGender) == 0;
  const bool jumpsuit = gmovie_played(kJumpsuitMovie) != 0;
  if (male) {
    art_player_base = jumpsuit ? art_male_jumpsuit : art_male_base;
  } else {
    art_player_base = jumpsuit ? art_female_jumpsuit : art_female_base;
  }
  // With armour on, the object keeps the art it has, and only the base art and the prototype
  // change.
  if (inven_worn_armor(obj_dude) == nullptr) {
    const bool armed = inven_item_in_right_hand(obj_dude) != nullptr ||
                       inven_item_in_left_hand(obj_dude) != nullptr;
    // The weapon part of the present art is kept while either hand holds something; with empty
    // hands it becomes 0.
    const int weapon = armed ? art_fid_weapon(obj_dude->fid) : 0;
    obj_change_fid(obj_dude, art_id(kArtCritters, art_player_base, 0, weapon, 0), nullptr);
  }
  // The prototype's art is always the unarmed one, whatever the object is showing.
  proto_player.critter.fid = art_id(kArtCritters, art_player_base, 0, 0, 0);
  return 0;
}

MessageList* proto_message_list() { return &main_messages; }
