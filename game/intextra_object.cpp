// The built-ins of objects, tiles and the map: creating, moving, showing,
// hiding and destroying objects, questions about objects and tiles, light,
// floating texts, locks, map starts, map jumps, exit grids and the world
// map's areas.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "game/anim.h"
#include "game/game.h"
#include "game/intextra_internal.h"
#include "game/loadsave.h"
#include "game/scripts.h"
#include "int/inthandle.h"
#include "platform/color.h"
#include "platform/debug.h"
#include "rules/combat.h"
#include "rules/critter.h"
#include "rules/item.h"
#include "rules/protinst.h"
#include "screens/worldmap/worldmap.h"
#include "ui/intface.h"
#include "world/art.h"
#include "world/light.h"
#include "world/map.h"
#include "world/object.h"
#include "world/object_draw.h"
#include "world/object_query.h"
#include "world/proto.h"
#include "world/proto_cache.h"
#include "world/text_object.h"
#include "world/tile.h"

namespace intextra {
namespace {

// The text op_obj_name gives for a null object as long as no object's name has been asked for.
constexpr const char* kFirstObjectName = "<Critter>";
// The game global variable that keeps the entrance of a map jump.
constexpr int kGlobalVarEntrance = 27;
// The screen rectangle of op_obj_on_screen.
constexpr Rect kScreenRect{0, 0, 640, 480};
// The floating-text colour cycle of colour -1, and the colour that centres
// the view on the player.
constexpr int kFloatColorCycle = -1;
constexpr int kFloatColorCentre = -2;
// The last index of kFloatColors, whose 13 entries run from 0 to 12. A colour added to the table
// must raise this value too, or neither a script's colour number nor the cycle reaches it.
constexpr int kFloatColorLast = 12;
constexpr int kFloatFont = 101;
constexpr int kFloatFontCentre = 103;
// The whole light range of op_set_light_level.
constexpr int kAmbientMid = 40960;
constexpr int kAmbientStep = 24576;
constexpr int kPercentMid = 50;

// Lives between calls: op_obj_name stores the name it finds here and pushes this copy, so a later
// call with a null object still has a text to give.
std::string last_object_name = kFirstObjectName;
// op_float_msg steps the counter before it uses it, so the first cycled colour after a start or a
// reset is 2.
int float_color_counter = 1;

// A 5-bit red, green, blue triple.
struct Rgb5 {
  int r, g, b;
};
// Indexed directly by the colour number a script passes, so the order of the entries is part of
// what scripts rely on.
constexpr Rgb5 kFloatColors[] = {
    {31, 31, 11}, {10, 10, 10}, {31, 0, 0},   {0, 31, 0},   {0, 0, 31}, {10, 10, 10}, {20, 20, 20},
    {31, 10, 10}, {31, 31, 11}, {31, 31, 31}, {10, 10, 10}, {8, 8, 8},  {15, 15, 15},
};
constexpr Rgb5 kFloatDefault{31, 31, 11};
constexpr Rgb5 kFloatCentreColor{31, 0, 0};

// Packs the three 5-bit parts into a 15-bit index of color_table. The default {31, 31, 11} becomes
// 31744 + 992 + 11 = 32747. A part above 31 would spill into its neighbour's bits.
int color_index(Rgb5 c) { return color_table[(c.r << 10) | (c.g << 5) | c.b]; }

// Goes by the pid, whereas op_obj_type goes by the art's fid. The object is read without a test,
// so callers rule out null first.
bool is_critter(const Object* object) { return proto_type(object->pid) == kObjTypeCritter; }

void refresh(Rect* rect, int elevation) { tile_refresh_rect(rect, elevation); }

// The hex of a script's column and row, y x 200 + x in 32-bit arithmetic
// that wraps (any pair a script gives is a number; off the grid it names no
// hex).
int tile_of(int x, int y) { return int(uint32_t(y) * uint32_t(kHexGridWidth) + uint32_t(x)); }

}  // namespace

// Puts back the two values that outlive a single call, so that neither the last name nor the place
// in the colour cycle carries over.
void reset_object_state() {
  last_object_name = kFirstObjectName;
  float_color_counter = 1;
}

// Objects ------------------------------------------------------------------------

void op_create_object(Program* p) {
  // The arguments are popped before any check, and every path below pushes exactly one result, 0
  // for a failure, so the script's stack stays balanced.
  const Args a = pop_args(p);
  const int pid = a.i(0);
  int tile = a.i(1);
  const int elevation = a.i(2);
  const int script_index = a.i(3);
  // LoadGameInProgress answers 1 from the start of LoadSlot until the load has ended or failed.
  // SaveSlot does not set that flag, so this test only catches loads.
  if (LoadGameInProgress()) {
    intextra_report("\nError: attempt to Create critter in load/save-game: %s!", p->name);
    push_int(p, 0);
    return;
  }
  if (pid == 0) {
    intextra_report("\nError: attempt to Create critter With PID of 0: %s!", p->name);
    push_int(p, 0);
    return;
  }
  Proto* proto = nullptr;
  Object* object = nullptr;
  // The prototype has to be found first, because the new object's fid is taken from it. Either
  // failure gives the script 0 without a report.
  if (proto_ptr(pid, &proto) == -1 || obj_new(&object, proto->any.fid, pid) == -1) {
    push_int(p, 0);
    return;
  }
  // A script's tile of -1 becomes tile 0, so the object is still given a place on the asked
  // elevation. A move that fails only skips the redraw; the object is pushed all the same.
  if (tile == -1) tile = 0;
  Rect rect;
  if (obj_move_to_tile(object, tile, elevation, &rect) == 0) refresh(&rect, object->elevation);
  // Scripts count from 1 here and list_index counts from 0, so script_index 1 selects entry 0. The
  // value -1 leaves the object as obj_new made it.
  if (script_index != -1) {
    const int type = proto_type(pid);
    // The kind of script follows from the pid's type: critters have their own, items and scenery
    // share one, and other types get a system script.
    const int script_type = type == kObjTypeCritter                             ? kScriptCritter
                            : (type == kObjTypeItem || type == kObjTypeScenery) ? kScriptItem
                                                                                : kScriptSystem;
    // A script the new object already carries is removed before its sid is overwritten, or nothing
    // would lead to it any more. If scr_new then fails, the object is left without a script.
    if (object->sid != -1) {
      scr_remove(object->sid);
      object->sid = -1;
    }
    int sid = -1;
    Script* script = nullptr;
    if (scr_new(&sid, script_type) != -1 && scr_ptr(sid, &script) != -1) {
      object->sid = sid;
      script->list_index = script_index - 1;
      obj_ids_note(object);
      // The fresh id is given before the script is tied to its owner, because owner_id must repeat
      // the object's final id.
      object->id = new_obj_id();
      script->owner_id = object->id;
      script->owner = object;
      scr_set_local_vars_count(script->list_index, 0, sid);
    }
  }
  push_object(p, object);
}

// Takes one of two ways: an object held by an owner is taken out of the inventory and disposed of,
// and one without an owner is removed from the map and its place redrawn.
void op_destroy_object(Program* p) {
  const Args a = pop_args(p);
  Blocked blocked(p);
  Object* object = a.obj(0);
  if (object == nullptr) {
    op_error(p, kOpErrorNullObject);
    return;
  }
  if (is_critter(object) && LoadGameInProgress()) {
    intextra_report("\nError: attempt to destroy critter in load/save-game: %s!", p->name);
    return;
  }
  // Settled while the object still exists, since the answer is needed at the end, when the object
  // can no longer be looked at.
  const bool own = object == own_object(p);
  if (is_critter(object)) combat_remove_critter(object);
  Object* owner = obj_get_top_owner(object);
  if (owner != nullptr) {
    // Passing the owner's full count takes out the whole stack, not a single piece.
    item_remove(owner, object, item_count(owner, object));
    if (owner == obj_dude) intface_update_items(1, -1, -1);
    put_out_of_inventory(object);
    dispose_taken_out(object, own);
  } else {
    anim_clear_object(object);
    Rect rect;
    // Read before obj_destroy, because the redraw needs the elevation after the object is gone.
    const int elevation = object->elevation;
    if (obj_destroy(object, &rect) == 0) refresh(&rect, elevation);
  }
  // Marks the program whose own object has just been destroyed. It is set last, and only when
  // neither early return was taken.
  if (own) p->flags |= kProgOwnObjectGone;
}

void op_kill_critter(Program* p) {
  const Args a = pop_args(p);
  Blocked blocked(p);
  Object* critter = a.obj(0);
  const int death_animation = a.i(1);
  if (critter == nullptr) {
    op_error(p, kOpErrorNullObject);
    return;
  }
  if (LoadGameInProgress()) {
    intextra_report("\nError: attempt to destroy critter in load/save-game: %s!", p->name);
    return;
  }
  const bool own = critter == own_object(p);
  // Running animations and the place in combat are cleared first, while the critter is still
  // alive, so that neither goes on working with it during or after the kill.
  anim_clear_object(critter);
  combat_remove_critter(critter);
  critter_kill(critter, death_animation, 1);
  if (own) p->flags |= kProgOwnObjectGone;
}

// The player's move also moves the view, while another object's move redraws its old and new
// places. The script gets the result of obj_move_to_tile, 0 for success, or -1 for a null object.
void op_move_to(Program* p) {
  const Args a = pop_args(p);
  Object* object = a.obj(0);
  const int tile = a.i(1);
  const int elevation = a.i(2);
  if (object == nullptr) {
    op_error(p, kOpErrorNullObject);
    push_int(p, -1);
    return;
  }
  int result;
  if (object == obj_dude) {
    // Both settings are remembered so that only what was on is switched on again. They are off
    // during the move because they could keep the view from being centred on the new tile.
    const bool limiting = tile_scroll_limiting_enabled() != 0;
    const bool blocking = tile_scroll_blocking_enabled() != 0;
    if (limiting) tile_disable_scroll_limiting();
    if (blocking) tile_disable_scroll_blocking();
    Rect rect;
    result = obj_move_to_tile(object, tile, elevation, &rect);
    if (result == 0) tile_set_center(object->tile, kTileCenterRedraw);
    if (limiting) tile_enable_scroll_limiting();
    if (blocking) tile_enable_scroll_blocking();
  } else {
    Rect before;
    // The old bounds and elevation must be taken before the move; afterwards they could not be
    // found, and the object's old image would stay on the screen.
    obj_bound(object, &before);
    const int old_elevation = object->elevation;
    // A critter that changes elevation leaves the combat. This happens before the move, so it
    // holds even when the move then fails.
    if (is_critter(object) && old_elevation != elevation) combat_remove_critter(object);
    Rect after;
    result = obj_move_to_tile(object, tile, elevation, &after);
    if (result == 0) {
      refresh(&before, old_elevation);
      refresh(&after, object->elevation);
    }
  }
  push_int(p, result);
}

void op_critter_attempt_placement(Program* p) {
  const Args a = pop_args(p);
  Object* object = a.obj(0);
  const int tile = a.i(1);
  const int elevation = a.i(2);
  if (object == nullptr) {
    op_error(p, kOpErrorNullObject);
    push_int(p, -1);
    return;
  }
  if (elevation != object->elevation && is_critter(object)) combat_remove_critter(object);
  // The object first goes to tile 0 of the target elevation, and the placement near the wanted
  // tile starts from there. The result of this first move is not looked at; the script gets that
  // of obj_place_near.
  obj_move_to_tile(object, 0, elevation, nullptr);
  push_int(p, obj_place_near(object, tile, elevation, 1));
}

void op_set_obj_visibility(Program* p) {
  const Args a = pop_args(p);
  Object* object = a.obj(0);
  if (object == nullptr) {
    op_error(p, kOpErrorNullObject);
    return;
  }
  if (LoadGameInProgress()) {
    intextra_report("\nError: attempt to set_obj_visibility in load/save-game: %s!", p->name);
    return;
  }
  Rect rect;
  // The argument works the other way round from the built-in's name: a value other than 0 hides
  // the object, and 0 shows it.
  if (a.i(1) != 0) {
    // An object already in the wanted state is left alone, so its flags are not touched and
    // nothing is redrawn.
    if ((object->flags & kObjectHidden) != 0) return;
    if (isInCombat()) {
      obj_disable_outline(object, nullptr);
      obj_remove_outline(object, nullptr);
    }
    if (obj_hide(object, &rect) == -1) return;
    // A hidden critter must not block its hex. The flag is set only after the hiding has worked,
    // and the other branch clears it before the critter is shown.
    if (is_critter(object)) object->flags |= kObjectNoBlock;
  } else {
    if ((object->flags & kObjectHidden) == 0) return;
    if (is_critter(object)) object->flags &= ~kObjectNoBlock;
    if (obj_show(object, &rect) == -1) return;
  }
  refresh(&rect, object->elevation);
}

void op_obj_name(Program* p) {
  const Args a = pop_args(p);
  Object* object = a.obj(0);
  if (object == nullptr) {
    op_error(p, kOpErrorNullObject);
  } else {
    const char* name = obj_get_name(object);
    // A missing name is stored as the empty text, because a std::string cannot be made from a null
    // pointer.
    last_object_name = name != nullptr ? name : "";
  }
  push_text(p, last_object_name.c_str());
}

void op_obj_type(Program* p) {
  const Args a = pop_args(p);
  Object* object = a.obj(0);
  // The type comes from the art's fid, not from the pid. A null object gives -1 without a script
  // error, so scripts can use this call to test for one.
  push_int(p, object != nullptr ? art_fid_type(object->fid) : -1);
}

void op_item_subtype(Program* p) {
  const Args a = pop_args(p);
  Object* object = a.obj(0);
  Proto* proto = nullptr;
  // The prototype itself is not used; the call only makes sure that it can be had before
  // item_get_type is asked. Anything that is not an item gives -1.
  if (object == nullptr || proto_type(object->pid) != kObjTypeItem ||
      proto_ptr(object->pid, &proto) == -1) {
    push_int(p, -1);
    return;
  }
  push_int(p, item_get_type(object));
}

namespace {

// A word of an object, or error kind 1 and the failure result for none.
void push_field(Program* p, int32_t Object::*field, int32_t failure) {
  // The member pointer picks the word, so the one-line built-ins below differ only in the field
  // and in the number that stands for failure.
  const Args a = pop_args(p);
  Object* object = a.obj(0);
  if (object == nullptr) op_error(p, kOpErrorNullObject);
  push_int(p, object != nullptr ? object->*field : failure);
}

}  // namespace

void op_obj_pid(Program* p) { push_field(p, &Object::pid, -1); }

void op_obj_art_fid(Program* p) { push_field(p, &Object::fid, 0); }

// The failure result 0 is also a real elevation, so only the script error tells a null object from
// one on the lowest level.
void op_elevation(Program* p) { push_field(p, &Object::elevation, 0); }

void op_tile_num(Program* p) { push_field(p, &Object::tile, -1); }

void op_art_anim(Program* p) {
  const Args a = pop_args(p);
  push_int(p, art_fid_anim(a.i(0)));
}

void op_obj_on_screen(Program* p) {
  const Args a = pop_args(p);
  Object* object = a.obj(0);
  if (object == nullptr) {
    op_error(p, kOpErrorNullObject);
    push_int(p, 0);
    return;
  }
  int result = 0;
  if (object->elevation == map_elevation) {
    Rect bound;
    obj_bound(object, &bound);
    Rect inside;
    // rect_intersect returns 0 when the rectangles overlap, hence the turned result. An object on
    // another elevation than the one shown counts as off screen without its bounds being asked
    // for.
    result = rect_intersect(&bound, &kScreenRect, &inside) == 0 ? 1 : 0;
  }
  push_int(p, result);
}

void op_proto_data(Program* p) {
  const Args a = pop_args(p);
  ProtoDataValue value{};
  // The return value tells which part of the value was filled and so which kind of result to push.
  // Any other answer gives the number 0.
  switch (proto_data_member(a.i(0), a.i(1), &value)) {
    case kProtoDataInt:
      push_int(p, value.integer);
      break;
    case kProtoDataString:
      push_text(p, value.text);
      break;
    default:
      push_int(p, 0);
  }
}

void op_obj_set_light_level(Program* p) {
  const Args a = pop_args(p);
  Object* object = a.obj(0);
  if (object == nullptr) {
    op_error(p, kOpErrorNullObject);
    return;
  }
  // Turns a percentage into a share of 65536: 50 gives 32768 and 100 gives 65536. The product is
  // unsigned, so it wraps from 65536 percent upward instead of overflowing.
  const int intensity = int(a.u(1) * 65536u / 100u);
  Rect rect;
  if (obj_set_light(object, a.i(2), intensity, &rect) == 0) refresh(&rect, object->elevation);
}

void op_float_msg(Program* p) {
  const Args a = pop_args(p);
  Object* object = a.obj(0);
  if (object == nullptr) {
    op_error(p, kOpErrorNullObject);
    return;
  }
  // An empty text, or an argument that is no text, clears the object's floating texts. This comes
  // before the elevation test, so it works for objects on other levels too.
  if (!a.is_text(1) || a.text[1].empty()) {
    text_object_remove_for(object);
    tile_refresh_display();
    return;
  }
  if (object->elevation != map_elevation) return;
  int color = a.i(2);
  if (color == kFloatColorCycle) {
    // Runs through 1 to 12 and starts again: 11 gives 12, and 12 gives 12 % 12 + 1 = 1. Colour 0
    // is never part of the cycle.
    float_color_counter = float_color_counter % kFloatColorLast + 1;
    color = float_color_counter;
  }
  Rgb5 rgb = kFloatDefault;
  int font = kFloatFont;
  Object* owner = object;
  // Numbers outside 0 to 12 keep the default colour, which also protects the table from a bad
  // index.
  if (color >= 0 && color <= kFloatColorLast) rgb = kFloatColors[color];
  if (color == kFloatColorCentre) {
    rgb = kFloatCentreColor;
    font = kFloatFontCentre;
    tile_set_center(obj_dude->tile, kTileCenterRedraw);
    // Without an owner the text is not tied to the object that was passed, in keeping with the
    // view, which has just been centred on the player.
    owner = nullptr;
  }
  Rect rect;
  if (text_object_create(owner, a.s(1), font, color_index(rgb), color_index({0, 0, 0}), &rect) ==
      0) {
    refresh(&rect, object->elevation);
  }
}

// Tiles ------------------------------------------------------------------------------

namespace {

// The first object of the pid on the tile, or null. Elevations outside the
// map hold nothing.
Object* first_of_pid(int tile, int elevation, int pid) {
  // The elevation comes straight from a script, so it is checked before the object search uses it.
  // obj_find_next_at_tile takes no arguments and continues the search begun by
  // obj_find_first_at_tile, so no other search may be started inside the loop.
  if (elevation < 0 || elevation >= kElevationCount) return nullptr;
  for (Object* o = obj_find_first_at_tile(elevation, tile); o != nullptr;
       o = obj_find_next_at_tile()) {
    if (o->pid == pid) return o;
  }
  return nullptr;
}

}  // namespace

void op_tile_contains_obj_pid(Program* p) {
  const Args a = pop_args(p);
  push_int(p, first_of_pid(a.i(0), a.i(1), a.i(2)) != nullptr ? 1 : 0);
}

void op_tile_contains_pid_obj(Program* p) {
  const Args a = pop_args(p);
  // A tile of -1 gives a null object at once, without a search.
  push_object(p, a.i(0) == -1 ? nullptr : first_of_pid(a.i(0), a.i(1), a.i(2)));
}

void op_tile_in_tile_rect(Program* p) {
  const Args a = pop_args(p);
  const int tile = a.i(4);
  const int column = tile % kHexGridWidth;
  const int row = tile / kHexGridWidth;
  const int c1 = a.i(0);
  const int c4 = a.i(3);
  // Arguments 0 and 3 are opposite corners, the first with the higher column and lower row; edges
  // count as inside. With corners 2050 (row 10, column 50) and 4010 (row 20, column 10), tile 3030
  // (row 15, column 30) is inside and tile 3060 is not.
  const bool inside = column >= c4 % kHexGridWidth && column <= c1 % kHexGridWidth &&
                      row >= c1 / kHexGridWidth && row <= c4 / kHexGridWidth;
  push_int(p, inside ? 1 : 0);
}

void op_tile_distance(Program* p) {
  const Args a = pop_args(p);
  push_int(p, a.i(0) == -1 || a.i(1) == -1 ? kTileDistNone : tile_dist(a.i(0), a.i(1)));
}

void op_tile_distance_objs(Program* p) {
  const Args a = pop_args(p);
  if (a.i(0) == 0 || a.i(1) == 0) {
    push_int(p, kTileDistNone);
    return;
  }
  // Object handles start at kIntHandleBase, so a smaller positive number must be something else,
  // most likely a tile. It is reported before obj() tries to resolve it.
  if ((a.i(0) > 0 && a.i(0) < kIntHandleBase) || (a.i(1) > 0 && a.i(1) < kIntHandleBase)) {
    op_error_follows(p, " Passed a tile # instead of an object!!!BADBADBAD!");
    push_int(p, kTileDistNone);
    return;
  }
  Object* from = a.obj(0);
  Object* to = a.obj(1);
  if (from == nullptr || to == nullptr) {
    op_error(p, kOpErrorNullObject);
    push_int(p, kTileDistNone);
    return;
  }
  // Hex distance has no meaning across elevations or for an object that is on no tile, so both
  // cases give the "none" value without an error.
  if (from->elevation != to->elevation || from->tile == -1 || to->tile == -1) {
    push_int(p, kTileDistNone);
    return;
  }
  push_int(p, tile_dist(from->tile, to->tile));
}

void op_tile_num_in_direction(Program* p) {
  const Args a = pop_args(p);
  const int tile = a.i(0);
  const int rotation = a.i(1);
  const int count = a.i(2);
  if (tile == -1) {
    op_error_follows(p, " tileNum is -1!");
    push_int(p, -1);
    return;
  }
  if (rotation < 0 || rotation >= kRotationCount) {
    op_error_follows(p, " rotation out of Range!");
    push_int(p, tile);
    // A bad rotation gives back the starting tile, unlike the other failures here, which give -1.
    return;
  }
  // No steps at all gives -1, not the starting tile.
  if (count == 0) {
    push_int(p, -1);
    return;
  }
  const int result = tile_in_direction(tile, rotation, count);
  // A plain -1 passes on without a word; only lower values are reported, and the script sees them
  // as -1 too.
  if (result < -1) {
    intextra_report("\nError: %s: op_tile_num_in_direction got #: %d", p->name, result);
    push_int(p, -1);
    return;
  }
  push_int(p, result);
}

void op_rotation_to_tile(Program* p) {
  const Args a = pop_args(p);
  push_int(p, tile_direction(a.i(0), a.i(1)));
}

// Doors, containers and locks ---------------------------------------------------------

namespace {

// The lock operations that give no result: error kind 1 for a null object.
void lock_action(Program* p, int (*action)(Object*)) {
  const Args a = pop_args(p);
  Object* object = a.obj(0);
  if (object == nullptr) {
    op_error(p, kOpErrorNullObject);
    return;
  }
  // The action's own result is dropped, so a script is not told when a lock or door refuses.
  action(object);
}

void lock_query(Program* p, int (*query)(Object*)) {
  const Args a = pop_args(p);
  Object* object = a.obj(0);
  if (object == nullptr) {
    op_error(p, kOpErrorNullObject);
    // 0 is also the answer for an unlocked or closed object; the script error is what sets a null
    // object apart.
    push_int(p, 0);
    return;
  }
  push_int(p, query(object));
}

}  // namespace

void op_obj_is_locked(Program* p) { lock_query(p, obj_locked_state); }
void op_obj_lock(Program* p) { lock_action(p, obj_lock); }
void op_obj_unlock(Program* p) { lock_action(p, obj_unlock); }
void op_obj_is_open(Program* p) { lock_query(p, obj_is_open); }
void op_obj_open(Program* p) { lock_action(p, obj_open); }
void op_obj_close(Program* p) { lock_action(p, obj_close); }

void op_jam_lock(Program* p) {
  const Args a = pop_args(p);
  obj_jam_lock(a.obj(0));
}

// Map, light and world map -------------------------------------------------------------

void op_set_map_start(Program* p) {
  const Args a = pop_args(p);
  const int x = a.i(0);
  const int y = a.i(1);
  const int elevation = a.i(2);
  const int rotation = a.i(3);
  // The elevation is switched first, then the view, and the start is stored only when both worked.
  // A failure at the view leaves the new elevation in place.
  if (map_set_elevation(elevation) != 0) {
    intextra_report("\nScript Error: %s: op_set_map_start: map_set_elevation failed", p->name);
    return;
  }
  const int tile = tile_of(x, y);
  if (tile_set_center(tile, kTileCenterRedraw | kTileCenterIgnoreLimits) != 0) {
    intextra_report("\nScript Error: %s: op_set_map_start: tile_set_center failed", p->name);
    return;
  }
  map_set_start(tile, elevation, rotation);
}

// Moves the player at once, whereas op_set_map_start only stores a start for the map.
void op_override_map_start(Program* p) {
  const Args a = pop_args(p);
  Blocked blocked(p);
  const int x = a.i(0);
  const int y = a.i(1);
  const int elevation = a.i(2);
  const int rotation = a.i(3);
  debug_printf("OVERRIDE_MAP_START: x: %d, y: %d", x, y);
  const int tile = tile_of(x, y);
  // The pair x = -1, y = 0 gives -1, which stands for no tile, and the call then does nothing.
  if (tile == -1) return;
  // Without a player (no game running) there is no one to move: the script
  // fails, the game goes on.
  if (obj_dude == nullptr) {
    intextra_report("\nError: %s: no player in override_map_start!", p->name);
    return;
  }
  // Taken before the player moves: it is the tile to fall back on if the wanted one is refused.
  const int old_center = tile_center();
  // A refused rotation is only reported; the move is still tried.
  if (obj_set_rotation(obj_dude, rotation, nullptr) != 0) {
    intextra_report("\nError: %s: obj_set_rotation failed in override_map_start!", p->name);
  }
  if (obj_move_to_tile(obj_dude, tile, elevation, nullptr) != 0) {
    intextra_report("\nError: %s: obj_move_to_tile failed in override_map_start!", p->name);
    // An elevation outside the map, which a script can give, is no reason to
    // end the game: the recovery keeps the player's own elevation then.
    const int recovery_elevation =
        elevation >= 0 && elevation < kElevationCount ? elevation : obj_dude->elevation;
    if (obj_move_to_tile(obj_dude, old_center, recovery_elevation, nullptr) != 0) {
      // A script never ends the program: the player stays where the failed
      // moves left it, and the view is not moved.
      intextra_report("\nError: %s: obj_move_to_tile RECOVERY Also failed!", p->name);
      return;
    }
  }
  tile_set_center(tile, kTileCenterRedraw);
  tile_refresh_display();
}

void op_load_map(Program* p) {
  const Args a = pop_args(p);
  int map = -1;
  if (a.is_text(0)) {
    map = wmMapIndexByFileName(a.s(0));
    // The entrance is stored even when the name leads to no map; only the jump itself depends on
    // the index. In the branch for numbers a negative map changes nothing.
    game_set_global_var(kGlobalVarEntrance, a.i(1));
  } else if (a.i(0) >= 0) {
    map = a.i(0);
    game_set_global_var(kGlobalVarEntrance, a.i(1));
  }
  if (map >= 0) {
    // Only the map is given; the other three values stay -1, and the entrance travels in the
    // global variable set above.
    const MapJump jump{map, -1, -1, -1};
    map_request_jump(&jump);
  }
}

void op_set_exit_grids(Program* p) {
  const Args a = pop_args(p);
  const int grid_elevation = a.i(0);
  if (grid_elevation < 0 || grid_elevation >= kElevationCount) return;
  for (Object* o = obj_find_first_at(grid_elevation); o != nullptr; o = obj_find_next_at()) {
    // Both ends of the pid range belong to exit grids. Other objects must be skipped, since the
    // lines below write the exit-grid part of their data.
    if (o->pid < kExitGridFirstPid || o->pid > kExitGridLastPid) continue;
    o->data.exit_grid.map = a.i(1);
    o->data.exit_grid.tile = a.i(3);
    // The script's order is map, elevation, tile, so argument 2 belongs here and argument 3 to the
    // tile. All exit grids of the level get the same destination.
    o->data.exit_grid.elevation = a.i(2);
  }
}

void op_set_light_level(Program* p) {
  const Args a = pop_args(p);
  const uint32_t percent = a.u(0);
  int level;
  if (percent < uint32_t(kPercentMid)) {
    // Both outer branches add a share of the whole percentage, not of the distance from 50. Above
    // 50, 51 gives 40960 + 12533 = 53493 and 100 gives 65536; below it the share is added to
    // kLightAmbientMin.
    level = kLightAmbientMin + int(uint32_t(kAmbientStep) * percent / 100u);
  } else if (percent == uint32_t(kPercentMid)) {
    level = kAmbientMid;
  } else {
    level = kAmbientMid + int(uint32_t(kAmbientStep) * percent / 100u);
  }
  light_set_ambient(level, 1);
}

void op_set_map_music(Program* p) {
  const Args a = pop_args(p);
  debug_printf("\nset_map_music: %d, %s", a.i(0), a.s(1));
  wmSetMapMusic(a.i(0), a.s(1));
}

void op_wm_area_set_pos(Program* p) {
  const Args a = pop_args(p);
  if (wmAreaSetPosition(a.i(0), a.i(1), a.i(2)) == -1) op_error_follows(p, "Invalid Parameter!");
}

void op_mark_area_known(Program* p) {
  const Args a = pop_args(p);
  constexpr int kKindArea = 0;
  constexpr int kKindMap = 1;
  constexpr int kStateOff = -66;
  constexpr int kForced = 1;
  if (a.i(0) == kKindArea) {
    if (a.i(2) == kStateOff) {
      // This one state hides the area and leaves its known state as it was. Any other state makes
      // the area visible first and then stores the state.
      wmAreaSetVisible(a.i(1), 0, kForced);
    } else {
      wmAreaSetVisible(a.i(1), 1, kForced);
      wmAreaSetKnownState(a.i(1), a.i(2));
    }
  } else if (a.i(0) == kKindMap) {
    // For a map only the number counts; the state argument is not read.
    wmMapMarkVisited(a.i(1));
  }
}

}  // namespace intextra
