// Art ids and lists over the sample data: the lists and critter and head
// tables, a table of fids and the names they give across all eleven
// types, the .frN -> .fr0 -> .frm fallback, the language override found
// only as loose files, gzip art in the patch folder, the lock family and
// fitted drawing.
#include "world/art.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "art_fixture.h"
#include "files/db.h"
#include "tools/sample/art.h"
#include "tools/sample/art_table.h"
#include "tools/sample/dat.h"

namespace {

namespace fs = std::filesystem;

class ArtTest : public ArtFixture {
 protected:
  void SetUp() override {
    ArtFixture::SetUp();
    if (!start_) return;
    ASSERT_EQ(art_init(), 0);
    started_ = true;
  }
  void TearDown() override {
    if (started_) art_exit();
    ArtFixture::TearDown();
  }
  bool start_ = true;
  bool started_ = false;
};

struct NameCase {
  int fid;
  const char* name;  // null: no file
};

int fid(int type, int index, int anim = 0, int weapon = 0, int rotation = 0) {
  return (rotation << 28) | (type << 24) | (anim << 16) | (weapon << 12) | index;
}

TEST_F(ArtTest, ListsAndTablesAreRead) {
  // The interface list runs to the world map's last town label at line 929, the scenery list to
  // the damage mark at 501, the misc list to the plasma blast at 31, the skilldex list to the
  // editor's last card picture at 173.
  const int counts[kArtTypeCount] = {3, 5, 502, 3, 7, 32, 930, 3, 1, 2, 174};
  for (int type = 0; type < kArtTypeCount; type++) EXPECT_EQ(art_get_count(type), counts[type]);
  char name[kArtNameSize];
  ASSERT_EQ(art_get_base_name(kArtScenery, 3, name), 0);
  EXPECT_STREQ(name, "bush01.frm");  // the remark after the blank is cut off
  EXPECT_EQ(art_get_base_name(kArtScenery, 502, name), -1);
  EXPECT_EQ(art_get_base_name(11, 0, name), -1);
  EXPECT_STREQ(art_get_type_name(kArtInterface), "intrface");
  EXPECT_EQ(art_get_type_name(11), nullptr);
  EXPECT_EQ(art_get_count(-1), 0);
  // hmwarr, hfprim, hmjmps, hfjmps, vlbot
  EXPECT_EQ(art_male_base, 0);
  EXPECT_EQ(art_player_base, 0);
  EXPECT_EQ(art_female_base, 1);
  EXPECT_EQ(art_male_jumpsuit, 2);
  EXPECT_EQ(art_female_jumpsuit, 3);
  EXPECT_EQ(art_alias_num(0), 0);  // no comma: the player base, and it runs
  EXPECT_EQ(art_critter_fid_should_run(fid(kArtCritters, 0)), 1);
  EXPECT_EQ(art_critter_fid_should_run(fid(kArtCritters, 1)), 0);
  EXPECT_EQ(art_critter_fid_should_run(fid(kArtCritters, 4)), 1);
  EXPECT_EQ(art_critter_fid_should_run(fid(kArtCritters, 5)), 0);
  EXPECT_EQ(art_critter_fid_should_run(fid(kArtItems, 0)), 0);
  EXPECT_EQ(art_alias_num(5), -1);
  // hdsage,3,2,1
  EXPECT_EQ(art_head_fidgets(fid(kArtHeads, 0, 1)), 3);
  EXPECT_EQ(art_head_fidgets(fid(kArtHeads, 0, 4)), 2);
  EXPECT_EQ(art_head_fidgets(fid(kArtHeads, 0, 7)), 1);
  EXPECT_EQ(art_head_fidgets(fid(kArtHeads, 0, 0)), 0);
  EXPECT_EQ(art_head_fidgets(fid(kArtHeads, 1, 1)), 0);  // index = number of heads
  EXPECT_EQ(art_head_fidgets(fid(kArtCritters, 0, 1)), 0);
  // Hidden flags start cleared.
  EXPECT_EQ(art_type_is_hidden(kArtWalls), 0);
  art_toggle_type_hidden(kArtWalls);
  EXPECT_EQ(art_type_is_hidden(kArtWalls), 1);
  art_toggle_type_hidden(kArtWalls);
  EXPECT_EQ(art_type_is_hidden(12), 0);
}

TEST_F(ArtTest, NamesFromFids) {
  const NameCase cases[] = {
      {fid(kArtItems, 1), "art\\items\\flask.frm"},
      {fid(kArtScenery, 0), "art\\scenery\\tree01.frm"},
      {fid(kArtWalls, 2), "art\\walls\\wallcor.frm"},
      {fid(kArtTiles, 1), "art\\tiles\\blank.frm"},
      {fid(kArtMisc, 1), "art\\misc\\exitgrd.frm"},
      {fid(kArtInterface, 2), "art\\intrface\\arrow.frm"},
      {fid(kArtInventory, 0), "art\\inven\\icrate.frm"},
      {fid(kArtBackgrounds, 0), "art\\backgrnd\\plain.frm"},
      {fid(kArtSkilldex, 1), "art\\skilldex\\skill02.frm"},
      {fid(kArtItems, 3), nullptr},  // past the list
      {fid(11, 0), nullptr},         // no such type
      // Critters: weapon letter, then action letter.
      {fid(kArtCritters, 0, 0), "art\\critters\\hmwarraa.frm"},
      {fid(kArtCritters, 0, 1, 3), "art\\critters\\hmwarrfb.frm"},
      {fid(kArtCritters, 0, 13), "art\\critters\\hmwarran.frm"},
      {fid(kArtCritters, 0, 13, 2), "art\\critters\\hmwarree.frm"},
      {fid(kArtCritters, 0, 18, 1), "art\\critters\\hmwarrdm.frm"},
      {fid(kArtCritters, 0, 18, 4), "art\\critters\\hmwarrgm.frm"},
      {fid(kArtCritters, 0, 18, 0), "art\\critters\\hmwarras.frm"},
      {fid(kArtCritters, 0, 10, 5), "art\\critters\\hmwarrak.frm"},
      {fid(kArtCritters, 0, 20, 0, 3), "art\\critters\\hmwarrba.fr2"},
      {fid(kArtCritters, 0, 35), "art\\critters\\hmwarrbp.frm"},
      {fid(kArtCritters, 0, 36), "art\\critters\\hmwarrch.frm"},
      {fid(kArtCritters, 0, 37), "art\\critters\\hmwarrcj.frm"},
      {fid(kArtCritters, 0, 38, 1), "art\\critters\\hmwarrdc.frm"},
      {fid(kArtCritters, 0, 47, 10), "art\\critters\\hmwarrml.frm"},
      {fid(kArtCritters, 0, 40, 0), nullptr},  // a weapon move without a weapon
      {fid(kArtCritters, 0, 0, 11), nullptr},  // no such weapon
      {fid(kArtCritters, 0, 48), "art\\critters\\hmwarrra.frm"},
      {fid(kArtCritters, 0, 73), "art\\critters\\hmwarrrz.frm"},
      {fid(kArtCritters, 0, 74), nullptr},       // past 'z'
      {fid(kArtCritters, 0, 255), nullptr},      // the last code
      {fid(kArtCritters, 0, 0, 0, 7), nullptr},  // no such direction file
      // Aliases: these animations name the alias critter's file.
      {fid(kArtCritters, 4, 27), "art\\critters\\hmwarrbh.frm"},
      {fid(kArtCritters, 4, 64), "art\\critters\\hmwarrna.frm"},
      {fid(kArtCritters, 4, 57, 0, 2), "art\\critters\\hmwarrrj.fr1"},
      {fid(kArtCritters, 4, 26), "art\\critters\\vlbotbg.frm"},
      {fid(kArtCritters, 5, 27), nullptr},  // past the list: the alias table is not read
      {fid(kArtCritters, 4095, 64), nullptr},
      // Heads: mood and kind letters, fidgets numbered.
      {fid(kArtHeads, 0, 0), "art\\heads\\hdsagegv.frm"},
      {fid(kArtHeads, 0, 4, 2), "art\\heads\\hdsagenf2.frm"},
      {fid(kArtHeads, 0, 5), "art\\heads\\hdsagenb.frm"},
      {fid(kArtHeads, 0, 7, 1), "art\\heads\\hdsagebf1.frm"},
      {fid(kArtHeads, 0, 11), "art\\heads\\hdsagebp.frm"},
      {fid(kArtHeads, 0, 12), nullptr},
      {fid(kArtHeads, 0, 200), nullptr},
  };
  for (const NameCase& c : cases) {
    const char* name = art_get_name(c.fid);
    if (c.name == nullptr) {
      EXPECT_EQ(name, nullptr) << std::hex << c.fid << " " << name;
    } else {
      ASSERT_NE(name, nullptr) << std::hex << c.fid;
      EXPECT_STREQ(name, c.name) << std::hex << c.fid;
    }
  }
  EXPECT_EQ(art_alias_fid(fid(kArtCritters, 4, 30, 2, 4)), fid(kArtCritters, 0, 30, 2, 4));
  EXPECT_EQ(art_alias_fid(fid(kArtCritters, 4, 31)), -1);
  EXPECT_EQ(art_alias_fid(fid(kArtItems, 0, 27)), -1);
}

TEST_F(ArtTest, DirectionFilesFallBackToTheFirstThenToOneFile) {
  // The sample critter has all six .frN files of animation 20.
  EXPECT_EQ(art_id(kArtCritters, 0, 20, 0, 3), fid(kArtCritters, 0, 20, 0, 3));
  // hfprim has none; give it only the .fr0 file.
  ASSERT_TRUE(sample::write_file(game_ / "data" / "art" / "critters" / "hfprimba.fr0",
                                 std::string_view("x")));
  EXPECT_EQ(art_id(kArtCritters, 1, 20, 0, 3), fid(kArtCritters, 1, 20, 0, 1));
  EXPECT_EQ(art_id(kArtCritters, 1, 21, 0, 3), fid(kArtCritters, 1, 21));
  // Animation 33 and codes outside 20..35 never carry a direction.
  EXPECT_EQ(art_id(kArtCritters, 0, 33, 0, 3), fid(kArtCritters, 0, 33));
  EXPECT_EQ(art_id(kArtCritters, 0, 1, 0, 3), fid(kArtCritters, 0, 1));
  EXPECT_EQ(art_id(kArtScenery, 2, 20, 1, 3), fid(kArtScenery, 2, 20, 1));
  EXPECT_EQ(art_id(kArtItems, 0x1234, 0x1FF, 0x1F, 0), fid(kArtItems, 0x234, 0xFF, 0xF));
  EXPECT_EQ(art_exists(fid(kArtCritters, 0, 1)), 1);
  EXPECT_EQ(art_fid_valid(fid(kArtCritters, 0, 2)), 0);
}

TEST_F(ArtTest, LockFamilyOverTheCache) {
  CacheEntry* handle = nullptr;
  Art* art = art_lock(fid(kArtCritters, 0, 1), &handle);
  ASSERT_NE(art, nullptr);
  EXPECT_EQ(art_frame_count(art), 8);
  EXPECT_EQ(art_discard(fid(kArtCritters, 0, 1)), -1);  // locked
  EXPECT_EQ(art_unlock(handle), 0);
  EXPECT_EQ(art_unlock(handle), -1);
  EXPECT_EQ(art_unlock(nullptr), -1);
  EXPECT_EQ(art_discard(fid(kArtCritters, 0, 1)), 0);
  EXPECT_EQ(art_discard(fid(kArtCritters, 0, 1)), -1);  // gone

  int w = 0, h = 0;
  uint8_t* pixels = art_lock_frame_data_size(fid(kArtMisc, 0), &handle, &w, &h);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(w, 20);
  EXPECT_EQ(h, 20);
  EXPECT_EQ(pixels[10 * 20 + 10], sample::sample_shade(0.9, 0.3, 0.2, 1.0));
  EXPECT_EQ(art_unlock(handle), 0);
  // A frame out of range: null, but the art stays locked for the caller to
  // release.
  handle = nullptr;
  EXPECT_EQ(art_lock_frame_data(fid(kArtMisc, 0), 1, 0, &handle), nullptr);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(art_unlock(handle), 0);
  handle = reinterpret_cast<CacheEntry*>(&w);
  EXPECT_EQ(art_lock(fid(kArtCritters, 0, 40), &handle), nullptr);  // names no file
  EXPECT_EQ(handle, nullptr);
  EXPECT_EQ(art_lock(fid(kArtItems, 0), nullptr), nullptr);
  EXPECT_EQ(art_flush(), 0);
  EXPECT_EQ(art_cache.count, 0);
  // The accounted size is the frame data and 74.
  ASSERT_NE(art_lock(fid(kArtItems, 0), &handle), nullptr);
  EXPECT_EQ(handle->size, frm_data_size(art_lock(fid(kArtItems, 0), &handle)) + 74);
  art_unlock(handle);
  art_unlock(handle);
}

// A missing image is looked for once: found again only after something
// that can change the search (a flush, a file made through the file layer,
// a folder added to the search).
TEST_F(ArtTest, MissingArtIsRememberedUntilTheSearchCanChange) {
  const std::vector<uint8_t> bytes =
      sample::frm_file_bytes(sample::sample_art_image("misc", "marker.frm"));
  // The second critter has no files of these animations.
  const int behind_back = fid(kArtCritters, 1, 1);
  const int through_layer = fid(kArtCritters, 1, 2);
  const int new_folder = fid(kArtCritters, 1, 3);
  auto disk_name = [](int f) {
    std::string name = art_get_name(f);
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
  };
  CacheEntry* handle = nullptr;
  for (int f : {behind_back, through_layer, new_folder}) {
    EXPECT_EQ(art_lock(f, &handle), nullptr) << f;
  }
  ASSERT_TRUE(sample::write_file(game_ / "data" / disk_name(behind_back), bytes));
  ASSERT_TRUE(sample::write_file(game_ / "more" / disk_name(new_folder), bytes));
  EXPECT_EQ(art_lock(behind_back, &handle), nullptr);  // not looked for again
  EXPECT_EQ(art_flush(), 0);
  ASSERT_NE(art_lock(behind_back, &handle), nullptr);
  art_unlock(handle);

  EXPECT_EQ(art_lock(new_folder, &handle), nullptr);
  XFile* out = db_fopen(art_get_name(through_layer), "wb");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(db_fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
  db_fclose(out);
  ASSERT_NE(art_lock(through_layer, &handle), nullptr);
  art_unlock(handle);

  EXPECT_EQ(art_lock(new_folder, &handle), nullptr);
  ASSERT_EQ(db_init("more", nullptr, nullptr, 1), 0);
  ASSERT_NE(art_lock(new_folder, &handle), nullptr);
  art_unlock(handle);
}

TEST_F(ArtTest, GzipArtInThePatchFolderLoads) {
  int f = fid(kArtScenery, 3);
  int size = 0;
  ASSERT_EQ(art_data_size(f, &size), 0);
  sample::FrmImage want = sample::sample_art_image("scenery", sample::kSampleGzipScenery);
  EXPECT_EQ(size, int(sample::frm_file_bytes(want).size()));
  CacheEntry* handle = nullptr;
  uint8_t* pixels = art_lock_frame_data(f, 0, 0, &handle);
  ASSERT_NE(pixels, nullptr);
  const sample::FrmFrame& frame = want.directions[0][0];
  EXPECT_TRUE(std::equal(frame.pixels.begin(), frame.pixels.end(), pixels));
  EXPECT_EQ(art_unlock(handle), 0);
}

TEST_F(ArtTest, DrawFittedCentresOrScalesDown) {
  // The marker is 20 x 20: centred in a 30 x 24 box, scaled into 10 x 5.
  std::vector<uint8_t> box(30 * 24, 0);
  EXPECT_EQ(art_draw_fitted(fid(kArtMisc, 0), box.data(), 30, 24, 30), 1);
  uint8_t ring = sample::sample_shade(0.9, 0.3, 0.2, 1.0);
  EXPECT_EQ(box[3 * 30 + 5 + 10], ring);   // top of the ring at (5, 2) + (10, 1)
  EXPECT_EQ(box[1 * 30 + 5 + 10], 0);      // above the picture: untouched
  EXPECT_EQ(box[12 * 30 + 5 + 0], 0);      // left of the picture: untouched
  EXPECT_EQ(box[12 * 30 + 5 + 10], ring);  // the centre dot
  std::vector<uint8_t> small(10 * 5, 0);
  EXPECT_EQ(art_draw_fitted(fid(kArtMisc, 0), small.data(), 10, 5, 10), 1);
  // 5 x 5 at x = 2: nothing outside it.
  for (int y = 0; y < 5; y++) {
    EXPECT_EQ(small[size_t(y) * 10 + 0], 0);
    EXPECT_EQ(small[size_t(y) * 10 + 8], 0);
  }
  EXPECT_EQ(small[2 * 10 + 4], ring);
  EXPECT_EQ(art_draw_fitted(-1, small.data(), 10, 5, 10), -1);
  EXPECT_EQ(art_draw_fitted(fid(kArtItems, 3), small.data(), 10, 5, 10), 0);
}

class ArtLanguageTest : public ArtTest {
 protected:
  void SetUp() override {
    start_ = false;
    ArtTest::SetUp();
  }
};

TEST_F(ArtLanguageTest, OverrideIsFoundFirstAndOnlyAsLooseFiles) {
  config_set_string(&game_config, "system", "language", "French");
  // A loose override of the tree (the marker's picture) and an archived one
  // of the rock, which must not be found.
  std::vector<uint8_t> marker =
      sample::frm_file_bytes(sample::sample_art_image("misc", "marker.frm"));
  ASSERT_TRUE(
      sample::write_file(game_ / "data" / "art" / "French" / "scenery" / "tree01.frm", marker));
  ASSERT_TRUE(
      sample::write_dat(game_ / "lang.dat", {{"art\\French\\scenery\\rock01.frm", marker, false}}));
  ASSERT_EQ(db_init("lang.dat", nullptr, nullptr, 1), 0);
  ASSERT_EQ(art_init(), 0);
  started_ = true;
  EXPECT_STREQ(art_language, "French");
  CacheEntry* handle = nullptr;
  Art* tree = art_lock(fid(kArtScenery, 0), &handle);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(art_frame_width(tree, 0, 0), 20);
  art_unlock(handle);
  Art* rock = art_lock(fid(kArtScenery, 1), &handle);
  ASSERT_NE(rock, nullptr);
  EXPECT_EQ(art_frame_width(rock, 0, 0), 40);
  art_unlock(handle);
  // art_exists does not look in the override folder.
  EXPECT_EQ(art_exists(fid(kArtScenery, 0)), 1);
}

TEST_F(ArtLanguageTest, StartUpFailsCleanlyWithoutAList) {
  ASSERT_TRUE(sample::write_file(game_ / "data" / "art" / "skilldex" / "skilldex.lst",
                                 std::string_view("")));
  ASSERT_EQ(art_init(), 0);
  EXPECT_EQ(art_get_count(kArtSkilldex), 0);  // an empty list is a list
  art_exit();
  // A list line longer than twelve characters is cut.
  ASSERT_TRUE(
      sample::write_file(game_ / "data" / "art" / "misc" / "misc.lst",
                         std::string_view("averyverylongname.frm;x\r\nshort.frm\tremark\r\n")));
  ASSERT_EQ(art_init(), 0);
  char name[kArtNameSize];
  ASSERT_EQ(art_get_base_name(kArtMisc, 0, name), 0);
  EXPECT_STREQ(name, "averyverylon");
  ASSERT_EQ(art_get_base_name(kArtMisc, 1, name), 0);
  EXPECT_STREQ(name, "short.frm");
  art_exit();
  config_set_value(&game_config, "system", "art_cache_size", 0);
  testsupport::DebugCapture log;
  EXPECT_EQ(art_init(), -1);
  EXPECT_EQ(log.text(), "cache_init failed in art_init\n");
  config_set_value(&game_config, "system", "art_cache_size", 1);
  fs::path lst = game_ / "data" / "art" / "walls" / "walls.lst";
  ASSERT_TRUE(sample::write_file(lst, std::string_view("wallew.frm\r\n")));
  fs::permissions(lst, fs::perms::none);
  log.clear();
  int result = art_init();
  fs::permissions(lst, fs::perms::owner_all);
  if (result == -1) {
    EXPECT_EQ(log.text(), "art_read_lst failed in art_init\n");
  } else {
    art_exit();  // run as a user that reads every file
  }
}

}  // namespace

namespace {

TEST_F(ArtLanguageTest, CritterAndHeadFieldsOfHandWrittenLists) {
  // vlbot has no comma: the player base (hmwarr, index 1 here) and it runs;
  // the heads' missing commas read the next number one character on.
  ASSERT_TRUE(
      sample::write_file(game_ / "data" / "art" / "critters" / "critters.lst",
                         std::string_view("vlbot\r\nhmwarr,0\r\nhfprim,  7,3 ; remark\r\n")));
  ASSERT_TRUE(sample::write_file(game_ / "data" / "art" / "heads" / "heads.lst",
                                 std::string_view("hdone,3,2,1\r\nhdtwo,4\r\nhdsix,1,2,5;x\r\n")));
  ASSERT_EQ(art_init(), 0);
  started_ = true;
  EXPECT_EQ(art_player_base, 1);
  EXPECT_EQ(art_male_base, 1);
  EXPECT_EQ(art_female_base, 2);
  EXPECT_EQ(art_alias_num(0), 1);
  EXPECT_EQ(art_critter_fid_should_run(fid(kArtCritters, 0)), 1);
  EXPECT_EQ(art_alias_num(1), 0);
  EXPECT_EQ(art_critter_fid_should_run(fid(kArtCritters, 1)), 0);
  EXPECT_EQ(art_alias_num(2), 7);
  EXPECT_EQ(art_critter_fid_should_run(fid(kArtCritters, 2)), 3);
  const int fidgets[3][3] = {{3, 2, 1}, {4, 0, 0}, {1, 2, 5}};
  for (int head = 0; head < 3; head++) {
    EXPECT_EQ(art_head_fidgets(fid(kArtHeads, head, 1)), fidgets[head][0]) << head;
    EXPECT_EQ(art_head_fidgets(fid(kArtHeads, head, 4)), fidgets[head][1]) << head;
    EXPECT_EQ(art_head_fidgets(fid(kArtHeads, head, 7)), fidgets[head][2]) << head;
  }
  // An alias past the list names no file rather than reading past it.
  EXPECT_EQ(art_get_name(fid(kArtCritters, 2, 27)), nullptr);
}

TEST_F(ArtTest, DamagedArtIsRefusedAndLeavesNoEntry) {
  std::vector<uint8_t> bytes =
      sample::frm_file_bytes(sample::sample_art_image("items", "crate.frm"));
  bytes.resize(bytes.size() - 10);
  ASSERT_TRUE(sample::write_file(game_ / "data" / "art" / "items" / "crate.frm", bytes));
  testsupport::DebugCapture log;
  CacheEntry* handle = nullptr;
  EXPECT_EQ(art_lock(fid(kArtItems, 0), &handle), nullptr);
  EXPECT_NE(log.text().find("FRM: art\\items\\crate.frm: "), std::string::npos) << log.text();
  EXPECT_EQ(art_cache.count, 0);
  EXPECT_EQ(art_cache.used, 0u);
}

}  // namespace

// The generator's numbered art tables: a line or a file name taken twice
// is refused, so that one screen's sample art never replaces another's.
TEST(SampleArtTables, ALineOrANameTakenTwiceIsRefused) {
  std::vector<std::string> lines;
  ASSERT_TRUE(sample::place_registered_art("intrface", lines));
  ASSERT_FALSE(sample::registered_art("intrface").empty());
  const sample::OwnedArt first = sample::registered_art("intrface").front();
  EXPECT_EQ(lines[size_t(first.art.index)], first.art.name);

  std::vector<std::string> taken(size_t(first.art.index) + 1);
  taken[size_t(first.art.index)] = "other.frm";
  EXPECT_FALSE(sample::place_registered_art("intrface", taken));
  std::vector<std::string> named = {first.art.name};
  if (first.art.index != 0) {
    EXPECT_FALSE(sample::place_registered_art("intrface", named));
  }
}
