// Saved games over a copy of the sample's world data: slots written and read
// back through every row of the handler tables, the map copies between the
// save root's MAPS folder and a slot, the backup that restores a slot when a
// save fails, and the headers of damaged or older slots.
#include "game/loadsave.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/xfile.h"
#include "game/game.h"
#include "game/game_input.h"
#include "game/gametime.h"
#include "game/queue.h"
#include "game/scripts.h"
#include "platform/mem.h"
#include "rules/critter.h"
#include "rules/drug.h"
#include "rules/party_member.h"
#include "rules/perk.h"
#include "rules/stat.h"
#include "support/headless_bar.h"
#include "world/world_fixture.h"

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The bytes of a gzip file unpacked (or the file as it is when plain).
std::string unpacked(const fs::path& path) {
  gzFile gz = gzopen(path.c_str(), "rb");
  std::string out;
  char buffer[4096];
  int n = 0;
  while (gz != nullptr && (n = gzread(gz, buffer, sizeof(buffer))) > 0)
    out.append(buffer, size_t(n));
  if (gz != nullptr) gzclose(gz);
  return out;
}

bool is_gzip(const std::string& bytes) {
  return bytes.size() >= 2 && uint8_t(bytes[0]) == 0x1F && uint8_t(bytes[1]) == 0x8B;
}

std::string gzip_of(const fs::path& scratch, const std::string& bytes) {
  gzFile gz = gzopen(scratch.c_str(), "wb");
  gzwrite(gz, bytes.data(), unsigned(bytes.size()));
  gzclose(gz);
  return read_file(scratch);
}

std::string names_of(const std::vector<std::pair<std::string, std::string>>& files) {
  std::string names;
  for (const auto& file : files)
    names += file.first + "(" + std::to_string(file.second.size()) + ") ";
  return names;
}

int failing_row(XFile* /*stream*/) { return -1; }
int empty_row(XFile* /*stream*/) { return 0; }

class LoadSaveTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    fs::copy_file(fs::path(VL_SAMPLE_DIR) / "data" / "bastion13.gam", data_ / "bastion13.gam");
    ASSERT_EQ(game_load_info(), 0);
    ASSERT_GT(game_global_vars_count(), 2);
    ASSERT_EQ(queue_init(), 0);
    ASSERT_EQ(InitLoadSave(), 0);
    // The bar's state is a row of the slot.
    ASSERT_TRUE(bar_.start());
    ASSERT_NE(obj_dude, nullptr);
    ASSERT_EQ(obj_move_to_tile(obj_dude, 12345, 0, nullptr), 0);
    map_set_name("alpha.map");
    map_elevation = 0;
    game_time_set(kGameTimeStart + 4321);
    // What the map view leaves in MAPS: the saved copies of two visited maps
    // (the current one as the map view writes it, one already packed) and the
    // automap database.
    ASSERT_EQ(map_save_in_game(0), 0);
    alpha_ = read_file(maps() / "ALPHA.SAV");
    ASSERT_FALSE(alpha_.empty());
    write_file(maps() / "BETA.SAV", gzip_of(dir_.path() / "beta.gz", beta_));
    write_file(maps() / "AUTOMAP.DB", automap_);
    loadsave_set_description("before the bridge");
  }
  void TearDown() override {
    for (int row = 0; row < kSaveHandlerCount; row++)
      loadsave_override_handler(row, nullptr, nullptr);
    queue_reset();
    // A load resets the game, which starts the game's scripts again.
    scr_game_exit();
    bar_.stop();
    WorldTest::TearDown();
  }
  testsupport::HeadlessBar bar_;

  fs::path maps() const { return data_ / "MAPS"; }
  fs::path slot(int n) const {
    char name[16];
    std::snprintf(name, sizeof(name), "SLOT%.2d", n + 1);
    return data_ / "SAVEGAME" / name;
  }
  // Every file of a slot by name with its bytes.
  std::vector<std::pair<std::string, std::string>> slot_files(int n) const {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& e : fs::directory_iterator(slot(n))) {
      if (e.is_regular_file()) files.emplace_back(e.path().filename(), read_file(e.path()));
    }
    std::sort(files.begin(), files.end());
    return files;
  }
  // SAVE.DAT without the real date and clock fields.
  std::string without_real_time(std::string bytes) const {
    if (bytes.size() > 101) std::fill(bytes.begin() + 91, bytes.begin() + 101, '\0');
    return bytes;
  }
  int save_into(int n) {
    loadsave_set_slot(n);
    return SaveSlot();
  }

  std::string alpha_;
  const std::string beta_ = "BETA MAP COPY, ALREADY PACKED";
  const std::string automap_ = "AUTOMAP DATABASE";
};

