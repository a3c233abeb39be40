// Random encounters on the world map: the check while the party travels
// (pacing, the chance of the sub-tile and the hour, avoidance and its
// question), the pick of an encounter table's entry and its map, and the
// set-up of the entry's groups once the encounter map has loaded (critters
// placed in formation with their items, teams and scripts, and the fights
// between groups or against the player).
#pragma once

struct EncCondition;
struct Object;

// The formations of a base type's group.
enum WmFormation : int {
  kWmFormationSurrounding,
  kWmFormationStraightLine,
  kWmFormationDoubleLine,
  kWmFormationWedge,
  kWmFormationCone,
  kWmFormationHuddle,
};

// Called by the world-map loop once a pass while the party moves: 1 when an
// encounter is to be entered (its map is the state's encounter map, or -1
// when the map was already requested), 0 otherwise, -1 when a redraw of the
// view failed.
int wmRandomEncounterCheck();
// Chooses the entry and the map for the party's sub-tile: the state's
// encounter table, entry and map (-1 each when nothing could be chosen).
void wmPickEncounter();
// The look of the encounter marker the view draws at the party in place of
// its own marker: 0..3, or -1 when no encounter marker is shown.
int wmEncounterMarkerLook();
// Called by the map loader once an encounter map has loaded: creates the
// entry's groups. 0, or -1 when an object could not be created (the world
// map is then requested again).
int wmSetupRandomEncounter();
// Creates one group of base type `base` (-1, the player's party, creates
// nothing); *first is the first critter placed, null when none. 0 or -1.
int wmSetupCritterObjs(int base, Object** first, int count);
// The formation's start for a group of base type `base`; 0, or -1 for a
// formation the table does not know.
int wmFormationStart(int base);
// The next formation tile of the group for one of its critter types; 0 and
// the tile, or -1 when no reachable tile was found.
int wmSetupRndNextTileNum(int base, int critter, int* tile);
// A condition's value (1 or 0); `count` is the group count a critters term
// compares, -1 when there is none.
int wmEvalConditions(const EncCondition* condition, int count);
// 1 when `a op b` holds (operators 1 ==, 2 !=, 3 <, 4 >), else 0.
int wmCompareOp(int a, int op, int b);
