// The animation driver: the table of up to 24 movers (walkers along a path
// hex by hex, objects sliding along a straight line, in-place animations),
// the background process that steps them frame by frame and reports
// finished ones to their sequences (game/anim.h), the player's
// click-to-move, the stand frame, the frame rate rule and the idle fidgets.
#pragma once

#include <cstdint>

#include "game/anim_path.h"

struct Object;

constexpr int kAnimMoverCount = 24;

// Mover flags.
constexpr int kMoverReversed = 0x01;
constexpr int kMoverStraight = 0x02;
constexpr int kMoverKeepArt = 0x04;
constexpr int kMoverKnockback = 0x10;
constexpr int kMoverToFree = 0x20;
constexpr int kMoverHideAtEnd = 0x40;
constexpr int kMoverLoop = 0x80;

// Mover positions: before the first frame (and an in-place animation
// playing), and finished.
constexpr int kMoverFirstFrame = -2000;
constexpr int kMoverFinished = -1000;

struct AnimMover {
  int32_t flags;
  Object* object;
  int32_t fid;
  int32_t anim;
  uint32_t last_time;
  uint32_t delay;
  int32_t slot;
  int32_t length;
  int32_t position;
  int32_t destination;
  union {
    uint8_t directions[kAnimPathMax];
    AnimPathPoint points[kAnimLineMax];
  };
};

// The mover table, for the sequences and for tests.
AnimMover* anim_mover(int index);
int anim_mover_count();
// 1 while a driver pass runs.
int anim_in_pass();
// Marks every mover of a slot finished.
void anim_finish_slot_movers(int slot);
// Marks the first mover of an object finished.
void anim_finish_object_mover(Object* object);
// Empties the mover table.
void anim_clear_movers();

void anim_tick();
void anim_idle_tick();
// Milliseconds from the last fidget to the next one.
uint32_t anim_idle_delay();
// Resets the player's last walk order and the fidget clock.
void anim_driver_reset();

int anim_start_path_mover(Object* object, int tile, int elevation, int ap_limit, int anim,
                          int to_free, int slot);
int anim_start_move_to_object(Object* object, Object* target, int ap_limit, int anim, int slot);
int anim_start_move_to_tile(Object* object, int tile, int elevation, int ap_limit, int anim,
                            int slot);
int anim_start_straight_mover(Object* object, int tile, int elevation, int anim, int slot,
                              int mode);
int anim_start_climb(Object* object, int tile, int elevation, int anim, int slot);
int anim_start_fall(Object* object, int anim, int slot);
int anim_start_in_place(Object* object, int anim, int slot, int mode);
int anim_step_path_mover(int index);
int anim_step_straight_mover(int index);
void anim_end_driver_pass();

int anim_mouse_target_tile(int* ap_limit);
int anim_move_player_to_mouse(int ap_limit);
int anim_run_player_to_mouse(int ap_limit);

int anim_set_object_frame(Object* object, int rotation, int fid);
int anim_get_up(Object* critter);
int anim_do_rotate_by(Object* object, int delta, int slot);
int anim_do_rotate_to_tile(Object* object, int tile, int slot);
int anim_do_hide(Object* object, int slot);
int anim_do_change_fid(Object* object, int slot, int fid);
int anim_fall_elevation(int tile, int elevation);
uint32_t anim_frame_delay(Object* object, int fid);
