/*
 * Carries out animation steps over time: the anim_start_ functions append movers to one shared
 * table, and anim_tick advances those whose frame delay has passed. A mover with length 0 plays in
 * place, one with kMoverStraight follows precomputed points, and the rest walk hex by hex along a
 * list of directions. A mover that ends is first marked finished and then advances its slot, which
 * may start further movers. Finished entries keep their place until anim_end_driver_pass closes
 * the gaps, so indexes hold during a pass. The anim_do_ functions act at once and need no mover.
 * Player walks to the mouse and idle fidgets are registered as ordinary sequences.
 */
#include "game/anim_driver.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "files/config.h"
#include "game/anim.h"
#include "game/game.h"
#include "game/main.h"
#include "game/roll.h"
#include "game/scripts.h"
#include "platform/input.h"
#include "platform/kb.h"
#include "platform/mouse.h"
#include "platform/svga.h"
#include "platform/vcr.h"
#include "rules/combat.h"
#include "rules/critter.h"
#include "rules/item.h"
#include "rules/perk.h"
#include "rules/protinst.h"
#include "rules/stat.h"
#include "sound/gsound.h"
#include "ui/intface.h"
#include "world/art.h"
#include "world/map.h"
#include "world/object.h"
#include "world/object_query.h"
#include "world/proto.h"
#include "world/tile.h"

