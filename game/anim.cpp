/*
 * Builds sequences of animation steps in a fixed table of slots and plays them. One registration
 * is open at a time: anim_begin takes a slot, the add functions fill its steps, and anim_end makes
 * it run, or anim_cancel_registration drops it. A running sequence moves through anim_run_slot,
 * which starts steps with carry_out, and anim_advance_slot, which counts finished ones. Normal
 * ends and early stops both go through anim_stop_slot, which releases what the steps hold and
 * frees the slot. The add functions check art and load sounds up front, so much that could fail
 * does so before anything plays.
 */
#include "game/anim.h"

#include <cstring>

#include "files/message.h"
#include "game/anim_driver.h"
#include "game/game.h"
#include "platform/debug.h"
#include "rules/combat.h"
#include "rules/critter.h"
#include "rules/party_member.h"
#include "rules/perk.h"
#include "sound/gsound.h"
#include "ui/intface.h"
#include "ui/monitor.h"
#include "world/art.h"
#include "world/cache.h"
#include "world/object.h"
#include "world/tile.h"

namespace {

// Messages of "misc.msg" for a party member too loaded to run.
constexpr int kMsgPlayerOverloaded = 8000;
constexpr int kMsgMemberOverloaded = 8001;
// The perk that lets the player run while sneaking.
constexpr int kPerkSilentRunning = 15;
// The player flag of sneaking.
// Crippled-leg results of CombatData.
constexpr int32_t kCombatResultCrippledLegs = 0x04 | 0x08;
// A climb from a ladder's own elevation goes this far up the grid, and one
// from the elevation below comes out this far along it.
constexpr int kClimbUpOffset = 4;
constexpr int kClimbDownOffset = 200;

// The steps of the open registration are written straight into its slot here, so there is no
// separate buffer to copy at anim_end.
AnimSequence sequences[kAnimSlotCount];
// Slot of the open registration, or -1 when none is open.
int registering = -1;
// Number of committed steps, and so the index the next one is written to. Only anim_begin sets it
// back to 0; it keeps its last value after a registration closes.
int registered = 0;
bool starting_up = false;
// Set while stop_every_slot works, which makes anim_begin refuse.
bool stopping_all = false;
AnimStepTrace step_trace = nullptr;

bool slot_valid(int slot) { return slot >= 0 && slot < kAnimSlotCount; }
// The field current is the index of the next step to start, and kAnimSlotFree in it marks an idle
// slot. A slot still being registered therefore does not count as running until anim_end sets
// current to 0.
bool slot_running(int slot) { return sequences[slot].current != kAnimSlotFree; }

// Works on a copy because tile_refresh_rect takes a pointer to a rectangle that is not const.
void redraw(const Rect& rect, int elevation) {
  Rect r = rect;
  tile_refresh_rect(&r, elevation);
}

bool is_critter_art(const Object* o) {
  return o != nullptr && art_fid_type(o->fid) == kArtCritters;
}

// Locks an art and lets it go at once: whether it exists.
bool art_check(int fid) {
  CacheEntry* handle = nullptr;
  if (art_lock(fid, &handle) == nullptr) return false;
  art_unlock(handle);
  return true;
}

// Tests the art for the object's present rotation only, with the given animation and weapon code
// put in place of those in its fid.
bool art_check_anim(Object* o, int anim, int weapon) {
  return art_check(art_id(art_fid_type(o->fid), art_fid_index(o->fid), anim, weapon, o->rotation));
}

// Returns the first usable slot or -1. Slots that run, are being registered or were stopped during
// the present pass cannot be taken, and those without the reserved mark add to busy. A request
// without kAnimBeginReserved is refused once busy reaches kAnimUnreservedLimit, even if a slot is
// free, which keeps the rest for reserved requests.
int anim_find_slot(int flags) {
  int found = -1;
  int busy = 0;
  for (int i = 0; i < kAnimSlotCount; ++i) {
    const AnimSequence& s = sequences[i];
    if (slot_running(i) || (s.flags & (kAnimSeqRegistering | kAnimSeqStoppedInPass)) != 0) {
      if ((s.flags & kAnimSeqReserved) == 0) ++busy;
      continue;
    }
    if (found != -1) continue;
    // Only anim_add_wake_slot passes this flag here, so that it does not pick a slot already
    // promised to another wake step. A plain anim_begin may take a waiting slot, and that is how
    // the promised slot gets its steps.
    if ((flags & kAnimBeginPassWaiting) != 0 && (s.flags & kAnimSeqWaiting) != 0) continue;
    found = i;
  }
  if (found == -1) {
    if ((flags & kAnimBeginReserved) != 0) debug_printf("Unable to begin reserved animation!\n");
    return -1;
  }
  if ((flags & kAnimBeginReserved) != 0 || busy < kAnimUnreservedLimit) return found;
  return -1;
}

// Admits one more step for the object; stops cancellable sequences that
// want it.
bool claim(Object* object) {
  if (registering == -1 || registered >= kAnimStepCount) return false;
  // With no object there is nothing to compete for; the test above for an open registration with
  // room is all that applies.
  if (object == nullptr) return true;
  for (int i = 0; i < kAnimSlotCount; ++i) {
    if (i == registering || !slot_running(i)) continue;
    AnimSequence& s = sequences[i];
    for (int k = 0; k < s.count; ++k) {
      const AnimStep& step = s.steps[k];
      // Finished steps count as well as pending ones, so an object belongs to a sequence until the
      // whole sequence ends. Plain callback steps merely pass the object along and do not hold it.
      if (step.object != object || step.kind == kStepCallback) continue;
      // A single sequence that may not be cancelled defeats the claim, and new_step then drops the
      // whole registration.
      if ((s.flags & kAnimSeqCancellable) == 0) return false;
      anim_stop_slot(i);
      break;
    }
  }
  return true;
}

// The next step of the open registration, cleared, or null after the
// registration was cancelled.
AnimStep* new_step(Object* object) {
  if (!claim(object)) {
    anim_cancel_registration();
    return nullptr;
  }
  AnimStep* step = &sequences[registering].steps[registered];
  *step = AnimStep{};
  step->object = object;
  return step;
}

// Counts the step that new_step handed out. Until this call the step is not part of the
// registration, so an adder can fill it in first and still back out through fail.
int commit(const char* sound = nullptr) {
  if (step_trace != nullptr)
    step_trace(registering, sequences[registering].steps[registered], sound);
  ++registered;
  return 0;
}

// Gives adders one way out: the whole registration is dropped, not just the bad step. With
// registering back at -1, later calls that need a step return -1 too, as does anim_end.
int fail() {
  anim_cancel_registration();
  return -1;
}

// Shared by walks and runs to a tile or an object. An ap_limit of 0 allows no movement and cancels
// the registration; the limit travels in param and is handed to the driver when the step starts.
int add_walk(Object* object, int kind, void* target, int tile, int elevation, int ap_limit,
             int delay, int anim) {
  if (ap_limit == 0) return fail();
  AnimStep* step = new_step(object);
  if (step == nullptr) return -1;
  step->kind = kind;
  step->target = target;
  step->tile = tile;
  step->elevation = elevation;
  step->anim = anim;
  step->delay = delay;
  step->param = ap_limit;
  if (!art_check_anim(object, anim, art_fid_weapon(object->fid))) return fail();
  return commit();
}

// The animation a run uses: a walk when the runner is crippled, a
// sneaking player without the perk, or has no run art.
int run_anim(Object* object) {
  if (is_critter_art(object) &&
      (object->data.critter.combat.results & kCombatResultCrippledLegs) != 0)
    return kAnimWalk;
  if (object == obj_dude && critter_player_flag_test(kPlayerFlagSneak) != 0 &&
      perk_level(obj_dude, kPerkSilentRunning) == 0)
    return kAnimWalk;
  if (art_exists(art_id(art_fid_type(object->fid), art_fid_index(object->fid), kAnimRun, 0,
                        object->rotation)) == 0)
    return kAnimWalk;
  return kAnimRun;
}

// A runner too loaded to run walks, and a party member says so.
bool overloaded_walks(Object* object) {
  if (critter_is_overloaded(object) == 0) return false;
  if (partyMemberIsInParty(object) != 0) {
    MessageListItem item;
    if (object == obj_dude) {
      item.num = kMsgPlayerOverloaded;
      if (message_search(&game_misc_messages, &item) == 1) monitor_print(item.text);
    } else {
      item.num = kMsgMemberOverloaded;
      if (message_search(&game_misc_messages, &item) == 1) {
        char text[256];
        snprintf(text, sizeof(text), item.text, critter_name(object));
        monitor_print(text);
      }
    }
  }
  return true;
}

int add_simple(Object* object, int kind, int delay) {
  AnimStep* step = new_step(object);
  if (step == nullptr) return -1;
  step->kind = kind;
  step->delay = delay;
  return commit();
}

int add_animated(Object* object, int kind, int anim, int delay) {
  AnimStep* step = new_step(object);
  if (step == nullptr) return -1;
  step->kind = kind;
  step->anim = anim;
  step->delay = delay;
  if (!art_check_anim(object, anim, art_fid_weapon(object->fid))) return fail();
  return commit();
}

int add_moving(Object* object, int kind, int tile, int elevation, int anim, int delay) {
  // Being there already is a success that adds no step, so the object is not claimed and no art is
  // checked.
  if (object->tile == tile && object->elevation == elevation) return 0;
  AnimStep* step = new_step(object);
  if (step == nullptr) return -1;
  step->kind = kind;
  step->tile = tile;
  step->elevation = elevation;
  step->anim = anim;
  step->delay = delay;
  if (!art_check_anim(object, anim, art_fid_weapon(object->fid))) return fail();
  return commit();
}

// Claims a step with no object, because a callback must not stop or be blocked by other sequences
// that use its arguments. Both arguments may be null, but with neither kind of function given the
// registration is cancelled.
int add_callback(int kind, void* first, void* object, AnimCallback callback,
                 AnimCallbackWithData with_data, void* data, int extra, int delay) {
  AnimStep* step = new_step(nullptr);
  if (step == nullptr) return -1;
  if (callback == nullptr && with_data == nullptr) return fail();
  step->kind = kind;
  step->object = static_cast<Object*>(object);
  step->target = first;
  step->callback = callback;
  step->callback_with_data = with_data;
  step->param = reinterpret_cast<intptr_t>(data);
  step->extra = extra;
  step->delay = delay;
  return commit();
}

// Stores one number whose meaning depends on the kind: tile holds a target tile, a light distance
// or an on/off value, while extra holds a flag mask or kAnimStepAlways.
int add_word(Object* object, int kind, int word, int extra, int delay) {
  AnimStep* step = new_step(object);
  if (step == nullptr) return -1;
  step->kind = kind;
  step->tile = word;
  step->extra = extra;
  step->delay = delay;
  return commit();
}

// Releases what the steps hold; unplayed sounds are deleted.
void release_step(AnimStep& step, bool delete_sound) {
  if (step.art != nullptr) {
    art_unlock(step.art);
    step.art = nullptr;
  }
  // A sound belongs to its step until it is played, and clearing target keeps a second release
  // from deleting it again.
  if (delete_sound && step.kind == kStepCallback && step.callback == gsound_play_sfx_callback &&
      step.target != nullptr) {
    gsound_delete_sfx(static_cast<Sound*>(step.target));
    step.target = nullptr;
  }
}

// The light and hidden flags go through the object functions, because a change must also redraw
// the area. This works only when the mask is exactly that one flag; a mask that combines it with
// others just sets or clears the bits, with no redraw.
void set_flags_step(AnimStep& step, bool on) {
  Object* o = step.object;
  Rect rect{};
  if (step.extra == kObjectLightOn) {
    (on ? obj_turn_on_light : obj_turn_off_light)(o, &rect);
    redraw(rect, o->elevation);
  } else if (step.extra == kObjectHidden) {
    (on ? obj_hide : obj_show)(o, &rect);
    redraw(rect, o->elevation);
  } else if (on) {
    o->flags |= step.extra;
  } else {
    o->flags &= ~step.extra;
  }
}

// A destroyed object is forgotten by every step that names it, so that no
// sequence reaches it again (its steps then do nothing).
void forget_destroyed(Object* object) {
  for (AnimSequence& s : sequences) {
    // A slot being registered is free by its current value but already holds steps, so it must be
    // searched too.
    if (s.current == kAnimSlotFree && (s.flags & kAnimSeqRegistering) == 0) continue;
    // Goes over the full array and not up to count, because count is not set until anim_end.
    for (int k = 0; k < kAnimStepCount; ++k) {
      AnimStep& step = s.steps[k];
      if (step.object == object) step.object = nullptr;
      // The first argument of a callback can be the destroyed object too. Such a callback still
      // runs later and then receives null.
      if (step.target == object) step.target = nullptr;
    }
  }
}

// Steps that act on their object.
bool needs_object(int kind) {
  return kind != kStepCallback && kind != kStepCallbackWithData && kind != kStepWake &&
         kind != kStepNoop;
}

// Carries out a step: 0, or -1 to stop the sequence.
int carry_out(int slot, AnimStep& step) {
  Object* o = step.object;
  Rect rect{};
  // A step whose object was destroyed counts as finished, so the steps after it still get their
  // turn.
  if (o == nullptr && needs_object(step.kind)) return anim_advance_slot(slot, 0);
  switch (step.kind) {
    case kStepMoveToObject:
      return anim_start_move_to_object(o, static_cast<Object*>(step.target),
                                       static_cast<int>(step.param), step.anim, slot);
    case kStepMoveToTile:
      return anim_start_move_to_tile(o, step.tile, step.elevation, static_cast<int>(step.param),
                                     step.anim, slot);
    case kStepMoveStraight:
      return anim_start_straight_mover(o, step.tile, step.elevation, step.anim, slot, 0);
    case kStepKnockback:
      return anim_start_straight_mover(o, step.tile, step.elevation, step.anim, slot,
                                       kMoverKnockback);
    case kStepAnimate:
      return anim_start_in_place(o, step.anim, slot, 0);
    case kStepAnimateReverse:
      return anim_start_in_place(o, step.anim, slot, kMoverReversed);
    case kStepAnimateAndHide:
      // If the animation cannot start, the object is hidden right away and the sequence goes on,
      // so the end result is the same without the animation.
      if (anim_start_in_place(o, step.anim, slot, kMoverHideAtEnd) == -1) {
        if (obj_hide(o, &rect) == 0) redraw(rect, o->elevation);
        return anim_advance_slot(slot, 0);
      }
      return 0;
    case kStepRotateToTile:
      // A prone critter is not turned, but the step still counts as finished.
      if (critter_is_prone(o) == 0)
        anim_set_object_frame(o, tile_direction(o->tile, step.tile), -1);
      return anim_advance_slot(slot, 0);
    case kStepRotateClockwise:
      return anim_do_rotate_by(o, 1, slot);
    case kStepRotateCounterClockwise:
      return anim_do_rotate_by(o, -1, slot);
    case kStepHide:
      if (obj_hide(o, &rect) == 0) redraw(rect, o->elevation);
      return anim_advance_slot(slot, 0);
    case kStepCallback:
    case kStepCallbackWithData: {
      const int result =
          step.kind == kStepCallback
              ? step.callback(step.target, o)
              : step.callback_with_data(step.target, o, reinterpret_cast<void*>(step.param));
      if (step.kind == kStepCallback && step.callback == gsound_play_sfx_callback)
        step.target = nullptr;  // the sound is playing: no longer the step's to delete
      // A result of 0 finishes the step and -1 stops the sequence. Any other value leaves the step
      // unfinished, so done does not move until something else calls anim_advance_slot for this
      // slot.
      if (result == 0) return anim_advance_slot(slot, 0);
      return result == -1 ? -1 : 0;
    }
    case kStepSetFlags:
    case kStepClearFlags:
      set_flags_step(step, step.kind == kStepSetFlags);
      return anim_advance_slot(slot, 0);
    case kStepToggleFlat:
      if (obj_toggle_flat(o, &rect) == 0) redraw(rect, o->elevation);
      return anim_advance_slot(slot, 0);
    case kStepChangeFid:
      return anim_do_change_fid(o, slot, step.tile);
    case kStepTakeOutWeapon:
      return anim_start_in_place(o, kAnimTakeOut, slot, step.tile);
    case kStepSetLightDistance:
      obj_set_light(o, step.tile, o->light_intensity, &rect);
      redraw(rect, o->elevation);
      return anim_advance_slot(slot, 0);
    case kStepClimb:
      return anim_start_climb(o, step.tile, step.elevation, step.anim, slot);
    case kStepFall:
      return anim_start_fall(o, step.anim, slot);
    case kStepSetOutline:
      (step.tile != 0 ? obj_enable_outline : obj_disable_outline)(o, &rect);
      redraw(rect, o->elevation);
      return anim_advance_slot(slot, 0);
    case kStepAnimateForever:
      return anim_start_in_place(o, step.anim, slot, kMoverLoop);
    case kStepWake: {
      // The other sequence must already have been closed with anim_end: anim_advance_slot returns
      // -1 for a slot that is not running, and this sequence is then stopped as well.
      const int woken = static_cast<int>(step.param);
      if (slot_valid(woken)) sequences[woken].flags &= ~kAnimSeqWaiting;
      if (anim_advance_slot(woken, 1) == -1) return -1;
      return anim_advance_slot(slot, 0);
    }
    case kStepNoop:
      return anim_advance_slot(slot, 0);
    default:
      return -1;
  }
}

// Whether a hide step for the object lies among the completed steps.
bool hidden_before(const AnimSequence& s, const Object* o) {
  for (int k = 0; k < s.done && k < s.count; ++k)
    if (s.steps[k].kind == kStepHide && s.steps[k].object == o) return true;
  return false;
}

// True when no earlier step, callbacks aside, names the same object. It lets anim_stop_slot treat
// an object with several steps just once.
bool first_step_for(const AnimSequence& s, int index) {
  const Object* o = s.steps[index].object;
  for (int k = 0; k < index; ++k) {
    const AnimStep& step = s.steps[k];
    if (step.object == o && step.kind != kStepCallback && step.kind != kStepCallbackWithData)
      return false;
  }
  return true;
}

void stop_every_slot() {
  // Stopping a slot can run callbacks, and one of them might call anim_begin. The flag makes that
  // fail, so no new sequence appears in a slot the loop has already passed.
  stopping_all = true;
  registering = -1;
  for (int i = 0; i < kAnimSlotCount; ++i) anim_stop_slot(i);
  stopping_all = false;
}

}  // namespace

