// The built-ins that fade the screen and end the game: the fades to black
// and back to the game's palette, the request for the end-game slides and
// the finale.
#include "game/intextra_internal.h"
#include "game/scripts.h"
#include "platform/color.h"
#include "screens/endgame.h"
#include "world/palette.h"

namespace intextra {

void op_gfade_out(Program* p) {
  const Args a = pop_args(p);
  if (a.i(0) == 0) {
    op_error(p, kOpErrorNullObject);
    return;
  }
  palette_fade_to(black_palette);
}

void op_gfade_in(Program* p) {
  const Args a = pop_args(p);
  if (a.i(0) == 0) {
    op_error(p, kOpErrorNullObject);
    return;
  }
  palette_fade_to(color_get_palette());
}

void op_endgame_request(Program* p) {
  pop_args(p);
  const Blocked blocked(p);
  scripts_request_endgame();
}

void op_endgame_finale(Program* p) {
  pop_args(p);
  const Blocked blocked(p);
  endgamePlayFinale();
}

}  // namespace intextra