namespace {

// The hex boundary a walker crosses, by direction.
constexpr int kCrossX[kRotationCount] = {16, 32, 16, -16, -32, -16};
// A 0 means that this axis has no boundary in that direction, see crossed().
constexpr int kCrossY[kRotationCount] = {-12, 0, 12, 12, 0, -12};
// Frames per second of art that gives none.
constexpr int kDefaultFps = 10;
// Line strides of straight movers: a critter, a critter whose current
// animation is 2, any other object.
constexpr int kStrideCritter = 4;
constexpr int kStrideCritterAnim2 = 16;
constexpr int kStrideObject = 32;
constexpr int kStrideFall = 16;
// The perk that lets the player run while sneaking, and the sneak flag.
constexpr int kPerkSilentRunning = 15;
// Scan indexes of the Ctrl keys.
constexpr int kScanLeftCtrl = 0x1D;
constexpr int kScanRightCtrl = 0x9D;
// Idle fidgets: candidates, and the delay rule.
constexpr int kFidgetCandidates = 100;
constexpr int kFidgetSeconds = 20;
constexpr int kFidgetNoneSeconds = 7;
constexpr int kFidgetMinSeconds = 1;
constexpr int kFidgetMaxSeconds = 7;
// In milliseconds, unlike the limits above, which are in seconds.
constexpr int kFidgetJitter = 3000;
constexpr int kStatPerception = 1;
// The one critter that never fidgets on its map.
constexpr int32_t kFidgetExcludedPid = 0x10000FA;
constexpr int kFidgetExcludedMap = 97;
// The floor art of an empty square.
constexpr int kEmptyFloor = 1;

// Entries 0 to mover_count - 1 are in use, finished ones included. The array never reallocates, so
// a reference to an entry stays valid while a slot advance appends more movers.
AnimMover movers[kAnimMoverCount];
int mover_count = 0;
bool in_pass = false;
// The tile of the last walk ordered with the mouse. A second order for the same tile becomes a
// run; -2 stands for no such tile, as -1 already means that the mouse is on none.
int last_walk_tile = -2;
uint32_t last_fidget = 0;
uint32_t fidget_delay = 0;
// Scratch space of anim_idle_tick, filled anew for each fidget and meaningless between calls.
Object* candidates[kFidgetCandidates];

// Works on a copy because tile_refresh_rect takes a pointer it may write through, and callers pass
// a const rectangle.
void redraw(const Rect& rect, int elevation) {
  Rect r = rect;
  tile_refresh_rect(&r, elevation);
}

void join(Rect* into, const Rect& other) { rect_union(into, &other, into); }

bool is_critter_art(const Object* o) {
  return o != nullptr && art_fid_type(o->fid) == kArtCritters;
}

int fid_for(const Object* o, int anim, int weapon, int rotation) {
  return art_id(art_fid_type(o->fid), art_fid_index(o->fid), anim, weapon, rotation);
}

// The own offset of a frame of an art; 0 when the art is missing.
void frame_offset(int fid, int frame, int rotation, int* x, int* y) {
  *x = 0;
  *y = 0;
  CacheEntry* handle = nullptr;
  Art* art = art_lock(fid, &handle);
  if (art == nullptr) return;
  art_frame_offset(art, frame, rotation, x, y);
  art_unlock(handle);
}

// Returns -1 when the art can't be locked, so callers have to test for a negative result before
// comparing frames.
int last_frame_of(int fid) {
  CacheEntry* handle = nullptr;
  Art* art = art_lock(fid, &handle);
  if (art == nullptr) return -1;
  const int last = art_frame_count(art) - 1;
  art_unlock(handle);
  return last;
}

// Returns the next entry zeroed but does not count it. The caller commits it by raising
// mover_count once everything has succeeded; returning early simply leaves the entry to be reused.
// Null means that the table is full.
AnimMover* append() {
  if (mover_count >= kAnimMoverCount) return nullptr;
  AnimMover* m = &movers[mover_count];
  memset(m, 0, sizeof(*m));
  return m;
}

// Only marks the entry. It must not be removed here, because anim_tick may be in the middle of
// walking the table by index.
void finish(AnimMover& m) { m.position = kMoverFinished; }

// A straight mover for an object: its art (the current one with
// animation -1), timing and slot; the caller adds its points.
AnimMover* straight_entry(Object* object, int anim, int slot, int mode) {
  AnimMover* m = append();
  if (m == nullptr) return nullptr;
  m->flags = mode | kMoverStraight;
  m->object = object;
  if (anim == -1) {
    m->fid = object->fid;
    // With kMoverKeepArt the straight stepper leaves the frame alone, so the object glides along
    // showing whatever frame it had.
    m->flags |= kMoverKeepArt;
  } else {
    m->fid = fid_for(object, anim, art_fid_weapon(object->fid), object->rotation);
  }
  m->anim = anim;
  m->position = kMoverFirstFrame;
  m->last_time = 0;
  m->delay = anim_frame_delay(object, m->fid);
  m->slot = slot;
  return m;
}

bool combat_running() { return isInCombat() != 0; }

// One in-place frame; see anim_tick.
void step_in_place(int index) {
  AnimMover& m = movers[index];
  Object* o = m.object;
  // In-place movers start at position 0 and go to kMoverFirstFrame on their first tick, the
  // reverse of walkers. A new animation therefore recognises the one already playing on the same
  // object by kMoverFirstFrame, ends it and advances its slot. Walkers and straight movers already
  // under way have positions from 0 up and are left alone.
  if (m.position == 0) {
    for (int i = 0; i < mover_count; ++i) {
      if (i == index || movers[i].object != o || movers[i].position != kMoverFirstFrame) continue;
      movers[i].position = kMoverFinished;
      anim_advance_slot(movers[i].slot, 1);
    }
    // The advance may have started new movers and moved nothing: this one
    // keeps its index until the pass ends.
    movers[index].position = kMoverFirstFrame;
  }
  AnimMover& me = movers[index];
  Rect rect{};
  obj_bound(o, &rect);
  Rect changed{};
  // The first tick normally lands here and only swaps the art; frames advance from the next tick
  // on. An object that already shows this art is not rewound but plays on from its current frame.
  if (o->fid != me.fid) {
    int sx = 0;
    int sy = 0;
    CacheEntry* handle = nullptr;
    // The direction shift belongs to the old art, so it has to be read before obj_change_fid
    // replaces the fid.
    if (Art* old = art_lock(o->fid, &handle); old != nullptr) {
      art_direction_shift(old, o->rotation, &sx, &sy);
      art_unlock(handle);
    }
    obj_change_fid(o, me.fid, &changed);
    join(&rect, changed);
    Art* art = art_lock(me.fid, &handle);
    if (art != nullptr) {
      // Reversed playback starts on the last frame: art with 8 frames begins at frame 7 and counts
      // down to 0.
      const int frame = (me.flags & kMoverReversed) != 0 ? art_frame_count(art) - 1 : 0;
      int fx = 0;
      int fy = 0;
      art_frame_offset(art, frame, o->rotation, &fx, &fy);
      art_unlock(handle);
      obj_set_frame(o, frame, &changed);
      join(&rect, changed);
      obj_offset(o, sx + fx, sy + fy, &changed);
    } else {
      obj_set_frame(o, 0, &changed);
    }
    join(&rect, changed);
  } else if ((me.flags & kMoverReversed) != 0) {
    // The end is noticed one tick after the final frame was set, so that frame stays visible for
    // its full delay. Looping movers skip the test and never finish here.
    if ((me.flags & kMoverLoop) == 0 && o->frame == 0) {
      finish(me);
      anim_advance_slot(me.slot, 1);
      return;
    }
    int fx = 0;
    int fy = 0;
    // Frame offsets are relative to the frame before. Going backwards, the offset of the frame
    // being left is read before the decrement and subtracted: stepping from 4 to 3 takes away the
    // offset of frame 4, which is what the forward step from 3 to 4 added.
    frame_offset(o->fid, o->frame, o->rotation, &fx, &fy);
    obj_dec_frame(o, &changed);
    join(&rect, changed);
    obj_offset(o, -fx, -fy, &changed);
    join(&rect, changed);
  } else {
    const int last = last_frame_of(o->fid);
    if (last < 0) return;
    if ((me.flags & kMoverLoop) == 0 && o->frame == last) {
      finish(me);
      // Hiding comes before the slot advances, so the next step of the sequence finds the object
      // already hidden.
      if ((me.flags & kMoverHideAtEnd) != 0) {
        Rect hidden{};
        if (obj_hide(o, &hidden) == 0) redraw(hidden, o->elevation);
      }
      anim_advance_slot(me.slot, 1);
      return;
    }
    obj_inc_frame(o, &changed);
    join(&rect, changed);
    int fx = 0;
    int fy = 0;
    // Read after the increment, since the offset to add is that of the frame now shown.
    frame_offset(o->fid, o->frame, o->rotation, &fx, &fy);
    obj_offset(o, fx, fy, &changed);
    join(&rect, changed);
  }
  tile_refresh_rect(&rect, map_elevation);
}

// Charges one hex of a combat walk; true when the walker is out of points.
bool charge_combat_hex(Object* o) {
  // Outside combat, and for objects without critter art, walking costs nothing and never stops for
  // lack of points.
  if (!combat_running() || !is_critter_art(o)) return false;
  int cost = critter_movement_cost(o, 1);
  CombatData& combat = o->data.critter.combat;
  // Free movement is spent before action points. With a cost of 3, 1 free and 5 points, the free
  // point goes and 2 points are taken, leaving 3. With only 1 point the remainder is more than the
  // critter has, so points become 0 and the walk ends on this hex.
  if (combat_free_move >= cost) {
    combat_free_move -= cost;
  } else {
    cost -= combat_free_move;
    combat.ap = cost > combat.ap ? 0 : combat.ap - cost;
    combat_free_move = 0;
  }
  if (o == obj_dude) intface_update_action_points(combat.ap, combat_free_move);
  return combat.ap + combat_free_move <= 0;
}

// Reaching the boundary on either axis is enough. In direction 0 that is x at 16 or more, or y at
// -12 or less; in direction 1 only x counts, because a boundary of 0 fails both comparisons.
bool crossed(const Object* o, int direction) {
  const int x = kCrossX[direction];
  const int y = kCrossY[direction];
  const bool cross_x = x > 0 ? o->x >= x : x < 0 && o->x <= x;
  const bool cross_y = y > 0 ? o->y >= y : y < 0 && o->y <= y;
  return cross_x || cross_y;
}

bool fidget_candidate(Object* o) {
  if (art_fid_type(o->fid) != kArtCritters || (o->flags & kObjectHidden) != 0) return false;
  if (art_fid_anim(o->fid) != kAnimStand || critter_is_dead(o) != 0) return false;
  Rect bound{};
  obj_bound(o, &bound);
  Rect screen = scr_size;
  // A nonzero result means that the rectangles do not overlap, so critters outside the screen are
  // passed over.
  if (rect_intersect(&bound, &screen, &bound) != 0) return false;
  return !(o->pid == kFidgetExcludedPid && map_get_index_number() == kFidgetExcludedMap);
}

void fidget(Object* critter) {
  char base[kArtNameSize] = {};
  art_get_base_name(art_fid_type(critter->fid), art_fid_index(critter->fid), base);
  // The player always makes the sound. Others do so only if their art name starts with m, in
  // either case, and they stand within twice the player's perception: with a perception of 5, up
  // to 10 hexes away.
  const bool speaks =
      critter == obj_dude ||
      (std::tolower(static_cast<unsigned char>(base[0])) == 'm' &&
       obj_dist(critter, obj_dude) <= 2 * stat_get_value(obj_dude, kStatPerception));
  // The 1 is kAnimBeginUnreserved, so fidgets count against kAnimUnreservedLimit. If no
  // registration can be opened, this fidget is dropped.
  if (anim_begin(kAnimBeginCancellable | 1) == -1) return;
  if (speaks) anim_add_sound(critter, gsound_build_char_sfx_name(critter, kAnimStand, 0), 0);
  anim_add_animate(critter, kAnimStand, 0);
  anim_end();
}

}  // namespace