// Gives access to the live slot, not a copy, so changes through the pointer affect the running
// sequence.
AnimSequence* anim_sequence(int slot) { return slot_valid(slot) ? &sequences[slot] : nullptr; }
int anim_registering_slot() { return registering; }
void anim_set_step_trace(AnimStepTrace trace) { step_trace = trace; }

int anim_init() {
  obj_add_destroy_listener(forget_destroyed);
  // Makes anim_reset mark the slots free without first stopping sequences in them.
  starting_up = true;
  anim_reset();
  starting_up = false;
  return 0;
}

void anim_reset() {
  // Stopping comes before the movers are cleared, because anim_stop_slot still has to finish the
  // movers of its slot.
  if (!starting_up) stop_every_slot();
  anim_clear_movers();
  anim_driver_reset();
  registering = -1;
  for (AnimSequence& s : sequences) {
    s.current = kAnimSlotFree;
    s.flags = 0;
  }
}

void anim_exit() {
  stop_every_slot();
  anim_clear_movers();
}

void anim_stop_all() { anim_exit(); }

int anim_begin(int flags) {
  if (registering != -1 || stopping_all) return -1;
  const int slot = anim_find_slot(flags);
  if (slot == -1) return -1;
  AnimSequence& s = sequences[slot];
  // Marks are added to the flags rather than replacing them, so a waiting mark set by
  // anim_add_wake_slot survives and tells anim_end not to start the sequence.
  s.flags |= kAnimSeqRegistering;
  if ((flags & kAnimBeginReserved) != 0) s.flags |= kAnimSeqReserved;
  if ((flags & kAnimBeginCancellable) != 0) s.flags |= kAnimSeqCancellable;
  if ((flags & kAnimBeginNoStand) != 0) s.flags |= kAnimSeqNoStand;
  registering = slot;
  registered = 0;
  return 0;
}