TEST_F(LoadSaveTest, SaveLoadSaveGivesTheSameSlot) {
  game_set_global_var(2, 4242);
  ASSERT_EQ(queue_add(600, nullptr, nullptr, kQueueMidnight), 0);
  obj_dude->cid = 31;
  ASSERT_EQ(save_into(0), 0);
  std::string first = read_file(slot(0) / "SAVE.DAT");
  ASSERT_GT(first.size(), size_t(kSaveHeaderSize));
  EXPECT_EQ(first.substr(0, 17), "VORLANE SAVE FILE");
  EXPECT_EQ(first.substr(61, 17), "before the bridge");
  EXPECT_EQ(first.substr(115, 9), std::string("alpha.sav", 9));
  // The plain map was packed into the slot, the packed one copied as it is.
  std::string alpha = read_file(slot(0) / "ALPHA.SAV");
  EXPECT_TRUE(is_gzip(alpha));
  EXPECT_EQ(unpacked(slot(0) / "ALPHA.SAV"), alpha_);
  EXPECT_EQ(read_file(slot(0) / "BETA.SAV"), read_file(maps() / "BETA.SAV"));
  EXPECT_EQ(unpacked(slot(0) / "AUTOMAP.SAV"), automap_);
  EXPECT_FALSE(fs::exists(slot(0) / "SAVE.BAK"));

  // The working copies change after the save; the load brings back the
  // slot's.
  fs::remove(maps() / "BETA.SAV");
  write_file(maps() / "GAMMA.SAV", "a map visited after the save");
  write_file(maps() / "AUTOMAP.DB", "changed");
  game_time_set(999);
  obj_dude->cid = 77;
  game_set_global_var(2, 1);
  queue_reset();
  ASSERT_EQ(LoadSlot(0), 0);
  EXPECT_EQ(LoadGameInProgress(), 0);
  EXPECT_EQ(unpacked(maps() / "ALPHA.SAV"), alpha_);
  EXPECT_EQ(unpacked(maps() / "BETA.SAV"), beta_);
  EXPECT_FALSE(fs::exists(maps() / "GAMMA.SAV"));
  EXPECT_EQ(read_file(maps() / "AUTOMAP.DB"), automap_);  // unpacked again
  EXPECT_EQ(game_time_ticks(), kGameTimeStart + 4321);
  EXPECT_EQ(game_get_global_var(2), 4242);
  EXPECT_EQ(queue_count(), 1);
  EXPECT_EQ(obj_dude->cid, 31);
  char name[32];
  map_get_name(name);
  EXPECT_STRCASEEQ(name, "alpha.sav");

  map_set_name("alpha.map");
  ASSERT_EQ(save_into(1), 0);
  EXPECT_EQ(without_real_time(read_file(slot(1) / "SAVE.DAT")), without_real_time(first));
  EXPECT_EQ(unpacked(slot(1) / "ALPHA.SAV"), alpha_);
  EXPECT_EQ(unpacked(slot(1) / "BETA.SAV"), beta_);

  ASSERT_EQ(GetSlotList(), kSaveSlotCount);
  EXPECT_EQ(loadsave_slot_state(0), SAVE_SLOT_VALID);
  EXPECT_EQ(loadsave_slot_state(2), SAVE_SLOT_EMPTY);
  EXPECT_STREQ(loadsave_slot_header(1)->description, "before the bridge");
  EXPECT_EQ(loadsave_slot_header(1)->game_time, kGameTimeStart + 4321u);
}