// Finished movers are still returned until the table is compacted; a caller that cares has to
// check position.
AnimMover* anim_mover(int index) {
  return index >= 0 && index < mover_count ? &movers[index] : nullptr;
}
int anim_mover_count() { return mover_count; }
int anim_in_pass() { return in_pass ? 1 : 0; }

void anim_finish_slot_movers(int slot) {
  for (int i = 0; i < mover_count; ++i)
    if (movers[i].slot == slot) finish(movers[i]);
}

// Ends only the first entry of the object in table order, without advancing its slot.
void anim_finish_object_mover(Object* object) {
  for (int i = 0; i < mover_count; ++i) {
    if (movers[i].object == object) {
      finish(movers[i]);
      return;
    }
  }
}

// Empties the table at once and tells no slot, unlike the finish functions, which leave the
// removal to the end of the pass.
void anim_clear_movers() { mover_count = 0; }

// Leaves the movers alone; they are dropped by anim_clear_movers. A delay of 0 lets the next idle
// tick fidget as soon as any time has passed.
void anim_driver_reset() {
  last_walk_tile = -2;
  last_fidget = 0;
  fidget_delay = 0;
}

void anim_tick() {
  if (mover_count == 0) return;
  in_pass = true;
  // The count is read again on every turn, so movers appended by a slot advance during this pass
  // are visited in the same pass.
  for (int i = 0; i < mover_count; ++i) {
    AnimMover& m = movers[i];
    if (m.position == kMoverFinished) continue;
    const uint32_t now = get_time();
    if (elapsed_between(now, m.last_time) < m.delay) continue;
    // Stamped before the slot is asked, so a mover whose slot returns -1 waits a whole frame delay
    // before it is tried again.
    m.last_time = now;
    if (anim_run_slot(m.slot) == -1) continue;
    // Running the slot can end this very mover, so its state is checked a second time before it is
    // stepped.
    if (movers[i].position == kMoverFinished) continue;
    if (movers[i].length > 0) {
      if ((movers[i].flags & kMoverStraight) != 0) {
        anim_step_straight_mover(i);
      } else {
        Object* o = movers[i].object;
        const int tile = o->tile;
        anim_step_path_mover(i);
        // Spatial scripts are checked only for path walkers, and only on the tick in which the
        // tile changes, not on every frame.
        if (o->tile != tile) scr_check_spatials(o, o->tile, o->elevation);
      }
    } else {
      step_in_place(i);
    }
  }
  in_pass = false;
  anim_end_driver_pass();
}