// Can only set the mark, and only while a registration is open; a flag of 0 is an error, not a way
// to clear it. The mark makes anim_clear_object refuse, but anim_stop_slot does not look at it.
int anim_set_uninterruptible(int flag) {
  if (registering == -1 || flag == 0) return -1;
  sequences[registering].flags |= kAnimSeqUninterruptible;
  return 0;
}

int anim_end() {
  if (registering == -1) return -1;
  const int slot = registering;
  AnimSequence& s = sequences[slot];
  s.current = 0;
  s.count = registered;
  // Starts one below zero because the first anim_advance_slot, made below or by a wake step,
  // raises it to 0. From then on done is the number of finished steps. An empty registration has
  // count 0, so that first call ends it at once.
  s.done = -1;
  s.flags &= ~kAnimSeqRegistering;
  s.steps[0].delay = 0;
  if (isInCombat() != 0) {
    combat_attack_anim_started();
    // Remembers that the combat code was told of a start, so anim_stop_slot reports exactly one
    // end for it, even if combat is over by then.
    s.flags |= kAnimSeqCombat;
  }
  registering = -1;
  if ((s.flags & kAnimSeqWaiting) == 0) anim_advance_slot(slot, 1);
  return 0;
}

// Only the abandoned registration's own marks are cleared: a sequence that
// waits to be woken keeps its mark, and no running one loses its own.
void anim_cancel_registration() {
  if (registering == -1) return;
  AnimSequence& s = sequences[registering];
  s.flags &= ~(kAnimSeqRegistering | kAnimSeqWaiting);
  // Goes up to registered, since count is not yet set for this sequence. A step that failed before
  // commit holds neither sound nor art and needs no release.
  for (int k = 0; k < registered; ++k) {
    AnimStep& step = s.steps[k];
    // A wake step's reserved slot is handed back.
    if (step.kind == kStepWake && slot_valid(static_cast<int>(step.param)) &&
        !slot_running(static_cast<int>(step.param)))
      sequences[step.param].flags &= ~kAnimSeqWaiting;
    release_step(step, true);
  }
  registering = -1;
}

