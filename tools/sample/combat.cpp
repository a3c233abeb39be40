// The sample's combat data: the combat frame's texts of "combat.msg"
// (written with the critical texts, tools/sample/combat_texts.cpp), a map of
// its own to fight on, and the fuzz seeds of the saved combat block. The map
// ("vlzone.map") is kept in the fixtures folder, out of the game's map list,
// so that the list and the screens that show it stay; a test that fights
// puts it in the game's patch folder.
#include "tools/sample/combat.h"

#include <string>

#include "tools/sample/ai_packets.h"
#include "tools/sample/fight_scripts.h"
#include "tools/sample/maps.h"
#include "tools/sample/messages.h"
#include "tools/sample/zone_scripts.h"

namespace sample {

namespace {

constexpr int kGrass = 2;
constexpr int kEmpty = 1;
constexpr int32_t kWalkerPid = 0x1000003;
constexpr int32_t kWalkerFlags = 0x20000000;
// The field bot's art: its line of the critter art list.
constexpr int kBotArt = 4;
// The brawler's object id and its critter script's record.
constexpr int kCritterScripts = 4;
constexpr int32_t kBrawlerId = 6001;
constexpr int32_t kBrawlerSid = (kCritterScripts << 24) | 1;
// The fight's leader and the field bot, and their critter scripts' records.
constexpr int32_t kLeaderId = 6101;
constexpr int32_t kLeaderSid = (kCritterScripts << 24) | 1;
constexpr int32_t kBotId = 6102;
constexpr int32_t kBotSid = (kCritterScripts << 24) | 2;

// A walker of the sample critter art: its combat words in file order
// (damage last turn, status, action points, results, AI packet, team, who
// hit it), then hit points, radiation and poison.
MapObject walker(int tile, int rotation, int32_t status, int32_t team, int32_t packet = 7) {
  return MapObject{kWalkerPid,
                   (1 << 24) | 0,
                   tile,
                   0,
                   rotation,
                   kWalkerFlags,
                   0,
                   0,
                   {0, status, 0, 0, packet, team, -1, 30, 0, 0}};
}

// A critter holding a weapon shows it: the weapon's art code is part of its art.
MapObject holding(MapObject critter, int weapon_code) {
  critter.fid |= weapon_code << 12;
  return critter;
}

// A script record of the map's critter scripts for its owner.
ScriptEntry critter_script(int32_t sid, const char* name, int32_t owner) {
  ScriptEntry e{};
  e.sid = sid;
  e.list_index = sample_script_index(name);
  e.owner_id = owner;
  e.local_vars_offset = -1;
  return e;
}

// An item of the sample item art (0 crate, 1 flask, 2 spanner), on a tile or carried (-1).
MapObject item(int32_t pid, int art, int tile, std::vector<int32_t> data = {}) {
  return MapObject{pid, (0 << 24) | art, tile, 0, 0, static_cast<int32_t>(0xA0000008u), 0,
                   0,   std::move(data)};
}

// A weapon carried in the right hand.
MapObject wielded(int32_t pid, int art, std::vector<int32_t> data) {
  MapObject o = item(pid, art, -1, std::move(data));
  o.flags |= 0x02000000;
  return o;
}

constexpr int32_t kPistolPid = 0x0000002;
constexpr int32_t kDartsPid = 0x0000003;
constexpr int32_t kSpannerPid = 0x0000001;
constexpr int32_t kPolePid = 0x000000D;
constexpr int32_t kRedDropsPid = 40;
// The art codes of the pistol's and the spanner's holders.
constexpr int kPistolCode = 5;
constexpr int kSpannerCode = 4;
constexpr int32_t kGreenDropsPid = 144;
constexpr int kFightTeam = 3;
// Packets of "data\\ai.txt": one that keeps its place, one that goes its own way with ranged
// weapons before melee, and one that charges with melee weapons and runs at the first wound.
constexpr int32_t kStandingPacket = 10;
constexpr int32_t kOwnWayPacket = 4;
constexpr int32_t kChargingPacket = 2;

// The refusals and the end of combat the frame prints.
std::vector<MsgRecord> frame_records() {
  return {
      {100, "", "You need %d action points for that."},
      {101, "", "The weapon is empty."},
      {102, "", "The target is out of reach."},
      {103, "", "You cannot leave the fight while foes are near."},
      {104, "", "Something stands in the way."},
      {105, "", "Both your arms are crippled."},
      {106, "", "You cannot hold that with a crippled arm."},
      {107, "", "You are not strong enough for that weapon."},
      {108, "", " and "},
  };
}

// The attack sentences: for each subject (the player male and female, others male and female) a
// base with the sentences at their offsets, and the result texts by result bit.
struct SentenceSet {
  int base;
  const char* be;  // "were" / "was"
};

std::vector<MsgRecord> sentence_records() {
  std::vector<MsgRecord> out;
  const SentenceSet sets[] = {{500, "were"}, {550, "were"}, {600, "was"}, {700, "was"}};
  auto add = [&](int number, const std::string& text) { out.push_back({number, "", text}); };
  for (const SentenceSet& set : sets) {
    const std::string be = set.be;
    const int b = set.base;
    if (b == 500 || b == 550) add(b + 6, "You");
    add(b + 8, "%s " + be + " hit instead of you");
    add(b + 9, "%s " + be + " hit instead of %s");
    add(b + 11, "%s " + be + " critically hit in the %s for %d hit points");
    add(b + 12, "%s " + be + " hit in the %s for %d hit points");
    add(b + 13, "%s " + be + " hit for %d hit points");
    add(b + 14, "%s critically missed");
    add(b + 15, "%s missed");
    add(b + 20, "%s " + be + " critically hit for %d hit points");
    add(b + 21, "%s " + be + " critically hit in the %s for 1 hit point");
    add(b + 22, "%s " + be + " hit in the %s for 1 hit point");
    add(b + 23, "%s " + be + " hit for 1 hit point");
    add(b + 24, "%s " + be + " critically hit for 1 hit point");
    add(b + 25, "%s " + be + " critically hit in the %s for no damage");
    add(b + 26, "%s " + be + " hit in the %s for no damage");
    add(b + 27, "%s " + be + " hit for no damage");
    add(b + 28, "%s " + be + " critically hit for no damage");
    add(b + 33, "%s critically missed and took 1 hit point");
    add(b + 34, "%s critically missed and took %d hit points");
  }
  // Result texts by bit (none for the hit and critical bits 8 and 9, none past bit 23).
  struct ResultSet {
    int base;
    const char* be;
    const char* own;
    const char* self;
  };
  const ResultSet results[] = {{200, "were", "your", "yourself"},
                               {250, "were", "your", "yourself"},
                               {300, "was", "his", "himself"},
                               {400, "was", "her", "herself"}};
  for (const ResultSet& r : results) {
    const std::string be = r.be;
    const std::string own = r.own;
    const std::string texts[24] = {be + " knocked out",
                                   be + " knocked down",
                                   "had " + own + " left leg crippled",
                                   "had " + own + " right leg crippled",
                                   "had " + own + " left arm crippled",
                                   "had " + own + " right arm crippled",
                                   be + " blinded",
                                   be + " killed",
                                   "",
                                   "",
                                   "caught fire",
                                   "found a gap in the armour",
                                   "had the weapon burst",
                                   "fumbled",
                                   "dropped the weapon",
                                   "lost the next turn",
                                   std::string("hit ") + r.self,
                                   "ran the weapon dry",
                                   "fumbled the throw",
                                   std::string("hurt ") + r.self,
                                   "struck at the wrong one",
                                   "lost hold of a limb",
                                   "stood in the blast",
                                   "staggered"};
    for (int bit = 0; bit < 24; ++bit) {
      if (!texts[bit].empty()) add(r.base + bit, texts[bit]);
    }
  }
  // A shot that hit an object that is not a critter says the misses' texts (base + 15).
  // Body part names of the critter art kinds (10 a kind: head ... groin, uncalled).
  const char* const parts[9] = {"head",     "left arm", "right arm", "body", "right leg",
                                "left leg", "eyes",     "groin",     "whole"};
  for (int kind = 0; kind < 5; ++kind) {
    for (int location = 0; location < 9; ++location) {
      add(1000 + 10 * kind + location, kind == 4 && location == 0 ? "sensor" : parts[location]);
    }
  }
  return out;
}

// The saved combat block: state word, pending animations, bonus moves,
// experience, active, inactive, total, the player's id, the ids and the
// AI rows.
std::vector<uint8_t> combat_block(const std::vector<int32_t>& words) {
  std::vector<uint8_t> out;
  for (int32_t w : words) put_be32(out, static_cast<uint32_t>(w));
  return out;
}

}  // namespace

std::vector<MsgRecord> combat_message_records() {
  std::vector<MsgRecord> all = frame_records();
  for (const MsgRecord& r : sentence_records()) all.push_back(r);
  return all;
}

SampleMap sample_zone() {
  SampleMap m;
  m.name = "vlzone.map";
  m.entrance_tile = kZoneStart;
  m.entrance_elevation = 0;
  m.entrance_rotation = 2;
  m.globals = {};
  m.locals = {};
  m.squares[0].assign(10000, square_word(kEmpty, kEmpty));
  for (int r = 25; r <= 80; ++r) {
    for (int c = 25; c <= 80; ++c) m.squares[0][r * 100 + c] = square_word(kGrass, 0);
  }
  m.flags = 4 | 8;  // no squares on elevations 1 and 2
  m.script_index = 1 + sample_script_index(kZoneMapScript);
  // A friend beside the player, on the player's team; a foe of another team
  // already engaged, beyond its sight of the player.
  m.objects.push_back(walker(kZoneFriendTile, 4, 0, 0));
  m.objects.push_back(walker(kZoneFoeTile, 5, 0x01, 2, kStandingPacket));
  // The show's walkers wait on the upper level, out of any fight on the
  // ground, until the map script calls them down: two for the blast, on
  // teams of their own, and the brawler, with its script.
  for (int tile : {kZoneBlastTile, kZoneBystanderTile}) {
    m.objects.push_back(walker(tile, 2, 0, 3));
    m.objects.back().elevation = kZoneWaitingElevation;
  }
  MapObject brawler = walker(kZoneBrawlerTile, 5, 0, 2);
  brawler.elevation = kZoneWaitingElevation;
  brawler.id = kBrawlerId;
  brawler.sid = kBrawlerSid;
  m.objects.push_back(brawler);
  m.scripts[kCritterScripts].push_back(critter_script(kBrawlerSid, kZoneBrawlScript, kBrawlerId));
  return m;
}

SampleMap sample_fight() {
  SampleMap m = sample_zone();
  m.name = "vlzfight.map";
  m.objects.clear();
  m.script_index = 0;
  for (auto& scripts : m.scripts) scripts.clear();
  // The field bot beside the player, on the player's team with its own custom packet; a group
  // of three of another team a few hexes east: the leader with a loaded dart pistol and a
  // healing drug, one with a spanner, one whose pistol is empty. Darts, a pole and a stronger
  // drug lie about them.
  MapObject bot = walker(kZoneFriendTile, 4, 0, 0, kSampleAiBotCustom);
  bot.pid = kFightBotPid;
  bot.fid = (1 << 24) | kBotArt;
  bot = holding(bot, kPistolCode);
  bot.inventory = {{1, wielded(kPistolPid, 2, {6, kDartsPid})}};
  bot.id = kBotId;
  bot.sid = kBotSid;
  m.objects.push_back(bot);
  m.scripts[kCritterScripts].push_back(critter_script(kBotSid, kFightBotScript, kBotId));
  MapObject gunner =
      holding(walker(kFightGunnerTile, 5, 0, kFightTeam, kOwnWayPacket), kPistolCode);
  gunner.inventory = {{1, wielded(kPistolPid, 2, {6, kDartsPid})}, {1, item(kRedDropsPid, 1, -1)}};
  gunner.id = kLeaderId;
  gunner.sid = kLeaderSid;
  m.objects.push_back(gunner);
  m.scripts[kCritterScripts].push_back(critter_script(kLeaderSid, kFightLeaderScript, kLeaderId));
  MapObject brawler =
      holding(walker(kFightBrawlerTile, 5, 0, kFightTeam, kChargingPacket), kSpannerCode);
  brawler.inventory = {{1, wielded(kSpannerPid, 2, {0, -1})}};
  m.objects.push_back(brawler);
  MapObject empty =
      holding(walker(kFightEmptyGunTile, 5, 0, kFightTeam, kOwnWayPacket), kPistolCode);
  empty.inventory = {{1, wielded(kPistolPid, 2, {0, kDartsPid})}};
  m.objects.push_back(empty);
  m.objects.push_back(item(kDartsPid, 1, kFightDartsTile, {12}));
  m.objects.push_back(item(kPolePid, 2, kFightPoleTile, {0, -1}));
  m.objects.push_back(item(kGreenDropsPid, 1, kFightDrugTile));
  return m;
}

}  // namespace sample