void anim_end_driver_pass() {
  // The slots are one array.
  AnimSequence* const sequences = anim_sequence(0);
  for (int slot = 0; slot < kAnimSlotCount; ++slot) {
    AnimSequence* s = &sequences[slot];
    // Slots stopped during the pass are held back by this flag until no mover is being stepped,
    // then cleared here.
    if ((s->flags & kAnimSeqStoppedInPass) != 0) s->flags = 0;
  }
  int kept = 0;
  for (int i = 0; i < mover_count; ++i) {
    if (movers[i].position == kMoverFinished) continue;
    // Survivors move down in their old order. With entries A, finished, C, the third is copied to
    // index 1, its old place is marked finished and the count becomes 2.
    if (i != kept) {
      movers[kept] = movers[i];
      movers[i].position = kMoverFinished;
      movers[i].flags = 0;
    }
    ++kept;
  }
  mover_count = kept;
}

int anim_start_path_mover(Object* object, int tile, int /*elevation*/, int ap_limit, int anim,
                          int to_free, int slot) {
  AnimMover* m = append();
  if (m == nullptr) return -1;
  m->flags = to_free != 0 ? kMoverToFree : 0;
  m->object = object;
  m->position = kMoverFirstFrame;
  m->fid = fid_for(object, anim, art_fid_weapon(object->fid), object->rotation);
  m->last_time = 0;
  m->delay = anim_frame_delay(object, m->fid);
  m->destination = tile;
  m->slot = slot;
  m->anim = anim;
  m->length = anim_make_path(object, object->tile, tile, m->directions, to_free);
  // A length of 0 means that no path was found. The entry has not been counted yet, so nothing
  // needs undoing.
  if (m->length == 0) return -1;
  if (ap_limit != -1 && ap_limit < m->length) m->length = ap_limit;
  return mover_count++;
}

// A walker's destination for re-planning: one hex past the goal in the
// direction of the path's last step (and of the step before it).
int past_goal(int tile, const AnimMover& m, int hexes) {
  for (int k = 0; k < hexes && m.length - 1 - k >= 0; ++k)
    tile = tile_in_direction(tile, m.directions[m.length - 1 - k], 1);
  return tile;
}