// Returns 0 after stopping a sequence, -2 if the one found may not be interrupted, and -1 if none
// holds the object. It ends at the first match, so at most one sequence is stopped per call.
int anim_clear_object(Object* object) {
  for (int i = 0; i < kAnimSlotCount; ++i) {
    if (!slot_running(i)) continue;
    AnimSequence& s = sequences[i];
    for (int k = 0; k < s.count; ++k) {
      if (s.steps[k].object != object || s.steps[k].kind == kStepCallback) continue;
      if ((s.flags & kAnimSeqUninterruptible) != 0) return -2;
      anim_stop_slot(i);
      return 0;
    }
  }
  return -1;
}

// Note the sense of the result: -1 means busy and 0 means free.
int anim_object_busy(Object* object) {
  if (registered >= kAnimStepCount || object == nullptr) return 0;
  for (int i = 0; i < kAnimSlotCount; ++i) {
    if (i == registering || !slot_running(i)) continue;
    const AnimSequence& s = sequences[i];
    for (int k = 0; k < s.count; ++k) {
      const AnimStep& step = s.steps[k];
      if (step.object != object || step.kind == kStepCallback) continue;
      // A sequence made of nothing but one standing animation is idling, and does not make the
      // object busy.
      if (s.count == 1 && step.anim == kAnimStand) continue;
      return -1;
    }
  }
  return 0;
}

