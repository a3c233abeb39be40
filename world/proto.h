// Prototypes: the per-type templates of objects, read from big-endian .pro
// files under "proto\\<folder>\\" and listed in each type's .lst list; their
// defaults, names and messages, the per-object instance data that map and
// save files store, the player's built-in prototype and the script access
// to prototype fields.
//
// A pid is the object type in bits 24-31 and the list line (from 1) in bits
// 0-23; 0x1000000 is the player's built-in prototype, -1 none.
#pragma once

#include <cstdint>

#include "files/message.h"
#include "files/xfile.h"
#include "world/proto_cache.h"

struct Object;

enum ObjectType : int {
  kObjTypeItem = 0,
  kObjTypeCritter = 1,
  kObjTypeScenery = 2,
  kObjTypeWall = 3,
  kObjTypeTile = 4,
  kObjTypeMisc = 5,
  kObjTypeCount = 6,
};

enum ItemType : int {
  kItemTypeArmor = 0,
  kItemTypeContainer = 1,
  kItemTypeDrug = 2,
  kItemTypeWeapon = 3,
  kItemTypeAmmo = 4,
  kItemTypeMisc = 5,
  kItemTypeKey = 6,
  kItemTypeCount = 7,
};

enum SceneryType : int {
  kSceneryTypeDoor = 0,
  kSceneryTypeStairs = 1,
  kSceneryTypeElevator = 2,
  kSceneryTypeLadderDown = 3,
  kSceneryTypeLadderUp = 4,
  kSceneryTypeGeneric = 5,
  kSceneryTypeCount = 6,
};

constexpr int32_t kDudePid = 0x1000000;
constexpr int32_t kPidLineMask = 0xFFFFFF;
// The largest pid a file may hold (misc type, any line).
constexpr int32_t kPidMax = 0x5FFFFFF;
constexpr int kDamageTypeCount = 7;
constexpr int kStatCount = 38;
constexpr int kSavedStatCount = 35;
constexpr int kSkillCount = 18;
constexpr int kPerkCount = 119;
// Stats the prototype code reads.
constexpr int kStatMaxHitPoints = 7;
constexpr int kStatMaxActionPoints = 8;
constexpr int kStatGender = 34;
// The value of a pud word that was never set.
constexpr int32_t kUnsetWord = static_cast<int32_t>(0xCCCCCCCCu);

// Extended flags of the action bits.
constexpr int32_t kProtoCanUse = 0x800;
constexpr int32_t kProtoCanUseOn = 0x1000;
constexpr int32_t kProtoCanTalk = 0x4000;
constexpr int32_t kProtoCanPickUp = 0x8000;

int proto_type(int pid);

// The critter data block of a critter prototype, 93 words.
struct CritterProtoData {
  int32_t flags;
  int32_t base_stats[kSavedStatCount];
  int32_t bonus_stats[kSavedStatCount];
  int32_t skills[kSkillCount];
  int32_t body_type;
  int32_t experience;
  int32_t kill_type;
  int32_t damage_type;
};

struct ProtoArmorData {
  int32_t armor_class;
  int32_t damage_resistance[kDamageTypeCount];
  int32_t damage_threshold[kDamageTypeCount];
  int32_t perk;
  int32_t male_fid;
  int32_t female_fid;
};

struct ProtoContainerData {
  int32_t capacity;
  int32_t flags;
};

struct ProtoDrugData {
  int32_t stat[3];
  int32_t amount[3];
  int32_t duration1;
  int32_t amount1[3];
  int32_t duration2;
  int32_t amount2[3];
  int32_t addiction_chance;
  int32_t withdrawal_effect;
  int32_t withdrawal_onset;
};

struct ProtoWeaponData {
  int32_t animation_code;
  int32_t min_damage;
  int32_t max_damage;
  int32_t damage_type;
  int32_t max_range1;
  int32_t max_range2;
  int32_t projectile_pid;
  int32_t min_strength;
  int32_t action_point_cost1;
  int32_t action_point_cost2;
  int32_t critical_failure_type;
  int32_t perk;
  int32_t rounds;
  int32_t caliber;
  int32_t ammo_pid;
  int32_t max_ammo;
  char sound_code;
};

struct ProtoAmmoData {
  int32_t caliber;
  int32_t quantity;
  int32_t armor_class_modifier;
  int32_t damage_resistance_modifier;
  int32_t damage_multiplier;
  int32_t damage_divisor;
};

struct ProtoMiscItemData {
  int32_t power_type_pid;
  int32_t power_type;
  int32_t charges;
};

struct ProtoKeyData {
  int32_t key_code;
};

union ProtoItemData {
  ProtoArmorData armor;
  ProtoContainerData container;
  ProtoDrugData drug;
  ProtoWeaponData weapon;
  ProtoAmmoData ammo;
  ProtoMiscItemData misc;
  ProtoKeyData key;
  int32_t words[18];
};

struct ProtoItem {
  int32_t pid;
  int32_t message_id;
  int32_t fid;
  int32_t light_radius;
  int32_t light_intensity;
  int32_t flags;
  int32_t extended_flags;
  int32_t sid;
  int32_t type;  // ItemType
  ProtoItemData data;
  int32_t material;
  int32_t size;
  int32_t weight;
  int32_t cost;
  int32_t inventory_fid;
  char sound_id;
};

