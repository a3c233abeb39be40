// Objects: creation from prototypes, the drawing order of a hex's list
// through moves, deep copies with inventories, destruction, visibility,
// outlines, the player's moves and the script handles.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/svga.h"
#include "rules/item.h"
#include "tools/sample/protos.h"
#include "world/light.h"
#include "world/object_query.h"
#include "world_fixture.h"

namespace {

// Drives the object module on a small map and compares the outcome with exact lists, flags and
// numbers. Objects come from make, which leaves them on the off-map list, or from put, which
// stands them on a hex; calls that move, copy, hide or destroy them follow, and list_of or
// in_offmap then reads the lists back. Moving and hiding give 0 when done and -1 when refused, so
// steps that later checks build on are asserted. The player, the see-through object, the current
// elevation and the screen size are shared globals, which is why several tests put them back.
constexpr int kCentre = 20100;

class ObjectTest : public WorldTest {
 protected:
  // One list serves a hex on all elevations and is walked from its head in drawing order; a hex
  // with nothing on it gives an empty vector.
  std::vector<Object*> list_of(int tile) {
    std::vector<Object*> all;
    for (ObjectListNode* n = obj_tile_list(tile); n != nullptr; n = n->next) {
      all.push_back(n->object);
    }
    return all;
  }
  bool in_offmap(const Object* o) {
    for (ObjectListNode* n = obj_offmap_list(); n != nullptr; n = n->next) {
      if (n->object == o) return true;
    }
    return false;
  }
};

TEST_F(ObjectTest, NewObjectsTakeTheirPrototypes) {
  Object* post = make(sample::kSampleLampPost);
  EXPECT_TRUE(in_offmap(post));
  EXPECT_EQ(post->tile, -1);
  EXPECT_NE(post->id, -1);
  EXPECT_EQ(post->cid, -1);
  EXPECT_EQ(post->sid, -1);
  EXPECT_EQ(post->light_radius, 4);
  EXPECT_EQ(post->light_intensity, 0x8000);
  EXPECT_NE(post->flags & kObjectLightOn, 0);
  // Item prototypes are flat, let light and shots through.
  Object* key = make(sample::kSampleKey);
  // Comparing the masked value with the whole mask demands all three bits and ignores the rest; a
  // plain test against 0 would pass with one of them.
  EXPECT_EQ(key->flags & (kObjectFlat | kObjectLightThru | kObjectShootThru),
            kObjectFlat | kObjectLightThru | kObjectShootThru);
  Object* grid = make(sample::kSampleExitGrid);
  EXPECT_NE(grid->flags & kObjectNoBlock, 0);
  // No prototype: an object all the same, with the defaults.
  Object* bare;
  // Number 0x63 is 99, which the misc list does not hold. obj_new is given a fid and copes without
  // a prototype, while obj_pid_new needs the prototype, fails and leaves the pointer null.
  ASSERT_EQ(obj_new(&bare, 0x5000000, 0x5000063), 0);
  EXPECT_EQ(bare->light_intensity, 0);
  Object* none;
  EXPECT_EQ(obj_pid_new(&none, 0x5000063), -1);
  EXPECT_EQ(none, nullptr);
  // The player and the see-through object.
  ASSERT_NE(obj_dude, nullptr);
  ASSERT_NE(obj_see_through, nullptr);
  EXPECT_EQ(obj_dude->pid, kDudePid);
  EXPECT_EQ(obj_dude->flags & (kObjectNoRemove | kObjectNoSave | kObjectHidden | kObjectLightThru),
            kObjectNoRemove | kObjectNoSave | kObjectHidden | kObjectLightThru);
  EXPECT_EQ(obj_dude->light_radius, 4);
  EXPECT_EQ(obj_dude->light_intensity, 0x10000);
  EXPECT_EQ(obj_see_through->pid, -1);
}

TEST_F(ObjectTest, HexListsKeepTheDrawingOrder) {
  const int t = kCentre;
  Object* a = put(sample::kSampleTree, t);
  Object* b = put(sample::kSampleTree, t);
  // Equal keys: insertion order.
  EXPECT_EQ(list_of(t), (std::vector<Object*>{a, b}));
  // A flat object goes before every upright one of its elevation.
  Object* flat = put(sample::kSampleKey, t);
  EXPECT_EQ(list_of(t), (std::vector<Object*>{flat, a, b}));
  // Elevation 2 after 0 and 1, whatever comes first.
  Object* high = put(sample::kSampleTree, t, 2);
  // Put after high but sorted before it, since elevation is compared first; flat or upright
  // matters only within one elevation.
  Object* mid = put(sample::kSampleKey, t, 1);
  EXPECT_EQ(list_of(t), (std::vector<Object*>{flat, a, b, mid, high}));
  // A larger y offset sorts later.
  ASSERT_EQ(obj_offset(a, 0, 3, nullptr), 0);
  EXPECT_EQ(list_of(t), (std::vector<Object*>{flat, b, a, mid, high}));
  ASSERT_EQ(obj_offset(a, 0, -6, nullptr), 0);
  EXPECT_EQ(list_of(t), (std::vector<Object*>{flat, a, b, mid, high}));
  // Moving away and back: offsets reset, the mover goes after its equals.
  ASSERT_EQ(obj_move_to_tile(a, t + 1, 0, nullptr), 0);
  EXPECT_EQ(list_of(t), (std::vector<Object*>{flat, b, mid, high}));
  EXPECT_EQ(list_of(t + 1), (std::vector<Object*>{a}));
  // Now on elevation 1, a no longer competes with b. It is upright there, so it follows the flat
  // mid and precedes high on elevation 2.
  ASSERT_EQ(obj_move_to_tile(a, t, 1, nullptr), 0);
  EXPECT_EQ(a->elevation, 1);
  EXPECT_EQ(list_of(t), (std::vector<Object*>{flat, b, mid, a, high}));
  EXPECT_TRUE(list_of(t + 1).empty());
  // Flat toggled: re-sorted in its elevation.
  ASSERT_EQ(obj_toggle_flat(high, nullptr), 0);
  EXPECT_EQ(list_of(t).back(), high);
  // Flat now, a goes after the flat one of its elevation with the same key.
  ASSERT_EQ(obj_toggle_flat(a, nullptr), 0);
  EXPECT_EQ(list_of(t), (std::vector<Object*>{flat, b, mid, a, high}));
  // Refusals.
  EXPECT_EQ(obj_move_to_tile(a, 40000, 0, nullptr), -1);
  EXPECT_EQ(obj_move_to_tile(a, t, 3, nullptr), -1);
  EXPECT_EQ(obj_move_to_tile(nullptr, t, 0, nullptr), -1);
  EXPECT_EQ(obj_connect(a, t, 0, nullptr), -1);  // already in a list
  // obj_connect refuses an object that already stands in a list, so a has to be disconnected
  // first. A second disconnect finds nothing to unlink and fails.
  ASSERT_EQ(obj_disconnect(a, nullptr), 0);
  EXPECT_EQ(a->tile, -1);
  EXPECT_EQ(obj_disconnect(a, nullptr), -1);
  ASSERT_EQ(obj_connect(a, t, 0, nullptr), 0);
  EXPECT_EQ(list_of(t)[1], a);
}

// Builds a crate holding a filled inner crate and two keys, so that a copy must go two levels
// down. Shared pointers at either level would show as equal addresses, or as a freed object once
// the original is destroyed.
TEST_F(ObjectTest, CopiesAreDeepAndStandInNoList) {
  Object* crate = put(sample::kSampleCrate, kCentre);
  Object* inner = make(sample::kSampleCrate);
  Object* darts = make(sample::kSampleDarts);
  Object* key = make(sample::kSampleKey);
  for (Object* o : {inner, darts, key}) obj_disconnect(o, nullptr);
  ASSERT_EQ(item_add(inner, darts, 30), 0);
  ASSERT_EQ(item_add(crate, inner, 1), 0);
  ASSERT_EQ(item_add(crate, key, 2), 0);
  Object* copy;
  ASSERT_EQ(obj_copy(&copy, crate), 0);
  EXPECT_NE(copy->id, crate->id);
  EXPECT_EQ(copy->tile, kCentre);
  // The top copy does join the hex's list, behind its equal; it is the copied contents that stay
  // out of the lists.
  EXPECT_EQ(list_of(kCentre), (std::vector<Object*>{crate, copy}));
  ASSERT_EQ(copy->inventory_count, 2);
  EXPECT_NE(copy->inventory, crate->inventory);
  Object* inner_copy = copy->inventory[0].item;
  EXPECT_NE(inner_copy, inner);
  EXPECT_EQ(inner_copy->pid, sample::kSampleCrate);
  EXPECT_NE(inner_copy->id, inner->id);
  EXPECT_EQ(inner_copy->owner, copy);
  EXPECT_EQ(inner_copy->tile, -1);
  EXPECT_FALSE(in_offmap(inner_copy));
  EXPECT_EQ(copy->inventory[1].quantity, 2);
  ASSERT_EQ(inner_copy->inventory_count, 1);
  EXPECT_EQ(inner_copy->inventory[0].quantity, 30);
  EXPECT_NE(inner_copy->inventory[0].item, darts);
  // Destroying the original leaves the copy whole.
  ASSERT_EQ(obj_destroy(crate, nullptr), 0);
  EXPECT_EQ(list_of(kCentre), (std::vector<Object*>{copy}));
  EXPECT_EQ(inner_copy->inventory[0].item->pid, sample::kSampleDarts);
  ASSERT_EQ(obj_destroy(copy, nullptr), 0);
  EXPECT_TRUE(list_of(kCentre).empty());
}

TEST_F(ObjectTest, RemoveAllKeepsTheLifetimeObjects) {
  Object* tree = put(sample::kSampleTree, kCentre);
  const int tree_id = tree->id;
  EXPECT_EQ(obj_find_by_id(tree_id), tree);
  ASSERT_EQ(obj_move_to_tile(obj_dude, kCentre + 2, 0, nullptr), 0);
  Object* member = put(sample::kSampleBot, kCentre + 4);
  member->flags |= kObjectNoRemove;
  EXPECT_EQ(obj_destroy(member, nullptr), -1);
  obj_remove_all();
  EXPECT_EQ(obj_find_by_id(tree_id), nullptr);
  const std::vector<Object*> kept = list_of(kCentre + 2);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_NE(std::find(kept.begin(), kept.end(), obj_dude), kept.end());
  EXPECT_NE(std::find(kept.begin(), kept.end(), obj_see_through), kept.end());
  EXPECT_EQ(list_of(kCentre + 4), (std::vector<Object*>{member}));
  EXPECT_EQ(obj_get_top_owner(member), nullptr);
  // The party's own exit lets its members go; here the test does.
  member->flags &= ~kObjectNoRemove;
}

// A script can strip the player's and the see-through object's flags (a
// party it dismisses them from) or put them into a container that goes:
// neither is freed, and the lists around them stay whole.
TEST_F(ObjectTest, ThePlayerAndTheSeeThroughObjectOutliveWhatScriptsDo) {
  ASSERT_EQ(obj_move_to_tile(obj_dude, kCentre, 0, nullptr), 0);
  put(sample::kSampleTree, kCentre);
  // With the flag gone from both, the refusals below depend on which objects they are. The trees
  // put before and after give obj_remove_all something to free around them.
  obj_see_through->flags &= ~kObjectNoRemove;
  obj_dude->flags &= ~kObjectNoRemove;
  EXPECT_EQ(obj_destroy(obj_see_through, nullptr), -1);
  EXPECT_EQ(obj_destroy(obj_dude, nullptr), -1);
  put(sample::kSampleTree, kCentre);
  ASSERT_EQ(list_of(kCentre).size(), 4u);
  obj_remove_all();
  std::vector<Object*> kept = list_of(kCentre);
  std::sort(kept.begin(), kept.end());
  std::vector<Object*> expected{obj_dude, obj_see_through};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(kept, expected);

  // Only the player gets the flag back here, so the crate goes down with one flagged and one
  // unflagged object in it.
  obj_dude->flags |= kObjectNoRemove;
  Object* crate = put(sample::kSampleCrate, kCentre + 2);
  ASSERT_EQ(item_add(crate, obj_dude, 1), 0);
  ASSERT_EQ(item_add(crate, obj_see_through, 1), 0);
  EXPECT_EQ(obj_destroy(crate, nullptr), 0);
  EXPECT_NE(obj_dude->flags & kObjectNoRemove, 0);
  // No owner may be left, as it would point at the freed crate; the move then shows that both can
  // return to the map.
  EXPECT_EQ(obj_get_top_owner(obj_dude), nullptr);
  EXPECT_EQ(obj_move_to_tile(obj_dude, kCentre + 4, 0, nullptr), 0);
  EXPECT_EQ(obj_see_through->tile, kCentre + 4);
  obj_see_through->flags |= kObjectNoRemove;
}

TEST_F(ObjectTest, VisibilityOutlinesAndLight) {
  Object* post = put(sample::kSampleLampPost, kCentre);
  EXPECT_GT(light_get_tile_true(0, kCentre), kLightBase);
  EXPECT_EQ(obj_show(post, nullptr), -1);  // not hidden
  // A shown lamp adds light to its hex and hiding it takes the same amount out, so the hex must
  // return to exactly kLightBase.
  ASSERT_EQ(obj_hide(post, nullptr), 0);
  EXPECT_EQ(light_get_tile_true(0, kCentre), kLightBase);
  EXPECT_EQ(post->outline, 0);  // no colour, no disabled bit
  // Refusing a second hide matters: taking the light out twice would leave the hex darker than the
  // base.
  EXPECT_EQ(obj_hide(post, nullptr), -1);
  ASSERT_EQ(obj_show(post, nullptr), 0);
  EXPECT_GT(light_get_tile_true(0, kCentre), kLightBase);
  // Outlines.
  ASSERT_EQ(obj_outline_object(post, 2, nullptr), 0);
  EXPECT_EQ(obj_outline_object(post, 4, nullptr), -1);
  ASSERT_EQ(obj_hide(post, nullptr), 0);
  EXPECT_EQ(post->outline, 2 | kOutlineDisabled);
  ASSERT_EQ(obj_show(post, nullptr), 0);
  EXPECT_EQ(post->outline, 2);
  obj_disable_outline(post, nullptr);
  EXPECT_EQ(post->outline, 2 | kOutlineDisabled);
  obj_enable_outline(post, nullptr);
  obj_remove_outline(post, nullptr);
  EXPECT_EQ(post->outline, 0);
  post->flags |= kObjectNoHighlight;
  EXPECT_EQ(obj_outline_object(post, 2, nullptr), -1);
  EXPECT_EQ(post->outline, 0);
  // Visible light: at least the ambient, at most full.
  light_set_ambient(0x4000, 0);
  // The hex holds kLightBase plus the lamp's 0x8000, which beats the ambient 0x4000. With the lamp
  // off only the base is left, and the ambient takes over as the floor.
  EXPECT_EQ(obj_get_visible_light(post), kLightBase + 0x8000);
  ASSERT_EQ(obj_turn_off_light(post, nullptr), 0);
  EXPECT_EQ(obj_get_visible_light(post), 0x4000);
  EXPECT_EQ(obj_turn_off_light(post, nullptr), 0);
  obj_set_light(post, 0, 0, nullptr);
  EXPECT_EQ(obj_turn_on_light(post, nullptr), -1);
  EXPECT_EQ(post->flags & kObjectLightOn, 0);
}

TEST_F(ObjectTest, RotationAndFrames) {
  Object* tree = put(sample::kSampleTree, kCentre);
  EXPECT_EQ(obj_set_rotation(tree, 6, nullptr), -1);
  EXPECT_EQ(obj_set_rotation(tree, -1, nullptr), -1);
  ASSERT_EQ(obj_set_rotation(tree, 5, nullptr), 0);
  ASSERT_EQ(obj_inc_rotation(tree, nullptr), 0);
  EXPECT_EQ(tree->rotation, 0);
  ASSERT_EQ(obj_dec_rotation(tree, nullptr), 0);
  EXPECT_EQ(tree->rotation, 5);
  EXPECT_EQ(obj_change_fid(nullptr, 0, nullptr), -1);
}

TEST_F(ObjectTest, ThePlayersMovesMarkSeenHexesAndCarryTheSeeThroughObject) {
  obj_clear_seen_tiles();
  ASSERT_EQ(obj_move_to_tile(obj_dude, kCentre, 0, nullptr), 0);
  EXPECT_EQ(obj_see_through->tile, kCentre);
  EXPECT_EQ(obj_seen_tile(kCentre), 1);
  // A row is 200 hexes, so near lies 16 rows up, at 16900, and below 15 rows down and 16 hexes
  // across, at 23116. far, 17 rows up and 40 hexes across, falls outside the player's area.
  Object* near = put(sample::kSampleTree, kCentre - 16 * 200);
  Object* far = put(sample::kSampleTree, kCentre - 17 * 200 - 40);
  Object* below = put(sample::kSampleTree, kCentre + 15 * 200 + 16);
  Object* other = put(sample::kSampleTree, kCentre + 200, 1);
  // Turns the marked hexes into kObjectSeen on their objects and uses the marks up, as the check
  // on kCentre shows.
  obj_process_seen();
  EXPECT_NE(near->flags & kObjectSeen, 0);
  EXPECT_NE(below->flags & kObjectSeen, 0);
  EXPECT_EQ(far->flags & kObjectSeen, 0);
  EXPECT_EQ(other->flags & kObjectSeen, 0);
  EXPECT_EQ(obj_seen_tile(kCentre), 0);
  // To another elevation: it becomes current.
  ASSERT_EQ(obj_move_to_tile(obj_dude, kCentre, 1, nullptr), 0);
  EXPECT_EQ(map_elevation, 1);
  EXPECT_EQ(obj_see_through->elevation, 1);
  map_set_elevation(0);
}

TEST_F(ObjectTest, ThePlayerOnExitGridsAsksForTheLastOnesJump) {
  const int t = kCentre + 2;
  Object* first = put(sample::kSampleExitGrid, t);
  Object* second = put(sample::kSampleExitGrid, t);
  Object* above = put(sample::kSampleExitGrid, t, 1);
  // The values are map, tile, elevation and rotation, different in each grid so that a mix-up
  // shows. second wins as the later of the two on elevation 0; above comes later in the hex's list
  // but belongs to elevation 1.
  first->data.exit_grid = {4, 1000, 1, 2};
  second->data.exit_grid = {5, 2000, 2, 3};
  above->data.exit_grid = {6, 3000, 0, 1};
  ASSERT_EQ(obj_move_to_tile(obj_dude, t, 0, nullptr), 0);
  const MapJump& jump = map_pending_jump();
  EXPECT_EQ(jump.map, 5);
  EXPECT_EQ(jump.tile, 2000);
  EXPECT_EQ(jump.elevation, 2);
  EXPECT_EQ(jump.rotation, 3);
}

TEST_F(ObjectTest, ScriptHandlesAreCheckedOnEveryUse) {
  Object* tree = put(sample::kSampleTree, kCentre);
  const int32_t handle = obj_to_handle(tree);
  // Handles start above the hex numbers, 0 to 39999, so a script that passes a hex where an object
  // belongs gets nullptr, not some object.
  EXPECT_GE(handle, 40000);
  EXPECT_EQ(obj_to_handle(tree), handle);
  EXPECT_EQ(obj_from_handle(handle), tree);
  EXPECT_EQ(obj_from_handle(kCentre), nullptr);
  EXPECT_EQ(obj_from_handle(handle + 1), nullptr);
  EXPECT_EQ(obj_to_handle(nullptr), 0);
  // The old number must stop resolving, and a later object must get a new one even should it land
  // at the same address; otherwise a stale handle would reach the wrong object.
  obj_destroy(tree, nullptr);
  EXPECT_EQ(obj_from_handle(handle), nullptr);
  Object* again = put(sample::kSampleTree, kCentre);
  EXPECT_NE(obj_to_handle(again), handle);
}

TEST_F(ObjectTest, ScrollBlockersHoldTheViewCentre) {
  ASSERT_EQ(obj_move_to_tile(obj_dude, kCentre, 0, nullptr), 0);
  const int blocked = kCentre + 2;
  put(sample::kSampleScrollBlocker, blocked);
  // Here 0 means blocked and -1 free, and a hex off the map also gives -1.
  EXPECT_EQ(obj_scroll_blocked(blocked, 0), 0);
  EXPECT_EQ(obj_scroll_blocked(blocked, 1), -1);
  EXPECT_EQ(obj_scroll_blocked(-1, 0), -1);
  EXPECT_EQ(tile_set_center(blocked, 0), -1);
  EXPECT_EQ(tile_set_center(blocked, kTileCenterIgnoreLimits), 0);
  // Too far from the player.
  EXPECT_EQ(tile_set_center(kCentre, 0), 0);
  EXPECT_EQ(tile_set_center(kCentre + 40 * 200, 0), -1);
  EXPECT_EQ(tile_set_center(kCentre + 10 * 200, 0), 0);
}

}  // namespace

