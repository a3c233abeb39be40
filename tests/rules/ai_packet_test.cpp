// The combat-behaviour packets of "data\\ai.txt": how sections and words are
// read (a table of one-section files), failures, lookups, getters and
// setters with their bounds, dispositions, the team and packet setters, the
// taunt list and the saved block of custom packets.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "files/message.h"
#include "files/xfile.h"
#include "game/game.h"
#include "rules/combat_ai.h"
#include "rules/rules_fixture.h"
#include "tools/sample/ai_packets.h"
#include "tools/sample/protos.h"

namespace rulestest {
namespace {

namespace fs = std::filesystem;

// A critter that is not of a party-member type: setting its packet leaves its prototype's number
// alone. It also serves as the second critter where two must name the same packet.
constexpr int kWalkerPid = 0x1000003;

// The required keys of a section; the words and options come after.
std::string section(const std::string& name, int number, const std::string& extra = "") {
  // Twenty is the exact text of the chance line, which BrokenAndMissingTables searches for and
  // cuts out, so a change here must be made there too.
  std::string s = "[" + name + "]\npacket_num=" + std::to_string(number) +
                  "\nmax_dist=8\nmin_to_hit=30\nmin_hp=10\naggression=5\n"
                  "secondary_freq=3\ncalled_freq=4\nfont=101\ncolor=200\noutline_color=1\n"
                  "chance=20\n";
  const char* kinds[] = {"run",           "move",         "attack",        "miss",
                         "hit_head",      "hit_left_arm", "hit_right_arm", "hit_torso",
                         "hit_right_leg", "hit_left_leg", "hit_eyes",      "hit_groin"};
  // The end of 40 is what the groin case is checked against: the reader stores 41 for
  // hit_groin_end and leaves the other ends, such as hit_eyes_end, at 40.
  for (const char* kind : kinds) s += std::string(kind) + "_start=100\n" + kind + "_end=40\n";
  // The extra lines land inside the section because no new header comes before them, and the blank
  // line lets sections be joined with + into one table.
  return s + extra + "\n";
}

// Binary mode keeps every byte as written, which the byte-for-byte comparison of saved blocks
// relies on. A file without bytes gives an empty string.
std::string bytes_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each test starts from the sample's table, loaded by SetUp. Tests that need other packets replace
// the whole table through read_table, and the save tests pass the block through a file in the
// test's own directory. Packet pointers taken before a read_table belong to the old table and must
// be fetched again.
class AiPacketTest : public RulesTest {
 protected:
  // The base fixture has to come first, since it provides data_. A fatal failure there only leaves
  // its own SetUp, hence the check before going on. The log is cleared last so that tests see
  // their own lines only.
  void SetUp() override {
    RulesTest::SetUp();
    if (HasFatalFailure()) return;
    fs::copy_file(fs::path(VL_SAMPLE_DIR) / "data" / "ai.txt", data_ / "data" / "ai.txt",
                  fs::copy_options::overwrite_existing);
    ASSERT_EQ(combat_ai_init(), 0) << monitor();
    debug_.clear();
  }
  void TearDown() override {
    combat_ai_exit();
    RulesTest::TearDown();
  }

  // Replaces ai.txt and reads it anew, returning what combat_ai_init returns. The unnamed stream
  // is destroyed at the end of its statement, so the text is on disk before the init opens the
  // file. The exit drops the packets of the previous table first.
  int read_table(const std::string& text) {
    std::ofstream(data_ / "data" / "ai.txt", std::ios::trunc) << text;
    xfile_forget_names();
    combat_ai_exit();
    return combat_ai_init();
  }

  // Reads again without writing a file, so the caller must have removed ai.txt beforehand;
  // read_table would create it anew.
  int read_table_missing() {
    xfile_forget_names();
    combat_ai_exit();
    return combat_ai_init();
  }

  // Returns a reference into the prototype itself, not a copy, so a test that assigns through it
  // changes what later lookups of the same pid see.
  static ProtoCritter& data_of_proto(int pid) {
    Proto* proto = nullptr;
    EXPECT_EQ(proto_ptr(pid, &proto), 0);
    return proto->critter;
  }