// Starts as many steps as may start now. Returns 0 while the sequence is still alive and -1 once
// it has stopped, whether by failure or because its last step finished.
int anim_run_slot(int slot) {
  if (!slot_valid(slot) || !slot_running(slot)) return -1;
  for (;;) {
    AnimSequence& s = sequences[slot];
    if (s.current >= s.count) return 0;
    // More steps have started than finished, so the delay decides. With delays 0, -1 and 3, step 0
    // starts and step 1 waits for done to reach 1. Step 1 then starts, and the same call lowers
    // the 3 to 2; two more calls bring it to 0 and the next starts step 2. If step 1 finishes
    // earlier, done becomes 2 and the remaining delay is skipped.
    if (s.current > s.done) {
      AnimStep& waiting = s.steps[s.current];
      if (waiting.delay < 0) return 0;
      if (waiting.delay > 0) {
        --waiting.delay;
        return 0;
      }
    }
    // The index moves on before the step is carried out, so anim_stop_slot, if reached from inside
    // it, does not take this step for one that never started.
    AnimStep& step = s.steps[s.current++];
    if (carry_out(slot, step) == -1) anim_stop_slot(slot);
    if (!slot_running(slot)) return -1;
  }
}

// Reports one step as finished, without saying which: when steps overlap, only the number matters.
// Pass run as 0 from inside anim_run_slot, so that it does not call itself again for each step.
int anim_advance_slot(int slot, int run) {
  if (!slot_valid(slot) || !slot_running(slot)) return -1;
  AnimSequence& s = sequences[slot];
  ++s.done;
  if (s.done == s.count) return anim_stop_slot(slot);
  return run != 0 ? anim_run_slot(slot) : 0;
}

