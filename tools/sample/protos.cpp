// The sample prototypes: items of every kind (weapons, ammunition, armour,
// drugs, containers, keys, money and charged devices at the pids the rules
// single out, trinkets between them); three critters, one a party member with a script; a door,
// stairs, a lift, two ladders and generic scenery; three walls; a floor tile; markers, a scroll
// blocker and exit grids. Fuzz seeds of the .pro reader are the same files.
#include "tools/sample/protos.h"

#include <algorithm>
#include <cstdio>

#include "tools/sample/art.h"
#include "tools/sample/game_scripts.h"
#include "tools/sample/messages.h"

namespace sample {

namespace {

constexpr const char* kFolders[6] = {"items", "critters", "scenery", "walls", "tiles", "misc"};
constexpr int kMiscLines = 23;
// Projectiles in flight, after the markers and exit grids.
constexpr int kDartLine = 24;
constexpr int kRocketLine = 25;
constexpr int kThrownChargeLine = 26;
constexpr int kScrollBlockerLine = 12;
constexpr int kFirstExitGridLine = 16;
constexpr int kItemLines = 407;
constexpr int kHiddenHolderLine = 467;  // the last item line
constexpr int kMoneyLine = 41;
constexpr int kRayCounterLine = 52;
constexpr int kRayCounterOnLine = 207;
constexpr int kVeilLine = 54;
constexpr int kVeilOnLine = 210;
constexpr int kScannerLine = 59;
constexpr int kSunRifleLine = 390;
constexpr int kFuelCellLine = 38;
constexpr int kLargeFuelCellLine = 39;
constexpr int kFieldKitLine = 47;
constexpr int kBlastJarLine = 51;
constexpr int kRockSplitterLine = 85;
constexpr int kSurgeonKitLine = 91;
constexpr int kWindUpBirdLine = 100;
constexpr int kBlastJarArmedLine = 206;
constexpr int kRockSplitterArmedLine = 209;
constexpr int kMusicBoxLine = 331;
constexpr const char* kTrinketName = "Trinket";

// Attack kinds of the extended flags' low nibbles, and the weapon flags.
constexpr int32_t kPunch = 1;
constexpr int32_t kKick = 2;
constexpr int32_t kSwing = 3;
constexpr int32_t kThrust = 4;
constexpr int32_t kThrow = 5;
constexpr int32_t kSingle = 6;
constexpr int32_t kBurst = 7;
constexpr int32_t kFlame = 8;
constexpr int32_t kHeavy = 0x100;
constexpr int32_t kTwoHanded = 0x200;

int32_t fid(int type, int index) { return (type << 24) | index; }
int32_t pid_of(int type, int line) { return (type << 24) | line; }

using Fields = std::vector<ProField>;

void words(Fields& f, std::initializer_list<int32_t> values) {
  for (int32_t v : values) f.push_back({4, v});
}
void byte(Fields& f, char c) { f.push_back({1, static_cast<int32_t>(static_cast<uint8_t>(c))}); }

// pid, message id, fid, light radius, light intensity, flags, extended flags.
Fields head(int type, int line, int32_t art, int radius, int intensity, int32_t flags,
            int32_t ext) {
  Fields f;
  words(f, {pid_of(type, line), 100 * line, art, radius, intensity, flags, ext});
  return f;
}

SampleProto item(int line, int subtype, const char* name, const char* desc, int art,
                 const Fields& data, int weight, int cost, int32_t ext = 0xA000) {
  Fields f = head(0, line, fid(0, art), 0, 0, static_cast<int32_t>(0xA0000008u), ext);
  words(f, {-1, subtype, 1 /*material*/, 1 /*size*/, weight, cost, fid(7, art)});
  byte(f, '0');
  f.insert(f.end(), data.begin(), data.end());
  return SampleProto{0, line, subtype, name, desc, f};
}

// Weapon: animation code, damage, damage type, ranges, projectile, minimum
// strength, action point costs, critical failure table, perk, burst,
// caliber, ammo pid, magazine, then the sound code byte.
struct Weapon {
  int anim;
  int min_damage;
  int max_damage;
  int damage_type;
  int range1;
  int range2;
  int min_strength;
  int ap1;
  int ap2;
  int perk;
  int burst;
  int caliber;
  int32_t ammo;
  int magazine;
  char sound;
};

Fields weapon_data(const Weapon& w, int fail_row = 0, int32_t projectile = -1) {
  Fields f;
  words(f,
        {w.anim, w.min_damage, w.max_damage, w.damage_type, w.range1, w.range2, projectile,
         w.min_strength, w.ap1, w.ap2, fail_row, w.perk, w.burst, w.caliber, w.ammo, w.magazine});
  byte(f, w.sound);
  return f;
}

Fields weapon_data(int anim, int min_damage, int max_damage, int range, int caliber, int32_t ammo,
                   int magazine, char sound, int32_t projectile = -1) {
  return weapon_data(
      {anim, min_damage, max_damage, 0, range, 0, 3, 3, 4, -1, 1, caliber, ammo, magazine, sound},
      0, projectile);
}

// Ammunition: caliber, box quantity, AC and DR modifiers, damage multiplier
// and divisor.
Fields ammo_data(int caliber, int quantity, int ac_mod, int dr_mod, int mult, int div) {
  Fields f;
  words(f, {caliber, quantity, ac_mod, dr_mod, mult, div});
  return f;
}

// Armour: class, resistance and threshold per damage type, perk, the male
// and female art.
Fields armour_data(int ac, std::initializer_list<int32_t> dr, std::initializer_list<int32_t> dt,
                   int perk, int male_art, int female_art) {
  Fields f;
  words(f, {ac});
  words(f, dr);
  words(f, dt);
  words(f, {perk, fid(1, male_art), fid(1, female_art)});
  return f;
}

// A drug: three stats, their amounts now, after the first delay and after
// the second, the addiction chance, withdrawal perk and onset (minutes).
struct Drug {
  int32_t stat[3];
  int32_t now[3];
  int delay1;
  int32_t later1[3];
  int delay2;
  int32_t later2[3];
  int addiction;
  int perk;
  int onset;
};

Fields drug_data(const Drug& d) {
  Fields f;
  for (int32_t v : d.stat) words(f, {v});
  for (int32_t v : d.now) words(f, {v});
  words(f, {d.delay1});
  for (int32_t v : d.later1) words(f, {v});
  words(f, {d.delay2});
  for (int32_t v : d.later2) words(f, {v});
  words(f, {d.addiction, d.perk, d.onset});
  return f;
}

// Misc items: power-source pid, power type, maximum charges.
Fields misc_data(int32_t power_pid, int power_type, int charges) {
  Fields f;
  words(f, {power_pid, power_type, charges});
  return f;
}

// A critter of the sample's stats: its kill type, critter flags, object flags and AI packet.
struct CritterKind {
  int kill_type = 3;
  int32_t flags = 0;
  int32_t object_flags = 0x20000000;
  int32_t ai_packet = 7;  // the field bot's custom packet
  int body = 0;
};

SampleProto critter(int line, const char* name, const char* desc, int32_t script = -1,
                    const CritterKind& kind = {}) {
  Fields f = head(1, line, fid(1, 4), 0, 0, kind.object_flags, 0x6000);
  words(f, {script, -1 /*head*/, kind.ai_packet, 2 /*team*/});
  words(f, {kind.flags});  // data flags
  // Base stats: seven primary stats, then the derived ones (the carry weight as strength 5
  // gives it: 25 + 25 x 5).
  const int32_t base[35] = {5,   6, 4,  3, 5, 7, 4, 30, 8, 2, 0, 5,   150, 2, 25, 6, 3, 1,
                            100, 0, 10, 0, 0, 0, 0, 0,  0, 0, 0, 100, 0,   0, 25, 0, 0};
  for (int32_t v : base) words(f, {v});
  for (int i = 0; i < 35; ++i) words(f, {i == 7 ? 5 : 0});  // bonus stats
  for (int i = 0; i < 18; ++i) words(f, {i % 3});           // skill points
  words(f, {kind.body, 45 /*experience*/, kind.kill_type, 2 /*damage type*/});
  return SampleProto{1, line, -1, name, desc, f};
}

SampleProto scenery(int line, int subtype, const char* name, const char* desc, int art, int radius,
                    int intensity, int32_t ext, std::initializer_list<int32_t> data) {
  Fields f = head(2, line, fid(2, art), radius, intensity, 0, ext);
  words(f, {-1, subtype, 2 /*material*/});
  byte(f, 'A');
  words(f, data);
  return SampleProto{2, line, subtype, name, desc, f};
}

SampleProto wall(int line, const char* name, int art, int32_t ext) {
  Fields f = head(3, line, fid(3, art), 0, 0, 0, ext);
  words(f, {-1, 3 /*material*/});
  return SampleProto{3, line, -1, name, "Part of a building.", f};
}

SampleProto tile(int line, const char* name) {
  Fields f;
  words(f, {pid_of(4, line), 100 * line, fid(4, 0), 0, 0, -1, 3});
  return SampleProto{4, line, -1, name, "Solid ground.", f};
}

SampleProto misc(int line, const char* name, const char* desc, int art, int32_t flags) {
  Fields f = head(5, line, fid(5, art), 0, 0, flags, 0);
  return SampleProto{5, line, -1, name, desc, f};
}

std::vector<SampleProto> build() {
  std::vector<SampleProto> all;
  // Items: the first lines, then the named pids the rules single out, with
  // plain trinkets on the lines between.
  std::vector<SampleProto> items;
  items.push_back(item(1, 3, "Spanner", "A heavy tool that also serves as a club.", 2,
                       weapon_data(4, 1, 5, 1, 0, -1, 0, 'S'), 4, 12, 0xA000 | kSwing));
  items.push_back(item(2, 3, "Dart pistol", "It throws small darts with compressed air.", 2,
                       weapon_data(5, 3, 8, 12, 1, pid_of(0, 3), 6, 'D', pid_of(5, kDartLine)), 3,
                       150, 0xA000 | kSingle));
  items.push_back(item(3, 4, "Darts", "A box of darts for the dart pistol.", 1,
                       ammo_data(1, 24, 0, 0, 1, 1), 1, 20));
  items.push_back(item(4, 0, "Padded coat", "Thick cloth with pads sewn in.", 0,
                       armour_data(5, {0, 10, 5, 5, 0, 0, 20}, {1, 2, 0, 0, 0, 0, 2}, -1, 0, 1), 8,
                       90));
  items.push_back(
      item(5, 2, "Tonic", "A bitter drink that clears the head.", 1,
           drug_data({{2, -1, -1}, {1, 0, 0}, 60, {-1, 0, 0}, 120, {0, 0, 0}, 10, -1, 0}), 1, 30));
  {
    Fields box;
    words(box, {100, 0});
    items.push_back(item(6, 1, "Crate", "A wooden crate.", 0, box, 20, 5));
  }
  {
    Fields key;
    words(key, {3});
    items.push_back(item(7, 6, "Brass key", "A small brass key.", 2, key, 0, 1));
  }
  items.push_back(
      item(8, 5, "Lamp cell", "It holds charge for a hand lamp.", 1, misc_data(-1, 20, 5), 1, 40));
  {
    Fields bag;
    words(bag, {30, 0});
    items.push_back(item(9, 1, "Satchel", "A canvas bag with a strap.", 0, bag, 2, 15));
  }
  items.push_back(
      item(10, 4, "Slugs", "A box of heavy slugs.", 1, ammo_data(2, 20, -5, 10, 1, 2), 2, 40));
  items.push_back(item(11, 4, "Power pack", "A sealed pack of stored charge.", 1,
                       ammo_data(3, 30, 0, -10, 2, 1), 1, 60));
  items.push_back(item(12, 3, "Blast charge", "A round charge with a short fuse.", 1,
                       weapon_data({0, 10, 25, 6, 20, 20, 2, 4, 4, -1, 1, 0, -1, 0, 'B'}, 0,
                                   pid_of(5, kThrownChargeLine)),
                       1, 50, 0xA000 | kThrow | (kThrow << 4)));
  items.push_back(item(13, 3, "Long pole", "A long staff shod with iron.", 2,
                       weapon_data({4, 3, 9, 0, 2, 2, 5, 4, 5, -1, 1, 0, -1, 0, 'P'}), 6, 40,
                       0xA000 | kTwoHanded | kThrust | (kSwing << 4)));
  items.push_back(item(14, 3, "Drum gun", "A heavy gun fed from a drum.", 2,
                       weapon_data({8, 5, 12, 0, 25, 20, 6, 5, 6, -1, 8, 2, pid_of(0, 10), 40, 'G'},
                                   0, pid_of(5, kDartLine)),
                       18, 900, 0xA000 | kHeavy | kTwoHanded | kSingle | (kBurst << 4)));
  items.push_back(item(15, 3, "Arc lance", "It throws a crackling arc.", 2,
                       weapon_data({7, 8, 18, 4, 15, 0, 4, 5, 5, -1, 1, 3, pid_of(0, 11), 20, 'A'}),
                       9, 700, 0xA000 | kTwoHanded | kSingle));
  items.push_back(item(16, 3, "Flame tube", "A tube that spits burning oil.", 2,
                       weapon_data({9, 10, 20, 2, 5, 0, 6, 6, 6, -1, 1, 3, pid_of(0, 11), 10, 'F'}),
                       15, 800, 0xA000 | kHeavy | kTwoHanded | kFlame));
  items.push_back(item(17, 3, "Quick loader", "A light pistol made to reload fast.", 2,
                       weapon_data({5, 2, 6, 0, 10, 0, 2, 4, 4, 65, 1, 1, pid_of(0, 3), 8, 'Q'}), 2,
                       200, 0xA000 | kSingle));
  // Weapons of the attack kinds the others lack, each with its own critical-failure row and
  // weapon perk, and rockets.
  items.push_back(item(19, 3, "Knuckle guard", "A band of iron worn over the fingers.", 2,
                       weapon_data({0, 2, 6, 0, 1, 1, 1, 3, 3, 117, 1, 0, -1, 0, 'K'}, 1), 1, 60,
                       0xA000 | kPunch | (kKick << 4)));
  items.push_back(item(20, 3, "Rocket tube", "A long tube that fires a finned charge.", 2,
                       weapon_data({8, 20, 40, 6, 30, 0, 6, 6, 6, -1, 1, 4, pid_of(0, 21), 1, 'L'},
                                   4, pid_of(5, kRocketLine)),
                       14, 2500, 0xA000 | kHeavy | kTwoHanded | kSingle));
  items.push_back(item(21, 4, "Rocket", "A finned charge for the rocket tube.", 1,
                       ammo_data(4, 4, -10, -20, 1, 1), 3, 200));
  items.push_back(
      item(22, 3, "Long rifle", "A rifle with a sighting glass.", 2,
           weapon_data({7, 8, 20, 0, 35, 0, 5, 5, 6, 64, 1, 2, pid_of(0, 10), 5, 'N'}, 2), 8, 1000,
           0xA000 | kTwoHanded | kSingle));
  items.push_back(
      item(23, 3, "Glow rifle", "Its sight shows the dark as day.", 2,
           weapon_data({7, 10, 22, 1, 30, 0, 5, 5, 6, 66, 1, 3, pid_of(0, 11), 10, 'W'}, 3), 8,
           1400, 0xA000 | kTwoHanded | kSingle));
  items.push_back(
      item(24, 3, "Marksman pistol", "A pistol balanced for a steady aim.", 2,
           weapon_data({5, 4, 10, 0, 15, 0, 3, 4, 4, 59, 1, 1, pid_of(0, 3), 6, 'M'}, 5), 3, 500,
           0xA000 | kSingle));
  items.push_back(item(25, 3, "Piercing pick", "A narrow spike that finds the gaps.", 2,
                       weapon_data({4, 4, 9, 0, 1, 0, 4, 3, 3, 60, 1, 0, -1, 0, 'I'}, 6), 3, 150,
                       0xA000 | kThrust));
  items.push_back(item(26, 3, "Heavy maul", "A great hammer that throws men down.", 2,
                       weapon_data({4, 8, 18, 0, 1, 0, 7, 4, 4, 61, 1, 0, -1, 0, 'H'}, 3), 12, 300,
                       0xA000 | kTwoHanded | kSwing));
  items.push_back(
      item(27, 3, "Spotter carbine", "A carbine that reaches far.", 2,
           weapon_data({7, 6, 14, 0, 25, 0, 4, 5, 5, 58, 1, 2, pid_of(0, 10), 10, 'O'}, 1), 6, 800,
           0xA000 | kSingle));
  items.push_back(
      item(kMoneyLine, 5, "Coins", "Small coins of common metal.", 1, misc_data(-1, 0, 0), 0, 1));
  // Drugs: the stats, their amounts now, after delay 1, after delay 2, the
  // addiction chance, withdrawal perk and onset.
  const struct {
    int line;
    const char* name;
    const char* desc;
    Drug drug;
  } drugs[] = {
      {40,
       "Red drops",
       "A few drops of it close a wound.",
       {{35, -1, -1}, {10, 0, 0}, 0, {0, 0, 0}, 0, {0, 0, 0}, 0, -1, 0}},
      {144,
       "Green drops",
       "Stronger drops that close deep wounds.",
       {{35, -1, -1}, {20, 0, 0}, 0, {0, 0, 0}, 0, {0, 0, 0}, 0, -1, 0}},
      {273,
       "Field balm",
       "A thick balm that mends in a moment.",
       {{35, -1, -1}, {15, 0, 0}, 0, {0, 0, 0}, 0, {0, 0, 0}, 0, -1, 0}},
      {48,
       "Bright dust",
       "A pinch of it mends a little or a lot.",
       {{-2, 35, -1}, {5, 15, 0}, 0, {0, 0, 0}, 0, {0, 0, 0}, 0, -1, 0}},
      {53,
       "Iron tonic",
       "It makes the limbs strong for a while.",
       {{0, 2, -1}, {2, 2, 0}, 240, {-2, -2, 0}, 480, {0, 0, 0}, 20, 56, 1440}},
      {87,
       "Focus tea",
       "A strong tea that sharpens the mind.",
       {{4, 1, -1}, {2, 1, 0}, 60, {-2, -1, 0}, 120, {0, 0, 0}, 10, 55, 1440}},
      {106,
       "Mending salve",
       "A salve that closes small wounds.",
       {{35, -1, -1}, {8, 0, 0}, 0, {0, 0, 0}, 0, {0, 0, 0}, 0, -1, 0}},
      {110,
       "Quickstep",
       "Small pills that hurry the feet.",
       {{5, 8, -1}, {1, 2, 0}, 120, {-1, -2, 0}, 0, {0, 0, 0}, 15, 57, 720}},
      {124,
       "Glow ward",
       "It guards against rays for a time.",
       {{31, -1, -1}, {30, 0, 0}, 1440, {-30, 0, 0}, 0, {0, 0, 0}, 0, -1, 0}},
      {125,
       "Glow flush",
       "It flushes ray sickness from the blood.",
       {{37, -1, -1}, {-25, 0, 0}, 0, {0, 0, 0}, 0, {0, 0, 0}, 5, 59, 2880}},
      {259,
       "Spark gum",
       "A gum that keeps one awake and eager.",
       {{0, 5, -1}, {1, 1, 0}, 300, {-1, -1, 0}, 0, {0, 0, 0}, 50, 70, 600}},
      {260,
       "Clean draught",
       "It takes the craving for spark gum away.",
       {{-1, -1, -1}, {0, 0, 0}, 0, {0, 0, 0}, 0, {0, 0, 0}, 0, -1, 0}},
      {304,
       "Night cap",
       "A sleepy brew that dulls the senses.",
       {{1, 14, -1}, {-1, 2, 0}, 60, {1, -2, 0}, 0, {0, 0, 0}, 5, 58, 1440}},
  };
  for (const auto& d : drugs) {
    items.push_back(item(d.line, 2, d.name, d.desc, 1, drug_data(d.drug), 0, 25));
  }
  // Charged devices, off and on, and the scanner; a cell powers them.
  const struct {
    int line;
    const char* name;
    const char* desc;
    int charges;
  } devices[] = {
      {kRayCounterLine, "Ray counter", "It clicks when rays are near.", 20},
      {kRayCounterOnLine, "Ray counter", "It clicks when rays are near. It is on.", 20},
      {kVeilLine, "Veil", "A belt that bends light around its wearer.", 10},
      {kVeilOnLine, "Veil", "A belt that bends light around its wearer. It is on.", 10},
      {kScannerLine, "Field scanner", "It maps the ground around.", 4},
  };
  for (const auto& d : devices) {
    items.push_back(
        item(d.line, 5, d.name, d.desc, 1, misc_data(pid_of(0, 8), 0, d.charges), 2, 300, 0xA800));
  }
  // Armour that counts half its weight.
  for (int line : {232, 348, 349}) {
    items.push_back(item(
        line, 0, "Mesh suit", "Fine metal mesh over soft cloth.", 0,
        armour_data(15, {10, 20, 20, 20, 10, 10, 25}, {2, 4, 2, 2, 2, 0, 4}, -1, 2, 3), 10, 600));
  }
  // Cart fuel in two sizes, healing kits, explosives unarmed and armed, and
  // two scripted gadgets: a music box used up when played and a wind-up bird
  // that keeps.
  items.push_back(item(kFuelCellLine, 4, "Fuel cell", "A small cell of cart fuel.", 1,
                       ammo_data(9, 10, 0, 0, 1, 1), 1, 50));
  items.push_back(item(kLargeFuelCellLine, 4, "Large fuel cell", "A big cell of cart fuel.", 1,
                       ammo_data(9, 20, 0, 0, 1, 1), 3, 120));
  items.push_back(item(kFieldKitLine, 5, "Field kit", "Bandages and salves for small wounds.", 1,
                       misc_data(-1, 0, 0), 1, 30));
  items.push_back(item(kSurgeonKitLine, 5, "Surgeon's kit", "Tools for setting broken limbs.", 1,
                       misc_data(-1, 0, 0), 2, 80));
  const struct {
    int line;
    const char* name;
    const char* desc;
  } charges[] = {
      {kBlastJarLine, "Blasting jar", "A sealed jar of blasting powder with a timer."},
      {kBlastJarArmedLine, "Blasting jar", "A blasting jar. Its timer ticks."},
      {kRockSplitterLine, "Rock splitter", "A stick of powder for breaking rock, with a timer."},
      {kRockSplitterArmedLine, "Rock splitter", "A rock splitter. Its timer ticks."},
  };
  for (const auto& c : charges) {
    items.push_back(item(c.line, 3, c.name, c.desc, 1,
                         weapon_data({0, 20, 40, 6, 10, 10, 3, 4, 4, -1, 1, 0, -1, 0, 'J'}), 2, 60,
                         0xA000 | kThrow | (kThrow << 4)));
  }
  {
    const int32_t gadget = (3 << 24) | sample_script_index("vlgadget");
    SampleProto box = item(kMusicBoxLine, 5, "Music box", "It plays one tune, once.", 1,
                           misc_data(-1, 0, 0), 1, 40, 0xA800);
    box.fields[7].value = gadget;
    items.push_back(box);
    SampleProto bird = item(kWindUpBirdLine, 5, "Wind-up bird", "A tin bird that hops when wound.",
                            1, misc_data(-1, 0, 0), 1, 25, 0xA800);
    bird.fields[7].value = gadget;
    items.push_back(bird);
  }
  // A manual that teaches devices, and a signal stick unlit and burning.
  items.push_back(item(73, 5, "Gadget manual", "A thick book of wiring diagrams.", 1,
                       misc_data(-1, 0, 0), 2, 150));
  items.push_back(item(79, 5, "Signal stick", "Strike it and it burns bright red.", 1,
                       misc_data(-1, 0, 0), 1, 5));
  items.push_back(
      item(205, 5, "Signal stick", "It burns bright red.", 1, misc_data(-1, 0, 0), 1, 0));
  {
    Fields key;
    words(key, {9});
    items.push_back(item(383, 6, "Odd token", "A token of a kind nobody uses.", 2, key, 0, 1));
  }
  items.push_back(item(kSunRifleLine, 3, "Sun rifle", "It fires stored sunlight.", 2,
                       weapon_data({7, 10, 20, 1, 30, 0, 5, 5, 6, -1, 1, 0, -1, 12, 'R'}), 7, 1200,
                       0xA000 | kTwoHanded | kSingle));
  items.push_back(
      item(399, 3, "Twin repeater", "It fires two slugs for every pull.", 2,
           weapon_data({8, 6, 14, 0, 20, 15, 6, 5, 6, -1, 6, 2, pid_of(0, 10), 30, 'T'}), 16, 1500,
           0xA000 | kHeavy | kTwoHanded | kSingle | (kBurst << 4)));
  items.push_back(
      item(kItemLines, 3, "Twin caster", "It spends two packs' worth of charge a shot.", 2,
           weapon_data({7, 15, 30, 3, 25, 0, 6, 6, 6, -1, 1, 3, pid_of(0, 11), 20, 'C'}), 12, 2000,
           0xA000 | kTwoHanded | kSingle));
  {
    // The holder a looted or bartering critter's hidden items wait in while a screen is open.
    Fields pocket;
    words(pocket, {100000, 0});
    items.push_back(item(kHiddenHolderLine, 1, "Hidden pocket", "Where things wait out of sight.",
                         0, pocket, 0, 0));
  }
  std::sort(items.begin(), items.end(),
            [](const SampleProto& x, const SampleProto& y) { return x.line < y.line; });
  int line = 1;
  for (SampleProto& p : items) {
    for (; line < p.line; ++line) {
      SampleProto filler =
          item(line, 5, kTrinketName, "A small thing of no use.", 1, misc_data(-1, 0, 0), 1, 2);
      filler.placeholder = true;
      all.push_back(filler);
    }
    all.push_back(std::move(p));
    line = all.back().line + 1;
  }
  all.push_back(critter(1, "Field bot", "A squat machine that tends the fields."));
  // Party-member type 2, with its own script and packet, and a plain critter of a third kind.
  all.push_back(critter(2, "Hired hand", "A drifter who works for meals.",
                        (4 << 24) | sample_script_index("vlhand"), {3, 0, 0x20000000, 1}));
  all.push_back(critter(3, "Pack walker", "A patient beast that carries loads."));
  // Critters of other kill types: one that nothing hurts, one that keeps its weapon, one that
  // no blow throws back, and a large one that fills the hexes around it.
  all.push_back(critter(4, "Stone shell", "A shell of stone that moves.", -1, {5, 0x400}));
  all.push_back(critter(5, "Iron keeper", "Its grip never opens.", -1, {7, 0x40}));
  all.push_back(critter(6, "Rooted husk", "It stands as if it had roots.", -1, {10, 0x4000}));
  all.push_back(critter(7, "Great strider", "A tall beast on long legs.", -1, {12, 0, 0x20000800}));
  // One whose corpse keeps blocking its hex, and one that always dies blown apart and leaves
  // nothing behind.
  all.push_back(critter(8, "Cairn warden", "Even fallen it bars the way.", -1, {3, 0x800}));
  all.push_back(
      critter(9, "Husk swarm", "A loose swarm that bursts when struck.", -1, {3, 0x1000}));
  // The talk map's keeper, who trades (critter flag 0x02).
  all.push_back(critter(kKeeperCritterLine, "Well keeper", "Keeps the pumps of the well house.", -1,
                        {3, 0x02}));
  // Bystanders fill the list up to the performer, which bows at the start and the end of every
  // fight on its map.
  int critter_line = 1;
  for (const SampleProto& p : all) {
    if (p.type == 1) critter_line = std::max(critter_line, p.line + 1);
  }
  for (; critter_line < kShowCritterLine; ++critter_line) {
    all.push_back(critter(critter_line, "Bystander", "Someone watching from the side."));
  }
  all.push_back(critter(kShowCritterLine, "Performer", "A performer who bows to every fight."));
  // And one that the AI singles out: it never minds its friends in a blast.
  for (critter_line = kShowCritterLine + 1; critter_line < kCarelessCritterLine; ++critter_line) {
    all.push_back(critter(critter_line, "Bystander", "Someone watching from the side."));
  }
  all.push_back(
      critter(kCarelessCritterLine, "Careless brute", "It never looks where its blasts go."));
  // Scenery.
  all.push_back(scenery(1, 0, "Wooden door", "A plain door.", 4, 0, 0, 0x800, {0x4, 0}));
  all.push_back(scenery(2, 1, "Stone stairs", "Stairs going up.", 1, 0, 0, 0x800,
                        {(1 << 29) | (2 << 26) | 20100, 3}));
  all.push_back(scenery(3, 2, "Lift", "A cage on a cable.", 1, 0, 0, 0x800, {1, 2}));
  all.push_back(
      scenery(4, 3, "Ladder down", "A ladder down a shaft.", 1, 0, 0, 0x800, {(0 << 29) | 20300}));
  all.push_back(
      scenery(5, 4, "Ladder up", "A ladder up to a hatch.", 1, 0, 0, 0x800, {(1 << 29) | 20300}));
  all.push_back(scenery(6, 5, "Oak tree", "An old tree.", 0, 0, 0, 0x2000, {0}));
  all.push_back(scenery(7, 5, "Lamp post", "It lights the street.", 2, 4, 0x8000, 0x2000, {0}));
  all.push_back(scenery(8, 5, "Call post", "It calls the lift.", 2, 0, 0, 0x2000, {0}));
  // A fixture, whose file the list's lines up to the lift stub name.
  SampleProto fixture = scenery((kSampleCallPost & 0xFFFFFF) + 1, 5, "Fixture",
                                "Part of the place.", 1, 0, 0, 0x2000, {0});
  fixture.placeholder = true;
  all.push_back(fixture);
  all.push_back(scenery(kSampleLiftStub & 0xFFFFFF, 2, "Lift stub", "Where the lift stops.", 2, 0,
                        0, 0x800, {0, 0}));
  // Walls: a plain wall, one lit from the east side, one corner.
  all.push_back(wall(1, "Wall", 0, 0));
  all.push_back(wall(2, "Wall", 1, 0x8000000));
  all.push_back(wall(3, "Wall corner", 2, 0x20000000));
  all.push_back(tile(1, "Stone floor"));
  // Misc: markers, the scroll blocker at line 12, exit grids from line 16.
  for (int line = 1; line <= kMiscLines; ++line) {
    if (line == kScrollBlockerLine) {
      all.push_back(misc(line, "Scroll blocker", "The view stops here.", 0, 0x10));
    } else if (line >= kFirstExitGridLine) {
      all.push_back(misc(line, "Exit grid", "A way out of the map.", 1, 0x10));
    } else {
      all.push_back(misc(line, "Marker", "A marker for the map's maker.", 0, 0x10));
    }
  }
  all.push_back(misc(kDartLine, "Dart", "A dart in flight.", kSampleDartArt, 0x10));
  all.push_back(misc(kRocketLine, "Rocket", "A finned charge in flight.", kSampleRocketArt, 0x10));
  {
    SampleProto charge = misc(kThrownChargeLine, "Charge", "A charge in flight.", 0, 0x10);
    charge.fields[2].value = fid(0, 1);  // the charge's own look
    all.push_back(charge);
  }
  return all;
}

// An object record as map files hold it: 18 words, the inventory header
// and updated_flags, then the per-type words.
void object_record(std::vector<uint8_t>& out, int32_t pid, int32_t art, int tile, int inventory,
                   std::initializer_list<int32_t> data) {
  const int32_t words[18] = {1000 + tile, tile, 0,   0,  0, 0, 0, 2,  art,
                             0,           0,    pid, -1, 0, 0, 0, -1, -1};
  for (int32_t w : words) put_be32(out, static_cast<uint32_t>(w));
  for (int32_t w : {inventory, inventory, 0, 0}) put_be32(out, static_cast<uint32_t>(w));
  for (int32_t w : data) put_be32(out, static_cast<uint32_t>(w));
}

// A small object block: a crate holding a key and darts, a critter, a door
// and an exit grid on elevation 0, a tree on elevation 2.
std::vector<uint8_t> object_block() {
  std::vector<uint8_t> out;
  put_be32(out, 5);
  put_be32(out, 4);
  object_record(out, pid_of(0, 6), fid(0, 0), 20100, 2, {});
  put_be32(out, 1);
  object_record(out, pid_of(0, 7), fid(0, 2), -1, 0, {3});
  put_be32(out, 12);
  object_record(out, pid_of(0, 3), fid(0, 1), -1, 0, {12});
  object_record(out, pid_of(1, 1), fid(1, 4), 20102, 0, {0, 0, 8, 0, 7, 2, -1, 30, 0, 0});
  object_record(out, pid_of(2, 1), fid(2, 1), 20300, 0, {0x4});
  object_record(out, pid_of(5, kFirstExitGridLine), fid(5, 1), 20500, 0, {2, 20100, 0, 3});
  put_be32(out, 0);
  put_be32(out, 1);
  object_record(out, pid_of(2, 6), fid(2, 0), 20700, 0, {});
  return out;
}

std::string pro_name(int line) {
  char name[16];
  snprintf(name, sizeof(name), "%08d.pro", line);
  return name;
}

std::string msg_name(int type) {
  return std::string("text\\english\\game\\pro_") + std::string(kFolders[type]).substr(0, 4) +
         ".msg";
}

}  // namespace

const std::vector<SampleProto>& sample_protos() {
  static const std::vector<SampleProto> all = build();
  return all;
}

int32_t sample_pid(int type, int line) { return pid_of(type, line); }

const SampleProto* sample_proto(int32_t pid) {
  for (const SampleProto& p : sample_protos()) {
    if (pid_of(p.type, p.line) == pid) return &p;
  }
  return nullptr;
}

std::vector<uint8_t> pro_bytes(const SampleProto& proto) {
  std::vector<uint8_t> out;
  for (const ProField& f : proto.fields) {
    if (f.bytes == 1) {
      out.push_back(static_cast<uint8_t>(f.value));
    } else {
      put_be32(out, static_cast<uint32_t>(f.value));
    }
  }
  return out;
}

const char* pro_folder(int type) { return type >= 0 && type < 6 ? kFolders[type] : nullptr; }

}  // namespace sample

