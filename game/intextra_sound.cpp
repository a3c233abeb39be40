// The built-ins of sound: an effect played by name, and the effect names
// built for scripts from critters, objects, weapons and plain names.
#include "game/intextra_internal.h"
#include "platform/debug.h"
#include "sound/gmovie.h"
#include "sound/gsound.h"
#include "ui/gdialog.h"

namespace intextra {
namespace {

constexpr const char* kNoName = "no sound name for these values";
constexpr const char* kNoMovie = "no game movie of that number";

// A movie played by a script fades out before and in after, and pauses the
// music; the one movie that leaves the screen faded has no fade in.
constexpr int kScriptMovieFlags = kGameMovieFadeOut | kGameMovieFadeIn | kGameMoviePauseMusic;
constexpr int kMovieLeftFaded = 11;

// The built name as the result; no name gives error kind 3 and the empty
// text.
void push_name(Program* p, const char* name) {
  if (name == nullptr) op_error_follows(p, kNoName);
  push_text(p, name != nullptr ? name : "");
}

}  // namespace

void op_play_gmovie(Program* p) {
  const Args a = pop_args(p);
  const int movie = a.i(0);
  if (movie < 0 || movie >= kGameMovieCount) {
    op_error_follows(p, kNoMovie);
    return;
  }
  const Blocked blocked(p);
  gdialogRemoveHeadTicker();
  const int flags =
      movie == kMovieLeftFaded ? kScriptMovieFlags & ~kGameMovieFadeIn : kScriptMovieFlags;
  if (gmovie_play(movie, flags) == -1) debug_printf("\nError playing movie %d!", movie);
  gdialogAddHeadTicker();
}

void op_play_sfx(Program* p) {
  const Args a = pop_args(p);
  gsound_play_sfx_file(a.s(0));
}

void op_sfx_build_open_name(Program* p) {
  const Args a = pop_args(p);
  Object* object = a.obj(0);
  if (object == nullptr) {
    op_error(p, kOpErrorNullObject);
    push_text(p, "");
    return;
  }
  push_name(p, gsound_build_open_sfx_name(object, a.i(1)));
}

void op_sfx_build_char_name(Program* p) {
  const Args a = pop_args(p);
  Object* critter = a.obj(0);
  if (critter == nullptr) {
    op_error(p, kOpErrorNullObject);
    push_text(p, "");
    return;
  }
  push_name(p, gsound_build_char_sfx_name(critter, a.i(1), a.i(2)));
}

void op_sfx_build_ambient_name(Program* p) {
  const Args a = pop_args(p);
  push_name(p, gsound_build_ambient_sfx_name(a.s(0)));
}

void op_sfx_build_interface_name(Program* p) {
  const Args a = pop_args(p);
  push_name(p, gsound_build_interface_sfx_name(a.s(0)));
}

void op_sfx_build_item_name(Program* p) {
  const Args a = pop_args(p);
  push_name(p, gsound_build_interface_sfx_name(a.s(0)));
}

void op_sfx_build_weapon_name(Program* p) {
  const Args a = pop_args(p);
  push_name(p, gsound_build_weapon_sfx_name(a.i(0), a.obj(1), a.i(2), a.obj(3)));
}

void op_sfx_build_scenery_name(Program* p) {
  const Args a = pop_args(p);
  push_name(p, gsound_build_scenery_sfx_name(a.i(0), a.i(1), a.s(2)));
}

}  // namespace intextra
