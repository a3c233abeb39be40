// The sample maps: a temple, a tower and a yard, written with the generator's own
// map writer (header, variables, squares, the script section and the
// object block), their ".GAM" files and the map names of "map.msg".
#include "tools/sample/maps.h"

#include "tools/sample/messages.h"

namespace sample {

namespace {

constexpr int kGrass = 2;
constexpr int kSand = 3;
constexpr int kStone = 4;
constexpr int kRoofRed = 5;
constexpr int kRoofSlate = 6;
constexpr int kEmpty = 1;
constexpr int kScriptTypes = 5;
constexpr int kSpatialScriptType = 1;
constexpr int kItemScriptType = 3;
constexpr int kCritterScriptType = 4;

int32_t fid(int type, int index) { return (type << 24) | index; }
int hex(int row, int column) { return row * 200 + column; }

// Square words of a rectangle of squares.
void fill_squares(std::vector<int32_t>& squares, int c0, int c1, int r0, int r1, int floor,
                  int roof) {
  if (squares.empty()) squares.assign(10000, square_word(kEmpty, kEmpty));
  for (int r = r0; r <= r1; ++r) {
    for (int c = c0; c <= c1; ++c) {
      int32_t& word = squares[r * 100 + c];
      if (floor != 0) word = (word & ~0xFFF) | floor;
      if (roof != 0) word = (word & ~(0xFFF << 16)) | (roof << 16);
    }
  }
}

constexpr int32_t kWallRow = 0x3000002;     // runs along a hex row
constexpr int32_t kWallColumn = 0x3000001;  // runs along a hex column
constexpr int32_t kWallCorner = 0x3000003;
constexpr int32_t kWallLine = 0x3000002;

MapObject wall(int32_t pid, int tile, int elevation) {
  const int art = pid == kWallColumn ? 0 : pid == kWallLine ? 1 : 2;
  return MapObject{pid, fid(3, art), tile, elevation, 0, 0, 0, 0, {}};
}

// The walls around hex rows r0..r1 and columns c0..c1, with gaps.
void walls_around(std::vector<MapObject>& out, int r0, int r1, int c0, int c1, int elevation,
                  const std::vector<int>& gaps) {
  auto open = [&](int tile) {
    for (int g : gaps) {
      if (g == tile) return true;
    }
    return false;
  };
  for (int c = c0; c <= c1; ++c) {
    for (int r : {r0, r1}) {
      const bool corner = c == c0 || c == c1;
      if (!open(hex(r, c)))
        out.push_back(wall(corner ? kWallCorner : kWallRow, hex(r, c), elevation));
    }
  }
  for (int r = r0 + 1; r < r1; ++r) {
    for (int c : {c0, c1}) {
      if (!open(hex(r, c))) out.push_back(wall(kWallColumn, hex(r, c), elevation));
    }
  }
}

constexpr int32_t kWalkerPid = 0x1000003;
constexpr int32_t kHandPid = 0x1000002;

MapObject critter(int tile, int elevation, int rotation, int32_t pid = kWalkerPid) {
  // The walker prototype names the sample critter art by its alias line;
  // the record carries the art the alias stands for. The walker is no
  // party-member type, so that the maps' critters are not taken for copies
  // of members.
  return MapObject{pid,       fid(1, 0), tile,
                   elevation, rotation,  0x20000000,
                   0,         0,         {0, 0, 0, 0, 7, 2, -1, 30, 0, 0}};
}

MapObject lamp(int tile, int elevation) {
  return MapObject{0x2000007, fid(2, 2), tile, elevation, 0, 0x20, 4, 0x10000, {}};
}

MapObject tree(int tile, int elevation) {
  return MapObject{0x2000006, fid(2, 0), tile, elevation, 0, 0, 0, 0, {}};
}

MapObject item(int32_t pid, int art, int tile, int elevation, std::vector<int32_t> data) {
  return MapObject{pid, fid(0, art),    tile, elevation, 0, static_cast<int32_t>(0xA0000008u), 0,
                   0,   std::move(data)};
}

MapObject door(int tile, int elevation) {
  return MapObject{0x2000001, fid(2, 4), tile, elevation, 0, 0, 0, 0, {0x4}};
}

MapObject exit_grid(int tile, int map, int to_tile, int to_elevation, int rotation) {
  return MapObject{
      0x5000010, fid(5, 1), tile, 0, 0, 0x18, 0, 0, {map, to_tile, to_elevation, rotation}};
}

// A record and what it carries; objects without an id of their own take
// the next of `id`.
void put_record(std::vector<uint8_t>& out, const MapObject& o, int& id) {
  const int32_t own_id = o.id != 0 ? o.id : id++;
  const int32_t words[18] = {own_id,
                             o.tile,
                             0,
                             0,
                             0,
                             0,
                             0,
                             o.rotation,
                             o.fid,
                             o.flags,
                             o.elevation,
                             o.pid,
                             -1,
                             o.light_radius,
                             o.light_intensity,
                             0,
                             o.sid,
                             -1};
  for (int32_t w : words) put_be32(out, static_cast<uint32_t>(w));
  const int32_t carried = static_cast<int32_t>(o.inventory.size());
  for (int32_t w : {carried, carried, 0, 0}) put_be32(out, static_cast<uint32_t>(w));
  for (int32_t w : o.data) put_be32(out, static_cast<uint32_t>(w));
  for (const auto& [quantity, item] : o.inventory) {
    put_be32(out, static_cast<uint32_t>(quantity));
    put_record(out, item, id);
  }
}

}  // namespace

void map_walls_around(std::vector<MapObject>& out, int r0, int r1, int c0, int c1, int elevation,
                      const std::vector<int>& gaps) {
  walls_around(out, r0, r1, c0, c1, elevation, gaps);
}

MapObject map_door(int tile, int elevation) { return door(tile, elevation); }

SampleMap sample_temple() {
  SampleMap m;
  m.name = "vltemple.map";
  m.entrance_tile = kTempleStart;
  m.entrance_elevation = 0;
  m.entrance_rotation = 5;
  // Map variable 0 counts the visits (from 3), 1 marks the player's
  // starting kit given (the map script's enter procedure).
  m.globals = {3, 0};
  m.locals = {};
  // Ground: grass, a sand path up to the door, the stone floor of the temple
  // (squares 47..52 x 43..48) under a red roof.
  fill_squares(m.squares[0], 30, 70, 30, 70, kGrass, 0);
  fill_squares(m.squares[0], 49, 50, 48, 53, kSand, 0);
  fill_squares(m.squares[0], 47, 52, 43, 48, kStone, kRoofRed);
  // Gallery on elevation 1, open to the sky.
  fill_squares(m.squares[1], 48, 51, 44, 47, kStone, 0);
  m.flags = 8;  // no squares on elevation 2
  auto& o = m.objects;
  // Outer walls (hex rows 86..97, columns 94..105) with the door on the
  // south side, an inner wall with a doorway between the two rooms.
  walls_around(o, 86, 97, 94, 105, 0, {hex(97, 99), hex(97, 100)});
  o.push_back(door(hex(97, 100), 0));
  for (int c = 95; c < 105; ++c) {
    if (c != 99 && c != 100) o.push_back(wall(kWallRow, hex(91, c), 0));
  }
  o.push_back(lamp(kTempleLampTile, 0));
  o.push_back(lamp(hex(88, 101), 0));
  // The temple's own script, and the guard's: it greets the player on
  // entering and moves on a timer.
  m.script_index = 1 + sample_script_index("vlmap");
  const int32_t guard_sid = (kCritterScriptType << 24) | 1;
  o.push_back(critter(kTempleGuardTile, 0, 2));
  o.back().sid = guard_sid;
  o.push_back(critter(hex(102, 96), 0, 4));
  o.push_back(item(0x0000006, 0, hex(88, 96), 0, {}));
  o.push_back(item(0x0000003, 1, hex(95, 103), 0, {12}));
  o.push_back(item(0x0000001, 2, hex(99, 103), 0, {0, -1}));
  o.push_back(tree(hex(98, 90), 0));
  o.push_back(tree(hex(104, 104), 0));
  o.push_back(tree(hex(84, 108), 0));
  for (int c = 0; c < 4; ++c) {
    o.push_back(exit_grid(kTempleExitGrid + c, kTowerMapIndex, kTowerStart, kTowerElevation, 2));
  }
  // The gallery.
  o.push_back(item(0x0000006, 0, hex(90, 99), 1, {}));
  o.push_back(lamp(hex(92, 100), 1));
  // The guard's record names its owner by the id the writer gives it.
  int guard_id = 1000;
  for (const MapObject& each : o) {
    if (each.elevation == 0 && each.sid == guard_sid) break;
    guard_id += each.elevation == 0;
  }
  ScriptEntry guard{};
  guard.sid = guard_sid;
  guard.list_index = sample_script_index("vlguard");
  guard.owner_id = guard_id;
  guard.local_vars_offset = -1;
  m.scripts[kCritterScriptType].push_back(guard);
  // A trigger area of one hex on the ground floor: it speaks to whoever
  // steps on it.
  ScriptEntry trigger{};
  trigger.sid = kSpatialScriptType << 24;
  trigger.area = kTempleTriggerTile;  // elevation 0 in bits 29-31
  trigger.radius = 0;
  trigger.list_index = sample_script_index("vltrig");
  trigger.owner_id = -1;
  trigger.local_vars_offset = -1;
  trigger.action_being_used = -1;
  m.scripts[kSpatialScriptType].push_back(trigger);
  return m;
}

SampleMap sample_tower() {
  SampleMap m;
  m.name = "vltower.map";
  m.entrance_tile = kTowerStart;
  m.entrance_elevation = kTowerElevation;
  m.entrance_rotation = 2;
  m.globals = {1};
  // A courtyard of sand on elevation 0, the hall of the tower on elevation 1
  // (squares 46..53 x 46..53) under a slate roof.
  fill_squares(m.squares[0], 30, 70, 30, 70, kSand, 0);
  fill_squares(m.squares[1], 30, 70, 30, 70, kGrass, 0);
  fill_squares(m.squares[1], 46, 53, 46, 53, kStone, kRoofSlate);
  m.flags = 8;
  auto& o = m.objects;
  o.push_back(tree(hex(100, 100), 0));
  walls_around(o, 92, 107, 92, 107, 1, {hex(107, 99), hex(107, 100)});
  o.push_back(lamp(hex(96, 96), 1));
  o.push_back(critter(hex(97, 102), 1, 3));
  o.push_back(item(0x0000006, 0, hex(94, 104), 1, {}));
  o.push_back(tree(hex(110, 92), 1));
  return m;
}

SampleMap sample_yard() {
  SampleMap m;
  m.name = "vlyard.map";
  m.entrance_tile = kYardStart;
  m.entrance_elevation = 0;
  m.entrance_rotation = kYardStartRotation;
  m.globals = {0, 0, 0, 0};
  // Grass round a sand yard (squares 46..53 x 46..53) open to the sky.
  fill_squares(m.squares[0], 30, 70, 30, 70, kGrass, 0);
  fill_squares(m.squares[0], 46, 53, 46, 53, kSand, 0);
  m.flags = 12;  // no squares on elevations 1 and 2
  auto& o = m.objects;
  walls_around(o, 92, 107, 92, 107, 0, {hex(107, 99), kYardGateTile});
  MapObject gate = door(kYardGateTile, 0);
  gate.data = {0x02000004};  // locked
  o.push_back(gate);
  o.push_back(tree(kYardTreeTile, 0));
  o.push_back(tree(hex(110, 94), 0));
  // A walker with a full pack, and a second walker.
  MapObject victim = critter(kYardVictimTile, 0, 3);
  MapObject satchel = item(0x0000009, 0, -1, 0, {});
  satchel.inventory.push_back({1, item(0x0000003, 1, -1, 0, {kYardVictimDarts})});
  victim.inventory = {{kYardVictimCoins, item(41, 1, -1, 0, {0})},
                      {1, item(0x0000005, 1, -1, 0, {})},
                      {1, satchel}};
  o.push_back(victim);
  // The second walker has a script of its own and a spanner and a tonic.
  constexpr int32_t kWalkerId = 5004;
  const int32_t walker_sid = (kCritterScriptType << 24) | 2;
  MapObject walker = critter(kYardWalkerTile, 0, 1);
  walker.id = kWalkerId;
  walker.sid = walker_sid;
  walker.inventory = {{1, item(0x0000001, 2, -1, 0, {0, -1})}, {1, item(0x0000005, 1, -1, 0, {})}};
  o.push_back(walker);
  // The hired hand, a party-member type with its script, carrying a
  // spanner with a script of its own.
  constexpr int32_t kHandId = 5001;
  constexpr int32_t kSpannerId = 5002;
  constexpr int32_t kPostId = 5003;
  const int32_t hand_sid = (kCritterScriptType << 24) | 1;
  const int32_t spanner_sid = (kItemScriptType << 24) | 1;
  const int32_t post_sid = (kItemScriptType << 24) | 2;
  MapObject hand = critter(kYardHandTile, 0, 2, kHandPid);
  hand.id = kHandId;
  hand.sid = hand_sid;
  MapObject spanner = item(0x0000001, 2, -1, 0, {0, -1});
  spanner.id = kSpannerId;
  spanner.sid = spanner_sid;
  hand.inventory.push_back({1, spanner});
  o.push_back(hand);
  // A crate, and a tonic and a box of darts beside it.
  o.push_back(item(0x0000006, 0, kYardCrateTile, 0, {}));
  o.push_back(item(0x0000005, 1, kYardTonicTile, 0, {}));
  o.push_back(item(0x0000003, 1, kYardDartsTile, 0, {kYardVictimDarts}));
  // The stage post: a hidden marker whose script keeps the yard's timers.
  MapObject post{0x5000001, fid(5, 0), kYardPostTile, 0, 0, 0x11, 0, 0, {}};
  post.id = kPostId;
  post.sid = post_sid;
  o.push_back(post);
  // Out of the gate to the temple, out of the north side to the tower.
  for (int c = 0; c < 4; ++c) {
    o.push_back(exit_grid(kYardTempleExit + c, kTempleMapIndex, kTempleStart, 0, 5));
    o.push_back(exit_grid(kYardTowerExit + c, kTowerMapIndex, kTowerStart, kTowerElevation, 2));
  }
  m.script_index = 1 + sample_script_index("vlyard");
  auto entry = [](int32_t sid, const char* script, int32_t owner) {
    ScriptEntry e{};
    e.sid = sid;
    e.list_index = sample_script_index(script);
    e.owner_id = owner;
    e.local_vars_offset = -1;
    return e;
  };
  m.scripts[kCritterScriptType].push_back(entry(hand_sid, "vlhand", kHandId));
  m.scripts[kCritterScriptType].push_back(entry(walker_sid, "vlwalker", kWalkerId));
  m.scripts[kItemScriptType].push_back(entry(spanner_sid, "vlcharm", kSpannerId));
  m.scripts[kItemScriptType].push_back(entry(post_sid, "vlpost", kPostId));
  return m;
}

std::vector<uint8_t> map_header_bytes(const SampleMap& m) {
  std::vector<uint8_t> out;
  put_be32(out, 20);
  char name[16] = {};
  for (size_t i = 0; i < m.name.size() && i < 15; ++i) name[i] = m.name[i];
  out.insert(out.end(), name, name + 16);
  const int32_t words[] = {m.entrance_tile,
                           m.entrance_elevation,
                           m.entrance_rotation,
                           static_cast<int32_t>(m.locals.size()),
                           m.script_index,
                           m.flags,
                           1,
                           static_cast<int32_t>(m.globals.size()),
                           0,
                           static_cast<int32_t>(m.last_visit_time)};
  for (int32_t w : words) put_be32(out, static_cast<uint32_t>(w));
  for (int i = 0; i < 44; ++i) put_be32(out, 0);
  return out;
}

std::vector<uint8_t> map_file_bytes(const SampleMap& m) {
  std::vector<uint8_t> out = map_header_bytes(m);
  for (int32_t v : m.globals) put_be32(out, static_cast<uint32_t>(v));
  for (int32_t v : m.locals) put_be32(out, static_cast<uint32_t>(v));
  for (int e = 0; e < 3; ++e) {
    if ((m.flags & (2 << e)) != 0) continue;
    std::vector<int32_t> squares = m.squares[e];
    if (squares.empty()) squares.assign(10000, square_word(kEmpty, kEmpty));
    for (int32_t w : squares) put_be32(out, static_cast<uint32_t>(w));
  }
  for (int t = 0; t < kScriptTypes; ++t) put_script_list(out, t, m.scripts[t]);
  put_be32(out, static_cast<uint32_t>(m.objects.size()));
  int id = 1000;
  for (int e = 0; e < 3; ++e) {
    int count = 0;
    for (const MapObject& o : m.objects) count += o.elevation == e;
    put_be32(out, static_cast<uint32_t>(count));
    for (const MapObject& o : m.objects) {
      if (o.elevation == e) put_record(out, o, id);
    }
  }
  return out;
}

}  // namespace sample