namespace {

// The prototype module's own texts: what looking, examining and using show.
std::vector<sample::MsgRecord> proto_texts() {
  return {
      {10, "", "Nothing"},
      {11, "", "You see nothing special."},
      {480, "", "Nothing happens when you use the %s."},
      {485, "", "You open the %s."},
      {486, "", "You close the %s."},
      {487, "", "It is locked."},
      {490, "", "You see: %s."},
      {491, "", "You see a lifeless %s."},
      {492, "", "The %s lies still."},
      {493, "", "You see nothing out of the ordinary."},
      {500, "", "down"},
      {501, "", "badly hurt"},
      {502, "", "hurt"},
      {503, "", "scratched"},
      {504, "", "unhurt"},
      {510, "", "Armour class modifier: %d."},
      {511, "", "Resistance modifier: %d."},
      {512, "", "Damage: %d/%d."},
      {518, "", "You are %s and limping"},
      {519, "", "It is %s and limping"},
      {520, "", "You are %s"},
      {521, "", "It is %s"},
      {522, "", "He looks %s"},
      {523, "", "She looks %s"},
      {526, "", "Loaded: %d of %d, %s."},
      {530, "", ", crippled."},
      {531, "", ", crippled but whole."},
      {532, "", ", and you are crippled."},
      {533, "", ", and you are crippled but whole."},
      {535, "", "He has %d of %d hit points"},
      {536, "", "She has %d of %d hit points"},
      {537, "", "It has %d of %d hit points"},
      {540, "", "It weighs %d pounds."},
      {541, "", "It weighs %d pound."},
      {544, "", " and limps."},
      {545, "", "."},
      {546, "", " and holds a %s."},
      {547, "", " and holds a %s loaded with %d of %d %s."},
      {548, "", "The cart stands still."},
      {549, "", "The cart's tank is %d%% full."},
      {580, "", "You take the %s."},
      {581, "", "You give the %s to %s."},
      {582, "", "That does nothing."},
      {583, "", "It is too late for that."},
      {584, "", "Nothing can help now."},
      {585, "", "There is no one left to help."},
      {586, "", "That would be wasted now."},
      {587, "", "You strike the signal stick."},
      {621, "", "%s You earn %d experience points for the fight."},
      {622, "", "Well fought."},
      {623, "", "That went well."},
      {624, "", "The fight is over."},
      {625, "", "You live to fight again."},
      {626, "", "Not a scratch on you."},
      {650, "", "Go on."},
      {655, "", "Farewell."},
      {656, "", "Bye."},
      {660, "", "You cannot find a way there."},
      {661, "", "That is too far away to talk."},
      {588, "", "It is burning already."},
      {589, "", "You set the timer."},
      {590, "", "The timer is already running."},
      {595, "", "You fill the cart's tank."},
      {596, "", "The tank is full already."},
      {597, "", "Something is in the way."},
      {700, "", "You need more action points."},
      // The conversation's side panels: a party member's remarks on its gear, and the
      // refusals of a critter that does not trade.
      {670, "", "This will do."},
      {671, "", "Right, got it."},
      {672, "", "If you say so."},
      {673, "", "Fine by me."},
      {674, "", "All set."},
      {677, "", "Noted."},
      {678, "", "Done."},
      {903, "", "I have nothing to trade."},
      {913, "", "Keep your things, we share anyway."},
      {800, "", "You read the book."},
      {801, "", "There is nothing left for you to learn from it."},
      {802, "", "Your devices skill grows."},
      {803, "", "Your robot repair skill grows."},
      {804, "", "Your light healing skill grows."},
      {805, "", "Your firearms skill grows."},
      {806, "", "Your travel skill grows."},
      {900, "", "The surgeon's kit is used up."},
      {901, "", "The field kit is used up."},
      {902, "", "Not now, in the middle of a fight."},
      {910, "", "The large surgeon's kit is used up."},
      {911, "", "The large field kit is used up."},
      {905, "", "You cannot carry that."},
  };
}

// The names and descriptions of the 19 kill types (1450 on, 1469 on). Some
// start in lower case: lists of them are sorted without regard to case.
std::vector<sample::MsgRecord> kill_type_texts() {
  static const char* const kNames[19] = {
      "Townsfolk",  "Travellers",   "Young ones",   "Stone walkers", "Pale sleepers",
      "Grazers",    "Sand beetles", "Burrowers",    "drifters",      "Twin-heads",
      "Field bots", "Hounds",       "Leaf hoppers", "Ridge cats",    "Chieftains",
      "lizards",    "Strangers",    "Tunnel moles", "Wardens"};
  std::vector<sample::MsgRecord> texts;
  for (int type = 0; type < 19; ++type) {
    texts.push_back({1450 + type, "", kNames[type]});
    texts.push_back({1469 + type, "",
                     std::string("Every one of the ") + kNames[type] +
                         " that fell by your hand is counted here."});
  }
  return texts;
}

}  // namespace