// Serves both the normal end and an early stop. Objects due for destruction go before the last
// loop, which skips steps without an object and so does not try to stand them up.
int anim_stop_slot(int slot) {
  if (!slot_valid(slot) || !slot_running(slot)) return -1;
  AnimSequence& s = sequences[slot];
  anim_finish_slot_movers(slot);
  for (int k = 0; k < s.count; ++k) {
    AnimStep& step = s.steps[k];
    // A plain hide step leads to destruction only if it finished. With the hide at index 1, a stop
    // at done 1 spares the object and a stop at done 2 destroys it; kAnimStepAlways destroys it in
    // both cases.
    if (step.kind != kStepHide || (k >= s.done && (step.extra & kAnimStepAlways) == 0)) continue;
    Rect rect{};
    Object* o = step.object;
    const int elevation = o->elevation;
    if (obj_destroy(o, &rect) == 0) redraw(rect, elevation);
    step.object = nullptr;
  }
  for (int k = 0; k < s.count; ++k) {
    AnimStep& step = s.steps[k];
    if (step.art != nullptr) {
      art_unlock(step.art);
      step.art = nullptr;
    }
    if (step.kind == kStepCallback || step.kind == kStepCallbackWithData) {
      // Only callbacks that never started are handled here. One marked kAnimStepAlways is run now
      // and its result ignored; for the others an unplayed sound is deleted.
      if (k >= s.current) {
        if ((step.extra & kAnimStepAlways) != 0 && step.callback != nullptr)
          step.callback(step.target, step.object);
        else
          release_step(step, true);
      }
      continue;
    }
    if (step.kind == kStepWake || step.object == nullptr) continue;
    Object* o = step.object;
    if (!is_critter_art(o) || !first_step_for(s, k) || hidden_before(s, o)) continue;
    anim_finish_object_mover(o);
    // A critter cut off in mid-animation goes back to frame settings for its rotation, unless it
    // is prone or the sequence asked to keep its last pose.
    if ((s.flags & kAnimSeqNoStand) == 0 && critter_is_prone(o) == 0)
      anim_set_object_frame(o, o->rotation, -1);
  }
  s.done = -1;
  s.current = kAnimSlotFree;
  // Read before the flags are overwritten, so that the combat code can be told last, when the slot
  // is already free.
  const bool combat = (s.flags & kAnimSeqCombat) != 0;
  // A slot stopped during a pass keeps a mark that stops anim_find_slot from handing it out again
  // while the mark stands.
  s.flags = anim_in_pass() != 0 ? kAnimSeqStoppedInPass : 0;
  if (combat) combat_attack_anim_ended();
  return 0;
}

