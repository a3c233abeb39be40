// Sample prototypes: the six type lists under "proto\\<folder>\\", one .pro
// file per line (big-endian, written field by field here), and the
// prototype message files "game\\pro_<type>.msg" and "game\\proto.msg".
// Tests read the same table to know what each file holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/sample/sample.h"

namespace sample {

// One field of a .pro file: its width in bytes (4 or 1) and value.
struct ProField {
  int bytes;
  int32_t value;
};

struct SampleProto {
  int type;     // 0 items .. 5 misc
  int line;     // from 1
  int subtype;  // item or scenery subtype, -1 for the other types
  std::string name;
  std::string description;
  std::vector<ProField> fields;
  bool placeholder = false;  // a trinket filling the list up to a named pid
};

// Every sample prototype, by type and line.
const std::vector<SampleProto>& sample_protos();
// The sample prototype of a pid, or null.
const SampleProto* sample_proto(int32_t pid);
int32_t sample_pid(int type, int line);
// The file bytes of a prototype.
std::vector<uint8_t> pro_bytes(const SampleProto& proto);
// The folder name of a type ("items" ...).
const char* pro_folder(int type);

// Pids of the sample prototypes the tests use by name.
// The critter line of the performer, which plays its own start and end of a fight.
constexpr int kShowCritterLine = 152;
// The talk map's keeper, a critter that trades.
constexpr int kKeeperCritterLine = 10;
constexpr int32_t kSampleKeeper = 0x01000000 | kKeeperCritterLine;
constexpr int32_t kSampleShowCritter = 0x01000000 | kShowCritterLine;
constexpr int kCarelessCritterLine = 480;
constexpr int32_t kSampleSpanner = 0x00000001;
constexpr int32_t kSamplePistol = 0x00000002;
constexpr int32_t kSampleDarts = 0x00000003;
constexpr int32_t kSampleCoat = 0x00000004;
constexpr int32_t kSampleTonic = 0x00000005;
constexpr int32_t kSampleCrate = 0x00000006;
constexpr int32_t kSampleKey = 0x00000007;
constexpr int32_t kSampleCell = 0x00000008;
constexpr int32_t kSampleSatchel = 0x00000009;
constexpr int32_t kSampleSlugs = 0x0000000A;        // caliber 2, 20 a box
constexpr int32_t kSamplePowerPack = 0x0000000B;    // caliber 3, 30 a box
constexpr int32_t kSampleBlastCharge = 0x0000000C;  // thrown, explosive, range 20
constexpr int32_t kSampleLongPole = 0x0000000D;     // two-handed melee
constexpr int32_t kSampleDrumGun = 0x0000000E;      // heavy, two-handed, burst
constexpr int32_t kSampleArcLance = 0x0000000F;     // electrical gun
constexpr int32_t kSampleFlameTube = 0x00000010;    // heavy flamer
constexpr int32_t kSampleQuickLoader = 0x00000011;  // perk 65: fast reload
constexpr int32_t kSampleTrinket = 0x00000012;      // the first placeholder
constexpr int32_t kSampleKnuckles = 0x00000013;     // unarmed, perk 117, failure row 1
constexpr int32_t kSampleRocketTube = 0x00000014;   // explosive single shot, failure row 4
constexpr int32_t kSampleRockets = 0x00000015;      // AC -10, DR -20
constexpr int32_t kSampleLongRifle = 0x00000016;    // perk 64 (a scope), failure row 2
constexpr int32_t kSampleGlowRifle = 0x00000017;    // perk 66 (sees in the dark), row 3
constexpr int32_t kSampleMarksman = 0x00000018;     // perk 59 (+20), failure row 5
constexpr int32_t kSamplePick = 0x00000019;         // perk 60 (threshold 20%), row 6
constexpr int32_t kSampleMaul = 0x0000001A;         // perk 61 (knockback / 5), row 3
constexpr int32_t kSampleCarbine = 0x0000001B;      // perk 58 (perception x 4), row 1
constexpr int32_t kSampleMoney = 41;
constexpr int32_t kSampleBrightDust = 48;  // drugs
constexpr int32_t kSampleIronTonic = 53;
constexpr int32_t kSampleFocusTea = 87;
constexpr int32_t kSampleMendingSalve = 106;
constexpr int32_t kSampleQuickstep = 110;
constexpr int32_t kSampleGlowWard = 124;
constexpr int32_t kSampleGlowFlush = 125;
constexpr int32_t kSampleSparkGum = 259;
constexpr int32_t kSampleCleanDraught = 260;  // the cure of spark gum
constexpr int32_t kSampleNightCap = 304;
constexpr int32_t kSampleRayCounter = 52;  // off; 207 on
constexpr int32_t kSampleRayCounterOn = 207;
constexpr int32_t kSampleVeil = 54;  // off; 210 on
constexpr int32_t kSampleVeilOn = 210;
constexpr int32_t kSampleScanner = 59;
constexpr int32_t kSampleMeshSuit = 232;     // armour counted at half its weight
constexpr int32_t kSampleGadgetManual = 73;  // teaches devices
constexpr int32_t kSampleSignalStick = 79;   // a flare; 205 burning
constexpr int32_t kSampleSignalStickLit = 205;
constexpr int32_t kSampleFuelCell = 38;  // 10 charges
constexpr int32_t kSampleLargeFuelCell = 39;
constexpr int32_t kSampleFieldKit = 47;    // light healing
constexpr int32_t kSampleSurgeonKit = 91;  // full healing
constexpr int32_t kSampleBlastJar = 51;    // an explosive; 206 armed
constexpr int32_t kSampleBlastJarArmed = 206;
constexpr int32_t kSampleRockSplitter = 85;  // an explosive; 209 armed
constexpr int32_t kSampleWindUpBird = 100;   // scripted (vlgadget), kept when used
constexpr int32_t kSampleMusicBox = 331;     // scripted (vlgadget), used up when used
constexpr int32_t kSampleOddToken = 383;
constexpr int32_t kSampleSunRifle = 390;
constexpr int32_t kSampleRedDrops = 40;       // healing drugs
constexpr int32_t kSampleHiddenHolder = 467;  // the last item line
constexpr int32_t kSampleGreenDrops = 144;
constexpr int32_t kSampleFieldBalm = 273;
constexpr int32_t kSampleTwinRepeater = 399;  // two rounds a shot
constexpr int32_t kSampleTwinCaster = 407;    // two rounds a shot
constexpr int32_t kSampleBot = 0x01000001;
constexpr int32_t kSampleStoneShell = 0x01000004;     // kill type 5, critter flag 0x400
constexpr int32_t kSampleIronKeeper = 0x01000005;     // kill type 7, critter flag 0x40
constexpr int32_t kSampleRootedHusk = 0x01000006;     // kill type 10, critter flag 0x4000
constexpr int32_t kSampleGreatStrider = 0x01000007;   // kill type 12, multi-hex
constexpr int32_t kSampleCarelessBrute = 0x010001E0;  // never minds friends in a blast
constexpr int32_t kSampleCairnWarden = 0x01000008;    // critter flag 0x800: the corpse blocks
constexpr int32_t kSampleHuskSwarm = 0x01000009;      // critter flag 0x1000: always blown apart
constexpr int32_t kSampleDoor = 0x02000001;
constexpr int32_t kSampleStairs = 0x02000002;
constexpr int32_t kSampleLift = 0x02000003;
constexpr int32_t kSampleLadderDown = 0x02000004;
constexpr int32_t kSampleLadderUp = 0x02000005;
constexpr int32_t kSampleTree = 0x02000006;
constexpr int32_t kSampleLampPost = 0x02000007;
// The lift's call post, and the hidden stub beside it that names the
// elevator kind and level (the scenery lines between are plain fixtures).
constexpr int32_t kSampleCallPost = 0x02000008;
constexpr int32_t kSampleLiftStub = 0x0200050D;
constexpr int32_t kSampleWallEw = 0x03000001;
constexpr int32_t kSampleWallNs = 0x03000002;
constexpr int32_t kSampleWallCorner = 0x03000003;
constexpr int32_t kSampleFloor = 0x04000001;
constexpr int32_t kSampleMarker = 0x05000001;
constexpr int32_t kSampleScrollBlocker = 0x0500000C;
constexpr int32_t kSampleExitGrid = 0x05000010;
constexpr int32_t kSampleDartInFlight = 0x05000018;  // projectiles of the guns and throws
constexpr int32_t kSampleRocketInFlight = 0x05000019;
constexpr int32_t kSampleChargeInFlight = 0x0500001A;

}  // namespace sample