SAMPLE_WRITER(protos, sample::kRankLoose) {
  using namespace sample;
  for (int type = 0; type < 6; ++type) {
    const fs::path folder = root / "proto" / kFolders[type];
    std::string list;
    std::vector<MsgRecord> messages;
    int line = 0;
    int filler = 0;
    for (const SampleProto& p : sample_protos()) {
      if (p.type != type) continue;
      // The lines up to a later prototype name the filler before them (the
      // scenery's up to the lift stub: one file for all of them).
      while (filler != 0 && line + 1 < p.line) {
        list += pro_name(filler) + "  ; a fixture\r\n";
        ++line;
      }
      line = p.line;
      if (p.placeholder) filler = p.line;
      // One list line carries a comment after the name, as hand-kept lists do.
      list += pro_name(p.line) + (p.line == 2 ? "  ; second entry" : "") + "\r\n";
      if (!write_file(folder / pro_name(p.line), pro_bytes(p))) return false;
      messages.push_back({100 * p.line, "", p.name});
      messages.push_back({100 * p.line + 1, "", p.description});
    }
    if (!write_file(folder / (std::string(kFolders[type]) + ".lst"), std::string_view(list))) {
      return false;
    }
    if (!write_msg(root, msg_name(type), messages)) return false;
  }
  std::vector<MsgRecord> texts = proto_texts();
  for (MsgRecord& record : kill_type_texts()) texts.push_back(std::move(record));
  if (!write_msg(root, "text\\english\\game\\proto.msg", texts)) {
    return false;
  }
  fs::path seeds = seed_dir(root, "proto_read");
  for (const SampleProto& p : sample_protos()) {
    if ((p.type == 5 && p.line > 1) || p.placeholder) continue;
    std::string name = std::string(kFolders[p.type]) + "_" + std::to_string(p.line);
    if (!write_file(seeds / name, pro_bytes(p))) return false;
  }
  return write_file(seed_dir(root, "obj_record") / "block", object_block());
}