namespace {

TEST_F(ObjectTest, OffTheMapAndThePlayersSeeThroughArea) {
  // Off the map at a screen point: the frame's bottom middle lies there.
  Object* tree = put(sample::kSampleTree, kCentre);
  Rect rect;
  ASSERT_EQ(obj_move_to_screen(tree, 200, 150, 1, &rect), 0);
  EXPECT_EQ(tree->tile, -1);
  EXPECT_EQ(tree->elevation, 1);
  EXPECT_TRUE(in_offmap(tree));
  EXPECT_TRUE(list_of(kCentre).empty());
  Rect bound;
  obj_bound(tree, &bound);
  // Edges are inclusive, hence the 1: a frame from 190 to 209 is 20 wide and gives (190 + 209 + 1)
  // / 2 = 200.
  EXPECT_EQ((bound.ulx + bound.lrx + 1) / 2, 200);
  EXPECT_EQ(bound.lry, 150);
  EXPECT_LE(rect.ulx, bound.ulx);
  EXPECT_GE(rect.lry, bound.lry);
  // The player's hide and show report the see-through object's area too.
  ASSERT_EQ(obj_move_to_tile(obj_dude, kCentre, 0, nullptr), 0);
  Rect see;
  obj_bound(obj_see_through, &see);
  // The player starts hidden, so showing comes first; a hide here would be refused.
  ASSERT_EQ(obj_show(obj_dude, &rect), 0);
  EXPECT_LE(rect.ulx, see.ulx);
  EXPECT_LE(rect.uly, see.uly);
  EXPECT_GE(rect.lrx, see.lrx);
  EXPECT_GE(rect.lry, see.lry);
  ASSERT_EQ(obj_hide(obj_dude, &rect), 0);
  EXPECT_LE(rect.ulx, see.ulx);
  EXPECT_GE(rect.lry, see.lry);
}

}  // namespace