// A party member is saved with the map and found again by its id, with the
// perks, drug effects and radiation events of the player and the member:
// save, load and save give the same slot.
TEST_F(LoadSaveTest, AMemberSavesLoadsAndSavesTheSame) {
  fs::create_directories(data_ / "data");
  fs::copy_file(fs::path(VL_SAMPLE_DIR) / "data" / "party.txt", data_ / "data" / "party.txt");
  ASSERT_EQ(partyMember_init(), 0);
  perk_exit();
  ASSERT_EQ(perk_init(), 0);
  // The data folder is the save root here: the start-up of the saved games
  // took the working copies of the prototypes away.
  fs::copy(fs::path(VL_SAMPLE_DIR) / "proto", data_ / "proto",
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  xfile_forget_names();
  Object* hand = nullptr;
  ASSERT_EQ(obj_pid_new(&hand, 0x1000002), 0);
  ASSERT_EQ(obj_move_to_tile(hand, 12347, 0, nullptr), 0);
  ASSERT_EQ(partyMemberAdd(hand), 0);
  // Seen already, as the map view marks it once the loaded map is shown.
  hand->flags |= kObjectSeen;
  partyMemberTypeLevelState(1)->level_ups = 2;
  constexpr int kPerkSight = 9;
  constexpr int kPerkStrong = 1;
  ASSERT_EQ(perk_add_force(obj_dude, kPerkSight), 0);
  ASSERT_EQ(perk_add_force(hand, kPerkStrong), 0);
  const int32_t stats[3] = {kStatIntelligence, kStatAgility, -1};
  const int32_t amounts[3] = {-1, 2, 0};
  ASSERT_EQ(drug_queue_effect(obj_dude, nullptr, 30, stats, amounts), 0);
  ASSERT_EQ(drug_queue_effect(hand, nullptr, 90, stats, amounts), 0);
  auto* radiation = static_cast<RadiationEvent*>(internal_malloc(sizeof(RadiationEvent)));
  *radiation = {2, 0};
  ASSERT_EQ(queue_add(1200, obj_dude, radiation, kQueueRadiation), 0);
  const int events = queue_count();
  ASSERT_EQ(save_into(0), 0);
  EXPECT_EQ(hand->flags & 0x404, 0x404);
  const std::string first = read_file(slot(0) / "SAVE.DAT");
  const std::string map = unpacked(slot(0) / "ALPHA.SAV");
  EXPECT_NE(map, alpha_);  // the member is in it

  partyMember_reset();
  ASSERT_EQ(LoadSlot(0), 0);
  ASSERT_EQ(partyMemberCount(), 2);
  Object* loaded = partyMemberAt(1);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->pid, 0x1000002);
  EXPECT_EQ(loaded->id, 18002);
  EXPECT_EQ(loaded->tile, 12347);
  EXPECT_EQ(loaded->flags & 0x404, 0x404);
  EXPECT_EQ(partyMemberTypeLevelState(1)->level_ups, 2);
  EXPECT_EQ(perk_level(obj_dude, kPerkSight), 1);
  EXPECT_EQ(perk_level(loaded, kPerkStrong), 1);
  EXPECT_EQ(queue_count(), events);
  EXPECT_EQ(queue_find(obj_dude, kQueueDrug), 1);
  EXPECT_EQ(queue_find(loaded, kQueueDrug), 1);
  EXPECT_EQ(queue_find(obj_dude, kQueueRadiation), 1);

  map_set_name("alpha.map");
  ASSERT_EQ(save_into(1), 0);
  EXPECT_EQ(without_real_time(read_file(slot(1) / "SAVE.DAT")), without_real_time(first));
  EXPECT_EQ(unpacked(slot(1) / "ALPHA.SAV"), map);
  partyMemberRemoveAll();
  partyMember_exit();
}

TEST_F(LoadSaveTest, AFailedRowLeavesThePreviousSlot) {
  ASSERT_EQ(save_into(0), 0);
  const auto before = slot_files(0);
  ASSERT_EQ(names_of(before).substr(0, 10), "ALPHA.SAV(");
  write_file(maps() / "ALPHA.SAV", "a later copy of the map");
  loadsave_set_description("the later save");
  for (int row = 0; row < kSaveHandlerCount; row++) {
    SCOPED_TRACE(row);
    loadsave_override_handler(row, failing_row, nullptr);
    testsupport::DebugCapture log;
    EXPECT_EQ(save_into(0), -1);
    loadsave_override_handler(row, nullptr, nullptr);
    EXPECT_TRUE(slot_files(0) == before) << names_of(slot_files(0));
    EXPECT_NE(log.text().find("Error writing save function #" + std::to_string(row)),
              std::string::npos);
  }
  // A first save into an empty slot that fails leaves the slot empty.
  loadsave_override_handler(17, failing_row, nullptr);
  EXPECT_EQ(save_into(4), -1);
  EXPECT_FALSE(fs::exists(slot(4) / "SAVE.DAT"));
  EXPECT_FALSE(fs::exists(slot(4) / "ALPHA.SAV"));
}