// Only answers whether the art exists: the handle is set to null and no lock is kept, so the
// caller has nothing to unlock.
int anim_art_available(int fid, CacheEntry** handle) {
  if (handle != nullptr) *handle = nullptr;
  return art_check(fid) ? 0 : -1;
}

int anim_add_move_to_object(Object* object, Object* target, int ap_limit, int delay) {
  if (object == nullptr || target == nullptr) return fail();
  if (object->tile == target->tile && object->elevation == target->elevation) return 0;
  if (add_walk(object, kStepMoveToObject, target, -1, -1, ap_limit, delay, kAnimWalk) == -1)
    return -1;
  // The turn has a delay of -1, so it waits until the walk has finished. One call therefore uses
  // up to two steps.
  return anim_add_rotate_to_tile(object, target->tile);
}

int anim_add_run_to_object(Object* object, Object* target, int ap_limit, int delay) {
  if (object == nullptr || target == nullptr) return fail();
  if (overloaded_walks(object)) return anim_add_move_to_object(object, target, ap_limit, delay);
  if (object->tile == target->tile && object->elevation == target->elevation) return 0;
  if (add_walk(object, kStepMoveToObject, target, -1, -1, ap_limit, delay, run_anim(object)) == -1)
    return -1;
  return anim_add_rotate_to_tile(object, target->tile);
}

int anim_add_move_to_tile(Object* object, int tile, int elevation, int ap_limit, int delay) {
  if (object == nullptr) return fail();
  if (object->tile == tile && object->elevation == elevation) return 0;
  return add_walk(object, kStepMoveToTile, nullptr, tile, elevation, ap_limit, delay, kAnimWalk);
}

int anim_add_run_to_tile(Object* object, int tile, int elevation, int ap_limit, int delay) {
  if (object == nullptr) return fail();
  if (overloaded_walks(object))
    return anim_add_move_to_tile(object, tile, elevation, ap_limit, delay);
  if (object->tile == tile && object->elevation == elevation) return 0;
  return add_walk(object, kStepMoveToTile, nullptr, tile, elevation, ap_limit, delay,
                  run_anim(object));
}

int anim_add_move_straight_to_tile(Object* object, int tile, int elevation, int anim, int delay) {
  if (object == nullptr) return fail();
  return add_moving(object, kStepMoveStraight, tile, elevation, anim, delay);
}

int anim_add_knockback(Object* object, int tile, int elevation, int anim, int delay) {
  if (object == nullptr) return fail();
  return add_moving(object, kStepKnockback, tile, elevation, anim, delay);
}

int anim_add_climb(Object* object, Object* ladder, int delay) {
  if (object == nullptr || ladder == nullptr) return fail();
  // For a ladder at tile 20100 on elevation 0, an object on elevation 0 climbs up to tile 20104 on
  // elevation 1. An object on any other elevation climbs down to tile 20300 on elevation 0.
  if (object->elevation == ladder->elevation)
    return add_moving(object, kStepClimb, ladder->tile + kClimbUpOffset, ladder->elevation + 1,
                      kAnimClimbUp, delay);
  return add_moving(object, kStepClimb, ladder->tile + kClimbDownOffset, ladder->elevation,
                    kAnimClimbDown, delay);
}

int anim_add_fall(Object* object, int delay) {
  if (object == nullptr) return fail();
  return add_animated(object, kStepFall, kAnimFall, delay);
}

int anim_add_animate(Object* object, int anim, int delay) {
  if (object == nullptr) return fail();
  return add_animated(object, kStepAnimate, anim, delay);
}

int anim_add_animate_reverse(Object* object, int anim, int delay) {
  if (object == nullptr) return fail();
  return add_animated(object, kStepAnimateReverse, anim, delay);
}

int anim_add_animate_and_hide(Object* object, int anim, int delay) {
  if (object == nullptr) return fail();
  return add_animated(object, kStepAnimateAndHide, anim, delay);
}

int anim_add_animate_forever(Object* object, int anim, int delay) {
  if (object == nullptr) return fail();
  return add_animated(object, kStepAnimateForever, anim, delay);
}

int anim_add_rotate_to_tile(Object* object, int tile) {
  if (object == nullptr) return fail();
  return add_word(object, kStepRotateToTile, tile, 0, -1);
}

int anim_add_rotation_inc(Object* object) {
  if (object == nullptr) return fail();
  return add_simple(object, kStepRotateClockwise, -1);
}

int anim_add_rotation_dec(Object* object) {
  if (object == nullptr) return fail();
  return add_simple(object, kStepRotateCounterClockwise, -1);
}

