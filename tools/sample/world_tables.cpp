// The sample's world-map tables: "data\\maps.txt" (150 maps: the sample
// maps at the indexes the tests know, two encounter maps, placeholders and a
// small glade at 149), "data\\city.txt" (the 49 areas), "data\\worldmap.txt"
// (four terrains, two encounter tables, six encounter types, 3 x 2 world
// tiles) and the one walk mask, with fuzz seeds for their readers and for
// the world map's save block. Written
// here as text of its own, not by the engine.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/sample/hall_map.h"
#include "tools/sample/lift.h"
#include "tools/sample/maps.h"
#include "tools/sample/sample.h"
#include "tools/sample/wild_maps.h"
#include "tools/sample/worldmap_art.h"

namespace sample {

namespace {

constexpr int kMapSections = 150;
constexpr int kAreas = 49;
constexpr int kAcross = 3;
constexpr int kDown = 2;
constexpr int kMaskRowBytes = 44;
constexpr int kMaskRows = 300;

std::string number(int n, int width) {
  char text[16];
  std::snprintf(text, sizeof(text), "%0*d", width, n);
  return text;
}

struct MapRow {
  int index;
  std::string lookup;
  std::string file;
  std::string extra;  // further key lines
};

// The maps every test knows by index, the encounter maps and the glade.
std::vector<MapRow> named_maps() {
  std::vector<MapRow> rows = {
      {kTempleMapIndex, "Temple", "vltemple", ""},
      {kTowerMapIndex, "Tower", "vltower", ""},
      {kYardMapIndex, "Yard", "vlyard", ""},
      {kLiftTopMapIndex, "Lift Top", "xlift1", ""},
      {kLiftBottomMapIndex, "Lift Bottom", "xlift2", "can_rest_here=no,yes,yes\n"},
      // The fight maps live in the fixtures folder and join the game's
      // maps only in the tests that fight on them.
      {16, "Fight Zone", "vlzone", ""},
      {17, "Fight Field", "vlzfight", ""},
      // So does the talk map, in the conversation's tests, and the hall in
      // the map mouse's.
      {30, "Well House", "vlztalk", ""},
      {kHallMapIndex, "Hall", "vlzhall", ""},
      {18, "Wild One", "xwild1",
       "music=05grove\n"
       "ambient_sfx=wind1:40, brdchirp:30, water2:30\n"
       "saved=No\ndead_bodies_age=no\ncan_rest_here=yes,yes,yes\n"
       "random_start_point_0=elev:0, tile_num:20100\n"
       "random_start_point_1=elev:0, tile_num:19900\n"
       "random_start_point_2=elev:0, tile_num:20300\n"},
      {19, "Wild Two", "xwild2",
       "saved=no\ndead_bodies_age=no\nvexpad_active=no\n"
       "random_start_point_0=elev:0, tile_num:18500, elev:0, tile_num:18900\n"},
      {149, "Small Glade", "xglade",
       "saved=no\ncan_rest_here=no,no,no\n"
       "random_start_point_0=elev:0, tile_num:20100\n"},
  };
  for (int i = 3; i < kLiftTopMapIndex; ++i) {
    rows.push_back({i, "Filler " + number(i, 2), "xfill" + number(i, 2), ""});
  }
  return rows;
}

std::string maps_txt() {
  std::vector<MapRow> rows(kMapSections);
  for (int i = 0; i < kMapSections; ++i) {
    rows[size_t(i)] = {i, "Spare " + number(i, 3), "vlspare" + number(i, 3), ""};
  }
  for (const MapRow& row : named_maps()) rows[size_t(row.index)] = row;
  std::string text = "; Every map of the game, in index order.\n";
  for (const MapRow& row : rows) {
    text += "\n[Map " + number(row.index, 3) + "]\n";
    text += "lookup_name=" + row.lookup + "\n";
    text += "map_name=" + row.file + "\n";
    text += row.extra;
  }
  return text;
}

struct AreaRow {
  int index;
  std::string name;
  int x, y;
  const char* state;
  const char* size;
  int townmap;  // art index, -1 none
  int label;
  std::vector<std::string> entrances;
  const char* lock = nullptr;
};

std::string city_txt() {
  std::vector<AreaRow> rows;
  for (int i = 0; i < kAreas; ++i) {
    rows.push_back({i,
                    "Area " + number(i, 2),
                    40 + (i % 7) * 140,
                    40 + (i / 7) * 75,
                    "off",
                    i % 3 == 0 ? "small" : (i % 3 == 1 ? "medium" : "large"),
                    -1,
                    -1,
                    {}});
  }
  // The valley: a town of two levels (the temple's floor and gallery) with
  // the tower, the yard and the lift hall, two entrances off.
  rows[0] = {0,
             "The Valley",
             173,
             122,
             "on",
             "large",
             900,
             901,
             {"on, 120, 80, Temple, 0, 19700, 5", "on, 150, 60, Temple, 1, 19700, 5",
              "on, 200, 90, Tower, 1, 20100, 2", "on, 90, 140, Yard, 0, 20100, 2",
              "on, 240, 150, Lift Top, -1, -1, 2", "off, 260, 170, Lift Bottom, 0, -1, 2",
              "on, 30, 30, Fight Zone, 0, -1, 0", "on, 30, 60, Fight Field, 0, -1, 0",
              // The yard's back gate, found later in the game.
              "off, 330, 210, Yard, 0, 19701, 4"},
             "off"};
  rows[1] = {1,
             "Fernwick",
             620,
             210,
             "on",
             "medium",
             902,
             -1,
             {"on, 100, 100, Spare 020, 0, 20100, 0", "off, 140, 120, Spare 021, 0, 20100, 0"}};
  rows[2] = {2,   "Mossgate", 880, 420, "on", "small", -1, -1, {"on, 0, 0, Spare 022, 0, -1, 0"},
             "on"};
  rows[21] = {21, "Car", 0, 0, "off", "small", -1, -1, {}};
  // The towns with a label besides the valley: Fernwick and a row of
  // hamlets, switched on by what the game or a test lets the party learn.
  for (const SampleTown& town : sample_towns()) {
    AreaRow& row = rows[size_t(town.area)];
    row.label = town.label;
    if (town.area < 30) continue;
    row.name = town.name;
    row.entrances = {"on, 200, 200, Spare " + number(40 + town.area, 3) + ", 0, -1, 0"};
  }
  rows[45] = {
      45, "Old Quarry", 500, 500, "off", "medium", -1, -1, {"on, 0, 0, Spare 045, 0, -1, 0"}};
  rows[46] = {
      46, "Quarry Ruin", 500, 500, "off", "medium", -1, -1, {"on, 0, 0, Spare 046, 0, -1, 0"}};
  std::string text = "; The 49 areas of the world map.\n";
  for (const AreaRow& a : rows) {
    text += "\n[Area " + number(a.index, 2) + "]\n";
    text += "area_name=" + a.name + "\n";
    text += "world_pos=" + std::to_string(a.x) + "," + std::to_string(a.y) + "\n";
    text += std::string("start_state=") + a.state + "\n";
    if (a.lock != nullptr) text += std::string("lock_state=") + a.lock + "\n";
    text += std::string("size=") + a.size + "\n";
    text += "townmap_art_idx=" + std::to_string(a.townmap) + "\n";
    if (a.label != -1) text += "townmap_label_art_idx=" + std::to_string(a.label) + "\n";
    for (size_t e = 0; e < a.entrances.size(); ++e) {
      text += "entrance_" + std::to_string(e) + "=" + a.entrances[e] + "\n";
    }
  }
  return text;
}

// The terrain of a sub-tile: meadow in the west, scrub, fells, the ridge in
// the east.
const char* terrain_at(int tile, int column) {
  const int x = (tile % kAcross) * 7 + column;
  if (x < 6) return "Meadow";
  if (x < 11) return "Scrub";
  if (x < 16) return "Fells";
  return "Ridge";
}

const char* fill_at(int tile, int column, int row) {
  static const char* const kFills[] = {"no_fill", "fill_n",  "fill_s",  "fill_e", "fill_w",
                                       "fill_nw", "fill_ne", "fill_sw", "fill_se"};
  // The bottom row of the lower tiles fills south; a few others each kind.
  if (tile >= kAcross && row == 5) return "fill_s";
  if (row == 2 && column < 9) return kFills[(tile + column) % 9];
  return "no_fill";
}

std::string worldmap_txt() {
  std::string text =
      "; Terrains, encounters and the world's tiles.\n"
      "[data]\n"
      "none=0\nrare=10\nuncommon=25\ncommon=40\nfrequent=60\nforced=100\n"
      "terrain_types=Meadow:1, Scrub:2, Fells:3, Ridge:4\n"
      "\n[Random Maps: meadow]\nmap_00=Wild One\nmap_01=Wild Two\n"
      "\n[Random Maps: scrub]\nmap_00=Wild Two\n"
      "\n[Random Maps: fells]\nmap_00=Wild One\n"
      "\n[Random Maps: ridge]\nmap_00=Wild Two\nmap_01=Wild One\n"
      "\n[Encounter Table 0]\n"
      "lookup_name=Meadow Roads\n"
      "maps=Wild One, Wild Two\n"
      "enc_00=chance:40, Enc: (2-3) Rovers AMBUSH player, scenery:light\n"
      "enc_01=chance:20, counter:2, Enc: (1-2) Drovers FIGHTING (2-4) Rovers, "
      "if (rand(50)) and (global(3) > 0)\n"
      "enc_02=chance:10, counter:1, special, map:Small Glade, Enc: (1) Hermit, "
      "if (player(level) > 2) or (days_played > 30)\n"
      "enc_03=chance:15, Enc: (2) Herders AND player, if (time_of_day < 1800)\n"
      "\n[Encounter Table 1]\n"
      "lookup_name=Ridge Paths\n"
      "maps=Wild Two\n"
      "enc_00=chance:50, counter:3, Enc: (3-5) Stalkers ambush player, scenery:heavy, "
      "if (enctr(num_critters) > 1)\n"
      "enc_01=chance:25, Enc: (2-6) Pilgrims, scenery:none\n"
      "\n[Encounter: Rovers]\n"
      "position=surrounding, spacing:1, distance:8\n"
      "team_num=8\n"
      "type_00=ratio:60, pid:16777219, item:(5-20)41, item:2 (wielded), script:" +
      std::to_string(sample_script_index(kRoverScript) + 1) +
      "\n"
      "type_01=ratio:40, pid:16777219, item:13 {wielded}, item:(0-2)5\n"
      "\n[Encounter: Drovers]\n"
      "position=straight_line, spacing:2\n"
      "team_num=9\n"
      "type_00=pid:16777219, item:(1)4 (worn)\n"
      "type_01=ratio:100, pid:16777219, if (rand(30))\n"
      "\n[Encounter: Hermit]\n"
      "position=cone, spacing:1\n"
      "type_00=pid:16777219, tilenum:20102, item:(1-3)48\n"
      "\n[Encounter: Herders]\n"
      "position=double_line, spacing:2\n"
      "team_num=10\n"
      "type_00=ratio:50, pid:16777219\n"
      "type_01=ratio:50, dead, pid:16777219, item:4 {worn}\n"
      "\n[Encounter: Stalkers]\n"
      "position=wedge, spacing:1\n"
      "team_num=11\n"
      "type_00=ratio:100, pid:16777219, item:3, if (global(5) == 0)\n"
      "\n[Encounter: Pilgrims]\n"
      "position=huddle, spacing:1\n"
      "team_num=12\n"
      "type_00=pid:16777219, item:(1-2)5, if (player(level) < 10)\n"
      "type_01=ratio:50, pid:0\n"
      "\n[Tile Data]\n"
      "num_horizontal_tiles=3\n";
  for (int t = 0; t < kAcross * kDown; ++t) {
    text += "\n[Tile " + std::to_string(t) + "]\n";
    text += "art_idx=" + std::to_string(910 + t) + "\n";
    text += "encounter_difficulty=" + std::to_string(t % 3) + "\n";
    if (t == 4) text += "walk_mask_name=vlcliffs\n";
    for (int row = 0; row < 6; ++row) {
      for (int column = 0; column < 7; ++column) {
        const char* terrain = terrain_at(t, column);
        const bool rough = terrain[0] == 'F' || terrain[0] == 'R';
        text += std::to_string(column) + "_" + std::to_string(row) + "=" + terrain + ", " +
                fill_at(t, column, row) + ", " + (rough ? "common" : "uncommon") + ", rare, " +
                (rough ? "frequent" : "none") + ", " + (rough ? "Ridge Paths" : "Meadow Roads") +
                "\n";
      }
    }
  }
  return text;
}

// The cliffs of tile 4: a band of blocked pixels across its middle, open
// at its west end.
std::vector<uint8_t> cliffs_mask() {
  std::vector<uint8_t> mask(size_t(kMaskRowBytes) * kMaskRows, 0);
  for (int y = 120; y < 150; ++y) {
    for (int x = 60; x < 350; ++x)
      mask[size_t(y * kMaskRowBytes + x / 8)] |= uint8_t(1u << (x % 8));
  }
  return mask;
}

// A save block of the world map over these tables: the party in the
// valley, two areas and one tile given, one counter.
std::vector<uint8_t> save_block() {
  std::vector<uint8_t> out;
  for (int32_t v : {0, 0, 173, 122, 0, -1, -1, -1, 0, -1, 76000}) put_be32(out, uint32_t(v));
  put_be32(out, 2);
  for (int32_t v : {173, 122, 1, 2, 8, 1, 1, 1, 1, 1, 0, 1, 1}) put_be32(out, uint32_t(v));
  for (int32_t v : {620, 210, 1, 1, 2, 1, 0}) put_be32(out, uint32_t(v));
  put_be32(out, 1);
  put_be32(out, kAcross);
  for (int i = 0; i < 42; ++i) put_be32(out, uint32_t(i % 3));
  put_be32(out, 1);
  for (int32_t v : {0, 1, 1}) put_be32(out, uint32_t(v));
  return out;
}

}  // namespace

}  // namespace sample

SAMPLE_WRITER(world_tables, sample::kRankLoose) {
  using namespace sample;
  const fs::path data = root / "data";
  const std::string maps = maps_txt();
  const std::string city = city_txt();
  const std::string world = worldmap_txt();
  const std::vector<uint8_t> mask = cliffs_mask();
  return write_file(data / "maps.txt", std::string_view(maps)) &&
         write_file(data / "city.txt", std::string_view(city)) &&
         write_file(data / "worldmap.txt", std::string_view(world)) &&
         write_file(data / "vlcliffs.msk", mask) &&
         write_file(seed_dir(root, "wm_maps") / "maps.txt", std::string_view(maps)) &&
         write_file(seed_dir(root, "wm_city") / "city.txt", std::string_view(city)) &&
         write_file(seed_dir(root, "wm_world") / "worldmap.txt", std::string_view(world)) &&
         write_file(seed_dir(root, "wm_walk_mask") / "vlcliffs.msk", mask) &&
         write_file(seed_dir(root, "wm_save") / "valley.sav", save_block());
}