SAMPLE_WRITER(combat, sample::kRankLoose) {
  using namespace sample;
  const SampleMap zone = sample_zone();
  const fs::path fixtures = root / "fixtures" / "maps";
  if (!write_file(fixtures / zone.name, map_file_bytes(zone))) return false;
  const SampleMap fight = sample_fight();
  if (!write_file(fixtures / fight.name, map_file_bytes(fight))) return false;
  for (const char* gam : {"vlzone.gam", "vlzfight.gam"}) {
    if (!write_file(fixtures / gam,
                    std::string_view("// The map's own variables.\nMAP_GLOBAL_VARS:\n"))) {
      return false;
    }
  }
  // Seeds: out of combat; three critters mid-combat, two active, with a row
  // naming the player; and counts that do not fit.
  const fs::path seeds = seed_dir(root, "combat_load");
  if (!write_file(seeds / "idle.bin", combat_block({2}))) return false;
  if (!write_file(seeds / "fight.bin",
                  combat_block({3,  0,     2,  45, 2,  1,  3,  0, 0,  1,  2,  //
                                -1, 18000, -1, 0,  -1, -1, -1, 0, -1, -1, -1, 0})))
    return false;
  return write_file(seeds / "counts.bin", combat_block({3, 0, 0, 0, 5, -1, 3, 0, 0, 1, 2}));
}
