// Object records: a map's object block with nested inventories written and
// read back byte for byte, the repairs made while reading, hostile counts,
// depths, tiles and rotations, and the player's saved-game block.
#include "world/object_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "rules/item.h"
#include "tools/sample/protos.h"
#include "world/object_query.h"
#include "world_fixture.h"

namespace {

namespace fs = std::filesystem;
// Exercises the object reader and writer through real files in the data folder. Hand-made blocks
// are built word by word in big-endian order with put_record and put_be32, stored with put_bytes,
// loaded through load_block or obj_read_record, and judged by the objects then found on the map,
// by the bytes of a second save or by the debug log. The map file header is shared state that the
// reader consults, so tests of versions and flags set it before they read. A block is a total,
// then for elevations 0, 1 and 2 a count followed by that many top-level records.
constexpr int kCentre = 20100;

class ObjectFileTest : public WorldTest {
 protected:
  // The header set by map_set_file_header outlives a test, so version 20 with no flags is put back
  // here. Otherwise the version 19 or saved-copy flag of one test would change how the next one
  // reads its records.
  void TearDown() override {
    map_set_file_header(20, 0);
    WorldTest::TearDown();
  }
  // Makes an object and hands it to an owner's inventory. It is disconnected first, so that it is
  // held by its owner and does not also stay where make() left it.
  Object* carried(Object* owner, int pid, int quantity) {
    Object* o = make(pid);
    obj_disconnect(o, nullptr);
    EXPECT_EQ(item_add(owner, o, quantity), 0);
    return o;
  }
  std::vector<uint8_t> bytes(const char* name) {
    std::ifstream in(data_ / name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  // Truncating matters because tests reuse one file name for several cases: without it a short
  // block would keep the tail of a longer one written before it.
  void put_bytes(const char* name, const std::vector<uint8_t>& data) {
    std::ofstream out(data_ / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), data.size());
  }
  // The file is closed before the result is returned, on failure too, so bytes() can read all that
  // was written. The null check is an EXPECT because a gtest ASSERT cannot be used in a function
  // that returns a value.
  int save_block(const char* name) {
    XFile* out = db_fopen(name, "wb");
    EXPECT_NE(out, nullptr);
    const int result = obj_save_all(out);
    db_fclose(out);
    return result;
  }
  int load_block(const char* name) {
    XFile* in = db_fopen(name, "rb");
    EXPECT_NE(in, nullptr);
    const int result = obj_load_all(in);
    db_fclose(in);
    return result;
  }
  // A small map: objects on three elevations, critters naming each other,
  // a crate holding a crate holding darts.
  void build_map() {
    Object* tree = put(sample::kSampleTree, kCentre);
    tree->x = 3;
    tree->frame = 1;
    put(sample::kSampleWallEw, kCentre + 1, 1);
    Object* a = put(sample::kSampleBot, kCentre + 2, 2);
    Object* b = put(sample::kSampleBot, kCentre + 3, 2);
    // The two cids must differ: a saved record names its attacker by cid, and the load has to find
    // a, not b, from the number 7.
    a->cid = 7;
    b->cid = 8;
    b->data.critter.combat.who_hit_me = a;
    b->data.critter.hp = 12;
    // Two levels of nesting: the crate holds an inner crate and a pistol, and the inner crate
    // holds 30 darts. None of these carried objects count in the block's totals, which cover
    // top-level records.
    Object* crate = put(sample::kSampleCrate, kCentre + 200);
    Object* inner = carried(crate, sample::kSampleCrate, 1);
    carried(inner, sample::kSampleDarts, 30);
    carried(crate, sample::kSamplePistol, 1);
    Object* grid = put(sample::kSampleExitGrid, kCentre + 400);
    grid->data.exit_grid.map = 5;
    grid->data.exit_grid.tile = 12345;
    // The seventh object placed, and the one the writer must leave out, so the total saved is 6.
    Object* skipped = put(sample::kSampleTree, kCentre + 600);
    skipped->flags |= kObjectNoSave;
  }
};

// The 18 words of a record and its instance data, for hand-made blocks.
void put_record(std::vector<uint8_t>& out, int32_t pid, int32_t fid, int tile, int rotation,
                std::initializer_list<int32_t> pud, int32_t id = 1, int32_t elevation = 0) {
  // Word n fills bytes 4n to 4n+3, high byte first. Tests that patch a finished record rely on
  // this: elevation is word 10, so its low byte is 43, and the outline is word 15, low byte 63.
  const int32_t words[18] = {id, tile,      0,   0,  0, 0, 0, rotation, fid,
                             0,  elevation, pid, -1, 0, 0, 0, -1,       -1};
  for (int32_t w : words) sample::put_be32(out, static_cast<uint32_t>(w));
  // The instance data varies in length with the kind of object. For a container its first word is
  // the number of items held, and each item must follow as a quantity word and a record of its
  // own.
  for (int32_t w : pud) sample::put_be32(out, static_cast<uint32_t>(w));
}

TEST_F(ObjectFileTest, TheObjectBlockReadsBackByteForByte) {
  build_map();
  Object* b = obj_find_first_at_tile(2, kCentre + 3);
  Object* a = obj_find_first_at_tile(2, kCentre + 2);
  ASSERT_EQ(save_block("first.blk"), 0);
  // The pointer is back after writing.
  EXPECT_EQ(b->data.critter.combat.who_hit_me, a);
  const std::vector<uint8_t> first = bytes("first.blk");
  // Total, then per elevation: 3 at 0 (tree, crate, grid; the skipped one
  // is left out), 1 at 1, 2 at 2.
  ASSERT_GE(first.size(), 8u);
  // These are the low bytes of the first two big-endian words, the total and the count for
  // elevation 0, which is enough for numbers below 256.
  EXPECT_EQ(first[3], 6);
  EXPECT_EQ(first[7], 3);
  // The map is emptied so that whatever is found after the load came from the file. The player
  // survives the removal, and so is the one object the iteration may still meet, if it stands on a
  // hex.
  obj_remove_all();
  EXPECT_EQ(obj_find_first(), obj_dude != nullptr && obj_dude->tile != -1 ? obj_dude : nullptr);
  ASSERT_EQ(load_block("first.blk"), 0);
  // Saving the loaded map again compares every stored field at once, including ones that no check
  // below names.
  ASSERT_EQ(save_block("second.blk"), 0);
  EXPECT_EQ(bytes("second.blk"), first);
  // Inventories follow their owners.
  Object* crate = obj_find_first_at_tile(0, kCentre + 200);
  ASSERT_NE(crate, nullptr);
  ASSERT_EQ(crate->inventory_count, 2);
  Object* inner = crate->inventory[0].item;
  EXPECT_EQ(inner->owner, crate);
  EXPECT_EQ(inner->tile, -1);
  ASSERT_EQ(inner->inventory_count, 1);
  EXPECT_EQ(inner->inventory[0].quantity, 30);
  EXPECT_EQ(inner->inventory[0].item->owner, inner);
  // Who hit whom is named by cid, and found again.
  Object* b2 = obj_find_first_at_tile(2, kCentre + 3);
  ASSERT_NE(b2, nullptr);
  EXPECT_EQ(b2->data.critter.combat.who_hit_me, obj_find_first_at_tile(2, kCentre + 2));
  EXPECT_EQ(b2->data.critter.hp, 12);
  // Every loaded object's fid is in the preload list.
  int count;
  obj_preload_fids(&count);
  // Six matches the top-level records; the inner crate, the darts and the pistol would make it
  // nine.
  EXPECT_EQ(count, 6);
}

// Top-level records on tile -1 are objects off the map: they go onto the
// off-map list of their section's elevation, and are written back where
// they stood, before the hexes of their elevation.
TEST_F(ObjectFileTest, ObjectsOffTheMapLoadOntoTheOffMapListAndSaveBackAsTheyWere) {
  std::vector<uint8_t> block;
  // The total is 3 + 0 + 1 = 4. With four counts of 4 bytes and four records of 18 + 4 words, the
  // block is 16 + 4 * 88 = 368 bytes long.
  sample::put_be32(block, 4);
  sample::put_be32(block, 3);  // elevation 0: two off the map, a tree on a hex
  put_record(block, sample::kSampleTree, 0x2000000, -1, 0, {0, 0, 0, 0}, 101);
  put_record(block, sample::kSampleTree, 0x2000000, -1, 0, {0, 0, 0, 0}, 102);
  put_record(block, sample::kSampleTree, 0x2000000, kCentre, 0, {0, 0, 0, 0}, 103);
  sample::put_be32(block, 0);
  sample::put_be32(block, 1);  // elevation 2: one off the map
  put_record(block, sample::kSampleTree, 0x2000000, -1, 0, {0, 0, 0, 0}, 104, 2);
  put_bytes("offmap.blk", block);
  ASSERT_EQ(load_block("offmap.blk"), 0);
  int off_map = 0;
  int on_elevation_2 = 0;
  for (ObjectListNode* node = obj_offmap_list(); node != nullptr; node = node->next) {
    // The off-map list may hold objects that were there before the load, so the test picks out its
    // own by the ids 101 to 104. Id 103 stands on a hex, which leaves three to count.
    if (node->object->id < 101 || node->object->id > 104) continue;  // the map's own
    EXPECT_EQ(node->object->tile, -1);
    ++off_map;
    on_elevation_2 += node->object->elevation == 2;
  }
  EXPECT_EQ(off_map, 3);
  EXPECT_EQ(on_elevation_2, 1);
  EXPECT_NE(obj_find_first_at_tile(0, kCentre), nullptr);
  ASSERT_EQ(save_block("offmap_again.blk"), 0);
  const std::vector<uint8_t> again = bytes("offmap_again.blk");
  // Sizes are compared first, since the loop indexes both vectors by the length of the first.
  ASSERT_EQ(again.size(), block.size());
  for (size_t i = 0; i < block.size(); ++i) ASSERT_EQ(again[i], block[i]) << "byte " << i;
}

TEST_F(ObjectFileTest, RecordsKeepTheirSectionsElevationAndLoseTheirOutline) {
  std::vector<uint8_t> block;
  sample::put_be32(block, 1);
  sample::put_be32(block, 0);
  sample::put_be32(block, 1);
  // Stored under elevation 1 but saying 2, with an outline.
  std::vector<uint8_t> record;
  put_record(record, sample::kSampleTree, 0x2000000, kCentre, 0, {0, 0, 0, 0});
  record[43] = 2;   // elevation word
  record[63] = 16;  // outline word
  // The record lands after the count of 1 for elevation 1, so its section says 1 while its own
  // word says 2. The section must win.
  block.insert(block.end(), record.begin(), record.end());
  sample::put_be32(block, 0);
  put_bytes("block.blk", block);
  ASSERT_EQ(load_block("block.blk"), 0);
  Object* tree = obj_find_first_at_tile(1, kCentre);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->elevation, 1);
  EXPECT_EQ(tree->outline, 0);
}

TEST_F(ObjectFileTest, ReadRepairs) {
  struct Case {
    const char* name;
    int32_t pid;
    int32_t fid;
    std::vector<int32_t> pud;
    int flags;  // map file flags: bit 0 a saved copy
    int32_t fid_after;
    int32_t first_after;
  };
  // Weapon and cell data start at the fifth word of the instance data. With flags 0 the pistol's 3
  // rounds become 6 and its ammo type becomes the darts, and the cell ends with 5 charges whether
  // the file said unset or 2. With the saved-copy bit set, the 3 rounds stay.
  const int32_t unset = static_cast<int32_t>(0xCCCCCCCCu);
  const Case cases[] = {
      {"weapon ammo to the magazine", sample::kSamplePistol, 2, {0, 0, 0, 0, 3, unset}, 0, 2, 6},
      {"saved copy keeps the ammo", sample::kSamplePistol, 2, {0, 0, 0, 0, 3, 3}, 1, 2, 3},
      {"unset charges", sample::kSampleCell, 1, {0, 0, 0, 0, unset}, 0, 1, 5},
      {"other charges", sample::kSampleCell, 1, {0, 0, 0, 0, 2}, 0, 1, 5},
      {"exit grid art",
       sample::kSampleExitGrid,
       0x500000A,
       {0, 0, 0, 0, 0, 7, 0, 0},
       0,
       0x500001A,
       0},
      // Written with the art it was given: read again it keeps it.
      {"saved copy keeps the exit grid art",
       sample::kSampleExitGrid,
       0x500001A,
       {0, 0, 0, 0, 0, 7, 0, 0},
       1,
       0x500001A,
       0},
      {"exit grid with a map",
       sample::kSampleExitGrid,
       0x500000A,
       {0, 0, 0, 0, 3, 7, 0, 0},
       0,
       0x500000A,
       3},
  };
  for (const Case& c : cases) {
    // The flags must be in place before the read, because they decide whether the repairs are
    // made.
    map_set_file_header(20, c.flags);
    std::vector<uint8_t> data;
    put_record(data, c.pid, c.fid, kCentre, 0, {});
    for (int32_t w : c.pud) sample::put_be32(data, static_cast<uint32_t>(w));
    put_bytes("record.bin", data);
    Object o;
    obj_clear_record(&o);
    XFile* in = db_fopen("record.bin", "rb");
    ASSERT_EQ(obj_read_record(&o, in), 0) << c.name;
    db_fclose(in);
    EXPECT_EQ(o.fid, c.fid_after) << c.name;
    // The exit grid cases read this field too: it shares its place with the grid's map number. Map
    // 0 has its art changed from 0x500000A to 0x500001A, while map 3 keeps the art it came with.
    EXPECT_EQ(o.data.item.first, c.first_after) << c.name;
    if (c.pid == sample::kSamplePistol && c.flags == 0) {
      EXPECT_EQ(o.data.item.second, sample::kSampleDarts);
    }
  }
}

TEST_F(ObjectFileTest, LaddersOfOldMapsHoldOneWord) {
  for (int version : {19, 20}) {
    map_set_file_header(version, 0);
    std::vector<uint8_t> data;
    put_record(data, sample::kSampleLadderUp, 0x2000001, kCentre, 0, {0, 0, 0, 0, 4, 20300});
    put_bytes("record.bin", data);
    Object o;
    obj_clear_record(&o);
    XFile* in = db_fopen("record.bin", "rb");
    ASSERT_EQ(obj_read_record(&o, in), 0);
    // The next byte shows how far the reader went. Version 19 takes the 4 and stops, so the first
    // byte of 20300, a 0, is still there; version 20 takes both words and meets the end of the
    // file, which gives -1.
    const int rest = db_fgetc(in);
    db_fclose(in);
    if (version == 19) {
      EXPECT_EQ(o.data.scenery.second, 4);
      EXPECT_NE(rest, -1);  // one word left unread
    } else {
      EXPECT_EQ(o.data.scenery.first, 4);
      EXPECT_EQ(o.data.scenery.second, 20300);
      EXPECT_EQ(rest, -1);
    }
  }
}

TEST_F(ObjectFileTest, HostileRecordsFailTheLoadWithoutEndingIt) {
  struct Case {
    const char* name;
    std::vector<uint8_t> block;
    const char* text;
  };
  auto block_of = [](std::initializer_list<int32_t> head, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> out;
    for (int32_t w : head) sample::put_be32(out, static_cast<uint32_t>(w));
    out.insert(out.end(), body.begin(), body.end());
    return out;
  };
  // The bad values sit just past what is allowed: tile -2 lies below the -1 that marks an object
  // off the map, and 40000 is past the last hex.
  std::vector<uint8_t> rotation7, tile_off, tile_below, no_proto, huge_inventory, deep;
  put_record(rotation7, sample::kSampleTree, 0x2000000, kCentre, 7, {0, 0, 0, 0});
  put_record(tile_off, sample::kSampleTree, 0x2000000, 40000, 0, {0, 0, 0, 0});
  put_record(tile_below, sample::kSampleTree, 0x2000000, -2, 0, {0, 0, 0, 0});
  put_record(no_proto, 0x1F4, 0x0000001, kCentre, 0, {0, 0, 0, 0});
  put_record(huge_inventory, sample::kSampleCrate, 0x0000000, kCentre, 0,
             {0x7FFFFFFF, 0x7FFFFFFF, 0, 0});
  // Crates in crates, deeper than any map holds.
  put_record(deep, sample::kSampleCrate, 0x0000000, kCentre, 0, {1, 1, 0, 0});
  // Each turn adds a quantity of 1 and a crate that claims one more item. The last crate's item is
  // not there, so the load would fail anyway; the expected log text shows that the depth limit
  // stopped it.
  for (int i = 0; i < kInventoryDepthMax + 2; ++i) {
    sample::put_be32(deep, 1);
    put_record(deep, sample::kSampleCrate, 0x0000000, -1, 0, {1, 1, 0, 0});
  }
  const Case cases[] = {
      {"rotation 7", block_of({1, 1}, rotation7), "rotation 7"},
      {"tile off the grid", block_of({1, 1}, tile_off), "tile 40000"},
      {"tile below -1", block_of({1, 1}, tile_below), "tile -2"},
      {"missing item prototype", block_of({1, 1}, no_proto), "proto_ptr failed on pid"},
      {"inventory larger than the file", block_of({1, 1}, huge_inventory), "more than the file"},
      {"total larger than the file", block_of({0x7FFFFFFF, 0}, {}), "more than the file"},
      {"negative count", block_of({1, -4}, {}), ""},
      {"nested too deep", block_of({1, 1}, deep), "nest deeper"},
      {"cut short", block_of({1, 1}, std::vector<uint8_t>(rotation7.begin(), rotation7.end() - 3)),
       ""},
  };
  for (const Case& c : cases) {
    put_bytes("bad.blk", c.block);
    // A fresh capture for each case keeps the message of one from satisfying the next.
    testsupport::DebugCapture log;
    EXPECT_EQ(load_block("bad.blk"), -1) << c.name;
    EXPECT_NE(log.text().find(c.text), std::string::npos) << c.name << ": " << log.text();
    // A failed load may leave objects behind, and they must not reach the next case.
    obj_remove_all();
  }
}

TEST_F(ObjectFileTest, AnItemWithBadArtIsDroppedAndTheBlockReadsOn) {
  // A crate holding: a crate of bad art that holds darts, then a key.
  std::vector<uint8_t> block;
  sample::put_be32(block, 2);
  sample::put_be32(block, 2);
  put_record(block, sample::kSampleCrate, 0x0000000, kCentre, 0, {2, 2, 0, 0});
  // Quantity 1, then a crate whose art number 0xFFF is the 4095 in the expected log line. Its
  // darts follow at once, so the reader has to consume them as well before it reaches the key's
  // quantity.
  sample::put_be32(block, 1);
  put_record(block, sample::kSampleCrate, 0x0000FFF, -1, 0, {1, 1, 0, 0});
  sample::put_be32(block, 30);
  put_record(block, sample::kSampleDarts, 0x0000001, -1, 0, {0, 0, 0, 0, 30});
  sample::put_be32(block, 2);
  put_record(block, sample::kSampleKey, 0x0000002, -1, 0, {0, 0, 0, 0, 3});
  put_record(block, sample::kSampleTree, 0x2000000, kCentre + 1, 0, {0, 0, 0, 0});
  sample::put_be32(block, 0);
  sample::put_be32(block, 0);
  put_bytes("block.blk", block);
  testsupport::DebugCapture log;
  ASSERT_EQ(load_block("block.blk"), 0);
  EXPECT_NE(log.text().find("\nError: invalid object art fid: 4095"), std::string::npos);
  Object* crate = obj_find_first_at_tile(0, kCentre);
  ASSERT_NE(crate, nullptr);
  // The darts go with the crate that held them. The key's quantity of 2 and the tree on the next
  // hex show that the reader was still in step after the drop.
  ASSERT_EQ(crate->inventory_count, 1);
  EXPECT_EQ(crate->inventory[0].item->pid, sample::kSampleKey);
  EXPECT_EQ(crate->inventory[0].quantity, 2);
  EXPECT_NE(obj_find_first_at_tile(0, kCentre + 1), nullptr);
}

// A top-level object with this flag is quietly skipped, but one inside an inventory makes the
// whole save return -1, both for the map block and for the player.
TEST_F(ObjectFileTest, UnsavedObjectsInsideInventoriesFailTheSave) {
  Object* crate = put(sample::kSampleCrate, kCentre);
  Object* key = carried(crate, sample::kSampleKey, 1);
  key->flags |= kObjectNoSave;
  EXPECT_EQ(save_block("fail.blk"), -1);
  Object* pocket = carried(obj_dude, sample::kSampleKey, 1);
  pocket->flags |= kObjectNoSave;
  XFile* out = db_fopen("dude.bin", "wb");
  EXPECT_EQ(obj_save_dude(out), -1);
  db_fclose(out);
}

TEST_F(ObjectFileTest, ThePlayerRoundTripsThroughASavedGame) {
  ASSERT_EQ(obj_move_to_tile(obj_dude, kCentre, 0, nullptr), 0);
  obj_set_rotation(obj_dude, 3, nullptr);
  carried(obj_dude, sample::kSampleKey, 2);
  carried(obj_dude, sample::kSampleDarts, 24);
  obj_dude->data.critter.hp = 17;
  obj_dude->data.critter.combat.who_hit_me = nullptr;
  const int id = obj_dude->id;
  XFile* out = db_fopen("dude.bin", "wb");
  ASSERT_EQ(obj_save_dude(out), 0);
  db_fclose(out);
  // The player normally carries the no-save flag, and saving must leave it set afterwards.
  EXPECT_NE(obj_dude->flags & kObjectNoSave, 0);  // put back
  // Elsewhere, different, then loaded.
  ASSERT_EQ(obj_move_to_tile(obj_dude, kCentre + 205, 0, nullptr), 0);
  // Position, inventory and hit points are all changed before the load, so the values checked
  // below can come only from the file.
  obj_inventory_free(obj_dude);
  obj_dude->data.critter.hp = 1;
  XFile* in = db_fopen("dude.bin", "rb");
  ASSERT_EQ(obj_load_dude(in), 0);
  db_fclose(in);
  EXPECT_EQ(obj_dude->id, id);
  EXPECT_EQ(obj_dude->tile, kCentre);
  EXPECT_EQ(obj_dude->rotation, 3);
  EXPECT_EQ(obj_dude->data.critter.hp, 17);
  EXPECT_EQ(obj_dude->data.critter.combat.who_hit_me, nullptr);
  EXPECT_NE(obj_dude->flags & kObjectNoSave, 0);
  ASSERT_EQ(obj_dude->inventory_count, 2);
  EXPECT_EQ(obj_dude->inventory[1].quantity, 24);
  EXPECT_EQ(obj_dude->inventory[0].item->owner, obj_dude);
  EXPECT_EQ(tile_center(), kCentre);
  // The player is still in exactly one list.
  int seen = 0;
  // A load that linked the player in again without unlinking it would count 2 here, and one that
  // lost it would count 0.
  for (Object* o = obj_find_first(); o != nullptr; o = obj_find_next()) seen += o == obj_dude;
  EXPECT_EQ(seen, 1);
}

}  // namespace

namespace {

TEST_F(ObjectFileTest, AnObjectKeepingItsOwnElevationMustHaveOne) {
  std::vector<uint8_t> data;
  put_record(data, sample::kSampleTree, 0x2000000, kCentre, 0, {0, 0, 0, 0});
  data[43] = 5;  // elevation word
  put_bytes("record.bin", data);
  testsupport::DebugCapture log;
  XFile* in = db_fopen("record.bin", "rb");
  Object* read = nullptr;
  // Passing -1 asks the reader to keep the elevation in the record. Here that is 5, outside 0 to
  // 2, so the read fails and leaves the out pointer null.
  EXPECT_EQ(obj_read_with_inventory(in, &read, -1, nullptr), -1);
  db_fclose(in);
  EXPECT_EQ(read, nullptr);
  EXPECT_NE(log.text().find("elevation 5"), std::string::npos);
  // Given an elevation, the record's own does not matter.
  in = db_fopen("record.bin", "rb");
  ASSERT_EQ(obj_read_with_inventory(in, &read, 2, nullptr), 0);
  db_fclose(in);
  EXPECT_EQ(read->elevation, 2);
  // The object was read on its own and not as part of a map block, so the test destroys it itself.
  obj_destroy(read, nullptr);
}

}  // namespace
