// What the object, tile and map built-ins do to the sample world.
#include <string>

#include "game/intextra_internal.h"
#include "intextra_fixture.h"
#include "rules/item.h"
#include "rules/protinst.h"
#include "world/light.h"
#include "world/object_query.h"
#include "world/text_object.h"

namespace builtintest {
namespace {

// Runs object, tile and map built-ins as tiny script programs and checks the world they leave
// behind. Each test builds program text with push and op, executes it, then reads the returned
// value with top and the changed state through the engine's own getters. Arguments are pushed in
// call order, first one deepest. Objects come back as integer handles, which result_object turns
// into pointers again. Several tests run more than one program against the same world, so later
// steps depend on what earlier ones left there.
class Objects : public BuiltinTest {
 protected:
  // The value on the stack is a handle, not an address, so it goes through the handle lookup. A
  // stale handle gives null, so callers check the result before using it.
  Object* result_object(Program* p) { return obj_from_handle(int32_t(top(p).value)); }
};

TEST_F(Objects, CreateObjectWithAndWithoutAScript) {
  // The arguments are prototype, tile, elevation and script index; an index of -1 creates the
  // object without a script, so its sid stays -1.
  Program* p =
      run(push(sample::kSampleCrate) + push(kMiddle + 10) + push(1) + push(-1) + op(0x80B7));
  Object* crate = result_object(p);
  ASSERT_NE(crate, nullptr) << debug_.text();
  EXPECT_EQ(crate->pid, sample::kSampleCrate);
  EXPECT_EQ(crate->tile, kMiddle + 10);
  EXPECT_EQ(crate->elevation, 1);
  EXPECT_EQ(crate->sid, -1);

  // Script index 0: a script with list index -1; tile -1 is tile 0.
  p = run(push(sample::kSampleBot) + push(-1) + push(0) + push(0) + op(0x80B7));
  Object* bot = result_object(p);
  ASSERT_NE(bot, nullptr);
  EXPECT_EQ(bot->tile, 0);
  Script* record = nullptr;
  // The object holds only the sid. The record found through it must point back by both pointer and
  // id, or the script would not know its owner.
  ASSERT_EQ(scr_ptr(bot->sid, &record), 0);
  EXPECT_EQ(sid_type(bot->sid), kScriptCritter);
  EXPECT_EQ(record->list_index, -1);
  EXPECT_EQ(record->owner, bot);
  EXPECT_EQ(record->owner_id, bot->id);

  // A bad elevation leaves the object off the map, nothing read out of range.
  p = run(push(sample::kSampleCrate) + push(kMiddle) + push(9) + push(-1) + op(0x80B7));
  // The creation itself still succeeds and returns a live handle; tile -1 marks an object that
  // stands nowhere on the map.
  ASSERT_NE(result_object(p), nullptr);
  EXPECT_EQ(result_object(p)->tile, -1);
}

TEST_F(Objects, MoveToAndPlacement) {
  Program* p = run(push(critter_) + push(kMiddle + 400) + push(2) + op(0x80B6));
  EXPECT_EQ(int32_t(top(p).value), 0);
  EXPECT_EQ(critter_->tile, kMiddle + 400);
  EXPECT_EQ(critter_->elevation, 2);
  // The player: the view follows.
  p = run(push(obj_dude) + push(kMiddle + 6) + push(0) + op(0x80B6));
  EXPECT_EQ(int32_t(top(p).value), 0);
  EXPECT_EQ(tile_center(), kMiddle + 6);
  // Placement next to a blocker.
  Object* other = put(sample::kSampleBot, kMiddle + 20);
  // The critter still stands on elevation 2 from the first move, so the placement has to change
  // its level as well as find a tile beside the one already taken.
  p = run(push(critter_) + push(kMiddle + 20) + push(0) + op(0x80FF));
  EXPECT_EQ(int32_t(top(p).value), 0);
  EXPECT_EQ(critter_->elevation, 0);
  EXPECT_NE(critter_->tile, kMiddle + 20);
  // Placing from radius 1 never takes the first ring.
  EXPECT_EQ(tile_dist(critter_->tile, other->tile), 2);
}

TEST_F(Objects, DestroyAnotherObjectMakesItsHandleStale) {
  Object* crate = put(sample::kSampleCrate, kMiddle + 30);
  // The handle is taken while the crate exists, because the pointer cannot be used once the script
  // has destroyed it.
  const int32_t handle = obj_to_handle(crate);
  // The whole program text is built before it runs, so the second push also uses a live pointer.
  // By the time 0x8100 executes, that object is gone and the answer is -1.
  Program* p = run(push(crate) + op(0x80F4) + push(crate) + op(0x8100));
  EXPECT_EQ(obj_from_handle(handle), nullptr);
  EXPECT_EQ(int32_t(top(p).value), -1);
  EXPECT_NE(debug_.text().find("op_obj_pid: obj is NULL"), std::string::npos);
  EXPECT_EQ(p->flags & kProgBlocked, 0);
}

TEST_F(Objects, DestroyingTheScriptsOwnObjectEndsTheScript) {
  // The rest of the script does not run.
  const int32_t handle = obj_to_handle(critter_);
  Program* p = run(push(critter_) + op(0x80F4) + "  push 5\n");
  // An empty data stack shows that the trailing push of 5 was never reached.
  EXPECT_EQ(p->dataPos, 0);
  EXPECT_TRUE(p->flags & intextra::kProgOwnObjectGone);
  EXPECT_EQ(obj_from_handle(handle), nullptr);
}

TEST_F(Objects, DestroyingTheOwnObjectInAnInventoryHidesIt) {
  Object* spanner = nullptr;
  ASSERT_EQ(obj_pid_new(&spanner, sample::kSampleSpanner), 0);
  ASSERT_EQ(item_add(critter_, spanner, 1), 0);
  // A carried item is not on the map, so the new object is taken off it after joining the
  // inventory.
  obj_disconnect(spanner, nullptr);
  Program* p = script(push(spanner) + op(0x80F4) + "  push 5\n", false);
  // The program is attached by hand because its own object must be the spanner, not the fixture's
  // critter.
  attach(p, spanner);
  programExecute(p, -1);
  EXPECT_EQ(p->dataPos, 0);
  // The object is hidden instead of freed, so its handle still resolves and its fields can be read
  // below. It is parked on tile 1, elevation 0, loses its script and is kept out of saves.
  EXPECT_EQ(obj_from_handle(obj_to_handle(spanner)), spanner);
  EXPECT_EQ(spanner->tile, 1);
  EXPECT_EQ(spanner->elevation, 0);
  EXPECT_EQ(spanner->sid, -1);
  EXPECT_EQ(spanner->flags & (kObjectHidden | kObjectNoSave), kObjectHidden | kObjectNoSave);
  EXPECT_EQ(critter_->inventory_count, 0);
}

TEST_F(Objects, KillCritterLeavesItDeadAndEndsTheScriptOfItsOwnObject) {
  Object* other = put(sample::kSampleBot, kMiddle + 20);
  Program* p = run(push(other) + push(0) + op(0x80ED) + "  push 5\n");
  EXPECT_EQ(other->data.critter.combat.results & kCombatResultDead, kCombatResultDead);
  EXPECT_EQ(other->data.critter.hp, 0);
  // Killing some other critter neither blocks the program nor marks its own object as gone, so the
  // push of 5 runs and is found on top.
  EXPECT_EQ(p->flags & (kProgBlocked | intextra::kProgOwnObjectGone), 0);
  EXPECT_EQ(int32_t(top(p).value), 5);
  // The script's own critter: the rest of the script does not run.
  p = run(push(critter_) + push(0) + op(0x80ED) + "  push 5\n");
  // A killed critter remains as a dead object, so reading it here is valid, unlike after a
  // destroy.
  EXPECT_TRUE(critter_->data.critter.combat.results & kCombatResultDead);
  EXPECT_TRUE(p->flags & intextra::kProgOwnObjectGone);
  EXPECT_EQ(p->dataPos, 0);
}

TEST_F(Objects, VisibilityOfACritter) {
  // Here 1 hides and 0 shows, the reverse of the last argument of intextra_set_rect_visibility.
  // Hiding a critter also stops it from blocking, and showing it restores that.
  run(push(critter_) + push(1) + op(0x80E3));
  EXPECT_TRUE(critter_->flags & kObjectHidden);
  EXPECT_TRUE(critter_->flags & kObjectNoBlock);
  run(push(critter_) + push(0) + op(0x80E3));
  EXPECT_FALSE(critter_->flags & kObjectHidden);
  EXPECT_FALSE(critter_->flags & kObjectNoBlock);
}

TEST_F(Objects, RectangleVisibility) {
  Object* a = put(sample::kSampleCrate, 5 * 200 + 10);
  Object* b = put(sample::kSampleCrate, 7 * 200 + 12);
  Object* outside = put(sample::kSampleCrate, 7 * 200 + 30);
  // A tile is row * 200 + column. The corners span rows 5 to 9 and columns 8 to 14, which takes in
  // (5, 10) and (7, 12) but not (7, 30).
  intextra_set_rect_visibility(0, 0, 5 * 200 + 8, 9 * 200 + 14, 0);
  EXPECT_TRUE(a->flags & kObjectHidden);
  EXPECT_TRUE(b->flags & kObjectHidden);
  EXPECT_FALSE(outside->flags & kObjectHidden);
  // Both pairs are now given larger value first, and the crate is still found, so the order of the
  // corners does not matter.
  intextra_set_rect_visibility(2, 0, 9 * 200 + 14, 5 * 200 + 8, 1);
  EXPECT_FALSE(a->flags & kObjectHidden);
}

TEST_F(Objects, FloatingTextsAndTheirColours) {
  run(push(critter_) + "  push \"Hello there\"\n" + push(-1) + op(0x810A));
  EXPECT_EQ(text_object_count(), 1);
  // An empty text, or a number, removes the owner's texts.
  run(push(critter_) + "  push 0\n" + push(2) + op(0x810A));
  // The tick runs before the count is read, so the test does not require the texts to vanish
  // within the call itself.
  text_object_tick();
  EXPECT_EQ(text_object_count(), 0);
  // Not on the current elevation: nothing.
  Object* up = put(sample::kSampleBot, kMiddle, 1);
  run(push(up) + "  push \"above\"\n" + push(2) + op(0x810A));
  EXPECT_EQ(text_object_count(), 0);
  // Colour -2: over the view's centre, the view on the player.
  tile_set_center(kMiddle + 8, kTileCenterIgnoreLimits);
  run(push(critter_) + "  push \"Alarm\"\n" + push(-2) + op(0x810A));
  EXPECT_EQ(text_object_count(), 1);
  EXPECT_EQ(tile_center(), obj_dude->tile);
}

TEST_F(Objects, LightOfAnObject) {
  run(push(critter_) + push(50) + push(4) + op(0x8107));
  EXPECT_EQ(critter_->light_radius, 4);
  // Intensity is passed as a percentage of 65536: 50 gives 65536 * 50 / 100 = 32768.
  EXPECT_EQ(critter_->light_intensity, 32768);
  // A radius beyond the grid is held to its largest.
  run(push(critter_) + push(100) + push(1000) + op(0x8107));
  EXPECT_EQ(critter_->light_radius, kLightRadiusMax);
}

TEST_F(Objects, PrototypeDataAndNames) {
  Program* p = run(push(sample::kSampleCrate) + push(0) + op(0x8104));
  EXPECT_EQ(int32_t(top(p).value), sample::kSampleCrate);
  p = run(push(sample::kSampleCrate) + push(1) + op(0x8104));
  EXPECT_EQ(top(p).tag, VT_HEAP_STRING);
  // The name is copied out of the program's string heap now, since p is replaced by later runs and
  // the copy is compared at the end.
  const std::string name = text(p, top(p));
  EXPECT_FALSE(name.empty());
  // No prototype has this id, so the result is the plain number 0 even though member 1 is normally
  // a string.
  p = run(push(0x0000FFFF) + push(1) + op(0x8104));
  EXPECT_EQ(int32_t(top(p).value), 0);
  // The name is remembered for a later null object.
  Object* crate = put(sample::kSampleCrate, kMiddle + 1);
  // This call must come first: it stores the name that the null object gets back in the next run.
  run(push(crate) + op(0x80A4));
  p = run(push(0) + op(0x80A4));
  EXPECT_EQ(text(p, top(p)), name);
}

TEST_F(Objects, DoorLocks) {
  Object* door = put(sample::kSampleDoor, kMiddle + 40);
  Program* p = run(push(door) + op(0x812E) + push(door) + op(0x812D));
  EXPECT_EQ(int32_t(top(p).value), 1);
  p = run(push(door) + op(0x812F) + push(door) + op(0x812D));
  EXPECT_EQ(int32_t(top(p).value), 0);
  // Locking something that is not a door has no effect, and asking for its lock state gives 0.
  p = run(push(critter_) + op(0x812E) + push(critter_) + op(0x812D));
  EXPECT_EQ(int32_t(top(p).value), 0);
}

TEST_F(Objects, ExitGridsGetTheirDestination) {
  Object* grid = put(sample::kSampleExitGrid, kMiddle + 50, 1);
  Object* other = put(sample::kSampleExitGrid, kMiddle + 52, 0);
  // The first argument picks the elevation whose grids are changed; map, elevation and tile of the
  // destination follow. The grid on elevation 0 therefore keeps its old map.
  run(push(1) + push(4) + push(2) + push(12345) + push(3) + op(0x80E6));
  EXPECT_EQ(grid->data.exit_grid.map, 4);
  EXPECT_EQ(grid->data.exit_grid.elevation, 2);
  EXPECT_EQ(grid->data.exit_grid.tile, 12345);
  EXPECT_NE(other->data.exit_grid.map, 4);
  // An elevation outside the map changes nothing.
  run(push(-1) + push(7) + push(0) + push(1) + push(0) + op(0x80E6) + push(3) + push(7) + push(0) +
      push(1) + push(0) + op(0x80E6));
  EXPECT_EQ(grid->data.exit_grid.map, 4);
}

TEST_F(Objects, LoadMapKeepsTheEntranceInGlobal27) {
  run(push(3) + push(5) + op(0x80E4));
  EXPECT_EQ(game_get_global_var(27), 5);
  EXPECT_EQ(map_pending_jump().map, 3);
  EXPECT_EQ(map_pending_jump().tile, -1);
  // An unknown name keeps the entrance and asks for no jump.
  const MapJump before = map_pending_jump();
  run("  push \"nosuch.map\"\n" + push(8) + op(0x80E4));
  EXPECT_EQ(game_get_global_var(27), 8);
  EXPECT_EQ(map_pending_jump().map, before.map);
  // A negative index does nothing.
  run(push(-2) + push(9) + op(0x80E4));
  // Had the negative index been accepted, the entrance would now be 9; the check comes before the
  // global is written.
  EXPECT_EQ(game_get_global_var(27), 8);
}

TEST_F(Objects, SetMapStartAndOverride) {
  // The arguments are x, y, elevation and rotation, and the tile is y * 200 + x: 102 * 200 + 110 =
  // 20510. This call moves the view and the current elevation.
  run(push(110) + push(102) + push(1) + push(2) + op(0x80A8));
  EXPECT_EQ(map_elevation, 1);
  EXPECT_EQ(tile_center(), 102 * 200 + 110);
  // The override also moves and turns the player: 98 * 200 + 105 = 19705, rotation 3, with the
  // view on the same tile.
  Program* p = run(push(105) + push(98) + push(0) + push(3) + op(0x80A9));
  EXPECT_EQ(p->flags & kProgBlocked, 0);
  EXPECT_EQ(obj_dude->tile, 98 * 200 + 105);
  EXPECT_EQ(obj_dude->rotation, 3);
  EXPECT_EQ(tile_center(), 98 * 200 + 105);
}

}  // namespace
}  // namespace builtintest