TEST_F(LoadSaveTest, AFailedLoadResetsTheGame) {
  ASSERT_EQ(save_into(0), 0);
  loadsave_override_handler(24, nullptr, failing_row);
  testsupport::DebugCapture log;
  game_time_set(555);
  EXPECT_EQ(LoadSlot(0), -1);
  EXPECT_EQ(LoadGameInProgress(), 0);
  EXPECT_NE(log.text().find("Error reading load function #24"), std::string::npos);
  EXPECT_EQ(LoadSlot(3), -1);  // nothing saved there
}

// A slot written while the character editor's row wrote nothing is five
// bytes short of what the rows read: the load fails, never misreading the
// rows after it into the game.
TEST_F(LoadSaveTest, ASlotWithAnEmptyEditorRowIsRefused) {
  loadsave_override_handler(18, empty_row, nullptr);
  ASSERT_EQ(save_into(2), 0);
  loadsave_override_handler(18, nullptr, nullptr);
  testsupport::DebugCapture log;
  EXPECT_EQ(LoadSlot(2), -1);
  EXPECT_TRUE(log.text().find("Error reading load function") != std::string::npos ||
              log.text().find("The rows end at") != std::string::npos)
      << log.text();
  ASSERT_EQ(save_into(2), 0);
  EXPECT_EQ(LoadSlot(2), 0);
}

TEST_F(LoadSaveTest, AMissingMapCopyFailsTheSaveAndTheLoad) {
  // No saved maps at all (and no current map to write one): the slot files
  // block refuses the save.
  map_set_name("");
  fs::remove_all(maps());
  EXPECT_EQ(save_into(0), -1);
  EXPECT_FALSE(fs::exists(slot(0) / "SAVE.DAT"));

  write_file(maps() / "ALPHA.SAV", alpha_);
  write_file(maps() / "AUTOMAP.DB", automap_);
  ASSERT_EQ(save_into(0), 0);
  fs::remove(slot(0) / "ALPHA.SAV");
  testsupport::DebugCapture log;
  EXPECT_EQ(LoadSlot(0), -1);
  EXPECT_NE(log.text().find("Error copying map ALPHA.SAV from the slot"), std::string::npos);
}

TEST_F(LoadSaveTest, DamagedHeadersShowInTheSlotList) {
  ASSERT_EQ(save_into(0), 0);
  const std::string good = read_file(slot(0) / "SAVE.DAT");
  struct Case {
    const char* what;
    std::string bytes;
    int state;
  };
  std::string older = good;
  older[27] = 1;  // version 1.1
  std::string signature = good;
  signature[5] = 'X';
  std::string unterminated = good;
  std::fill(unterminated.begin() + 29, unterminated.begin() + 131, 'z');
  const Case cases[] = {
      {"version 1.1", older, SAVE_SLOT_OLDER},
      {"another signature", signature, SAVE_SLOT_CORRUPT},
      {"cut in the thumbnail", good.substr(0, 20000), SAVE_SLOT_CORRUPT},
      {"cut in the version", good.substr(0, 26), SAVE_SLOT_CORRUPT},
      {"text fields without their zero byte", unterminated, SAVE_SLOT_VALID},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(slot(1) / "SAVE.DAT", c.bytes);
    ASSERT_EQ(GetSlotList(), kSaveSlotCount);
    EXPECT_EQ(loadsave_slot_state(1), c.state);
    EXPECT_EQ(loadsave_slot_state(0), SAVE_SLOT_VALID);
  }
  EXPECT_EQ(std::string(loadsave_slot_header(1)->character_name), std::string(32, 'z'));
  EXPECT_EQ(std::string(loadsave_slot_header(1)->map_name), std::string(16, 'z'));
  write_file(slot(1) / "SAVE.DAT", older);
  EXPECT_EQ(LoadSlot(1), -1);

  // The sample's slot, written by its own code.
  write_file(slot(3) / "SAVE.DAT",
             read_file(fs::path(VL_SAMPLE_DIR) / "seeds" / "loadsave_slot" / "valid.dat"));
  ASSERT_EQ(GetSlotList(), kSaveSlotCount);
  EXPECT_EQ(loadsave_slot_state(3), SAVE_SLOT_VALID);
  const SaveSlotHeader* h = loadsave_slot_header(3);
  EXPECT_STREQ(h->character_name, "Sample Walker");
  EXPECT_STREQ(h->description, "at the sample well");
  EXPECT_EQ(h->real_clock, 44);  // 14:30 as the hour plus the minute
  EXPECT_EQ(h->game_time, 303000u);
  EXPECT_STREQ(h->map_name, "sample.sav");
  uint8_t thumb[kSaveThumbSize];
  ASSERT_EQ(loadsave_read_thumbnail(3, thumb), 0);
  EXPECT_EQ(thumb[kSaveThumbWidth + 5], 6);
}