int anim_start_move_to_object(Object* object, Object* target, int ap_limit, int anim, int slot) {
  if (object == nullptr || target == nullptr) return -1;
  const bool was_hidden = (target->flags & kObjectHidden) != 0;
  // The target is hidden while the path is planned, so that it does not block its own tile, and
  // the flag is restored only if it was clear before.
  target->flags |= kObjectHidden;
  // The limit is passed as -1 because the path must first be cut short of the target; capping it
  // earlier would take the cut from the wrong end.
  const int index =
      anim_start_path_mover(object, target->tile, target->elevation, -1, anim, 0, slot);
  if (!was_hidden) target->flags &= ~kObjectHidden;
  if (index == -1) return -1;
  AnimMover& m = movers[index];
  // Walkers stop next to the target, and multi-hex ones two hexes away. A path of 5 steps becomes
  // 4 or 3.
  const int short_by = (object->flags & kObjectMultiHex) != 0 ? 2 : 1;
  m.length -= short_by;
  // The walker is already close enough. The mover is ended and the step counts as done straight
  // away.
  if (m.length <= 0) {
    finish(m);
    return anim_advance_slot(slot, 0) == -1 ? -1 : 0;
  }
  // The direction entries cut off above are still in the array and give the approach. The
  // destination set here lies beyond the target and is used only if the walker has to plan again
  // on the way.
  m.destination = tile_in_direction(target->tile, m.directions[m.length + short_by - 1], 1);
  if (short_by == 2) m.destination = tile_in_direction(m.destination, m.directions[m.length], 1);
  if (ap_limit != -1 && ap_limit < m.length) m.length = ap_limit;
  return 0;
}

int anim_start_move_to_tile(Object* object, int tile, int elevation, int ap_limit, int anim,
                            int slot) {
  if (object == nullptr) return -1;
  const int index = anim_start_path_mover(object, tile, elevation, -1, anim, 0, slot);
  if (index == -1) return -1;
  AnimMover& m = movers[index];
  // If something blocks the goal, the walk ends one hex before it; a path of 1 step is then
  // complete without moving.
  if (obj_blocking_at(object, tile, elevation) != nullptr) {
    m.length -= 1;
    if (m.length <= 0) {
      finish(m);
      return anim_advance_slot(slot, 0) == -1 ? -1 : 0;
    }
    m.destination = tile_in_direction(tile, m.directions[m.length], 1);
  }
  if (ap_limit != -1 && ap_limit < m.length) m.length = ap_limit;
  return 0;
}

int anim_start_straight_mover(Object* object, int tile, int /*elevation*/, int anim, int slot,
                              int mode) {
  if (object == nullptr) return -1;
  AnimMover* m = straight_entry(object, anim, slot, mode);
  if (m == nullptr) return -1;
  int stride = kStrideObject;
  if (is_critter_art(object))
    stride = art_fid_anim(object->fid) == 2 ? kStrideCritterAnim2 : kStrideCritter;
  m->length = anim_make_straight_path(object, object->tile, tile, m->points, nullptr, stride);
  // Without points the mover is not counted and the start fails, leaving the object untouched.
  if (m->length == 0) return -1;
  ++mover_count;
  return 0;
}

int anim_start_climb(Object* object, int tile, int elevation, int anim, int slot) {
  if (object == nullptr) return -1;
  AnimMover* m = straight_entry(object, anim, slot, 0);
  if (m == nullptr) return -1;
  m->length = anim_make_climb_line(object, object->tile, object->elevation, tile, elevation,
                                   m->points, nullptr);
  if (m->length == 0) return -1;
  ++mover_count;
  return 0;
}

int anim_start_fall(Object* object, int anim, int slot) {
  if (object == nullptr) return -1;
  // An object with floor beneath it, or already on elevation 0, gets its own elevation back, and
  // the start fails because there is nothing to fall through.
  const int elevation = anim_fall_elevation(object->tile, object->elevation);
  if (elevation == object->elevation) return -1;
  AnimMover* m = straight_entry(object, anim, slot, 0);
  if (m == nullptr) return -1;
  m->length =
      anim_make_straight_path(object, object->tile, object->tile, m->points, nullptr, kStrideFall);
  if (m->length == 0) return -1;
  // Only the last point carries the landing elevation, so the object changes floors at the end of
  // the drop.
  m->points[m->length - 1].elevation = elevation;
  ++mover_count;
  return 0;
}

int anim_start_in_place(Object* object, int anim, int slot, int mode) {
  if (object == nullptr) return -1;
  AnimMover* m = append();
  if (m == nullptr) return -1;
  int flags = mode;
  int weapon = art_fid_weapon(object->fid);
  // For kAnimTakeOut the mode parameter holds the weapon code instead of mover flags. The weapon
  // has to come from there because the current art does not show it yet.
  if (anim == kAnimTakeOut) {
    flags = 0;
    weapon = mode;
  }
  const int fid = fid_for(object, anim, weapon, object->rotation);
  if (art_exists(fid) == 0) return -1;
  m->flags = flags;
  m->object = object;
  m->fid = fid;
  m->anim = anim;
  m->slot = slot;
  m->last_time = 0;
  m->delay = anim_frame_delay(object, fid);
  // Position 0 marks a mover that has not taken over the object yet, and length 0 is what sends it
  // to step_in_place.
  m->position = 0;
  m->length = 0;
  ++mover_count;
  return 0;
}