SAMPLE_WRITER(maps, sample::kRankLoose) {
  using namespace sample;
  const fs::path folder = root / "maps";
  for (const SampleMap& m : {sample_temple(), sample_tower(), sample_yard()}) {
    if (!write_file(folder / m.name, map_file_bytes(m))) return false;
    std::string gam = "// The map's own variables.\nMAP_GLOBAL_VARS:\n";
    for (size_t i = 0; i < m.globals.size(); ++i) {
      gam += "MVAR_" + std::to_string(i) + " := " + std::to_string(m.globals[i]) + ";\n";
    }
    const std::string base = m.name.substr(0, m.name.find('.'));
    if (!write_file(folder / (base + ".gam"), std::string_view(gam))) return false;
  }
  if (!write_msg(root, "text\\english\\game\\map.msg",
                 {{200, "", "Temple, ground floor"},
                  {201, "", "Temple, gallery"},
                  {202, "", "Temple, crypt"},
                  {203, "", "Tower, courtyard"},
                  {204, "", "Tower, hall"},
                  {205, "", "Tower, cellar"},
                  {206, "", "Yard"},
                  {242, "", "Lift hall, top floor"},
                  {243, "", "Lift hall, upper gallery"},
                  {245, "", "Lift hall, bottom floor"},
                  {246, "", "Lift hall, lower gallery"},
                  {1500, "", "The valley"},
                  {1501, "", "Fernwick"},
                  {1502, "", "Mossgate"},
                  {1530, "", "Ashford"},
                  {1531, "", "Birchmere"},
                  {1532, "", "Cobbleton"},
                  {1533, "", "Dunmoor"},
                  {1534, "", "Elmstead"},
                  {1535, "", "Fallowby"},
                  {1536, "", "Greywater"},
                  {1537, "", "Hollins"},
                  {1538, "", "Ivybridge"},
                  {1521, "", "The car"},
                  {1545, "", "Old quarry"},
                  {1546, "", "Quarry ruin"}})) {
    return false;
  }
  const fs::path seeds = seed_dir(root, "map_read");
  return write_file(seeds / "vltemple.map", map_file_bytes(sample_temple())) &&
         write_file(seeds / "vltower.map", map_file_bytes(sample_tower())) &&
         write_file(seeds / "vlyard.map", map_file_bytes(sample_yard()));
}