TEST_F(LoadSaveTest, MapNamesOfTheSlotFilesBlockAreBareAndShort) {
  struct Case {
    std::string bytes;
    int result;
  };
  const Case cases[] = {
      {std::string("ALPHA.SAV\0", 10), 0},
      {std::string("ABCDEFGH.SAV\0", 13), 0},    // 12 characters
      {std::string("ABCDEFGHI.SAV\0", 14), -1},  // 13
      {std::string("..\\X.SAV\0", 9), -1},
      {std::string("MAPS\\X.SAV\0", 11), -1},
      {std::string("/X.SAV\0", 7), -1},
      {std::string("C:X.SAV\0", 8), -1},
      {std::string("..\0", 3), -1},
      {std::string("\0", 1), -1},
      {std::string("NO_END"), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    write_file(data_ / "names.bin", c.bytes);
    XFile* in = xfile_open("names.bin", "rb");
    ASSERT_NE(in, nullptr);
    char name[kSaveMapNameMax + 1];
    EXPECT_EQ(SlotMapReadName(in, name, sizeof(name)), c.result);
    xfile_close(in);
  }
}

TEST_F(LoadSaveTest, GzipCopies) {
  const fs::path plain = data_ / "plain.bin";
  const fs::path packed = data_ / "packed.bin";
  write_file(plain, "some plain bytes");
  write_file(packed, gzip_of(dir_.path() / "p.gz", "some packed bytes"));
  EXPECT_EQ(gzcopy_compress("data\\plain.bin", "data\\a.bin"), 0);
  EXPECT_TRUE(is_gzip(read_file(data_ / "a.bin")));
  EXPECT_EQ(unpacked(data_ / "a.bin"), "some plain bytes");
  EXPECT_EQ(gzcopy_compress("data\\packed.bin", "data\\b.bin"), 0);
  EXPECT_EQ(read_file(data_ / "b.bin"), read_file(packed));
  EXPECT_EQ(gzcopy_decompress("data\\packed.bin", "data\\c.bin"), 0);
  EXPECT_EQ(read_file(data_ / "c.bin"), "some packed bytes");
  EXPECT_EQ(gzcopy_decompress("data\\plain.bin", "data\\d.bin"), 0);
  EXPECT_EQ(read_file(data_ / "d.bin"), "some plain bytes");
  EXPECT_EQ(gzcopy_keep("data\\packed.bin", "data\\e.bin"), 0);
  EXPECT_EQ(read_file(data_ / "e.bin"), read_file(packed));
  EXPECT_EQ(CopyFileChunked("data\\plain.bin", "data\\f.bin"), 0);
  EXPECT_EQ(read_file(data_ / "f.bin"), "some plain bytes");
  for (auto copy : {gzcopy_compress, gzcopy_decompress, gzcopy_keep, CopyFileChunked}) {
    EXPECT_EQ(copy("data\\missing.bin", "data\\g.bin"), -1);
    EXPECT_EQ(copy("data\\plain.bin", "data\\no\\such\\folder\\g.bin"), -1);
  }
}

}  // namespace