int anim_step_path_mover(int index) {
  AnimMover& m = movers[index];
  Object* o = m.object;
  Rect rect{};
  Rect changed{};
  // The first tick sets up the walk: the art is chosen after the turn, because the fid is built
  // from the new rotation.
  if (m.position == kMoverFirstFrame) {
    obj_move_to_tile(o, o->tile, o->elevation, &rect);
    obj_set_frame(o, 0, &changed);
    join(&rect, changed);
    obj_set_rotation(o, m.directions[0], &changed);
    join(&rect, changed);
    obj_change_fid(o, fid_for(o, m.anim, art_fid_weapon(o->fid), o->rotation), &changed);
    join(&rect, changed);
    m.position = 0;
  } else {
    obj_inc_frame(o, &rect);
  }
  int fx = 0;
  int fy = 0;
  frame_offset(o->fid, o->frame, o->rotation, &fx, &fy);
  obj_offset(o, fx, fy, &changed);
  join(&rect, changed);

  bool finished = false;
  const int d = m.directions[m.position];
  if (crossed(o, d)) {
    // The overshoot is taken before the move and added back after it, which keeps the stride even.
    // At x 35 in direction 1 the boundary is 32, so the walker enters the next hex with an offset
    // of 3.
    const int carry_x = o->x - kCrossX[d];
    const int carry_y = o->y - kCrossY[d];
    const int next = tile_in_direction(o->tile, d, 1);
    Object* blocker = obj_blocking_at(o, next, o->elevation);
    // A door that the walker can pass is used and then no longer counts as a blocker, so the step
    // goes ahead in this same tick.
    if (blocker != nullptr && anim_can_pass_door(o, blocker) != 0) {
      obj_use_door(o, blocker, 0);
      blocker = nullptr;
    }
    if (blocker != nullptr) {
      // Planning again starts from the current tile and overwrites the directions, so the position
      // has to restart at 0. No hex was entered, so no action points are charged. If there is no
      // way round, the walk ends here.
      m.length = anim_make_path(o, o->tile, m.destination, m.directions, 1);
      if (m.length == 0) {
        finished = true;
      } else {
        obj_move_to_tile(o, o->tile, o->elevation, &changed);
        join(&rect, changed);
        obj_set_frame(o, 0, &changed);
        join(&rect, changed);
        obj_set_rotation(o, m.directions[0], &changed);
        join(&rect, changed);
        m.position = 0;
      }
    } else {
      obj_move_to_tile(o, next, o->elevation, &changed);
      join(&rect, changed);
      const bool out_of_points = charge_combat_hex(o);
      ++m.position;
      // On the last hex the overshoot is not carried over, so the walker does not end up shifted
      // into a further step.
      if (m.position >= m.length || out_of_points) {
        finished = true;
      } else {
        obj_set_rotation(o, m.directions[m.position], &changed);
        join(&rect, changed);
        obj_offset(o, carry_x, carry_y, &changed);
        join(&rect, changed);
      }
    }
  }
  redraw(rect, o->elevation);
  if (finished) {
    finish(m);
    anim_advance_slot(m.slot, 1);
  }
  return 0;
}

int anim_step_straight_mover(int index) {
  AnimMover& m = movers[index];
  Object* o = m.object;
  Rect rect{};
  Rect changed{};
  if (m.position == kMoverFirstFrame) {
    obj_change_fid(o, m.fid, &rect);
    m.position = 0;
  } else {
    obj_bound(o, &rect);
  }
  // Read after the art change above, so it refers to the art being shown now.
  const int last = last_frame_of(o->fid);
  if (last < 0) return 0;
  // A knockback holds its last frame instead of advancing past it; other movers keep advancing for
  // as long as they travel.
  if ((m.flags & kMoverKeepArt) == 0 && ((m.flags & kMoverKnockback) == 0 || o->frame < last)) {
    obj_inc_frame(o, &changed);
    join(&rect, changed);
  }
  if (m.position < m.length) {
    const AnimPathPoint& p = m.points[m.position];
    obj_move_to_tile(o, p.tile, p.elevation, &changed);
    join(&rect, changed);
    obj_offset(o, p.x, p.y, &changed);
    join(&rect, changed);
    ++m.position;
  }
  bool finished = false;
  // A knockback has to use up its points and also reach its last frame. With 4 points and 10
  // frames the object rests at the fourth point until frame 9 shows. Other movers finish with
  // their last point.
  if (m.position == m.length && ((m.flags & kMoverKnockback) == 0 || o->frame == last))
    finished = true;
  redraw(rect, o->elevation);
  if (finished) {
    finish(m);
    anim_advance_slot(m.slot, 1);
  }
  return 0;
}

