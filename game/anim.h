// Animation sequences: everything that moves or animates on the map is an
// ordered list of steps, registered in one go between anim_begin and
// anim_end into one of 32 slots and carried out over many frames by the
// animation driver (game/anim_driver.h), which reports finished steps back
// here.
#pragma once

#include <cstdint>

struct CacheEntry;
struct Object;

constexpr int kAnimSlotCount = 32;
constexpr int kAnimStepCount = 55;
// Unreserved sequences may hold at most this many slots at once.
constexpr int kAnimUnreservedLimit = 20;
// The current step of a free slot.
constexpr int kAnimSlotFree = -1000;

// Flags of anim_begin.
constexpr int kAnimBeginUnreserved = 0x01;
constexpr int kAnimBeginReserved = 0x02;
constexpr int kAnimBeginNoStand = 0x04;
constexpr int kAnimBeginPassWaiting = 0x100;
constexpr int kAnimBeginCancellable = 0x200;

// Flags of a sequence.
constexpr int kAnimSeqUninterruptible = 0x01;
constexpr int kAnimSeqCombat = 0x02;
constexpr int kAnimSeqReserved = 0x04;
constexpr int kAnimSeqRegistering = 0x08;
constexpr int kAnimSeqWaiting = 0x10;
constexpr int kAnimSeqStoppedInPass = 0x20;
constexpr int kAnimSeqCancellable = 0x40;
constexpr int kAnimSeqNoStand = 0x80;

// The extra bit of hide and callback steps: also carried out when the
// sequence is stopped before reaching them.
constexpr int kAnimStepAlways = 0x01;

// Animation codes of critter art.
constexpr int kAnimStand = 0;
constexpr int kAnimWalk = 1;
constexpr int kAnimClimbLadder = 4;
constexpr int kAnimFall = 5;
constexpr int kAnimClimbUp = 7;
constexpr int kAnimClimbDown = 8;
constexpr int kAnimPickUp = 10;
constexpr int kAnimUse = 11;
constexpr int kAnimRun = 19;
constexpr int kAnimFallBackSf = 20;
constexpr int kAnimFallFrontSf = 33;
constexpr int kAnimBackToStanding = 36;
constexpr int kAnimProneToStanding = 37;
constexpr int kAnimTakeOut = 38;
constexpr int kAnimPutAway = 39;

enum AnimStepKind {
  kStepMoveToObject = 0,
  kStepMoveToTile = 1,
  kStepMoveStraight = 2,
  kStepKnockback = 3,
  kStepAnimate = 4,
  kStepAnimateReverse = 5,
  kStepAnimateAndHide = 6,
  kStepRotateToTile = 7,
  kStepRotateClockwise = 8,
  kStepRotateCounterClockwise = 9,
  kStepHide = 10,
  kStepCallback = 11,
  kStepCallbackWithData = 12,
  kStepSetFlags = 14,
  kStepClearFlags = 15,
  kStepToggleFlat = 16,
  kStepChangeFid = 17,
  kStepTakeOutWeapon = 18,
  kStepSetLightDistance = 19,
  kStepClimb = 20,
  kStepFall = 23,
  kStepSetOutline = 24,
  kStepAnimateForever = 25,
  kStepWake = 26,
  kStepNoop = 28,
};

using AnimCallback = int (*)(void* first, void* object);
using AnimCallbackWithData = int (*)(void* first, void* object, void* data);

struct AnimStep {
  int32_t kind;
  Object* object;
  void* target;  // the object walked to, a callback's first argument, a loaded sound
  int32_t tile;  // or a fid, a weapon code, a light distance, an outline switch
  int32_t elevation;
  int32_t anim;
  int32_t delay;
  AnimCallback callback;
  AnimCallbackWithData callback_with_data;
  int32_t extra;    // kAnimStepAlways, or an object flag mask
  intptr_t param;   // an action-point limit, a callback's data, a slot to wake
  CacheEntry* art;  // an art handle held by the step
};

struct AnimSequence {
  int32_t current;  // the next step to start; kAnimSlotFree when free
  int32_t done;     // steps completed; -1 while not running
  int32_t count;
  int32_t flags;
  AnimStep steps[kAnimStepCount];
};

// The table of sequences, for the driver and for tests.
AnimSequence* anim_sequence(int slot);
// The slot of the open registration, or -1.
int anim_registering_slot();
// For tests: a function told of every step as it is registered, with its
// slot and, for a sound step, the name asked for (null otherwise). Null
// stops the reports.
using AnimStepTrace = void (*)(int slot, const AnimStep& step, const char* sound);
void anim_set_step_trace(AnimStepTrace trace);

int anim_init();
void anim_reset();
void anim_exit();
void anim_stop_all();

int anim_begin(int flags);
int anim_set_uninterruptible(int flag);
int anim_end();
void anim_cancel_registration();
int anim_clear_object(Object* object);
int anim_object_busy(Object* object);
int anim_run_slot(int slot);
int anim_advance_slot(int slot, int run);
int anim_stop_slot(int slot);
int anim_art_available(int fid, CacheEntry** handle);

int anim_add_move_to_object(Object* object, Object* target, int ap_limit, int delay);
int anim_add_run_to_object(Object* object, Object* target, int ap_limit, int delay);
int anim_add_move_to_tile(Object* object, int tile, int elevation, int ap_limit, int delay);
int anim_add_run_to_tile(Object* object, int tile, int elevation, int ap_limit, int delay);
int anim_add_move_straight_to_tile(Object* object, int tile, int elevation, int anim, int delay);
int anim_add_knockback(Object* object, int tile, int elevation, int anim, int delay);
int anim_add_climb(Object* object, Object* ladder, int delay);
int anim_add_fall(Object* object, int delay);
int anim_add_animate(Object* object, int anim, int delay);
int anim_add_animate_reverse(Object* object, int anim, int delay);
int anim_add_animate_and_hide(Object* object, int anim, int delay);
int anim_add_animate_forever(Object* object, int anim, int delay);
int anim_add_rotate_to_tile(Object* object, int tile);
int anim_add_rotation_inc(Object* object);
int anim_add_rotation_dec(Object* object);
int anim_add_hide(Object* object);
int anim_add_hide_always(Object* object);
int anim_add_callback(void* first, void* object, AnimCallback callback, int delay);
int anim_add_callback_always(void* first, void* object, AnimCallback callback, int delay);
int anim_add_callback_with_data(void* first, void* object, void* data,
                                AnimCallbackWithData callback, int delay);
int anim_add_set_flags(Object* object, int mask, int delay);
int anim_add_clear_flags(Object* object, int mask, int delay);
int anim_add_toggle_flat(Object* object, int delay);
int anim_add_change_fid(Object* object, int fid, int delay);
int anim_add_take_out_weapon(Object* object, int weapon, int delay);
int anim_add_set_light_distance(Object* object, int distance, int delay);
int anim_add_set_outline(Object* object, int on, int delay);
int anim_add_sound(Object* object, const char* name, int delay);
int anim_add_wake_slot(int flags, int delay);
