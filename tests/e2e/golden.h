// Reviewed screens kept in tests/e2e/golden/: a whole screen dump compared
// exactly with its picture (see support/screen.h, also for accepting a
// changed one), and new games run on timed steps.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace testsupport {
class GameRun;
}

namespace e2e {

// Expects `dump` to be the reviewed picture `name` (or writes it anew).
void expect_screen(const char* name, const std::string& dump);
// Expects the pixels of `dump` to be those of the reviewed picture `name`,
// whatever its palette (the colour cycling goes on with the clock).
void expect_pixels(const char* name, const std::string& dump);

// The pixels of the reviewed picture `name` ("" when there is none).
std::string golden_pixels(const char* name);

// The same pixels above the interface bar, whatever the palettes (the bar's
// monitor tells of saves and loads).
bool same_map_pixels(const std::string& a, const std::string& b);

// Sound captures of a run (VL_HOST_AUDIO_CAPTURE: a WAV file of the mix at
// 22050 frames a second, stereo, 16-bit). The span [from_ms, to_ms) of one is
// kept reviewed in tests/e2e/golden/NAME.sound.gz and compared sample for
// sample; VL_UPDATE_GOLDEN=1 writes it anew, with NAME.wav beside the test to
// listen to (a differing one is written as NAME.got.wav).
void expect_sound(const char* name, const std::string& wav, int from_ms, int to_ms);

// What a span of a capture holds, to review it without listening: its
// length, its loudest sample, its root mean square and how many samples are
// not silent. A span past the capture's end is cut at the end.
struct SoundLevels {
  double ms = 0;
  int peak = 0;
  double rms = 0;
  size_t sounding = 0;
};
SoundLevels sound_levels(const std::string& wav, int from_ms, int to_ms);
// The length of a whole capture in ms (0 when it is no capture).
double sound_ms(const std::string& wav);

// A new game started on the menu with 'N' at 3000 ms takes the first
// premade character ('T' just after 'N', read once the selection has faded
// in). The menu's and the selection's fades put its first map this much
// later than a game that started straight from the menu; the steps of the
// e2e tests are timed from that earlier start and moved by it.
constexpr int kNewGameStartMs = 3000;
constexpr int kPremadeDelayMs = 2048;

// The menu now fades out before the screen of its choice comes; a fade
// into the colours that already stand takes no time, so the screens that
// fade in from black after it come later too. The e2e steps after a menu
// key that loads a game or plays or records a demo ('L', 'D', Ctrl-R) are
// timed as before and moved by this:
constexpr int kMenuChoiceDelayMs = 1400;

// An event script whose lines after `after_ms` (the release of a key
// pressed then) are moved by `by_ms`.
std::string shifted_after(const std::string& events, int after_ms, int by_ms);

// An event script timed from a new game started straight from the menu by
// 'N' at 3000 ms (testsupport::key_press(3000, "N")), with the premade
// taken: the 'T' put in after the 'N' and every later line moved by
// kPremadeDelayMs.
std::string taking_first_premade(const std::string& events, int later_ms = 0);

// A new game as above, whose fades end before 8500 ms (as timed), driven by
// timed steps: "dump" dumps the screen, a step with a space in it is an event
// line as it stands ("move 420 300", "button 1 down"), any other is a key
// pressed. Then F10 and Return leave the game and 'E' the menu. Returns the
// dumps made, in order. `env` as for GameRun::run; what the run printed is
// game.output() after.
// The premade selection's fades move what runs on the game's own clock (its
// timers, critters and scrolling) against the first picture of the map: a
// test timed from those gives `later_ms` (kLaterForTheGameClockMs, or more
// for a map jumped to on entering, which fades in from black again), and its
// steps move by that much more.
constexpr int kLaterForTheGameClockMs = 350;
// Timed steps as new_game_screens takes them.
using TimedSteps = std::vector<std::pair<int, std::string>>;
// The steps as an event script: each "dump" dumps the screen to
// game.dir() / (prefix + its number), counted from 0. `dumps` gets how many
// there are and `last` the time of the last step.
std::string step_events(const testsupport::GameRun& game, const TimedSteps& steps,
                        const std::string& prefix, int* dumps, int* last);
// The dumps step_events named, read back in order.
std::vector<std::string> read_dumps(const testsupport::GameRun& game, const std::string& prefix,
                                    int dumps);
// A click at a point of the screen at `at` ms: the pointer moved there,
// pressed 100 ms later (after the button under it has taken the pointer in)
// and let go 50 ms after that.
void add_click(TimedSteps& steps, int at, int x, int y);
std::vector<std::string> new_game_screens(const testsupport::GameRun& game,
                                          const std::vector<std::pair<int, std::string>>& steps,
                                          const std::string& env = "", int later_ms = 0);

// Puts a temple map script into the game's patches folder (which goes before
// the game's own files): `enter_body` is assembled as the body of its
// map_enter_p_proc, between its frame's push_base and pop_to_base. With it a
// new game jumps on from the temple wherever a test needs. Fails the test
// (fatally) when the source does not assemble.
void patch_temple_map_script(const testsupport::GameRun& game, const std::string& enter_body);
// Puts a script of one procedure into the game's patches folder in place of
// the sample script `name`: `body` is assembled as the body of `procedure`
// (e.g. "map_enter_p_proc"), as above.
void patch_script(const testsupport::GameRun& game, const std::string& name,
                  const std::string& procedure, const std::string& body);

}  // namespace e2e