  // Sets the number on the object alone; the prototype keeps its own. The number need not exist in
  // the table, which the lookup tests use.
  Object* critter_of(int pid, int packet) {
    Object* o = make(pid);
    o->data.critter.combat.ai_packet = packet;
    return o;
  }

  // Returns the block's bytes, empty when no packet is custom. The stream is closed before the
  // file is read back, so that buffered output is included.
  std::string save_block() {
    const fs::path path = dir_.path() / "ai.bin";
    XFile* stream = xfile_open(path.c_str(), "wb");
    EXPECT_NE(stream, nullptr);
    EXPECT_EQ(combat_ai_save(stream), 0);
    xfile_close(stream);
    return bytes_of(path);
  }
  // Feeds the bytes to combat_ai_load and hands its result back, 0 for taken and -1 for refused.
  // The stream is closed on both outcomes.
  int load_block(const std::string& bytes) {
    const fs::path path = dir_.path() / "ai.bin";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    XFile* stream = xfile_open(path.c_str(), "rb");
    EXPECT_NE(stream, nullptr);
    const int result = combat_ai_load(stream);
    xfile_close(stream);
    return result;
  }
};

// One row of the word table. The pointer to member lets a single loop check a different int field
// of the packet in each row.
struct WordCase {
  const char* lines;
  int AIPacket::*field;
  int expected;
};

// One section each: the value a key's text leaves in its field.
TEST_F(AiPacketTest, KeysAndWordsOfASection) {
  // Case does not matter, and a mode's unknown word gives -1 like a missing key, but an unknown
  // disposition gives -2 to tell it from none. Hurt words add up: blind is 0x40 and crippled_legs
  // 0x0C, together 0x4C. A blank before a word is skipped, while one after it spoils the word, so
  // "blind ,crippled_legs" leaves 0x0C.
  const WordCase cases[] = {
      {"", &AIPacket::hit_groin_end, 41},
      {"", &AIPacket::hit_eyes_end, 40},
      {"run_away_mode=none\n", &AIPacket::run_away_mode, -1},
      {"run_away_mode=coward\n", &AIPacket::run_away_mode, 0},
      {"run_away_mode=Never\n", &AIPacket::run_away_mode, 5},
      {"run_away_mode=cowerd\n", &AIPacket::run_away_mode, -1},
      {"", &AIPacket::run_away_mode, -1},
      {"disposition=custom\n", &AIPacket::disposition, 0},
      {"disposition=berserk\n", &AIPacket::disposition, 4},
      {"disposition=none\n", &AIPacket::disposition, -1},
      {"disposition=berzerk\n", &AIPacket::disposition, -2},
      {"", &AIPacket::disposition, -1},
      {"hurt_too_much=blind, crippled_legs\n", &AIPacket::hurt_too_much, 0x4C},
      {"hurt_too_much=blind ,crippled_legs\n", &AIPacket::hurt_too_much, 0x0C},
      {"hurt_too_much=CRIPPLED\n", &AIPacket::hurt_too_much, 0x3C},
      {"hurt_too_much=crippled_arms,blinded\n", &AIPacket::hurt_too_much, 0x30},
      {"", &AIPacket::hurt_too_much, 0},
      {"area_attack_mode=BE_ABSOLUTELY_SURE\n", &AIPacket::area_attack_mode, 4},
      {"area_attack_mode=be_sure_\n", &AIPacket::area_attack_mode, -1},
      {"best_weapon=random\n", &AIPacket::best_weapon, 7},
      {"distance=stay\n", &AIPacket::distance, 4},
      {"attack_who=closest\n", &AIPacket::attack_who, 4},
      {"chem_use=always\n", &AIPacket::chem_use, 5},
      {"chem_use=clean\n", &AIPacket::chem_use, 0},
      {"", &AIPacket::chem_use, -1},
  };
  for (const WordCase& c : cases) {
    // Every row rebuilds the table with a single section, so index 0 is the packet of this row and
    // nothing carries over from the row before.
    ASSERT_EQ(read_table(section("Only", 3, c.lines)), 0) << c.lines << monitor();
    ASSERT_EQ(combat_ai_packet_count(), 1);
    EXPECT_EQ(combat_ai_packet_at(0)->*(c.field), c.expected) << c.lines;
  }
  // A hurt word with a blank after it is logged and left out.
  debug_.clear();
  read_table(section("Only", 3, "hurt_too_much=blind ,crippled_legs\n"));
  EXPECT_NE(monitor().find("Unrecognized flag: blind \n"), std::string::npos) << monitor();
}

TEST_F(AiPacketTest, WantedDrugsAndTexts) {
  // B is written first yet A comes out at index 0. Of A's four wanted drugs the first three are
  // kept, and B's one leaves the other two places at -1.
  ASSERT_EQ(read_table(section("B", 2, "chem_primary_desire=53\nbody_type=Biped\n") +
                       section("A", 1, "chem_primary_desire=1, 2, 3, 4\ngeneral_type=Worker\n")),
            0);
  // The table keeps the configuration's section order.
  const AIPacket* a = combat_ai_packet_at(0);
  const AIPacket* b = combat_ai_packet_at(1);
  ASSERT_NE(b, nullptr);
  EXPECT_STREQ(a->name, "A");
  EXPECT_EQ(a->chem_primary_desire[0], 1);
  EXPECT_EQ(a->chem_primary_desire[2], 3);
  EXPECT_EQ(a->body_type, nullptr);
  EXPECT_STREQ(a->general_type, "Worker");
  EXPECT_EQ(b->chem_primary_desire[0], 53);
  EXPECT_EQ(b->chem_primary_desire[1], -1);
  EXPECT_EQ(b->chem_primary_desire[2], -1);
  EXPECT_STREQ(b->body_type, "Biped");
  // Names are given for numbers below the count only.
  EXPECT_STREQ(ai_packet_name(1), "A");
  // Packet 2 exists, but with two packets loaded the number 2 is not below the count, so no name
  // is given. Number 0 passes that bound and has no packet.
  EXPECT_EQ(ai_packet_name(2), nullptr);
  EXPECT_EQ(ai_packet_name(0), nullptr);
  EXPECT_EQ(ai_packet_name(-1), nullptr);
}

TEST_F(AiPacketTest, TheSampleTable) {
  ASSERT_EQ(combat_ai_packet_count(), 9);
  // The field bot's five dispositions, numbered down from the custom one.
  for (int d = 0; d <= kAiDispositionMax; ++d) {
    // The five packets of one critter sit at consecutive falling numbers: the custom number less d
    // holds disposition d. Changing a critter's disposition relies on this spacing.
    const AIPacket* p = ai_packet_by_number(sample::kSampleAiBotCustom - d);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->packet_num, sample::kSampleAiBotCustom - d);
    EXPECT_EQ(p->disposition, d) << p->name;
  }
  // Every word of every list is somewhere.
  auto seen = [](int AIPacket::*field, int low, int high) {
    // Passes when each value from low to high is held by at least one packet. The low end of -1
    // asks for a packet with the field unset, and -2 for one with an unknown disposition word.
    for (int v = low; v <= high; ++v) {
      bool found = false;
      for (int i = 0; i < combat_ai_packet_count(); ++i)
        found = found || combat_ai_packet_at(i)->*field == v;
      EXPECT_TRUE(found) << v;
    }
  };
  seen(&AIPacket::area_attack_mode, -1, 4);
  seen(&AIPacket::run_away_mode, -1, 5);
  seen(&AIPacket::best_weapon, -1, 7);
  seen(&AIPacket::distance, -1, 4);
  seen(&AIPacket::attack_who, -1, 4);
  seen(&AIPacket::chem_use, -1, 5);
  seen(&AIPacket::disposition, -2, 4);
  EXPECT_EQ(ai_packet_by_number(1)->hurt_too_much, 0x0C);
  EXPECT_EQ(ai_packet_by_number(10)->hurt_too_much, 0x30);
  EXPECT_EQ(ai_packet_by_number(11)->hurt_too_much, 0);
}

TEST_F(AiPacketTest, BrokenAndMissingTables) {
  // A section without a required key fails the whole table.
  std::string lacking = section("Short", 4);
  // Ten is the length of the key's line with its newline, so the section stays well formed and
  // lacks this one key.
  lacking.erase(lacking.find("chance=20\n"), 10);
  debug_.clear();
  // The good section comes first and is still dropped: the failure empties the table instead of
  // keeping what was read before it.
  EXPECT_EQ(read_table(section("Good", 3) + lacking), -1);
  EXPECT_EQ(combat_ai_packet_count(), 0);
  EXPECT_NE(monitor().find("Error processing ai.txt"), std::string::npos) << monitor();
  // Without packets every lookup gives none and every setting -1.
  Object* bot = critter_of(kFieldBotPid, 3);
  EXPECT_EQ(ai_packet_of(bot), nullptr);
  EXPECT_EQ(ai_packet_by_number(3), nullptr);
  EXPECT_EQ(ai_get_chem_use(bot), -1);
  EXPECT_EQ(ai_get_run_away_mode(bot), -1);
  EXPECT_EQ(ai_set_distance(bot, 1), -1);
  EXPECT_EQ(ai_set_run_away_mode(bot, 1), -1);
  EXPECT_EQ(ai_set_disposition(bot, 1), -1);
  // The refused disposition leaves the critter's packet number as it was.
  EXPECT_EQ(bot->data.critter.combat.ai_packet, 3);
  EXPECT_EQ(save_block(), "");
  // An empty block is right here because no custom packet expects values. With the sample table
  // loaded the same empty block is refused, see DamagedBlocksAreRefused.
  EXPECT_EQ(load_block(""), 0);
  // A missing file leaves the table empty with a line in the log; the game goes on.
  fs::remove(data_ / "data" / "ai.txt");
  debug_.clear();
  EXPECT_EQ(read_table_missing(), 0);
  EXPECT_EQ(combat_ai_packet_count(), 0);
  EXPECT_NE(monitor().find("ai.txt missing or empty"), std::string::npos) << monitor();
}

TEST_F(AiPacketTest, LookupsFallBackOnTheFirstPacket) {
  ASSERT_EQ(read_table(section("First", 3) + section("Second", 9)), 0);
  Object* bot = critter_of(kFieldBotPid, 9);
  EXPECT_STREQ(ai_packet_of(bot)->name, "Second");
  debug_.clear();
  // No section has the number 77, so the lookup logs a line and answers with the table's first
  // packet, number 3, instead of none.
  bot->data.critter.combat.ai_packet = 77;
  EXPECT_STREQ(ai_packet_of(bot)->name, "First");
  EXPECT_NE(monitor().find("Missing AI Packet\n"), std::string::npos);
  // Setters of a missing number change the first packet.
  EXPECT_EQ(ai_set_best_weapon(bot, 2), 0);
  EXPECT_EQ(ai_packet_by_number(3)->best_weapon, 2);
  EXPECT_EQ(ai_packet_of(nullptr), nullptr);
  // The spanner is an item, not a critter, so it has no packet and the fallback does not apply.
  EXPECT_EQ(ai_packet_of(make(sample::kSampleSpanner)), nullptr);
}

using Setter = int (*)(Object*, int);
using Getter = int (*)(Object*);
// One setter with its getter and the highest value it accepts. A list that gains a word needs its
// last raised here.
struct SetterCase {
  const char* name;
  Setter set;
  Getter get;
  int last;
};

// Each setter takes 0 up to its list's last value and refuses the rest; the packet changes for
// every critter that names it.
TEST_F(AiPacketTest, SettersKeepToTheirLists) {
  const SetterCase cases[] = {
      {"area attack", ai_set_area_attack_mode, ai_get_area_attack_mode, 4},
      {"best weapon", ai_set_best_weapon, ai_get_best_weapon, 7},
      {"distance", ai_set_distance, ai_get_distance, 4},
      {"attack who", ai_set_attack_who, ai_get_attack_who, 4},
      {"chem use", ai_set_chem_use, ai_get_chem_use, 5},
      {"run away", ai_set_run_away_mode, ai_get_run_away_mode, 5},
  };
  Object* bot = critter_of(kFieldBotPid, 10);
  Object* other = critter_of(kWalkerPid, 10);
  for (const SetterCase& c : cases) {
    for (int v : {0, c.last}) {
      EXPECT_EQ(c.set(bot, v), 0) << c.name << " " << v;
      // Set through one critter and read through another: both name packet 10, and the setting
      // lives in the packet, not in the critter.
      EXPECT_EQ(c.get(other), v) << c.name;
    }
    for (int v : {-1, -7, c.last + 1}) EXPECT_EQ(c.set(bot, v), -1) << c.name << " " << v;
    // The last accepted value was c.last, so reading it back shows that the refused calls changed
    // nothing.
    EXPECT_EQ(c.get(bot), c.last) << c.name;
  }
}

TEST_F(AiPacketTest, RunAwayModes) {
  ASSERT_EQ(read_table(section("Only", 3)), 0);
  AIPacket* p = combat_ai_packet_at(0);
  Object* bot = critter_of(kFieldBotPid, 3);
  CritterProtoData& d = data_of(bot);
  // Clears the bonus as well, so that the maximum is the given value and the shares below come out
  // exact.
  auto max_hp = [&](int value) {
    d.base_stats[kStatMaxHitPoints] = value;
    d.bonus_stats[kStatMaxHitPoints] = 0;
  };
  // Setting a mode sets the hit points it flees below.
  max_hp(50);
  EXPECT_EQ(ai_set_run_away_mode(bot, 2), 0);
  // With a maximum of 50, mode 2 gives 30, mode 0 the full 50 and mode 5 gives 0: the higher the
  // mode, the later the critter flees.
  EXPECT_EQ(p->min_hp, 30);
  EXPECT_EQ(ai_set_run_away_mode(bot, 0), 0);
  EXPECT_EQ(p->min_hp, 50);
  EXPECT_EQ(ai_set_run_away_mode(bot, 5), 0);
  EXPECT_EQ(p->min_hp, 0);
  // Unset, the mode comes from min_hp's share of the maximum.
  struct {
    int min_hp;
    int max_hp;
    // 10 of 40 is 25 percent and gives mode 1, while 9 falls just short and gives 0. A negative
    // min_hp, or a maximum of 0 that allows no share, gives -1.
    int mode;
  } const shares[] = {{10, 40, 1}, {9, 40, 0},   {0, 40, 0}, {40, 40, 5},
                      {30, 40, 4}, {-1, 40, -1}, {10, 0, -1}};
  for (const auto& s : shares) {
    // Must be unset again for each row, as the getter returns a stored mode before it looks at
    // min_hp; the setter calls above left 5 there.
    p->run_away_mode = -1;
    p->min_hp = s.min_hp;
    max_hp(s.max_hp);
    EXPECT_EQ(ai_get_run_away_mode(bot), s.mode) << s.min_hp << "/" << s.max_hp;
  }
}

TEST_F(AiPacketTest, Dispositions) {
  ASSERT_EQ(read_table(section("Defensive", 40, "disposition=defensive\n") +
                       section("Berserk", 38, "disposition=berserk\n")),
            0);
  Object* bot = critter_of(kFieldBotPid, 40);
  EXPECT_EQ(ai_get_disposition(bot), 2);
  EXPECT_EQ(ai_get_disposition(nullptr), 0);
  for (int refused : {-1, -2, 5}) EXPECT_EQ(ai_set_disposition(bot, refused), -1) << refused;
  EXPECT_EQ(bot->data.critter.combat.ai_packet, 40);
  EXPECT_EQ(ai_set_disposition(bot, 4), 0);
  // A disposition is changed by moving the critter to a sibling packet, not by editing the packet:
  // from 40 with disposition 2 to disposition 4 is two further down, 38.
  EXPECT_EQ(bot->data.critter.combat.ai_packet, 38);
  EXPECT_EQ(ai_get_disposition(bot), 4);
  // The prototype keeps its number.
  EXPECT_EQ(data_of_proto(kFieldBotPid).ai_packet, sample::kSampleAiBotCustom);
}

TEST_F(AiPacketTest, TeamAndPacketSetters) {
  Object* bot = critter_of(kFieldBotPid, 7);
  Object* friend_ = critter_of(kWalkerPid, 7);
  Object* foe = critter_of(kWalkerPid, 7);
  friend_->data.critter.combat.team = 4;
  foe->data.critter.combat.team = 9;
  // An attacker on the new team is forgotten, one of another team kept.
  bot->data.critter.combat.who_hit_me = friend_;
  combat_ai_set_team(bot, 4);
  EXPECT_EQ(bot->data.critter.combat.team, 4);
  EXPECT_EQ(bot->data.critter.combat.who_hit_me, nullptr);
  bot->data.critter.combat.who_hit_me = foe;
  combat_ai_set_team(bot, 5);
  EXPECT_EQ(bot->data.critter.combat.who_hit_me, foe);
  // A pointer of -1 is not null and points at no object, so the setter has to recognise it before
  // reading a team through it. It logs the value, clears it and still sets the team.
  bot->data.critter.combat.who_hit_me = reinterpret_cast<Object*>(-1);
  debug_.clear();
  combat_ai_set_team(bot, 6);
  EXPECT_EQ(bot->data.critter.combat.team, 6);
  EXPECT_EQ(bot->data.critter.combat.who_hit_me, nullptr);
  EXPECT_NE(monitor().find("invalid who_hit_me"), std::string::npos);

  // A party-member type's prototype takes the number too, another critter's does not.
  EXPECT_EQ(combat_ai_set_ai_packet(bot, 5), 0);
  EXPECT_EQ(bot->data.critter.combat.ai_packet, 5);
  EXPECT_EQ(data_of_proto(kFieldBotPid).ai_packet, 5);
  EXPECT_EQ(combat_ai_set_ai_packet(foe, 6), 0);
  EXPECT_EQ(foe->data.critter.combat.ai_packet, 6);
  EXPECT_EQ(data_of_proto(kWalkerPid).ai_packet, sample::kSampleAiBotCustom);
  EXPECT_EQ(combat_ai_set_ai_packet(make(sample::kSampleSpanner), 6), -1);
  // Puts back the number that the packet setter wrote into the prototype above.
  data_of_proto(kFieldBotPid).ai_packet = sample::kSampleAiBotCustom;
}

// The sample's block: the field bot's custom packet alone, 45 values (the hired hand's packet is
// not custom); saved, loaded and saved again byte for byte.
TEST_F(AiPacketTest, TheSavedBlockRoundTrip) {
  AIPacket* custom = ai_packet_by_number(sample::kSampleAiBotCustom);
  ASSERT_EQ(custom->disposition, 0);
  const int groin = custom->hit_groin_end;
  const std::string bytes = save_block();
  ASSERT_EQ(bytes.size(), size_t(kAiPacketSavedValues) * 4);
  // Reads the i-th value of the block, four bytes with the highest first. Each byte is widened to
  // unsigned 32 bits before its shift, so a top byte of 0xFF gives a negative value such as -1
  // without overflowing a signed int.
  auto word = [&](int i) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data()) + 4 * i;
    return int32_t(uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]);
  };
  EXPECT_EQ(word(0), sample::kSampleAiBotCustom);
  EXPECT_EQ(word(5), custom->hurt_too_much);
  EXPECT_EQ(word(35), groin);
  EXPECT_EQ(word(36), custom->area_attack_mode);
  EXPECT_EQ(word(41), custom->run_away_mode);
  EXPECT_EQ(word(44), custom->chem_primary_desire[2]);
  // Settings changed in play go back to the saved ones; groin's end is not raised again.
  ai_set_distance(critter_of(kFieldBotPid, sample::kSampleAiBotCustom), 4);
  // Written directly because the end of a taunt range is not among the settings with a setter
  // here.
  custom->hit_groin_end = 3;
  ASSERT_EQ(load_block(bytes), 0);
  EXPECT_EQ(custom->hit_groin_end, groin);
  EXPECT_EQ(custom->distance, word(38));
  // The load writes into the existing packet, so custom still points at it, and a second save must
  // give the same bytes.
  EXPECT_EQ(save_block(), bytes);

  // A packet that is not custom writes nothing.
  custom->disposition = 2;
  EXPECT_EQ(save_block(), "");
  custom->disposition = 0;
}