// Returns milliseconds per frame, rounded down. Art at 10 frames a second gives 100; with a
// combat_speed of 5 a combat walk runs at 15 and gives 66. The speed bonus reaches the player only
// when player_speedup is 1.
uint32_t anim_frame_delay(Object* object, int fid) {
  int fps = kDefaultFps;
  CacheEntry* handle = nullptr;
  if (Art* art = art_lock(fid, &handle); art != nullptr) {
    fps = art_frame_fps(art);
    art_unlock(handle);
    if (fps == 0) fps = kDefaultFps;
  }
  if (combat_running() && art_fid_anim(fid) == kAnimWalk) {
    int player_speedup = 0;
    config_get_value(&game_config, "preferences", "player_speedup", &player_speedup);
    if (object != obj_dude || player_speedup == 1) {
      int speed = 0;
      config_get_value(&game_config, "preferences", "combat_speed", &speed);
      fps += speed;
    }
  }
  // A rate the configuration drives to 0 or below plays at one frame a
  // second rather than dividing by it.
  if (fps <= 0) fps = 1;
  return 1000u / static_cast<uint32_t>(fps);
}

// Returns -1 when there is no tile to go to. The limit is both read and lowered through the
// pointer, with -1 meaning no limit.
int anim_mouse_target_tile(int* ap_limit) {
  int x = 0;
  int y = 0;
  mouse_get_position(&x, &y);
  const int tile = tile_from_screen(x, y, map_elevation);
  if (tile == -1) return -1;
  if (!combat_running()) {
    int interrupt = 0;
    config_get_value(&game_config, "system", "interrupt_walk", &interrupt);
    if (interrupt != 0) anim_clear_object(obj_dude);
  } else if (ap_limit != nullptr && *ap_limit != -1 &&
             (kb_key_state(kScanLeftCtrl) != 0 || kb_key_state(kScanRightCtrl) != 0)) {
    // Holding Ctrl in combat keeps back the points for the current attack. With 8 points and an
    // attack costing 5 the walk may use 3; with 5 points nothing is left and the order is refused.
    int hit_mode = 0;
    int aimed = 0;
    intface_get_attack(&hit_mode, &aimed);
    *ap_limit -= item_hit_mode_ap_cost(obj_dude, hit_mode, aimed);
    if (*ap_limit <= 0) return -1;
  }
  return tile;
}

int anim_move_player_to_mouse(int ap_limit) {
  const int tile = anim_mouse_target_tile(&ap_limit);
  if (tile == -1) return -1;
  if (tile == last_walk_tile) return anim_run_player_to_mouse(ap_limit);
  last_walk_tile = tile;
  anim_begin(kAnimBeginReserved);
  anim_add_move_to_tile(obj_dude, tile, obj_dude->elevation, ap_limit, 0);
  return anim_end();
}

int anim_run_player_to_mouse(int ap_limit) {
  const int tile = anim_mouse_target_tile(&ap_limit);
  if (tile == -1) return -1;
  if (perk_level(obj_dude, kPerkSilentRunning) == 0) critter_player_flag_clear(kPlayerFlagSneak);
  anim_begin(kAnimBeginReserved);
  anim_add_run_to_tile(obj_dude, tile, obj_dude->elevation, ap_limit, 0);
  return anim_end();
}

uint32_t anim_idle_delay() { return fidget_delay; }

void anim_idle_tick() {
  if (game_quit_state != 0 || combat_running() || vcr_status() != VCR_STATE_IDLE) return;
  if (obj_dude == nullptr || (obj_dude->flags & kObjectHidden) != 0) return;
  const uint32_t now = get_bk_time();
  // The new delay is drawn only after a fidget attempt, so between attempts this test ends the
  // call before the objects are scanned.
  if (elapsed_between(now, last_fidget) <= fidget_delay) return;
  last_fidget = now;
  int count = 0;
  for (Object* o = obj_find_first_at(obj_dude->elevation);
       o != nullptr && count < kFidgetCandidates; o = obj_find_next_at()) {
    if (fidget_candidate(o)) candidates[count++] = o;
  }
  int seconds = kFidgetNoneSeconds;
  if (count > 0) {
    fidget(candidates[random_between(0, count - 1)]);
    // The more critters there are, the shorter the wait, so that each one's share stays similar.
    // With 2 the result 10 is clamped to 7 seconds, with 5 it is 4, and with 30 the division gives
    // 0, raised to 1. Up to 3 seconds are then added.
    seconds = kFidgetSeconds / count;
  }
  seconds = std::clamp(seconds, kFidgetMinSeconds, kFidgetMaxSeconds);
  fidget_delay = static_cast<uint32_t>(seconds * 1000 + random_between(0, kFidgetJitter));
}