namespace {

TEST_F(ObjectTest, EnteringAndLeavingARoofRedrawsTheScreen) {
  // scr_size is global; a known size makes the whole-screen test exact, and the last line puts the
  // old one back.
  const Rect saved = scr_size;
  scr_size = Rect{0, 0, 639, 479};
  // Squares 50..51 of row 50 carry a roof (tile art 5), the rest none.
  for (int column : {50, 51}) squares_[50 * 100 + column] = (5 << 16) | 1;
  // A square is two hexes wide and two rows deep: square 50 of row 50 starts at 100 * 200 + 100 =
  // 20100.
  auto tile_of_square = [](int column, int row) { return (2 * row) * 200 + 2 * column; };
  auto whole_screen = [](const Rect& r) {
    return r.ulx <= 0 && r.uly <= 0 && r.lrx >= 639 && r.lry >= 479;
  };
  Rect rect;
  ASSERT_EQ(obj_move_to_tile(obj_dude, tile_of_square(40, 50), 0, &rect), 0);
  ASSERT_EQ(obj_move_to_tile(obj_dude, tile_of_square(40, 50) + 1, 0, &rect), 0);
  EXPECT_FALSE(whole_screen(rect));  // the same square: an ordinary area
  ASSERT_EQ(obj_move_to_tile(obj_dude, tile_of_square(50, 50), 0, &rect), 0);
  EXPECT_TRUE(whole_screen(rect));
  // Within the same roof: nothing more than the move.
  ASSERT_EQ(obj_move_to_tile(obj_dude, tile_of_square(51, 50), 0, &rect), 0);
  EXPECT_FALSE(whole_screen(rect));
  ASSERT_EQ(obj_move_to_tile(obj_dude, tile_of_square(52, 50), 0, &rect), 0);
  EXPECT_TRUE(whole_screen(rect));
  scr_size = saved;
}

TEST_F(ObjectTest, ItemHighlightsGoOnAndOffOnce) {
  Object* key = put(sample::kSampleKey, kCentre);
  Object* tree = put(sample::kSampleTree, kCentre + 1);
  Rect rect{1, 1, 1, 1};
  obj_toggle_item_highlight(0, &rect);
  EXPECT_EQ(key->outline, 16);
  EXPECT_EQ(tree->outline, 0);
  EXPECT_EQ(rect.ulx, 0);
  // Asking for the highlight while it is on must not stack or flip it: one toggle afterwards is
  // enough to clear it.
  obj_highlight_items(0, 2, &rect);  // already on
  EXPECT_EQ(key->outline, 16);
  obj_toggle_item_highlight(0, &rect);
  EXPECT_EQ(key->outline, 0);
}

}  // namespace