struct ProtoCritter {
  int32_t pid;
  int32_t message_id;
  int32_t fid;
  int32_t light_radius;
  int32_t light_intensity;
  int32_t flags;
  int32_t extended_flags;
  int32_t sid;
  CritterProtoData data;
  int32_t head_fid;
  int32_t ai_packet;
  int32_t team;
};

// Scenery data words. A packed destination is tile (bits 0-25), rotation
// (26-28) and elevation (29-31); -1 none.
struct ProtoSceneryData {
  int32_t first;   // door flags, stairs destination, elevator kind, ladder destination
  int32_t second;  // door's second word, stairs map, elevator level
};

struct ProtoScenery {
  int32_t pid;
  int32_t message_id;
  int32_t fid;
  int32_t light_radius;
  int32_t light_intensity;
  int32_t flags;
  int32_t extended_flags;
  int32_t sid;
  int32_t type;  // SceneryType
  ProtoSceneryData data;
  int32_t material;
  char sound_id;
};

struct ProtoWall {
  int32_t pid;
  int32_t message_id;
  int32_t fid;
  int32_t light_radius;
  int32_t light_intensity;
  int32_t flags;
  int32_t extended_flags;
  int32_t sid;
  int32_t material;
};

struct ProtoTile {
  int32_t pid;
  int32_t message_id;
  int32_t fid;
  int32_t flags;
  int32_t extended_flags;
  int32_t sid;
  int32_t material;
};

struct ProtoMisc {
  int32_t pid;
  int32_t message_id;
  int32_t fid;
  int32_t light_radius;
  int32_t light_intensity;
  int32_t flags;
  int32_t extended_flags;
};

// A prototype: the record of its type (by pid >> 24); the first three words
// are common to all.
union Proto {
  struct {
    int32_t pid;
    int32_t message_id;
    int32_t fid;
  } any;
  ProtoItem item;
  ProtoCritter critter;
  ProtoScenery scenery;
  ProtoWall wall;
  ProtoTile tile;
  ProtoMisc misc;
};

// Common fields of any type (tiles have no light and misc no script:
// 0 and -1 are read for those).
int32_t proto_flags(const Proto* proto);
int32_t proto_extended_flags(const Proto* proto);
int32_t proto_sid(const Proto* proto);
int32_t proto_light_radius(const Proto* proto);
int32_t proto_light_intensity(const Proto* proto);

// The player's built-in prototype, outside the cache.
extern Proto proto_player;
// The text of a name that cannot be had.
extern const char* proto_missing_name;

int proto_init();
// New-game step.
// interim: no prototypes are kept yet.
void proto_reset();
// Shutdown step.
// interim: no prototypes are kept yet.
void proto_exit();
// 1 between proto_init (or proto_reset) and proto_exit.
int proto_started();

// The record size of a type, 0 for types 6..10.
int proto_size(int type);
// The type's folder name: "items", "critters" ...; null outside 0..5.
const char* proto_type_folder(int type);

int proto_get_file_name(int pid, char* name, int size);
int proto_load(int pid, Proto** proto);
int proto_read(Proto* proto, XFile* stream);
int proto_write(const Proto* proto, XFile* stream);
int proto_save(int pid);
void proto_count_lists();
int proto_new(int* pid, int type);
int proto_copy(int source_pid, int target_pid);
int proto_make_path(char* path, int size, int pid);
int proto_list_contains(int pid, const char* name, int* count);
int proto_list_append(int pid, char* name, int size);
int proto_read_quad(int32_t* values, int size, XFile* stream);
int proto_write_quad(const int32_t* values, int size, XFile* stream);

// Defaults of new records.
void proto_item_init(Proto* proto, int pid);
int proto_critter_init(Proto* proto, int pid);
void proto_scenery_init(Proto* proto, int pid);
void proto_wall_init(Proto* proto, int pid);
void proto_tile_init(Proto* proto, int pid);
void proto_misc_init(Proto* proto, int pid);
void proto_item_subdata_init(Proto* proto, int type);
void proto_scenery_subdata_init(Proto* proto, int type);

const char* proto_get_name(int pid);
const char* proto_get_description(int pid);
const char* proto_get_msg(int pid, int offset);
int proto_action_can_use(int pid);
int proto_action_can_use_on(int pid);
int proto_action_can_talk_to(int pid);
int proto_action_can_pick_up(int pid);
int proto_action_can_look_at(int pid);
int proto_subtype_matches(const Proto* proto, int subtype);

// proto_data_member results.
constexpr int kProtoDataInt = 1;
constexpr int kProtoDataString = 2;
union ProtoDataValue {
  int32_t integer;
  const char* text;
};
int proto_data_member(int pid, int member, ProtoDataValue* value);

// Instance data. Ladders read from a map file of version 19 (the map being
// read, map_file_version) hold only their destination.
int proto_read_pud(Object* object, XFile* stream);
int proto_write_pud(const Object* object, XFile* stream);
int proto_instance_init(Object* object);
void proto_instance_clear(Object* object);

int proto_dude_init(const char* path);
int proto_dude_update_art();
void proto_dude_reset();

// The prototype module's own messages ("proto.msg").
MessageList* proto_message_list();