// A save cut short (the program killed, the machine stopped) leaves the
// slot as one of these; the next reading of the slot list puts back the
// game saved before, or keeps the new one when only the removal of the
// backups was left.
TEST_F(LoadSaveTest, ASaveCutShortIsUndoneWhenTheSlotListIsRead) {
  ASSERT_EQ(save_into(0), 0);
  const auto before = slot_files(0);
  ASSERT_EQ(names_of(before).substr(0, 10), "ALPHA.SAV(");
  auto old = [&](const std::string& name) {
    for (const auto& [n, bytes] : before) {
      if (n == name) return bytes;
    }
    return std::string();
  };
  const std::string save = old("SAVE.DAT");
  std::string later = save;
  later[61] = 'L';  // another description
  using Files = std::vector<std::pair<std::string, std::string>>;
  const Files backups = {{"ALPHA.BAK", old("ALPHA.SAV")},
                         {"AUTOMAP.BAK", old("AUTOMAP.SAV")},
                         {"BETA.BAK", old("BETA.SAV")},
                         {"SAVE.BAK", save}};
  auto with = [](Files files, const Files& more) {
    files.insert(files.end(), more.begin(), more.end());
    return files;
  };
  const Files new_maps = {{"ALPHA.SAV", "a later map"}, {"GAMMA.SAV", "a map visited later"}};
  struct Case {
    const char* what;
    Files files;
    Files after;
  };
  const Case cases[] = {
      {"in the backup",
       {{"SAVE.BAK", save},
        {"ALPHA.BAK", old("ALPHA.SAV")},
        {"AUTOMAP.SAV", old("AUTOMAP.SAV")},
        {"BETA.SAV", old("BETA.SAV")}},
       before},
      {"in the rows", with(with(backups, new_maps), {{"SAVE.DAT", save.substr(0, 30100)}}), before},
      {"all written, before the backup went", with(with(backups, new_maps), {{"SAVE.DAT", later}}),
       before},
      {"only the map backups left",
       with(new_maps, {{"SAVE.DAT", later}, {"BETA.BAK", old("BETA.SAV")}}),
       with(new_maps, {{"SAVE.DAT", later}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(slot(0));
    for (const auto& [name, bytes] : c.files) write_file(slot(0) / name, bytes);
    ASSERT_EQ(GetSlotList(), kSaveSlotCount);
    auto expected = c.after;
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(slot_files(0) == expected) << names_of(slot_files(0));
    EXPECT_EQ(loadsave_slot_state(0), SAVE_SLOT_VALID);
  }
}

// A count read from a row is checked against what the file still holds
// before anything is read, removed or made for it.
TEST_F(LoadSaveTest, CountsBeyondTheFileFailTheirRowAtOnce) {
  ASSERT_EQ(save_into(0), 0);
  const std::string huge("\x7f\xff\xff\xff", 4);
  struct Case {
    const char* what;
    SaveHandler row;
    std::string bytes;
    const char* log;
  };
  const Case cases[] = {
      {"map names", loadsave_load_handler(3),
       huge + std::string("ALPHA.SAV\0", 10) + std::string(4, '\0'),
       "map names are more than the file holds"},
      {"events", loadsave_load_handler(24), huge + std::string(12, '\0'), "bad event count"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(data_ / "row.bin", c.bytes);
    XFile* in = xfile_open("row.bin", "rb");
    ASSERT_NE(in, nullptr);
    testsupport::DebugCapture log;
    EXPECT_EQ(c.row(in), -1);
    EXPECT_EQ(xfile_tell(in), 4);
    xfile_close(in);
    EXPECT_NE(log.text().find(c.log), std::string::npos) << log.text();
    // The working copies are left alone.
    EXPECT_TRUE(fs::exists(maps() / "ALPHA.SAV"));
  }
}

// The game ends as soon as the player dies or is knocked out, so no save
// holds such a player: a slot that does is damaged and does not load.
TEST_F(LoadSaveTest, ASlotWhosePlayerIsDownDoesNotLoad) {
  for (int32_t results : {kCombatResultDead, kCombatResultKnockedOut}) {
    SCOPED_TRACE(results);
    obj_dude->data.critter.combat.results = results;
    ASSERT_EQ(save_into(0), 0);
    obj_dude->data.critter.combat.results = 0;
    testsupport::DebugCapture log;
    EXPECT_EQ(LoadSlot(0), -1);
    EXPECT_EQ(LoadGameInProgress(), 0);
    EXPECT_NE(log.text().find("The saved player is down"), std::string::npos) << log.text();
    // Every row was read: the player's record is what fails the load.
    EXPECT_NE(log.text().find("Total load data read"), std::string::npos);
  }
}