TEST_F(AiPacketTest, DamagedBlocksAreRefused) {
  AIPacket* custom = ai_packet_by_number(sample::kSampleAiBotCustom);
  const std::string good = save_block();
  // A copy of the whole packet, so that the comparison below catches a field changed by a load
  // that then fails, not just the damaged one.
  const AIPacket before = *custom;
  auto with_word = [&](int index, uint32_t value) {
    std::string bytes = good;
    // Writes the value highest byte first, as the block stores it: 5 becomes 0, 0, 0, 5 at offset
    // 4 * index.
    for (int i = 0; i < 4; ++i) bytes[4 * index + i] = char(value >> (24 - 8 * i));
    return bytes;
  };
  // Values 36 to 41 are the six modes, and each row goes one step outside its range: 0xFFFFFFFE is
  // -2, just under the unset -1. The truncated block lacks one byte of its last value, so
  // everything before it reads well and must still not reach the packet.
  struct {
    const char* what;
    std::string bytes;
  } const cases[] = {
      {"truncated", good.substr(0, good.size() - 1)},
      {"empty", ""},
      {"area attack 5", with_word(36, 5)},
      {"best weapon 8", with_word(37, 8)},
      {"distance -2", with_word(38, 0xFFFFFFFE)},
      {"attack who 5", with_word(39, 5)},
      {"chem use 6", with_word(40, 6)},
      {"run away 6", with_word(41, 6)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(load_block(c.bytes), -1) << c.what;
    EXPECT_EQ(std::memcmp(custom, &before, sizeof(AIPacket)), 0) << c.what;
  }
  // All bits set is -1, the unset value, which a block may hold.
  EXPECT_EQ(load_block(with_word(36, 0xFFFFFFFF)), 0);
  EXPECT_EQ(custom->area_attack_mode, -1);
}

TEST_F(AiPacketTest, TheTaunts) {
  MessageList* taunts = combat_ai_messages();
  ASSERT_NE(taunts, nullptr);
  const AIPacket* bot = ai_packet_by_number(sample::kSampleAiBotCustom);
  MessageListItem item;
  item.num = bot->attack_start;
  EXPECT_EQ(message_search(taunts, &item), 1);
  // The reader raised this end by one, so one less is the last number the file names.
  item.num = bot->hit_groin_end - 1;
  EXPECT_EQ(message_search(taunts, &item), 1);
  // The language filter, switched on, censors; switched off, the texts come back.
  fs::copy_file(fs::path(VL_SAMPLE_DIR) / "data" / "badwords.txt", data_ / "data" / "badwords.txt");
  ASSERT_EQ(badwords_init(), 0);
  item.num = bot->miss_start + 1;
  ASSERT_EQ(message_search(taunts, &item), 1);
  EXPECT_STREQ(item.text, "Drat, close.");
  for (int filter : {1, 0}) {
    config_set_value(&game_config, "preferences", "language_filter", filter);
    EXPECT_EQ(combat_ai_refresh_messages(), 0);
    // The list and the item are fetched anew after each refresh, since the item's text and flags
    // come from the search and would otherwise be those of the earlier load.
    taunts = combat_ai_messages();
    ASSERT_EQ(message_search(taunts, &item), 1);
    // The two sides must agree: the text is the plain one exactly when the filter is off.
    EXPECT_EQ(std::string(item.text) == "Drat, close.", filter == 0) << item.text;
    EXPECT_EQ(item.flags & kMessageCensored, filter == 1 ? kMessageCensored : 0);
  }
  badwords_exit();
  // A missing list fails the step, the packets stay.
  combat_ai_exit();
  fs::remove_all(data_ / "text" / "english" / "game" / "combatai.msg");
  xfile_forget_names();
  debug_.clear();
  // The packets are read before the taunt list, so this failure returns -1 with all nine in place.
  // TearDown still calls the exit after it.
  EXPECT_EQ(combat_ai_init(), -1);
  EXPECT_EQ(combat_ai_packet_count(), 9);
  EXPECT_NE(monitor().find("combatai.msg"), std::string::npos) << monitor();
}

}  // namespace
}  // namespace rulestest
