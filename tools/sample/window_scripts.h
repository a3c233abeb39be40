// Sample scripts of the script windows, as assembler text: a panel with a
// picture, text, a button and a region bound to its procedures, and a pair
// of scripts that talk through a named event and a key binding.
#pragma once

#include <string>

namespace sample {

// "panel.int": makes the window "panel" at (100, 80), 320 x 240, with the
// sample background, a title, wrapped text, a bar, the button "ok" (at 20,
// 190, 80 x 30, with the sample button pictures) and the L-shaped region
// "zone". Procedure log<G>_<D> sets global G to G * 10 + D, G 0 for the
// button and 1 for the region, D 1 enter, 2 press, 3 release, 4 leave, 5
// right press, 6 right release.
std::string panel_script_source();
// "listener.int": binds the named handler "ping" (adds 1 to global 0) and
// the key 'k' (adds 100), then stops. "caller.int": signals "ping" twice.
std::string listener_script_source();
std::string caller_script_source();

}  // namespace sample