// Hides the object when its turn comes; the object is then destroyed when the sequence ends, so it
// must not be used afterwards.
int anim_add_hide(Object* object) {
  if (object == nullptr) return fail();
  return add_simple(object, kStepHide, -1);
}

int anim_add_hide_always(Object* object) {
  if (object == nullptr) return fail();
  return add_word(object, kStepHide, 0, kAnimStepAlways, -1);
}

int anim_add_callback(void* first, void* object, AnimCallback callback, int delay) {
  return add_callback(kStepCallback, first, object, callback, nullptr, nullptr, 0, delay);
}

// The callback also runs if the sequence is stopped before reaching it, which suits clean-up that
// must happen. It does not run if the registration is cancelled.
int anim_add_callback_always(void* first, void* object, AnimCallback callback, int delay) {
  return add_callback(kStepCallback, first, object, callback, nullptr, nullptr, kAnimStepAlways,
                      delay);
}

int anim_add_callback_with_data(void* first, void* object, void* data,
                                AnimCallbackWithData callback, int delay) {
  return add_callback(kStepCallbackWithData, first, object, nullptr, callback, data, 0, delay);
}

int anim_add_set_flags(Object* object, int mask, int delay) {
  if (object == nullptr) return fail();
  return add_word(object, kStepSetFlags, 0, mask, delay);
}

int anim_add_clear_flags(Object* object, int mask, int delay) {
  if (object == nullptr) return fail();
  return add_word(object, kStepClearFlags, 0, mask, delay);
}

int anim_add_toggle_flat(Object* object, int delay) {
  if (object == nullptr) return fail();
  return add_simple(object, kStepToggleFlat, delay);
}

int anim_add_change_fid(Object* object, int fid, int delay) {
  if (object == nullptr) return fail();
  AnimStep* step = new_step(object);
  if (step == nullptr) return -1;
  step->kind = kStepChangeFid;
  step->tile = fid;
  step->delay = delay;
  // Missing art is caught here, while the registration can still be dropped. The lock is not kept,
  // so the step holds nothing.
  if (!art_check(fid)) return fail();
  return commit();
}

int anim_add_take_out_weapon(Object* object, int weapon, int delay) {
  if (object == nullptr) return fail();
  // The sound step carries the caller's delay and the animation follows with delay 0, so both
  // start together. If the art check below fails, the cancellation also deletes the sound loaded
  // here.
  if (anim_add_sound(object, gsound_build_char_sfx_name(object, kAnimTakeOut, weapon), delay) == -1)
    return -1;
  AnimStep* step = new_step(object);
  if (step == nullptr) return -1;
  step->kind = kStepTakeOutWeapon;
  step->anim = kAnimTakeOut;
  step->tile = weapon;
  step->delay = 0;
  if (!art_check_anim(object, kAnimTakeOut, weapon)) return fail();
  return commit();
}

int anim_add_set_light_distance(Object* object, int distance, int delay) {
  if (object == nullptr) return fail();
  return add_word(object, kStepSetLightDistance, distance, 0, delay);
}

int anim_add_set_outline(Object* object, int on, int delay) {
  if (object == nullptr) return fail();
  return add_word(object, kStepSetOutline, on, 0, delay);
}

int anim_add_sound(Object* object, const char* name, int delay) {
  // The object is not claimed, so adding a sound does not disturb other sequences that use it.
  AnimStep* step = new_step(nullptr);
  if (step == nullptr) return -1;
  step->object = object;
  step->delay = delay;
  Sound* sound = nullptr;
  if (name != nullptr)
    sound = gsound_load_sound_volume(name, object, gsound_compute_relative_volume(object));
  if (sound == nullptr) {
    // A missing sound is no error. The empty step keeps its place and delay, so the timing of the
    // steps around it stays the same.
    step->kind = kStepNoop;
  } else {
    step->kind = kStepCallback;
    step->target = sound;
    step->callback = gsound_play_sfx_callback;
  }
  return commit(name);
}

// Promises a free slot to a follow-up sequence and adds the step that will start it. The follow-up
// is registered by a later anim_begin that takes the waiting slot, and its anim_end leaves it idle
// until this step runs.
int anim_add_wake_slot(int flags, int delay) {
  if (!claim(nullptr)) {
    anim_cancel_registration();
    return -1;
  }
  const int slot = anim_find_slot(flags | kAnimBeginPassWaiting);
  if (slot == -1) return -1;
  sequences[slot].flags = kAnimSeqWaiting;
  AnimStep* step = &sequences[registering].steps[registered];
  *step = AnimStep{};
  step->kind = kStepWake;
  step->param = slot;
  step->delay = delay;
  return commit();
}
