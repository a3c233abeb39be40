// The built-ins of animation and combat: animations played at once,
// sequences built step by step, whether an object is busy and where an
// animation's action frame lies, fights started with a set-up attack, and
// explosions. While a combat runs most of them do nothing, so that scripts
// do not disturb combat's own sequences.
#include <cstdint>
#include <cstring>

#include "game/anim.h"
#include "game/intextra_internal.h"
#include "game/scripts.h"
#include "rules/combat.h"
#include "rules/critter.h"
#include "ui/gdialog.h"
#include "world/art.h"
#include "world/map.h"
#include "world/object.h"
#include "world/tile.h"

namespace intextra {
namespace {

// anim_begin's flags for an ordinary sequence.
constexpr int kScriptSequence = 0x01;
// The animation codes of critter art; op_anim's codes above them.
constexpr uint32_t kLastAnimCode = 64;
constexpr uint32_t kAnimSetRotation = 1000;
constexpr uint32_t kAnimSetFrame = 1010;
constexpr int kRotationCount = 6;
// The falls whose end pose a forward play leaves on the object: 20..35
// end in 48..63.
constexpr int kFirstFall = 20;
constexpr int kLastFall = 35;
constexpr int kFallToLying = 28;
// A stand-up played backwards ends lying: from the back on the face, from
// the face on the back.
constexpr int kLyingOnBack = 48;
constexpr int kLyingOnFace = 49;
// op_animate_move_obj_to_tile's flag that stops what the critter does first;
// any other flag makes it run.
constexpr int kMoveStopFirst = 0x10;
// op_reg_anim_func's commands.
constexpr int kRegBegin = 1;
constexpr int kRegClear = 2;
constexpr int kRegEnd = 3;
// A critter whose fall is the gory one: it falls only at violence 2 and up.
constexpr int32_t kPidViolentFall = 0x100002F;
constexpr int kViolenceForViolentFall = 2;
// The longest effect name a script may give (as the sound layer's names).
constexpr size_t kSoundNameMax = 63;
// No limit on an attack's damage.
constexpr int32_t kNoDamageLimit = 2147483647;

constexpr const char* kAttackerGone = "\n   But is already Inactive (Dead/Stunned/Invisible)";
constexpr const char* kSetupAttackerGone = "\n   But is already dead or invisible";
constexpr const char* kTargetGone = "\n   But target is already dead or invisible";
constexpr const char* kTargetAfraid = "\n   But target is AFRAID";

bool fighting() { return isInCombat() != 0; }

bool valid_tile(int tile) { return tile >= 0 && tile < kHexGridSize; }
bool valid_elevation(int elevation) { return elevation >= 0 && elevation < kElevationCount; }

// An animation code that may go into an art id, else a report.
bool art_anim(Program* p, uint32_t anim) {
  if (anim <= kLastAnimCode) return true;
  intextra_report("\nScript Error: %s: op_%s: anim out of range", p->name, name_of(p));
  return false;
}

// The object argument, or null after error kind 1.
Object* object_arg(Program* p, const Args& a, int n) {
  Object* object = a.obj(n);
  if (object == nullptr) op_error(p, kOpErrorNullObject);
  return object;
}

// A plain effect name inside the sound folders: not empty, bounded, no
// folder separators, drive or "..".
bool sound_name(const char* name) {
  const size_t length = std::strlen(name);
  return length > 0 && length <= kSoundNameMax && std::strpbrk(name, "\\/:") == nullptr &&
         std::strstr(name, "..") == nullptr;
}

void redraw(Rect* rect) { tile_refresh_rect(rect, map_elevation); }

// The art of an animation in the object's own art.
int art_of(const Object* object, int anim) {
  return art_id(art_fid_type(object->fid), art_fid_index(object->fid), anim,
                art_fid_weapon(object->fid), object->rotation);
}

// A critter takes part in a fight: it can act and is not hidden.
bool can_fight(Object* critter) {
  return critter != nullptr && critter_is_active(critter) != 0 &&
         (critter->flags & kObjectHidden) == 0;
}

// The refusals of a set-up attack, each with its text; true when it may go
// on.
bool may_attack(Object* attacker, Object* target, const char* attacker_gone) {
  if (!can_fight(attacker)) {
    intextra_report("%s", attacker_gone);
    return false;
  }
  if (!can_fight(target)) {
    intextra_report("%s", kTargetGone);
    return false;
  }
  if ((target->data.critter.combat.combat_state & kCombatStatusFlees) != 0) {
    intextra_report("%s", kTargetAfraid);
    return false;
  }
  return true;
}

// During combat the attacker joins the fight against the target, unless it
// is engaged already.
void join_fight(Object* attacker, Object* target) {
  CombatData& combat = attacker->data.critter.combat;
  if ((combat.combat_state & kCombatStatusEngaged) != 0) return;
  combat.combat_state |= kCombatStatusEngaged;
  combat.who_hit_me = target;
}

// One animation step of the registration built-ins: the object, the code
// and the delay of the arguments (none for one played until stopped, -1);
// nothing during combat.
void reg_animate(Program* p, int (*add)(Object*, int, int), bool forever) {
  const Args a = pop_args(p);
  if (fighting()) return;
  Object* object = object_arg(p, a, 0);
  if (object == nullptr || !art_anim(p, a.u(1))) return;
  add(object, a.i(1), forever ? -1 : a.i(2));
}

// A walk or run of the registration built-ins to an object.
void reg_to_object(Program* p, int (*add)(Object*, Object*, int, int)) {
  const Args a = pop_args(p);
  if (fighting()) return;
  Object* object = object_arg(p, a, 0);
  Object* target = object_arg(p, a, 1);
  if (object == nullptr || target == nullptr) return;
  add(object, target, -1, a.i(2));
}

// A walk or run of the registration built-ins to a tile of the object's
// elevation.
void reg_to_tile(Program* p, int (*add)(Object*, int, int, int, int)) {
  const Args a = pop_args(p);
  if (fighting()) return;
  Object* object = object_arg(p, a, 0);
  if (object == nullptr) return;
  add(object, a.i(1), object->elevation, -1, a.i(2));
}

void animate_stand(Program* p, int (*add)(Object*, int, int)) {
  const Args a = pop_args(p);
  Object* object = a.obj(0);
  if (object == nullptr) {
    if (record_of(p) == nullptr) return;
    object = own_object(p);
    if (object == nullptr) {
      op_error(p, kOpErrorNullObject);
      return;
    }
  }
  if (fighting()) return;
  anim_begin(kScriptSequence);
  add(object, kAnimStand, 0);
  anim_end();
}

}  // namespace

void op_animate_stand_obj(Program* p) { animate_stand(p, anim_add_animate); }

void op_animate_stand_reverse_obj(Program* p) { animate_stand(p, anim_add_animate_reverse); }

void op_animate_move_obj_to_tile(Program* p) {
  const Args a = pop_args(p);
  Object* critter = object_arg(p, a, 0);
  if (critter == nullptr) return;
  const int tile = a.i(1);
  if (!valid_tile(tile)) return;
  if (record_of(p) == nullptr) return;
  if (critter_is_active(critter) == 0 || fighting()) return;
  int flags = a.i(2);
  if ((flags & kMoveStopFirst) != 0) {
    anim_clear_object(critter);
    flags &= ~kMoveStopFirst;
  }
  anim_begin(kScriptSequence);
  if (flags != 0) {
    anim_add_run_to_tile(critter, tile, critter->elevation, -1, 0);
  } else {
    anim_add_move_to_tile(critter, tile, critter->elevation, -1, 0);
  }
  anim_end();
}

void op_anim(Program* p) {
  const Args a = pop_args(p);
  Object* object = object_arg(p, a, 0);
  if (object == nullptr) return;
  const uint32_t code = a.u(1);
  const int param = a.i(2);
  if (code > kLastAnimCode) {
    Rect rect;
    if (code == kAnimSetRotation) {
      if (param >= 0 && param < kRotationCount && obj_set_rotation(object, param, &rect) == 0)
        redraw(&rect);
    } else if (code == kAnimSetFrame) {
      if (param >= 0 && obj_set_frame(object, param, &rect) == 0) {
        redraw(&rect);
      } else {
        intextra_report("\nScript Error: %s: op_anim: frame out of range", p->name);
      }
    } else {
      intextra_report("\nScript Error: %s: op_anim: anim out of range", p->name);
    }
    return;
  }
  const int anim = intextra_death_anim(object, int(code), 1);
  const bool critter = critter_is_critter(object);
  anim_begin(kScriptSequence);
  if (param != 0) {
    anim_add_animate_reverse(object, anim, 0);
    int lying = anim;
    if (anim == kAnimBackToStanding) lying = kLyingOnFace;
    if (anim == kAnimProneToStanding) lying = kLyingOnBack;
    anim_add_change_fid(object, art_of(object, lying), -1);
    if (critter) object->data.critter.combat.results |= kCombatResultKnockedDown;
  } else {
    anim_add_animate(object, anim, 0);
    if (anim >= kFirstFall && anim <= kLastFall) {
      anim_add_change_fid(object,
                          art_id(kArtCritters, art_fid_index(object->fid), anim + kFallToLying,
                                 art_fid_weapon(object->fid), object->rotation),
                          -1);
    }
    if (critter) object->data.critter.combat.results &= ~kCombatResultKnockedDown;
  }
  anim_end();
}

void op_anim_busy(Program* p) {
  const Args a = pop_args(p);
  Object* object = object_arg(p, a, 0);
  push_int(p, object != nullptr ? anim_object_busy(object) : 0);
}

void op_anim_action_frame(Program* p) {
  const Args a = pop_args(p);
  Object* object = object_arg(p, a, 0);
  if (object == nullptr || !art_anim(p, a.u(1))) {
    push_int(p, 0);
    return;
  }
  const int fid =
      art_id(art_fid_type(object->fid), art_fid_index(object->fid), a.i(1), 0, object->rotation);
  CacheEntry* handle = nullptr;
  int frame = 0;
  if (const Art* art = art_lock(fid, &handle); art != nullptr) {
    frame = art_frame_action_frame(art);
    art_unlock(handle);
  }
  push_int(p, frame);
}

void op_reg_anim_func(Program* p) {
  const Args a = pop_args(p);
  if (fighting()) return;
  switch (a.i(0)) {
    case kRegBegin:
      anim_begin(a.i(1));
      break;
    case kRegClear:
      if (Object* object = object_arg(p, a, 1); object != nullptr) anim_clear_object(object);
      break;
    case kRegEnd:
      anim_end();
      break;
    default:
      break;
  }
}

void op_reg_anim_animate(Program* p) {
  const Args a = pop_args(p);
  if (fighting()) return;
  Object* object = object_arg(p, a, 0);
  if (object == nullptr || !art_anim(p, a.u(1))) return;
  if (a.i(1) == kAnimFallBackSf && object->pid == kPidViolentFall &&
      preference("violence_level", 0) < kViolenceForViolentFall)
    return;
  anim_add_animate(object, a.i(1), a.i(2));
}

void op_reg_anim_animate_reverse(Program* p) { reg_animate(p, anim_add_animate_reverse, false); }

void op_reg_anim_animate_forever(Program* p) { reg_animate(p, anim_add_animate_forever, true); }

void op_reg_anim_obj_move_to_obj(Program* p) { reg_to_object(p, anim_add_move_to_object); }

void op_reg_anim_obj_run_to_obj(Program* p) { reg_to_object(p, anim_add_run_to_object); }

void op_reg_anim_obj_move_to_tile(Program* p) { reg_to_tile(p, anim_add_move_to_tile); }

void op_reg_anim_obj_run_to_tile(Program* p) { reg_to_tile(p, anim_add_run_to_tile); }

void op_reg_anim_play_sfx(Program* p) {
  const Args a = pop_args(p);
  Object* object = object_arg(p, a, 0);
  if (object == nullptr) return;
  const char* name = a.s(1);
  if (!sound_name(name)) {
    op_error_follows(p, " Can't match string!");
    name = nullptr;
  }
  anim_add_sound(object, name, a.i(2));
}

void op_attack(Program* p) {
  const Args a = pop_args(p);
  Blocked blocked(p);
  Object* target = object_arg(p, a, 0);
  if (target == nullptr) return;
  Object* attacker = own_object(p);
  if (attacker == nullptr) return;
  if (!may_attack(attacker, target, kAttackerGone)) return;
  if (gdialogActive() != 0) return;
  if (fighting()) {
    join_fight(attacker, target);
    return;
  }
  CombatStartInfo attack{};
  attack.attacker = attacker;
  attack.target = target;
  attack.to_hit_bonus = a.i(3);
  attack.min_damage = a.i(4);
  attack.max_damage = a.i(5);
  // The result flags are forced only when both words agree, 0 and 0
  // included.
  if (a.i(6) == a.i(7)) {
    attack.force_result_flags = 1;
    attack.attacker_results = a.i(6);
    attack.defender_results = a.i(7);
  }
  scripts_request_combat(&attack);
}

void op_attack_setup(Program* p) {
  const Args a = pop_args(p);
  Blocked blocked(p);
  Object* attacker = a.obj(0);
  Object* target = a.obj(1);
  if (attacker == nullptr) return;
  if (!may_attack(attacker, target, kSetupAttackerGone)) return;
  if (fighting()) {
    join_fight(attacker, target);
    return;
  }
  CombatStartInfo attack{};
  attack.attacker = attacker;
  attack.target = target;
  attack.max_damage = kNoDamageLimit;
  // An attack on itself forces its result flags, to none.
  if (attacker == target) attack.force_result_flags = 1;
  scripts_request_combat(&attack);
}

void op_explosion(Program* p) {
  const Args a = pop_args(p);
  const int tile = a.i(0);
  const int elevation = a.i(1);
  if (!valid_tile(tile)) {
    intextra_report("\nError: explosion: bad tile_num!");
    return;
  }
  if (!valid_elevation(elevation)) {
    intextra_report("\nError: explosion: bad elevation!");
    return;
  }
  const int damage = a.i(2);
  scripts_request_explosion(tile, elevation, damage == 0 ? 0 : 1, damage);
}

}  // namespace intextra