int anim_set_object_frame(Object* object, int rotation, int fid) {
  Rect rect{};
  Rect changed{};
  obj_set_rotation(object, rotation, &rect);
  const int weapon = art_fid_weapon(object->fid);
  int ox = 0;
  int oy = 0;
  // Finds where taking out the weapon would have left the critter: the shift of the unarmed
  // standing art plus the offsets of all take-out frames, the same amounts step_in_place adds
  // while playing it. Without this an armed critter would jump when it is turned.
  if (weapon != 0 && fid == -1) {
    const int take_out = fid_for(object, kAnimTakeOut, weapon, rotation);
    CacheEntry* handle = nullptr;
    if (Art* art = art_lock(take_out, &handle); art != nullptr) {
      const int frames = art_frame_count(art);
      for (int f = 0; f < frames; ++f) {
        int fx = 0;
        int fy = 0;
        art_frame_offset(art, f, rotation, &fx, &fy);
        ox += fx;
        oy += fy;
      }
      art_unlock(handle);
    }
    if (Art* art = art_lock(fid_for(object, kAnimStand, 0, rotation), &handle); art != nullptr) {
      int sx = 0;
      int sy = 0;
      art_direction_shift(art, rotation, &sx, &sy);
      ox += sx;
      oy += sy;
      art_unlock(handle);
    }
  }
  if (fid == -1) {
    // A critter lying in kAnimFallFrontSf keeps that pose; any other is put into its standing art.
    const int anim = art_fid_anim(object->fid) == kAnimFallFrontSf ? kAnimFallFrontSf : kAnimStand;
    fid = fid_for(object, anim, weapon, rotation);
  }
  obj_change_fid(object, fid, &changed);
  join(&rect, changed);
  obj_move_to_tile(object, object->tile, object->elevation, &changed);
  join(&rect, changed);
  obj_set_frame(object, 0, &changed);
  join(&rect, changed);
  // Comes after the move to the tile, so the correction is added to the object's place on that
  // tile.
  obj_offset(object, ox, oy, &changed);
  join(&rect, changed);
  redraw(rect, object->elevation);
  return 0;
}

int anim_get_up(Object* critter) {
  anim_begin(kAnimBeginReserved);
  anim_add_animate(
      critter,
      art_fid_anim(critter->fid) == kAnimFallBackSf ? kAnimProneToStanding : kAnimBackToStanding,
      0);
  anim_end();
  // The knocked-down flag goes as soon as the animation is registered, not when it ends.
  critter->data.critter.combat.results &= ~kCombatResultKnockedDown;
  return 0;
}

int anim_do_rotate_by(Object* object, int delta, int slot) {
  if (critter_is_prone(object) == 0) {
    // Fits single steps only: 0 - 1 wraps to the last rotation and one past the last wraps to 0,
    // but a larger delta would also land on an end instead of wrapping by its full amount.
    int rotation = object->rotation + delta;
    if (rotation < 0) rotation = kRotationCount - 1;
    if (rotation >= kRotationCount) rotation = 0;
    anim_set_object_frame(object, rotation, -1);
  }
  // Prone critters are not turned, but the step still counts as done; otherwise the sequence would
  // wait on it.
  anim_advance_slot(slot, 0);
  return 0;
}

int anim_do_rotate_to_tile(Object* object, int tile, int slot) {
  if (critter_is_prone(object) == 0)
    anim_set_object_frame(object, tile_direction(object->tile, tile), -1);
  anim_advance_slot(slot, 0);
  return 0;
}

int anim_do_hide(Object* object, int slot) {
  Rect rect{};
  if (obj_hide(object, &rect) == 0) redraw(rect, object->elevation);
  // A slot of -1 hides the object outside any sequence, with nothing to advance.
  if (slot != -1) anim_advance_slot(slot, 0);
  return 0;
}

int anim_do_change_fid(Object* object, int slot, int fid) {
  // Standing art goes through anim_set_object_frame, which also puts the object back on its tile.
  // Other art changes only the picture and the frame, so the current pixel offset is kept.
  if (art_fid_anim(fid) != kAnimStand) {
    Rect rect{};
    Rect changed{};
    obj_change_fid(object, fid, &rect);
    obj_set_frame(object, 0, &changed);
    join(&rect, changed);
    redraw(rect, object->elevation);
  } else {
    anim_set_object_frame(object, object->rotation, fid);
  }
  anim_advance_slot(slot, 0);
  return 0;
}

// Goes down from the given elevation until a square has a floor. From 2, with floor 2 empty and
// floor 1 solid, the result is 1; if both are empty it is 0, which is never examined. A position
// that can't be mapped to a square counts as solid, so the object stays there.
int anim_fall_elevation(int tile, int elevation) {
  for (int e = elevation; e >= 1; --e) {
    int x = 0;
    int y = 0;
    if (tile_to_screen(tile, &x, &y, e) != 0) return e;
    const int square = tile_square_from_screen(x + 2, y + 8, e);
    const int32_t* squares = tile_squares(e);
    if (square < 0 || squares == nullptr) return e;
    if ((squares[square] & 0xFFF) != kEmptyFloor) return e;
  }
  return 0;
}
