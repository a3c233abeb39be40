// Prototypes: every type and subtype of the sample read and written back
// byte for byte, damaged and mismatched files, defaults of new prototypes,
// names and script members, instance data, and the per-type cache.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "tools/sample/protos.h"
#include "world/object.h"
#include "world_fixture.h"

namespace {

namespace fs = std::filesystem;

// Checks the prototype module against sample data on disk: records are loaded by proto_ptr,
// compared field by field or byte for byte, damaged, edited, saved and evicted. A pid carries the
// type in its top byte and the line of that type's list below it, and pro_path turns it into the
// file to replace. Loaded records stay in a cache for their type, so a test that rewrites a file
// already read has to clear the cache first, and an edit made through the returned pointer changes
// the cached record. Instance data is checked separately, by writing it and reading it back.
std::vector<uint8_t> read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The top byte picks the folder and the low 24 bits the name: 0x2000003 gives 00000003.pro in the
// folder of type 2.
fs::path pro_path(const fs::path& data, int32_t pid) {
  char name[16];
  snprintf(name, sizeof(name), "%08d.pro", pid & 0xFFFFFF);
  return data / "proto" / sample::pro_folder(pid >> 24) / name;
}

class ProtoTest : public WorldTest {
 protected:
  // The bytes proto_write gives for a cached prototype.
  std::vector<uint8_t> written(const Proto* proto) {
    // Writes through the game's own file layer, whose relative names land in data_. The close has
    // to come before the read, or buffered bytes could be missing.
    XFile* out = db_fopen("written.pro", "wb");
    EXPECT_NE(out, nullptr);
    EXPECT_EQ(proto_write(proto, out), 0);
    db_fclose(out);
    return read_bytes(data_ / "written.pro");
  }
  // Replaces the whole file, so a shorter record leaves no tail of the old one. A record already
  // cached is not touched by it.
  void put_file(int32_t pid, const std::vector<uint8_t>& bytes) {
    std::ofstream out(pro_path(data_, pid), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
};

TEST_F(ProtoTest, EverySampleFileReadsAndWritesBackByteForByte) {
  for (const sample::SampleProto& s : sample::sample_protos()) {
    const int32_t pid = sample::sample_pid(s.type, s.line);
    Proto* proto;
    ASSERT_EQ(proto_ptr(pid, &proto), 0) << std::hex << pid;
    EXPECT_EQ(proto->any.pid, pid);
    EXPECT_EQ(proto->any.message_id, 100 * s.line);
    EXPECT_EQ(proto->any.fid, s.fields[2].value);
    // Writing what was read must give the original bytes, which catches a field that is skipped,
    // swapped or read at the wrong width.
    EXPECT_EQ(written(proto), sample::pro_bytes(s)) << std::hex << pid;
    EXPECT_STREQ(proto_get_name(pid), s.name.c_str());
    EXPECT_STREQ(proto_get_description(pid), s.description.c_str());
  }
}

TEST_F(ProtoTest, FieldsLandInTheirRecordPlaces) {
  Proto* p;
  ASSERT_EQ(proto_ptr(sample::kSamplePistol, &p), 0);
  EXPECT_EQ(p->item.type, kItemTypeWeapon);
  EXPECT_EQ(p->item.weight, 3);
  EXPECT_EQ(p->item.cost, 150);
  EXPECT_EQ(p->item.inventory_fid, 0x7000002);
  EXPECT_EQ(p->item.sound_id, '0');
  EXPECT_EQ(p->item.data.weapon.animation_code, 5);
  EXPECT_EQ(p->item.data.weapon.max_range1, 12);
  EXPECT_EQ(p->item.data.weapon.ammo_pid, sample::kSampleDarts);
  EXPECT_EQ(p->item.data.weapon.max_ammo, 6);
  EXPECT_EQ(p->item.data.weapon.sound_code, 'D');
  ASSERT_EQ(proto_ptr(sample::kSampleCoat, &p), 0);
  EXPECT_EQ(p->item.data.armor.armor_class, 5);
  EXPECT_EQ(p->item.data.armor.damage_resistance[6], 20);
  EXPECT_EQ(p->item.data.armor.damage_threshold[6], 2);
  EXPECT_EQ(p->item.data.armor.perk, -1);
  EXPECT_EQ(p->item.data.armor.female_fid, 0x1000001);
  ASSERT_EQ(proto_ptr(sample::kSampleTonic, &p), 0);
  EXPECT_EQ(p->item.data.drug.stat[0], 2);
  EXPECT_EQ(p->item.data.drug.duration1, 60);
  EXPECT_EQ(p->item.data.drug.duration2, 120);
  EXPECT_EQ(p->item.data.drug.addiction_chance, 10);
  EXPECT_EQ(p->item.data.drug.withdrawal_effect, -1);
  ASSERT_EQ(proto_ptr(sample::kSampleCell, &p), 0);
  EXPECT_EQ(p->item.data.misc.charges, 5);
  ASSERT_EQ(proto_ptr(sample::kSampleBot, &p), 0);
  EXPECT_EQ(p->critter.head_fid, -1);
  EXPECT_EQ(p->critter.ai_packet, 7);
  EXPECT_EQ(p->critter.team, 2);
  EXPECT_EQ(p->critter.data.base_stats[0], 5);
  EXPECT_EQ(p->critter.data.bonus_stats[7], 5);
  // Entries deep in the arrays and the fields behind them are checked, since one word too few or
  // too many would shift what follows.
  EXPECT_EQ(p->critter.data.skills[17], 2);
  EXPECT_EQ(p->critter.data.experience, 45);
  EXPECT_EQ(p->critter.data.kill_type, 3);
  EXPECT_EQ(p->critter.data.damage_type, 2);
  ASSERT_EQ(proto_ptr(sample::kSampleStairs, &p), 0);
  EXPECT_EQ(p->scenery.type, kSceneryTypeStairs);
  EXPECT_EQ(p->scenery.material, 2);
  EXPECT_EQ(p->scenery.sound_id, 'A');
  // A packed destination: 1 in the bits from 29 up, 2 in bits 26 to 28 and 20100 in the low 26
  // bits.
  EXPECT_EQ(p->scenery.data.first, (1 << 29) | (2 << 26) | 20100);
  EXPECT_EQ(p->scenery.data.second, 3);
  ASSERT_EQ(proto_ptr(sample::kSampleWallNs, &p), 0);
  EXPECT_EQ(p->wall.extended_flags, 0x8000000);
  EXPECT_EQ(p->wall.material, 3);
  ASSERT_EQ(proto_ptr(sample::kSampleFloor, &p), 0);
  EXPECT_EQ(p->tile.sid, -1);
  EXPECT_EQ(p->tile.material, 3);
  ASSERT_EQ(proto_ptr(sample::kSampleExitGrid, &p), 0);
  EXPECT_EQ(p->misc.flags, 0x10);
}

TEST_F(ProtoTest, ShortAndMismatchedFilesAreRefused) {
  const std::vector<uint8_t> pistol =
      sample::pro_bytes(*sample::sample_proto(sample::kSamplePistol));
  ASSERT_EQ(pistol.size(), 122u);
  std::vector<uint8_t> cut(pistol.begin(), pistol.end() - 1);
  put_file(sample::kSamplePistol, cut);
  Proto* p;
  testsupport::DebugCapture log;
  EXPECT_EQ(proto_ptr(sample::kSamplePistol, &p), -1);
  EXPECT_EQ(p, nullptr);
  // The half-read record did not stay behind.
  EXPECT_EQ(proto_cached_count(kObjTypeItem), 0);
  put_file(sample::kSamplePistol, pistol);
  EXPECT_EQ(proto_ptr(sample::kSamplePistol, &p), 0);

  // A critter file without its last word reads the damage type as 0; one
  // word shorter fails.
  std::vector<uint8_t> bot = sample::pro_bytes(*sample::sample_proto(sample::kSampleBot));
  ASSERT_EQ(bot.size(), 416u);
  put_file(sample::kSampleBot, std::vector<uint8_t>(bot.begin(), bot.end() - 4));
  ASSERT_EQ(proto_ptr(sample::kSampleBot, &p), 0);
  EXPECT_EQ(p->critter.data.damage_type, 0);
  EXPECT_EQ(p->critter.data.kill_type, 3);
  // The first load is cached; without clearing, the shorter file would never be opened and the
  // call would succeed.
  proto_clear_all_caches();
  put_file(sample::kSampleBot, std::vector<uint8_t>(bot.begin(), bot.end() - 8));
  EXPECT_EQ(proto_ptr(sample::kSampleBot, &p), -1);

  // A critter's file in the items list: the type in the file is not the
  // list's.
  put_file(sample::kSampleCrate, bot);
  log.clear();
  EXPECT_EQ(proto_ptr(sample::kSampleCrate, &p), -1);
  EXPECT_NE(log.text().find("another type"), std::string::npos);
  EXPECT_EQ(proto_cached_count(kObjTypeItem), 0);
  EXPECT_EQ(proto_cached_count(kObjTypeCritter), 0);

  // An item of an unknown subtype.
  std::vector<uint8_t> odd = pistol;
  // Words are big-endian, so byte 35 is the low byte of the word at 32, which holds the subtype.
  odd[35] = 9;
  put_file(sample::kSampleSpanner, odd);
  EXPECT_EQ(proto_ptr(sample::kSampleSpanner, &p), -1);

  // A missing file.
  fs::remove(pro_path(data_, sample::kSampleKey));
  log.clear();
  EXPECT_EQ(proto_ptr(sample::kSampleKey, &p), -1);
  EXPECT_NE(log.text().find("\nError: Can't fopen proto!\n"), std::string::npos);
}

TEST_F(ProtoTest, PidsOutsideTheListsFindNothing) {
  Proto* p;
  // One more than the lines, as numbers start at 1: item pids run from 1 to 467, and 468 is the
  // first one out.
  EXPECT_EQ(proto_max_entries(kObjTypeItem), 468);  // 467 lines
  EXPECT_EQ(proto_max_entries(kObjTypeMisc), 27);   // 26 lines
  // Besides -1, number 0 and numbers past the list, these include types that do not exist; the
  // cast keeps the top bit set, which makes that pid negative.
  const int32_t bad[] = {-1,        0,          468,        0x10001E1,
                         0x6000001, 0x7F000001, 0x0A000001, static_cast<int32_t>(0xFF000001u)};
  for (int32_t pid : bad) {
    // Starts as a valid pointer, so a null afterwards proves that the failing call cleared it.
    p = &proto_player;
    EXPECT_EQ(proto_ptr(pid, &p), -1) << std::hex << pid;
    EXPECT_EQ(p, nullptr);
  }
  // The player's pid is answered with the fixed proto_player record, so nothing is loaded and the
  // critter cache stays empty.
  ASSERT_EQ(proto_ptr(kDudePid, &p), 0);
  EXPECT_EQ(p, &proto_player);
  EXPECT_EQ(proto_cached_count(kObjTypeCritter), 0);
  char name[32];
  EXPECT_EQ(proto_get_file_name(0x3, name, sizeof(name)), 0);
  EXPECT_STREQ(name, "00000003.pro");
  // The list line's comment after the blank is cut.
  EXPECT_EQ(proto_get_file_name(0x2000002, name, sizeof(name)), 0);
  EXPECT_STREQ(name, "00000002.pro");
  EXPECT_EQ(proto_get_file_name(0x3000004, name, sizeof(name)), -1);  // 3 walls
  EXPECT_EQ(proto_get_file_name(-1, name, sizeof(name)), -1);
  EXPECT_EQ(proto_get_file_name(0x3, nullptr, 0), -1);
}

TEST_F(ProtoTest, SaveWritesTheCachedRecordBack) {
  Proto* p;
  ASSERT_EQ(proto_ptr(sample::kSampleBot, &p), 0);
  // proto_ptr hands out the cached record itself, so this edit is what proto_save writes.
  p->critter.team = 9;
  ASSERT_EQ(proto_save(sample::kSampleBot), 0);
  std::vector<uint8_t> expected = sample::pro_bytes(*sample::sample_proto(sample::kSampleBot));
  // The team is the big-endian word at 40 to 43, so 9 shows in its last byte and the other 415
  // bytes stay as they were.
  expected[43] = 9;
  EXPECT_EQ(read_bytes(pro_path(data_, sample::kSampleBot)), expected);
  // Forces a read from disk; the cached record would show 9 even if nothing had been saved.
  proto_clear_all_caches();
  ASSERT_EQ(proto_ptr(sample::kSampleBot, &p), 0);
  EXPECT_EQ(p->critter.team, 9);
}

TEST_F(ProtoTest, NewPrototypesTakeTheirDefaults) {
  int pid;
  Proto* p;
  ASSERT_EQ(proto_new(&pid, kObjTypeItem), 0);
  // The new item takes the first free number, 468, which raises the bound to 469 and gives message
  // id 100 * 468 = 46800.
  EXPECT_EQ(pid, 468);
  EXPECT_EQ(proto_max_entries(kObjTypeItem), 469);
  ASSERT_EQ(proto_ptr(pid, &p), 0);
  EXPECT_EQ(p->item.message_id, 46800);
  EXPECT_EQ(p->item.flags, static_cast<int32_t>(0xA0000008u));
  EXPECT_EQ(p->item.extended_flags, 0xA000);
  EXPECT_EQ(p->item.type, kItemTypeMisc);
  EXPECT_EQ(p->item.data.misc.power_type_pid, -1);
  EXPECT_EQ(p->item.data.misc.power_type, 20);
  EXPECT_EQ(p->item.weight, 10);
  EXPECT_EQ(p->item.inventory_fid, -1);
  EXPECT_EQ(p->item.sound_id, '0');
  EXPECT_EQ(p->item.material, 1);

  struct SubCase {
    int type;
    int32_t ext_added;
  };
  const SubCase subs[] = {{kItemTypeArmor, 0},
                          {kItemTypeContainer, kProtoCanUse},
                          {kItemTypeDrug, kProtoCanUseOn},
                          {kItemTypeWeapon, 0},
                          {kItemTypeAmmo, 0},
                          {kItemTypeKey, kProtoCanUseOn}};
  for (const SubCase& c : subs) {
    // The subtype's flags are added to what is there, so the word is zeroed each time; otherwise
    // the flags of earlier subtypes would pile up.
    p->item.extended_flags = 0;
    proto_item_subdata_init(p, c.type);
    EXPECT_EQ(p->item.extended_flags, c.ext_added) << c.type;
  }
  // Each subtype's fields are checked right after its own init, as one record is turned into one
  // subtype after another.
  proto_item_subdata_init(p, kItemTypeContainer);
  EXPECT_EQ(p->item.data.container.capacity, 250);
  proto_item_subdata_init(p, kItemTypeAmmo);
  EXPECT_EQ(p->item.data.ammo.quantity, 20);
  EXPECT_EQ(p->item.data.ammo.damage_divisor, 1);
  proto_item_subdata_init(p, kItemTypeWeapon);
  EXPECT_EQ(p->item.data.weapon.ammo_pid, -1);
  EXPECT_EQ(p->item.data.weapon.max_ammo, 0);

  ASSERT_EQ(proto_new(&pid, kObjTypeCritter), 0);
  ASSERT_EQ(proto_ptr(pid, &p), 0);
  EXPECT_EQ(p->critter.flags, 0x20000000);
  EXPECT_EQ(p->critter.extended_flags, 0x6000);
  EXPECT_EQ(p->critter.data.experience, 60);
  EXPECT_EQ(p->critter.head_fid, -1);
  EXPECT_EQ(p->critter.ai_packet, 1);
  EXPECT_EQ(p->critter.team, 1);

  ASSERT_EQ(proto_new(&pid, kObjTypeScenery), 0);
  ASSERT_EQ(proto_ptr(pid, &p), 0);
  EXPECT_EQ(p->scenery.type, kSceneryTypeGeneric);
  EXPECT_EQ(p->scenery.extended_flags, 0x2000);
  proto_scenery_subdata_init(p, kSceneryTypeStairs);
  EXPECT_EQ(p->scenery.data.first, -1);
  EXPECT_EQ(p->scenery.data.second, -1);
  EXPECT_EQ(p->scenery.extended_flags, 0x2000 | kProtoCanUse);

  ASSERT_EQ(proto_new(&pid, kObjTypeWall), 0);
  ASSERT_EQ(proto_ptr(pid, &p), 0);
  EXPECT_EQ(p->wall.extended_flags, 0x2000);
  EXPECT_EQ(p->wall.material, 1);
  ASSERT_EQ(proto_new(&pid, kObjTypeMisc), 0);
  ASSERT_EQ(proto_ptr(pid, &p), 0);
  EXPECT_EQ(p->misc.flags, 0);
  EXPECT_EQ(p->misc.message_id, 100 * (pid & 0xFFFFFF));
  // The three sample walls make the new wall number 4. Copying onto it replaces its default flags
  // 0x2000 with the source's 0x8000000, but the target keeps its own pid; copying a wall onto
  // scenery is refused.
  EXPECT_EQ(proto_copy(sample::kSampleWallNs, 0x3000004), 0);
  ASSERT_EQ(proto_ptr(0x3000004, &p), 0);
  EXPECT_EQ(p->wall.pid, 0x3000004);
  EXPECT_EQ(p->wall.extended_flags, 0x8000000);
  EXPECT_EQ(proto_copy(sample::kSampleWallNs, sample::kSampleTree), -1);
}

TEST_F(ProtoTest, NamesActionsAndScriptMembers) {
  EXPECT_STREQ(proto_missing_name, "Nothing");
  EXPECT_STREQ(proto_get_name(0x7000001), "Nothing");
  EXPECT_EQ(proto_action_can_pick_up(sample::kSamplePistol), 1);
  Proto* crate;
  ASSERT_EQ(proto_ptr(sample::kSampleCrate, &crate), 0);
  // Changes the cached record in place: for the crate the answer follows the flag. The flag is put
  // back before the checks below.
  crate->item.extended_flags &= ~kProtoCanPickUp;
  EXPECT_EQ(proto_action_can_pick_up(sample::kSampleCrate), 0);
  crate->item.extended_flags |= kProtoCanPickUp;
  EXPECT_EQ(proto_action_can_pick_up(sample::kSampleCrate), 1);
  EXPECT_EQ(proto_action_can_pick_up(sample::kSampleTree), 0);
  EXPECT_EQ(proto_action_can_use(sample::kSampleCrate), 1);
  EXPECT_EQ(proto_action_can_use(sample::kSampleDoor), 1);
  EXPECT_EQ(proto_action_can_use(sample::kSampleTree), 0);
  EXPECT_EQ(proto_action_can_use_on(sample::kSampleTonic), 1);
  EXPECT_EQ(proto_action_can_talk_to(sample::kSampleBot), 1);
  EXPECT_EQ(proto_action_can_talk_to(sample::kSampleTree), 0);
  EXPECT_EQ(proto_action_can_use(-1), 0);

  // kind is the expected return value; error tells whether the call should log that it has no such
  // member. The two are separate: an unanswered member still returns kProtoDataInt with 0.
  struct Case {
    int32_t pid;
    int member;
    int kind;
    int32_t integer;
    const char* text;
    bool error;
  };
  // One member number means different things by type: 9 is the subtype for the tree and the
  // material for the wall, and is unanswered for the critter. 555 gives 12 for the pistol, as
  // max_range1 does, and is unanswered for the darts. Type 7 gives -1 and logs nothing.
  const Case cases[] = {
      {sample::kSampleMarker, 2, kProtoDataString, 0, "A marker for the map's maker.", false},
      {sample::kSampleMarker, 1, kProtoDataString, 0, "Marker", false},
      {sample::kSampleMarker, 6, kProtoDataInt, 0x10, nullptr, false},
      {sample::kSampleMarker, 8, kProtoDataInt, 0, nullptr, true},
      {sample::kSampleBot, 9, kProtoDataInt, 0, nullptr, true},
      {sample::kSampleBot, 10, kProtoDataInt, -1, nullptr, false},
      {sample::kSampleBot, 11, kProtoDataInt, 0, nullptr, false},
      {sample::kSamplePistol, 555, kProtoDataInt, 12, nullptr, false},
      {sample::kSampleDarts, 555, kProtoDataInt, 0, nullptr, true},
      {sample::kSampleDarts, 14, kProtoDataInt, 20, nullptr, false},
      {sample::kSampleTree, 9, kProtoDataInt, kSceneryTypeGeneric, nullptr, false},
      {sample::kSampleWallNs, 9, kProtoDataInt, 3, nullptr, false},
      {sample::kSampleFloor, 4, kProtoDataInt, 0, nullptr, true},
      {sample::kSampleFloor, 3, kProtoDataInt, 0x4000000, nullptr, false},
      {0x7000001, 0, -1, 0, nullptr, false},
  };
  for (const Case& c : cases) {
    testsupport::DebugCapture log;
    ProtoDataValue value;
    EXPECT_EQ(proto_data_member(c.pid, c.member, &value), c.kind) << c.pid << " " << c.member;
    if (c.kind == kProtoDataString) {
      EXPECT_STREQ(value.text, c.text);
    } else if (c.kind == kProtoDataInt) {
      EXPECT_EQ(value.integer, c.integer) << c.pid << " " << c.member;
    }
    EXPECT_EQ(log.text().find("Unimp'd data member") != std::string::npos, c.error)
        << c.pid << " " << c.member;
  }
}

TEST_F(ProtoTest, CacheKeepsAtMost512BeforeFreeingTheOldestBlock) {
  // 530 misc prototypes, each in its own file.
  const sample::SampleProto& marker = *sample::sample_proto(sample::kSampleMarker);
  std::string list;
  for (int line = 1; line <= 530; ++line) {
    sample::SampleProto p = marker;
    // Keeps pid, line and file name in step, so that each list line leads to a record of its own.
    p.fields[0].value = 0x5000000 | line;
    p.line = line;
    put_file(p.fields[0].value, sample::pro_bytes(p));
    char name[16];
    snprintf(name, sizeof(name), "%08d.pro\n", line);
    list += name;
  }
  {
    // The scope closes the stream, so the list is on disk before proto_count_lists reads it;
    // without that count the numbers past 26 would be out of range.
    std::ofstream out(data_ / "proto" / "misc" / "misc.lst", std::ios::trunc);
    out << list;
  }
  proto_count_lists();
  EXPECT_EQ(proto_max_entries(kObjTypeMisc), 531);
  Proto* p;
  for (int line = 1; line <= 513; ++line) ASSERT_EQ(proto_ptr(0x5000000 | line, &p), 0);
  EXPECT_EQ(proto_cached_count(kObjTypeMisc), 513);
  // Blocks hold 16 records: 32 * 16 = 512, so record 513 opens the 33rd block.
  EXPECT_EQ(proto_block_count(kObjTypeMisc), 33);
  testsupport::DebugCapture log;
  // With more than 512 records cached, the next load first frees the oldest block, which logs ^:
  // 513 - 16 + 1 = 498 remain.
  ASSERT_EQ(proto_ptr(0x5000000 | 514, &p), 0);
  EXPECT_EQ(log.text(), "^");
  EXPECT_EQ(proto_cached_count(kObjTypeMisc), 513 - 16 + 1);
  // A hit costs nothing; the freed ones are read again.
  log.clear();
  ASSERT_EQ(proto_ptr(0x5000000 | 17, &p), 0);
  EXPECT_EQ(log.text(), "");
  ASSERT_EQ(proto_ptr(0x5000000 | 1, &p), 0);
  EXPECT_EQ(p->any.pid, 0x5000001);

  // Removing: a hole is filled by the last record; the last block goes
  // when it empties.
  proto_clear_type_cache(kObjTypeMisc);
  EXPECT_EQ(proto_block_count(kObjTypeMisc), 0);
  ASSERT_EQ(proto_ptr(0x5000001, &p), 0);
  EXPECT_EQ(proto_remove(0x5000001), 0);
  EXPECT_EQ(proto_block_count(kObjTypeMisc), 0);
  // Seventeen records fill one block and start another. Removing 3 moves record 17 into its slot,
  // which empties the second block: 1 block and 16 records.
  for (int line = 1; line <= 17; ++line) ASSERT_EQ(proto_ptr(0x5000000 | line, &p), 0);
  EXPECT_EQ(proto_remove(0x5000003), 0);
  EXPECT_EQ(proto_block_count(kObjTypeMisc), 1);
  EXPECT_EQ(proto_cached_count(kObjTypeMisc), 16);
  EXPECT_EQ(proto_remove(0x5000003), -1);
  // 0x11 is 17, the record that was moved; lookups must follow it to its new slot.
  ASSERT_EQ(proto_ptr(0x5000011, &p), 0);
  EXPECT_EQ(p->any.pid, 0x5000011);
  // A removed record is read anew, never found where it was.
  ASSERT_EQ(proto_ptr(0x5000003, &p), 0);
  EXPECT_EQ(p->any.pid, 0x5000003);
  EXPECT_EQ(proto_cached_count(kObjTypeMisc), 17);
}

TEST_F(ProtoTest, FindArtMatchReturnsTheFirstAndReportsDuplicates) {
  testsupport::DebugCapture log;
  // Walls 1..3 hold three different fids.
  EXPECT_EQ(proto_find_art_match(0x3000001), sample::kSampleWallNs);
  EXPECT_EQ(log.text(), "");
  // The items' fids: spanner, pistol, key and more share index 2; each
  // after the first is reported.
  EXPECT_EQ(proto_find_art_match(0x0000002), sample::kSampleSpanner);
  // Counted from the sample, so the check survives new items. More than two are required, so that
  // at least two duplicates are reported.
  size_t sharing = 0;
  for (const sample::SampleProto& s : sample::sample_protos()) {
    if (s.type == kObjTypeItem && s.fields[2].value == 0x0000002) ++sharing;
  }
  ASSERT_GT(sharing, 2u);
  size_t count = 0;
  for (size_t at = 0; (at = log.text().find("duplicate fid", at)) != std::string::npos; ++at) {
    ++count;
  }
  EXPECT_EQ(count, sharing - 1);
  EXPECT_EQ(proto_find_art_match(-1), -1);
}

TEST_F(ProtoTest, InstanceDataFollowsThePrototype) {
  struct Case {
    int32_t pid;
    int32_t first;
    int32_t second;
  };
  // The two expected words, read through the item view even for scenery. The stairs hold their
  // prototype's pair the other way round: the prototype has the packed destination first and 3
  // second, the object 3 first.
  const Case cases[] = {
      {sample::kSamplePistol, 6, sample::kSampleDarts},
      {sample::kSampleDarts, 24, 0},
      {sample::kSampleCell, 5, 0},
      {sample::kSampleKey, 3, 0},
      {sample::kSampleDoor, 0x4, 0},
      {sample::kSampleStairs, 3, (1 << 29) | (2 << 26) | 20100},
      {sample::kSampleLift, 1, 2},
      {sample::kSampleLadderUp, 0, (1 << 29) | 20300},
  };
  for (const Case& c : cases) {
    Object* o;
    ASSERT_EQ(obj_pid_new(&o, c.pid), 0);
    EXPECT_EQ(o->data.item.first, c.first) << std::hex << c.pid;
    EXPECT_EQ(o->data.item.second, c.second) << std::hex << c.pid;
    // Written and read back: the same words.
    XFile* out = db_fopen("pud.bin", "wb");
    ASSERT_EQ(proto_write_pud(o, out), 0);
    db_fclose(out);
    Object back;
    obj_clear_record(&back);
    // The pid has to be set before reading, since it tells proto_read_pud which words follow.
    back.pid = c.pid;
    XFile* in = db_fopen("pud.bin", "rb");
    ASSERT_EQ(proto_read_pud(&back, in), 0);
    // End of file here shows that reading took exactly as many bytes as writing gave.
    EXPECT_EQ(db_fgetc(in), -1);  // every word read
    db_fclose(in);
    EXPECT_EQ(back.data.item.first, c.first);
    EXPECT_EQ(back.data.item.second, c.second);
    obj_destroy(o, nullptr);
  }
  Object* grid;
  ASSERT_EQ(obj_pid_new(&grid, sample::kSampleExitGrid), 0);
  EXPECT_EQ(grid->data.exit_grid.map, -1);
  EXPECT_EQ(grid->data.exit_grid.tile, -1);
  Object* bot;
  ASSERT_EQ(obj_pid_new(&bot, sample::kSampleBot), 0);
  EXPECT_EQ(bot->data.critter.combat.ai_packet, 7);
  EXPECT_EQ(bot->data.critter.combat.team, 2);
  EXPECT_EQ(bot->data.critter.combat.who_hit_me, nullptr);
}

TEST_F(ProtoTest, UnsetUpdatedFlagsReadAsZeroWithANote) {
  // Inventory count, capacity, array word, updated_flags, then the key code.
  std::vector<uint8_t> bytes;
  for (uint32_t w : {0u, 0u, 0u, 0xCCCCCCCCu, 7u}) sample::put_be32(bytes, w);
  {
    std::ofstream out(data_ / "pud.bin", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  Object o;
  obj_clear_record(&o);
  o.pid = sample::kSampleKey;
  testsupport::DebugCapture log;
  XFile* in = db_fopen("pud.bin", "rb");
  ASSERT_EQ(proto_read_pud(&o, in), 0);
  db_fclose(in);
  // 0xCCCCCCCC is replaced by 0 with a note, and the next word still lands in its place as 7.
  EXPECT_EQ(o.updated_flags, 0);
  EXPECT_EQ(o.data.item.first, 7);
  EXPECT_NE(log.text().find("\nNote: Reading pud: updated_flags was un-Set!"), std::string::npos);
  // Cut short: -1.
  bytes.resize(bytes.size() - 1);
  {
    std::ofstream out(data_ / "pud.bin", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  in = db_fopen("pud.bin", "rb");
  EXPECT_EQ(proto_read_pud(&o, in), -1);
  db_fclose(in);
}

}  // namespace

namespace {

TEST_F(ProtoTest, ListsForEditing) {
  int count = 0;
  // Mind the results: -1 means found, with the line in count; 0 means absent, with count -1; -2
  // means the type has no list.
  EXPECT_EQ(proto_list_contains(sample::kSampleTree, "00000003", &count), -1);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(proto_list_contains(sample::kSampleTree, "00004242", &count), 0);
  EXPECT_EQ(count, -1);
  // Appending a name the list holds takes the next free number; the line is the next one (the
  // list runs to the lift stub at line 1293, its fixtures' lines naming one file).
  char name[16] = "00000006";
  ASSERT_EQ(proto_list_append(0x2000006, name, sizeof(name)), 0);
  EXPECT_STREQ(name, "00000010");
  EXPECT_EQ(proto_list_contains(sample::kSampleTree, "00000010", &count), -1);
  // The new line is 1293 + 1 = 1294. After the lists are counted again the bound is one higher,
  // 1295.
  EXPECT_EQ(count, 1294);
  proto_count_lists();
  EXPECT_EQ(proto_max_entries(kObjTypeScenery), 1295);
  EXPECT_EQ(proto_list_contains(0x7000001, "x", &count), -2);
}

}  // namespace

namespace {

TEST_F(ProtoTest, StartUpNeedsThePatchFolderAndTheTexts) {
  // The fixture has already started the module, so it is shut down first to try proto_init from
  // scratch.
  proto_exit();
  EXPECT_EQ(proto_started(), 0);
  config_set_string(&game_config, "system", "master_patches", "");
  config_exit(&game_config);
  // The configuration starts anew without the patch folder. The language is set again so that the
  // folder is what is missing.
  config_init(&game_config);
  config_set_string(&game_config, "system", "language", "english");
  EXPECT_EQ(proto_init(), -1);
  // With the folder named, one missing text is now enough to fail the start.
  config_set_string(&game_config, "system", "master_patches", "data");
  fs::remove(data_ / "text" / "english" / "game" / "pro_wall.msg");
  testsupport::DebugCapture log;
  EXPECT_EQ(proto_init(), -1);
  EXPECT_NE(log.text().find("\nError: Loading proto message files!"), std::string::npos);
  // The patch folder's prototype folders are made in it, not in a folder
  // of its name inside it.
  EXPECT_TRUE(fs::is_directory(data_ / "proto" / "critters"));
  EXPECT_TRUE(fs::is_directory(data_ / "proto" / "items"));
  EXPECT_FALSE(fs::exists(data_ / "data"));
}

}  // namespace
